/*
 * Checks the rules that turn typed text into an accepted value, without any control involved. Each
 * validator returns the number, the text to write back and the list of messages to show. Text that
 * does not parse takes the default with one message; otherwise a floating-point value is rounded
 * and then held to its limits, while an angle is brought into its range by whole turns. The tables
 * compare all three results, because value and text have to agree after every correction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphlib/core/ValidatedEdit.h"

namespace {
// A limit message is this prefix, then the label, then the limit as formatted. The labels used
// below begin with a space of their own, so two spaces meet in the expected text.
const std::string kUpper = "Значение не может быть больше, чем ";
const std::string kLower = "Значение не может быть меньше, чем ";
const std::string kInvalid = "Некорректное значение!";
}  // namespace

TEST(ValidateFloatEditRange, Table) {
    struct Row {
        const char* text;
        double value;
        const char* written;
        std::vector<std::string> messages;
    };
    // Limits are -1 and 10, with 2 digits and default 0.5. "10.004" becomes 10.00 before the
    // comparison and so raises no message.
    const std::vector<Row> rows = {
        {"12", 10, "10.00", {kUpper + "10.00"}},
        {"10", 10, "10.00", {}},      // a limit passes quietly
        {"10.004", 10, "10.00", {}},  // rounded first, then compared
        {"-3", -1, "-1.00", {kLower + "-1.00"}},
        {"2.345", 2.35, "2.35", {}},
        {"1,5", 0.5, "0.5", {kInvalid}},  // default, unrounded
        {"", 0.5, "0.5", {kInvalid}},
    };
    for (const Row& r : rows) {
        // The upper limit comes before the lower one here; ValidateIntEditRange takes them the
        // other way round.
        const TEditResult res = ValidateFloatEditRange(r.text, 2, "", 10, -1, 0.5);
        EXPECT_DOUBLE_EQ(res.Value, r.value) << r.text;
        EXPECT_EQ(res.Text, r.written) << r.text;
        EXPECT_EQ(res.Messages, r.messages) << r.text;
    }
}

TEST(ValidateFloatEditRange, LabelLimitsRoundedAndCrossedLimits) {
    const TEditResult labelled =
        ValidateFloatEditRange("300", 1, " Unom/Iфіксоване=", 173.205, 0, 1);
    EXPECT_EQ(labelled.Messages, std::vector<std::string>{kUpper + " Unom/Iфіксоване=173.2"});
    // The value takes the rounded limit, 173.2 and not 173.205, so it equals the number in the
    // text.
    EXPECT_DOUBLE_EQ(labelled.Value, 173.2);
    // Max below min: the upper check takes max, the lower check then takes min.
    const TEditResult crossed = ValidateFloatEditRange("5", 0, "", 1, 3, 0);
    // 5 is above 1 and becomes 1, which is below 3 and becomes 3; the messages keep the order of
    // the two checks.
    EXPECT_EQ(crossed.Messages, (std::vector<std::string>{kUpper + "1", kLower + "3"}));
    EXPECT_EQ(crossed.Value, 3);
    const TEditResult combo = ValidateFloatComboRange("0.04", 1, 5, 0.1, 1);
    EXPECT_EQ(combo.Messages, std::vector<std::string>{kLower + "0.1"});
    EXPECT_EQ(combo.Text, "0.1");
}

TEST(ValidateFloatEdit, PlainAndAngle) {
    const TEditResult plain = ValidateFloatEdit(" 3.14159 ", 3, 0);
    EXPECT_DOUBLE_EQ(plain.Value, 3.142);
    EXPECT_EQ(plain.Text, "3.142");
    EXPECT_TRUE(plain.Messages.empty());

    const TEditResult angle = ValidateAngleEdit("725.5", 1, 0);
    // Whole turns are subtracted until the value is in range: 725.5, 365.5, 5.5.
    EXPECT_DOUBLE_EQ(angle.Value, 365.5 - 360);
    EXPECT_EQ(angle.Text, "5.5");
    EXPECT_EQ(ValidateAngleEdit("720", 0, 0).Text, "360");  // both ends of -360..360 stay
    // Below the range a turn is added: -400 + 360 = -40.
    EXPECT_EQ(ValidateAngleEdit("-400", 0, 0).Text, "-40");
    const TEditResult bad = ValidateAngleEdit("abc", 1, 90);
    EXPECT_EQ(bad.Value, 90);
    EXPECT_EQ(bad.Messages, std::vector<std::string>{kInvalid});
}

TEST(ValidateIntEditRange, Table) {
    struct Row {
        const char* text;
        int32_t value;
        const char* written;
        std::vector<std::string> messages;
    };
    const std::vector<Row> rows = {
        {"7", 7, "7", {}},
        {"11", 10, "10", {kUpper + " шт=10"}},
        {"0", 1, "1", {kLower + "1"}},
        {"2.0", 4, "4", {kInvalid}},          // a decimal point is invalid
        {"99999999999", 4, "4", {kInvalid}},  // past 32 bits
        {" 3 ", 3, "3", {}},
    };
    for (const Row& r : rows) {
        // Lower limit, upper limit, default, label. The default 4 lies inside the limits and
        // differs from both, so a row shows which rule applied.
        const TIntEditResult res = ValidateIntEditRange(r.text, 1, 10, 4, " шт=");
        EXPECT_EQ(res.Value, r.value) << r.text;
        EXPECT_EQ(res.Text, r.written) << r.text;
        EXPECT_EQ(res.Messages, r.messages) << r.text;
    }
}
