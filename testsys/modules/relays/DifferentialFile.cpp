// The .dif file of the differential test object and the loader that also takes RIO files.
//
// Layout after the 131-byte header (little-endian; Double = IEEE 64-bit, int32 signed, Boolean
// one byte):
//   1  the configuration block (TConfigGeneral)
//   2  the 72-byte colour block (TDiffColors)
//   3  ParamRele: type, designation, place, nominal parameter (strings)
//   4  TypConect1, TypConect2, NumContact (int32)
//   5  int32 winding count (2), 6 the two winding records
//   7  RefWinding;  8 ObjectType (int32)
//   9  the 40-byte tolerance record: VisibleTol, 7 zero bytes, TolIDiffA, TolIDiffR, TolTDiffA,
//      TolTDiffR
//   10 TimeRef (int32);  11 TRet;  12 TMax (Double);  13 IRef (int32);  14 UseCT;  15 ConvRelay
//   16 TMax once more;  17 TPause (Double)
//   18 int32 n + n bias characteristics;  19 int32 m + m harmonic characteristics
//   20 int32 + (IDiff, IBias) of each bias point;  21 the same of the harmonic points
//   22 PointGH, PointHH (two Doubles each);  23 DiffBiasActive
//   24 IdiffMax, TdiffMax, IdiffMin, TdiffMin (Double)
//   25 the 40-byte bias record: TypBias (int32), 4 zero bytes, Divisor, Reserved, TolIHarmA,
//      TolIHarmR
//   26 IndexGH, IndexHH, TestKind (int32);  27 AngleI2vsI1 (Double)
// Versions: V1.3 and V1.4 are read; V1.3 carries the older configuration layout.

#include <optional>
#include <string_view>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ReadErrorReason.h"
#include "testsys/modules/relays/ObjDifferential.h"
#include "testsys/modules/relays/RelayObjectFile.h"
#include "testsys/shell/config/RioImport.h"

namespace {

// Object files are kilobytes; large libraries stay far below this.
constexpr size_t kMaxFileSize = size_t(64) << 20;
/// The windings the object holds and writes.
constexpr int32_t kWindingRecords = 2;
constexpr size_t kMinCharacteristicSize = 4 + 8 + 8 + 1 + 4 + 4 + 4;
constexpr size_t kPointSize = 16;

/// The body of a file of `version` into `o`: V1.4 carries the newer configuration.
void ReadFileBody(TObjDifferential& o, ByteReader& f, TFileVersion version) {
    o.ReadBody(f, version >= TFileVersion{1, 4} ? 2 : 1);
}

std::string_view AsText(const Bytes& data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

void WithinOr(int32_t& v, int32_t lo, int32_t hi, int32_t fallback) {
    if (v < lo || v > hi) v = fallback;
}

void WriteLibrary(ByteWriter& f, const std::vector<TLibDiffHaracter>& lib) {
    f.I32(static_cast<int32_t>(lib.size()));
    for (const TLibDiffHaracter& c : lib) c.Write(f);
}

std::vector<TLibDiffHaracter> ReadLibrary(ByteReader& f) {
    const int32_t n = f.Count(kMinCharacteristicSize);
    std::vector<TLibDiffHaracter> lib(static_cast<size_t>(n));
    for (TLibDiffHaracter& c : lib) c.Read(f);
    return lib;
}

void WritePoints(ByteWriter& f, const std::vector<TPointTestDiff>& points) {
    f.I32(static_cast<int32_t>(points.size()));
    for (const TPointTestDiff& p : points) {
        f.F64(p.IDiff);
        f.F64(p.IBias);
    }
}

std::vector<TPointTestDiff> ReadPoints(ByteReader& f) {
    const int32_t n = f.Count(kPointSize);
    std::vector<TPointTestDiff> points(static_cast<size_t>(n));
    for (TPointTestDiff& p : points) {
        p.IDiff = f.F64();
        p.IBias = f.F64();
    }
    return points;
}

}  // namespace

void TObjDifferential::WriteBody(ByteWriter& f) const {
    Config.Write(f);
    Colors.Write(f);
    for (const std::string* s :
         {&ParamRele.Type, &ParamRele.Note, &ParamRele.Location, &ParamRele.Nominal})
        WriteFileString(f, *s);
    f.I32(TypConect1);
    f.I32(TypConect2);
    f.I32(NumContact);
    // Both arms always: an imported count names windings the object does not hold.
    f.I32(kWindingRecords);
    for (const TWinding& w : Windings) w.Write(f);
    f.I32(RefWinding);
    f.I32(ObjectType);
    f.Bool(Tolerance.VisibleTol);
    f.Zeros(7);
    f.F64(Tolerance.TolIDiffA);
    f.F64(Tolerance.TolIDiffR);
    f.F64(Tolerance.TolTDiffA);
    f.F64(Tolerance.TolTDiffR);
    f.I32(TimeRef);
    f.F64(TRet);
    f.F64(TMax);
    f.I32(IRef);
    f.Bool(UseCT);
    f.Bool(ConvRelay);
    f.F64(TMax);
    f.F64(TPause);
    WriteLibrary(f, LibGH);
    WriteLibrary(f, LibHH);
    WritePoints(f, PointsGH);
    WritePoints(f, PointsHH);
    for (const TDiffPoint* p : {&PointGH, &PointHH}) {
        f.F64(p->IDiff);
        f.F64(p->IBias);
    }
    f.Bool(DiffBiasActive);
    f.F64(IdiffMax);
    f.F64(TdiffMax);
    f.F64(IdiffMin);
    f.F64(TdiffMin);
    f.I32(Bias.TypBias);
    f.Zeros(4);
    f.F64(Bias.Divisor);
    f.F64(Bias.Reserved);
    f.F64(Bias.TolIHarmA);
    f.F64(Bias.TolIHarmR);
    f.I32(IndexGH);
    f.I32(IndexHH);
    f.I32(TestKind);
    f.F64(AngleI2vsI1);
}

void TObjDifferential::ReadBody(ByteReader& f, int mode) {
    Config.Read(f, TFileVersion{mode, 0});
    Colors.Read(f);
    for (std::string* s :
         {&ParamRele.Type, &ParamRele.Note, &ParamRele.Location, &ParamRele.Nominal})
        *s = ReadFileString(f);
    TypConect1 = f.I32();
    TypConect2 = f.I32();
    NumContact = f.I32();
    WindingCount = f.I32();
    if (WindingCount < 0 || WindingCount > kWindingRecords)
        throw ExplainedReadError("more windings than the object holds",
                                 "Неверное число обмоток: " + std::to_string(WindingCount) + ".");
    for (int32_t k = 0; k < WindingCount; ++k) Windings[static_cast<size_t>(k)].Read(f);
    RefWinding = f.I32();
    ObjectType = f.I32();
    Tolerance.VisibleTol = f.Bool();
    f.Skip(7);
    Tolerance.TolIDiffA = f.F64();
    Tolerance.TolIDiffR = f.F64();
    Tolerance.TolTDiffA = f.F64();
    Tolerance.TolTDiffR = f.F64();
    TimeRef = f.I32();
    TRet = f.F64();
    TMax = f.F64();
    IRef = f.I32();
    UseCT = f.Bool();
    ConvRelay = f.Bool();
    TMax = f.F64();
    TPause = f.F64();
    LibGH = ReadLibrary(f);
    LibHH = ReadLibrary(f);
    PointsGH = ReadPoints(f);
    PointsHH = ReadPoints(f);
    for (TDiffPoint* p : {&PointGH, &PointHH}) {
        p->IDiff = f.F64();
        p->IBias = f.F64();
    }
    DiffBiasActive = f.Bool();
    IdiffMax = f.F64();
    TdiffMax = f.F64();
    IdiffMin = f.F64();
    TdiffMin = f.F64();
    Bias.TypBias = f.I32();
    f.Skip(4);
    Bias.Divisor = f.F64();
    Bias.Reserved = f.F64();
    Bias.TolIHarmA = f.F64();
    Bias.TolIHarmR = f.F64();
    IndexGH = f.I32();
    IndexHH = f.I32();
    TestKind = f.I32();
    AngleI2vsI1 = f.F64();
    SanitizeCodes();
}

void TObjDifferential::SanitizeCodes() {
    // Codes index the window's combos and pick the arm currents: a damaged file gets the
    // default of each code that does not fit.
    WithinOr(TypConect1, 0, 2, 0);
    WithinOr(TypConect2, 0, 2, 1);
    WithinOr(NumContact, 0, 7, 0);
    WithinOr(Bias.TypBias, bfSum, bfMin, bfSum);
    WithinOr(TestKind, dtBias, dtHarmonic, dtBias);
    WindingCount = kWindingRecords;
}

Bytes TObjDifferential::FileBytes() const {
    ByteWriter w;
    w.Raw(Header().Bytes.data(), kDataFileHeaderSize);
    WriteBody(w);
    return w.Take();
}

void TObjDifferential::CopyStoredFrom(const TObjDifferential& o) {
    Config = o.Config;
    Colors = o.Colors;
    ParamRele = o.ParamRele;
    TypConect1 = o.TypConect1;
    TypConect2 = o.TypConect2;
    NumContact = o.NumContact;
    WindingCount = o.WindingCount;
    RefWinding = o.RefWinding;
    ObjectType = o.ObjectType;
    Tolerance = o.Tolerance;
    TimeRef = o.TimeRef;
    TRet = o.TRet;
    TMax = o.TMax;
    IRef = o.IRef;
    UseCT = o.UseCT;
    ConvRelay = o.ConvRelay;
    Windings = o.Windings;
    DiffBiasActive = o.DiffBiasActive;
    IdiffMax = o.IdiffMax;
    TdiffMax = o.TdiffMax;
    IdiffMin = o.IdiffMin;
    TdiffMin = o.TdiffMin;
    Bias = o.Bias;
    AngleI2vsI1 = o.AngleI2vsI1;
    TPause = o.TPause;
    IndexGH = o.IndexGH;
    IndexHH = o.IndexHH;
    TestKind = o.TestKind;
    LibGH = o.LibGH;
    LibHH = o.LibHH;
    PointGH = o.PointGH;
    PointHH = o.PointHH;
    PointsGH = o.PointsGH;
    PointsHH = o.PointsHH;
    Diagram.SetRangeFromConfig(true);
}

TObjectFileKind TObjDifferential::FileKind() {
    return {&Header(), {1, 3}, kDiffReadErrorText};
}

std::string TObjDifferential::OpenRefusal(const std::string& path) {
    return RelayObjectFileRefusal(
        path, ".DIF", FileKind(),
        [](ByteReader& f, TFileVersion v) {
            TObjDifferential read;
            ReadFileBody(read, f, v);
        },
        {"DEVICE", "DIFFERENTIAL", "WINDING", "DIFFBIAS", "DIFF", "BIAS", "CHARHARM", "TRIPCHAR"},
        [](std::string_view text) { TObjDifferential().ImportRio(text); });
}

bool TObjDifferential::LoadFromFile() {
    const std::optional<Bytes> data = ReadRelayObjectFile(
        FileName, ".DIF", kMaxFileSize, kDiffReadErrorText, [this] { SetDefaults(); });
    return data && LoadFromData(*data);
}

bool TObjDifferential::LoadFromData(const Bytes& data) {
    const std::string ext = UpperFileExt(FileName);
    // Read into an object of its own: this one changes only when the whole file was read.
    TObjDifferential read;
    if (ext == ".DIF") {
        const OwnFileRead r =
            ReadObjectFileData(data, FileName, FileKind(),
                               [&](ByteReader& f, TFileVersion v) { ReadFileBody(read, f, v); });
        if (r == OwnFileRead::Read) {
            CopyStoredFrom(read);
            return true;
        }
        if (r == OwnFileRead::Failed) SetDefaults();
        FileName.clear();
        return false;
    }
    if (ext == ".RIO") {
        // Keys the file does not name keep the values this object has.
        read.CopyStoredFrom(*this);
        TRioLimits limited;
        try {
            limited = read.ImportRio(AsText(data));
        } catch (const std::exception&) {
            ShowError(FileErrorText(kDiffReadErrorText, FileName));
            SetDefaults();
            FileName.clear();
            return false;
        }
        ShowRioLimits(FileName, limited);
        CopyStoredFrom(read);
        return true;
    }
    FileName.clear();
    return false;
}

bool TObjDifferential::SaveToFile() {
    return SaveRelayObjectFile(
        FileName, ".dif", kDiffOverwriteText, Header(), [&](ByteWriter& w) { WriteBody(w); },
        kDiffWriteErrorText);
}
