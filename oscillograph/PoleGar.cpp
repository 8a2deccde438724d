/*
 * Shows the results of a harmonic analysis as spectra, or as one period beside its rebuild. Datas
 * must be filled first; BuildSpectrumWindows then makes a window per entry, and FillSpectra fills
 * them, pairing window s with Datas[s]. After a change of VisibleOrders, FillSpectra renews the
 * heights and ApplyVisibleOrders the X range. TPoleFur::Build works from one entry of a TPoleGar.
 */
#include "oscillograph/PoleGar.h"

#include <cmath>

#include "oscillograph/RangeAnalysis.h"

TPoleGar::TPoleGar(IPoleGraphHost* host) : TPoleGraph(host) {
    Kind = 1;
    SubKind = 2;
    SourceFormat = 255;
}

bool TPoleGar::OrderVisible(int h) const {
    // The range tests come first so that the index is valid; an order without a flag counts as
    // visible.
    return h < 0 || static_cast<size_t>(h) >= VisibleOrders.size() || VisibleOrders[h];
}

void TPoleGar::BuildSpectrumWindows() {
    ClearWindows();
    for (size_t s = 0; s < Datas.size(); ++s) {
        auto w = std::make_unique<TWindowGraph>(this, static_cast<int>(s));
        w->AxisSettings = Config.AxisY;
        w->Height = Config.WindowHeight;
        TGraph* c = w->AddCurve(std::make_unique<TGraphGar>(w.get()));
        c->Name = Datas[s].Name;
        c->Pen.Colour = Datas[s].Colour;
        c->Scale = 1.0;
        w->Legend.Lines.push_back({Datas[s].Name, Datas[s].Colour});
        Windows.push_back(std::move(w));
    }
    WindowCount = static_cast<int32_t>(Windows.size());
}

void TPoleGar::FillSpectra() {
    for (size_t s = 0; s < Windows.size() && s < Datas.size(); ++s) {
        if (Windows[s]->Curves.empty()) continue;
        auto* c = dynamic_cast<TGraphGar*>(Windows[s]->Curves.front().get());
        if (!c) continue;
        const TDatGar& d = Datas[s];
        const int count = static_cast<int>(d.Amplitudes.size());
        c->Fundamental = count > 0 ? d.Amplitudes[0] : 0;
        c->FundamentalPhase = count > 0 && !d.Phases.empty() ? d.Phases[0] : 0;
        MasReal x, y;
        // Three points beyond the harmonics: X = -1, the DC part at 0, and count + 1.
        x.reserve(static_cast<size_t>(count) + 3);
        y.reserve(static_cast<size_t>(count) + 3);
        x.push_back(-1);
        y.push_back(0);
        x.push_back(0);
        y.push_back(OrderVisible(0) ? std::fabs(d.DC) : 0);
        for (int h = 1; h <= count; ++h) {
            x.push_back(h);
            // Order h sits at index h - 1; a hidden order keeps its point at height 0, so the
            // other points do not shift.
            y.push_back(OrderVisible(h) ? d.Amplitudes[h - 1] : 0);
        }
        x.push_back(count + 1);
        y.push_back(0);
        c->SetSamples(std::move(x), std::move(y));
    }
}

void TPoleGar::ApplySpectrumSettings() {
    TConfigAxis& x = Config.AxisX;
    x.TickMode = 2;
    x.TickStep = 1.0;
    x.Precision = 0;
    x.AutoPrecision = false;
    x.Name.clear();
    x.TicksAtSamples = false;
    Config.AxisY.ScaleMode = 1;
    Config.AxisY.Scale = 0.6;
    Config.ShowTimeScroll = false;
    ApplyWindowSettings();
}

void TPoleGar::ApplyVisibleOrders() {
    int first = -1, last = -1;
    for (int h = 0; h < OrderCount; ++h)
        if (OrderVisible(h)) {
            if (first < 0) first = h;
            last = h;
        }
    // Nothing visible: with OrderCount 6 the orders 0 to 5 are taken, giving X from -1 to 6;
    // OrderCount 0 gives -1 to 1.
    if (first < 0) {
        first = 0;
        last = std::max(OrderCount - 1, 0);
    }
    // With orders 1 and 3 visible, X runs from 0 to 4; the hidden order 2 stays inside the range.
    SetXStart(first - 1);
    SetXEnd(last + 1);
    ApplyXRange();
}

TPoleFur::TPoleFur(IPoleGraphHost* host) : TPoleGraph(host) {
    Kind = 1;
    SubKind = 1;
    SourceFormat = 255;
}

bool TPoleFur::Build(const TPoleGar& Gar, int Index) {
    // Checked before ClearWindows, so a rejected index leaves the windows already shown.
    if (Index < 0 || static_cast<size_t>(Index) >= Gar.Datas.size()) return false;
    const TDatGar& d = Gar.Datas[Index];
    ClearWindows();
    auto w = std::make_unique<TWindowGraph>(this, 0);
    w->AxisSettings = Config.AxisY;
    w->Height = Config.WindowHeight;
    TGraph* signal = w->AddCurve();
    signal->Name = d.Name;
    signal->Pen.Colour = d.Colour;
    signal->SetSamples(d.Times, d.Values);
    TGraph* rebuild = w->AddCurve();
    rebuild->Name = kRebuildLegend;
    rebuild->Pen.Colour = Gar.Config.ContrastColor;
    // FourierRebuild counts time from the first entry of Times, so the phases are taken relative
    // to the period's start.
    rebuild->SetSamples(d.Times,
                        FourierRebuild(d.Times, d.DC, d.Amplitudes, d.Phases, Gar.Frequency));
    w->Legend.Lines.push_back({d.Name, d.Colour});
    w->Legend.Lines.push_back({kRebuildLegend, Gar.Config.ContrastColor});
    Windows.push_back(std::move(w));
    WindowCount = 1;
    return true;
}
