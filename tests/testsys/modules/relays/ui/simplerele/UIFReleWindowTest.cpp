// The voltage-, current- and frequency-relay windows (settings, errors against them, their
// files and names entries) and the protocol pages of the four simple-relay modules printed to
// PDF; pictures of the windows and the sheets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cstdio>

#include "platform/FileIO.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/relays/DataCurrentRele.h"
#include "testsys/modules/relays/DataFreqRele.h"
#include "testsys/modules/relays/ui/FormFRele.h"
#include "testsys/modules/relays/ui/FormIRele.h"
#include "testsys/modules/relays/ui/FormURele.h"
#include "testsys/shell/report/ReportResult.h"
#include "testsys/shell/report/ui/ReportOutput.h"

namespace {

// The window checks and stores a field when editing finishes, and setText does not send that
// signal, so it is sent here.
void Edit(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

// Returns an empty string for a cell without an item, so a missing cell fails a comparison instead
// of crashing the test.
std::string Cell(QTableWidget* g, int r, int c) {
    const QTableWidgetItem* item = g->item(r, c);
    return item ? item->text().toStdString() : std::string();
}

// Shared by the voltage, current and frequency windows, which all derive from TFormPromRele.
// Questions are answered No unless a test queues another answer, so closing saves nothing by
// default.
class UIFWindows : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DataModuleCom = link.get();
        DeviceRangeTable = MakeDeviceRangeTable();
        ClearNames(NameObj);
        Settings.AutoSave = false;
        ModuleHost = {};
        ModuleHost.SetMainCaption = [this](const std::string& c) { caption = c; };
        messages.SetDefaultAnswer(mrNo);
    }
    void TearDown() override {
        // The pointers have three different types, so the list needs its element type spelled out
        // to convert them to the common base. A pointer is null when its window is not open.
        for (TFormPromRele* w :
             std::initializer_list<TFormPromRele*>{FormURele, FormIRele, FormFRele})
            if (w) w->close();
        // Delivers the deferred deletion while the link and the callbacks that the windows use are
        // still in place.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModuleHost = {};
        DataModuleCom = nullptr;
    }

    TempDir dir;
    std::string caption;
};

TEST_F(UIFWindows, VoltageRelayWindow) {
    // A dummy hook is installed first, so finding it empty below proves that the window removed it
    // and not that it was unset all along.
    link->OnBinaryInputState = [](uint8_t) {};
    TFormURele* w = OpenUReleModule("");
    EXPECT_EQ(FormURele, w);
    EXPECT_EQ(OpenUReleModule(""), w);
    EXPECT_EQ(w->windowTitle(), "Реле напряжения");
    EXPECT_EQ(caption, "DUZU - Реле напряжения []");
    EXPECT_FALSE(bool(link->OnBinaryInputState));  // no lamp from the states
    EXPECT_TRUE(bool(link->OnBinaryInputEvents));
    // The voltage relay is tested with alternating current, so the choices of current type and
    // relay kind are hidden while the frequency stays.
    EXPECT_FALSE(w->cbTypCurrent->isVisibleTo(w));
    EXPECT_FALSE(w->cbKindRele->isVisibleTo(w));
    EXPECT_TRUE(w->edFS->isVisibleTo(w));
    EXPECT_FALSE(w->gbUst->isHidden());
    EXPECT_EQ(w->lbUUst->text(), "U срабатывания:");
    EXPECT_EQ(w->pnV->text(), "Напряжение, В (Погрешность, %)");
    EXPECT_EQ(w->pnT->text(), "Время, сек (Погрешность, %)");
    EXPECT_EQ(w->cbTypConect->count(), 6);
    // One column more than for the intermediate relay: the setting takes column 1 and moves the
    // measured values to the right.
    EXPECT_EQ(w->sgResult->columnCount(), 7);
    EXPECT_EQ(w->sgResult->horizontalHeaderItem(1)->text(), "Уставка");
    EXPECT_EQ(w->sgAllResult->columnCount(), 11);
    EXPECT_EQ(w->Object->IsAC, 1);

    Edit(w->edUUst, "100");
    Edit(w->edKUst, "0.9");
    Edit(w->edTimeTripUst, "0.05");
    EXPECT_EQ(w->edKUst->text(), "0.900");
    EXPECT_EQ(w->edTimeTripUst->text(), "0.0500");
    // The values are pickup, drop-out, return ratio, pickup time and drop-out time, in the order
    // of grid columns 2 to 6.
    auto e = std::make_unique<TResultControl>();
    *e = {98.5, 88, 0.8934, 0.0512, 0.031};
    w->Object->Experiments.push_back(std::move(e));
    w->FillResultGrid();
    EXPECT_EQ(Cell(w->sgResult, 0, 1), "100.00");
    // The error is the deviation from the setting in percent of the setting: (98.5 - 100) / 100 =
    // -1.50 %.
    EXPECT_EQ(Cell(w->sgResult, 0, 2), "98.50  (-1.50%)");
    EXPECT_EQ(Cell(w->sgResult, 0, 3), "88.00");
    // The error comes from the unrounded ratio: (0.8934 - 0.9) / 0.9 = -0.73 %. The displayed
    // 0.893 would give -0.78 %.
    EXPECT_EQ(Cell(w->sgResult, 0, 4), "0.893  (-0.73%)");
    // (0.0512 - 0.05) / 0.05 = 2.40 %.
    EXPECT_EQ(Cell(w->sgResult, 0, 5), "0.0512  (2.40%)");
    EXPECT_EQ(Cell(w->sgResult, 0, 6), "0.0310");  // no drop-out time setting
    w->pageMain->setCurrentWidget(w->pageControl);
    GrabToPng(*w, "urele_test.png");

    // The connection A-B doubles the range, and the setting follows it.
    w->cbTypConectChange(3);
    Edit(w->edUUst, "240");
    EXPECT_EQ(w->Object->SetPickup, 240);
    // Going back to one phase cuts the setting from 240 to 125 at once, without an edit, and the
    // field is refreshed too.
    w->cbTypConectChange(0);
    EXPECT_EQ(w->Object->SetPickup, 125);
    EXPECT_EQ(w->edUUst->text(), "125.00");

    // With a file name already set, the answer Yes saves directly and no file dialog is needed.
    w->Object->FileName = dir.File("u.vtr");
    messages.Answer(mrYes);
    EXPECT_TRUE(w->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Each relay module has its own entry in NameObj: 2 for intermediate, 3 for voltage, 4 for
    // current and 6 for frequency relays.
    EXPECT_EQ(NameObj[3], dir.File("u.vtr"));
    TDataVoltageRele back;
    back.FileName = dir.File("u.vtr");
    ASSERT_TRUE(back.LoadFromFile());
    // The file holds the clamped setting, not the 240 typed earlier.
    EXPECT_EQ(back.SetPickup, 125);
    EXPECT_EQ(back.SetKReturn, 0.9);
}

TEST_F(UIFWindows, CurrentRelayWindowTakesSettingsUpToItsRange) {
    TFormIRele* w = OpenIReleModule("");
    EXPECT_EQ(FormIRele, w);
    EXPECT_EQ(FormURele, nullptr);
    EXPECT_EQ(w->windowTitle(), "Реле тока");
    EXPECT_EQ(w->lbVmin->text(), "I начала:");
    EXPECT_EQ(w->lbUUst->text(), "I срабатывания:");
    EXPECT_EQ(w->cbTypConect->count(), 4);
    // Three phases in parallel allow 75 A. The limit itself is accepted, and 80 leaves the setting
    // at 75.
    w->cbTypConectChange(3);
    Edit(w->edUUst, "75");
    EXPECT_EQ(w->Object->SetPickup, 75);
    Edit(w->edUUst, "80");
    EXPECT_EQ(w->Object->SetPickup, 75);
    // Currents are shown with three decimals, so 12.3456 is rounded to 12.346.
    Edit(w->edValueEnd, "12.3456");
    EXPECT_EQ(w->edValueEnd->text(), "12.346");
    w->Object->FileName = dir.File("i.crr");
    messages.Answer(mrYes);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(NameObj[4], dir.File("i.crr"));
    EXPECT_TRUE(FileExists(dir.File("i.crr")));
}

TEST_F(UIFWindows, FrequencyRelayWindow) {
    TDataFreqRele f;
    // 230 V is valid here because connection 3 is between two phases, where up to 250 V is
    // allowed; one phase would allow 125 V.
    f.Connection = 3;
    f.FixedVoltage = 230;
    f.FileName = dir.File("f.frr");
    ASSERT_TRUE(f.SaveToFile());
    TFormFRele* w = OpenFReleModule(f.FileName);
    EXPECT_EQ(w->windowTitle(), "Реле частоты");
    // The frequency is the quantity being ramped, so its fixed field is hidden and edU takes the
    // constant voltage instead.
    EXPECT_FALSE(w->edFS->isVisibleTo(w));
    EXPECT_EQ(w->edU->text(), "230.00");
    // The default ramp runs downwards, from 50 to 45 Hz, so the start is greater than the end.
    EXPECT_EQ(w->edValueBegin->text(), "50.00");
    EXPECT_EQ(w->edValueEnd->text(), "45.00");
    EXPECT_EQ(w->lbVmin->text(), "f начала:");
    EXPECT_EQ(w->lbUnitMin->text(), "Гц");
    EXPECT_EQ(w->cbTypConect->currentText(), "U A-B");
    EXPECT_EQ(w->pnV->text(), "Частота, Гц (Погрешность, %)");
    Edit(w->edU, "300");  // 250 V between two phases
    EXPECT_EQ(w->Object->FixedVoltage, 250);
    w->cbTypConectChange(0);  // one phase: 125 V at most
    EXPECT_EQ(w->Object->FixedVoltage, 125);
    EXPECT_EQ(w->edU->text(), "125.00");
    Edit(w->edValueBegin, "0.5");
    EXPECT_EQ(w->Object->ValueBegin, 1);  // the test set's lowest frequency

    // The summary row carries its own fixed voltage, shown in column 4, which moves the pickup to
    // column 6.
    auto row = std::make_unique<TSumResultControl>();
    row->FixedVoltage = 100;
    row->Pickup = 48.5;
    w->Object->Summaries.push_back(std::move(row));
    // The row was added to the object directly, so the grid has to be filled again to show it.
    w->FillAllResultGrid();
    EXPECT_EQ(w->sgAllResult->horizontalHeaderItem(4)->text(), "U реле");
    EXPECT_EQ(Cell(w->sgAllResult, 0, 4), "100.00");
    EXPECT_EQ(Cell(w->sgAllResult, 0, 6), "48.50");
    w->pageMain->setCurrentWidget(w->pageControl);
    GrabToPng(*w, "frele_test.png");
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The name is remembered although the changes were not saved.
    EXPECT_EQ(NameObj[6], f.FileName);
}

// Builds one page for each of three modules, exports them as one PDF and reads the text of every
// sheet back. It needs neither windows nor a link, so it does not use the fixture.
TEST(SimpleReleProtocol, PagesPrintedToPdf) {
    InstallReportTextMetrics();
    TempDir dir;
    // The clock is a global. A fixed time keeps the printed pages the same from run to run, and
    // the real clock is put back at the end.
    ReportClock = [] { return 45000.5; };
    TDataSimpleRele prom;
    prom.Config.NameStation = "ПС Южная";
    prom.Config.NameFider = "Ввод 10 кВ";
    prom.Config.NameDevice = "Шкаф защит";
    prom.Config.NameControl = "Иванов И.И.";
    auto row = std::make_unique<TSumResultControl>();
    row->ParamRele = {"РП-23", "KL1", "Шкаф 7", "220 В"};
    row->Pickup = 61.5;
    row->PickupTime = 0.05;
    row->DropoutTime = 0.0412;
    row->KReturn = 0.9;
    // A copy is stored, so the same row can be changed and used again for the current and
    // frequency pages. The last use moves it.
    prom.Summaries.push_back(std::make_unique<TSumResultControl>(*row));
    TReportPages pages;
    const std::vector<std::string> comment = {"Проверка после ремонта"};
    // Only the first page gets a comment; the other two pass a null pointer, and the second sheet
    // is checked to have no comment heading.
    prom.AddReport(&comment, pages);

    TDataCurrentRele current;
    current.Config = prom.Config;
    current.SetPickup = 5;
    row->SetPickup = 5;  // each row keeps the settings it was tested with
    row->Pickup = 5.125;
    current.Summaries.push_back(std::make_unique<TSumResultControl>(*row));
    current.AddReport(1, nullptr, pages, 0);
    TDataFreqRele freq;
    freq.Config = prom.Config;
    freq.SetPickup = 48;
    row->SetPickup = 48;
    row->FixedVoltage = 100;
    row->Pickup = 48.02;
    freq.Summaries.push_back(std::move(row));
    freq.AddReport(2, nullptr, pages, freq.FixedVoltage);

    // These pointers do not own the reports. pages does, so it has to stay alive and unchanged
    // while they are in use.
    std::vector<const TReport*> reports;
    for (const auto& p : pages) reports.push_back(p.get());
    const TPreparedReport prepared = PrepareReports(reports);
    ASSERT_EQ(prepared.Pages.size(), 3u);  // each page ends after the tester's name
    const std::string pdf = dir.File("relays.pdf");
    ASSERT_TRUE(ExportReportPdf(prepared, QString::fromStdString(pdf)));
    // Sheets are counted from 1 in the file names and by pdftotext, but the page index starts at
    // 0.
    for (int sheet = 1; sheet <= 3; ++sheet)
        SaveImage(RenderReportPage(prepared, sheet - 1, 4),
                  "simplerele_protocol_" + std::to_string(sheet) + ".png");

    // Equal values for -f and -l limit the text to one sheet, so a word printed on another sheet
    // cannot satisfy the check.
    const std::string first = CommandOutput("pdftotext -f 1 -l 1 -layout '" + pdf + "' -");
    for (const char* t :
         {"\"Промежуточные реле\"", "Комментарий:", "Проверка после ремонта",
          "Станция / подстанция", "ПС Южная", "Ввод 10 кВ", "Результаты проверки:", "Срабатывание",
          "K возврата", "U, В", "Проверяющий:", "Иванов И.И.", "61.50", "0.0412", "0.900"})
        EXPECT_NE(first.find(t), std::string::npos) << t << "\n" << first;
    const std::string second = CommandOutput("pdftotext -f 2 -l 2 -layout '" + pdf + "' -");
    for (const char* t : {"Реле тока", "Уставка", "Kв", "Номинал", "I, A", "5.00", "5.125"})
        EXPECT_NE(second.find(t), std::string::npos) << t << "\n" << second;
    EXPECT_EQ(second.find("Комментарий:"), std::string::npos);
    const std::string third = CommandOutput("pdftotext -f 3 -l 3 -layout '" + pdf + "' -");
    // 100.00 is the row's fixed voltage, 48.00 its setting and 48.02 the measured pickup.
    for (const char* t : {"Реле частоты", "U реле", "f, Гц", "100.00", "48.00", "48.02"})
        EXPECT_NE(third.find(t), std::string::npos) << t << "\n" << third;
    ReportClock = CurrentDateTime;
}

}  // namespace

TEST(SimpleReleProtocol, ARelayPageAfterATallPageStartsTheNextSheetWithItsTitle) {
    // A result page leaves about 33 mm of its sheet: room for the relay page's title and
    // comment but not for its body. The three go to the next sheet together.
    InstallReportTextMetrics();
    ReportClock = [] { return 45000.5; };
    TReportPages pages;
    pages.push_back(std::make_unique<TFormReportResult>());
    // The result page gets no comment, so a comment heading found in the PDF belongs to the relay
    // page.
    pages.back()->SetComment(nullptr);
    TDataCurrentRele current;
    current.Config.NameStation = "ПС Южная";
    auto row = std::make_unique<TSumResultControl>();
    row->Pickup = 5.125;
    current.Summaries.push_back(std::move(row));
    const std::vector<std::string> comment = {"Проверка после ремонта"};
    current.AddReport(1, &comment, pages, 0);

    std::vector<const TReport*> reports;
    for (const auto& p : pages) reports.push_back(p.get());
    const TPreparedReport prepared = PrepareReports(reports);
    // Two sheets mean that the relay page moved as a whole. A title left at the foot of the first
    // sheet would not change this count, so the texts are checked as well.
    ASSERT_EQ(prepared.Pages.size(), 2u);
    const std::string pdf = TestOutputDir() + "protocol_title_with_body.pdf";
    ASSERT_TRUE(ExportReportPdf(prepared, QString::fromStdString(pdf)));
    for (int sheet = 1; sheet <= 2; ++sheet)
        SaveImage(RenderReportPage(prepared, sheet - 1, 4),
                  "protocol_title_with_body_" + std::to_string(sheet) + ".png");
    const std::string first = CommandOutput("pdftotext -f 1 -l 1 -layout '" + pdf + "' -");
    // Confirms that the first sheet really holds the result page, so the absence of the relay
    // texts below is not due to an empty sheet.
    EXPECT_NE(first.find("Результаты"), std::string::npos) << first;
    // Neither the title nor the comment may use up the free space on the first sheet, as they
    // would be cut off from their body.
    for (const char* t : {"Реле тока", "Комментарий:"})
        EXPECT_EQ(first.find(t), std::string::npos) << t << "\n" << first;
    const std::string second = CommandOutput("pdftotext -f 2 -l 2 -layout '" + pdf + "' -");
    // The title, the comment and the body, down to the measured 5.125, must all be found on the
    // second sheet.
    for (const char* t : {"Реле тока", "Комментарий:", "Проверка после ремонта",
                          "Устройство:", "ПС Южная", "5.125"})
        EXPECT_NE(second.find(t), std::string::npos) << t << "\n" << second;
    ReportClock = CurrentDateTime;
}
