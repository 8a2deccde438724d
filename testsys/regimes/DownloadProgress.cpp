/*
 * Holds the one definition of the shared gauge pointer, initially null.
 */
#include "testsys/regimes/DownloadProgress.h"

TDownloadProgress* DownloadProgressGauge = nullptr;
