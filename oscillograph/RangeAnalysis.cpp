#include "oscillograph/RangeAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TwoDoubles.h"
#include "graphlib/record/Graph.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/record/PoleGraph.h"

namespace {

using Ext = long double;

constexpr Ext kTwoPi = 6.2831853071795864769L;
/// The result of a window that holds a gap: a gap of the result.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

/// Shifted time and scaled value of sample i of a curve.
struct CurveSamples {
    const double* t;
    const TCurveValues& v;
    int n;
    double shift, scale;

    explicit CurveSamples(const TGraph& c)
        : t(c.Times.data()),
          v(c.Values),
          n(c.SampleCount()),
          shift(c.TimeShift),
          scale(c.GetScale()) {}
    double Time(int i) const { return t[i] + shift; }
    double Value(int i) const { return v[i] * scale; }
};

/// The samples the display marks visible for [tStart, tEnd] (TGraph::FindVisibleRange, without
/// touching the curve): -1 / -2 when there are none.
void VisibleIndices(const TGraph& c, double tStart, double tEnd, int& first, int& last) {
    const CurveSamples s(c);
    first = -1;
    last = -2;
    if (s.n == 0) return;
    auto t = [&](int i) { return s.Time(i); };
    const int n = s.n;
    if (tStart < t(0) && t(0) < tEnd) first = 0;
    if (tStart < t(n - 1) && t(n - 1) < tEnd) last = n - 1;
    if (c.TimesAscending()) {
        const auto lo = c.Times.begin(), hi = c.Times.begin() + n;
        const double shift = s.shift;
        const int j = static_cast<int>(
            std::upper_bound(lo, hi, tStart, [&](double v, double x) { return v < x + shift; }) -
            lo);
        if (j >= 1 && j <= n - 1) first = j - 1;
        const int k = static_cast<int>(
            std::lower_bound(lo, hi, tEnd, [&](double x, double v) { return x + shift < v; }) - lo);
        if (k >= 1 && k <= n - 1) last = k;
        return;
    }
    for (int i = 0; i <= n - 2; ++i)
        if (t(i) <= tStart && tStart < t(i + 1)) {
            first = i;
            break;
        }
    for (int i = n - 1; i >= 1; --i)
        if (t(i - 1) < tEnd && tEnd <= t(i)) {
            last = i;
            break;
        }
}

/// CoversPeriod of samples from `first` to `last` [s].
bool SpanCovers(double first, double last, double tStart, double tEnd) {
    // A period placed on the record's first or last sample by arithmetic (start + 1/F - 1/F)
    // may miss it by a rounding error: that still covers it.
    constexpr double kRounding = 1e-9;  // [s]
    return first <= tStart + kRounding && last >= tEnd - kRounding;
}

}  // namespace

std::vector<TGraph*> AnalogCurveList(const TPoleGraph& display) {
    std::vector<TGraph*> out;
    for (const auto& w : display.Windows)
        for (const auto& c : w->Curves)
            if (c->Kind == 0) out.push_back(c.get());
    return out;
}

bool CoversPeriod(const TGraph& curve, double tStart, double tEnd) {
    const CurveSamples s(curve);
    return s.n > 0 && SpanCovers(s.Time(0), s.Time(s.n - 1), tStart, tEnd);
}

bool PeriodIndices(const TGraph& curve, double tStart, double tEnd, int& i0, int& i1) {
    if (!CoversPeriod(curve, tStart, tEnd)) return false;
    VisibleIndices(curve, tStart, tEnd, i0, i1);
    if (i0 < 0 || i1 <= i0) return false;
    // An end placed on a sample by arithmetic (T - 1/F) may miss it by its last bits: the
    // sample is the end then, and the one beyond it (a gap, maybe) no part of the period.
    const CurveSamples s(curve);
    if (i1 - i0 >= 2 && EndAtSample(tStart, s.Time(i0 + 1), s.Time(i0))) ++i0;
    if (i1 - i0 >= 2 && EndAtSample(tEnd, s.Time(i1 - 1), s.Time(i1))) --i1;
    return true;
}

bool PeriodHoldsGap(const TGraph& curve, double tStart, double tEnd) {
    int i0 = 0, i1 = 0;
    if (!PeriodIndices(curve, tStart, tEnd, i0, i1)) return false;
    return curve.Values.HoldsGap(static_cast<size_t>(i0), static_cast<size_t>(i1));
}

bool SamplePeriod(const TGraph& curve, double T, double F, MasReal& times, MasReal& values) {
    times.clear();
    values.clear();
    if (!(F > 0)) return false;
    const double ts = T - 1 / F;
    int i0 = 0, i1 = 0;
    if (!PeriodIndices(curve, ts, T, i0, i1) || PeriodHoldsGap(curve, ts, T)) return false;
    const CurveSamples s(curve);
    const int n = i1 - i0 + 1;
    times.resize(static_cast<size_t>(n));
    values.resize(static_cast<size_t>(n));
    for (int k = 1; k < n - 1; ++k) {
        times[k] = s.Time(i0 + k);
        values[k] = s.Value(i0 + k);
    }
    times[0] = ts;
    values[0] = InterpolateY(s.Time(i0), s.Value(i0), s.Time(i0 + 1), s.Value(i0 + 1), ts);
    times[n - 1] = T;
    values[n - 1] = InterpolateY(s.Time(i1 - 1), s.Value(i1 - 1), s.Time(i1), s.Value(i1), T);
    return true;
}

bool AnalysePeriod(const TGraph& curve, double T, double F, int& count, TPeriodFourier& out) {
    out = {};
    if (!SamplePeriod(curve, T, F, out.Times, out.Values)) {
        out.A = out.B = out.Amplitudes = out.Phases = MasReal(1, 0.0);
        out.Gap = F > 0 && PeriodHoldsGap(curve, T - 1 / F, T);
        return false;
    }
    const int n = static_cast<int>(out.Times.size());
    count = std::max(std::min(count, n / 3), 0);
    CalcFourier(out.Times, out.Values, count, F, out.A, out.B, out.Phases, out.Amplitudes, out.DC,
                out.RMS);
    return true;
}

void SymmetricalAtPeriod(const std::vector<TGraph*>& curves, double T, double F,
                         TSymmetricalPeriod& out) {
    MasReal a(curves.size(), 0.0), b(curves.size(), 0.0);
    out.GapCurves.clear();
    for (size_t k = 0; k < curves.size(); ++k) {
        MasReal times, values, ak, bk, phase, amplitude;
        double mean = 0, effective = 0;
        if (!curves[k]) continue;
        if (!SamplePeriod(*curves[k], T, F, times, values)) {
            if (F > 0 && PeriodHoldsGap(*curves[k], T - 1 / F, T))
                out.GapCurves += (out.GapCurves.empty() ? "" : ", ") + curves[k]->Name;
            continue;
        }
        CalcFourier(times, values, 1, F, ak, bk, phase, amplitude, mean, effective);
        a[k] = ak[0];
        b[k] = bk[0];
    }
    MasReal sumRe, sumIm;
    CalcSymmetricalComponents(b, a, out.Sequences, out.Phases, sumRe, sumIm);
    out.Groups = static_cast<int>(curves.size() / 3);
    out.ScaleReference.assign(static_cast<size_t>(out.Groups), 0.0);
    for (int g = 0; g < out.Groups; ++g)
        for (int q = 0; q < 3; ++q) {
            double& s = out.ScaleReference[g];
            s = std::max({s, out.Sequences[3 * g + q].Magnitude, out.Phases[3 * g + q].Magnitude});
        }
}

// --- Over time ---------------------------------------------------------------------------------

bool TimeWindowEnds(double tStart, double tEnd, double step, MasReal& ends) {
    ends.clear();
    if (!(step > 0) || !std::isfinite(tStart) || !std::isfinite(tEnd) || !(tEnd >= tStart))
        return false;
    const double count = std::floor((tEnd - tStart) / step) + 2;
    if (!(count <= static_cast<double>(kMaxTimeWindows))) return false;
    ends.reserve(static_cast<size_t>(count));
    for (size_t k = 0;; ++k) {
        const double t = tStart + static_cast<double>(k) * step;
        if (t > tEnd) break;
        ends.push_back(t);
    }
    // A last step that reached the end by rounding is the end: no second window at one time.
    if (tEnd - ends.back() < 1e-6 * step)
        ends.back() = tEnd;
    else
        ends.push_back(tEnd);
    return true;
}

void RangeOnSamples(const std::vector<TGraph*>& curves, double& tStart, double& tEnd) {
    for (const TGraph* c : curves) {
        if (!c || c->SampleCount() == 0 || !c->TimesAscending()) continue;
        const CurveSamples s(*c);
        const auto lo = c->Times.begin(), hi = c->Times.begin() + s.n;
        // A sample a rounding error away from an end counts as on it.
        constexpr double kRounding = 1e-9;  // [s]
        const auto first = std::lower_bound(lo, hi, tStart - kRounding - s.shift);
        const auto last = std::upper_bound(lo, hi, tEnd + kRounding - s.shift);
        if (first < last) {
            tStart = *first + s.shift;
            tEnd = *(last - 1) + s.shift;
        }
        return;
    }
}

TCurveSlidingFourier::TCurveSlidingFourier(const TGraph& curve, double F, int orders)
    : A(static_cast<size_t>(std::max(orders, 0)), 0.0),
      B(static_cast<size_t>(std::max(orders, 0)), 0.0),
      curve_(curve),
      F_(F),
      orders_(std::max(orders, 0)) {
    if (!curve.TimesAscending()) return;
    const CurveSamples c(curve);
    sliding_ = std::make_unique<TSlidingFourier>(
        c.t, c.n, c.shift, std::vector<TFourierSignal>{{c.v.DoublesFor(widened_), c.scale}}, F,
        orders_);
}

TCurveSlidingFourier::~TCurveSlidingFourier() = default;

bool TCurveSlidingFourier::MoveTo(double t) {
    std::fill(A.begin(), A.end(), 0.0);
    std::fill(B.begin(), B.end(), 0.0);
    DC = 0;
    Points = 0;
    Gap = false;
    if (!(F_ > 0) || !CoversPeriod(curve_, t - 1 / F_, t)) return false;
    if (!sliding_) {
        MasReal times, values, phase, amplitude;
        double rms = 0;
        if (!SamplePeriod(curve_, t, F_, times, values)) {
            Gap = PeriodHoldsGap(curve_, t - 1 / F_, t);
            return false;
        }
        CalcFourier(times, values, orders_, F_, A, B, phase, amplitude, DC, rms);
        Points = static_cast<int>(times.size());
        return true;
    }
    sliding_->MoveTo(t);
    const TFourierWindow& w = sliding_->Signals[0];
    if (std::isnan(w.DC)) {  // a sample of the window is a gap
        Gap = true;
        return false;
    }
    Points = sliding_->Points;
    DC = w.DC;
    A = w.A;
    B = w.B;
    return true;
}

namespace {

/// Window ends taken at a time by the analyses over time.
constexpr size_t kBlockWindows = 64;

/// True when none of the n bytes is 0 (AllSet) or some is not (AnySet), eight at a time.
bool AnySet(const uint8_t* p, size_t n) {
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        any |= word;
    }
    for (; i < n; ++i) any |= p[i];
    return any != 0;
}

bool AllSet(const uint8_t* p, size_t n) {
    return std::find(p, p + n, uint8_t{0}) == p + n;
}

/// The windows' phasors of the six slots (Ua .. Ic), a block of window ends at a time, all in
/// the phase of one time (the first curve's first sample), so that from window to window they
/// all turn alike: the analyses take magnitudes, ratios and products with a conjugate, which a
/// common turn leaves as they are. Curves that share their times (the channels of one record do)
/// are analysed together by one TSlidingPhasors, so that each window's ends and phase factors are
/// found once for all of them; each other time base has a pass of its own. A curve whose times
/// do not ascend is analysed window by window (TCurveSlidingFourier), its coefficients turned to
/// the common phase. A missing curve gives zeros.
class TWindowPhasors {
public:
    static constexpr size_t kBlock = kBlockWindows;

    /// A slot's state at a window.
    enum : uint8_t {
        kNone = 0,  // no curve, or the curve does not cover the window: zeros
        kOk = 1,
        kGap = 2,  // the window holds a gap of the curve
    };

    /// Orders 1..orders, with `mean` order 0 as well.
    TWindowPhasors(const std::vector<TGraph*>& curves, double F, int orders, bool mean)
        : F_(F),
          orders_(std::max(orders, 0)),
          mean_(mean || orders_ == 0),
          kept_(static_cast<size_t>(orders_) + (mean_ ? 1 : 0)) {
        double zero = 0;
        bool hasZero = false;
        for (size_t k = 0; k < 6; ++k) {
            const TGraph* c = k < curves.size() ? curves[k] : nullptr;
            if (!c) continue;
            if (!hasZero && c->SampleCount() > 0) {
                zero = CurveSamples(*c).Time(0);
                hasZero = std::isfinite(zero);
                if (!hasZero) zero = 0;
            }
            Group* g = nullptr;
            if (c->TimesAscending())
                for (Group& h : groups_)
                    if (h.Shared && SameTimes(*c, *h.Base)) {
                        g = &h;
                        break;
                    }
            if (!g) {
                groups_.emplace_back();
                g = &groups_.back();
                g->Base = c;
                g->Shared = c->TimesAscending();
            }
            group_[k] = static_cast<int>(g - groups_.data());
            signal_[k] = g->Curves.size();
            g->Curves.push_back(c);
        }
        for (Group& g : groups_) Start(g, zero);
        // The usual record: the six curves on one time base, whose pass gives the windows'
        // slots as they are wanted.
        direct_ = groups_.size() == 1 && groups_[0].Shared && groups_[0].Curves.size() == 6;
        if (!direct_) merged_.assign(kBlock * 6 * 2 * kept_, 0.0);
        states_.assign(kBlock * 6, kNone);
    }

    /// Moves to the windows ending at ends[0..count), count at most kBlock.
    void Move(const double* ends, size_t count) {
        for (Group& g : groups_) {
            if (!g.Shared) {
                MoveOwn(g, ends, count);
                continue;
            }
            // The windows the time base covers are one run of the ends (the window ends
            // ascend): mostly all of them.
            if (count > 0 && Covers(g, ends[0]) && Covers(g, ends[count - 1])) {
                std::fill_n(g.Covered.begin(), count, uint8_t{1});
                g.Pass->Windows(ends, count, g.Y.data(), g.Points.data(), g.Spoiled.data());
                continue;
            }
            for (size_t w = 0; w < count;) {
                const bool covered = Covers(g, ends[w]);
                size_t e = w + 1;
                while (e < count && Covers(g, ends[e]) == covered) ++e;
                std::fill(g.Covered.begin() + static_cast<ptrdiff_t>(w),
                          g.Covered.begin() + static_cast<ptrdiff_t>(e), covered);
                if (covered)
                    g.Pass->Windows(ends + w, e - w, &g.Y[w * g.Lanes], &g.Points[w],
                                    &g.Spoiled[w * g.Curves.size()]);
                w = e;
            }
        }
        clean_ = false;
        if (direct_) {
            const Group& g = groups_[0];
            clean_ = AllSet(g.Covered.data(), count) && !AnySet(g.Spoiled.data(), count * 6);
            if (clean_) {
                std::fill_n(states_.begin(), count * 6, kOk);
                return;
            }
            for (size_t w = 0; w < count; ++w) {
                uint8_t* state = &states_[w * 6];
                const uint8_t* spoiled = &g.Spoiled[w * 6];
                if (!g.Covered[w]) {
                    std::fill_n(state, 6, kNone);
                    continue;
                }
                for (size_t k = 0; k < 6; ++k) state[k] = spoiled[k] ? kGap : kOk;
            }
            return;
        }
        const size_t lanes = 2 * kept_;
        for (size_t w = 0; w < count; ++w)
            for (size_t k = 0; k < 6; ++k) {
                uint8_t& state = states_[w * 6 + k];
                state = kNone;
                if (group_[k] < 0) continue;
                const Group& g = groups_[static_cast<size_t>(group_[k])];
                if (!g.Covered[w]) continue;
                state = g.Spoiled[w * g.Curves.size() + signal_[k]] ? kGap : kOk;
                if (!direct_ && state == kOk)
                    std::copy_n(&g.Y[w * g.Lanes + signal_[k] * lanes], lanes,
                                &merged_[(w * 6 + k) * lanes]);
            }
    }

    /// The slots' states at window w of the last move.
    const uint8_t* States(size_t w) const { return &states_[w * 6]; }

    /// Every slot of every window of the last move is kOk (the six curves of one record, the
    /// windows all covered, none holding a gap).
    bool Clean() const { return clean_; }

    /// The slots' Y at window w of the last move: slot k's orders kept (as TSlidingPhasors) at
    /// k * 2 * kept, re and im; they mean something where the slot's state is kOk.
    const double* Y(size_t w) const {
        return (direct_ ? groups_[0].Y.data() : merged_.data()) + w * 6 * 2 * kept_;
    }

    /// The points of slot k's window w (a slot whose state is kOk).
    int Points(size_t w, size_t k) const {
        return groups_[static_cast<size_t>(group_[k])].Points[w];
    }

private:
    /// Curves on one time base, or one curve whose times do not ascend, and their windows of
    /// the last move.
    struct Group {
        const TGraph* Base = nullptr;
        bool Shared = false;  // times ascend: one pass for all its curves
        std::vector<const TGraph*> Curves;
        std::vector<MasReal> Widened;
        std::unique_ptr<TSlidingPhasors> Pass;
        std::unique_ptr<TCurveSlidingFourier> Own;
        bool Empty = true;           // no samples: covers no window
        double First = 0, Last = 0;  // the first and last time [s]
        double Zero = 0;
        size_t Lanes = 0;
        MasReal Y;
        std::vector<int> Points;
        std::vector<uint8_t> Spoiled, Covered;
    };

    void Start(Group& g, double zero) {
        g.Zero = zero;
        g.Lanes = g.Curves.size() * 2 * kept_;
        g.Y.assign(kBlock * g.Lanes, 0.0);
        g.Points.assign(kBlock, 0);
        g.Spoiled.assign(kBlock * g.Curves.size(), 0);
        g.Covered.assign(kBlock, 0);
        if (!g.Shared) {
            g.Own = std::make_unique<TCurveSlidingFourier>(*g.Base, F_, orders_);
            return;
        }
        std::vector<TFourierSignal> signals;
        g.Widened.resize(g.Curves.size());
        for (size_t k = 0; k < g.Curves.size(); ++k) {
            const CurveSamples cs(*g.Curves[k]);
            signals.push_back({cs.v.DoublesFor(g.Widened[k]), cs.scale});
        }
        const CurveSamples cs(*g.Base);
        g.Empty = cs.n == 0;
        if (!g.Empty) {
            g.First = cs.Time(0);
            g.Last = cs.Time(cs.n - 1);
        }
        g.Pass = std::make_unique<TSlidingPhasors>(cs.t, cs.n, cs.shift, std::move(signals), F_,
                                                   orders_, mean_, zero);
    }

    /// A curve analysed window by window: its coefficients, counted from the window's start,
    /// turned to the common phase and made integrals again.
    void MoveOwn(Group& g, const double* ends, size_t count) {
        TCurveSlidingFourier& f = *g.Own;
        const double w = static_cast<double>(kTwoPi) * F_;
        for (size_t k = 0; k < count; ++k) {
            const bool ok = f.MoveTo(ends[k]);
            g.Covered[k] = ok || f.Gap;
            g.Spoiled[k] = f.Gap;
            g.Points[k] = f.Points;
            if (!ok) continue;
            double* y = &g.Y[k * g.Lanes];
            const double angle = w * (ends[k] - 1 / F_ - g.Zero);
            const double er = std::cos(angle), ei = std::sin(angle);
            double pr = 1, pi = 0;
            size_t lane = 0;
            if (mean_) {
                y[lane++] = f.DC / F_;
                y[lane++] = 0;
            }
            for (int h = 0; h < orders_; ++h) {
                const double r = pr * er - pi * ei, i = pr * ei + pi * er;
                pr = r;
                pi = i;
                const double a = f.A[static_cast<size_t>(h)] / (2 * F_),
                             b = f.B[static_cast<size_t>(h)] / (2 * F_);
                y[lane++] = a * pr - b * pi;
                y[lane++] = a * pi + b * pr;
            }
        }
    }

    /// CoversPeriod of the group's time base for the window ending at t.
    bool Covers(const Group& g, double t) const {
        return F_ > 0 && !g.Empty && SpanCovers(g.First, g.Last, t - 1 / F_, t);
    }

    /// The same times: the same array, or arrays of the same values (one look at each).
    static bool SameTimes(const TGraph& a, const TGraph& b) {
        const int n = a.SampleCount();
        if (n != b.SampleCount() || a.TimeShift != b.TimeShift) return false;
        const double *x = a.Times.data(), *y = b.Times.data();
        // Compared as bytes, which is quicker: ascending times hold no NaN, and a zero of the
        // other sign only costs a pass of its own.
        return x == y || n == 0 || std::memcmp(x, y, static_cast<size_t>(n) * sizeof(double)) == 0;
    }

    double F_;
    int orders_;
    bool mean_;
    size_t kept_;  // orders in a slot's Y
    std::vector<Group> groups_;
    bool direct_ = false;  // the one group's windows are the slots' (no merging)
    bool clean_ = false;   // see Clean()
    MasReal merged_;       // else the slots' Y of the windows of the last move
    std::vector<uint8_t> states_;
    int group_[6] = {-1, -1, -1, -1, -1, -1};
    size_t signal_[6] = {};
};

/// Re and Im of u / i, or 0 and 0 when the division fails. In doubles where |i|^2 is a normal
/// double (an extended division at every window would cost a third of the analysis and change
/// no more than the last bits), else in extended precision.
void Divide(double ur, double ui, double ir, double ii, double& r, double& x) {
    const double den2 = ir * ir + ii * ii;
    if (std::isnormal(den2)) {
        const double inverse = 1 / den2;
        r = (ur * ir + ui * ii) * inverse;
        x = (ui * ir - ur * ii) * inverse;
        if (std::isfinite(r) && std::isfinite(x)) return;
    }
    const Ext den = static_cast<Ext>(ir) * ir + static_cast<Ext>(ii) * ii;
    r = x = 0;
    if (den == 0) return;
    const Ext inverse = 1 / den;
    const double rr =
        static_cast<double>((static_cast<Ext>(ur) * ir + static_cast<Ext>(ui) * ii) * inverse);
    const double xx =
        static_cast<double>((static_cast<Ext>(ui) * ir - static_cast<Ext>(ur) * ii) * inverse);
    if (!std::isfinite(rr) || !std::isfinite(xx)) return;
    r = rr;
    x = xx;
}

double CosPhi(double p, double q) {
    if (std::isnan(p) || std::isnan(q)) return kNoValue;
    const double d = std::sqrt(p * p + q * q);
    return d > 0 && std::isfinite(d) ? p / d : 0;
}

}  // namespace

double LargestCurrent(const std::vector<TGraph*>& curves, double tStart, double tEnd) {
    double imax = 0;
    for (size_t k = 3; k < 6 && k < curves.size(); ++k) {
        const TGraph* c = curves[k];
        if (!c || !CoversPeriod(*c, tStart, tEnd)) continue;
        int first = -1, last = -2;
        VisibleIndices(*c, tStart, tEnd, first, last);
        if (first < 0 || last < first) continue;
        const TMinMax range = c->ValueRange(first, last);
        if (range.Empty) continue;
        const double scale = c->GetScale();
        imax = std::max({imax, std::fabs(range.Min * scale), std::fabs(range.Max * scale)});
    }
    return imax;
}

namespace {

/// Twelve empty series with room for n values each: the analyses write each value once, a
/// block of windows at a time (TSeriesBlock).
void NewSeries(TTimeSeries& out, size_t n) {
    out.Series.assign(12, {});
    for (MasReal& s : out.Series) s.reserve(n);
}

/// The twelve values of a block of windows, appended to the series at once.
struct TSeriesBlock {
    double Values[12][kBlockWindows];

    void AppendTo(TTimeSeries& out, size_t count) const {
        for (size_t s = 0; s < 12; ++s)
            out.Series[s].insert(out.Series[s].end(), Values[s], Values[s] + count);
    }
};

/// The threefold sequence sums S1, S2, S0 of one three-phase group from the fundamentals' cosine
/// and sine coefficients (a, b) of its phases, as CalcSymmetricalComponents forms them (phasor
/// a - jb), each a (re, im) in doubles (extended precision at every window would cost more than
/// the sliding analysis and change no more than the last bits), without its polar forms: the
/// analyses over time need only the sums and their magnitudes. With the operator
/// -1/2 + j sqrt(3)/2, S1 = A - (B + C) / 2 + j sqrt(3)/2 (B - C), S2 the same with the last
/// term taken, S0 = A + B + C.
void SequenceSums(const TTwo (&x)[3], TTwo (&s)[3]) {
    const double half = std::sqrt(3.0) / 2;
    const TTwo conj = {1, -1};                                  // (a, b) to the phasor a - jb
    const TTwo a = x[0] * conj, d = x[1] * conj + x[2] * conj;  // A and B + C
    const TTwo diff = x[1] - x[2];
    const TTwo e = TTwo{diff[1], diff[0]} * half;  // j sqrt(3)/2 (B - C)
    const TTwo m = a - d / 2;
    s[0] = m + e;
    s[1] = m - e;
    s[2] = a + d;
}

double Magnitude(TTwo c) {
    const TTwo squares = c * c;
    return std::sqrt(squares[0] + squares[1]);
}

}  // namespace

void SymmetricalComponentsOverTime(const std::vector<TGraph*>& curves, const MasReal& ends,
                                   double F, double imax, double tolerance, TTimeSeries& out) {
    out.Times = ends;
    NewSeries(out, ends.size());
    TSeriesBlock block;
    // The fundamentals in a phase common to the six curves (TWindowPhasors): the sequences'
    // magnitudes and U / I are those of each window's own phase.
    TWindowPhasors phasors(curves, F, 1, false);
    const double limit = imax * tolerance / 100;
    // A third of a sum of the coefficients (2F times the integrals), as an amplitude and as an
    // effective value.
    const double amplitude = 2 * F / 3, effective = amplitude / std::sqrt(2.0);
    for (size_t first = 0; first < ends.size(); first += TWindowPhasors::kBlock) {
        const size_t count = std::min(TWindowPhasors::kBlock, ends.size() - first);
        phasors.Move(&ends[first], count);
        // The windows of the move; `clean` (a constant) where every slot is kOk.
        const auto windows = [&](auto clean) {
            for (size_t w = 0; w < count; ++w) {
                bool gap[2] = {false, false};  // the voltages, the currents
                const double* y = phasors.Y(w);
                TTwo x[2][3];  // (a, b) of Ua, Ub, Uc and of Ia, Ib, Ic
                if constexpr (clean) {
                    for (size_t c = 0; c < 6; ++c) x[c / 3][c % 3] = LoadTwo(y + 2 * c);
                } else {
                    const uint8_t* state = phasors.States(w);
                    for (size_t c = 0; c < 6; ++c) {
                        const bool ok = state[c] == TWindowPhasors::kOk;
                        x[c / 3][c % 3] = ok ? LoadTwo(y + 2 * c) : TTwo{0, 0};
                        if (state[c] == TWindowPhasors::kGap) gap[c / 3] = true;
                    }
                }
                TTwo u[3], i[3];
                SequenceSums(x[0], u);
                SequenceSums(x[1], i);
                for (size_t q = 0; q < 3; ++q) {
                    block.Values[q][w] = gap[0] ? kNoValue : Magnitude(u[q]) * effective;
                    const double iq = Magnitude(i[q]);
                    block.Values[3 + q][w] = gap[1] ? kNoValue : iq * effective;
                    double r = 0, x = 0;
                    if (gap[0] || gap[1])
                        r = x = kNoValue;
                    else if (iq * amplitude > limit)
                        Divide(u[q][0], u[q][1], i[q][0], i[q][1], r, x);
                    block.Values[6 + q][w] = r;
                    block.Values[9 + q][w] = x;
                }
            }
        };
        if (phasors.Clean())
            windows(std::true_type{});
        else
            windows(std::false_type{});
        block.AppendTo(out, count);
    }
}

void PowersOverTime(const std::vector<TGraph*>& curves, const MasReal& ends, double F,
                    int harmonics, TTimeSeries& out) {
    out.Times = ends;
    NewSeries(out, ends.size());
    int count = std::max(harmonics, 0);
    // The mean and the harmonics in a phase common to the six curves (TWindowPhasors): a
    // voltage's phasor times the conjugate of its current's is that of each window's own phase.
    TWindowPhasors phasors(curves, F, count, true);
    const double FF = F * F;  // a product of two means from their integrals
    TSeriesBlock block;
    int used[6] = {};
    const size_t lanes = 2 * (static_cast<size_t>(count) + 1);  // a slot's: orders 0 .. count
    // A few windows at a move: their phasors (of every order, some 8 kB) stay in the nearest
    // cache until they are taken.
    const size_t moveBy = std::clamp<size_t>(1024 / (6 * lanes), 4, TWindowPhasors::kBlock);
    for (size_t first = 0; first < ends.size(); first += moveBy) {
        const size_t windows = std::min(moveBy, ends.size() - first);
        phasors.Move(&ends[first], windows);
        // The windows of the move; `clean` (a constant) where every slot is kOk.
        const auto move = [&](auto clean) {
            for (size_t w = 0; w < windows; ++w) {
                const uint8_t* state = phasors.States(w);
                const double* y = phasors.Y(w);
                if constexpr (clean) {
                    // The six curves on one time base: their windows' points are the same.
                    count = std::min(count, phasors.Points(w, 0) / 3);
                    std::fill_n(used, 6, count);
                } else {
                    for (size_t c = 0; c < 6; ++c) {
                        used[c] = 0;
                        if (state[c] != TWindowPhasors::kOk) continue;
                        count = std::min(count, phasors.Points(w, c) / 3);
                        used[c] = count;
                    }
                }
                double p = 0, q = 0, pp[3], qq[3];
                // (A_u A_i + B_u B_i) / 2 and (A_u B_i - B_u A_i) / 2 of each order, with A + jB
                // 2F times the integral: 2F^2 times the parts of Y_u conj(Y_i).
                if constexpr (clean) {
                    // Phases a and b at once, each in its lane of a TTwo; then phase c.
                    const double *ua = y, *ub = y + lanes, *ia = y + 3 * lanes, *ib = y + 4 * lanes;
                    TTwo sp = {0, 0}, sq = {0, 0};
                    for (int h = 1; h <= count; ++h) {
                        const size_t k = 2 * static_cast<size_t>(h);
                        const TTwo ur = {ua[k], ub[k]}, ui = {ua[k + 1], ub[k + 1]},
                                   ir = {ia[k], ib[k]}, ii = {ia[k + 1], ib[k + 1]};
                        sp += ur * ir + ui * ii;
                        sq += ur * ii - ui * ir;
                    }
                    for (size_t u = 0; u < 2; ++u) {
                        pp[u] = FF * (y[u * lanes] * y[(u + 3) * lanes] + 2 * sp[u]);
                        qq[u] = FF * 2 * sq[u];
                    }
                }
                for (size_t u = 0; u < 3; ++u) {
                    const size_t i = u + 3;
                    if (clean && u < 2) {
                        p += pp[u];
                        q += qq[u];
                        continue;
                    }
                    pp[u] = qq[u] = 0;
                    if constexpr (!clean) {
                        if (state[u] == TWindowPhasors::kGap || state[i] == TWindowPhasors::kGap) {
                            pp[u] = qq[u] = kNoValue;  // NaN in the totals as well
                            p += kNoValue;
                            q += kNoValue;
                            continue;
                        }
                        // A curve missing or not covering the window.
                        if (state[u] != TWindowPhasors::kOk || state[i] != TWindowPhasors::kOk)
                            continue;
                    }
                    const double* yu = y + u * lanes;
                    const double* yi = y + i * lanes;
                    double sp = 0, sq = 0;
                    const int orders = std::min(used[u], used[i]);
                    for (int h = 1; h <= orders; ++h) {
                        const size_t k = 2 * static_cast<size_t>(h);
                        sp += yu[k] * yi[k] + yu[k + 1] * yi[k + 1];
                        sq += yu[k] * yi[k + 1] - yu[k + 1] * yi[k];
                    }
                    pp[u] = FF * (yu[0] * yi[0] + 2 * sp);
                    qq[u] = FF * 2 * sq;
                    p += pp[u];
                    q += qq[u];
                }
                const double row[12] = {p,
                                        q,
                                        CosPhi(p, q),
                                        pp[0],
                                        qq[0],
                                        pp[1],
                                        qq[1],
                                        pp[2],
                                        qq[2],
                                        CosPhi(pp[0], qq[0]),
                                        CosPhi(pp[1], qq[1]),
                                        CosPhi(pp[2], qq[2])};
                for (size_t s = 0; s < 12; ++s) block.Values[s][w] = row[s];
            }
        };
        if (phasors.Clean())
            move(std::true_type{});
        else
            move(std::false_type{});
        block.AppendTo(out, windows);
    }
}

void FrequencyOverTime(const TGraph& curve, double tStart, double tEnd, double tMin, MasReal& times,
                       MasReal& frequencies) {
    times.clear();
    frequencies.clear();
    int i0 = -1, i1 = -2;
    VisibleIndices(curve, tStart, tEnd, i0, i1);
    if (i0 < 0 || i1 <= i0) return;
    const CurveSamples s(curve);
    auto sign = [](double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    bool started = false;
    int direction = 0;
    double t0 = 0;
    for (int i = i0; i < i1; ++i) {
        const double v0 = s.Value(i), v1 = s.Value(i + 1);
        if (std::isnan(v0) || std::isnan(v1)) {
            started = false;  // a crossing may lie in the gap
            continue;
        }
        const int change = sign(sign(v1) - sign(v0));
        if (change == 0) continue;
        const double t = InterpolateX(s.Time(i), v0, s.Time(i + 1), v1, 0);
        if (!started) {
            started = true;
            direction = change;
            t0 = t;
        } else if (change == direction && t - t0 > tMin) {
            times.push_back(t);
            frequencies.push_back(1 / (t - t0));
            t0 = t;
        }
    }
}

MasReal FourierRebuild(const MasReal& times, double dc, const MasReal& amplitudes,
                       const MasReal& phases, double F) {
    MasReal out(times.size(), dc);
    const size_t count = std::min(amplitudes.size(), phases.size());
    Ext tau = 0;
    for (size_t j = 0; j < times.size(); ++j) {
        if (j > 0) tau += static_cast<Ext>(times[j]) - times[j - 1];
        Ext v = dc;
        for (size_t h = 1; h <= count; ++h)
            v += amplitudes[h - 1] *
                 std::sin(static_cast<double>(kTwoPi * static_cast<Ext>(h) * F * tau) +
                          phases[h - 1]);
        out[j] = static_cast<double>(v);
    }
    return out;
}

void BuildComputedRecord(const std::string& title, const std::vector<TComputedChannel>& channels,
                         const TTimeSeries& series) {
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    head.RecordTitle = title;
    head.Folder.clear();
    head.FileName.clear();
    head.FileType.clear();
    head.SelectedChannels.clear();
    head.ChannelCount = head.AnalogCount = static_cast<int32_t>(channels.size());
    head.DiscreteCount = 0;
    head.SampleCount = static_cast<int32_t>(series.Times.size());
    for (size_t i = 0; i < channels.size(); ++i) {
        TData ch;
        ch.Selected = 1;
        ch.Colour = channels[i].Colour;
        ch.Name = channels[i].Name;
        ch.Window = channels[i].Window;
        ch.Times = series.Times;
        if (i < series.Series.size()) ch.Values = series.Series[i];
        ch.Values.resize(ch.Times.size(), 0.0);
        head.Channels.push_back(std::move(ch));
    }
}
