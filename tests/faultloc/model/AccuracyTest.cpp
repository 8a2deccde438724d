// The three methods on fault records made from known network solutions: a line fed from both
// ends and a line with a tap, faults of every type at several distances and resistances. The
// error of every case goes into faultloc-accuracy.txt in the test output folder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "faultloc/DataKZ1.h"
#include "faultloc/DataKZ2.h"
#include "faultloc/DataKZ3.h"
#include "tests/faultloc/SyntheticNetwork.h"

namespace {

using synth::C;

// 110 kV is the line-to-line RMS value: dividing by √3 gives the phase voltage and multiplying by
// √2 its peak, about 89.8 kV. The source phasors are therefore peak values.
const double kPhasePeak = 110e3 * std::sqrt(2.0) / std::sqrt(3.0);
// The last field, the length, stays 0 here; Piece fills it in for a particular line.
const synth::Section kOverhead{0.12, 0.40, 0.30, 1.20, 0};
const synth::Section kCable{0.06, 0.13, 0.50, 0.35, 0};

// Takes the section by value, so the shared templates keep their zero length.
synth::Section Piece(synth::Section s, double km) {
    s.km = km;
    return s;
}

// The angle is in degrees. The sources share one magnitude and differ only in angle and
// impedances.
synth::Source Src(double angleDeg, C z1, C z0) {
    return {std::polar(kPhasePeak, angleDeg * M_PI / 180), z1, z0};
}

/// Recorders with voltage and current transformers: 110 kV / 100 V and 600 A / 5 A.
synth::Sampling Recorder() {
    synth::Sampling s;
    // Configure writes the same 1100 and 120 into the device's coefficients, so change both places
    // together.
    s.voltageRatio = 1100;
    s.currentRatio = 120;
    return s;
}

// Old sections are dropped first, so an empty list leaves the substation without any. The
// two-ended set-ups use this for the far end, because the whole line belongs to substation 1.
void Configure(TCfgSystem& sys, const std::vector<synth::Section>& sections) {
    sys.Device.Coefficients = {1100, 1100, 1100, 120, 120, 120};
    sys.Device.Sections.clear();
    for (const auto& s : sections) sys.Device.Sections.push_back(synth::ToFider(s));
}

/// Instants between samples, so that both windows start and end with interpolated values.
void Instants(TDataKZ& m) {
    // At 50 Hz a period lasts 20 ms, so the windows are 0.1013 to 0.1213 s and 0.0213 to 0.0413 s.
    // Their starts lie 80 ms apart, exactly four periods, so an unchanged 50 Hz signal gives the
    // same phasor in both.
    m.F = 50;
    m.T = 0.1013;
    m.TPred = 0.0213;
}

// The index is the fault type number that the methods report, so the order must not change: 0 to 2
// are the single-phase earth faults and 6 is the three-phase fault.
const char* kTypeShort[10] = {"AG", "BG", "CG", "AB", "BC", "CA", "ABC", "ABG", "BCG", "CAG"};

/// The results of every case, for the table.
struct Row {
    // `km` is the true distance and `error` the absolute difference in km. `lineKm` is only the
    // base of the percentage: the whole line for a two-source network, one branch for the tapped
    // one.
    std::string method, network, fault;
    double km, rf;
    int code;
    double found, error, lineKm;
};

// Built on first use and kept until the program ends, so the tests can add to one table that is
// still there at teardown.
std::vector<Row>& Rows() {
    static std::vector<Row> rows;
    return rows;
}

void WriteTable() {
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    // Opening the stream empties an existing file, so the table holds only the cases of this run;
    // a filtered run gives a shorter one.
    std::ofstream out(TEST_OUTPUT_DIR "/faultloc-accuracy.txt");
    out << "method      network          fault  at km  Rf ohm  code  found km  error km  error %\n";
    for (const Row& r : Rows()) {
        char line[200];
        // An error of 0.15 km on a 60 km line prints as 0.250 %.
        std::snprintf(line, sizeof line, "%-11s %-16s %-6s %6.2f %6.1f %5d %9.3f %9.3f %8.3f\n",
                      r.method.c_str(), r.network.c_str(), r.fault.c_str(), r.km, r.rf, r.code,
                      r.found, r.error, 100 * r.error / r.lineKm);
        out << line;
    }
}

// `homogeneous` decides whether the one-ended method is also held to the tolerance for earth
// faults through a resistance.
struct LineNetwork {
    const char* name;
    std::vector<synth::Section> sections;
    bool homogeneous;
};

// Sections run from substation 1 outwards. The plain overhead line must stay first, because the
// test of outside faults takes element 0.
const std::vector<LineNetwork>& Lines() {
    static const std::vector<LineNetwork> lines = {
        {"60 km overhead", {Piece(kOverhead, 60)}, true},
        {"40 km + 12 cable", {Piece(kOverhead, 40), Piece(kCable, 12)}, false},
    };
    return lines;
}

double LineKm(const std::vector<synth::Section>& s) {
    double km = 0;
    for (const auto& x : s) km += x.km;
    return km;
}

// The different angles drive a load current through the network before the fault. Src reads
// kPhasePeak while these constants are initialised, so they must stay below it.
const synth::Source kS1 = Src(12, C(0.5, 8), C(1, 12));
const synth::Source kS2 = Src(0, C(1, 15), C(2, 25));
const synth::Source kS3 = Src(6, C(2, 20), C(3, 30));

}  // namespace

class Accuracy : public ::testing::Test {
protected:
    // Runs once after the last test of the suite, when the rows have been collected.
    static void TearDownTestSuite() { WriteTable(); }
};

// Two networks, ten types, three places and three resistances make 180 cases. Both methods work on
// the same solved network, and each case adds two rows.
TEST_F(Accuracy, LineFedFromBothEnds) {
    for (const LineNetwork& net : Lines()) {
        const double L = LineKm(net.sections);
        for (int type = 0; type < 10; ++type)
            for (double frac : {0.1, 0.5, 0.9})
                for (double rf : {0.0, 5.0, 25.0}) {
                    // Measured from substation 1. On the 52 km line, 0.9 gives 46.8 km, which is
                    // 6.8 km into the cable.
                    const double km = frac * L;
                    const auto ends = synth::SolveEnds({{kS1, net.sections}, {kS2, {}}},
                                                       {type, 0, km, rf, false});
                    const synth::Sampling rec = Recorder();

                    TDataKZ1 one;
                    Instants(one);
                    // With no record from the far end, the one-ended method is given the exact
                    // positive-sequence impedances of both sources, so wrong source data cannot
                    // add to its error.
                    one.RSys1 = kS1.Z1.real();
                    one.XSys1 = kS1.Z1.imag();
                    one.RSys2 = kS2.Z1.real();
                    one.XSys2 = kS2.Z1.imag();
                    Configure(one.Substation, net.sections);
                    synth::FillFaultData(ends[0], rec, one.Substation.FaultData);
                    const int c1 = one.Calculate();

                    TDataKZ2 two;
                    Instants(two);
                    Configure(two.Substation1, net.sections);
                    Configure(two.Substation2, {});
                    synth::FillFaultData(ends[0], rec, two.Substation1.FaultData);
                    synth::FillFaultData(ends[1], rec, two.Substation2.FaultData);
                    const int c2 = two.Calculate();

                    const std::string what = std::string(net.name) + " " + kTypeShort[type] +
                                             " at " + std::to_string(km) + " km, Rf " +
                                             std::to_string(rf);
                    EXPECT_EQ(one.FaultType, type) << what;
                    EXPECT_EQ(two.FaultType, type) << what;
                    // Stored whatever the code is. Where the one-ended distance is not checked
                    // below, this row is the only trace of its error.
                    Rows().push_back({"one-ended", net.name, kTypeShort[type], km, rf, c1,
                                      one.Distance, std::abs(one.Distance - km), L});
                    Rows().push_back({"two-ended", net.name, kTypeShort[type], km, rf, c2,
                                      two.Distance, std::abs(two.Distance - km), L});
                    EXPECT_EQ(c2, kzFound) << what;
                    EXPECT_EQ(two.ReferenceSystem, 1) << what;
                    // Both methods are exact for a bolted fault; the one-ended method stays
                    // exact for earth faults through a resistance on a homogeneous line, the
                    // two-ended method for every fault.
                    const double tolerance = 0.005 * L;
                    // The tolerance is 0.3 km on the 60 km line and 0.26 km on the 52 km one. AG
                    // through 25 ohm is checked on the overhead line but not on the one with
                    // cable, and AB through 5 ohm on neither.
                    if (rf == 0 || (type <= 2 && net.homogeneous)) {
                        EXPECT_EQ(c1, kzFound) << what;
                        EXPECT_NEAR(one.Distance, km, tolerance) << "one-ended " << what;
                        // The fixed 0.01 ohm leaves a margin when rf is 0; at 25 ohm the allowance
                        // is 0.135 ohm.
                        if (type <= 2 && net.homogeneous)  // the resistance is found too
                            EXPECT_NEAR(one.FaultResistance, rf, 0.01 + 0.005 * rf) << what;
                    }
                    EXPECT_NEAR(two.Distance, km, tolerance) << "two-ended " << what;
                }
    }
}

TEST_F(Accuracy, ThreePhaseFaultThroughResistanceFromBothEnds) {
    // Both sources feed the fault through 100 ohm: the impedance seen at one end alone is far
    // off, while both records together give the place.
    for (const LineNetwork& net : Lines()) {
        const double L = LineKm(net.sections);
        for (double frac : {0.1, 0.35, 0.5, 0.9}) {
            const double km = frac * L;
            const auto ends = synth::SolveEnds({{kS1, net.sections}, {kS2, {}}},
                                               {kzThreePhase, 0, km, 100, false});
            TDataKZ2 two;
            Instants(two);
            Configure(two.Substation1, net.sections);
            Configure(two.Substation2, {});
            synth::FillFaultData(ends[0], Recorder(), two.Substation1.FaultData);
            synth::FillFaultData(ends[1], Recorder(), two.Substation2.FaultData);
            const std::string what = std::string(net.name) + " at " + std::to_string(km) + " km";
            // A failed ASSERT leaves the test at once, so a row below is reached only with kzFound
            // and can store that constant.
            ASSERT_EQ(two.Calculate(), kzFound) << what;
            EXPECT_EQ(two.FaultType, kzThreePhase) << what;
            EXPECT_EQ(two.ReferenceSystem, 1) << what;
            Rows().push_back({"two-ended", net.name, "ABC", km, 100, kzFound, two.Distance,
                              std::abs(two.Distance - km), L});
            EXPECT_NEAR(two.Distance, km, 0.005 * L) << what;
        }
    }
}

namespace {

// Each list runs from its substation to the tap, with lengths of 30, 20 and 25 km. Only the third
// mixes line types: 90 % of it is 22.5 km, 4.5 km into the cable.
const std::vector<synth::Section> kBranch[3] = {
    {Piece(kOverhead, 30)}, {Piece(kOverhead, 20)}, {Piece(kOverhead, 18), Piece(kCable, 7)}};

// The order matches the substation numbers, so record k of the solution belongs to Substation[k].
std::vector<synth::End> BranchedEnds() {
    return {{kS1, kBranch[0]}, {kS2, kBranch[1]}, {kS3, kBranch[2]}};
}

/// The branched-line method with the records of the ends listed in `recorded` (0-based).
void Branched(TDataKZ3& m, const std::vector<synth::EndPhasors>& ends, std::vector<int> recorded) {
    Instants(m);
    m.SystemZ = {kS1.Z1, kS2.Z1, kS3.Z1};
    // Sections go to all three substations, even those without a record, since a branch with none
    // ends the calculation with kzLineParameters.
    for (int k = 0; k < 3; ++k) Configure(m.Substation[k], kBranch[k]);
    for (int k : recorded) synth::FillFaultData(ends[k], Recorder(), m.Substation[k].FaultData);
}

}  // namespace

namespace {

/// A fault of the branched network as the checks see it.
struct BranchFault {
    // `branch` counts from 0 while ReferenceSystem counts from 1, hence the + 1 in the checks. `L`
    // is the length of the faulted branch alone.
    int branch, type;
    double km, rf, L;
    std::vector<synth::EndPhasors> ends;
    std::string what;
};

/// Calls `check` for faults of `types` at 10, 50 and 90 % of every branch, bolted and through
/// 10 ohm.
void ForEachBranchFault(std::initializer_list<int> types,
                        const std::function<void(const BranchFault&)>& check) {
    // Gives 18 calls per type: three branches, three places and two resistances.
    for (int branch = 0; branch < 3; ++branch) {
        const double L = LineKm(kBranch[branch]);
        for (int type : types)
            for (double frac : {0.1, 0.5, 0.9})
                for (double rf : {0.0, 10.0}) {
                    const double km = frac * L;
                    check({branch, type, km, rf, L,
                           synth::SolveEnds(BranchedEnds(), {type, branch, km, rf, false}),
                           std::string(kTypeShort[type]) + " on branch " +
                               std::to_string(branch + 1) + " at " + std::to_string(km) +
                               " km, Rf " + std::to_string(rf)});
                }
    }
}

}  // namespace

TEST_F(Accuracy, BranchedLineWithThreeRecords) {
    ForEachBranchFault({0, 4, 8, 6}, [](const BranchFault& f) {
        TDataKZ3 m;
        Branched(m, f.ends, {0, 1, 2});
        const int code = m.Calculate();
        Rows().push_back({"branched 3", "branch " + std::to_string(f.branch + 1),
                          kTypeShort[f.type], f.km, f.rf, code, m.Distance,
                          std::abs(m.Distance - f.km), f.L});
        EXPECT_EQ(m.FaultType, f.type) << f.what;
        // For a three-phase fault through 10 ohm only the type is checked; its distance just goes
        // into the table.
        if (f.rf == 0 || f.type != kzThreePhase) {
            EXPECT_EQ(code, kzFound) << f.what;
            EXPECT_EQ(m.ReferenceSystem, f.branch + 1) << f.what;
            EXPECT_NEAR(m.Distance, f.km, 0.005 * f.L) << f.what;
            EXPECT_FALSE(m.BranchFlag) << f.what;
        }
    });
}

TEST_F(Accuracy, BranchedLineWithTwoRecords) {
    // Records of substations 1 and 2; a fault on the third branch shows as one at the tap,
    // flagged.
    ForEachBranchFault({0, 4, 8}, [](const BranchFault& f) {
        TDataKZ3 m;
        Branched(m, f.ends, {0, 1});
        const int code = m.Calculate();
        EXPECT_EQ(code, kzFound) << f.what;
        EXPECT_EQ(m.FaultType, f.type) << f.what;
        if (f.branch < 2) {
            Rows().push_back({"branched 2", "branch " + std::to_string(f.branch + 1),
                              kTypeShort[f.type], f.km, f.rf, code, m.Distance,
                              std::abs(m.Distance - f.km), f.L});
            EXPECT_EQ(m.ReferenceSystem, f.branch + 1) << f.what;
            EXPECT_NEAR(m.Distance, f.km, 0.005 * f.L) << f.what;
        } else {
            // At the tap: the whole branch of the chosen substation.
            const double tap = LineKm(kBranch[m.ReferenceSystem - 1]);
            // The error is taken against the tap, 30 km from substation 1 or 20 km from substation
            // 2, while the `at km` column keeps the true place on branch 3.
            Rows().push_back({"branched 2", "branch 3 (tap)", kTypeShort[f.type], f.km, f.rf, code,
                              m.Distance, std::abs(m.Distance - tap), tap});
            EXPECT_TRUE(m.BranchFlag) << f.what;
            EXPECT_NEAR(m.Distance, tap, 0.005 * tap) << f.what;
        }
    });
}

TEST_F(Accuracy, FaultsBehindALineEndAreOutside) {
    const std::vector<synth::Section> line = Lines()[0].sections;
    for (int type : {0, 4, 6, 8}) {
        // A bolted fault at 0 km of the second end. The last field is true only in this test and
        // sets the fault behind that end instead of on the line.
        const auto ends = synth::SolveEnds({{kS1, line}, {kS2, {}}}, {type, 1, 0, 0, true});
        TDataKZ2 two;
        Instants(two);
        Configure(two.Substation1, line);
        Configure(two.Substation2, {});
        synth::FillFaultData(ends[0], Recorder(), two.Substation1.FaultData);
        synth::FillFaultData(ends[1], Recorder(), two.Substation2.FaultData);
        EXPECT_EQ(two.Calculate(), kzOutside) << kTypeShort[type];

        // The same for the third end of the tapped network, with all three records, so that the
        // three-phase type can be included. No rows are stored, as there is no distance to
        // compare.
        const auto three = synth::SolveEnds(BranchedEnds(), {type, 2, 0, 0, true});
        TDataKZ3 all;
        Branched(all, three, {0, 1, 2});
        EXPECT_EQ(all.Calculate(), kzOutside) << kTypeShort[type];
    }
}
