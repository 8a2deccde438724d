// Signal synthesis and the hodographs in the analysis program, from its File menu: a derived
// signal built in the formula builder from two channels of a fault record chosen in the signal
// choice dialog, shown in a record window of its own; the X-Y hodograph of two channels of the
// record and its colour changed from its window; the impedance locus of the same record over a
// zone set edited in the zone-set editor (an ellipse and a polyline drawn segment by segment) and
// kept in a zone library, then the zones changed from the hodograph's own window, read back from
// the library and imported from a RIO file.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "analysis/ui/FormMainOscylograph.h"
#include "analysis/ui/MirvasProgram.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/FileHeadFun.h"
#include "oscillograph/PoleFun.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "oscillograph/ui/FormBuildFunction.h"
#include "oscillograph/ui/FormCoord.h"
#include "oscillograph/ui/FormEllipse.h"
#include "oscillograph/ui/FormFunction.h"
#include "oscillograph/ui/FormGodData.h"
#include "oscillograph/ui/FormGodograph.h"
#include "oscillograph/ui/FormGodographZ.h"
#include "oscillograph/ui/FormPolyLine.h"
#include "oscillograph/ui/FormValueFunc.h"
#include "oscillograph/ui/FormZona.h"
#include "oscillograph/ui/ZoneParamsBox.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "tests/programs/mirvas/MirvasFixture.h"
#include "tests/programs/mirvas/SignalChoice.h"
#include "tests/programs/mirvas/ZoneScript.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

/// A fault record as a recorder writes it (ASCII COMTRADE, 1 kHz, 0.2 s): Ua [V] and Ia [A] of
/// a 50 Hz feeder, 115 ohm at 25 degrees of load until 0.06 s, then a fault of 10 ohm at 65
/// degrees; Ub lags Ua by 120 degrees throughout.
void WriteFaultRecord(const std::string& base) {
    std::ofstream cfg(base + ".cfg", std::ios::binary);
    cfg << "Substation South,Recorder 2,1999\r\n3,3A,0D\r\n"
        << "1,Ua,A,Feeder 5,V,0.01,0,0,-99999999,99999999,1,1,S\r\n"
        << "2,Ub,B,Feeder 5,V,0.01,0,0,-99999999,99999999,1,1,S\r\n"
        << "3,Ia,A,Feeder 5,A,0.001,0,0,-99999999,99999999,1,1,S\r\n"
        << "50\r\n1\r\n1000,201\r\n01/02/2021,10:00:00.000000\r\n"
        << "01/02/2021,10:00:00.060000\r\nASCII\r\n1\r\n";
    std::ofstream dat(base + ".dat", std::ios::binary);
    for (int i = 0; i <= 200; ++i) {
        const double t = i / 1000.0, w = 2 * kPi * 50 * t;
        const bool fault = t >= 0.06;
        const double u = (fault ? 20.0 : 57.7) * std::sqrt(2.0);
        const double current = (fault ? 2.0 : 0.5) * std::sqrt(2.0);
        const double lag = (fault ? 65.0 : 25.0) * kPi / 180;
        dat << i + 1 << "," << i * 1000 << "," << std::lround(u * std::sin(w) / 0.01) << ","
            << std::lround(u * std::sin(w - 2 * kPi / 3) / 0.01) << ","
            << std::lround(current * std::sin(w - lag) / 0.001) << "\r\n";
    }
}

class MirvasSynthesis : public MirvasProgramFixture {
protected:
    void SetUp() override {
        MirvasProgramFixture::SetUp();
        WriteFaultRecord(records.File("fault"));
        Start();
    }
    void TearDown() override {
        MirvasProgramFixture::TearDown();
        FileHeadFun().Functions.clear();
        FileHeadFun().Clear();
    }

    std::string Record() const { return records.File("fault.cfg"); }
};

void Type(QLineEdit* edit, const char* text) {
    edit->setText(QString::fromUtf8(text));
    emit edit->editingFinished();
}

}  // namespace

TEST_F(MirvasSynthesis, DerivedSignalOfTwoChannelsOpensInARecordWindow) {
    ASSERT_TRUE(Shell().miGraphFunc->isEnabled());
    OnModal<TFormFunction>([this](TFormFunction* f) {
        EXPECT_EQ(f->windowTitle().toStdString(), "Синтез сигналов");
        OnModal<TFormBuildFunction>([this](TFormBuildFunction* b) {
            EXPECT_EQ(b->windowTitle().toStdString(), "Формирование сигнала");
            // The line voltage Ua - Ub from the keypad and two inserted signals.
            ChooseFormulaSignal(Record(), 0, "mirvas_synthesis_signal_choice.png");
            b->btValue->click();
            b->Key("-")->click();
            ChooseFormulaSignal({}, 1);  // the dialog opens on the record read last
            b->btValue->click();
            b->Key("•")->click();
            b->Key("2")->click();
            EXPECT_EQ(b->edFunc->text().toStdString(), "[Ua-A,V.1]-[Ub-B,V.2]*2");
            b->Key("<-")->click();
            b->Key("<-")->click();
            EXPECT_EQ(b->edFunc->text().toStdString(), "[Ua-A,V.1]-[Ub-B,V.2]");
            GrabToPng(*b, "mirvas_synthesis_builder.png");
            b->accept();
        });
        f->btAdd->click();
        f->Grid()->item(0, scName)->setText("Uab");
        GrabToPng(*f, "mirvas_synthesis_dialog.png");
        f->accept();
    });
    Shell().miGraphFunc->trigger();
    FlushEvents();

    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    TFormChild* w = Shell().RecordWindows()[0];
    EXPECT_EQ(w->windowTitle().toStdString(), "Синтез:   1. [Ua-A,V.1]-[Ub-B,V.2]");
    const TPoleGraph& d = *w->Display();
    EXPECT_EQ(d.SourceFormat, 5);
    ASSERT_EQ(d.Windows.size(), 1u);
    ASSERT_EQ(d.Windows[0]->Curves.size(), 1u);
    const TGraph& c = *d.Windows[0]->Curves[0];
    EXPECT_EQ(c.Name, "Uab");
    ASSERT_EQ(c.Values.size(), 201u);
    for (size_t i : {0u, 17u, 60u, 133u, 200u}) {
        const double wt = 2 * kPi * 50 * (i / 1000.0);
        const double u = (i >= 60 ? 20.0 : 57.7) * std::sqrt(2.0);
        const double uab = u * (std::sin(wt) - std::sin(wt - 2 * kPi / 3));
        EXPECT_NEAR(c.Values[i], uab, 0.011) << i;  // two samples of 0.01 V resolution
    }
    EXPECT_TRUE(messages.Texts().empty());
    GrabToPng(mirvas->MainWindow(), "mirvas_synthesis_window.png");

    // The window keeps its curve when the program's list is edited, and its own signals are
    // edited through its sub-window menu.
    FileHeadFun().Functions.clear();
    OnModal<TFormFunction>([](TFormFunction* f) {
        ASSERT_EQ(f->Functions().size(), 1u);
        f->Grid()->item(0, scScale)->setText("x");  // refused, then mended
        f->accept();
        ASSERT_TRUE(f->isVisible());
        f->Grid()->item(0, scScale)->setText("2");
        f->accept();
    });
    w->acSelectGraph->trigger();
    FlushEvents();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});
    EXPECT_EQ(w->Display()->Windows[0]->Curves[0]->GetScale(), 2);
}

TEST_F(MirvasSynthesis, ImpedanceHodographOfAFaultRecordOverAnEditedZoneSet) {
    ASSERT_TRUE(Shell().miGodographZ->isEnabled());
    ConfigGraph.CurrentTolerance = 10;
    OnModal<TFormGodographZ>([this](TFormGodographZ* g) {
        EXPECT_EQ(g->windowTitle().toStdString(), "Построение годографа сопротивления");
        EXPECT_FALSE(g->btSignal[0]->isEnabled());
        AnswerRecordDialog(*g, Record(), 5);
        g->btFileClick();
        EXPECT_EQ(g->edFile->text().toStdString(), "fault.cfg");
        ASSERT_TRUE(g->btSignal[0]->isEnabled());
        OnModal<TFormGodData>([](TFormGodData* c) {
            c->GridClick(0, 0);
            c->accept();
        });
        g->btSignalClick(0);
        OnModal<TFormGodData>([](TFormGodData* c) {
            c->GridClick(2, 0);
            GrabToPng(*c, "mirvas_impedance_channel.png");
            c->accept();
        });
        g->btSignalClick(1);
        EXPECT_EQ(g->edSignal[0]->text().toStdString(), "Ua-A,V");
        EXPECT_EQ(g->edSignal[1]->text().toStdString(), "Ia-A,A");
        Type(g->edTolerance, "20");

        // The zones: a mho circle and a quadrilateral drawn segment by segment.
        OnModal<TFormZona>([this](TFormZona* z) {
            EXPECT_EQ(z->windowTitle().toStdString(), "Зоны срабатывания ступеней защиты");
            EXPECT_TRUE(z->btSave->isVisibleTo(z));
            EXPECT_FALSE(z->gbCoordinates->isVisibleTo(z));
            OnModal<TFormEllipse>([](TFormEllipse* e) {
                Type(e->Params()->edName, "Z1");
                Type(e->edReach, "15");
                Type(e->edAngle, "65");
                GrabToPng(*e, "mirvas_zone_ellipse.png");
                e->accept();
            });
            z->btAddClick(zlEllipse);
            OnModal<TFormPolyLine>([](TFormPolyLine* p) {
                Type(p->Params()->edName, "Z2");
                Type(p->Params()->edTime, "0.4");
                AddSegments(
                    *p, {{-4, -3}, {18, -3}, {18, 24}, {-9, 24}, {-4, -3}},
                    [](TFormCoord& s, size_t k) { EXPECT_EQ(s.edR[0]->isEnabled(), k == 1); });
                p->btDeleteClick();  // the closing segment back to the start is not needed
                p->SelectSegment(2);
                GrabToPng(*p, "mirvas_zone_polyline.png");
                p->accept();
            });
            z->btAddClick(zlPolyLine);
            GrabToPng(*z, "mirvas_zone_set.png");
            z->FileDialog = [this](const std::string& filter, const std::string&, bool save) {
                EXPECT_TRUE(save);
                EXPECT_EQ(filter, kZoneLibraryFilter);
                return records.File("feeder5.LZN");
            };
            z->btSave->click();
            z->accept();
        });
        g->btZonesClick();
        Type(g->edLineAngle, "400");  // refused above 360
        GrabToPng(*g, "mirvas_impedance_dialog.png");
        g->accept();
    });
    Shell().miGodographZ->trigger();
    FlushEvents();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значение не может быть больше, чем 360.00"});
    EXPECT_EQ(ConfigGraph.CurrentTolerance, 10);  // typed for that hodograph only
    EXPECT_EQ(ConfigGraph.LineAngle, 360);

    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    TFormChild* w = Shell().RecordWindows()[0];
    TPoleGraph& d = *w->Display();
    EXPECT_EQ(d.Kind, 2);
    EXPECT_EQ(d.SubKind, 102);
    EXPECT_EQ(d.Name, "Годограф сопротивления: Ua-A,V / Ia-A,A");
    EXPECT_EQ(d.Config.CurrentTolerance, 20);
    TZonaData& zones = *d.Head->Zones;
    ASSERT_EQ(zones.Ellipses.size(), 1u);
    ASSERT_EQ(zones.PolyLines.size(), 1u);
    EXPECT_EQ(zones.PolyLines[0]->Elements.size(), 4u);  // the start and three segments
    EXPECT_EQ(zones.PolyLines[0]->TripTime, 0.4);

    // The locus ends at the fault impedance, inside both zones; the load lies outside them.
    const TGraph& locus = *d.Windows[0]->Curves[0];
    ASSERT_GT(locus.Times.size(), 150u);
    const size_t last = locus.Times.size() - 1;
    EXPECT_NEAR(locus.Times[last], 10 * std::cos(65 * kPi / 180), 0.05);
    EXPECT_NEAR(locus.Values[last], 10 * std::sin(65 * kPi / 180), 0.05);
    for (TZonaGeneral* zone : {static_cast<TZonaGeneral*>(zones.Ellipses[0].get()),
                               static_cast<TZonaGeneral*>(zones.PolyLines[0].get())}) {
        EXPECT_TRUE(zone->ContainsPoint(1, 0, locus.Times[last], locus.Values[last]));
        EXPECT_FALSE(zone->ContainsPoint(1, 0, locus.Times[30], locus.Values[30]));
    }
    GrabToPng(mirvas->MainWindow(), "mirvas_impedance_hodograph.png");

    // From the hodograph's own window: the circle goes, the colour and the record stay.
    messages.Clear();
    OnModal<TFormGodographZ>([](TFormGodographZ* g) {
        EXPECT_EQ(g->windowTitle().toStdString(), "Редактирование годографа сопротивления");
        EXPECT_FALSE(g->btFile->isEnabled());
        EXPECT_FALSE(g->edTolerance->isEnabled());
        OnModal<TFormZona>([](TFormZona* z) {
            z->SelectRow(zlEllipse, 0);
            z->btDeleteClick(zlEllipse);
            z->accept();
        });
        g->btZonesClick();
        g->accept();
    });
    w->acSelectGraph->trigger();
    FlushEvents();
    EXPECT_TRUE(d.Head->Zones->Ellipses.empty());
    EXPECT_EQ(d.Head->Zones->PolyLines.size(), 1u);
    EXPECT_EQ(d.Head->HodographX, 0);
    EXPECT_EQ(d.Head->HodographY, 2);
    EXPECT_TRUE(messages.Texts().empty());
    GrabToPng(mirvas->MainWindow(), "mirvas_impedance_hodograph_edited.png");

    // The library brings the circle back; a RIO file then replaces the whole set.
    OnModal<TFormGodographZ>([this](TFormGodographZ* g) {
        OnModal<TFormZona>([this](TFormZona* z) {
            std::string answer = records.File("feeder5.LZN");
            z->FileDialog = [&answer](const std::string&, const std::string&, bool save) {
                EXPECT_FALSE(save);
                return answer;
            };
            z->btLoad->click();
            EXPECT_EQ(z->Zones().Ellipses.size(), 1u);
            EXPECT_EQ(z->Zones().PolyLines.size(), 1u);
            answer = TEST_DATA_DIR "/rio_zones/protection_device_zones.rio";
            z->btLoad->click();
            GrabToPng(*z, "mirvas_zone_set_rio.png");
            z->accept();
        });
        g->btZonesClick();
        g->accept();
    });
    w->acSelectGraph->trigger();
    FlushEvents();
    EXPECT_TRUE(messages.Texts().empty());
    // The RIO file's zone 1 (a quadrilateral with an earth-fault circle), its overreach circle
    // and its start zone.
    ASSERT_EQ(d.Head->Zones->PolyLines.size(), 2u);
    ASSERT_EQ(d.Head->Zones->Ellipses.size(), 2u);
    EXPECT_EQ(d.Head->Zones->PolyLines[0]->Name, "Зона 1");
    EXPECT_EQ(d.Head->Zones->Ellipses[1]->Name, "Z1B");
    GrabToPng(mirvas->MainWindow(), "mirvas_impedance_hodograph_rio.png");
}

TEST_F(MirvasSynthesis, XYHodographOfTwoChannelsAndItsColour) {
    ASSERT_TRUE(Shell().miOpenGodograph->isEnabled());
    OnModal<TFormGodograph>([this](TFormGodograph* g) {
        EXPECT_EQ(g->windowTitle().toStdString(), "Построение годографа");
        ChooseHodographSignals(*g, Record(), 0, 1);
        EXPECT_EQ(g->edSignal[0]->text().toStdString(), "Ua-A,V");
        EXPECT_EQ(g->edSignal[1]->text().toStdString(), "Ub-B,V");
        g->PickColor = [](TColor) { return std::optional<TColor>(clRed); };
        g->btColourClick();
        GrabToPng(*g, "mirvas_hodograph_dialog.png");
        g->accept();
    });
    Shell().miOpenGodograph->trigger();
    FlushEvents();
    EXPECT_TRUE(messages.Texts().empty());

    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    TFormChild* w = Shell().RecordWindows()[0];
    TPoleGraph& d = *w->Display();
    EXPECT_EQ(d.Kind, 2);
    EXPECT_EQ(d.SubKind, 101);
    ASSERT_EQ(d.Windows.size(), 1u);
    const TGraph& locus = *d.Windows[0]->Curves[0];
    EXPECT_EQ(locus.Pen.Colour, clRed);
    // Ua along X, Ub along Y, sample by sample.
    ASSERT_EQ(locus.Times.size(), 201u);
    for (size_t i : {0u, 17u, 60u, 133u, 200u}) {
        const double wt = 2 * kPi * 50 * (i / 1000.0);
        const double u = (i >= 60 ? 20.0 : 57.7) * std::sqrt(2.0);
        EXPECT_NEAR(locus.Times[i], u * std::sin(wt), 0.006) << i;
        EXPECT_NEAR(locus.Values[i], u * std::sin(wt - 2 * kPi / 3), 0.006) << i;
    }
    GrabToPng(mirvas->MainWindow(), "mirvas_hodograph.png");

    // From the window: only the colour can change.
    OnModal<TFormGodograph>([](TFormGodograph* g) {
        EXPECT_EQ(g->windowTitle().toStdString(), "Редактирование годографа");
        EXPECT_FALSE(g->btFile->isEnabled());
        EXPECT_FALSE(g->btSignal[0]->isEnabled());
        g->PickColor = [](TColor) { return std::optional<TColor>(clBlue); };
        g->btColourClick();
        g->accept();
    });
    w->acSelectGraph->trigger();
    FlushEvents();
    EXPECT_EQ(d.Windows[0]->Curves[0]->Pen.Colour, clBlue);
    EXPECT_EQ(d.Head->HodographX, 0);
    EXPECT_EQ(d.Head->HodographY, 1);
    EXPECT_TRUE(messages.Texts().empty());
}
