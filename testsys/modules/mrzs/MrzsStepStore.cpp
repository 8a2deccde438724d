/*
 * Moves what a finished step measured into the object's fields for that step kind, and empties
 * those fields before a run measures them again. StoreMrzsStepResult chooses by the object's own
 * StepKind and takes ramp values from ValueNow; ClearMrzsStepResult gets the kind as an argument,
 * so a kind can be cleared without being the current one. The two switches use the same codes and
 * must stay paired: a field stored by one has to be cleared by the other. Order matters, because a
 * return step divides by the pick-up already in the object, and the angle sweep relies on angles
 * cleared to -1.
 */
#include "testsys/modules/mrzs/MrzsStepStore.h"

#include <initializer_list>

#include "testsys/modules/mrzs/ObjMRZC.h"

namespace {

/// A measured value, or `missing` when the step ended without a trip.
double Measured(bool tripped, double value, double missing) {
    // The output value is read at the trip, so without a trip it means nothing and the caller's
    // mark takes its place.
    return tripped ? value : missing;
}

/// The return ratio, or 0 while either value is missing.
double Ratio(double ret, double trip) {
    // Testing both for > 0 keeps the -1 of a step without a trip out of the division and rules out
    // dividing by zero. A return of 4.75 after a pick-up of 5 gives 0.95.
    return ret > 0 && trip > 0 ? ret / trip : 0;
}

/// A pick-up: stored, and the return ramp starts from 1.2 x it.
void PickUp(TObjMRZC& o, double& field, bool tripped, double missing) {
    // A pick-up of 5 sets ValueEnd to 6, so the return ramp starts above the pick-up with the
    // protection operated. Without a positive value ValueEnd keeps what it held.
    field = Measured(tripped, o.ValueNow, missing);
    if (field > 0) o.ValueEnd = 1.2 * field;
}

// The time from the first phase's trip to the second's: 0.50 s and 0.85 s give 0.35 s. A time of 0
// means that phase saw no trip, so the difference would be false and the mark is returned instead.
double TwoPhase(const TMrzsStepMeasurement& m, double missing) {
    return m.Phase1Time > 0 && m.Phase2Time > 0 ? m.Phase2Time - m.Phase1Time : missing;
}

using R = TMrzsStepResults;

/// Zeroes the values and the verdicts.
void Zero(R& r, std::initializer_list<double R::*> values,
          std::initializer_list<int32_t R::*> verdicts) {
    // The lists hold pointers to members, so one loop serves fields of different steps; an empty
    // list is allowed and clears nothing.
    for (double R::*v : values) r.*v = 0;
    for (int32_t R::*v : verdicts) r.*v = mrNotJudged;
}

// Turns the two output changes seen in one sweep into an operate and a return angle. SweepDir 1
// fills the first pair of angles and any other value the second, so the two sweeps do not
// overwrite each other.
void StoreSweep(TObjMRZC& o, bool watched) {
    double& trip = o.SweepDir == 1 ? o.PhiTrip1 : o.PhiTrip2;
    double& ret = o.SweepDir == 1 ? o.PhiReturn1 : o.PhiReturn2;
    if (!watched) {
        trip = ret = kMrzsNotWatched;
        return;
    }
    // Both changes are needed: with one alone nothing is assigned, and angles cleared beforehand
    // end as -2.
    if (o.PhiEvent1 != -1 && o.PhiEvent2 != -1) {
        if (o.PhiEvent1Input != 0) {  // the watched output closed first
            trip = o.PhiEvent1;
            // The second angle counts only if the output changed state. Closing at 30 and opening
            // at 120 gives operate 30, return 120; two events in the same state leave the return
            // angle unset.
            if (o.PhiEvent2Input != o.PhiEvent1Input) ret = o.PhiEvent2;
        } else {
            // The output opened first, so the sweep began inside the operate zone: opening at 30
            // and closing at 120 gives return 30, operate 120.
            ret = o.PhiEvent1;
            if (o.PhiEvent2Input != o.PhiEvent1Input) trip = o.PhiEvent2;
        }
    }
    // -2 tells a sweep that ran without finding the angle from -1, not measured. Only a -1 is
    // replaced, so an angle left from an earlier run would survive here unless ClearMrzsStepResult
    // had reset it.
    if (trip == -1) trip = -2;
    if (ret == -1) ret = -2;
}

}  // namespace

// Works out the trip flag, the mark for a missing value and the operate time once, then lets the
// step kind choose the field. Only the blocking kinds get a verdict here; for measured values just
// the number is stored and their verdict fields stay untouched.
void StoreMrzsStepResult(TObjMRZC& o, const TMrzsStepMeasurement& m) {
    // A step that watched nothing says so instead of "did not operate".
    const bool t = m.Tripped && m.Watched;
    // -1 means the relay was watched and did not operate, which is a finding about the relay; the
    // other mark says that nothing could be seen.
    const double missing = m.Watched ? -1 : kMrzsNotWatched;
    const double operate = Measured(t, m.OperateTime, missing);
    switch (o.StepKind) {
        case 0:
            PickUp(o, o.ITrip1, t, missing);
            break;
        case 2:
            PickUp(o, o.ITrip2, t, missing);
            break;
        case 4:
            PickUp(o, o.ITrip3, t, missing);
            break;
        case 1:
            o.IReturn1 = Measured(t, o.ValueNow, missing);
            // Uses the pick-up that kind 0 left in the object, so that step must be stored first;
            // if it found none, the ratio is 0.
            o.KReturn1 = Ratio(o.IReturn1, o.ITrip1);
            break;
        case 3:
            o.IReturn2 = Measured(t, o.ValueNow, missing);
            o.KReturn2 = Ratio(o.IReturn2, o.ITrip2);
            break;
        case 5:
            o.IReturn3 = Measured(t, o.ValueNow, missing);
            o.KReturn3 = Ratio(o.IReturn3, o.ITrip3);
            break;
        case 7:
            o.TTripPryscorena_KZ = operate;
            break;
        case 8:
            o.TTripPryscorena = operate;
            break;
        // The blocked protection must not operate, and must be seen not to.
        case 9:
            // Since t already requires a watched input, a pass needs both: something was watched
            // and no trip came. Kinds 10, 20 and 27 judge the same way.
            o.BlockMSZ1Res = t || !m.Watched ? mrFailed : mrPassed;
            break;
        case 10:
            o.BlockMSZ2Res = t || !m.Watched ? mrFailed : mrPassed;
            break;
        case 20:
            o.BlockNZZRes = t || !m.Watched ? mrFailed : mrPassed;
            break;
        case 27:
            o.BlockZOPRes = t || !m.Watched ? mrFailed : mrPassed;
            break;
        // The relay must signal the block on its watched output.
        case 37:
            // Here the trip is the wanted signal, so the verdict is the reverse of the blocking
            // kinds above. Watched needs no test of its own, because t is false without it.
            o.BlockPryscorMSZRes = t ? mrPassed : mrFailed;
            break;
        case 38:
            o.BlockAPVRes = t ? mrPassed : mrFailed;
            break;
        case 12:
            PickUp(o, o.I0Trip, t, missing);
            break;
        case 13:
            o.I0Return = Measured(t, o.ValueNow, missing);
            o.KpI0 = Ratio(o.I0Return, o.I0Trip);
            break;
        case 14:
            PickUp(o, o.U0Trip, t, missing);
            break;
        case 15:
            o.U0Return = Measured(t, o.ValueNow, missing);
            o.KpU0 = Ratio(o.U0Return, o.U0Trip);
            break;
        case 16:
            StoreSweep(o, m.Watched);
            break;
        case 17:
            o.TTrip3I0 = operate;
            break;
        case 18:
            o.TTrip3U0 = operate;
            break;
        case 19:
            o.TTripNZ = operate;
            break;
        // Both phases must have tripped, yet Phase2Time is stored as it stands, unlike the
        // difference TwoPhase gives: with 0.5 s and 2.5 s the field gets 2.5, not 2.0.
        case 21:
        case 22:
        case 23: {
            // The reclose time was measured from the test-set step that removed the current.
            const double v = m.Phase1Time > 0 && m.Phase2Time > 0 ? m.Phase2Time : missing;
            (o.StepKind == 21 ? o.TTripAPV1 : o.StepKind == 22 ? o.TTripAPV2 : o.TTripAPV3) = v;
            break;
        }
        case 24:
            o.TTripAPV_ACHR = TwoPhase(m, missing);
            break;
        case 25:
            // Stored without PickUp, since no return step follows for this value; ValueEnd is left
            // alone.
            o.KTripZOP = Measured(t, o.ValueNow, missing);
            break;
        case 26:
            o.TTripZOP = operate;
            break;
        case 28:
            o.ITripPRVV = Measured(t, o.ValueNow, missing);
            break;
        case 29:
            // The step table watches function 40, the pick-up, in phase 1 and function 41 in phase
            // 2, so the difference runs from pick-up to the first УРОВ stage. Kinds 33 to 36 watch
            // 42 in phase 2 and give the second stage's time.
            o.TTripPRVV1_MSZ1 = TwoPhase(m, missing);
            break;
        case 30:
            o.TTripPRVV1_MSZ2 = TwoPhase(m, missing);
            break;
        case 31:
            o.TTripPRVV1_MSZ3 = TwoPhase(m, missing);
            break;
        case 32:
            o.TTripPRVV1_BI = TwoPhase(m, missing);
            break;
        case 33:
            o.TTripPRVV2_MSZ1 = TwoPhase(m, missing);
            break;
        case 34:
            o.TTripPRVV2_MSZ2 = TwoPhase(m, missing);
            break;
        case 35:
            o.TTripPRVV2_MSZ3 = TwoPhase(m, missing);
            break;
        case 36:
            o.TTripPRVV2_BI = TwoPhase(m, missing);
            break;
        default:
            break;
    }
}

// Cleared values read 0 and verdicts mrNotJudged, which differs from the -1 that
// StoreMrzsStepResult leaves for a step that ran without a trip.
void ClearMrzsStepResult(TObjMRZC& o, TMRZCStepKind kind) {
    R& r = o.Results();
    switch (kind) {
        case 0:
            return Zero(r, {&R::ITrip1}, {&R::ITrip1Res});
        case 1:
            // The verdict belongs to the ratio; the return value has none. The pick-up is left to
            // kind 0, so clearing the return step alone keeps the divisor it needs.
            return Zero(r, {&R::IReturn1, &R::KReturn1}, {&R::KReturn1Res});
        case 2:
            return Zero(r, {&R::ITrip2}, {&R::ITrip2Res});
        case 3:
            return Zero(r, {&R::IReturn2, &R::KReturn2}, {&R::KReturn2Res});
        case 4:
            return Zero(r, {&R::ITrip3}, {&R::ITrip3Res});
        case 5:
            return Zero(r, {&R::IReturn3, &R::KReturn3}, {&R::KReturn3Res});
        case 7:
            return Zero(r, {&R::TTripPryscorena_KZ}, {&R::TTripPryscorena_KZRes});
        case 8:
            return Zero(r, {&R::TTripPryscorena}, {&R::TTripPryscorenaRes});
        case 9:
            // A blocking kind stores a verdict and no value, hence the empty first list.
            return Zero(r, {}, {&R::BlockMSZ1Res});
        case 10:
            return Zero(r, {}, {&R::BlockMSZ2Res});
        case 12:
            return Zero(r, {&R::I0Trip}, {&R::I0TripRes});
        case 13:
            return Zero(r, {&R::I0Return, &R::KpI0}, {&R::KpI0Res});
        case 14:
            return Zero(r, {&R::U0Trip}, {&R::U0TripRes});
        case 15:
            return Zero(r, {&R::U0Return, &R::KpU0}, {&R::KpU0Res});
        case 16:
            Zero(r,
                 {&R::PhiMax, &R::PhiTripFrom, &R::PhiTripTo, &R::PhiReturnFrom, &R::PhiReturnTo,
                  &R::PhiHyst1, &R::PhiHyst2},
                 {&R::PhiTripRes, &R::PhiHyst1Res, &R::PhiHyst2Res});
            // 0 would pass for a measured angle, so these go to -1. Both directions are reset
            // together: clearing kind 16 between the two sweeps would lose the first one's angles.
            r.PhiTrip1 = r.PhiReturn1 = r.PhiTrip2 = r.PhiReturn2 = -1;
            return;
        case 17:
            return Zero(r, {&R::TTrip3I0}, {&R::TTrip3I0Res});
        case 18:
            return Zero(r, {&R::TTrip3U0}, {&R::TTrip3U0Res});
        case 19:
            return Zero(r, {&R::TTripNZ}, {&R::TTripNZRes});
        case 20:
            return Zero(r, {}, {&R::BlockNZZRes});
        case 21:
            return Zero(r, {&R::TTripAPV1}, {&R::TTripAPV1Res});
        case 22:
            return Zero(r, {&R::TTripAPV2}, {&R::TTripAPV2Res});
        case 23:
            return Zero(r, {&R::TTripAPV3}, {&R::TTripAPV3Res});
        case 24:
            return Zero(r, {&R::TTripAPV_ACHR}, {&R::TTripAPV_ACHRRes});
        case 25:
            return Zero(r, {&R::KTripZOP}, {&R::KTripZOPRes});
        case 26:
            return Zero(r, {&R::TTripZOP}, {&R::TTripZOPRes});
        case 27:
            return Zero(r, {}, {&R::BlockZOPRes});
        case 28:
            return Zero(r, {&R::ITripPRVV}, {&R::ITripPRVVRes});
        case 29:
            return Zero(r, {&R::TTripPRVV1_MSZ1}, {&R::TTripPRVV1_MSZ1Res});
        case 30:
            return Zero(r, {&R::TTripPRVV1_MSZ2}, {&R::TTripPRVV1_MSZ2Res});
        case 31:
            return Zero(r, {&R::TTripPRVV1_MSZ3}, {&R::TTripPRVV1_MSZ3Res});
        case 32:
            return Zero(r, {&R::TTripPRVV1_BI}, {&R::TTripPRVV1_BIRes});
        case 33:
            return Zero(r, {&R::TTripPRVV2_MSZ1}, {&R::TTripPRVV2_MSZ1Res});
        case 34:
            return Zero(r, {&R::TTripPRVV2_MSZ2}, {&R::TTripPRVV2_MSZ2Res});
        case 35:
            return Zero(r, {&R::TTripPRVV2_MSZ3}, {&R::TTripPRVV2_MSZ3Res});
        case 36:
            return Zero(r, {&R::TTripPRVV2_BI}, {&R::TTripPRVV2_BIRes});
        case 37:
            return Zero(r, {}, {&R::BlockPryscorMSZRes});
        case 38:
            return Zero(r, {}, {&R::BlockAPVRes});
        default:  // 6: the test points; 11: nothing stored
            return;
    }
}
