// The .syn file: byte-for-byte round trips, the layout, the version rule, damaged and foreign
// files, and the save of an imported object.

#include <gtest/gtest.h>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/modules/synchro/ObjSynchro.h"

namespace {

// A file that can't be read comes back as empty bytes, just like an empty file. Two missing files
// would therefore compare equal, so the tests assert that a save succeeded before they compare
// contents.
Bytes ReadAll(const std::string& path) {
    auto data = ReadWholeFile(path);
    return data ? *data : Bytes{};
}

/// An object with every stored field away from its default.
void FillObject(TObjSynchro& o) {
    o.Config.NameStation = "ПС Южная";
    o.Config.NameControl = "Иванов";
    o.Config.FreqNom = 60;
    o.CBCloseTime = 0.085;
    o.PhaseShift = -30;
    o.OutputSignal = osContinuous;
    o.PhaseSequence1 = 1;
    o.PhaseSystem1 = 9;
    o.PhaseSequence2 = 0;
    o.PhaseSystem2 = 12;
    o.dUmin = -3;
    o.dUmax = 4;
    o.UTolAbs = 0.1;
    o.UTolRel = 5;
    o.dfmin = -0.2;
    o.dfmax = 0.15;
    o.FTolAbs = 0.004;
    o.FTolRel = 2;
    o.CloseAngle = 24;
    o.AngleTolAbs = 0.8;
    o.AngleTolRel = 4;
    o.DeadZoneInner = 0.03;
    o.DeadZoneOuter = 0.07;
    o.UOutSys1 = 2;
    o.UOutSys2 = 0;
    o.UOutSys1Second = 1;
    o.UOutSys2Second = 2;
    // The five inputs get different codes, 7 down to 3, so a reader that mixed two of them up
    // would change the bytes of the next save.
    o.InUUp = 7;
    o.InUDown = 6;
    o.InFUp = 5;
    o.InFDown = 4;
    o.InCBClose = 3;
    o.OutStart = 2;
    o.OutRelease = 5;
    o.U1 = 57.7;
    o.Phi1 = 10;
    o.F1 = 60;
    o.U2Begin = 60;
    o.Phi2Begin = 15;
    o.F2Begin = 59.9;
    o.U2End = 55;
    o.Phi2End = -20;
    o.F2End = 60.2;
    // Besides being a stored value, the mode decides which list ActivePoints refers to after
    // loading.
    o.Mode = smTrajectory;
    o.dUdt = 0.25;
    o.dfdt = 0.02;
    // Three points here and two manual points below: unequal counts and differing values expose
    // swapped lists or a changed order.
    for (int k = 0; k < 3; ++k)
        o.Points.push_back(std::make_unique<TPointControl>(58 + k, k, 59.95));
    for (int k = 0; k < 2; ++k) {
        auto m = std::make_unique<TPointControlManual>(60, 5, 59.8);
        m->UEnd = 56 + k;
        m->PhiEnd = -7;
        m->FEnd = 60.1;
        m->dUdt = 0.3;
        m->dfdt = 0.0125;
        o.ManualPoints.push_back(std::move(m));
    }
    o.ModelParams = TModelParams::FromArray({7, 0.4, -12, 0.1, 0.9, 0.02, 4, -40, -8, 0.2, 2});
    o.SlipPeriods = 5;
    o.MaxTime = 300;
    o.PauseTime = 1.5;
    o.SynchroColors.Set(sciPass, 0x123456);
    o.SynchroColors.Raw[9] = 0xAB;  // padding nobody reads goes back as it came
    o.SynchroColors.Raw[86] = 0x55;
    o.SynchroColors.SetColumnVisible(smWindow, 3, false);
}

// Measured by writing the block rather than given as a constant, so the offsets computed from it
// follow any change in the configuration layout.
size_t ConfigBlockSize(const TConfigGeneral& c) {
    ByteWriter w;
    c.Write(w);
    return w.Size();
}

// Saves a filled object, loads it into a fresh one and saves that under a second name. A stored
// field that the reader dropped or altered would make the second file differ from the first.
TEST(SynchroFile, RoundTripByteForByte) {
    TempDir dir;
    ScriptedMessages messages;
    TObjSynchro o;
    FillObject(o);
    o.Points[1]->Result = prPass;  // results are not stored
    o.FileName = dir.File("a.syn");
    ASSERT_TRUE(o.SaveToFile());
    const Bytes first = ReadAll(o.FileName);
    // The file is exactly what FileBytes returns. The tests below rely on this when they patch
    // those bytes and write them out as damaged or older files.
    EXPECT_EQ(first, o.FileBytes());
    // In file order: header 131, configuration, settings 144, wiring 44 (eleven 4-byte codes),
    // nine electrical values 72, mode 4, two rates 16. Then each list as a 4-byte count and its
    // points, 24 or 64 bytes apiece, then model parameters 88 (eleven doubles), slip periods 4,
    // two times 16 and colours 112.
    EXPECT_EQ(first.size(), 131 + ConfigBlockSize(o.Config) + 144 + 44 + 72 + 4 + 16 + 4 + 3 * 24 +
                                4 + 2 * 64 + 88 + 4 + 16 + 112);

    TObjSynchro r;
    r.FileName = o.FileName;
    ASSERT_TRUE(r.LoadFromFile());
    EXPECT_EQ(r.Points.size(), 3u);
    EXPECT_EQ(r.ManualPoints.size(), 2u);
    EXPECT_EQ(r.Points[1]->Result, prNotTested);
    EXPECT_EQ(r.Points[1]->AngleAtCmd, kNoAngle);
    EXPECT_EQ(r.Config.NameStation, "ПС Южная");
    EXPECT_EQ(r.SynchroColors, o.SynchroColors);
    EXPECT_EQ(r.ActivePoints, &r.ManualPoints);  // a trajectory-mode object
    r.FileName = dir.File("b.syn");
    ASSERT_TRUE(r.SaveToFile());
    EXPECT_EQ(ReadAll(r.FileName), first);
    EXPECT_EQ(messages.Count(), 0u);
}

// A round trip can't notice a reader and a writer that changed together, so this test checks fixed
// offsets against the literal values set in FillObject.
TEST(SynchroFile, SettingsBlockLayout) {
    TObjSynchro o;
    FillObject(o);
    const Bytes b = o.FileBytes();
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "SYN");
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 8), "V2.3");
    EXPECT_EQ(std::string(b.begin() + 11, b.begin() + 26), "Data of Synchro");
    // The view starts at the settings block and also covers the wiring block behind it, 188 bytes
    // in all.
    ByteReader r(b.data() + 131 + ConfigBlockSize(o.Config), 144 + 44);
    EXPECT_EQ(r.F64(), 0.085);
    EXPECT_EQ(r.F64(), -30);
    EXPECT_EQ(r.I32(), osContinuous);
    EXPECT_EQ(r.I32(), 1);
    EXPECT_EQ(r.I32(), 9);
    EXPECT_EQ(r.I32(), 0);
    EXPECT_EQ(r.I32(), 12);
    // Two doubles and five 4-byte codes end at offset 36; four bytes of padding bring the next
    // double to 40.
    EXPECT_EQ(r.I32(), 0);  // padding
    EXPECT_EQ(r.F64(), -3);
    // dUmin took bytes 40 to 47, so skipping eleven doubles (88 bytes) from 48 lands on 136, the
    // last double of the 144-byte block.
    r.Skip(11 * 8);
    EXPECT_EQ(r.F64(), 0.07);  // DeadZoneOuter at 136
    EXPECT_EQ(r.I32(), 2);     // wiring: UOutSys1 first
}

/// The file of `o` with another version text and, for 2.2, the older configuration layout
/// (without the primary flag and the primary nominal voltage and current).
Bytes WithVersion(const TObjSynchro& o, const std::string& version, bool oldLayout) {
    Bytes b = o.FileBytes();
    // All six bytes are cleared first, so that a short text such as "V9" is not followed by the
    // rest of "V2.3".
    std::fill(b.begin() + 4, b.begin() + 10, 0);
    std::copy(version.begin(), version.end(), b.begin() + 4);
    if (oldLayout) {
        // Only the length of the parent part is wanted here; the bytes to cut lie behind it.
        ByteWriter parent;
        static_cast<const TConfigParent&>(o.Config).Write(parent);
        // Three doubles after the parent part exist in both layouts and stay. The next 17 bytes
        // go: a one-byte flag and two 8-byte nominal values.
        const size_t at = 131 + parent.Size() + 3 * 8;
        b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 17));
    }
    return b;
}

TEST(SynchroFile, VersionRule) {
    TempDir dir;
    ScriptedMessages messages;
    TObjSynchro o;
    FillObject(o);
    // Set away from its default, so the 2.2 case can tell a value that was read from one that was
    // left alone.
    o.Config.Primary = true;
    o.Config.UPrimNom = 35000;
    struct Case {
        const char* version;
        bool oldLayout;
        bool read;
    };
    // V2.7 and V3.0 are newer than this program: not read in today's layout.
    const Case cases[] = {{"V2.3", false, true},  {"V2.2", true, true},   {"V2.7", false, false},
                          {"V3.0", false, false}, {"V1.9", false, false}, {"V2.1", false, false},
                          {"V9", false, false}};
    // One path serves all cases, while the object is new each time. The messages outlive a round
    // and must be cleared, or the count below would add up.
    for (const Case& c : cases) {
        messages.Clear();
        const std::string path = dir.File("v.syn");
        WriteFileAtomic(path, WithVersion(o, c.version, c.oldLayout));
        TObjSynchro r;
        // 9 is neither the file's 4 nor the default 2, so the result shows whether the object was
        // read, reset or left untouched.
        r.dUmax = 9;  // refused files give the defaults
        r.FileName = path;
        EXPECT_EQ(r.LoadFromFile(), c.read) << c.version;
        if (c.read) {
            EXPECT_EQ(r.FileName, path);
            EXPECT_EQ(r.dUmax, 4) << c.version;
            EXPECT_EQ(r.PauseTime, 1.5) << c.version;
            EXPECT_EQ(r.SynchroColors, o.SynchroColors) << c.version;
            // The older layout has no primary part: the defaults stay.
            EXPECT_EQ(r.Config.Primary, !c.oldLayout) << c.version;
        } else {
            EXPECT_TRUE(r.FileName.empty());
            EXPECT_EQ(r.dUmax, 2) << c.version;
        }
        // A refusal is said, naming the file.
        ASSERT_EQ(messages.Count(), c.read ? 0u : 1u) << c.version;
        // rfind with position 0 tests for a prefix. The reason on the second line depends on the
        // version and is not compared.
        if (!c.read)
            EXPECT_EQ(messages.Texts()[0].rfind("Ошибка чтения данных синхронизации <v.syn>!\n", 0),
                      0u);
    }
}

TEST(SynchroFile, ForeignTitleIsRefusedAndSaid) {
    TempDir dir;
    ScriptedMessages messages;
    TObjSynchro o;
    Bytes b = o.FileBytes();
    // Signature and version stay valid, so only the title can cause the refusal. One letter in
    // another case is enough.
    b[11] = 'd';
    WriteFileAtomic(dir.File("t.syn"), b);
    TObjSynchro r;
    r.CloseAngle = 33;
    r.FileName = dir.File("t.syn");
    EXPECT_FALSE(r.LoadFromFile());
    EXPECT_EQ(r.CloseAngle, 20);
    EXPECT_TRUE(r.FileName.empty());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения данных синхронизации <t.syn>!\n"
                                       "Файл не является файлом данных этого модуля."});
}

TEST(SynchroFile, DamagedFilesShowTheReadErrorAndGiveTheDefaults) {
    TempDir dir;
    ScriptedMessages messages;
    TObjSynchro o;
    FillObject(o);
    const Bytes good = o.FileBytes();
    std::vector<Bytes> damaged;
    // The cuts fall nine bytes past the 131-byte header, in the middle, and one byte before the
    // end. The parts other than the configuration already come to 839 bytes, so 600 is inside the
    // file.
    for (size_t cut : {size_t(140), size_t(600), good.size() - 1})
        damaged.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    // A point count far beyond the file.
    Bytes count = good;
    // Offset of the count in front of Points: everything up to and including the two rates.
    const size_t n = 131 + ConfigBlockSize(o.Config) + 144 + 44 + 72 + 4 + 16;
    // The highest byte of the count turns 3 into 0x40000003, over a billion points of 24 bytes.
    // The load must end with the ordinary "file too short" message.
    count[n + 3] = 0x40;
    damaged.push_back(count);
    for (const Bytes& d : damaged) {
        messages.Clear();
        const std::string path = dir.File("bad.syn");
        WriteFileAtomic(path, d);
        TObjSynchro r;
        // The point and the -7 are leftovers that must vanish. The file holds -3 and the default
        // is -2, so a half-finished load would show as well.
        r.Points.push_back(std::make_unique<TPointControl>(1, 2, 3));
        r.dUmin = -7;
        r.FileName = path;
        EXPECT_FALSE(r.LoadFromFile()) << d.size();
        // The file named and, on a line of its own, that it ends before what it holds.
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Texts()[0].rfind("Ошибка чтения данных синхронизации <bad.syn>!\n"
                                            "Файл короче, чем его содержимое",
                                            0),
                  0u)
            << messages.Texts()[0];
        EXPECT_EQ(r.dUmin, -2);
        EXPECT_TRUE(r.Points.empty());
        EXPECT_TRUE(r.FileName.empty());
    }
}

// Codes too high and a negative one are saved without complaint. After loading, each has its own
// default and the file is not refused.
TEST(SynchroFile, CodesOutsideTheirTablesGetTheirDefaults) {
    TempDir dir;
    TObjSynchro o;
    o.Mode = 9;
    o.InCBClose = 12;
    o.UOutSys2Second = -1;
    o.PhaseSystem1 = 40;
    o.FileName = dir.File("c.syn");
    ASSERT_TRUE(o.SaveToFile());
    TObjSynchro r;
    r.FileName = o.FileName;
    ASSERT_TRUE(r.LoadFromFile());
    EXPECT_EQ(r.Mode, smWindow);
    EXPECT_EQ(r.InCBClose, 4);
    EXPECT_EQ(r.UOutSys2Second, 0);
    EXPECT_EQ(r.PhaseSystem1, 3);
}

TEST(SynchroFile, MissingFilesAndOtherExtensions) {
    TempDir dir;
    ScriptedMessages messages;
    WriteFileAtomic(dir.File("x.txt"), std::string("BEGIN SYNCHRO\n"));
    // An absent file, an existing file with another extension, and an empty name. The text file
    // starts like a RIO block, so it is the extension that keeps it from being imported.
    for (const std::string& name : {dir.File("none.syn"), dir.File("x.txt"), std::string()}) {
        TObjSynchro r;
        r.CloseAngle = 33;
        r.FileName = name;
        EXPECT_FALSE(r.LoadFromFile()) << name;
        // The name is cleared as after a damaged file, but here the settings survive because
        // reading never began.
        EXPECT_TRUE(r.FileName.empty());
        EXPECT_EQ(r.CloseAngle, 33);  // nothing read, nothing reset
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(SynchroFile, SavingAnImportedObjectWritesTheSynFileBesideIt) {
    TempDir dir;
    ScriptedMessages messages;
    WriteFileAtomic(dir.File("relay.rio"), std::string("BEGIN CHARSYNC\nD-VMAX 3\nEND CHARSYNC\n"));
    TObjSynchro o;
    o.FileName = dir.File("relay.rio");
    ASSERT_TRUE(o.LoadFromFile());
    EXPECT_EQ(o.dUmax, 3);
    // The import leaves the .rio name in place; it is the save that switches to .syn and stores
    // the new name in the object.
    ASSERT_TRUE(o.SaveToFile());
    EXPECT_EQ(o.FileName, dir.File("relay.syn"));
    EXPECT_TRUE(FileExists(dir.File("relay.syn")));
    TObjSynchro r;
    r.FileName = o.FileName;
    ASSERT_TRUE(r.LoadFromFile());
    EXPECT_EQ(r.dUmax, 3);
    EXPECT_EQ(messages.Count(), 0u);  // nothing was there to replace

    // Imported again and changed: the .syn beside it is replaced only when the user says so.
    const Bytes saved = ReadAll(dir.File("relay.syn"));
    TObjSynchro again;
    again.FileName = dir.File("relay.rio");
    ASSERT_TRUE(again.LoadFromFile());
    // Makes this object differ from the saved file, so an unwanted overwrite would show in the
    // bytes.
    again.dUmax = 4;
    // The answer has to be queued before the save, which asks its question while it runs.
    messages.Answer(mrNo);
    EXPECT_FALSE(again.SaveToFile());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Файл с таким именем уже существует. Переписать?"});
    // After a "no" the object still carries its .rio name, so the next save asks again.
    EXPECT_EQ(again.FileName, dir.File("relay.rio"));
    EXPECT_EQ(ReadAll(dir.File("relay.syn")), saved);
    messages.Answer(mrYes);
    ASSERT_TRUE(again.SaveToFile());
    EXPECT_EQ(again.FileName, dir.File("relay.syn"));
    EXPECT_EQ(ReadAll(dir.File("relay.syn")), again.FileBytes());
}

TEST(SynchroFile, AFailedSaveShowsTheWriteErrorAndKeepsTheOldFile) {
    TempDir dir;
    ScriptedMessages messages;
    TObjSynchro o;
    o.FileName = dir.File("keep.syn");
    ASSERT_TRUE(o.SaveToFile());
    const Bytes before = ReadAll(o.FileName);
    TObjSynchro other;
    other.FileName = dir.File("missing-folder/x.syn");
    EXPECT_FALSE(other.SaveToFile());
    EXPECT_EQ(
        messages.Texts(),
        std::vector<std::string>{"Ошибка записи данных синхронизации <x.syn>!\nПапка не найдена."});
    // A failed save keeps the name, whereas a failed load clears it.
    EXPECT_EQ(other.FileName, dir.File("missing-folder/x.syn"));
    EXPECT_EQ(ReadAll(o.FileName), before);
}

}  // namespace
