// The settings edits of the MRZS pages without the window: limits and messages, the stage
// order, the 3I0 setting in mA, the enabling rules, the switches that clear others and the
// delay lists of the binary inputs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphlib/core/ValidatedEdit.h"
#include "testsys/modules/mrzs/MrzsSettingsEdits.h"
#include "testsys/modules/mrzs/ObjMRZC.h"

namespace {

// The bound is passed as text because the message shows it with the decimals of the edit: "3.1" on
// the MRZS-05M, "5.00" on the MRZS-05L.
std::string TooSmall(const std::string& bound) {
    return std::string(kTooSmallText) + bound;
}
std::string TooLarge(const std::string& bound) {
    return std::string(kTooLargeText) + bound;
}

}  // namespace

// A value beyond a limit is replaced by the limit, with a message, and the object takes the
// replacement. Rounding to the edit's decimals gives no message: 0.2556 becomes 0.256. The 3I0
// edit works in mA while the object stores A, so 2000 is stored as 2 and the lower limit 10 as
// 0.01.
TEST(MrzsSettingsEdits, LimitsMessagesAndWhatTheObjectTakes) {
    struct Case {
        int variant;
        int edit;
        const char* text;
        const char* shown;
        std::vector<std::string> messages;
        double stored;
    };
    // MRZS-05M: Iуст 2 = 3.0 (the object's is 2.0 by default, set below); Imax 30 A; In 5 A.
    const std::vector<Case> cases = {
        {kMrzsVariant05M, meIust1, "3.02", "3.1", {TooSmall("3.1")}, 3.1},
        {kMrzsVariant05M, meIust1, "40", "30.0", {TooLarge("30.0")}, 30},
        {kMrzsVariant05L, meIust1, "4.5", "5.00", {TooSmall("5.00")}, 5},  // In 5 > Iуст 2 + 0.01
        {kMrzsVariant05L, meIust1, "200", "30.00", {TooLarge("30.00")}, 30},  // Imax below 150
        {kMrzsVariant05L, meIust3, "1", "1.25", {TooSmall("1.25")}, 1.25},
        {kMrzsVariant05L, meIust3, "3.999", "3.99", {TooLarge("3.99")}, 3.99},
        {kMrzsVariant05M, me3I0ust, "2000", "2000", {}, 2},
        {kMrzsVariant05M, me3I0ust, "5", "10", {TooSmall("10")}, 0.01},
        {kMrzsVariant05L, meTAPV, "0.1", "0.20", {TooSmall("0.20")}, 0.2},
        {kMrzsVariant05L, meKustZOP, "0.2556", "0.256", {}, 0.256},
        {kMrzsVariant05L, meTolTA2, "-1.23456", "-1.2346", {}, -1.2346},  // no limits
        {kMrzsVariant05M, meNumInNet, "300", "255", {TooLarge("255")}, 255},
        {kMrzsVariant05M, meTV, "abc", "1", {std::string(kInvalidValueText)}, 1},
        {kMrzsVariant05L, meTWorkOFunc3, "0.1", "0.15", {TooSmall("0.15")}, 0.15},
    };
    // The 5 and the 30 come back as bounds in the table (4.5 becomes 5.00, 200 becomes 30.00), so
    // changing them here changes the expected rows.
    const TMrzsEditContext context{5, 30, 120};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kMrzsEditNames[c.edit]) + " " + c.text);
        TObjMRZC o(c.variant);
        // Must be set before the edit, since stages 1 and 3 take limits from stage 2: with 3 the
        // MRZS-05M's stage 1 starts at 3.1, with 4 the MRZS-05L's stage 3 ends at 3.99.
        o.Iust2 = c.variant == kMrzsVariant05L ? 4 : 3;
        const TMrzsEditResult r = EditMrzsField(o, c.edit, c.text, context);
        EXPECT_EQ(r.Text, c.shown);
        EXPECT_EQ(r.Messages, c.messages);
        // The last branch checks Iust1, so a new kind of edit in the table needs a branch of its
        // own here.
        if (c.edit == meNumInNet)
            EXPECT_EQ(o.NumInNet, c.stored);
        else if (c.edit == meTV)
            EXPECT_EQ(o.TV, c.stored);
        else if (c.edit == meTWorkOFunc3)
            EXPECT_DOUBLE_EQ(o.OFunc[2].OperateTime, c.stored);
        else if (c.edit == me3I0ust)
            EXPECT_DOUBLE_EQ(o.Iust3I0, c.stored);
        else if (c.edit == meTolTA2)
            EXPECT_DOUBLE_EQ(o.Tolerance.TimeAbs2, c.stored);
        else if (c.edit == meTAPV)
            EXPECT_DOUBLE_EQ(o.TAPV, c.stored);
        else if (c.edit == meKustZOP)
            EXPECT_DOUBLE_EQ(o.KustZOP, c.stored);
        else if (c.edit == meIust3)
            EXPECT_DOUBLE_EQ(o.Iust3, c.stored);
        else
            EXPECT_DOUBLE_EQ(o.Iust1, c.stored);
    }
}

// Puts the shown text back in unchanged, as leaving an edit untouched would. If 1.25 were shown
// with one decimal, this alone would alter the setting and rebuild the characteristic.
TEST(MrzsSettingsEdits, AnUnchangedStageEditRebuildsNothingAndKeepsTwoDecimals) {
    TObjMRZC o(kMrzsVariant05L);
    o.Iust3 = 1.25;
    EXPECT_EQ(MrzsEditText(o, meIust3), "1.25");  // shown as the edit keeps it
    const TMrzsEditResult same = EditMrzsField(o, meIust3, MrzsEditText(o, meIust3), {5, 30, 120});
    EXPECT_FALSE(same.Changed);
    EXPECT_EQ(same.Refresh, TMrzsRefresh::None);
    EXPECT_EQ(o.Iust3, 1.25);
    // A changed stage time asks for the characteristic to be rebuilt, a changed tolerance just for
    // the points.
    const TMrzsEditResult other = EditMrzsField(o, meTust3, "2", {5, 30, 120});
    EXPECT_EQ(other.Refresh, TMrzsRefresh::Characteristic);
    EXPECT_EQ(EditMrzsField(o, meTolTR2, "5", {}).Refresh, TMrzsRefresh::Points);
}

TEST(MrzsSettingsEdits, SwitchesAndEnabling) {
    TObjMRZC o(kMrzsVariant05M);
    o.EnabledMSZ = o.MSZ1 = o.MSZ2 = o.MSZ3 = true;
    SetMrzsEnabledMSZ(o, false);
    SetMrzsEnabledMSZ(o, true);
    EXPECT_FALSE(o.MSZ1 || o.MSZ2 || o.MSZ3);  // off and on again leaves the stages off

    // These four are set directly on the object to start from a state with everything on. The
    // second argument of MrzsEnabling tells whether the relay has firmware 5.1, which the boxes
    // checked here depend on.
    o.NZZ = o.NZ = o.On3U0 = o.On3I0 = true;
    TMrzsEnabling e = MrzsEnabling(o, true);
    EXPECT_TRUE(e.Firmware51Boxes && e.NZSettings && e.U0Time && e.I0Time);
    EXPECT_FALSE(MrzsEnabling(o, false).Firmware51Boxes);
    // Switching the protection off clears its dependent switches in the object, and the enabling
    // worked out afterwards follows from NZZ being off.
    SetMrzsNZZ(o, false);
    EXPECT_FALSE(o.NZ || o.On3U0 || o.On3I0);
    e = MrzsEnabling(o, true);
    EXPECT_FALSE(e.I0Box || e.I0Setting || e.TypRele3I0);

    // The stages were left off by the switching above, so stage 2 and the protection are turned on
    // again before the acceleration settings are checked.
    o.MSZ2 = o.EnabledMSZ = true;
    o.PryscorenaMSZ2 = true;
    e = MrzsEnabling(o, true);
    EXPECT_TRUE(e.Pryscorena);
    EXPECT_FALSE(e.BeginPryscorenaKZ);

    o.APV = o.APVOn = true;
    SetMrzsAPV(o, false);
    EXPECT_FALSE(o.APVOn);
    EXPECT_FALSE(MrzsEnabling(o, true).APVRadio);

    // Without firmware 5.1 an MRZS-05M loses its directional and 3U0 settings and their plan.
    o.NZZ = o.NZ = o.On3U0 = true;
    o.Ust3U0 = 15;
    // Flag 14 is set along with the others to show that the clearing picks single flags and does
    // not empty the whole range from 10 to 15.
    o.TestPlan[10] = o.TestPlan[11] = o.TestPlan[13] = o.TestPlan[15] = o.TestPlan[14] = true;
    NormalizeMrzsSettings(o, false);
    EXPECT_FALSE(o.NZ || o.On3U0);
    EXPECT_EQ(o.Ust3U0, 0);
    EXPECT_FALSE(o.TestPlan[10] || o.TestPlan[11] || o.TestPlan[13] || o.TestPlan[15]);
    EXPECT_TRUE(o.TestPlan[14]);
    // The MRZS-05L keeps its stored values (it has no such settings).
    TObjMRZC l(kMrzsVariant05L);
    l.Ust3U0 = 15;
    NormalizeMrzsSettings(l, false);
    EXPECT_EQ(l.Ust3U0, 15);
}

// Items and delays must map both ways. The MRZS-05M lists steps of 10 ms for character 0 and of 20
// ms for character 1; the MRZS-05L has 61 items of 1 ms for character 0, so item 37 is 0.037 s.
TEST(MrzsSettingsEdits, DelayListsOfTheBinaryInputs) {
    EXPECT_EQ(MrzsDelayItems(1, kMrzsVariant05M),
              (std::vector<std::string>{"20 мс", "40 мс", "60 мс"}));
    EXPECT_EQ(MrzsDelayItems(0, kMrzsVariant05L).size(), 61u);
    EXPECT_EQ(MrzsDelayItems(0, kMrzsVariant05M).back(), "60 мс");
    struct Case {
        int variant, character;
        double stored;
        int item;
        double kept;
    };
    const Case cases[] = {
        {kMrzsVariant05M, 0, 0.015, 1, 0.01},  // not in the list: "10 мс"
        {kMrzsVariant05M, 0, 0.05, 5, 0.05},
        {kMrzsVariant05M, 1, 0.01, 0, 0.02},  // character 1 takes "20 мс"
        {kMrzsVariant05M, 1, 0.06, 2, 0.06},
        {kMrzsVariant05L, 0, 0.037, 37, 0.037},
        {kMrzsVariant05L, 0, 0.5, 60, 0.06},
    };
    for (const Case& c : cases) {
        TReleIn in;
        in.Character = c.character;
        in.PauseTime = c.stored;
        // Looking up the item also corrects the stored delay: 0.5 s on the MRZS-05L selects item
        // 60 and leaves 0.06 in the input. The check of PauseTime below therefore depends on this
        // call.
        EXPECT_EQ(MrzsDelayItem(in, c.variant), c.item) << c.stored;
        EXPECT_DOUBLE_EQ(in.PauseTime, c.kept) << c.stored;
        EXPECT_DOUBLE_EQ(MrzsDelayOfItem(c.character, c.variant, c.item), c.kept);
    }
}
