#pragma once
// A programmable protection device wired to the emulated test set: its contacts drive the
// test set's binary inputs from what the six outputs give it.
//
// Each element watches one output's effective value (V or A), picks up when it passes its
// threshold (above it, or below it for an under-element), operates after its delay while it
// stays picked up, and resets when the value comes back past threshold x return ratio (after
// an optional reset delay). Its contact is one binary input; several elements may share one
// (any operated element closes it). Inputs can also be forced by hand.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testset {

struct Element {
    int Input = 0;              ///< binary input 0..7 closed when operated
    int Output = 0;             ///< watched output 0..5: Ua, Ub, Uc, Ia, Ib, Ic
    double Threshold = 1.0;     ///< V or A, effective value
    bool Under = false;         ///< operate below the threshold instead of above it
    double OperateDelay = 0.0;  ///< s
    double ReturnRatio =
        0.95;                 ///< reset past Threshold * ReturnRatio (above 1 for an under-element)
    double ResetDelay = 0.0;  ///< s
};

class DeviceUnderTest {
public:
    void AddElement(const Element& e);
    void Clear();
    /// Forces an input (true closed, false open) regardless of the elements; -1 frees it.
    void ForceInput(int input, int state);

    /// Advances to time t (s) with the outputs' effective values, which have held since the
    /// step before, or since `changedAt` when they changed later than that (a composite
    /// program's step that began between the two); returns the input states (bit i = input
    /// i+1).
    uint8_t Step(double t, const std::array<double, 6>& effective, double changedAt = 0);
    uint8_t Inputs() const { return inputs_; }
    /// Forgets pick-ups in progress (outputs switched off between runs).
    void Reset();

private:
    struct State {
        bool pickedUp = false;
        bool operated = false;
        double since = 0;  // time of the last pick-up or drop-off
    };
    std::vector<Element> elements_;
    std::vector<State> states_;
    std::array<int, 8> forced_{-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t inputs_ = 0;
    double lastT_ = 0;  // time of the step before
};

}  // namespace testset
