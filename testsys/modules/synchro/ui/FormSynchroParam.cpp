// The synchronizer window's settings page and the numeric edits of both pages: filling the
// controls from the object, validating what is typed and the reactions of each field.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "testsys/modules/synchro/ui/FormSynchro.h"
#include "testsys/modules/synchro/ui/SynchroscopeBox.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Moves values between the synchronizer object and the edits and combos of both pages. ShowObject
// fills the controls, edParamExit takes an edit into its field when it is left, and ComboChanged
// does the same for a list choice; both handlers return while filling_ is set, so filling does not
// feed back into the object. A changed value then sets off only the work it needs: clearing
// results, rebuilding the plane's graphs, or recomputing the rates and angles of a trajectory.
// System 2 is stored as absolute values, and its difference edits are derived from system 1.
constexpr double kHuge = 1.7e308;

void Put(QLineEdit* e, double v, int digits) {
    e->setText(QString::fromStdString(FormatFixed(v, digits)));
}

}  // namespace

void TFormSynchro::ShowObject() {
    if (!Object) return;
    const TObjSynchro& o = *Object;
    filling_ = true;
    Put(edFNom, o.Config.FreqNom, 2);
    Put(edUnom, o.Config.RangeAC.URange.Default, 2);
    Put(edddU, o.Config.RangeAC.URange.Step, 2);
    Put(edddPhi, o.Config.RangeAC.UAngleRange.Step, 2);
    Put(edddf, o.Config.FreqDeviation, 3);
    Put(eddUmin, o.dUmin, 2);
    Put(eddUmax, o.dUmax, 2);
    Put(edUTolR, o.UTolRel, 2);
    Put(edUTolA, o.UTolAbs, 2);
    Put(eddFmin, o.dfmin, 3);
    Put(eddFmax, o.dfmax, 3);
    Put(edFTolR, o.FTolRel, 2);
    Put(edFTolA, o.FTolAbs, 3);
    Put(edDelta, o.CloseAngle, 2);
    Put(edDeltaTolR, o.AngleTolRel, 2);
    Put(edDeltaTolA, o.AngleTolAbs, 2);
    Put(edFLimitIn, o.DeadZoneInner, 3);
    Put(edFLimitOut, o.DeadZoneOuter, 3);
    Put(edTimeCBClose, o.CBCloseTime, 3);
    Put(edShiftPhi, o.PhaseShift, 2);
    const std::pair<QComboBox*, int32_t> combos[] = {{cbUSys1, o.UOutSys1},
                                                     {cbUSys2, o.UOutSys2},
                                                     {cbUSys1_2, o.UOutSys1Second},
                                                     {cbUSys2_2, o.UOutSys2Second},
                                                     {cbUUp, o.InUUp},
                                                     {cbUDown, o.InUDown},
                                                     {cbFUp, o.InFUp},
                                                     {cbFDown, o.InFDown},
                                                     {cbCBClose, o.InCBClose},
                                                     {cbStart, o.OutStart},
                                                     {cbRelease, o.OutRelease},
                                                     {cbStarting, o.OutputSignal},
                                                     {cbPhiSequence1, o.PhaseSequence1},
                                                     {cbPhiSys1, o.PhaseSystem1},
                                                     {cbPhiSequence2, o.PhaseSequence2},
                                                     {cbPhiSys2, o.PhaseSystem2}};
    // The stored code is the item index itself, so reordering a combo's items changes what
    // existing codes mean. A code past the end of the list selects nothing instead of a wrong
    // item.
    for (const auto& [combo, code] : combos)
        combo->setCurrentIndex(code < combo->count() ? code : -1);
    cbTypModel->setCurrentIndex(o.Mode);
    filling_ = false;
    // The mode combo was set with its signal muted, so the layout is applied by hand. It comes
    // before RefreshPoints because it also picks the active point list of the mode.
    ApplyMode();
    Put(edUSys1, o.U1, 2);
    Put(edPhiSys1, o.Phi1, 2);
    Put(edfSys1, o.F1, 2);
    ShowSystem2();
    Put(eddUdt, o.dUdt, 4);
    Put(eddfdt, o.dfdt, 4);
    Put(edTPause, o.PauseTime, 1);
    RefreshPoints();
    RepaintPlane();
}

void TFormSynchro::WindowGraphics() {
    BuildWindowGraphs();
    RepaintPlane();
}

void TFormSynchro::ResetAll(bool graphics) {
    // Results go first, so that the graphs and the point grid are rebuilt from the cleared state,
    // and the repaint comes last to show both.
    Object->ResetResults(0);
    if (graphics) BuildWindowGraphs();
    RefreshPoints();
    RepaintPlane();
}

void TFormSynchro::TrajectoryCoupling(bool angle, bool forward) {
    TObjSynchro& o = *Object;
    // A changed voltage or frequency moves the trajectory on the plane: the rates are matched with
    // the voltage rate leading, the end angle follows from the begin angle, and the graphs are
    // rebuilt. A changed angle only recomputes the angle at the other end, as the df-dU plane has
    // no angle axis.
    if (!angle) {
        MatchTrajectoryRates(true, o.dUdt, o.dfdt);
        CalcTrajectoryAngle(true, o.Phi2Begin, o.Phi2End);
        WindowGraphics();
    } else {
        CalcTrajectoryAngle(forward, o.Phi2Begin, o.Phi2End);
    }
}

void TFormSynchro::edParamExit(QLineEdit* e) {
    if (!Object || closed_ || filling_) return;
    TObjSynchro& o = *Object;
    TConfigGeneral& c = o.Config;
    const TDeviceRangeTable& r = DeviceRangeTable;
    const double Umax = r.UMaxAC, fmin = r.FreqMin, fmax = r.FreqMax;
    // Validates into a field; true when the stored value changed.
    const auto take = [&](double& field, int digits, double min, double max) {
        const double old = field;
        // The validator takes the maximum before the minimum, the reverse of this lambda's own
        // parameters. The old value goes in as well, and comparing with it lets callers skip the
        // reset when an edit is left unchanged, so test results survive a mere visit to the field.
        field = ValidateFloatEditRange(e, digits, "", max, min, old);
        return field != old;
    };
    // Handles a pair of edits that show one stored value, absolute and as a difference from system
    // 1. Only the absolute value is kept. With base 100, typing 5 into the difference edit stores
    // 105 and writes 105.00 to the other edit; typing 103 into the absolute edit stores 103 and
    // writes 3.00. min and max apply to the number as typed, so the caller shifts them for a
    // difference.
    const auto twin = [&](double& field, double base, bool difference, int digits, double min,
                          double max, QLineEdit* other) {
        double shown = difference ? field - base : field;
        const double old = field;
        shown = ValidateFloatEditRange(e, digits, "", max, min, shown);
        field = difference ? shown + base : shown;
        Put(other, difference ? field : field - base, digits);
        return field != old;
    };

    // ---- settings page ----
    if (e == edFNom) {
        if (take(c.FreqNom, 2, fmin, fmax)) WindowGraphics();
    } else if (e == edUnom) {
        if (take(c.RangeAC.URange.Default, 2, 0, Umax)) WindowGraphics();
    } else if (e == edddU) {
        // The step is only stored: neither results nor graphs are refreshed for it.
        take(c.RangeAC.URange.Step, 2, 0.01, Umax);
    } else if (e == edddPhi) {
        take(c.RangeAC.UAngleRange.Step, 2, 0.01, 360);
    } else if (e == edddf) {
        take(c.FreqDeviation, 3, 0.001, fmax);
    } else if (e == eddUmin) {
        if (take(o.dUmin, 2, -Umax, 0)) ResetAll(true);
    } else if (e == eddUmax) {
        if (take(o.dUmax, 2, 0, Umax)) ResetAll(true);
    } else if (e == edUTolR) {
        if (take(o.UTolRel, 2, 0, 100)) ResetAll(true);
    } else if (e == edUTolA) {
        if (take(o.UTolAbs, 2, 0, Umax)) ResetAll(true);
    } else if (e == eddFmin || e == eddFmax) {
        const bool min = e == eddFmin;
        // The conditional picks the field and its range together: the lower limit stays at or
        // below 0 and the upper at or above 0, so zero difference is always inside the typed
        // window.
        if (min ? take(o.dfmin, 3, -fmax, 0) : take(o.dfmax, 3, 0, fmax)) {
            // The dead zone stays inside the window's limit.
            const double limit = min ? std::fabs(o.dfmin) : o.dfmax;
            // Outer is cut before inner, because inner is compared with the new outer. With outer
            // 0.3 and inner 0.2, typing 0.1 for dfmax brings both down to 0.1; typing 0.25 cuts
            // only outer.
            if (limit < o.DeadZoneOuter) {
                o.DeadZoneOuter = limit;
                Put(edFLimitOut, o.DeadZoneOuter, 3);
            }
            if (o.DeadZoneInner > o.DeadZoneOuter) {
                o.DeadZoneInner = o.DeadZoneOuter;
                Put(edFLimitIn, o.DeadZoneInner, 3);
            }
            ResetAll(true);
        }
    } else if (e == edFTolR) {
        if (take(o.FTolRel, 2, 0, 100)) ResetAll(true);
    } else if (e == edFTolA) {
        if (take(o.FTolAbs, 3, 0, fmax)) ResetAll(true);
    } else if (e == edDelta) {
        // The closing angle affects the results but not the window's shape on the plane, so
        // ResetAll skips the graphs. The angle tolerances and the closing time below are treated
        // alike.
        if (take(o.CloseAngle, 2, 0, 360)) ResetAll(false);
    } else if (e == edDeltaTolR) {
        if (take(o.AngleTolRel, 2, 0, 100)) ResetAll(false);
    } else if (e == edDeltaTolA) {
        if (take(o.AngleTolAbs, 2, 0, 360)) ResetAll(false);
    } else if (e == edFLimitIn) {
        // Each dead zone edit is bounded by the other one, which keeps 0 <= inner <= outer; outer
        // is also held to dfmax. The graphs are rebuilt even if the value did not change.
        take(o.DeadZoneInner, 3, 0, o.DeadZoneOuter);
        WindowGraphics();
    } else if (e == edFLimitOut) {
        take(o.DeadZoneOuter, 3, o.DeadZoneInner, o.dfmax);
        WindowGraphics();
    } else if (e == edTimeCBClose) {
        if (take(o.CBCloseTime, 3, 0, kHuge)) ResetAll(false);
    } else if (e == edShiftPhi) {
        take(o.PhaseShift, 2, -360, 360);

        // ---- system 1 ----
    } else if (e == edUSys1) {
        if (take(o.U1, 2, 0, Umax)) {
            // System 2 keeps its absolute voltage when system 1 changes, so the difference is what
            // moves: with U2Begin 100, changing U1 from 100 to 90 turns 0.00 into 10.00.
            Put(eddUSys2, o.U2Begin - o.U1, 2);
            ShowSystem2();
            Object->ResetResults(0);
            RefreshPoints();
            WindowGraphics();
        }
    } else if (e == edPhiSys1) {
        if (take(o.Phi1, 2, -360, 360)) {
            ShowSystem2();
            Object->ResetResults(0);
            RefreshPoints();
            // The angle of system 1 does not shift the graphs, so a repaint is enough here, while
            // U1 and F1 need a rebuild.
            RepaintPlane();
        }
    } else if (e == edfSys1) {
        if (take(o.F1, 2, fmin, fmax)) {
            ShowSystem2();
            Object->ResetResults(0);
            RefreshPoints();
            WindowGraphics();
        }

        // ---- system 2, one point ----
    } else if (e == edUSys2 || e == eddUSys2) {
        const bool d = e == eddUSys2;
        // The difference range is the absolute one moved down by U1, so the stored voltage stays
        // within 0 to Umax. With Umax 120 and U1 100 a difference may run from -100 to 20. The
        // frequency pairs shift their limits by F1 in the same way.
        if (twin(o.U2Begin, o.U1, d, 2, d ? -o.U1 : 0, d ? Umax - o.U1 : Umax,
                 d ? edUSys2 : eddUSys2))
            WindowGraphics();
    } else if (e == edPhiSys2 || e == eddPhiSys2) {
        const bool d = e == eddPhiSys2;
        // The result is ignored because an angle changes nothing drawn on the plane; only the twin
        // edit is updated.
        twin(o.Phi2Begin, o.Phi1, d, 2, -360, 360, d ? edPhiSys2 : eddPhiSys2);
    } else if (e == edfSys2 || e == eddfSys2) {
        const bool d = e == eddfSys2;
        if (twin(o.F2Begin, o.F1, d, 3, d ? fmin - o.F1 : fmin, d ? fmax - o.F1 : fmax,
                 d ? edfSys2 : eddfSys2))
            WindowGraphics();

        // ---- system 2, a trajectory ----
    } else if (e == edUSys2_1 || e == eddUSys2_1 || e == edUSys2_2 || e == eddUSys2_2) {
        const bool end = e == edUSys2_2 || e == eddUSys2_2;
        const bool d = e == eddUSys2_1 || e == eddUSys2_2;
        // The counterpart at the same end of the trajectory: an absolute edit updates its
        // difference edit and the other way round.
        QLineEdit* other = end ? (d ? edUSys2_2 : eddUSys2_2) : (d ? edUSys2_1 : eddUSys2_1);
        // Both branches are fields of the same type, so the conditional yields a reference and
        // twin writes straight into the chosen end.
        if (twin(end ? o.U2End : o.U2Begin, o.U1, d, 2, d ? -o.U1 : 0, d ? Umax - o.U1 : Umax,
                 other))
            TrajectoryCoupling(false, true);
    } else if (e == edPhiSys2_1 || e == eddPhiSys2_1 || e == edPhiSys2_2 || e == eddPhiSys2_2) {
        const bool end = e == edPhiSys2_2 || e == eddPhiSys2_2;
        const bool d = e == eddPhiSys2_1 || e == eddPhiSys2_2;
        QLineEdit* other =
            end ? (d ? edPhiSys2_2 : eddPhiSys2_2) : (d ? edPhiSys2_1 : eddPhiSys2_1);
        // An edited begin turns the end, an edited end the begin.
        if (twin(end ? o.Phi2End : o.Phi2Begin, o.Phi1, d, 2, -360, 360, other))
            TrajectoryCoupling(true, !end);
    } else if (e == edfSys2_1 || e == eddfSys2_1 || e == edfSys2_2 || e == eddfSys2_2) {
        const bool end = e == edfSys2_2 || e == eddfSys2_2;
        const bool d = e == eddfSys2_1 || e == eddfSys2_2;
        QLineEdit* other = end ? (d ? edfSys2_2 : eddfSys2_2) : (d ? edfSys2_1 : eddfSys2_1);
        if (twin(end ? o.F2End : o.F2Begin, o.F1, d, 3, d ? fmin - o.F1 : fmin,
                 d ? fmax - o.F1 : fmax, other))
            TrajectoryCoupling(false, true);

        // ---- rates, run lengths ----
    } else if (e == eddUdt || e == eddfdt) {
        const bool u = e == eddUdt;
        // take must stay on the left of &&, because it validates and stores the rate in all modes;
        // only the coupling is limited to trajectories. The edited rate leads: u tells
        // MatchTrajectoryRates which of the two was typed.
        if (take(u ? o.dUdt : o.dfdt, 4, 0, kHuge) && o.Mode == smTrajectory) {
            MatchTrajectoryRates(u, o.dUdt, o.dfdt);
            CalcTrajectoryAngle(true, o.Phi2Begin, o.Phi2End);
        }
    } else if (e == edMaxTime) {
        // One edit serves two meanings. In window mode it holds a whole number of slip periods, 1
        // to 10; in trajectory mode typed text is not taken; otherwise it is the run time, 10 to
        // 5000.
        if (o.Mode == smWindow)
            o.SlipPeriods = ValidateIntEditRange(e, 1, 10, o.SlipPeriods, "");
        else if (o.Mode != smTrajectory)
            take(o.MaxTime, 1, 10, 5000);
    } else if (e == edTPause) {
        take(o.PauseTime, 1, 0, 100);
    }
}

void TFormSynchro::ComboChanged(QComboBox* cb) {
    if (!Object || closed_ || filling_) return;
    TObjSynchro& o = *Object;
    const int index = cb->currentIndex();
    // A refused choice puts the stored value back.
    const auto choose = [&](int32_t& field, bool refused) {
        // This also ends the recursion: putting the stored value back below can signal a change
        // again, and that second call finds the index equal to the field.
        if (index == field) return;
        if (refused || index < 0) {
            cb->setCurrentIndex(field);
            return;
        }
        field = index;
    };
    if (cb == cbUSys1) {
        choose(o.UOutSys1, index == o.UOutSys2);
    } else if (cb == cbUSys2) {
        choose(o.UOutSys2, index == o.UOutSys1);
    } else if (cb == cbUSys1_2) {
        // The lists of second outputs are shifted by one against the first ones, with entry 0 free
        // to be picked in both. If UOutSys2 is 1, entry 2 is refused here, and so is a nonzero
        // entry already shown in the other system's second list.
        choose(o.UOutSys1Second,
               index == o.UOutSys2 + 1 || (index != 0 && index == cbUSys2_2->currentIndex()));
    } else if (cb == cbUSys2_2) {
        choose(o.UOutSys2Second,
               index == o.UOutSys1 + 1 || (index != 0 && index == cbUSys1_2->currentIndex()));
    } else if (cb == cbUUp || cb == cbUDown || cb == cbFUp || cb == cbFDown || cb == cbCBClose) {
        // The two arrays are parallel and must keep the same order. The search below has no end
        // check, so a combo added to the condition above must be added to both arrays too.
        int32_t* fields[5] = {&o.InUUp, &o.InUDown, &o.InFUp, &o.InFDown, &o.InCBClose};
        QComboBox* combos[5] = {cbUUp, cbUDown, cbFUp, cbFDown, cbCBClose};
        int k = 0;
        while (combos[k] != cb) ++k;
        bool used = false;
        // An input may serve one function only. With InUUp at 3, choosing 3 for InFDown is refused
        // and the combo goes back to its stored entry. Entry 0 gets no exception, unlike in the
        // second output lists.
        for (int j = 0; j < 5; ++j)
            if (j != k && *fields[j] == index) used = true;
        choose(*fields[k], used);
    } else if (cb == cbStart) {
        // Start and release may not share an output, so each choice is checked against the other's
        // stored value.
        choose(o.OutStart, index == o.OutRelease);
    } else if (cb == cbRelease) {
        choose(o.OutRelease, index == o.OutStart);
    } else if (cb == cbStarting) {
        choose(o.OutputSignal, false);
    } else if (cb == cbPhiSequence1) {
        choose(o.PhaseSequence1, false);
    } else if (cb == cbPhiSys1) {
        choose(o.PhaseSystem1, false);
    } else if (cb == cbPhiSequence2) {
        choose(o.PhaseSequence2, false);
    } else if (cb == cbPhiSys2) {
        choose(o.PhaseSystem2, false);
    }
}
