// Numbers of the text formats: every decimal reads to the double the standard conversion gives
// (the plain decimals take a faster road), and what is not a number is refused.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "oscillograph/readers/ReaderText.h"

namespace {

double Standard(const std::string& s) {
    double v = 0;
    std::from_chars(s.data() + (s[0] == '+' ? 1 : 0), s.data() + s.size(), v);
    return v;
}

}  // namespace

TEST(ParseReal, SameValueAsTheStandardConversion) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.1",
                                      "+2.5",
                                      "1.7976931348623157",
                                      "123456789012345.6",
                                      "9007199254740991",
                                      "9007199254740993",
                                      "0.30000000000000004",
                                      "-1e-3",
                                      "1E5",
                                      "0.0000000000000000000001",
                                      "12345678901234567890.5",
                                      "  7.25\t",
                                      "000123.4500"};
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t m = rng() % (uint64_t(1) << (rng() % 60));
        std::string t = std::to_string(m);
        const size_t dot = rng() % (t.size() + 1);
        if (dot < t.size()) t.insert(t.size() - dot, ".");
        if (t.front() == '.') t.insert(0, "0");
        if (rng() % 2) t.insert(0, "-");
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        double v = 0;
        ASSERT_TRUE(ParseReal(t, v)) << t;
        const std::string trimmed(TrimField(t));
        EXPECT_EQ(v, Standard(trimmed)) << t;
        EXPECT_EQ(std::signbit(v), std::signbit(Standard(trimmed))) << t;
    }
    for (const char* bad :
         {"", " ", ".", "-", "1.2.3", "1,5", "x1", "1x", "nan", "inf", "1e999", "--1", "+-1"}) {
        double v = 0;
        EXPECT_FALSE(ParseReal(bad, v)) << bad;
    }
}

TEST(ParsePlainDecimal, ReadsThePlainDecimalAtTheStartOfAField) {
    // The ASCII data reader parses a line's fields where they stand: the length tells where
    // the number ends, 0 sends the field to ParseReal.
    const struct {
        const char* text;
        size_t length;
        double value;
    } cases[] = {
        {"12,3", 2, 12},
        {"-0.5,7", 4, -0.5},
        {"309\r", 3, 309},
        {"1.", 1, 1},
        {"1.5e3,0", 3, 1.5},
        {"7 ,1", 1, 7},
        {"-", 0, 0},
        {",5", 0, 0},
        {" 12", 0, 0},
        {"+2", 0, 0},
        {".5", 0, 0},
        {"1.2.3", 3, 1.2},
        {"99999999999999999", 0, 0},  // beyond 2^53: for the exact conversion
        {"9007199254740992", 16, 9007199254740992.0},
        {"-0.000000000000000001", 21, -1e-18},
        {"18446744073709551617", 0, 0},  // 2^64 + 1: more digits than 64 bits hold
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(ParsePlainDecimal(c.text, v), c.length) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(ParsePlainInteger, ReadsThePlainIntegerAtTheStartOfAField) {
    // An integer field of an ASCII data file, read as an integer: the length tells where it
    // ends, 0 sends the field to the general parse.
    const struct {
        const char* text;
        size_t length;
        int64_t value;
    } cases[] = {
        {"12,3", 2, 12},
        {"-32768,", 6, -32768},
        {"2147483648\r", 10, 2147483648},
        {"1.5", 1, 1},
        {"1e3", 1, 1},
        {"-0", 2, 0},
        {"-", 0, 0},
        {",5", 0, 0},
        {" 12", 0, 0},
        {"+7", 0, 0},
        {"999999999999999999", 18, 999999999999999999},
        {"-999999999999999999,", 19, -999999999999999999},
        {"1000000000000000000", 0, 0},  // 19 digits: beyond what it reads
        {"0000000000000000012,", 0, 0},
        {"-:2345678", 0, 0},
        {"9/9999999", 1, 9},
    };
    for (const auto& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(ParsePlainInteger(c.text, v), c.length) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}
