/*
 * Holds the settings and results of a power-relay test and moves the settings to and from their
 * file. Flags and a running index pick the next test kind, AddResult appends an object of the
 * matching class, and the lookups find it again by kind for the angle calculations, pictures and
 * protocol. Results are not stored: WriteBody and ReadBody carry the configuration, strings and
 * parameters in one fixed order, which both must share. The load path goes from LoadFromFile
 * through LoadFromData to ReadBody, and a failed load clears FileName.
 */
#include "testsys/modules/relays/DataPowerRele.h"

#include <algorithm>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/shell/settings/Settings.h"

// Config must exist from the start: the range limits and both body methods dereference it
// unchecked.
TDataPowerRele::TDataPowerRele() : Config(std::make_unique<TConfigGeneral>()) {
    SetDefaults();
}

TDataPowerRele::~TDataPowerRele() {
    ClearResults();
}

const TDataFileHeader& TDataPowerRele::Header() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("PWR", "V2.2", "Data of power rele", "DUZU power relay");
    return h;
}

void TDataPowerRele::SetDefaults() {
    TypConectU = 0;
    TypConectI = 0;
    NumContact = 0;
    UNom = 100;
    INom = 1;
    IUst = 1;
    Freq = 50;
    FiMaxNom = 70;
    dFiMax = 5;
    KReturnNom = 0.9;
    SI = 10;
    SU = 35;
    SRele = 0;  // no nominal until the user gives one: nothing to deviate from
    TTripNom = 0;
    TReturnNom = 0;
    UPreFault = 100;
    IPreFault = 1;
    AngleIPreFault = 30;
    TimePreFault = 0;
    dUdt = 10;
    dIdt = 1;
    dFi = 1;
    AutoFiMax = true;
    TMax = 5;
    TPause = 2;
    MoveUMax = 120;
    MoveIMax = 5;
    ParamZona.TPause = 0.05;
    ParamZona.TolVibro = 5;
    KReturnUmin = 0;
    KReturnUmax = 120;
    TimeU = 100;
    TimeI = 5;
    DownS2U = 100;
    DownS2I = 5;
    IFixSforFi = 1;
    UFixSforFi = 100;
    UforIImin = 0;
    UforIImax = 5;
    UforIdI = 0.1;
    MTKind = 0;
    MTDelta = 0.01;
    // The first four are the screen set and the last four the protocol set, each in the order of
    // the pc indexes.
    Colors = {clSilver, clYellow, clRed, clLime, clGray, clNavy, clRed, clGreen};
}

// Destroys the results, so pointers got from AddResult or FirstResult are invalid afterwards. The
// message lines describe the zone search and go with them.
void TDataPowerRele::ClearResults() {
    Results.clear();
    ParamZona.Messages.clear();
}

double TDataPowerRele::MaxVoltage() const {
    const double u = Config->RangeAC.URange.Max;
    // Codes 3..5 connect the relay between two phases, where two outputs in opposition give twice
    // the range of one: a range of 100 V gives 200 V.
    return TypConectU >= 3 ? 2 * u : u;
}

double TDataPowerRele::MaxCurrent() const {
    const double i = Config->RangeAC.IRange.Max;
    // Code 3 joins the three phase currents, so their sum is available: 10 A per output gives 30
    // A.
    return TypConectI == 3 ? 3 * i : i;
}

void TDataPowerRele::SelectTestKind() {
    int n = -1;
    for (int k = 0; k < kPowerTestFlagCount; ++k) {
        if (!TestFlags[static_cast<size_t>(k)]) continue;
        // n counts the set flags passed so far. With flags 2 and 4 set and TestIndex 1, n becomes
        // 0 at kind 2 and 1 at kind 4, which is chosen. A TestIndex of -1 matches nothing and ends
        // in ptkNone.
        if (++n == TestIndex) {
            TestKind = k;
            return;
        }
    }
    TestKind = ptkNone;
}

// The kinds without steps are the last two flags, so indexes below this count select kinds with
// steps in SelectTestKind. With flags 0, 3 and 11 set the count is 2: indexes 0 and 1 give kinds 0
// and 3, while index 2 would give 11.
int32_t TDataPowerRele::CountRunnableTests() const {
    return static_cast<int32_t>(
        std::count(TestFlags.begin(), TestFlags.begin() + kPowerTestKindsWithSteps, true));
}

std::string TDataPowerRele::GetTestKindName(int32_t kind) {
    switch (kind) {
        case ptkMoveU:
            return "Самоход по U";
        case ptkMoveI:
            return "Самоход по I";
        case ptkZona:
            return "Зона действия";
        case ptkKReturn:
            return "Чувствительность";
        case ptkTimeTrip:
            return "Время срабатывания";
        case ptkTimeReturn:
            return "Время возврата";
        case ptkDownS2:
            return "Сброс S2";
        case ptkSUforFi:
        case ptkManualUforFi:
            return "S = I · U ( Phi )";
        case ptkSIforFi:
        case ptkManualIforFi:
            return "S = U · I ( Phi )";
        case ptkUforI:
        case ptkManualUforI:
            return "U = f ( I )";
        case ptkPowerI:
            return "Мощность токовых цепей";
        case ptkPowerU:
            return "Мощность цепей напряжения";
        default:
            return "";
    }
}

// When a kind occurs more than once, the earliest result wins.
int TDataPowerRele::FindResult(int32_t kind) const {
    for (size_t i = 0; i < Results.size(); ++i)
        if (Results[i]->Kind == kind) return static_cast<int>(i);
    return -1;
}

TRes* TDataPowerRele::FirstResult(int32_t kind) const {
    const int i = FindResult(kind);
    return i < 0 ? nullptr : Results[static_cast<size_t>(i)].get();
}

TResZona* TDataPowerRele::ZoneResult() const {
    // A null from FirstResult passes through the cast as null, so callers need one check.
    return dynamic_cast<TResZona*>(FirstResult(ptkZona));
}

int32_t TDataPowerRele::GetManualKind() const {
    // Judges by the front result alone; the codes returned are those of MTKind.
    if (Results.empty()) return -1;
    const TRes* r = Results.front().get();
    if (dynamic_cast<const TResManualUforI*>(r)) return 0;
    if (dynamic_cast<const TResManualUforFi*>(r)) return 1;
    if (dynamic_cast<const TResManualIforFi*>(r)) return 2;
    return -1;
}

void TDataPowerRele::GetZoneRange(double& start, double& end) const {
    start = end = 0;
    if (TResZona* z = ZoneResult()) {
        // The boundaries are derived values, so they are recalculated before being read.
        z->CalcZone();
        start = z->ZoneStart;
        end = z->ZoneEnd;
    }
}

bool TDataPowerRele::WorkingAngle(double& angle) const {
    if (!AutoFiMax) {
        angle = FiMax;
        return true;
    }
    TResZona* z = ZoneResult();
    // On false the angle is left untouched; the caller must not use it.
    if (!z) return false;
    z->CalcZone();
    angle = z->MaxTorqueAngle;
    return true;
}

TRes* TDataPowerRele::AddResult(int32_t kind) {
    std::unique_ptr<TRes> r;
    switch (kind) {
        case ptkMoveU:
        case ptkMoveI:
            r = std::make_unique<TResMove>(kind);
            break;
        case ptkZona:
            r = std::make_unique<TResZona>();
            break;
        case ptkKReturn:
            r = std::make_unique<TResKReturn>();
            break;
        case ptkTimeTrip:
        case ptkTimeReturn:
            r = std::make_unique<TResTime>(kind);
            break;
        case ptkDownS2:
            r = std::make_unique<TResDownS2>();
            break;
        case ptkSUforFi:
            r = std::make_unique<TResSUforFi>();
            break;
        case ptkSIforFi:
            r = std::make_unique<TResSIforFi>();
            break;
        case ptkUforI:
            r = std::make_unique<TResUforI>();
            break;
        case ptkManualUforI:
            r = std::make_unique<TResManualUforI>();
            break;
        case ptkManualUforFi:
            r = std::make_unique<TResManualUforFi>();
            break;
        case ptkManualIforFi:
            r = std::make_unique<TResManualIforFi>();
            break;
        default:
            // Nothing is appended for a kind without a class, such as the two circuit-power kinds.
            return nullptr;
    }
    Results.push_back(std::move(r));
    // Results keeps ownership. The pointer survives later additions, because the vector moves its
    // unique_ptrs and not the objects, and ends with ClearResults.
    return Results.back().get();
}

// ---- file ------------------------------------------------------------------------------------

TObjectFileKind TDataPowerRele::FileKind() {
    return {&Header(), {2, 1}, kPowerReleReadError};
}

bool TDataPowerRele::SaveToFile() {
    return WriteOwnFile(
        FileName, Header(), [this](ByteWriter& w) { WriteBody(w); }, kPowerReleWriteError);
}

void TDataPowerRele::WriteBody(ByteWriter& f) const {
    Config->Write(f);
    WriteFileString(f, ParamRele.Type);
    WriteFileString(f, ParamRele.Note);
    WriteFileString(f, ParamRele.Location);
    WriteFileString(f, ParamRele.Nominal);

    // The fixed block starts here. Its parts add up to kFixedBlockSize: 12 bytes of codes, 96 of
    // nominals, 12 flags, 56, 1 + 7 for the automatic angle and its padding, 144, 8, 32 and 32 of
    // colours make 400. A new, removed or reordered field breaks existing files.
    f.I32(TypConectU);
    f.I32(TypConectI);
    f.I32(NumContact);
    for (double v : {UNom, INom, IUst, Freq, FiMaxNom, dFiMax, KReturnNom, SI, SU, SRele, TTripNom,
                     TReturnNom})
        f.F64(v);
    for (bool flag : TestFlags) f.Bool(flag);
    for (double v : {UPreFault, IPreFault, AngleIPreFault, TimePreFault, dUdt, dIdt, dFi}) f.F64(v);
    f.Bool(AutoFiMax);
    // Fills the single flag byte up to eight, so the doubles that follow start at offset 184 of
    // the block.
    f.Raw(Padding.data(), Padding.size());
    for (double v : {FiMax, TMax, TPause, MoveUMax, MoveIMax, ParamZona.TPause, ParamZona.TolVibro,
                     KReturnUmin, KReturnUmax, TimeU, TimeI, DownS2U, DownS2I, IFixSforFi,
                     UFixSforFi, UforIImin, UforIImax, UforIdI})
        f.F64(v);
    f.I32(GraphKind);
    f.I32(MTKind);
    for (double v : {MTMin, MTMax, MTDelta, MTValue}) f.F64(v);
    for (TColor c : Colors) f.I32(c);
}

namespace {

/// An index outside its list becomes 0, so that combos and the output distribution never see
/// a code they do not know.
int32_t IndexInRange(int32_t v, int32_t count) {
    return v >= 0 && v < count ? v : 0;
}

}  // namespace

void TDataPowerRele::ReadBody(ByteReader& f, TFileVersion version) {
    // The configuration block has a version of its own: V2.1 files hold it in layout 1.0, V2.2
    // files in 2.0.
    Config->Read(f, version < TFileVersion{2, 2} ? TFileVersion{1, 0} : TFileVersion{2, 0});
    ParamRele.Type = ReadFileString(f);
    ParamRele.Note = ReadFileString(f);
    ParamRele.Location = ReadFileString(f);
    ParamRele.Nominal = ReadFileString(f);

    // The limits are the numbers of codes listed for these fields in the header: a stored 6 or -1
    // for the voltage connection becomes 0.
    TypConectU = IndexInRange(f.I32(), 6);
    TypConectI = IndexInRange(f.I32(), 4);
    NumContact = IndexInRange(f.I32(), 8);
    for (double* v : {&UNom, &INom, &IUst, &Freq, &FiMaxNom, &dFiMax, &KReturnNom, &SI, &SU, &SRele,
                      &TTripNom, &TReturnNom})
        *v = f.F64();
    for (size_t k = 0; k < TestFlags.size(); ++k) TestFlags[k] = f.Bool();
    for (double* v : {&UPreFault, &IPreFault, &AngleIPreFault, &TimePreFault, &dUdt, &dIdt, &dFi})
        *v = f.F64();
    AutoFiMax = f.Bool();
    f.Raw(Padding.data(), Padding.size());
    for (double* v : {&FiMax, &TMax, &TPause, &MoveUMax, &MoveIMax, &ParamZona.TPause,
                      &ParamZona.TolVibro, &KReturnUmin, &KReturnUmax, &TimeU, &TimeI, &DownS2U,
                      &DownS2I, &IFixSforFi, &UFixSforFi, &UforIImin, &UforIImax, &UforIdI})
        *v = f.F64();
    GraphKind = IndexInRange(f.I32(), 6);
    MTKind = IndexInRange(f.I32(), 3);
    for (double* v : {&MTMin, &MTMax, &MTDelta, &MTValue}) *v = f.F64();
    for (TColor& c : Colors) c = f.I32();
}

std::string TDataPowerRele::OpenRefusal(const std::string& path) {
    return ObjectFileRefusal(
        path, FileKind(), [](ByteReader& r, TFileVersion v) { TDataPowerRele().ReadBody(r, v); });
}

bool TDataPowerRele::LoadFromData(const Bytes& data) {
    const OwnFileRead result = ReadObjectFileData(
        data, FileName, FileKind(), [this](ByteReader& r, TFileVersion v) { ReadBody(r, v); });
    if (result == OwnFileRead::Read) return true;
    // ReadBody writes straight into the members, so a failure can leave some of them already
    // replaced; SetDefaults then puts back the fields it covers. Other refusals do not reset
    // anything here.
    if (result == OwnFileRead::Failed) SetDefaults();
    FileName.clear();
    return false;
}

bool TDataPowerRele::LoadFromFile() {
    if (FileName.empty()) return false;
    std::optional<Bytes> data;
    try {
        // An object file is a few kilobytes; anything near this size is not one.
        data = ReadWholeFile(FileName, size_t(64) << 20);
    } catch (const FileOpenError&) {
        // A file that cannot be opened is reported and resets the settings; the empty result below
        // clears the name alone.
        ShowError(FileErrorText(kPowerReleReadError, FileName));
        SetDefaults();
        FileName.clear();
        return false;
    }
    if (!data) {
        FileName.clear();
        return false;
    }
    return LoadFromData(*data);
}
