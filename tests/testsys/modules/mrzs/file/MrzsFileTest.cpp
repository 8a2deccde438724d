// The .mrz and .mrl files: the body byte by byte after the overcurrent body, the padded
// blocks, byte-identical round trips of both variants, the versions read and refused, the
// older .mrl without its last three values, what loading changes besides the fields, damaged
// files and the save under the variant's extension.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/modules/mrzs/ObjMRZC.h"
#include "testsys/shell/link/DataModuleCom.h"

namespace {

/// Something else than the default in every stored field the variant has.
void Fill(TObjMRZC& o) {
    const bool l = o.Variant == kMrzsVariant05L;
    o.Config.NameDevice = "МРЗС яч. 5";
    o.Tolerance.CurrentPercent = 7;
    o.MaxTime = 40;
    o.TA = 600, o.TV = 100, o.TA0 = 30;
    o.NumInNet = 17;
    o.SerialNum = 123456;
    // Exactly eight characters are copied, four code page 1251 letters and "-05M", so the
    // terminating zero of the literal stays out. The file test finds the same eight bytes between
    // the serial number and the firmware version.
    std::memcpy(o.NameDevice.data(), "\xCC\xD0\xC7\xD1-05M", 8);
    // The high byte is the major number and the low byte the minor one: 0x0501 is firmware 5.1,
    // stored low byte first.
    o.VerProg = 0x0501;
    o.SetNameFider("Фидер 12");
    o.EnabledMSZ = true;
    o.MSZ1 = true, o.Iust1 = 5.5, o.Tust1 = 0.3;
    o.MSZ2 = true, o.TypH2 = 1, o.Iust2 = 2.25, o.TUst2 = 1.2;
    o.PryscorenaMSZ2_KZ = true, o.TPryscorena = 0.35, o.TBeginPryscorena_KZ = 0.45;
    o.NZZ = true, o.Ust3U0 = 15, o.Iust3I0 = 0.025, o.NZ = true, o.TustNZ = 0.7;
    o.DirectNZZ = 1, o.On3U0 = true, o.Tust3U0 = 1.1, o.On3I0 = true, o.Tust3I0 = 0.9;
    o.APV = true, o.APVOn = true, o.PuskMSZ2 = true, o.TAPV = 1.5;
    o.TBlockAPV1 = 5, o.TBlockAPV2 = 10, o.APVReserve = {1, -2, 3, 4};
    o.Tol3I0R = 11, o.Tol3I0A = 0.002, o.Tol3U0R = 12, o.Tol3U0A = 0.5, o.TolPhi = 8;
    o.KpMSZmin = 0.9, o.KpMSZmax = 0.98, o.Kp3I0min = 0.8, o.Kp3I0max = 0.97;
    o.Kp3U0min = 0.85, o.Kp3U0max = 0.96, o.KpPhi = 4;
    o.TolZOPR = 9, o.TolZOPA = 0.01;
    // Each input gets values derived from its index, so a swapped or shifted entry shows in a
    // comparison. Input 0 gets state 0, character 1, delay 0.01 and flag 0. The tester pairs run
    // against each other: index 7 gets {7 - 7, 7} = {0, 7}.
    for (int i = 0; i < MRZSInputCount(o.Variant); ++i) {
        o.ReleIn[size_t(i)].State = i % 2;
        o.ReleIn[size_t(i)].Character = (i + 1) % 2;
        o.ReleIn[size_t(i)].PauseTime = 0.01 * (i + 1);
        o.ReleIn[size_t(i)].Functions[size_t(i)] = true;
        o.BinarOutTester[size_t(i)] = {7 - i, i};
    }
    for (int i = 0; i < MRZSRelayCount(o.Variant); ++i) {
        o.ReleOut[size_t(i)].Type = l ? i % 2 : 0;
        o.ReleOut[size_t(i)].Functions[size_t(2 * i)] = true;
        o.BIOut[size_t(i)] = 6 - i;
    }
    for (int i = 0; i < MRZSLedCount(o.Variant); ++i) {
        o.LampIndicate[size_t(i)].Type = l ? (i + 1) % 2 : 0;
        o.LampIndicate[size_t(i)].Functions[size_t(3 * i)] = true;
    }
    for (int i = 0; i < MRZSDefinedFunctionCount(o.Variant); ++i) {
        TOFunc& f = o.OFunc[size_t(i)];
        f.Type = 1, f.PauseTime = 0.1 * i, f.OperateTime = 0.2 + i;
        f.Sources[0][size_t(i)] = true;
        // On the MRZS-05M the second and third source lists have no rows, so indexing them there
        // would run past an empty list.
        if (l) f.Sources[1][size_t(i + 1)] = f.Sources[2][size_t(i + 2)] = true;
    }
    o.dPhi = 2, o.TPausePOrgan = 0.2, o.SpareDouble = 6;
    // A new object has plan flags 0 to 7 on. They are cleared first so that only the flags named
    // below are set.
    o.TestPlan.fill(false);
    // Flags 8 and 16 are left out because loading switches them off, which would break the round
    // trip. A flag beyond the stored number stays false for the same reason: the MRZS-05M stores
    // 21, so flag 20 is the last one kept, while 23 and 38 are set for the MRZS-05L alone.
    for (int k : {0, 1, 3, 9, 12, 14, 20, 23, 38})
        o.TestPlan[size_t(k)] = k < MrzsVariant(o.Variant).PlanFlagsStored;
    o.TypH = 0, o.TMSZ = 12, o.T3U0 = 13, o.T3I0 = 14, o.TI2 = 15;
    o.TPauseStep = 3;  // always 3 after loading
    o.StopOnMinusRes = true;
    if (!l) return;
    o.MSZ3 = true, o.Iust3 = 1.75, o.Tust3 = 2.5;
    o.ZOP = true, o.ZOPOn = true, o.KustZOP = 0.3, o.TustZOP = 0.6;
    o.PRVV = true, o.PuskPRVV3 = true, o.IustPRVV = 0.35, o.Tust1PRVV = 0.25, o.Tust2PRVV = 0.5;
    for (int b = 0; b < 3; ++b) o.FButtons[size_t(b)].Functions[size_t(b + 4)] = true;
    o.TypRele3I0 = 1;
    o.TLongQ = 0.1, o.TOnQ = 0.2, o.TOffQ = 0.25;
    o.ACHR_CHAPV = true, o.ACHR_CHAPVOn = true;
    // The present Starts list is passed back in, because a bare pair of numbers would leave the
    // recorder with an empty list and the write to row 35, the last of its 36, would fall outside
    // it.
    o.AnalogRegistrator = {0.2, 1.5, o.AnalogRegistrator.Starts};
    o.AnalogRegistrator.Starts[35] = true;
    o.DiscretRegistrator.Starts[0] = true;
    o.TolPRVVR = 8, o.TolPRVVA = 0.02, o.TIPRVV = 25;
}

/// Where the MRZS body starts: after the header and the overcurrent body.
size_t BodyStart(const TObjMRZC& o) {
    // The length is measured by writing the inherited part alone, through the qualified call,
    // instead of being a constant. Pass the same object that gave the bytes, with its fields
    // already filled, or the offset may not match them.
    ByteWriter w;
    o.TObjOvercurrent::WriteBody(w);
    return kDataFileHeaderSize + w.Size();
}

// Reads through the program's own ByteReader, so the byte order is that of the loader. Nothing is
// checked here: the eight bytes from `at` must lie inside `b`.
double F64At(const Bytes& b, size_t at) {
    ByteReader r(b.data() + at, 8);
    return r.F64();
}
int32_t I32At(const Bytes& b, size_t at) {
    ByteReader r(b.data() + at, 4);
    return r.I32();
}
bool Zeros(const Bytes& b, size_t at, size_t n) {
    return std::all_of(b.begin() + long(at), b.begin() + long(at + n),
                       [](uint8_t x) { return x == 0; });
}

// The six bytes from offset 4 are zeroed before the text is copied. Otherwise "V1.5" over "V1.22"
// would leave the last "2" behind and read as another version. The text may have six characters at
// most. `b` is a copy, so the caller's bytes stay as they are.
Bytes WithVersion(Bytes b, const std::string& version) {
    std::fill(b.begin() + 4, b.begin() + 10, 0);
    std::copy(version.begin(), version.end(), b.begin() + 4);
    return b;
}

/// The bytes of `o` with the configuration in its older layout (without the primary flag and
/// the primary nominal values, 17 bytes).
Bytes WithOlderConfiguration(const TObjMRZC& o) {
    // The cut is found by measuring: the header, then the parent part of the configuration written
    // alone, then three Doubles. The 17 bytes removed there are one flag and two Doubles, 1 + 8 +
    // 8. Everything behind them moves up.
    Bytes b = o.FileBytes();
    ByteWriter parent;
    static_cast<const TConfigParent&>(o.Config).Write(parent);
    const size_t primary = kDataFileHeaderSize + parent.Size() + 3 * 8;
    b.erase(b.begin() + long(primary), b.begin() + long(primary + 17));
    return b;
}

// The object comes back whether the load worked or not, so a test can look at what a refusal left.
// The result goes to `ok`, which is written on every call.
std::unique_ptr<TObjMRZC> Loaded(int variant, const Bytes& bytes, bool* ok) {
    auto o = std::make_unique<TObjMRZC>(variant);
    o->FileName = variant == kMrzsVariant05L ? "x.mrl" : "x.mrz";
    *ok = o->LoadFromData(bytes);
    return o;
}

}  // namespace

TEST(MrzsFile, HeadersInCodePage1251) {
    const Bytes m(MrzsHeader05M().Bytes.begin(), MrzsHeader05M().Bytes.end());
    const Bytes l(MrzsHeader05L().Bytes.begin(), MrzsHeader05L().Bytes.end());
    // The length 11 is given explicitly because the text contains zero bytes, at which a plain
    // literal would end: 3 letters, a zero, 5 version characters and 2 zeros.
    EXPECT_EQ(std::string(m.begin(), m.begin() + 11), std::string("MRZ\0V1.22\0\0", 11));
    EXPECT_EQ(std::string(l.begin(), l.begin() + 11), std::string("MRL\0V1.27\0\0", 11));
    const std::string title05M = "Data of \xCC\xD0\xC7\xD1-05\xCC";
    EXPECT_EQ(std::string(m.begin() + 11, m.begin() + 11 + 16), title05M);
    // The titles are 16 bytes from offset 11 and the last one tells the variants apart: 0xCC on
    // the MRZS-05M, 0xCB on the MRZS-05L.
    EXPECT_EQ(l[11 + 15], 0xCB);
    EXPECT_TRUE(Zeros(m, 27, 24));
    EXPECT_TRUE(Zeros(m, 91, 40));
}

TEST(MrzsFile, Mrz05MBodyByteByByte) {
    TObjMRZC o(kMrzsVariant05M);
    Fill(o);
    const Bytes b = o.FileBytes();
    const size_t s = BodyStart(o);
    // This has to be an ASSERT: the reads below use fixed offsets without a bounds check, so a
    // file of another length must stop the test here.
    ASSERT_EQ(b.size(), s + 1168);  // 8 inputs, 7 relays, 6 LEDs, 1 defined function, 21 flags
    EXPECT_EQ(I32At(b, s), 600);
    EXPECT_EQ(I32At(b, s + 8), 30);
    // Identity block.
    const size_t id = s + 12;
    EXPECT_EQ(b[id], 17);
    // The one-byte network number is followed by three zeros so that the four-byte serial number
    // starts at offset 4 of its block.
    EXPECT_TRUE(Zeros(b, id + 1, 3));
    EXPECT_EQ(I32At(b, id + 4), 123456);
    EXPECT_EQ(std::string(b.begin() + long(id + 8), b.begin() + long(id + 16)),
              "\xCC\xD0\xC7\xD1-05M");
    EXPECT_EQ(b[id + 16], 1);  // minor, then major
    EXPECT_EQ(b[id + 17], 5);
    EXPECT_EQ(std::string(b.begin() + long(id + 18), b.begin() + long(id + 26)),
              "\xD4\xE8\xE4\xE5\xF0 12");
    // The feeder name field is 18 bytes long: 8 characters of text and 10 zeros reach offset 36,
    // where the next field starts.
    EXPECT_TRUE(Zeros(b, id + 26, 10));
    EXPECT_EQ(b[id + 36], 1);  // EnabledMSZ
    // Stage 1 and stage 2 blocks.
    const size_t st1 = id + 37;
    EXPECT_EQ(b[st1], 1);
    EXPECT_TRUE(Zeros(b, st1 + 1, 7));
    EXPECT_EQ(F64At(b, st1 + 8), 5.5);
    EXPECT_EQ(F64At(b, st1 + 16), 0.3);
    // Stage 1 takes 24 bytes: a switch, seven bytes of padding and two Doubles. Stage 2 has an
    // Integer at offset 4, so only three padding bytes follow its first switch, and its second
    // group of switches starts at offset 24.
    const size_t st2 = st1 + 24;
    EXPECT_EQ(b[st2], 1);
    EXPECT_TRUE(Zeros(b, st2 + 1, 3));
    EXPECT_EQ(I32At(b, st2 + 4), 1);
    EXPECT_EQ(F64At(b, st2 + 8), 2.25);
    EXPECT_EQ(b[st2 + 24], 1);
    EXPECT_EQ(b[st2 + 25], 0);
    EXPECT_TRUE(Zeros(b, st2 + 26, 6));
    EXPECT_EQ(F64At(b, st2 + 40), 0.45);
    // Earth-fault block.
    const size_t ef = st2 + 48;
    EXPECT_EQ(F64At(b, ef + 16), 0.025);
    EXPECT_EQ(b[ef + 24], 1);
    EXPECT_TRUE(Zeros(b, ef + 25, 7));
    EXPECT_EQ(I32At(b, ef + 40), 1);
    EXPECT_EQ(b[ef + 44], 1);
    EXPECT_TRUE(Zeros(b, ef + 45, 3));
    EXPECT_EQ(b[ef + 56], 1);
    EXPECT_EQ(F64At(b, ef + 64), 0.9);
    // Reclose block with its four Integers, then the twelve tolerances.
    const size_t ap = ef + 72;
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(ap), b.begin() + long(ap + 8)),
              (std::vector<uint8_t>{1, 1, 0, 1, 0, 0, 0, 0}));
    // The four Integers start at offset 32, after eight bytes of switches and three Doubles, so
    // the second is at 36. Its negative value shows that the sign survives.
    EXPECT_EQ(I32At(b, ap + 36), -2);
    EXPECT_EQ(F64At(b, ap + 48), 11);
    // KpPhi is the last of twelve Doubles, hence 11 * 8 = 88 bytes after the first.
    EXPECT_EQ(F64At(b, ap + 48 + 88), 4);  // KpPhi
    // The first binary input: state, character, delay, 9 flags.
    const size_t in = ap + 48 + 96;
    EXPECT_EQ(I32At(b, in), 0);
    EXPECT_EQ(I32At(b, in + 4), 1);
    EXPECT_EQ(F64At(b, in + 8), 0.01);
    EXPECT_EQ(I32At(b, in + 16), 9);
    EXPECT_EQ(b[in + 20], 1);
    // The plan: 21 flags, then TypH; the wiring pairs end the file.
    const size_t plan = in + 8 * 29 + 7 * 29 + 7 * 4 + 6 * 29 + 44 + 24;
    EXPECT_EQ(I32At(b, plan), 21);
    EXPECT_EQ(b[plan + 4 + 20], 1);
    // 25 is the count, 4 bytes, plus the 21 flags. No padding follows the flags, so this Integer
    // is not aligned.
    EXPECT_EQ(I32At(b, plan + 25), 0);
    EXPECT_EQ(I32At(b, b.size() - 8), 0);  // input 8: tester output 0, parallel input 7
    EXPECT_EQ(I32At(b, b.size() - 4), 7);
}

TEST(MrzsFile, Mrl05LBodyEndsWithTheBreakerFailureTolerances) {
    TObjMRZC o(kMrzsVariant05L);
    Fill(o);
    const Bytes b = o.FileBytes();
    const size_t s = BodyStart(o);
    ASSERT_EQ(b.size(), s + 2198);
    // The terms are the blocks in order: scale factors 12, identity 36, the switch 1, stage 1 24,
    // stage 2 48, earth fault 72, reclose 48 and the twelve common tolerances 96. The two
    // tolerances of the negative sequence follow only on the MRZS-05L.
    EXPECT_EQ(F64At(b, s + 12 + 36 + 1 + 24 + 48 + 72 + 48 + 96), 9);  // TolZOPR
    EXPECT_EQ(F64At(b, b.size() - 24), 8);
    EXPECT_EQ(F64At(b, b.size() - 8), 25);
    // The negative-sequence block: two switches, six padding bytes.
    const size_t zop = b.size() - 24 - 40 - 56 - 2 - 24 - 4 - 39 - 32 - 24;
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(zop), b.begin() + long(zop + 8)),
              (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(F64At(b, zop + 8), 0.3);
}

TEST(MrzsFile, BothVariantsRoundTripByteForByte) {
    TempDir dir;
    ScriptedMessages messages;
    for (int variant : {kMrzsVariant05M, kMrzsVariant05L}) {
        SCOPED_TRACE(variant);
        TObjMRZC o(variant);
        Fill(o);
        // The extension is wrong on purpose: saving has to replace it by the variant's own and put
        // the new name back into FileName, which the second object then opens.
        o.FileName = dir.File("relay.dat");
        ASSERT_TRUE(o.SaveToFile());
        EXPECT_EQ(o.FileName, dir.File(variant ? "relay.mrl" : "relay.mrz"));
        const Bytes written = *ReadWholeFile(o.FileName);
        EXPECT_EQ(written, o.FileBytes());

        TObjMRZC r(variant);
        r.FileName = o.FileName;
        ASSERT_TRUE(r.LoadFromFile());
        EXPECT_EQ(r.FileBytes(), written);
        EXPECT_TRUE(r.Device() == o.Device());
        EXPECT_EQ(r.TestPlan, o.TestPlan);
        EXPECT_EQ(r.NameFiderText(), "Фидер 12");
        EXPECT_EQ(r.BinarOutTester, o.BinarOutTester);
        EXPECT_EQ(r.Config.NameDevice, "МРЗС яч. 5");
        EXPECT_EQ(r.MaxTime, 40);
        // The curve is no field of the file. Loading builds it from the settings, and it has
        // stages because Fill switches on МТЗ and its stages. The pointer must lead to the loaded
        // object's own curve.
        EXPECT_EQ(r.ActiveHIT, &r.MTZCharacteristic);
        EXPECT_FALSE(r.MTZCharacteristic.Stages.empty());
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(MrzsFile, WhatAnAutomaticTestLeftIsNoPartOfTheFile) {
    // A run leaves its last test current and fault voltage in the object; the window sets both
    // to 0 when it opens a file. Save, open as the window does, save: the same bytes.
    TempDir dir;
    for (int variant : {kMrzsVariant05M, kMrzsVariant05L}) {
        SCOPED_TRACE(variant);
        TObjMRZC o(variant);
        Fill(o);
        const Bytes before = o.FileBytes();
        o.TestCurrent = 2.4;
        o.PhaseVoltage = 30;
        EXPECT_EQ(o.FileBytes(), before);
        // Without an extension both variants can use the same name: each save adds its own, so the
        // two files do not overwrite each other.
        o.FileName = dir.File("relay");
        ASSERT_TRUE(o.SaveToFile());
        TObjMRZC r(variant);
        r.FileName = o.FileName;
        ASSERT_TRUE(r.LoadFromFile());
        r.TestCurrent = r.PhaseVoltage = 0;
        ASSERT_TRUE(r.SaveToFile());
        EXPECT_EQ(*ReadWholeFile(r.FileName), before);
    }
}

TEST(MrzsFile, PaddingIsReadPastAndWrittenAsZeros) {
    TObjMRZC o(kMrzsVariant05M);
    Fill(o);
    const Bytes clean = o.FileBytes();
    Bytes dirty = clean;
    const size_t id = BodyStart(o) + 12;
    // The offsets hit, in order, the gap after the network number, the last byte of the feeder
    // name behind its zeros, and gaps in the stage 1, stage 2 and earth-fault blocks. The name
    // must end at its first zero, or the 0xA5 would come back on saving.
    for (size_t at : {id + 1, id + 35, id + 37 + 3, id + 37 + 24 + 30, id + 37 + 72 + 60})
        dirty[at] = 0xA5;
    bool ok = false;
    const auto r = Loaded(kMrzsVariant05M, dirty, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(r->FileBytes(), clean);
}

TEST(MrzsFile, VersionsReadAndRefused) {
    struct Case {
        int variant;
        std::string version;
        bool olderConfiguration;
        bool read;
    };
    const std::vector<Case> cases = {
        {kMrzsVariant05M, "V1.20", true, true},   // mode 1: the older configuration layout
        {kMrzsVariant05M, "V1.21", false, true},  // mode 2 from 1.21 on
        {kMrzsVariant05M, "V1.22", false, true},
        // Versions compare as versions: V1.5 is older than V1.20, V1.27 and V2.0 newer than
        // this program's V1.22.
        {kMrzsVariant05M, "V1.5", false, false},
        {kMrzsVariant05M, "V1.27", false, false},
        {kMrzsVariant05M, "V2.0", false, false},
        {kMrzsVariant05M, "V1.19", false, false},
        {kMrzsVariant05M, "V0.30", false, false},
        {kMrzsVariant05L, "V1.27", false, true},
        {kMrzsVariant05L, "V1.26", false, false},  // a .mrl must be V1.27 exactly
        {kMrzsVariant05L, "V1.28", false, false},
    };
    ScriptedMessages messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version + " " + std::to_string(c.variant));
        messages.Clear();
        TObjMRZC o(c.variant);
        Fill(o);
        const Bytes b = WithVersion(
            c.olderConfiguration ? WithOlderConfiguration(o) : o.FileBytes(), c.version);
        TObjMRZC r(c.variant);
        // The same .mrz name serves the MRZS-05L cases too, and V1.27 is read there, so the header
        // decides and not the extension.
        r.FileName = "keep.mrz";
        // 9 is neither the default 5.0 nor the 5.5 in the file, so the value tells afterwards
        // whether the object was read, reset or left alone.
        r.Iust1 = 9;
        EXPECT_EQ(r.LoadFromData(b), c.read);
        if (c.read) {
            EXPECT_EQ(r.Iust1, 5.5);
            EXPECT_EQ(r.Config.NameDevice, "МРЗС яч. 5");
        } else {
            EXPECT_EQ(r.Iust1, 9);  // refused as it is: nothing read
            EXPECT_TRUE(r.FileName.empty());
        }
        // A refused version is said, naming the file and its version.
        ASSERT_EQ(messages.Count(), c.read ? 0u : 1u);
        if (!c.read) {
            // A search backwards from position 0 can match only at the start, so 0 means that the
            // message begins with this text.
            EXPECT_EQ(messages.Texts()[0].rfind("Ошибка чтения данных МРЗС <keep.mrz>!\n", 0), 0u);
            // The first letter of the word is left out so that the check holds for a capital as
            // well as a small one.
            EXPECT_NE(messages.Texts()[0].find("ерсия файла " + c.version), std::string::npos);
        }
    }
}

TEST(MrzsFile, ForeignHeadersAreRefusedAndSaid) {
    ScriptedMessages messages;
    TObjMRZC l(kMrzsVariant05L);
    Fill(l);
    bool ok = true;
    Loaded(kMrzsVariant05M, l.FileBytes(), &ok);  // an .mrl opened as an MRZS-05M object
    EXPECT_FALSE(ok);
    TObjMRZC m(kMrzsVariant05M);
    Bytes b = m.FileBytes();
    // Offset 8 of the title is the first letter after "Data of ". The signature and the version
    // stay right, so the title alone is enough for a refusal.
    b[11 + 8] = 'X';  // another title
    Loaded(kMrzsVariant05M, b, &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages.Count(), 2u);
    for (const std::string& said : messages.Texts())
        EXPECT_NE(said.find("\nФайл не является файлом данных этого модуля."), std::string::npos)
            << said;
}

TEST(MrzsFile, OlderMrlEndsBeforeTheBreakerFailureTolerances) {
    TObjMRZC o(kMrzsVariant05L);
    Fill(o);
    Bytes b = o.FileBytes();
    // The three values are Doubles, 3 * 8 = 24 bytes, so the file now ends exactly where the block
    // before them does.
    b.resize(b.size() - 24);
    TObjMRZC r(kMrzsVariant05L);
    r.FileName = "old.mrl";
    // These differ from what Fill stored, 8, 0.02 and 25, so finding them unchanged proves that a
    // short file leaves the fields alone.
    r.TolPRVVR = 33, r.TolPRVVA = 0.3, r.TIPRVV = 44;
    ASSERT_TRUE(r.LoadFromData(b));
    EXPECT_EQ(r.TolPRVVR, 33);
    EXPECT_EQ(r.TolPRVVA, 0.3);
    EXPECT_EQ(r.TIPRVV, 44);
    EXPECT_EQ(r.AnalogRegistrator.TAvar, 1.5);
}

TEST(MrzsFile, LoadingSetsWhatTheFileDoesNotDecide) {
    VirtualEventLoop loop;
    TDataModuleCom com(&loop);
    // Loading passes the firmware version on through this global, so it has to point to a living
    // module here. It is set back at the end because `com` goes with the test.
    DataModuleCom = &com;
    TObjMRZC o(kMrzsVariant05L);
    Fill(o);
    o.TestPlan[8] = o.TestPlan[16] = true;
    o.TPauseStep = 5;
    bool ok = false;
    const auto r = Loaded(kMrzsVariant05L, o.FileBytes(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(r->TestPlan[8]);
    EXPECT_FALSE(r->TestPlan[16]);
    EXPECT_TRUE(r->TestPlan[23]);
    EXPECT_EQ(r->TPauseStep, 3);
    EXPECT_EQ(com.Modbus.RelayVersion, "5.1");  // the loaded object's firmware
    TObjMRZC m(kMrzsVariant05M);
    // Each byte is printed as a decimal number of its own: 0x0A gives "5.10", which must not be
    // mixed up with 5.1.
    m.VerProg = 0x050A;
    Loaded(kMrzsVariant05M, m.FileBytes(), &ok);
    EXPECT_EQ(com.Modbus.RelayVersion, "5.10");
    DataModuleCom = nullptr;
}

TEST(MrzsFile, DamagedFilesLeaveTheObjectWholeOrWithItsDefaults) {
    ScriptedMessages messages;
    TObjMRZC o(kMrzsVariant05L);
    Fill(o);
    const Bytes good = o.FileBytes();
    // Back from the end: items 33 .. 19, the plan flags, their count.
    const size_t planCount =
        good.size() - 24 - 40 - 56 - 2 - 24 - 4 - 39 - 32 - 24 - 24 - 40 - 1 - 8 - 32 - 4 - 39 - 4;
    ASSERT_EQ(I32At(good, planCount), 39);

    struct Case {
        const char* what;
        Bytes bytes;
        std::string reason;  // the message's second line
    };
    const std::string shorter = "Файл короче, чем его содержимое";
    std::vector<Case> cases;
    // Half the length falls where a list of 17 flags no longer fits, the length of an input's
    // list. A change in the size of the file can move the cut into another block and so change the
    // expected text.
    cases.push_back({"cut in the body", Bytes(good.begin(), good.begin() + long(good.size() / 2)),
                     shorter + ": в нём нет места для 17 записей."});
    Bytes plan = good;
    plan[planCount] = 40;  // more plan flags than the object has
    cases.push_back({"40 plan flags", plan, "Неверное число пунктов программы проверки: 40."});
    Bytes count = good;
    const size_t firstInputCount = BodyStart(o) + 12 + 36 + 1 + 24 + 48 + 72 + 48 + 96 + 16 + 16;
    ASSERT_EQ(I32At(good, firstInputCount), 17);
    // The highest byte of the count becomes 0x7F, which makes 0x7F000011, or 2130706432 + 17 =
    // 2130706449. The count has to be held against the bytes that are left before it is used.
    count[firstInputCount + 3] = 0x7F;  // a count far beyond the file
    cases.push_back(
        {"huge list count", count, shorter + ": в нём нет места для 2130706449 записей."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        TObjMRZC r(kMrzsVariant05L);
        r.FileName = "/data/relay.mrl";
        r.ReleOut[0].Functions[3] = true;  // kept: SetDefaults leaves the lists
        r.Iust1 = 9;
        EXPECT_FALSE(r.LoadFromData(c.bytes));
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"Ошибка чтения данных МРЗС <relay.mrl>!\n" + c.reason});
        EXPECT_EQ(r.Iust1, 5.0);  // the defaults, nothing half-read
        EXPECT_TRUE(r.ReleOut[0].Functions[3]);
        // Fill set this flag in the file, and in the case with 40 plan flags the relays stand
        // before the damage. It must still be off: a list read before the failure may not reach
        // the object.
        EXPECT_FALSE(r.ReleOut[1].Functions[2]);
        EXPECT_TRUE(r.FileName.empty());
    }
    // A file cut in its header is no object file: that is said, and the object stays.
    messages.Clear();
    TObjMRZC r(kMrzsVariant05L);
    r.FileName = "/data/relay.mrl";
    r.Iust1 = 9;
    // 100 bytes end inside the header, so the load stops before the body. Damage in the body
    // resets the fields to their defaults, while this leaves the 9 in place.
    EXPECT_FALSE(r.LoadFromData(Bytes(good.begin(), good.begin() + 100)));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения данных МРЗС <relay.mrl>!\n"
                                       "Файл не является файлом данных этого модуля."});
    EXPECT_EQ(r.Iust1, 9);
}

TEST(MrzsFile, ListCountsOfAnotherLengthAreFittedToTheVariant) {
    // A list stored with 12 flags where the MRZS-05M has 9: the first 9 are taken.
    TObjMRZC o(kMrzsVariant05M);
    Fill(o);
    Bytes b = o.FileBytes();
    const size_t count = BodyStart(o) + 12 + 36 + 1 + 24 + 48 + 72 + 48 + 96 + 16;
    ASSERT_EQ(I32At(b, count), 9);
    b[count] = 12;
    // Three more flags go in directly behind the nine, after the four bytes of the count. The
    // loader must read past them: if it stopped after nine, every later field would be taken three
    // bytes too early and the comparison of the whole file would fail.
    b.insert(b.begin() + long(count + 4 + 9), {1, 1, 1});
    bool ok = false;
    const auto r = Loaded(kMrzsVariant05M, b, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(r->ReleIn[0].Functions.size(), 9u);
    EXPECT_TRUE(r->ReleIn[0].Functions[0]);
    EXPECT_EQ(r->FileBytes(), o.FileBytes());
}

TEST(MrzsFile, MissingFileAndFailedWrite) {
    TempDir dir;
    ScriptedMessages messages;
    TObjMRZC o(kMrzsVariant05M);
    o.FileName = dir.File("none.mrz");
    EXPECT_FALSE(o.LoadFromFile());
    // A file that is not there clears the name without a message, unlike a file that is there but
    // refused.
    EXPECT_TRUE(o.FileName.empty());
    EXPECT_TRUE(messages.Texts().empty());

    // A write that fails leaves the file there as it was.
    o.FileName = dir.File("relay.mrz");
    ASSERT_TRUE(o.SaveToFile());
    const Bytes before = *ReadWholeFile(o.FileName);
    // The changed setting makes the new bytes differ from the saved ones, so the last comparison
    // would notice if the earlier file had been written over.
    o.Iust1 = 7;
    o.FileName = dir.File("missing/relay.mrz");
    EXPECT_FALSE(o.SaveToFile());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "Ошибка записи данных МРЗС <relay.mrz>!\nПапка не найдена."});
    EXPECT_EQ(*ReadWholeFile(dir.File("relay.mrz")), before);
}
