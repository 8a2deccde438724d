/*
 * Searches a set of impedance zones for the one a point or a trip time belongs to, and maps the
 * R-X window to pixels and back. A point search has two steps: outlines are built for a fault
 * type, scale and line angle, then points are tested against the stored outlines. CalcBounds
 * rebuilds outlines with its own arguments, so a search that follows it sees those. For the
 * mapping, SetBounds makes the window square, CalcScale derives the scales from it and the
 * conversions read both, so a changed window needs a new CalcScale.
 */
#include "graphlib/zones/ZonaData.h"

#include <algorithm>
#include <cmath>

namespace {

// The old bound stands first in each min and max, so a NaN coordinate compares false and leaves
// the bounds as they were.
void Widen(TDrawBounds& b, double x, double y) {
    b.MinX = std::min(b.MinX, x);
    b.MinY = std::min(b.MinY, y);
    b.MaxX = std::max(b.MaxX, x);
    b.MaxY = std::max(b.MaxY, y);
}

void Merge(TDrawBounds& b, const TDrawBounds& other) {
    Widen(b, other.MinX, other.MinY);
    Widen(b, other.MaxX, other.MaxY);
}

// The one filter shared by building, searching and bounds. Building and searching must agree on
// it, or a search would test a zone whose outline was not built for it.
bool Applies(const TZonaGeneral& zone, int32_t faultType) {
    return zone.Active && IsFaultLoopForType(faultType, zone.FaultLoop);
}

// Both ends of the window count as inside; a NaN time fails the comparisons and is left out.
bool InTimeWindow(const TPointGodZ& p, double from, double to) {
    return p.Valid && p.Time >= from && p.Time <= to;
}

// A containing zone met during a point search.
struct Candidate {
    int32_t Kind;
    // Position in Ellipses when Kind is 0, otherwise in PolyLines.
    int32_t Index;
    bool InBand;
};

}  // namespace

// ---- zones ----

void TZonaData::ClearZones() {
    Ellipses.clear();
    PolyLines.clear();
}

void TZonaData::Assign(const TZonaData& Source) {
    // Without this check, assigning a set to itself would clear the zones before they are copied.
    if (&Source == this) return;
    ClearZones();
    for (const auto& e : Source.Ellipses) {
        auto copy = std::make_unique<TZonaEllipse>();
        copy->Assign(*e);
        Ellipses.push_back(std::move(copy));
    }
    for (const auto& p : Source.PolyLines) {
        auto copy = std::make_unique<TZonaPolyLine>();
        copy->Assign(*p);
        PolyLines.push_back(std::move(copy));
    }
    AutoScale = Source.AutoScale;
    ZTolRel = Source.ZTolRel;
    ZTolAbs = Source.ZTolAbs;
    TTolPlus = Source.TTolPlus;
    TTolMinus = Source.TTolMinus;
    TTolRel = Source.TTolRel;
    ShowTolerance = Source.ShowTolerance;
    LineAngle = Source.LineAngle;
}

void TZonaData::ApplyShowTolerance() {
    for (auto& e : Ellipses) e->ShowTolerance = ShowTolerance;
    for (auto& p : PolyLines) p->ShowTolerance = ShowTolerance;
}

void TZonaData::CopyDefaultTolerancesTo(TZonaGeneral& zone) const {
    zone.ZTolRel = ZTolRel;
    zone.ZTolAbs = ZTolAbs;
    zone.TTolPlus = TTolPlus;
    zone.TTolMinus = TTolMinus;
    zone.TTolRel = TTolRel;
}

void TZonaData::ApplyDefaultTolerances() {
    for (auto& e : Ellipses) CopyDefaultTolerancesTo(*e);
    for (auto& p : PolyLines) CopyDefaultTolerancesTo(*p);
}

// The moved-from pointers left behind are null, so the source lists are cleared to keep null
// entries out of later loops. The source must be another set, because the loops append while
// walking its lists.
void TZonaData::TakeZones(TZonaData& from) {
    for (auto& e : from.Ellipses) Ellipses.push_back(std::move(e));
    for (auto& p : from.PolyLines) PolyLines.push_back(std::move(p));
    from.ClearZones();
}

// ---- search ----

void TZonaData::FindZoneForPoint(int32_t FaultType, double Scale, double LineAngle, double R,
                                 double X, TNZona& Zone1, TNZona& Zone2) {
    BuildSearchOutlines(FaultType, Scale, LineAngle);
    FindZoneOnOutlines(FaultType, R, X, Zone1, Zone2);
}

// The LineAngle parameter hides the member of the same name; the caller's angle shapes the
// outlines, not the one stored in the set.
void TZonaData::BuildSearchOutlines(int32_t FaultType, double Scale, double LineAngle) {
    for (auto& e : Ellipses)
        if (Applies(*e, FaultType)) e->BuildOutline(Scale, LineAngle);
    for (auto& p : PolyLines)
        if (Applies(*p, FaultType)) p->BuildOutline(Scale, LineAngle);
}

// Needs BuildSearchOutlines for the same fault type first, and again after a zone, the scale or
// the angle changes. Being const, it can run for many points on one build.
void TZonaData::FindZoneOnOutlines(int32_t FaultType, double R, double X, TNZona& Zone1,
                                   TNZona& Zone2) const {
    Zone1 = TNZona{};
    Zone2 = TNZona{};
    std::vector<Candidate> candidates;
    auto consider = [&](const TZonaGeneral& zone, int32_t kind, size_t index) {
        if (!Applies(zone, FaultType) || !zone.ContainsBuilt(R, X)) return;
        candidates.push_back({kind, static_cast<int32_t>(index), zone.IsInBand(R, X)});
    };
    for (size_t i = 0; i < Ellipses.size(); ++i) consider(*Ellipses[i], 0, i);
    for (size_t i = 0; i < PolyLines.size(); ++i) consider(*PolyLines[i], 1, i);
    if (candidates.empty()) return;

    auto zoneOf = [&](const Candidate& c) -> const TZonaGeneral& {
        if (c.Kind == 0) return *Ellipses[c.Index];
        return *PolyLines[c.Index];
    };
    auto fill = [&](TNZona& out, const Candidate& c) {
        const TZonaGeneral& zone = zoneOf(c);
        out.Name = zone.Name;
        out.Kind = c.Kind;
        out.Index = c.Index;
        out.TripTime = zone.TripTime;
        out.InBand = c.InBand;
    };

    size_t best = 0;
    // The strict comparison keeps the earlier candidate on a tie: trip times 0.4, 0.1 and 0.1 give
    // the one at position 1.
    for (size_t i = 1; i < candidates.size(); ++i)
        if (zoneOf(candidates[i]).TripTime < zoneOf(candidates[best]).TripTime) best = i;
    fill(Zone1, candidates[best]);

    // The second zone only for a point in the first one's tolerance band.
    if (!ShowTolerance || candidates.size() < 2 || !candidates[best].InBand) return;
    // Starts above ordinary trip times, so the first other candidate with a finite time is taken.
    // Zone2 may be as fast as Zone1: with 0.1, 0.1 and 0.4 it is the second 0.1 zone.
    double fastest = 1.7e308;
    const Candidate* second = nullptr;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i == best) continue;
        const double t = zoneOf(candidates[i]).TripTime;
        if (t < fastest) {
            fastest = t;
            second = &candidates[i];
        }
    }
    if (second) fill(Zone2, *second);
}

void TZonaData::FindZoneForTripTime(int32_t FaultType, double MeasuredTime, TNZona& Zone) const {
    Zone.Name.clear();
    Zone.Kind = -1;
    Zone.Index = -1;
    const TZonaGeneral* best = nullptr;
    auto consider = [&](const TZonaGeneral& zone, int32_t kind, size_t index) {
        if (!Applies(zone, FaultType)) return;
        // The absolute tolerance rules for short times and the relative one for long times. With
        // 0.1 s and 5 %, a 1 s zone ends at 1.1 s (not 1.05 s), a 4 s zone at 4.2 s (not 4.1 s).
        // There is no lower limit, so a very short time still finds the fastest zone.
        const double limit =
            std::max(zone.TripTime + zone.TTolPlus, zone.TripTime * (1 + zone.TTolRel / 100));
        // Written as a negation so that a NaN time or limit rejects the zone.
        if (!(MeasuredTime <= limit)) return;
        if (best && !(zone.TripTime < best->TripTime)) return;
        best = &zone;
        Zone.Name = zone.Name;
        Zone.Kind = kind;
        Zone.Index = static_cast<int32_t>(index);
    };
    for (size_t i = 0; i < Ellipses.size(); ++i) consider(*Ellipses[i], 0, i);
    for (size_t i = 0; i < PolyLines.size(); ++i) consider(*PolyLines[i], 1, i);
}

bool TZonaData::FindTrajectoryTime(int PixelX, int PixelY, int Height, double& Time) const {
    if (Trajectory.empty()) return false;
    const double x = PixelX, y = PixelY;
    for (size_t i = 0; i + 1 < Trajectory.size(); ++i) {
        const TPointGodZ& a = Trajectory[i];
        const TPointGodZ& b = Trajectory[i + 1];
        // A segment counts only when both ends are valid, its start is not before TimeFrom and its
        // end not after TimeTo; this relies on times rising along the trajectory.
        if (!a.Valid || !b.Valid || !(a.Time >= TimeFrom) || !(b.Time <= TimeTo)) continue;
        const double x1 = RToScreen(a.R), y1 = XToScreen(Height, a.X);
        const double x2 = RToScreen(b.R), y2 = XToScreen(Height, b.X);
        // The bounding box comes first because the slope test below would also accept pixels on
        // the line beyond the segment's ends.
        if (x < std::min(x1, x2) || x > std::max(x1, x2)) continue;
        if (y < std::min(y1, y2) || y > std::max(y1, y2)) continue;
        bool onLine;
        // Vertical and horizontal segments are split off to avoid dividing by zero. Otherwise both
        // fractions of the way must be equal: from (20, 100) to (40, 80), pixel (30, 90) gives 0.5
        // and 0.5 and hits, while (30, 91) gives 0.45 and 0.5 and misses.
        if (x1 == x2)
            onLine = x == x1;
        else if (y1 == y2)
            onLine = y == y1;
        else
            onLine = (y - y1) / (y2 - y1) == (x - x1) / (x2 - x1);
        if (onLine) {
            Time = a.Time;
            return true;
        }
    }
    return false;
}

// ---- mapping ----

TDrawBounds TZonaData::CalcBounds(int32_t FaultType, TDrawPoint Point, double Scale,
                                  double LineAngle) {
    TDrawBounds b;
    if (ShowPoints && FaultType != -1) Widen(b, Point.X, Point.Y);
    if (ShowPoints)
        for (const TZonaPointKZ& p : Points) Widen(b, p.R, p.X);
    auto zone = [&](TZonaGeneral& z) {
        if (!Applies(z, FaultType)) return;
        // The bounds come from the outline, so it is built first; this is why the method is not
        // const.
        z.BuildOutline(Scale, LineAngle);
        TDrawBounds zb;
        z.GetBounds(zb);
        Merge(b, zb);
    };
    for (auto& e : Ellipses) zone(*e);
    for (auto& p : PolyLines) zone(*p);
    if (ShowTrajectory)
        for (const TPointGodZ& p : Trajectory)
            if (InTimeWindow(p, TimeFrom, TimeTo)) Widen(b, p.R, p.X);
    return b;
}

void TZonaData::SetBounds(const TDrawBounds& NewBounds) {
    PrevBounds = Bounds;
    Bounds = NewBounds;
    const double spanR = Bounds.MaxX - Bounds.MinX;
    const double spanX = Bounds.MaxY - Bounds.MinY;
    // For example R 0..10 and X 0..4: the X middle is 2, so X becomes -3..7 and both spans are 10.
    if (spanR > spanX) {
        const double mid = (Bounds.MinY + Bounds.MaxY) / 2;
        Bounds.MinY = mid - spanR / 2;
        Bounds.MaxY = mid + spanR / 2;
    } else if (spanX > spanR) {
        const double mid = (Bounds.MinX + Bounds.MaxX) / 2;
        Bounds.MinX = mid - spanX / 2;
        Bounds.MaxX = mid + spanX / 2;
    }
}

void TZonaData::CalcScale(int Width, int Height) {
    const auto tiny = [](double v) { return std::fabs(v) < 1e-6; };
    if (tiny(Bounds.MinX) && tiny(Bounds.MinY) && tiny(Bounds.MaxX) && tiny(Bounds.MaxY))
        SetBounds({-100, -100, 100, 100});
    const double spanR = Bounds.MaxX - Bounds.MinX;
    const double spanX = Bounds.MaxY - Bounds.MinY;
    // A drawing narrower than its two margins has no room: scale 0, never a negative one.
    ScaleR = spanR > 0 ? std::max(0, Width - 40) / spanR : 0;
    ScaleX = spanX > 0 ? std::max(0, Height - 40) / spanX : 0;
    // A span close to zero can make the division overflow to infinity, which would spoil every
    // pixel computed from it.
    if (!std::isfinite(ScaleR)) ScaleR = 0;
    if (!std::isfinite(ScaleX)) ScaleX = 0;
    // The smaller scale makes the window fit both ways: 440 x 240 pixels over 200 ohm give 2 and 1
    // pixels per ohm, so both become 1. A zero on one axis is not spread to the other.
    if (ScaleR != 0 && ScaleX != 0) ScaleR = ScaleX = std::min(ScaleR, ScaleX);
}

int TZonaData::RToScreen(double R) const {
    return RoundToPixel((R - Bounds.MinX) * ScaleR + 20);
}

// Rows grow downwards, hence the subtraction: with Height 440, MinY -100 and scale 2, X = 0 lands
// on row 220 and X = -100 on row 420.
int TZonaData::XToScreen(int Height, double X) const {
    return RoundToPixel(Height - 20 - (X - Bounds.MinY) * ScaleX);
}

// Inverts RToScreen and XToScreen up to their pixel rounding; margins and window offset must stay
// the same in all three.
void TZonaData::ScreenToRX(int PixelX, int PixelY, int Height, double& R, double& X) const {
    R = ScaleR != 0 ? (PixelX - 20) / ScaleR + Bounds.MinX : 0;
    X = ScaleX != 0 ? (Height - PixelY - 20) / ScaleX + Bounds.MinY : 0;
}

// A distance, not a position, so neither margin nor window offset enters.
double TZonaData::PixelsToR(double Pixels) const {
    return ScaleR != 0 ? Pixels / ScaleR : 0;
}

double TZonaData::PixelsToX(double Pixels) const {
    return ScaleX != 0 ? Pixels / ScaleX : 0;
}
