#pragma once
// The test object of the directional power-relay module: the relay's identity and wiring to
// the test set, its nominal values, the run parameters, which of the automatic tests run and
// with what, the manual test, the display colours, the run state and the results. Stored in a
// .pwr file: the common header, the test-set configuration block, four strings and a fixed
// block of 400 bytes.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/ObjectFileKind.h"
#include "platform/ByteStream.h"
#include "platform/Color.h"
#include "testsys/modules/relays/DataSimpleRele.h"  // TParamRele
#include "testsys/modules/relays/PowerReleResults.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/report/ReportPage.h"

class Canvas;

/// Test kinds of the power-relay run.
enum TPowerTestKind : int32_t {
    ptkNone = -1,
    ptkMoveU = 0,       // creep by voltage
    ptkMoveI = 1,       // creep by current
    ptkZona = 2,        // zone of action
    ptkKReturn = 3,     // sensitivity
    ptkTimeTrip = 4,    // operate time
    ptkTimeReturn = 5,  // return time
    ptkDownS2 = 6,      // reset of reverse power
    ptkSUforFi = 7,     // S = I·U(Phi): fixed current, operate voltage by angle
    ptkSIforFi = 8,     // S = U·I(Phi): fixed voltage, operate current by angle
    ptkUforI = 9,       // U = f(I)
    ptkPowerI = 10,     // power of the current circuits (no steps)
    ptkPowerU = 11,     // power of the voltage circuits (no steps)
    ptkManualUforI = 20,
    ptkManualUforFi = 21,
    ptkManualIforFi = 22,
};

inline constexpr int kPowerTestFlagCount = 12;
/// The automatic kinds that have steps (0..9); kinds 10 and 11 have a flag only.
inline constexpr int kPowerTestKindsWithSteps = 10;

/// Indexes of the eight colours: the screen set, then the protocol set.
enum : int {
    pcZoneLines = 0,     // lines of minimum torque
    pcMaxTorque = 1,     // line of maximum torque
    pcVoltage = 2,       // voltage vector
    pcCurve = 3,         // characteristic curve
    kPowerColorSet = 4,  // offset of the protocol set
};
using TPowerColors = std::array<TColor, 8>;

/// The zone search: its two saved parameters and its run state.
struct TParamZona {
    double TPause = 0.05;    // s, dwell time per angle step
    double TolVibro = 5;     // degrees, contact bounce tolerance
    int32_t Direction = 1;   // 1 rising from 0 degrees, 2 falling from 360
    double Accumulator = 0;  // degrees of the next step gathered so far
    double Angle1 = -1;      // first boundary, degrees; -1 none
    int32_t State1 = 0;      // contact state there: 1 operated, 0 returned
    double Angle2 = -1;      // second boundary
    int32_t State2 = 0;
    double LastEventAngle = 0;  // angle of the last contact event
    bool EventPending = false;  // further events ignored until the angle moves past TolVibro
    std::vector<std::string> Messages;  // lines of the graph panel
};

/// Output values of the six test-set outputs: magnitude (V, A), angle (degrees), frequency (Hz).
struct TPowerOutputs {
    std::array<double, 6> Magnitude{};
    std::array<double, 6> Angle{};
    std::array<double, 6> Frequency{};
};

class TDataPowerRele : public TGeneral {
public:
    TDataPowerRele();
    ~TDataPowerRele() override;
    TDataPowerRele(const TDataPowerRele&) = delete;
    TDataPowerRele& operator=(const TDataPowerRele&) = delete;

    static const TDataFileHeader& Header();  // "PWR" "V2.2" "Data of power rele"
    static constexpr size_t kFixedBlockSize = 400;

    std::unique_ptr<TConfigGeneral> Config;

    // ---- identity and connection ----
    TParamRele ParamRele;
    int32_t TypConectU = 0;  // 0 "U A-N", 1 "U B-N", 2 "U C-N", 3 "U A-B", 4 "U B-C", 5 "U C-A"
    int32_t TypConectI = 0;  // 0 "I A-N", 1 "I B-N", 2 "I C-N", 3 "I ABC-N"
    int32_t NumContact = 0;  // binary input 0..7 of the relay contact

    // ---- nominal values ----
    double UNom = 100;     // V, line voltage of the relay
    double INom = 1;       // A
    double IUst = 1;       // A, current of the zone and sensitivity tests
    double Freq = 50;      // Hz, frequency of all outputs
    double FiMaxNom = 70;  // degrees, rated max-torque angle
    double dFiMax = 5;     // degrees, its tolerance
    double KReturnNom = 0.9;
    double SI = 10;         // VA, current winding
    double SU = 35;         // VA, voltage winding
    double SRele = 0;       // VA, operate power; 0: not given
    double TTripNom = 0;    // s; 0 no nominal
    double TReturnNom = 0;  // s; 0 no nominal

    // ---- pre-fault regime (kept and stored; no test uses it) ----
    double UPreFault = 100;      // V
    double IPreFault = 1;        // A
    double AngleIPreFault = 30;  // degrees
    double TimePreFault = 0;     // s

    // ---- run parameters ----
    double dUdt = 10;       // V/s
    double dIdt = 1;        // A/s
    double dFi = 1;         // degrees, step of every angle sweep
    bool AutoFiMax = true;  // the working angle comes from the zone-of-action result
    double FiMax = 0;       // degrees, working max-torque angle when AutoFiMax is off
    double TMax = 5;        // s, limit of the creep, time and reset tests
    double TPause = 2;      // s, pause after an operation and between points
    /// The seven bytes after the automatic-angle byte: zeros in a new object, else what the
    /// file held, so that a file read and written again is unchanged.
    std::array<uint8_t, 7> Padding{};

    std::array<bool, kPowerTestFlagCount> TestFlags{};

    // ---- parameters of the tests ----
    double MoveUMax = 120;  // V
    double MoveIMax = 5;    // A
    TParamZona ParamZona;
    double KReturnUmin = 0;             // V
    double KReturnUmax = 120;           // V
    int32_t KReturnPhase = 0;           // run state: 1 rising to operation, 2 falling to return
    double TimeU = 100, TimeI = 5;      // V, A
    double DownS2U = 100, DownS2I = 5;  // V, A
    double IFixSforFi = 1;              // A, S = I·U(Phi)
    double SUforFiStart = 0, SUforFiEnd = 0;  // run state, degrees
    int32_t SUforFiPoint = 0;                 // run state: 0 first point, -1 last
    double UFixSforFi = 100;                  // V, S = U·I(Phi)
    double SIforFiStart = 0, SIforFiEnd = 0;
    int32_t SIforFiPoint = 0;
    double UforIImin = 0, UforIImax = 5, UforIdI = 0.1;  // A
    int32_t UforIPoint = 0;

    // ---- display and manual test ----
    int32_t GraphKind = 0;  // 0 zone, 1 zone angles, 2 S = I·U, 3 S = U·I, 4 U = f(I), 5 manual
    int32_t MTKind = 0;     // 0 U = f(I), 1 S = I·U(Phi), 2 S = U·I(Phi)
    double MTMin = 0, MTMax = 0, MTDelta = 0.01, MTValue = 0;
    int32_t MTPoint = 0;

    TPowerColors Colors{};

    // ---- run state ----
    int32_t TestCount = 0;
    int32_t TestIndex = -1;
    int32_t TestKind = ptkNone;
    double ViewValue = 0;  // the quantity the progress bar shows
    double UOut = 0;       // V
    double UAngle = 0;     // degrees; always 0
    double PrevAngle = 0;  // degrees, current angle before the last angle step
    double IOut = 0;       // A
    double IAngle = 0;     // degrees; the voltage is the reference at 0
    bool ManualRun = false;
    /// The angles the test set runs its six outputs at, as far as this object told it: the
    /// reference of the phase steps of a live output change. Zero when no output runs.
    std::array<double, 6> RunningAngles{};

    std::vector<std::unique_ptr<TRes>> Results;

    // ---- operations ----
    void SetDefaults();
    void ClearResults();
    double MaxVoltage() const;
    double MaxCurrent() const;
    /// The kind of the (TestIndex)-th set flag over flags 0..11; -1 when none.
    void SelectTestKind();
    /// The number of set flags of the kinds that have steps.
    int32_t CountRunnableTests() const;
    static std::string GetTestKindName(int32_t kind);
    int FindResult(int32_t kind) const;
    /// The first result of a kind, or null.
    TRes* FirstResult(int32_t kind) const;
    TResZona* ZoneResult() const;
    int32_t GetManualKind() const;
    void GetZoneRange(double& start, double& end) const;
    /// The max-torque angle the tests work at: the zone result's (automatic angle; false when
    /// there is none) or FiMax.
    bool WorkingAngle(double& angle) const;

    // ---- file ----
    /// Writes the object under FileName; a failure shows the write message and leaves an older
    /// file intact.
    virtual bool SaveToFile();
    void WriteBody(ByteWriter& f) const;
    /// Reads the body written by WriteBody; `version` is the file's parsed header version.
    void ReadBody(ByteReader& f, TFileVersion version);
    /// Reads FileName. False (and no file name) for a missing, foreign or unreadable file, or
    /// one of a version not read (said in a message).
    bool LoadFromFile();
    /// The same over the bytes of a file already read.
    bool LoadFromData(const Bytes& data);
    /// The power-relay files this reader accepts: V2.1 and V2.2.
    static TObjectFileKind FileKind();
    /// Why a file chosen for Open cannot be this object's (the message), empty when it can: the
    /// whole file is read into an object of its own, so that a file of another kind or version
    /// and a damaged one (the reason said) are refused before anything open changes.
    static std::string OpenRefusal(const std::string& path);

    // ---- run steps (DataPowerReleStep.cpp) ----
    /// Values of the outputs for the running test kind. Modes: 1 initial values, 2 switch-off,
    /// 5 ramp step over `dt` seconds, 6 values after an operation.
    void CalcStep(bool restart, int32_t mode, double dt = 0);
    /// The present values distributed onto the six outputs.
    TPowerOutputs DistributeOutputs(bool live) const;
    /// Distributes and packs the outputs as an AC output block; the running angles follow.
    void PackOutputs(Bytes& data, bool live);
    /// Packs and sends the outputs to the test set (nothing while its port is unusable).
    void SendOutputs(bool live);
    /// Appends a new result of the class of a kind; null for kinds without a result.
    TRes* AddResult(int32_t kind);

    // ---- pictures (DataPowerReleDraw.cpp) ----
    /// The zone-of-action diagram on a W x H area; `report` selects the protocol colours on
    /// white, else the screen colours of the graph configuration.
    void DrawZone(Canvas& c, int w, int h, bool report) const;
    /// The plot of the first result of `kind` (7, 8, 9, 20, 21, 22).
    void DrawCharacteristic(Canvas& c, int w, int h, bool report, int32_t kind) const;
    /// The message lines of the zone search (screen colours).
    void DrawZoneMessages(Canvas& c, int w, int h) const;

    // ---- protocol (DataPowerReleReport.cpp) ----
    /// Builds the protocol page of the object and its results and appends it to `list`.
    void AddReport(TReportComment comment, TReportPages& list) const;
};

/// Texts of the file errors.
inline constexpr const char* kPowerReleWriteError = "Ошибка записи данных реле мощности";
inline constexpr const char* kPowerReleReadError = "Ошибка чтения данных реле мощности";
/// The file dialogs' filter.
inline constexpr const char* kPowerReleFilter = "Реле потужності (*.pwr)|*.pwr";
