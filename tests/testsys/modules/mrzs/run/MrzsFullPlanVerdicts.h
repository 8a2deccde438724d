// The verdicts a full plan of an MRZS object judges against the seeded test relay, shared by the
// run's tests and the program's.

#pragma once

#include <cstdint>
#include <vector>

#include "testsys/modules/mrzs/ObjMRZC.h"

/// The verdicts of every check a full plan of the object's variant makes, in the order of the
/// plan's groups.
inline std::vector<int32_t> MrzsFullPlanVerdicts(const TObjMRZC& o) {
    const bool l = o.Variant == kMrzsVariant05L;
    std::vector<int32_t> v{o.ITrip1Res, o.KReturn1Res, o.ITrip2Res, o.KReturn2Res};
    if (l) v.insert(v.end(), {o.ITrip3Res, o.KReturn3Res});
    v.insert(v.end(), {o.TTripPryscorena_KZRes, o.TTripPryscorenaRes, o.BlockMSZ1Res});
    if (l) {
        v.insert(v.end(), {o.BlockPryscorMSZRes, o.I0TripRes,          o.KpI0Res,
                           o.TTrip3I0Res,        o.KTripZOPRes,        o.TTripZOPRes,
                           o.BlockZOPRes,        o.TTripAPV1Res,       o.TTripAPV2Res,
                           o.TTripAPV3Res,       o.TTripAPV_ACHRRes,   o.BlockAPVRes,
                           o.ITripPRVVRes,       o.TTripPRVV1_MSZ1Res, o.TTripPRVV1_MSZ2Res,
                           o.TTripPRVV1_MSZ3Res, o.TTripPRVV1_BIRes,   o.TTripPRVV2_MSZ1Res,
                           o.TTripPRVV2_MSZ2Res, o.TTripPRVV2_MSZ3Res, o.TTripPRVV2_BIRes});
    } else {
        v.insert(v.end(),
                 {o.BlockMSZ2Res, o.I0TripRes, o.KpI0Res, o.U0TripRes, o.KpU0Res, o.PhiTripRes,
                  o.PhiHyst1Res, o.PhiHyst2Res, o.TTrip3I0Res, o.TTrip3U0Res, o.TTripNZRes,
                  o.BlockNZZRes, o.TTripAPV1Res, o.TTripAPV2Res, o.TTripAPV_ACHRRes});
    }
    return v;
}
