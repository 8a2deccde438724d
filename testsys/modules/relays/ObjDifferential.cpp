/*
 * Holds the settings of a differential-relay test and turns the current test point into the
 * currents of the two arms. CalcI1 and CalcI2 invert the chosen bias formula, and
 * SetBiasTestCurrents or SetHarmonicTestSignals then loads the results into the vector diagram or
 * the harmonic regime. Both also return the arm values they set. Colours and windings carry their
 * own fixed-order records, so each Write and Read pair must change together.
 */
#include "testsys/modules/relays/ObjDifferential.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr std::array<const char*, 3> kPhaseNames = {"IA-N", "IB-N", "IC-N"};
// The position in the list is the formula code, so entries can't be reordered on their own.
constexpr std::array<const char*, 4> kBiasFormulaNames = {"(I1 + I2) / d", "(|I1| + |I2|) / d",
                                                          "max (I1, I2)", "min (I1, I2)"};
constexpr int kCurrentRow = 3;  // Ia in the diagram's and the regime's rows

}  // namespace

// The larger of the relative and the absolute tolerance applies. With 5 % and 0.02, a value of 1
// gives 0.05, while 0.2 gives only 0.01 and so falls back to 0.02.
double CalcTolerance(const TDiffTolerancePair& pair, double x) {
    const double rel = pair.Rel / 100 * x;
    return rel > pair.Abs ? rel : pair.Abs;
}

// ---- colours ---------------------------------------------------------------------------------

TDiffColors TDiffColors::Defaults() {
    TDiffColors c;
    c.Screen = {clLime, clLime, clYellow, clLime, clRed, clYellow, clAqua, clRed};
    c.BiasColumns.fill(true);
    c.HarmonicColumns.fill(true);
    c.Report = {clGreen, clBlack, clBlack, clGreen, clRed, clYellow};
    return c;
}

// Cell numbers 1 to 8 map to the screen colours and 13 to 18 to the report colours, so cell 13 is
// Report[0]. Other numbers give 0.
TColor TDiffColors::Cell(int cell) const {
    if (cell >= 1 && cell <= 8) return Screen[static_cast<size_t>(cell - 1)];
    if (cell >= 13 && cell <= 18) return Report[static_cast<size_t>(cell - 13)];
    return 0;
}

// A number outside both ranges is ignored.
void TDiffColors::SetCell(int cell, TColor color) {
    if (cell >= 1 && cell <= 8) Screen[static_cast<size_t>(cell - 1)] = color;
    if (cell >= 13 && cell <= 18) Report[static_cast<size_t>(cell - 13)] = color;
}

// A column number outside the table of the given test counts as hidden, so callers need no range
// check of their own.
bool TDiffColors::ColumnVisible(TDiffTestKind kind, int column) const {
    if (kind == dtHarmonic)
        return column >= 0 && column < kDiffHarmonicColumns &&
               HarmonicColumns[static_cast<size_t>(column)];
    return column >= 0 && column < kDiffBiasColumns && BiasColumns[static_cast<size_t>(column)];
}

void TDiffColors::SetColumnVisible(TDiffTestKind kind, int column, bool visible) {
    if (kind == dtHarmonic) {
        if (column >= 0 && column < kDiffHarmonicColumns)
            HarmonicColumns[static_cast<size_t>(column)] = visible;
    } else if (column >= 0 && column < kDiffBiasColumns) {
        BiasColumns[static_cast<size_t>(column)] = visible;
    }
}

TColor TDiffColors::ResultColor(TPointResult result, bool forReport) const {
    switch (result) {
        case ptPass:
            return Cell(forReport ? dcReportPass : dcPass);
        case ptFail:
            return Cell(forReport ? dcReportFail : dcFail);
        case ptUndetermined:
            return Cell(forReport ? dcReportUndetermined : dcUndetermined);
        // Points with no verdict yet take the plain point colour.
        default:
            return Cell(forReport ? dcReportPoints : dcPoints);
    }
}

void TDiffColors::Write(ByteWriter& f) const {
    for (TColor c : Screen) f.I32(c);
    for (bool b : BiasColumns) f.Bool(b);
    for (bool b : HarmonicColumns) f.Bool(b);
    // Two filler bytes that Read skips; dropping them on one side would shift the report colours.
    f.Zeros(2);
    for (TColor c : Report) f.I32(c);
}

void TDiffColors::Read(ByteReader& f) {
    // The whole block is asked for before the first colour is overwritten.
    f.Need(kSize);
    for (TColor& c : Screen) c = f.I32();
    for (auto&& b : BiasColumns) b = f.Bool();
    for (auto&& b : HarmonicColumns) b = f.Bool();
    f.Skip(2);
    for (TColor& c : Report) c = f.I32();
}

// ---- windings --------------------------------------------------------------------------------

void TWinding::SetDefaults() {
    *this = TWinding{};
    GroundingCtPh = 1;
    GroundingCtN = 1;
    // With a base current of 1, per-unit values and amperes are the same number.
    IBase = 1.0;
}

void TWinding::Write(ByteWriter& f) const {
    WriteFileString(f, Name);
    f.I32(INullElimination);
    f.I32(Connection);
    f.I32(ConnectionNumber);
    f.F64(NomPdPh);
    f.F64(NomCtPh);
    f.I32(GroundingCtPh);
    f.F64(NomPdN);
    f.F64(NomCtN);
    f.I32(GroundingCtN);
    f.F64(VN);
    f.F64(SN);
    f.Bool(GroundingTrf);
    f.F64(IBase);
}

void TWinding::Read(ByteReader& f) {
    Name = ReadFileString(f);
    INullElimination = f.I32();
    Connection = f.I32();
    ConnectionNumber = f.I32();
    NomPdPh = f.F64();
    NomCtPh = f.F64();
    GroundingCtPh = f.I32();
    NomPdN = f.F64();
    NomCtN = f.F64();
    GroundingCtN = f.I32();
    VN = f.F64();
    SN = f.F64();
    GroundingTrf = f.Bool();
    IBase = f.F64();
}

// ---- the object ------------------------------------------------------------------------------

TObjDifferential::TObjDifferential() {
    Diagram.SetRangeFromConfig(true);
    // Rows 0 to 2 carry nothing in this test. Rows 3 to 5 are set for each point by
    // SetHarmonicTestSignals.
    for (int k = 0; k < 3; ++k) {
        Harmonic.Ampl[static_cast<size_t>(k)] = 0;
        Harmonic.Phase[static_cast<size_t>(k)] = 0;
    }
    Harmonic.IMode = hmIndependent;
    Harmonic.RunMode = 0;
    // The first component is the fundamental at 100 %. The second is a place for the restraint
    // harmonic, filled in for each test point.
    HarmonicSignal.Components = {THarmonic{1, 100, 0, 0}, THarmonic{0, 0, 0, 0}};
    SetDefaults();
}

TObjDifferential::~TObjDifferential() {
    // The regime refers to the signal: it lets go first.
    Harmonic.Signal.fill(nullptr);
}

const TDataFileHeader& TObjDifferential::Header() {
    // Built once, on the first call, and shared by all objects.
    static const TDataFileHeader header =
        TDataFileHeader::Make("DIF", "V1.4", "Data of differential rele", "DUZU differential");
    return header;
}

void TObjDifferential::SetDefaults() {
    // The report's tolerance colour survives a reset: it is saved before the defaults replace the
    // whole set and then put back. The characteristic libraries, their selected indices and the
    // test kind aren't reset either.
    const TColor reportTolerance = Colors.Cell(dcReportTolerance);
    Colors = TDiffColors::Defaults();
    Colors.SetCell(dcReportTolerance, reportTolerance);
    // Arm 1 goes to phase A and arm 2 to phase B, as these numbers are added to the row of Ia.
    TypConect1 = 0;
    TypConect2 = 1;
    NumContact = 0;
    WindingCount = 2;
    RefWinding = 0;
    ObjectType = 0;
    Tolerance = TDiffTolerance{};
    TimeRef = 0;
    TRet = 0.25;
    TMax = 1.5;
    IRef = 0;
    UseCT = false;
    ConvRelay = false;
    for (TWinding& w : Windings) w.SetDefaults();
    DiffBiasActive = false;
    IdiffMax = 6.0;
    TdiffMax = 0.03;
    IdiffMin = 0.3;
    TdiffMin = 0.03;
    Bias = TDiffBias{};
    AngleI2vsI1 = 0;
    IBiasStep = 0.1;
    IDiffStep = 0.1;
    TPause = 0.25;
}

// Returns a pointer into the library of the current test kind, or null when the index is outside
// it, as with an empty library. Changing the library can invalidate the pointer.
const TLibDiffHaracter* TObjDifferential::ActiveCharacteristic() const {
    const auto& lib = TestKind == dtHarmonic ? LibHH : LibGH;
    const int32_t index = TestKind == dtHarmonic ? IndexHH : IndexGH;
    return index >= 0 && static_cast<size_t>(index) < lib.size() ? &lib[static_cast<size_t>(index)]
                                                                 : nullptr;
}

// ---- arm currents ----------------------------------------------------------------------------

double TObjDifferential::CalcI1(double idiff, double ibias) const {
    const double ib1 = Windings[0].IBase;
    // In the harmonic test the arms are in phase and add up, so each carries half of the
    // differential current, scaled by its own base current.
    if (TestKind == dtHarmonic) return ib1 * idiff / 2;
    switch (Bias.TypBias) {
        case bfMax:
            return ib1 * ibias;
        case bfMin:
            // Arm 2 carries the bias current, arm 1 the more: the smaller arm is the bias.
            return ib1 * (ibias + idiff);
        default:
            // Solves Idiff = i1 - i2 and Ibias = (i1 + i2) / d for arm 1. With d = 2, Idiff 1 and
            // Ibias 2 it gives (1 + 4) / 2 = 2.5 per unit; CalcI2 gives 1.5, and the difference is
            // 1 again.
            return ib1 * (idiff + Bias.Divisor * ibias) / 2;
    }
}

double TObjDifferential::CalcI2(double idiff, double ibias) const {
    const double ib2 = Windings[1].IBase;
    if (TestKind == dtHarmonic) return ib2 * idiff / 2;
    switch (Bias.TypBias) {
        case bfMax:
            // Turns negative when Idiff exceeds the bias: bias 2 and Idiff 3 give -1. The sum
            // formulas below can do the same, and SetBiasTestCurrents turns the sign into a phase
            // reversal.
            return ib2 * (ibias - idiff);
        case bfMin:
            return ib2 * ibias;
        default:
            return ib2 * (Bias.Divisor * ibias - idiff) / 2;
    }
}

// The configured limit can only lower the device's own limit. Zero or a negative value counts as
// not set and leaves the device limit in force.
double TObjDifferential::MaxArmCurrent() const {
    const double device = DeviceRangeTable.IMaxAC;
    const double config = Config.RangeAC.IRange.Max;
    return config > 0 && config < device ? config : device;
}

TArmCurrents TObjDifferential::SetBiasTestCurrents() {
    TArmCurrents out;
    const TDiffPoint p = CurrentPoint();
    // All three currents are cleared first, so that a phase used by an earlier wiring doesn't keep
    // its old value.
    for (int k = kCurrentRow; k < kCurrentRow + 3; ++k) Diagram.Phase(k).SetValue(0);
    Diagram.Frequency = Config.FreqNom;
    // A connection outside 0 to 2 leaves the arm without a phase, and its returned values keep
    // their defaults.
    if (TypConect1 >= 0 && TypConect1 <= 2) {
        TVector& v = Diagram.Phase(kCurrentRow + TypConect1);
        v.SetValue(CalcI1(p.IDiff, p.IBias));
        v.SetAngle(180);
        // Read back from the vector, so the caller gets what the diagram holds after setting.
        out.I1 = v.Value;
        out.Phi1 = v.Angle;
    }
    if (TypConect2 >= 0 && TypConect2 <= 2) {
        TVector& v = Diagram.Phase(kCurrentRow + TypConect2);
        const double m = CalcI2(p.IDiff, p.IBias);
        v.SetValue(std::fabs(m));
        // The magnitude is always positive, so the sign goes into the angle. Arm 1 stands at 180
        // degrees, so a positive arm 2 at 0 opposes it; a negative one at 180 adds to it.
        v.SetAngle((m >= 0 ? 0.0 : 180.0) + AngleI2vsI1);
        out.I2 = v.Value;
        out.Phi2 = v.Angle;
    }
    return out;
}

TArmCurrents TObjDifferential::SetHarmonicTestSignals() {
    TArmCurrents out;
    const TDiffPoint p = CurrentPoint();
    HarmonicSignal.Name = kDiffHarmonicSignalName;
    HarmonicSignal.Components.resize(2);
    HarmonicSignal.Components[0] = THarmonic{1, 100, 0, 0};
    THarmonic& restraint = HarmonicSignal.Components[1];
    // The bias value of the point is used here as the share of the restraint harmonic. The
    // harmonic's number stays 0 unless a characteristic is selected.
    restraint = THarmonic{0, p.IBias, 0, 0};
    if (IndexHH >= 0 && static_cast<size_t>(IndexHH) < LibHH.size())
        restraint.N = LibHH[static_cast<size_t>(IndexHH)].NumHarm;

    Harmonic.Frequency = Config.FreqNom;
    Harmonic.Duration = TMax;
    for (size_t k = kCurrentRow; k < kCurrentRow + 3; ++k) {
        // Phases that aren't wired must not keep a signal from an earlier point.
        Harmonic.Signal[k] = nullptr;
        Harmonic.Ampl[k] = 0;
        Harmonic.Phase[k] = 0;
    }
    if (TypConect1 >= 0 && TypConect1 <= 2) {
        const auto k = static_cast<size_t>(kCurrentRow + TypConect1);
        // Both arms refer to the same member signal, not to copies, so its components must stay in
        // place while the regime uses them.
        Harmonic.Signal[k] = &HarmonicSignal;
        // CalcI1 chooses its formula by TestKind, so the harmonic kind must be selected before
        // this call. Idiff 2 with a base current of 1 then gives 1 in each arm.
        Harmonic.Ampl[k] = CalcI1(p.IDiff, p.IBias);
        Harmonic.Phase[k] = 180;
        out.I1 = Harmonic.Ampl[k];
        out.Phi1 = Harmonic.Phase[k];
    }
    if (TypConect2 >= 0 && TypConect2 <= 2) {
        // In phase with arm 1 as the relay adds the arms (in the bias test arm 2 at 0 degrees
        // carries the through current against arm 1), turned by the wiring's angle.
        const auto k = static_cast<size_t>(kCurrentRow + TypConect2);
        Harmonic.Signal[k] = &HarmonicSignal;
        Harmonic.Ampl[k] = CalcI2(p.IDiff, p.IBias);
        // The sum can pass a full turn: 180 + 270 = 450 becomes 90.
        Harmonic.Phase[k] = NormalizeAngle360(180 + AngleI2vsI1);
        out.I2 = Harmonic.Ampl[k];
        out.Phi2 = Harmonic.Phase[k];
    }
    return out;
}

// ---- names -----------------------------------------------------------------------------------

bool TObjDifferential::IsCharNameUsed(int kind, int index) const {
    // Kind 1 means the bias library, any other value the harmonic one. The entry isn't compared
    // with itself, and names must match exactly, including case.
    const auto& lib = kind == 1 ? LibGH : LibHH;
    if (index < 0 || static_cast<size_t>(index) >= lib.size()) return false;
    const std::string& name = lib[static_cast<size_t>(index)].Name;
    for (size_t k = 0; k < lib.size(); ++k)
        if (static_cast<int>(k) != index && lib[k].Name == name) return true;
    return false;
}

void TObjDifferential::GetPhaseName(int index, std::string& text) {
    // An index outside the list leaves the text as the caller passed it, so a preset fallback
    // survives. GetBiasFormulaName works the same way.
    if (index >= 0 && index < static_cast<int>(kPhaseNames.size()))
        text = kPhaseNames[static_cast<size_t>(index)];
}

void TObjDifferential::GetBiasFormulaName(int code, std::string& text) {
    if (code >= 0 && code < static_cast<int>(kBiasFormulaNames.size()))
        text = kBiasFormulaNames[static_cast<size_t>(code)];
}
