// Pictures of mirvas for the manual's chapters on analysis: the analyses of a chosen range, the
// hodographs and zones, synthesis of signals and fault location, each on a fault record made
// for the picture.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "faultloc/FaultLocation.h"
#include "faultloc/ui/FormCfgDeviceKZ.h"
#include "faultloc/ui/FormCfgFiderKZ.h"
#include "faultloc/ui/FormKZ1.h"
#include "faultloc/ui/FormKZ2.h"
#include "faultloc/ui/FormKZ3.h"
#include "faultloc/ui/FormResKZ.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/markers/ui/FormFreqTime.h"
#include "graphlib/markers/ui/FormSymetrT.h"
#include "graphlib/record/ui/PoleGraphView.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/FileHeadFun.h"
#include "oscillograph/ui/FormBuildFunction.h"
#include "oscillograph/ui/FormCoord.h"
#include "oscillograph/ui/FormEllipse.h"
#include "oscillograph/ui/FormFunction.h"
#include "oscillograph/ui/FormGodData.h"
#include "oscillograph/ui/FormGodographZ.h"
#include "oscillograph/ui/FormPolyLine.h"
#include "oscillograph/ui/FormSymetrChild.h"
#include "oscillograph/ui/FormTableGraph.h"
#include "oscillograph/ui/FormValueFunc.h"
#include "oscillograph/ui/FormZona.h"
#include "oscillograph/ui/ZoneParamsBox.h"
#include "platform/CodePage.h"
#include "tests/faultloc/ui/KZUiFixtures.h"
#include "tests/help/HelpPictures.h"
#include "tests/programs/mirvas/MirvasFixture.h"
#include "tests/programs/mirvas/SignalChoice.h"
#include "tests/programs/mirvas/ZoneScript.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

/// One channel of an ASCII COMTRADE record: its name, phase, unit, the value of one step of the
/// stored integers and the samples.
struct TChannel {
    std::string Name, Phase, Unit;
    // Used both ways: the .dat file stores a sample divided by it, and the .cfg file gives it as
    // the factor that turns the integer back. With 0.1 A, a sample of 848.5 A is stored as 8485.
    // It must not be zero.
    double Step;
    MasReal Values;
};

/// base.cfg and base.dat of a record of `station` and `device` (code page 1251) sampled at `rate`
/// from time 0.
void WriteComtrade(const std::string& base, const std::string& station, const std::string& device,
                   double rate, const std::vector<TChannel>& channels) {
    // The first channel sets the record's length, so the list must not be empty and no other
    // channel may be shorter, since the sample loop indexes them all up to n.
    const size_t n = channels.front().Values.size();
    std::ofstream cfg(base + ".cfg", std::ios::binary);
    // Only the station and device pass through ToCp1251. Channel names, phases and units are
    // written as they are, so they have to stay plain ASCII. The zero count of status channels
    // matches the .dat rows, which hold analogue values alone.
    cfg << ToCp1251(station + "," + device) << ",1999\r\n"
        << channels.size() << "," << channels.size() << "A,0D\r\n";
    for (size_t c = 0; c < channels.size(); ++c) {
        const TChannel& ch = channels[c];
        cfg << c + 1 << "," << ch.Name << "," << ch.Phase << ",," << ch.Unit << "," << ch.Step
            << ",0,0,-99999999,99999999,1,1,P\r\n";
    }
    // The second time stamp, the trigger, lies 80 ms after the first sample, which is the moment
    // WriteFeederFault starts its fault. A change of faultAt there calls for a change here.
    cfg << "50\r\n1\r\n"
        << rate << "," << n << "\r\n13/05/2024,14:32:07.120000\r\n"
        << "13/05/2024,14:32:07.200000\r\nASCII\r\n1\r\n";
    std::ofstream dat(base + ".dat", std::ios::binary);
    for (size_t i = 0; i < n; ++i) {
        // Time goes out in microseconds. Because rate is a double, the division keeps its
        // fraction: sample 1 at 2000 Hz gives 500.
        dat << i + 1 << "," << std::lround(i / rate * 1e6);
        for (const TChannel& ch : channels) dat << "," << std::lround(ch.Values[i] / ch.Step);
        dat << "\r\n";
    }
}

/// A 110 kV feeder recorded at 2 kHz for 0.24 s: 600 A of load, then at 0.08 s an earth fault
/// of phase A (its voltage falls to a third, 3 kA at 75 degrees with a decaying offset and a
/// third harmonic).
void WriteFeederFault(const std::string& base) {
    const double rate = 2000, faultAt = 0.08, w = 2 * kPi * 50;
    // Peak of the phase voltage: 110 kV / sqrt(3) is 63.5 kV effective, times sqrt(2) is about
    // 89.8 kV.
    const double uPeak = 110e3 / std::sqrt(3.0) * std::sqrt(2.0);
    // The order is relied on twice: the loop below fills voltages at p and currents at 3 + p, and
    // the tests choose signals by these positions, 0 for Ua up to 5 for Ic.
    std::vector<TChannel> ch = {{"Ua", "A", "V", 1, {}},   {"Ub", "B", "V", 1, {}},
                                {"Uc", "C", "V", 1, {}},   {"Ia", "A", "A", 0.1, {}},
                                {"Ib", "B", "A", 0.1, {}}, {"Ic", "C", "A", 0.1, {}}};
    // The end point is included, giving 481 samples: the last one is at 480 / 2000 = 0.24 s.
    for (int i = 0; i <= 480; ++i) {
        const double t = i / rate;
        const bool fault = t >= faultAt;
        for (int p = 0; p < 3; ++p) {
            // Phases B and C lag A by 120 and 240 degrees, so the load currents sum to zero and
            // 3I0 appears only with the fault.
            const double phase = w * t - p * 2 * kPi / 3;
            const double u = (fault && p == 0 ? 0.33 : 1.0) * uPeak;
            ch[p].Values.push_back(u * std::sin(phase));
            double current = 600 * std::sqrt(2.0) * std::sin(phase - 20 * kPi / 180);
            if (fault && p == 0) {
                const double lag = 75 * kPi / 180, peak = 3000 * std::sqrt(2.0);
                // The offset equals the fundamental at the fault instant with the sign turned, so
                // their sum starts from zero there. As 0.08 s is four whole periods, it is 4243 *
                // sin(75 deg), about 4098 A. With the 30 ms time constant some 285 A of it are
                // left at 0.16 s, where the harmonic and vector pictures are taken.
                const double offset = peak * std::sin(lag - w * faultAt);
                current = peak * std::sin(phase - lag) + offset * std::exp(-(t - faultAt) / 0.03) +
                          0.06 * peak * std::sin(3 * (phase - lag));
            }
            ch[3 + p].Values.push_back(current);
        }
    }
    WriteComtrade(base, "ПС Заречная 110 кВ", "Регистратор 1", rate, ch);
    TConfigChanels windows;
    // One entry per channel in file order: voltages go to sub-window 1, currents to sub-window 2.
    // Drag works in the first one, so it always presses on the voltages.
    for (int c = 0; c < 6; ++c) windows.push_back({true, c < 3 ? 1 : 2, 1.0, 0});
    SaveConfigChanels(base + ".cfg", windows);
}

/// The record of one line end for fault location: Ua, Ub, Uc, 3U0 in volts and Ia, Ib, Ic in
/// amperes of the transformers' secondaries (110 kV / 100 V, 600 A / 5 A).
void WriteLineEnd(const std::string& base, const synth::EndPhasors& end) {
    TDataAvar d;
    const synth::Sampling s = kzui::Recorder();
    synth::FillFaultData(end, s, d);
    // Values 0 to 2 of the synthesised data are the phase voltages and 3 to 5 the currents. 3U0 is
    // put between them, so in the record the currents start at position 4, not 3 as in the feeder
    // record.
    std::vector<TChannel> ch = {
        {"Ua", "A", "V", 0.001, d.Values[0]},  {"Ub", "B", "V", 0.001, d.Values[1]},
        {"Uc", "C", "V", 0.001, d.Values[2]},  {"3U0", "N", "V", 0.001, {}},
        {"Ia", "A", "A", 0.0001, d.Values[3]}, {"Ib", "B", "A", 0.0001, d.Values[4]},
        {"Ic", "C", "A", 0.0001, d.Values[5]}};
    // 3U0 is not among the six synthesised signals. It is formed as the sum of the three phase
    // voltages, sample by sample, and so has the same length as they do.
    for (size_t i = 0; i < d.Values[0].size(); ++i)
        ch[3].Values.push_back(d.Values[0][i] + d.Values[1][i] + d.Values[2][i]);
    // The station is named after the last part of the path: a base ending in /Severnaya gives "PS
    // Severnaya". Without a slash, rfind returns npos, adding 1 wraps to 0 and the whole base is
    // used.
    WriteComtrade(base, "PS " + base.substr(base.rfind('/') + 1), "Recorder 1", s.rate, ch);
}

/// The line of the fault-location pictures cut to `km`.
synth::Section Length(double km) {
    // Works on a copy of the shared line, so the length alone differs and kzui::kOverhead stays as
    // it is for other users.
    synth::Section s = kzui::kOverhead;
    s.km = km;
    return s;
}

// Gives each test a started program and the feeder record on disk. The tests script modal dialogs
// from the outside in: OnModal is set up before the call that opens the dialog, because that call
// returns only once the dialog has closed. A handler therefore has to end by closing its own
// dialog, and a nested dialog is scripted inside the handler of the one that opens it.
class MirvasAnalysisPictures : public MirvasProgramFixture {
protected:
    void SetUp() override {
        MirvasProgramFixture::SetUp();
        WriteFeederFault(records.File("feeder"));
        Start();
        Main().resize(1000, 700);
        FlushEvents();
    }
    // FileHeadFun and the fault-location data are reached through free functions and outlive a
    // test. They are reset after the base fixture has finished, so that the formulas of one
    // picture do not turn up in the next.
    void TearDown() override {
        MirvasProgramFixture::TearDown();
        FileHeadFun().Functions.clear();
        FileHeadFun().Clear();
        kzui::ResetMethods();
    }

    std::string Feeder() const { return records.File("feeder.cfg"); }
    QMdiArea& Area() const { return *Main().mdiArea; }

    TFormChild& OpenFeeder() {
        // The feeder is the first record a test opens, hence window 0. The events are flushed
        // first so that the window is laid out before Drag computes positions in it.
        Shell().OpenRecordFile(Feeder());
        FlushEvents();
        return *Shell().RecordWindows().at(0);
    }

    /// A press at t0 and a release at t1 with the current tool in the record's first
    /// sub-window, repeated once when the first press only activated the window.
    void Drag(TFormChild& f, double t0, double t1, const std::function<bool()>& done,
              const std::function<void()>& beforeRelease = {}) {
        // done is asked before each pass, so it must be false when Drag is called, or no mouse
        // event is sent at all. It also keeps the second pass from repeating a press that has
        // already worked.
        for (int i = 0; i < 2 && !done(); ++i) {
            Area().setActiveSubWindow(&f);
            FlushEvents();
            const TWindowGraph& win = *f.Display()->Windows[0];
            // Turns a time into a pixel of the paint area at half the sub-window's height. It is
            // built anew in each pass, as activating the window may have changed its layout. Equal
            // times t0 and t1 make a plain click.
            auto at = [&win](double t) {
                return QPoint(win.BoxLeft + win.ColumnOf(t), win.BoxTop + win.BoxHeight / 2);
            };
            QWidget* paint = f.View()->PaintArea();
            QTest::mousePress(paint, Qt::LeftButton, {}, at(t0));
            QTest::mouseMove(paint, at(t1));
            // The release may open a modal dialog, and then mouseRelease does not return until
            // that is closed. Whatever is to answer the dialog has to be queued here, ahead of it.
            if (beforeRelease) beforeRelease();
            QTest::mouseRelease(paint, Qt::LeftButton, {}, at(t1));
            FlushEvents();
        }
        // ASSERT_TRUE needs a function returning void. A failure leaves Drag, not the test that
        // called it.
        ASSERT_TRUE(done());
    }

    /// The newest MDI child whose caption begins with `caption`.
    template <class T = QMdiSubWindow>
    T* Window(const char* caption) const {
        const auto list = Area().subWindowList(QMdiArea::CreationOrder);
        // Goes backwards through the creation order, so the newest match wins. The search ends at
        // the first matching caption: if that window is not a T, the cast gives null and older
        // windows are not tried.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if ((*it)->windowTitle().startsWith(QString::fromUtf8(caption)))
                return qobject_cast<T*>(*it);
        return nullptr;
    }
};

}  // namespace

// --- Analysis of a chosen range ------------------------------------------------------------------

TEST_F(MirvasAnalysisPictures, HelpPicture30Harmonics) {
    TFormChild& record = OpenFeeder();
    // The command only selects the tool. The analysis is made by the click that follows, and
    // HarmonicPeriod being set shows that the click was taken.
    Shell().acHarmonic->trigger();
    Drag(record, 0.16, 0.16, [&] { return record.Display()->HarmonicPeriod != nullptr; });
    SaveHelpPicture(Main(), "mirvas", "30_harmonic_analysis.png");

    auto* harmonic = Window<TFormChild>("Гармонический анализ: ");
    ASSERT_NE(harmonic, nullptr);
    Area().setActiveSubWindow(harmonic);
    harmonic->acTableForm->trigger();
    // The table is made by the command timer, not by the action itself. Calling its handler
    // directly saves waiting for the timer to elapse.
    Shell().tmCommandTimer();
    FlushEvents();
    auto* table = Window<TFormTableGraph>("Табличная форма: ");
    ASSERT_NE(table, nullptr);
    table->resize(620, 520);
    FlushEvents();
    SaveHelpPicture(*table, "mirvas", "30_harmonic_table.png");
}

TEST_F(MirvasAnalysisPictures, HelpPicture30VectorDiagrams) {
    TFormChild& record = OpenFeeder();
    Shell().acVectors->trigger();
    Drag(record, 0.16, 0.16, [&] { return record.Display()->VectorPeriod != nullptr; });
    // The opening bracket in the caption matters: it tells this window from the one of components
    // over time, whose caption begins with the same two words.
    auto* vectors = Window<TFormSymetrChild>("Симметрические составляющие (амлитудные");
    ASSERT_NE(vectors, nullptr);
    Area().setActiveSubWindow(vectors);
    FlushEvents();
    SaveHelpPicture(Main(), "mirvas", "30_vector_diagrams.png");
}

TEST_F(MirvasAnalysisPictures, HelpPicture30ComponentsOverTime) {
    TFormChild& record = OpenFeeder();
    Shell().acVectorsTime->trigger();
    bool grabbed = false;
    auto confirm = [&grabbed] {
        // A timer of zero length fires from the event loop, here the one the dialog runs after the
        // release. If the first press merely activated the window, no dialog is there, the handler
        // returns and Drag's second pass queues it again. The flag keeps the picture from being
        // saved twice.
        QTimer::singleShot(0, [&grabbed] {
            auto* d = qobject_cast<TFormSymetrT*>(QApplication::activeModalWidget());
            if (!d) return;
            if (!grabbed) SaveHelpPicture(*d, "mirvas", "30_components_dialog.png");
            grabbed = true;
            // done is virtual, so the call through QDialog still reaches the dialog's own
            // override.
            static_cast<QDialog*>(d)->done(QDialog::Accepted);  // its own check of the fields
        });
    };
    const char* caption = "Симметрические составляющие во времени (действующие значения): ";
    // The range takes in two periods of load before the fault at 0.08 s and 120 ms of the fault,
    // so the step in the components shows.
    Drag(
        record, 0.04, 0.2, [&] { return Window(caption) != nullptr; }, confirm);
    SaveHelpPicture(Main(), "mirvas", "30_components_over_time.png");
}

// --- Hodographs and zones ------------------------------------------------------------------------

TEST_F(MirvasAnalysisPictures, HelpPicture31ImpedanceHodograph) {
    OnModal<TFormGodographZ>([this](TFormGodographZ* g) {
        // From the record's figures, Ua / Ia is 63.5 kV / 600 A, about 106 ohm at 20 degrees,
        // under load. In the fault it is 0.33 * 63.5 kV / 3 kA, about 7 ohm at 75 degrees. The
        // curve thus runs from far out to a point nearer than the ellipse's reach of 12, along the
        // line angle typed below.
        ChooseHodographSignals(*g, Feeder(), 0, 3);  // Ua and Ia
        OnModal<TFormZona>([](TFormZona* z) {
            OnModal<TFormEllipse>([](TFormEllipse* e) {
                TypeInto(e->Params()->edName, "Z1");
                TypeInto(e->Params()->edTime, "0");
                TypeInto(e->edReach, "12");
                TypeInto(e->edAngle, "75");
                SaveHelpPicture(*e, "mirvas", "31_zone_ellipse.png");
                e->accept();
            });
            z->btAddClick(zlEllipse);
            // Set up only now, after btAddClick for the ellipse has returned and that dialog is
            // closed.
            OnModal<TFormPolyLine>([](TFormPolyLine* p) {
                TypeInto(p->Params()->edName, "Z2");
                TypeInto(p->Params()->edTime, "0.4");
                // The last corner repeats the first, which closes the outline. Of the coordinate
                // dialogs passed on the way, the one with k equal to 2 is saved, and the same
                // index is selected for the picture of the whole polyline.
                AddSegments(*p, {{-6, -3}, {24, -3}, {24, 18}, {-2, 30}, {-6, -3}},
                            [](TFormCoord& s, size_t k) {
                                if (k == 2) SaveHelpPicture(s, "mirvas", "31_zone_segment.png");
                            });
                p->SelectSegment(2);
                SaveHelpPicture(*p, "mirvas", "31_zone_polyline.png");
                p->accept();
            });
            z->btAddClick(zlPolyLine);
            SaveHelpPicture(*z, "mirvas", "31_zone_set.png");
            z->accept();
        });
        g->btZonesClick();
        TypeInto(g->edLineAngle, "75");
        SaveHelpPicture(*g, "mirvas", "31_impedance_dialog.png");
        g->accept();
    });
    Shell().miGodographZ->trigger();
    FlushEvents();
    // This test opens no record beforehand, so the single record window is the hodograph itself.
    // The check also guards the index 0 below.
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    Shell().RecordWindows()[0]->showMaximized();
    FlushEvents();
    SaveHelpPicture(Main(), "mirvas", "31_impedance_hodograph.png");
}

// --- Formulas and synthesis ----------------------------------------------------------------------

TEST_F(MirvasAnalysisPictures, HelpPicture32And33Synthesis) {
    OnModal<TFormFunction>([this](TFormFunction* f) {
        // 3I0 of the three phase currents from the keypad and three inserted signals.
        OnModal<TFormBuildFunction>([this](TFormBuildFunction* b) {
            // Only this call names the file. The later ones, those of the second formula included,
            // give just a channel and rely on the choice made here. Each call comes before the
            // btValue click it is meant for.
            ChooseFormulaSignal(Feeder(), 3);
            b->btValue->click();
            b->Key("+")->click();
            ChooseFormulaSignal({}, 4);
            b->btValue->click();
            b->Key("+")->click();
            ChooseFormulaSignal({}, 5);
            b->btValue->click();
            b->edFunc->setText(b->edFunc->text() + " {3I0}");
            SaveHelpPicture(*b, "mirvas", "32_formula_builder.png");
            b->accept();
        });
        f->btAdd->click();
        // The row exists once the click above has returned, that is, after the builder was
        // accepted. The second formula likewise lands in row 1.
        f->Grid()->item(0, scName)->setText("3I0");
        // The line voltage Uab.
        OnModal<TFormBuildFunction>([](TFormBuildFunction* b) {
            ChooseFormulaSignal({}, 0);
            b->btValue->click();
            b->Key("-")->click();
            ChooseFormulaSignal({}, 1);
            b->btValue->click();
            b->accept();
        });
        f->btAdd->click();
        f->Grid()->item(1, scName)->setText("Uab");
        // Puts the voltage in a sub-window of its own, apart from the 3I0 current.
        f->Grid()->item(1, scWindow)->setText("2");
        f->resize(760, 300);
        SaveHelpPicture(*f, "mirvas", "33_synthesis_dialog.png");
        f->accept();
    });
    Shell().miGraphFunc->trigger();
    FlushEvents();
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    Shell().RecordWindows()[0]->showMaximized();
    FlushEvents();
    SaveHelpPicture(Main(), "mirvas", "33_synthesis_window.png");
}

// --- Fault location ------------------------------------------------------------------------------

TEST_F(MirvasAnalysisPictures, HelpPicture35OneEnded) {
    // An A-earth fault 24 km from substation 1 on a 60 km line through 5 ohm.
    const auto ends =
        synth::SolveEnds({{kzui::kS1, {Length(60)}}, {kzui::kS2, {}}}, {0, 0, 24, 5, false});
    // Only substation 1's end is recorded, since this method works from one end; the other end
    // serves just to solve the network.
    WriteLineEnd(records.File("Severnaya"), ends[0]);
    // Stands in for the file dialog and has to be set before btFileAvarClick asks for the record.
    KZFileDialogHook() = [&](const TKZFileRequest&) {
        return TKZFileAnswer{records.File("Severnaya.cfg"), 2};
    };
    OnModal<TFormKZ1>([](TFormKZ1* f) {
        OnModal<TFormCfgDeviceKZ>([](TFormCfgDeviceKZ* d) {
            TypeInto(d->edNameFider, "ВЛ-110 Северная - Южная");
            // The record is in secondary values, and these ratios bring them to primary: 110 kV /
            // 100 V = 1100 for the three voltages, 600 A / 5 A = 120 for the three currents.
            for (int k = 0; k < 6; ++k) TypeInto(d->edScale[k], k < 3 ? "1100" : "120");
            OnModal<TFormCfgFiderKZ>([](TFormCfgFiderKZ* e) {
                TypeInto(e->edR1, "7.2");
                TypeInto(e->edX1, "24");
                TypeInto(e->edR0, "18");
                TypeInto(e->edX0, "72");
                // Has to agree with Length(60), for which the record was solved.
                TypeInto(e->edL, "60");
                SaveHelpPicture(*e, "mirvas", "34_section.png");
                e->accept();
            });
            d->btAddClick();
            SaveHelpPicture(*d, "mirvas", "34_device.png");
            d->accept();
        });
        f->btCfgDeviceClick(0);
        f->btFileAvarClick(0);
        TypeInto(f->edTPred, "0.02");
        TypeInto(f->edRSys1, "0.5");
        TypeInto(f->edXSys1, "8");
        TypeInto(f->edRSys2, "1");
        TypeInto(f->edXSys2, "15");
        f->resize(1000, 700);
        FlushEvents();
        SaveHelpPicture(*f, "mirvas", "35_one_ended.png");
        // Set up before the click on btCalculate, which opens the result. btCancel then closes the
        // form, and only after that does the trigger below return.
        OnModal<TFormResKZ>([](TFormResKZ* r) {
            SaveHelpPicture(*r, "mirvas", "35_result.png");
            r->accept();
        });
        f->btCalculate->click();
        f->btCancel->click();
    });
    Shell().acLocalKZ1->trigger();
    FlushEvents();
    // The distance is shown in the result form here, so a message box would mean that something
    // went wrong on the way.
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(MirvasAnalysisPictures, HelpPicture36TwoEnded) {
    // A B-C fault to earth 22 km from substation 1 through 8 ohm.
    const auto ends =
        synth::SolveEnds({{kzui::kS1, {Length(60)}}, {kzui::kS2, {}}}, {8, 0, 22, 8, false});
    WriteLineEnd(records.File("Severnaya"), ends[0]);
    WriteLineEnd(records.File("Yuzhnaya"), ends[1]);
    // The data is filled in directly instead of through the dialogs, and before the command opens
    // the form, so that the form comes up with it.
    DataKZ2().TPred = 0.02;
    DataKZ2().Substation1.Device.Name = "ВЛ-110 Северная - Южная";
    DataKZ2().Substation1.Device.Sections = {synth::ToFider(Length(60))};
    for (TCfgSystem* s : {&DataKZ2().Substation1, &DataKZ2().Substation2}) {
        s->Device.Coefficients = {1100, 1100, 1100, 120, 120, 120};
        s->Device.Name = "ВЛ-110 Северная - Южная";
    }
    // The second record is given by name in advance. The first comes through btFileAvarClick(0)
    // and the hook, as a user would choose it.
    DataKZ2().Substation2.RecordFileName = records.File("Yuzhnaya.cfg");
    KZFileDialogHook() = [&](const TKZFileRequest&) {
        return TKZFileAnswer{records.File("Severnaya.cfg"), 2};
    };
    OnModal<TFormKZ2>([](TFormKZ2* f) {
        f->btFileAvarClick(0);
        f->resize(1000, 700);
        FlushEvents();
        SaveHelpPicture(*f, "mirvas", "36_two_ended.png");
        f->btCalculate->click();
        f->btCancel->click();
    });
    Shell().acLocalKZ2->trigger();
    FlushEvents();
    // 22.00 km is the distance the records were solved for, so the picture is backed by a checked
    // result. Unlike the one-ended method, this one reports by message.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Двухфазное КЗ на землю фаз B-C. Віддаль до місця КЗ "
                                       "становить 22.00 км від системи С1"});
    messages.Clear();
}

TEST_F(MirvasAnalysisPictures, HelpPicture37Branched) {
    // Three substations meeting at a tap; an A-B fault to earth on substation 2's branch, 12 km
    // from it, through 2 ohm.
    const std::vector<synth::End> net = {
        {kzui::kS1, {Length(30)}},
        {kzui::kS2, {Length(20)}},
        {{std::polar(89815.0, 0.1), {2, 20}, {3, 30}}, {Length(25)}}};
    // The second number is the branch counted from zero, so 1 is substation 2. It is followed by
    // the 12 km from that substation and the 2 ohm.
    const auto ends = synth::SolveEnds(net, {7, 1, 12, 2, false});
    const char* names[3] = {"Severnaya", "Yuzhnaya", "Lesnaya"};
    const char* lines[3] = {"ВЛ-110 Северная", "ВЛ-110 Южная", "отпайка на ПС Лесная"};
    for (size_t k = 0; k < 3; ++k) {
        WriteLineEnd(records.File(names[k]), ends[k]);
        TCfgSystem& s = DataKZ3().Substation[k];
        s.Device.Coefficients = {1100, 1100, 1100, 120, 120, 120};
        // Section and source impedance come from the same net that produced the records, so
        // settings and samples cannot drift apart when a length is changed.
        s.Device.Sections = {synth::ToFider(net[k].sections[0])};
        s.Device.Name = lines[k];
        // With all three records named here, the form needs no file dialog and the test sets no
        // hook.
        s.RecordFileName = records.File(std::string(names[k]) + ".cfg");
        DataKZ3().SystemZ[k] = net[k].source.Z1;
    }
    DataKZ3().TPred = 0.02;
    OnModal<TFormKZ3>([](TFormKZ3* f) {
        f->resize(1000, 760);
        FlushEvents();
        SaveHelpPicture(*f, "mirvas", "37_branched.png");
        f->btCalculate->click();
        f->btCancel->click();
    });
    Shell().acLocalKZ3->trigger();
    FlushEvents();
    // The distance is counted from the substation of the faulted branch, so the text has to name
    // the second system as well as the 12.00 km.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Двухфазное КЗ на землю фаз А-B. Віддаль до місця КЗ "
                                       "становить 12.00 км від системи С2"});
    messages.Clear();
}
