// The steps of a power-relay run: the values of the outputs per test kind and their way to the
// test set.

#include <algorithm>

#include "testsys/modules/relays/DataPowerRele.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetPacking.h"

namespace {

// Kinds in which the voltage is ramped at each point while the current is held. ptkKReturn also
// moves the voltage but is left out, because its direction depends on the phase and CalcStep
// treats it separately.
bool ChangesVoltage(int32_t kind) {
    return kind == ptkSUforFi || kind == ptkUforI || kind == ptkManualUforI ||
           kind == ptkManualUforFi;
}

bool ChangesCurrent(int32_t kind) {
    return kind == ptkSIforFi || kind == ptkManualIforFi;
}

/// A rate or step too small to end a ramp or sweep (a damaged file) still ends it.
double Rate(double r) {
    // The comparison also turns negative values and NaN into 0.01, so a rate of 0 still moves the
    // output by 0.01 per second.
    return r >= 0.01 ? r : 0.01;
}

}  // namespace

// Changes the members only; SendOutputs carries them to the test set. Mode 1 sets the starting
// values of a test or point, 2 takes the ramped output off, 5 advances by `dt` seconds, 6 jumps to
// a high value. Other modes change nothing.
void TDataPowerRele::CalcStep(bool restart, int32_t mode, double dt) {
    // Saved before the switch, since mode 1 may overwrite IAngle.
    if (restart) PrevAngle = IAngle;
    const int32_t kind = TestKind;
    switch (mode) {
        case 1: {
            double working = IAngle;
            const bool haveWorking = WorkingAngle(working);
            // Without a working angle the present one is used, whatever WorkingAngle left in the
            // variable.
            if (!haveWorking) working = IAngle;
            switch (kind) {
                case ptkMoveU:
                    UOut = MoveUMax, IOut = 0, IAngle = 0, ViewValue = UOut;
                    break;
                case ptkMoveI:
                    UOut = 0, IOut = MoveIMax, IAngle = 0, ViewValue = IOut;
                    break;
                case ptkZona:
                    UOut = UNom, IOut = IUst;
                    // Direction 2 sweeps down from 360, any other value up from 0. The accumulator
                    // and both angles are reset too, so nothing carries over from an earlier
                    // sweep.
                    IAngle = ParamZona.Direction == 2 ? 360 : 0;
                    ViewValue = IAngle;
                    ParamZona.Accumulator = 0;
                    ParamZona.Angle1 = ParamZona.Angle2 = -1;
                    break;
                case ptkKReturn:
                    // Phase 2 changes only the voltage; the current and angle set in the first
                    // phase stay on.
                    if (KReturnPhase == 2) {
                        UOut = KReturnUmax;
                    } else {
                        UOut = KReturnUmin, IOut = IUst, IAngle = working, ViewValue = UOut;
                    }
                    break;
                case ptkTimeTrip:
                case ptkTimeReturn:
                    UOut = TimeU, IOut = TimeI, IAngle = working, ViewValue = UOut * IOut;
                    break;
                case ptkDownS2:
                    UOut = DownS2U, IOut = DownS2I;
                    // The current is turned to the reverse side, 45 becoming 225. With no working
                    // angle it stays where it is.
                    IAngle = haveWorking ? working + 180 : IAngle;
                    ViewValue = UOut * IOut;
                    break;
                case ptkSUforFi:
                    UOut = 0;
                    // The fixed current and first angle are set for point 0 only. Later points
                    // keep the IAngle they already have, and only the voltage starts again from 0.
                    // The other curves and the manual sweeps work the same way.
                    if (SUforFiPoint == 0) IOut = IFixSforFi, IAngle = SUforFiStart;
                    ViewValue = IAngle;
                    break;
                case ptkSIforFi:
                    IOut = 0;
                    if (SIforFiPoint == 0) UOut = UFixSforFi, IAngle = SIforFiStart;
                    ViewValue = IAngle;
                    break;
                case ptkUforI:
                    UOut = 0;
                    if (UforIPoint == 0) IOut = UforIImin, IAngle = working;
                    ViewValue = IOut;
                    break;
                case ptkManualUforI:
                    UOut = 0;
                    if (MTPoint == 0) IOut = MTMin, IAngle = MTValue;
                    ViewValue = IOut;
                    break;
                case ptkManualUforFi:
                    UOut = 0;
                    if (MTPoint == 0) IOut = MTValue, IAngle = MTMin;
                    ViewValue = IAngle;
                    break;
                case ptkManualIforFi:
                    IOut = 0;
                    if (MTPoint == 0) UOut = MTValue, IAngle = MTMin;
                    ViewValue = IAngle;
                    break;
                default:
                    break;
            }
            UAngle = 0;
            break;
        }
        case 2:
            // A curve loses only its ramped output, so the fixed one and the swept value in
            // ViewValue survive until the next point. Other tests switch everything off.
            if (ChangesVoltage(kind)) {
                UOut = 0;
            } else if (ChangesCurrent(kind)) {
                IOut = 0;
            } else {
                UOut = IOut = ViewValue = 0;
            }
            break;
        case 5:
            if (!(dt > 0)) break;  // a tick in the same instant moves nothing
            if (kind == ptkZona) {
                TParamZona& z = ParamZona;
                const double step = Rate(dFi);
                // The angle moves in whole steps, one per TPause. With a 2 ° step, a 0.5 s pause
                // and ticks of 0.125 s, each tick adds 0.5, and the fourth moves the angle by 2 °.
                // Any excess is dropped with the reset.
                z.Accumulator += dt * step / (z.TPause >= 0.001 ? z.TPause : 0.001);
                if (z.Accumulator >= step) {
                    IAngle += z.Direction == 2 ? -step : step;
                    ViewValue = IAngle;
                    z.Accumulator = 0;
                }
            } else if (kind == ptkKReturn) {
                if (KReturnPhase == 2)
                    UOut = std::max(UOut - dt * Rate(dUdt), 0.0);
                else
                    UOut = std::min(UOut + dt * Rate(dUdt), MaxVoltage());
                ViewValue = UOut;
            } else if (ChangesVoltage(kind)) {
                // ViewValue is left alone here: during a curve it shows the swept quantity, not
                // the ramped one.
                UOut = std::min(UOut + dt * Rate(dUdt), MaxVoltage());
            } else if (ChangesCurrent(kind)) {
                IOut = std::min(IOut + dt * Rate(dIdt), MaxCurrent());
            }
            break;
        case 6:
            if (kind == ptkKReturn) {
                UOut = KReturnUmax;
                ViewValue = UOut;
            } else if (ChangesVoltage(kind)) {
                // 20 % above nominal unless the device's limit is lower: 100 V gives 120 V.
                UOut = std::min(1.2 * UNom, MaxVoltage());
            } else if (ChangesCurrent(kind)) {
                IOut = std::min(1.2 * IUst, MaxCurrent());
            }
            break;
        default:
            break;
    }
}

// Spreads the single voltage and current over six channels, voltages in 0 to 2 and currents in 3
// to 5. A connection type outside the handled values assigns nothing to its channels.
TPowerOutputs TDataPowerRele::DistributeOutputs(bool /*live*/) const {
    TPowerOutputs o;
    o.Frequency.fill(Freq);
    if (TypConectU >= 0 && TypConectU <= 2) {
        o.Magnitude[static_cast<size_t>(TypConectU)] = UOut;
    } else if (TypConectU >= 3 && TypConectU <= 5) {
        // A line voltage: half on each phase of the pair, the second in antiphase, so that the
        // relay sees UOut between them. The test set keeps the antiphase through live changes
        // because the phase steps are taken against the angles it runs at.
        const size_t first = static_cast<size_t>(TypConectU - 3), second = (first + 1) % 3;
        o.Magnitude[first] = o.Magnitude[second] = UOut / 2;
        o.Angle[second] = 180;
    }
    if (TypConectI >= 0 && TypConectI <= 2) {
        const size_t k = 3 + static_cast<size_t>(TypConectI);
        o.Magnitude[k] = IOut;
        o.Angle[k] = IAngle;
    } else if (TypConectI == 3) {
        // All three outputs carry a third in phase, so their sum is IOut: 6 A is sent as 2 A each.
        for (size_t k = 3; k < 6; ++k) {
            o.Magnitude[k] = IOut / 3;
            o.Angle[k] = IAngle;
        }
    }
    return o;
}

void TDataPowerRele::PackOutputs(Bytes& data, bool live) {
    const TPowerOutputs o = DistributeOutputs(live);
    TOutputPhasors p;
    p.Magnitude = o.Magnitude;
    p.Angle = o.Angle;
    p.Frequency = o.Frequency;
    std::array<double*, 6> running{};
    // Pointers to the member's own angles are passed, not copies, so anything the packing writes
    // there is seen by the next call.
    for (size_t k = 0; k < 6; ++k) running[k] = &RunningAngles[k];
    PackVectorOutput(CurrentOutputScaling(), false, live ? 1 : 0, p, running, data);
}

void TDataPowerRele::SendOutputs(bool live) {
    // Checked before packing, so RunningAngles is not touched for a message that could not be
    // sent.
    if (!DataModuleCom || DataModuleCom->PortUnusable) return;
    Bytes data;
    PackOutputs(data, live);
    if (!data.empty()) DataModuleCom->SendACOutput(data, live);
}
