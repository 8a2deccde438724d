// The synchronizer window's test page: the test mode and its layout, system 2's values and
// differences, the manual steps, the coupled trajectory, and system 2 set with the mouse.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/synchro/SynchroTrajectory.h"
#include "testsys/modules/synchro/ui/FormSynchro.h"
#include "testsys/modules/synchro/ui/SynchroscopeBox.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

void Put(QLineEdit* e, double v, int digits) {
    e->setText(QString::fromStdString(FormatFixed(v, digits)));
}

// The span is a copy of the current values: after system 2 moves, a new one has to be taken. The
// order is U begin, U end, F begin, F end.
TTrajectorySpan SpanOf(const TObjSynchro& o) {
    return {o.U2Begin, o.U2End, o.F2Begin, o.F2End};
}

}  // namespace

// Sets up the page for Object->Mode and has to run before anything that reads ActivePoints for the
// new mode. It redraws neither the grid nor the plane; cbTypModelChange does that afterwards.
void TFormSynchro::ApplyMode() {
    TObjSynchro& o = *Object;
    btModel->setEnabled(o.Mode == smNonlinearModel);
    if (o.Mode == smWindow) {
        lbMaxTime->setText("К-во циклов:");
        // One edit serves two quantities: the number of slip periods in window mode and the time
        // limit in the others. Trajectory mode uses neither here, so the edit is cleared and
        // disabled below.
        edMaxTime->setText(QString::number(o.SlipPeriods));
        lbUTMax->setVisible(false);
    } else {
        lbMaxTime->setText("T max:");
        lbUTMax->setVisible(true);
        if (o.Mode != smTrajectory) Put(edMaxTime, o.MaxTime, 1);
    }
    const bool trajectory = o.Mode == smTrajectory;
    gbSys2_2->setVisible(trajectory);
    gbSys2_1->setVisible(!trajectory);
    // The two kinds of point live in separate lists, and switching the mode only moves this
    // pointer. The points of the other list are kept and come back with their mode.
    o.ActivePoints = trajectory ? &o.ManualPoints : &o.Points;
    if (WindowPreview) WindowPreview->TestPointKind = trajectory ? 14 : 6;
    if (trajectory) edMaxTime->clear();
    edMaxTime->setEnabled(!trajectory);
}

// The order matters: ApplyMode picks the list and the visible groups, BuildGridHeader then makes
// the mode's columns, and RefreshPoints fills them. Choosing the present mode again returns at
// once, so results are not reset for nothing.
void TFormSynchro::cbTypModelChange(int index) {
    if (!Object || closed_ || index == Object->Mode || index < 0) return;
    Object->Mode = index;
    ApplyMode();
    // The flag marks the cell change as made by the code and not by the user.
    filling_ = true;
    if (sgParam->rowCount() > 0) sgParam->setCurrentCell(0, 0);
    filling_ = false;
    ShowSystem2();
    BuildGridHeader();
    Object->ResetResults(0);
    RefreshPoints();
    RepaintPlane();
}

void TFormSynchro::ShowSystem2() {
    if (!Object) return;
    if (Object->Mode == smTrajectory)
        ShowTrajectorySystem2();
    else
        ShowSimpleSystem2();
}

void TFormSynchro::ShowSimpleSystem2() {
    const TObjSynchro& o = *Object;
    Put(edUSys2, o.U2Begin, 2);
    Put(edPhiSys2, o.Phi2Begin, 2);
    Put(edfSys2, o.F2Begin, 3);
    Put(eddUSys2, o.U2Begin - o.U1, 2);
    Put(eddPhiSys2, o.Phi2Begin - o.Phi1, 2);
    Put(eddfSys2, o.F2Begin - o.F1, 3);
}

void TFormSynchro::ShowTrajectorySystem2() {
    const TObjSynchro& o = *Object;
    Put(edUSys2_1, o.U2Begin, 2);
    Put(edPhiSys2_1, o.Phi2Begin, 2);
    Put(edfSys2_1, o.F2Begin, 3);
    Put(eddUSys2_1, o.U2Begin - o.U1, 2);
    Put(eddPhiSys2_1, o.Phi2Begin - o.Phi1, 2);
    Put(eddfSys2_1, o.F2Begin - o.F1, 3);
    Put(edUSys2_2, o.U2End, 2);
    Put(edPhiSys2_2, o.Phi2End, 2);
    Put(edfSys2_2, o.F2End, 3);
    Put(eddUSys2_2, o.U2End - o.U1, 2);
    Put(eddPhiSys2_2, o.Phi2End - o.Phi1, 2);
    Put(eddfSys2_2, o.F2End - o.F1, 3);
}

// Writes no angles, unlike ShowSystem2. The rates shown come from dUdtRun and dfdtRun, so the set
// rates dUdt and dfdt stay untouched.
void TFormSynchro::ShowRunSystem2() {
    const TObjSynchro& o = *Object;
    if (o.Mode == smTrajectory) {
        Put(edUSys2_1, o.U2Begin, 2);
        Put(edfSys2_1, o.F2Begin, 3);
        Put(eddUSys2_1, o.U2Begin - o.U1, 2);
        Put(eddfSys2_1, o.F2Begin - o.F1, 3);
        Put(edUSys2_2, o.U2End, 2);
        Put(edfSys2_2, o.F2End, 3);
        Put(eddUSys2_2, o.U2End - o.U1, 2);
        Put(eddfSys2_2, o.F2End - o.F1, 3);
        Put(eddUdt, o.dUdtRun, 4);
        Put(eddfdt, o.dfdtRun, 4);
    } else {
        Put(edUSys2, o.U2Begin, 2);
        Put(edfSys2, o.F2Begin, 3);
        Put(eddUSys2, o.U2Begin - o.U1, 2);
        Put(eddfSys2, o.F2Begin - o.F1, 3);
    }
}

void TFormSynchro::BuildWindowGraphs() {
    if (Plane) Plane->BuildWindowGraphs();
}

// The free function of the same name does the calculation; without the :: the name would resolve
// to this member. The results go into the caller's variables, and the mouse handlers pass Object's
// own fields, so the call updates the stored rates too.
void TFormSynchro::MatchTrajectoryRates(bool UChanged, double& dUdt, double& dfdt) {
    ::MatchTrajectoryRates(SpanOf(*Object), UChanged, dUdt, dfdt);
    Put(eddUdt, dUdt, 4);
    Put(eddfdt, dfdt, 4);
}

// Reads the rates from Object, not from parameters, so MatchTrajectoryRates has to store them
// first. Otherwise the angles would follow the rates of the previous span.
void TFormSynchro::CalcTrajectoryAngle(bool Forward, double& PhiBegin, double& PhiEnd) {
    const TObjSynchro& o = *Object;
    ::CalcTrajectoryAngle(SpanOf(o), o.dUdt, o.dfdt, Forward, PhiBegin, PhiEnd);
    Put(edPhiSys2_1, PhiBegin, 2);
    Put(eddPhiSys2_1, PhiBegin - o.Phi1, 2);
    Put(edPhiSys2_2, PhiEnd, 2);
    Put(eddPhiSys2_2, PhiEnd - o.Phi1, 2);
}

// Moves one of system 2's begin values by a step, working on its difference from system 1. The
// limit is tested before anything is stored, so a step that would pass it is refused whole and not
// cut down to the limit.
void TFormSynchro::SpinClick(QToolButton* b) {
    if (!Object || closed_) return;
    TObjSynchro& o = *Object;
    const TDeviceRangeTable& r = DeviceRangeTable;
    const bool up = b == sbdUUp || b == sbdPhiUp || b == sbdfUp;
    const double sign = up ? 1 : -1;
    if (b == sbdUUp || b == sbdUDown) {
        const double d = o.U2Begin - o.U1 + sign * o.Config.RangeAC.URange.Step;
        // Only the limit in the direction of the step is tested, so a value already outside can
        // still be stepped back. With U1 = 100, a step down is refused once d would fall below
        // -100, which is a voltage below zero.
        if (up ? d > r.UMaxAC - o.U1 : d < -o.U1) return;
        o.U2Begin = o.U1 + d;
        Put(eddUSys2, d, 2);
        Put(edUSys2, o.U2Begin, 2);
        WindowGraphics();
    } else if (b == sbdPhiUp || b == sbdPhiDown) {
        // The difference may run a full turn either way and is not wrapped: from 355, a step of 10
        // up is refused and does not become 5. The plane's axes are the frequency and voltage
        // differences, so this branch does not redraw it.
        const double d = o.Phi2Begin - o.Phi1 + sign * o.Config.RangeAC.UAngleRange.Step;
        if (up ? d > 360 : d < -360) return;
        o.Phi2Begin = o.Phi1 + d;
        Put(eddPhiSys2, d, 2);
        Put(edPhiSys2, o.Phi2Begin, 2);
    } else {
        const double d = o.F2Begin - o.F1 + sign * o.Config.FreqDeviation;
        if (up ? d > r.FreqMax - o.F1 : d < r.FreqMin - o.F1) return;
        o.F2Begin = o.F1 + d;
        Put(eddfSys2, d, 3);
        Put(edfSys2, o.F2Begin, 3);
        WindowGraphics();
    }
}

void TFormSynchro::btModelClick() {
    if (Object && ModelDialog) ModelDialog(Object->ModelParams);
}

// ---- system 2 with the mouse ------------------------------------------------------------------

void TFormSynchro::PlaneToSystem2(int x, int y, bool end) {
    TObjSynchro& o = *Object;
    const TDeviceRangeTable& r = DeviceRangeTable;
    // The plane's axes are differences from system 1: frequency along X and voltage along Y. The
    // two are checked separately, so a click beyond the voltage limit still sets the frequency and
    // leaves the old voltage.
    const double df = WindowPreview->PixelToValueX(x);
    const double dU = WindowPreview->PixelToValueY(y, pbWindow->ClientSize().cy);
    // Each quantity only within what the test set can output.
    if (r.FreqMin - o.F1 <= df && df <= r.FreqMax - o.F1) {
        if (end) {
            o.F2End = o.F1 + df;
        } else {
            o.F2Begin = o.F1 + df;
            // A press puts the end on the begin, so a trajectory starts with no length and grows
            // as the mouse is dragged.
            o.F2End = o.F2Begin;
        }
    }
    if (-o.U1 <= dU && dU <= r.UMaxAC - o.U1) {
        if (end) {
            o.U2End = o.U1 + dU;
        } else {
            o.U2Begin = o.U1 + dU;
            o.U2End = o.U2Begin;
        }
    }
}

// The preview gets the press first. System 2 moves only for the left button in point mode, and not
// while a run is in progress.
void TFormSynchro::WindowMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!WindowPreview || !Object) return;
    WindowPreview->MouseDown(button, shift, x, y);
    if (WindowPreview->MouseMode != pmmPoint || button != TMouseButton::Left) return;
    if (Run && !Run->RunIdle) return;
    // Returning here keeps the second press from moving system 2 or starting another drag.
    if (shift & ssDouble) {
        pbWindowDblClick();
        return;
    }
    TObjSynchro& o = *Object;
    PlaneToSystem2(x, y, false);
    if (o.Mode == smTrajectory) {
        ShowTrajectorySystem2();
        Dragging = true;
        // The rates come first because CalcTrajectoryAngle reads them from Object.
        MatchTrajectoryRates(true, o.dUdt, o.dfdt);
        CalcTrajectoryAngle(true, o.Phi2Begin, o.Phi2End);
    } else {
        ShowSimpleSystem2();
    }
    WindowGraphics();
}

// Moves only the end of the trajectory, and only between a press that began a drag and its
// release. The begin stays where WindowMouseDown put it, while the rates and angles are worked out
// again on each move.
void TFormSynchro::WindowMouseMove(TShiftState shift, int x, int y) {
    if (!WindowPreview || !Object) return;
    WindowPreview->MouseMove(shift, x, y);
    TObjSynchro& o = *Object;
    if (o.Mode != smTrajectory || !Dragging || (shift & ssDouble)) return;
    PlaneToSystem2(x, y, true);
    Put(edfSys2_2, o.F2End, 3);
    Put(eddfSys2_2, o.F2End - o.F1, 3);
    Put(edUSys2_2, o.U2End, 2);
    Put(eddUSys2_2, o.U2End - o.U1, 2);
    MatchTrajectoryRates(true, o.dUdt, o.dfdt);
    CalcTrajectoryAngle(true, o.Phi2Begin, o.Phi2End);
    WindowGraphics();
}

void TFormSynchro::WindowMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (!WindowPreview || !Object) return;
    WindowPreview->MouseUp(button, shift, x, y);
    if (button != TMouseButton::Left || Object->Mode != smTrajectory || !Dragging) return;
    // The release point is taken as one last move. Dragging must still be set for that, and the
    // double-click bit is masked out because WindowMouseMove returns on it.
    WindowMouseMove(shift & ~ssDouble, x, y);
    Dragging = false;
}
