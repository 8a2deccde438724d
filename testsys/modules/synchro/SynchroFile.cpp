// The .syn file of the synchronizer test object and the loader that also takes RIO files.
//
// Layout after the 131-byte header (little-endian; Double = IEEE 64-bit, int32 signed):
//   1  the configuration block (TConfigGeneral)
//   2  144-byte settings block: CBCloseTime, PhaseShift (Double); OutputSignal, PhaseSequence1,
//      PhaseSystem1, PhaseSequence2, PhaseSystem2 (int32); 4 padding bytes (zero); dUmin,
//      dUmax, UTolAbs, UTolRel, dfmin, dfmax, FTolAbs, FTolRel, CloseAngle, AngleTolAbs,
//      AngleTolRel, DeadZoneInner, DeadZoneOuter (Double)
//   3  wiring: 11 int32 UOutSys1, UOutSys2, UOutSys1Second, UOutSys2Second, InUUp, InUDown,
//      InFUp, InFDown, InCBClose, OutStart, OutRelease
//   4  9 Double U1, Phi1, F1, U2Begin, Phi2Begin, F2Begin, U2End, Phi2End, F2End
//   5  int32 Mode;  6  Double dUdt, dfdt
//   7  int32 N;  8  N x (U, Phi, F)
//   9  int32 M;  10 M x (U, Phi, F, UEnd, PhiEnd, FEnd, dUdt, dfdt)
//   11 the 11 model parameters;  12 int32 SlipPeriods;  13 Double MaxTime, PauseTime
//   14 the 112-byte colour block
// Versions: V2.2 and V2.3 are read; V2.2 carries the older configuration layout.

#include <algorithm>

#include "graphlib/core/TextUtils.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/zones/RioZones.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/modules/synchro/ObjSynchro.h"
#include "testsys/shell/config/RioImport.h"

namespace {

// Object files and settings exports are kilobytes; a point list of a million points is 24 MB.
constexpr size_t kMaxFileSize = size_t(256) << 20;

std::string UpperExt(const std::string& path) {
    std::string ext = ExtractFileExt(path);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

}  // namespace

void TObjSynchro::WriteSettingsBlock(ByteWriter& f) const {
    f.F64(CBCloseTime);
    f.F64(PhaseShift);
    f.I32(OutputSignal);
    f.I32(PhaseSequence1);
    f.I32(PhaseSystem1);
    f.I32(PhaseSequence2);
    f.I32(PhaseSystem2);
    f.Zeros(4);
    for (double v : {dUmin, dUmax, UTolAbs, UTolRel, dfmin, dfmax, FTolAbs, FTolRel, CloseAngle,
                     AngleTolAbs, AngleTolRel, DeadZoneInner, DeadZoneOuter})
        f.F64(v);
}

void TObjSynchro::ReadSettingsBlock(ByteReader& f) {
    CBCloseTime = f.F64();
    PhaseShift = f.F64();
    OutputSignal = f.I32();
    PhaseSequence1 = f.I32();
    PhaseSystem1 = f.I32();
    PhaseSequence2 = f.I32();
    PhaseSystem2 = f.I32();
    f.Skip(4);
    for (double* v : {&dUmin, &dUmax, &UTolAbs, &UTolRel, &dfmin, &dfmax, &FTolAbs, &FTolRel,
                      &CloseAngle, &AngleTolAbs, &AngleTolRel, &DeadZoneInner, &DeadZoneOuter})
        *v = f.F64();
}

void TObjSynchro::WriteBody(ByteWriter& f) const {
    Config.Write(f);
    WriteSettingsBlock(f);
    for (int32_t v : {UOutSys1, UOutSys2, UOutSys1Second, UOutSys2Second, InUUp, InUDown, InFUp,
                      InFDown, InCBClose, OutStart, OutRelease})
        f.I32(v);
    for (double v : {U1, Phi1, F1, U2Begin, Phi2Begin, F2Begin, U2End, Phi2End, F2End}) f.F64(v);
    f.I32(Mode);
    f.F64(dUdt);
    f.F64(dfdt);
    f.I32(static_cast<int32_t>(Points.size()));
    for (const auto& p : Points)
        for (double v : {p->U, p->Phi, p->F}) f.F64(v);
    f.I32(static_cast<int32_t>(ManualPoints.size()));
    for (const auto& p : ManualPoints) {
        const TPointControlManual* m = AsManual(p.get());
        const TPointControlManual none;
        if (!m) m = &none;  // never: the trajectory list holds trajectory points only
        for (double v : {p->U, p->Phi, p->F, m->UEnd, m->PhiEnd, m->FEnd, m->dUdt, m->dfdt})
            f.F64(v);
    }
    for (double v : ModelParams.ToArray()) f.F64(v);
    f.I32(SlipPeriods);
    f.F64(MaxTime);
    f.F64(PauseTime);
    f.Raw(SynchroColors.Raw.data(), SynchroColors.Raw.size());
}

void TObjSynchro::ReadBody(ByteReader& f, int Version) {
    ClearPoints();
    ClearManualPoints();
    Config.Read(f, {Version >= 2 ? 2 : 1, 0});
    ReadSettingsBlock(f);
    for (int32_t* v : {&UOutSys1, &UOutSys2, &UOutSys1Second, &UOutSys2Second, &InUUp, &InUDown,
                       &InFUp, &InFDown, &InCBClose, &OutStart, &OutRelease})
        *v = f.I32();
    for (double* v : {&U1, &Phi1, &F1, &U2Begin, &Phi2Begin, &F2Begin, &U2End, &Phi2End, &F2End})
        *v = f.F64();
    Mode = f.I32();
    dUdt = f.F64();
    dfdt = f.F64();
    const int32_t n = f.Count(24);
    for (int32_t i = 0; i < n; ++i) {
        auto p = std::make_unique<TPointControl>();
        p->U = f.F64();
        p->Phi = f.F64();
        p->F = f.F64();
        Points.push_back(std::move(p));
    }
    const int32_t m = f.Count(64);
    for (int32_t i = 0; i < m; ++i) {
        auto p = std::make_unique<TPointControlManual>();
        for (double* v :
             {&p->U, &p->Phi, &p->F, &p->UEnd, &p->PhiEnd, &p->FEnd, &p->dUdt, &p->dfdt})
            *v = f.F64();
        ManualPoints.push_back(std::move(p));
    }
    std::array<double, TModelParams::kCount> params{};
    for (double& v : params) v = f.F64();
    ModelParams = TModelParams::FromArray(params);
    SlipPeriods = f.I32();
    MaxTime = f.F64();
    PauseTime = f.F64();
    f.Raw(SynchroColors.Raw.data(), SynchroColors.Raw.size());
    LastCmdAngle = kNoAngle;
    LastCloseAngle = kNoAngle;
}

Bytes TObjSynchro::FileBytes() const {
    ByteWriter w;
    w.Raw(SynchroFileHeader().Bytes.data(), kDataFileHeaderSize);
    WriteBody(w);
    return w.Take();
}

namespace {

/// Codes that index tables and lists of the window must stay inside them; a damaged file gets
/// the default of each code that does not.
void SanitizeCodes(TObjSynchro& o) {
    const auto within = [](int32_t& v, int32_t lo, int32_t hi, int32_t def) {
        if (v < lo || v > hi) v = def;
    };
    within(o.OutputSignal, 0, 2, osPulse);
    within(o.PhaseSequence1, 0, 1, 0);
    within(o.PhaseSequence2, 0, 1, 0);
    within(o.PhaseSystem1, 0, kPhaseSystemCount - 1, 3);
    within(o.PhaseSystem2, 0, kPhaseSystemCount - 1, 3);
    within(o.UOutSys1, 0, 2, 0);
    within(o.UOutSys2, 0, 2, 1);
    within(o.UOutSys1Second, 0, 3, 0);
    within(o.UOutSys2Second, 0, 3, 0);
    within(o.InUUp, 0, 7, 0);
    within(o.InUDown, 0, 7, 1);
    within(o.InFUp, 0, 7, 2);
    within(o.InFDown, 0, 7, 3);
    within(o.InCBClose, 0, 7, 4);
    within(o.OutStart, 0, 7, 0);
    within(o.OutRelease, 0, 7, 1);
    within(o.Mode, 0, kSynchroModeCount - 1, smWindow);
}

/// Copies the stored settings (everything a file holds but the points).
void CopySettings(TObjSynchro& to, const TObjSynchro& from) {
    to.Config = from.Config;
    to.CBCloseTime = from.CBCloseTime;
    to.PhaseShift = from.PhaseShift;
    to.OutputSignal = from.OutputSignal;
    to.PhaseSequence1 = from.PhaseSequence1;
    to.PhaseSystem1 = from.PhaseSystem1;
    to.PhaseSequence2 = from.PhaseSequence2;
    to.PhaseSystem2 = from.PhaseSystem2;
    to.dUmin = from.dUmin;
    to.dUmax = from.dUmax;
    to.UTolAbs = from.UTolAbs;
    to.UTolRel = from.UTolRel;
    to.dfmin = from.dfmin;
    to.dfmax = from.dfmax;
    to.FTolAbs = from.FTolAbs;
    to.FTolRel = from.FTolRel;
    to.CloseAngle = from.CloseAngle;
    to.AngleTolAbs = from.AngleTolAbs;
    to.AngleTolRel = from.AngleTolRel;
    to.DeadZoneInner = from.DeadZoneInner;
    to.DeadZoneOuter = from.DeadZoneOuter;
    to.UOutSys1 = from.UOutSys1;
    to.UOutSys2 = from.UOutSys2;
    to.UOutSys1Second = from.UOutSys1Second;
    to.UOutSys2Second = from.UOutSys2Second;
    to.InUUp = from.InUUp;
    to.InUDown = from.InUDown;
    to.InFUp = from.InFUp;
    to.InFDown = from.InFDown;
    to.InCBClose = from.InCBClose;
    to.OutStart = from.OutStart;
    to.OutRelease = from.OutRelease;
    to.U1 = from.U1;
    to.Phi1 = from.Phi1;
    to.F1 = from.F1;
    to.U2Begin = from.U2Begin;
    to.Phi2Begin = from.Phi2Begin;
    to.F2Begin = from.F2Begin;
    to.U2End = from.U2End;
    to.Phi2End = from.Phi2End;
    to.F2End = from.F2End;
    to.Mode = from.Mode;
    to.dUdt = from.dUdt;
    to.dfdt = from.dfdt;
    to.ModelParams = from.ModelParams;
    to.SlipPeriods = from.SlipPeriods;
    to.MaxTime = from.MaxTime;
    to.PauseTime = from.PauseTime;
    to.SynchroColors = from.SynchroColors;
}

/// The body of a file of `version` into `o`: V2.3 carries the newer configuration.
void ReadFileBody(TObjSynchro& o, ByteReader& f, TFileVersion version) {
    o.ReadBody(f, version >= TFileVersion{2, 3} ? 2 : 1);
}

/// "<message> <<full path>>!", the RIO import's error text.
std::string RioErrorText(const std::string& path) {
    return std::string(kSynchroReadErrorText) + " <" + path + ">!";
}

}  // namespace

TObjectFileKind TObjSynchro::FileKind() {
    return {&SynchroFileHeader(), {2, 2}, kSynchroReadErrorText};
}

std::string TObjSynchro::OpenRefusal(const std::string& path) {
    const std::string ext = UpperExt(path);
    if (ext == ".SYN")
        return ObjectFileRefusal(path, FileKind(), [](ByteReader& f, TFileVersion v) {
            TObjSynchro read;
            ReadFileBody(read, f, v);
        });
    if (ext != ".RIO") return ForeignObjectFileText(path, kSynchroReadErrorText);
    std::string refusal =
        RioFileRefusal(path, kSynchroReadErrorText, {"DEVICE", "SYNCHRO", "CHARSYNC"});
    if (!refusal.empty()) return refusal;
    const std::optional<std::string> failure =
        RioImportFailure(path, [](std::string_view text) { TObjSynchro().ImportRio(text); });
    if (!failure) return {};
    return RioErrorText(path) + (failure->empty() ? "" : "\n" + *failure);
}

bool TObjSynchro::LoadFromFile() {
    const std::string ext = UpperExt(FileName);
    if (FileName.empty() || !FileExists(FileName) || (ext != ".SYN" && ext != ".RIO")) {
        FileName.clear();
        return false;
    }
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(FileName, kMaxFileSize);
    } catch (const FileOpenError&) {
        ShowError(ext == ".RIO" ? RioErrorText(FileName)
                                : FileErrorText(kSynchroReadErrorText, FileName));
        SetDefaults();
        FileName.clear();
        return false;
    }
    if (!data) {  // gone between the two looks
        FileName.clear();
        return false;
    }
    return LoadFromData(*data);
}

bool TObjSynchro::LoadFromData(const Bytes& data) {
    const std::string ext = UpperExt(FileName);
    // Read into an object of its own: this one changes only when the whole file was read.
    TObjSynchro read;
    bool loaded = false;
    if (ext == ".SYN") {
        loaded = ReadObjectFileData(data, FileName, FileKind(), [&](ByteReader& r, TFileVersion v) {
                     ReadFileBody(read, r, v);
                 }) == OwnFileRead::Read;
    } else if (ext == ".RIO") {
        // Keys the file does not name keep their values.
        CopySettings(read, *this);
        try {
            ShowRioLimits(FileName, read.ImportRio(std::string_view(
                                        reinterpret_cast<const char*>(data.data()), data.size())));
            loaded = true;
        } catch (const RioConvertError&) {
            ShowError(RioErrorText(FileName));
        }
    }
    if (!loaded) {
        SetDefaults();
        FileName.clear();
        return false;
    }
    SanitizeCodes(read);
    CopySettings(*this, read);
    if (ext == ".SYN") {
        Points = std::move(read.Points);
        ManualPoints = std::move(read.ManualPoints);
        ActivePoints = Mode == smTrajectory ? &ManualPoints : &Points;
    }
    LastCmdAngle = kNoAngle;
    LastCloseAngle = kNoAngle;
    return true;
}

bool TObjSynchro::SaveToFile() {
    const std::string target = ChangeFileExt(FileName, ".syn");
    // An imported RIO file is saved as the object file beside it; one that is there already
    // is replaced only when the user says so.
    if (UpperExt(FileName) == ".RIO" && FileExists(target) &&
        AskQuestion(kOverwriteQuestionText) != mrYes)
        return false;
    FileName = target;
    return WriteOwnFile(
        FileName, SynchroFileHeader(), [&](ByteWriter& w) { WriteBody(w); },
        kSynchroWriteErrorText);
}
