#pragma once
// The floor of a time-current characteristic's times: at each current, the operate time of the
// stage that acts there evaluated once by its curve's formula, and for a test point's band once
// more at each end of the current tolerance. Any curve or point time must evaluate the curve
// that often; what the floor leaves out is finding the stages' ranges and their overlaps, which
// it takes as the stages' settings in order.

#include <benchmark/benchmark.h>

#include <vector>

#include "testsys/modules/relays/CompositeCharacteristic.h"

namespace floors {

/// The time at each of `currents` [A] (settings in multiples of iNom [A]), with `bands` the
/// times at the ends of its tolerance too; returns their sum so that none is left out.
inline double CharacteristicTimes(const TDataComplexHIT& c, const TToleranceIT& tol,
                                  const std::vector<double>& currents, double iNom, double tLimit,
                                  bool bands) {
    std::vector<double> times;
    times.reserve(3 * currents.size());
    for (const double i : currents) {
        const TDataOneHIT* stage = nullptr;
        for (const auto& s : c.Stages)
            if (s->ISet * iNom <= i) stage = s.get();
        if (!stage) {
            times.push_back(-1);
            continue;
        }
        const double di = tol.CurrentPercent / 100;
        for (const double f : {1.0, 1 - di, 1 + di}) {
            if (f != 1 && !bands) break;
            times.push_back(stage->Curve->CalcTimeForCurrent(i * f, stage->ISet * iNom, 1,
                                                             stage->TSet, tLimit));
        }
    }
    double sum = 0;
    for (const double t : times) sum += t;
    benchmark::DoNotOptimize(times.data());
    return sum;
}

}  // namespace floors
