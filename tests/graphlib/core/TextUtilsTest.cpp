/*
 * Pins down the text helpers with tables of input and exact expected output: cutting fields and
 * words out of a line, removing characters, fitting to a width, and converting between numbers and
 * text. The tests share no state, and nearly every helper returns a new value, so a row can be
 * added or moved freely. The exceptions write through an argument: the two trimmers change their
 * string in place, and the two number readers report success and store the value separately. Most
 * rows sit on an edge, such as an index out of range, a rounding tie or an overflow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphlib/core/TextUtils.h"

TEST(ExtractField, Table) {
    struct Row {
        int index;
        char sep;
        const char* line;
        const char* expected;
    };
    // The index counts from 1, so 2 on "V1.11" gives "11". A separator at the end opens one more,
    // empty field: "a,b," has three, which is why index 3 gives "" there but "b" on "a,b".
    const std::vector<Row> rows = {
        {2, '.', "V1.11", "11"},
        {1, '.', "V1.11", "V1"},
        {3, ',', "a,b", "b"},  // past the last field: the last one
        {0, ',', "a,b", "b"},  // below 1: the last one
        {2, ',', "a,b,", "b"},
        {3, ',', "a,b,", ""},         // the empty last field
        {2, ',', "a,,c", ""},         // empty fields count
        {1, ',', "  one  ", "one"},   // a line without a separator is one field
        {2, ',', "x,\t y ", "\t y"},  // only spaces are trimmed
        {1, ',', "", ""},
    };
    // The streamed index and line identify the failing row, since EXPECT_EQ carries on with the
    // remaining ones.
    for (const Row& r : rows)
        EXPECT_EQ(ExtractField(r.index, r.sep, r.line), r.expected)
            << r.index << " '" << r.line << "'";
}

TEST(ExtractFieldSkipEmpty, Table) {
    struct Row {
        int index;
        const char* line;
        const char* expected;
    };
    // The arguments after the index are the blank, then the separator. In "  a ,, b" nothing
    // stands between the commas, so that field is not counted and index 2 reaches "b";
    // ExtractField would return the empty field there.
    const std::vector<Row> rows = {
        {2, "  a ,, b", "b"}, {1, "  a ,, b", "a"},
        {5, "  a ,, b", "b"},  // past the last: the last field
        {5, "a,b,", ""},       // ... or empty when the line ends with a separator
        {1, ",,,", ""},       {3, "a,b", "b"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ExtractFieldSkipEmpty(r.index, ' ', ',', r.line), r.expected)
            << r.index << " '" << r.line << "'";
    // With ',' and ';' as separators a field of blanks is not empty and counts.
    EXPECT_EQ(ExtractFieldSkipEmpty(2, ',', ';', "a;   ;b"), "");
    // Had the middle field been skipped, "b" would already be the answer for index 2. The result
    // for index 2 is still empty because spaces are trimmed from what is returned, whichever blank
    // was passed.
    EXPECT_EQ(ExtractFieldSkipEmpty(3, ',', ';', "a;   ;b"), "b");
}

TEST(Words, FirstAndRest) {
    EXPECT_EQ(ExtractFirstWord("   KEY   value"), "KEY");
    EXPECT_EQ(ExtractFirstWord("   "), "");
    // Spaces around the rest go, but the two between "value" and "text" stay.
    EXPECT_EQ(ExtractAfterFirstWord("KEY   value  text  "), "value  text");
    EXPECT_EQ(ExtractAfterFirstWord("  KEY   "), "");
    // The whole text counts as one word here, so nothing follows it.
    EXPECT_EQ(ExtractAfterFirstWord("KEY\tvalue"), "");  // a tab is no blank
}

TEST(Removers, Table) {
    EXPECT_EQ(RemoveSpaces(" a b  c "), "abc");
    EXPECT_EQ(RemovePoints("1.2.3"), "123");
    EXPECT_EQ(RemoveCommas("1,2,"), "12");
    EXPECT_EQ(RemoveBrackets("[U]a[V]"), "UaV");
    // A lone quote is the first and the last character at once and must be removed only once.
    EXPECT_EQ(RemoveQuotes("\""), "");
    EXPECT_EQ(RemoveQuotes("\"name\""), "name");
    EXPECT_EQ(RemoveQuotes("\"\"x\"\""), "\"x\"");  // one of each side only
    EXPECT_EQ(RemoveQuotes("name\""), "name");
    std::string s = "  both  ";
    TrimLeftSpaces(s);
    EXPECT_EQ(s, "both  ");
    TrimRightSpaces(s);
    EXPECT_EQ(s, "both");
    // With nothing but blanks, the scan from the right meets no character to stop at and must end
    // at the start of the string.
    std::string blanks = "   ";
    TrimRightSpaces(blanks);
    EXPECT_EQ(blanks, "");
}

TEST(Width, PadAndFitCountCharacters) {
    // FitToWidth cuts or pads on the right to reach the width exactly; PadLeft only pads, so
    // "abcdef" at width 3 comes back whole.
    EXPECT_EQ(FitToWidth("abcdef", 3), "abc");
    EXPECT_EQ(FitToWidth("ab", 4), "ab  ");
    EXPECT_EQ(PadLeft("abcdef", 3), "abcdef");
    EXPECT_EQ(PadLeft("ab", 4), "  ab");
    EXPECT_EQ(FitToWidth("Фаза А", 4), "Фаза");  // characters, not bytes
    EXPECT_EQ(PadLeft("Ua", 3), " Ua");
    // Four letters take eight bytes in UTF-8. Counting bytes would find the text already wider
    // than 5 and add no space.
    EXPECT_EQ(PadLeft("Фаза", 5), " Фаза");
}

TEST(FormatFixed, RoundsHalfAwayFromZero) {
    struct Row {
        double x;
        int digits;
        const char* expected;
    };
    // 2.675 and 1.005 are stored slightly below their decimal value, so printf-style rounding
    // would give 2.67 and 1.00; the expected text follows the decimal digits. 0.125 is an exact
    // tie, which rounding half to even would turn into 0.12. A result that rounds to zero loses
    // its minus sign.
    const std::vector<Row> rows = {
        {10, 2, "10.00"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {2.675, 2, "2.68"},
        {1.005, 2, "1.01"},
        {0.5, 0, "1"},
        {-0.001, 2, "0.00"},
        {9.999, 2, "10.00"},
        {0.006, 2, "0.01"},
        {123.456, 1, "123.5"},
        {-45, 3, "-45.000"},
        {0, 0, "0"},
        {1e17, 0, "100000000000000000"},
    };
    for (const Row& r : rows) EXPECT_EQ(FormatFixed(r.x, r.digits), r.expected) << r.x;
    // At this size the requested digits no longer apply and the text switches to an exponent.
    EXPECT_EQ(FormatFixed(1e20, 2), "1.00000000000000E+20");
}

TEST(RoundToDigits, Examples) {
    EXPECT_DOUBLE_EQ(RoundToDigits(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(RoundToDigits(-1.23456, 3), -1.235);
    EXPECT_DOUBLE_EQ(RoundToDigits(57.735026918962, 0), 58);
}

TEST(FormatFloat, AlignedWidthAndAuto) {
    // The last argument is the room before the decimal point: 4 places, the point and 2 decimals
    // make 7 characters. "-12" needs 3 places where 2 were asked for, and the text grows instead
    // of being cut.
    EXPECT_EQ(FormatFloatAligned(3.14159, 2, 4), "   3.14");
    EXPECT_EQ(FormatFloatAligned(-12.5, 1, 2), "-12.5");
    EXPECT_EQ(FormatFloatAligned(7, 0, 3), "  7");

    struct Row {
        double x;
        int width;
        int decimals;
        const char* expected;
    };
    // The width is the whole length. 123456789.00 needs 12 characters, so the exponent form is
    // taken and padded to 8. If even that does not fit, as in width 3, the field is filled with
    // '#'.
    const std::vector<Row> widths = {
        {123456789, 8, 2, "   1.2E8"}, {1e8, 8, 2, "    1.E8"},   {1.5, 8, 2, "    1.50"},
        {-1.5e-10, 8, 12, "-1.5E-10"}, {-123456789, 3, 0, "###"},
    };
    for (const Row& r : widths)
        EXPECT_EQ(FormatFloatWidth(r.x, r.width, r.decimals), r.expected) << r.x;

    struct AutoRow {
        double x;
        const char* expected;
    };
    // Small values get more decimals until a digit shows, as in 0.0001, while zeros at the end are
    // dropped down to one decimal. 1e-12 is too small for that and becomes "0.0".
    const std::vector<AutoRow> autos = {
        {0.5, "0.5"},        {10, "10.0"},       {250, "250.0"},
        {0.00012, "0.0001"}, {1.23456, "1.235"}, {0, "0.0"},
        {-12.5, "-12.5"},    {1e-12, "0.0"},     {0.000000123, "0.0000001"},
    };
    // With true the digit count plays no part: 0 decimals would print 0.5 as "1". The call with
    // false below does use its 3.
    for (const AutoRow& r : autos) EXPECT_EQ(FormatFloatAuto(r.x, true, 0), r.expected) << r.x;
    EXPECT_EQ(FormatFloatAuto(0.5, false, 3), "0.500");
}

TEST(ReadNumbers, AcceptAndReject) {
    struct Row {
        const char* text;
        bool ok;
        double value;
    };
    // Spaces around the number are accepted, a tab is not. strtod would take "inf", "nan", "0x10"
    // and "\t1", so these rows keep the reader stricter than that, and "1e999" must fail instead
    // of giving infinity.
    const std::vector<Row> rows = {
        {"12", true, 12},   {" -1.5 ", true, -1.5}, {"+2e3", true, 2000}, {".5", true, 0.5},
        {"5.", true, 5},    {"1,5", false, 0},      {"", false, 0},       {"  ", false, 0},
        {"inf", false, 0},  {"nan", false, 0},      {"1e", false, 0},     {"1e999", false, 0},
        {"0x10", false, 0}, {"1 2", false, 0},      {"-", false, 0},      {"\t1", false, 0},
    };
    for (const Row& r : rows) {
        // The -7 shows that a failed read leaves the caller's variable as it was.
        double v = -7;
        EXPECT_EQ(TryStrToFloat(r.text, v), r.ok) << r.text;
        EXPECT_EQ(v, r.ok ? r.value : -7) << r.text;
    }
    int32_t i = 0;
    EXPECT_TRUE(TryStrToInt(" -42 ", i));
    EXPECT_EQ(i, -42);
    for (const char* bad : {"1.0", "2147483648", "+-1", "", "1e3", "12a"})
        EXPECT_FALSE(TryStrToInt(bad, i)) << bad;
    // The largest 32-bit value still passes; the list above holds the number one higher.
    EXPECT_TRUE(TryStrToInt("2147483647", i));
}

TEST(TextConversion, OemTextEndsAtZero) {
    // The zero is added as a single character because a literal containing it would end there, and
    // "junk" would never reach the string.
    const std::string oem = std::string("\x8F\xE0\xA8\xA2\xA5\xE2", 6) + '\0' + "junk";
    EXPECT_EQ(OemToAnsiString(oem), "Привет");
    EXPECT_EQ(OemToAnsiString(""), "");
}

TEST(Folders, TrailingSeparatorAndProgramFolder) {
    // An empty folder stays empty, since adding the separator would turn it into the root.
    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash("/opt/x"), "/opt/x/");
    EXPECT_EQ(AddTrailingBackslash("/opt/x/"), "/opt/x/");
    const std::string folder = GetProgramFolder();
    // Asserted because back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
}

TEST(TimeToSeconds, TimeOfDay) {
    // 1999-12-31 13:45:30.250 is 36525 days and a fraction.
    const double t = 36525 + (13 * 3600 + 45 * 60 + 30.25) / 86400.0;
    EXPECT_DOUBLE_EQ(TimeToSeconds(t), 13 * 3600 + 45 * 60 + 30.25);
    // -1.5 lies half a day into its day, so the result is 0.5 * 86400 = 43200 and not negative.
    EXPECT_DOUBLE_EQ(TimeToSeconds(-1.5), 43200);  // before 1899-12-30 the fraction counts forward
    EXPECT_EQ(TimeToSeconds(0), 0);
}
