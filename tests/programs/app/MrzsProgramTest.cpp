// duzu's MRZS-05M and MRZS-05L module in the main window, against one emulated MRZS relay (the
// relay emulator's registers on the relay line, its protection on the emulated test set's
// outputs, closing the test set's binary inputs): the relay read from the window's device
// menu, the automatic run of the plan started from the window's Start button and judged, the
// relay's settings as they were at the end, a scenario over two objects with its protocol
// pages printed, and the objects' files through the main window's commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QMenuBar>
#include "RelayEmulator.h"
#include "RelayEmulatorPty.h"
#include "RelaySettings.h"
#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/emulators/mrzs/MrzsRelayDevice.h"
#include "tests/emulators/mrzs/MrzsTestRelays.h"
#include "tests/emulators/program/EmulatedDevices.h"
#include "tests/programs/app/DuzuProgramFixture.h"
#include "tests/testsys/modules/mrzs/run/MrzsFullPlanVerdicts.h"
#include "testsys/modules/mrzs/FormReportMRZC.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/MrzsMatrices.h"
#include "testsys/modules/mrzs/MrzsPlanGrids.h"
#include "testsys/modules/mrzs/MrzsScenarioFiles.h"
#include "testsys/modules/mrzs/ui/FormMRZC.h"
#include "testsys/modules/mrzs/ui/MrzsGridWidget.h"
#include "testsys/shell/modbus/ModbusLink.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

/// Clicks a data cell of a grid.
void ClickCell(TMrzsGridWidget* g, int row, int column) {
    const QRect r = g->visualRect(g->model()->index(row, column));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
}

void Edit(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

/// The main window with one emulated MRZS relay on the relay line.
class MrzsProgram : public DuzuProgramTest {
protected:
    void SetUp() override {
        DuzuProgramTest::SetUp();
        ASSERT_TRUE(line.Open()) << line.Error();
        link->RelayPortDevice = [this](int) { return line.SlavePath(); };
        LinkEnabled = true;
    }
    void TearDown() override {
        device.reset();
        LinkEnabled = false;
        DuzuProgramTest::TearDown();
    }

    /// The relay of the variant, set up for the test.
    void Relay(int variant) {
        variant == kMrzsVariant05L ? SeedTestRelay05L(relay) : SeedTestRelay05M(relay);
        device = std::make_unique<mrzs::RelayDevice>(relay, emulator, variant);
    }
    /// Opens the variant's window from the module menu.
    TFormMRZC* Open(int variant) {
        (variant == kMrzsVariant05L ? form->miMRZC_05L : form->miMRZC)->trigger();
        return Window<TFormMRZC>(variant == kMrzsVariant05L ? mkMRZC05L : mkMRZC);
    }
    /// Waits until the relay line and the run are quiet.
    bool Quiet(TFormMRZC* w, int64_t maxMs = 30000) {
        return loop.AdvanceUntil(
            [&] {
                return !w->Exchange().Busy() && !w->MrzsRun().Running &&
                       !w->MrzsRun().Restoring() && w->edHaracter->text().isEmpty();
            },
            maxMs, 5);
    }
    /// "Считать" from the window's menu.
    void Read(TFormMRZC* w) {
        messages.Clear();
        w->miReadUst->trigger();
        ASSERT_TRUE(Quiet(w));
        ASSERT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
        messages.Clear();
    }
    /// The registers of the relay's settings that differ from `before`.
    std::vector<uint16_t> Changed(int variant, const std::vector<uint16_t>& before) const {
        std::vector<uint16_t> changed;
        for (uint16_t r : TestRelayRegisters(variant))
            if (relay.Registers[r] != before[r]) changed.push_back(r);
        return changed;
    }
    /// Test points of the time characteristic typed in the window.
    void AddPoints(TFormMRZC* w, std::initializer_list<const char*> currents) {
        for (const char* i : currents) {
            Edit(w->edITest, i);
            w->btAdd->click();
        }
    }
    void GrabPages(TFormMRZC* w, const std::string& prefix) {
        for (int k = 0; k < w->pageMain->count(); ++k) {
            if (!w->pageMain->isTabVisible(k)) continue;
            w->pageMain->setCurrentIndex(k);
            QApplication::processEvents();
            GrabToPng(*form, prefix + "_page" + std::to_string(k) + ".png");
        }
    }

    TRelayEmulator relay{1};
    TRelayEmulatorPty line{relay, &loop};
    std::unique_ptr<mrzs::RelayDevice> device;
};

}  // namespace

TEST_F(MrzsProgram, DefaultPlanRunsFromTheWindowAndGivesTheRelayBack) {
    Relay(kMrzsVariant05L);
    TFormMRZC* w = Open(kMrzsVariant05L);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(form->windowTitle().toStdString(), "DUZU - МРЗС-05Л []");
    EXPECT_EQ(w->windowTitle().toStdString(), "МРЗС-05Л");  // a new object: no empty brackets
    EXPECT_TRUE(w->lbComError->isHidden());
    Read(w);
    TObjMRZC& o = w->Mrzs();
    EXPECT_EQ(w->mrzsEdits[meIust1]->text().toStdString(), "6.00");
    EXPECT_EQ(w->edVer->text().toStdString(), "2.3");
    GrabPages(w, "duzu_mrzs05l");

    // The default plan: the pick-up and return of stages 1 and 2, the time characteristic at
    // three test points, the acceleration of stage 2 both ways and the blocking of stage 1.
    w->pageMain->setCurrentWidget(w->pageTestNew);
    AddPoints(w, {"2", "4", "7"});
    ASSERT_EQ(o.Points.size(), 3u);
    const std::vector<uint16_t> before = relay.Registers;
    w->btStart->click();
    EXPECT_TRUE(w->MrzsRun().Running);
    EXPECT_FALSE(form->menuBar()->isEnabled());  // the main window waits for the run
    EXPECT_FALSE(form->close());
    // The run shows its steps on their pages.
    ASSERT_TRUE(
        loop.AdvanceUntil([&] { return w->pageTestNewSub->currentIndex() == 1; }, 300000, 5));
    GrabToPng(*form, "duzu_mrzs05l_run_acceleration.png");
    EXPECT_FALSE(form->menuBar()->isEnabled());  // still, after the relay's writes of the steps
    EXPECT_FALSE(w->miReadUst->isEnabled());
    ASSERT_TRUE(Quiet(w, 600000));
    EXPECT_TRUE(w->MrzsRun().Completed);
    EXPECT_TRUE(form->menuBar()->isEnabled());
    EXPECT_TRUE(messages.Texts().empty());
    // The relay's settings are as they were.
    EXPECT_EQ(Changed(kMrzsVariant05L, before), std::vector<uint16_t>{});

    // Every step judged right, shown in the grids.
    EXPECT_NEAR(o.ITrip1, 6.0, 0.15);
    EXPECT_NEAR(o.ITrip2, 3.0, 0.08);
    for (int32_t v : {o.ITrip1Res, o.KReturn1Res, o.ITrip2Res, o.KReturn2Res,
                      o.TTripPryscorena_KZRes, o.TTripPryscorenaRes, o.BlockMSZ1Res})
        EXPECT_EQ(v, mrPassed);
    for (const TPointITRange& p : o.Points) EXPECT_EQ(p.Result, ocPass) << p.Current;
    const TMrzsGridWidget* trip = w->planGrids[size_t(TMrzsGrid::TripReturn)];
    EXPECT_EQ(trip->Text(0, 2).toStdString(), FormatFixed(o.ITrip1, 2));
    EXPECT_EQ(trip->Text(1, 6).toStdString(), FormatFixed(o.IReturn2, 2));
    EXPECT_EQ(w->planGrids[size_t(TMrzsGrid::Acceleration)]->Text(0, 2).toStdString(),
              FormatFixed(o.TTripPryscorena, 3));
    for (int k = 0; k < w->pageTestNewSub->count(); ++k) {
        if (!w->pageTestNewSub->isTabVisible(k)) continue;
        w->pageTestNewSub->setCurrentIndex(k);
        QApplication::processEvents();
        GrabToPng(*form, "duzu_mrzs05l_test_page" + std::to_string(k) + ".png");
    }

    // The protocol page of the object, printed.
    form->acAddReport->trigger();
    ASSERT_EQ(form->ReportPages.size(), 1u);
    ASSERT_NE(dynamic_cast<TFormReportMRZC*>(form->ReportPages.back().get()), nullptr);
    PrintProtocol("duzu_mrzs05l_protocol.pdf", 1);
    messages.Answer(mrNo);
    ASSERT_TRUE(form->Module(mkMRZC05L)->CloseModule());
}

namespace {

/// The text a grid of the window shows in a cell of the grid's own numbering (row 0 the
/// headings, column 0 the heading column where it has one).
std::string Shown(TFormMRZC* w, TMrzsGrid grid, int row, int column) {
    const int fixed = w->Grids.Grid(grid).FixedColumn ? 1 : 0;
    return w->planGrids[size_t(grid)]->Text(row - 1, column - fixed).toStdString();
}

}  // namespace

TEST_F(MrzsProgram, Mrzs05MStepsSayWhatTheRelayDidOnTheContactTheyWatch) {
    // The relay emulator's MRZS-05M (firmware 5.0): its output 1 carries the trips of both
    // stages, no output the start organs ("Сраб. ПО МТЗ 1", "Сраб. ПО МТЗ 2": LED 1 only). The
    // device under test on the test set as the emulator program's "--trip 1 4 1.5 0.05" gives
    // it: binary input 1 closes 0.05 s after Ia rises above 1.5 A and opens as soon as Ia falls
    // below 0.95 of it.
    SeedMrzs05M(relay, false);
    emulated::Options options;
    std::string error;
    ASSERT_TRUE(emulated::ParseOptions({"--trip", "1", "4", "1.5", "0.05"}, options, error));
    emulated::Devices element(options, emulator);
    TFormMRZC* w = Open(kMrzsVariant05M);
    ASSERT_NE(w, nullptr);
    Read(w);
    TObjMRZC& o = w->Mrzs();
    EXPECT_EQ(o.Iust1, 5);
    EXPECT_EQ(o.Iust2, 2.5);
    EXPECT_EQ(o.TPryscorena, 0.3);
    const auto run = [&] {
        messages.Clear();
        w->pageMain->setCurrentWidget(w->pageTestNew);
        w->btStart->click();
        ASSERT_TRUE(w->MrzsRun().Running);
        ASSERT_TRUE(Quiet(w, 900000));
        EXPECT_TRUE(w->MrzsRun().Completed);
        EXPECT_TRUE(messages.Texts().empty());
    };
    using G = TMrzsGrid;
    const auto icon = [&](G grid, int row, int column) {
        return MrzsCellIcon(o, grid, row, column);
    };

    // The default plan: the pick-up and return of both stages, the acceleration both ways and
    // the blocking of stage 1.
    ASSERT_NO_FATAL_FAILURE(run());
    // The pick-up and return steps watch the start organs, which no output wired to the test
    // set carries: they saw nothing of the relay, and say so.
    for (int stage : {1, 2}) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(Shown(w, G::TripReturn, stage, 3), kMrzsNotWatchedText);
        EXPECT_EQ(Shown(w, G::TripReturn, stage, 4), "");
        EXPECT_EQ(icon(G::TripReturn, stage, 6), TMrzsIcon::Failed);
        EXPECT_EQ(Shown(w, G::TripReturn, stage, 7), kMrzsNotWatchedText);
        EXPECT_EQ(icon(G::TripReturn, stage, 10), TMrzsIcon::Failed);
    }
    // The acceleration steps watch the trip of stage 2 on output 1 (test-set input 1): the
    // device closed it 0.05 s after the current came, not after the relay's 0.3 s.
    for (auto [grid, t] : {std::pair{G::AccelerationKZ, o.TTripPryscorena_KZ},
                           std::pair{G::Acceleration, o.TTripPryscorena}}) {
        EXPECT_NEAR(t, 0.05, 0.003);
        EXPECT_EQ(Shown(w, grid, 1, 0), "3.0");  // 1.2 x Iуст 2: no pick-up was measured
        EXPECT_EQ(Shown(w, grid, 1, 2), FormatFixed(t, 3));
        EXPECT_EQ(Shown(w, grid, 1, 3), FormatFixed(t - 0.3, 2));
        EXPECT_EQ(icon(grid, 1, 5), TMrzsIcon::Failed);
    }
    // The blocking of stage 1: the device closed its contact although input 1 of the relay
    // ("Блок. МТЗ 1") was driven.
    EXPECT_EQ(o.BlockMSZ1Res, mrFailed);
    EXPECT_EQ(icon(G::BlockMSZ, 1, 2), TMrzsIcon::Failed);
    w->pageTestNewSub->setCurrentIndex(0);
    QApplication::processEvents();
    GrabToPng(*form, "duzu_mrzs05m_not_watched.png");

    // The start organs put on output 1 in the relay matrix and written to the relay: now the
    // pick-up and return steps see the device, at 1.5 A (a little above it: the ramp goes on
    // during the device's 0.05 s) and below 0.95 x 1.5 A.
    w->pageMain->setCurrentWidget(w->pageSignals);
    for (int row : {0, 2}) ClickCell(w->matrices[size_t(TMrzsMatrix::Relays)], row, 0);
    ASSERT_TRUE(o.ReleOut[0].Functions[0] && o.ReleOut[0].Functions[2]);
    messages.Answer(mrYes);
    w->miWriteUst->trigger();
    ASSERT_TRUE(Quiet(w));
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{kMrzsConfirmWriteText, ModbusWrittenText}));
    ASSERT_NO_FATAL_FAILURE(run());
    const struct {
        double setting, trip, ret, k;
    } stages[2] = {{5, o.ITrip1, o.IReturn1, o.KReturn1}, {2.5, o.ITrip2, o.IReturn2, o.KReturn2}};
    for (int stage : {1, 2}) {
        SCOPED_TRACE(stage);
        const auto& s = stages[stage - 1];
        EXPECT_GT(s.trip, 1.5);
        EXPECT_LT(s.trip, 1.75);
        EXPECT_GT(s.ret, 1.3);
        EXPECT_LT(s.ret, 1.425);
        EXPECT_EQ(Shown(w, G::TripReturn, stage, 3), FormatFixed(s.trip, 2));
        EXPECT_EQ(Shown(w, G::TripReturn, stage, 4),
                  FormatFixed((s.trip - s.setting) / s.setting * 100, 2));
        EXPECT_EQ(icon(G::TripReturn, stage, 6), TMrzsIcon::Failed);  // far below its setting
        EXPECT_EQ(Shown(w, G::TripReturn, stage, 7), FormatFixed(s.ret, 2));
        EXPECT_EQ(Shown(w, G::TripReturn, stage, 8), FormatFixed(s.k, 3));
        EXPECT_EQ(icon(G::TripReturn, stage, 10),  // the bounds 0.94 to 0.99
                  s.k >= 0.94 && s.k <= 0.99 ? TMrzsIcon::Passed : TMrzsIcon::Failed);
    }
    // The acceleration now runs at 1.2 x the measured pick-up of stage 2.
    EXPECT_EQ(Shown(w, G::Acceleration, 1, 0), FormatFixed(1.2 * o.ITrip2, 1));
    EXPECT_NEAR(o.TTripPryscorena, 0.05, 0.003);
    w->pageTestNewSub->setCurrentIndex(0);
    QApplication::processEvents();
    GrabToPng(*form, "duzu_mrzs05m_watched.png");
    messages.Answer(mrNo);
    ASSERT_TRUE(form->Module(mkMRZC)->CloseModule());
}

TEST_F(MrzsProgram, ARelayLinePulledAndBackIsUsedWithoutReopeningTheWindow) {
    Relay(kMrzsVariant05L);
    TFormMRZC* w = Open(kMrzsVariant05L);
    ASSERT_NE(w, nullptr);
    Read(w);

    // Pulled: the label shows it at once; "Считать" stays and says it, naming the port.
    const std::string lost = w->Exchange().NoPortText();
    EXPECT_EQ(lost.rfind("Нет доступа к COM порту!\nПорт COM2 (" + line.SlavePath() + ")", 0), 0u);
    line.Vanish();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->lbComError->isHidden(); }, 1000));
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_TRUE(w->miReadUst->isEnabled());
    w->miReadUst->trigger();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{lost});
    GrabToPng(*form, "duzu_mrzs05l_line_lost.png");
    // Back: read without choosing the port again.
    ASSERT_TRUE(line.Open()) << line.Error();
    Read(w);
    EXPECT_TRUE(w->lbComError->isHidden());

    // The automatic test: pulled during its second step, it ends with one box naming the port
    // and the step; back, the next run goes through.
    TObjMRZC& o = w->Mrzs();
    w->pageMain->setCurrentWidget(w->pageTestNew);
    w->btStart->click();
    ASSERT_TRUE(w->MrzsRun().Running);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return o.StepNumber == 1; }, 300000, 5));
    const std::string lostInRun = w->Exchange().NoPortText();
    line.Vanish();
    ASSERT_TRUE(Quiet(w, 600000));
    EXPECT_FALSE(w->MrzsRun().Completed);
    ASSERT_EQ(messages.Count(), 1u) << ::testing::PrintToString(messages.Texts());
    EXPECT_EQ(messages.Texts()[0].rfind(lostInRun + "\nПрерван шаг ", 0), 0u);
    EXPECT_TRUE(form->menuBar()->isEnabled());
    ASSERT_TRUE(line.Open()) << line.Error();
    messages.Clear();
    w->btStart->click();
    ASSERT_TRUE(Quiet(w, 900000));
    EXPECT_TRUE(w->MrzsRun().Completed);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(w->lbComError->isHidden());
    messages.Answer(mrNo);
    ASSERT_TRUE(form->Module(mkMRZC05L)->CloseModule());
}

TEST_F(MrzsProgram, TheRelayLinesWaitsAreSaidOnThePageInUseAndInTheStatusLine) {
    // The relay goes silent at the settings block of a read started on "Конфигурация": the
    // page says at once what the read does and how far it got, then what it waits for, which
    // try and how long at most, and each repeat as it goes; so does the main window's status
    // line. Three tries of 27.5 s, then the box.
    Relay(kMrzsVariant05M);
    TFormMRZC* w = Open(kMrzsVariant05M);
    ASSERT_NE(w, nullptr);
    w->pageMain->setCurrentWidget(w->pageConfig);
    relay.Arm({.Silent = true, .AtRequest = 3, .Repeat = ModbusAttempts});
    const auto shown = [&](const std::string& text) {
        return w->lbActivity->text().toStdString() == text &&
               form->stbModule->text().toStdString() == text;
    };
    messages.Clear();
    w->miReadUst->trigger();
    EXPECT_FALSE(w->lbActivity->isHidden());
    EXPECT_EQ(w->lbActivity->text().toStdString().rfind("Чтение уставок из устройства: ", 0), 0u);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return relay.Log.size() == 3; }, 1000, 5));
    const int64_t silent = loop.NowMs();
    const std::string reading = "Чтение уставок из устройства: 2 из 4 — ";
    ASSERT_TRUE(loop.AdvanceUntil(
        [&] {
            return shown(reading +
                         "Ожидание ответа: чтение регистров 64–107, попытка 1 из 3, до 27.5 с");
        },
        2500, 5));
    EXPECT_GE(loop.NowMs() - silent, ModbusSlowAnswerMs - 10);  // the request went just before
    GrabToPng(*form, "duzu_mrzs05m_read_waits.png");
    for (int attempt : {2, 3})
        ASSERT_TRUE(loop.AdvanceUntil(
            [&] {
                return shown(reading +
                             "Повтор запроса (нет ответа): чтение регистров 64–107, "
                             "попытка " +
                             std::to_string(attempt) + " из 3, до 27.5 с");
            },
            28000, 5))
            << attempt;
    EXPECT_EQ(w->pageMain->currentWidget(), w->pageConfig);
    ASSERT_TRUE(Quiet(w, 30000));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusFailedText});
    EXPECT_NEAR(double(loop.NowMs() - silent), 3 * 27500.0, 100);
    EXPECT_TRUE(shown(""));
    relay.Arm({});
    messages.Answer(mrNo);
    ASSERT_TRUE(form->Module(mkMRZC)->CloseModule());
}

TEST_F(MrzsProgram, FullPlanOfAnMrzs05MChosenOnThePlanPage) {
    Relay(kMrzsVariant05M);
    TFormMRZC* w = Open(kMrzsVariant05M);
    ASSERT_NE(w, nullptr);
    Read(w);
    TObjMRZC& o = w->Mrzs();
    ASSERT_TRUE(w->Firmware51());
    w->pageMain->setCurrentWidget(w->pageTestNew);
    // The groups of the earth fault and the reclose, the blocking of stage 2, the three
    // earth-fault times and the three reclose rows.
    for (TMrzsGrid g : {TMrzsGrid::IOrgan, TMrzsGrid::UOrgan, TMrzsGrid::POrgan, TMrzsGrid::TimeNZZ,
                        TMrzsGrid::BlockNZZ, TMrzsGrid::TestAPV})
        w->cbPlan[size_t(g)]->click();
    ClickCell(w->planGrids[size_t(TMrzsGrid::BlockMSZ)], 1, 0);
    for (int row = 0; row < 3; ++row) {
        ClickCell(w->planGrids[size_t(TMrzsGrid::TimeNZZ)], row, 0);
        ClickCell(w->planGrids[size_t(TMrzsGrid::TestAPV)], row, 0);
    }
    for (int flag = 0; flag <= 20; ++flag) EXPECT_TRUE(o.TestPlan[size_t(flag)]) << flag;
    AddPoints(w, {"4", "7"});

    const std::vector<uint16_t> before = relay.Registers;
    w->btStart->click();
    ASSERT_TRUE(
        loop.AdvanceUntil([&] { return w->pageTestNewSub->currentIndex() == 2; }, 600000, 5));
    ASSERT_TRUE(loop.AdvanceUntil([&] { return o.StepKind == 16 && o.SweepDir == 2; }, 600000, 5));
    GrabToPng(*form, "duzu_mrzs05m_run_direction.png");
    ASSERT_TRUE(Quiet(w, 900000));
    EXPECT_TRUE(w->MrzsRun().Completed);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(Changed(kMrzsVariant05M, before), std::vector<uint16_t>{});
    const std::vector<int32_t> verdicts = MrzsFullPlanVerdicts(o);
    for (size_t k = 0; k < verdicts.size(); ++k) EXPECT_EQ(verdicts[k], mrPassed) << k;
    EXPECT_EQ(w->planGrids[size_t(TMrzsGrid::POrgan)]->Text(0, 2).toStdString(), "5.00 — 175.00");
    for (int k : {1, 2, 4}) {
        w->pageTestNewSub->setCurrentIndex(k);
        QApplication::processEvents();
        GrabToPng(*form, "duzu_mrzs05m_test_page" + std::to_string(k) + ".png");
    }
    messages.Answer(mrNo);
    ASSERT_TRUE(form->Module(mkMRZC)->CloseModule());
}

TEST_F(MrzsProgram, FullPlanOfAnMrzs05LWalksEveryStepKindItHas) {
    Relay(kMrzsVariant05L);
    TFormMRZC* w = Open(kMrzsVariant05L);
    ASSERT_NE(w, nullptr);
    Read(w);
    TObjMRZC& o = w->Mrzs();
    w->pageMain->setCurrentWidget(w->pageTestNew);
    // Every group's check box on and every marker set, by the mouse.
    for (int g = 0; g < kMrzsGridCount; ++g) {
        const auto grid = TMrzsGrid(g);
        if (!MrzsGridShown(grid, kMrzsVariant05L, false)) continue;
        if (MrzsGridPlanFlag(grid) >= 0 && !w->cbPlan[size_t(g)]->isChecked())
            w->cbPlan[size_t(g)]->click();
        const TMrzsGridLayout& layout = w->Grids.Grid(grid);
        const int fixed = layout.FixedColumn ? 1 : 0;
        for (int row = 1; row < w->Grids.RowCount(grid); ++row)
            for (int column = fixed; column < w->Grids.ColumnCount(grid); ++column) {
                const int flag = MrzsMarkerFlag(grid, kMrzsVariant05L, row, column);
                if (flag >= 0 && !o.TestPlan[size_t(flag)])
                    ClickCell(w->planGrids[size_t(g)], row - 1, column - fixed);
            }
    }
    AddPoints(w, {"2", "7"});
    for (TMrzsEdit e : {meT3I0, meTI2, meTIPRVV}) Edit(w->mrzsEdits[e], "10");
    EXPECT_EQ(o.TIPRVV, 10);

    // The plan walks every step kind of the MRZS-05L once.
    std::vector<TMRZCStepKind> kinds;
    for (o.StepNumber = 0; o.StepNumber < o.CountPlannedSteps(); ++o.StepNumber) {
        o.SelectStep();
        kinds.push_back(o.StepKind);
    }
    o.StepNumber = 0;
    for (TMRZCStepKind k = 0; k < kMrzsStepKindCount; ++k) {
        const bool own05M =
            k == 10 || k == 11 || k == 14 || k == 15 || k == 16 || k == 18 || k == 19 || k == 20;
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), k), own05M ? 0 : 1) << k;
    }

    const std::vector<uint16_t> before = relay.Registers;
    w->btStart->click();
    ASSERT_TRUE(Quiet(w, 1800000));
    EXPECT_TRUE(w->MrzsRun().Completed);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(Changed(kMrzsVariant05L, before), std::vector<uint16_t>{});
    // Measured as the relay is set, and every result cell of the page shows it passed.
    EXPECT_NEAR(o.ITrip3, 1.5, 0.04);
    EXPECT_NEAR(o.KTripZOP, 0.3, 0.01);
    EXPECT_NEAR(o.TTripAPV3, 1.0, 0.005);
    EXPECT_NEAR(o.TTripPRVV2_BI, 0.6, 0.005);
    int passed = 0;
    for (int g = 0; g < kMrzsGridCount; ++g) {
        const auto grid = TMrzsGrid(g);
        if (!MrzsGridShown(grid, kMrzsVariant05L, false)) continue;
        for (int row = 1; row < w->Grids.RowCount(grid); ++row)
            for (int column = 0; column < w->Grids.ColumnCount(grid); ++column) {
                const TMrzsIcon icon = MrzsCellIcon(o, grid, row, column);
                EXPECT_NE(icon, TMrzsIcon::Failed) << g << " " << row << " " << column;
                passed += icon == TMrzsIcon::Passed;
            }
    }
    EXPECT_GE(passed, 30);
    for (const TPointITRange& p : o.Points) EXPECT_EQ(p.Result, ocPass) << p.Current;
    for (int k : {3, 4, 5}) {
        w->pageTestNewSub->setCurrentIndex(k);
        QApplication::processEvents();
        GrabToPng(*form, "duzu_mrzs05l_full_test_page" + std::to_string(k) + ".png");
    }
    messages.Answer(mrNo);
    ASSERT_TRUE(form->Module(mkMRZC05L)->CloseModule());
}

TEST_F(MrzsProgram, ScenarioOverTwoObjectsAddsTheirProtocolPages) {
    Relay(kMrzsVariant05L);
    TFormMRZC* w = Open(kMrzsVariant05L);
    ASSERT_NE(w, nullptr);
    Read(w);
    TObjMRZC& o = w->Mrzs();
    // Object 1: the pick-up and return of stages 1 and 2.
    w->pageMain->setCurrentWidget(w->pageTestNew);
    w->cbTimeHaracter->click();
    for (TMrzsGrid g : {TMrzsGrid::AccelerationKZ, TMrzsGrid::Acceleration, TMrzsGrid::BlockMSZ})
        w->cbPlan[size_t(g)]->click();
    fileAnswer = dir.File("feeder1.mrl");
    form->acSaveAsObj->trigger();
    ASSERT_EQ(o.FileName, dir.File("feeder1.mrl"));
    // Object 2: stages 2 and 3.
    ClickCell(w->planGrids[size_t(TMrzsGrid::TripReturn)], 0, 0);
    ClickCell(w->planGrids[size_t(TMrzsGrid::TripReturn)], 2, 0);
    EXPECT_FALSE(o.TestPlan[1]);
    EXPECT_TRUE(o.TestPlan[21]);
    fileAnswer = dir.File("feeder2.mrl");
    form->acSaveAsObj->trigger();

    // The list and the comments on the scenario page.
    w->pageMain->setCurrentWidget(w->pageAutoTest);
    for (const char* f : {"feeder1.mrl", "feeder2.mrl", "missing.mrl"}) {
        fileAnswer = dir.File(f);
        w->btAddObj->click();
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMrzsNoFileText});
    messages.Clear();
    ASSERT_EQ(w->ObjectList.size(), 2u);
    const char* comments[2] = {"Фидер 1: ступени 1 и 2", "Фидер 2: ступени 2 и 3"};
    for (int row = 0; row < 2; ++row) {
        w->sgListObj->setCurrentCell(row, 1);
        w->mmComent->setPlainText(comments[row]);
        w->btSaveComent->click();
    }
    EXPECT_TRUE(FileExists(dir.File("feeder1.mrl.cmm")));
    w->sgListObj->setCurrentCell(0, 1);
    EXPECT_EQ(w->mmComent->toPlainText().toStdString(), comments[0]);
    EXPECT_EQ(w->edFullNameObj->text().toStdString(), dir.File("feeder1.mrl"));
    fileAnswer = dir.File("feeders.lml");
    w->btSaveListObj->click();
    EXPECT_EQ(ReadMrzsObjectList(dir.File("feeders.lml")), w->ObjectList);
    GrabToPng(*form, "duzu_mrzs05l_scenario_page.png");

    // The scenario: the open object is saved or not first, then both objects run.
    const std::vector<uint16_t> before = relay.Registers;
    messages.Answer(mrNo);
    w->btStartScenario->click();
    ASSERT_TRUE(w->MrzsRun().Running);
    EXPECT_EQ(w->edNumObj->text().toStdString(), "1");
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->edNumObj->text() == "2"; }, 600000, 5));
    EXPECT_EQ(o.FileName, dir.File("feeder2.mrl"));
    ASSERT_TRUE(loop.AdvanceUntil(
        [&] { return !w->MrzsRun().ScenarioMode && !w->MrzsRun().Running; }, 600000, 5));
    ASSERT_TRUE(Quiet(w));
    EXPECT_TRUE(w->MrzsRun().Completed);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Сохранить изменения в объекте: feeder2.MRL?"});
    EXPECT_EQ(Changed(kMrzsVariant05L, before), std::vector<uint16_t>{});
    EXPECT_EQ(o.ITrip3Res, mrPassed);
    EXPECT_EQ(o.KReturn2Res, mrPassed);

    // Two protocol pages, one per object, each with its comment.
    ASSERT_EQ(form->ReportPages.size(), 2u);
    EXPECT_TRUE(ProtocolUnsaved);
    EXPECT_TRUE(form->acViewReport->isEnabled());
    for (size_t k = 0; k < 2; ++k) {
        const TFormReport& page = *form->ReportPages[k];
        ASSERT_FALSE(page.rmComent->Lines.empty());
        EXPECT_EQ(page.rmComent->Lines[0], FitToWidth(comments[k], 68));
    }
    // The first page has the pick-up of stage 1, the second that of stage 3.
    const auto* first = dynamic_cast<const TFormReportMRZC*>(form->ReportPages[0].get());
    const auto* second = dynamic_cast<const TFormReportMRZC*>(form->ReportPages[1].get());
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->TripReturn.Table->Cell(0, 2).empty());
    EXPECT_TRUE(second->TripReturn.Table->Cell(0, 2).empty());
    EXPECT_FALSE(second->TripReturn.Table->Cell(2, 2).empty());
    PrintProtocol("duzu_mrzs05l_scenario.pdf", 2);
    messages.Answer(mrNo);
    ASSERT_TRUE(form->Module(mkMRZC05L)->CloseModule());
}

namespace {

/// A relay's object file as the window keeps it (amperes, no test quantities, every binary
/// input watched), with settings in every part of it.
Bytes WriteRelayFile(const std::string& path, int variant) {
    TObjMRZC o(variant);
    o.Config.NameStation = "ПС Северная";
    for (TContact& in : o.Config.BinaryIn) in.Enabled = true;
    o.Units = 1;
    o.PhaseVoltage = 0;
    o.EnabledMSZ = o.MSZ1 = true;
    o.Iust1 = 6.5;
    o.VerProg = variant == kMrzsVariant05L ? 0x0203 : 0x0501;
    o.SetNameFider("Фидер 7");
    o.ReleOut[2].Functions[4] = true;
    o.TestPlan[3] = false;
    o.TestPlan[9] = true;
    o.FileName = path;
    EXPECT_TRUE(o.SaveToFile());
    return *ReadWholeFile(path);
}

}  // namespace

TEST_F(MrzsProgram, ARelayFileOpensWholeAndIsSavedWhole) {
    for (TModuleKind kind : {mkMRZC, mkMRZC05L}) {
        const int variant = ModuleInfo(kind).Variant;
        SCOPED_TRACE(variant);
        const std::string ext = variant == kMrzsVariant05L ? ".mrl" : ".mrz";
        const std::string file = dir.File("relay" + ext);
        const Bytes original = WriteRelayFile(file, variant);

        NameObj[size_t(ModuleInfo(kind).NameIndex)] = file;
        form->ModuleCommand(kind);
        TFormMRZC* w = Window<TFormMRZC>(kind);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ObjectFileName(), file);
        EXPECT_EQ(w->Mrzs().Config.NameStation, "ПС Северная");
        EXPECT_EQ(w->edNameFider->text().toStdString(), "Фидер 7");
        EXPECT_EQ(w->mrzsEdits[meIust1]->text().toStdString(),
                  variant == kMrzsVariant05L ? "6.50" : "6.5");
        EXPECT_EQ(form->windowTitle().toStdString(),
                  "DUZU - " + std::string(MrzsVariant(variant).Name) + " [" + file + "]");
        EXPECT_EQ(w->windowTitle().toStdString(),
                  std::string(MrzsVariant(variant).Name) + " [relay" + ext + "]");

        // Save writes the object as it was read, byte for byte; Save As gives the variant's
        // extension whatever was typed.
        form->acSaveObj->trigger();
        EXPECT_EQ(*ReadWholeFile(file), original);
        fileAnswer = dir.File("copy.dat");
        form->acSaveAsObj->trigger();
        const std::string copy = dir.File("copy" + ext);
        EXPECT_EQ(w->ObjectFileName(), copy);
        ASSERT_TRUE(FileExists(copy));
        EXPECT_EQ(*ReadWholeFile(copy), original);

        // Changed, No answers the close question without writing anything of the window's own.
        w->ModuleConfig()->NameFider += "*";
        messages.Clear();
        ASSERT_TRUE(CloseModule(kind, mrNo));
        EXPECT_EQ(messages.Texts().back(),
                  "Сохранить изменения в объекте: copy" +
                      std::string(variant == kMrzsVariant05L ? ".MRL" : ".MRZ") + "?");
        EXPECT_FALSE(FileExists(dir.File(MrzsSettingsFileName(variant))));
        EXPECT_EQ(NameObj[size_t(ModuleInfo(kind).NameIndex)], copy);
    }
}

TEST_F(MrzsProgram, ADamagedRelayFileSaysSoAndOpensANewObject) {
    const std::string file = dir.File("broken.mrl");
    Bytes b = WriteRelayFile(file, kMrzsVariant05L);
    b.resize(b.size() / 2);
    WriteFileAtomic(file, b);
    messages.Clear();
    NameObj[12] = file;
    form->ModuleCommand(mkMRZC05L);
    TModuleWindow* m = form->Module(mkMRZC05L);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения данных МРЗС <broken.mrl>!\nФайл короче, чем "
                                       "его содержимое: в нём нет места для 17 записей."});
    EXPECT_EQ(m->ObjectFileName(), "");
    EXPECT_EQ(ReadWholeFile(file)->size(), b.size());  // nothing written over it
    ASSERT_TRUE(CloseModule(mkMRZC05L, mrNo));
}

TEST_F(MrzsProgram, ClosingWritesTheScenarioFilesWhenTheObjectIsSaved) {
    // The window opens on the port after the test set's; the settings file names another.
    TFormMRZC* w = Open(kMrzsVariant05M);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->edNumComPort->text().toStdString(), "2");
    EXPECT_TRUE(w->lbComError->isHidden());
    EXPECT_EQ(w->gbListObj->title().toStdString(), "Список объектов проверки [noname.lfm]");

    // A running exchange holds the window.
    w->Exchange().SetStatusText("Изменение уставок устройства");
    messages.Clear();
    EXPECT_FALSE(w->CloseModule());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMrzsUpdatingText});
    w->Exchange().SetStatusText("");

    // Changed, Yes with a name: the object, the settings file and the list are written.
    w->ModuleConfig()->NameFider += "*";
    fileAnswer = dir.File("f5");
    ASSERT_TRUE(CloseModule(mkMRZC, mrYes));
    EXPECT_TRUE(FileExists(dir.File("f5.mrz")));
    TMrzsScenarioSettings s;
    ASSERT_TRUE(ReadMrzsSettingsFile(dir.File("MRZS_05M.ini"), s));
    EXPECT_EQ(s.ListFile, dir.File("noname.lfm"));
    EXPECT_EQ(s.PortNumber, 2);
    EXPECT_EQ(s.PortSpeed, 115200);
    EXPECT_TRUE(FileExists(dir.File("noname.lfm")));

    // The settings file decides the next opening: its list, its port and a speed the box
    // does not offer (shown as the first item).
    WriteMrzsObjectList(dir.File("two.lfm"), {dir.File("f5.mrz"), "", " ", dir.File("f6.mrz")});
    WriteMrzsSettingsFile(dir.File("MRZS_05M.ini"), {dir.File("two.lfm"), 7, 2400});
    w = Open(kMrzsVariant05M);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->edNumComPort->text().toStdString(), "7");
    EXPECT_EQ(w->ObjectList, (std::vector<std::string>{dir.File("f5.mrz"), dir.File("f6.mrz")}));
    EXPECT_EQ(w->gbListObj->title().toStdString(), "Список объектов проверки [two.lfm]");

    // The relay line's speed alone changed: a save at closing writes it, so it is asked.
    w->cbBaud->setCurrentIndex(1);
    emit w->cbBaud->activated(1);
    messages.Clear();
    EXPECT_FALSE(CloseModule(mkMRZC, mrCancel));
    EXPECT_EQ(messages.Count(), 1u);

    // With auto-save a named object closes without the question.
    Settings.AutoSave = true;
    messages.Clear();
    ASSERT_TRUE(form->Module(mkMRZC)->CloseModule());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(messages.Texts().empty());
    Settings.AutoSave = false;
}

TEST_F(MrzsProgram, SettingsPagesEditTheObjectAtOnce) {
    TFormMRZC* w = Open(kMrzsVariant05L);
    ASSERT_NE(w, nullptr);
    TObjMRZC& o = w->Mrzs();
    w->pageMain->setCurrentWidget(w->pageProtect);
    w->cbEnabledMSZ->click();
    w->cbMSZ2->click();
    EXPECT_TRUE(o.EnabledMSZ && o.MSZ2);
    EXPECT_TRUE(w->mrzsEdits[meIust2]->isEnabled());
    EXPECT_FALSE(w->mrzsEdits[meIust1]->isEnabled());
    // A value out of its range: the message and the bound.
    messages.Clear();
    Edit(w->mrzsEdits[meIust2], "0.1");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "Значение не может быть меньше, чем 1.26"});  // Iуст 3 + 0.01
    EXPECT_EQ(o.Iust2, 1.26);
    EXPECT_EQ(w->mrzsEdits[meIust2]->text().toStdString(), "1.26");
    // The stage is in the characteristic at once.
    ASSERT_EQ(o.MTZCharacteristic.Stages.size(), 1u);
    // "МТЗ" off switches the stages off and greys their rows in the matrices.
    w->cbEnabledMSZ->click();
    EXPECT_FALSE(o.MSZ2);
    EXPECT_FALSE(w->cbMSZ2->isChecked());
    EXPECT_FALSE(MrzsMatrixCellAvailable(o, TMrzsMatrix::Relays, 19, 0));  // "Сраб. ПО МТЗ 1"

    // A binary input's character changes its delay list.
    w->pageMain->setCurrentWidget(w->pageSignals);
    EXPECT_EQ(w->cbTPause[0]->count(), 61);
    w->cbHaracter[0]->setCurrentIndex(1);
    emit w->cbHaracter[0]->activated(1);
    EXPECT_EQ(w->cbTPause[0]->count(), 3);
    EXPECT_EQ(o.ReleIn[0].PauseTime, 0.02);
    // A matrix cell by the mouse: "Сброс реле" (row 7) of input 1.
    ClickCell(w->matrices[size_t(TMrzsMatrix::Inputs)], 7, 0);
    EXPECT_TRUE(o.ReleIn[0].Functions[7]);
    GrabToPng(*form, "duzu_mrzs05l_signals_edited.png");
    messages.Answer(mrNo);
    ASSERT_TRUE(form->Module(mkMRZC05L)->CloseModule());
}
