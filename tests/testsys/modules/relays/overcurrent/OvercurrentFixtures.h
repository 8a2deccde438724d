#pragma once
// Characteristics and objects the overcurrent tests share.

#include <memory>
#include <string>

#include "testsys/modules/relays/ObjOvercurrent.h"

/// A stage of a composite characteristic.
inline std::unique_ptr<TDataOneHIT> Stage(std::unique_ptr<TDataParentHIT> curve, double iSet,
                                          double tSet) {
    auto s = std::make_unique<TDataOneHIT>();
    s->Curve = std::move(curve);
    s->ISet = iSet;
    s->TSet = tSet;
    return s;
}

/// An IEC normal inverse stage (ISet 1, k 0.1) and a definite-time stage (ISet 5, 0.1 s).
inline std::unique_ptr<TDataComplexHIT> InverseAndDefinite(const std::string& name = "NI + DT") {
    auto c = std::make_unique<TDataComplexHIT>();
    c->Name = name;
    c->Stages.push_back(Stage(std::make_unique<TDataHInverse>("NI"), 1, 0.1));
    c->Stages.push_back(Stage(std::make_unique<TDataHDeftime>("DT"), 5, 0.1));
    return c;
}

/// One definite-time stage.
inline std::unique_ptr<TDataComplexHIT> Definite(double iSet, double tSet,
                                                 const std::string& name = "DT") {
    auto c = std::make_unique<TDataComplexHIT>();
    c->Name = name;
    c->Stages.push_back(Stage(std::make_unique<TDataHDeftime>(name), iSet, tSet));
    return c;
}

/// Appends a characteristic to the library and returns it.
inline TDataComplexHIT* AddToLibrary(TObjOvercurrent& o, std::unique_ptr<TDataComplexHIT> c) {
    o.Library.push_back(std::move(c));
    return o.Library.back().get();
}
