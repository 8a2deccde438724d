#pragma once
// Characteristics and objects the differential tests share.

#include <initializer_list>
#include <string>
#include <utility>

#include "testsys/modules/relays/ObjDifferential.h"

/// A characteristic from (x, y) points: x the bias current (or the share), y the differential
/// current.
inline TLibDiffHaracter Characteristic(const std::string& name,
                                       std::initializer_list<std::pair<double, double>> xy,
                                       double numHarm = 1.0) {
    TLibDiffHaracter c;
    c.Name = name;
    c.NumHarm = numHarm;
    for (const auto& [x, y] : xy) c.Points.push_back({y, x});
    c.PointsToDirections();
    return c;
}

/// The bias characteristic (0, 0.2), (1, 0.2), (3, 1.2), (11, 5.2).
inline TLibDiffHaracter BiasCharacteristic() {
    return Characteristic("Торможение", {{0, 0.2}, {1, 0.2}, {3, 1.2}, {11, 5.2}});
}

/// A second-harmonic restraint that blocks from a share of 15 %.
inline TLibDiffHaracter HarmonicCharacteristic() {
    return Characteristic("Блокировка 2", {{0, 0.2}, {15, 0.2}, {15, 8}}, 2);
}

/// A point of the active list.
inline TPointTestDiff TestPoint(double ibias, double idiff) {
    TPointTestDiff p;
    p.IBias = ibias;
    p.IDiff = idiff;
    return p;
}
