// The DEVICE block of RIO files taken into the configuration, key by key.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "graphlib/core/TextUtils.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"

namespace {

/// Hands every line inside BEGIN DEVICE .. END DEVICE to the configuration, as the RIO
/// importers of the test modules do: tabs turned into blanks, the first word as the key.
/// Returns the number of lines handed over.
int ImportDeviceBlock(TConfigGeneral& c, const std::string& name) {
    // Binary mode leaves line endings as they are in the file on each platform, so the CR of a
    // CRLF file reaches the loop and is cut there.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/rio/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    bool inDevice = false;
    int handed = 0;
    while (std::getline(in, line)) {
        // getline drops the LF only. A CR left in place would be handed over as the last character
        // of the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::replace(line.begin(), line.end(), '\t', ' ');
        const std::string key = ExtractFirstWord(line);
        if (key == "BEGIN" || key == "END") {
            // There is one flag and no nesting: an END of any block, or a BEGIN of another block,
            // stops the handover until the next BEGIN DEVICE. "BEGIN DISTANCE" therefore keeps
            // that block's keys out even where they share a name with a DEVICE key.
            inDevice = key == "BEGIN" && RemoveSpaces(ExtractAfterFirstWord(line)) == "DEVICE";
            continue;
        }
        if (inDevice) {
            // The whole line goes along, key included. If the call throws, the exception leaves
            // this function at once: later lines are not read, and what earlier lines set stays in
            // the caller's configuration.
            c.ReadRioDeviceParam(key, line);
            ++handed;
        }
    }
    return handed;
}

// VNOM is given line to line in the file but stored as a phase value, hence the division by this
// root in the expectations.
const double kSqrt3 = std::sqrt(3.0);

}  // namespace

TEST(ReadRioDeviceParam, EveryKeyOfTheTable) {
    TConfigGeneral c;
    // The count covers each non-marker line of the DEVICE block, whether its key is known or not,
    // so a line added to the data file changes it.
    EXPECT_EQ(ImportDeviceBlock(c, "device_all_keys.rio"), 23);
    EXPECT_EQ(c.NameDevice, "Distance relay 7SA");  // the DISTANCE block's NAME is not taken
    EXPECT_EQ(c.Manufacturer, "Maker, Inc.");
    EXPECT_EQ(c.SerialNo, "BF0123456789");
    EXPECT_EQ(c.DeviceType, "7SA522");
    EXPECT_EQ(c.DeviceAddress, "Main street 1");
    EXPECT_EQ(c.NameStation, "North");
    EXPECT_EQ(c.SubstationAddress, "Hill road");
    EXPECT_EQ(c.Bay, "Line 2");
    EXPECT_EQ(c.BayAddress, "Bay 5");
    EXPECT_EQ(c.NameFider, "Line North-South");
    EXPECT_EQ(c.AdditionalInfo2, "spare");  // one quote, trailing blank dropped
    EXPECT_EQ(c.Phases, 2);
    // The expected value is rounded to four decimals: 110 / sqrt(3) is 63.50853, about 0.00003
    // away and inside the tolerance of 0.00005.
    EXPECT_NEAR(c.RangeAC.URange.Default, 63.5085, 5e-5);  // 110 / sqrt(3), first field only
    EXPECT_EQ(c.RangeAC.URange.Max, 120);
    EXPECT_EQ(c.UPrimNom, 220000);
    EXPECT_EQ(c.RangeAC.IRange.Default, 5);
    EXPECT_EQ(c.RangeAC.IRange.Max, 20);
    EXPECT_EQ(c.IPrimNom, 600);
    EXPECT_EQ(c.FreqNom, 60);
    EXPECT_EQ(c.DeglitchTime, 0.002);
    EXPECT_EQ(c.DebounceTime, 0.003);
    EXPECT_EQ(c.IniNom, 0.8);
    EXPECT_EQ(c.VlnVn, 1.5);
    // Only the fields change: the ratios wait for the next SetPrimaryMode.
    EXPECT_EQ(c.KU, 1.0);
    EXPECT_EQ(c.KS, 0);
}

TEST(ReadRioDeviceParam, OutOfRangeValuesAndMalformedLines) {
    TConfigGeneral c;
    // Non-empty markers tell a key that was read and gave an empty text from a key that was
    // skipped, which would leave the marker standing.
    c.NameDevice = "kept?";
    c.NameStation = "kept?";
    ImportDeviceBlock(c, "device_out_of_range.rio");
    EXPECT_EQ(c.NameDevice, "");   // a key without a value
    EXPECT_EQ(c.NameStation, "");  // a value of one quote
    EXPECT_EQ(c.Phases, 3);
    EXPECT_NEAR(c.RangeAC.URange.Default, 72.1688, 5e-5);  // 125 / sqrt(3)
    EXPECT_EQ(c.RangeAC.URange.Max, DeviceRangeTable.UMaxAC);
    EXPECT_EQ(c.UPrimNom, 110000);
    EXPECT_EQ(c.RangeAC.IRange.Default, DeviceRangeTable.IMaxAC);
    EXPECT_EQ(c.RangeAC.IRange.Max, DeviceRangeTable.IMaxAC);
    EXPECT_EQ(c.IPrimNom, 1000);
    EXPECT_EQ(c.FreqNom, 50);
    EXPECT_EQ(c.DeglitchTime, 0);
    EXPECT_EQ(c.DebounceTime, 0);
    EXPECT_EQ(c.IniNom, 0.7);  // runs of separators count as one
}

TEST(ReadRioDeviceParam, NumbersThatDoNotConvertThrowAfterTheLinesBefore) {
    struct Case {
        const char* file;
        // The device name expected after the throw. It shows that lines ahead of the bad one have
        // already taken effect and are not rolled back.
        const char* nameAfter;
    };
    for (const Case& k :
         {Case{"device_bad_number.rio", "before the bad line"}, Case{"device_bad_phases.rio", ""},
          Case{"device_number_missing.rio", ""}}) {
        TConfigGeneral c;
        EXPECT_THROW(ImportDeviceBlock(c, k.file), RioConvertError) << k.file;
        EXPECT_EQ(c.NameDevice, k.nameAfter) << k.file;
        EXPECT_TRUE(c.NameStation.empty()) << k.file;
    }
}

TEST(ReadRioDeviceParam, LimitsTable) {
    struct Case {
        const char* line;
        // Null stands for RangeAC.URange.Default, since a pointer to member cannot name a field
        // inside a nested struct.
        double TConfigGeneral::*field;
        double want;
    };
    // An excessive or negative VNOM ends at this limit divided by sqrt(3), while 0 is kept. FNOM
    // accepts 1 to 1000 with both ends included and falls back to 50 outside: 1000 stays, 1000.5
    // becomes 50. ININOM takes the negative -4 unchanged.
    const double uMax = DeviceRangeTable.UMaxAC;
    const std::vector<Case> cases = {
        {"VNOM 110", nullptr, 110 / kSqrt3},
        {"VNOM 400", nullptr, uMax / kSqrt3},
        {"VNOM 0", nullptr, 0},
        {"VNOM -1", nullptr, uMax / kSqrt3},
        {"FNOM 0", &TConfigGeneral::FreqNom, 50},
        {"FNOM 1", &TConfigGeneral::FreqNom, 1},
        {"FNOM 1000", &TConfigGeneral::FreqNom, 1000},
        {"FNOM 1000.5", &TConfigGeneral::FreqNom, 50},
        {"VPRIM-LL 0", &TConfigGeneral::UPrimNom, 0},
        {"IPRIM 1e3", &TConfigGeneral::IPrimNom, 1000},
        {"ININOM -4", &TConfigGeneral::IniNom, -4},
    };
    for (const Case& k : cases) {
        // A new configuration for each case, so that no value carries over from the line before.
        TConfigGeneral c;
        const std::string line = k.line;
        c.ReadRioDeviceParam(ExtractFirstWord(line), line);
        const double got = k.field ? c.*k.field : c.RangeAC.URange.Default;
        EXPECT_DOUBLE_EQ(got, k.want) << k.line;
    }
}

TEST(ReadRioDeviceParam, UnknownKeysChangeNothing) {
    TConfigGeneral c;
    // The written bytes are compared instead of single fields, so a change to any value that Write
    // stores is noticed.
    ByteWriter before;
    c.Write(before);
    // Keys must match whole and in case: a longer key, a shorter one, lower case and a quoted key
    // are all unknown, and empty or blank lines pass without an exception.
    for (const char* line :
         {"VNOMX 10", "vnom 10", "NAME2 x", "", "   ", "PHASE 2", "\"NAME\" x"}) {
        const std::string l = line;
        c.ReadRioDeviceParam(ExtractFirstWord(l), l);
    }
    ByteWriter after;
    c.Write(after);
    EXPECT_EQ(after.Data(), before.Data());
    EXPECT_EQ(c.Phases, 3);
}
