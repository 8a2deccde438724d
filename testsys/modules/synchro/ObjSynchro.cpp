/*
 * Holds the test's settings and run state and turns them into the voltage output block for the
 * test set. SendVoltageOutput checks the link, PackVoltageOutput adds the scaling, and
 * VoltageOutputPhasors takes system 1 from its settings but system 2 from U2Run, Phi2Run and
 * F2Run, so the run values must be current before a send. UpdateSlipAngle accumulates the
 * frequency difference from call to call in SlipAngleBase and SlipAngleTime.
 */
#include "testsys/modules/synchro/ObjSynchro.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/settings/Settings.h"

const TDataFileHeader& SynchroFileHeader() {
    static const TDataFileHeader h = TDataFileHeader::Make("SYN", "V2.3", "Data of Synchro");
    return h;
}

TSynchroscopeDisplay CurrentSynchroscopeDisplay() {
    const TConfigGraph& g = Settings.StoredConfigGraph;
    return {g.BackgroundColor, g.TextColor, g.GridColor, g.AxesColor};
}

TObjSynchro::TObjSynchro() {
    SetDefaults();
}

// Run values such as U2Run and the choice in ActivePoints are not touched. The point objects are
// destroyed with the lists, so pointers to single points must not be kept across this call.
void TObjSynchro::SetDefaults() {
    Config.RangeAC.URange.Default = 100;
    CBCloseTime = 0.1;
    PhaseShift = 0;
    OutputSignal = osPulse;
    PhaseSequence1 = 0;
    PhaseSystem1 = 3;
    PhaseSequence2 = 0;
    PhaseSystem2 = 3;
    dUmin = -2;
    dUmax = 2;
    UTolAbs = 0.06;
    UTolRel = 3;
    dfmin = -0.1;
    dfmax = 0.1;
    FTolAbs = 0.003;
    FTolRel = 3;
    CloseAngle = 20;
    AngleTolAbs = 0.6;
    AngleTolRel = 3;
    DeadZoneInner = 0.04;
    DeadZoneOuter = 0.08;
    UOutSys1 = 0;
    UOutSys2 = 1;
    UOutSys1Second = 0;
    UOutSys2Second = 0;
    InUUp = 0;
    InUDown = 1;
    InFUp = 2;
    InFDown = 3;
    InCBClose = 4;
    OutStart = 0;
    OutRelease = 1;
    U1 = 100;
    Phi1 = 0;
    F1 = 50;
    U2Begin = 110;
    Phi2Begin = 0;
    F2Begin = 49.5;
    U2End = 110;
    Phi2End = 0;
    F2End = 49.5;
    Mode = smWindow;
    dUdt = 0.5;
    dfdt = 0.1;
    ModelParams = TModelParams{};
    SlipPeriods = 3;
    MaxTime = 500;
    PauseTime = 2;
    SynchroColors = TSynchroColors::Defaults();
    ClearPoints();
    ClearManualPoints();
    LastCmdAngle = kNoAngle;
    LastCloseAngle = kNoAngle;
}

void TObjSynchro::ClearPoints() {
    Points.clear();
}
void TObjSynchro::ClearManualPoints() {
    ManualPoints.clear();
}

void TObjSynchro::ResetResults(int FromIndex) {
    // A negative index, or one past the end, clears no point, yet the last angles are still reset.
    if (ActivePoints && FromIndex >= 0)
        for (size_t i = static_cast<size_t>(FromIndex); i < ActivePoints->size(); ++i)
            (*ActivePoints)[i]->ClearOutcome();
    LastCmdAngle = kNoAngle;
    LastCloseAngle = kNoAngle;
}

namespace {

/// The larger of the relative tolerance (of `base`) and the absolute one; the relative value
/// when they are equal.
double Effective(double rel, double base, double abs) {
    const double relative = rel * base / 100;
    return relative >= abs ? relative : abs;
}

}  // namespace

void TObjSynchro::GetTolerances(double& TolU, double& TolF, double& TolAngle) const {
    // The window need not be symmetric, so the limit further from zero sets the span. With -2 and
    // 5 V the span is 5, and 3 % of it gives 0.15 V, which beats the absolute 0.06 V.
    const double spanU = std::fabs(dUmin) >= dUmax ? std::fabs(dUmin) : dUmax;
    const double spanF = std::fabs(dfmin) >= dfmax ? std::fabs(dfmin) : dfmax;
    TolU = Effective(UTolRel, spanU, UTolAbs);
    TolF = Effective(FTolRel, spanF, FTolAbs);
    TolAngle = Effective(AngleTolRel, CloseAngle, AngleTolAbs);
}

void TObjSynchro::UpdateSlipAngle(double Time) {
    // The present F2Run counts for the whole interval since the last call: 49.5 Hz against 50 Hz
    // over 0.1 s adds 360 * -0.5 * 0.1 = -18 degrees. Moving base and time forward afterwards
    // keeps that interval from being counted twice.
    SlipAngle = NormalizeAngle360(SlipAngleBase + 360 * (F2Run - F1) * (Time - SlipAngleTime));
    SlipAngleBase = SlipAngle;
    SlipAngleTime = Time;
}

namespace {

/// Puts one system on its primary output and, when it names another one, its second output,
/// shifted by 120 degrees as the phase sequence puts it.
void PutSystem(TOutputPhasors& p, int32_t primary, int32_t second, int32_t sequence, double u,
               double phi, double f) {
    // Without a valid primary output the second one is not placed either.
    if (primary < 0 || primary > 2) return;
    p.Magnitude[primary] = u;
    p.Angle[primary] = phi;
    p.Frequency[primary] = f;
    // The second output counts from 1 because 0 means none; one that names the primary again is
    // ignored.
    const int k = second - 1;
    if (second == 0 || k == primary || k < 0 || k > 2) return;
    // The sign reverses the rotation: with primary 0 and second output 2 (k = 1), sequence 0 gives
    // phi - 120 and sequence 1 gives phi + 120.
    const double s = sequence == 1 ? -1 : 1;
    p.Magnitude[k] = u;
    p.Frequency[k] = f;
    // Ua -> Ub -> Uc -> Ua: the output after the primary lags it, the one before leads it.
    p.Angle[k] = k == (primary + 1) % 3 ? phi - s * 120 : phi + s * 120;
}

}  // namespace

TOutputPhasors TObjSynchro::VoltageOutputPhasors(bool Live) const {
    TOutputPhasors p;
    p.Magnitude.fill(0);
    p.Angle.fill(0);
    p.Frequency.fill(50);
    PutSystem(p, UOutSys1, UOutSys1Second, PhaseSequence1, U1, Phi1, F1);
    PutSystem(p, UOutSys2, UOutSys2Second, PhaseSequence2, U2Run, Phi2Run, F2Run);
    // Three angles are enough, as PutSystem writes no others and the rest are still 0 from the
    // fill.
    if (Live)
        for (int k = 0; k < 3; ++k) p.Angle[k] = 0;
    return p;
}

void TObjSynchro::PackVoltageOutput(const TOutputScaling& scaling, Bytes& Data, bool Live) const {
    // A live change carries no phase steps: the test set keeps the running phases.
    PackVectorOutput(scaling, true, Live ? 1 : 0, VoltageOutputPhasors(Live), {}, Data);
}

void TObjSynchro::PackVoltageOutput(Bytes& Data, bool Live) const {
    PackVoltageOutput(CurrentOutputScaling(), Data, Live);
}

void TObjSynchro::SendVoltageOutput(bool Live) const {
    // The caller is not told that nothing was sent.
    if (!DataModuleCom || DataModuleCom->PortUnusable) return;
    Bytes data;
    PackVoltageOutput(data, Live);
    if (!data.empty()) DataModuleCom->SendACOutput(data, Live);
}
