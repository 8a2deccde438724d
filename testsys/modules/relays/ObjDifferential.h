#pragma once
// The test object of the differential-relay test: everything the user sets up to test a relay
// with two arms (windings), kept in one .dif file (DifferentialFile.cpp): the test-set
// configuration, the two windings with their base currents, a library of bias characteristics
// and a library of harmonic-restraint characteristics (LibDiffHaracter.h), one list of test
// points per test kind, the relay's operate settings and tolerances, and the display colours.
// It turns a test point given in per-unit differential and bias current into the two arm
// currents in amperes and loads them into an AC vector diagram (bias test) or a two-component
// harmonic regime (harmonic-restraint test). RIO settings files fill it too
// (DifferentialRio.cpp); its protocol pages come from DifferentialReport.cpp.
//
// Quantities: Idiff and Ibias in per unit of each arm's base current IBase; arm currents I1 and
// I2 in A; times in s; angles in degrees; the harmonic share in % of the differential current.
// Binary inputs are numbered 0..7 here and shown as 1..8.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/ObjectFileKind.h"
#include "platform/ByteStream.h"
#include "platform/Color.h"
#include "testsys/modules/relays/DataSimpleRele.h"  // TParamRele
#include "testsys/modules/relays/LibDiffHaracter.h"
#include "testsys/modules/relays/PointResult.h"
#include "testsys/regimes/ListHarmonic.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/config/RioImport.h"
#include "testsys/shell/report/ReportPage.h"

class TGraphPreview;

/// Texts of the file errors (followed by " <file>!").
inline constexpr const char* kDiffReadErrorText = "Ошибка чтения данных дифференциального реле";
inline constexpr const char* kDiffWriteErrorText = "Ошибка записи данных дифференциального реле";
/// The question before a save of an imported object would write over another existing file.
inline constexpr const char* kDiffOverwriteText = "Файл с таким именем уже существует. Переписать?";
/// The name of the two-component current signal of the harmonic test.
inline constexpr const char* kDiffHarmonicSignalName = "Гармонический сигнал";

/// The test kinds.
using TDiffTestKind = int32_t;
enum : int32_t { dtBias = 0, dtHarmonic = 1 };

/// The bias formulas.
using TBiasFormula = int32_t;
enum : int32_t { bfSum = 0, bfAbsSum = 1, bfMax = 2, bfMin = 3 };

/// Cells of the colour block, numbered as the display dialog and the file order have them.
enum : int {
    dcCurve = 1,          // screen: characteristic curve
    dcTolerance = 2,      // screen: tolerance curves
    dcPoints = 3,         // screen: points not yet tested
    dcPass = 4,           // screen: result "Успешный"
    dcFail = 5,           // screen: result "Неуспешный"
    dcUndetermined = 6,   // screen: result "Неопределенный"
    dcSelectedPoint = 7,  // screen: selected point
    dcTestPoint = 8,      // screen: point under test
    dcReportCurve = 13,   // protocol: the same
    dcReportTolerance = 14,
    dcReportPoints = 15,
    dcReportPass = 16,
    dcReportFail = 17,
    dcReportUndetermined = 18,
};
/// Columns of the two test-point grids.
inline constexpr int kDiffBiasColumns = 8;
inline constexpr int kDiffHarmonicColumns = 6;

/// The display colours of the module and the visibility of the point grids' columns. In the
/// file: the eight screen colours (int32), eight bytes of bias-grid flags, six bytes of
/// harmonic-grid flags, two zero bytes, the six protocol colours (int32): 72 bytes.
struct TDiffColors {
    static constexpr size_t kSize = 72;
    std::array<TColor, 8> Screen{};  // cells 1..8
    std::array<bool, kDiffBiasColumns> BiasColumns{};
    std::array<bool, kDiffHarmonicColumns> HarmonicColumns{};
    std::array<TColor, 6> Report{};  // cells 13..18

    /// The defaults of a new object.
    static TDiffColors Defaults();
    /// Colour cell 1..8 or 13..18 (0 for others).
    TColor Cell(int cell) const;
    void SetCell(int cell, TColor color);
    /// Visibility of column 0..7 of the bias grid or 0..5 of the harmonic grid.
    bool ColumnVisible(TDiffTestKind kind, int column) const;
    void SetColumnVisible(TDiffTestKind kind, int column, bool visible);
    /// The colour of a point's mark by its verdict (untested points: cell 3 or 15).
    TColor ResultColor(TPointResult result, bool forReport) const;

    void Write(ByteWriter& f) const;
    void Read(ByteReader& f);
    friend bool operator==(const TDiffColors&, const TDiffColors&) = default;
};

/// A tolerance: Rel % of the value, but at least Abs.
struct TDiffTolerancePair {
    double Abs = 0;
    double Rel = 0;
};

/// The Idiff and time tolerances. In the file: VisibleTol, seven zero bytes, the four doubles.
struct TDiffTolerance {
    bool VisibleTol = true;   // the tolerance curves are shown (and used by the verdicts)
    double TolIDiffA = 0.05;  // p.u.
    double TolIDiffR = 2.0;   // %
    double TolTDiffA = 0.01;  // s
    double TolTDiffR = 3.0;   // %
    TDiffTolerancePair IDiff() const { return {TolIDiffA, TolIDiffR}; }
    TDiffTolerancePair TDiff() const { return {TolTDiffA, TolTDiffR}; }
    friend bool operator==(const TDiffTolerance&, const TDiffTolerance&) = default;
};

/// The bias formula and the harmonic tolerances. In the file: TypBias int32, four zero bytes,
/// Divisor, Reserved, TolIHarmA, TolIHarmR.
struct TDiffBias {
    TBiasFormula TypBias = bfSum;
    double Divisor = 1.0;   // d
    double Reserved = 1.0;  // stored, not used
    double TolIHarmA = 0.1;
    double TolIHarmR = 3.0;  // %
    TDiffTolerancePair IHarm() const { return {TolIHarmA, TolIHarmR}; }
    friend bool operator==(const TDiffBias&, const TDiffBias&) = default;
};

/// One winding (arm). Everything but the base current comes from a RIO import and is only
/// stored.
struct TWinding {
    std::string Name;
    int32_t INullElimination = 0;
    int32_t Connection = 0;  // 0 "Y", 1 "D", 2 "Z"
    int32_t ConnectionNumber = 0;
    double NomPdPh = 0;
    double NomCtPh = 0;
    int32_t GroundingCtPh = 0;  // 0 "BUS", 1 any other
    double NomPdN = 0;
    double NomCtN = 0;
    int32_t GroundingCtN = 0;
    double VN = 0;
    double SN = 0;
    bool GroundingTrf = false;
    double IBase = 0;  // [A] one per unit of this arm

    /// The defaults of an object's winding (a winding record starts all zero).
    void SetDefaults();
    void Write(ByteWriter& f) const;
    void Read(ByteReader& f);
    friend bool operator==(const TWinding&, const TWinding&) = default;
};

/// A manual test point: Idiff and Ibias (or the harmonic share).
struct TDiffPoint {
    double IDiff = 0;
    double IBias = 0;  // p.u.; the share in % in the harmonic test
    friend bool operator==(const TDiffPoint&, const TDiffPoint&) = default;
};

/// One test point. Only IDiff and IBias are stored; the window computes the rest.
struct TPointTestDiff {
    double IDiff = 0;
    double IBias = 0;        // p.u.; the share in % for harmonic-test points
    double I1 = 0, I2 = 0;   // [A] the arm currents (I2 signed)
    double TUst = -1;        // [s] expected operate time; -1 no trip expected
    double TimeTrip = 0;     // [s] measured operate time; 0 or less none
    bool InBand = false;     // inside the tolerance band of the characteristic
    bool WithinImax = true;  // the test set can give both arm currents
    TPointResult Result = ptNotTested;
};

/// The arm currents as the diagram or the regime holds them after their own rounding.
struct TArmCurrents {
    double I1 = 0, Phi1 = 0;  // [A], [deg]
    double I2 = 0, Phi2 = 0;
};

/// max(Rel / 100 * x, Abs).
double CalcTolerance(const TDiffTolerancePair& pair, double x);

class TObjDifferential : public TGeneral {
public:
    /// The configuration, the diagram (its ranges from the configuration), the harmonic regime
    /// with its two-component signal, two windings, empty lists, then the defaults.
    TObjDifferential();
    ~TObjDifferential() override;
    TObjDifferential(const TObjDifferential&) = delete;
    TObjDifferential& operator=(const TObjDifferential&) = delete;

    /// "DIF", "V1.4", "Data of differential rele".
    static const TDataFileHeader& Header();
    /// The .dif files read: V1.3 and V1.4.
    static TObjectFileKind FileKind();
    /// Why a file chosen for Open cannot be this object's (the message), empty when it can, the
    /// whole file read into an object of its own: a .dif file of another kind or version, or
    /// damaged (the reason said); a .rio file without a differential block or whose import
    /// fails; any other name.
    static std::string OpenRefusal(const std::string& path);

    TConfigGeneral Config;
    TVectDiagramGeneral Diagram{&Config};  // the bias test's point
    TVectHarmonic Harmonic;                // the harmonic test's point
    TListHarmonic HarmonicSignal;          // the signal of the two arms; Harmonic refers to it
    TDiffColors Colors = TDiffColors::Defaults();
    TParamRele ParamRele;
    int32_t TypConect1 = 0;  // phase of arm 1: 0 "IA-N", 1 "IB-N", 2 "IC-N"
    int32_t TypConect2 = 1;  // phase of arm 2
    int32_t NumContact = 0;  // binary input 0..7 of the trip
    int32_t WindingCount = 2;
    int32_t RefWinding = 0;
    int32_t ObjectType = 0;  // 0 transformer, 1 generator, 2 busbar, 3 motor
    TDiffTolerance Tolerance;
    int32_t TimeRef = 0;  // 0 "FAULT", 1 "GSTART"
    double TRet = 0.25;   // [s]
    double TMax = 1.5;    // [s] longest time of one point
    int32_t IRef = 0;     // 0 "INOM-PO", 1 "INOM-CT"
    bool UseCT = false;
    bool ConvRelay = false;
    std::array<TWinding, 2> Windings;
    bool DiffBiasActive = false;
    double IdiffMax = 6.0;   // "Iдиф >>" [p.u.]
    double TdiffMax = 0.03;  // "tдиф >>" [s]
    double IdiffMin = 0.3;   // "Iдиф >" [p.u.]
    double TdiffMin = 0.03;  // "tдиф >" [s]
    TDiffBias Bias;
    double AngleI2vsI1 = 0;  // [deg] -360..360
    double IBiasStep = 0.1;  // steps of the spin buttons (not stored)
    double IDiffStep = 0.1;
    double TPause = 0.25;  // [s] between two points
    int32_t IndexGH = 0;   // the bias characteristic the test uses
    int32_t IndexHH = 0;   // the harmonic characteristic the test uses
    TDiffTestKind TestKind = dtBias;
    std::vector<TLibDiffHaracter> LibGH;
    std::vector<TLibDiffHaracter> LibHH;
    TDiffPoint PointGH;
    TDiffPoint PointHH;
    std::vector<TPointTestDiff> PointsGH;
    std::vector<TPointTestDiff> PointsHH;

    // Run state (not stored).
    bool Tripped = false;
    int32_t IndexTest = 0;  // index in ActivePoints of the point under test

    // ---- the test kind's parts ----

    /// The manual point and the point list of the test kind (harmonic for 1, bias otherwise).
    TDiffPoint& CurrentPoint() { return TestKind == dtHarmonic ? PointHH : PointGH; }
    const TDiffPoint& CurrentPoint() const { return TestKind == dtHarmonic ? PointHH : PointGH; }
    std::vector<TPointTestDiff>& ActivePoints() {
        return TestKind == dtHarmonic ? PointsHH : PointsGH;
    }
    const std::vector<TPointTestDiff>& ActivePoints() const {
        return TestKind == dtHarmonic ? PointsHH : PointsGH;
    }
    /// The characteristic of the test kind; none when its index names no characteristic.
    const TLibDiffHaracter* ActiveCharacteristic() const;

    // ---- settings ----

    /// The stored settings, both windings and the colours back to their defaults; ParamRele,
    /// the two indices, the test kind, the manual points, the protocol tolerance colour,
    /// Config, the libraries and the point lists keep theirs.
    void SetDefaults();
    void ClearLibGH() { LibGH.clear(); }
    void ClearLibHH() { LibHH.clear(); }
    void ClearPointsGH() { PointsGH.clear(); }
    void ClearPointsHH() { PointsHH.clear(); }

    // ---- arm currents ----

    /// [A] arm 1 and arm 2 (signed: a negative I2 flows in phase with arm 1) of a point.
    double CalcI1(double idiff, double ibias) const;
    double CalcI2(double idiff, double ibias) const;
    /// [A] the most current the test set gives an arm: the configuration's maximum, within the
    /// test set's.
    double MaxArmCurrent() const;
    /// The current bias point into Diagram: the three currents 0, the nominal frequency, arm 1
    /// at 180 degrees, arm 2 at 0 (180 when negative) plus AngleI2vsI1. Returns what the
    /// diagram holds.
    TArmCurrents SetBiasTestCurrents();
    /// The current harmonic point into HarmonicSignal and Harmonic: the fundamental and the
    /// restraint harmonic of the chosen harmonic characteristic at the point's share, each arm
    /// half the differential current, both arms in phase as the relay adds them (arm 1 at 180
    /// degrees, arm 2 at 180 plus AngleI2vsI1). Returns what the regime holds.
    TArmCurrents SetHarmonicTestSignals();

    // ---- names ----

    /// True when another characteristic of the library (kind 1 LibGH, else LibHH) has exactly
    /// the name of the one at index.
    bool IsCharNameUsed(int kind, int index) const;
    /// "IA-N", "IB-N", "IC-N"; other codes leave text as it was.
    static void GetPhaseName(int index, std::string& text);
    /// The formula's text; other codes leave text as it was.
    static void GetBiasFormulaName(int code, std::string& text);

    // ---- files (DifferentialFile.cpp, DifferentialRio.cpp) ----

    /// The body after the header. Throws WriteError when the windings cannot be written.
    void WriteBody(ByteWriter& f) const;
    /// Reads what WriteBody wrote; `mode` 2 reads the configuration with its primary values, 1
    /// without. Throws ReadError.
    void ReadBody(ByteReader& f, int mode);
    /// The .dif file's bytes.
    Bytes FileBytes() const;
    /// Writes FileName with its extension changed to ".dif" (kept in FileName). An object
    /// imported from a ".rio" file asks before it writes over an existing .dif file; No keeps
    /// the old name. A failure shows its message and leaves an older file as it was. True when
    /// the file was written.
    bool SaveToFile();
    /// Loads FileName (.dif, or a .rio import; values the import limited are told). False with
    /// FileName emptied for a missing file or another extension (the object as it was, no
    /// message), a file that is no .dif of a version read (the object as it was, a message
    /// saying what is wrong), or a read error (its message, the defaults).
    bool LoadFromFile();
    /// LoadFromFile on the file's bytes already read (FileName names the file).
    bool LoadFromData(const Bytes& data);
    /// Reads a RIO text (code page 1251): the DEVICE block into the configuration, the
    /// differential blocks into the settings, the first two windings and new characteristics.
    /// Then the one limiting step of imports (LimitImportedConfig: what it refused and limited
    /// is returned). A DEVICE number that does not convert
    /// throws RioConvertError.
    TRioLimits ImportRio(std::string_view text);

    // ---- protocol (DifferentialReport.cpp) ----

    /// The configuration page: device, relay, connection, tolerances, settings, bias formula.
    void AddConfigReport(TReportComment comments, TReportPages& reports) const;
    /// The results page: base currents, the picture of the preview (drawn with its present
    /// colours when given) and one line per point of the active list.
    void AddTestReport(TReportComment comments, TGraphPreview* preview,
                       TReportPages& reports) const;

private:
    void SanitizeCodes();
    /// Every stored field and list of `o`; the diagram takes the new ranges.
    void CopyStoredFrom(const TObjDifferential& o);
};
