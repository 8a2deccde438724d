#pragma once
// The formula language of synthesised signals: a formula text is prepared, parsed into a tree of
// operations and evaluated sample by sample over whole signal arrays, a one-value operand
// broadcast over every sample of the other.
//
// The language: decimal numbers (1, 2.5, .5, 1E3, 1E-3), signal references, round brackets,
// comments in braces, the binary operators below in five precedence classes, a minus sign
// wherever an operand may start, and the functions below. Comparisons and the logical operators
// give 1 or 0; every binary operator is left-associative ('8/2/2' is 2, '2^3^2' is 64).
// Comparisons bind tightest and "+" loosest: '[A.1]+1>2' is A plus the value of '1>2'.
//
// Signal references are bound by the caller before parsing: the user's "[name.number]" becomes
// "[name.kind.values.times]" (kind 2 analog, 3 discrete; values and times are handles of the
// caller's arrays in a TFormulaBindings), or "[name.1.handle]" for a single number. The name
// plays no part in parsing or evaluation, and what stands between the square brackets is never
// read as formula text (a name may hold '(', '-' or '{').
//
// Every failure is an integer code with a fixed message (FormulaErrorText): -1..-6 while
// parsing, 1..5 while evaluating.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/Arrays.h"

/// One binary operator: its text, the one-character code that may be typed in its place, and its
/// precedence class (0 binds loosest).
struct TFormulaOperator {
    const char* Text;
    char Code;
    int Class;
};

/// The 13 binary operators: + * / ^ .AND. .OR. .XOR. = <> > < <= >= (codes & # @ | { } stand for
/// the logical and two-character operators; '{' cannot be typed, it opens a comment).
extern const std::array<TFormulaOperator, 13> FormulaOperators;
/// The functions: SIN COS EXP ABS SQRT SQR NOT SGN INT LN DIFFERENTIAL INTEGRAL ARCSIN ARCCOS
/// ARCTAN, and ROUND (the same as INT: the nearest integer, a half to the even neighbour).
extern const std::array<const char*, 16> FormulaFunctions;

// Error codes.
inline constexpr int kFormulaEmpty = -1;            // nothing to parse
inline constexpr int kFormulaMissingClose = -2;     // more "(" than ")"
inline constexpr int kFormulaMissingOpen = -3;      // more ")" than "("
inline constexpr int kFormulaUnknownFunction = -4;  // a name that is no function
inline constexpr int kFormulaSyntax = -5;           // anything else that does not parse
inline constexpr int kFormulaBadReference = -6;     // a reference that identifies nothing
inline constexpr int kFormulaDivisionByZero = 1;
inline constexpr int kFormulaDomain = 2;  // outside the domain of ^ SQRT LN ARCSIN ARCCOS
inline constexpr int kFormulaSizes = 3;   // operands of different lengths, neither 1
inline constexpr int kFormulaEmptyOperand = 4;
inline constexpr int kFormulaOverflow = 5;  // a value that is no finite number

/// The message of an error code; empty for 0 and for unknown codes.
std::string FormulaErrorText(int code);

/// The arrays and numbers a bound formula refers to, by handle (a positive integer). The arrays
/// are not owned and must outlive every tree parsed with these bindings.
class TFormulaBindings {
public:
    /// The handle of an array (one per call, from 1).
    long AddArray(const MasReal& values);
    /// The handle of a single number.
    long AddNumber(double value);
    /// What a handle identifies; nullptr for a handle that identifies nothing of that kind.
    const MasReal* Array(long handle) const;
    const double* Number(long handle) const;

private:
    std::vector<const MasReal*> arrays_;
    std::vector<double> numbers_;
};

class TOperation;

/// One operand of an operation.
struct TOperand {
    enum TKind : int { Operation = 1, Const = 2, VarReal = 3, VarMasValue = 4 };
    int Kind = Const;
    std::unique_ptr<TOperation> Sub;  // Operation: the sub-expression (owned)
    double Value = 0;                 // Const and VarReal: the number
    bool Discrete = false;            // VarMasValue: a discrete signal (never smoothed)
    const MasReal* Times = nullptr;   // VarMasValue: the signal's arrays (not owned)
    const MasReal* Values = nullptr;

    /// How many values the operand gives before evaluation: 1, or the signal's values.
    size_t Count() const;
};

/// One node: a binary operator (Arity 2, Code an index into FormulaOperators) or a function of
/// one argument (Arity 1, Code an index into FormulaFunctions, the argument in Left).
class TOperation {
public:
    int Code = -1;
    int Arity = -1;
    TOperand Left;
    std::unique_ptr<TOperand> Right;  // binary operators only
};

/// How signals are taken: smoothed by a cubic B-spline first (the graph settings' spline switch
/// and division), discrete signals excepted.
struct TFormulaOptions {
    bool Spline = false;
    int SplineDivision = 5;
};

/// One parsed formula; lives for one evaluation.
class TTreeFunc {
public:
    /// Prepares and parses a bound formula text; Error tells whether it may be evaluated.
    TTreeFunc(const std::string& text, const TFormulaBindings& bindings);

    std::unique_ptr<TOperation> Root;  // nullptr after a parse error
    int Error = 0;
    /// The prepared text: comments and spaces gone, upper case outside the references.
    std::string Text;

    /// Evaluates the node into Values. Times holds the formula's common time array on entry
    /// (the time base of DIFFERENTIAL and INTEGRAL) and becomes the smoothed one when a signal
    /// is smoothed. Afterwards Error is 0 or an evaluation error; after an error both arrays are
    /// empty.
    void Evaluate(const TOperation& operation, MasReal& Times, MasReal& Values,
                  const TFormulaOptions& options = {});
    /// The message of Error; empty for 0.
    std::string GetErrorText() const { return FormulaErrorText(Error); }
};

/// The upper bound of nesting the parser accepts (brackets, operator chains); a deeper formula
/// is refused with kFormulaSyntax rather than exhausting the stack.
inline constexpr int kFormulaMaxDepth = 500;
