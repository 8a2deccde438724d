// The .ovc file: the body layout, byte-identical round trips, the version rule with the older
// tolerance record and configuration layout, assignments outside the library, damaged files,
// the save under a changed extension, and what a failed load leaves.

#include <gtest/gtest.h>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "tests/testsys/modules/relays/RelayFileBytes.h"
#include "tests/testsys/modules/relays/overcurrent/OvercurrentFixtures.h"

namespace {

constexpr int ocgRelativeKind = 2;  // the grid column of relative currents

/// An object with something in every stored field.
void Fill(TObjOvercurrent& o) {
    o.Config.NameStation = "ПС Южная";
    o.Config.RangeAC.IRange.Default = 5;
    o.Tolerance.ShowBand = true;
    o.Tolerance.CurrentPercent = 7;
    o.Tolerance.TimeThreshold = 5;
    o.Tolerance.TimePercent2 = 4;
    o.Tolerance.TimeAbs2 = 0.25;
    o.Directional = true;
    o.CTDirection = 1;
    o.VTDirection = 0;
    o.FaultType = 4;
    o.PhaseVoltage = 50;
    o.CurrentAngle = -60;
    for (double i : {6.0, 12.0, 25.5}) {
        TPointITRange p;
        p.Current = i;
        p.TimeMeasured = 3;  // results are not stored
        o.Points.push_back(p);
    }
    o.MaxTime = 20;
    o.PauseTime = 1.5;
    o.ScaleType = 2;
    o.Units = 1;
    TDataComplexHIT* a = AddToLibrary(o, InverseAndDefinite());
    auto table = std::make_unique<TDataHTable>("Таблица");
    table->Points = {{2, 10}, {5, 1}};
    auto t = std::make_unique<TDataComplexHIT>();
    t->Name = "Табличная";
    t->Stages.push_back(Stage(std::move(table), 1.5, 1));
    TDataComplexHIT* b = AddToLibrary(o, std::move(t));
    o.HitLN = b;
    o.HitLL = a;
    o.HitI0 = a;
    o.TestCurrent = 7.5;
    o.PreFaultCurrent = 0.7;
    o.PreFaultAngle = -10;
    o.PreFaultTime = 0.5;
    o.Colors.SetItem(occCurve, 0x123456);
    o.Colors.SetColumnVisible(ocgRelativeKind, false);
}

/// The bytes of `o` as an older file: version text, configuration without its primary part
/// and, for V1.9, the 40-byte tolerance record.
Bytes OlderFile(const TObjOvercurrent& o, const std::string& version) {
    Bytes b = WithoutPrimaryPart(WithVersion(o.FileBytes(), version), o.Config);
    ByteWriter config;
    o.Config.Write(config);
    if (version == "V1.9") {
        const size_t tolerance = 131 + config.Size() - 17 + 40;
        b.erase(b.begin() + static_cast<long>(tolerance),
                b.begin() + static_cast<long>(tolerance + 48));
    }
    return b;
}

}  // namespace

TEST(OvercurrentFile, BodyLayout) {
    TObjOvercurrent o;
    Fill(o);
    const Bytes b = o.FileBytes();
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "OVC");
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 9), "V1.11");
    EXPECT_EQ(std::string(b.begin() + 11, b.begin() + 34), "Data of current protect");
    ByteWriter config;
    o.Config.Write(config);
    ByteReader r(b);
    r.Skip(131 + config.Size());
    EXPECT_EQ(r.U8(), 1);  // ShowBand and its 7 padding bytes
    r.Skip(7);
    EXPECT_EQ(r.F64(), 7);
    r.Skip(8 * 3 + 24);
    EXPECT_EQ(r.F64(), 5);  // TimeThreshold at offset 64
    r.Skip(16);
    EXPECT_EQ(r.U8(), 1);   // Directional
    EXPECT_EQ(r.I32(), 1);  // CTDirection
    EXPECT_EQ(r.I32(), 0);
    EXPECT_EQ(r.I32(), 4);
    EXPECT_EQ(r.F64(), 50);
    EXPECT_EQ(r.F64(), -60);
    EXPECT_EQ(r.I32(), 3);
    EXPECT_EQ(r.F64(), 6);
    r.Skip(16);
    EXPECT_EQ(r.F64(), 20);
    EXPECT_EQ(r.F64(), 1.5);
    EXPECT_EQ(r.I32(), 2);
    EXPECT_EQ(r.I32(), 1);
    EXPECT_EQ(r.I32(), 2);  // two characteristics
    // The end: the colour block and the four assignments.
    ByteReader tail(b.data() + b.size() - 16, 16);
    EXPECT_EQ(tail.I32(), 1);
    EXPECT_EQ(tail.I32(), 0);
    EXPECT_EQ(tail.I32(), -1);
    EXPECT_EQ(tail.I32(), 0);
}

TEST(OvercurrentFile, RoundTripIsByteIdentical) {
    TempDir dir;
    ScriptedMessages messages;
    TObjOvercurrent o;
    Fill(o);
    o.FileName = dir.File("relay.ovc");
    ASSERT_TRUE(o.SaveToFile());
    const Bytes written = *ReadWholeFile(o.FileName);

    TObjOvercurrent r;
    r.FileName = o.FileName;
    ASSERT_TRUE(r.LoadFromFile());
    EXPECT_EQ(r.FileBytes(), written);
    ASSERT_EQ(r.Points.size(), 3u);
    EXPECT_EQ(r.Points[2].Current, 25.5);
    EXPECT_EQ(r.Points[0].TimeMeasured, 0);
    ASSERT_EQ(r.Library.size(), 2u);
    EXPECT_EQ(r.HitLN, r.Library[1].get());
    EXPECT_EQ(r.HitI0, r.Library[0].get());
    EXPECT_EQ(r.HitI2, nullptr);
    EXPECT_EQ(r.Library[1]->Name, "Табличная");
    EXPECT_EQ(r.Tolerance, o.Tolerance);
    EXPECT_EQ(r.Colors, o.Colors);
    EXPECT_EQ(r.Config.NameStation, "ПС Южная");
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(OvercurrentFile, VersionRule) {
    TempDir dir;
    ScriptedMessages messages;
    TObjOvercurrent o;
    Fill(o);
    o.Config.Primary = true;
    struct Case {
        const char* version;
        bool older;
        bool read;
    };
    // Versions compare as versions: V1.9 to V1.11 are read, V1.12 and V2.0 are newer than
    // this program, V1.8 and V0.11 older.
    const Case cases[] = {{"V1.11", false, true}, {"V1.12", false, false}, {"V1.10", true, true},
                          {"V1.9", true, true},   {"V2.0", false, false},  {"V1.8", false, false},
                          {"V0.11", false, false}};
    for (const Case& c : cases) {
        messages.Clear();
        const std::string path = dir.File("v.ovc");
        WriteFileAtomic(path,
                        c.older ? OlderFile(o, c.version) : WithVersion(o.FileBytes(), c.version));
        TObjOvercurrent r;
        r.MaxTime = 9;
        r.FileName = path;
        EXPECT_EQ(r.LoadFromFile(), c.read) << c.version;
        // A refused version is said, naming the file and the version.
        ASSERT_EQ(messages.Count(), c.read ? 0u : 1u) << c.version;
        if (!c.read) {
            const std::string said = messages.Texts()[0];
            EXPECT_EQ(said.rfind("Ошибка чтения данных токовой защиты <v.ovc>!\n", 0), 0u);
            EXPECT_NE(said.find("ерсия файла " + std::string(c.version)), std::string::npos)
                << said;
            EXPECT_TRUE(r.FileName.empty());
            EXPECT_EQ(r.MaxTime, 9) << c.version;  // a refused header leaves the object as it was
            continue;
        }
        EXPECT_EQ(r.MaxTime, 20) << c.version;
        EXPECT_EQ(r.Library.size(), 2u) << c.version;
        EXPECT_EQ(r.Config.Primary, !c.older) << c.version;
        EXPECT_EQ(r.Tolerance.CurrentPercent, 7) << c.version;
        // The 40-byte record of V1.9 leaves the second time band at its defaults.
        EXPECT_EQ(r.Tolerance.TimeThreshold, std::string(c.version) == "V1.9" ? 0 : 5) << c.version;
        EXPECT_EQ(r.Tolerance.TimeAbs2, std::string(c.version) == "V1.9" ? 0 : 0.25) << c.version;
    }
}

TEST(OvercurrentFile, AssignmentBeyondTheLibraryIsNone) {
    TempDir dir;
    ScriptedMessages messages;
    TObjOvercurrent o;
    AddToLibrary(o, Definite(1, 1, "a"));
    AddToLibrary(o, Definite(2, 1, "b"));
    AddToLibrary(o, Definite(3, 1, "c"));
    Bytes b = o.FileBytes();
    ByteWriter index;
    index.I32(5);
    std::copy(index.Data().begin(), index.Data().end(), b.end() - 12);  // HitLL
    const std::string path = dir.File("a.ovc");
    WriteFileAtomic(path, b);
    TObjOvercurrent r;
    r.FileName = path;
    ASSERT_TRUE(r.LoadFromFile());
    EXPECT_EQ(r.Library.size(), 3u);
    EXPECT_EQ(r.HitLL, nullptr);
}

TEST(OvercurrentFile, DamagedFilesShowTheReadErrorAndGiveDefaults) {
    TempDir dir;
    ScriptedMessages messages;
    TObjOvercurrent o;
    Fill(o);
    const Bytes good = o.FileBytes();
    // Cut anywhere after the header; and a stage of a kind that names no kind.
    Bytes badKind = good;
    ByteWriter config;
    o.Config.Write(config);
    std::vector<Bytes> damaged = {Bytes(good.begin(), good.begin() + 200),
                                  Bytes(good.begin(), good.end() - 3)};
    ByteWriter k;
    k.I32(3);
    const std::string name = "NI + DT";
    // The first stage's kind code: after the characteristic's name, values, flag and count,
    // and the stage's active flag and two settings.
    const auto at = std::search(badKind.begin(), badKind.end(), name.begin(), name.end()) -
                    badKind.begin() + static_cast<long>(name.size() + 4 + 4 + 1 + 4 + 1 + 16);
    std::copy(k.Data().begin(), k.Data().end(), badKind.begin() + at);
    damaged.push_back(badKind);
    const std::string reasons[] = {"Файл короче, чем его содержимое.",
                                   "Файл короче, чем его содержимое.",
                                   "Неизвестный вид характеристики: 3."};
    for (size_t d = 0; d < damaged.size(); ++d) {
        const Bytes& b = damaged[d];
        messages.Clear();
        const std::string path = dir.File("bad.ovc");
        WriteFileAtomic(path, b);
        TObjOvercurrent r;
        r.MaxTime = 9;
        r.FileName = path;
        EXPECT_FALSE(r.LoadFromFile());
        EXPECT_TRUE(r.FileName.empty());
        EXPECT_EQ(r.MaxTime, 200);  // the defaults after an error
        EXPECT_TRUE(r.Library.empty());
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"Ошибка чтения данных токовой защиты <bad.ovc>!\n" +
                                           reasons[d]});
    }
}

TEST(OvercurrentFile, MissingFilesFailQuietlyForeignOnesSaySo) {
    TempDir dir;
    ScriptedMessages messages;
    TObjOvercurrent r;
    r.FileName = dir.File("none.ovc");
    EXPECT_FALSE(r.LoadFromFile());
    EXPECT_TRUE(r.FileName.empty());
    WriteFileAtomic(dir.File("x.txt"), std::string("hello"));
    r.FileName = dir.File("x.txt");
    EXPECT_FALSE(r.LoadFromFile());
    TObjOvercurrent o;
    Bytes b = o.FileBytes();
    b[11] = 'd';  // another title
    WriteFileAtomic(dir.File("t.ovc"), b);
    EXPECT_EQ(messages.Count(), 0u);
    r.FileName = dir.File("t.ovc");
    EXPECT_FALSE(r.LoadFromFile());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения данных токовой защиты <t.ovc>!\n"
                                       "Файл не является файлом данных этого модуля."});
}

TEST(OvercurrentFile, SavingAnImportedObjectWritesOvcAndAsksBeforeOverwriting) {
    TempDir dir;
    ScriptedMessages messages;
    TObjOvercurrent o;
    o.FileName = dir.File("test.RIO");
    ASSERT_TRUE(o.SaveToFile());
    EXPECT_EQ(o.FileName, dir.File("test.ovc"));
    EXPECT_TRUE(FileExists(dir.File("test.ovc")));
    EXPECT_EQ(messages.Count(), 0u);

    // Another import of the same name: the .ovc beside it is not written over silently.
    const Bytes before = *ReadWholeFile(dir.File("test.ovc"));
    TObjOvercurrent second;
    second.MaxTime = 30;
    second.FileName = dir.File("test.rio");
    messages.Answer(mrNo);
    EXPECT_FALSE(second.SaveToFile());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kOvercurrentOverwriteText});
    EXPECT_EQ(second.FileName, dir.File("test.rio"));
    EXPECT_EQ(*ReadWholeFile(dir.File("test.ovc")), before);
    messages.Answer(mrYes);
    EXPECT_TRUE(second.SaveToFile());
    EXPECT_EQ(second.FileName, dir.File("test.ovc"));
    EXPECT_NE(*ReadWholeFile(dir.File("test.ovc")), before);
}

TEST(OvercurrentFile, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    ScriptedMessages messages;
    TObjOvercurrent o;
    o.FileName = dir.File("no-such-folder/x.ovc");
    EXPECT_FALSE(o.SaveToFile());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Ошибка записи данных токовой защиты <x.ovc>!\nПапка не найдена."});
}
