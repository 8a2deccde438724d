// The configuration block of the object files, its limits and the primary/secondary ratios.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Offsets inside a block whose four names are empty.
constexpr size_t kPrimaryAt = 16 + 3 * 8;       // after the names and three doubles
// These 17 bytes are what the 1.0 layout lacks; the upgrade test cuts exactly this many out of a
// current block.
constexpr size_t kPrimaryPartSize = 1 + 8 + 8;  // Primary, UPrimNom, IPrimNom
// The terms are four empty name lengths, three doubles, the primary part, two DC and four AC
// ranges of four doubles, three 32-bit integers, then eight inputs and eight outputs with empty
// names: 885 bytes in all.
constexpr size_t kEmptyBlockSize = 16 + 24 + 17 + 64 + 128 + 12 + 8 * 33 + 8 * 45;

// Write takes no layout argument, so a block in the earlier layout has to be made by cutting bytes
// from this result.
Bytes Written(const TConfigGeneral& c) {
    ByteWriter w;
    c.Write(w);
    return w.Take();
}

// The end check catches a layout mix-up that reads without an error but leaves bytes behind.
// Blocks that are meant to fail call Read directly instead.
void ReadFrom(TConfigGeneral& c, const Bytes& b, TFileVersion layout) {
    ByteReader r(b);
    c.Read(r, layout);
    EXPECT_TRUE(r.AtEnd());
}

double F64At(const Bytes& b, size_t at) {
    double v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

/// Offset of the primary part: after the four names and three doubles.
size_t PrimaryOffset(const Bytes& b) {
    // Walks the length prefixes because names vary in size. Lengths count bytes, not letters,
    // which matters for the Cyrillic names in Filled(). With four empty names the result is 16 +
    // 24 = 40, the same as kPrimaryAt.
    size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        int32_t len;
        std::memcpy(&len, b.data() + at, 4);
        at += 4 + static_cast<size_t>(len);
    }
    return at + 24;
}

/// A configuration with every stored field away from its default.
TConfigGeneral Filled() {
    TConfigGeneral c;
    c.NameStation = "ПС Южная";
    c.NameFider = "Л-110 №2";
    c.NameDevice = "Защита";
    c.NameControl = "Иванов";
    c.FreqNom = 60;
    c.FreqDeviation = 0.25;
    c.Reserved = -3.5;
    c.Primary = true;
    c.UPrimNom = 35000;
    c.IPrimNom = 600;
    // The first number is Default and the third is Max. Both must stay within DeviceRangeTable
    // here, since Read lowers larger ones and the byte-for-byte round trip would then fail.
    c.RangeDC.URange = {110, 0, 170, 2};
    c.RangeDC.IRange = {2, 0, 10, 0.5};
    c.RangeAC.URange = {57.7, 0, 120, 1};
    c.RangeAC.UAngleRange = {10, -180, 180, 5};
    c.RangeAC.IRange = {5, 0, 20, 0.1};
    c.RangeAC.IAngleRange = {-30, -360, 360, 15};
    c.CurrentKindDiagram = 1;
    c.CurrentKindRamp = 1;
    c.TripInput = 3;
    for (int i = 0; i < 8; ++i) {
        TContact& in = c.BinaryIn[i];
        in.Enabled = i % 2 == 0;
        in.Name = "Вход " + std::to_string(i + 1);
        in.Reserved1 = i * 1.5;
        in.Reserved2 = -i;
        in.Mode = i % 2;
        // Odd inputs use mode 1, where Value is an index that must lie in 0 to 7, hence the
        // modulo: input index 7 gives 10 % 8 = 2. An index outside that range would be reset by
        // Read and break the round trip.
        in.Value = i % 2 ? (i + 3) % 8 : 0.125 * i;
        in.Action = i % 4;
        TContact& out = c.BinaryOut[i];
        out.Enabled = i % 3 != 0;
        out.Name = i == 5 ? "" : "Выход " + std::to_string(i + 1);
        out.State = i % 2;
        out.Reserved1 = -i * 2.0;
        out.Reserved2 = 100 + i;
        out.Mode = i % 3;
        // Each mode gets a value it accepts: a plain number for 0, an index up to 7 for 1 and an
        // index up to 5 for 2. Output index 5 has mode 2 and value 5, the highest allowed.
        out.Value = i % 3 == 0 ? 0.1 * i : (i % 3 == 1 ? (i + 1) % 8 : i % 6);
        out.Action = 7 * i;
        out.Pulse = 0.05 * i;
    }
    return c;
}

/// Sets a range-table field for one test and puts it back.
class RangeLimit {
public:
    // The old value is saved in the initialiser list, before the body overwrites the field. The
    // field must outlive this object, which keeps a reference to it.
    RangeLimit(double& field, double value) : field_(field), old_(field) { field = value; }
    // Restoring in the destructor also covers a test that leaves early on a failed ASSERT, so
    // later tests see the original limit.
    ~RangeLimit() { field_ = old_; }

private:
    double& field_;
    double old_;
};

}  // namespace

TEST(ConfigGeneral, NewConfigurationDefaults) {
    TConfigGeneral c;
    EXPECT_EQ(c.Phases, 3);
    EXPECT_EQ(c.FreqNom, 50.0);
    EXPECT_EQ(c.RangeAC.URange, (TValueRange{57.735026918962575, 0, DeviceRangeTable.UMaxAC, 1.0}));
    EXPECT_EQ(c.RangeAC.UAngleRange, (TValueRange{0, -360, 360, 1.0}));
    EXPECT_EQ(c.RangeAC.IRange, (TValueRange{1.0, 0, DeviceRangeTable.IMaxAC, 0.1}));
    EXPECT_EQ(c.RangeDC.URange, (TValueRange{57.735026918962575, 0, DeviceRangeTable.UMaxDC, 1.0}));
    EXPECT_EQ(c.RangeDC.IRange, (TValueRange{5.0, 0, DeviceRangeTable.IMaxDC, 0.1}));
    // KS stays 0 until SetPrimaryMode or Read computes it. That differs from the fallback for
    // unusable nominals, which sets it to 1.
    EXPECT_EQ(c.KS, 0);
    EXPECT_DOUBLE_EQ(c.VlnVn, std::sqrt(3.0));
    for (const TContact* contacts : {c.BinaryIn.data(), c.BinaryOut.data()})
        for (int i = 0; i < 8; ++i) EXPECT_FALSE(contacts[i].Enabled || !contacts[i].Name.empty());

    // Its first write still carries all sixteen contacts, in the current layout.
    const Bytes b = Written(c);
    ASSERT_EQ(b.size(), kEmptyBlockSize);
    EXPECT_EQ(b[kPrimaryAt], 0);
    EXPECT_EQ(F64At(b, kPrimaryAt + 1), 110000.0);
    EXPECT_EQ(F64At(b, kPrimaryAt + 9), 1000.0);
}

TEST(ConfigGeneral, CurrentLayoutRoundTripsByteForByte) {
    const Bytes first = Written(Filled());
    TConfigGeneral c;
    ReadFrom(c, first, {2, 0});
    // Comparing whole blocks also catches a stored field that is lost or misplaced but not named
    // in the checks below.
    EXPECT_EQ(Written(c), first);

    const TConfigGeneral want = Filled();
    EXPECT_EQ(c.NameFider, want.NameFider);
    EXPECT_TRUE(c.Primary);
    EXPECT_EQ(c.UPrimNom, 35000);
    EXPECT_EQ(c.RangeAC.IAngleRange, want.RangeAC.IAngleRange);
    EXPECT_EQ(c.RangeDC.IRange, want.RangeDC.IRange);
    EXPECT_EQ(c.TripInput, 3);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c.BinaryIn[i].Name, want.BinaryIn[i].Name);
        EXPECT_EQ(c.BinaryIn[i].Value, want.BinaryIn[i].Value);
        EXPECT_EQ(c.BinaryOut[i].Pulse, want.BinaryOut[i].Pulse);
        // Present is not taken from the block; Read sets it from the stored start state of each
        // output.
        EXPECT_EQ(c.BinaryOut[i].Present, c.BinaryOut[i].State);
    }
    // The ratios follow the primary values just read.
    EXPECT_DOUBLE_EQ(c.KU, 35000 / std::sqrt(3.0) / 57.7 / 1000);
    // 600 / 5 / 1000 gives 0.12.
    EXPECT_DOUBLE_EQ(c.KI, 600.0 / 5 / 1000);
}

TEST(ConfigGeneral, EarlierLayoutKeepsPrimaryValuesAndIsWrittenInTheCurrentOne) {
    const Bytes current = Written(Filled());
    // Filled() has non-empty names, so the fixed kPrimaryAt would point into them; the offset has
    // to be computed.
    const size_t at = PrimaryOffset(current);
    Bytes earlier = current;
    earlier.erase(earlier.begin() + static_cast<std::ptrdiff_t>(at),
                  earlier.begin() + static_cast<std::ptrdiff_t>(at + kPrimaryPartSize));

    // The object's own primary values stay; being those of Filled(), the upgrade is exact.
    TConfigGeneral c;
    c.Primary = true;
    c.UPrimNom = 35000;
    c.IPrimNom = 600;
    ReadFrom(c, earlier, {1, 0});
    EXPECT_EQ(Written(c), current);

    TConfigGeneral d;
    d.UPrimNom = 220000;
    ReadFrom(d, earlier, {1, 0});
    // The block was cut from one with Primary set, yet d keeps its own false. Its own 220000 also
    // stays and goes into KU together with the 57.7 that was read: about 2.2013.
    EXPECT_FALSE(d.Primary);
    EXPECT_EQ(d.UPrimNom, 220000);
    EXPECT_EQ(d.IPrimNom, 1000);
    EXPECT_DOUBLE_EQ(d.KU, 220000 / std::sqrt(3.0) / 57.7 / 1000);
}

TEST(ConfigGeneral, ReadLimitsMaximaAndNominalsToTheTestSet) {
    // Lowers the shared limit until the end of the test. A Default of 40 and a Max of 100 must
    // then both come back as 30.
    RangeLimit ac(DeviceRangeTable.IMaxAC, 30);
    TConfigGeneral stored;
    stored.RangeAC.IRange = {40, 0, 100, 0.1};
    stored.RangeDC.IRange = {20, 0, 50, 0.1};
    stored.RangeAC.URange = {300, 0, 400, 1};
    stored.RangeDC.URange = {100, 0, 500, 1};
    const Bytes b = Written(stored);

    TConfigGeneral c;
    ReadFrom(c, b, {2, 0});
    EXPECT_EQ(c.RangeAC.IRange.Max, 30);
    EXPECT_EQ(c.RangeAC.IRange.Default, 30);
    EXPECT_EQ(c.RangeDC.IRange.Max, DeviceRangeTable.IMaxDC);
    EXPECT_EQ(c.RangeDC.IRange.Default, DeviceRangeTable.IMaxDC);
    // Voltage maxima too, so that no output ever asks for more than the test set has.
    EXPECT_EQ(c.RangeAC.URange.Max, DeviceRangeTable.UMaxAC);
    EXPECT_EQ(c.RangeAC.URange.Default, DeviceRangeTable.UMaxAC);
    EXPECT_EQ(c.RangeDC.URange.Max, DeviceRangeTable.UMaxDC);
    EXPECT_EQ(c.RangeDC.URange.Default, 100);

    // Values inside the limits, and a maximum that is not a number, are handled alike.
    stored.RangeAC.IRange = {3, 0, 10, 0.1};
    // Every ordered comparison with NaN is false, so a plain "greater than the limit" check would
    // let this maximum through.
    stored.RangeAC.URange.Max = std::numeric_limits<double>::quiet_NaN();
    ReadFrom(c, Written(stored), {2, 0});
    EXPECT_EQ(c.RangeAC.IRange, (TValueRange{3, 0, 10, 0.1}));
    EXPECT_EQ(c.RangeAC.URange.Max, DeviceRangeTable.UMaxAC);
}

TEST(ConfigGeneral, EnabledByteTwoReadsEnabledAndIsWrittenAsOne) {
    TConfigGeneral stored;
    stored.BinaryIn[0].Enabled = true;
    Bytes b = Written(stored);
    // This sum, 261, is the first input's Enabled byte only while all four names are empty. The
    // ASSERT below confirms the offset before the byte is changed.
    const size_t inputsAt = 16 + 24 + 17 + 64 + 128 + 12;
    ASSERT_EQ(b[inputsAt], 1);
    b[inputsAt] = 2;
    TConfigGeneral c;
    ReadFrom(c, b, {2, 0});
    EXPECT_TRUE(c.BinaryIn[0].Enabled);
    EXPECT_EQ(Written(c)[inputsAt], 1);
}

TEST(ConfigGeneral, ReadResetsContactModesOutsideTheirTables) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool output;
        int32_t mode;
        double value;
        int32_t wantMode;
        double wantValue;
    };
    // Inputs accept modes 0 and 1, outputs 0 to 2. Mode 1 needs an index in 0 to 7 and output mode
    // 2 one in 0 to 5. An index of 7.4 passes and is kept unrounded, while 7.6 is refused. A
    // refused mode or value, or a non-finite number, resets both fields to 0.
    const std::vector<Case> cases = {
        {false, 0, 0.25, 0, 0.25}, {false, 1, 7, 1, 7},
        {false, 1, 7.4, 1, 7.4},   {false, 1, 8, 0, 0},
        {false, 1, -1, 0, 0},      {false, 2, 1, 0, 0},
        {false, -1, 1, 0, 0},      {false, 0, nan, 0, 0},
        {true, 0, 1.5, 0, 1.5},    {true, 1, 0, 1, 0},
        {true, 1, 7.6, 0, 0},      {true, 2, 5, 2, 5},
        {true, 2, 6, 0, 0},        {true, 3, 1, 0, 0},
        {true, 1, nan, 0, 0},      {true, 0, std::numeric_limits<double>::infinity(), 0, 0},
    };
    for (const Case& k : cases) {
        TConfigGeneral stored;
        TContact& sc = k.output ? stored.BinaryOut[4] : stored.BinaryIn[4];
        sc.Mode = k.mode;
        sc.Value = k.value;
        // A fresh object for each case keeps a value from the previous row from passing as the
        // result of this one.
        TConfigGeneral c;
        ReadFrom(c, Written(stored), {2, 0});
        const TContact& got = k.output ? c.BinaryOut[4] : c.BinaryIn[4];
        EXPECT_EQ(got.Mode, k.wantMode)
            << (k.output ? "output" : "input") << " mode " << k.mode << " value " << k.value;
        EXPECT_EQ(got.Value, k.wantValue)
            << (k.output ? "output" : "input") << " mode " << k.mode << " value " << k.value;
    }
}

TEST(ConfigGeneral, ReadKeepsRunFieldsAndSetsPresentStatesOfOutputs) {
    TConfigGeneral stored = Filled();
    stored.TripInput = 9;  // no such input
    TConfigGeneral c;
    // These run-time fields have no place in the block, so Read must leave them alone. An output's
    // State is stored, and so its Present does change.
    c.BinaryIn[2].State = 1;
    c.BinaryIn[2].Present = 1;
    c.BinaryOut[1].RunState = 2;
    ReadFrom(c, Written(stored), {2, 0});
    EXPECT_EQ(c.BinaryIn[2].State, 1);
    EXPECT_EQ(c.BinaryIn[2].Present, 1);
    EXPECT_EQ(c.BinaryOut[1].RunState, 2);
    EXPECT_EQ(c.BinaryOut[1].Present, 1);
    EXPECT_EQ(c.BinaryOut[2].Present, 0);
    EXPECT_EQ(c.TripInput, 0);
}

TEST(ConfigGeneral, ShortBlockThrowsAndLeavesTheConfigurationAsItWas) {
    const Bytes full = Written(Filled());
    const Bytes before = Written(TConfigGeneral());
    // Tries every length up to 64 and then every seventh, always short of the full block, so each
    // read must fail.
    for (size_t n = 0; n < full.size(); n += (n < 64 ? 1 : 7)) {
        TConfigGeneral c;
        ByteReader r(full.data(), n);
        EXPECT_THROW(c.Read(r, {2, 0}), ReadError) << "length " << n;
        // Read must be all or nothing: an error late in the block may not leave earlier fields
        // already replaced. Comparing the written bytes covers every stored field at once.
        EXPECT_EQ(Written(c), before) << "length " << n;
    }
    // A name length far beyond the block is an error, never an allocation.
    Bytes hostile = full;
    // The four bytes make the first name's length 0x7FFFFFFF, the largest positive int32. It has
    // to be checked against the bytes that remain before any memory is reserved.
    hostile[0] = 0xFF;
    hostile[1] = 0xFF;
    hostile[2] = 0xFF;
    hostile[3] = 0x7F;
    TConfigGeneral c;
    ByteReader r(hostile);
    EXPECT_THROW(c.Read(r, {2, 0}), ReadError);
}

TEST(SetPrimaryMode, RatiosAndTheirDivisors) {
    struct Case {
        const char* what;
        double uNom, iNom, uPrim, iPrim;
        bool wantPrimary;
        double ku, ki;
    };
    const double u = 57.735026918962575;
    // With the defaults, 110000 / sqrt(3) / 57.735 / 1000 = 1.1 and 1000 / 1 / 1000 = 1; a 5 A
    // nominal makes the latter 0.2. If any of the four nominals is zero or negative, primary mode
    // is refused and both become 1.
    const std::vector<Case> cases = {
        {"defaults", u, 1.0, 110000, 1000, true, 1.1, 1.0},
        {"5 A secondary", u, 5.0, 110000, 1000, true, 1.1, 0.2},
        {"secondary current 0", u, 0, 110000, 1000, false, 1, 1},
        {"secondary voltage 0", 0, 1, 110000, 1000, false, 1, 1},
        {"primary current 0", u, 1, 110000, 0, false, 1, 1},
        {"primary voltage 0", u, 1, 0, 1000, false, 1, 1},
        {"negative primary voltage", u, 1, -110000, 1000, false, 1, 1},
        {"negative secondary current", u, -1, 110000, 1000, false, 1, 1},
    };
    for (const Case& k : cases) {
        TConfigGeneral c;
        c.RangeAC.URange.Default = k.uNom;
        c.RangeAC.IRange.Default = k.iNom;
        c.UPrimNom = k.uPrim;
        c.IPrimNom = k.iPrim;
        c.SetPrimaryMode(true);
        EXPECT_EQ(c.Primary, k.wantPrimary) << k.what;
        EXPECT_NEAR(c.KU, k.ku, 1e-12) << k.what;
        EXPECT_NEAR(c.KI, k.ki, 1e-12) << k.what;
        // For the 5 A row this is 1.1 / 0.2 = 5.5, and the product below is 0.22. The fallback
        // value of 1 keeps this division away from zero.
        EXPECT_NEAR(c.KZ, k.ku / k.ki, 1e-12) << k.what;
        EXPECT_NEAR(c.KS, k.ku * k.ki, 1e-12) << k.what;
    }
    // Secondary mode computes the same ratios.
    TConfigGeneral c;
    c.SetPrimaryMode(false);
    EXPECT_FALSE(c.Primary);
    EXPECT_NEAR(c.KU, 1.1, 1e-12);
}

TEST(SetPrimaryMode, ReadOfAPrimaryFileWithZeroNominalFallsBackToSecondary) {
    TConfigGeneral stored;
    stored.Primary = true;
    // One zero nominal is enough: Read applies the same rule as SetPrimaryMode, so the stored
    // Primary flag does not survive and the ratios become 1.
    stored.IPrimNom = 0;
    TConfigGeneral c;
    ReadFrom(c, Written(stored), {2, 0});
    EXPECT_FALSE(c.Primary);
    EXPECT_EQ(c.KU, 1.0);
    EXPECT_EQ(c.KS, 1.0);
}
