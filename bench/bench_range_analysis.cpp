// The analyses over time on a long record: symmetrical components and powers of six channels
// (Ua .. Ic) at 10 kHz, of 10,000 to 10,000,000 samples each (1 s to 1000 s; one window end per
// sample, of the longest record the last 2,000,000 an analysis takes at once), next to the
// least work of a one-period window slid over them (bench/Floors.h): for every sample of the six
// channels and every harmonic order the analysis takes, the sample times the window's cosine and
// sine added to running sums and the leaving sample's taken out (the window's cosines and sines
// in a table, the index stepped on from sample to sample), for the powers also the samples
// alone (each curve's constant part), the window's trapezoid sums formed from them, and at
// every window end the twelve values the analysis gives made from the window's phasors (the
// sequences, their magnitudes and U / I; or the powers of the constant parts and of every order,
// their sums and cos phi) and written into fresh memory, all twelve series held at once as the
// result holds them. The analysis integrates a window by trapezoids, its first and last sample
// weighed half; on a period of whole sample steps both have the entering sample's cosine and
// sine, so that the window's sums are the running sums less half the entering sample's
// difference from the leaving one times them (a product the running sums took already, halved
// and taken out). (Until this floor left out the constant parts, whose product every phase's P
// holds; before that it summed each window's samples as rectangles, every one weighed whole,
// which is a value the analysis never gives and less than the least work for the one it gives;
// before that it found each table index by a division, which cost it more than the sums
// themselves, made no value of a window and wrote each series into the memory the one before
// had freed.)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/Floors.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "oscillograph/RangeAnalysis.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStep = 1e-4;  // 10 kHz

std::unique_ptr<TPoleCreate> LongRecord(int samples) {
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    head.Channels.clear();
    MasReal steps(samples);
    for (int i = 0; i < samples; ++i) steps[i] = i * kStep;
    const TSharedReal times(std::move(steps));  // one time base, as a reader gives its channels
    for (int c = 0; c < 6; ++c) {
        TData ch;
        ch.Selected = 1;
        ch.Name = std::string(c < 3 ? "U" : "I") + "abc"[c % 3];
        ch.Window = 1 + c / 3;
        ch.Times = times;
        MasReal& values = ch.Values.Edit();
        values.resize(samples);
        const double m = c < 3 ? 100 : 10, lag = c < 3 ? 0 : 0.5;
        for (int i = 0; i < samples; ++i)
            values[i] = m * std::sin(2 * kPi * 50 * times[i] - (c % 3) * 2 * kPi / 3 - lag) +
                        0.1 * m * std::sin(2 * kPi * 150 * times[i]);
        head.Channels.push_back(std::move(ch));
    }
    head.ChannelCount = head.AnalogCount = 6;
    auto d = std::make_unique<TPoleCreate>();
    d->Config.Layout = 0;
    d->LoadData();
    head.Clear();
    head.Channels.clear();
    return d;
}

/// The twelve values of a window from its phasors (re, im per curve and order, order h of curve
/// c at c * orders + h - 1): U1, U2, U0, I1, I2, I0 (magnitudes), R1, R2, R0, X1, X2, X0.
void Sequences(const double* re, const double* im, int orders, double* row) {
    const double c = -0.5, s = std::sqrt(3.0) / 2;  // a = c + js
    double sr[6], si[6];                            // S1, S2, S0 of U, then of I
    for (int g = 0; g < 2; ++g) {
        const size_t k = static_cast<size_t>(3 * g * orders), o = static_cast<size_t>(orders);
        const double ar = re[k], ai = im[k], br = re[k + o], bi = im[k + o], cr = re[k + 2 * o],
                     ci = im[k + 2 * o];
        // a * B and a^2 * C, a^2 * B and a * C.
        const double abr = c * br - s * bi, abi = c * bi + s * br;
        const double a2br = c * br + s * bi, a2bi = c * bi - s * br;
        const double acr = c * cr - s * ci, aci = c * ci + s * cr;
        const double a2cr = c * cr + s * ci, a2ci = c * ci - s * cr;
        sr[3 * g] = ar + abr + a2cr;
        si[3 * g] = ai + abi + a2ci;
        sr[3 * g + 1] = ar + a2br + acr;
        si[3 * g + 1] = ai + a2bi + aci;
        sr[3 * g + 2] = ar + br + cr;
        si[3 * g + 2] = ai + bi + ci;
    }
    for (int q = 0; q < 6; ++q) row[q] = std::sqrt(sr[q] * sr[q] + si[q] * si[q]) / 3;
    for (int q = 0; q < 3; ++q) {
        const double inverse = 1 / (sr[q + 3] * sr[q + 3] + si[q + 3] * si[q + 3]);
        row[6 + q] = (sr[q] * sr[q + 3] + si[q] * si[q + 3]) * inverse;
        row[9 + q] = (si[q] * sr[q + 3] - sr[q] * si[q + 3]) * inverse;
    }
}

/// The twelve values of a window from its phasors (as above) and its curves' constant parts
/// (dc, one a curve): P, Q, cos phi, then P and Q of each phase, then the three phases' cos phi.
/// With the window's sums of samples (S) the constant part is F dt S and an order's
/// coefficients 2 F dt S: each power is the analysis's over (F dt)^2.
void Powers(const double* re, const double* im, const double* dc, int orders, double* row) {
    double p[3], q[3];
    for (int u = 0; u < 3; ++u) {
        p[u] = dc[u] * dc[u + 3];
        q[u] = 0;
        for (int h = 0; h < orders; ++h) {
            const size_t a = static_cast<size_t>(u * orders + h), i = a + 3 * orders;
            p[u] += 2 * (re[a] * re[i] + im[a] * im[i]);
            q[u] += 2 * (re[a] * im[i] - im[a] * re[i]);
        }
    }
    const auto cosPhi = [](double pp, double qq) { return pp / std::sqrt(pp * pp + qq * qq); };
    const double pt = p[0] + p[1] + p[2], qt = q[0] + q[1] + q[2];
    const double values[12] = {pt,
                               qt,
                               cosPhi(pt, qt),
                               p[0],
                               q[0],
                               p[1],
                               q[1],
                               p[2],
                               q[2],
                               cosPhi(p[0], q[0]),
                               cosPhi(p[1], q[1]),
                               cosPhi(p[2], q[2])};
    std::copy(values, values + 12, row);
}

/// The floor: a window of `w` samples slid over the six curves from sample `first` on for
/// `orders` harmonics at once, and at every window end the twelve values from the window's
/// phasors written into twelve series of `windows` values, held at once as the result holds
/// them.
/// (A function of its own, so that an instruction count, valgrind --tool=callgrind, tells it
/// from the analysis.)
[[gnu::noinline]] void SlidingPass(const std::vector<TGraph*>& curves, size_t first, size_t w,
                                   int orders, size_t windows, bool powers) {
    std::vector<double> cosine(w), sine(w);
    for (size_t k = 0; k < w; ++k) {
        cosine[k] = std::cos(2 * kPi * static_cast<double>(k) / static_cast<double>(w));
        sine[k] = std::sin(2 * kPi * static_cast<double>(k) / static_cast<double>(w));
    }
    const size_t K = curves.size(), H = static_cast<size_t>(orders);
    std::vector<MasReal> widened(K);
    std::vector<const double*> v(K);
    for (size_t c = 0; c < K; ++c) v[c] = curves[c]->Values.DoublesFor(widened[c]);
    const auto n = static_cast<size_t>(curves[0]->SampleCount());
    // The running sums, and the window's trapezoid sums from them; for the powers the same of
    // each curve's samples alone, its constant part.
    std::vector<double> re(K * H, 0.0), im(K * H, 0.0), wre(K * H), wim(K * H);
    std::vector<double> dc(K, 0.0), wdc(K);
    // The sample leaving the window has the entering one's phase: one table index per order.
    std::vector<size_t> at(H, 0), turn(H);
    for (size_t h = 0; h < H; ++h) turn[h] = (h + 1) % w;
    std::unique_ptr<double[]> series[12];
    for (auto& s : series) s.reset(new double[windows + 1]);
    size_t out = 0;
    double row[12];
    for (size_t i = first; i < n; ++i) {
        if (powers)
            for (size_t c = 0; c < K; ++c) {
                const double d = i < first + w ? v[c][i] : v[c][i] - v[c][i - w];
                dc[c] += d;
                wdc[c] = dc[c] - d / 2;
            }
        for (size_t h = 0; h < H; ++h) {
            const double co = cosine[at[h]], si = sine[at[h]];
            for (size_t c = 0; c < K; ++c) {
                const double d = i < first + w ? v[c][i] : v[c][i] - v[c][i - w];
                const double dc = d * co, ds = d * si;
                re[c * H + h] += dc;
                im[c * H + h] += ds;
                // The window's end samples weighed half: the entering one's product less half
                // the difference, the leaving one's half (its factor is the entering one's).
                wre[c * H + h] = re[c * H + h] - dc / 2;
                wim[c * H + h] = im[c * H + h] - ds / 2;
            }
            at[h] += turn[h];
            if (at[h] >= w) at[h] -= w;
        }
        if (i + 1 < first + w || out >= windows) continue;
        if (powers)
            Powers(wre.data(), wim.data(), wdc.data(), orders, row);
        else
            Sequences(wre.data(), wim.data(), orders, row);
        for (size_t k = 0; k < 12; ++k) series[k][out] = row[k];
        ++out;
    }
    for (auto& s : series) benchmark::DoNotOptimize(s.get());
}

/// The record of n samples a channel, kept for the next run of the same size (a record of
/// 10,000,000 samples takes seconds to make).
const TPoleCreate& RecordOf(int n) {
    static int kept = 0;
    static std::unique_ptr<TPoleCreate> record;
    if (kept != n) {
        record.reset();
        record = LongRecord(n);
        kept = n;
    }
    return *record;
}

void OverTime(benchmark::State& state, bool powers) {
    SetDefaultConfigGraph(ConfigGraph);
    const int samples = static_cast<int>(state.range(0));
    const TPoleCreate* display = &RecordOf(samples);
    const std::vector<TGraph*> curves = AnalogCurveList(*display);
    // A window end at every sample from the end of the first period on; of a record longer
    // than an analysis takes at once, the most window ends it takes, at the record's end, as a
    // range a user picked there.
    const auto w = static_cast<size_t>(std::lround(0.02 / kStep));
    const size_t last = static_cast<size_t>(samples) - 1;
    const size_t end0 = std::max(w, last + 2 > kMaxTimeWindows ? last + 2 - kMaxTimeWindows : 0);
    MasReal ends;
    if (!TimeWindowEnds(static_cast<double>(end0) * kStep, static_cast<double>(last) * kStep,
                        display->GetMinTimeStep(), ends))
        state.SkipWithError("no window ends");
    floors::MeasureBeside(
        state, [&] { SlidingPass(curves, end0 - w, w, powers ? 13 : 1, ends.size(), powers); },
        [&] {
            TTimeSeries out;
            if (powers)
                PowersOverTime(curves, ends, 50, 13, out);
            else
                SymmetricalComponentsOverTime(curves, ends, 50, 10, 0.05, out);
            benchmark::DoNotOptimize(out.Series[0].data());
        });
    state.counters["windows"] = static_cast<double>(ends.size());
}

void BM_SymmetricalComponentsOverTime(benchmark::State& state) {
    OverTime(state, false);
}
void BM_PowersOverTime(benchmark::State& state) {
    OverTime(state, true);
}

}  // namespace

BENCHMARK(BM_SymmetricalComponentsOverTime)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PowersOverTime)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
