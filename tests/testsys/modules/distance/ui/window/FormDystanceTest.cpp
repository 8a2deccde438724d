// The distance window against the emulated test set with an emulated distance relay: the model
// page's edits, the AC page's groups that drive the fault model, the sets of points with their
// buttons and dialogs, a regime run of one point (with the CTs either way), a set run that the
// device stops, the primary/secondary switch and the graphics dialog.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <cmath>
#include <complex>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/NumericUtils.h"
#include "tests/emulators/testset/DistanceRelay.h"
#include "tests/support/AwaitEvent.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/Typing.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/distance/DystLibraryEntry.h"
#include "testsys/modules/distance/ImpedanceTest.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/SwingTest.h"
#include "testsys/modules/distance/VectDiagramDyst.h"
#include "testsys/modules/distance/ui/FormConfigDystance.h"
#include "testsys/modules/distance/ui/FormDystance.h"
#include "testsys/modules/distance/ui/ImpedanceDialogs.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/settings/Settings.h"

namespace {

void Type(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

void Choose(QComboBox* c, int index) {
    c->setCurrentIndex(index);
    emit c->activated(index);
}

/// A relay with one zone, a square of 0..5 ohm, for every loop, operating after `time` s
/// (instantaneous by default).
void OneZoneRelay(testset::DistanceRelay& relay, double time = 0.0) {
    relay.Zones = {testset::DzZone{
        "Z1", testset::DzLoops::All, {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, {}, 0, time}};
}

/// The same zone in the object's zone set, phase-to-phase and phase-to-earth loops.
void OneZone(TImpendansZona& d, double time = 0.0) {
    auto p = std::make_unique<TZonaPolyLine>();
    p->Name = "Z1";
    p->TripTime = time;
    p->FaultLoop = kFaultLoopAll;
    p->TTolPlus = 0.05;
    p->Elements = {TLinePoint{0, 0}, TLinePoint{5, 0}, TLinePoint{5, 5}, TLinePoint{0, 5}};
    d.Zones.PolyLines.push_back(std::move(p));
}

class FormDystanceTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        Settings.AutoSave = false;
        ConfigGraph = Settings.StoredConfigGraph;
        DeviceRangeTable = MakeDeviceRangeTable();
        InstallDystLibraryEntries();
        LibHarmonics = &harmonics;
        LibRegimsGeneral = &regimes;
        LibProcess = &composites;
        ModuleHost = {};
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        LinkEnabled = true;
        w = OpenDystanceModule("");
        w->resize(1320, 700);
        loop.Advance(50);
    }
    void TearDown() override {
        if (FormDystance) {
            messages.SetDefaultAnswer(mrNo);
            FormDystance->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A window whose close was refused (a test that ended in the middle of a run) goes
        // with the test: it must not meet the next test's loop and link.
        if (FormDystance) {
            FormDystance->RemoveLinkHandlers();
            delete FormDystance;
        }
        DataModuleCom = nullptr;
        LinkEnabled = false;
        LibHarmonics = nullptr;
        LibRegimsGeneral = nullptr;
        LibProcess = nullptr;
    }
    void Show(QWidget* page) {
        w->pageMain->setCurrentWidget(page);
        QApplication::processEvents();
    }
    /// Binary input 1 enabled with an action as the test contact, sent to the test set.
    void TestContact(int32_t action) {
        TConfigGeneral& c = *w->Config;
        c.BinaryIn[0].Enabled = true;
        c.BinaryIn[0].Action = action;
        c.TripInput = 1;
        c.SendBinaryInputConfig();
        w->ShowConfig();
        loop.Advance(20);
    }
    /// The test set's reports held back `ms` from now on, once every report held back before
    /// has come (ReportsIn).
    ::testing::AssertionResult DelayReports(int ms) {
        SlowLine(ms);
        return ReportsIn();
    }
    /// The one zone in the relay and in the object, operating after 0.3 s; the trip contact
    /// records its time.
    void ZoneOf300Ms(testset::DistanceRelay& relay) {
        OneZoneRelay(relay, 0.3);
        OneZone(*w->ImpedanceData, 0.3);
        TestContact(InputActionRecordTime);
    }
    /// A set of A-B points (R, 1 ohm) on the impedance page.
    void ABPointSet(std::initializer_list<const char*> resistances) {
        Show(w->pageImpendance);
        Choose(w->cbTypControl, kCheckPointSet);
        Choose(w->cbTypKZ, kFaultAB);
        for (const char* r : resistances) {
            Type(w->edR, r);
            Type(w->edX, "1");
            w->btAdd->click();
        }
    }
    /// The instantaneous zone of OneZoneRelay in the relay and in the object, input 1 the test
    /// contact recording the time, and a set of A-B points (ABPointSet) with Tmax and Tpause.
    const TPointKZList& OneZonePointSet(testset::DistanceRelay& relay,
                                        std::initializer_list<const char*> resistances, double tmax,
                                        double tpause) {
        OneZoneRelay(relay);
        OneZone(*w->ImpedanceData);
        TestContact(InputActionRecordTime);
        ABPointSet(resistances);
        w->ImpedanceData->Tmax = tmax;
        w->ImpedanceData->Tpause = tpause;
        return w->ImpedanceData->PointLists[kFaultAB];
    }
    /// The point set started from its first point; true once its run has ended.
    bool RunPointSet(int64_t ms) {
        w->sgParam->setCurrentCell(0, 0);
        w->btStartImp->click();
        return loop.AdvanceUntil([&] { return w->RunKind == -1; }, ms, 5);
    }
    /// The page's diagram saved to the library from the window's "Режим" menu as "Точка" and
    /// played for one second as the window's composite regime: a regime run plays the point.
    /// Commands of a code the emulator received since the last ClearLog.
    size_t Count(uint8_t code) const {
        size_t n = 0;
        for (const auto& c : emulator.Log()) n += c.Cmd.Code == code;
        return n;
    }
    void PointRegime() {
        w->AskName = [](const std::string&, std::string& name) {
            name = "Точка";
            return int(mrOk);
        };
        w->miSaveRegimClick();
        ASSERT_FALSE(regimes.Entries.empty());
        auto step = std::make_unique<TRegimGeneral>();
        step->Regime = regimes.Entries.back().get();
        step->T = 1.0;
        w->ListRegimsGeneral->StepsAC.push_back(std::move(step));
    }
    /// The swing page with an asynchronous run of two equal systems (slip 0.05, 1.2 s) through
    /// the line, watching binary input 1: its locus passes through the zone of OneZoneRelay.
    void AsynchronousRun() {
        Show(w->pageBeat);
        TDataBeat& s = *w->SwingRegime;
        s.System1 = s.System2 = TSwingSystem{57.74, 0, 50, 0.1, 2};
        s.R1 = 0.5, s.X1 = 4, s.R0 = 1.5, s.X0 = 12;
        s.Contact = 1;
        w->rbAH->click();
        Type(w->edS, "0.05");
        ASSERT_FALSE(s.Times.empty());
    }
    /// Downloads the swing; true once it is loaded and may be launched.
    bool DownloadSwing() {
        w->btStartBeat->click();
        return loop.AdvanceUntil([&] { return w->btStartBeat->text() == "Пуск"; }, 120000, 5);
    }
    /// An A-B point at 2 + j2 ohm on the impedance page, saved to the library from the window's
    /// "Режим" menu as "Точка", played for one second as the window's composite regime: loaded,
    /// launched, and ended when the test set has played it.
    void PlayPointRegime() {
        Show(w->pageImpendance);
        Choose(w->cbTypKZ, kFaultAB);
        Type(w->edR, "2");
        Type(w->edX, "2");
        PointRegime();
        w->btRegimsImp->click();
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->btRegimsImp->text() == "Пуск"; }, 20000, 5));
        EXPECT_TRUE(w->btStopVDI->isEnabled());
        w->btRegimsImp->click();
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 20000, 5));
    }

    TLibHarmonics harmonics;
    TLibRegimsGeneral regimes;
    TLibProcess composites;
    TFormDystance* w = nullptr;
};

}  // namespace

TEST_F(FormDystanceTest, TheModelPageEditsTheFaultModel) {
    Show(w->pageModel);
    TParamDyst& m = *w->Model;
    // A zero ZS keeps the angle typed for it; its magnitude then lies along that angle.
    Type(w->edZSFi, "40");
    EXPECT_EQ(w->edZSFi->text().toStdString(), "40.000");
    EXPECT_EQ(m.ZS, (TComplex{0, 0}));
    Type(w->edZSMod, "5");
    EXPECT_NEAR(CalcComplexAngle(m.ZS), 40, 1e-9);
    EXPECT_NEAR(CalcComplexMagnitude(m.ZS), 5, 1e-9);
    // A zero kL takes its magnitude along the real axis.
    Type(w->edKLMod, "0.5");
    EXPECT_NEAR(m.KL.Re, 0.5, 1e-12);
    EXPECT_NEAR(m.KL.Im, 0, 1e-12);
    // EA is held within what the test set gives.
    Type(w->edEAMod, "200");
    EXPECT_EQ(m.EA, 125);
    EXPECT_FALSE(messages.Texts().empty());
    // The line angle and the steps change no vector; the earth model recalculates at once.
    m.ZTest = {1, 2};
    m.FaultType = kFaultAN;
    w->DystDiagram()->CalcVectors();
    const double ua = w->DystDiagram()->Ua.Value;
    Type(w->edFiMax, "80");
    EXPECT_FALSE(w->ModelChanged);
    EXPECT_EQ(m.LineAngle, 80);
    Type(w->edRERL, "3");
    Choose(w->cbModelNet, 1);
    EXPECT_EQ(m.EarthModel, kEarthModelRERL);
    EXPECT_FALSE(w->edKLRe->isEnabled());
    EXPECT_TRUE(w->edRERL->isEnabled());
    EXPECT_NE(w->DystDiagram()->Ua.Value, ua);
    Choose(w->cbDirectTA, 1);
    EXPECT_EQ(m.CTDirection, kCTToBusbars);
    EXPECT_EQ(link->CTDirection, 1);
}

TEST_F(FormDystanceTest, TheVectorPageDrivesTheFaultModel) {
    Show(w->pageVectorsAC);
    TParamDyst& m = *w->Model;
    Choose(w->cbTypKZVect, kFaultAB);
    Choose(w->cbTypFixedVect, kFixedVoltage);
    Type(w->edModFixedVect, "100");
    EXPECT_EQ(m.SetVoltage, 100);
    // The phase-to-earth loop allows no more than EA.
    Choose(w->cbTypKZVect, kFaultAN);
    EXPECT_EQ(m.SetVoltage, m.EA);
    EXPECT_EQ(w->cbTypKZ->currentIndex(), kFaultAN);  // the impedance page follows
    // Current fixed on A-N: the currents' magnitudes and the healthy voltages are derived.
    Choose(w->cbTypFixedVect, kFixedCurrent);
    EXPECT_FALSE(w->edValue[3]->isEnabled());
    EXPECT_FALSE(w->edValue[1]->isEnabled());
    EXPECT_TRUE(w->edValue[0]->isEnabled());
    EXPECT_FALSE(w->edAngle[4]->isEnabled());
    // The test point typed on the page recomputes the vectors.
    Type(w->edVR, "2");
    Type(w->edVX, "4");
    EXPECT_EQ(m.ZTest, (TComplex{2, 4}));
    // Independent vectors free every edit; a vector set by hand stays while other pages are
    // looked at.
    Choose(w->cbTypKZVect, kFaultIndependent);
    EXPECT_EQ(m.FaultType, kFaultIndependent);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(w->edValue[static_cast<size_t>(k)]->isEnabled()) << k;
    TVectDiagramDyst& d = *w->DystDiagram();
    TypeEnter(w->edValue[4], "1.5");
    TypeEnter(w->edAngle[4], "33");
    ASSERT_EQ(d.Ib.Value, 1.5);
    for (QWidget* page : {w->pageConfig, w->pageResult, w->pageVectorsAC}) Show(page);
    EXPECT_EQ(m.FaultType, kFaultIndependent);
    EXPECT_EQ(d.Ib.Value, 1.5);
    EXPECT_EQ(d.Ib.Angle, 33);
    EXPECT_EQ(w->cbTypKZVect->currentIndex(), kFaultIndependent);
    // The impedance page works on the fault model: it asks first, and No keeps the vectors
    // and their page.
    const size_t asked = messages.Texts().size();
    messages.Answer(mrNo);
    Show(w->pageImpendance);
    ASSERT_EQ(messages.Texts().size(), asked + 1);
    EXPECT_EQ(messages.Texts().back(), kGiveUpIndependentVectorsText);
    EXPECT_EQ(w->pageMain->currentWidget(), w->pageVectorsAC);
    EXPECT_EQ(m.FaultType, kFaultIndependent);
    EXPECT_EQ(d.Ib.Value, 1.5);
    // Yes gives them up: the impedance page's fault type and vectors computed from it.
    messages.Answer(mrYes);
    Show(w->pageImpendance);
    EXPECT_EQ(w->pageMain->currentWidget(), w->pageImpendance);
    EXPECT_EQ(m.FaultType, kFaultAN);
    EXPECT_NE(d.Ib.Value, 1.5);
    EXPECT_EQ(w->cbTypKZVect->currentIndex(), kFaultAN);
    EXPECT_EQ(w->edR->text().toStdString(), "2.000");
    GrabToPng(*w, "distance_window_impedance_page.png");
}

TEST_F(FormDystanceTest, PointSetsAndTheirButtons) {
    Show(w->pageImpendance);
    Choose(w->cbTypControl, kCheckPointSet);
    EXPECT_TRUE(w->gbParam->isVisible());
    EXPECT_FALSE(w->gbZonaTrip->isVisible());
    TImpendansZona& d = *w->ImpedanceData;
    Choose(w->cbTypKZ, kFaultAB);
    for (const auto& [r, x] : {std::pair{"1", "1"}, {"3", "2"}}) {
        Type(w->edR, r);
        Type(w->edX, x);
        w->btAdd->click();
    }
    ASSERT_EQ(d.PointLists[kFaultAB].size(), 2u);
    EXPECT_EQ(w->sgParam->rowCount(), 2);
    ASSERT_NE(w->sgParam->item(1, 2), nullptr);
    EXPECT_EQ(w->sgParam->item(1, 2)->text().toStdString(), "3.000");

    // Copy from the same fault type is refused, from an empty one there is nothing.
    int32_t source = 0, type = kFaultAB;
    w->CopyPointsDialog = [&](int32_t& s, int32_t& t) {
        s = source, t = type;
        return int(mrOk);
    };
    w->btCopyPoints->click();
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().back(), "Не верно выбран вид повреждения!");
    type = kFaultCN;
    w->btCopyPoints->click();
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().back(), "В выбранном виде повреждения точек нет!");
    // Copied into A-N after the question: R and X only.
    Choose(w->cbTypKZ, kFaultAN);
    type = kFaultAB;
    messages.Answer(mrYes);
    w->btCopyPoints->click();
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().back(), "Предыдущие точки будут удалены. Продолжать?");
    ASSERT_EQ(d.PointLists[kFaultAN].size(), 2u);
    EXPECT_EQ(d.PointLists[kFaultAN][1]->R, 3);

    // The edit dialog moves the grid's point; delete and delete all.
    w->sgParam->setCurrentCell(0, 0);
    w->TestPointDialog = [](TComplex& z, double, double, double, double) {
        z = {0.5, 0.25};
        return int(mrOk);
    };
    w->btEdit->click();
    EXPECT_EQ(d.PointLists[kFaultAN][0]->X, 0.25);
    w->btDelete->click();
    EXPECT_EQ(d.PointLists[kFaultAN].size(), 1u);
    messages.Answer(mrNo);
    w->btDeleteAll->click();
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().back(), kDeleteAllPointsText);
    EXPECT_EQ(d.PointLists[kFaultAN].size(), 1u);
    messages.Answer(mrYes);
    w->btDeleteAll->click();
    EXPECT_TRUE(d.PointLists[kFaultAN].empty());
    EXPECT_EQ(w->sgParam->rowCount(), 1);
    // A hidden column leaves the grid.
    const int columns = w->sgParam->columnCount();
    w->ToggleGridColumn(10);
    EXPECT_EQ(w->sgParam->columnCount(), columns - 1);
}

TEST_F(FormDystanceTest, ARegimeRunOfOnePointEndsWhenTheTestSetHasPlayedIt) {
    testset::DistanceRelay relay(emulator);
    OneZoneRelay(relay);
    OneZone(*w->ImpedanceData);
    TestContact(InputActionRecordTime);
    PlayPointRegime();
    // The page's diagram went to the library with its fault model.
    ASSERT_EQ(regimes.Entries.size(), 1u);
    auto* entry = dynamic_cast<TLibVectDiagramDyst*>(regimes.Entries[0].get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->FileName, "Точка");
    EXPECT_EQ(entry->OwnModel->ZTest, w->Model->ZTest);
    EXPECT_EQ(entry->OwnModel->FaultType, kFaultAB);
    ASSERT_EQ(w->ImpedanceData->SinglePoints.size(), 1u);
    const TPointKZ& p = *w->ImpedanceData->SinglePoints[0];
    EXPECT_EQ(p.Result, kPointPassed);
    EXPECT_EQ(p.RealZone.Name, "Z1");
    EXPECT_LT(p.RealZone.TripTime, 0.02);
    EXPECT_EQ(w->edRealZonaTrip->text().toStdString(), "Z1");
    EXPECT_EQ(w->btRegimsImp->text().toStdString(), "Режим");
}

TEST_F(FormDystanceTest, WithTheCTsTowardsTheBusbarsTheRelaySoSetTripsInItsZone) {
    // The relay's CTs point towards the busbars, and so does the model: the test set gets the
    // fault currents turned by 180°, which the relay turns back. (The library entry that the
    // run saves resets the link's direction; the run hands the model's over again.)
    testset::DistanceRelay relay(emulator);
    OneZoneRelay(relay);
    relay.CTToBusbars = true;
    OneZone(*w->ImpedanceData);
    TestContact(InputActionRecordTime);
    Show(w->pageModel);
    Choose(w->cbDirectTA, 1);
    GrabToPng(*w, "distance_window_model_ct_busbars.png");
    PlayPointRegime();
    ASSERT_EQ(w->ImpedanceData->SinglePoints.size(), 1u);
    const TPointKZ& p = *w->ImpedanceData->SinglePoints[0];
    EXPECT_EQ(p.Result, kPointPassed);
    EXPECT_EQ(p.RealZone.Name, "Z1");
    EXPECT_EQ(relay.OperatedZone(), 0);
}

TEST_F(FormDystanceTest, TheDeviceThatStopsTheRegimeEndsASetRunWithAWarning) {
    // The relay trips at the first point after 0.3 s and its input stops the test set: the set
    // ends there with one box. The test set's report of it comes while a wait of the program's
    // (2 s) is under way, or with none: the box opens once no wait is, never inside one, where
    // it would hold that wait until answered.
    testset::DistanceRelay relay(emulator);
    OneZoneRelay(relay, 0.3);
    OneZone(*w->ImpedanceData, 0.3);
    TestContact(InputActionStopDevice);
    ABPointSet({"2", "8"});
    messages.HoldOpen(5000);
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "a wait under way" : "no wait");
        ASSERT_TRUE(RunBeforeSettled());
        messages.Clear();
        int64_t waitEnded = -1;
        Timer wait(1, {}, &loop);
        wait.OnTimer = [&] {
            if (w->RunKind == -1) return;
            wait.SetEnabled(false);
            loop.Delay(2000);
            waitEnded = loop.NowMs();
        };
        wait.SetEnabled(waiting);
        ASSERT_TRUE(RunPointSet(20000));
        ASSERT_TRUE(Await(
            loop, [&] { return messages.Count() > 0; }, "the box", 5000));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kDeviceStoppedText});
        if (waiting) {
            ASSERT_GE(waitEnded, 0);
            EXPECT_GE(messages.All()[0].openedMs, waitEnded);
        }
        // The run ended at the first point: the second was never tested.
        ASSERT_EQ(w->ImpedanceData->PointLists[kFaultAB].size(), 2u);
        EXPECT_EQ(w->ImpedanceData->PointLists[kFaultAB][1]->Result, kPointNotTested);
        EXPECT_EQ(w->btStartImp->text().toStdString(), "Старт");
    }
}

TEST_F(FormDystanceTest, OnASlowLineATripWithinTmaxCountsThoughItsReportComesAfter) {
    // The zone operates after 0.3 s, Tmax is 0.32 s, and the reports come 200 ms late.
    testset::DistanceRelay relay(emulator);
    ZoneOf300Ms(relay);
    emulator.ReplyDelayMs = 200;
    ABPointSet({"2", "8"});  // in the zone, then outside it
    TImpendansZona& d = *w->ImpedanceData;
    d.Tmax = 0.32;
    d.Tpause = 0.3;
    ASSERT_TRUE(RunPointSet(20000));
    EXPECT_TRUE(messages.Texts().empty());
    const auto& points = d.PointLists[kFaultAB];
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]->Result, kPointPassed);
    EXPECT_EQ(points[0]->RealZone.Name, "Z1");
    EXPECT_NEAR(points[0]->RealZone.TripTime, 0.3, 0.005);
    EXPECT_EQ(points[1]->Result, kPointPassed);
    EXPECT_EQ(points[1]->RealZone.TripTime, -1);
}

TEST_F(FormDystanceTest, APointAfterAPointInTheZoneGetsTheRelaysSettingsAtEveryPause) {
    // The zone operates after 0.3 s; points in it, outside it, in it twice, outside it. The
    // contact of a point in the zone opens when its outputs go off, and with chatter bounces
    // back 60 ms later and again 120 ms later: with no pause, or one shorter than the chatter,
    // the reset would fall into the next point. Neither the reset nor its bounces are a trip,
    // and the relay resets between two points in the zone, so that the second times anew.
    testset::DistanceRelay relay(emulator);
    ZoneOf300Ms(relay);
    ABPointSet({"2", "8", "2", "2", "8"});
    TImpendansZona& d = *w->ImpedanceData;
    d.Tmax = 0.5;
    const auto& points = d.PointLists[kFaultAB];
    ASSERT_EQ(points.size(), 5u);
    for (const int bounces : {0, 2})
        for (const double pause : {0.0, 0.05, 0.1, 0.2}) {
            SCOPED_TRACE(std::to_string(bounces) + " bounces, pause " + std::to_string(pause));
            emulator.ContactBounces = bounces;
            d.Tpause = pause;
            messages.Clear();
            loop.Advance(300);
            ASSERT_TRUE(RunPointSet(30000));
            EXPECT_TRUE(messages.Texts().empty());
            for (size_t k = 0; k < points.size(); ++k) {
                const bool inZone = points[k]->R < 5;
                EXPECT_EQ(points[k]->Result, kPointPassed) << k;
                EXPECT_EQ(points[k]->Tripped, inZone) << k;
                if (inZone) {
                    EXPECT_EQ(points[k]->RealZone.Name, "Z1") << k;
                    EXPECT_NEAR(points[k]->RealZone.TripTime, 0.3, 0.005) << k;
                } else {
                    EXPECT_EQ(points[k]->RealZone.Name, "") << k;
                    EXPECT_EQ(points[k]->RealZone.TripTime, -1) << k;
                }
            }
        }
}

TEST_F(FormDystanceTest, APointWhoseContactNeverResetIsNotJudged) {
    // No relay: nothing trips. The test contact, open at rest, closes after the first point and
    // stays closed (the relay did not return): the second point cannot show whether the relay
    // tripped, and is not judged. Closed at rest (a break contact, a contact through an
    // intermediate relay) and staying so, the contact tells of a relay that did not trip: each
    // point is judged so. Each point waits at most 2 s for the reset.
    OneZone(*w->ImpedanceData);
    TestContact(InputActionRecordTime);
    ABPointSet({"8", "2"});  // out of the zone, in it
    TImpendansZona& d = *w->ImpedanceData;
    d.Tmax = 0.5;
    d.Tpause = 0;
    const auto& points = d.PointLists[kFaultAB];
    ASSERT_EQ(points.size(), 2u);
    Timer close(5, {}, &loop);
    close.OnTimer = [&] {
        if (points[0]->Result == kPointNotTested) return;
        close.SetEnabled(false);
        emulator.Device.ForceInput(0, 1);
    };
    close.SetEnabled(true);
    int64_t start = loop.NowMs();
    ASSERT_TRUE(RunPointSet(30000));
    EXPECT_LT(loop.NowMs() - start, 6000);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(points[0]->Result, kPointPassed);
    EXPECT_EQ(points[1]->Result, kPointUndecided);
    EXPECT_EQ(points[1]->RealZone.TripTime, -1);

    ASSERT_TRUE(Await(
        loop, [&] { return w->Config->BinaryIn[0].Present == 1; }, "the contact's closing", 2000));
    start = loop.NowMs();
    ASSERT_TRUE(RunPointSet(30000));
    EXPECT_LT(loop.NowMs() - start, 6000);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(points[0]->Result, kPointPassed);
    EXPECT_EQ(points[1]->Result, kPointFailed);
    for (const auto& p : points) EXPECT_EQ(p->RealZone.TripTime, -1);
    emulator.Device.ForceInput(0, -1);
}

TEST_F(FormDystanceTest, AChatteringContactOnASlowLineCountsForItsOwnPointOnly) {
    // The zone operates after 0.3 s; the contact bounces twice, 60 ms apart, after each change
    // (its closing, and its opening when the outputs go off), and the reports come late: the
    // chatter and the reset of a point in the zone arrive while the next point, outside it,
    // runs. No pause (the next point waits for the reset to settle as it is heard), and a long
    // one.
    testset::DistanceRelay relay(emulator);
    ZoneOf300Ms(relay);
    emulator.ContactBounces = 2;
    ABPointSet({"2", "8", "2", "8"});
    TImpendansZona& d = *w->ImpedanceData;
    d.Tmax = 1;
    const auto& points = d.PointLists[kFaultAB];
    ASSERT_EQ(points.size(), 4u);
    for (const int delayMs : {200, 300, 700})
        for (const double pause : {0.0, 0.5}) {
            SCOPED_TRACE(std::to_string(delayMs) + " ms late, pause " + std::to_string(pause));
            emulator.ReplyDelayMs = delayMs;
            d.Tpause = pause;
            loop.Advance(300);
            ASSERT_TRUE(RunPointSet(30000));
            EXPECT_TRUE(messages.Texts().empty());
            for (size_t k = 0; k < points.size(); ++k) {
                EXPECT_EQ(points[k]->Result, kPointPassed) << k;
                if (k % 2 == 0) {
                    EXPECT_EQ(points[k]->RealZone.Name, "Z1") << k;
                    EXPECT_NEAR(points[k]->RealZone.TripTime, 0.3, 0.005) << k;
                } else {
                    EXPECT_EQ(points[k]->RealZone.TripTime, -1) << k;
                }
            }
        }
}

TEST_F(FormDystanceTest, APointTheTestSetTookLateIsJudgedByItsOwnTime) {
    // The zone operates after 0.3 s; a point is judged by the test set's time from applying
    // its output. Reports held back longer than Tmax, or an output that reaches the test set
    // late, leave the program's Tmax past before it hears that the output is on (and status
    // reports already on their way when it asks the test set come before the trip's report):
    // the relay operated. A trip later than Tmax by the test set's time is no trip, though its
    // report comes while the program waits for the test set's answer.
    testset::DistanceRelay relay(emulator);
    ZoneOf300Ms(relay);
    ABPointSet({"2", "8"});  // in the zone, then outside it
    TImpendansZona& d = *w->ImpedanceData;
    d.Tpause = 0.3;
    const auto& points = d.PointLists[kFaultAB];
    ASSERT_EQ(points.size(), 2u);
    struct Case {
        const char* name;
        int replyDelayMs;
        double lineRate;  // bytes/s towards the test set; 0 as fast as they come
        double tmax;
        bool trips;
    };
    const Case cases[] = {
        {"reports 1.2 s late", 1200, 0, 0.5, true},
        {"its output 0.4 s late", 0, 125, 0.5, true},  // the 50 bytes of the output
        {"reports 0.7 s late, Tmax before the zone's time", 700, 0, 0.25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emulator.LineRate = 0;
        ASSERT_TRUE(DelayReports(c.replyDelayMs));
        emulator.LineRate = c.lineRate;
        d.Tmax = c.tmax;
        messages.Clear();
        ASSERT_TRUE(RunPointSet(60000));
        EXPECT_TRUE(messages.Texts().empty());
        if (c.trips) {
            EXPECT_EQ(points[0]->Result, kPointPassed);
            EXPECT_EQ(points[0]->RealZone.Name, "Z1");
            EXPECT_NEAR(points[0]->RealZone.TripTime, 0.3, 0.005);
        } else {
            EXPECT_EQ(points[0]->Result, kPointFailed);
            EXPECT_EQ(points[0]->RealZone.TripTime, -1);
        }
        EXPECT_EQ(points[1]->Result, kPointPassed);
        EXPECT_EQ(points[1]->RealZone.TripTime, -1);
    }
}

TEST_F(FormDystanceTest, APointsOutputTheLineLosesIsSentAgainAndLostTwiceCutsTheRun) {
    // The line loses or garbles the command that puts a point on the test set: its steady
    // output ("Старт"), or the launch of its regime ("Режим"). The test set never applies it
    // and reports nothing of it, though it answers. The point is sent once more; lost again, the
    // run ends with one box naming it and saying what the line did, the link not said lost. No
    // point is judged on a relay that never got its output (Tmax 100 s: a point left to its
    // time limit would show).
    testset::DistanceRelay relay(emulator);
    const auto& points = OneZonePointSet(relay, {"2", "3"}, 100, 0.3);  // both in the zone
    PointRegime();
    ASSERT_EQ(points.size(), 2u);
    struct Case {
        const char* name;
        QPushButton* button;
        std::function<void()> spoil;
        bool cut;
    };
    const Case cases[] = {
        {"output lost once", w->btStartImp, [&] { emulator.LoseCommands(CmdACOutput); }, false},
        // Its data bytes become commands of their own, and the last waits for more data
        // bytes than ever come: the test set drops it after a moment's silence.
        {"output garbled once", w->btStartImp, [&] { emulator.GarbleCommand(CmdACOutput); }, false},
        {"output lost twice", w->btStartImp, [&] { emulator.LoseCommands(CmdACOutput, 2); }, true},
        {"launch lost once", w->btRegimsImp, [&] { emulator.LoseCommands(CmdLaunch); }, false},
        {"launch lost twice", w->btRegimsImp, [&] { emulator.LoseCommands(CmdLaunch, 2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        const QString idle = c.button->text();
        w->sgParam->setCurrentCell(0, 0);
        c.spoil();
        const int64_t start = loop.NowMs();
        c.button->click();
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 60000, 5));
        EXPECT_EQ(c.button->text(), idle);
        if (c.cut) {
            EXPECT_LT(loop.NowMs() - start, 10000);
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Помехи на линии связи с установкой!\n"
                                               "Прервана проверка точки 1 из 2."});
            EXPECT_TRUE(link->Connected);
            for (const auto& p : points) EXPECT_EQ(p->Result, kPointNotTested);
            continue;
        }
        EXPECT_TRUE(messages.Texts().empty());
        for (const auto& p : points) {
            EXPECT_EQ(p->Result, kPointPassed);
            EXPECT_EQ(p->RealZone.Name, "Z1");
        }
    }
}

TEST_F(FormDystanceTest, ATripReportTheLineLosesMakesThePointGoAgainFromAStop) {
    // The line loses the test set's report of the second point's trip, on a fast line and on
    // one whose reports come 300 ms late; once, or at its repeat's trip too. The gap in the
    // reports' numbers finds it: the test set is stopped at once, and the point goes again
    // from a stop, the pause and the contact's reset: both points in Z1 at the relay's time,
    // no box. Lost twice: one box says the line spoils the reports, the first point kept.
    testset::DistanceRelay relay(emulator);
    ZoneOf300Ms(relay);
    ABPointSet({"2", "3"});  // both in the zone
    TImpendansZona& d = *w->ImpedanceData;
    d.Tmax = 1;
    d.Tpause = 0.3;
    const auto& points = d.PointLists[kFaultAB];
    ASSERT_EQ(points.size(), 2u);
    for (const int delayMs : {0, 300})
        for (const int lost : {1, 2}) {
            SCOPED_TRACE(std::to_string(lost) + " lost, reports " + std::to_string(delayMs) +
                         " ms late");
            ASSERT_TRUE(DelayReports(delayMs));
            messages.Clear();
            emulator.ClearLog();
            // Once the test set took the second point's output (its contact reset after the
            // point before was awaited), its next contact change is the trip.
            size_t outputs = 0;
            int armed = 0;
            Timer watch(2, {}, &loop);
            watch.OnTimer = [&] {
                const size_t n = Count(CmdACOutput);
                if (n == outputs) return;
                outputs = n;
                if (d.CurrentIndex == 1 && armed < lost) {
                    ++armed;
                    emulator.LoseReports(ReplyType::InputEvents);
                }
            };
            watch.SetEnabled(true);
            ASSERT_TRUE(RunPointSet(30000));
            watch.SetEnabled(false);
            EXPECT_EQ(armed, lost);
            ASSERT_TRUE(Await(
                loop, [&] { return !emulator.Running(); }, "the test set idle", 5000));
            EXPECT_EQ(points[0]->Result, kPointPassed);
            EXPECT_NEAR(points[0]->RealZone.TripTime, 0.3, 0.005);
            if (lost == 2) {
                EXPECT_EQ(messages.Texts(),
                          std::vector<std::string>{"Помехи на линии связи с установкой!\n"
                                                   "Прервана проверка точки 2 из 2."});
                EXPECT_EQ(points[1]->Result, kPointNotTested);
                continue;
            }
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
            EXPECT_EQ(Count(CmdACOutput), 3u);
            EXPECT_EQ(points[1]->Result, kPointPassed);
            EXPECT_EQ(points[1]->RealZone.Name, "Z1");
            EXPECT_NEAR(points[1]->RealZone.TripTime, 0.3, 0.005);
        }
}

TEST_F(FormDystanceTest, APointCutByTheTestSetSwitchedOffAndOnGoesAgainFromAStop) {
    // Two points in a zone that operates after 0.6 s, Tmax 5 s; the test set is switched off
    // and on (the line kept) 0.38 s into the second point, before its relay operates: the fresh
    // test set runs nothing and counts from 0, and at Tmax would say no trip. The point is
    // never judged on it: it goes again from a stop, the pause and the contact's reset, and
    // both points are in the zone at the relay's time, no box. Switched off and on at the same
    // moment of the point that went again as well: one box says so, the first point kept.
    // Between the points (in the pause) the next point runs once.
    testset::DistanceRelay relay(emulator);
    OneZoneRelay(relay, 0.6);
    OneZone(*w->ImpedanceData, 0.6);
    TestContact(InputActionRecordTime);
    ABPointSet({"2", "3"});
    TImpendansZona& d = *w->ImpedanceData;
    d.Tmax = 5;
    d.Tpause = 0.3;
    const auto& points = d.PointLists[kFaultAB];
    ASSERT_EQ(points.size(), 2u);
    for (const RestartCase& c : RestartCases()) {
        SCOPED_TRACE(c.Name);
        messages.Clear();
        emulator.ClearLog();
        RestartInSecondPoint restart(
            *this, c, [&] { return d.CurrentIndex == 1; },
            [&] { return points[0]->Result != kPointNotTested; });
        ASSERT_TRUE(RunPointSet(60000));
        EXPECT_EQ(restart.Restarts(), c.Times);
        EXPECT_EQ(Count(CmdACOutput), size_t(c.Outputs));
        EXPECT_EQ(points[0]->Result, kPointPassed);
        EXPECT_NEAR(points[0]->RealZone.TripTime, 0.6, 0.005);
        EXPECT_TRUE(link->Connected);
        if (c.Times == 2) {
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{std::string(kTestSetRestartedText) +
                                               "\nПрервана проверка точки 2 из 2."});
            EXPECT_EQ(points[1]->Result, kPointNotTested);
            continue;
        }
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        EXPECT_EQ(points[1]->Result, kPointPassed);
        EXPECT_EQ(points[1]->RealZone.Name, "Z1");
        EXPECT_NEAR(points[1]->RealZone.TripTime, 0.6, 0.005);
    }
}

TEST_F(FormDystanceTest, ARegimePointWhoseLoadIsNotTheProgramsIsLoadedAgain) {
    // A "Режим" point set: each point's regime downloaded, then launched. The second point's
    // load report is lost on the line (the gap shows at the next status), or the test set
    // answers its launch with a run reset (its load dropped). The load goes again, and the
    // point is measured: both in the zone, no box. Lost twice, the run ends with one box that
    // says the line's fault and names the point; the link is not lost, the first point kept.
    testset::DistanceRelay relay(emulator);
    const auto& points = OneZonePointSet(relay, {"2", "3"}, 2, 0.3);
    PointRegime();
    ASSERT_EQ(points.size(), 2u);
    struct Case {
        const char* name;
        std::function<void(int)> spoil;
        int times;
        size_t downloads;
    };
    const Case cases[] = {
        {"load report lost", [&](int n) { emulator.LoseReports(ReplyType::StreamLoaded, n); }, 1,
         3},
        {"load report lost twice", [&](int n) { emulator.LoseReports(ReplyType::StreamLoaded, n); },
         2, 3},
        {"a byte of the load spoilt twice", [&](int n) { emulator.SpoilStreams(n); }, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        emulator.ClearLog();
        bool armed = false;
        Timer watch(2, {}, &loop);
        watch.OnTimer = [&] {
            if (armed || points[0]->Result == kPointNotTested) return;
            armed = true;
            c.spoil(c.times);
        };
        watch.SetEnabled(true);
        w->sgParam->setCurrentCell(0, 0);
        w->btRegimsImp->click();
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 60000, 5));
        watch.SetEnabled(false);
        EXPECT_EQ(Count(CmdCompositeRegime), c.downloads);
        EXPECT_EQ(points[0]->Result, kPointPassed);
        EXPECT_TRUE(link->Connected);
        EXPECT_EQ(w->btRegimsImp->text().toStdString(), "Режим");
        if (c.times == 2) {
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Помехи на линии связи с установкой!\n"
                                               "Прервана проверка точки 2 из 2."});
            EXPECT_EQ(points[1]->Result, kPointNotTested);
            EXPECT_FALSE(emulator.Running());
            continue;
        }
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        EXPECT_EQ(points[1]->Result, kPointPassed);
        EXPECT_EQ(points[1]->RealZone.Name, "Z1");
    }
}

TEST_F(FormDystanceTest, ASinglePointsOutputLostTwiceCutsTheRunWithoutAResult) {
    // The single point's output goes on until the user stops it, and is judged then: sent once
    // more it is; lost again, the run ends with the box and no point is added.
    testset::DistanceRelay relay(emulator);
    OneZoneRelay(relay);
    OneZone(*w->ImpedanceData);
    TestContact(InputActionRecordTime);
    Show(w->pageImpendance);
    Choose(w->cbTypKZ, kFaultAB);
    Type(w->edR, "2");
    Type(w->edX, "2");
    const auto& points = w->ImpedanceData->SinglePoints;
    for (const int lost : {1, 2}) {
        SCOPED_TRACE(lost);
        messages.Clear();
        emulator.LoseCommands(CmdACOutput, lost);
        w->btStartImp->click();
        if (lost == 2) {
            ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 10000, 5));
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Помехи на линии связи с установкой!\n"
                                               "Прервана проверка точки."});
            EXPECT_TRUE(link->Connected);
            EXPECT_EQ(points.size(), 1u);  // the one of the run before
            continue;
        }
        // Sent again, the point operates the relay.
        ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->ImpedanceData->Trips.TripsIn[0].empty(); },
                                      10000, 5));
        w->btStartImp->click();
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 5000, 5));
        EXPECT_TRUE(messages.Texts().empty());
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0]->Result, kPointPassed);
        EXPECT_EQ(points[0]->RealZone.Name, "Z1");
    }
}

TEST_F(FormDystanceTest, ASwingsLaunchTheLineLosesIsSentAgainAndLostTwiceCutsTheRun) {
    testset::DistanceRelay relay(emulator);
    OneZoneRelay(relay);
    TestContact(InputActionRecordTime);
    AsynchronousRun();
    const TDataBeat& swing = *w->SwingRegime;
    for (const int lost : {1, 2}) {
        SCOPED_TRACE(lost);
        messages.Clear();
        ASSERT_TRUE(DownloadSwing());
        emulator.LoseCommands(CmdLaunchPlayback, lost);
        w->btStartBeat->click();
        if (lost == 2) {
            ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 20000, 5));
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Помехи на линии связи с установкой!\nПрерван режим "
                                               "качаний."});
            EXPECT_TRUE(link->Connected);
            EXPECT_EQ(w->btStartBeat->text().toStdString(), "Старт");
            EXPECT_EQ(SwingFirstTrip(swing), -1);
            continue;
        }
        // Sent again, the swing plays to its end and the first trip is its own.
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->btStartBeat->text() == "Пуск"; }, 20000, 5));
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(relay.OperatedZone(), 0);
        EXPECT_NEAR(SwingFirstTrip(swing), relay.OperateTime(), 0.012);
        w->btStopBeat->click();
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 5000, 5));
    }
}

TEST_F(FormDystanceTest, AChatteringContactOnASlowLineCountsForItsOwnSwingPassOnly) {
    // The contact bounces twice, 60 ms apart, after each change (its reset when the swing's
    // outputs end among them), and the reports come late; the swing is launched again as
    // soon as the program hears that a pass has ended. Each pass's first trip is its own.
    testset::DistanceRelay relay(emulator);
    OneZoneRelay(relay);
    TestContact(InputActionRecordTime);
    emulator.ContactBounces = 2;
    AsynchronousRun();
    const TDataBeat& swing = *w->SwingRegime;
    for (const int delayMs : {200, 300, 700}) {
        SCOPED_TRACE(std::to_string(delayMs) + " ms late");
        ASSERT_TRUE(DelayReports(delayMs));
        ASSERT_TRUE(DownloadSwing());
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            w->btStartBeat->click();
            ASSERT_TRUE(
                loop.AdvanceUntil([&] { return w->btStartBeat->text() == "Пуск"; }, 20000, 5));
            EXPECT_EQ(relay.OperatedZone(), 0);
            EXPECT_NEAR(SwingFirstTrip(swing), relay.OperateTime(), 0.012);
            ASSERT_FALSE(swing.Trips.TripsIn[0].empty());
            EXPECT_EQ(swing.Trips.TripsIn[0].front().State, 1);
        }
        w->btStopBeat->click();
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 5000, 5));
        EXPECT_TRUE(messages.Texts().empty());
    }
}

TEST_F(FormDystanceTest, ATestSetLostDuringAPointSetEndsItKeepingThePointsDone) {
    testset::DistanceRelay relay(emulator);
    // In the zone, then outside it for Tmax.
    const auto& points = OneZonePointSet(relay, {"2", "8"}, 2, 1);
    ASSERT_EQ(points.size(), 2u);
    // Cut in the pause before the second point, or during it.
    for (const Cut how : {Cut::Stall, Cut::Vanish})
        for (const int64_t afterFirstMs : {300, 1500}) {
            SCOPED_TRACE(std::string(Name(how)) + " " + std::to_string(afterFirstMs));
            messages.Clear();
            w->sgParam->setCurrentCell(0, 0);
            w->btStartImp->click();
            ASSERT_TRUE(
                loop.AdvanceUntil([&] { return points[0]->Result != kPointNotTested; }, 20000, 5));
            loop.Advance(afterFirstMs);
            CutTestSet(how);
            ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 30000, 5));
            // Every iteration but the first follows a complete run: nothing of it stays on the
            // cut point, in the grid or on the protocol page.
            EXPECT_EQ(points[0]->Result, kPointPassed);
            EXPECT_EQ(points[1]->Result, kPointNotTested);
            ASSERT_NE(w->sgParam->item(1, 1), nullptr);
            EXPECT_TRUE(w->sgParam->item(1, 1)->icon().isNull());
            TPointKZ untested = *points[1];
            untested.RealZone = TNZona{};
            const std::vector<std::string> lines = PointReportLines(points);
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[2], PointReportLine(untested, 2));
            // The second point's outputs may be on at the silent test set.
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Нет связи с устройством!\nМогут оставаться "
                                               "включёнными выходы: Ua, Ub, Uc, Ia, Ib.\n"
                                               "Прервана проверка точки 2 из 2."});
            EXPECT_FALSE(link->Connected);
            EXPECT_EQ(w->btStartImp->text().toStdString(), "Старт");

            // Back again: the first Start, before the poll has heard the test set, runs; the
            // first point's output the cut left on is found and stopped first, and said.
            Restore(how);
            messages.Clear();
            w->sgParam->setCurrentCell(0, 0);
            w->btStartImp->click();
            EXPECT_NE(w->RunKind, -1);
            ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 30000, 5));
            // A stalled line that takes the stops the cut run queued when it moves again leaves
            // nothing running for the link to find.
            if (how == Cut::Stall && messages.Texts().empty())
                EXPECT_FALSE(emulator.Running());
            else
                EXPECT_EQ(messages.Texts(), std::vector<std::string>{kCutRunText});
            EXPECT_EQ(points[0]->Result, kPointPassed);
            EXPECT_NE(points[1]->Result, kPointNotTested);
        }
}

TEST_F(FormDystanceTest, ARunWithoutATripContactDoesNotStart) {
    // Every run of the page judges the relay by its test contact: without one a point in a
    // zone would fail and a point outside pass, on a relay nobody watched. None chosen, or the
    // chosen input disabled: one box, nothing goes to the test set, and the points keep the
    // results of the run before.
    testset::DistanceRelay relay(emulator);
    const auto& points = OneZonePointSet(relay, {"2", "8"}, 0.5, 0.1);
    PointRegime();
    TImpendansZona& d = *w->ImpedanceData;
    ASSERT_EQ(points.size(), 2u);
    ASSERT_TRUE(RunPointSet(20000));
    for (const auto& p : points) ASSERT_EQ(p->Result, kPointPassed);
    TConfigGeneral& config = *w->Config;
    struct Case {
        const char* name;
        QPushButton* button;
        int32_t checkMode;
        bool disabled;  // the input chosen, but disabled; else none chosen
    };
    const Case cases[] = {
        {"none chosen, Старт", w->btStartImp, kCheckPointSet, false},
        {"none chosen, Режим", w->btRegimsImp, kCheckPointSet, false},
        {"the chosen input disabled", w->btStartImp, kCheckPointSet, true},
        {"none chosen, a single point", w->btStartImp, kCheckSinglePoint, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContact(InputActionRecordTime);
        if (c.disabled) {
            config.BinaryIn[0].Enabled = false;
            config.SendBinaryInputConfig();
            w->ShowConfig();
        } else {
            config.TripInput = 0;
        }
        w->FillContactCombo();
        EXPECT_EQ(w->cbBinarTrip->currentIndex(), -1);
        Choose(w->cbTypControl, c.checkMode);
        const QString idle = c.button->text();
        const size_t singles = d.SinglePoints.size();
        messages.Clear();
        emulator.ClearLog();
        w->sgParam->setCurrentCell(0, 0);
        c.button->click();
        Settle(300);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoTripContactText});
        EXPECT_EQ(w->RunKind, -1);
        EXPECT_EQ(w->BlinkHold, 0);
        EXPECT_EQ(c.button->text(), idle);
        for (const uint8_t code : {CmdACOutput, CmdCompositeRegime, CmdLaunch})
            EXPECT_EQ(Count(code), 0u);
        for (const auto& p : points) EXPECT_EQ(p->Result, kPointPassed);
        EXPECT_EQ(d.SinglePoints.size(), singles);
    }
}

TEST_F(FormDystanceTest, WithTheLinkSwitchOffStartAndRegimeSayWhyNothingStarts) {
    // The user's link switch off, the test set answering all the same (the poll): neither
    // "Старт" nor "Режим" starts a run or puts anything on the test set, and one box says why.
    testset::DistanceRelay relay(emulator);
    OneZonePointSet(relay, {"2", "8"}, 0.5, 0.1);
    LinkEnabled = false;
    for (QPushButton* button : {w->btStartImp, w->btRegimsImp}) {
        const QString idle = button->text();
        SCOPED_TRACE(idle.toStdString());
        messages.Clear();
        emulator.ClearLog();
        w->sgParam->setCurrentCell(0, 0);
        button->click();
        Settle(300);
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{
                      "Нет связи с устройством!\nСвязь выключена, хотя установка отвечает. "
                      "Включите связь командой \"Без связи\" и повторите."});
        EXPECT_EQ(w->RunKind, -1);
        EXPECT_EQ(w->BlinkHold, 0);
        EXPECT_EQ(button->text(), idle);
        for (const uint8_t code : {CmdACOutput, CmdCompositeRegime, CmdLaunch})
            EXPECT_EQ(Count(code), 0u);
    }
}

TEST_F(FormDystanceTest, AStopOnASilentLineSaysTheLinkIsLost) {
    // The test set falls silent while a point set runs: in a point, in the pause between two,
    // in a point played as a regime, and at a point's Tmax, where the run is asking the test
    // set whether it saw a trip when Stop is pressed. Stop takes the outputs off at once and,
    // nothing answering, says in one box that the link is lost, soon enough to stand within
    // 2 s on a loaded machine, as the test windows do, not the status bar 15 s later nor after
    // a second question to a test set that has already not answered one; it names the outputs
    // the silent test set may hold (none in the pause: it took the stop before; those the
    // point drives, played as a regime too) and the point
    // the Stop cut (in the pause, the next one). The points done keep their results; the
    // test set back, the next run works.
    testset::DistanceRelay relay(emulator);
    // In the zone at once, then outside it until Tmax.
    const auto& points = OneZonePointSet(relay, {"2", "8"}, 100, 3);
    PointRegime();
    TImpendansZona& d = *w->ImpedanceData;
    ASSERT_EQ(points.size(), 2u);
    enum class When { InAPoint, InThePause, AtTmax };
    struct Case {
        const char* name;
        QPushButton* button;
        When when;
        const char* outputs;
    };
    const Case cases[] = {
        {"in a point", w->btStartImp, When::InAPoint, "Ua, Ub, Uc, Ia, Ib"},
        {"in the pause", w->btStartImp, When::InThePause, ""},
        {"in a regime's point", w->btRegimsImp, When::InAPoint, "Ua, Ub, Uc, Ia, Ib"},
        {"while the run asks at Tmax", w->btStartImp, When::AtTmax, "Ua, Ub, Uc, Ia, Ib"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        d.Tmax = c.when == When::AtTmax ? 1 : 100;
        const QString idle = c.button->text();
        // The line falls silent in the second point, or in the pause after the first; the
        // press comes then, or 400 ms after the run began asking at the second point's Tmax.
        int64_t silentMs = -1, pressMs = -1, pauseSeenMs = -1, boxMs = -1;
        const auto asked = [&] {
            for (const auto& l : emulator.Log())
                if (l.TimeMs > silentMs && l.Cmd.Code == CmdStateRequest) return l.TimeMs;
            return int64_t{-1};
        };
        Timer press(5, {}, &loop);
        press.OnTimer = [&] {
            if (boxMs < 0 && !messages.Texts().empty()) boxMs = loop.NowMs();
            if (pressMs >= 0) return;
            if (silentMs < 0) {
                if (c.when == When::InThePause) {
                    if (points[0]->Result == kPointNotTested || emulator.Running()) return;
                    if (pauseSeenMs < 0) pauseSeenMs = loop.NowMs();
                    if (loop.NowMs() - pauseSeenMs < 500) return;
                } else if (d.CurrentIndex != 1 || !emulator.Running()) {
                    return;
                }
                emulator.Mute = true;
                silentMs = loop.NowMs();
            }
            if (c.when == When::AtTmax && (asked() < 0 || loop.NowMs() - asked() < 400)) return;
            pressMs = loop.NowMs();
            c.button->click();
        };
        press.SetEnabled(true);
        w->sgParam->setCurrentCell(0, 0);
        c.button->click();
        ASSERT_TRUE(Await(
            loop, [&] { return w->RunKind == -1 && boxMs >= 0; }, "the end of the run", 30000));
        ASSERT_GE(pressMs, 0);
        // The silence a silent test set is given, from the press or from the question under way.
        EXPECT_LE(boxMs - pressMs, 1500);
        if (c.when == When::InThePause) EXPECT_EQ(d.CurrentIndex, 0);
        EXPECT_FALSE(emulator.Running());
        const std::string on =
            *c.outputs ? std::string(kOutputsMayBeOnText) + c.outputs + ".\n" : std::string();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{std::string(kNoLinkText) + "\n" + on +
                                                             "Прервана проверка точки 2 из 2."});
        EXPECT_FALSE(link->Connected);
        EXPECT_EQ(c.button->text(), idle);
        EXPECT_EQ(points[0]->Result, kPointPassed);
        EXPECT_EQ(points[1]->Result, kPointNotTested);
        emulator.Mute = false;
        ASSERT_TRUE(Connect());
    }
    d.Tmax = 0.5;
    messages.Clear();
    ASSERT_TRUE(RunPointSet(20000));
    EXPECT_TRUE(messages.Texts().empty());
    for (const auto& p : points) EXPECT_EQ(p->Result, kPointPassed);
}

TEST_F(FormDystanceTest, APointBegunWithoutTheStopBeforeItIsMeasuredFromRest) {
    // The line loses the stop after the first point, once or on every send. «Старт»: the relay,
    // tripped, would stay so under the second point, in its zone too, and its contact never
    // close anew. The link sends the stop again, and the point waits for the test set's word;
    // where the test set takes none of its sends, nothing of the point goes over the first's
    // outputs: the run ends with one box that says the line's noise and names the point; the
    // stop of the run's end gets through before the box opens, so it says nothing more. «Режим»:
    // each point is a regime the test set plays to its end and ends by itself, its outputs off, and
    // the next is loaded and launched only after that end: the test set was idle already, no box,
    // and each point goes once. Every point right, the test set idle at the end.
    testset::DistanceRelay relay(emulator);
    ZoneOf300Ms(relay);
    ABPointSet({"2", "3"});
    PointRegime();
    TImpendansZona& d = *w->ImpedanceData;
    d.Tmax = 1;
    d.Tpause = 0.2;
    const auto& points = d.PointLists[kFaultAB];
    ASSERT_EQ(points.size(), 2u);
    struct Case {
        QPushButton* button;
        int lost;
        std::string box;
    };
    const Case cases[] = {
        {w->btStartImp, 1, ""},
        {w->btStartImp, 3, std::string(kLineNoiseText) + "\nПрервана проверка точки 2 из 2."},
        {w->btRegimsImp, 1, ""},
        {w->btRegimsImp, 3, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString() + ", stop lost " + std::to_string(c.lost) +
                     " time(s)");
        messages.Clear();
        emulator.ClearLog();
        // The run's first stop is the one after its first point.
        emulator.LoseCommands(CmdStop, c.lost);
        w->sgParam->setCurrentCell(0, 0);
        c.button->click();
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 60000, 5));
        if (c.button == w->btRegimsImp) EXPECT_EQ(Count(CmdLaunch), 2u);  // each point once
        EXPECT_EQ(BegunOverRunning(), 0);
        if (c.box.empty())
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        else
            EXPECT_EQ(SettledBoxes(), std::vector<std::string>{c.box});
        // The point the run was cut at is not measured.
        for (size_t k = 0; k < (c.box.empty() ? points.size() : 1); ++k) {
            EXPECT_EQ(points[k]->Result, kPointPassed);
            EXPECT_EQ(points[k]->RealZone.Name, "Z1");
            EXPECT_NEAR(points[k]->RealZone.TripTime, 0.3, 0.005);
        }
        if (!c.box.empty()) EXPECT_EQ(points[1]->Result, kPointNotTested);
        ASSERT_TRUE(RunBeforeSettled());
        EXPECT_FALSE(emulator.Running());
    }
}

TEST_F(FormDystanceTest, PrimaryValuesScaleTheModelAndThePoints) {
    TParamDyst& m = *w->Model;
    m.ZTest = {2, 3};
    auto p = std::make_unique<TPointKZ>();
    p->R = 4;
    w->ImpedanceData->PointLists[kFaultAB].push_back(std::move(p));
    const double ea = m.EA;
    w->SwitchPrimarySecondary(true);
    ASSERT_TRUE(w->Config->Primary);
    ASSERT_EQ(w->ImpedanceData->PointLists[kFaultAB].size(), 1u);
    EXPECT_NEAR(m.EA, ea * w->Config->KU, 1e-9);
    EXPECT_NEAR(w->ImpedanceData->PointLists[kFaultAB][0]->R, 4 * w->Config->KZ, 1e-9);
    EXPECT_EQ(w->uFixParam->text().toStdString(), "кА");
    // Zones in secondary ohms are drawn in primary ones.
    EXPECT_EQ(w->GetZoneScale(), w->Config->KZ);
    w->SwitchPrimarySecondary(false);
    EXPECT_NEAR(m.EA, ea, 1e-9);
    EXPECT_NEAR(m.ZTest.Im, 3, 1e-9);
}

TEST_F(FormDystanceTest, TheGraphicsDialogKeepsTheScreenAndProtocolColoursApart) {
    TDystColorBlock colors = TDystColorBlock::From(*w->ImpedanceData);
    TSettings settings = Settings;
    OnModal<TFormConfigDystance>([](TFormConfigDystance* d) {
        d->PickColor = [](TColor) { return std::optional<TColor>(RGB(1, 2, 3)); };
        d->findChild<QRadioButton*>("rbColorReport")->click();
        EXPECT_FALSE(d->btPoint[TFormConfigDystance::rowTestPoint]->isEnabled());
        EXPECT_FALSE(d->btPoint[TFormConfigDystance::rowSelected]->isEnabled());
        d->btPoint[TFormConfigDystance::rowPassed]->click();
        d->accept();
    });
    ASSERT_EQ(ExecuteConfigDystance(settings, colors, w), mrOk);
    EXPECT_EQ(colors.PassedPrint, RGB(1, 2, 3));
    EXPECT_EQ(colors.Passed, w->ImpedanceData->ColorPassed);
}

TEST_F(FormDystanceTest, TheSwingPageShowsEveryCaptionWhole) {
    w->show();
    Show(w->pageBeat);
    QCheckBox* automatic = w->cbAutoTime;
    EXPECT_GE(automatic->width(), automatic->sizeHint().width());
    for (QLabel* l : w->gbGodZ->findChildren<QLabel*>()) {
        if (!l->text().isEmpty()) {
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        }
    }
    for (const char* text : {"Tн:", "Tк:"}) {
        QLabel* label = nullptr;
        for (QLabel* l : w->gbTimeBeat->findChildren<QLabel*>())
            if (l->text() == text) label = l;
        ASSERT_NE(label, nullptr) << text;
        EXPECT_FALSE(automatic->geometry().intersects(label->geometry())) << text;
        EXPECT_TRUE(w->gbTimeBeat->rect().contains(label->geometry())) << text;
    }
    for (QLineEdit* e : {w->edTimeBegin, w->edTimeRegim})
        EXPECT_TRUE(w->gbTimeBeat->rect().contains(e->geometry()));
    GrabToPng(*w->pageBeat, "distance_swing_page.png");
}

TEST_F(FormDystanceTest, TheCloseQuestionNamesTheDysFileTheObjectGoesTo) {
    // A RIO import is asked about even with auto-save on; Cancel keeps the window open.
    struct Case {
        const char* fileName;
        bool autoSave;
        const char* question;
    };
    for (const Case c : {Case{"", false, "Сохранить изменения в объекте: .DYS?"},
                         Case{"/d/relay.dys", false, "Сохранить изменения в объекте: relay.DYS?"},
                         Case{"/d/relay.rio", true, "Сохранить изменения в объекте: relay.DYS?"}}) {
        SCOPED_TRACE(c.fileName);
        w->Object->FileName = c.fileName;
        Settings.AutoSave = c.autoSave;
        messages.Clear();
        messages.Answer(mrCancel);
        EXPECT_FALSE(w->close());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.question});
        ASSERT_EQ(FormDystance, w);
    }
    Settings.AutoSave = false;
    w->Object->FileName.clear();
}
