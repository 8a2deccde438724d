#include "graphlib/hodograph/WindowGodographZ.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/NumericUtils.h"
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

    double imax = 0;
    for (int k = 0; k < N; ++k)
        if (std::isfinite(c->Values[k])) imax = std::max(imax, std::fabs(c->Values[k]));

    // The window slides one sample at a time until its last sample is the record's last
    // (f is 0 on ascending times).
    const int m = l - f + 1;  // samples per window
    const int n = N - l;
    MasReal R(static_cast<size_t>(n)), X(static_cast<size_t>(n)), T(static_cast<size_t>(n));
    MasByte flags(static_cast<size_t>(n));
    MasReal wt(static_cast<size_t>(m)), wu(static_cast<size_t>(m)), wi(static_cast<size_t>(m));
    for (int k = 0; k < n; ++k) {
        std::copy_n(c->PointTimes.begin() + f + k, m, wt.begin());
        std::copy_n(c->Times.begin() + f + k, m, wu.begin());
        std::copy_n(c->Values.begin() + f + k, m, wi.begin());
        double t = 0, r = 0, x = 0;
        const bool valid = CalcImpedanceOverPeriod(wt, wu, wi, imax, tolerance, F, t, r, x);
        R[k] = valid ? r : 0;
        X[k] = valid ? x : 0;
        T[k] = t;
        flags[k] = valid ? 1 : 0;
    }
    c->SetPoints(std::move(R), std::move(X), std::move(T));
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
