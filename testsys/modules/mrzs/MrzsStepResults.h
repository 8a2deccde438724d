#pragma once
// The measured values and verdicts of the automatic test of an MRZS relay, one group per step
// kind. A measured value above 0 is a measurement, -1 means the relay did not operate (pick-up
// and time results) or did not return (return results), 0 not tested, and kMrzsNotWatched that
// the step could not see the relay at all: no relay output wired to the test set carries the
// function it watches. Verdicts: 0 none, 1 passed, 2 failed. The angles of the direction organ
// use -1 for not measured, -2 for measured but not found and kMrzsNotWatched likewise. Not
// stored in the object file.

#include <cstdint>

/// The value of a step that had nothing to watch.
inline constexpr double kMrzsNotWatched = -3;

inline constexpr int32_t mrNotJudged = 0;
inline constexpr int32_t mrPassed = 1;
inline constexpr int32_t mrFailed = 2;

struct TMrzsStepResults {
    // МТЗ stages: pick-up [A], verdict, return [A], return ratio, verdict (kinds 0..5)
    double ITrip1 = 0, IReturn1 = 0, KReturn1 = 0;
    int32_t ITrip1Res = 0, KReturn1Res = 0;
    double ITrip2 = 0, IReturn2 = 0, KReturn2 = 0;
    int32_t ITrip2Res = 0, KReturn2Res = 0;
    double ITrip3 = 0, IReturn3 = 0, KReturn3 = 0;
    int32_t ITrip3Res = 0, KReturn3Res = 0;

    // acceleration [s] (kinds 8, 7)
    double TTripPryscorena = 0;
    int32_t TTripPryscorenaRes = 0;
    double TTripPryscorena_KZ = 0;
    int32_t TTripPryscorena_KZRes = 0;

    // blockings (kinds 9, 10, 37, 38, 20, 27)
    int32_t BlockMSZ1Res = 0, BlockMSZ2Res = 0, BlockPryscorMSZRes = 0, BlockAPVRes = 0;
    int32_t BlockNZZRes = 0, BlockZOPRes = 0;

    // 3I0 organ [A] and 3U0 organ [V] (kinds 12..15)
    double I0Trip = 0, I0Return = 0, KpI0 = 0;
    int32_t I0TripRes = 0, KpI0Res = 0;
    double U0Trip = 0, U0Return = 0, KpU0 = 0;
    int32_t U0TripRes = 0, KpU0Res = 0;

    // earth-fault times [s] (kinds 17, 18, 19)
    double TTrip3I0 = 0, TTrip3U0 = 0, TTripNZ = 0;
    int32_t TTrip3I0Res = 0, TTrip3U0Res = 0, TTripNZRes = 0;

    // direction organ [deg] (kind 16)
    double PhiTrip1 = 0, PhiReturn1 = 0, PhiTrip2 = 0, PhiReturn2 = 0;
    double PhiMax = 0, PhiTripFrom = 0, PhiTripTo = 0, PhiReturnFrom = 0, PhiReturnTo = 0;
    double PhiHyst1 = 0, PhiHyst2 = 0;
    int32_t PhiTripRes = 0, PhiHyst1Res = 0, PhiHyst2Res = 0;

    // reclose times [s] (kinds 21..24)
    double TTripAPV1 = 0, TTripAPV2 = 0, TTripAPV3 = 0, TTripAPV_ACHR = 0;
    int32_t TTripAPV1Res = 0, TTripAPV2Res = 0, TTripAPV3Res = 0, TTripAPV_ACHRRes = 0;

    // negative sequence: pick-up ratio, time [s] (kinds 25, 26)
    double KTripZOP = 0, TTripZOP = 0;
    int32_t KTripZOPRes = 0, TTripZOPRes = 0;

    // breaker failure: current [A] (kind 28), times 1 and 2 [s] (kinds 29..36)
    double ITripPRVV = 0;
    int32_t ITripPRVVRes = 0;
    double TTripPRVV1_MSZ1 = 0, TTripPRVV1_MSZ2 = 0, TTripPRVV1_MSZ3 = 0, TTripPRVV1_BI = 0;
    int32_t TTripPRVV1_MSZ1Res = 0, TTripPRVV1_MSZ2Res = 0, TTripPRVV1_MSZ3Res = 0,
            TTripPRVV1_BIRes = 0;
    double TTripPRVV2_MSZ1 = 0, TTripPRVV2_MSZ2 = 0, TTripPRVV2_MSZ3 = 0, TTripPRVV2_BI = 0;
    int32_t TTripPRVV2_MSZ1Res = 0, TTripPRVV2_MSZ2Res = 0, TTripPRVV2_MSZ3Res = 0,
            TTripPRVV2_BIRes = 0;

    friend bool operator==(const TMrzsStepResults&, const TMrzsStepResults&) = default;
};
