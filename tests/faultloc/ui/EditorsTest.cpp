// The line-end and section editors, the result window and the record-removal choice:
// layouts of the editor's modes, validation, sections and their units, copies that Cancel
// leaves alone; pictures of each.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "faultloc/ui/FormCfgDeviceKZ.h"
#include "faultloc/ui/FormCfgFiderKZ.h"
#include "faultloc/ui/FormDelAvar.h"
#include "faultloc/ui/FormResKZ.h"
#include "platform/MessageService.h"
#include "tests/faultloc/ui/KZUiFixtures.h"
#include "tests/support/qt/WidgetGrab.h"

using kzui::Edit;
using kzui::OnModal;

namespace {

// Sets the totals only; the per-km values stay at their defaults until the section is converted.
TCfgFider Section(double r1, double x1, double L) {
    TCfgFider s;
    s.R1 = r1;
    s.X1 = x1;
    s.R0 = 3 * r1;
    s.X0 = 3 * x1;
    s.L = L;
    return s;
}

// A cell that was never filled has no item and reads as an empty text.
std::string Cell(QTableWidget* g, int r, int c) {
    QTableWidgetItem* i = g->item(r, c);
    return i ? i->text().toStdString() : "";
}

}  // namespace

TEST(CfgDeviceEditor, ModesShowTheirGroupsWithoutGaps) {
    struct Case {
        int mode;
        const char* caption;
        bool name, channels, system, sections;
        int height, fiderTop;
    };
    // The positions follow from the hidden groups. The system group takes 70 pixels, so mode 1 is
    // 468 high against 398 and its sections start at 249 against 179. Without the channels mode 3
    // loses 124: 398 - 274 and 179 - 55. In mode 2 the sections are hidden, and their position is
    // not checked.
    const std::vector<Case> cases = {
        {0, "Конфигурация устройства и параметры сети п/ст 1", true, true, false, true, 398, 179},
        {1, "Конфигурация устройства и параметры сети п/ст 1", true, true, true, true, 468, 249},
        {2, "Конфигурация устройства п/ст 1", false, true, false, false, 168, 249},
        {3, "Параметры присоединения п/ст 1", true, false, false, true, 274, 55},
    };
    for (const Case& c : cases) {
        TFormCfgDeviceKZ form;
        form.Device.Name = "ВЛ-110 Южная";
        form.Device.Sections = {Section(2.4, 8, 20), Section(1.2, 4, 10)};
        form.SystemRX = {1.5, 12};
        form.SetMode(c.mode, "п/ст 1");
        form.ShowDevice();
        // Qt reports a child as invisible while its window is not shown, so the form must be shown
        // before the groups are checked.
        form.show();
        EXPECT_EQ(form.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(form.gbNameFider->isVisible(), c.name) << c.mode;
        EXPECT_EQ(form.gbSygnal->isVisible(), c.channels) << c.mode;
        EXPECT_EQ(form.gbParamSys->isVisible(), c.system) << c.mode;
        EXPECT_EQ(form.gbFider->isVisible(), c.sections) << c.mode;
        EXPECT_EQ(form.height(), c.height) << c.mode;
        EXPECT_EQ(form.width(), 475);
        if (c.sections) EXPECT_EQ(form.gbFider->y(), c.fiderTop) << c.mode;
        // QRect::bottom is y + height - 1, which leaves 9 pixel rows under the button in each
        // mode.
        EXPECT_EQ(form.btOk->geometry().bottom(), c.height - 10) << c.mode;
        GrabToPng(form, "faultloc_device_mode" + std::to_string(c.mode) + ".png");
    }
}

TEST(CfgDeviceEditor, ShowsTheDeviceAndValidatesItsEdits) {
    ScriptedMessages messages;
    TFormCfgDeviceKZ form;
    form.Device.Channels = {1, 2, 3, 5, 6, 7};
    form.SystemRX = {1.5, 12};
    form.SetMode(1, "п/ст 3");
    form.ShowDevice();
    // Coefficients are shown with six decimals, impedances with three.
    EXPECT_EQ(form.edScale[0]->text().toStdString(), "1.000000");
    EXPECT_EQ(form.edR->text().toStdString(), "1.500");
    EXPECT_EQ(form.sgFider->rowCount(), 1);  // one empty row without sections
    EXPECT_EQ(Cell(form.sgFider, 0, 0), "");

    // A channel number below 1 is replaced by the limit 1, both in the device and in the field;
    // the earlier number 6 does not come back.
    Edit(form.edNum[4], "0");
    EXPECT_EQ(form.Device.Channels[4], 1);
    EXPECT_EQ(form.edNum[4]->text().toStdString(), "1");
    // A negative coefficient is accepted without a message, because it turns the polarity of a
    // channel. The reactance below is limited to 0.
    Edit(form.edScale[3], "-120.5");
    EXPECT_EQ(form.Device.Coefficients[3], -120.5);
    Edit(form.edX, "-3");
    EXPECT_EQ(form.SystemRX.imag(), 0);
    Edit(form.edNameFider, "Л-2");
    EXPECT_EQ(form.Device.Name, "Л-2");
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Значение не может быть меньше, чем 1",
                                        "Значение не может быть меньше, чем 0.000"}));
}

TEST(CfgDeviceEditor, SwitchingBetweenTotalsAndPerKm) {
    TFormCfgDeviceKZ form;
    TCfgFider empty;  // a new section has no length: its values stay as they are
    empty.R1 = 5;
    form.Device.Sections = {Section(2, 8, 10), empty};
    form.SetMode(0, "п/ст 1");
    form.ShowDevice();
    EXPECT_EQ(form.sgFider->horizontalHeaderItem(1)->text().toStdString(), "R1, Ом");
    EXPECT_EQ(Cell(form.sgFider, 0, 1), "2.000");

    // The switch converts the values as well as the headings: 2 Ohm over 10 km becomes 0.200. The
    // section without a length cannot be converted, so its per-km value stays 0.
    form.rbRel->click();
    EXPECT_EQ(form.Device.PerKm, 1);
    EXPECT_EQ(form.sgFider->horizontalHeaderItem(1)->text().toStdString(), "R1, Ом/км");
    EXPECT_EQ(Cell(form.sgFider, 0, 1), "0.200");
    EXPECT_EQ(Cell(form.sgFider, 1, 1), "0.000");
    GrabToPng(form, "faultloc_device_per_km.png");

    form.rbAbs->click();
    EXPECT_EQ(Cell(form.sgFider, 0, 1), "2.000");
    EXPECT_EQ(form.Device.Sections[1].R1, 5);  // not multiplied away by the zero length
    form.rbAbs->click();                       // already on: nothing changes
    EXPECT_EQ(form.Device.PerKm, 0);
}

TEST(CfgDeviceEditor, SectionsAddedEditedAndDeletedOnlyOnOk) {
    TCfgDevice caller;
    caller.Sections = {Section(1, 4, 10)};
    TKZComplex rx;
    // Add a section and delete the first one, then cancel: the caller keeps its list.
    OnModal<TFormCfgDeviceKZ>([](TFormCfgDeviceKZ* d) {
        // The handler for the section editor is set before the click, because btAdd opens that
        // editor as a modal dialog and comes back only once it is closed.
        OnModal<TFormCfgFiderKZ>([](TFormCfgFiderKZ* f) {
            EXPECT_EQ(f->lbUR1->text().toStdString(), "Ом");
            Edit(f->edX1, "6");
            Edit(f->edL, "12.5");
            f->accept();
        });
        d->btAdd->click();
        EXPECT_EQ(d->Device.Sections.size(), 2u);
        EXPECT_EQ(Cell(d->sgFider, 1, 2), "6.000");
        EXPECT_EQ(Cell(d->sgFider, 1, 5), "12.500");
        // Deletion acts on the current row, so the first section is selected and the newly added
        // one remains.
        d->sgFider->setCurrentCell(0, 0);
        d->btDelete->click();
        EXPECT_EQ(d->Device.Sections.size(), 1u);
        d->reject();
    });
    // The dialog works on its own copy of the device; after Cancel the caller still has its single
    // section with X1 = 4.
    EXPECT_EQ(ExecuteCfgDeviceKZDialog(0, caller, rx, "п/ст 1"), mrCancel);
    ASSERT_EQ(caller.Sections.size(), 1u);
    EXPECT_EQ(caller.Sections[0].X1, 4);

    // Edit in per-km values: only the per-km values and L change; OK writes back.
    caller.PerKm = 1;
    // Prepares the per-km values the editor will show: 4 / 10 = 0.400.
    caller.Sections[0].TotalsToPerKm();
    OnModal<TFormCfgDeviceKZ>([](TFormCfgDeviceKZ* d) {
        OnModal<TFormCfgFiderKZ>([](TFormCfgFiderKZ* f) {
            EXPECT_EQ(f->lbUX1->text().toStdString(), "Ом / км");
            EXPECT_EQ(f->edX1->text().toStdString(), "0.400");
            GrabToPng(*f, "faultloc_section_editor.png");
            Edit(f->edL, "20");
            f->accept();
        });
        d->sgFider->setCurrentCell(0, 0);
        d->btEdit->click();
        d->accept();
    });
    EXPECT_EQ(ExecuteCfgDeviceKZDialog(0, caller, rx, "п/ст 1"), mrOk);
    // The new length is written back, but X1 stays 4 although 0.4 * 20 would be 8.
    EXPECT_EQ(caller.Sections[0].L, 20);
    EXPECT_EQ(caller.Sections[0].X1, 4);  // the totals wait for the next switch
    EXPECT_DOUBLE_EQ(caller.Sections[0].X1km, 0.4);
}

TEST(CfgDeviceEditor, EditAndDeleteWithoutSectionsDoNothing) {
    TFormCfgDeviceKZ form;
    form.SetMode(0, "п/ст 1");
    form.ShowDevice();
    // The grid shows one empty row even without sections, so the buttons must go by the section
    // list and not by the row. No handler is set here, and an editor opened by this click would
    // wait for someone to close it.
    form.btEdit->click();
    form.btDelete->click();
    EXPECT_TRUE(form.Device.Sections.empty());
}

TEST(ResultWindow, ResistanceOnlyForEarthFaults) {
    TFormResKZ earth;
    // The arguments after the flag are resistance, line length and distance: 27.345 of 60 km is
    // 45.58 percent. The flag decides whether the resistance field is enabled.
    FillFaultLocationResult(earth, "Однофазное КЗ фазы A", true, 4.5678, 60, 27.345);
    EXPECT_EQ(earth.edLkm->text().toStdString(), "27.35");
    EXPECT_EQ(earth.edLPercent->text().toStdString(), "45.58");
    EXPECT_EQ(earth.edRp->text().toStdString(), "4.568");
    EXPECT_TRUE(earth.edRp->isEnabled());
    earth.show();
    GrabToPng(earth, "faultloc_result_window.png");

    TFormResKZ phases;
    FillFaultLocationResult(phases, "Двухфазное КЗ фаз B-C", false, 0, 0, 3);
    EXPECT_FALSE(phases.edRp->isEnabled());
    EXPECT_FALSE(phases.lbNRp->isEnabled());
    EXPECT_FALSE(phases.lbURp->isEnabled());
    // A length of 0 leaves the percentage empty, although a distance of 3 is given.
    EXPECT_EQ(phases.edLPercent->text().toStdString(), "");  // no line length
    phases.show();
    GrabToPng(phases, "faultloc_result_window_phases.png");
}

TEST(DelAvarChoice, FirstItemAtStartAndTheChoiceOnOk) {
    // -1 is no item of the list, so it shows whether the dialog wrote a choice at all.
    int index = -1;
    OnModal<TFormDelAvar>([](TFormDelAvar* d) {
        EXPECT_EQ(d->ItemIndex(), 0);
        EXPECT_EQ(d->windowTitle().toStdString(), "Вилучення аварії");
        GrabToPng(*d, "faultloc_delete_records.png");
        d->SetItemIndex(3);
        d->accept();
    });
    EXPECT_EQ(ExecuteDelAvarDialog(index), mrOk);
    EXPECT_EQ(index, 3);
    OnModal<TFormDelAvar>([](TFormDelAvar* d) { d->reject(); });
    // Reset after the first run, so the check below proves that Cancel leaves the caller's
    // variable alone.
    index = -1;
    EXPECT_EQ(ExecuteDelAvarDialog(index), mrCancel);
    EXPECT_EQ(index, -1);
}
