#include "testsys/regimes/LibProcess.h"

TLibProcess* LibProcess = nullptr;
