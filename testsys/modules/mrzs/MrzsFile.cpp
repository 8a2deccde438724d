// The .mrz (MRZS-05M) and .mrl (MRZS-05L) object files.
//
// After the 131-byte header: the overcurrent body (OvercurrentFile.cpp), then, little-endian
// (Integer int32, Double IEEE 64-bit, Boolean one byte 0/1):
//    1-3  TA, TV, TA0
//    4    identity block, 36 bytes: 0 NumInNet; 4 SerialNum; 8 NameDevice[8]; 16 VerProg (minor,
//         major); 18 NameFider[16]
//    5    EnabledMSZ
//    6    stage 1 block, 24: 0 MSZ1; 8 Iust1; 16 Tust1
//    7    stage 2 block, 48: 0 MSZ2; 4 TypH2; 8 Iust2; 16 TUst2; 24 PryscorenaMSZ2_KZ;
//         25 PryscorenaMSZ2; 32 TPryscorena; 40 TBeginPryscorena_KZ
//    8    earth-fault block, 72: 0 NZZ; 8 Ust3U0; 16 Iust3I0; 24 NZ; 32 TustNZ; 40 DirectNZZ;
//         44 On3U0; 48 Tust3U0; 56 On3I0; 64 Tust3I0
//    9    reclose block, 48: 0 APV; 1 APVOn; 2-4 PuskMSZ1..3; 8 TAPV; 16 TBlockAPV1;
//         24 TBlockAPV2; 32 four Integers
//    10   tolerance block, 96: 12 Doubles
//    11   .mrl: TolZOPR, TolZOPA
//    12   per binary input: State, Character, PauseTime, count n, n flags
//    13   per relay output: [.mrl: Type], count n, n flags
//    14   per relay output: BIOut
//    15   per LED: [.mrl: Type], count n, n flags
//    16   per defined function: Type, PauseTime, OperateTime, count n, n flags [.mrl: 2 x n more]
//    17   dPhi, TPausePOrgan, the spare Double
//    18   plan count N (21 / 39), N flags
//    19   TypH;  20 TMSZ, T3U0, T3I0, TPauseStep;  21 .mrl: TI2;  22 StopOnMinusRes
//    23   per binary input: BinarOut, BinarInParOut          (.mrz ends here)
//    24   stage 3 block, 24;  25 negative-sequence block, 24: 0 ZOP; 1 ZOPOn; 8 KustZOP;
//         16 TustZOP;  26 breaker-failure block, 32: 0 PRVV; 1 PRVVOn; 2-4 PuskPRVV1..3;
//         8 IustPRVV; 16 Tust1PRVV; 24 Tust2PRVV
//    27   per button: count n, n flags;  28 TypRele3I0;  29 TLongQ, TOnQ, TOffQ
//    30   ACHR_CHAPV, ACHR_CHAPVOn;  31 TToAvar, TAvar, count n, n flags;  32 count n, n flags
//    33   TolPRVVR, TolPRVVA, TIPRVV (an older .mrl ends before them)
// Padding bytes of the blocks are written as zeros and skipped when read. The counts of the
// variants: inputs 8 / 5, relay outputs 7 / 6, LEDs 6 / 6, defined functions 1 / 5.

#include <cstring>
#include <utility>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ReadErrorReason.h"
#include "testsys/modules/mrzs/ObjMRZC.h"
#include "testsys/shell/link/DataModuleCom.h"

namespace {

constexpr size_t kMaxFileSize = size_t(64) << 20;

bool Is05L(int variant) {
    return variant == kMrzsVariant05L;
}

// ---- block writers and readers ----

/// A raw block: its fields at their offsets, the padding zero.
class Block {
public:
    explicit Block(size_t size) : bytes_(size, 0) {}
    Block& U8(size_t at, uint8_t v) {
        bytes_[at] = v;
        return *this;
    }
    Block& Bool(size_t at, bool v) { return U8(at, v ? 1 : 0); }
    Block& I32(size_t at, int32_t v) {
        for (size_t k = 0; k < 4; ++k)
            bytes_[at + k] = static_cast<uint8_t>(uint32_t(v) >> (8 * k));
        return *this;
    }
    Block& F64(size_t at, double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (size_t k = 0; k < 8; ++k) bytes_[at + k] = static_cast<uint8_t>(u >> (8 * k));
        return *this;
    }
    Block& Raw(size_t at, const uint8_t* p, size_t n) {
        std::memcpy(bytes_.data() + at, p, n);
        return *this;
    }
    void To(ByteWriter& w) const { w.Raw(bytes_.data(), bytes_.size()); }

private:
    Bytes bytes_;
};

/// A raw block read whole; its fields taken from their offsets.
class BlockIn {
public:
    BlockIn(ByteReader& r, size_t size) : bytes_(r.RawBytes(size)) {}
    bool Bool(size_t at) const { return bytes_.at(at) != 0; }
    int32_t I32(size_t at) const {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v |= uint32_t(bytes_.at(at + k)) << (8 * k);
        return static_cast<int32_t>(v);
    }
    double F64(size_t at) const {
        uint64_t u = 0;
        for (size_t k = 0; k < 8; ++k) u |= uint64_t(bytes_.at(at + k)) << (8 * k);
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    void Raw(size_t at, uint8_t* p, size_t n) const {
        if (at + n > bytes_.size()) throw ReadError("block field beyond the block");
        std::memcpy(p, bytes_.data() + at, n);
    }
    // The same fields taken into their places, shaped like Block's setters so that one layout
    // serves both ways.
    BlockIn& U8(size_t at, uint8_t& v) {
        Raw(at, &v, 1);
        return *this;
    }
    BlockIn& Bool(size_t at, bool& v) {
        v = Bool(at);
        return *this;
    }
    BlockIn& I32(size_t at, int32_t& v) {
        v = I32(at);
        return *this;
    }
    BlockIn& F64(size_t at, double& v) {
        v = F64(at);
        return *this;
    }
    BlockIn& Raw(size_t at, uint8_t* p, size_t n) {
        std::as_const(*this).Raw(at, p, n);
        return *this;
    }

private:
    Bytes bytes_;
};

/// A block's size and where its fields stand: `fields(b, o)` runs over a Block with a const
/// object when writing and over a BlockIn with the object to fill when reading.
template <size_t Size, class Fields>
struct BlockLayout {
    Fields fields;
};

template <size_t Size, class Fields>
constexpr BlockLayout<Size, Fields> Layout(Fields fields) {
    return {fields};
}

template <size_t Size, class Fields>
void PutBlock(ByteWriter& w, const TObjMRZC& o, const BlockLayout<Size, Fields>& layout) {
    Block b(Size);
    layout.fields(b, o);
    b.To(w);
}

template <size_t Size, class Fields>
void TakeBlock(ByteReader& r, TObjMRZC& o, const BlockLayout<Size, Fields>& layout) {
    BlockIn b(r, Size);
    layout.fields(b, o);
}

// The identity block's VerProg (16, minor then major) is kept apart: it is one field of two
// bytes.
constexpr auto kIdentityBlock = Layout<36>([](auto& b, auto& o) {
    b.U8(0, o.NumInNet).I32(4, o.SerialNum).Raw(8, o.NameDevice.data(), 8);
    b.Raw(18, o.NameFider.data(), 16);
});
constexpr auto kStage1Block =
    Layout<24>([](auto& b, auto& o) { b.Bool(0, o.MSZ1).F64(8, o.Iust1).F64(16, o.Tust1); });
constexpr auto kStage2Block = Layout<48>([](auto& b, auto& o) {
    b.Bool(0, o.MSZ2)
        .I32(4, o.TypH2)
        .F64(8, o.Iust2)
        .F64(16, o.TUst2)
        .Bool(24, o.PryscorenaMSZ2_KZ)
        .Bool(25, o.PryscorenaMSZ2)
        .F64(32, o.TPryscorena)
        .F64(40, o.TBeginPryscorena_KZ);
});
constexpr auto kEarthFaultBlock = Layout<72>([](auto& b, auto& o) {
    b.Bool(0, o.NZZ)
        .F64(8, o.Ust3U0)
        .F64(16, o.Iust3I0)
        .Bool(24, o.NZ)
        .F64(32, o.TustNZ)
        .I32(40, o.DirectNZZ)
        .Bool(44, o.On3U0)
        .F64(48, o.Tust3U0)
        .Bool(56, o.On3I0)
        .F64(64, o.Tust3I0);
});
constexpr auto kRecloseBlock = Layout<48>([](auto& b, auto& o) {
    b.Bool(0, o.APV).Bool(1, o.APVOn).Bool(2, o.PuskMSZ1).Bool(3, o.PuskMSZ2).Bool(4, o.PuskMSZ3);
    b.F64(8, o.TAPV).F64(16, o.TBlockAPV1).F64(24, o.TBlockAPV2);
    for (size_t k = 0; k < 4; ++k) b.I32(32 + 4 * k, o.APVReserve[k]);
});
constexpr auto kStage3Block =
    Layout<24>([](auto& b, auto& o) { b.Bool(0, o.MSZ3).F64(8, o.Iust3).F64(16, o.Tust3); });
constexpr auto kNegativeSequenceBlock = Layout<24>([](auto& b, auto& o) {
    b.Bool(0, o.ZOP).Bool(1, o.ZOPOn).F64(8, o.KustZOP).F64(16, o.TustZOP);
});
constexpr auto kBreakerFailureBlock = Layout<32>([](auto& b, auto& o) {
    b.Bool(0, o.PRVV)
        .Bool(1, o.PRVVOn)
        .Bool(2, o.PuskPRVV1)
        .Bool(3, o.PuskPRVV2)
        .Bool(4, o.PuskPRVV3)
        .F64(8, o.IustPRVV)
        .F64(16, o.Tust1PRVV)
        .F64(24, o.Tust2PRVV);
});

void WriteFlags(ByteWriter& w, const TMrzsFlags& flags, size_t n) {
    for (size_t k = 0; k < n; ++k) w.Bool(k < flags.size() && flags[k]);
}

/// n flags, then fitted to the list's length: a row the list does not have is dropped, a
/// missing one is False.
void ReadFlags(ByteReader& r, TMrzsFlags& flags, size_t n, int rows) {
    flags.assign(n, false);
    for (size_t k = 0; k < n; ++k) flags[k] = r.Bool();
    flags.resize(static_cast<size_t>(rows), false);
}

void WriteCountedFlags(ByteWriter& w, const TMrzsFlags& flags) {
    w.I32(static_cast<int32_t>(flags.size()));
    WriteFlags(w, flags, flags.size());
}

void ReadCountedFlags(ByteReader& r, TMrzsFlags& flags, int rows) {
    const auto n = static_cast<size_t>(r.Count(1));
    ReadFlags(r, flags, n, rows);
}

void WithinOr(int32_t& v, int32_t lo, int32_t hi, int32_t fallback) {
    if (v < lo || v > hi) v = fallback;
}

/// The body of a file of `version` into `o`: V1.21 and later carry the newer configuration.
void ReadFileBody(TObjMRZC& o, ByteReader& f, TFileVersion version) {
    o.ReadBody(f, version,
               version >= TFileVersion{1, 21} ? TFileVersion{2, 0} : TFileVersion{1, 0});
}

}  // namespace

const TDataFileHeader& MrzsHeader05M() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("MRZ", "V1.22", "Data of МРЗС-05М", "DUZU MRZS-05M relay");
    return h;
}

const TDataFileHeader& MrzsHeader05L() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("MRL", "V1.27", "Data of МРЗС-05Л", "DUZU MRZS-05L relay");
    return h;
}

// ---- writing -----------------------------------------------------------------------------------

void TObjMRZC::WriteBody(ByteWriter& f) const {
    // The fault voltage and the test current are where an automatic test left them; the window
    // sets both to 0 whenever it opens an object, so the file holds that.
    WriteBodyWith(f, 0, 0);
    const bool l = Is05L(Variant);
    const TMrzsVariantInfo& v = MrzsVariant(Variant);

    f.I32(TA);
    f.I32(TV);
    f.I32(TA0);
    {
        Block identity(36);
        kIdentityBlock.fields(identity, *this);
        identity.U8(16, static_cast<uint8_t>(VerProg & 0xFF));  // minor
        identity.U8(17, static_cast<uint8_t>(VerProg >> 8));    // major
        identity.To(f);
    }
    f.Bool(EnabledMSZ);
    PutBlock(f, *this, kStage1Block);
    PutBlock(f, *this, kStage2Block);
    PutBlock(f, *this, kEarthFaultBlock);
    PutBlock(f, *this, kRecloseBlock);
    for (double x : {Tol3I0R, Tol3I0A, Tol3U0R, Tol3U0A, TolPhi, KpMSZmin, KpMSZmax, Kp3I0min,
                     Kp3I0max, Kp3U0min, Kp3U0max, KpPhi})
        f.F64(x);
    if (l) {
        f.F64(TolZOPR);
        f.F64(TolZOPA);
    }
    for (int i = 0; i < v.InputCount; ++i) {
        const TReleIn& in = ReleIn[static_cast<size_t>(i)];
        f.I32(in.State);
        f.I32(in.Character);
        f.F64(in.PauseTime);
        WriteCountedFlags(f, in.Functions);
    }
    for (int i = 0; i < v.RelayCount; ++i) {
        const TReleOut& out = ReleOut[static_cast<size_t>(i)];
        if (l) f.I32(out.Type);
        WriteCountedFlags(f, out.Functions);
    }
    for (int i = 0; i < v.RelayCount; ++i) f.I32(BIOut[static_cast<size_t>(i)]);
    for (int i = 0; i < v.LedCount; ++i) {
        const TLampIndicate& led = LampIndicate[static_cast<size_t>(i)];
        if (l) f.I32(led.Type);
        WriteCountedFlags(f, led.Functions);
    }
    for (int i = 0; i < v.DefinedFunctionCount; ++i) {
        const TOFunc& of = OFunc[static_cast<size_t>(i)];
        f.I32(of.Type);
        f.F64(of.PauseTime);
        f.F64(of.OperateTime);
        const size_t n = of.Sources[0].size();
        f.I32(static_cast<int32_t>(n));
        WriteFlags(f, of.Sources[0], n);
        if (l) {
            WriteFlags(f, of.Sources[1], n);
            WriteFlags(f, of.Sources[2], n);
        }
    }
    f.F64(dPhi);
    f.F64(TPausePOrgan);
    f.F64(SpareDouble);
    f.I32(v.PlanFlagsStored);
    for (int k = 0; k < v.PlanFlagsStored; ++k) f.Bool(TestPlan[static_cast<size_t>(k)]);
    f.I32(TypH);
    f.F64(TMSZ);
    f.F64(T3U0);
    f.F64(T3I0);
    f.F64(TPauseStep);
    if (l) f.F64(TI2);
    f.Bool(StopOnMinusRes);
    for (int i = 0; i < v.InputCount; ++i) {
        f.I32(BinarOutTester[static_cast<size_t>(i)].BinarOut);
        f.I32(BinarOutTester[static_cast<size_t>(i)].BinarInParOut);
    }
    if (!l) return;

    PutBlock(f, *this, kStage3Block);
    PutBlock(f, *this, kNegativeSequenceBlock);
    PutBlock(f, *this, kBreakerFailureBlock);
    for (const TFButtons& b : FButtons) WriteCountedFlags(f, b.Functions);
    f.I32(TypRele3I0);
    f.F64(TLongQ);
    f.F64(TOnQ);
    f.F64(TOffQ);
    f.Bool(ACHR_CHAPV);
    f.Bool(ACHR_CHAPVOn);
    f.F64(AnalogRegistrator.TToAvar);
    f.F64(AnalogRegistrator.TAvar);
    WriteCountedFlags(f, AnalogRegistrator.Starts);
    WriteCountedFlags(f, DiscretRegistrator.Starts);
    f.F64(TolPRVVR);
    f.F64(TolPRVVA);
    f.F64(TIPRVV);
}

// ---- reading -----------------------------------------------------------------------------------

void TObjMRZC::ReadBody(ByteReader& f, TFileVersion version, TFileVersion mode) {
    TObjOvercurrent::ReadBody(f, version, mode);
    const bool l = Is05L(Variant);
    const TMrzsVariantInfo& v = MrzsVariant(Variant);

    TA = f.I32();
    TV = f.I32();
    TA0 = f.I32();
    {
        BlockIn identity(f, 36);
        kIdentityBlock.fields(identity, *this);
        uint8_t ver[2];
        identity.Raw(16, ver, 2);
        VerProg = static_cast<uint16_t>(ver[1] << 8 | ver[0]);
    }
    EnabledMSZ = f.Bool();
    TakeBlock(f, *this, kStage1Block);
    TakeBlock(f, *this, kStage2Block);
    TakeBlock(f, *this, kEarthFaultBlock);
    TakeBlock(f, *this, kRecloseBlock);
    for (double* x : {&Tol3I0R, &Tol3I0A, &Tol3U0R, &Tol3U0A, &TolPhi, &KpMSZmin, &KpMSZmax,
                      &Kp3I0min, &Kp3I0max, &Kp3U0min, &Kp3U0max, &KpPhi})
        *x = f.F64();
    if (l) {
        TolZOPR = f.F64();
        TolZOPA = f.F64();
    }
    for (int i = 0; i < v.InputCount; ++i) {
        TReleIn& in = ReleIn[static_cast<size_t>(i)];
        in.State = f.I32();
        in.Character = f.I32();
        in.PauseTime = f.F64();
        ReadCountedFlags(f, in.Functions, v.InputRows);
    }
    for (int i = 0; i < v.RelayCount; ++i) {
        TReleOut& out = ReleOut[static_cast<size_t>(i)];
        if (l) out.Type = f.I32();
        ReadCountedFlags(f, out.Functions, v.OutputRows);
    }
    for (int i = 0; i < v.RelayCount; ++i) BIOut[static_cast<size_t>(i)] = f.I32();
    for (int i = 0; i < v.LedCount; ++i) {
        TLampIndicate& led = LampIndicate[static_cast<size_t>(i)];
        if (l) led.Type = f.I32();
        ReadCountedFlags(f, led.Functions, v.OutputRows);
    }
    for (int i = 0; i < v.DefinedFunctionCount; ++i) {
        TOFunc& of = OFunc[static_cast<size_t>(i)];
        of.Type = f.I32();
        of.PauseTime = f.F64();
        of.OperateTime = f.F64();
        const auto n = static_cast<size_t>(f.Count(l ? 3 : 1));
        ReadFlags(f, of.Sources[0], n, v.OFuncRows);
        if (l) {
            ReadFlags(f, of.Sources[1], n, v.OFuncRows);
            ReadFlags(f, of.Sources[2], n, v.OFuncRows);
        }
    }
    dPhi = f.F64();
    TPausePOrgan = f.F64();
    SpareDouble = f.F64();
    const int32_t planFlags = f.Count(1);
    if (planFlags > kMrzsPlanFlagCount)
        throw ExplainedReadError(
            "more test-plan flags than the object has",
            "Неверное число пунктов программы проверки: " + std::to_string(planFlags) + ".");
    for (int32_t k = 0; k < planFlags; ++k) TestPlan[static_cast<size_t>(k)] = f.Bool();
    if (l) TestPlan[8] = TestPlan[16] = false;
    TypH = f.I32();
    TMSZ = f.F64();
    T3U0 = f.F64();
    T3I0 = f.F64();
    TPauseStep = f.F64();
    TPauseStep = 3;
    if (l) TI2 = f.F64();
    StopOnMinusRes = f.Bool();
    for (int i = 0; i < v.InputCount; ++i) {
        BinarOutTester[static_cast<size_t>(i)].BinarOut = f.I32();
        BinarOutTester[static_cast<size_t>(i)].BinarInParOut = f.I32();
    }
    if (l) {
        TakeBlock(f, *this, kStage3Block);
        TakeBlock(f, *this, kNegativeSequenceBlock);
        TakeBlock(f, *this, kBreakerFailureBlock);
        for (TFButtons& b : FButtons) ReadCountedFlags(f, b.Functions, v.ButtonRows);
        TypRele3I0 = f.I32();
        TLongQ = f.F64();
        TOnQ = f.F64();
        TOffQ = f.F64();
        ACHR_CHAPV = f.Bool();
        ACHR_CHAPVOn = f.Bool();
        AnalogRegistrator.TToAvar = f.F64();
        AnalogRegistrator.TAvar = f.F64();
        ReadCountedFlags(f, AnalogRegistrator.Starts, v.RecorderRows);
        ReadCountedFlags(f, DiscretRegistrator.Starts, v.RecorderRows);
        // An older file ends here; the three values stay as they were.
        if (!f.AtEnd()) {
            TolPRVVR = f.F64();
            TolPRVVA = f.F64();
            TIPRVV = f.F64();
        }
    }

    // Codes choose combo items, curves and tester channels: one that does not fit gets its
    // default.
    WithinOr(TypH2, 0, 1, 0);
    WithinOr(DirectNZZ, 0, 1, 0);
    WithinOr(TypRele3I0, 0, 1, 0);
    WithinOr(TypH, 0, 1, 1);
    for (int i = 0; i < kMrzsMaxInputs; ++i) {
        TReleIn& in = ReleIn[static_cast<size_t>(i)];
        WithinOr(in.State, 0, 1, 0);
        WithinOr(in.Character, 0, 1, 0);
        WithinOr(BinarOutTester[static_cast<size_t>(i)].BinarOut, 0, 7, i);
        WithinOr(BinarOutTester[static_cast<size_t>(i)].BinarInParOut, 0, 7, i);
    }
    for (int i = 0; i < kMrzsMaxRelays; ++i) {
        WithinOr(ReleOut[static_cast<size_t>(i)].Type, 0, 1, 0);
        WithinOr(BIOut[static_cast<size_t>(i)], 0, 7, i);
    }
    for (TLampIndicate& led : LampIndicate) WithinOr(led.Type, 0, 1, 0);
    for (TOFunc& of : OFunc) WithinOr(of.Type, 0, 1, 0);
}

Bytes TObjMRZC::FileBytes() const {
    ByteWriter w;
    w.Raw(Header(Variant).Bytes.data(), kDataFileHeaderSize);
    WriteBody(w);
    return w.Take();
}

// ---- the file ----------------------------------------------------------------------------------

bool TObjMRZC::SaveToFile() {
    if (FileName.empty()) return false;
    FileName = ChangeFileExt(FileName, MrzsVariant(Variant).Extension);
    return WriteOwnFile(
        FileName, Header(Variant), [&](ByteWriter& w) { WriteBody(w); }, kMrzsWriteErrorText);
}

TObjectFileKind TObjMRZC::FileKind(int variant) {
    // The MRZS-05L reads only the version it writes.
    const TDataFileHeader& own = Header(variant);
    return {&own, Is05L(variant) ? ParsedVersion(own) : TFileVersion{1, 20}, kMrzsReadErrorText};
}

std::string TObjMRZC::OpenRefusal(const std::string& path, int variant) {
    return ObjectFileRefusal(path, FileKind(variant), [variant](ByteReader& f, TFileVersion v) {
        TObjMRZC read(variant);
        ReadFileBody(read, f, v);
    });
}

bool TObjMRZC::LoadFromFile() {
    if (FileName.empty() || !FileExists(FileName)) {
        FileName.clear();
        return false;
    }
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(FileName, kMaxFileSize);
    } catch (const FileOpenError&) {
        ShowError(FileErrorText(kMrzsReadErrorText, FileName));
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

bool TObjMRZC::LoadFromData(const Bytes& data) {
    // Read into an object of its own: this one changes only when the whole file was read.
    TObjMRZC read(Variant);
    // An older .mrl file ends before these: they keep the values this object has.
    read.TolPRVVR = TolPRVVR;
    read.TolPRVVA = TolPRVVA;
    read.TIPRVV = TIPRVV;
    const OwnFileRead r =
        ReadObjectFileData(data, FileName, FileKind(Variant),
                           [&](ByteReader& f, TFileVersion v) { ReadFileBody(read, f, v); });
    if (r == OwnFileRead::Read) {
        TakeStoredFrom(read);
        TakeMrzsStoredFrom(read);
        BuildCharacteristic();
        // The relay pages, the protocol and the next exchange go by the object's firmware.
        if (DataModuleCom) DataModuleCom->Modbus.RelayVersion = FirmwareText();
        return true;
    }
    if (r == OwnFileRead::Failed) SetDefaults();
    FileName.clear();
    return false;
}

void TObjMRZC::TakeMrzsStoredFrom(TObjMRZC& read) {
    Device() = read.Device();
    NumInNet = read.NumInNet;
    SerialNum = read.SerialNum;
    BIOut = read.BIOut;
    BinarOutTester = read.BinarOutTester;
    Tol3I0R = read.Tol3I0R, Tol3I0A = read.Tol3I0A;
    Tol3U0R = read.Tol3U0R, Tol3U0A = read.Tol3U0A;
    TolPhi = read.TolPhi;
    KpMSZmin = read.KpMSZmin, KpMSZmax = read.KpMSZmax;
    Kp3I0min = read.Kp3I0min, Kp3I0max = read.Kp3I0max;
    Kp3U0min = read.Kp3U0min, Kp3U0max = read.Kp3U0max;
    KpPhi = read.KpPhi;
    TolZOPR = read.TolZOPR, TolZOPA = read.TolZOPA;
    TolPRVVR = read.TolPRVVR, TolPRVVA = read.TolPRVVA;
    StopOnMinusRes = read.StopOnMinusRes;
    TestPlan = read.TestPlan;
    TypH = read.TypH;
    TMSZ = read.TMSZ;
    T3U0 = read.T3U0;
    T3I0 = read.T3I0;
    TI2 = read.TI2;
    TIPRVV = read.TIPRVV;
    TPauseStep = read.TPauseStep;
    dPhi = read.dPhi;
    TPausePOrgan = read.TPausePOrgan;
    SpareDouble = read.SpareDouble;
}
