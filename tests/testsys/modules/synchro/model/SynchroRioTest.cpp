// The RIO import of synchronizer settings: the keys with their ranges and fallbacks, the block
// rule, the DEVICE block, and the loader's handling of a broken file.

#include <gtest/gtest.h>

#include <memory>

#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/modules/synchro/ObjSynchro.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Feeds text straight to the importer, bypassing the file loader and its messages. The object
// lives on the heap because its ActivePoints refers to a list inside it, so its address should not
// change.
std::unique_ptr<TObjSynchro> Imported(const std::string& text) {
    auto o = std::make_unique<TObjSynchro>();
    o->ImportRio(text);
    return o;
}

// Out-of-range numbers fall back to the default and are not clamped to the limit: a shift of 361
// gives 0, not 360, and a tolerance of 101 gives 3, not 100.
TEST(SynchroRio, NumericKeysByTable) {
    struct Case {
        const char* block;
        const char* line;
        double TObjSynchro::*field;
        double expected;
    };
    // Limits are tried on both sides, such as 100 and 101 or -360 and 361. In "1,5" the comma ends
    // the value and is no decimal sign, so 1 is read.
    const Case cases[] = {
        {"SYNCHRO", "TCBCLOSE 0.08, s", &TObjSynchro::CBCloseTime, 0.08},  // the first comma field
        {"SYNCHRO", "TCBCLOSE abc", &TObjSynchro::CBCloseTime, 0.1},
        {"SYNCHRO", "TCBCLOSE -0.2", &TObjSynchro::CBCloseTime, 0.1},
        {"SYNCHRO", "TCBCLOSE\t0.05", &TObjSynchro::CBCloseTime, 0.05},  // a tab is a blank
        {"SYNCHRO", "TG_PHASE_SHIFT -360", &TObjSynchro::PhaseShift, -360},
        {"SYNCHRO", "TG_PHASE_SHIFT 361", &TObjSynchro::PhaseShift, 0},
        {"CHARSYNC", "D-VMIN 1.5", &TObjSynchro::dUmin, -2},  // a positive lower limit
        {"CHARSYNC", "D-VMIN 0", &TObjSynchro::dUmin, 0},
        {"CHARSYNC", "D-VMIN -4.5", &TObjSynchro::dUmin, -4.5},
        {"CHARSYNC", "D-VMAX 3", &TObjSynchro::dUmax, 3},
        {"CHARSYNC", "D-VMAX -1", &TObjSynchro::dUmax, 2},
        {"CHARSYNC", "VTOLABS 0.1", &TObjSynchro::UTolAbs, 0.1},
        {"CHARSYNC", "VTOLREL 100", &TObjSynchro::UTolRel, 100},
        {"CHARSYNC", "VTOLREL 101", &TObjSynchro::UTolRel, 3},
        {"CHARSYNC", "D-FMAX 0.2", &TObjSynchro::dfmax, 0.2},
        {"CHARSYNC", "D-FMIN 0.2", &TObjSynchro::dfmin, -0.1},
        {"CHARSYNC", "FTOLABS 1e-3", &TObjSynchro::FTolAbs, 0.001},
        {"CHARSYNC", "FTOLREL -1", &TObjSynchro::FTolRel, 3},
        {"CHARSYNC", "D-PHASEANGLE 30", &TObjSynchro::CloseAngle, 30},
        {"CHARSYNC", "PHASEANGLE-TOLABS 1,5", &TObjSynchro::AngleTolAbs, 1},
        {"CHARSYNC", "PHASEANGLE-TOLREL 5", &TObjSynchro::AngleTolRel, 5},
        {"CHARSYNC", "INNER_LIMIT 0.05", &TObjSynchro::DeadZoneInner, 0.05},
        {"CHARSYNC", "OUTER_LIMIT", &TObjSynchro::DeadZoneOuter, 0.08},  // no value
        {"CHARSYNC", "d-vmax 7", &TObjSynchro::dUmax, 2},                // case matters: ignored
        {"SYNCHRO", "D-VMAX 7", &TObjSynchro::dUmax, 2},                 // the key of another block
    };
    for (const Case& c : cases) {
        // A fresh object per row keeps one row's value from hiding another's fallback. The bare
        // END closes the block without repeating its name.
        const auto o = Imported(std::string("BEGIN ") + c.block + "\r\n" + c.line + "\r\nEND\r\n");
        EXPECT_DOUBLE_EQ((*o).*c.field, c.expected) << c.line;
    }
}

TEST(SynchroRio, TextKeys) {
    // The two systems get different texts, so a key that wrote to the wrong system would show.
    // ACTIVE YES between them must not disturb the other keys.
    const auto imported = Imported(
        "BEGIN SYNCHRO\n"
        "STARTING CONTINUOUS\n"
        "PHASE-SEQUENCE1 L1L3L2\n"
        "PHASE-SYSTEM1 L1L2L3\n"
        "PHASE-SEQUENCE2 L3L2L1\n"
        "PHASE-SYSTEM2 L4N\n"
        "ACTIVE YES\n"
        "END SYNCHRO\n");
    const TObjSynchro& o = *imported;
    EXPECT_EQ(o.OutputSignal, osContinuous);
    EXPECT_EQ(o.PhaseSequence1, 1);
    EXPECT_EQ(o.PhaseSystem1, 9);
    EXPECT_EQ(o.PhaseSequence2, 0);
    EXPECT_EQ(o.PhaseSystem2, 3);
    // Keywords are case-sensitive like the keys; an unknown one gives the pulse signal, while NONE
    // is a valid choice of its own.
    EXPECT_EQ(Imported("BEGIN SYNCHRO\nSTARTING continuous\nEND\n")->OutputSignal, osPulse);
    EXPECT_EQ(Imported("BEGIN SYNCHRO\nSTARTING NONE\nEND\n")->OutputSignal, osNone);
}

TEST(SynchroRio, BlocksDoNotNest) {
    // SYNCHRO keys after the inner block's END belong to no block.
    const auto imported = Imported(
        "BEGIN SYNCHRO\n"
        "TCBCLOSE 0.2\n"
        "BEGIN CHARSYNC\n"
        "D-VMAX 5\n"
        "END CHARSYNC\n"
        "TG_PHASE_SHIFT 45\n"
        "END SYNCHRO\n"
        "BEGIN   CHAR SYNC\n"  // spaces of the block name are removed
        "D-FMAX 0.3\n"
        "END\n"
        "BEGIN OTHER\n"
        "TCBCLOSE 0.9\n"
        "END\n");
    const TObjSynchro& o = *imported;
    // The value from before the inner block counts, and the 0.9 in the unknown block OTHER does
    // not replace it.
    EXPECT_EQ(o.CBCloseTime, 0.2);
    EXPECT_EQ(o.dUmax, 5);
    // 45 is within the range of the key, so 0 means that the line was ignored, not that its value
    // was rejected.
    EXPECT_EQ(o.PhaseShift, 0);
    EXPECT_EQ(o.dfmax, 0.3);
}

TEST(SynchroRio, DeviceBlockGoesToTheConfigurationOnly) {
    // The range table is a global, so the test fills it itself and does not depend on which tests
    // ran before.
    DeviceRangeTable = MakeDeviceRangeTable();
    TObjSynchro o;
    o.dUmax = 4;
    // The literal is converted to code page 1251 to imitate the file's bytes; the importer must
    // convert it back and strip the quotes.
    o.ImportRio(ToCp1251("BEGIN DEVICE\nSUBSTATION \"ПС Северная\"\nFNOM 60\nEND DEVICE\n"));
    EXPECT_EQ(o.Config.NameStation, "ПС Северная");  // code page 1251 in the file
    EXPECT_EQ(o.Config.FreqNom, 60);
    EXPECT_EQ(o.dUmax, 4);  // not named by the file: kept
}

TEST(SynchroRio, DeviceRangesAreLimitedAsTheObjectFileReaderLimitsThem) {
    DeviceRangeTable = MakeDeviceRangeTable();
    TempDir dir;
    ScriptedMessages messages;
    WriteFileAtomic(dir.File("imax.rio"), std::string("BEGIN DEVICE\nIMAX 0.5\nEND\n"));
    TObjSynchro o;
    o.FileName = dir.File("imax.rio");
    ASSERT_TRUE(o.LoadFromFile());
    EXPECT_EQ(o.Config.RangeAC.IRange.Max, 0.5);
    // Lowering the maximum to 0.5 pulls the nominal down with it during the import. If that waited
    // until the saved file was read, the reopened object would differ from the imported one and
    // the byte comparison below would fail.
    EXPECT_EQ(o.Config.RangeAC.IRange.Default, 0.5);  // the nominal is not above the maximum
    // Saved and opened again, the object is the one that was imported.
    ASSERT_TRUE(o.SaveToFile());
    TObjSynchro r;
    r.FileName = o.FileName;
    ASSERT_TRUE(r.LoadFromFile());
    EXPECT_EQ(r.Config.RangeAC.IRange.Default, o.Config.RangeAC.IRange.Default);
    EXPECT_EQ(r.FileBytes(), o.FileBytes());
}

// A bad number in a synchronizer block falls back to its default, but one in DEVICE fails the
// load. The valid D-VMAX 3 read before it is dropped too, and dUmax ends at 2.
TEST(SynchroRio, BrokenDeviceNumberFailsTheWholeImportWithTheFullPath) {
    TempDir dir;
    ScriptedMessages messages;
    const std::string path = dir.File("dev.rio");
    WriteFileAtomic(path,
                    std::string("BEGIN CHARSYNC\nD-VMAX 3\nEND\nBEGIN DEVICE\nFNOM fifty\nEND\n"));
    TObjSynchro o;
    o.FileName = path;
    EXPECT_FALSE(o.LoadFromFile());
    // The message carries the whole path, while the messages for .syn files give only the file
    // name.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения данных синхронизации <" + path + ">!"});
    EXPECT_EQ(o.dUmax, 2);
    EXPECT_TRUE(o.FileName.empty());
}

TEST(SynchroRio, ImpossibleValuesTakeTheirFallbacksAndOneBoxListsThem) {
    TempDir dir;
    ScriptedMessages messages;
    const std::string path = dir.File("sync.rio");
    WriteFileAtomic(path, std::string("BEGIN SYNCHRO\r\n"           // 1
                                      "  TCBCLOSE -0.08\r\n"        // 2
                                      "  STARTING continuous\r\n"   // 3
                                      "  PHASE-SYSTEM1 L1L2L3\r\n"  // 4
                                      "END SYNCHRO\r\n"             // 5
                                      "BEGIN CHARSYNC\r\n"          // 6
                                      "  D-VMIN 1.5\r\n"            // 7
                                      "  D-PHASEANGLE 1e308\r\n"    // 8
                                      "  INNER_LIMIT 0.05\r\n"));   // 9: the file is cut here
    TObjSynchro o;
    o.FileName = path;
    // Replaced values and a missing END do not fail the load; what was read up to the cut is kept,
    // including INNER_LIMIT on the last line.
    ASSERT_TRUE(o.LoadFromFile());
    EXPECT_EQ(o.CBCloseTime, 0.1);
    EXPECT_EQ(o.OutputSignal, 0);
    EXPECT_EQ(o.PhaseSystem1, 9);
    EXPECT_EQ(o.dUmin, -2);
    EXPECT_EQ(o.CloseAngle, 20);
    EXPECT_EQ(o.DeadZoneInner, 0.05);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Значения файла <sync.rio> заменены или отброшены:\n"
                  "строка 2: TCBCLOSE -0.08 → 0.1\n"
                  "строка 3: STARTING continuous → PULSE\n"
                  "строка 6: BEGIN CHARSYNC → нет END CHARSYNC, файл кончается на строке 9; "
                  "прочитанное до конца файла принято\n"
                  "строка 7: D-VMIN 1.5 → -2\n"
                  "строка 8: D-PHASEANGLE 1e308 → 20"});
    // A warning, since the import itself succeeded.
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
}

TEST(SynchroRio, ImportKeepsPointsAndUnnamedSettings) {
    TempDir dir;
    // The upper-case extension must be recognised as RIO too.
    const std::string path = dir.File("UPPER.RIO");
    WriteFileAtomic(path, std::string("BEGIN DEVICE\nFNOM 50\nEND\n"));
    TObjSynchro o;
    o.Points.push_back(std::make_unique<TPointControl>(100, 0, 50));
    // 25 differs from the default 20, so a reset before the import would show. A refused .syn file
    // does reset the object; a RIO import only overlays what it names.
    o.CloseAngle = 25;
    o.FileName = path;
    ASSERT_TRUE(o.LoadFromFile());
    EXPECT_EQ(o.Points.size(), 1u);
    EXPECT_EQ(o.CloseAngle, 25);
    EXPECT_EQ(o.FileName, path);
}

}  // namespace
