#pragma once
// A synthesised signal: a formula over signals of record files (TreeFunc.h), the signals it
// references with their samples read when they were chosen, how its curve is shown, and the
// result of its last evaluation.
//
// In the formula a signal stands as "[name.number]", the number counting the signals inserted
// into this formula (never reused while the signal is listed). Evaluate binds every such
// reference to the signal's arrays and evaluates the formula over the signals' common times.

#include <cstdint>
#include <string>
#include <vector>

#include "graphlib/core/Arrays.h"
#include "platform/Color.h"

/// One signal a formula references.
struct TGraphData {
    int32_t Kind = 0;    // 0 analog, 1 discrete
    int32_t Number = 0;  // its number in the formula's references, from 1
    std::string Name;    // the channel name without "[", "]" and "."
    MasReal Times;       // [s]
    MasReal Values;

    /// "[" + Name + "." + Number + "]": how the formula names it.
    std::string Reference() const;
};

// Errors of a synthesised signal besides the formula's own.
inline constexpr int kSynthesisTimesDiffer = 100;
inline constexpr int kSynthesisNoFormula = 101;
inline constexpr int kSynthesisNoSignal = 102;

/// The message of a synthesis error: 100..102 here, any other code the formula's
/// (FormulaErrorText).
std::string SynthesisErrorText(int code);

/// One synthesised signal.
struct TFunctionData {
    bool Selected = false;  // shown when set (and evaluated without error)
    TColor Colour = clBlack;
    std::string Name;
    int32_t Window = 1;  // sub-window number
    double Scale = 1.0;
    double TimeShift = 0;  // [s]
    std::string Formula;   // as the user wrote it, references in the user's form
    MasReal Times;         // [s] the result of the last evaluation
    MasReal Values;
    std::vector<TGraphData> Signals;
    int32_t Error = 0;  // of the last evaluation: 0, a formula error, 100..102

    /// Shown in a record window: selected and evaluated without error.
    bool Valid() const { return Selected && Error == 0; }
    /// The largest number of the referenced signals; 0 without signals.
    int32_t MaxSignalNumber() const;
    /// A channel of a record appended as a referenced signal numbered MaxSignalNumber() + 1:
    /// its name cleaned of "[", "]" and "."; returns the reference to insert into the formula.
    std::string AddSignal(const std::string& channelName, int32_t kind, MasReal times,
                          MasReal values);

    /// Drops the signals the formula no longer names, checks the formula, binds every
    /// reference and evaluates it over the signals' common times (smoothed first when the
    /// graph settings say so). Sets Error, Times and Values; an error is shown in an error box
    /// and leaves both arrays empty. Returns Error.
    int32_t Evaluate();
};
