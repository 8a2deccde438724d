#pragma once
// The test object of the automatic-synchronizer test.
//
// The device under test watches two three-phase voltages, system 1 (the running network) and
// system 2 (the machine to connect), drives the machine with raise/lower commands for voltage
// and frequency and gives the close command Q when voltage difference, frequency difference and
// phase angle lie inside its synchronization window. The test set generates both systems on its
// voltage outputs Ua, Ub, Uc; the five commands come back on binary inputs.
//
// The object holds the settings of the synchronizer, the wiring, the system values, the test
// mode with its two point lists, the turbine-generator model's parameters, the colours, and the
// run state of a test in progress. It is stored in a .syn file (SynchroFile.cpp), imports RIO
// files (SynchroRio.cpp), runs the generator model (GeneratorModel.cpp), draws the
// synchronoscope (Synchronoscope.cpp) and builds its protocol pages (SynchroReport.cpp).
//
// Quantities: voltages in V, angles in degrees, frequencies in Hz, times in s. Binary inputs and
// outputs are numbered 0..7 here and shown as 1..8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/ObjectFileKind.h"
#include "platform/ByteStream.h"
#include "platform/Canvas.h"
#include "testsys/modules/synchro/GeneratorModel.h"
#include "testsys/modules/synchro/PointControl.h"
#include "testsys/modules/synchro/SynchroCodes.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/config/RioImport.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/report/ReportPage.h"

class TGraphPreview;
class TDataGraph;

/// The .syn header: "SYN", "V2.3", "Data of Synchro".
const TDataFileHeader& SynchroFileHeader();

/// Texts of the file errors (followed by " <file>!").
inline constexpr const char* kSynchroReadErrorText = "Ошибка чтения данных синхронизации";
inline constexpr const char* kSynchroWriteErrorText = "Ошибка записи данных синхронизации";

/// The four display colours of the synchronoscope (from the test system's graph settings).
struct TSynchroscopeDisplay {
    TColor Background = clBlack;
    TColor Text = clWhite;
    TColor Grid = clGray;
    TColor Axes = clWhite;
};
/// The display colours of the test system's graph settings now.
TSynchroscopeDisplay CurrentSynchroscopeDisplay();

class TObjSynchro : public TGeneral {
public:
    /// A new object with its defaults and empty point lists.
    TObjSynchro();
    TObjSynchro(const TObjSynchro&) = delete;
    TObjSynchro& operator=(const TObjSynchro&) = delete;

    TConfigGeneral Config;

    // ---- settings of the synchronizer ----
    double CBCloseTime = 0.1;  // breaker closing time, s
    double PhaseShift = 0;     // phase shift between the systems; shown and reported only
    TSynchroOutputSignal OutputSignal = osPulse;
    int32_t PhaseSequence1 = 0;  // 0 "A-B-C", 1 "A-C-B"
    TSynchroPhaseSystem PhaseSystem1 = 3;
    int32_t PhaseSequence2 = 0;
    TSynchroPhaseSystem PhaseSystem2 = 3;
    double dUmin = -2, dUmax = 2;               // window of U2 - U1, V
    double UTolAbs = 0.06, UTolRel = 3;         // V, %
    double dfmin = -0.1, dfmax = 0.1;           // window of f2 - f1, Hz
    double FTolAbs = 0.003, FTolRel = 3;        // Hz, %
    double CloseAngle = 20;                     // full width of the permitted sector, centred on 0
    double AngleTolAbs = 0.6, AngleTolRel = 3;  // degrees, % of CloseAngle
    double DeadZoneInner = 0.04, DeadZoneOuter = 0.08;  // frequency dead zone, Hz

    // ---- wiring ----
    int32_t UOutSys1 = 0;  // 0 Ua, 1 Ub, 2 Uc
    int32_t UOutSys2 = 1;
    int32_t UOutSys1Second = 0;  // 0 none, 1 Ua, 2 Ub, 3 Uc
    int32_t UOutSys2Second = 0;
    int32_t InUUp = 0, InUDown = 1, InFUp = 2, InFDown = 3, InCBClose = 4;
    int32_t OutStart = 0, OutRelease = 1;

    // ---- system values ----
    double U1 = 100, Phi1 = 0, F1 = 50;
    /// Values a new point takes and the begin of a new trajectory; during a run U2Begin and
    /// F2Begin follow system 2 (the window puts them back when the run ends).
    double U2Begin = 110, Phi2Begin = 0, F2Begin = 49.5;
    double U2End = 110, Phi2End = 0, F2End = 49.5;

    TSynchroMode Mode = smWindow;
    double dUdt = 0.5;  // V/s
    double dfdt = 0.1;  // Hz/s

    // ---- points ----
    TPointList Points;        // window and model modes
    TPointList ManualPoints;  // trajectory mode (TPointControlManual)
    /// ManualPoints in smTrajectory, Points otherwise; set by the window. Not stored.
    TPointList* ActivePoints = &Points;

    TModelParams ModelParams;
    int32_t SlipPeriods = 3;  // run of a window-mode point, slip periods
    double MaxTime = 500;     // longest run of a model-mode point, s
    double PauseTime = 2;     // pause between points, s
    TSynchroColors SynchroColors = TSynchroColors::Defaults();

    // ---- run state (not stored) ----
    int32_t PointIndex = 0;
    bool CommandCaught = false;
    double U2Run = 0, Phi2Run = 0, F2Run = 0;
    double U2Prev = 0, F2Prev = 0;
    double U2Target = 0, F2Target = 0;
    double dUdtRun = 0, dfdtRun = 0;
    double SlipAngleBase = 0;
    double SlipAngle = 0;  // -360..360
    bool PointerLive = false;
    double LastCmdAngle = kNoAngle;
    double LastCloseAngle = kNoAngle;
    double SlipAngleTime = 0;  // run time of the last slip-angle update, s
    double TurbineTorque = 0, SpeedSetpoint = 0, VoltageSetpoint = 0;  // per unit
    /// The limit of the test set's output the last model tick held system 2 at: what the
    /// model asked for lay beyond it.
    TSynchroLimit LimitReached = TSynchroLimit::None;

    // ---- operations ----

    /// Every stored field to its default, both point lists emptied, the last angles to "none"
    /// and the nominal voltage of Config to 100 V. FileName stays.
    void SetDefaults();
    void ClearPoints();
    void ClearManualPoints();
    /// Clears the outcome of the active points from `FromIndex` on, then the last angles.
    void ResetResults(int FromIndex);

    /// The effective tolerances: each the larger of its absolute value and its relative value
    /// of the window's span (the larger limit; CloseAngle for the angle).
    void GetTolerances(double& TolU, double& TolF, double& TolAngle) const;
    /// Advances SlipAngle to run time `Time` (s since the point's output started).
    void UpdateSlipAngle(double Time);

    /// The six outputs as the test set is to run them: system 1 and system 2 (the later wins a
    /// shared output) with their second outputs, the currents off; with `Live` the voltage
    /// angles are 0 (a live change carries amplitudes and frequencies only).
    TOutputPhasors VoltageOutputPhasors(bool Live) const;
    /// The AC output block of both systems.
    void PackVoltageOutput(Bytes& Data, bool Live) const;
    void PackVoltageOutput(const TOutputScaling& scaling, Bytes& Data, bool Live) const;
    /// Packs and sends both systems to the test set through the link (nothing while its port is
    /// unusable).
    void SendVoltageOutput(bool Live) const;

    // ---- the generator model (GeneratorModel.cpp) ----

    /// The steady state of the present F2Run and U2Run. A zero governor or regulator gain
    /// leaves its setpoint as it is (it has no influence then).
    void InitGeneratorModel();
    /// One implicit step of dt seconds. dt not above 0 changes nothing. False, with nothing
    /// changed, when the step gives no finite frequency or voltage (a numeric error). The
    /// output stays within the test set's range; LimitReached names the limit it was held at.
    bool StepGeneratorModel(double dt);
    /// One tick of a model mode: the active commands move system 2 (linear model) or the
    /// model's setpoints (nonlinear model, followed by a model step), system 2 within the test
    /// set's range, LimitReached naming the limit it was held at. False when the model step
    /// failed: the run cannot go on.
    bool ApplyModelCommands(const TSynchroCommands& commands, double dt);
    /// The nominal values the model works in: Config's nominal frequency and voltage.
    double NominalFrequency() const;
    double NominalVoltage() const;

    // ---- files (SynchroFile.cpp, SynchroRio.cpp) ----

    /// The .syn files read: V2.2 and V2.3.
    static TObjectFileKind FileKind();
    /// Why a file chosen for Open cannot be this object's (the message), empty when it can, the
    /// whole file read into an object of its own: a .syn file of another kind or version, or
    /// damaged (the reason said); a .rio file without a DEVICE, SYNCHRO or CHARSYNC block or
    /// whose import fails; any other name.
    static std::string OpenRefusal(const std::string& path);
    /// Loads FileName (.syn or a .rio import; values the import limited are told). False, with
    /// FileName emptied, for a missing file or another extension (silently, defaults), a file
    /// that is no .syn of a version read (a message saying what is wrong, defaults) or an
    /// error (its message, defaults).
    bool LoadFromFile();
    /// LoadFromFile on the file's bytes already read (FileName still names the file).
    bool LoadFromData(const Bytes& data);
    /// Writes FileName with its extension changed to ".syn" (kept in FileName). A failure shows
    /// its message and leaves an older file as it was; the result tells.
    bool SaveToFile();
    /// The body after the header; `Version` 2 reads the current configuration layout, 1 the
    /// older one. Throws ReadError.
    void ReadBody(ByteReader& File, int Version);
    void WriteBody(ByteWriter& File) const;
    /// The .syn file's bytes.
    Bytes FileBytes() const;
    /// Reads an open RIO text (code page 1251), then the one limiting step of imports
    /// (LimitImportedConfig: what it refused and limited is returned). Throws RioConvertError for a
    /// DEVICE value that does not convert.
    TRioLimits ImportRio(std::string_view Text);

    // ---- drawing (Synchronoscope.cpp) ----

    /// The dial of width x height pixels with the closing sector and the pointers.
    void DrawSynchronoscope(Canvas& canvas, int width, int height,
                            const TSynchroscopeDisplay& display) const;

    // ---- protocol (SynchroReport.cpp) ----

    void AddConfigReport(TReportComment Comments, TReportPages& Reports) const;
    /// The test page of a window or model mode; the preview (when given) is drawn into it.
    void AddTestReport(TReportComment Comments, TGraphPreview* Preview, TReportPages& Reports,
                       TDataGraph* PointsSeries) const;
    /// The trajectory page.
    void AddManualReport(TReportComment Comments, TGraphPreview* Preview, TReportPages& Reports,
                         TDataGraph* PointsSeries) const;

private:
    void ReadSettingsBlock(ByteReader& f);
    void WriteSettingsBlock(ByteWriter& f) const;
};
