#pragma once
// A composite regime: a named sequence of steps, each a regime of the single-regime library
// played for a time, or until a binary input of the device under test acts and then for an
// extra time. Both step lists are held; the kind chooses the active one.

#include <cstdint>
#include <memory>
#include <vector>

#include "testsys/shell/DataObject.h"

/// One step of a composite regime.
class TRegimGeneral {
public:
    TGeneral* Regime = nullptr;  // the step's entry of LibRegimsGeneral; not owned
    double T = 0;                // step duration, s
    double dT = 0;               // time the step goes on after its binary input acted, s
    int32_t Contact = -1;        // binary input 0..7 that ends the step; -1 none
    int32_t AnalogInput = -1;    // analog input that ends the step; -1 none (not stored)
};

/// A composite regime; its name is the file-name text of the TGeneral part. Owns the steps of
/// both lists, not the regimes they refer to.
class TListRegimsGeneral : public TGeneral {
public:
    std::vector<std::unique_ptr<TRegimGeneral>> StepsAC;
    std::vector<std::unique_ptr<TRegimGeneral>> StepsDC;
    int32_t Kind = 0;  // 0 AC, 1 DC: the active list
};
