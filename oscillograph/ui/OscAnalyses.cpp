/*
 * Runs the period and range analyses on a record window's display and shows each result in a
 * window of the same MDI frame. The two period analyses remember their result window in the period
 * marker and refresh it on the next call; the range analyses and the rebuilt curve open a new
 * window on every run. A range analysis fills a time series, turns it into a computed record and
 * hands that record to a new display through CreateHead(). Curves are read while InstantView holds
 * the display in view 0, and stored window pointers pass an IsLive test before they are used.
 */
#include "oscillograph/ui/OscAnalyses.h"

#include <QMdiArea>

#include <algorithm>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/drawing/DrawGeometry.h"
#include "graphlib/markers/MouseTools.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "graphlib/recwin/ui/OscillographServices.h"
#include "oscillograph/PoleGar.h"
#include "oscillograph/RangeAnalysis.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "oscillograph/ui/FormSymetrChild.h"
#include "oscillograph/ui/FormTableGraph.h"
#include "platform/BusyCursor.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

namespace {

/// The display shows instantaneous values while an analysis reads it, and its former view
/// again afterwards, also when the analysis stops early.
class InstantView {
public:
    // old_ is set in the initialiser list, which runs before the constructor body, so it holds the
    // view in force before SetValueView(0).
    explicit InstantView(TPoleGraph& d) : d_(d), old_(d.ValueView) { d_.SetValueView(0); }
    ~InstantView() { d_.SetValueView(old_); }
    // A copy would restore the view a second time, possibly in the middle of another analysis.
    InstantView(const InstantView&) = delete;
    InstantView& operator=(const InstantView&) = delete;

private:
    // Held by reference: the display must outlive the guard, because the destructor still calls
    // it.
    TPoleGraph& d_;
    int old_;
};

/// The record window hosting a display, while it lives.
TFormChild* OwnerWindow(const TPoleGraph& d) {
    // The stored pointer may outlast its window, so IsLive decides before anything is read through
    // it. Callers get null for a closed window and must allow for that.
    auto* w = static_cast<TFormChild*>(d.Owner);
    return TFormChild::IsLive(w) ? w : nullptr;
}

std::string Caption(const QMdiSubWindow& w) {
    return S(w.windowTitle());
}

/// The record window goes to the top half of its MDI frame, as wide as the frame.
void PlaceSource(TFormChild& w) {
    QMdiArea* area = w.mdiArea();
    if (!area) return;
    // A maximised or minimised window is made normal first, so that the geometry set below applies
    // to what is on screen.
    w.showNormal();
    const QSize client = area->viewport()->size();
    // Half the frame, but at least 120 px: a frame 700 px high gives 350, one 200 px high gives
    // 120.
    w.setGeometry(0, 0, client.width(), std::max(client.height() / 2, 120));
}

/// A result window goes below its record window, as large as it.
void PlaceResult(QMdiSubWindow& result, const TFormChild& source) {
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a source at y = 0 and
    // 350 px high has bottom 349, and the result starts at 350.
    result.setGeometry(0, source.geometry().bottom() + 1, source.width(), source.height());
}

/// The period marker's window kept inside the data: it begins no earlier than the data and
/// ends no later.
void ClampPeriod(const TPoleGraph& d, TDataMarkerPeriod& m) {
    // Time is the end of the period and Time - 1 / Frequency its start. The negated test also
    // turns away NaN, for which every comparison is false. With data from 0 and 50 Hz, Time = 0.01
    // would start the period at -0.01, so it moves to 0.02.
    if (!(m.Frequency > 0)) return;
    if (m.Time - 1 / m.Frequency < d.GetMinX()) m.Time = d.GetMinX() + 1 / m.Frequency;
    // Applied last, so the end of the data has priority when the data are shorter than one period.
    if (m.Time > d.GetMaxX()) m.Time = d.GetMaxX();
}

/// The colour of analog curve k, or the palette's when there is no such curve.
TColor CurveColour(const std::vector<TGraph*>& curves, size_t k) {
    // An index past the list and a null entry both fall through to the palette. The palette
    // repeats by the remainder, so it must hold at least one colour.
    if (k < curves.size() && curves[k]) return curves[k]->Pen.Colour;
    return ConfigGraph.ChannelColors[k % ConfigGraph.ChannelColors.size()];
}

/// The first six analog curves (Ua, Ub, Uc, Ia, Ib, Ic); missing ones are null.
std::vector<TGraph*> SixCurves(const TPoleGraph& d) {
    std::vector<TGraph*> curves = AnalogCurveList(d);
    // Gives the list fixed places: eight curves are cut to six, four are padded with two nulls.
    // Callers may index 0..5 but must expect null entries.
    curves.resize(6, nullptr);
    return curves;
}

/// The window ends of an analysis over [tStart, tEnd] at the display's smallest sample step,
/// the range brought onto the samples of the curves (RangeOnSamples); false when the step
/// cannot advance.
bool WindowEndsOnSamples(const TPoleGraph& d, const std::vector<TGraph*>& curves, double tStart,
                         double tEnd, MasReal& ends) {
    // Both times are this function's own copies, so the range the caller shows afterwards stays
    // the one that was chosen.
    RangeOnSamples(curves, tStart, tEnd);
    return TimeWindowEnds(tStart, tEnd, d.GetMinTimeStep(), ends);
}

/// After an analysis over [tStart, tEnd]: the record window above its result, showing that
/// range.
void ShowRange(TPoleGraph& d, TFormChild* source, double tStart, double tEnd) {
    // The window takes its new size before the display is arranged in it, and both range ends are
    // set before ApplyXRange uses them.
    if (source) PlaceSource(*source);
    d.SetXStart(tStart);
    d.SetXEnd(tEnd);
    d.ApplyXRange();
    d.Arrange();
}

/// A record window of the computed record in CreateHead(), below its source; the display
/// returns with its curves loaded (nullptr without a frame to open it in).
TPoleCreate* OpenComputedWindow(TPoleGraph& source, const std::string& caption) {
    // BuildComputedRecord must have run just before, since the new display takes its record from
    // CreateHead(). CreateDisplay therefore has to come before the Clear() below. The caller
    // applies the range and arranges the display, after any change it still makes to the curves.
    TFormChild* sourceWindow = OwnerWindow(source);
    QMdiArea* area = sourceWindow ? sourceWindow->mdiArea() : nullptr;
    if (!area) return nullptr;
    auto* w = new TFormChild;
    TPoleCreate& d = w->CreateDisplay<TPoleCreate>();
    CreateHead().Clear();  // the display holds its own copy
    d.StatusBar = source.StatusBar;
    d.Name = caption;
    w->setWindowTitle(Q(caption));
    d.LoadData();
    w->ShowIn(*area, false);
    PlaceResult(*w, *sourceWindow);
    // PlaceResult copied the source window's width; this widens the result to the whole frame and
    // keeps its height.
    w->resize(area->viewport()->width(), w->height());
    return &d;
}

// IsLive is tested before Display() is called on the pointer. The type test is what lets
// HarmonicAnalysis cast the display to TPoleGar without a check of its own.
TFormChild* LiveHarmonicWindow(void* window) {
    auto* w = static_cast<TFormChild*>(window);
    return TFormChild::IsLive(w) && dynamic_cast<TPoleGar*>(w->Display()) ? w : nullptr;
}

TFormChild* NewHarmonicWindow(TFormChild& source, const TPoleGraph& sourceDisplay) {
    QMdiArea* area = source.mdiArea();
    if (!area) return nullptr;
    auto* w = new TFormChild;
    TPoleGar& gar = w->CreateDisplay<TPoleGar>();
    gar.SourceForm = &source;
    gar.StatusBar = sourceDisplay.StatusBar;
    const std::string caption = std::string(kHarmonicCaption) + ": " + Caption(source);
    gar.Name = caption;
    w->setWindowTitle(Q(caption));
    // The lambda keeps a plain pointer to w, and it is stored in the display that w itself hosts.
    gar.OnFourierCurve = [w] { FourierCurve(*w); };
    w->ShowIn(*area, false);
    PlaceResult(*w, source);
    return w;
}

TFormSymetrChild* NewSymmetricalWindow(TFormChild& source) {
    QMdiArea* area = source.mdiArea();
    if (!area) return nullptr;
    auto* w = new TFormSymetrChild(&source);
    w->setWindowTitle(Q(std::string(kSymmetricalCaption) + ": " + Caption(source)));
    area->addSubWindow(w);
    // Off only while show() runs; it is on again before PlaceResult gives the window its final
    // geometry.
    w->ResizeEnabled = false;
    w->show();
    w->ResizeEnabled = true;
    PlaceResult(*w, source);
    return w;
}

}  // namespace

// Analyses each analog curve over the single period that ends at the marker, gathers one TDatGar
// per curve and moves the list into the harmonic display. A live result window is reused,
// otherwise one is created and remembered in the marker. The mode decides how much of the window
// is built anew.
void HarmonicAnalysis(int mode, void* owner, TPoleGraph* display) {
    if (!display || !display->HarmonicPeriod) return;
    TPoleGraph& p = *display;
    auto* source = static_cast<TFormChild*>(owner);
    // A null or closed owner is replaced by the display's own record window, which may be null as
    // well; the steps that need a source test for it.
    if (!TFormChild::IsLive(source)) source = OwnerWindow(p);
    TDataMarkerPeriod& m = *p.HarmonicPeriod;
    // Lasts until the function returns, so the early returns below also give the former view back.
    InstantView view(p);
    ClampPeriod(p, m);
    const double T = m.Time, F = m.Frequency;
    const std::vector<TGraph*> curves = AnalogCurveList(p);
    TFormChild* result = LiveHarmonicWindow(m.ResultWindow);
    if (curves.empty() || !(F > 0)) {
        ShowError(kNoHarmonicSignalsText);
        if (result) result->close();  // gives the period marker back: m is gone
        return;
    }
    std::vector<TDatGar> datas;
    for (TGraph* c : curves) {
        TPeriodFourier f;
        // Starts from the configured number for every curve. The marker takes count over only
        // after a successful analysis, so a curve that fails leaves the earlier m.Count in place.
        int count = p.Config.HarmonicCount;
        if (AnalysePeriod(*c, T, F, count, f)) m.Count = count;
        TDatGar d;
        // A curve with a gap keeps its entry, marked in its name, so Datas stays in step with the
        // curve list.
        d.Name = f.Gap ? c->Name + kPeriodGapNote : c->Name;
        d.Colour = c->Pen.Colour;
        // The size has to be read before Amplitudes is moved out of f below.
        d.Count = static_cast<int32_t>(f.Amplitudes.size());
        d.DC = f.DC;
        d.RMS = f.RMS;
        d.Amplitudes = std::move(f.Amplitudes);
        d.Phases = std::move(f.Phases);
        d.Times = std::move(f.Times);
        d.Values = std::move(f.Values);
        datas.push_back(std::move(d));
    }
    // Only a new marker rearranges the windows; dragging it or editing signals leaves them where
    // the user put them.
    if (mode == 0 && source) PlaceSource(*source);
    p.ApplyXRange();
    p.Arrange();
    const bool created = !result;
    if (created) {
        // Without a record window or an MDI frame there is nowhere to show the result, and the
        // marker's window pointer is left as it was.
        if (!source || !(result = NewHarmonicWindow(*source, p))) return;
        m.ResultWindow = result;
    }
    TPoleGar& gar = static_cast<TPoleGar&>(*result->Display());
    // The period shown: T = 0.04 at 50 Hz gives 0.02 to 0.04.
    gar.TStart = T - 1 / F;
    gar.TEnd = T;
    gar.Frequency = F;
    // The visible orders are reset to all shown only for a new marker or a new window; otherwise
    // the user's choice survives. The flags number one more than m.Count, so a count of 20 gives
    // 21.
    if (mode == 0 || created) {
        gar.OrderCount = m.Count + 1;
        gar.VisibleOrders.assign(static_cast<size_t>(gar.OrderCount), true);
    }
    gar.SignalCount = static_cast<int32_t>(datas.size());
    gar.Datas = std::move(datas);
    // Each signal needs its own sub-window, so a changed number of signals forces a rebuild even
    // while the marker is dragged.
    const bool rebuild =
        mode == 0 || mode == 2 || created || gar.Windows.size() != gar.Datas.size();
    // The sub-windows must exist before the spectra are filled in; settings and visible orders are
    // applied to the filled spectra.
    if (rebuild) gar.BuildSpectrumWindows();
    gar.FillSpectra();
    if (rebuild) gar.ApplySpectrumSettings();
    gar.ApplyVisibleOrders();
    // A drag calls this again and again, so it only rescales and repaints, without a new layout.
    if (mode == 1) {
        gar.Rescale();
        gar.Repaint();
    } else {
        gar.Arrange();
        gar.Repaint();
    }
}

// Works like HarmonicAnalysis, but on the vector period marker and with a TFormSymetrChild, whose
// diagrams are filled again on every call.
void SymmetricalComponents(TPoleGraph& p, int mode) {
    if (!p.VectorPeriod) return;
    TFormChild* source = OwnerWindow(p);
    TDataMarkerPeriod& m = *p.VectorPeriod;
    InstantView view(p);
    ClampPeriod(p, m);
    const double T = m.Time, F = m.Frequency;
    const std::vector<TGraph*> curves = AnalogCurveList(p);
    auto* result = TFormSymetrChild::IsLive(m.ResultWindow)
                       ? static_cast<TFormSymetrChild*>(m.ResultWindow)
                       : nullptr;
    // Exactly three or six curves are accepted, not merely three or more: four or five would leave
    // an incomplete second group of phases.
    if ((curves.size() != 3 && curves.size() != 6) || !(F > 0)) {
        ShowError(kVectorsNeed3or6Text);
        if (result) result->close();  // gives the period marker back: m is gone
        return;
    }
    TSymmetricalPeriod components;
    SymmetricalAtPeriod(curves, T, F, components);
    if (mode == 0 && source) PlaceSource(*source);
    p.ApplyXRange();
    p.Arrange();
    if (!result) {
        if (!source || !(result = NewSymmetricalWindow(*source))) return;
        m.ResultWindow = result;
    }
    TColor colours[6];
    // With three curves, places 3..5 have none and take palette colours.
    for (size_t k = 0; k < 6; ++k) colours[k] = CurveColour(curves, k);
    std::string caption =
        std::string(kSymmetricalCaption) + ": " + (source ? Caption(*source) : "");
    // The caption is composed afresh on each call, so the gap note goes away once the marker
    // reaches a period without gaps.
    if (!components.GapCurves.empty()) caption += kPeriodGapsCaption + components.GapCurves;
    result->setWindowTitle(Q(caption));
    FillSymmetricalDiagrams(components, colours, result->Diagrams);
    result->PaintAll();
}

// Computes twelve series over the range, shows that range in the source and opens the series as a
// computed record. The result is a separate window that does not follow later changes of the
// range.
void SymmetricalComponentsTime(TPoleGraph& p, double tStart, double tEnd) {
    TFormChild* source = OwnerWindow(p);
    const std::vector<TGraph*> curves = SixCurves(p);
    TTimeSeries series;
    {
        // The block ends before ShowRange, so the source is drawn in its former view. The early
        // return inside it also restores the view and the cursor.
        BusyCursor busy;
        InstantView view(p);
        MasReal ends;
        if (!WindowEndsOnSamples(p, curves, tStart, tEnd, ends)) {
            ShowError(kStepTooSmallText);
            return;
        }
        // The largest current of the chosen range, not of the whole record; it goes into the
        // calculation along with CurrentTolerance.
        const double imax = LargestCurrent(curves, tStart, tEnd);
        SymmetricalComponentsOverTime(curves, ends, p.Config.MainFrequency, imax,
                                      p.Config.CurrentTolerance, series);
    }
    ShowRange(p, source, tStart, tEnd);
    static const char* const kNames[12] = {"U1", "U2", "U0", "I1", "I2", "I0",
                                           "R1", "R2", "R0", "X1", "X2", "X0"};
    std::vector<TComputedChannel> channels;
    // The voltages and currents go to sub-window 1, R and X to sub-window 2. Colours repeat after
    // six: X1 (i = 9) takes the colour of curve 3, as I1 does.
    for (size_t i = 0; i < 12; ++i)
        channels.push_back({kNames[i], i < 6 ? 1 : 2, CurveColour(curves, i < 6 ? i : i - 6)});
    BuildComputedRecord(kSymmetricalTitle, channels, series);
    BusyCursor busy;
    if (TPoleCreate* d = OpenComputedWindow(p, std::string(kSymmetricalTimeWindowCaption) + ": " +
                                                   (source ? Caption(*source) : ""))) {
        d->ApplyXRange();
        d->Arrange();
    }
}

// Follows the same steps as SymmetricalComponentsTime, with PowersOverTime as the calculation.
void PowerTime(TPoleGraph& p, double tStart, double tEnd) {
    TFormChild* source = OwnerWindow(p);
    const std::vector<TGraph*> curves = SixCurves(p);
    TTimeSeries series;
    {
        BusyCursor busy;
        InstantView view(p);
        MasReal ends;
        if (!WindowEndsOnSamples(p, curves, tStart, tEnd, ends)) {
            ShowError(kStepTooSmallText);
            return;
        }
        PowersOverTime(curves, ends, p.Config.MainFrequency, p.Config.HarmonicCount, series);
    }
    ShowRange(p, source, tStart, tEnd);
    static const char* const kNames[12] = {"P",  "Q",         "cos Phi",   "Pa",
                                           "Qa", "Pb",        "Qb",        "Pc",
                                           "Qc", "cos Phi_a", "cos Phi_b", "cos Phi_c"};
    // The sub-window of each name above, place by place: total P and Q in 1, total cos Phi in 2,
    // the phase powers in 3 and the phase cos Phi in 4. Both tables must be changed together.
    static const int kWindows[12] = {1, 1, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4};
    std::vector<TComputedChannel> channels;
    for (size_t i = 0; i < 12; ++i)
        channels.push_back({kNames[i], kWindows[i], CurveColour(curves, i < 6 ? i : i - 6)});
    BuildComputedRecord(kPowerTitle, channels, series);
    BusyCursor busy;
    if (TPoleCreate* d = OpenComputedWindow(
            p, std::string(kPowerTitle) + ": " + (source ? Caption(*source) : ""))) {
        d->ApplyXRange();
        d->Arrange();
    }
}

// An index outside the display's windows or curves ends the call without a message. The result is
// a computed record with the single channel "f", drawn in the colour of the source curve.
void FrequencyTime(TPoleGraph& p, bool spline, int splineStep, double tStart, double tEnd,
                   double tMin, int windowIndex, int curveIndex) {
    if (windowIndex < 0 || static_cast<size_t>(windowIndex) >= p.Windows.size()) return;
    const auto& window = *p.Windows[windowIndex];
    if (curveIndex < 0 || static_cast<size_t>(curveIndex) >= window.Curves.size()) return;
    const TGraph& curve = *window.Curves[curveIndex];
    // Colour and name are copied here because they are used after the source has been rearranged
    // and the new window opened.
    const TColor colour = curve.Pen.Colour;
    const std::string name = curve.Name;
    TTimeSeries series;
    // The one series must exist before FrequencyOverTime writes into Series[0].
    series.Series.resize(1);
    {
        BusyCursor busy;
        InstantView view(p);
        FrequencyOverTime(curve, tStart, tEnd, tMin, series.Times, series.Series[0]);
    }
    TFormChild* source = OwnerWindow(p);
    ShowRange(p, source, tStart, tEnd);
    BuildComputedRecord(kFrequencyTitle, {{"f", 1, colour}}, series);
    BusyCursor busy;
    TPoleCreate* d = OpenComputedWindow(p, std::string(kFrequencyTitle) + " для сигнала: " + name);
    if (!d) return;
    if (spline && !d->Windows.empty() && !d->Windows[0]->Curves.empty()) {
        TGraph& f = *d->Windows[0]->Curves[0];
        // Estimates the size of the smoothed curve, in double so that the product cannot overflow
        // an integer: 50000 samples at step 10 make 500000 points. Above kMaxProcessedSamples the
        // spline is skipped, xs stays empty and the curve keeps its computed samples.
        const double points = static_cast<double>(f.SampleCount()) * std::max(splineStep, 1);
        MasReal xs, ys;
        if (points <= kMaxProcessedSamples)
            CalcBSpline(splineStep, f.Times, f.Values.Array(), xs, ys);
        if (!xs.empty()) f.SetSamples(std::move(xs), std::move(ys));
    }
    // Comes after the samples may have been replaced, so the range and layout are worked out from
    // the final curve.
    d->ApplyXRange();
    d->Arrange();
}

void FourierCurve(TFormChild& harmonicWindow) {
    auto* gar = dynamic_cast<TPoleGar*>(harmonicWindow.Display());
    QMdiArea* area = harmonicWindow.mdiArea();
    if (!gar || !area) return;
    auto* w = new TFormChild;
    TPoleFur& fur = w->CreateDisplay<TPoleFur>();
    fur.StatusBar = DataModuleOsc ? DataModuleOsc->StatusBar : gar->StatusBar;
    if (!fur.Build(*gar, gar->ActiveWindow)) {
        // The window has not been put into the MDI frame yet, so it has no parent to delete it.
        delete w;
        return;
    }
    const std::string caption =
        "Кривая: " + gar->Datas[gar->ActiveWindow].Name + " и получена с разложения";
    fur.Name = caption;
    w->setWindowTitle(Q(caption));
    w->ShowIn(*area, false);
    const QSize client = area->viewport()->size();
    // Centred in the frame; a window larger than the frame starts at 0, so its top left corner
    // stays in view.
    w->move(std::max((client.width() - w->width()) / 2, 0),
            std::max((client.height() - w->height()) / 2, 0));
    fur.ApplyXRange();
    fur.Arrange();
}

// The code only chooses the title here; FillTable is called the same way for both kinds.
void TableWindow(int code, TFormChild& window) {
    QMdiArea* area = window.mdiArea();
    if (!area || !window.Display()) return;
    auto* table = new TFormTableGraph(&window);
    const char* title = code == 3 ? "Табличная форма" : "Табличная форма значений";
    table->setWindowTitle(Q(std::string(title) + ": " + Caption(window)));
    table->FillTable();
    area->addSubWindow(table);
    table->resize(640, 400);
    table->show();
}

// Each assignment replaces the handler set before, so calling this again changes nothing.
void InstallRangeAnalyses(TDataModuleOsc& shell) {
    shell.Analysis.HarmonicAnalysis = HarmonicAnalysis;
    shell.Analysis.SymmetricalComponents = SymmetricalComponents;
    shell.Analysis.SymmetricalComponentsTime = SymmetricalComponentsTime;
    shell.Analysis.PowerTime = PowerTime;
    shell.Analysis.FrequencyTime = FrequencyTime;
    shell.TableWindow = [](int code, TFormChild& window) { TableWindow(code, window); };
    InstallHarmonicDisplayServices();
}

void InstallHarmonicDisplayServices() {
    TOscillographServices& services = OscillographServices();
    services.HarmonicSourceWindow = [](const TPoleGraph& d) -> TFormChild* {
        // A display of another kind yields null, as does a harmonic display whose record window
        // has been closed.
        const auto* gar = dynamic_cast<const TPoleGar*>(&d);
        auto* w = gar ? static_cast<TFormChild*>(gar->SourceForm) : nullptr;
        return TFormChild::IsLive(w) ? w : nullptr;
    };
    services.VisibleHarmonics = [](TPoleGraph& d) -> std::vector<bool>* {
        auto* gar = dynamic_cast<TPoleGar*>(&d);
        // Points at the display's own flags, so a change made through it acts on the display
        // directly; the pointer must not be kept longer than the display.
        return gar ? &gar->VisibleOrders : nullptr;
    };
}
