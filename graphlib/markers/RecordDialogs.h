#pragma once
// The dialogs a record display opens while the user works on it, as a service: the windows
// install their dialogs (graphlib/markers/ui/RecordDialogsQt.h), tests a script. Until one is
// installed a quiet service answers every dialog with "not confirmed" and shows nothing.
//
// Each Execute... edits the values passed by reference only when confirmed and returns the
// modal result: 1 (OK) or 2 for the marker dialogs, 6 (Да) or 7 for the analysis intervals.

#include <cstdint>
#include <string>
#include <vector>

#include "graphlib/core/Arrays.h"
#include "graphlib/drawing/RectTexts.h"

/// The values of the interval dialog of the symmetrical-components and power analyses.
struct TSymmetricalTimeArgs {
    std::string Caption;
    std::string Text;             // the line above the names; empty for the powers
    std::string Names[6];         // Ua, Ub, Uc, Ia, Ib, Ic
    bool ShowTolerance = true;    // the current tolerance is asked
    double TStart = 0, TEnd = 0;  // [s]
    double Frequency = 0;         // [Hz]
    double Tolerance = 0;         // [% of Imax]
};

/// The values of the frequency-over-time dialog.
struct TFrequencyTimeArgs {
    std::vector<std::string> Signals;  // the analog curves, windows in order
    double TStart = 0, TEnd = 0;       // [s]
    double TMin = 0.005;               // [s]
    int32_t SignalIndex = 0;
    bool Spline = false;
    int32_t SplineStep = 5;
};

class IRecordDialogs {
public:
    virtual ~IRecordDialogs() = default;

    /// Opens the instantaneous-value read-out at a screen position for `count` curves named
    /// and coloured by `legend`; timeFactor is the abscissa's unit factor (1 s, 1000 ms).
    virtual void ShowValueForm(int left, int top, int count, const MasTexts& legend,
                               double timeFactor) = 0;
    /// One value per curve and the time [s].
    virtual void UpdateValueForm(const MasReal& values, double time) = 0;
    virtual void CloseValueForm() = 0;

    /// The time [s] of a marker; 1 when confirmed.
    virtual int ExecuteMarkerTimeDialog(const std::string& markerName, double& time) = 0;
    /// The name and the label side (0 right, 1 left) of a marker; 1 when confirmed.
    virtual int ExecuteMarkerNameDialog(std::string& name, int32_t& align) = 0;
    /// 6 to continue (the values written back), 7 not.
    virtual int ExecuteSymmetricalTimeDialog(TSymmetricalTimeArgs& args) = 0;
    /// 6 to continue (the values written back), 7 not.
    virtual int ExecuteFrequencyTimeDialog(TFrequencyTimeArgs& args) = 0;
};

/// The service installed now (the quiet one when none is).
IRecordDialogs& RecordDialogs();
/// Installs a service (not owned); nullptr restores the quiet one.
void SetRecordDialogs(IRecordDialogs* dialogs);
/// True while no service is installed.
bool RecordDialogsQuiet();
