// The formula language: precedence and associativity, numbers, minus signs, comments, the
// functions and operators sample by sample with broadcasting, the time base of DIFFERENTIAL and
// INTEGRAL, and every error code with its message.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "oscillograph/TreeFunc.h"

namespace {

/// Signals bound for the formulas: A = 1..4 and B = 4..1 at 0, 0.1, 0.2, 0.3 s; Z = 0..3 over
/// the same times; E without samples; L of 1001 samples; S of one sample; D discrete.
class Formula : public ::testing::Test {
protected:
    Formula() {
        const long t = bindings.AddArray(times);
        const auto ref = [&](const char* name, const MasReal& v, const MasReal& tm, int kind) {
            const long h = bindings.AddArray(v);
            const long th = &tm == &times ? t : bindings.AddArray(tm);
            return "[" + std::string(name) + "." + std::to_string(kind) + "." + std::to_string(h) +
                   "." + std::to_string(th) + "]";
        };
        refs = {{"$A", ref("Ua", a, times, 2)},           {"$B", ref("Ub", b, times, 2)},
                {"$Z", ref("I(a)-{1}", z, times, 2)},     {"$E", ref("E", empty, empty, 2)},
                {"$L", ref("L", longer, longerTimes, 2)}, {"$S", ref("S", one, oneTime, 2)},
                {"$D", ref("D", discrete, times, 3)}};
        number = "[K.1." + std::to_string(bindings.AddNumber(2.5)) + "]";
    }

    std::string Bind(std::string text) const {
        for (const auto& [key, bound] : refs)
            for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, key.size(), bound);
        for (size_t at = text.find("$K"); at != std::string::npos; at = text.find("$K"))
            text.replace(at, 2, number);
        return text;
    }

    struct Result {
        int Error = 0;
        MasReal Times, Values;
    };
    Result Run(const std::string& text, TFormulaOptions options = {}) {
        TTreeFunc tree(Bind(text), bindings);
        Result r;
        r.Times = times;
        if (tree.Root) tree.Evaluate(*tree.Root, r.Times, r.Values, options);
        r.Error = tree.Error;
        return r;
    }

    MasReal times{0, 0.1, 0.2, 0.3};
    MasReal a{1, 2, 3, 4}, b{4, 3, 2, 1}, z{0, 1, 2, 3}, empty, one{7.5}, oneTime{0};
    MasReal discrete{0, 1, 1, 0};
    MasReal longer = MasReal(1001, 1.0), longerTimes = MasReal(1001, 0.0);
    TFormulaBindings bindings;
    std::vector<std::pair<std::string, std::string>> refs;
    std::string number;
};

struct ValueCase {
    const char* Text;
    MasReal Expected;  // one value: broadcast or a constant formula
};

void ExpectValues(const MasReal& got, const MasReal& want, const std::string& text) {
    ASSERT_EQ(got.size(), want.size()) << text;
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << text << " @" << i;
}

}  // namespace

TEST_F(Formula, EvaluatesByPrecedenceAssociativityAndBroadcasting) {
    const double r2 = std::sqrt(2.0);
    const std::vector<ValueCase> cases = {
        // A lone operand, a number alone.
        {"$A", {1, 2, 3, 4}},
        {"5", {5}},
        {"$K*2", {5}},
        // Left-associative: (A - B) - Z, (8/2)/2, (2^3)^2.
        {"$A-$B-$Z", {-3, -2, -1, 0}},
        {"8/2/2", {2}},
        {"2^3^2", {64}},
        // "+" loosest, then "*" "/", "^", the logical operators, the comparisons tightest.
        {"$A+1>2", {1, 2, 3, 4}},
        {"2*3>1", {2}},
        {"1+2*3^2", {19}},
        {"$A>1.AND.$B>1", {0, 1, 1, 0}},
        {"$A>1&$B>1", {0, 1, 1, 0}},
        {"$A>2.or.$B>3", {1, 0, 1, 1}},
        {"$A>2#$B>3", {1, 0, 1, 1}},
        {"$A>1.XOR.$B>1", {1, 0, 0, 1}},
        {"$A>1@$B>1", {1, 0, 0, 1}},
        // Comparisons, also through their typed codes.
        {"$A=2", {0, 1, 0, 0}},
        {"$A<>2", {1, 0, 1, 1}},
        {"$A|2", {1, 0, 1, 1}},
        {"$A<2", {1, 0, 0, 0}},
        {"$A<=2", {1, 1, 0, 0}},
        {"$A>=3", {0, 0, 1, 1}},
        {"$A}3", {0, 0, 1, 1}},
        // Minus signs: in front, after an operator, after a bracket.
        {"-$A", {-1, -2, -3, -4}},
        {"-2^2", {-4}},
        {"$A*-2", {-2, -4, -6, -8}},
        {"$A*(-2)", {-2, -4, -6, -8}},
        {"2^-1", {0.5}},
        {"1>-2", {1}},
        {"(-$A+$B)", {3, 1, -1, -3}},
        {"--5", {5}},
        // Brackets around a whole formula.
        {"(5)", {5}},
        {"($A)", {1, 2, 3, 4}},
        {"((($A)))*2", {2, 4, 6, 8}},
        // Numbers.
        {"1E3", {1000}},
        {"1E-3", {0.001}},
        {"2.5E+1", {25}},
        {".5+1.", {1.5}},
        {"1E-999", {0}},
        // Upper case and comments, also a comment left open to the end.
        {"sin($A)-SIN($A)", {0, 0, 0, 0}},
        {"{note} $A*2", {2, 4, 6, 8}},
        {"$A*2 {open comment", {2, 4, 6, 8}},
        {"$A}2 {x}", {0, 1, 1, 1}},  // a lone "}" before the comment is ">="
        // Powers.
        {"2^0.5", {std::sqrt(2.0)}},
        {"(-2)^2", {4}},
        {"(-2)^3", {-8}},
        {"0^2", {0}},
        // Functions.
        {"SQRT($Z)", {0, 1, r2, std::sqrt(3.0)}},
        {"SQR($A)", {1, 4, 9, 16}},
        {"ABS(-$A)", {1, 2, 3, 4}},
        {"EXP(0)+LN(1)", {1}},
        {"COS(0)", {1}},
        {"NOT($Z)", {1, 0, 0, 0}},
        {"SGN($Z-1)", {-1, 0, 1, 1}},
        {"INT(0.5)+INT(1.5)*10+INT(2.5)*100+INT(3.5)*1000", {20 + 200 + 4000}},
        {"INT(-2.7)", {-3}},
        {"ROUND(2.5)", {2}},
        {"ARCSIN(1)*2", {M_PI}},
        {"ARCCOS(-1)", {M_PI}},
        {"ARCTAN(1)*4", {M_PI}},
        // A one-sample signal is broadcast like a number; a discrete signal takes part as it is.
        {"$A+$S", {8.5, 9.5, 10.5, 11.5}},
        {"$D*$A", {0, 2, 3, 0}},
        // Names in references are never read as formula text.
        {"$Z*2", {0, 2, 4, 6}},
        // DIFFERENTIAL and INTEGRAL over the formula's times, whatever stands first.
        {"INTEGRAL(1)", {0, 0.1, 0.2, 0.3}},
        {"INTEGRAL(2*$A)", {0, 0.3, 0.8, 1.5}},
    };
    for (const ValueCase& c : cases) {
        const Result r = Run(c.Text);
        ASSERT_EQ(r.Error, 0) << c.Text << ": " << FormulaErrorText(r.Error);
        ExpectValues(r.Values, c.Expected, c.Text);
        EXPECT_EQ(r.Times, times) << c.Text;
    }
}

TEST_F(Formula, DifferentialOfAnyExpressionUsesTheCommonTimes) {
    // 10 t sampled at 0.1 s: the derivative of 2 A + 0 B is 20 inside the record.
    times = {0, 0.1, 0.2, 0.3, 0.4, 0.5};
    a = {0, 1, 2, 3, 4, 5};
    b = {0, 0, 0, 0, 0, 0};
    TFormulaBindings bindings2;
    const long t = bindings2.AddArray(times), ha = bindings2.AddArray(a),
               hb = bindings2.AddArray(b);
    const std::string A = "[A.2." + std::to_string(ha) + "." + std::to_string(t) + "]";
    const std::string B = "[B.2." + std::to_string(hb) + "." + std::to_string(t) + "]";
    for (const std::string& text : {"DIFFERENTIAL(" + A + "*2)", "DIFFERENTIAL(2*" + A + ")",
                                    "DIFFERENTIAL(" + A + "*2-" + B + ")"}) {
        TTreeFunc tree(text, bindings2);
        ASSERT_EQ(tree.Error, 0) << text;
        MasReal tm = times, values;
        tree.Evaluate(*tree.Root, tm, values);
        ASSERT_EQ(tree.Error, 0) << text;
        ASSERT_EQ(values.size(), times.size()) << text;
        EXPECT_NEAR(values[2], 20, 1e-9) << text;
    }
}

TEST_F(Formula, AGapOfASignalStaysAGapAndIsNoError) {
    a[1] = std::nan("");  // a sample the recorder did not take
    const Result r = Run("SQRT($A*2+$B)/($A-2)");
    ASSERT_EQ(r.Error, 0);
    ASSERT_EQ(r.Values.size(), 4u);
    EXPECT_NEAR(r.Values[0], -std::sqrt(6.0), 1e-12);
    EXPECT_TRUE(std::isnan(r.Values[1]));
    EXPECT_NEAR(r.Values[3], std::sqrt(9.0) / 2, 1e-12);
    const Result integral = Run("INTEGRAL($A)");
    ASSERT_EQ(integral.Error, 0);
    EXPECT_TRUE(std::isnan(integral.Values[3]));
    // A value that overflows is still an error.
    EXPECT_EQ(Run("EXP($A*1000)").Error, kFormulaOverflow);
}

TEST_F(Formula, ReportsEveryErrorCodeWithItsMessage) {
    struct ErrorCase {
        const char* Text;
        int Error;
    };
    const std::vector<ErrorCase> cases = {
        {"", -1},           {"   ", -1},          {"{only a note}", -1},
        {"((1)", -2},       {"(($A)+SIN(1)", -2},  // counted before anything is parsed
        {"(1))", -3},       {"FOO($A)", -4},      {"$A+", -5},
        {"*2", -5},         {"+5", -5},           {")(", -5},
        {"SIN()", -5},      {"SIN", -5},          {"$A$B", -5},
        {"5(3)", -5},       {"2E", -5},           {"$A,1", -5},
        {"[A.4.1.1]", -5},  // a reference of unknown kind
        {"[A.1]", -6},      // the user's form, never bound
        {"[A.2.99.1]", -6}, {"[A.2.1.0]", -6},    {"[A.2.x.1]", -6},
        {"[A.1.99]", -6},   {"[A.2.1]", -6},      {"$A/0", 1},
        {"1/($A-1)", 1},    {"SQRT(-$A)", 2},     {"LN($Z)", 2},
        {"ARCSIN(2)", 2},   {"ARCCOS($A)", 2},    {"(-2)^0.5", 2},
        {"0^0", 2},         {"0^-1", 2},          {"SIN($E)", 2},
        {"$A+$L", 3},       {"$E+1", 4},          {"EXP(1000)", 5},
        {"1E308*10", 5},    {"1E999", 5},
    };
    for (const ErrorCase& c : cases) {
        const Result r = Run(c.Text);
        EXPECT_EQ(r.Error, c.Error) << c.Text;
        if (r.Error > 0) {
            EXPECT_TRUE(r.Values.empty() && r.Times.empty()) << c.Text;
        }
    }
    const std::vector<std::pair<int, const char*>> messages = {
        {-1, "Не задано выражение!"},
        {-2, "Ожидается ')'!"},
        {-3, "Ожидается '('!"},
        {-4, "Неизвестная функция!"},
        {-5, "Не правильно задано выражение!"},
        {-6, "Не правильно заданая переменная!"},
        {1, "Деление на ноль!"},
        {2, "Не верно задан аргумент функции!"},
        {3, "Разная размерность масивов данных!"},
        {4, "Не правильно задан один из операндов!"},
        {5, "Переполнение при вычислении!"},
        {0, ""},
    };
    for (const auto& [code, text] : messages) EXPECT_EQ(FormulaErrorText(code), text) << code;
}

TEST_F(Formula, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const std::string open(100000, '('), close(100000, ')');
    EXPECT_EQ(Run(open + "1" + close).Error, -5);
    std::string chain = "1";
    for (int i = 0; i < 20000; ++i) chain += "+1";
    EXPECT_EQ(Run(chain).Error, -5);
    EXPECT_EQ(Run(std::string(50000, '-') + "1").Error, -5);
    std::string fine = "1";
    for (int i = 0; i < 100; ++i) fine = "(" + fine + "+1)";
    EXPECT_EQ(Run(fine).Values, MasReal{101});
}

TEST_F(Formula, SmoothedSignalsReplaceTheTimeBaseAndDiscreteOnesStay) {
    times = {0, 1, 2, 3, 4, 5};
    a = {0, 1, 2, 3, 4, 5};
    TFormulaBindings b2;
    const long t = b2.AddArray(times), ha = b2.AddArray(a);
    const std::string A = "[A.2." + std::to_string(ha) + "." + std::to_string(t) + "]";
    const std::string D = "[D.3." + std::to_string(ha) + "." + std::to_string(t) + "]";
    const TFormulaOptions spline{true, 4};

    TTreeFunc smoothed(A + "*2", b2);
    MasReal tm = times, values;
    smoothed.Evaluate(*smoothed.Root, tm, values, spline);
    ASSERT_EQ(smoothed.Error, 0);
    EXPECT_EQ(tm.size(), (times.size() - 3) * 4);
    EXPECT_EQ(values.size(), tm.size());
    EXPECT_NEAR(values[4], 2 * tm[4], 1e-12);  // a straight line stays straight

    TTreeFunc kept(D + "*2", b2);
    tm = times;
    kept.Evaluate(*kept.Root, tm, values, spline);
    EXPECT_EQ(tm, times);
    EXPECT_EQ(values, (MasReal{0, 2, 4, 6, 8, 10}));

    TTreeFunc mixed(A + "+" + D, b2);
    tm = times;
    mixed.Evaluate(*mixed.Root, tm, values, spline);
    EXPECT_EQ(mixed.Error, 3);
}
