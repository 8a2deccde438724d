/*
 * Cuts a stored characteristic to the part between two levels of differential current, shifts
 * copies of it by the tolerances to form a band, and judges test points against the result.
 * BuildDiffCurves comes first, and the caller hands its curves to the later steps.
 * CalcPointAttributes stores the expected time and the band flag in a point; EvaluatePoint
 * combines them with the measured time into a verdict, so it needs attributes calculated from the
 * same curves.
 */
#include "testsys/modules/relays/DifferentialCurves.h"

#include <cmath>

#include "graphlib/core/NumericUtils.h"

namespace {

constexpr int32_t kLineCode = 0;
constexpr int32_t kRayCode = 12;

struct TXY {
    double x = 0, y = 0;
};

// A stored pair holds y first, so its members are swapped here. i must be a valid index.
TXY At(const TLibDiffHaracter& c, int i) {
    const TDiffPair& p = c.Points[static_cast<size_t>(i)];
    return {p.Second, p.First};
}

TPreviewPoint Point(double x, double y) {
    TPreviewPoint p;
    p.X = x;
    p.Y = y;
    p.Code = kLineCode;
    return p;
}

/// The segment whose start lies where the curve leaves the level `low`; -1 none.
int StartSegment(const TLibDiffHaracter& c, double low, double high) {
    const int n = static_cast<int>(c.Points.size());
    for (int i = 0; i + 1 < n; ++i) {
        const double y0 = At(c, i).y, y1 = At(c, i + 1).y;
        if (y0 != y1) {
            // A sloped segment is taken when it rises through low, when it starts above low
            // already, or when it is the last one. In the latter two cases low may lie outside the
            // segment, and the caller extends its line to that level.
            if ((y0 <= low && low <= y1) || y0 > low || i == n - 2) return i;
        } else {
            // A flat segment counts only strictly between the levels. One at or below low is
            // passed over; one at or above high ends the search without a result.
            if (low < y0 && y0 < high) return i;
            if (y0 >= high) return -1;
        }
    }
    return -1;
}

/// The segment (by its end point) where the curve reaches the level `high`; -1 none.
int EndSegment(const TLibDiffHaracter& c, double low, double high) {
    const int n = static_cast<int>(c.Points.size());
    for (int i = n - 1; i >= 1; --i) {
        const double y = At(c, i).y, yp = At(c, i - 1).y;
        if (y != yp) {
            // Mirrors StartSegment from the far end: the segment rises through high, ends below
            // it, or is the first one, and its line is extended where high lies outside it.
            if ((yp <= high && high <= y) || y < high || i == 1) return i;
        } else {
            if (low < y && y < high) return i;
            if (y <= low) return -1;
        }
    }
    return -1;
}

/// The tolerance curve of `curve`: each point moved by dx(x) and dy(y), signs given.
TPointsGraph Shifted(const TPointsGraph& curve, const TDiffTolerancePair& xPair,
                     const TDiffTolerancePair& yPair, double xSign, double ySign) {
    TPointsGraph out;
    out.reserve(curve.size());
    for (const TPreviewPoint& p : curve) {
        TPreviewPoint q = p;
        // Both shifts are measured on the unshifted point. Since q starts as a copy, the last
        // point of the band keeps its ray code.
        q.X = p.X + xSign * CalcTolerance(xPair, p.X);
        q.Y = p.Y + ySign * CalcTolerance(yPair, p.Y);
        out.push_back(q);
    }
    return out;
}

void ClipLowAtZero(TPointsGraph& s) {
    while (s.size() >= 2) {
        // Leading points go as long as their successor is negative too, which leaves the pair that
        // crosses zero for the interpolation.
        if (s[0].Y < 0 && s[1].Y < 0) {
            s.erase(s.begin());
        } else if (s[0].Y >= 0) {
            break;
        } else {
            // From (0.1, -0.05) to (2.1, 0.15) the edge crosses zero at x = 0.6, which becomes its
            // first point. Left of it GetCurveValue gives -1, so there the lower edge excludes no
            // IDiff from 0 up.
            s[0].X = InterpolateX(s[0].X, s[0].Y, s[1].X, s[1].Y, 0);
            s[0].Y = 0;
            break;
        }
    }
    // Dropping points ends at a single one only if all were negative. It moves to the origin, and
    // its ray then runs along y = 0.
    if (s.size() == 1) {
        s[0].X = 0;
        if (s[0].Y < 0) s[0].Y = 0;
    }
    // The shift to the right has moved a positive start off the axis; it is pulled back so that
    // the edge covers x from 0.
    if (!s.empty() && s[0].X > 0 && s[0].Y > 0) s[0].X = 0;
}

void ClipHighAtZero(TPointsGraph& s) {
    while (s.size() >= 2) {
        if (s[0].X < 0 && s[1].X < 0) {
            s.erase(s.begin());
        } else if (s[0].X == 0) {
            break;
        } else {
            // The shift to the left puts the start at a negative x. From (-0.5, 0.4) to (1.5, 0.8)
            // the edge enters at (0, 0.5).
            s[0].Y = InterpolateY(s[0].X, s[0].Y, s[1].X, s[1].Y, 0);
            s[0].X = 0;
            break;
        }
    }
    if (!s.empty() && s[0].X != 0) s[0].X = 0;
}

}  // namespace

TPointsGraph BuildCharacteristicCurve(const TLibDiffHaracter& c, double low, double high) {
    TPointsGraph curve;
    if (c.Points.size() < 2) return curve;
    const int s = StartSegment(c, low, high);
    const int e = EndSegment(c, low, high);
    // e numbers an end point, so e = s + 1 is one segment, the least that can be drawn.
    if (s < 0 || e < 0 || e - s + 1 < 2) return curve;

    TXY start;
    {
        const TXY p0 = At(c, s), p1 = At(c, s + 1);
        if (p0.y == p1.y) {
            start = {0, p0.y};
        } else {
            // With the points (2, 0.2) and (4, 1.0), low = 0.3 gives x = 2 + 0.1 * 2 / 0.8 = 2.25.
            // In the same way high = 0.8 ends the curve at x = 3.5.
            start = {p0.x + (low - p0.y) * (p1.x - p0.x) / (p1.y - p0.y), low};
            // An extended line can meet low left of the axis: (0, 0.5) to (2, 1.5) reaches 0.3 at
            // x = -0.4. The curve then starts at x = 0 with the line's own y, here 0.5.
            if (start.x < 0) start = {0, InterpolateY(p0.x, p0.y, p1.x, p1.y, 0)};
        }
    }
    const TXY pe = At(c, e), pp = At(c, e - 1);
    const bool horizontalEnd = pe.y == pp.y;
    const TXY end =
        horizontalEnd ? pe : TXY{pe.x + (high - pe.y) * (pe.x - pp.x) / (pe.y - pp.y), high};

    for (int j = s; j <= e; ++j) {
        if (j == s) {
            if (start.x > 0) curve.push_back(Point(0, start.y));
            curve.push_back(Point(start.x, start.y));
        } else if (j == e) {
            curve.push_back(Point(end.x, end.y));
            // The end point is doubled so that the copy can take the ray code while the sloped
            // segment still ends in an ordinary line point.
            if (!horizontalEnd) curve.push_back(Point(end.x, end.y));
        } else {
            const TXY p = At(c, j);
            curve.push_back(Point(p.x, p.y));
        }
    }
    curve.back().Code = kRayCode;
    curve.back().Angle = 0;
    return curve;
}

TDiffCurves BuildDiffCurves(const TObjDifferential& o) {
    TDiffCurves out;
    if (const TLibDiffHaracter* c = o.ActiveCharacteristic())
        out.Curve = BuildCharacteristicCurve(*c, o.IdiffMin, o.IdiffMax);
    if (!o.Tolerance.VisibleTol || out.Curve.size() < 2) return out;
    // Only the harmonic test has a tolerance of its own for x; otherwise the differential
    // current's tolerance serves both axes.
    const TDiffTolerancePair xPair =
        o.TestKind == dtHarmonic ? o.Bias.IHarm() : o.Tolerance.IDiff();
    const TDiffTolerancePair yPair = o.Tolerance.IDiff();
    out.TolLow = Shifted(out.Curve, xPair, yPair, +1, -1);
    ClipLowAtZero(out.TolLow);
    out.TolHigh = Shifted(out.Curve, xPair, yPair, -1, +1);
    ClipHighAtZero(out.TolHigh);
    return out;
}

double GetCurveValue(const TPointsGraph& curve, double x) {
    if (curve.empty()) return -1;
    if (x > curve.back().X) return curve.back().Y;
    for (size_t i = 0; i + 1 < curve.size(); ++i) {
        const TPreviewPoint& a = curve[i];
        const TPreviewPoint& b = curve[i + 1];
        // The first segment that holds x wins, so the doubled end point is not reached as a
        // segment of zero width.
        if (a.X <= x && x <= b.X) return InterpolateY(a.X, a.Y, b.X, b.Y, x);
    }
    return -1;
}

double CalcExpectedTime(const TObjDifferential& o, const TPointsGraph& curve, double ibias,
                        double idiff) {
    if (curve.empty()) return -1;
    const double endLevel = curve.back().Y;
    if (ibias > curve.back().X) return idiff >= endLevel ? o.TdiffMax : -1;
    for (size_t i = 0; i + 1 < curve.size(); ++i) {
        const TPreviewPoint& a = curve[i];
        const TPreviewPoint& b = curve[i + 1];
        if (a.X <= ibias && ibias <= b.X) {
            // A point exactly on the curve counts as operating. If the curve is at 0.6 here and
            // ends at 0.8, an idiff of 0.5 gives -1, 0.7 gives TdiffMin and 0.8 gives TdiffMax.
            if (idiff < InterpolateY(a.X, a.Y, b.X, b.Y, ibias)) return -1;
            return idiff >= endLevel ? o.TdiffMax : o.TdiffMin;
        }
    }
    return -1;
}

void CalcPointAttributes(const TObjDifferential& o, const TDiffCurves& curves, TPointTestDiff& p) {
    p.I1 = o.CalcI1(p.IDiff, p.IBias);
    p.I2 = o.CalcI2(p.IDiff, p.IBias);
    // A negative arm 2 flows in phase with arm 1: its size decides as well.
    const double limit = o.MaxArmCurrent();
    p.WithinImax = std::fabs(p.I1) <= limit && std::fabs(p.I2) <= limit;
    p.TUst = CalcExpectedTime(o, curves.Curve, p.IBias, p.IDiff);
    // While the band is hidden both lookups return -1, so InBand is false for an IDiff from 0 up
    // and the operate curve alone decides.
    p.InBand = p.IDiff >= GetCurveValue(curves.TolLow, p.IBias) &&
               p.IDiff <= GetCurveValue(curves.TolHigh, p.IBias);
}

void EvaluatePoint(const TObjDifferential& o, const TDiffCurves& curves, TPointTestDiff& p) {
    if (curves.Curve.empty()) {
        // Without an operate curve nothing is expected of the relay, and nothing can be judged.
        p.Result = ptUndetermined;
        return;
    }
    const bool tripped = p.TimeTrip > 0;
    const bool expected = p.TUst != -1;
    const auto verdict = [](bool pass) { return pass ? ptPass : ptFail; };
    if (!tripped) {
        p.Result = verdict(p.InBand || !expected);
        return;
    }
    if (o.TestKind == dtHarmonic) {
        // The harmonic test judges only whether the relay may trip here, not how fast.
        p.Result = verdict(p.InBand || expected);
        return;
    }
    if (!p.InBand && !expected) {
        p.Result = ptFail;
        return;
    }
    // The stage whose time the trip must keep: the high-set stage at or above the band's end
    // level (the curve's own end level while the band is not shown), the biased stage below it.
    const double end = curves.TolHigh.empty() ? curves.Curve.back().Y : curves.TolHigh.back().Y;
    // The tolerance is taken at the measured time, not at the set time.
    const double tol = CalcTolerance(o.Tolerance.TDiff(), p.TimeTrip);
    p.Result = ptFail;
    // Only a late trip fails; there is no lower limit. Exactly at the end level both checks apply,
    // and keeping either stage's time is enough.
    if (p.IDiff >= end && p.TimeTrip <= o.TdiffMax + tol) p.Result = ptPass;
    if (p.IDiff <= end && p.TimeTrip <= o.TdiffMin + tol) p.Result = ptPass;
}
