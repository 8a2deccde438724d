// The common calculation: the period phasors, the phasor record's conventions, the checks
// that end a calculation with its code, the fault-type detection and the distance along the
// sections; and the methods' own branches that records of a network do not reach.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "faultloc/DataKZ1.h"
#include "faultloc/DataKZ2.h"
#include "faultloc/DataKZ3.h"
#include "faultloc/KZPhasors.h"
#include "graphlib/record/PoleCreate.h"
#include "tests/faultloc/SyntheticNetwork.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kzPassed = 100;  // any code of the location step: the common checks passed

/// A sampled cosine M·cos(2π·50·t + φ) from `from` to `to` at `rate`.
void Cosine(double m, double phi, double from, double to, double rate, MasReal& t, MasReal& v) {
    t.clear();
    v.clear();
    for (double x = from; x <= to + 1e-12; x += 1 / rate) {
        t.push_back(x);
        v.push_back(m * std::cos(2 * kPi * 50 * x + phi));
    }
}

/// A phasor record whose phase entries (Ua, Ub, Uc, Ia, Ib, Ic as B + jA) are the given ones.
TDataAnalys Record(const std::array<TKZComplex, 6>& phase) {
    std::array<TKZFourier, 6> q;
    for (size_t k = 0; k < 6; ++k) q[k] = {phase[k].imag(), phase[k].real()};
    TDataAnalys r;
    FillPhasorRecord(q, r);
    return r;
}

TCfgFider Line(double x1, double L) {
    TCfgFider s;
    s.R1 = x1 / 10;
    s.X1 = x1;
    s.R0 = 3 * s.R1;
    s.X0 = 3 * x1;
    s.L = L;
    return s;
}

/// A complete record of a healthy line end: 100 V and 10 A from 0 to 0.3 s at 1 kHz.
void FillHealthy(TDataAvar& d, double to = 0.3) {
    for (int m = 0; m < 6; ++m)
        Cosine(m < 3 ? 100 : 10, -2 * kPi / 3 * (m % 3), 0, to, 1000, d.Times[m], d.Values[m]);
}

}  // namespace

TEST(PeriodPhasor, FundamentalOfACosine) {
    struct Case {
        const char* what;
        double rate, t0, from, to;
        bool covers;
    };
    const std::vector<Case> cases = {
        {"samples on the window's ends", 1000, 0.1, 0, 0.2, true},
        {"window ends between samples", 1000, 0.1003, 0, 0.2, true},
        {"data start exactly at the instant", 1000, 0.0, 0, 0.2, true},
        {"samples end before the period ends", 1000, 0.1, 0, 0.119, false},
        {"samples start after the instant", 1000, 0.1, 0.101, 0.2, false},
        {"a sampling interval longer than the period", 40, 0.1, 0, 0.3, true},
    };
    for (const Case& c : cases) {
        MasReal t, v;
        Cosine(2, 0.5, c.from, c.to, c.rate, t, v);
        TKZFourier f;
        ASSERT_EQ(PeriodPhasor(t, v, 0, 1, c.t0, 50, f), c.covers) << c.what;
        if (!c.covers || c.rate < 50) continue;
        // X = A − jB is the phasor of the cosine at the window's start.
        const TKZComplex x(f.A, -f.B);
        const double phase = 2 * kPi * 50 * c.t0 + 0.5;
        EXPECT_NEAR(std::abs(x), 2, 2e-3) << c.what;
        EXPECT_NEAR(std::arg(x / std::polar(1.0, phase)), 0, 2e-3) << c.what;
    }
}

TEST(PeriodPhasor, TwoSamplesPerWindowAreInterpolated) {
    // 40 Hz sampling: t0 and t1 lie in one interval; the window is those two instants.
    const MasReal t = {0, 0.025, 0.05};
    const MasReal v = {0, 10, 20};
    TKZFourier f;
    ASSERT_TRUE(PeriodPhasor(t, v, 0, 1, 0.0, 50, f));
    EXPECT_TRUE(std::isfinite(f.A) && std::isfinite(f.B));
}

TEST(PeriodPhasor, APeriodOnSamplesEndsAtThemWhateverTheirLastBits) {
    // Sample times made as a reader makes them (first + k * (1 / rate)), the period's start
    // computed another way (first + s / rate): they differ in their last bits on many samples.
    // A period from sample s to sample s + N takes those samples, not a gap right before or
    // after them; one at the record's first or last sample is covered.
    for (const double rate : {600.0, 1000.0, 1200.0, 4800.0, 10000.0}) {
        for (const double first : {0.0, 0.3 - 0.2, 0.0123, -0.25, 1.7}) {
            const int N = static_cast<int>(std::lround(rate / 50)), n = 3 * N + 4;
            MasReal t(n), v(n);
            for (int k = 0; k < n; ++k) {
                t[k] = first + k * (1 / rate);
                v[k] = std::cos(2 * kPi * 50 * t[k]);
            }
            for (const int s : {0, 1, N, n - 1 - N}) {
                MasReal gaps = v;
                if (s > 0) gaps[s - 1] = std::nan("");
                if (s + N + 1 < n) gaps[s + N + 1] = std::nan("");
                TKZFourier f;
                EXPECT_TRUE(PeriodPhasor(t, gaps, 0, 1, first + s / rate, 50, f))
                    << rate << " Hz from " << first << ", period from sample " << s;
                EXPECT_NEAR(std::hypot(f.A, f.B), 1, 2e-3) << rate << " Hz, sample " << s;
            }
        }
    }
}

TEST(PeriodPhasor, TimeShiftAndFactorApply) {
    MasReal t, v;
    Cosine(1, 0, 0, 0.2, 1000, t, v);
    TKZFourier plain, shifted;
    ASSERT_TRUE(PeriodPhasor(t, v, 0, 1, 0.1, 50, plain));
    // Shifted by a quarter period and scaled by 3: the window at 0.105 sees the samples of 0.1.
    ASSERT_TRUE(PeriodPhasor(t, v, 0.005, 3, 0.105, 50, shifted));
    EXPECT_NEAR(shifted.A, 3 * plain.A, 1e-9);
    EXPECT_NEAR(shifted.B, 3 * plain.B, 1e-9);
}

TEST(PhasorRecord, SequenceEntriesAreTheComponentsOfThePhasesTurnedBack) {
    const std::array<TKZComplex, 6> phase = {TKZComplex(50, 10),   TKZComplex(-30, 40),
                                             TKZComplex(-20, -45), TKZComplex(5, -1),
                                             TKZComplex(2, 3),     TKZComplex(-1, 0.5)};
    const TDataAnalys r = Record(phase);
    const TKZComplex a = std::polar(1.0, 2 * kPi / 3), j(0, 1);
    for (size_t g = 0; g < 2; ++g) {
        const TKZComplex pa = phase[3 * g], pb = phase[3 * g + 1], pc = phase[3 * g + 2];
        EXPECT_NEAR(std::abs(r[kzU1 + g] - (pa + a * pb + a * a * pc) / 3.0 * -j), 0, 1e-12);
        EXPECT_NEAR(std::abs(r[kzU2 + g] - (pa + a * a * pb + a * pc) / 3.0 * -j), 0, 1e-12);
        EXPECT_NEAR(std::abs(r[kzU0 + g] - (pa + pb + pc) / 3.0 * -j), 0, 1e-12);
    }
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(r[kzPhaseU + k], phase[k]);
}

TEST(Calculate, ChecksEndTheCalculationWithTheirCodes) {
    // Each case changes one thing of a complete two-ended set-up; the first check that fails
    // gives the code.
    struct Case {
        const char* what;
        std::function<void(TDataKZ2&)> change;
        int code;
    };
    const std::vector<Case> cases = {
        {"one record only", [](TDataKZ2& m) { m.Substation2.ClearFaultData(); }, kzNoSignal},
        {"no sections at substation 1", [](TDataKZ2& m) { m.Substation1.Device.Sections.clear(); },
         kzLineParameters},
        {"pre-fault instant before the data", [](TDataKZ2& m) { m.TPred = -0.01; },
         kzPreFaultInstant},
        {"pre-fault instant 0 with data from 0 passes", [](TDataKZ2& m) { m.TPred = 0; }, kzPassed},
        {"fault period past the data", [](TDataKZ2& m) { m.T = 0.29; }, kzCalcInstant},
        {"one signal ends before the fault period ends",
         [](TDataKZ2& m) {
             MasReal& t = m.Substation2.FaultData.Times[kzIb];
             MasReal& v = m.Substation2.FaultData.Values[kzIb];
             t.resize(120);  // last sample at 0.119 s
             v.resize(120);
         },
         kzSignalOutside},
        {"a signal without values",
         [](TDataKZ2& m) { m.Substation1.FaultData.Values[kzUc].clear(); }, kzSignalOutside},
        {"a missing sample in the fault period (0.1 .. 0.12 s)",
         [](TDataKZ2& m) { m.Substation1.FaultData.Values[kzIa][110] = std::nan(""); },
         kzSignalGap},
        {"a missing sample outside both periods passes",
         [](TDataKZ2& m) { m.Substation1.FaultData.Values[kzIa][250] = std::nan(""); }, kzPassed},
    };
    for (const Case& c : cases) {
        TDataKZ2 m;
        m.Substation1.Device.Sections = {Line(4, 10)};
        FillHealthy(m.Substation1.FaultData);
        FillHealthy(m.Substation2.FaultData);
        c.change(m);
        const int code = m.Calculate();
        if (c.code == kzPassed)
            EXPECT_TRUE(code != 2 && code != 3 && code != 4 && code != 5 && code != 8 &&
                        code != kzSignalGap)
                << c.what;
        else
            EXPECT_EQ(code, c.code) << c.what;
    }
}

TEST(Calculate, ThePreviewBoundsTheAnalysedPeriods) {
    TDataKZ1 m;
    m.Substation.Device.Sections = {Line(4, 10)};
    FillHealthy(m.Substation.FaultData);
    // A preview whose data end at 0.119 s: the fault period [0.1, 0.12] is not inside it.
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    head.ChannelCount = head.AnalogCount = 1;
    head.Channels.assign(1, TData{});
    head.Channels[0].Selected = 1;
    head.Channels[0].Times = {0, 0.119};
    head.Channels[0].Values = {0, 0};
    TPoleCreate preview;
    preview.LoadData();
    m.Preview = &preview;
    EXPECT_EQ(m.Calculate(), kzCalcInstant);
}

TEST(Calculate, WithoutARecordNothingElseIsChecked) {
    TDataKZ1 one;  // no sections either
    EXPECT_EQ(one.Calculate(), kzNoSignal);
    // Branched line: two complete records run with two line ends, but every branch needs its
    // sections, also the one without a record.
    TDataKZ3 three;
    for (int k = 0; k < 2; ++k) {
        three.Substation[k].Device.Sections = {Line(4, 10)};
        FillHealthy(three.Substation[k].FaultData);
    }
    EXPECT_EQ(three.Calculate(), kzLineParameters);
    three.Substation[2].Device.Sections = {Line(4, 10)};
    EXPECT_NE(three.Calculate(), kzLineParameters);
    EXPECT_TRUE(three.RecordA && three.RecordB && !three.RecordC);
}

TEST(FaultType, Classification) {
    struct Case {
        const char* what;
        TKZDetection d;
        double setting;
        TKZFaultType type;
    };
    const std::vector<Case> cases = {
        {"between phases, C healthy", {100, 98, 5, 10, 4, 0.5}, 0, 3},
        {"between phases, A healthy", {5, 98, 100, 10, 4, 0.5}, 0, 4},
        {"between phases, B healthy", {100, 5, 98, 10, 4, 0.5}, 0, 5},
        {"between phases, no phase smallest", {100, 100, 100, 10, 4, 0.5}, 0, -1},
        {"one phase: A", {100, 5, 6, 10, 9.5, 3}, 0, 0},
        {"one phase: C", {5, 6, 100, 10, 9.5, 3}, 0, 2},
        {"one phase: no phase largest", {100, 100, 6, 10, 9.5, 3}, 0, -1},
        {"two phases to earth: A-B", {100, 98, 5, 10, 5, 3}, 0, 7},
        {"two phases to earth: B-C", {5, 98, 100, 10, 5, 3}, 0, 8},
        {"three phases", {100, 100, 100, 10, 0.5, 0.5}, 0, 6},
        {"no change at all", {0, 0, 0, 0, 0, 0}, 0, -1},
        {"threshold: A-B", {150, 120, 20, 0, 0, 100}, 100, 3},
        {"threshold: A-B to earth", {150, 120, 20, 0, 0, 101}, 100, 7},
        {"threshold: B", {20, 150, 20, 0, 0, 0}, 100, 1},
        {"threshold: C-A to earth", {150, 20, 120, 0, 0, 150}, 100, 9},
        {"threshold: all phases", {150, 120, 100, 0, 0, 0}, 100, 6},
        {"threshold: none", {99, 99, 99, 0, 0, 500}, 100, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyFault(c.d, c.setting), c.type) << c.what;
}

TEST(FaultType, DetectionLeavesTheRecordsAsTheyAre) {
    TCfgSystem s;
    s.FaultData.PreFault = Record({100, 100, 100, 1, 1, 1});
    s.FaultData.Fault = Record({20, 100, 100, 50, 1, 1});
    const TDataAnalys before = s.FaultData.Fault;
    TDataKZ1 m;
    m.DetectFaultType(s);
    EXPECT_EQ(m.FaultType, 0);
    m.DetectFaultType(s);
    EXPECT_EQ(m.FaultType, 0);
    EXPECT_EQ(s.FaultData.Fault.E, before.E);
}

TEST(DistanceFromReactance, WalkAlongTheSections) {
    struct Case {
        double X;
        int code;
        double km;
    };
    const std::vector<Case> cases = {
        {1, kzFound, 2},     {2, kzFound, 4},  {3.5, kzFound, 7},  {0, kzFound, 0},
        {-1, kzOutside, -2}, {5, kzFound, 10}, {6, kzOutside, 10},  // beyond: the line's end
    };
    for (int perKm = 0; perKm < 2; ++perKm) {
        TCfgSystem s;
        s.Device.PerKm = perKm;
        s.Device.Sections = {Line(2, 4), Line(3, 6)};
        for (TCfgFider& f : s.Device.Sections) {
            f.TotalsToPerKm();
            if (perKm) f.X1 = 99;  // the totals do not count in per-km mode
        }
        s.CalcImpedances();
        for (const Case& c : cases) {
            TDataKZ1 m;
            m.Distance = 1234;  // what an earlier calculation left
            EXPECT_EQ(m.DistanceFromReactance(s, c.X), c.code) << c.X;
            EXPECT_NEAR(m.Distance, c.km, 1e-12) << c.X;
        }
    }
}

TEST(DistanceFromReactance, ZeroReactanceWhereTheDistanceFalls) {
    TCfgSystem s;
    s.Device.Sections = {Line(0, 4), Line(3, 6)};
    s.CalcImpedances();
    TDataKZ1 m;
    EXPECT_EQ(m.DistanceFromReactance(s, 0), kzLineParameters);
    EXPECT_EQ(m.DistanceFromReactance(s, 1.5), kzFound);  // passes the empty section
    EXPECT_DOUBLE_EQ(m.Distance, 7);
}

TEST(DistanceFromReactance, SectionsThatGiveNoDistanceAreNoFind) {
    // Line data of no number (read from a damaged file or typed) gives no distance: never a
    // find whose distance is not a number.
    const double inf = std::numeric_limits<double>::infinity();
    for (const TCfgFider& bad : {Line(inf, 4), Line(2, inf), Line(2, -inf)}) {
        TCfgSystem s;
        s.Device.Sections = {Line(1, 2), bad};
        s.CalcImpedances();
        TDataKZ1 m;
        EXPECT_EQ(m.DistanceFromReactance(s, 1.5), kzLineParameters) << bad.X1 << " " << bad.L;
    }
}

TEST(OneEnded, ThreePhaseLoopReactance) {
    TDataKZ1 m;
    TCfgSystem& s = m.Substation;
    s.Device.Sections = {Line(4, 10)};
    // Ua / Ia = 1 + j2 ohm in every phase.
    const TKZComplex I(100, -50), Z(1, 2), a = std::polar(1.0, 2 * kPi / 3);
    s.FaultData.Fault = Record({Z * I, Z * I * a * a, Z * I * a, I, I * a * a, I * a});
    m.RecordA = m.RecordB = m.RecordC = true;
    EXPECT_EQ(m.CalcLocation(), kzFound);
    EXPECT_EQ(m.FaultType, kzThreePhase);
    EXPECT_DOUBLE_EQ(m.Distance, 5);
}

TEST(OneEnded, EarthFaultWithAPurelyRealK3IsImpossible) {
    // A line of X1 = 4, X0 = 12 ohm without resistance and no sources: Ia goes from 30 − j20
    // to 30 A with Ib = Ic = −15 A unchanged, so that ΔIf = j30, Iloop = 30 and K3 = 0.25.
    TDataKZ1 m;
    TCfgFider line;
    line.X1 = 4;
    line.X0 = 12;
    line.L = 10;
    m.Substation.Device.Sections = {line};
    m.I1Setting = 1;
    m.Substation.FaultData.PreFault = Record({100, 100, 100, {30, -20}, -15, -15});
    m.Substation.FaultData.Fault = Record({60, 100, 100, 30, -15, -15});
    m.RecordA = m.RecordB = m.RecordC = true;
    EXPECT_EQ(m.CalcLocation(), kzImpossible);
    EXPECT_EQ(m.FaultType, 0);
}

TEST(TwoEnded, EqualLargestCurrentsTakeTheTypeAtSubstation1) {
    TDataKZ2 m;
    m.Substation1.Device.Sections = {Line(4, 10)};
    // Substation 1 sees an earth fault of phase A, substation 2 one of phase B, both 100 A.
    m.Substation1.FaultData.Fault = Record({50, 100, 100, 100, 0, 0});
    m.Substation2.FaultData.Fault = Record({100, 50, 100, 0, 100, 0});
    m.RecordA = m.RecordB = true;
    m.CalcLocation();
    EXPECT_EQ(m.FaultType, 0);
}

TEST(Branched, TwoRecordsAndAThreePhaseFaultAreImpossible) {
    TDataKZ3 m;
    for (TCfgSystem& s : m.Substation) s.Device.Sections = {Line(4, 10)};
    const TKZComplex I(100, 0), a = std::polar(1.0, 2 * kPi / 3);
    for (int k = 0; k < 2; ++k)
        m.Substation[k].FaultData.Fault = Record({I, I * a * a, I * a, I, I * a * a, I * a});
    m.RecordA = m.RecordB = true;
    EXPECT_EQ(m.CalcLocation(), kzImpossible);
    EXPECT_EQ(m.FaultType, kzThreePhase);
}

TEST(Branched, AThreeRecordCalculationClearsTheBranchFlag) {
    const synth::Section oh{0.12, 0.4, 0.3, 1.2, 0};
    auto branch = [&](double km) {
        synth::Section s = oh;
        s.km = km;
        return std::vector<synth::Section>{s};
    };
    const double E = 90e3;
    const std::vector<synth::End> ends = {{{E, {0.5, 8}, {1, 12}}, branch(30)},
                                          {{E, {1, 15}, {2, 25}}, branch(20)},
                                          {{E, {2, 20}, {3, 30}}, branch(25)}};
    const auto rec = synth::SolveEnds(ends, {4, 2, 10, 0, false});  // B-C on branch 3
    TDataKZ3 m;
    m.T = 0.1;
    m.TPred = 0.02;
    m.SystemZ = {ends[0].source.Z1, ends[1].source.Z1, ends[2].source.Z1};
    for (int k = 0; k < 3; ++k)
        m.Substation[k].Device.Sections = {synth::ToFider(branch(ends[k].sections[0].km)[0])};
    for (int k = 0; k < 2; ++k) synth::FillFaultData(rec[k], {}, m.Substation[k].FaultData);
    ASSERT_EQ(m.Calculate(), kzFound);
    EXPECT_TRUE(m.BranchFlag);
    synth::FillFaultData(rec[2], {}, m.Substation[2].FaultData);
    ASSERT_EQ(m.Calculate(), kzFound);
    EXPECT_FALSE(m.BranchFlag);
    EXPECT_EQ(m.ReferenceSystem, 3);
    EXPECT_NEAR(m.Distance, 10, 0.01);
}
