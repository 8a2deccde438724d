#include "testsys/regimes/LibHarmonics.h"

TLibHarmonics* LibHarmonics = nullptr;
