// The line sections, the recorder at a line end and the line end itself: defaults, copying,
// impedance sums and their blocks in the method files.

#include <gtest/gtest.h>

#include "faultloc/CfgSystem.h"
#include "platform/ByteStream.h"

namespace {

// Fills the per-km values too, so both sets describe the same line: totals 1, 4, 3, 12 over 10 km
// give 0.1, 0.4, 0.3 and 1.2 per km.
TCfgFider Section(double r1, double x1, double r0, double x0, double L) {
    TCfgFider s;
    s.R1 = r1;
    s.X1 = x1;
    s.R0 = r0;
    s.X0 = x0;
    s.L = L;
    s.TotalsToPerKm();
    return s;
}

}  // namespace

TEST(CfgSystem, ImpedanceSumsOverTheSections) {
    struct Case {
        const char* what;
        std::vector<TCfgFider> sections;
        int perKm;
        double length;
        TKZComplex z1, z0;
    };
    TCfgFider perKmOnly = Section(0, 0, 0, 0, 4);  // totals 0, per-km values set below
    perKmOnly.R1km = 0.1;
    perKmOnly.X1km = 0.4;
    perKmOnly.R0km = 0.3;
    perKmOnly.X0km = 1.2;
    // The flag perKm picks the set that is summed. With 0 the totals are added: 1 + 2 and 4 + 6
    // give Z1 = 3 + 10i. With 1 each value is multiplied by its section's length: 0.4 * 4 = 1.6.
    const std::vector<Case> cases = {
        {"no sections", {}, 0, 0, {0, 0}, {0, 0}},
        {"no zero-sequence resistance", {Section(1, 4, 0, 12, 10)}, 0, 10, {1, 4}, {0, 12}},
        // The resistance stays R1 also with a zero-sequence resistance: a mean loop resistance
        // (R0 + 2 R1) / 3 here moved every distance (see the accuracy tests).
        {"R0 3, R1 1: still R1", {Section(1, 4, 3, 12, 10)}, 0, 10, {1, 4}, {3, 12}},
        {"two sections add up",
         {Section(1, 4, 0, 12, 10), Section(2, 6, 0, 18, 15)},
         0,
         25,
         {3, 10},
         {0, 30}},
        {"per km: values × length, totals ignored", {perKmOnly}, 1, 4, {0.4, 1.6}, {1.2, 4.8}},
    };
    for (const Case& c : cases) {
        TCfgSystem s;
        s.Device.Sections = c.sections;
        s.Device.PerKm = c.perKm;
        s.CalcImpedances();
        // The length is the sum of L in both modes; 10 + 15 gives 25.
        EXPECT_DOUBLE_EQ(s.LineLength, c.length) << c.what;
        EXPECT_NEAR(s.Z1.real(), c.z1.real(), 1e-12) << c.what;
        EXPECT_NEAR(s.Z1.imag(), c.z1.imag(), 1e-12) << c.what;
        EXPECT_NEAR(s.Z0.real(), c.z0.real(), 1e-12) << c.what;
        EXPECT_NEAR(s.Z0.imag(), c.z0.imag(), 1e-12) << c.what;
    }
}

TEST(CfgDevice, DefaultsKeepTheSectionsButClearThem) {
    TCfgDevice d;
    EXPECT_EQ(d.Channels, (std::array<int32_t, 6>{1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(d.Coefficients, (std::array<double, 6>{1, 1, 1, 1, 1, 1}));
    d.Name = "ВЛ-110";
    d.Channels[4] = 12;
    d.PerKm = 1;
    d.Sections = {Section(1, 4, 3, 12, 10), Section(2, 6, 0, 18, 15)};
    // Resets the fields but keeps the number of sections, each one emptied. Code that wants no
    // sections at all has to clear the list itself.
    d.SetDefaults();
    EXPECT_TRUE(d.Name.empty());
    EXPECT_EQ(d.Channels[4], 6);
    EXPECT_EQ(d.PerKm, 0);
    // ASSERT stops the test here, because the next lines index the list.
    ASSERT_EQ(d.Sections.size(), 2u);
    EXPECT_EQ(d.Sections[0], TCfgFider{});
    EXPECT_EQ(d.Sections[1], TCfgFider{});
}

TEST(CfgSystem, AssignCopiesTheConfigurationButNotTheFaultData) {
    TCfgSystem source;
    source.RecordFileName = "/rec/a.cfg";
    source.TimeShift = 0.004;
    source.Device.Sections = {Section(1, 4, 3, 12, 10)};
    source.FaultData.Times[0] = {0, 1};
    TCfgSystem target;
    // The target's own sample differs from the source's, so both copying and clearing the fault
    // data would be noticed.
    target.FaultData.Times[0] = {5};
    target.Assign(source);
    EXPECT_EQ(target.RecordFileName, "/rec/a.cfg");
    EXPECT_EQ(target.TimeShift, 0.004);
    EXPECT_EQ(target.Device, source.Device);
    EXPECT_EQ(target.FaultData.Times[0], MasReal{5});
}

TEST(CfgSystem, BlockLayoutAndRoundTrip) {
    TCfgSystem s;
    // In code page 1251 this path has 16 characters of one byte each, the 16 in the size below.
    // The seven Cyrillic letters would make it 23 bytes in UTF-8.
    s.RecordFileName = "C:\\Аварии\\п1.cfg";
    s.TimeShift = -0.0125;
    s.Device.Name = "Л-1";
    s.Device.Channels = {4, 5, 6, 1, 2, 3};
    s.Device.Coefficients = {1100, 1100, 1100, -120, 120, 120};
    s.Device.PerKm = 1;
    s.Device.Sections = {Section(1, 4, 3, 12, 10), Section(0.5, 2, 1.5, 6, 5)};
    ByteWriter w;
    s.Write(w);
    // name 4 + 16, shift 8, device: name 4 + 3, 3 int + 3 double + 3 int + 3 double, flag,
    // count, 2 × 72.
    EXPECT_EQ(w.Size(), 4 + 16 + 8 + 4 + 3 + 12 + 24 + 12 + 24 + 4 + 4 + 2 * 72u);
    const Bytes& b = w.Data();
    // Lengths are stored low byte first, so the first byte of the block already holds the whole
    // 16.
    EXPECT_EQ(b[0], 16);  // code page 1251: one byte per letter
    ByteReader r(b);
    TCfgSystem back;
    back.Read(r);
    // The reader must stop exactly at the end of the block, since in a method file the next line
    // end follows directly.
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.RecordFileName, s.RecordFileName);
    EXPECT_EQ(back.TimeShift, s.TimeShift);
    EXPECT_EQ(back.Device, s.Device);
}

TEST(CfgDevice, SectionCounts) {
    struct Case {
        const char* what;
        int32_t count;
        size_t sectionBytes;
        bool readError;
    };
    const std::vector<Case> cases = {
        {"zero sections: count 0 and nothing after it", 0, 0, false},
        {"a negative count reads none", -5, 0, false},
        {"a count beyond the end is a read error", 3, 2 * kCfgFiderSize, true},
        {"a huge count allocates nothing", 0x7FFFFFFF, 0, true},
    };
    for (const Case& c : cases) {
        TCfgDevice src;
        ByteWriter w;
        src.Write(w);
        Bytes b = w.Take();
        // The block of a device without sections ends with its section count, so the last four
        // bytes are the ones to replace.
        const size_t at = b.size() - 4;
        // Writes the count low byte first; -5 becomes FB FF FF FF. The conversion to unsigned
        // gives the shifts a defined result for negative counts.
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(uint32_t(c.count) >> (8 * k));
        b.resize(b.size() + c.sectionBytes, 0);
        TCfgDevice d;
        // A section left from before shows that a count of zero or less empties the list instead
        // of leaving it alone.
        d.Sections = {Section(1, 1, 1, 1, 1)};
        ByteReader r(b);
        if (c.readError) {
            // Three sections are announced but only 144 bytes follow, enough for two, so the read
            // must end in ReadError.
            EXPECT_THROW(d.Read(r), ReadError) << c.what;
        } else {
            d.Read(r);
            EXPECT_TRUE(d.Sections.empty()) << c.what;
            EXPECT_TRUE(r.AtEnd()) << c.what;
        }
    }
}

TEST(CfgFider, PerKmConversionRefusesAZeroLength) {
    TCfgFider s;
    s.R1 = 2;
    s.L = 10;
    ASSERT_TRUE(s.TotalsToPerKm());
    EXPECT_DOUBLE_EQ(s.R1km, 0.2);
    // With R1 wiped, the 2 can only come back from the per-km value: 0.2 * 10.
    s.R1 = 0;
    s.PerKmToTotals();
    EXPECT_DOUBLE_EQ(s.R1, 2);
    TCfgFider empty;
    empty.R1 = 3;
    // L is 0, so the conversion reports false and leaves the per-km values alone instead of
    // dividing by zero.
    EXPECT_FALSE(empty.TotalsToPerKm());
    EXPECT_EQ(empty.R1km, 0);
}
