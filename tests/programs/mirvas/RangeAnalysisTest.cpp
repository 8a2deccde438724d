// The analyses of a chosen range in the analysis program, end to end: a COMTRADE record of a
// balanced 100 V set with currents lagging 30 degrees (phase a carrying a 3rd and a 5th
// harmonic) is opened, and each tool of the Функции menu is used on it with the mouse: the
// harmonic analysis with its rebuilt curve and table, the vector diagrams, the symmetrical
// components, powers and frequency over a range; the table of values is saved as .xlsx, .TGR,
// .TXT and .RTF and printed. Each view is grabbed.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPrinter>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "analysis/ui/FormMainOscylograph.h"
#include "analysis/ui/MirvasProgram.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/markers/ui/FormFreqTime.h"
#include "graphlib/markers/ui/FormSymetrT.h"
#include "graphlib/record/ui/PoleGraphView.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/PoleGar.h"
#include "oscillograph/TableGraph.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "oscillograph/ui/FormSymetrChild.h"
#include "oscillograph/ui/FormTableGraph.h"
#include "oscillograph/ui/OscAnalyses.h"
#include "platform/CodePage.h"
#include "platform/EventLoop.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtText.h"
#include "tests/programs/mirvas/MirvasFixture.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLag = kPi / 6;  // the currents lag the voltages by 30 degrees

/// Ua, Ub, Uc: 100 V balanced; Ia, Ib, Ic: 10 A 30 degrees behind, Ia with 3 A of the 3rd and
/// 1 A of the 5th harmonic (phases 0.4 and -0.7 rad at t = 0). 5 kHz, 0 .. 0.2 s, ASCII.
void WriteRecord(const std::string& base) {
    std::ofstream cfg(base + ".cfg", std::ios::binary);
    cfg << "Substation,Recorder,1999\r\n6,6A,0D\r\n";
    const char* names[] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    for (int c = 0; c < 6; ++c)
        cfg << c + 1 << "," << names[c] << ",,," << (c < 3 ? "V" : "A")
            << ",0.001,0,0,-99999999,99999999,1,1,S\r\n";
    const int n = 1001;
    cfg << "50\r\n1\r\n5000," << n << "\r\n01/02/2021,10:00:00.000000\r\n"
        << "01/02/2021,10:00:00.100000\r\nASCII\r\n1\r\n";
    std::ofstream dat(base + ".dat", std::ios::binary);
    const double w = 2 * kPi * 50, third = 2 * kPi / 3;
    for (int i = 0; i < n; ++i) {
        const double t = i * 2e-4;
        double v[6];
        for (int k = 0; k < 3; ++k) {
            v[k] = 100 * std::sin(w * t - k * third);
            v[3 + k] = 10 * std::sin(w * t - k * third - kLag);
        }
        v[3] += 3 * std::sin(3 * w * t + 0.4) + 1 * std::sin(5 * w * t - 0.7);
        dat << i + 1 << "," << std::lround(t * 1e6);
        for (double x : v) dat << "," << std::lround(x / 0.001);
        dat << "\r\n";
    }
}

/// A steady three-phase set as a 1999 BINARY record at 2 kHz (40 samples a period of 50 Hz),
/// 0 .. 0.4 s, each channel's factor such that its peak takes 32000 of the 16-bit range: the
/// effective values and angles [degrees] of Ua, Ub, Uc, Ia, Ib, Ic.
constexpr double kSteadyRms[6] = {20e3, 60e3, 58e3, 4e3, 350, 320};
constexpr double kSteadyAngle[6] = {0, -125, 118, -80, -150, 95};
constexpr int kSteadyPeriod = 40;  // samples

/// Writes the record; returns the values it holds (the samples times the factors), per channel.
std::vector<MasReal> WriteSteadyRecord(const std::string& base) {
    std::ofstream cfg(base + ".cfg", std::ios::binary);
    cfg << "Substation,Recorder,1999\r\n6,6A,0D\r\n";
    const char* names[] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    double factor[6];
    for (int c = 0; c < 6; ++c) {
        char a[32];
        std::snprintf(a, sizeof a, "%.9g", kSteadyRms[c] * std::sqrt(2.0) / 32000);
        factor[c] = std::stod(a);
        cfg << c + 1 << "," << names[c] << ",,," << (c < 3 ? "V" : "A") << "," << a
            << ",0,0,-32767,32767,1,1,P\r\n";
    }
    const int n = 801;
    cfg << "50\r\n1\r\n2000," << n << "\r\n01/02/2021,10:00:00.000000\r\n"
        << "01/02/2021,10:00:00.100000\r\nBINARY\r\n1\r\n";
    std::ofstream dat(base + ".dat", std::ios::binary);
    std::vector<MasReal> held(6);
    for (int i = 0; i < n; ++i) {
        const uint32_t head[2] = {static_cast<uint32_t>(i + 1), static_cast<uint32_t>(i * 500)};
        dat.write(reinterpret_cast<const char*>(head), sizeof head);
        for (int c = 0; c < 6; ++c) {
            const double v = kSteadyRms[c] * std::sqrt(2.0) *
                             std::sin(2 * kPi * i / kSteadyPeriod + kSteadyAngle[c] * kPi / 180);
            const auto x = static_cast<int16_t>(std::lround(v / factor[c]));
            dat.write(reinterpret_cast<const char*>(&x), sizeof x);
            held[c].push_back(x * factor[c]);
        }
    }
    return held;
}

/// The cells of the first sheet of an .xlsx file as "A1=value" lines (Python's zip and XML).
std::string SheetCells(const std::string& path) {
    const std::string command =
        "python3 -c \"import sys,zipfile,xml.etree.ElementTree as E\n"
        "z=zipfile.ZipFile(sys.argv[1]);m='{http://schemas.openxmlformats.org/spreadsheetml/2006/"
        "main}'\n"
        "s=[t.text or '' for t in E.fromstring(z.read('xl/sharedStrings.xml')).iter(m+'t')] "
        "if 'xl/sharedStrings.xml' in z.namelist() else []\n"
        "for c in E.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(m+'c'):\n"
        " v=c.find(m+'v');v=v.text if v is not None else (c.findtext(m+'is/'+m+'t') or '')\n"
        " print(c.get('r')+'='+(s[int(v)] if c.get('t')=='s' else v))\" '" +
        path + "'";
    return CommandOutput(command);
}

class MirvasAnalyses : public MirvasProgramFixture {
protected:
    void SetUp() override {
        MirvasProgramFixture::SetUp();
        WriteRecord(records.File("fault"));
        // The record's channel file: voltages in window 1, currents in window 2.
        TConfigChanels channels;
        for (int c = 0; c < 6; ++c) channels.push_back({true, c < 3 ? 1 : 2, 1.0, 0});
        ASSERT_TRUE(SaveConfigChanels(records.File("fault.cfg"), channels));
        mirvas = std::make_unique<TMirvasProgram>(std::vector<std::string>{}, program.Path());
        Main().resize(1200, 900);
        Main().ShowAsAsked();
        FlushEvents();
    }

    QMdiArea& Area() const { return *Main().mdiArea; }

    /// The point of time t in sub-window w of a record window's display.
    static QPoint At(TFormChild& f, double t, int w = 0) {
        const TWindowGraph& win = *f.Display()->Windows[w];
        return {win.BoxLeft + win.ColumnOf(t), win.BoxTop + win.BoxHeight / 2};
    }
    /// A press at t0 and a release at t1 with the current tool, repeated once when the first
    /// press only armed the display; done() says when it took effect.
    void Drag(TFormChild& f, double t0, double t1, const std::function<bool()>& done,
              const std::function<void()>& beforeRelease = {}) {
        for (int i = 0; i < 2 && !done(); ++i) {
            Area().setActiveSubWindow(&f);
            FlushEvents();
            QWidget* paint = f.View()->PaintArea();
            QTest::mousePress(paint, Qt::LeftButton, {}, At(f, t0));
            QTest::mouseMove(paint, At(f, t1));
            if (beforeRelease) beforeRelease();
            QTest::mouseRelease(paint, Qt::LeftButton, {}, At(f, t1));
            FlushEvents();
        }
        std::string shown;
        for (const std::string& m : messages.Texts()) shown += m + "\n";
        for (QMdiSubWindow* w : Area().subWindowList()) shown += "[" + S(w->windowTitle()) + "]\n";
        shown += "tool " + std::to_string(GraphToolMode);
        ASSERT_TRUE(done()) << shown;
    }
    /// The newest MDI child whose caption begins with `caption`.
    template <class T = QMdiSubWindow>
    T* Window(const QString& caption) {
        const auto list = Area().subWindowList(QMdiArea::CreationOrder);
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if ((*it)->windowTitle().startsWith(caption)) return qobject_cast<T*>(*it);
        return nullptr;
    }
    /// The first curve named `name` of a display.
    static const TGraph* CurveNamed(const TPoleGraph& d, const std::string& name) {
        for (const auto& w : d.Windows)
            for (const auto& c : w->Curves)
                if (c->Name == name) return c.get();
        return nullptr;
    }
};

}  // namespace

TEST_F(MirvasAnalyses, PowersOfASteadyThreePhaseRecordAreConstantAndRight) {
    const std::vector<MasReal> held = WriteSteadyRecord(records.File("steady"));
    TConfigChanels channels;
    for (int c = 0; c < 6; ++c) channels.push_back({true, c < 3 ? 1 : 2, 1.0, 0});
    ASSERT_TRUE(SaveConfigChanels(records.File("steady.cfg"), channels));
    Shell().OpenRecordFile(records.File("steady.cfg"));
    FlushEvents();
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    TPoleGraph& source = *Shell().RecordWindows()[0]->Display();
    ASSERT_EQ(source.CountAnalogCurves(), 6);

    // The powers of the values the record holds, over one period: P the mean of u i, Q the
    // mean of u with i a quarter period later. Within the 16-bit rounding of the set's own.
    struct Expected {
        const char* name;
        double value;
    };
    std::vector<Expected> expected;
    const char* names[3][2] = {{"Pa", "Qa"}, {"Pb", "Qb"}, {"Pc", "Qc"}};
    double p = 0, q = 0;
    for (int u = 0; u < 3; ++u) {
        double pu = 0, qu = 0;
        for (int j = 0; j < kSteadyPeriod; ++j) {
            pu += held[u][j] * held[u + 3][j] / kSteadyPeriod;
            qu += held[u][j] * held[u + 3][j + kSteadyPeriod / 4] / kSteadyPeriod;
        }
        const double s = kSteadyRms[u] * kSteadyRms[u + 3],
                     phi = (kSteadyAngle[u] - kSteadyAngle[u + 3]) * kPi / 180;
        EXPECT_NEAR(pu, s * std::cos(phi), 2e-5 * s) << names[u][0];
        EXPECT_NEAR(qu, s * std::sin(phi), 2e-5 * s) << names[u][1];
        expected.push_back({names[u][0], pu});
        expected.push_back({names[u][1], qu});
        p += pu;
        q += qu;
    }
    expected.push_back({"P", p});
    expected.push_back({"Q", q});

    // Функции → Мощности over a range whose ends lie between samples, as a range dragged
    // with the mouse has them: every window gives the same powers.
    PowerTime(source, 0.25023, 0.38981);
    auto* window = Window<TFormChild>("Мощности P, Q, cos Phi: ");
    ASSERT_NE(window, nullptr);
    const TPoleGraph& pq = *window->Display();
    for (const Expected& e : expected) {
        const TGraph* curve = CurveNamed(pq, e.name);
        ASSERT_NE(curve, nullptr) << e.name;
        ASSERT_GT(curve->SampleCount(), 270) << e.name;
        double low = curve->Values[0], high = low;
        for (int k = 0; k < curve->SampleCount(); ++k) {
            low = std::min(low, curve->Values[k]);
            high = std::max(high, curve->Values[k]);
        }
        EXPECT_NEAR(low, e.value, 1e-9 * std::fabs(e.value)) << e.name;
        EXPECT_NEAR(high, e.value, 1e-9 * std::fabs(e.value)) << e.name;
    }
}

TEST_F(MirvasAnalyses, TheTableKeepsATypedExtensionAndStartsWhereTheLastSaveWent) {
    Shell().OpenRecordFile(records.File("fault.cfg"));
    FlushEvents();
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    TFormChild& record = *Shell().RecordWindows()[0];
    auto openTable = [&] {
        Area().setActiveSubWindow(&record);
        FlushEvents();
        record.acTableForm->trigger();
        Shell().tmCommandTimer();
        FlushEvents();
        return Window<TFormTableGraph>("Табличная форма значений: ");
    };
    TFormTableGraph* table = openTable();
    ASSERT_NE(table, nullptr);
    const std::string text = table->reTable->toPlainText().toStdString();
    std::filesystem::create_directory(records.File("tables"));
    const std::string tables = records.File("tables") + "/";

    // Each name as typed under the default type (RTF): a format's extension, in any case,
    // chooses that format; any other gets the type's own.
    const struct {
        const char* typed;
        const char* written;
        const char* begins;  // the file's first bytes
    } cases[] = {{"harm_table.txt", "harm_table.txt", "       T"},
                 {"values.Tgr", "values.Tgr", "TGR\r\n"},
                 {"values.xlsx", "values.xlsx", "PK"},
                 {"values.RTF", "values.RTF", "{\\rtf1"},
                 {"notes.v2", "notes.v2.RTF", "{\\rtf1"}};
    std::vector<std::string> startedIn;
    table->dlgSave = [&](const std::string& folder) {
        startedIn.push_back(folder);
        return std::pair<std::string, int>{tables + cases[startedIn.size() - 1].typed, 0};
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(table->miSaveFileClick()) << c.typed;
        const auto bytes = ReadWholeFile(tables + c.written);
        ASSERT_TRUE(bytes) << c.written;
        const std::string begins(c.begins);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data()),
                              std::min(bytes->size(), begins.size())),
                  begins)
            << c.typed;
    }
    EXPECT_EQ(ReadWholeFile(tables + "harm_table.txt")->size(), TextFileBytes(text).size());
    EXPECT_FALSE(FileExists(tables + "harm_table.txt.RTF"));

    // The first dialog starts in the record's folder, every later one in that of the last save,
    // also in the next table window.
    ASSERT_EQ(startedIn.size(), std::size(cases));
    EXPECT_EQ(startedIn[0], records.Path());
    for (size_t k = 1; k < startedIn.size(); ++k) EXPECT_EQ(startedIn[k], tables) << k;
    table->close();
    FlushEvents();
    TFormTableGraph* next = openTable();
    ASSERT_NE(next, nullptr);
    std::string nextStart = "none";
    next->dlgSave = [&](const std::string& folder) {
        nextStart = folder;
        return std::pair<std::string, int>{};
    };
    EXPECT_FALSE(next->miSaveFileClick());
    EXPECT_EQ(nextStart, tables);
}

TEST_F(MirvasAnalyses, EachToolOfTheFunctionsMenuOnARecordAndEachView) {
    Shell().OpenRecordFile(records.File("fault.cfg"));
    FlushEvents();
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    TFormChild& record = *Shell().RecordWindows()[0];
    TPoleGraph& source = *record.Display();
    ASSERT_EQ(source.CountAnalogCurves(), 6);

    // Harmonic analysis of the period ending at 0.1 s.
    ASSERT_TRUE(Shell().acHarmonic->isEnabled());
    Shell().acHarmonic->trigger();
    Drag(record, 0.1, 0.1, [&] { return source.HarmonicPeriod != nullptr; });
    auto* harmonic = Window<TFormChild>("Гармонический анализ: ");
    ASSERT_NE(harmonic, nullptr);
    auto* gar = dynamic_cast<TPoleGar*>(harmonic->Display());
    ASSERT_NE(gar, nullptr);
    ASSERT_EQ(gar->Datas.size(), 6u);
    const TDatGar ia = gar->Datas[3];  // a copy: a refresh replaces the results
    EXPECT_EQ(ia.Name, source.Windows[1]->Curves[0]->Name);  // "Ia" and its unit
    const double tStart = gar->TStart;                       // phases count from the period's start
    EXPECT_NEAR(ia.Amplitudes[0], 10, 1e-3);
    EXPECT_NEAR(ia.Amplitudes[2], 3, 1e-3);
    EXPECT_NEAR(ia.Amplitudes[4], 1, 1e-3);
    EXPECT_NEAR(std::remainder(ia.Phases[2] - (0.4 + 3 * 2 * kPi * 50 * tStart), 2 * kPi), 0, 1e-3);
    EXPECT_NEAR(std::remainder(ia.Phases[4] - (-0.7 + 5 * 2 * kPi * 50 * tStart), 2 * kPi), 0,
                1e-3);
    EXPECT_EQ(gar->Windows.size(), 6u);
    EXPECT_EQ(gar->OrderCount, 14);
    GrabToPng(Main(), "mirvas_harmonic_analysis.png");

    // Only orders 1 to 5 shown, through the harmonic window's "Отображение гармоник...".
    QTimer::singleShot(0, [] {
        auto* list = QApplication::activeModalWidget()->findChild<QListWidget*>("clbHarmonics");
        ASSERT_NE(list, nullptr);
        for (int h = 0; h < list->count(); ++h)
            list->item(h)->setCheckState(h >= 1 && h <= 5 ? Qt::Checked : Qt::Unchecked);
        static_cast<QDialog*>(QApplication::activeModalWidget())->accept();
    });
    harmonic->miVisibleH->trigger();
    FlushEvents();
    EXPECT_EQ(gar->XStart, 0);
    EXPECT_EQ(gar->XEnd, 6);
    EXPECT_EQ(gar->Windows[3]->Curves[0]->Values[1], 0);  // the DC part hidden
    EXPECT_NEAR(gar->Windows[3]->Curves[0]->Values[4], 3, 1e-3);
    GrabToPng(Main(), "mirvas_harmonic_orders_1_to_5.png");

    // Its rebuilt curve, from the harmonic window's menu, for the signal Ia.
    gar->ActiveWindow = 3;
    harmonic->miFurje->trigger();
    FlushEvents();
    auto* rebuild = Window<TFormChild>(Q("Кривая: " + ia.Name + " и получена с разложения"));
    ASSERT_NE(rebuild, nullptr);
    ASSERT_EQ(rebuild->Display()->Windows[0]->Curves.size(), 2u);
    const TGraph& period = *rebuild->Display()->Windows[0]->Curves[0];
    const TGraph& rebuilt = *rebuild->Display()->Windows[0]->Curves[1];
    for (int j = 0; j < period.SampleCount(); j += 10)
        EXPECT_NEAR(rebuilt.Values[j], period.Values[j], 0.01) << j;
    Area().setActiveSubWindow(rebuild);
    GrabToPng(Main(), "mirvas_fourier_rebuild.png");
    rebuild->close();

    // The harmonic window's table.
    Area().setActiveSubWindow(harmonic);
    harmonic->acTableForm->trigger();
    EXPECT_EQ(OscCommand, 3);
    Shell().tmCommandTimer();
    FlushEvents();
    auto* harmonicTable = Window<TFormTableGraph>("Табличная форма: Гармонический анализ");
    ASSERT_NE(harmonicTable, nullptr);
    const std::string harmonicText = harmonicTable->reTable->toPlainText().toStdString();
    EXPECT_NE(harmonicText.find("Наименование кривой: " + ia.Name), std::string::npos);
    EXPECT_NE(harmonicText.find("  3       3.0000"), std::string::npos) << harmonicText;
    GrabToPng(Main(), "mirvas_harmonic_table.png");
    // Its save dialog starts where the record analysed is.
    std::string saveStart = "none";
    harmonicTable->dlgSave = [&](const std::string& folder) {
        saveStart = folder;
        return std::pair<std::string, int>{};
    };
    EXPECT_FALSE(harmonicTable->miSaveFileClick());
    EXPECT_EQ(saveStart, records.Path());
    harmonicTable->close();
    FlushEvents();

    // Vector diagrams of the period ending at 0.12 s.
    Shell().acVectors->trigger();
    Drag(record, 0.12, 0.12, [&] { return source.VectorPeriod != nullptr; });
    auto* vectors = Window<TFormSymetrChild>("Симметрические составляющие (амлитудные значения): ");
    ASSERT_NE(vectors, nullptr);
    const auto& positive = vectors->Diagrams[SymPositive].Vectors;
    ASSERT_TRUE(positive[0] && positive[3]);
    EXPECT_NEAR(positive[0]->Magnitude, 100, 1e-3);
    EXPECT_NEAR(positive[3]->Magnitude, 10, 1e-3);
    EXPECT_NEAR(std::remainder(positive[0]->Angle - positive[3]->Angle, 360), 30, 1e-3);
    EXPECT_NEAR(vectors->Diagrams[SymNegative].Vectors[0]->Magnitude, 0, 1e-3);
    EXPECT_EQ(vectors->findChild<QLineEdit*>("edA1_1")->text().left(8), "100.0000");
    FlushEvents();
    GrabToPng(Main(), "mirvas_vector_diagrams.png");
    vectors->close();
    FlushEvents();
    EXPECT_EQ(source.VectorPeriod, nullptr);  // the window gave the period marker back

    // Symmetrical components over 0.05 .. 0.15 s (the interval dialog confirmed).
    auto confirm = [] {
        QTimer::singleShot(0, [] {
            QWidget* w = QApplication::activeModalWidget();
            // "Да": done is the dialog's own check of the fields.
            if (qobject_cast<TFormSymetrT*>(w) || qobject_cast<TFormFreqTime*>(w))
                static_cast<QDialog*>(w)->done(QDialog::Accepted);
        });
    };
    Shell().acVectorsTime->trigger();
    Drag(
        record, 0.05, 0.15,
        [&] {
            return Window("Симметрические составляющие во времени (действующие значения): ") !=
                   nullptr;
        },
        confirm);
    auto* components =
        Window<TFormChild>("Симметрические составляющие во времени (действующие значения): ");
    const TPoleGraph& c = *components->Display();
    const TGraph *u1 = CurveNamed(c, "U1"), *u2 = CurveNamed(c, "U2"), *x1 = CurveNamed(c, "X1"),
                 *r1 = CurveNamed(c, "R1");
    ASSERT_TRUE(u1 && u2 && x1 && r1);
    ASSERT_GT(u1->SampleCount(), 400);
    // |Z| = 100 V / 10 A at 30 degrees: R = 8.66, X = 5 ohm.
    for (int k = 0; k < u1->SampleCount(); k += 50) {
        EXPECT_NEAR(u1->Values[k], 100 / std::sqrt(2.0), 1e-3);
        EXPECT_NEAR(u2->Values[k], 0, 1e-3);
        EXPECT_NEAR(r1->Values[k], 10 * std::cos(kLag), 1e-3);
        EXPECT_NEAR(x1->Values[k], 10 * std::sin(kLag), 1e-3);
    }
    EXPECT_NEAR(source.XStart, 0.05, 1e-3);  // the record shows the range analysed
    GrabToPng(Main(), "mirvas_components_over_time.png");

    // Powers over the same range.
    Shell().acPQ->trigger();
    Drag(
        record, 0.05, 0.15, [&] { return Window("Мощности P, Q, cos Phi: ") != nullptr; }, confirm);
    const TPoleGraph& pq = *Window<TFormChild>("Мощности P, Q, cos Phi: ")->Display();
    const TGraph *p = CurveNamed(pq, "P"), *q = CurveNamed(pq, "Q"),
                 *cosPhi = CurveNamed(pq, "cos Phi");
    ASSERT_TRUE(p && q && cosPhi);
    for (int k = 0; k < p->SampleCount(); k += 50) {
        EXPECT_NEAR(p->Values[k], 1500 * std::cos(kLag), 0.1);
        EXPECT_NEAR(q->Values[k], 1500 * std::sin(kLag), 0.1);
        EXPECT_NEAR(cosPhi->Values[k], std::cos(kLag), 1e-5);
    }
    GrabToPng(Main(), "mirvas_powers_over_time.png");

    // Frequency of Ua over the same range.
    Shell().acFreqTime->trigger();
    const QString frequency =
        Q("Изменение частоты во времени для сигнала: " + source.Windows[0]->Curves[0]->Name);
    Drag(
        record, 0.05, 0.15, [&] { return Window(frequency) != nullptr; }, confirm);
    const TGraph& f = *Window<TFormChild>(frequency)->Display()->Windows[0]->Curves[0];
    ASSERT_GE(f.SampleCount(), 4);
    for (int k = 0; k < f.SampleCount(); ++k) EXPECT_NEAR(f.Values[k], 50, 1e-3);
    GrabToPng(Main(), "mirvas_frequency_over_time.png");

    // The record's table of values, saved in each format and printed.
    Area().setActiveSubWindow(&record);
    FlushEvents();
    record.acTableForm->trigger();
    EXPECT_EQ(OscCommand, 5);
    Shell().tmCommandTimer();
    FlushEvents();
    auto* table = Window<TFormTableGraph>("Табличная форма значений: ");
    ASSERT_NE(table, nullptr);
    GrabToPng(Main(), "mirvas_value_table.png");
    const std::string xlsx = records.File("values.XLSX");
    table->dlgSave = [&](const std::string&) {
        return std::pair<std::string, int>{records.File("values"), 3};
    };
    ASSERT_TRUE(table->miSaveFileClick());
    const std::string cells = SheetCells(xlsx);
    std::string header = "A1=T, сек\n", names = PadLeft("T", 13);
    for (int k = 0; k < 6; ++k) {
        const std::string& name = source.Windows[k / 3]->Curves[k % 3]->Name;
        header += std::string(1, static_cast<char>('B' + k)) + "1=" + name + "\n";
        names += PadLeft(name, 13);
    }
    EXPECT_EQ(cells.substr(0, cells.find("A3=")), header);
    // Row 3 holds the first sample of the range shown, as numbers.
    const TGraph& ua = *source.Windows[0]->Curves[0];
    const int first = ua.FirstVisible, last = ua.LastVisible;
    auto cell = [&](const std::string& name) {
        const size_t at = cells.find("\n" + name + "=");
        return at == std::string::npos ? NAN : std::stod(cells.substr(at + name.size() + 2));
    };
    EXPECT_NEAR(cell("A3"), ua.Times[first], 1e-12);
    EXPECT_NEAR(cell("B3"), ua.Values[first], 1e-12);
    EXPECT_NEAR(cell("E3"), source.Windows[1]->Curves[0]->Values[first], 1e-12);
    EXPECT_NEAR(cell("G" + std::to_string(3 + last - first)),
                source.Windows[1]->Curves[2]->Values[last], 1e-12);

    // .TGR: the names line and one row per sample of the range shown.
    table->dlgSave = [&](const std::string&) {
        return std::pair<std::string, int>{records.File("values.tgr"), 2};
    };
    ASSERT_TRUE(table->miSaveFileClick());
    const Bytes tgrBytes = *ReadWholeFile(records.File("values.tgr"));
    const std::string tgr =
        FromCp1251(std::string(reinterpret_cast<const char*>(tgrBytes.data()), tgrBytes.size()));
    const size_t data = tgr.find("\r\n", 5) + 2;
    EXPECT_EQ(tgr.substr(0, data), "TGR\r\n" + names + "\r\n");
    size_t rows = 0;
    for (size_t at = data; at < tgr.size(); at = tgr.find("\r\n", at) + 2) ++rows;
    EXPECT_EQ(rows, static_cast<size_t>(last - first + 1));
    EXPECT_EQ(tgr.substr(data, 26), FormatFloatAligned(ua.Times[first], 4, 8) +
                                        FormatFloatAligned(ua.Values[first], 4, 8));

    // Replacing a file needs a yes; no leaves it.
    messages.Answer(mrNo);
    EXPECT_FALSE(table->SaveAs(records.File("values.tgr"), 1));
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().back(),
              "Файл " + records.File("values.tgr") + " уже существует. Перезаписать его?");
    ASSERT_TRUE(table->SaveAs(records.File("values.TXT"), 1));
    ASSERT_TRUE(table->SaveAs(records.File("values.RTF"), 0));
    EXPECT_EQ(ReadWholeFile(records.File("values.RTF"))->size() > 1000, true);

    const std::string pdf = records.File("table.pdf");
    table->dlgPrint = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    ASSERT_TRUE(table->miPrintClick());
    EXPECT_TRUE(FileExists(pdf));

    // Closing the record closes its analysis windows.
    record.close();
    FlushEvents();
    EXPECT_EQ(Window("Гармонический анализ: "), nullptr);
    messages.Clear();
}
