// The regime chooser and the composite chooser: their lists, choices, deleting and the empty
// list; the composite preview with its step markers and the composite's protocol page, saved
// as pictures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/record/ui/PoleGraphView.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/regimes/library/RegimeEntries.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/ui/FormProcess.h"
#include "testsys/regimes/ui/FormRegimsGeneral.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ui/ReportOutput.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/settings/Settings.h"

using namespace entries;

namespace {

std::string Cell(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : "";
}

/// Runs `act` on the modal dialog of type T once it is shown.
template <class T, class F>
void WhenShown(F act) {
    // The lambda takes act by copy, because WhenShown returns before the timer fires. Call it
    // before the blocking Execute function, whose event loop then runs it. The cast gives null if
    // no modal dialog is open or it has another type, and the assertion then leaves only the
    // lambda.
    QTimer::singleShot(0, [act] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

int CountColour(const QImage& img, TColor colour) {
    // The top byte is masked off on both sides so that alpha plays no part. The match is exact, so
    // pixels blended at the edges of lines are not counted and the tests ask only for a lower
    // limit.
    const QRgb want = ToQColor(colour).rgb() & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == want;
    return n;
}

class Choosers : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        LibRegimsGeneral = &lib;
        LibProcess = &processes;
        // The order is part of the tests, which expect these positions back as chosen indices.
        // config is declared before lib, so it outlives the entries that are given its address.
        lib.Entries.push_back(Diagram(&config, "Нормальный"));  // 0
        lib.Entries.push_back(Harmonic("Пятая"));               // 1
        lib.Entries.push_back(DigramEntry("Авария"));           // 2
        lib.Entries.push_back(DirectDiagram("DC"));             // 3
        lib.Entries.push_back(Swing("Качания 1"));              // 4
    }
    void TearDown() override {
        // Both globals point at members of the fixture and are cleared before those are destroyed.
        LibRegimsGeneral = nullptr;
        LibProcess = nullptr;
    }

    ScriptedMessages messages;
    TConfigGeneral config;
    TLibRegimsGeneral lib;
    TLibProcess processes;
};

}  // namespace

TEST_F(Choosers, RegimeChooserListsChoosesAndDeletes) {
    // The 0 asks for AC regimes and leaves out the DC diagram; the form further down passes 1 and
    // lists nothing else.
    TFormRegimsGeneral form(lib, rkAny, 0, true, true, "/objects/");
    EXPECT_EQ(form.windowTitle().toStdString(), "Список режимов");
    EXPECT_EQ(form.width(), 376);
    EXPECT_EQ(form.height(), 374);
    QTableWidget* grid = form.sgListRegims;
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text().toStdString(), "Наименование");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text().toStdString(), "Тип режима");
    EXPECT_EQ(grid->columnWidth(0), 183);
    EXPECT_EQ(grid->columnWidth(1), 87);
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 16);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(form.btOk->text().toStdString(), "Ok");
    EXPECT_EQ(form.btDelete->text().toStdString(), "Удалить");
    EXPECT_EQ(form.btCancel->text().toStdString(), "Отменить");
    EXPECT_TRUE(form.btDelete->isEnabled());
    EXPECT_EQ(form.WorkFolder(), "/objects/");

    ASSERT_EQ(grid->rowCount(), 4);  // the DC diagram is not for an AC composite
    EXPECT_EQ(Cell(grid, 2, 0), "Авария");
    EXPECT_EQ(Cell(grid, 2, 1), "Цифрограммы");
    EXPECT_EQ(Cell(grid, 3, 1), "Качания");
    grid->setCurrentCell(3, 0);
    // The filtered list skips index 3, so row 3 stands for entry 4. Code that used the row as an
    // index would choose the DC diagram here.
    EXPECT_EQ(form.ChosenIndex(), 4);

    // Deleting a waveform marks it; deleting the swing frees it.
    grid->setCurrentCell(2, 0);
    form.btDelete->click();
    // The marked waveform stays in Entries, so the positions of the entries after it hold, yet its
    // row leaves the grid.
    EXPECT_EQ(dynamic_cast<TNameDigram&>(*lib.Entries[2]).Deleted, 1);
    ASSERT_EQ(grid->rowCount(), 3);
    // Row 2 now holds the swing, which moved up when the waveform's row went. This entry really is
    // removed, taking Entries from five to four.
    grid->setCurrentCell(2, 0);
    form.btDelete->click();
    EXPECT_EQ(lib.Entries.size(), 4u);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(Cell(grid, 1, 0), "Пятая");

    // The same library is filtered for DC, with deleting turned off by the false argument.
    TFormRegimsGeneral noDelete(lib, rkAny, 1, true, false, "");
    EXPECT_FALSE(noDelete.btDelete->isEnabled());
    ASSERT_EQ(noDelete.sgListRegims->rowCount(), 1);
    EXPECT_EQ(Cell(noDelete.sgListRegims, 0, 0), "DC");
    EXPECT_EQ(Cell(noDelete.sgListRegims, 0, 1), "Постоянный");
}

TEST_F(Choosers, ExecuteRegimeChooserGivesTheChosenEntryOrCancel) {
    int index = 99;
    WhenShown<TFormRegimsGeneral>([](TFormRegimsGeneral& f) {
        f.sgListRegims->setCurrentCell(1, 0);
        f.btOk->click();
    });
    EXPECT_EQ(ExecuteRegimeChooser(index, rkAny, 0, true, true, ""), mrOk);
    EXPECT_EQ(index, 1);

    WhenShown<TFormRegimsGeneral>([](TFormRegimsGeneral& f) { f.btCancel->click(); });
    EXPECT_EQ(ExecuteRegimeChooser(index, rkAny, 0, true, true, ""), mrCancel);
    // Cancel overwrites the earlier choice of 1 with -1, so a caller that wants to keep its old
    // index has to save it first.
    EXPECT_EQ(index, -1);

    // OK on an empty list: one empty row, and the choice counts as cancelled.
    WhenShown<TFormRegimsGeneral>([](TFormRegimsGeneral& f) {
        EXPECT_EQ(f.sgListRegims->rowCount(), 1);
        EXPECT_EQ(Cell(f.sgListRegims, 0, 0), "");
        f.btOk->click();
    });
    index = 5;
    // The library still has its five entries, but none is a DC ramp, so the filter alone makes the
    // list empty. The index starts at 5 to show that -1 is written.
    EXPECT_EQ(ExecuteRegimeChooser(index, rkRampDC, 1, true, true, ""), mrCancel);
    EXPECT_EQ(index, -1);
}

TEST_F(Choosers, CompositeChooserListsChoosesAndDeletes) {
    for (const char* name : {"Первый", "Второй"}) {
        auto c = std::make_unique<TListRegimsGeneral>();
        c->FileName = name;
        processes.Composites.push_back(std::move(c));
    }
    {
        TFormProcess form(processes);
        EXPECT_EQ(form.windowTitle().toStdString(), "Список режимов");
        EXPECT_EQ(form.sgListRegims->columnCount(), 1);
        EXPECT_EQ(form.sgListRegims->columnWidth(0), 271);
        EXPECT_EQ(form.sgListRegims->horizontalHeaderItem(0)->text().toStdString(), "Наименование");
        ASSERT_EQ(form.sgListRegims->rowCount(), 2);
        form.sgListRegims->setCurrentCell(0, 0);
        form.btDelete->click();
        ASSERT_EQ(processes.Composites.size(), 1u);
        EXPECT_EQ(processes.Composites[0]->FileName, "Второй");
        // There is no filter in this list, so a row equals its index, and the second composite
        // moves up to row 0.
        EXPECT_EQ(Cell(form.sgListRegims, 0, 0), "Второй");
    }
    int index = -5;
    // No row is picked before OK, so the first composite is the default choice and the result is
    // index 0.
    WhenShown<TFormProcess>([](TFormProcess& f) { f.btOk->click(); });
    EXPECT_EQ(ExecuteProcessChooser(index), mrOk);
    EXPECT_EQ(index, 0);

    processes.Clear();
    WhenShown<TFormProcess>([](TFormProcess& f) {
        f.btDelete->click();  // nothing to delete
        f.btOk->click();
    });
    // The regime chooser reports mrCancel for an empty list but this one returns mrOk, so the
    // index must be checked before it is used.
    EXPECT_EQ(ExecuteProcessChooser(index), mrOk);  // OK all the same, nothing chosen
    EXPECT_EQ(index, -1);
}

TEST_F(Choosers, CompositePreviewWithStepMarkersAndItsProtocolPage) {
    TempDir dir;
    config.RangeAC.URange.Max = 125;
    config.RangeAC.IRange.Max = 10;
    config.BinaryIn[2].Enabled = true;
    config.BinaryIn[2].Name = "Отключение";
    PoleGraphView view;
    view.resize(900, 520);
    view.show();
    InitResultHead(6, 0);
    auto preview = CreateResultPole(&view);

    // Load, a fault with its harmonics, a recorded waveform, a ramp back and a swing.
    lib.Clear();
    lib.Entries.push_back(Diagram(&config, "Нагрузка", 57.74, 1));
    lib.Entries.push_back(Diagram(&config, "КЗ", 30, 8));
    auto harmonic = Harmonic("Гармоники");
    auto signal = std::make_unique<TListHarmonic>();
    signal->Components = {{1, 100, 0, 0}, {3, 30, 0, 0}};
    harmonic->Ampl = {57.74, 57.74, 57.74, 3, 3, 3};
    harmonic->Phase = {0, -120, 120, -30, -150, 90};
    // Each channel points to the same signal, so all of them get the third harmonic at 30 beside
    // the first at 100.
    for (auto& s : harmonic->Signal) s = signal.get();
    lib.Entries.push_back(std::move(harmonic));
    // The waveform entry refers to its recording by name, and BuildWaveform is given this folder,
    // so the file is written before the waveform is built.
    WriteDigramFile(dir.File("Запись.OGR"), "Запись", 600, 120);
    lib.Entries.push_back(DigramEntry("Запись"));
    lib.Entries.push_back(RampAC(&config, "Возврат"));
    lib.Entries.push_back(Swing("Качания"));
    TListRegimsGeneral composite;
    composite.FileName = "Проверка";
    composite.Preview = preview.get();
    const double times[6] = {0.06, 0.05, 0.04, 0, 0, 0};
    for (size_t i = 0; i < 6; ++i) {
        auto s = std::make_unique<TRegimGeneral>();
        // A step only points at its regime; lib keeps the ownership and has to outlive the
        // composite.
        s->Regime = lib.Entries[i].get();
        s->T = times[i];
        // Only the second step, the fault, gets a contact and a dT; the others keep their
        // defaults.
        if (i == 1) {
            s->Contact = 2;
            s->dT = 0.01;
        }
        composite.StepsAC.push_back(std::move(s));
    }
    composite.BuildWaveform(dir.Path(), config, true);
    // Lets pending events such as repaints be handled before the picture is taken.
    QApplication::processEvents();
    EXPECT_FALSE(GrabToPng(view, "composite_preview.png").empty());
    ASSERT_EQ(preview->FixedMarkers.size(), 6u);
    // There is one marker for each of the six steps, and the last lies at the end of the record to
    // within 0.002, so markers stand at the ends of steps.
    EXPECT_NEAR(preview->GetMaxX(), preview->FixedMarkers.back()->Time, 2e-3);
    const QImage shot = view.grab().toImage();
    EXPECT_GT(CountColour(shot, Settings.DisplayColors[0]), 200);
    // Each marker is a line across the picture in the contrast colour.
    EXPECT_GT(CountColour(shot, ConfigGraph.ContrastColor), 6 * 100);

    // The trip is put on input 2, the one enabled and named above. Going by the step times alone,
    // 0.083 falls in the second step, between 0.06 and 0.11.
    composite.Trips.TripsIn[2] = {{1, 0.083, 0.083}};
    TReportPages pages;
    composite.AddReport(nullptr, "Независимый источник", pages, config);
    InstallReportTextMetrics();
    const TPreparedReport report = PrepareProtocol(pages);
    ASSERT_GE(report.Pages.size(), 1u);
    // The scale is in pixels per millimetre: 96 dots per inch over 25.4 mm is about 3.78. The
    // assertion above makes sure that page 0 exists.
    const QImage sheet = RenderReportPage(report, 0, 96 / 25.4);
    EXPECT_FALSE(SaveImage(sheet, "composite_protocol.png").empty());
    EXPECT_GT(CountColour(sheet, Settings.ReportColors[3]), 50);
}
