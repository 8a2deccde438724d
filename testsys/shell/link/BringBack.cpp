#include "testsys/shell/link/BringBack.h"

namespace {

/// How often the test set is brought back before it is given up.
constexpr int kAttempts = 2;

}  // namespace

bool TBringBack::Run(const Steps& steps) {
    if (active_) return false;
    active_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{active_};
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!steps.SilenceThenStop()) return false;
        // The stream has been dropped, and the test set stopped.
        offCourse_ = false;
        steps.Stopped();
        if (!steps.Ask()) return false;
        // The answer left the test set after the stop and the silence: it tells its state now.
        if (!steps.Receiving()) {
            failed_ = false;
            return true;
        }
    }
    failed_ = true;
    steps.GivenUp();
    return false;
}
