#include "graphlib/core/SlidingFourier.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TwoDoubles.h"

namespace {

constexpr double kTwoPi = 6.283185307179586477;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
/// Samples whose phase factors are turned on from the sample before (by the factor of the step
/// between their times, the same few steps again and again on an even grid) before one is made
/// anew from the phase base, so that the rounding of the turns stays within some 1e-14.
constexpr int kTurnsFromBase = 64;

/// A complex number in Double with plain arithmetic (std::complex's product goes through a
/// library call for the infinite cases, which costs more than the whole analysis).
struct DComplex {
    double re = 0, im = 0;
    friend DComplex operator+(const DComplex& a, const DComplex& b) {
        return {a.re + b.re, a.im + b.im};
    }
    friend DComplex operator*(const DComplex& a, const DComplex& b) {
        return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
    }
    friend DComplex operator*(const DComplex& a, double k) { return {a.re * k, a.im * k}; }
    DComplex Conj() const { return {re, -im}; }
};

DComplex Turn(double angle) {
    return {std::cos(angle), std::sin(angle)};
}

/// Turn(angle) for the angles a window meets at every move: a part of a sample step (near 0) or
/// its whole span (near one turn). There the series of the angle's distance from 0 or from the
/// turn (exact to the last bit below a quarter radian) costs a fraction of the library's sine
/// and cosine; any other angle goes to them.
DComplex TurnNear(double angle) {
    const double x = std::fabs(angle) < 0.25 ? angle : angle - kTwoPi;
    if (!(std::fabs(x) < 0.25)) return Turn(angle);
    // The Taylor series to x^14 and x^15 in Horner form: the next terms are below 1e-21.
    constexpr double kCos[] = {1.0,         -1.0 / 2,       1.0 / 24,        -1.0 / 720,
                               1.0 / 40320, -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200};
    constexpr double kSin[] = {
        1.0,          -1.0 / 6,        1.0 / 120,        -1.0 / 5040,
        1.0 / 362880, -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000};
    const double x2 = x * x;
    double c = kCos[7], sn = kSin[7];
    for (int k = 6; k >= 0; --k) {
        c = c * x2 + kCos[k];
        sn = sn * x2 + kSin[k];
    }
    sn *= x;
    return {c, sn};
}

/// The slots of a ring of samples that keeps at least `need`: `cap`, or the least power of two
/// (64 at least) above it that does.
size_t RingSlots(size_t cap, size_t need) {
    size_t c = std::max<size_t>(cap, 64);
    while (c < need) c *= 2;
    return c;
}

/// A ring of `width` entries a sample grown from oldCap slots to cap (powers of two), keeping
/// the last of samples 0 .. made - 1 it held in their new slots.
template <class T>
void Regrow(std::vector<T>& ring, size_t oldCap, size_t cap, size_t width, int made) {
    std::vector<T> old = std::move(ring);
    ring.assign(cap * width, T{});
    for (int j = std::max(made - static_cast<int>(oldCap), 0); j < made; ++j) {
        const size_t a = static_cast<size_t>(j) & (oldCap - 1),
                     b = static_cast<size_t>(j) & (cap - 1);
        std::copy_n(&old[a * width], width, &ring[b * width]);
    }
}

/// The phase factors e^(j w (t - zero)) of ascending finite sample times, one after another:
/// each the last one's turned on by the step between their times (the same few steps again and
/// again on an even grid), or every kTurnsFromBase samples the phase base's turned on by the time
/// since the base, which then becomes the base. Without a zero the first time is the zero.
struct PhaseClock {
    double w = 0;
    double zero = kNaN;
    // The factor of the last time (`last`, at lastTime), the phase base it was turned on from
    // and the factors of the last two steps between times.
    DComplex base{1, 0}, last{1, 0};
    double baseTime = 0, lastTime = 0;
    bool hasBase = false;
    int turns = 0;
    double stepTimes[2] = {kNaN, kNaN};
    DComplex stepTurns[2];
    int nextStep = 0;

    DComplex Next(double tj) {
        if (!hasBase) {
            hasBase = true;
            baseTime = lastTime = tj;
            if (!std::isnan(zero) && tj != zero) base = Turn(w * (tj - zero));
            return last = base;
        }
        const double step = tj - lastTime;
        lastTime = tj;
        if (++turns < kTurnsFromBase) {
            if (step == stepTimes[0]) return last = last * stepTurns[0];
            if (step == stepTimes[1]) return last = last * stepTurns[1];
            stepTimes[nextStep] = step;
            stepTurns[nextStep] = TurnNear(w * step);
            last = last * stepTurns[nextStep];
            nextStep ^= 1;
            return last;
        }
        turns = 0;
        const DComplex r = base * Turn(w * (tj - baseTime));
        // Kept on the unit circle: the rounding of the turns does not add up.
        const double m = std::hypot(r.re, r.im);
        base = m > 0 ? r * (1 / m) : r;
        baseTime = tj;
        return last = base;
    }

    /// The factor of a time t not before the last one, leaving the clock where it is.
    DComplex At(double t) const {
        if (!hasBase) return Turn(w * (t - (std::isnan(zero) ? t : zero)));
        // A step the clock knows has its turn made already (the very same TurnNear).
        const double step = t - lastTime;
        if (step == stepTimes[0]) return last * stepTurns[0];
        if (step == stepTimes[1]) return last * stepTurns[1];
        return last * TurnNear(w * step);
    }
};

/// clock.Next(t) out of line, for a pass that turns the clock on itself while the step repeats.
[[gnu::noinline]] void NextPhase(PhaseClock& clock, double t) {
    clock.Next(t);
}

/// InterpolateY in doubles: a window's two ends at every move, where the extended precision
/// would cost more than the rest of the move and change no more than the last bits.
double Line(double x1, double y1, double x2, double y2, double x) {
    if (x1 == x2) return y1;
    return y1 + (y2 - y1) * ((x - x1) / (x2 - x1));
}

/// e1^h for h = 0..orders.
void Powers(DComplex e1, int orders, DComplex* out) {
    out[0] = {1, 0};
    for (int h = 1; h <= orders; ++h) out[h] = h == 1 ? e1 : out[h - 1] * e1;
}

/// e1^(lowest + h) for h = 0..count - 1, lowest 0 or 1.
void PowersFrom(DComplex e1, int lowest, size_t count, DComplex* out) {
    out[0] = lowest ? e1 : DComplex{1, 0};
    for (size_t h = 1; h < count; ++h) out[h] = out[h - 1] * e1;
}

/// Whether sample i (time times[i] + sh, i >= 1) lies at or before a window's start ts: before
/// it, or at it within a share of its step from sample i - 1 (EndAtSample), wherever the last
/// bits of ts put it. Sample i is the start then, and sample i - 1 no part of the window.
inline bool AtOrBefore(const double* times, double sh, int i, double ts) {
    const double ti = times[i] + sh;
    return ti <= ts || EndAtSample(ts, ti, times[i - 1] + sh);
}

/// Whether sample i (with a sample i + 1 after it) lies before a window's end t and not at it
/// (EndAtSample with sample i + 1 beyond): sample i + 1 takes no part in a window that ends
/// at sample i.
inline bool Before(const double* times, double sh, int i, double t) {
    const double ti = times[i] + sh;
    return ti < t && !EndAtSample(t, ti, times[i + 1] + sh);
}

}  // namespace

/// What a sliding analysis reads: samples 0 .. n - 1 of the signals at the common times plus
/// shift, for the orders lowest (0 with the mean, 1 without it) to `orders` of the fundamental F.
struct SlidingSamples {
    const double* t;
    int n;
    double shift;
    std::vector<TFourierSignal> inputs;
    double F;
    double w;  // 2 pi F
    int orders;
    int lowest;
    size_t K, H1, L, KL;  // signals, orders kept (orders + 1 - lowest), lanes of a signal (2 H1),
                          // of a sample (K L)

    SlidingSamples(const double* times, int count, double sh, std::vector<TFourierSignal> sig,
                   double f, int h, bool withoutMean)
        : t(times),
          n(std::max(count, 0)),
          shift(sh),
          inputs(std::move(sig)),
          F(f),
          w(kTwoPi * f),
          orders(std::max(h, 0)),
          lowest(withoutMean && orders > 0 ? 1 : 0),
          K(inputs.size()),
          H1(static_cast<size_t>(orders) + 1 - static_cast<size_t>(lowest)),
          L(2 * H1),
          KL(K * L) {}

    double Time(int i) const { return t[i] + shift; }
};

/// The samples a window may still need, in a ring, and the sums of the current window. For
/// sample j: its phase factors e^(j h w (t_j - t_0)) of the orders h = lowest..orders (lowest 0,
/// or 1 for a pass that needs no mean) (turned on from a nearby phase base), its
/// products with each signal's value and the trapezoid of interval j (from sample j - 1 to
/// sample j), or 0 with the interval marked spoiled when one of its ends is not usable. The
/// values of a signal take 2 H1 lanes: the real and imaginary parts of each order kept.
///
/// The window's sums follow the window: an interval coming in is added, one going out is
/// subtracted, and every so many steps the sums are added up anew from the ring, so that their
/// rounding errors never gather beyond those of one window's sum.
struct TSlidingFourier::State : SlidingSamples {
    PhaseClock clock;

    size_t cap = 0;  // ring slots, a power of two
    int made = 0;    // samples 0 .. made - 1 are made; the last `cap` of them are in the ring
    std::vector<DComplex> rot;
    std::vector<double> prod, term;
    std::vector<int> usable;  // per sample and signal: a finite value at a finite time
    std::vector<int> bad;     // per sample and signal: its interval is spoiled

    // The window: the intervals from + 1 .. to, their sums per lane and spoiled ones per signal.
    int from = 0, to = 0;
    std::vector<double> sums;
    std::vector<int> spoiled;
    int steps = 0;  // intervals added or subtracted since the sums were added up anew

    int i0 = 0;  // time windows: the last sample at or before the start
    int i1 = 0;  // and the first at or after the end
    // Of the current window: phase factors from its start turned back (rs), at its end (re), of
    // no phase (one), of its inner samples next to the ends (ra, rb); the integrals (z).
    std::vector<DComplex> rs, re, one, ra, rb, z;

    State(const double* times, int count, double sh, std::vector<TFourierSignal> sig, double f,
          int h, int low = 0)
        : SlidingSamples(times, count, sh, std::move(sig), f, h, low > 0),
          sums(KL, 0.0),
          spoiled(K, 0),
          rs(H1),
          re(H1),
          one(H1, DComplex{1, 0}),
          ra(H1),
          rb(H1),
          z(K * H1) {
        clock.w = w;
        Grow(64);
    }

    double Value(size_t k, int i) const { return inputs[k].Values[i] * inputs[k].Scale; }
    size_t Slot(int j) const { return static_cast<size_t>(j) & (cap - 1); }
    const DComplex* RotAt(int j) const { return &rot[Slot(j) * H1]; }

    /// Room for at least `need` samples, keeping those in the ring.
    void Grow(size_t need) {
        const size_t c = RingSlots(cap, need);
        if (c == cap) return;
        Regrow(rot, cap, c, H1, made);
        Regrow(prod, cap, c, KL, made);
        Regrow(term, cap, c, KL, made);
        Regrow(usable, cap, c, K, made);
        Regrow(bad, cap, c, K, made);
        cap = c;
    }

    // The steps done for every sample take the number of orders + 1 as a constant where it is
    // 2 (the fundamental alone), so that their loops unroll (0: taken at run time), and work on
    // local copies of the arrays' addresses, which no store can change.

    /// Makes the samples up to `last`.
    template <size_t kH1>
    void MakeUpTo(int last) {
        const size_t H = kH1 ? kH1 : H1, LL = 2 * H, KK = K, KKL = KK * LL;
        const size_t mask = cap - 1;
        const TFourierSignal* const sig = inputs.data();
        DComplex* const rotP = rot.data();
        double* const prodP = prod.data();
        double* const termP = term.data();
        int* const usableP = usable.data();
        int* const badP = bad.data();
        for (int j = made; j <= last; ++j) {
            const size_t s = static_cast<size_t>(j) & mask, q = static_cast<size_t>(j - 1) & mask;
            const double tj = t[j] + shift;
            DComplex* r = rotP + s * H;
            const bool timeOk = std::isfinite(tj);
            if (timeOk)
                PowersFrom(clock.Next(tj), lowest, H, r);
            else
                std::fill_n(r, H, DComplex{});
            const double half = j == 0 ? 0 : (tj - (t[j - 1] + shift)) / 2;
            for (size_t k = 0; k < KK; ++k) {
                const double v = sig[k].Values[j] * sig[k].Scale;
                const bool ok = timeOk && std::isfinite(v);
                usableP[s * KK + k] = ok;
                const double u = ok ? v : 0;
                // The products are formed in registers where their number is a constant (a
                // store read back at once in other widths would stall).
                double* pk = prodP + s * KKL + k * LL;
                double local[kH1 ? 2 * kH1 : 1];
                double* pl = kH1 ? local : pk;
                for (size_t h = 0; h < H; ++h) {
                    pl[2 * h] = r[h].re * u;
                    pl[2 * h + 1] = r[h].im * u;
                }
                if (kH1) std::copy_n(pl, LL, pk);
                // The trapezoid of the interval that ends here, when both its ends are usable.
                const bool both = j > 0 && ok && usableP[q * KK + k];
                badP[s * KK + k] = j > 0 && !both;
                const double m = both ? half : 0;
                const double* p0 = prodP + q * KKL + k * LL;
                double* x = termP + s * KKL + k * LL;
                for (size_t i = 0; i < LL; ++i) x[i] = m * (p0[i] + pl[i]);
            }
        }
        made = std::max(made, last + 1);
    }

    /// Adds (sign 1) or subtracts (-1) the intervals first .. last.
    template <size_t kH1>
    void Steps(int first, int last, int sign) {
        const size_t LL = 2 * (kH1 ? kH1 : H1), KK = K, KKL = KK * LL, mask = cap - 1;
        const double* const termP = term.data();
        const int* const badP = bad.data();
        double* const S = sums.data();
        int* const sp = spoiled.data();
        const double sg = sign;
        for (int j = first; j <= last; ++j) {
            const size_t s = static_cast<size_t>(j) & mask;
            const double* x = termP + s * KKL;
            for (size_t i = 0; i < KKL; ++i) S[i] += sg * x[i];
            for (size_t k = 0; k < KK; ++k) sp[k] += sign * badP[s * KK + k];
        }
        steps += std::max(last - first + 1, 0);
    }

    /// The sums of the intervals a + 1 .. b added up anew.
    template <size_t kH1>
    void Recount(int a, int b) {
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(spoiled.begin(), spoiled.end(), 0);
        Steps<kH1>(a + 1, b, 1);
        from = a;
        to = b;
        steps = 0;
    }

    /// The window of samples a .. b (a never goes back): its intervals a + 1 .. b.
    void Window(int a, int b) {
        if (H1 == 2)
            Window<2>(a, b);
        else
            Window<0>(a, b);
    }

    template <size_t kH1>
    void Window(int a, int b) {
        // The ring keeps the intervals of both windows while the samples up to b are made.
        const bool overlap = a < b && a < to && from < b;
        Grow(static_cast<size_t>(overlap ? std::max(to, b) - from : std::max(b - a, 0)) + 2);
        MakeUpTo<kH1>(b);
        if (!overlap) {
            Recount<kH1>(a, std::max(a, b));
            return;
        }
        if (to < b) Steps<kH1>(to + 1, b, 1);
        if (to > b) Steps<kH1>(b + 1, to, -1);
        if (from < a) Steps<kH1>(from + 1, a, -1);
        from = a;
        to = b;
        if (steps > std::max(64, 2 * (b - a))) Recount<kH1>(a, b);
    }

    /// z of signal k := the window's sums turned by rs (NaN when an interval is spoiled).
    void Inner(size_t k) {
        DComplex* zk = &z[k * H1];
        if (spoiled[k] != 0) {
            std::fill_n(zk, H1, DComplex{kNaN, kNaN});
            return;
        }
        for (size_t h = 0; h < H1; ++h)
            zk[h] = rs[h] * DComplex{sums[k * L + 2 * h], sums[k * L + 2 * h + 1]};
    }

    /// Adds the trapezoid of an end interval: value va with phase factors pa at its start, vb
    /// with pb at its end, `width` long.
    void AddInterval(size_t k, double va, const DComplex* pa, double vb, const DComplex* pb,
                     double width) {
        DComplex* zk = &z[k * H1];
        const double half = width / 2;
        for (size_t h = 0; h < H1; ++h) zk[h] = zk[h] + (pa[h] * va + pb[h] * vb) * half;
    }

    void Publish(TSlidingFourier& out) const {
        for (size_t k = 0; k < K; ++k) {
            TFourierWindow& r = out.Signals[k];
            const DComplex* zk = &z[k * H1];
            r.DC = F * zk[0].re;
            for (size_t h = 1; h < H1; ++h) {
                r.A[h - 1] = 2 * F * zk[h].re;
                r.B[h - 1] = 2 * F * zk[h].im;
            }
        }
    }
};

TSlidingFourier::TSlidingFourier(const double* times, int count, double shift,
                                 std::vector<TFourierSignal> inputs, double F, int orders)
    : Signals(inputs.size()), s_(new State(times, count, shift, std::move(inputs), F, orders)) {
    for (TFourierWindow& r : Signals) {
        r.A.assign(static_cast<size_t>(s_->orders), 0.0);
        r.B.assign(static_cast<size_t>(s_->orders), 0.0);
    }
}

TSlidingFourier::~TSlidingFourier() {
    delete s_;
}

void TSlidingFourier::MoveToSamples(int first, int last) {
    State& s = *s_;
    s.Window(first, last);
    Points = last - first + 1;
    const DComplex* r = s.RotAt(first);
    for (size_t h = 0; h < s.H1; ++h) s.rs[h] = r[h].Conj();
    for (size_t k = 0; k < s.K; ++k) s.Inner(k);
    s.Publish(*this);
}

bool TSlidingFourier::Fundamental(size_t k, double& a, double& b) const {
    const State& s = *s_;
    a = b = 0;
    if (k >= s.K || s.H1 < 2) return false;
    a = 2 * s.F * s.z[k * s.H1 + 1].re;
    b = 2 * s.F * s.z[k * s.H1 + 1].im;
    return true;
}

void TSlidingFourier::MoveTo(double t) {
    State& s = *s_;
    std::fill(s.z.begin(), s.z.end(), DComplex{});
    if (s.n < 2) {
        Points = 0;
        s.Publish(*this);
        return;
    }
    const double ts = t - 1 / s.F;
    while (s.i0 + 1 < s.n - 1 && AtOrBefore(s.t, s.shift, s.i0 + 1, ts)) ++s.i0;
    s.i1 = std::max(s.i1, s.i0 + 1);
    while (s.i1 < s.n - 1 && Before(s.t, s.shift, s.i1, t)) ++s.i1;
    const int i0 = s.i0, i1 = s.i1;
    Points = i1 - i0 + 1;
    // Phase factors counted from the window's start ts: at its end, and at its inner samples
    // next to the ends; the inner sums are turned from the record's phase to the window's.
    Powers(TurnNear(s.w * (t - ts)), s.orders, s.re.data());
    if (Points > 2) {
        s.Window(i0 + 1, i1 - 1);
        Powers(TurnNear(s.w * (s.Time(i0 + 1) - ts)), s.orders, s.ra.data());
        const DComplex* p0 = s.RotAt(i0 + 1);
        const DComplex* p1 = s.RotAt(i1 - 1);
        for (size_t h = 0; h < s.H1; ++h) {
            s.rs[h] = p0[h].Conj() * s.ra[h];
            s.rb[h] = p1[h] * s.rs[h];
        }
    }
    for (size_t k = 0; k < s.K; ++k) {
        const double w0 = Line(s.Time(i0), s.Value(k, i0), s.Time(i0 + 1), s.Value(k, i0 + 1), ts);
        const double w1 = Line(s.Time(i1 - 1), s.Value(k, i1 - 1), s.Time(i1), s.Value(k, i1), t);
        if (Points == 2) {
            s.AddInterval(k, w0, s.one.data(), w1, s.re.data(), t - ts);
            continue;
        }
        s.Inner(k);
        s.AddInterval(k, w0, s.one.data(), s.Value(k, i0 + 1), s.ra.data(), s.Time(i0 + 1) - ts);
        s.AddInterval(k, s.Value(k, i1 - 1), s.rb.data(), w1, s.re.data(), t - s.Time(i1 - 1));
    }
    s.Publish(*this);
}

/// The samples the windows may still need, in a ring: per sample the phase factors of the orders
/// kept (re and im lanes), and per signal its value times the sample's trapezoid weight, half
/// the time from the sample before it to the one after it (0 with the sample marked when the
/// value or a time is not finite). The sums of the samples lo .. hi follow the windows' inner
/// samples: a sample entering is added, one leaving subtracted (the very same product), and
/// every so many steps they are added up anew, so that their rounding does not gather.
///
/// The steps done for every window take the numbers of signals and lanes as constants where
/// they are those of the fundamentals of three or six curves (0: taken at run time), so that
/// their loops unroll and the sums stay in registers.
struct TSlidingPhasors::State : SlidingSamples {
    std::vector<const double*> values;  // per signal
    std::vector<double> scales;
    PhaseClock clock;

    size_t cap = 0;  // ring slots, a power of two
    int made = 0;    // samples 0 .. made - 1 are made; the last `cap` of them are in the ring
    std::vector<double> rot, weighted;
    std::vector<uint8_t> bad;     // per slot and signal
    std::vector<uint8_t> anyBad;  // per slot: a signal's sample is marked

    int lo = 0, hi = -1;  // the samples in the sums (none while hi < lo)
    std::vector<double> sums;
    std::vector<int> spoiled;  // per signal: marked samples in the sums
    int marked = 0;            // samples in the sums with a mark
    int steps = 0;             // samples added or subtracted since the sums were added up anew
    int i0 = 0, i1 = 0;  // the last sample at or before the window's start, the first at or after
                         // its end
    std::vector<double> endRot;  // the phase factors of the window's end

    State(const double* times, int count, double sh, std::vector<TFourierSignal> sig, double f,
          int h, bool mean, double zero)
        : SlidingSamples(times, count, sh, std::move(sig), f, h, !mean),
          sums(KL, 0.0),
          spoiled(K, 0),
          endRot(L, 0.0) {
        for (const TFourierSignal& g : inputs) {
            values.push_back(g.Values);
            scales.push_back(g.Scale);
        }
        clock.w = w;
        clock.zero = zero;
        Grow(64);
    }

    size_t Slot(int j) const { return static_cast<size_t>(j) & (cap - 1); }

    static void StoreLanes(DComplex e, double* r) {
        r[0] = e.re;
        r[1] = e.im;
    }

    /// e^(lowest + h) for h = 0 .. H1 - 1, as lanes (re, im).
    void PhaseLanes(DComplex e, double* r) const {
        DComplex p = lowest ? e : DComplex{1, 0};
        for (size_t h = 0; h < H1; ++h) {
            r[2 * h] = p.re;
            r[2 * h + 1] = p.im;
            p = p * e;
        }
    }

    /// Room for at least `need` samples, keeping those in the ring.
    void Grow(size_t need) {
        const size_t c = RingSlots(cap, need);
        if (c == cap) return;
        Regrow(rot, cap, c, L, made);
        Regrow(weighted, cap, c, K, made);
        Regrow(bad, cap, c, K, made);
        Regrow(anyBad, cap, c, 1, made);
        cap = c;
    }

    template <size_t kK = 0>
    void MakeUpTo(int last) {
        const size_t KK = kK ? kK : K;
        const double* const* vp = values.data();
        const double* sc = scales.data();
        for (int j = made; j <= last; ++j) {
            const size_t s = Slot(j);
            const double tj = Time(j);
            // The first and the last sample are never inside a window: they need no weight.
            const double m = j > 0 && j + 1 < n ? (t[j + 1] - t[j - 1]) / 2 : 0;
            const bool timeOk = std::isfinite(tj) && std::isfinite(m);
            double* r = &rot[s * L];
            if (!std::isfinite(tj))
                std::fill_n(r, L, 0.0);
            else if (H1 == 1 && lowest)  // the fundamental alone
                StoreLanes(clock.Next(tj), r);
            else
                PhaseLanes(clock.Next(tj), r);
            double* __restrict wv = &weighted[s * KK];
            double all = timeOk ? 0 : kNaN;
            for (size_t k = 0; k < KK; ++k) {
                wv[k] = vp[k][j] * sc[k] * m;
                all += wv[k];
            }
            // A sum that is finite has no value that is not (a sample's marks are read only
            // where it has any).
            anyBad[s] = !std::isfinite(all);
            if (!anyBad[s]) continue;
            uint8_t* __restrict bd = &bad[s * KK];
            for (size_t k = 0; k < KK; ++k) {
                const bool ok = timeOk && std::isfinite(wv[k]);
                bd[k] = !ok;
                if (!ok) wv[k] = 0;
            }
        }
        made = std::max(made, last + 1);
    }

    /// The marks of sample j counted in (sign 1) or out (-1) of the sums.
    void Mark(size_t s, int sign) {
        marked += sign;
        for (size_t k = 0; k < K; ++k) spoiled[k] += sign * bad[s * K + k];
    }

    /// Adds (sign 1) or subtracts (-1) sample j to or from the sums S.
    template <size_t kK, size_t kL>
    void Add(double* __restrict S, int j, double sign) {
        const size_t KK = kK ? kK : K, LL = kL ? kL : L, s = Slot(j);
        const double* __restrict r = &rot[s * LL];
        const double* __restrict wv = &weighted[s * KK];
        for (size_t k = 0; k < KK; ++k) {
            const double wk = sign * wv[k];
            for (size_t i = 0; i < LL; ++i) S[k * LL + i] += r[i] * wk;
        }
        if (anyBad[s]) Mark(s, sign > 0 ? 1 : -1);
    }

    /// Sample `in` added to the sums and `out` subtracted, in one pass over them.
    template <size_t kK, size_t kL>
    void Swap(double* __restrict S, int in, int out) {
        const size_t KK = kK ? kK : K, LL = kL ? kL : L, s = Slot(in), o = Slot(out);
        const double* __restrict ri = &rot[s * LL];
        const double* __restrict ro = &rot[o * LL];
        const double* __restrict wi = &weighted[s * KK];
        const double* __restrict wo = &weighted[o * KK];
        for (size_t k = 0; k < KK; ++k) {
            const double a = wi[k], b = wo[k];
            for (size_t i = 0; i < LL; ++i) {
                S[k * LL + i] += ri[i] * a;
                S[k * LL + i] -= ro[i] * b;
            }
        }
        if (anyBad[s]) Mark(s, 1);
        if (anyBad[o]) Mark(o, -1);
    }

    template <size_t kK, size_t kL>
    void Recount(double* S, int a, int b) {
        std::fill_n(S, KL, 0.0);
        std::fill(spoiled.begin(), spoiled.end(), 0);
        marked = 0;
        for (int j = a; j <= b; ++j) Add<kK, kL>(S, j, 1);
        lo = a;
        hi = b;
        steps = 0;
    }

    /// The sums moved to the inner samples a .. b (a <= b, neither going back).
    template <size_t kK, size_t kL>
    void Inner(double* S, int a, int b) {
        if (a == lo + 1 && b == hi + 1 && lo <= hi && made == b &&
            static_cast<size_t>(b - lo) + 2 <= cap) {  // the window one sample on, as mostly
            MakeUpTo<kK>(b);
            Swap<kK, kL>(S, b, lo);
            lo = a;
            hi = b;
            steps += 2;
            if (steps > std::max(64, 4 * (b - a + 1))) Recount<kK, kL>(S, a, b);
            return;
        }
        const bool overlap = lo <= hi && a <= hi;
        Grow(static_cast<size_t>(b - (overlap ? lo : a)) + 2);
        // No window needs a sample before a window's first again: those far behind it (the
        // samples before a range late in the record) are not made at all, and the phase clock
        // starts anew at the window.
        if (!overlap && a - made > kTurnsFromBase) {
            made = a;
            clock.hasBase = false;
        }
        MakeUpTo<kK>(b);
        if (!overlap) {
            Recount<kK, kL>(S, a, b);
            return;
        }
        int in = hi + 1, out = lo;
        for (; in <= b && out < a; ++in, ++out) Swap<kK, kL>(S, in, out);
        for (; in <= b; ++in) Add<kK, kL>(S, in, 1);
        for (; out < a; ++out) Add<kK, kL>(S, out, -1);
        steps += (b - hi) + (a - lo);
        lo = a;
        hi = b;
        // Added up anew after four windows' worth of steps: the rounding of as many additions
        // stays far below the last bits a result shows.
        if (steps > std::max(64, 4 * (b - a + 1))) Recount<kK, kL>(S, a, b);
    }

    /// PhaseLanes with the number of orders kept a constant, so that its steps unroll.
    template <size_t kH1>
    void PhaseLanesOf(DComplex e, double* r) const {
        // p e as (p.re, p.re) (e.re, e.im) + (p.im, p.im) (-e.im, e.re): DComplex's product.
        const TTwo e1 = {e.re, e.im}, e2 = {-e.im, e.re};
        TTwo p = lowest ? e1 : TTwo{1, 0};
        for (size_t h = 0; h < kH1; ++h) {
            StoreTwo(r + 2 * h, p);
            if (h + 1 < kH1) p = TTwo{p[0], p[0]} * e1 + TTwo{p[1], p[1]} * e2;
        }
    }

    /// Windows from the first of ends[0..count) on as long as each is the last one moved one
    /// sample on with a plain sample coming in: the window's inner samples lo + 1 .. b (those
    /// of the last window, lo .. hi, moved on by one, the ring holding both), sample b the next
    /// to make, inside the record, at a time a step the clock knows after the last one (no new
    /// step, no new phase base), with a finite weight and finite values, and the sums not due to
    /// be added up anew. Such a window is done in one pass with the state in locals: sample b
    /// made as MakeUpTo makes it, the sums moved as Swap moves them and the signals' Y written
    /// as Run writes them, with the same operations in the same order. Returns the number of
    /// windows done; Run does the next one.
    template <size_t kK, size_t kL>
    size_t RunPlain(const double* __restrict ends, size_t count, double* __restrict sums,
                    double* __restrict out, int* __restrict points, uint8_t* __restrict marks,
                    const double* const* vp, const double* scp) {
        constexpr size_t kH = kL / 2;  // phasors of a signal: orders kept
        // The fundamentals alone of an even number of signals go two signals at a time: the
        // real parts of both in one TTwo, the imaginary parts in another.
        constexpr bool kPairs = kL == 2 && kK % 2 == 0;
        constexpr size_t kP = kPairs ? kK / 2 : 1;
        // Else the sums as phasors: in registers where they are few, else where they are.
        constexpr bool kFew = !kPairs && kK * kH <= 6;
        const int last = n - 1;
        if (last < 2 || !clock.hasBase || lo > hi || made != hi + 1 || lo != i0 + 1 || hi != i1 - 1)
            return 0;
        // A plain window keeps the number of inner samples (b - a = hi - lo), and with it the
        // ring's room for both windows and the steps the sums take before they are added up
        // anew; those and the turns before the clock's next phase base are counted down.
        const int width = hi - lo;
        if (static_cast<size_t>(width) + 3 > cap) return 0;
        // The phasors of every order taken as Twos where they lie (a vector's doubles, the
        // lanes of a sample or a window an even number).
        if (!kPairs && !(AlignedForTwo(rot.data()) && AlignedForTwo(sums) && AlignedForTwo(out)))
            return 0;
        const int left =
            std::min((std::max(64, 4 * (width + 1)) - steps) / 2, kTurnsFromBase - 1 - clock.turns);
        const double period = 1 / F, sh = shift;
        const double* const times = t;
        const size_t mask = cap - 1;
        double* const rotP = rot.data();
        double* const weightP = weighted.data();
        uint8_t* const badP = anyBad.data();
        int w0 = i0, w1 = i1;
        DComplex e = clock.last;
        double lastTime = clock.lastTime;
        const double step0 = clock.stepTimes[0], step1 = clock.stepTimes[1];
        const DComplex turn0 = clock.stepTurns[0], turn1 = clock.stepTurns[1];
        const double cw = clock.w;
        TTwo sumRe[kP], sumIm[kP], scale2[kP];
        TTwo few[kFew ? kK * kH : 1];
        if constexpr (kPairs) {
            for (size_t p = 0; p < kP; ++p) {
                sumRe[p] = TTwo{sums[4 * p], sums[4 * p + 2]};
                sumIm[p] = TTwo{sums[4 * p + 1], sums[4 * p + 3]};
                scale2[p] = TTwo{scp[2 * p], scp[2 * p + 1]};
            }
        } else if constexpr (kFew) {
            for (size_t j = 0; j < kK * kH; ++j) few[j] = LoadTwo(sums + 2 * j);
        }
        size_t w = 0;
        for (; w < count && static_cast<int>(w) < left; ++w, out += kK * kL, marks += kK) {
            const double t = ends[w], ts = t - period;
            // The window one sample on: Run's search finds sample n0 (the last at or before ts)
            // and n1 (the first at or after t) each one on from the last window's (a sample at
            // an end as AtOrBefore and Before take it).
            const int n0 = w0 + 1, n1 = w1 + 1, a = n0 + 1, b = w1;
            if (n1 > last) break;
            const double t0 = times[n0] + sh, ta = times[a] + sh, tb = times[b] + sh,
                         t1 = times[n1] + sh;
            if (!AtOrBefore(times, sh, n0, ts) || AtOrBefore(times, sh, a, ts) ||
                !Before(times, sh, b, t) || (n1 < last ? Before(times, sh, n1, t) : t1 < t))
                break;
            const double step = tb - lastTime;
            DComplex turn;
            if (step == step0)
                turn = turn0;
            else if (step == step1)
                turn = turn1;
            else
                break;
            // Sample b's weighted values, as MakeUpTo makes them; any that is not finite (or a
            // weight that is not) leaves the sample to it.
            const double m = (times[b + 1] - times[b - 1]) / 2;
            TTwo vbRaw[kP], in2[kP];
            double in1[kPairs ? 1 : kK];
            bool finite;
            if constexpr (kPairs) {
                TTwo check = {0, 0};
                for (size_t p = 0; p < kP; ++p) {
                    vbRaw[p] = TTwo{vp[2 * p][b], vp[2 * p + 1][b]};
                    in2[p] = vbRaw[p] * scale2[p] * m;
                    check += in2[p] - in2[p];
                }
                finite = check[0] == 0 && check[1] == 0;
            } else {
                double all = std::isfinite(m) ? 0 : kNaN;
                for (size_t k = 0; k < kK; ++k) {
                    in1[k] = vp[k][b] * scp[k] * m;
                    all += in1[k];
                }
                finite = std::isfinite(all);
            }
            if (!finite) break;
            // Sample b made, the clock turned on to it.
            w0 = n0;
            w1 = n1;
            e = e * turn;
            lastTime = tb;
            const size_t sIn = static_cast<size_t>(b) & mask, sOut = static_cast<size_t>(n0) & mask;
            double* const rb = rotP + sIn * kL;
            PhaseLanesOf<kH>(e, rb);
            if constexpr (kPairs)
                for (size_t p = 0; p < kP; ++p) StoreTwo(weightP + sIn * kK + 2 * p, in2[p]);
            else
                std::copy_n(in1, kK, weightP + sIn * kK);
            badP[sIn] = 0;
            if (badP[sOut]) Mark(sOut, -1);
            // The end's phase factors, as clock.At gives them.
            const double endStep = t - lastTime;
            DComplex endTurn;
            if (endStep == step0)
                endTurn = turn0;
            else if (endStep == step1)
                endTurn = turn1;
            else
                endTurn = TurnNear(cw * endStep);
            alignas(TTwo) double P[kL];
            PhaseLanesOf<kH>(e * endTurn, P);
            // The end terms as Run forms them.
            const double f0 = ta == t0 ? 0 : (ts - t0) / (ta - t0),
                         f1 = t1 == tb ? 0 : (t - tb) / (t1 - tb);
            const double c0 = (ta - ts) / 2, c1 = (t - tb) / 2;
            const double g0 = c0 * (1 - f0), ga = c0 * f0, gb = c1 * (1 - f1), g1 = c1 * f1;
            const double ca = (t0 - ts) / 2, cb = (t - t1) / 2;
            const double* __restrict ra = rotP + (static_cast<size_t>(a) & mask) * kL;
            const double* __restrict ro = rotP + sOut * kL;
            const double* __restrict wo = weightP + sOut * kK;
            if constexpr (kPairs) {
                const auto splat = [](double x) { return TTwo{x, x}; };
                const TTwo raRe = splat(ra[0]), raIm = splat(ra[1]), rbRe = splat(rb[0]),
                           rbIm = splat(rb[1]), roRe = splat(ro[0]), roIm = splat(ro[1]),
                           pRe = splat(P[0]), pIm = splat(P[1]);
#pragma GCC unroll 4
                for (size_t p = 0; p < kP; ++p) {
                    const size_t k = 2 * p;
                    const TTwo v0 = {vp[k][n0], vp[k + 1][n0]}, vA = {vp[k][a], vp[k + 1][a]},
                               vB = vbRaw[p], v1 = {vp[k][n1], vp[k + 1][n1]}, sc = scale2[p];
                    const TTwo va = vA * sc, vb = vB * sc;
                    const TTwo gamma = sc * (v0 * g0 + vA * ga + vB * gb + v1 * g1);
                    const TTwo alpha = va * ca, beta = vb * cb;
                    const TTwo in = in2[p], gone = LoadTwo(wo + k);
                    TTwo re = sumRe[p] + rbRe * in;
                    re -= roRe * gone;
                    sumRe[p] = re;
                    TTwo im = sumIm[p] + rbIm * in;
                    im -= roIm * gone;
                    sumIm[p] = im;
                    const TTwo yRe = re + raRe * alpha + rbRe * beta + pRe * gamma;
                    const TTwo yIm = im + raIm * alpha + rbIm * beta + pIm * gamma;
                    StoreTwo(out + 2 * k, TTwo{yRe[0], yIm[0]});
                    StoreTwo(out + 2 * k + 2, TTwo{yRe[1], yIm[1]});
                    // A value that is not finite makes gamma so, or is marked in the sums.
                    const TTwo finite2 = gamma - gamma;
                    marks[k] = finite2[0] != 0;
                    marks[k + 1] = finite2[1] != 0;
                }
            } else {
#pragma GCC unroll 6
                for (size_t k = 0; k < kK; ++k) {
                    const double* v = vp[k];
                    const double sc = scp[k], va = v[a] * sc, vb = v[b] * sc;
                    const double gamma = sc * (v[n0] * g0 + v[a] * ga + v[b] * gb + v[n1] * g1);
                    const double alpha = va * ca, beta = vb * cb;
                    const double in = in1[k], gone = wo[k];
                    TTwo* y = TwosAt(out + k * kL);
                    const TTwo *rIn = TwosAt(rb), *rOut = TwosAt(ro), *rA = TwosAt(ra),
                               *rP = TwosAt(P);
                    TTwo* S = TwosAt(sums) + k * kH;
#pragma GCC unroll 16
                    for (size_t q = 0; q < kH; ++q) {
                        const size_t j = k * kH + q;
                        TTwo sum = (kFew ? few[kFew ? j : 0] : S[q]) + rIn[q] * in;
                        sum -= rOut[q] * gone;
                        if constexpr (kFew)
                            few[j] = sum;
                        else
                            S[q] = sum;
                        y[q] = sum + rA[q] * alpha + rIn[q] * beta + rP[q] * gamma;
                    }
                    // A value that is not finite makes gamma so, or is marked in the sums.
                    marks[k] = !std::isfinite(gamma);
                }
            }
            if (marked > 0)
                for (size_t k = 0; k < kK; ++k) marks[k] |= spoiled[k] != 0;
            points[w] = n1 - n0 + 1;
        }
        if constexpr (kPairs) {
            for (size_t p = 0; p < kP; ++p) {
                sums[4 * p] = sumRe[p][0];
                sums[4 * p + 1] = sumIm[p][0];
                sums[4 * p + 2] = sumRe[p][1];
                sums[4 * p + 3] = sumIm[p][1];
            }
        } else if constexpr (kFew) {
            for (size_t j = 0; j < kK * kH; ++j) StoreTwo(sums + 2 * j, few[j]);
        }
        const int done = static_cast<int>(w);
        i0 = w0;
        i1 = w1;
        lo = w0 + 1;
        hi = w1 - 1;
        made = hi + 1;
        steps += 2 * done;
        clock.turns += done;
        clock.last = e;
        clock.lastTime = lastTime;
        return w;
    }

    template <size_t kK, size_t kL>
    void Run(const double* ends, size_t count, double* out, int* points, uint8_t* marks) {
        const size_t KK = kK ? kK : K, LL = kL ? kL : L;
        // With the sizes constant and few sums they are kept in a local array the compiler may
        // hold in registers throughout.
        constexpr size_t kLocal = kK * kL <= 12 ? kK * kL : 0;
        double local[kLocal ? kLocal : 1];
        double* S = sums.data();
        if constexpr (kLocal > 0) {
            std::copy_n(sums.data(), kLocal, local);
            S = local;
        }
        const double* const* vp = values.data();
        const double* scp = scales.data();
        const double* localValues[kK ? kK : 1];
        double localScales[kK ? kK : 1];
        if constexpr (kK > 0) {
            std::copy_n(vp, kK, localValues);
            std::copy_n(scp, kK, localScales);
            vp = localValues;
            scp = localScales;
        }
        // In locals: the stores of the results (bytes among them) could change any member.
        const double period = 1 / F, sh = shift;
        const double* const times = t;
        const int last = n - 1;
        for (size_t w = 0; w < count; ++w, out += KL, marks += KK) {
            if constexpr (kK > 0 && kL > 0) {
                const size_t done =
                    RunPlain<kK, kL>(ends + w, count - w, S, out, points + w, marks, vp, scp);
                w += done;
                out += done * KL;
                marks += done * KK;
                if (w == count) break;
            }
            const double t = ends[w], ts = t - period;
            if (last < 1) {
                points[w] = 0;
                std::fill_n(out, KL, 0.0);
                std::fill_n(marks, KK, uint8_t{0});
                continue;
            }
            while (i0 + 1 < last && AtOrBefore(times, sh, i0 + 1, ts)) ++i0;
            i1 = std::max(i1, i0 + 1);
            while (i1 < last && Before(times, sh, i1, t)) ++i1;
            points[w] = i1 - i0 + 1;
            const int a = i0 + 1, b = i1 - 1;
            if (a <= b)
                Inner<kK, kL>(S, a, b);
            else
                MakeUpTo(i0);
            if (H1 == 1 && lowest)
                StoreLanes(clock.At(t), endRot.data());
            else
                PhaseLanes(clock.At(t), endRot.data());
            const double* P = endRot.data();
            // A signal's integral over the window is its sums plus terms of four samples: the
            // partial end intervals from ts and to t, whose end values lie on the lines from
            // sample i0 to sample a and from b to i1 (as Line), and, where the sums weigh
            // sample a as if interval a (from i0) were whole and b as if b + 1 (to i1) were,
            // those parts taken out. g0 .. g1 weigh the four values at P, ca and cb at a and b.
            const double t0 = Time(i0), t1 = Time(i1);
            if (a > b) {  // no sample inside: one interval from end to end
                const double half = (t - ts) / 2;
                const double f0 = t1 == t0 ? 0 : (ts - t0) / (t1 - t0),
                             f1 = t1 == t0 ? 0 : (t - t0) / (t1 - t0);
                const double g0 = half * ((1 - f0) + (1 - f1)), g1 = half * (f0 + f1);
                for (size_t k = 0; k < KK; ++k) {
                    const double gamma = scp[k] * (vp[k][i0] * g0 + vp[k][i1] * g1);
                    for (size_t i = 0; i < LL; ++i) out[k * LL + i] = P[i] * gamma;
                    marks[k] = !std::isfinite(gamma);
                }
                continue;
            }
            const double ta = Time(a), tb = Time(b);
            const double f0 = ta == t0 ? 0 : (ts - t0) / (ta - t0),
                         f1 = t1 == tb ? 0 : (t - tb) / (t1 - tb);
            const double c0 = (ta - ts) / 2, c1 = (t - tb) / 2;
            const double g0 = c0 * (1 - f0), ga = c0 * f0, gb = c1 * (1 - f1), g1 = c1 * f1;
            const double ca = (t0 - ts) / 2, cb = (t - t1) / 2;
            // The phase factors in locals: the stores of the results could not change them.
            const double* ra = &rot[Slot(a) * LL];
            const double* rb = &rot[Slot(b) * LL];
            double localRa[kL ? kL : 1], localRb[kL ? kL : 1], localP[kL ? kL : 1];
            if constexpr (kL > 0) {
                std::copy_n(ra, kL, localRa);
                std::copy_n(rb, kL, localRb);
                std::copy_n(P, kL, localP);
                ra = localRa;
                rb = localRb;
                P = localP;
            }
            for (size_t k = 0; k < KK; ++k) {
                const double* v = vp[k];
                const double sc = scp[k], va = v[a] * sc, vb = v[b] * sc;
                const double gamma = sc * (v[i0] * g0 + v[a] * ga + v[b] * gb + v[i1] * g1);
                const double alpha = va * ca, beta = vb * cb;
                const double* Sk = S + k * LL;
                double* y = out + k * LL;
                for (size_t i = 0; i < LL; ++i)
                    y[i] = Sk[i] + ra[i] * alpha + rb[i] * beta + P[i] * gamma;
                // A value that is not finite makes gamma so, or is marked in the sums.
                marks[k] = !std::isfinite(gamma);
            }
            if (marked > 0)
                for (size_t k = 0; k < KK; ++k) marks[k] |= spoiled[k] != 0;
        }
        if constexpr (kLocal > 0) std::copy_n(local, kLocal, sums.data());
    }
};

TSlidingPhasors::TSlidingPhasors(const double* times, int count, double shift,
                                 std::vector<TFourierSignal> inputs, double F, int orders,
                                 bool mean, double zero)
    : s_(new State(times, count, shift, std::move(inputs), F, orders, mean, zero)) {}

TSlidingPhasors::~TSlidingPhasors() {
    delete s_;
}

size_t TSlidingPhasors::Lanes() const {
    return s_->KL;
}

void TSlidingPhasors::Windows(const double* ends, size_t count, double* phasors, int* points,
                              uint8_t* spoiled) {
    State& s = *s_;
    if (s.L == 2 && s.K == 6)
        s.Run<6, 2>(ends, count, phasors, points, spoiled);
    else if (s.L == 2 && s.K == 3)
        s.Run<3, 2>(ends, count, phasors, points, spoiled);
    else if (s.L == 28 && s.K == 6)  // the powers of six curves: the mean and 13 harmonics
        s.Run<6, 28>(ends, count, phasors, points, spoiled);
    else
        s.Run<0, 0>(ends, count, phasors, points, spoiled);
}

namespace {

/// The square of the least current a window must hold, limit = imax * tolerance / 100 (the
/// square root of |I|^2 left out: it would cost as much as the rest); -1 lets any current pass.
double LeastSquared(double limit) {
    return limit <= 0 ? -1 : limit * limit;
}

/// U / I of the phasors bu + j au and bi + j ai into rr and xx, without a branch that depends on
/// the data; false where |I|^2 is below `least` (LeastSquared; NaN fails it), and where R or X
/// is no finite number, as for no current at all.
inline bool DivideImpedance(double au, double bu, double ai, double bi, double least, double& rr,
                            double& xx) {
    const double den = bi * bi + ai * ai, inverse = 1 / den;
    rr = (bu * bi + au * ai) * inverse;
    xx = (au * bi - bu * ai) * inverse;
    return (den >= least) & ((rr - rr) + (xx - xx) == 0);
}

/// U / I of the phasors (see ImpedanceOfWindow); 0 and 0 when it fails.
bool PhasorImpedance(double au, double bu, double ai, double bi, double limit, double& r,
                     double& x) {
    double rr = 0, xx = 0;
    const bool ok = DivideImpedance(au, bu, ai, bi, LeastSquared(limit), rr, xx);
    r = ok ? rr : 0;
    x = ok ? xx : 0;
    return ok;
}

}  // namespace

bool ImpedanceOfWindow(const TSlidingFourier& f, double imax, double tolerance, double& r,
                       double& x) {
    double au = 0, bu = 0, ai = 0, bi = 0;
    r = x = 0;
    if (!f.Fundamental(0, au, bu) || !f.Fundamental(1, ai, bi)) return false;
    return PhasorImpedance(au, bu, ai, bi, imax * tolerance / 100, r, x);
}

void SlideImpedance(const double* times, const double* u, const double* i, int count, int width,
                    double imax, double tolerance, double F, double* r, double* x, uint8_t* valid,
                    double* pointTimes) {
    if (width < 1 || count < width) return;
    const double noPoint = valid ? 0 : kNaN;
    if (width == 1) {
        // Windows of one sample hold no interval: no point is valid.
        for (int k = 0; k < count; ++k) {
            pointTimes[k] = times[k];
            r[k] = x[k] = noPoint;
            if (valid) valid[k] = 0;
        }
        return;
    }
    // The windows of TSlidingFourier::MoveToSamples for two signals and the fundamental alone,
    // in one pass with each sample's values in registers: per sample its phase factor (turned on
    // from the last one's by the step), its products with U and I, the trapezoids of the
    // interval that ends at it into a ring and the window's four sums, the leaving interval's
    // taken out; per window U / I of its sums. The sums are left in the record's phase: turned
    // to the window's own, U and I would both turn alike, and their ratio would not.
    const double limit = imax * tolerance / 100, twoF = 2 * F;
    const size_t cap = RingSlots(0, static_cast<size_t>(width) + 1), mask = cap - 1;
    // The trapezoids of the intervals in the window, 0 in slots not yet filled.
    std::vector<double> ring(4 * cap, 0.0);
    double* const terms = ring.data();
    // The phase clock's state the pass turns on itself (the last factor, its time, the turns
    // since the base and the two steps it knows), handed to the clock for anything else: a first
    // time, a new step, a new base.
    PhaseClock clock;
    clock.w = kTwoPi * F;
    double er = 1, ei = 0, at = 0, steps[2] = {kNaN, kNaN};
    DComplex stepTurns[2];
    int turns = 0;
    const auto slowTurn = [&](double tj) {
        clock.last = {er, ei};
        clock.lastTime = at;
        clock.turns = turns;
        NextPhase(clock, tj);
        er = clock.last.re;
        ei = clock.last.im;
        at = clock.lastTime;
        turns = clock.turns;
        std::copy_n(clock.stepTimes, 2, steps);
        std::copy_n(clock.stepTurns, 2, stepTurns);
    };
    // The window's sums, the moves since they were added up anew (counted from the first
    // window on), the last spoiled interval; the last sample's products (0 where it is not
    // usable) and whether its U and I are usable.
    double S[4] = {}, last[4] = {};
    int moves = -width, lastSpoiled = -1;
    bool lastU = false, lastI = false;
    const int limitMoves = std::max(32, 4 * (width - 1));
    const double least = LeastSquared(limit);
    // The phase factor turned on by one of the two steps the clock knows.
    const auto turnByKnownStep = [&](double step, double tj) {
        const DComplex t = step == steps[0] ? stepTurns[0] : stepTurns[1];
        const double nr = er * t.re - ei * t.im;
        ei = er * t.im + ei * t.re;
        er = nr;
        at = tj;
        ++turns;
    };
    for (int j = 0; j < count; ++j) {
        const double tj = times[j], uj = u[j], ij = i[j];
        const double step = tj - at;
        double y[4], in[4];
        // Mostly the step is one the clock knows, and this sample and the last are usable (a
        // difference of a value from itself is 0 unless it is infinite or no number).
        if (lastU & lastI & (turns + 1 < kTurnsFromBase) &
            ((step == steps[0]) | (step == steps[1])) & ((uj - uj) + (ij - ij) == 0)) {
            turnByKnownStep(step, tj);
            const double half = step / 2;
            y[0] = er * uj;
            y[1] = ei * uj;
            y[2] = er * ij;
            y[3] = ei * ij;
            for (int k = 0; k < 4; ++k) in[k] = half * (last[k] + y[k]);
        } else {
            // The phase factor: the last one's turned on by a step the clock knows, else the
            // clock's; 0 without a finite time.
            const bool timeOk = std::isfinite(tj);
            if (turns + 1 < kTurnsFromBase && (step == steps[0] || step == steps[1])) {
                turnByKnownStep(step, tj);
            } else if (timeOk) {
                slowTurn(tj);
            }
            const double fr = timeOk ? er : 0, fi = timeOk ? ei : 0;
            const bool okU = timeOk && std::isfinite(uj), okI = timeOk && std::isfinite(ij);
            const double vu = okU ? uj : 0, vi = okI ? ij : 0;
            y[0] = fr * vu;
            y[1] = fi * vu;
            y[2] = fr * vi;
            y[3] = fi * vi;
            // The trapezoids of the interval that ends here (the step from the last sample's
            // time, where both its ends are usable).
            const bool bothU = okU && lastU, bothI = okI && lastI;
            const double half = step / 2, mu = bothU ? half : 0, mi = bothI ? half : 0;
            const double m[4] = {mu, mu, mi, mi};
            for (int k = 0; k < 4; ++k) in[k] = m[k] * (last[k] + y[k]);
            if (j > 0 && !(bothU && bothI)) lastSpoiled = j;
            lastU = okU;
            lastI = okI;
        }
        // The window's first interval goes out (a slot not yet filled before the first
        // window), the new sample's comes in (0 for the first sample).
        const int first = j - width + 1;  // of the window that ends here
        const size_t slot = static_cast<size_t>(j) & mask, out = static_cast<size_t>(first) & mask;
        for (int k = 0; k < 4; ++k) S[k] -= terms[4 * out + k];
        std::copy_n(in, 4, terms + 4 * slot);
        std::copy_n(y, 4, last);
        for (int k = 0; k < 4; ++k) S[k] += in[k];
        // Added up anew after four windows' worth of moves: the rounding of as many additions
        // stays far below the last bits a result shows.
        if (++moves > limitMoves) {
            std::fill_n(S, 4, 0.0);
            for (int q = first + 1; q <= j; ++q)
                for (int k = 0; k < 4; ++k) S[k] += terms[4 * (static_cast<size_t>(q) & mask) + k];
            moves = 0;
        }
        if (first < 0) continue;
        double rr = 0, xx = 0;
        const bool ok =
            DivideImpedance(twoF * S[0], twoF * S[1], twoF * S[2], twoF * S[3], least, rr, xx) &
            (lastSpoiled <= first);
        r[first] = ok ? rr : noPoint;
        x[first] = ok ? xx : noPoint;
        if (valid) valid[first] = ok;
        pointTimes[first] = tj;
    }
}
