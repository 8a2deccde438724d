/*
 * Moves a run's callbacks into the link's slots, replacing what stood there, and later empties
 * them; clearing does not look whose hooks they are, so a hook set by another user since then goes
 * too.
 */
#include "testsys/modules/relays/RunLinkHooks.h"

#include <utility>

#include "testsys/shell/link/DataModuleCom.h"

void SetRunLinkHooks(TDataModuleCom& link, TRunLinkHooks hooks) {
    link.OnBinaryInputEvents = std::move(hooks.BinaryInputEvents);
    link.OnRegimeAbort = std::move(hooks.RegimeAbort);
    link.OnBinaryInputState = std::move(hooks.BinaryInputState);
    link.OnRunReset = std::move(hooks.RunReset);
    link.OnRegimeStart = nullptr;
    link.OnRegimeEnd = nullptr;
    link.OnRunTime = nullptr;
}

void ClearRunLinkHooks(TDataModuleCom& link) {
    link.OnBinaryInputEvents = nullptr;
    link.OnRegimeAbort = nullptr;
    link.OnBinaryInputState = nullptr;
    link.OnRunReset = nullptr;
    link.OnBinaryOutputState = nullptr;
}
