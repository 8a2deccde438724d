/*
 * Computes the operating time of a relay for a current, the current for a time, the tolerance band
 * around a time and the points of a curve to draw, for several families of time-current
 * characteristic. Inside the formulas a failure travels as NaN; at the outer methods it becomes -1
 * for a time or the pick-up current for a current. The base class builds the band by calling the
 * derived CalcTimeForCurrent. Write and Read mirror each other field by field, base part first, so
 * their orders must change together. CreateHITCurve makes an object by kind, and CopyHITCurve
 * fills such an object through Assign.
 */
#include "testsys/modules/relays/CharacteristicKinds.h"

#include <cmath>
#include <functional>
#include <limits>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/NumericUtils.h"
#include "testsys/testwin/DataGraph.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Stands in for a time when the relay does not operate. CalcTimeBand compares with it exactly, so
// it must be passed on without arithmetic.
constexpr double kNoOperation = -1;
constexpr double kUnitCurveTime = 1000;  // [s] where the unit curves start
constexpr double kUnitCurveEnd = 20;     // multiples

/// A value that failed (not finite) becomes NaN, so that one test at the end of a formula
/// catches a failure anywhere inside it.
double Fin(double x) {
    return std::isfinite(x) ? x : kNaN;
}

/// base^exponent as a real power: x^0 = 1, 0^p = 0 for p > 0, a negative base only with an
/// integer exponent; NaN where the power fails or overflows.
double RealPower(double base, double exponent) {
    // NaN is tested first because std::pow gives 1 for a NaN base with exponent 0. The exponent
    // test precedes the base test so that 0^0 gives 1.
    if (std::isnan(base) || std::isnan(exponent)) return kNaN;
    if (exponent == 0) return 1;
    if (base == 0) return exponent > 0 ? 0 : kNaN;
    if (base < 0 && std::trunc(exponent) != exponent) return kNaN;
    return Fin(std::pow(base, exponent));
}

/// The multiple of the pick-up current, or NaN when the pick-up current is 0 or not finite.
double Multiple(double i, double iSet, double scale) {
    const double pickup = Fin(iSet * scale);
    // A zero pick-up current makes the quotient infinite or NaN, and Fin turns both into NaN.
    return Fin(i / pickup);
}

/// The current m * iSet * scale for a multiple; the pick-up current when m failed.
double CurrentOfMultiple(double m, double iSet, double scale) {
    const double current = Fin(m * iSet * scale);
    return std::isnan(current) ? scale * iSet : current;
}

// The last step of the time methods: the NaN used inside the formulas becomes the -1 that callers
// test for.
double TimeOrNoOperation(double t) {
    return std::isnan(t) ? kNoOperation : t;
}

/// Appends (M, time(M)) for M = start, start + step, ... while M <= 20; points whose time
/// failed are skipped. A range of more than kMaxHITGraphSteps steps takes a longer step.
void AppendUnitCurve(TDataGraph& series, double start, const std::function<double(double)>& time) {
    // Written as a negation so that a NaN start is rejected along with a start at or beyond 20.
    if (!(start < kUnitCurveEnd)) return;
    double step = kHITGraphStep;
    if ((kUnitCurveEnd - start) / step > kMaxHITGraphSteps)
        step = (kUnitCurveEnd - start) / kMaxHITGraphSteps;
    for (double m = start; m <= kUnitCurveEnd; m += step) {
        const double t = time(m);
        if (!std::isnan(t)) {
            TPreviewPoint p;
            p.X = m;
            p.Y = t;
            series.Points.push_back(p);
        }
        // When the step is too small to change m in double precision, the loop would not end
        // without this exit.
        if (m + step == m) break;
    }
}

// The order of the list is the order in the file, so each call has to match the reads of its
// counterpart.
void WriteDoubles(ByteWriter& w, std::initializer_list<double> values) {
    for (double v : values) w.F64(v);
}

}  // namespace

// ---- tolerance record ----------------------------------------------------------------------

void WriteToleranceIT(ByteWriter& w, const TToleranceIT& tol) {
    w.Bool(tol.ShowBand);
    // Seven zero bytes follow the flag, and ReadToleranceIT skips the same number.
    w.Zeros(7);
    WriteDoubles(
        w, {tol.CurrentPercent, tol.CurrentAbs, tol.TimePercent, tol.TimeAbs, tol.Reserved[0],
            tol.Reserved[1], tol.Reserved[2], tol.TimeThreshold, tol.TimePercent2, tol.TimeAbs2});
}

TToleranceIT ReadToleranceIT(ByteReader& r) {
    // The whole record is asked for before its first field is taken.
    r.Need(kToleranceITSize);
    TToleranceIT tol;
    tol.ShowBand = r.Bool();
    r.Skip(7);
    tol.CurrentPercent = r.F64();
    tol.CurrentAbs = r.F64();
    tol.TimePercent = r.F64();
    tol.TimeAbs = r.F64();
    // These values take no part in CalcTolerance; they are kept so that a record read and written
    // again retains them.
    for (double& v : tol.Reserved) v = r.F64();
    tol.TimeThreshold = r.F64();
    tol.TimePercent2 = r.F64();
    tol.TimeAbs2 = r.F64();
    return tol;
}

// ---- base -----------------------------------------------------------------------------------

void TDataParentHIT::Assign(const TDataParentHIT& source) {
    // Overrides call this first and then copy their own constants if the source has a matching
    // type. A source of another family therefore passes on its name alone.
    Name = source.Name;
}

void TDataParentHIT::Write(ByteWriter& w) const {
    WriteFileString(w, Name);
}

void TDataParentHIT::Read(ByteReader& r) {
    Name = ReadFileString(r);
}

// The fallback for a curve without an inverse of its own: the pick-up current, whatever the time.
double TDataParentHIT::CalcCurrentForTime(double scale, double iSet, double, double) const {
    return scale * iSet;
}

// Each tolerance is the larger of a relative and an absolute part. With i = 200, 5 percent and an
// absolute 4, relI is 10 and di becomes 10; at i = 50 it would be 2.5, so di stays at 4.
void TDataParentHIT::CalcTolerance(const TToleranceIT& tol, double& di, double i, double t,
                                   double& dt) const {
    const double relI = i * tol.CurrentPercent / 100;
    di = relI > tol.CurrentAbs ? relI : tol.CurrentAbs;
    // A threshold of 0 switches the second pair of time tolerances off. A time exactly at the
    // threshold still uses the first pair.
    const bool second = tol.TimeThreshold != 0 && t > tol.TimeThreshold;
    const double percent = second ? tol.TimePercent2 : tol.TimePercent;
    const double abs = second ? tol.TimeAbs2 : tol.TimeAbs;
    const double relT = t * percent / 100;
    dt = relT > abs ? relT : abs;
}

// The band combines both tolerances. On a curve that falls with current, the lower current i - di
// gives the longest time and i + di the shortest. With i = 100 and di = 5, the curve is read at 95
// for tMax and at 105 for tMin.
void TDataParentHIT::CalcTimeBand(const TToleranceIT& tol, double& tMin, double i, double t, double,
                                  double, double iSet, double scale, double tSet, double tLimit,
                                  double& tMax) const {
    double di = 0, dt = 0;
    CalcTolerance(tol, di, i, t, dt);
    const double tA = CalcTimeForCurrent(i - di, iSet, scale, tSet, tLimit);
    const double tB = CalcTimeForCurrent(i + di, iSet, scale, tSet, tLimit);
    double unused = 0;
    if (tA != kNoOperation) {
        // The time tolerance is taken anew at each edge, since its relative part and the threshold
        // depend on that edge's own time. The current tolerance from this call is discarded.
        CalcTolerance(tol, unused, i - di, tA, dt);
        tMax = tA + dt;
    } else {
        // The lower edge of the current lies where the curve gives no time, so there is no upper
        // limit, and -1 reports that without dt added.
        tMax = kNoOperation;
    }
    if (tB != kNoOperation) {
        CalcTolerance(tol, unused, i + di, tB, dt);
        tMin = tB - dt;
        // A tolerance larger than the time itself would give a negative limit.
        if (tMin < 0) tMin = 0;
    } else {
        tMin = kNoOperation;
    }
}

// ---- general inverse and its presets ----------------------------------------------------------

void TDataHIT::Assign(const TDataParentHIT& source) {
    TDataParentHIT::Assign(source);
    // Objects derived from TDataHIT match as well, so constants can be copied between the general
    // curve and its presets.
    if (const auto* s = dynamic_cast<const TDataHIT*>(&source)) {
        A = s->A;
        B = s->B;
        P = s->P;
        Q = s->Q;
        K1 = s->K1;
        K2 = s->K2;
    }
}

void TDataHIT::Write(ByteWriter& w) const {
    TDataParentHIT::Write(w);
    WriteDoubles(w, {A, B, P, Q, K1, K2});
}

void TDataHIT::Read(ByteReader& r) {
    TDataParentHIT::Read(r);
    // Six doubles of eight bytes, in the order Write puts them.
    r.Need(6 * 8);
    A = r.F64();
    B = r.F64();
    P = r.F64();
    Q = r.F64();
    K1 = r.F64();
    K2 = r.F64();
}

// t = (A k + K1) / (m^P - Q) + B k + K2. With A = 13.5, P = 1, Q = 1, the rest 0 and k = 1, a
// multiple of 4 gives 13.5 / 3 = 4.5 s. Where m^P equals Q the division fails and the result is
// NaN.
double TDataHIT::FormulaTime(double m, double k) const {
    const double denominator = Fin(RealPower(m, P) - Q);
    const double quotient = Fin(Fin(A * k + K1) / denominator);
    return Fin(quotient + B * k + K2);
}

// FormulaTime solved for the multiple: 4.5 s with the same constants gives 13.5 / 4.5 + 1 = 4. It
// fails with NaN for P = 0 or when t equals B k + K2.
double TDataHIT::FormulaMultiple(double k, double t) const {
    const double quotient = Fin(Fin(A * k + K1) / Fin(t - B * k - K2));
    return RealPower(Fin(quotient + Q), Fin(1 / P));
}

void TDataHIT::BuildGraph(TDataGraph& series) const {
    series.ClearPoints();
    // With scale and pick-up current both 1, the current returned is the multiple itself. Starting
    // where the time is 1000 s avoids the steep rise towards infinity: A = 13.5 with P = Q = 1
    // starts at 1.0135. If the inverse fails, the start is 1.
    const double start = CalcCurrentForTime(1, 1, 1, kUnitCurveTime);
    AppendUnitCurve(series, start, [this](double m) { return FormulaTime(m, 1); });
}

double TDataHIT::CalcCurrentForTime(double scale, double iSet, double tSet, double t) const {
    return CurrentOfMultiple(FormulaMultiple(tSet, t), iSet, scale);
}

double TDataHIT::CalcTimeForCurrent(double i, double iSet, double scale, double tSet,
                                    double) const {
    // A current equal to the pick-up value counts as no operation, so the formula is used strictly
    // above it.
    if (iSet * scale >= i) return kNoOperation;
    const double m = Multiple(i, iSet, scale);
    return TimeOrNoOperation(std::isnan(m) ? kNaN : FormulaTime(m, tSet));
}

// The result refers to static data and stays valid for the whole run. A kind without a row gets a
// default-constructed preset, not an error.
const THITPreset& HITPreset(THITKind kind) {
    struct Row {
        THITKind kind;
        THITPreset constants;
    };
    // clang-format off
    static const Row kPresets[] = {
        //                 A     B  P     Q    K1   K2 n
        {hkNormalInverse, {0.14, 0, 0.02, 1,   0,   0, 1}},
        {hkVeryInverse,   {13.5, 0, 1,    1,   0,   0, 1}},
        {hkExtraInverse,  {80,   0, 2,    1,   0,   0, 1}},
        {hkMRZS1,         {0.14, 0, 1,    1,   0,   0, 0.02}},
        {hkMRZS2,         {13.5, 0, 1,    1,   0,   0, 1}},
        {hkMRZS05M,       {3,    1, 2,    0.5, 1.5, 0, 1}},
    };
    // clang-format on
    static const THITPreset kNone{};
    for (const Row& r : kPresets)
        if (r.kind == kind) return r.constants;
    return kNone;
}

// Leaves out N, which this class does not hold; TDataHMRZS1 adds it in its own version.
void TDataHIT::TakePreset(const THITPreset& p) {
    A = p.A;
    B = p.B;
    P = p.P;
    Q = p.Q;
    K1 = p.K1;
    K2 = p.K2;
}

// ---- MRZS (I), (II) and RT-80 ------------------------------------------------------------------

TDataHMRZS1::TDataHMRZS1(std::string name) : TDataHIT(std::move(name)) {
    // This class's own TakePreset runs here, so N is set together with the six inherited
    // constants.
    TakePreset(HITPreset(hkMRZS1));
}

void TDataHMRZS1::TakePreset(const THITPreset& p) {
    TDataHIT::TakePreset(p);
    N = p.N;
}

void TDataHMRZS1::Assign(const TDataParentHIT& source) {
    TDataHIT::Assign(source);
    if (const auto* s = dynamic_cast<const TDataHMRZS1*>(&source)) N = s->N;
}

void TDataHMRZS1::Write(ByteWriter& w) const {
    TDataHIT::Write(w);
    // N follows the six inherited constants in the file, and Read expects it there.
    w.F64(N);
}

void TDataHMRZS1::Read(ByteReader& r) {
    TDataHIT::Read(r);
    N = r.F64();
}

// The general time divided by N. With the preset, m = 2 and k = 1 give 0.14 / 1 / 0.02 = 7 s. N =
// 0 makes the result NaN.
double TDataHMRZS1::FormulaTime(double m, double k) const {
    return Fin(TDataHIT::FormulaTime(m, k) / N);
}

// Inverts FormulaTime for P = Q = 1 and B, K1, K2 = 0, as in the preset; those constants are not
// read here. For 7 s it gives 0.14 / (0.02 * 7) + 1 = 2.
double TDataHMRZS1::FormulaMultiple(double k, double t) const {
    return Fin(Fin(A * k) / Fin(N * t) + 1);
}

// ---- I2t ----------------------------------------------------------------------------------------

void TDataHI2T::Assign(const TDataParentHIT& source) {
    TDataParentHIT::Assign(source);
    if (const auto* s = dynamic_cast<const TDataHI2T*>(&source)) {
        A = s->A;
        P = s->P;
        Q = s->Q;
    }
}

void TDataHI2T::Write(ByteWriter& w) const {
    TDataParentHIT::Write(w);
    WriteDoubles(w, {A, P, Q});
}

void TDataHI2T::Read(ByteReader& r) {
    TDataParentHIT::Read(r);
    r.Need(3 * 8);
    A = r.F64();
    P = r.F64();
    Q = r.F64();
}

namespace {

/// t = A k ln(M^P / (M^P - Q)); NaN on a failure.
double I2TTime(const TDataHI2T& c, double m, double k) {
    const double mp = RealPower(m, c.P);
    const double ratio = Fin(mp / Fin(mp - c.Q));
    // A ratio of 0 or less has no usable logarithm; it turns negative when M^P lies between 0 and
    // a positive Q. The negated test also catches NaN. With A = k = Q = 1 and P = 2, m = 2 gives
    // ln(4 / 3), about 0.288 s.
    if (!(ratio > 0)) return kNaN;
    return Fin(c.A * k * Fin(std::log(ratio)));
}

}  // namespace

void TDataHI2T::BuildGraph(TDataGraph& series) const {
    series.ClearPoints();
    // If the exponential overflows at 1000 s, as it does for A = 1, the start falls back to 1.
    // Points that have no time there are skipped by AppendUnitCurve.
    const double start = CalcCurrentForTime(1, 1, 1, kUnitCurveTime);
    AppendUnitCurve(series, start, [this](double m) { return I2TTime(*this, m, 1); });
}

double TDataHI2T::CalcCurrentForTime(double scale, double iSet, double tSet, double t) const {
    // With e = exp(t / (A tSet)), the time formula turns into M^P = Q e / (e - 1). For ln(4 / 3)
    // and the constants above, e is 4 / 3, M^P is 4 and M is 2. At t = 0 the divisor e - 1 is 0,
    // so the pick-up current is returned.
    const double e = Fin(std::exp(Fin(t / Fin(A * tSet))));
    const double m = RealPower(Fin(Q * e / Fin(e - 1)), Fin(1 / P));
    return CurrentOfMultiple(m, iSet, scale);
}

double TDataHI2T::CalcTimeForCurrent(double i, double iSet, double scale, double tSet,
                                     double) const {
    if (iSet * scale >= i) return kNoOperation;
    const double m = Multiple(i, iSet, scale);
    return TimeOrNoOperation(std::isnan(m) ? kNaN : I2TTime(*this, m, tSet));
}

// ---- MRZS (III) -----------------------------------------------------------------------------

void TDataHMRZS3::Assign(const TDataParentHIT& source) {
    TDataParentHIT::Assign(source);
    if (const auto* s = dynamic_cast<const TDataHMRZS3*>(&source)) Slope = s->Slope;
}

void TDataHMRZS3::Write(ByteWriter& w) const {
    TDataParentHIT::Write(w);
    w.F64(Slope);
}

void TDataHMRZS3::Read(ByteReader& r) {
    TDataParentHIT::Read(r);
    Slope = r.F64();
}

namespace {

// A straight line: tSet at the pick-up current, less Slope for each further multiple, and held at
// 0 once it would go negative. With tSet = 1 and slope = 0.25, m = 3 gives 0.5 and m = 5 or more
// gives 0.
double MRZS3Time(double slope, double m, double tSet) {
    const double t = Fin(tSet - Fin((m - 1) * slope));
    return t < 0 ? 0 : t;
}

}  // namespace

void TDataHMRZS3::BuildGraph(TDataGraph& series) const {
    series.ClearPoints();
    // The line has a finite time at multiple 1, so it can start there without looking for the 1000
    // s point.
    AppendUnitCurve(series, 1, [this](double m) { return MRZS3Time(Slope, m, 1); });
}

double TDataHMRZS3::CalcCurrentForTime(double scale, double iSet, double tSet, double t) const {
    // No point of the falling line is slower than tSet, so a longer time is treated as tSet and
    // yields the pick-up current. With tSet = 1, Slope = 0.25 and t = 0.5, the multiple is 0.5 /
    // 0.25 + 1 = 3.
    const double shortest = t < tSet ? t : tSet;
    const double m = Fin(Fin(Fin(tSet - shortest) / Slope) + 1);
    return CurrentOfMultiple(m, iSet, scale);
}

double TDataHMRZS3::CalcTimeForCurrent(double i, double iSet, double scale, double tSet,
                                       double) const {
    if (iSet * scale >= i) return kNoOperation;
    const double m = Multiple(i, iSet, scale);
    return TimeOrNoOperation(std::isnan(m) ? kNaN : MRZS3Time(Slope, m, tSet));
}

// ---- definite time --------------------------------------------------------------------------

void TDataHDeftime::BuildGraph(TDataGraph& series) const {
    // The series is left empty: this kind supplies no points to draw.
    series.ClearPoints();
}

// The time does not depend on the current, so the current tolerance is ignored and the band is t
// plus and minus dt, cut off at 0.
void TDataHDeftime::CalcTimeBand(const TToleranceIT& tol, double& tMin, double i, double t, double,
                                 double, double, double, double, double, double& tMax) const {
    double di = 0, dt = 0;
    CalcTolerance(tol, di, i, t, dt);
    tMax = t + dt;
    tMin = t - dt < 0 ? 0 : t - dt;
}

// Makes no pick-up test, unlike the other kinds, so a caller that needs one must compare the
// current itself.
double TDataHDeftime::CalcTimeForCurrent(double, double, double, double tSet, double) const {
    return tSet;
}

// ---- table ------------------------------------------------------------------------------------

void TDataHTable::Assign(const TDataParentHIT& source) {
    TDataParentHIT::Assign(source);
    if (const auto* s = dynamic_cast<const TDataHTable*>(&source)) Points = s->Points;
}

void TDataHTable::Write(ByteWriter& w) const {
    TDataParentHIT::Write(w);
    w.I32(static_cast<int32_t>(Points.size()));
    for (const TPointIT& p : Points) WriteDoubles(w, {p.Multiple, p.Time});
}

void TDataHTable::Read(ByteReader& r) {
    TDataParentHIT::Read(r);
    // One point takes 16 bytes, two doubles.
    const int32_t count = r.Count(16);
    // The points read are added after those already held, so a caller who wants just the stored
    // table starts with an empty one.
    Points.reserve(Points.size() + static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        TPointIT p;
        p.Multiple = r.F64();
        p.Time = r.F64();
        Points.push_back(p);
    }
}

void TDataHTable::BuildGraph(TDataGraph& series) const {
    series.ClearPoints();
    for (const TPointIT& p : Points) {
        TPreviewPoint point;
        point.X = p.Multiple;
        point.Y = p.Time;
        series.Points.push_back(point);
    }
}

double TDataHTable::CalcCurrentForTime(double scale, double iSet, double, double t) const {
    // The first point alone is looked at. An empty table, a longer time or NaN gives the pick-up
    // current.
    if (Points.empty() || !(t <= Points.front().Time)) return scale * iSet;
    return CurrentOfMultiple(Points.front().Multiple, iSet, scale);
}

double TDataHTable::CalcTimeForCurrent(double i, double iSet, double scale, double, double) const {
    if (iSet * scale >= i) return kNoOperation;
    // Finds the first pair of neighbours that encloses the current, which needs points in
    // ascending order of multiple; SortPoints provides it. With iSet = 5 and scale = 1, multiples
    // 2 and 4 span 10 to 20, so i = 15 falls between them. Writing k + 1 < size keeps the unsigned
    // arithmetic from wrapping on an empty table.
    for (size_t k = 0; k + 1 < Points.size(); ++k) {
        const double x1 = Points[k].Multiple * iSet * scale;
        const double x2 = Points[k + 1].Multiple * iSet * scale;
        if (x1 <= i && i <= x2)
            return TimeOrNoOperation(
                Fin(InterpolateY(x1, Points[k].Time, x2, Points[k + 1].Time, i)));
    }
    // Currents outside the table's range are not extrapolated, and a table of fewer than two
    // points has no range.
    return kNoOperation;
}

// An insertion sort by multiple. The strict comparison leaves points with equal multiples in their
// former order.
void TDataHTable::SortPoints() {
    for (size_t k = 1; k < Points.size(); ++k) {
        // Copied by value because the shifting below overwrites this slot.
        const TPointIT p = Points[k];
        size_t j = k;
        for (; j > 0 && Points[j - 1].Multiple > p.Multiple; --j) Points[j] = Points[j - 1];
        Points[j] = p;
    }
}

// Checks that times do not rise from one point to the next; equal times pass, and so does a table
// with no point or one. Multiples are not examined, so the answer describes a curve over current
// only after SortPoints.
bool TDataHTable::IsMonotonic() const {
    for (size_t k = 1; k < Points.size(); ++k)
        if (Points[k].Time > Points[k - 1].Time) return false;
    return true;
}

// ---- factory --------------------------------------------------------------------------------

std::unique_ptr<TDataParentHIT> CreateHITCurve(THITKind kind, std::string name) {
    switch (kind) {
        case hkIT:
            return std::make_unique<TDataHIT>(std::move(name));
        case hkI2T:
            return std::make_unique<TDataHI2T>(std::move(name));
        case hkTable:
            return std::make_unique<TDataHTable>(std::move(name));
        case hkDefTime:
            return std::make_unique<TDataHDeftime>(std::move(name));
        case hkNormalInverse:
            return std::make_unique<TDataHInverse>(std::move(name));
        case hkVeryInverse:
            return std::make_unique<TDataHVeryInverse>(std::move(name));
        case hkExtraInverse:
            return std::make_unique<TDataHExtraInverse>(std::move(name));
        case hkMRZS1:
            return std::make_unique<TDataHMRZS1>(std::move(name));
        case hkMRZS2:
            return std::make_unique<TDataHMRZS2>(std::move(name));
        case hkMRZS3:
            return std::make_unique<TDataHMRZS3>(std::move(name));
        case hkMRZS05M:
            return std::make_unique<TDataHMRZS05M>(std::move(name));
        default:
            // A kind without a class gives null, which callers have to test for, as CopyHITCurve
            // does.
            return nullptr;
    }
}

std::unique_ptr<TDataParentHIT> CopyHITCurve(const TDataParentHIT& source) {
    // The copy is made from the source's own kind, so that Assign finds a matching type and takes
    // over the constants as well as the name.
    auto copy = CreateHITCurve(source.GetKind());
    if (copy) copy->Assign(source);
    return copy;
}
