// The formula language on hostile text: parsed with two bound signals and a bound number,
// evaluated with and without smoothing, and the same text as a user's formula over two inserted
// signals. A crash, a hang, an error code outside the language's or a result whose length does
// not fit its times aborts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "oscillograph/FunctionData.h"
#include "oscillograph/TreeFunc.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool KnownError(int e) {
    return (e >= -6 && e <= 5) || e == kSynthesisTimesDiffer || e == kSynthesisNoFormula ||
           e == kSynthesisNoSignal;
}

const MasReal kTimes{0, 0.001, 0.002, 0.003, 0.004, 0.005, 0.006, 0.007};
const MasReal kA{0, 1, -2, 3.5, 0, -1e3, 2, 7};
const MasReal kB{1, 1, 1, 0, 0, 1, 1, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Bound: [X.2.1.2] is A over the times, [X.3.3.2] the discrete B, [X.1.1] the number 2.5.
    TFormulaBindings bindings;
    bindings.AddArray(kA);
    bindings.AddArray(kTimes);
    bindings.AddArray(kB);
    bindings.AddNumber(2.5);
    for (bool spline : {false, true}) {
        TTreeFunc tree(text, bindings);
        Check(KnownError(tree.Error) && tree.Error <= 0);
        Check((tree.Error == 0) == (tree.Root != nullptr));
        if (!tree.Root) break;
        MasReal times = kTimes, values;
        tree.Evaluate(*tree.Root, times, values, {spline, 3});
        Check(KnownError(tree.Error));
        if (tree.Error != 0) {
            Check(times.empty() && values.empty());
            continue;
        }
        Check(values.size() == 1 || values.size() == times.size());
        for (double v : values) Check(std::isfinite(v));
    }

    // The user's form: [Ua.1] and [Ub.2] inserted, every other reference unbound.
    TFunctionData f;
    f.AddSignal("Ua", 0, kTimes, kA);
    f.AddSignal("Ub", 1, kTimes, kB);
    f.Formula = text;
    const int e = f.Evaluate();
    Check(KnownError(e) && e == f.Error);
    if (e == 0) {
        Check(!f.Times.empty() && f.Values.size() == f.Times.size());
    } else {
        Check(f.Times.empty() && f.Values.empty());
    }
    return 0;
}
