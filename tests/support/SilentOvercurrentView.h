#pragma once
// An overcurrent run's window that shows nothing: for runs driven where no window is wanted
// (a benchmark of a series, a run that only lends its points to another module's test).

#include <string>

#include "testsys/modules/relays/OvercurrentRun.h"

class SilentOvercurrentView : public TOvercurrentRunView {
public:
    void EnableRunControls(bool, bool) override {}
    void ShowStartCaption(bool, const std::string&, bool) override {}
    void ShowLamp(bool) override {}
    void ShowElapsed(const std::string&) override {}
    void ShowPointStarted(int) override {}
    void ShowPointStored(bool, int) override {}
    void ShowRunEnded() override {}
};
