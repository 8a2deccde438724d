#pragma once
// The gauge of the download progress window as the regimes' download routines see it.

#include "testsys/shell/link/DataModuleCom.h"

/// The gauge of the open download progress window; null while none is open. The window sets
/// it when it opens and clears it when it closes; the download routines hand it to the link,
/// which sets its maximum to the number of frames and steps it once per frame sent.
extern TDownloadProgress* DownloadProgressGauge;
