#include "testsys/shell/service/CalibrationOutput.h"

#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetPacking.h"

void TCalibrationOutput::Send(TDataModuleCom& link, int kind, bool live, const TCalibration& c) {
    TOutputScaling scaling = CurrentOutputScaling();  // the range table's factors
    scaling.K = {c.KUa, c.KUb, c.KUc, c.KIa, c.KIb, c.KIc};
    scaling.KFi = {c.KFiUa, c.KFiUb, c.KFiUc, c.KFiIa, c.KFiIb, c.KFiIc};
    scaling.KF = c.KF;
    scaling.KD = {c.KDUa, c.KDUb, c.KDUc, c.KDIa, c.KDIb, c.KDIc};
    scaling.TurnCurrents = false;  // the test set's own outputs, whatever a test object's CTs
    if (kind == ckAC) {
        TOutputPhasors phasors;
        phasors.Magnitude = {c.MUa, c.MUb, c.MUc, c.MIa, c.MIb, c.MIc};
        // The angle corrections go into the angles themselves, so that a live change of a
        // correction turns its phase as a change of the angle would.
        phasors.Angle = {c.FiUa + scaling.KFi[0], c.FiUb + scaling.KFi[1], c.FiUc + scaling.KFi[2],
                         c.FiIa + scaling.KFi[3], c.FiIb + scaling.KFi[4], c.FiIc + scaling.KFi[5]};
        scaling.KFi.fill(0);
        phasors.Frequency.fill(c.F);
        std::array<double*, 6> running;
        for (size_t i = 0; i < 6; ++i) running[i] = &RunningAngles[i];
        Bytes data;
        PackVectorOutput(scaling, false, live ? 1 : 0, phasors, running, data);
        if (!data.empty()) link.SendACOutput(data, live);
        return;
    }
    Bytes data;
    int pos = 0;
    PackSample(scaling, data, pos, -c.DUa, -c.DUb, -c.DUc, -c.DIa, -c.DIb, -c.DIc);
    if (!data.empty()) link.SendDCOutput(data, live);
}
