// The analysis windows on a record window in an MDI frame: the refusals of the period analyses
// (no analog signal, neither 3 nor 6 signals) closing their result window, a harmonic period
// that would begin before the record moved onto its start, a record without two distinct sample
// times refused by the analyses over time, and the vector window keeping its four diagrams
// square and side by side when resized.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPalette>
#include <QWidget>

#include <memory>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/markers/MouseTools.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "graphlib/recwin/ui/OscillographServices.h"
#include "oscillograph/PoleGar.h"
#include "oscillograph/ui/FormSymetrChild.h"
#include "oscillograph/ui/OscAnalyses.h"
#include "platform/ColorContrast.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"
#include "tests/oscillograph/analysis/SyntheticRecord.h"
#include "tests/support/ScopedValue.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

class AnalysisWindows : public ::testing::Test {
protected:
    void SetUp() override {
        InitConfigGraphUnit(kAnalysisRecordFormat);
        // The harmonic window finds its source through the services the shell installs.
        InstallHarmonicDisplayServices();
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 700);
        area->show();
    }
    void TearDown() override {
        area.reset();
        FlushEvents();
        InitConfigGraphUnit(kTestSystemRecordFormat);
    }

    /// A record window of the signals on `times`, with the analyses hooked as the shell does.
    TFormChild& Open(const std::vector<synth::Signal>& sigs, const MasReal& times) {
        auto built = synth::Display(sigs, times);
        auto* w = new TFormChild;
        TPoleCreate& d = w->CreateDisplay<TPoleCreate>();
        d.Config.MainFrequency = 50;
        d.Config.HarmonicCount = 13;
        for (auto& win : built->Windows) win->Pole = &d;
        d.Windows = std::move(built->Windows);
        d.WindowCount = static_cast<int32_t>(d.Windows.size());
        d.OnHarmonicPeriod = HarmonicAnalysis;
        d.OnVectorPeriod = [&d](int mode) { SymmetricalComponents(d, mode); };
        w->setWindowTitle("Запись");
        d.ApplyXRange();
        w->ShowIn(*area);
        d.Arrange();
        FlushEvents();
        return *w;
    }
    /// The vector window of a record of the signals, its period ending at 50 ms; nullptr when
    /// the analysis opened none.
    TFormSymetrChild* OpenVectors(const std::vector<synth::Signal>& sigs) {
        TPoleGraph& d = *Open(sigs, synth::Grid(0, 1e-4, 1001)).Display();
        Place(d, false, 0.05);
        d.OnVectorPeriod(0);
        auto* vectors =
            d.VectorPeriod ? static_cast<TFormSymetrChild*>(d.VectorPeriod->ResultWindow) : nullptr;
        return TFormSymetrChild::IsLive(vectors) ? vectors : nullptr;
    }
    static void Place(TPoleGraph& d, bool harmonic, double time) {
        auto m = std::make_unique<TDataMarkerPeriod>(harmonic ? 4 : 3);
        m->Frequency = 50;
        m->Count = harmonic ? 13 : 1;
        m->Time = time;
        (harmonic ? d.HarmonicPeriod : d.VectorPeriod) = std::move(m);
    }

    ScopedValue<TOscillographServices> services{OscillographServices()};
    ScriptedMessages messages;
    std::unique_ptr<QMdiArea> area;
};

}  // namespace

TEST_F(AnalysisWindows, HarmonicPeriodBeforeTheStartIsMovedAndNoAnalogSignalClosesTheWindow) {
    TFormChild& w = Open({{"Ia", 0, {{10, 1, 0}}}}, synth::Grid(0.01, 1e-4, 1001));
    TPoleGraph& d = *w.Display();
    Place(d, true, 0.015);  // its period would begin 15 ms before the record
    d.OnHarmonicPeriod(0, &w, &d);
    ASSERT_TRUE(d.HarmonicPeriod);
    EXPECT_DOUBLE_EQ(d.HarmonicPeriod->Time, 0.03);  // the period begins at the record's start
    auto* result = static_cast<TFormChild*>(d.HarmonicPeriod->ResultWindow);
    ASSERT_TRUE(TFormChild::IsLive(result));
    auto* gar = dynamic_cast<TPoleGar*>(result->Display());
    ASSERT_NE(gar, nullptr);
    EXPECT_DOUBLE_EQ(gar->TStart, 0.01);
    EXPECT_NEAR(gar->Datas[0].Amplitudes[0], 10, 1e-6);
    EXPECT_EQ(result->windowTitle(), "Гармонический анализ: Запись");

    // The only curve made discrete: the analysis refuses and closes its window, and the period
    // marker goes with it.
    d.Windows[0]->Curves[0]->Kind = 1;
    d.OnHarmonicPeriod(1, &w, &d);
    FlushEvents();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Нет сигналов для которых возможно выполнить гармонический анализ!"});
    EXPECT_FALSE(TFormChild::IsLive(result));
    EXPECT_FALSE(d.HarmonicPeriod);
}

TEST_F(AnalysisWindows, VectorWindowNeedsThreeOrSixSignalsAndKeepsItsDiagramsSquare) {
    auto* vectors = OpenVectors(synth::Balanced("U", 100, 0));
    ASSERT_NE(vectors, nullptr);
    TPoleGraph& d = *vectors->Source()->Display();
    for (const QSize size : {QSize(1000, 330), QSize(820, 600)}) {
        vectors->resize(size);
        FlushEvents();
        int left = -1;
        for (QGroupBox* g : {vectors->gbRes, vectors->gb1, vectors->gb2, vectors->gb0}) {
            EXPECT_GT(g->x(), left);  // side by side, left to right
            EXPECT_EQ(g->y(), vectors->gbRes->y());
            left = g->x() + g->width() - 1;
        }
        for (QWidget* box : vectors->Boxes) EXPECT_EQ(box->width(), box->height());
    }
    EXPECT_EQ(vectors->findChild<QWidget*>("edA1_1") != nullptr, true);
    GrabToPng(*vectors, "vector_diagrams_window.png");

    // A fourth signal: refused, the window closed, the marker released.
    d.Windows[0]->Curves.push_back(std::make_unique<TGraph>(d.Windows[0].get()));
    d.Windows[0]->Curves.back()->SetSamples(synth::Grid(0, 1e-4, 1001), MasReal(1001, 1.0));
    d.OnVectorPeriod(1);
    FlushEvents();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kVectorsNeed3or6Text});
    EXPECT_FALSE(TFormSymetrChild::IsLive(vectors));
    EXPECT_FALSE(d.VectorPeriod);
}

TEST_F(AnalysisWindows, VectorValuesReadOnTheBackground) {
    // Six signals in the palette's colours (the sixth blue): every value field's text stands
    // out from the field on the default black and on white.
    auto six = synth::Balanced("U", 100, 0);
    for (const synth::Signal& s : synth::Balanced("I", 10, 0.3)) six.push_back(s);
    for (const TColor back : {clBlack, clWhite}) {
        ConfigGraph.BackgroundColor = back;
        ApplyContrastAndTextColor(ConfigGraph);
        auto* vectors = OpenVectors(six);
        ASSERT_NE(vectors, nullptr);
        TFormChild* record = vectors->Source();
        FlushEvents();
        int checked = 0;
        for (int diagram = 0; diagram < 4; ++diagram)
            for (int slot = 0; slot < 6; ++slot) {
                QLineEdit* f = vectors->ValueField(diagram, slot);
                f->ensurePolished();
                const QPalette p = f->palette();
                EXPECT_EQ(FromQColor(p.color(QPalette::Base)), back);
                EXPECT_GE(ContrastRatio(FromQColor(p.color(QPalette::Text)), back), kTextContrast)
                    << f->objectName().toStdString() << " " << f->text().toStdString();
                ++checked;
            }
        EXPECT_EQ(checked, 24);
        if (back == clBlack) GrabToPng(*vectors, "vector_values_on_black.png");
        vectors->close();
        record->close();
        FlushEvents();
    }
}

TEST_F(AnalysisWindows, AnalysesOverTimeRefuseARecordWithoutTwoDistinctSampleTimes) {
    std::vector<synth::Signal> six = synth::Balanced("U", 100, 0);
    for (auto& s : synth::Balanced("I", 1, 0)) six.push_back(s);
    TFormChild& w = Open(six, MasReal(50, 0.02));  // every sample at the same instant
    TPoleGraph& d = *w.Display();
    const int before = static_cast<int>(area->subWindowList().size());
    SymmetricalComponentsTime(d, 0.02, 0.02);
    PowerTime(d, 0.02, 0.02);
    FlushEvents();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kStepTooSmallText, kStepTooSmallText}));
    EXPECT_EQ(static_cast<int>(area->subWindowList().size()), before);
}

TEST_F(AnalysisWindows, FrequencyWithoutAnyPointOpensAnEmptyResultAndTheSplineKeepsFewPoints) {
    TFormChild& w = Open({{"Ua", 0, {{100, 1, 0.3}}}}, synth::Grid(0, 1e-4, 2001));
    TPoleGraph& d = *w.Display();
    // The shortest period longer than any interval in the range: no crossing counts.
    FrequencyTime(d, false, 5, 0.0, 0.2, 0.19, 0, 0);
    // Three crossings give two points: too few for the spline, which leaves them.
    FrequencyTime(d, true, 5, 0.0, 0.05, 0.005, 0, 0);
    FlushEvents();
    const auto list = area->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(list.size(), 3);
    auto* empty = qobject_cast<TFormChild*>(list[1]);
    auto* few = qobject_cast<TFormChild*>(list[2]);
    ASSERT_TRUE(empty && few);
    EXPECT_EQ(empty->windowTitle(), "Изменение частоты во времени для сигнала: Ua");
    EXPECT_EQ(empty->Display()->Windows[0]->Curves[0]->SampleCount(), 0);
    EXPECT_EQ(few->Display()->Windows[0]->Curves[0]->SampleCount(), 2);
    GrabToPng(*empty, "frequency_without_points.png");
    EXPECT_TRUE(messages.Texts().empty());
}
