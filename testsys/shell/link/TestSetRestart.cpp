/*
 * Records a restart, picks what it cuts short, and folds restarts not yet announced into one
 * notice.
 */
#include "testsys/shell/link/TestSetRestart.h"

// With both flags set, the awaited load wins over the point.
TTestSetRestart::Cut TTestSetRestart::Restarted(const Situation& s) {
    ++count_;
    noticeDue_ = true;
    if (s.LoadAwaited) return Cut::Load;
    return s.PointUnderWay ? Cut::Point : Cut::None;
}

// A call with no notice due returns early and leaves password_ set.
std::string TTestSetRestart::TakeNotice(bool inputsOutputs, const std::string& service) {
    if (!noticeDue_) return {};
    noticeDue_ = false;
    std::string text = kRestartNoticeText;
    if (inputsOutputs) text += std::string(" ") + kConfigurationAgainText;
    if (!service.empty()) text += std::string(" ") + kServiceAgainText + service + ".";
    if (password_) text += std::string(" ") + kPasswordNotKeptText;
    password_ = false;  // gone with the power, until it is given again
    return text;
}
