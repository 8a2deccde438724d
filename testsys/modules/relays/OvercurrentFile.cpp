// The .ovc file of the overcurrent test object and the loader that also takes RIO files.
//
// Layout after the 131-byte header (little-endian; Double = IEEE 64-bit, int32 signed):
//   1  the configuration block (TConfigGeneral)
//   2  the 88-byte tolerance record (40 bytes in V1.9: ShowBand, 7 padding bytes and the first
//      four tolerances)
//   3  Directional (1 byte);  4 CTDirection;  5 VTDirection;  6 FaultType (int32)
//   7  PhaseVoltage;  8 CurrentAngle (Double)
//   9  int32 N;  10 N x Current (Double)
//   11 MaxTime;  12 PauseTime (Double);  13 ScaleType;  14 Units (int32)
//   15 int32 K;  16 K characteristics (TDataComplexHIT::Write)
//   17 TestCurrent;  18 PreFaultCurrent, PreFaultAngle, PreFaultTime (Double)
//   19 the 76-byte colour block
//   20-23 library indices of HitLN, HitLL, HitI2, HitI0 (int32, -1 none)
// Versions: V1.9 to V1.11 are read; V1.9 and V1.10 carry the older configuration layout.

#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/modules/relays/ObjOvercurrent.h"
#include "testsys/modules/relays/RelayObjectFile.h"
#include "testsys/shell/config/RioImport.h"

namespace {

// Object files are kilobytes; a library of large tables stays far below this.
constexpr size_t kMaxFileSize = size_t(256) << 20;
constexpr size_t kMinCharacteristicSize = 4 + 4 + 4 + 1 + 4;  // name length .. stage count

void WithinOr(int32_t& v, int32_t lo, int32_t hi, int32_t fallback) {
    if (v < lo || v > hi) v = fallback;
}

/// The body of a file of `version` into `o`: V1.11 and later carry the newer configuration.
void ReadFileBody(TObjOvercurrent& o, ByteReader& f, TFileVersion version) {
    o.ReadBody(f, version,
               version >= TFileVersion{1, 11} ? TFileVersion{2, 0} : TFileVersion{1, 0});
}

std::string_view AsText(const Bytes& data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace

void TObjOvercurrent::WriteBody(ByteWriter& f) const {
    WriteBodyWith(f, PhaseVoltage, TestCurrent);
}

void TObjOvercurrent::WriteBodyWith(ByteWriter& f, double phaseVoltage, double testCurrent) const {
    Config.Write(f);
    WriteToleranceIT(f, Tolerance);
    f.Bool(Directional);
    f.I32(CTDirection);
    f.I32(VTDirection);
    f.I32(FaultType);
    f.F64(phaseVoltage);
    f.F64(CurrentAngle);
    f.I32(static_cast<int32_t>(Points.size()));
    for (const TPointITRange& p : Points) f.F64(p.Current);
    f.F64(MaxTime);
    f.F64(PauseTime);
    f.I32(ScaleType);
    f.I32(Units);
    f.I32(static_cast<int32_t>(Library.size()));
    for (const auto& c : Library) c->Write(f);
    f.F64(testCurrent);
    f.F64(PreFaultCurrent);
    f.F64(PreFaultAngle);
    f.F64(PreFaultTime);
    f.Raw(Colors.Raw.data(), Colors.Raw.size());
    for (const TDataComplexHIT* hit : {HitLN, HitLL, HitI2, HitI0})
        f.I32(IndexOfCharacteristic(hit));
}

void TObjOvercurrent::ReadToleranceRecord(ByteReader& f, TFileVersion version) {
    if (version.Major == 1 && version.Minor == 9) {
        // The older 40-byte record: the fields after TimeAbs keep their values.
        Tolerance.ShowBand = f.U8() != 0;
        f.Skip(7);
        Tolerance.CurrentPercent = f.F64();
        Tolerance.CurrentAbs = f.F64();
        Tolerance.TimePercent = f.F64();
        Tolerance.TimeAbs = f.F64();
        return;
    }
    Tolerance = ReadToleranceIT(f);
}

void TObjOvercurrent::ReadBody(ByteReader& f, TFileVersion version, TFileVersion mode) {
    Config.Read(f, mode);
    ReadToleranceRecord(f, version);
    Directional = f.Bool();
    CTDirection = f.I32();
    VTDirection = f.I32();
    FaultType = f.I32();
    PhaseVoltage = f.F64();
    CurrentAngle = f.F64();
    const int32_t n = f.Count(8);
    Points.reserve(Points.size() + static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        TPointITRange p;
        p.Current = f.F64();
        Points.push_back(p);
    }
    MaxTime = f.F64();
    PauseTime = f.F64();
    ScaleType = f.I32();
    Units = f.I32();
    const int32_t count = f.Count(kMinCharacteristicSize);
    for (int32_t k = 0; k < count; ++k) {
        auto c = std::make_unique<TDataComplexHIT>();
        c->Read(f);
        Library.push_back(std::move(c));
    }
    TestCurrent = f.F64();
    PreFaultCurrent = f.F64();
    PreFaultAngle = f.F64();
    PreFaultTime = f.F64();
    f.Raw(Colors.Raw.data(), Colors.Raw.size());
    for (THITRef* a : {&HitLN, &HitLL, &HitI2, &HitI0}) {
        const int32_t index = f.I32();
        *a = index >= 0 && static_cast<size_t>(index) < Library.size()
                 ? Library[static_cast<size_t>(index)].get()
                 : nullptr;
    }
    SanitizeCodes();
}

void TObjOvercurrent::SanitizeCodes() {
    // Codes index combos and tables of the window: a damaged file gets the default of each
    // code that does not fit.
    WithinOr(CTDirection, 0, 1, 0);
    WithinOr(VTDirection, 0, 1, 1);
    WithinOr(FaultType, 0, kOcFaultTypeCount - 1, 0);
    WithinOr(ScaleType, 0, 3, 0);
    WithinOr(Units, 0, 1, 0);
}

Bytes TObjOvercurrent::FileBytes() const {
    ByteWriter w;
    w.Raw(Header().Bytes.data(), kDataFileHeaderSize);
    WriteBody(w);
    return w.Take();
}

void TObjOvercurrent::TakeStoredFrom(TObjOvercurrent& read) {
    Config = read.Config;
    Tolerance = read.Tolerance;
    Directional = read.Directional;
    CTDirection = read.CTDirection;
    VTDirection = read.VTDirection;
    FaultType = read.FaultType;
    PhaseVoltage = read.PhaseVoltage;
    CurrentAngle = read.CurrentAngle;
    Points = std::move(read.Points);
    MaxTime = read.MaxTime;
    PauseTime = read.PauseTime;
    ScaleType = read.ScaleType;
    Units = read.Units;
    // The characteristics move as they are: the references stay valid.
    Library = std::move(read.Library);
    HitLN = read.HitLN;
    HitLL = read.HitLL;
    HitI2 = read.HitI2;
    HitI0 = read.HitI0;
    ShownHIT = ActiveHIT = nullptr;
    read.HitLN = read.HitLL = read.HitI2 = read.HitI0 = nullptr;
    TestCurrent = read.TestCurrent;
    PreFaultCurrent = read.PreFaultCurrent;
    PreFaultAngle = read.PreFaultAngle;
    PreFaultTime = read.PreFaultTime;
    Colors = read.Colors;
    FaultRegime.SetRangeFromConfig(true);
    PreFaultRegime.SetRangeFromConfig(true);
}

TObjectFileKind TObjOvercurrent::FileKind() {
    return {&OvercurrentFileHeader(), {1, 9}, kOvercurrentReadErrorText};
}

std::string TObjOvercurrent::OpenRefusal(const std::string& path) {
    return RelayObjectFileRefusal(
        path, ".OVC", FileKind(),
        [](ByteReader& f, TFileVersion v) {
            TObjOvercurrent read;
            ReadFileBody(read, f, v);
        },
        {"DEVICE", "OVERCURRENT"},
        [](std::string_view text) { TObjOvercurrent().ImportRio(text); });
}

bool TObjOvercurrent::LoadFromFile() {
    const std::optional<Bytes> data = ReadRelayObjectFile(
        FileName, ".OVC", kMaxFileSize, kOvercurrentReadErrorText, [this] { SetDefaults(); });
    return data && LoadFromData(*data);
}

bool TObjOvercurrent::LoadFromData(const Bytes& data) {
    const std::string ext = UpperFileExt(FileName);
    // Read into an object of its own: this one changes only when the whole file was read.
    TObjOvercurrent read;
    if (ext == ".OVC") {
        const OwnFileRead r =
            ReadObjectFileData(data, FileName, FileKind(),
                               [&](ByteReader& f, TFileVersion v) { ReadFileBody(read, f, v); });
        if (r == OwnFileRead::Read) {
            TakeStoredFrom(read);
            return true;
        }
        if (r == OwnFileRead::Failed) SetDefaults();
        FileName.clear();
        return false;
    }
    if (ext == ".RIO") {
        // Keys the file does not name keep the values this object has.
        read.Config = Config;
        read.Tolerance = Tolerance;
        read.Directional = Directional;
        read.CTDirection = CTDirection;
        read.VTDirection = VTDirection;
        TRioLimits limited;
        try {
            limited = read.ImportRio(AsText(data));
        } catch (const std::exception&) {
            ShowError(FileErrorText(kOvercurrentReadErrorText, FileName));
            SetDefaults();
            FileName.clear();
            return false;
        }
        ShowRioLimits(FileName, limited);
        Config = read.Config;
        Tolerance = read.Tolerance;
        Directional = read.Directional;
        CTDirection = read.CTDirection;
        VTDirection = read.VTDirection;
        for (int32_t g = ocGroupLN; g <= ocGroupI0; ++g)
            if (TDataComplexHIT* imported = *read.GroupAssignment(g))
                *GroupAssignment(g) = imported;
        for (auto& c : read.Library) Library.push_back(std::move(c));
        FaultRegime.SetRangeFromConfig(true);
        PreFaultRegime.SetRangeFromConfig(true);
        return true;
    }
    FileName.clear();
    return false;
}

bool TObjOvercurrent::SaveToFile() {
    return SaveRelayObjectFile(
        FileName, ".ovc", kOvercurrentOverwriteText, Header(), [&](ByteWriter& w) { WriteBody(w); },
        kOvercurrentWriteErrorText);
}
