/*
 * Keeps the signals a formula refers to and computes the synthesised curve. AddSignal stores a
 * channel's samples and returns the reference text that the caller puts into Formula. Evaluate
 * then drops signals without a reference, checks the rest, rewrites the references into array
 * indexes in a copy of the formula and runs the expression tree over it. The reference has to be
 * in Formula before Evaluate runs, or the signal is dropped with its samples.
 */
#include "oscillograph/FunctionData.h"

#include <algorithm>

#include "graphlib/config/ConfigGraph.h"
#include "oscillograph/TreeFunc.h"
#include "platform/MessageService.h"

std::string TGraphData::Reference() const {
    return "[" + Name + "." + std::to_string(Number) + "]";
}

std::string SynthesisErrorText(int code) {
    switch (code) {
        case kSynthesisTimesDiffer:
            return "Несоответствие значений времени различных координат!";
        case kSynthesisNoFormula:
            return "Не задано выражение!";
        case kSynthesisNoSignal:
            return "Не задана или не правильно задана координата!";
        default:
            return FormulaErrorText(code);
    }
}

int32_t TFunctionData::MaxSignalNumber() const {
    int32_t n = 0;
    for (const TGraphData& s : Signals) n = std::max(n, s.Number);
    return n;
}

std::string TFunctionData::AddSignal(const std::string& channelName, int32_t kind, MasReal times,
                                     MasReal values) {
    TGraphData s;
    // Numbers 1, 2 and 5 give 6 next. The number makes references differ even when two records
    // have channels of the same name.
    s.Number = MaxSignalNumber() + 1;
    s.Kind = kind;
    // These three characters delimit a reference, so a name must not contain them: "I[a].1" with
    // number 3 is referenced as "[Ia1.3]".
    for (char c : channelName)
        if (c != '[' && c != ']' && c != '.') s.Name.push_back(c);
    s.Times = std::move(times);
    s.Values = std::move(values);
    Signals.push_back(std::move(s));
    return Signals.back().Reference();
}

namespace {

/// Replaces every occurrence of `what` in text.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // The search goes on after the inserted text, so a replacement that contains the searched text
    // cannot loop forever.
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

/// 0, or the check error of a formula over its signals.
int32_t Check(const std::string& formula, const std::vector<TGraphData>& signals) {
    if (formula.empty()) return kSynthesisNoFormula;
    if (signals.empty()) return kSynthesisNoSignal;
    for (const TGraphData& s : signals)
        if (s.Times != signals.front().Times) return kSynthesisTimesDiffer;  // exact, no tolerance
    return 0;
}

}  // namespace

int32_t TFunctionData::Evaluate() {
    Error = 0;
    Times.clear();
    Values.clear();
    // Runs before the check, so a signal no longer named cannot fail it with times of its own. The
    // drop is final: typing the reference again does not bring the samples back.
    std::erase_if(Signals, [this](const TGraphData& s) {
        return Formula.find(s.Reference()) == std::string::npos;
    });
    Error = Check(Formula, Signals);
    if (Error == 0) {
        // Every occurrence of a reference is bound, so a signal may stand in a formula more than
        // once.
        TFormulaBindings bindings;
        // The binding works on a copy, so Formula keeps the user's references for the next
        // evaluation. If the arrays of analog "[Ia.1]" get indexes 0 and 1, it becomes
        // "[Ia.2.0.1]"; for a discrete signal the 2 is a 3.
        std::string bound = Formula;
        for (const TGraphData& s : Signals) {
            const long values = bindings.AddArray(s.Values);
            const long times = bindings.AddArray(s.Times);
            ReplaceAll(bound, s.Reference(),
                       "[" + s.Name + "." + (s.Kind == 1 ? "3." : "2.") + std::to_string(values) +
                           "." + std::to_string(times) + "]");
        }
        Times = Signals.front().Times;
        TTreeFunc tree(bound, bindings);
        const TFormulaOptions options{ConfigGraph.SplineOn, ConfigGraph.SplineDivision};
        if (tree.Root) tree.Evaluate(*tree.Root, Times, Values, options);
        Error = tree.Error;
        // A result of one value (the signals stand in comments only) is a constant signal; the
        // curve never gets fewer values than times.
        if (Error == 0 && Values.size() == 1) Values.assign(Times.size(), Values.front());
        // Empty times are told apart from a size mismatch, and both turn an evaluation without a
        // formula error into a failed one.
        if (Error == 0 && (Times.empty() || Values.size() != Times.size()))
            Error = Times.empty() ? kFormulaEmptyOperand : kFormulaSizes;
    }
    if (Error != 0) {
        Times.clear();
        Values.clear();
        ShowError(SynthesisErrorText(Error));
    }
    return Error;
}
