/*
 * Computes the operate time, the start current and the graph of a characteristic joined from
 * several stages, and stores it in binary form. A stage acts from the current where its own curve
 * reaches the time limit to the current where the next usable stage's curve does, so the list
 * order shapes the result. One walk over these ranges serves both the graph and the time for a
 * single current; the caller supplies what to do with a range. Settings and currents pass through
 * a common unit pair, which lets the same walk work in amperes and in multiples of the first
 * stage's setting.
 */
#include "testsys/modules/relays/CompositeCharacteristic.h"

#include <atomic>
#include <cmath>
#include <functional>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "platform/ReadErrorReason.h"
#include "testsys/testwin/DataGraph.h"

namespace {

constexpr double kGraphEnd = 20;         // multiples of the first stage's setting, at least
constexpr double kMaxTimeSearch = 1000;  // [s] time limit of the longest-time search

// A stage may lack a curve; the calculations below call through Curve after this test without
// testing again.
bool Usable(const TDataOneHIT& s) {
    return s.Active && s.Curve != nullptr;
}

/// The first usable stage at or after index k, or nullptr.
const TDataOneHIT* NextUsable(const TDataComplexHIT& c, size_t k) {
    for (; k < c.Stages.size(); ++k)
        if (Usable(*c.Stages[k])) return c.Stages[k].get();
    return nullptr;
}

/// The unit system of a call: stage settings are divided by Base, currents multiplied by Scale.
struct TUnits {
    double Base = 1;
    double Scale = 1;
};

// With absolute set, settings stay multiples of iNom and currents are in amperes; otherwise
// currents are multiples of the first usable stage's setting and iNom does not enter. Settings 2
// and 10 with iNom = 5 give pick-up currents of 10 and 50 in the first case, 1 and 5 in the
// second.
TUnits UnitsOf(const TDataComplexHIT& c, bool absolute, double iNom) {
    if (absolute) return {1, iNom};
    return {c.GetFirstStageCurrent(), 1};
}

/// The range of one stage that acts, with the ends moved by the current tolerance for the
/// bands.
struct TStageRange {
    const TDataOneHIT* Stage = nullptr;
    // Goes into the curve calls together with TUnits::Scale; Stage->ISet is not divided by the
    // base and would mix the units.
    double ISet = 0;   // the stage's setting divided by the base
    double Start = 0;  // in the units of the call
    double End = 0;
};

/// Walks the active stages in order and calls `act` for every stage that has a range (in
/// mode 1 or 2 moved by the current tolerance toward the slower neighbour); `act` returns
/// true to end the walk. A stage whose range cannot be computed is skipped; one whose next
/// stage begins at or below its own start has no range but still counts as the previous one.
void WalkStages(const TDataComplexHIT& c, int mode, const TToleranceIT& tol, const TUnits& u,
                double tLimit, const std::function<bool(const TStageRange&)>& act) {
    int active = 0;
    for (const auto& s : c.Stages)
        if (Usable(*s)) ++active;
    if (active == 0) return;
    int seen = 0, drawn = 0;
    const TDataOneHIT* prev = nullptr;
    for (size_t k = 0; k < c.Stages.size(); ++k) {
        const TDataOneHIT& st = *c.Stages[k];
        if (!Usable(st)) continue;
        ++seen;
        const double iSet = st.ISet / u.Base;
        // The current for tLimit opens the range, not the bare setting, because an inverse curve
        // just above pick-up is slower than tLimit. Definite time keeps the base class rule and
        // starts at Scale * iSet.
        const double iStart = st.Curve->CalcCurrentForTime(u.Scale, iSet, st.TSet, tLimit);
        // The negated comparison catches NaN as well as negative values; infinity needs the second
        // test. prev keeps its earlier value here.
        if (!(iStart >= 0) || !std::isfinite(iStart)) continue;
        // Neighbouring ranges meet without a gap, since this end comes from the same call that
        // gives the next stage's start. In multiples, definite-time stages with settings 2 and 10
        // act from 1 to 5 and from 5 to 20.
        const TDataOneHIT* next = NextUsable(c, k + 1);
        double iEnd = 0;
        if (next)
            iEnd =
                next->Curve->CalcCurrentForTime(u.Scale, next->ISet / u.Base, next->TSet, tLimit);
        else
            // The graph's end is a multiple of the first stage's setting, in either units.
            iEnd = c.GetGraphMaxCurrent() * c.GetFirstStageCurrent() / u.Base * u.Scale;
        if (!(iEnd >= 0) || !std::isfinite(iEnd)) continue;
        if (iEnd <= iStart) {
            prev = &st;
            continue;
        }
        ++drawn;
        TStageRange range{&st, iSet, iStart, iEnd};
        if (mode == hmUpperBand || mode == hmLowerBand) {
            double tPrev = 0, tThis = 0, tThisEnd = 0, tNext = 0;
            // The first stage drawn has no neighbour to compare at its start: both times stay 0,
            // so the start moves right for the upper band and left for the lower. The end of the
            // last stage works the same way.
            if (drawn > 1 && prev) {
                tPrev = prev->Curve->CalcTimeForCurrent(iStart, prev->ISet / u.Base, u.Scale,
                                                        prev->TSet, tLimit);
                tThis = st.Curve->CalcTimeForCurrent(iStart, iSet, u.Scale, st.TSet, tLimit);
            }
            if (drawn < active && next) {
                tThisEnd = st.Curve->CalcTimeForCurrent(iEnd, iSet, u.Scale, st.TSet, tLimit);
                tNext = next->Curve->CalcTimeForCurrent(iEnd, next->ISet / u.Base, u.Scale,
                                                        next->TSet, tLimit);
            }
            double diStart = 0, diEnd = 0, dt = 0;
            // Time 0 is passed because just the current tolerance is wanted; dt is discarded.
            st.Curve->CalcTolerance(tol, diStart, iStart, 0, dt);
            st.Curve->CalcTolerance(tol, diEnd, iEnd, 0, dt);
            const bool upper = mode == hmUpperBand;
            // Both sides of a boundary move the same way. With 5 s before and 0.5 s after a
            // boundary at 5 and a tolerance of 0.25, the upper band puts it at 5.25, so the slower
            // stage lasts longer, and the lower band at 4.75.
            const bool startRight = (tPrev >= tThis) == upper;
            const bool endRight = (tThisEnd >= tNext) == upper;
            range.Start = startRight ? iStart + diStart : iStart - diStart;
            range.End = endRight ? iEnd + diEnd : iEnd - diEnd;
        }
        if (act(range)) return;
        prev = &st;
    }
}

/// The time of the mode at current i from a curve's nominal time t.
double BandTime(int mode, const TStageRange& r, const TToleranceIT& tol, const TUnits& u,
                double tLimit, double i, double t) {
    if (mode != hmUpperBand && mode != hmLowerBand) return t;
    double tMin = 0, tMax = 0;
    r.Stage->Curve->CalcTimeBand(tol, tMin, i, t, r.Start, r.End, r.ISet, u.Scale, r.Stage->TSet,
                                 tLimit, tMax);
    return mode == hmUpperBand ? tMax : tMin;
}

/// The currents drawn over a range: from its start in steps of 0.02 (longer for a range of
/// very many steps) while not past its end, then the end itself.
void ForRangeCurrents(double start, double end, const std::function<void(double)>& at) {
    double step = kHITGraphStep;
    // The normal step covers a range of up to 1000 units; a range of 2000 is drawn with a step of
    // 0.04.
    if ((end - start) / step > kMaxHITGraphSteps) step = (end - start) / kMaxHITGraphSteps;
    for (double x = start; x <= end; x += step) {
        at(x);
        // When the step is too small to change x in floating point, the loop would never end.
        if (x + step == x) break;
    }
    // The steps seldom land on the end exactly, and without this point the curve would stop short
    // of the next stage. It is also the one point drawn if the tolerance has moved the start past
    // the end.
    at(end);
}

/// The table's time at x, searched from the pair where the last search succeeded; false when
/// no pair encloses x.
bool TableTime(const TDataHTable& table, double factor, size_t& pair, double x, double& t) {
    const auto& pts = table.Points;
    // The caller asks for rising currents, so with sorted points the pairs before the last hit
    // need no second look. A failed search leaves pair as it was.
    for (size_t j = pair; j + 1 < pts.size(); ++j) {
        const double x1 = pts[j].Multiple * factor, x2 = pts[j + 1].Multiple * factor;
        if (x1 <= x && x <= x2) {
            pair = j;
            t = InterpolateY(x1, pts[j].Time, x2, pts[j + 1].Time, x);
            return true;
        }
    }
    return false;
}

void AppendStage(int mode, TDataGraph& series, const TStageRange& r, const TToleranceIT& tol,
                 const TUnits& u, double tLimit) {
    const auto append = [&](double x, double t) {
        // The first test drops the "no operation" time -1 and NaN. Rounding before the limit test
        // keeps a point that exceeds tLimit by a trace, as the one at the range's start may: with
        // a limit of 10, 10.004 stays and 10.006 goes.
        if (!(t >= 0) || RoundToDigits(t, 2) > tLimit) return;
        TPreviewPoint p;
        p.X = x;
        p.Y = t;
        series.Points.push_back(p);
    };
    const TDataOneHIT& st = *r.Stage;
    const THITKind kind = st.Curve->GetKind();
    if (kind == hkDefTime) {
        // The time does not depend on the current, so the two ends are enough for a straight line.
        for (double x : {r.Start, r.End}) append(x, BandTime(mode, r, tol, u, tLimit, x, st.TSet));
        return;
    }
    if (kind == hkTable) {
        const auto& table = static_cast<const TDataHTable&>(*st.Curve);
        // Turns a point's multiple into the units of the call, matching M = I / (ISet * Scale).
        const double factor = u.Scale * r.ISet;
        size_t pair = 0;
        ForRangeCurrents(r.Start, r.End, [&](double x) {
            double t = 0;
            if (TableTime(table, factor, pair, x, t))
                append(x, BandTime(mode, r, tol, u, tLimit, x, t));
        });
        return;
    }
    ForRangeCurrents(r.Start, r.End, [&](double x) {
        const double t = st.Curve->CalcTimeForCurrent(x, r.ISet, u.Scale, st.TSet, tLimit);
        append(x, BandTime(mode, r, tol, u, tLimit, x, t));
    });
}

// The stage must have a curve. The kind code goes before the curve's record because ReadStage
// needs it to create the right class.
void WriteStage(ByteWriter& w, const TDataOneHIT& s) {
    w.Bool(s.Active);
    w.F64(s.ISet);
    w.F64(s.TSet);
    w.I32(s.Curve->GetKind());
    s.Curve->Write(w);
}

std::unique_ptr<TDataOneHIT> ReadStage(ByteReader& r) {
    auto s = std::make_unique<TDataOneHIT>();
    s->Active = r.Bool();
    s->ISet = r.F64();
    s->TSet = r.F64();
    const int32_t kind = r.I32();
    // The curve must exist before its parameters can be read, as their layout depends on the kind.
    // For an unknown code the length of the rest is unknown too, so reading cannot go on.
    s->Curve = CreateHITCurve(kind);
    if (!s->Curve)
        throw ExplainedReadError("unknown characteristic kind",
                                 "Неизвестный вид характеристики: " + std::to_string(kind) + ".");
    s->Curve->Read(r);
    return s;
}

// Smallest stage record: Active, ISet, TSet, kind, the curve's name length.
constexpr size_t kMinStageSize = 1 + 8 + 8 + 4 + 4;

}  // namespace

namespace {

// Ids start at 1, and the atomic counter keeps them distinct when objects are created in several
// threads.
uint64_t NextCharacteristicId() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

}  // namespace

TDataComplexHIT::TDataComplexHIT() : Id(NextCharacteristicId()) {}

// The address is compared first and hit_ is not dereferenced, so it may point to an object already
// deleted. The id then tells a new object at a reused address from the one referred to.
int THITRef::IndexIn(const THITLibrary& library) const {
    if (!hit_) return -1;
    for (size_t k = 0; k < library.size(); ++k)
        if (library[k].get() == hit_ && library[k]->Id == id_) return static_cast<int>(k);
    return -1;
}

// Makes a deep copy: curves are cloned, and a stage without a curve stays without one. Id is left
// alone, so references to this object still find it.
void TDataComplexHIT::Assign(const TDataComplexHIT& source) {
    if (&source == this) return;
    Name = source.Name;
    Value1 = source.Value1;
    Value2 = source.Value2;
    Flag = source.Flag;
    std::vector<std::unique_ptr<TDataOneHIT>> copies;
    for (const auto& s : source.Stages) {
        auto c = std::make_unique<TDataOneHIT>();
        c->Active = s->Active;
        c->ISet = s->ISet;
        c->TSet = s->TSet;
        if (s->Curve) c->Curve = CopyHITCurve(*s->Curve);
        copies.push_back(std::move(c));
    }
    Stages = std::move(copies);
}

void TDataComplexHIT::Write(ByteWriter& w) const {
    WriteFileString(w, Name);
    w.I32(Value1);
    w.I32(Value2);
    w.U8(Flag);
    // The count is patched in afterwards because stages without a curve are left out: three
    // stages, one of them without a curve, give a count of 2.
    const size_t countPos = w.Size();
    w.I32(0);
    int32_t count = 0;
    for (const auto& s : Stages) {
        if (!s->Curve) continue;
        WriteStage(w, *s);
        ++count;
    }
    w.PatchI32(countPos, count);
}

// Everything is read into locals first, so a read error leaves the object unchanged. The stages
// are then appended: reading two into an object that holds one gives three, so start from an empty
// object to get the stored stages alone.
void TDataComplexHIT::Read(ByteReader& r) {
    std::string name = ReadFileString(r);
    const int32_t v1 = r.I32();
    const int32_t v2 = r.I32();
    const uint8_t flag = r.U8();
    const int32_t count = r.Count(kMinStageSize);
    std::vector<std::unique_ptr<TDataOneHIT>> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) read.push_back(ReadStage(r));
    Name = std::move(name);
    Value1 = v1;
    Value2 = v2;
    Flag = flag;
    for (auto& s : read) Stages.push_back(std::move(s));
}

// X is in amperes or in multiples of the first stage's setting, as absolute selects. The points of
// the stages follow one another in a single series.
void TDataComplexHIT::BuildGraph(int mode, TDataGraph* series, const TToleranceIT& tol, double iNom,
                                 double tLimit, bool absolute) const {
    if (!series) return;
    series->ClearPoints();
    const TUnits u = UnitsOf(*this, absolute, iNom);
    WalkStages(*this, mode, tol, u, tLimit, [&](const TStageRange& r) {
        AppendStage(mode, *series, r, tol, u, tLimit);
        return false;
    });
}

// Just the output that belongs to the mode is preset to -1; the others keep the caller's values
// when no stage encloses i, so initialise all three before the call.
void TDataComplexHIT::CalcTimeForCurrent(int mode, const TToleranceIT& tol, double i, double iNom,
                                         double tLimit, bool absolute, double& tNom, double& tMin,
                                         double& tMax) const {
    if (mode == hmUpperBand)
        tMax = -1;
    else if (mode == hmLowerBand)
        tMin = -1;
    else
        tNom = -1;
    const TUnits u = UnitsOf(*this, absolute, iNom);
    WalkStages(*this, mode, tol, u, tLimit, [&](const TStageRange& r) {
        // Both ends belong to the range and the walk stops at the first match, so at a shared
        // boundary the earlier stage answers. CalcMaxStageTime relies on this.
        if (!(r.Start <= i && i <= r.End)) return false;
        const TDataOneHIT& st = *r.Stage;
        // Definite time fills tMin and tMax in every mode; for the other kinds a nominal call
        // leaves them as passed.
        if (st.Curve->GetKind() == hkDefTime) {
            tNom = st.TSet;
            st.Curve->CalcTimeBand(tol, tMin, i, st.TSet, r.Start, r.End, r.ISet, u.Scale, st.TSet,
                                   tLimit, tMax);
            return true;
        }
        tNom = st.Curve->CalcTimeForCurrent(i, r.ISet, u.Scale, st.TSet, tLimit);
        if (mode == hmUpperBand || mode == hmLowerBand)
            st.Curve->CalcTimeBand(tol, tMin, i, tNom, r.Start, r.End, r.ISet, u.Scale, st.TSet,
                                   tLimit, tMax);
        return true;
    });
}

// Makes the same curve call that opens the first range in WalkStages, so with t equal to the
// graph's time limit this is where the nominal graph starts. Gives 0 when no stage is usable.
double TDataComplexHIT::GetStartCurrent(bool absolute, double iNom, double t) const {
    const TDataOneHIT* first = NextUsable(*this, 0);
    if (!first) return 0;
    const TUnits u = UnitsOf(*this, absolute, iNom);
    return first->Curve->CalcCurrentForTime(u.Scale, first->ISet / u.Base, first->TSet, t);
}

// Takes the largest of the TSet values and of the times at which one stage hands over to the next.
// For a normal inverse stage with k = 0.5 followed by a 0.1 s definite-time stage at 5 times its
// setting, the hand-over time 0.07 / (5^0.02 - 1), about 2.14 s, wins.
double TDataComplexHIT::CalcMaxStageTime(const TToleranceIT& tol) const {
    const double base = GetFirstStageCurrent();
    double longest = 0;
    for (size_t k = 0; k < Stages.size(); ++k) {
        const TDataOneHIT& st = *Stages[k];
        if (!Usable(st)) continue;
        if (st.TSet > longest) longest = st.TSet;
        const TDataOneHIT* next = NextUsable(*this, k + 1);
        if (!next) continue;
        const double iNext =
            next->Curve->CalcCurrentForTime(1, next->ISet / base, next->TSet, kMaxTimeSearch);
        if (!(iNext > 0)) continue;
        double tNom = -1, tMin = -1, tMax = -1;
        // iNext is the shared boundary, computed with the same units and time limit as in the
        // walk, so the stage that ends there supplies the time. The nominal current 1 has no
        // effect in relative units.
        CalcTimeForCurrent(hmNominal, tol, iNext, 1, kMaxTimeSearch, false, tNom, tMin, tMax);
        if (tNom > longest) longest = tNom;
    }
    return longest;
}

// First means first in list order, not smallest. The fallback 1 keeps divisions by this value
// defined when no stage is usable.
double TDataComplexHIT::GetFirstStageCurrent() const {
    const TDataOneHIT* first = NextUsable(*this, 0);
    return first ? first->ISet : 1.0;
}

// The result is in multiples of the first usable stage's setting; WalkStages converts it to the
// units of the call. Settings 2 and 50 give 1.1 * 50 / 2 = 27.5, while 2 and 10 stay at 20.
double TDataComplexHIT::GetGraphMaxCurrent() const {
    const double first = GetFirstStageCurrent();
    double end = kGraphEnd;
    for (const auto& s : Stages) {
        if (!Usable(*s)) continue;
        double v = 0;
        if (s->Curve->GetKind() == hkTable) {
            const auto& pts = static_cast<const TDataHTable&>(*s->Curve).Points;
            if (pts.empty()) continue;
            // Uses the last point in list order, which is the largest multiple just when the
            // points are sorted.
            v = pts.back().Multiple * s->ISet / first;
        } else {
            v = 1.1 * s->ISet / first;
        }
        if (v > end) end = v;
    }
    return end;
}

// The position in the array is the kind code, so a new kind needs its entry at that index and a
// higher upper bound. Code 3 and codes outside the range give an empty name.
void TDataComplexHIT::GetKindName(int code, std::string& name) {
    static const char* const kNames[] = {"Обратная",     "I2T",
                                         "Табличная",    "",
                                         "Независимая",  "Normal Inverse",
                                         "Very Inverse", "Extremely Inverse",
                                         "МРЗС (I)",     "МРЗС (II)",
                                         "МРЗС (III)",   "РТ-80 (МРЗС-05М)"};
    name = code >= 0 && code <= 11 ? kNames[code] : "";
}

std::string TDataComplexHIT::KindName(int code) {
    std::string name;
    GetKindName(code, name);
    return name;
}

// Built on the first call and kept until the program ends, so callers may hold the reference.
const TDataFileHeader& OvercurrentFileHeader() {
    static const TDataFileHeader header =
        TDataFileHeader::Make("OVC", "V1.11", "Data of current protect", "DUZU overcurrent");
    return header;
}
