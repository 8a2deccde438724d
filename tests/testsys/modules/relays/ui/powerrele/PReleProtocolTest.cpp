// The power-relay protocol page on paper (PDF, text checked with pdftotext, sheets rendered to
// look at) and the display settings dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <functional>

#include "graphlib/config/ConfigGraph.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "testsys/modules/relays/DataPowerRele.h"
#include "testsys/modules/relays/ui/FormConfigPRele.h"
#include "testsys/shell/report/ui/ReportOutput.h"
#include "testsys/shell/settings/Settings.h"

namespace {

/// An object after a full automatic run.
void FillRun(TDataPowerRele& d) {
    d.ParamRele = {"РБМ-171/1", "KW1", "Панель 3", "100 В; 5 А"};
    d.Config->NameStation = "ПС 110 кВ Северная";
    d.Config->NameControl = "Петров П.П.";
    for (int k = 0; k < 10; ++k) d.TestFlags[static_cast<size_t>(k)] = true;
    // An Error of 0 is the good outcome, printed as "Самоход отсутствует!" for the self-running
    // tests and "Реле ложно не сработало!" for the power reversal.
    d.AddResult(ptkMoveU)->Error = 0;
    d.AddResult(ptkMoveI)->Error = 0;
    // AddResult returns a base pointer and the test kind decides the type behind it. static_cast
    // checks nothing, so each cast here has to match its constant.
    auto* z = static_cast<TResZona*>(d.AddResult(ptkZona));
    // Angles run from 0 to 360, so 300 stands for -60: the relay operates from 300 through 0 to
    // 60. It returns at 64 and 296, 4 degrees outside each edge.
    z->OperateUp = 300, z->ReturnUp = 64, z->OperateDown = 60, z->ReturnDown = 296;
    auto* k = static_cast<TResKReturn*>(d.AddResult(ptkKReturn));
    // The ratio is stored and not computed here, so it must agree with the voltages: 45 / 50 =
    // 0.9, printed as 0.900.
    k->UOperate = 50, k->UReturn = 45, k->KReturn = 0.9;
    static_cast<TResTime*>(d.AddResult(ptkTimeTrip))->Time = 0.12;
    static_cast<TResTime*>(d.AddResult(ptkTimeReturn))->Time = 0.3;
    d.AddResult(ptkDownS2)->Error = 0;
    // Both curves get the same limits as the points filled in below.
    d.SUforFiStart = d.SIforFiStart = -60;
    d.SUforFiEnd = d.SIforFiEnd = 60;
    auto* su = static_cast<TResFunc*>(d.AddResult(ptkSUforFi));
    auto* si = static_cast<TResFunc*>(d.AddResult(ptkSIforFi));
    // Seven points from -60 to 60. Dividing by the cosine gives the curve of a directional relay:
    // 50 at 0 degrees and 50 / 0.5 = 100 at either end. The second curve lies slightly higher,
    // from 52 to 104.
    for (int a = -60; a <= 60; a += 20) {
        su->Points.push_back({double(a), 50 / std::cos(a * 3.14159265358979 / 180)});
        si->Points.push_back({double(a), 52 / std::cos(a * 3.14159265358979 / 180)});
    }
    static_cast<TResFunc*>(d.AddResult(ptkUforI))->Points = {{1, 50}, {1.5, 33.3}, {2, 25}};
}

}  // namespace

TEST(PReleProtocol, PrintsEveryTestOnA4) {
    // Done before any page is built or laid out, in both protocol tests.
    InstallReportTextMetrics();
    TempDir dir;
    TDataPowerRele d;
    FillRun(d);
    TReportPages pages;
    const std::vector<std::string> comment{"Проверка после ремонта"};
    d.AddReport(&comment, pages);
    // All the tests go into one report page object, which PrepareReports then splits into at least
    // two sheets. The assertion also guards the access to pages[0].
    ASSERT_EQ(pages.size(), 1u);
    // Only a raw pointer is passed on; pages keeps the ownership.
    const TPreparedReport prepared = PrepareReports({pages[0].get()});
    ASSERT_GE(prepared.Pages.size(), 2u);
    const std::string pdf = dir.File("prele.pdf");
    ASSERT_TRUE(ExportReportPdf(prepared, QString::fromStdString(pdf)));
    // The -layout option keeps table columns side by side, and the final dash sends the text to
    // standard output. The pdftotext tool must be installed on the machine.
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
    // Each string is searched for on its own, so the order on paper is not checked. A failure
    // prints the missing string and the whole text.
    for (const char* part : {"\"Реле мощности\"",
                             "Общие характеристики реле:",
                             "РБМ-171/1",
                             "ПС 110 кВ Северная",
                             "Опыт: Самоход по U",
                             "Самоход отсутствует!",
                             "Опыт: Зона действия",
                             "Рабочая зона:",
                             "Опыт: Чувствительность",
                             "Kв.p = 0.900",
                             "Опыт: Время срабатывания",
                             "Tс.р = 0.120 c",
                             "Опыт: Сброс обратной мощности",
                             "Реле ложно не сработало!",
                             "Опыт: S = I · U ( Phi )",
                             "Phi, °",
                             "S, ВА",
                             "Опыт: U = f ( I )",
                             "Проверяющий:",
                             "Петров П.П.",
                             "Проверка после ремонта"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // Sheets are counted from 0 for rendering and from 1 in the file names.
    for (size_t page = 0; page < prepared.Pages.size(); ++page)
        SaveImage(RenderReportPage(prepared, static_cast<int>(page), 3),
                  "prele_protocol_" + std::to_string(page + 1) + ".png");
}

TEST(PReleProtocol, ManualTestOnPaper) {
    InstallReportTextMetrics();
    TempDir dir;
    TDataPowerRele d;
    d.ManualRun = true;
    d.MTKind = 0;
    // The range matches the points below: 0.5, 1.0 and 1.5 in steps of 0.5.
    d.MTMin = 0.5, d.MTMax = 1.5, d.MTDelta = 0.5, d.MTValue = 10;
    static_cast<TResFunc*>(d.AddResult(ptkManualUforI))->Points = {{0.5, 100}, {1, 50}, {1.5, 33}};
    TReportPages pages;
    // Null means a protocol without a comment.
    d.AddReport(nullptr, pages);
    const TPreparedReport prepared = PrepareReports({pages[0].get()});
    const std::string pdf = dir.File("manual.pdf");
    ASSERT_TRUE(ExportReportPdf(prepared, QString::fromStdString(pdf)));
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("[Ручная проверка]"), std::string::npos) << text;
    EXPECT_NE(text.find("Опыт: U = f ( I )"), std::string::npos);
    // The middle point {1, 50} appears with three decimals for the current and two for the
    // voltage.
    EXPECT_NE(text.find("1.000"), std::string::npos);
    EXPECT_NE(text.find("50.00"), std::string::npos);
    // No automatic test may show up in a manual protocol.
    EXPECT_EQ(text.find("Опыт: Зона действия"), std::string::npos);
    EXPECT_EQ(text.find("S, ВА"), std::string::npos);  // the third column is hidden
    SaveImage(RenderReportPage(prepared, 0, 3), "prele_protocol_manual.png");
}

namespace {

// Runs the modal dialog on the fixture's own settings and colours. Accepting it also writes the
// global ConfigGraph, which is why that is saved and restored around each test.
class PReleSettingsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        saved = ConfigGraph;
        settings = DefaultSettings();
        colors = TDataPowerRele().Colors;
    }
    void TearDown() override { ConfigGraph = saved; }

    /// Runs the dialog; `act` works on it once it is shown.
    int Run(std::function<void(TFormConfigPRele&)> act) {
        // The timer must be queued before the dialog opens, because ExecuteConfigPRele does not
        // return until it closes. The dialog's own event loop then fires it. So act has to end
        // with accept() or reject(), or Run would never return.
        QTimer::singleShot(0, [act] {
            // The dialog is created inside ExecuteConfigPRele, so it can only be found as the
            // active modal window; the cast gives null for any other form.
            auto* form = qobject_cast<TFormConfigPRele*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            act(*form);
        });
        return ExecuteConfigPRele(settings, colors);
    }

    TConfigGraph saved;
    TSettings settings;
    TPowerColors colors{};
};

}  // namespace

TEST_F(PReleSettingsDialog, CancelChangesNothing) {
    const TSettings before = settings;
    const TPowerColors colorsBefore = colors;
    EXPECT_EQ(Run([](TFormConfigPRele& f) {
                  // Stands in for the colour dialog, which would otherwise wait for a user. Blue
                  // is picked for a relay colour and for the background, so that cancelling has
                  // changes to discard.
                  f.PickColor = [](TColor) { return std::optional<TColor>(clBlue); };
                  f.btMinM->click();
                  f.findChild<QToolButton*>("btFon")->click();
                  f.reject();
              }),
              mrCancel);
    EXPECT_EQ(settings, before);
    EXPECT_EQ(colors, colorsBefore);
}

TEST_F(PReleSettingsDialog, OkStoresTheColoursOfTheChosenSet) {
    settings.StoredConfigGraph.BackgroundColor = clBlack;
    const int result = Run([](TFormConfigPRele& f) {
        EXPECT_EQ(f.gbHRele->title(), "Характеристики реле");
        EXPECT_EQ(f.pnMinM->Color(), clSilver);
        EXPECT_FALSE(f.findChild<QGroupBox*>("gbHeightWindow")->isVisibleTo(&f));
        f.PickColor = [](TColor) { return std::optional<TColor>(clFuchsia); };
        f.btVU->click();  // the screen set
        f.findChild<QRadioButton*>("rbColorReport")->click();
        // The same panel showed silver for the screen set, so switching the radio button reloads
        // the panels.
        EXPECT_EQ(f.pnMinM->Color(), clGray);  // the protocol set is shown
        // The voltage colour is still red here although the screen set just received fuchsia: an
        // edit touches the chosen set alone.
        EXPECT_EQ(f.pnVU->Color(), clRed);
        f.PickColor = [](TColor) { return std::optional<TColor>(clTeal); };
        f.btH->click();
        // The background turns white, the text stays black like it.
        f.findChild<QRadioButton*>("rbColorDisplay")->click();
        f.PickColor = [](TColor) { return std::optional<TColor>(clWhite); };
        f.findChild<QToolButton*>("btFon")->click();
        // The text is made white like the background, a pair that could not be read, to see what
        // accepting the dialog does with it.
        f.Config.TextColor = clWhite;
        GrabToPng(f, "prele_settings.png");
        f.accept();
    });
    EXPECT_EQ(result, mrOk);
    // Both sets share one array: screen colours start at 0 and protocol colours at kPowerColorSet.
    // Fuchsia therefore lands in the first half and teal in the second, and the protocol's voltage
    // stays red.
    EXPECT_EQ(colors[pcVoltage], clFuchsia);
    EXPECT_EQ(colors[kPowerColorSet + pcCurve], clTeal);
    EXPECT_EQ(colors[kPowerColorSet + pcVoltage], clRed);
    EXPECT_EQ(settings.StoredConfigGraph.BackgroundColor, clWhite);
    EXPECT_EQ(settings.StoredConfigGraph.ContrastColor, RGB(64, 64, 64));
    // White text on white is not stored as chosen; it is replaced by the contrast colour, a dark
    // gray.
    EXPECT_EQ(settings.StoredConfigGraph.TextColor, RGB(64, 64, 64));
    // Accepting applies the colours to the running program as well as to the stored settings.
    EXPECT_EQ(ConfigGraph.BackgroundColor, clWhite);
}
