// duzu's "Дистанционная защита" in the main window, against the emulated test set with an
// emulated distance relay of known zones: a RIO file of a three-zone relay opened through the
// object menu, sets of impedance points inside and outside each zone run from the impedance
// page and judged, a power swing run from the swing page, the pages added to the protocol and
// printed, the object saved as .dys and read back byte for byte, and exported to RIO.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>
#include <complex>
#include <filesystem>

#include "graphlib/core/TextUtils.h"
#include "platform/CodePage.h"
#include "platform/EventLoop.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/emulators/testset/DistanceRelay.h"
#include "tests/programs/app/DuzuProgramFixture.h"
#include "tests/support/qt/Typing.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/modules/distance/ImpedanceTest.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/SwingTest.h"
#include "testsys/modules/distance/ui/FormDystance.h"
#include "testsys/modules/distance/ui/FormParamBeat.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

using C = std::complex<double>;

/// A three-zone relay as its settings export gives it: Z1 and Z2 quadrilaterals, Z3 a circle,
/// each for phase-to-phase loops and (with "-E") phase-to-earth loops.
const char* const kRelayRio = R"(BEGIN PROTECTIONDEVICE
  DEVICE         ДЗ-110 эмулятор
  SUBSTATION     ПС Учебная
  FEEDER         ВЛ-110 Заречная
  RATING         100.000, 1.000, 50.000
  MAX            125.000, 25.000
  ITEST          2.500
  TOL-T          0.050, 5.000
  TOL-Z          5.000, 0.100
  CURRGROUND     LINE
  LINEANGLE      75.000
  KL             0.600, 0.000
  KS             1.000, 0.000
  ZS             0.000, 0.000
  BEGIN ZONE
    NAME           Z1
    TIME1          0.000
    TIMEM          0.000
    BEGIN TRIPCHAR
      START          -1.000, -1.000
      LINE           4.000, -1.000
      LINE           5.000, 5.000
      LINE           -1.000, 6.000
      CLOSE
    END TRIPCHAR
    BEGIN TRIPCHAR-EARTH
      START          -1.000, -1.000
      LINE           4.000, -1.000
      LINE           5.000, 5.000
      LINE           -1.000, 6.000
      CLOSE
    END TRIPCHAR-EARTH
  END ZONE
  BEGIN ZONE
    NAME           Z2
    TIME1          0.300
    TIMEM          0.300
    BEGIN TRIPCHAR
      START          -2.000, -2.000
      LINE           8.000, -2.000
      LINE           9.000, 10.000
      LINE           -2.000, 11.000
      CLOSE
    END TRIPCHAR
    BEGIN TRIPCHAR-EARTH
      START          -2.000, -2.000
      LINE           8.000, -2.000
      LINE           9.000, 10.000
      LINE           -2.000, 11.000
      CLOSE
    END TRIPCHAR-EARTH
  END ZONE
  BEGIN ZONE
    NAME           Z3
    TIME1          0.600
    TIMEM          0.600
    BEGIN TRIPCHAR
       CIRCLEP 8.000, 75.000, 10.000
    END TRIPCHAR
    BEGIN TRIPCHAR-EARTH
       CIRCLEP 8.000, 75.000, 10.000
    END TRIPCHAR-EARTH
  END ZONE
END PROTECTIONDEVICE
)";

std::vector<C> Quad(C a, C b, C c, C d) {
    return {a, b, c, d};
}

/// The relay under test: the same zones, except that its Z3 was set to 0.9 s instead of the
/// 0.6 s of its settings file (points in Z3 alone then fail).
void SetUpRelay(testset::DistanceRelay& relay) {
    using testset::DzLoops;
    using testset::DzZone;
    relay.Input = 0;
    relay.KL = {0.6, 0};
    const auto z1 = Quad({-1, -1}, {4, -1}, {5, 5}, {-1, 6});
    const auto z2 = Quad({-2, -2}, {8, -2}, {9, 10}, {-2, 11});
    const C centre = std::polar(8.0, 75 * M_PI / 180);
    relay.Zones = {
        DzZone{"Z1", DzLoops::All, z1, {}, 0, 0.0},
        DzZone{"Z2", DzLoops::All, z2, {}, 0, 0.3},
        DzZone{"Z3", DzLoops::All, {}, centre, 10, 0.9},
    };
}

void Settle() {
    for (int k = 0; k < 4; ++k) QApplication::processEvents();
}

/// The main window with the distance module's window as its own class.
class DistanceProgram : public DuzuProgramTest {
protected:
    TFormDystance* Window() { return DuzuProgramTest::Window<TFormDystance>(mkDistance); }

    /// A test point typed into the impedance page and added to the set of its fault type.
    void AddPoint(TFormDystance* w, const char* r, const char* x) {
        TypeEnter(w->edR, r);
        TypeEnter(w->edX, x);
        w->btAdd->click();
        Settle();
    }

    /// The set of the page's fault type run from its Start button to the end.
    void RunSet(TFormDystance* w) {
        w->sgParam->setCurrentCell(0, 0);
        w->btStartImp->click();
        EXPECT_FALSE(form->menuBar()->isEnabled());  // the main window waits for the run
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 120000, 5));
        EXPECT_TRUE(form->menuBar()->isEnabled());
        EXPECT_EQ(w->btStartImp->text().toStdString(), "Старт");
    }
};

}  // namespace

TEST_F(DistanceProgram, ARelayFromItsRioFileTestedOnThePlaneAndInASwing) {
    form->SetLinkMode(true);
    form->miProtectDyst->trigger();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(form->windowTitle().toStdString(), "DUZU - Дистанционная защита []");

    // The relay's settings file, opened through the object menu.
    WriteFileAtomic(dir.File("relay.rio"), ToCp1251(kRelayRio));
    fileAnswer = dir.File("relay.rio");
    messages.Answer(mrNo);  // the new object that was open is not saved
    form->acOpenObj->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TFormDystance* w = Window();
    ASSERT_NE(w, nullptr);
    messages.Clear();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Filter, "Дистанционная защита (*.dys)|*.dys|Формат RIO (*.rio)|*.rio");
    TObjDyst& o = *w->Object;
    EXPECT_EQ(o.FileName, dir.File("relay.rio"));
    EXPECT_EQ(form->windowTitle().toStdString(),
              "DUZU - Дистанционная защита [" + dir.File("relay.rio") + "]");
    EXPECT_EQ(o.Config->NameDevice, "ДЗ-110 эмулятор");
    EXPECT_EQ(o.Impedance->Zones.PolyLines.size(), 4u);
    EXPECT_EQ(o.Impedance->Zones.Ellipses.size(), 2u);
    EXPECT_EQ(o.Model->EarthModel, kEarthModelKL);
    EXPECT_EQ(o.Model->SetCurrent, 2.5);

    // The relay's trip contact on binary input 1, the input that ends a point.
    w->pageMain->setCurrentWidget(w->pageConfig);
    w->cbIn[0]->click();
    Settle();
    ASSERT_TRUE(o.Config->BinaryIn[0].Enabled);
    w->pageMain->setCurrentWidget(w->pageModel);
    Settle();
    EXPECT_EQ(w->edKLMod->text().toStdString(), "0.600");
    EXPECT_FALSE(w->edRERL->isEnabled());
    GrabToPng(*form, "duzu_distance_model_page.png");

    w->pageMain->setCurrentWidget(w->pageImpendance);
    Settle();
    ASSERT_EQ(w->cbBinarTrip->count(), 1);
    w->cbBinarTrip->setCurrentIndex(0);
    emit w->cbBinarTrip->activated(0);
    EXPECT_EQ(o.Config->TripInput, 1);
    w->cbTypControl->setCurrentIndex(1);
    emit w->cbTypControl->activated(1);
    EXPECT_TRUE(w->gbParam->isVisible());
    TypeEnter(w->edTmax, "1.5");
    TypeEnter(w->edTpause, "0.3");
    EXPECT_EQ(o.Impedance->Tmax, 1.5);

    // Phase-to-phase points: in Z1, in Z2 only, in Z3 only, outside every zone.
    w->cbTypKZ->setCurrentIndex(kFaultAB);
    emit w->cbTypKZ->activated(kFaultAB);
    AddPoint(w, "1", "2");
    AddPoint(w, "6", "6");
    AddPoint(w, "3", "14");
    AddPoint(w, "15", "-5");
    TPointKZList& ab = o.Impedance->PointLists[kFaultAB];
    ASSERT_EQ(ab.size(), 4u);
    const char* const expectedZones[4] = {"Z1", "Z2", "Z3", ""};
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(ab[k]->ExpectedZone1.Name, expectedZones[k]) << k;

    testset::DistanceRelay relay(emulator);
    SetUpRelay(relay);
    RunSet(w);
    EXPECT_TRUE(messages.Texts().empty());
    // Z1 at once, Z2 after 0.3 s: passed; the relay's Z3 trips at 0.9 s, later than the 0.6 s
    // (+0.05 s) of the settings: failed; no trip outside the zones: passed.
    const TPointResult verdicts[4] = {kPointPassed, kPointPassed, kPointFailed, kPointPassed};
    const double trips[4] = {0.0, 0.3, 0.9, -1};
    for (size_t k = 0; k < 4; ++k) {
        const TPointKZ& p = *ab[k];
        EXPECT_EQ(p.Result, verdicts[k]) << k;
        if (trips[k] < 0) {
            EXPECT_EQ(p.RealZone.TripTime, -1) << k;
            EXPECT_FALSE(p.Tripped);
        } else {
            EXPECT_TRUE(p.Tripped) << k;
            EXPECT_NEAR(p.RealZone.TripTime, trips[k], 0.012) << k;
        }
    }
    EXPECT_EQ(ab[1]->RealZone.Name, "Z2");
    EXPECT_EQ(ab[2]->RealZone.Index, -1);
    EXPECT_EQ(ab[0]->FixedBlock.RealCurrent, 2.5);
    GrabToPng(*form, "duzu_distance_impedance_page.png");
    GrabToPng(*w->pboxImpendanceArea, "duzu_distance_plane.png");

    // Phase-to-earth points of the same relay: the earth characteristics and kL.
    w->cbTypKZ->setCurrentIndex(kFaultAN);
    emit w->cbTypKZ->activated(kFaultAN);
    AddPoint(w, "0.5", "1");
    AddPoint(w, "5", "8");
    TPointKZList& an = o.Impedance->PointLists[kFaultAN];
    ASSERT_EQ(an.size(), 2u);
    RunSet(w);
    EXPECT_EQ(an[0]->RealZone.Name, "Z1-E");
    EXPECT_EQ(an[1]->RealZone.Name, "Z2-E");
    for (const auto& p : an) EXPECT_EQ(p->Result, kPointPassed);
    EXPECT_NEAR(an[1]->RealZone.TripTime, 0.3, 0.012);

    // The page into the protocol.
    w->cbTypKZ->setCurrentIndex(kFaultAB);
    emit w->cbTypKZ->activated(kFaultAB);
    form->acAddReport->trigger();
    EXPECT_EQ(form->ReportModule, 2);
    EXPECT_EQ(form->ReportPage, 10);

    // The power swing: an asynchronous run of two systems through the relay's zones.
    w->pageMain->setCurrentWidget(w->pageBeat);
    Settle();
    OnModal<TFormParamBeat>([](TFormParamBeat* d) {
        const char* const values[13] = {"57.74", "0", "50",  "0.1", "2",   "57.74", "0",
                                        "0.1",   "2", "0.5", "4",   "1.5", "12"};
        for (size_t k = 0; k < 13; ++k) TypeEnter(d->edValue[k], values[k]);
        d->btOk->click();
    });
    w->btParam->click();
    Settle();
    TDataBeat& swing = *o.Swing;
    EXPECT_EQ(swing.X1, 4);
    w->rbAH->click();
    // Without a slip the asynchronous run does not start: the user is told why.
    ASSERT_EQ(swing.Slip, 0);
    const size_t shown = messages.Texts().size();
    w->btStartBeat->click();
    ASSERT_EQ(messages.Texts().size(), shown + 1);
    EXPECT_EQ(messages.Texts().back(), "Не задано скольжение асинхронного хода!");
    EXPECT_EQ(w->RunKind, -1);
    EXPECT_EQ(w->btStartBeat->text().toStdString(), "Старт");
    EXPECT_FALSE(emulator.Loaded());
    TypeEnter(w->edS, "0.05");
    EXPECT_EQ(swing.Mode, 0);
    EXPECT_EQ(swing.Slip, 0.05);
    EXPECT_NEAR(swing.Duration, 1.2, 1e-9);
    ASSERT_FALSE(swing.Times.empty());
    EXPECT_FALSE(o.Impedance->Zones.Trajectory.empty());
    w->cbContactBeat->setCurrentIndex(0);
    emit w->cbContactBeat->activated(0);
    EXPECT_EQ(swing.Contact, 1);

    w->btStartBeat->click();  // the swing is synthesised and downloaded
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->btStartBeat->text() == "Пуск"; }, 120000, 5));
    w->btStartBeat->click();  // and launched
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->btStartBeat->text() == "Пуск"; }, 60000, 5));
    w->btStopBeat->click();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 5000, 5));
    EXPECT_EQ(relay.OperatedZone(), 0);  // the locus entered Z1
    const double tripped = SwingFirstTrip(swing);
    ASSERT_GT(tripped, 0);
    EXPECT_NEAR(tripped, relay.OperateTime(), 0.012);
    EXPECT_EQ(w->pnTimeContactBeat->text().toStdString(), FormatFixed(tripped, 3));
    GrabToPng(*form, "duzu_distance_swing_page.png");
    form->acAddReport->trigger();
    EXPECT_EQ(form->ReportPage, 19);

    // The test set gone while the swing goes down to it: one box names the swing, the status
    // bar shows the link lost until the test set is back; the switch stays as the user set it.
    messages.Clear();
    int downloadingMs = 0;
    Timer cut(
        5,
        [&] {
            if (link->Downloading && (downloadingMs += 5) == 50) emulator.Vanish();
        },
        &loop);
    cut.SetEnabled(true);
    w->btStartBeat->click();  // the download runs inside
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 60000, 5));
    cut.SetEnabled(false);
    EXPECT_GE(downloadingMs, 50);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Нет связи с устройством!\nПрерван режим качаний."});
    EXPECT_FALSE(link->Connected);
    EXPECT_EQ(w->btStartBeat->text().toStdString(), "Старт");
    EXPECT_EQ(form->stbDuzu[1]->text().toStdString(), "Нет связи с устройством!");
    EXPECT_EQ(form->acConect->text().toStdString(), "Связь");
    path = emulator.OpenPty();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->Connected; }, 10000, 5));
    EXPECT_EQ(form->stbDuzu[1]->text().toStdString(), "Установка отвечает");
    EXPECT_EQ(form->acConect->text().toStdString(), "Связь");

    // The model and the vectors of the last point into the protocol too, then printed.
    w->pageMain->setCurrentWidget(w->pageModel);
    form->acAddReport->trigger();
    EXPECT_EQ(form->ReportPage, 11);
    w->pageMain->setCurrentWidget(w->pageVectorsAC);
    Settle();
    GrabToPng(*form, "duzu_distance_vectors_page.png");
    form->acAddReport->trigger();
    EXPECT_EQ(form->ReportPage, 2);
    ASSERT_EQ(form->ReportPages.size(), 4u);
    PrintProtocol("duzu_distance_protocol.pdf", 4);

    // Save asks for a name of its own for the imported object; the .dys file goes through a
    // fresh object byte for byte.
    fileAnswer = dir.File("relay");
    form->acSaveObj->trigger();
    EXPECT_EQ(o.FileName, dir.File("relay.dys"));
    const auto saved = ReadWholeFile(dir.File("relay.dys"));
    ASSERT_TRUE(saved);
    TObjDyst again;
    again.FileName = dir.File("relay.dys");
    ASSERT_TRUE(again.LoadFromFile());
    EXPECT_EQ(again.FileBytes(), *saved);
    EXPECT_EQ(again.Impedance->PointLists[kFaultAB].size(), 4u);

    // Save As a RIO file exports the settings; the object keeps its name.
    fileAnswer = dir.File("export.rio");
    form->acSaveAsObj->trigger();
    EXPECT_EQ(o.FileName, dir.File("relay.dys"));
    TObjDyst exported;
    ASSERT_TRUE(exported.LoadRioProtectionDevice(dir.File("export.rio")));
    EXPECT_EQ(exported.Impedance->Zones.PolyLines.size(), 4u);
    EXPECT_EQ(exported.Model->KL, o.Model->KL);

    // Closed and opened again from the module menu: the same object.
    messages.Answer(mrNo);
    ASSERT_TRUE(form->Module(mkDistance)->CloseModule());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->Module(mkDistance), nullptr);
    form->miProtectDyst->trigger();
    TFormDystance* reopened = Window();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Object->FileName, dir.File("relay.dys"));
    EXPECT_EQ(reopened->Object->Impedance->PointLists[kFaultAN].size(), 2u);
    messages.Answer(mrNo);
    ASSERT_TRUE(form->Module(mkDistance)->CloseModule());
}
