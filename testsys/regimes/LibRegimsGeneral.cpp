#include "testsys/regimes/LibRegimsGeneral.h"

TLibRegimsGeneral* LibRegimsGeneral = nullptr;
