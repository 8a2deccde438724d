#pragma once
// The link's hooks a relay module's run sets while its window is open: the contact's events and
// state, the end of a regime by a fault, and the test set's reset of a run.

#include <cstdint>
#include <functional>

class TDataModuleCom;

struct TRunLinkHooks {
    std::function<void()> BinaryInputEvents;
    std::function<void()> RegimeAbort;
    std::function<void(uint8_t states)> BinaryInputState;
    std::function<void()> RunReset;
};

/// Sets the run's hooks on the link; the regime's start, end and run-time hooks are cleared
/// (these runs time their points themselves).
void SetRunLinkHooks(TDataModuleCom& link, TRunLinkHooks hooks);
/// Clears the run's hooks and the binary-output hook.
void ClearRunLinkHooks(TDataModuleCom& link);
