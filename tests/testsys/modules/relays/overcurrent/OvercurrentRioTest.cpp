// The RIO import of overcurrent settings: tolerances and directions with their fallbacks, the
// groups with their stages and curves, the block rules, and the loader's messages.

#include <gtest/gtest.h>

#include <map>

#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/modules/relays/ObjOvercurrent.h"

namespace {

// Checks how RIO text turns into tolerances, directions and a library of characteristics. Most
// tests hand the text straight to ImportRio through Import, which converts it to Windows-1251
// first. The last two write a file and call LoadFromFile, which also reads the device block and
// reports through message boxes; ScriptedMessages has to exist before that call to record them.
// Each imported group becomes one entry of Library, and HitLL, HitLN and HitI0 only point into
// that list.
TObjOvercurrent& Import(TObjOvercurrent& o, const std::string& text) {
    o.ImportRio(ToCp1251(text));
    return o;
}

}  // namespace

TEST(OvercurrentRio, TolerancesAndDirections) {
    struct Case {
        const char* lines;
        double currentPercent, currentAbs, timePercent, timeAbs;
    };
    // Each field is judged alone: in the first case 150 is above 100 % and falls back to 10, while
    // 0.05 is kept. The second ITOL field is a share of the nominal current, so at 5 A it gives
    // 0.05 x 5 = 0.25 A and 0.02 x 5 = 0.1 A. The TTOL seconds are taken as written.
    const Case cases[] = {
        {"ITOL 150,0.05\nTTOL -1,x\n", 10, 0.25, 3, 0.1},
        {"ITOL 5,0.02\nTTOL 4,0.05\n", 5, 0.1, 4, 0.05},
        {"ITOL x,-2\nTTOL 101,-0.1\n", 10, 0.5, 3, 0.1},
        {"ITOL 5\n", 5, 0.5, 3, 0.1},  // a missing field takes its fallback
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so that no value left by the case before can pass for a
        // fallback.
        TObjOvercurrent o;
        // The nominal current must be set before the import, which multiplies the ITOL share by
        // it.
        o.Config.RangeAC.IRange.Default = 5;
        Import(o, std::string("BEGIN OVERCURRENT\n") + c.lines + "END OVERCURRENT\n");
        EXPECT_DOUBLE_EQ(o.Tolerance.CurrentPercent, c.currentPercent) << c.lines;
        EXPECT_DOUBLE_EQ(o.Tolerance.CurrentAbs, c.currentAbs) << c.lines;
        EXPECT_DOUBLE_EQ(o.Tolerance.TimePercent, c.timePercent) << c.lines;
        EXPECT_DOUBLE_EQ(o.Tolerance.TimeAbs, c.timeAbs) << c.lines;
    }

    TObjOvercurrent o;
    Import(o,
           "BEGIN OVERCURRENT\n\tDIRECTIONAL\tmaybe\nPTCONN bus\nCTSTARPOINT BUS\nACTIVE NO\n"
           "END OVERCURRENT\n");
    // The word "maybe" counts as yes, and only the exact NO below is shown to clear the flag. Tabs
    // before and after the key do no harm.
    EXPECT_TRUE(o.Directional);
    EXPECT_EQ(o.VTDirection, 0);  // keys and values are compared as they stand
    EXPECT_EQ(o.CTDirection, 1);
    // A second import into the same object overwrites the settings its lines name: the flag goes
    // from true to false and VTDirection from 0 to 1.
    Import(o, "BEGIN OVERCURRENT\nDIRECTIONAL NO\nPTCONN BUS\nEND OVERCURRENT\n");
    EXPECT_FALSE(o.Directional);
    EXPECT_EQ(o.VTDirection, 1);
}

TEST(OvercurrentRio, GroupWithTwoStagesBecomesOneCharacteristic) {
    TObjOvercurrent o;
    Import(o,
           "BEGIN OVERCURRENT\n"
           "BEGIN GROUP\nNAME LL\n"
           "BEGIN UNIT\nNAME first\nIPICKUP 1.2\nTINDEX 0.3\nPREDEFCHAR INVERSE\nEND UNIT\n"
           "BEGIN UNIT\nACTIVE FALSE\nIPICKUP 0\nTINDEX -4\nPREDEFCHAR DEFTIME\nEND UNIT\n"
           "END GROUP\n"
           "END OVERCURRENT\n");
    ASSERT_EQ(o.Library.size(), 1u);
    const TDataComplexHIT& c = *o.Library[0];
    // The name joins the curves' names in file order with " - ". The unit's own NAME, "first", is
    // not used.
    EXPECT_EQ(c.Name, "INVERSE - DEFTIME");
    // The address is compared, not the content: the assignment refers to the library's own entry.
    EXPECT_EQ(o.HitLL, &c);
    EXPECT_EQ(o.HitLN, nullptr);
    ASSERT_EQ(c.Stages.size(), 2u);
    EXPECT_EQ(c.Stages[0]->Curve->GetKind(), hkNormalInverse);
    EXPECT_EQ(c.Stages[0]->Curve->Name, "INVERSE");
    EXPECT_EQ(c.Stages[0]->ISet, 1.2);
    EXPECT_EQ(c.Stages[0]->TSet, 0.3);
    // A unit without an ACTIVE line is active. The second unit says FALSE and is still imported,
    // only switched off.
    EXPECT_TRUE(c.Stages[0]->Active);
    EXPECT_EQ(c.Stages[1]->Curve->GetKind(), hkDefTime);
    EXPECT_FALSE(c.Stages[1]->Active);
    // A pick-up of 0 would divide every relative current by zero: it takes 1.
    EXPECT_EQ(c.Stages[1]->ISet, 1.0);
    // The time index -4 falls back to 1 as the pick-up does.
    EXPECT_EQ(c.Stages[1]->TSet, 1.0);
}

TEST(OvercurrentRio, CurvesOfEveryKey) {
    TObjOvercurrent o;
    Import(o,
           "BEGIN OVERCURRENT\n"
           "BEGIN GROUP\nNAME I0\n"
           "BEGIN UNIT\nPREDEFCHAR VERY_INVERSE\nEND UNIT\n"
           "BEGIN UNIT\nPREDEFCHAR EXTR_INVERSE\nEND UNIT\n"
           "BEGIN UNIT\nPREDEFCHAR STRANGE\nEND UNIT\n"
           "BEGIN UNIT\nCHAR \"IEEE MI\", 0.0515, 0.114, 0.02, 1\nEND UNIT\n"
           "BEGIN UNIT\nCHARI2T \"I2t\", 2, x, 1\nEND UNIT\n"
           "BEGIN UNIT\nIPICKUP 3\nBEGIN TABLE\nNAME \"Точки\"\nPOINT 2, 10\nPOINT a, 3\nPOINT "
           "5,1\nEND TABLE\n"
           "END GROUP\n"
           "BEGIN GROUP\nNAME X\nBEGIN UNIT\nPREDEFCHAR INVERSE\nEND UNIT\nEND GROUP\n"
           "END OVERCURRENT\n"
           "BEGIN GROUP\nNAME LN\nBEGIN UNIT\nPREDEFCHAR INVERSE\nEND UNIT\nEND GROUP\n");
    // These are the groups I0 and X. The group LN follows END OVERCURRENT and is ignored, so HitLN
    // stays null.
    ASSERT_EQ(o.Library.size(), 2u);  // nothing after the end of the OVERCURRENT block
    EXPECT_EQ(o.HitLN, nullptr);
    const TDataComplexHIT& c = *o.Library[0];
    EXPECT_EQ(o.HitI0, &c);
    EXPECT_EQ(o.HitLL, nullptr);  // the group named X is assigned to nothing
    // A key that is not known still names its curve, and quoted names lose their quotes.
    EXPECT_EQ(c.Name, "VERY_INVERSE - EXTR_INVERSE - STRANGE - IEEE MI - I2t - Точки");
    ASSERT_EQ(c.Stages.size(), 6u);
    EXPECT_EQ(c.Stages[0]->Curve->GetKind(), hkVeryInverse);
    EXPECT_EQ(c.Stages[1]->Curve->GetKind(), hkExtraInverse);
    // The unknown key STRANGE falls back to a definite-time curve instead of dropping the stage.
    EXPECT_EQ(c.Stages[2]->Curve->GetKind(), hkDefTime);
    // The coefficients belong to the derived type. The cast gives null for another kind of curve,
    // so the assertion must come before the first read.
    const auto* mi = dynamic_cast<const TDataHIT*>(c.Stages[3]->Curve.get());
    ASSERT_NE(mi, nullptr);
    EXPECT_EQ(mi->GetKind(), hkIT);
    EXPECT_EQ(mi->Name, "IEEE MI");
    // The numbers after the name fill A, B, P, Q, K1 and K2 in that order; the line gives four of
    // them.
    EXPECT_EQ(mi->A, 0.0515);
    EXPECT_EQ(mi->B, 0.114);
    EXPECT_EQ(mi->P, 0.02);
    EXPECT_EQ(mi->Q, 1);
    EXPECT_EQ(mi->K1, 0);  // missing fields stay 0: they do not repeat the last one
    EXPECT_EQ(mi->K2, 0);
    const auto* i2t = dynamic_cast<const TDataHI2T*>(c.Stages[4]->Curve.get());
    ASSERT_NE(i2t, nullptr);
    // In "2, x, 1" the 2 is taken, x ends the reading, and the 1 behind it is not used for Q.
    EXPECT_EQ(i2t->A, 2);
    EXPECT_EQ(i2t->P, 0);  // the reading stops at the first field that is no number
    EXPECT_EQ(i2t->Q, 0);
    const auto* table = dynamic_cast<const TDataHTable*>(c.Stages[5]->Curve.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Name, "Точки");
    // The point "a, 3" is dropped alone; the points around it stay, in file order.
    EXPECT_EQ(table->Points, (std::vector<TPointIT>{{2, 10}, {5, 1}}));
    // This unit has no END UNIT: its table is followed directly by END GROUP. The stage is kept
    // all the same, with the pick-up read before the table.
    EXPECT_EQ(c.Stages[5]->ISet, 3);
}

// END GROUP does not lead back into the OVERCURRENT block: settings after it are not read, though
// a further BEGIN GROUP is, as the group X above shows.
TEST(OvercurrentRio, BlocksDoNotNest) {
    TObjOvercurrent o;
    o.Config.RangeAC.IRange.Default = 1;
    Import(o,
           "BEGIN DEVICE\nNAME Реле МТЗ\nEND DEVICE\n"
           "BEGIN OVERCURRENT\nITOL 5,0.2\n"
           "BEGIN GROUP\nNAME LN\nEND GROUP\n"
           "TTOL 9,0.9\n"   // after the first group: no block any more
           "BEGIN GROUP\n"  // a group still open at the end is discarded
           "BEGIN UNIT\nPREDEFCHAR INVERSE\n");
    EXPECT_EQ(o.Tolerance.CurrentPercent, 5);
    // Had the TTOL line after the group been read, this would be 9.
    EXPECT_EQ(o.Tolerance.TimePercent, 3);
    ASSERT_EQ(o.Library.size(), 1u);  // the empty group LN
    // A group without units still becomes a characteristic and is assigned, so code that walks the
    // stages must cope with an empty list.
    EXPECT_TRUE(o.Library[0]->Stages.empty());
    EXPECT_EQ(o.HitLN, o.Library[0].get());
}

TEST(OvercurrentRio, LoaderAppendsTheImportAndReportsBadDeviceNumbers) {
    TempDir dir;
    ScriptedMessages messages;
    const std::string rio =
        "BEGIN TESTOBJECT\nBEGIN DEVICE\nNAME Реле\nINOM 5\nEND DEVICE\n"
        "BEGIN OVERCURRENT\nITOL 10,0.02\nBEGIN GROUP\nNAME LN\n"
        "BEGIN UNIT\nPREDEFCHAR INVERSE\nEND UNIT\nEND GROUP\nEND OVERCURRENT\nEND TESTOBJECT\n";
    WriteFileAtomic(dir.File("relay.rio"), ToCp1251(rio));
    TObjOvercurrent o;
    o.FileName = dir.File("relay.rio");
    ASSERT_TRUE(o.LoadFromFile());
    EXPECT_EQ(o.FileName, dir.File("relay.rio"));
    ASSERT_EQ(o.Library.size(), 1u);
    EXPECT_EQ(o.HitLN, o.Library[0].get());
    EXPECT_EQ(messages.Count(), 0u);

    std::string bad = rio;
    // A device number that cannot be read fails the whole load, unlike a bad value in the
    // overcurrent block, which takes a fallback.
    bad.replace(bad.find("INOM 5"), 6, "INOM x5");
    WriteFileAtomic(dir.File("bad.rio"), ToCp1251(bad));
    TObjOvercurrent b;
    // Set to a value of its own, so that the 200 checked below proves that a failed load resets
    // the object and does not just leave it untouched.
    b.MaxTime = 9;
    b.FileName = dir.File("bad.rio");
    EXPECT_FALSE(b.LoadFromFile());
    EXPECT_TRUE(b.FileName.empty());
    EXPECT_TRUE(b.Library.empty());
    EXPECT_EQ(b.MaxTime, 200);
    // The box names the file without its directory.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения данных токовой защиты <bad.rio>!"});
}

TEST(OvercurrentRio, ImpossibleValuesTakeTheirFallbacksAndOneBoxListsThem) {
    // The numbers beside the lines are those the box prints, counted from 1, so a line added here
    // shifts the keys of the cases and their expected texts.
    const std::vector<std::string> lines = {
        "BEGIN DEVICE",              // 1
        "  INOM 5",                  // 2
        "END DEVICE",                // 3
        "BEGIN OVERCURRENT",         // 4
        "  BEGIN GROUP",             // 5
        "    NAME LL",               // 6
        "    BEGIN UNIT",            // 7
        "      IPICKUP 1.2",         // 8
        "      TINDEX 0.1",          // 9
        "      PREDEFCHAR DEFTIME",  // 10
        "    END UNIT",              // 11
        "    BEGIN UNIT",            // 12
        "      IPICKUP 4",           // 13
        "      TINDEX 0.05",         // 14
        "      PREDEFCHAR DEFTIME",  // 15
        "    END UNIT",              // 16
        "  END GROUP",               // 17
        "END OVERCURRENT",           // 18
    };
    struct Case {
        const char* name;
        std::map<size_t, std::string> changed;  // line number: its new text
        size_t cutAfter;                        // 0: the whole file
        std::vector<double> iSet, tSet;         // of the stages of the imported characteristic
        std::vector<std::string> box;           // the lines of the box
    };
    const std::string iMax = "25";
    // The pick-up is a multiple of INOM. At 5 A a pick-up of 4 means 20 A and passes silently,
    // while 6 means 30 A, above the 25 A of the test set, and is kept with a warning. From a
    // thousand times the maximum on it is replaced: at 1 A, 25001 exceeds 25000. The value 1e308
    // is tried at both nominals because times 5 it overflows a double, but times 1 it stays finite
    // and only the limit catches it.
    const Case cases[] = {
        {"as written", {}, 0, {1.2, 4}, {0.1, 0.05}, {}},
        {"a negative time index",
         {{9, "TINDEX -0.1"}, {14, "TINDEX -0.1"}},
         0,
         {1.2, 4},
         {1, 1},
         {"строка 9: TINDEX -0.1 → 1", "строка 14: TINDEX -0.1 → 1"}},
        {"a pick-up no number holds",
         {{13, "IPICKUP 1e308"}},
         0,
         {1.2, 1},
         {0.1, 0.05},
         {"строка 13: IPICKUP 1e308 → 1"}},
        // A high-set stage beyond the test set may be the relay's own: kept, and said.
        {"a pick-up no relay has, with a nominal current of 1 A",
         {{2, "INOM 1"}, {13, "IPICKUP 1e308"}},
         0,
         {1.2, 1},
         {0.1, 0.05},
         {"строка 13: IPICKUP 1e308 → 1"}},
        {"a thousand times the test set's current",
         {{2, "INOM 1"}, {13, "IPICKUP 25001"}},
         0,
         {1.2, 1},
         {0.1, 0.05},
         {"строка 13: IPICKUP 25001 → 1"}},
        {"a pick-up beyond the test set",
         {{13, "IPICKUP 6"}},
         0,
         {1.2, 6},
         {0.1, 0.05},
         {"строка 13: IPICKUP 6 → 6 (ток срабатывания 30 А больше, чем даёт испытательная "
          "установка: " +
          iMax + " А)"}},
        {"cut after its second END UNIT",
         {},
         16,
         {},
         {},
         {"строка 5: BEGIN GROUP → нет END GROUP; характеристика отброшена"}},
        {"cut after END GROUP",
         {},
         17,
         {1.2, 4},
         {0.1, 0.05},
         {"строка 4: BEGIN OVERCURRENT → нет END OVERCURRENT, файл кончается на строке 17; "
          "прочитанное до конца файла принято"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        // A changed line replaces the whole original, so it must carry its key as well as its
        // value. The lines end in CR LF here, while the tests above use LF alone.
        for (size_t n = 1; n <= (c.cutAfter ? c.cutAfter : lines.size()); ++n)
            text += (c.changed.count(n) ? "      " + c.changed.at(n) : lines[n - 1]) + "\r\n";
        WriteFileAtomic(dir.File("relay.rio"), ToCp1251(text));
        // Made anew for each case, so that the boxes of the case before are not counted.
        ScriptedMessages messages;
        TObjOvercurrent o;
        o.FileName = dir.File("relay.rio");
        ASSERT_TRUE(o.LoadFromFile());  // a value the relay cannot have never ends the import
        if (c.box.empty()) {
            EXPECT_TRUE(messages.Texts().empty());
        } else {
            // All replacements of one file share a single box, one per line under this heading, in
            // file order.
            std::string box = "Значения файла <relay.rio> заменены или отброшены:";
            for (const std::string& line : c.box) box += "\n" + line;
            // The box is there before its kind is read.
            ASSERT_EQ(messages.Texts(), std::vector<std::string>{box});
            EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
        }
        // No expected stages means that the only group was discarded, so there is no
        // characteristic to read and the case ends here.
        if (c.iSet.empty()) {
            EXPECT_TRUE(o.Library.empty());
            EXPECT_EQ(o.HitLL, nullptr);
            continue;
        }
        ASSERT_NE(o.HitLL, nullptr);
        // Collected into vectors so that one comparison checks the number and order of the stages
        // as well as their values.
        std::vector<double> iSet, tSet;
        for (const auto& s : o.HitLL->Stages) {
            iSet.push_back(s->ISet);
            tSet.push_back(s->TSet);
        }
        EXPECT_EQ(iSet, c.iSet);
        EXPECT_EQ(tSet, c.tSet);
    }
}
