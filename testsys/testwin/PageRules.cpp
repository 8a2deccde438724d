/*
 * Works out what the regime pages show and accept from plain values, without touching a window.
 * The functions keep no state between calls: the caller passes the current value and the limits,
 * then applies the returned value, text and messages itself. StepFrequency and
 * ApplyHarmonicCoupling instead change the object they are given, and do so only when they return
 * true. Layouts and caption words come from constant tables indexed by enum value.
 */
#include "testsys/testwin/PageRules.h"

#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"

// ---- frequency edits -------------------------------------------------------------------------

TFrequencyTexts RussianFrequencyTexts() {
    return {kTooSmallText, kTooLargeText};
}

TFrequencyTexts RampFrequencyTexts() {
    return {kRampFrequencyTooSmall, kRampFrequencyTooLarge};
}

TFrequencyEdit EditFrequency(std::string_view text, double current, double min, double max,
                             const TFrequencyTexts& texts) {
    const TEditResult read = ValidateFloatEdit(text, 2, current);
    TFrequencyEdit r;
    r.Messages = read.Messages;
    r.Text = read.Text;
    double f = read.Value;
    if (f == current) return r;
    if (f < min) {
        r.Messages.push_back(std::string(texts.TooSmall) + FormatFixed(min, 2));
        f = min;
        r.Text = FormatFixed(f, 2);
    }
    if (f > max) {
        r.Messages.push_back(std::string(texts.TooLarge) + FormatFixed(max, 2));
        f = max;
        r.Text = FormatFixed(f, 2);
    }
    r.Changed = true;
    r.Value = f;
    return r;
}

bool StepFrequency(double& frequency, double step, bool up, double min, double max) {
    // The edit shows 2 decimals: a step lands on them, so that repeated steps do not drift
    // past a limit they should meet exactly.
    const double f = RoundToDigits(up ? frequency + step : frequency - step, 2);
    // Only the limit ahead is tested, so a frequency above max can still be stepped down. From
    // 49.9 up by 0.1 with max 50 the rounded 50 is accepted; the next step, 50.1, is refused and
    // the frequency stays at 50.
    if (up ? f > max : f < min) return false;
    frequency = f;
    return true;
}

// ---- page-show rules -------------------------------------------------------------------------

const TPageShowRule& PageShowRule(TRegimePage page) {
    // Rows are picked by the enum's number and must follow the order of TRegimePage.
    static const TPageShowRule rules[] = {
        {5, 320, 5, 427, true, true, false},      // AC diagram
        {5, 320, 5, 427, true, true, false},      // DC diagram
        {5, 320, 5, 427, true, false, false},     // harmonics
        {375, 6, 375, 113, false, false, false},  // recorded waveforms
        {5, 368, 5, 475, true, false, true},      // AC ramp
        {5, 368, 5, 475, true, false, true},      // DC ramp
        {516, 6, 516, 113, false, false, false},  // composite regime, beside its step grid
    };
    return rules[static_cast<int>(page)];
}

// ---- colours ---------------------------------------------------------------------------------

TTimePanelColors TimePanelColors(TColor background) {
    // Only exact white selects the white panel; every other background gets the black one with the
    // brighter green.
    if (background == RGB(255, 255, 255)) return {clWhite, RGB(0, 128, 0)};
    return {clBlack, RGB(0, 255, 0)};
}

// ---- sign marks ------------------------------------------------------------------------------

void DrawSignMark(int sign, Canvas& canvas, TColor colour) {
    canvas.pen = Pen{colour, 1, PenStyle::Solid, PenMode::Copy};
    canvas.MoveTo(5, 8);
    canvas.LineTo(12, 8);
    // Any sign other than 1, zero included, leaves just the horizontal stroke.
    if (sign == 1) {
        canvas.MoveTo(8, 5);
        canvas.LineTo(8, 12);
    }
}

// ---- harmonics page --------------------------------------------------------------------------

bool ApplyHarmonicCoupling(TVectHarmonic& regime, bool voltages) {
    if ((voltages ? regime.UMode : regime.IMode) != hmThreePhase) return false;
    // Voltages take indices 0..2 and currents 3..5. For currents with phase A at 270 degrees,
    // Phase[4] becomes 150 and Phase[5] becomes 390.
    const size_t a = voltages ? 0 : 3;
    for (size_t k = a + 1; k < a + 3; ++k) {
        regime.Signal[k] = regime.Signal[a];
        regime.Ampl[k] = regime.Ampl[a];
    }
    regime.Phase[a + 1] = regime.Phase[a] - 120;
    regime.Phase[a + 2] = regime.Phase[a] + 120;
    return true;
}

std::optional<double> ParseHarmonicValue(std::string_view text) {
    double v = 0;
    // Infinity and NaN count as no number even if the conversion accepts them.
    if (!TryStrToFloat(text, v) || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string NotANumberText(std::string_view text) {
    return "'" + std::string(text) + "' не является правильным числом";
}

double HarmonicMagnitudeLimit(const TConfigGeneral& config, int k) {
    const bool voltage = k < 3;
    const double max = voltage ? config.RangeAC.URange.Max : config.RangeAC.IRange.Max;
    // With a voltage maximum of 120 and KU of 10 the limit is 1200 in primary values and 120
    // otherwise.
    return config.Primary ? max * (voltage ? config.KU : config.KI) : max;
}

TEditResult HarmonicValueEdit(std::string_view text, int k, bool angle, double limit,
                              double previous) {
    if (angle) return ValidateAngleEdit(text, 2, previous);
    // The upper bound precedes the lower one in this call; angles returned above without using
    // limit.
    return ValidateFloatEditRange(text, k < 3 ? 2 : 3, "", limit, 0, previous);
}

// ---- caption ---------------------------------------------------------------------------------

const char* CaptionPageWord(TCaptionPage page) {
    // Follows TCaptionPage, whose order differs from TRegimePage: Digram is 7 here but 3 there, so
    // the numbers of the two enums cannot be exchanged.
    static const char* const words[] = {
        "конфигурация",        "векторная диаграмма", "векторная диаграмма",
        "гармоники",           "составной режим",     "изменение координат",
        "изменение координат", "цифрограммы",         "результаты"};
    return words[static_cast<int>(page)];
}

std::string CaptionName(std::string_view name) {
    // A part without a name (a new diagram, a ramp never saved) shows no empty brackets.
    return name.empty() ? std::string() : " [" + std::string(name) + "]";
}

std::string WindowCaption(std::string_view module, TCaptionPage page, std::string_view name) {
    std::string s = std::string(module) + " - " + CaptionPageWord(page);
    if (page != TCaptionPage::Config) s += CaptionName(name);
    return s;
}

std::optional<std::string> LimitQuestion(double u, double uMax, double i, double iMax) {
    // A value equal to its maximum passes. With u 130, uMax 120 and i within iMax, the question
    // names only the voltage.
    if (u <= uMax && i <= iMax) return std::nullopt;
    std::string text = "Будут наложены ограничения, поскольку ";
    if (u > uMax) text += " U=" + FormatFixed(u, 2) + " > " + "Umax=" + FormatFixed(uMax, 2);
    text += " ";
    if (i > iMax) text += " I=" + FormatFixed(i, 2) + " > " + "Imax=" + FormatFixed(iMax, 2);
    text += "! ";
    text += "Продолжать?";
    return text;
}
