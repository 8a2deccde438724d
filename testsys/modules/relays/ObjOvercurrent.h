#pragma once
// The test object of the overcurrent-protection test: the test-set configuration, the fault and
// pre-fault regimes sent to the test set, the tolerances, the directional settings, the fault
// type, the test points with their results, the library of composite time-current
// characteristics (CompositeCharacteristic.h) with the characteristic assigned to each of the
// four groups of fault types, and the display colours of the module.
//
// The object is stored in a .ovc file (OvercurrentFile.cpp), imports RIO settings files
// (OvercurrentRio.cpp) and builds its protocol pages (OvercurrentReport.cpp). The overcurrent
// window edits and runs it.
//
// The MRZS module derives its test object from this class and calls SetDefaults, ClearResults,
// WriteBody and ReadBody directly (its own file holds this object's body first); those keep the
// contracts documented here. SetDefaults, WriteBody and ReadBody are virtual so that a derived
// object extends them, calling the base first; SaveToFile and LoadFromFile are virtual so that
// the window, which opens and saves through them, works on a derived object's own file.
//
// Quantities: currents in A (test points always in amperes), voltages in V, angles in degrees,
// times in s. Binary inputs are numbered 0..7 here and shown as 1..8.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/ObjectFileKind.h"
#include "platform/ByteStream.h"
#include "platform/Color.h"
#include "testsys/modules/relays/CompositeCharacteristic.h"
#include "testsys/modules/relays/PointResult.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/config/RioImport.h"
#include "testsys/shell/report/ReportPage.h"

class TGraphPreview;

/// The verdicts of a test point.
inline constexpr TPointResult ocNotTested = ptNotTested;
inline constexpr TPointResult ocPass = ptPass;
inline constexpr TPointResult ocFail = ptFail;
inline constexpr TPointResult ocUndetermined = ptUndetermined;

/// One test point. Only Current is stored in the file; the three characteristic times are
/// recomputed whenever the point grid is filled.
struct TPointITRange {
    double Current = 0;  // [A], whatever the display units
    double TimeNom = 0;  // [s] nominal operate time at Current; -1 no operation
    double TimeMin = 0;  // [s] lower band; -1 no operation
    double TimeMax = 0;  // [s] upper band; -1 no operation
    /// [s] measured operate time from the fault's start; 0 (or below) nothing measured, unless
    /// OperatedBeforeFault: then the protection operated that long before the fault.
    double TimeMeasured = 0;
    TPointResult Result = ocNotTested;
    /// The protection operated during the pre-fault regime, before the fault was applied (a
    /// result of the run; not stored).
    bool OperatedBeforeFault = false;
};

/// Whether a point's measured time is shown: an operation, or one before the fault.
inline bool MeasuredTimeShown(const TPointITRange& p) {
    return p.TimeMeasured > 0 || p.OperatedBeforeFault;
}

/// Texts of the file errors (followed by " <file>!").
inline constexpr const char* kOvercurrentReadErrorText = "Ошибка чтения данных токовой защиты";
inline constexpr const char* kOvercurrentWriteErrorText = "Ошибка записи данных токовой защиты";
/// The question before a save would write over another existing file.
inline constexpr const char* kOvercurrentOverwriteText =
    "Файл с таким именем уже существует. Переписать?";

/// Items of the colour block (TColorsOC): colours are Windows values 0x00BBGGRR.
enum : int {
    occCurve = 0,           // characteristic curve, screen
    occBand = 2,            // tolerance band curves, screen
    occPoints = 4,          // test points (their nominal times, untested points), screen
    occShowPointTimes = 5,  // Boolean: show the points' nominal times on the characteristic
    occTestCurrent = 6,     // test-current marker
    occSelectedPoint = 7,   // selected-point marker
    occPass = 8,            // results, screen
    occFail = 9,
    occUndetermined = 10,
    occColumnFlags = 11,  // items 11-12: eight Booleans, visibility of grid column kinds 0..7
    occReportCurve = 13,  // the report set
    occReportBand = 14,
    occReportPoints = 15,
    occReportPass = 16,
    occReportFail = 17,
    occReportUndetermined = 18,
    kColorsOCItems = 19,
};

/// The colour and display block of the module: 19 four-byte items, 76 bytes stored raw (the
/// bytes that no item uses are kept as read).
struct TColorsOC {
    static constexpr size_t kSize = 76;
    std::array<uint8_t, kSize> Raw{};

    /// The defaults of a new object.
    static TColorsOC Defaults();

    /// Item 0..18 as a colour (four bytes little-endian).
    TColor Item(int item) const;
    void SetItem(int item, TColor color);
    /// Item 5.
    bool ShowPointTimes() const { return Raw[4 * occShowPointTimes] != 0; }
    void SetShowPointTimes(bool on) { Raw[4 * occShowPointTimes] = on ? 1 : 0; }
    /// Visibility of grid column kind 0..7 (items 11-12).
    bool ColumnVisible(int kind) const;
    void SetColumnVisible(int kind, bool visible);
    /// The colour of a result mark on the screen or in the report.
    TColor ResultColor(TPointResult result, bool forReport) const;

    friend bool operator==(const TColorsOC&, const TColorsOC&) = default;
};

/// The currents of an array of test points: start, start + step, start + 2 x step, ... while not
/// above the end, the end itself when it lies on that grid to within a millionth of the step;
/// the first always. False, with nothing, unless
/// 0 <= start <= end and step > 0, or when the array would hold more than kMaxPointArray points.
bool OvercurrentPointArray(double start, double end, double step, std::vector<double>& currents);
inline constexpr size_t kMaxPointArray = 100000;

/// Groups of fault types, each with its own characteristic.
enum : int32_t { ocGroupLN = 0, ocGroupLL = 1, ocGroupI2 = 2, ocGroupI0 = 3 };

/// Number of fault types (codes 0..8).
inline constexpr int kOcFaultTypeCount = 9;
/// The names of the fault types, by code.
extern const std::array<const char*, kOcFaultTypeCount> kOcFaultTypeNames;
/// The group whose characteristic a fault type is judged against; -1 for no type.
int32_t FaultTypeGroup(int32_t faultType);

class TObjOvercurrent : public TGeneral {
public:
    /// Creates the configuration and both regimes (their ranges from the configuration) and
    /// sets the defaults.
    TObjOvercurrent();
    ~TObjOvercurrent() override;
    TObjOvercurrent(const TObjOvercurrent&) = delete;
    TObjOvercurrent& operator=(const TObjOvercurrent&) = delete;

    /// "OVC", "V1.11", "Data of current protect".
    static const TDataFileHeader& Header() { return OvercurrentFileHeader(); }
    /// The .ovc files read: V1.9 to V1.11.
    static TObjectFileKind FileKind();
    /// Why a file chosen for Open cannot be this object's (the message), empty when it can, the
    /// whole file read into an object of its own: an .ovc file of another kind or version, or
    /// damaged (the reason said); a .rio file without a DEVICE or OVERCURRENT block or whose
    /// import fails; any other name.
    static std::string OpenRefusal(const std::string& path);

    TConfigGeneral Config;
    TVectDiagramGeneral FaultRegime{&Config};     // the six vectors during the fault
    TVectDiagramGeneral PreFaultRegime{&Config};  // the six vectors before it

    TToleranceIT Tolerance;
    bool Directional = false;  // the voltages are applied in the fault regime
    int32_t CTDirection = 0;   // CT star point: 0 towards the line, 1 towards the bus
    int32_t VTDirection = 1;   // VT: 0 on the line, 1 on the bus
    int32_t FaultType = 0;     // 0..8, kOcFaultTypeNames
    double PhaseVoltage = 57.735026918962575;  // [V] of the fault regime
    double CurrentAngle = -30;                 // [deg] of the fault current
    std::vector<TPointITRange> Points;
    double MaxTime = 200;    // [s] longest wait for a trip at one point
    double PauseTime = 0.5;  // [s] between two points
    int32_t ScaleType =
        0;              // both previews: 0 log-log, 1 log-lin, 2 lin-log, 3 lin-lin (current first)
    int32_t Units = 0;  // current units of the previews: 0 relative, 1 amperes
    int32_t ContactNumber = 0;  // binary input 0..7 whose closing is the trip; not stored
    THITLibrary Library;
    double TestCurrent = 0;        // [A] of the point under test
    double PreFaultCurrent = 1.0;  // [A]
    double PreFaultAngle = -30;    // [deg]
    double PreFaultTime = 0;       // [s]; 0: no pre-fault regime
    TColorsOC Colors = TColorsOC::Defaults();
    int32_t ShownGroup = 0;  // group shown on the characteristics page; not stored

    // References into Library (not owned); none is nullptr.
    THITRef ShownHIT;   // the characteristic of ShownGroup
    THITRef ActiveHIT;  // the one the test evaluates against (by FaultType)
    THITRef HitLN;      // single-phase faults
    THITRef HitLL;      // phase-to-phase and three-phase faults
    THITRef HitI2;      // negative-sequence faults
    THITRef HitI0;      // zero-sequence faults

    // Run state (not stored).
    bool Tripped = false;
    int32_t CurrentPoint = 0;  // index in Points of the point under test
    bool HasResults = false;   // a result was stored since the last ClearResults

    // ---- settings ----

    /// Every stored default (tolerances, directions, fault type, voltage, angle, times, scale,
    /// units, test current, pre-fault values, colours) and new empty point and library lists,
    /// which drops every characteristic reference. Config, the regimes, ContactNumber,
    /// ShownGroup and the run state stay.
    virtual void SetDefaults();
    /// HasResults := false; the measured time and the verdict of every point from `fromIndex`
    /// on go back to 0 (and the operation before the fault).
    void ClearResults(int fromIndex);
    void ClearPoints() { Points.clear(); }
    /// Frees every characteristic of the library; the references to them become none.
    void ClearLibrary();

    // ---- regimes ----

    /// The six vectors of FaultRegime from the fault type, TestCurrent, CurrentAngle,
    /// PhaseVoltage and Directional: voltages first, then the current values, then the current
    /// angles. A code above 8 leaves the regime as it is.
    void BuildFaultRegime();
    /// The six vectors of PreFaultRegime: a symmetrical load current of PreFaultCurrent at
    /// PreFaultAngle (Ia, then -120 and +120 degrees) and, for a directional protection, the
    /// nominal phase voltages of the configuration at 0, -120, +120; no voltage otherwise.
    void BuildPreFaultRegime();

    // ---- characteristics ----

    /// ActiveHIT := the assignment of the fault type's group; unchanged for other codes.
    void SelectActiveCharacteristic();
    /// ShownHIT := the assignment of ShownGroup; unchanged for other groups.
    void SelectShownCharacteristic();
    /// The assignment of group 0..3 (HitLN, HitLL, HitI2, HitI0); nullptr for other groups.
    THITRef* GroupAssignment(int32_t group);
    /// Position of the characteristic in the library; -1 for none or one not there.
    int IndexOfCharacteristic(const TDataComplexHIT* hit) const;
    /// Each of the six references (the four assignments, ShownHIT, ActiveHIT) whose
    /// characteristic is no longer in the library becomes none, also when a characteristic
    /// made since stands at its address; true when an assignment did. Called after the
    /// library was edited.
    bool DropMissingAssignments();

    /// The name of the fault type; other codes leave `name` as it is.
    void GetFaultTypeName(std::string& name) const;

    // ---- points ----

    /// Stable sort by ascending current (a current that is no number goes last).
    void SortPoints();
    /// Index of the first point whose current is within 1e-6 A of `value`, else -1.
    int FindPoint(double value) const;
    /// Nominal, lower and upper operate times of the active characteristic at the point's
    /// current (absolute units, MaxTime as time limit); all -1 without a characteristic.
    void CalcPointTimes(TPointITRange& point) const;
    /// The verdict of the point's measured time against its band; an operation before the
    /// fault fails.
    void EvaluatePoint(TPointITRange& point) const;
    /// Whether the test set can feed the point's current (not above the configuration's
    /// maximum). Points beyond it are kept in the list and skipped by a run.
    bool PointInRange(const TPointITRange& point) const;

    // ---- units ----

    /// [A] the nominal current of the configuration's AC current range.
    double NominalCurrent() const { return Config.RangeAC.IRange.Default; }
    /// [A] the maximum current of the configuration.
    double MaxCurrent() const { return Config.RangeAC.IRange.Max; }
    /// [V] the maximum phase voltage of the configuration.
    double MaxPhaseVoltage() const { return Config.RangeAC.URange.Max; }
    /// [A] one relative unit: the nominal current times the first active stage's setting of
    /// ActiveHIT (times 1.0 without one).
    double RelativeUnit() const;
    /// A current in amperes in the display units (Units), and back.
    double ToDisplayCurrent(double amperes) const;
    double FromDisplayCurrent(double value) const;

    // ---- files (OvercurrentFile.cpp, OvercurrentRio.cpp) ----

    /// The body after the header: the configuration block, the 88-byte tolerance record, the
    /// settings, the point currents, the library and the group assignments. Errors of the
    /// writer reach the caller.
    virtual void WriteBody(ByteWriter& f) const;
    /// Reads what WriteBody wrote, appending the points and characteristics to the lists the
    /// object has. `version` 1.9 reads the old 40-byte tolerance record; `mode` goes to the
    /// configuration reader ((2, 0) the current layout, (1, 0) the older one). An assignment
    /// index outside the library gives none. Throws ReadError.
    virtual void ReadBody(ByteReader& f, TFileVersion version, TFileVersion mode);
    /// The .ovc file's bytes.
    Bytes FileBytes() const;
    /// Writes FileName with its extension changed to ".ovc" (kept in FileName). When the object
    /// came from a ".rio" file and the .ovc file exists, it asks before writing over it; a No
    /// keeps the old name and writes nothing. A failure shows its message and leaves an older
    /// file as it was. The result tells whether the file was written.
    virtual bool SaveToFile();
    /// Loads FileName (.ovc, or a .rio import; values the import limited are told). False,
    /// with FileName emptied, for a missing file or another extension (the object as it was,
    /// no message), a file that is no .ovc of a version read (the object as it was, a message
    /// saying what is wrong), or a read error (its message, defaults).
    virtual bool LoadFromFile();
    /// LoadFromFile on the file's bytes already read (FileName still names the file).
    bool LoadFromData(const Bytes& data);
    /// Reads a RIO text (code page 1251) into this object: the DEVICE block into the
    /// configuration, the OVERCURRENT block into the tolerances and directions and its GROUP
    /// blocks as new library characteristics with their assignments; then the one limiting step
    /// of imports (LimitImportedConfig: what it refused and limited is returned). A DEVICE number
    /// that does not convert throws RioConvertError (what was read before stays).
    TRioLimits ImportRio(std::string_view text);

    // ---- protocol (OvercurrentReport.cpp) ----

    /// The configuration page: device, nominal values, tolerances, pre-fault regime.
    void AddConfigReport(TReportComment comments, TReportPages& reports) const;
    /// The results page: fault type, stages of the active characteristic, the picture of the
    /// preview (drawn with its present colours when given) and one line per test point.
    void AddTestReport(TReportComment comments, TGraphPreview* preview,
                       TReportPages& reports) const;

protected:
    /// Takes every stored field, the lists and the assignments of `read` (a freshly read
    /// object); the references of this object follow the characteristics they named.
    void TakeStoredFrom(TObjOvercurrent& read);
    /// WriteBody with the fault voltage and the test current given: a derived object whose
    /// window sets them anew at every opening stores those values instead of its own.
    void WriteBodyWith(ByteWriter& f, double phaseVoltage, double testCurrent) const;

private:
    void ReadToleranceRecord(ByteReader& f, TFileVersion version);
    void SanitizeCodes();
};
