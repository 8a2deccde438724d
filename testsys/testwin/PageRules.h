#pragma once
// The rules of the module window's regime pages that need no window: the frequency edits and
// their spin buttons, where each page puts the binary-input and binary-output boxes when it is
// shown, the sign marks of the DC pages, the colours of the running-time panels, the coupling
// of the harmonics page and the texts of the window caption.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphlib/core/ValidatedEdit.h"
#include "platform/Canvas.h"
#include "platform/Color.h"

class TConfigGeneral;
class TVectHarmonic;

// ---- frequency edits -------------------------------------------------------------------------

/// The two texts that tell a frequency was cut at a limit; each is followed by the limit with 2
/// decimals.
struct TFrequencyTexts {
    std::string_view TooSmall;
    std::string_view TooLarge;
};
/// The texts of the diagram and harmonics pages.
TFrequencyTexts RussianFrequencyTexts();
/// The texts of the AC ramp page's start and end frequencies.
inline constexpr std::string_view kRampFrequencyTooSmall = "Значення не може бути менше, ніж ";
inline constexpr std::string_view kRampFrequencyTooLarge = "Значення не може бути більше, ніж ";
TFrequencyTexts RampFrequencyTexts();

/// A frequency typed into a page's frequency edit.
struct TFrequencyEdit {
    bool Changed = false;               ///< differs from the current frequency: take Value
    double Value = 0;                   ///< Hz, 2 decimals, within the limits
    std::optional<std::string> Text;    ///< written back into the edit when set
    std::vector<std::string> Messages;  ///< error boxes, in order
};

/// The text read with 2 decimals (a text that is no number: "Некорректное значение!" and the
/// current frequency). Equal to the current frequency: unchanged. Below `min` the lower message
/// and `min`, then above `max` the upper message and `max`, each written back into the edit.
TFrequencyEdit EditFrequency(std::string_view text, double current, double min, double max,
                             const TFrequencyTexts& texts);

/// A spin button's step of `step` Hz down or up from `frequency`, held on 2 decimals: applied
/// (true) only when the result stays within min..max.
bool StepFrequency(double& frequency, double step, bool up, double min, double max);

// ---- page-show rules -------------------------------------------------------------------------

/// The regime pages of the module window.
enum class TRegimePage { VectorsAC, VectorsDC, Harmonic, Digram, GenAC, GenDC, Regims };

/// What showing a regime page does with the window's shared controls.
struct TPageShowRule {
    int InLeft, InTop;    ///< the binary-input box
    int OutLeft, OutTop;  ///< the binary-output box
    bool ClearTimePanel;  ///< the page's running-time panel is emptied
    bool DiagramKindBox;  ///< the AC/DC box of the diagram pages is shown
    bool RampKindBox;     ///< the AC/DC box of the ramp pages is shown
};
const TPageShowRule& PageShowRule(TRegimePage page);

// ---- colours ---------------------------------------------------------------------------------

/// Colours of the running-time panels and of the contact time panels for a display background.
struct TTimePanelColors {
    TColor Panel;        ///< background of every time panel
    TColor ContactText;  ///< text of the eight contact time panels
};
TTimePanelColors TimePanelColors(TColor background);

// ---- sign marks ------------------------------------------------------------------------------

/// The sign of a DC quantity in its 17 x 17 box: a solid pen of `colour`, a stroke from (5, 8)
/// to (12, 8) and, for +1, one from (8, 5) to (8, 12).
void DrawSignMark(int sign, Canvas& canvas, TColor colour = clBlack);

// ---- harmonics page --------------------------------------------------------------------------

/// The three-phase coupling of one group of a harmonic regime (voltages Ua..Uc or currents
/// Ia..Ic): in mode 1 phases B and C take phase A's signal and magnitude, B's angle is A's less
/// 120 degrees and C's A's plus 120 (not folded). True when the group is coupled.
bool ApplyHarmonicCoupling(TVectHarmonic& regime, bool voltages);

/// The text of a magnitude or angle edit of the harmonics page as a number, nothing when it is
/// none (the conversion error then names the text).
std::optional<double> ParseHarmonicValue(std::string_view text);
std::string NotANumberText(std::string_view text);
/// The largest magnitude of output k (0..5, Ua..Ic) of a harmonic regime in the units the page
/// shows: the configuration's AC maximum, primary when it works in primary values.
double HarmonicMagnitudeLimit(const TConfigGeneral& config, int k);
/// A number typed into a magnitude or angle edit of the harmonics page, taken as the AC page
/// takes its values: rounded to 2 decimals (3 for a current magnitude), a magnitude held within
/// 0..limit with the range messages, an angle brought into -360..360.
TEditResult HarmonicValueEdit(std::string_view text, int k, bool angle, double limit,
                              double previous);

// ---- caption ---------------------------------------------------------------------------------

/// The pages of the window caption.
enum class TCaptionPage {
    Config,
    VectorsAC,
    VectorsDC,
    Harmonic,
    Regims,
    GenAC,
    GenDC,
    Digram,
    Result
};
/// " [<name>]" after a window caption; nothing for a part without a name.
std::string CaptionName(std::string_view name);
/// "<module> - <page word>" and, except on the Configuration page, CaptionName(name).
std::string WindowCaption(std::string_view module, TCaptionPage page, std::string_view name);
/// The page's word in the caption ("векторная диаграмма" ...).
const char* CaptionPageWord(TCaptionPage page);

// ---- saving and loading page regimes ---------------------------------------------------------

inline constexpr const char* kNoRegimeNameText = "Не задано название режима!";
inline constexpr const char* kRegimeExistsText =
    "Режим с таким наименованием уже существует. Переписать?";
inline constexpr const char* kDigramExistsText =
    "Цифрограммы с таким именем уже существуют. Переписать?";
inline constexpr const char* kFileNotFoundText = "Файл не найден!";

/// The question before a diagram whose largest voltage u or current i exceeds the configured
/// maxima is loaded; nothing when both are within them. Numbers with 2 decimals.
std::optional<std::string> LimitQuestion(double u, double uMax, double i, double iMax);
