/*
 * Turns composite-regime steps into grid texts and contact choices, and turns user input and
 * recorded trips back into step data. The combo functions share one text format: ContactComboItems
 * writes an input's number into the item, and ContactComboIndex and ApplyContactChoice read it
 * back through ItemNumber, so the format must change in all of them together. Numbers in texts
 * count from 1, the step's Contact and AnalogInput from 0, with -1 for none. The trip functions
 * both take their step limits from the composite's StepTimeline.
 */
#include "testsys/testwin/CompositeSteps.h"

#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagram.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/service/AnalogInputs.h"

namespace {

/// The number between "№" and ":" of an item, or the digit after "АВх №"; -1 when none.
int ItemNumber(std::string_view text, std::string_view prefix, char end) {
    // The prefix must match at the very start, which keeps the two kinds apart: an analog item
    // does not begin with "№". At least one digit must follow. With end ':' the text "№3: Stop"
    // gives 3 and "№3" gives -1; with end 0 whatever follows the digits is ignored.
    if (text.substr(0, prefix.size()) != prefix) return -1;
    int n = 0;
    size_t i = prefix.size();
    if (i >= text.size()) return -1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
    if (i == prefix.size()) return -1;
    if (end && (i >= text.size() || text[i] != end)) return -1;
    return n;
}

constexpr std::string_view kContactPrefix = "№";
constexpr std::string_view kAnalogPrefix = "АВх №";

}  // namespace

std::array<std::string, kStepColumns> StepRow(const TRegimGeneral& step, int k, int32_t kind) {
    std::array<std::string, kStepColumns> row{};
    row[scNumber] = std::to_string(k);
    row[scT] = FormatFixed(step.T, 4);
    row[scDT] = FormatFixed(step.dT, 4);
    const TGeneral* r = step.Regime;
    const bool dc = kind == 1;
    auto set = [&](const std::string& name, const char* type) {
        row[scName] = name;
        row[scType] = type;
    };
    // The same class can have another type text in a DC list: TDiagramDirect is "Диаграмма" here
    // and "Постоянный" below. A null Regime fails every cast and leaves name and type empty.
    if (dc) {
        if (dynamic_cast<const TDiagramDirect*>(r))
            set(r->FileName, "Диаграмма");
        else if (dynamic_cast<const TRegimGeneratorDC*>(r))
            set(r->FileName, "Изменение DC");
        return row;
    }
    if (dynamic_cast<const TVectDiagram*>(r))
        set(r->FileName, "Диаграмма");
    else if (dynamic_cast<const TRegimGeneratorAC*>(r))
        set(r->FileName, "Изменение AC");
    else if (dynamic_cast<const TVectHarmonic*>(r))
        set(r->FileName, "Гармоники");
    else if (dynamic_cast<const TNameDigram*>(r))
        set(ExtractFileName(r->FileName), "Цифрограммы");
    else if (dynamic_cast<const TDiagramDirect*>(r))
        set(r->FileName, "Постоянный");
    else if (dynamic_cast<const TDataBeat*>(r))
        set(r->FileName, "Качания");
    return row;
}

bool StepCellEditable(const TRegimGeneral& step, int column) {
    const TGeneral* r = step.Regime;
    if (column != scT && column != scDT) return false;
    if (dynamic_cast<const TNameDigram*>(r) || dynamic_cast<const TRegimGeneratorAC*>(r) ||
        dynamic_cast<const TDataBeat*>(r) || dynamic_cast<const TRegimGeneratorDC*>(r))
        return false;
    if (dynamic_cast<const TVectHarmonic*>(r)) return column == scT;
    return true;
}

std::vector<std::string> ContactComboItems(const TConfigGeneral& config) {
    std::vector<std::string> items{kNoContactText};
    for (int k = 0; k < 8; ++k) {
        const TContact& in = config.BinaryIn[static_cast<size_t>(k)];
        // Inputs with another action are skipped, so an item's position is not its input number.
        // If only inputs 2 and 5 stop the regime, they are items 1 and 2.
        if (in.Action == InputActionStopRegime)
            items.push_back("№" + std::to_string(k + 1) + ": " + in.Name);
    }
    for (int k = 0; k < AnalogInputCount && k < 6; ++k)
        if (AnalogInputConfig[static_cast<size_t>(k)].Conditions[acStopRegime].Enabled)
            items.push_back("АВх №" + std::to_string(k + 1));
    return items;
}

int ContactComboIndex(TRegimGeneral& step, const std::vector<std::string>& items) {
    // A binary contact takes precedence: the analog input is looked up only when Contact is
    // negative. The search starts at 1 because item 0 is the no-contact text.
    if (step.Contact >= 0) {
        for (size_t i = 1; i < items.size(); ++i)
            if (ItemNumber(items[i], kContactPrefix, ':') == step.Contact + 1)
                return static_cast<int>(i);
        step.Contact = -1;
        return 0;
    }
    if (step.AnalogInput < 0) return 0;
    for (size_t i = 1; i < items.size(); ++i)
        if (ItemNumber(items[i], kAnalogPrefix, 0) == step.AnalogInput + 1)
            return static_cast<int>(i);
    step.AnalogInput = -1;
    return 0;
}

void ApplyContactChoice(TRegimGeneral& step, int index, std::string_view text) {
    // Both are cleared first, so at most one is set on return. "№3: Stop" then gives Contact 2,
    // and "АВх №2" gives AnalogInput 1.
    step.Contact = -1;
    step.AnalogInput = -1;
    if (index < 1) return;
    if (const int n = ItemNumber(text, kAnalogPrefix, 0); n >= 1) {
        step.AnalogInput = n - 1;
        return;
    }
    if (const int n = ItemNumber(text, kContactPrefix, ':'); n >= 1 && n <= 8) step.Contact = n - 1;
}

std::optional<double> ParseStepTime(std::string_view text) {
    double v = 0;
    // The finite test is needed because NaN would pass both comparisons.
    if (!TryStrToFloat(text, v) || !std::isfinite(v) || v < 0 || v > kMaxStepTime)
        return std::nullopt;
    return v;
}

std::vector<TStepTripTime> StepTripTimes(const TListRegimsGeneral& composite, TTripContact& trips,
                                         const TConfigGeneral& config, bool store) {
    std::vector<TStepTripTime> out;
    const TRegimSteps& steps = composite.ActiveSteps();
    for (const TStepSpan& span : composite.StepTimeline(trips, config)) {
        // A negative TripTime marks a span that no trip ended.
        if (span.TripTime < 0 || span.Step >= steps.size()) continue;
        const int input = steps[span.Step]->Contact;
        if (input < 0 || input > 7) continue;
        out.push_back({input, span.TripTime - span.Start});
        if (!store) continue;
        // The trip is found by exact equality with the span's TripTime, and only the first match
        // is updated. A step starting at 1.5 with a trip at 1.75 stores 0.25.
        for (TTrip& t : trips.TripsIn[static_cast<size_t>(input)])
            if (t.Time == span.TripTime) {
                t.RelTime = span.TripTime - span.Start;
                break;
            }
    }
    return out;
}

double ContactTripTime(const TListRegimsGeneral& composite, const TTripContact& trips,
                       const TConfigGeneral& config, int input) {
    if (input < 1 || input > 8) return -1.0;
    double result = -1.0;
    const TTripList& list = trips.TripsIn[static_cast<size_t>(input - 1)];
    for (const TStepSpan& span : composite.StepTimeline(trips, config)) {
        // The first trip inside a span counts, and a later span overwrites an earlier result. With
        // spans 0 to 1 and 1 to 3 and trips at 0.5 and 2.25, the result is 0.5 and then 1.25.
        for (const TTrip& t : list)
            if (t.Time >= span.Start && t.Time <= span.End) {
                result = t.Time - span.Start;
                break;
            }
    }
    return result;
}
