#include "testsys/shell/link/TestSetRestart.h"

#include <algorithm>

#include "testsys/shell/link/TestSetCommands.h"

namespace {

/// The kind of a configuration message: its command; for an analog input's function or angle
/// (switched on and off by two commands) the input and which function or angle.
uint32_t KindOf(const Bytes& m) {
    const uint8_t code = m[0];
    const bool analog = code >= CmdAnalogInputBase && code < CmdAnalogInputBase + 0x60;
    const int k = (code - CmdAnalogInputBase) & 0x0F;
    if (!analog || (k != AnalogInputOn && k != AnalogInputOff))
        return static_cast<uint32_t>(code) << 16;
    const uint32_t input = static_cast<uint32_t>(code & 0xF0) << 16;
    if (m.size() >= 3 && m[1] == 0x05) return input | 0x100 | m[2];  // an angle
    return m.size() >= 2 ? input | m[1] : input;                     // a function
}

/// Commands that stop the test set or start something on it.
bool StopsOrStarts(uint8_t code) {
    switch (code) {
        case CmdStop:
        case CmdACOutput:
        case CmdDCStep:
        case CmdLaunch:
        case CmdLaunchPlayback:
        case CmdWaveform:
        case CmdWaveformTimed:
        case CmdCompositeRegime:
            return true;
        default:
            return false;
    }
}

}  // namespace

void TTestSetRestart::NoteConfiguration(const Bytes& message) {
    if (message.empty()) return;
    const uint32_t kind = KindOf(message);
    std::erase_if(kept_, [kind](const Kept& k) { return k.Kind == kind; });
    kept_.push_back({kind, message});
}

Bytes TTestSetRestart::Configuration() const {
    Bytes all;
    for (const Kept& k : kept_) all.insert(all.end(), k.Message.begin(), k.Message.end());
    return all;
}

TTestSetRestart::Plan TTestSetRestart::Restarted(const Situation& s) {
    ++count_;
    // Whatever it was sent before is gone, confirmed or not.
    owed_ = again_ = !kept_.empty();
    sent_ = false;
    base_ = -1;
    noticeDue_ = !owed_;
    Plan plan;
    if (s.LoadAwaited)
        plan.Cuts = Cut::Load;
    else if (s.PointUnderWay)
        plan.Cuts = Cut::Point;
    // A stop in the middle of a download's wait for its load would cancel it; the bring-back
    // that loads it again stops the test set anyway.
    plan.StopNow = owed_ && !s.LineHeld && !s.LoadAwaited && plan.Cuts != Cut::Point;
    return plan;
}

bool TTestSetRestart::DueBefore(uint8_t code) const {
    if (owed_) return StopsOrStarts(code);
    return sent_ && code == CmdStop;
}

void TTestSetRestart::Sent(int stopsKnown) {
    if (!owed_ && !sent_) return;
    // A stop the test set took after the first send shows that it took that send too.
    if (!sent_) base_ = stopsKnown;
    owed_ = false;
    sent_ = true;
}

bool TTestSetRestart::OnStatus(uint8_t stops) {
    if (!sent_) return false;
    if (base_ < 0) {
        // No count was known when it went: this status left before the stop after it was taken.
        base_ = stops;
        return false;
    }
    if (static_cast<int8_t>(static_cast<uint8_t>(stops - base_)) <= 0) return false;
    sent_ = false;
    noticeDue_ = true;
    return true;
}

std::string TTestSetRestart::TakeNotice() {
    if (!noticeDue_) return {};
    noticeDue_ = false;
    return again_ ? std::string(kRestartNoticeText) + " " + kConfigurationAgainText
                  : kRestartNoticeText;
}
