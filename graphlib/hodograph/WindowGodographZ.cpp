#include "graphlib/hodograph/WindowGodographZ.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/SlidingFourier.h"
#include "graphlib/record/PoleGraph.h"

TWindowGodographZ::TWindowGodographZ(TPoleGraph* pole, int index) : TWindowGodograph(pole, index) {
    EqualScales = true;
}

TZonaData* TWindowGodographZ::Zones() const {
    return Pole->Head ? Pole->Head->Zones.get() : nullptr;
}

// --- Impedance locus -------------------------------------------------------------------------

void TWindowGodographZ::CalcImpedanceLocus() {
    TGodograph* c = Locus();
    if (!c) return;
    TPoleGraph& p = *Pole;
    const double F = p.Config.MainFrequency, tolerance = p.Config.CurrentTolerance;
    const int N = c->PointCount();
    if (!(F > 0) || !std::isfinite(1 / F) || N == 0) {
        c->SetPoints({}, {}, {});
        ValidFlags.clear();
        SetXRange(p.XStart, p.XEnd);
        return;
    }

    // The first period frames the window.
    const double start = p.GetMinX();
    p.SetXStart(start);
    p.SetXEnd(start + 1 / F);
    p.ApplyXRange();
    int f = c->FirstVisible, l = c->LastVisible;
    if (f < 0 || f >= N) f = 0;
    if (l < f || l >= N) l = N - 1;
    // A period's end that misses its sample by the last bits (start + 1/F) ends at that sample:
    // the window is a period of samples, not one more.
    if (l > f + 1 && EndAtSample(start + 1 / F, c->SampleTimes()[l - 1], c->SampleTimes()[l])) --l;

    // The largest finite current (a comparison with NaN fails, and infinity is above the
    // largest double), in four runs that do not wait for each other.
    double largest[4] = {};
    MasReal widened;
    const double* current = c->Values.DoublesFor(widened);
    const auto widen = [&](int run, double v) {
        const double a = std::fabs(v), finite = a <= std::numeric_limits<double>::max() ? a : 0;
        largest[run] = finite > largest[run] ? finite : largest[run];
    };
    int k = 0;
    for (; k + 4 <= N; k += 4)
        for (int run = 0; run < 4; ++run) widen(run, current[k + run]);
    for (; k < N; ++k) widen(0, current[k]);
    const double imax = std::max({largest[0], largest[1], largest[2], largest[3]});

    // The window slides one sample at a time until its last sample is the record's last
    // (f is 0 on ascending times), in one pass. Point k goes to index k of the arrays the samples
    // came from, which the pass has read by then; its time is that of the window's last sample.
    const int n = N - l;
    MasReal U = c->Times.Take(), I = c->Values.Take(), T = std::move(c->PointTimes);
    // The flags are written by the pass itself: a thread to touch their fresh pages first
    // costs more than the faults it would hide, whatever the record's length.
    MasByte flags(static_cast<size_t>(n));
    SlideImpedance(T.data() + f, U.data() + f, I.data() + f, N - f, l - f + 1, imax, tolerance, F,
                   U.data(), I.data(), flags.data(), T.data());
    for (MasReal* a : {&U, &I, &T}) a->resize(static_cast<size_t>(n));
    c->SetPoints(std::move(U), std::move(I), std::move(T));
    ValidFlags = std::move(flags);
    // The visible points of the new locus in the first period.
    SetXRange(p.XStart, p.XEnd);
}

// --- Ranges ----------------------------------------------------------------------------------

void TWindowGodographZ::CalcRanges() {
    FitVisiblePoints();
    if (TZonaData* zones = Zones()) {
        auto widen = [&](TZonaGeneral& zone) {
            if (!zone.Active) return;
            zone.BuildOutline(1, Pole->Config.LineAngle);
            TDrawBounds b;  // the origin always belongs to a zone's bounds
            zone.GetBounds(b);
            WidenRanges(b.MinX, b.MinY);
            WidenRanges(b.MaxX, b.MaxY);
        };
        for (auto& e : zones->Ellipses) widen(*e);
        for (auto& z : zones->PolyLines) widen(*z);
    }
    FinishRanges();
}

// --- Zones -----------------------------------------------------------------------------------

void TWindowGodographZ::PaintOverCurves(Canvas& canvas, PaintTarget target) {
    TZonaData* zones = Zones();
    if (!zones || XPerPixel == 0 || YPerPixel == 0) return;
    const TConfigGraph& cfg = Pole->Config;
    const TDrawTransform t = MakeDrawTransform(
        BoxLeft - XMin / XPerPixel, BoxTop + YMax / YPerPixel, 1 / XPerPixel, -1 / YPerPixel);
    canvas.SetClip(TRect{BoxLeft, BoxTop, BoxLeft + BoxWidth, BoxTop + BoxHeight});
    auto draw = [&](TZonaGeneral& zone) {
        zone.BuildOutline(1, cfg.LineAngle);
        TColor colour = zone.Colour;
        int width = OutputPenWidth;
        if (target == PaintTarget::Printer) {
            colour = cfg.ColorPrint && ResolveColor(zone.Colour) != clWhite ? zone.Colour : clBlack;
            width = Pole->PrinterLineWidth();
        }
        zone.SetPen(MakeDrawPen(colour, width, zone.PenStyle));
        zone.SetBrush(MakeDrawBrush(clWhite, BrushStyle::Clear));
        zone.Draw(canvas, t);
    };
    for (auto& e : zones->Ellipses)
        if (e->Active && e->Reach != 0) draw(*e);
    for (auto& z : zones->PolyLines)
        if (z->Active && z->Elements.size() >= 2) draw(*z);
    canvas.SetClip(std::nullopt);
}

// --- Picking ---------------------------------------------------------------------------------

bool TWindowGodographZ::SegmentPickable(const TGodograph& curve, int j) const {
    const int k = curve.FirstVisible + j;
    return PointValid(k) && PointValid(k + 1);
}

// --- Own graph file --------------------------------------------------------------------------

void TWindowGodographZ::Write(ByteWriter& w) const {
    TWindowGraph::Write(w);
    w.I32(static_cast<int32_t>(ValidFlags.size()));
    for (uint8_t f : ValidFlags) w.U8(f);
}

void TWindowGodographZ::Read(ByteReader& r) {
    TWindowGraph::Read(r);
    const int32_t n = r.Count(1);
    MasByte flags(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) flags[i] = r.U8();
    ValidFlags = std::move(flags);
}
