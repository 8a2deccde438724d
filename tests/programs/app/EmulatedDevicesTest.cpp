// Every device under test of the emulator program, built from the program's own options on the
// emulated test set of duzu's main window, tried with the module it is meant for as a tester
// would try it by hand: the object set as docs/emulators.md says (the settings files of
// tests/emulators/program/rio/ opened through the object menu), one short run, and the results
// the device's known settings give.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/emulators/mrzs/MrzsTestRelays.h"
#include "tests/emulators/program/EmulatedDevices.h"
#include "tests/programs/app/EmulatedDevicesFixture.h"
#include "tests/support/qt/Typing.h"
#include "tests/testsys/modules/mrzs/run/MrzsFullPlanVerdicts.h"
#include "testsys/modules/distance/ImpedanceTest.h"
#include "testsys/modules/distance/ui/FormDystance.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/ui/FormMRZC.h"
#include "testsys/modules/relays/ui/FormDiffRele.h"
#include "testsys/modules/relays/ui/FormIRele.h"
#include "testsys/modules/relays/ui/FormOvercurrent.h"
#include "testsys/modules/relays/ui/FormPRele.h"
#include "testsys/modules/synchro/ui/FormSynchro.h"
#include "testsys/shell/modbus/ModbusLink.h"
#include "testsys/shell/service/ServiceCommands.h"

TEST_F(EmulatedDevices, CurrentRelayPicksUpAt2AIn20Ms) {
    // Also on a slow line: the test set's reports 200 ms late, four ramp steps.
    for (const char* delay : {"0", "200"}) {
        SCOPED_TRACE(delay);
        messages.Clear();
        emulator.Device.Clear();
        Emulate({"--current-relay", "--reply-delay", delay});
        auto* w = PrepareCurrentRelay();
        ASSERT_NE(w, nullptr);
        w->btStart->click();
        ASSERT_TRUE(RunEnds([&] { return !w->Running; }));
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        ASSERT_EQ(w->Object->Experiments.size(), 1u);
        const TResultControl& r = *w->Object->Experiments[0];
        EXPECT_NEAR(r.Pickup, 2.0, 0.1);
        EXPECT_NEAR(r.Dropout, 1.8, 0.1);
        EXPECT_NEAR(r.PickupTime, 0.020, 0.003);
        ASSERT_TRUE(CloseModule(mkIRele, mrNo));
    }
}

TEST_F(EmulatedDevices, OvercurrentRelayFollowsItsTwoStages) {
    Emulate({"--overcurrent"});
    auto* w = RunOvercurrentSeries({"0.8", "3", "8"});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(messages.Texts().empty());
    TObjOvercurrent& o = *w->Object;
    ASSERT_NE(o.HitLL, nullptr);
    ASSERT_EQ(o.ActiveHIT, o.HitLL);
    ASSERT_EQ(o.HitLL->Stages.size(), 2u);
    // Below the pick-up nothing operates; 3 A on the inverse stage; 8 A on the definite one.
    const double expected[3] = {-1, 0.6302, 0.1};
    const TPointResult verdicts[3] = {ocUndetermined, ocPass, ocPass};
    ASSERT_EQ(o.Points.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(o.Points[k].Result, verdicts[k]) << k;
        EXPECT_NEAR(o.Points[k].TimeNom, expected[k], 1e-4) << k;
        if (k > 0) {
            EXPECT_NEAR(o.Points[k].TimeMeasured, expected[k], 0.005) << k;
        }
    }
    ASSERT_TRUE(CloseModule(mkOvercurrent, mrNo));
}

TEST_F(EmulatedDevices, DifferentialRelayOperatesAboveItsCharacteristic) {
    Emulate({"--differential"});
    // Below and above the slope at bias 2 and above Iдиф >>.
    auto* w = RunDifferentialSeries({{"2", "0.5"}, {"2", "1.1"}, {"8", "7"}});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(messages.Texts().empty());
    TObjDifferential& o = *w->Object;
    ASSERT_EQ(o.LibGH.size(), 1u);
    ASSERT_EQ(o.PointsGH.size(), 3u);
    const double times[3] = {0, 0.04, 0.02};
    for (size_t k = 0; k < 3; ++k) {
        const TPointTestDiff& p = o.PointsGH[k];
        EXPECT_EQ(p.Result, ptPass) << k;
        EXPECT_NEAR(p.TimeTrip, times[k], 0.004) << k;
    }
    ASSERT_TRUE(CloseModule(mkDiffRele, mrNo));
}

TEST_F(EmulatedDevices, DistanceRelayTripsInItsZonesAtTheirTimes) {
    Emulate({"--distance"});
    // In Z1, in Z2 only, in Z3 only.
    auto* w = RunDistanceSet({{"1", "2"}, {"6", "6"}, {"3", "14"}});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(messages.Texts().empty());
    TObjDyst& o = *w->Object;
    ASSERT_EQ(o.Impedance->Zones.PolyLines.size(), 4u);
    TPointKZList& ab = o.Impedance->PointLists[kFaultAB];
    ASSERT_EQ(ab.size(), 3u);
    const double trips[3] = {0.0, 0.3, 0.6};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(ab[k]->Result, kPointPassed) << k;
        EXPECT_NEAR(ab[k]->RealZone.TripTime, trips[k], 0.012) << k;
    }
    ASSERT_TRUE(CloseModule(mkDistance, mrNo));
}

TEST_F(EmulatedDevices, PowerRelayWorksInItsSector) {
    Emulate({"--power-relay"});
    auto* w = PreparePowerRelayZone();
    ASSERT_NE(w, nullptr);
    w->btStart->click();
    ASSERT_TRUE(RunEnds([&] { return !w->Active; }));
    ASSERT_EQ(w->sgResult->rowCount(), 1);
    EXPECT_EQ(w->sgResult->item(0, 2)->text().toStdString(),
              "Рабочая зона: -60.00° ..  60.00°; угол м.ч:   0.00°");
    ASSERT_TRUE(CloseModule(mkPRele, mrNo));
}

TEST_F(EmulatedDevices, SynchronizerClosesInsideItsWindowOnly) {
    Emulate({"--synchronizer"});
    // Inside its window (0.5 V, -0.08 Hz) and outside it (5 V, 0.25 Hz): a close command for
    // the one, none for the other; both as the object's own window expects.
    auto* w = RunSynchroPoints({{0.5, -0.08}, {5.0, 0.25}});
    ASSERT_NE(w, nullptr);
    TObjSynchro& o = *w->Object;
    ASSERT_EQ(o.Points.size(), 2u);
    EXPECT_EQ(o.Points[0]->Result, prPass);
    EXPECT_EQ(o.Points[1]->Result, prPass);
    ASSERT_TRUE(CloseModule(mkSynchro, mrNo));
}

TEST_F(EmulatedDevices, MrzsRelaysPassTheDefaultPlanOverTheirOwnLine) {
    for (const auto& [option, kind] :
         {std::pair{"--mrzs05m", mkMRZC}, std::pair{"--mrzs05l", mkMRZC05L}}) {
        SCOPED_TRACE(option);
        devices.reset();
        relayLine.reset();
        Emulate({option});
        messages.Clear();
        auto* w = ReadMrzs(kind);
        ASSERT_NE(w, nullptr);
        const auto quiet = [w] { return MrzsQuiet(*w); };
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
        TObjMRZC& o = w->Mrzs();
        EXPECT_EQ(o.Iust1, 6);
        EXPECT_EQ(o.Iust2, 3);
        messages.Clear();
        w->btStart->click();
        ASSERT_TRUE(RunEnds(quiet, 600000));
        EXPECT_TRUE(w->MrzsRun().Completed);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_NEAR(o.ITrip1, 6.0, 0.15);
        EXPECT_NEAR(o.ITrip2, 3.0, 0.08);
        EXPECT_NEAR(o.TTripPryscorena, 0.3, 0.005);
        for (int32_t v : {o.ITrip1Res, o.KReturn1Res, o.ITrip2Res, o.KReturn2Res,
                          o.TTripPryscorena_KZRes, o.TTripPryscorenaRes, o.BlockMSZ1Res})
            EXPECT_EQ(v, mrPassed);
        ASSERT_TRUE(CloseModule(kind, mrNo));
    }
}
