/*
 * Latches a reported silence until Heard rearms it.
 */
#include "testsys/shell/link/SilenceWatch.h"

bool TSilenceWatch::FallenSilent(const Now& now) {
    if (!heard_ || said_ || now.Arriving) return false;
    // With LimitMs 1500, 1499 still passes.
    if (now.Ms - lastMs_ < LimitMs) return false;
    said_ = true;
    return true;
}
