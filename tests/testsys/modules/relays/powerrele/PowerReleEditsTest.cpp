// The power-relay window's edits without the window: limits, the working angle's "auto", the
// check-box rules, the values pulled down after a change of the connection and the manual test.

#include <gtest/gtest.h>

#include "testsys/modules/relays/DataPowerRele.h"
#include "testsys/modules/relays/PowerReleEdits.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Drives the edit functions directly on a data object: typed text goes in through EditPowerField,
// and the tests compare the returned text, errors and warnings with what the object then holds.
// SetUp gives each test a new range table and a 120 V, 20 A device, the base of most expected
// limits. Several tests change one field first, because limits can depend on other fields, on the
// connection type and on the manual kind. Inside a test the order therefore matters: a stored
// value can become the limit of the next edit.
class PowerEdits : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceRangeTable = MakeDeviceRangeTable();
        d.Config->RangeAC.URange.Max = 120;
        d.Config->RangeAC.IRange.Max = 20;
    }
    TDataPowerRele d;
};

}  // namespace

TEST_F(PowerEdits, LimitsDecimalsAndMessages) {
    struct Case {
        int edit;
        const char* typed;
        const char* text;
        double value;
        const char* error;
    };
    // Values past a limit come back as that limit, and the message prints it with the field's own
    // decimals: 0.001 for peUforIdI gives 0.010, while 0 for pedUdt gives 0.01. Text that is no
    // number gives 0.90 for peKReturn on a new object, plus the error.
    const Case cases[] = {
        {peUnomRP, "57.734", "57.73", 57.73, nullptr},
        {peUnomRP, "130", "120.00", 120, "Значение не может быть больше, чем 120.00"},
        {peUnomRP, "-1", "0.00", 0, "Значение не может быть меньше, чем 0.00"},
        {peIust, "25", "20.00", 20, "Значение не может быть больше, чем 20.00"},
        {peFS, "0.5", "1.00", 1, "Значение не может быть меньше, чем 1.00"},
        {peFiMaxNom, "-400", "-360.00", -360, "Значение не может быть меньше, чем -360.00"},
        {peKReturn, "1.234", "1.23", 1.23, nullptr},
        {peKReturn, "abc", "0.90", 0.9, "Некорректное значение!"},
        {pedUdt, "0", "0.01", 0.01, "Значение не может быть меньше, чем 0.01"},
        {pedFi, "400", "360.00", 360, "Значение не может быть больше, чем 360.00"},
        {peTPause, "2000", "1000.00", 1000, "Значение не может быть больше, чем 1000.00"},
        {peTolVibro, "101", "100.00", 100, "Значение не может быть больше, чем 100.00"},
        {peMoveIMax, "4.5678", "4.568", 4.568, nullptr},
        {peIPreFault, "1.2345", "1.235", 1.235, nullptr},
        {peKReturnUmin, "130", "120.00", 120, "Значение не может быть больше, чем 120.00"},
        {peUforIdI, "0.001", "0.010", 0.01, "Значение не может быть меньше, чем 0.010"},
        {peMTValue, "400", "360.00", 360, "Значение не может быть больше, чем 360.00"},
    };
    for (const Case& c : cases) {
        // A separate object for each row keeps a limited value from shifting the limits of later
        // rows. The fixture's d is not used here, so both ranges must be set again.
        TDataPowerRele fresh;
        fresh.Config->RangeAC.URange.Max = 120;
        fresh.Config->RangeAC.IRange.Max = 20;
        const TPrEditResult r = EditPowerField(fresh, c.edit, c.typed);
        EXPECT_EQ(r.Text, c.text) << kPrEditNames[c.edit] << " " << c.typed;
        // Reading the field back shows that the limited value was stored in the object and not
        // merely returned as text.
        EXPECT_EQ(PowerFieldText(fresh, c.edit), c.text) << kPrEditNames[c.edit];
        // Comparing whole vectors demands exactly one message, so an extra error fails the row
        // too.
        if (c.error)
            EXPECT_EQ(r.Errors, std::vector<std::string>{c.error}) << kPrEditNames[c.edit];
        else
            EXPECT_TRUE(r.Errors.empty()) << kPrEditNames[c.edit];
    }
}

TEST_F(PowerEdits, RangesThatFollowOtherFields) {
    // Lowering U max to 80 makes it the upper limit of U min, ahead of the channel's 120, so 90
    // becomes 80. That stored 80 is then the lower limit for the next edit.
    d.KReturnUmax = 80;
    EXPECT_EQ(EditPowerField(d, peKReturnUmin, "90").Text, "80.00");
    EXPECT_EQ(EditPowerField(d, peKReturnUmax, "50").Text, "80.00");  // not below U min (80)
    d.UforIImin = 1;
    EXPECT_EQ(EditPowerField(d, peUforIImax, "0.5").Text, "1.000");
    // A line connection doubles the voltage limit, "I ABC-N" triples the current limit.
    d.TypConectU = 3;
    // The limit is 2 * 120 = 240 V here, so 230 passes unchanged; with a single phase it would be
    // cut to 120.
    EXPECT_EQ(EditPowerField(d, peTimeU, "230").Text, "230.00");
    d.TypConectI = 3;
    // 3 * 20 = 60 A is the limit, so 70 comes back as 60, with the three decimals of a current.
    EXPECT_EQ(EditPowerField(d, peTimeI, "70").Text, "60.000");
}

// For these four fields a negative number is reported in Warnings and leaves Errors empty, unlike
// the range limits of the other fields.
TEST_F(PowerEdits, NegativePowersWarnAndBecomeZero) {
    for (int edit : {peSI, peSU, peSRele, peTimePreFault}) {
        const TPrEditResult r = EditPowerField(d, edit, "-3");
        EXPECT_EQ(r.Text, "0.00");
        EXPECT_EQ(r.Warnings, std::vector<std::string>{"Значение не может быть меньше нуля!"});
        EXPECT_TRUE(r.Errors.empty());
        EXPECT_EQ(PowerFieldText(d, edit), "0.00");
    }
    // Text that cannot be read is still an error in such a field, and brings no warning with it.
    const TPrEditResult bad = EditPowerField(d, peSI, "x");
    EXPECT_EQ(bad.Errors, std::vector<std::string>{"Некорректное значение!"});
    EXPECT_TRUE(bad.Warnings.empty());
}

TEST_F(PowerEdits, WorkingAngleAutoOrNumberAndTheBoxesItFrees) {
    d.TestFlags = {true, true, false, true, true, true, true, true, true, true};
    // "auto" with the zone test off: the five boxes of the working angle go, as do both S(Phi).
    TPrEditResult r = EditPowerField(d, peFiMax, "auto");
    EXPECT_EQ(r.Text, "auto");
    EXPECT_TRUE(d.AutoFiMax);
    // The call does two things: it returns which boxes are enabled and also clears, in d, the
    // flags of boxes it disables.
    auto enabled = ApplyCheckBoxRules(d);
    // Boxes 3, 4, 5, 6 and 9 need a working angle, from a number or from the zone test; 7 and 8
    // are the S(Phi) boxes, which need the zone test itself.
    for (int k : {3, 4, 5, 6, 7, 8, 9}) {
        EXPECT_FALSE(enabled[k]) << k;
        EXPECT_FALSE(d.TestFlags[k]) << k;
    }
    EXPECT_TRUE(enabled[0] && enabled[1] && enabled[2]);
    EXPECT_TRUE(d.TestFlags[0]);

    // A number (kept as typed) enables them again.
    r = EditPowerField(d, peFiMax, "65.125");
    EXPECT_EQ(r.Text, "65.125");
    EXPECT_FALSE(d.AutoFiMax);
    // 65.125 is exact in binary, so comparing doubles with EXPECT_EQ holds; the third decimal
    // shows that this field is not rounded to two.
    EXPECT_EQ(d.FiMax, 65.125);
    enabled = ApplyCheckBoxRules(d);
    for (int k : {3, 4, 5, 6, 9}) EXPECT_TRUE(enabled[k]) << k;
    // A typed angle does not replace the zone test for S(Phi), and flag 2 is still off.
    EXPECT_FALSE(enabled[7]);

    // Anything else is "auto"; with the zone test on the five stay enabled.
    d.TestFlags[2] = d.TestFlags[4] = true;
    // A decimal comma does not make a number, so the field falls back to "auto". Flag 4 was set
    // again just before because the first rules call had cleared it.
    r = EditPowerField(d, peFiMax, "65,1");
    EXPECT_EQ(r.Text, "auto");
    enabled = ApplyCheckBoxRules(d);
    EXPECT_TRUE(enabled[4] && enabled[7] && enabled[8]);
    EXPECT_TRUE(d.TestFlags[4]);
}

TEST_F(PowerEdits, ChannelChangePullsValuesDownToTheNewMaxima) {
    d.TypConectU = 3;  // "U A-B": up to 240 V
    // 200 V fits the line connection's 240 V but not the 120 V that follows, so each of these
    // fields has to move.
    d.UNom = d.MoveUMax = d.KReturnUmax = d.TimeU = d.DownS2U = d.UFixSforFi = d.UPreFault = 200;
    d.KReturnUmin = 150;
    d.TypConectI = 3;  // "I ABC-N": up to 60 A
    // 50 A lies between the new limit of 20 A and the old one of 60 A, for the same reason.
    d.INom = d.IUst = d.IPreFault = d.MoveIMax = d.TimeI = d.DownS2I = d.IFixSforFi = 50;
    d.UforIImax = d.UforIdI = 50;
    d.UforIImin = 30;
    d.MTKind = 0;
    d.MTMax = 40;
    d.MTMin = 30;

    d.TypConectU = 0;  // "U A-N": 120 V
    d.TypConectI = 1;  // 20 A
    ClampValuesToRange(d);
    for (double v :
         {d.UNom, d.MoveUMax, d.KReturnUmax, d.TimeU, d.DownS2U, d.UFixSforFi, d.UPreFault})
        EXPECT_EQ(v, 120);
    EXPECT_EQ(d.KReturnUmin, 0);  // above the maximum: back to 0
    for (double v : {d.INom, d.IUst, d.IPreFault, d.MoveIMax, d.TimeI, d.DownS2I, d.IFixSforFi,
                     d.UforIImax, d.UforIdI})
        EXPECT_EQ(v, 20);
    EXPECT_EQ(d.UforIImin, 0);
    EXPECT_EQ(d.MTMax, 20);
    // The manual minimum is pulled to the maximum, 30 to 20, and not reset to 0 like the two
    // minima above. Kind 0 sweeps a current, so the 20 A limit applies.
    EXPECT_EQ(d.MTMin, 20);

    // In kind 2 the manual value is a voltage, so 500 is cut to the channel's 120 V.
    d.MTKind = 2;
    d.MTValue = 500;
    ClampValuesToRange(d);
    EXPECT_EQ(d.MTValue, 120);
}

TEST_F(PowerEdits, ManualKindResetsItsRangeDecimalsAndLabels) {
    d.MTMin = 1, d.MTMax = 4, d.MTDelta = 0.5, d.MTValue = 30;
    // The false return goes with an untouched range: choosing kind 0 on this object resets
    // nothing, while the change to kind 1 below returns true and clears the entries.
    EXPECT_FALSE(SetManualKind(d, 0));
    EXPECT_EQ(d.MTMax, 4);
    EXPECT_TRUE(SetManualKind(d, 1));
    EXPECT_EQ(d.MTMin, 0);
    EXPECT_EQ(d.MTMax, 0);
    EXPECT_EQ(d.MTDelta, 0.01);
    EXPECT_EQ(d.MTValue, 0);
    // The first number gives the decimals of the swept range, the second those of the fixed value.
    // Kind 0 sweeps a current (3) at a fixed angle (2); kind 1 sweeps an angle (2) at a fixed
    // current (3).
    EXPECT_EQ(ManualTestDigits(0), (std::array<int, 2>{3, 2}));
    EXPECT_EQ(ManualTestDigits(1), (std::array<int, 2>{2, 3}));
    EXPECT_EQ(ManualTestDigits(2), (std::array<int, 2>{2, 2}));
    EXPECT_STREQ(ManualTestLabels(0).Captions[0], "I min:");
    EXPECT_STREQ(ManualTestLabels(0).Units[3], "°");
    EXPECT_STREQ(ManualTestLabels(1).Captions[3], "I:");
    EXPECT_STREQ(ManualTestLabels(2).Captions[3], "U:");
    EXPECT_STREQ(ManualTestLabels(2).Units[3], "В");
    // Kind 1: angles from -360, the value is the fixed current with 3 decimals.
    EXPECT_EQ(EditPowerField(d, peMTMin, "-400").Text, "-360.00");
    EXPECT_EQ(EditPowerField(d, peMTValue, "2.5").Text, "2.500");
    EXPECT_EQ(EditPowerField(d, peMTValue, "30").Text, "20.000");
}
