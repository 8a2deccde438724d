// The regime pages' rules without a window: frequency edits and spin steps at the test set's
// limits, the page-show table, the sign marks, the harmonic coupling and the window caption.

#include <gtest/gtest.h>

#include "platform/RecordingCanvas.h"
#include "testsys/regimes/ListHarmonic.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/testwin/PageRules.h"

namespace {

// Exercises the regime pages' rules as plain functions: text, numbers or a page go in, and a
// result structure, a changed argument or recorded drawing comes out. The edit tests are tables
// whose rows pair a typed text with the value, the shown text and the messages expected. Limits
// are passed in as arguments or come from a local configuration, so no fixture or global setup is
// needed here.
struct FrequencyCase {
    const char* text;
    double current;
    bool changed;
    // Compared only when changed is true; the other rows carry a 0 that is not looked at.
    double value;
    const char* shown;  // nullptr: the edit keeps what it shows
    std::vector<std::string> messages;
};

TEST(EditFrequency, RoundsClampsAndReports) {
    // A value outside the limits is clamped and still counts as a change, with a message. Text
    // that is no number keeps the current value and shows it without padding: "50", not "50.00".
    const std::vector<FrequencyCase> cases = {
        {"50", 50, false, 0, "50.00", {}},
        {"50.004", 50, false, 0, "50.00", {}},  // equal once rounded: nothing
        {"60.126", 50, true, 60.13, "60.13", {}},
        {"0.5", 50, true, 1, "1.00", {"Значение не может быть меньше, чем 1.00"}},
        {"1500", 50, true, 1000, "1000.00", {"Значение не может быть больше, чем 1000.00"}},
        {"-3", 50, true, 1, "1.00", {"Значение не может быть меньше, чем 1.00"}},
        {"abc", 50, false, 0, "50", {"Некорректное значение!"}},
        {"", 47.5, false, 0, "47.5", {"Некорректное значение!"}},
    };
    for (const FrequencyCase& c : cases) {
        const TFrequencyEdit r = EditFrequency(c.text, c.current, 1, 1000, RussianFrequencyTexts());
        EXPECT_EQ(r.Changed, c.changed) << c.text;
        if (c.changed) EXPECT_DOUBLE_EQ(r.Value, c.value) << c.text;
        // Stops the test before the optional is dereferenced.
        ASSERT_TRUE(r.Text.has_value()) << c.text;
        EXPECT_EQ(*r.Text, c.shown) << c.text;
        EXPECT_EQ(r.Messages, c.messages) << c.text;
    }
}

TEST(EditFrequency, RampTextsAreTheirOwn) {
    // The ramp page's messages are in Ukrainian where the other set is Russian; limits and number
    // format are the same.
    const TFrequencyEdit r = EditFrequency("1500", 50, 1, 1000, RampFrequencyTexts());
    EXPECT_EQ(r.Messages, std::vector<std::string>{"Значення не може бути більше, ніж 1000.00"});
    const TFrequencyEdit s = EditFrequency("0", 50, 1, 1000, RampFrequencyTexts());
    EXPECT_EQ(s.Messages, std::vector<std::string>{"Значення не може бути менше, ніж 1.00"});
}

TEST(StepFrequency, StepsOnlyWithinTheLimits) {
    double f = 1.05;
    // 1.05 - 0.1 = 0.95 would fall below the minimum, so the step is refused and f stays put.
    // Unlike a typed value, it is not clamped.
    EXPECT_FALSE(StepFrequency(f, 0.1, false, 1, 1000));
    EXPECT_EQ(f, 1.05);
    f = 1.1;
    EXPECT_TRUE(StepFrequency(f, 0.1, false, 1, 1000));  // lands exactly on the minimum
    EXPECT_DOUBLE_EQ(f, 1.0);
    f = 999.9;
    EXPECT_TRUE(StepFrequency(f, 0.1, true, 1, 1000));  // 999.9 + 0.1 is the maximum
    EXPECT_DOUBLE_EQ(f, 1000.0);
    EXPECT_FALSE(StepFrequency(f, 0.1, true, 1, 1000));
    // Many small steps stay on the edit's two decimals.
    f = 50;
    // 0.1 has no exact binary form, so thirty plain additions would gather error; rounding at each
    // step prevents that.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(StepFrequency(f, 0.1, true, 1, 1000));
    EXPECT_DOUBLE_EQ(f, 53.0);
}

TEST(PageShowRule, BoxesAndPanelsOfEachPage) {
    struct Row {
        TRegimePage page;
        // Left and top, first for the inputs and then for the outputs. In each row the outputs sit
        // 107 below the inputs, e.g. 427 - 320.
        int in[2], out[2];
        bool clear, diagramBox, rampBox;
    };
    const Row rows[] = {
        {TRegimePage::VectorsAC, {5, 320}, {5, 427}, true, true, false},
        {TRegimePage::VectorsDC, {5, 320}, {5, 427}, true, true, false},
        {TRegimePage::Harmonic, {5, 320}, {5, 427}, true, false, false},
        {TRegimePage::Digram, {375, 6}, {375, 113}, false, false, false},
        {TRegimePage::GenAC, {5, 368}, {5, 475}, true, false, true},
        {TRegimePage::GenDC, {5, 368}, {5, 475}, true, false, true},
        {TRegimePage::Regims, {516, 6}, {516, 113}, false, false, false},
    };
    for (const Row& r : rows) {
        const TPageShowRule& s = PageShowRule(r.page);
        EXPECT_EQ(s.InLeft, r.in[0]);
        EXPECT_EQ(s.InTop, r.in[1]);
        EXPECT_EQ(s.OutLeft, r.out[0]);
        EXPECT_EQ(s.OutTop, r.out[1]);
        EXPECT_EQ(s.ClearTimePanel, r.clear);
        EXPECT_EQ(s.DiagramKindBox, r.diagramBox);
        EXPECT_EQ(s.RampKindBox, r.rampBox);
    }
}

TEST(TimePanelColors, WhiteOnlyOnAWhiteBackground) {
    EXPECT_EQ(TimePanelColors(RGB(255, 255, 255)).Panel, clWhite);
    EXPECT_EQ(TimePanelColors(RGB(255, 255, 255)).ContactText, RGB(0, 128, 0));
    // One channel off by one already counts as not white; there is no tolerance.
    EXPECT_EQ(TimePanelColors(RGB(254, 255, 255)).Panel, clBlack);
    EXPECT_EQ(TimePanelColors(clBlack).ContactText, RGB(0, 255, 0));
}

TEST(DrawSignMark, PlusHasTheUprightStroke) {
    RecordingCanvas plus, minus;
    DrawSignMark(1, plus);
    DrawSignMark(-1, minus, clWhite);
    const auto p = plus.OpsOf(RecordingCanvas::OpKind::Line);
    const auto m = minus.OpsOf(RecordingCanvas::OpKind::Line);
    // The strokes are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(p.size(), 2u);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(p[0].points, (std::vector<TPoint>{{5, 8}, {12, 8}}));
    EXPECT_EQ(p[1].points, (std::vector<TPoint>{{8, 5}, {8, 12}}));
    EXPECT_EQ(p[0].pen.color, clBlack);
    EXPECT_EQ(m[0].pen.color, clWhite);
    EXPECT_EQ(m[0].pen.style, PenStyle::Solid);
}

TEST(ApplyHarmonicCoupling, PhasesBAndCFollowA) {
    TVectHarmonic h;
    TListHarmonic signal;
    // Indices 0 to 2 are the voltages of phases A, B and C, 3 to 5 the currents.
    h.Ampl = {100, 1, 2, 5, 6, 7};
    h.Phase = {10, 0, 0, -170, 0, 0};
    h.Signal[0] = &signal;
    EXPECT_FALSE(ApplyHarmonicCoupling(h, true));  // independent: nothing
    EXPECT_EQ(h.Ampl[1], 1);
    h.UMode = hmThreePhase;
    h.IMode = hmThreePhase;
    EXPECT_TRUE(ApplyHarmonicCoupling(h, true));
    EXPECT_EQ(h.Ampl[1], 100);
    EXPECT_EQ(h.Ampl[2], 100);
    // B is A's angle minus 120 and C is A's plus 120: 10 - 120 = -110 and 10 + 120 = 130.
    EXPECT_EQ(h.Phase[1], -110);
    EXPECT_EQ(h.Phase[2], 130);
    EXPECT_EQ(h.Signal[2], &signal);
    EXPECT_EQ(h.Ampl[3], 5);  // the currents are another group
    EXPECT_TRUE(ApplyHarmonicCoupling(h, false));
    // -170 - 120 = -290 is kept as it is, so code reading these phases must accept values beyond a
    // half turn.
    EXPECT_EQ(h.Phase[4], -290);  // not folded
    EXPECT_EQ(h.Phase[5], -50);
    // Phase B takes over A's signal even when there is none: Signal[3] was never set.
    EXPECT_EQ(h.Signal[4], nullptr);
}

TEST(HarmonicValueEdit, MagnitudesWithinTheACMaximumAnglesWithinAFullTurn) {
    TConfigGeneral config;
    config.RangeAC.URange.Max = 125;
    config.RangeAC.IRange.Max = 10;
    EXPECT_EQ(HarmonicMagnitudeLimit(config, 0), 125);
    EXPECT_EQ(HarmonicMagnitudeLimit(config, 5), 10);
    struct Case {
        const char* text;
        int k;
        bool angle;
        double value;
        const char* shown;
        size_t messages;
    };
    // The limit does not apply to angles: -30.46 passes for index 3, whose magnitude limit is 10.
    // Angles keep two decimals for currents too, and 725 - 2 * 360 = 5 is folded without a
    // message.
    const Case cases[] = {
        {"57.7351", 0, false, 57.74, "57.74", 0},  // voltages 2 decimals
        {"1.23456", 3, false, 1.235, "1.235", 0},  // currents 3
        {"-5", 1, false, 0, "0.00", 1},            // no negative magnitude
        {"1e9", 2, false, 125, "125.00", 1},       // nor one beyond the test set
        {"11", 4, false, 10, "10.000", 1},
        {"125", 0, false, 125, "125.00", 0},  // the limit itself passes quietly
        {"-30.456", 3, true, -30.46, "-30.46", 0},
        {"725", 0, true, 5, "5.00", 0},  // angles folded into a turn
    };
    for (const Case& c : cases) {
        const TEditResult r =
            HarmonicValueEdit(c.text, c.k, c.angle, HarmonicMagnitudeLimit(config, c.k), 7);
        EXPECT_DOUBLE_EQ(r.Value, c.value) << c.text;
        EXPECT_EQ(r.Text, c.shown) << c.text;
        EXPECT_EQ(r.Messages.size(), c.messages) << c.text;
    }
}

TEST(ParseHarmonicValue, NumbersOnly) {
    // Blanks around the number are accepted, and so is an exponent.
    EXPECT_EQ(ParseHarmonicValue(" 12.5 "), 12.5);
    EXPECT_EQ(ParseHarmonicValue("-1e2"), -100);
    // The whole text has to be a number, so "12V" fails on its tail; "1e400" fails because it
    // exceeds the range of a double.
    for (const char* bad : {"", "1,5", "abc", "1e400", "12V"})
        EXPECT_FALSE(ParseHarmonicValue(bad).has_value()) << bad;
}

TEST(WindowCaption, PageWordAndName) {
    // The configuration page leaves the name out even when one is given.
    EXPECT_EQ(WindowCaption("Независимый источник", TCaptionPage::Config, "x"),
              "Независимый источник - конфигурация");
    EXPECT_EQ(WindowCaption("Независимый источник", TCaptionPage::VectorsDC, "Диаграмма 1"),
              "Независимый источник - векторная диаграмма [Диаграмма 1]");
    // An empty name drops the brackets as well.
    EXPECT_EQ(WindowCaption("М", TCaptionPage::GenDC, ""), "М - изменение координат");
    EXPECT_EQ(WindowCaption("М", TCaptionPage::Digram, "Запись"), "М - цифрограммы [Запись]");
}

}  // namespace
