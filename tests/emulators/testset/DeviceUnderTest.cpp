/*
 * Simulates protection elements that watch the output values and close binary inputs after their
 * delays. Step runs each element through pick-up, operation and drop-off, combines the contacts
 * and lets forced inputs override the result. Times passed to Step should rise within a run; Reset
 * starts the next run from 0.
 */
#include "tests/emulators/testset/DeviceUnderTest.h"

#include <algorithm>

namespace testset {

// `states_` runs parallel to `elements_` by index, so both must grow and be cleared together.
void DeviceUnderTest::AddElement(const Element& e) {
    elements_.push_back(e);
    states_.push_back({});
}

void DeviceUnderTest::Clear() {
    elements_.clear();
    states_.clear();
    forced_.fill(-1);
    inputs_ = 0;
}

void DeviceUnderTest::ForceInput(int input, int state) {
    // Any positive state is stored as 1, because Step compares with exactly 1 and 0. The change
    // shows at the next Step.
    if (input >= 0 && input < 8) forced_[input] = state < 0 ? -1 : (state ? 1 : 0);
}

void DeviceUnderTest::Reset() {
    for (auto& s : states_) s = {};
    lastT_ = 0;  // a run's time starts again from 0
}

// Suppose the step before was at 0.010 s and this one is at 0.020 s: a change at 0.014 s starts
// the delay at 0.014, an older one at 0.010.
uint8_t DeviceUnderTest::Step(double t, const std::array<double, 6>& effective, double changedAt) {
    // A pick-up or drop-off dates from the moment the values changed.
    const double from = std::min(t, std::max(std::min(lastT_, t), changedAt));
    lastT_ = t;
    uint8_t closed = 0;
    for (size_t i = 0; i < elements_.size(); ++i) {
        const Element& e = elements_[i];
        State& s = states_[i];
        const double v = (e.Output >= 0 && e.Output < 6) ? effective[e.Output] : 0.0;
        const bool pick = e.Under ? v < e.Threshold : v > e.Threshold;
        // Threshold 2 with ratio 0.95 resets below 1.9; between 1.9 and 2 an operated element
        // holds.
        const double resetLevel = e.Threshold * e.ReturnRatio;
        const bool drop = e.Under ? v > resetLevel : v < resetLevel;
        if (!s.operated) {
            if (pick && !s.pickedUp) {
                s.pickedUp = true;
                s.since = from;
            } else if (!pick) {
                s.pickedUp = false;
            }
            // The small margin keeps rounding from delaying operation by a step. A zero delay
            // operates in the step that picks up.
            if (s.pickedUp && t - s.since >= e.OperateDelay - 1e-9) {
                s.operated = true;
                s.pickedUp = false;
            }
        } else {
            if (drop && !s.pickedUp) {
                s.pickedUp = true;  // here: dropping off
                s.since = from;
            } else if (!drop) {
                s.pickedUp = false;
            }
            if (s.pickedUp && t - s.since >= e.ResetDelay - 1e-9) {
                s.operated = false;
                s.pickedUp = false;
            }
        }
        if (s.operated && e.Input >= 0 && e.Input < 8)
            closed |= static_cast<uint8_t>(1u << e.Input);
    }
    // Forcing comes last so that it beats the elements.
    for (int k = 0; k < 8; ++k) {
        if (forced_[k] == 1) closed |= static_cast<uint8_t>(1u << k);
        if (forced_[k] == 0) closed &= static_cast<uint8_t>(~(1u << k));
    }
    inputs_ = closed;
    return inputs_;
}

}  // namespace testset
