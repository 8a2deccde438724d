// The RIO import of differential settings: a whole settings file into the configuration, the
// settings, the windings and the characteristics; every key's fallbacks; the point lines of
// the characteristics; what the import leaves alone; and the imported object through its own
// file.

#include <gtest/gtest.h>

#include <functional>

#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "tests/testsys/modules/relays/differential/DifferentialFixtures.h"

namespace {

/// The object a RIO text (UTF-8 here, code page 1251 in the file) gives: a new object with
/// the name "x.rio".
TObjDifferential& Import(const std::string& text) {
    // Each call deletes the object of the call before, so a returned reference is valid only until
    // the next Import.
    static TObjDifferential* o = nullptr;
    delete o;
    o = new TObjDifferential;
    o->FileName = "x.rio";
    const std::string file = ToCp1251(text);
    // Only texts that must load go through this helper; the read error test calls LoadFromData
    // itself.
    EXPECT_TRUE(o->LoadFromData(Bytes(file.begin(), file.end())));
    return *o;
}

/// The box of an import that replaced `lines`.
std::string Box(const std::vector<std::string>& lines, const std::string& file = "x.rio") {
    // One import gives one box, with a line for each replaced or dropped value, in file order.
    std::string box = "Значения файла <" + file + "> заменены или отброшены:";
    for (const std::string& line : lines) box += "\n" + line;
    return box;
}

/// The box of kSettings: it has a winding more than the object holds.
const std::vector<std::string> kThreeWindings = {
    "строка 7: WINDING-COUNT 3 → 2",
    "строка 34: BEGIN WINDING → обмотка пропущена, как и следующие: в объекте их 2"};

const char* const kSettings =
    "BEGIN DEVICE\n"
    "\tNAME \"Т-1\"\n"
    "\tSUBSTATION \"ПС Северная\"\n"
    "END DEVICE\n"
    "BEGIN DIFFERENTIAL\n"
    "\tACTIVE TRUE\n"
    "\tWINDING-COUNT 3\n"
    "\tREF_WINDING \"LV\"\n"
    "\tOBJECT-TYPE GENERATOR\n"
    "\tITOL 5, 0.1\n"
    "\tTTOL 4 0.02\n"
    "\tTREF GSTART\n"
    "\tTRET 0.5\n"
    "\tTMAX 2\n"
    "\tIREF INOM-CT\n"
    "\tUSECT YES\n"
    "\tCONVRELAY TRUE\n"
    "\tBEGIN WINDING\n"
    "\t\tNAME \"HV\"\n"
    "\t\tCONNECTION D\n"
    "\t\tCONNECTIONNUMBER 11\n"
    "\t\tNOM-PD-PH 110000\n"
    "\t\tNOM-CT-PH 300\n"
    "\t\tGROUNDING-CT-PH BUS\n"
    "\t\tGROUNDING-TRF YES\n"
    "\t\tINULL-ELIMINATION 1\n"
    "\tEND WINDING\n"
    "\tBEGIN WINDING\n"
    "\t\tNAME \"LV\"\n"
    "\t\tCONNECTION Z\n"
    "\t\tVN 10500\n"
    "\t\tSN 40000000\n"
    "\tEND WINDING\n"
    "\tBEGIN WINDING\n"
    "\t\tNAME \"TV\"\n"
    "\tEND WINDING\n"
    "\tBEGIN DIFFBIAS\n"
    "\t\tACTIVE YES\n"
    "\tEND DIFFBIAS\n"
    "\tBEGIN DIFF\n"
    "\t\tIDIFF>> 8\n"
    "\t\tTDIFF>> 0.02\n"
    "\t\tIDIFF> 0.25\n"
    "\t\tTDIFF> 0.04\n"
    "\tEND DIFF\n"
    "\tBEGIN BIAS\n"
    "\t\tDEFBIAS 4\n"
    "\t\tBIASDIVISOR 2\n"
    "\t\tTOLHARM 0.2 10\n"
    "\tEND BIAS\n"
    "\tBEGIN TRIPCHAR\n"
    "\t\tSTART 0, 0.3\n"
    "\t\tLINE 2, 0.3\n"
    "\t\tSTOP 6, 2.3\n"
    "\tEND TRIPCHAR\n"
    "\tBEGIN CHARHARM\n"
    "\t\tORDER-HARM 2\n"
    "\t\tDELAYHARM 0.05\n"
    "\t\tSTART 0, 0.2\n"
    "\t\tLINE 15, 0.2\n"
    "\tEND CHARHARM\n"
    "\tBEGIN LINEDIFF\n"
    "\t\tSTART 9, 9\n"
    "\tEND LINEDIFF\n"
    "END DIFFERENTIAL\n";

}  // namespace

TEST(DifferentialRio, WholeSettingsFile) {
    ScriptedMessages messages;
    const TObjDifferential& o = Import(kSettings);
    EXPECT_EQ(o.FileName, "x.rio");
    EXPECT_EQ(o.Config.NameStation, "ПС Северная");
    EXPECT_EQ(o.WindingCount, 2);  // the object holds two
    // REF_WINDING "LV" stands in the file before the windings are named, yet it resolves to the
    // index of the second one.
    EXPECT_EQ(o.RefWinding, 1);
    EXPECT_EQ(o.ObjectType, 1);
    // ITOL and TTOL give the relative tolerance first and the absolute one second.
    EXPECT_EQ(o.Tolerance.TolIDiffR, 5);
    EXPECT_EQ(o.Tolerance.TolIDiffA, 0.1);
    EXPECT_EQ(o.Tolerance.TolTDiffR, 4);
    EXPECT_EQ(o.Tolerance.TolTDiffA, 0.02);
    EXPECT_EQ(o.TimeRef, 1);
    EXPECT_EQ(o.TRet, 0.5);
    // The single key TRET sets both the return time and the pause.
    EXPECT_EQ(o.TPause, 0.5);
    EXPECT_EQ(o.TMax, 2);
    EXPECT_EQ(o.IRef, 1);
    EXPECT_TRUE(o.UseCT);
    EXPECT_TRUE(o.ConvRelay);
    const TWinding& hv = o.Windings[0];
    EXPECT_EQ(hv.Name, "HV");
    EXPECT_EQ(hv.Connection, 1);
    EXPECT_EQ(hv.ConnectionNumber, 11);
    EXPECT_EQ(hv.NomPdPh, 110000);
    EXPECT_EQ(hv.NomCtPh, 300);
    EXPECT_EQ(hv.GroundingCtPh, 0);
    // The file sets only the phase grounding, so this one keeps the value of a new object.
    EXPECT_EQ(hv.GroundingCtN, 1);
    EXPECT_TRUE(hv.GroundingTrf);
    EXPECT_EQ(hv.INullElimination, 1);
    EXPECT_EQ(hv.IBase, 1.0);  // not from the file
    EXPECT_EQ(o.Windings[1].Name, "LV");
    EXPECT_EQ(o.Windings[1].Connection, 2);
    EXPECT_EQ(o.Windings[1].SN, 40000000);
    EXPECT_TRUE(o.DiffBiasActive);
    // The double arrow keys fill the Max pair and the single arrow keys the Min pair, whatever
    // their order in the block.
    EXPECT_EQ(o.IdiffMax, 8);
    EXPECT_EQ(o.TdiffMax, 0.02);
    EXPECT_EQ(o.IdiffMin, 0.25);
    EXPECT_EQ(o.TdiffMin, 0.04);
    EXPECT_EQ(o.Bias.TypBias, bfMax);
    EXPECT_EQ(o.Bias.Divisor, 2);
    // TOLHARM runs the other way round from ITOL: absolute first, then relative.
    EXPECT_EQ(o.Bias.TolIHarmA, 0.2);
    EXPECT_EQ(o.Bias.TolIHarmR, 10);

    ASSERT_EQ(o.LibGH.size(), 1u);
    const TLibDiffHaracter& bias = o.LibGH[0];
    // The characteristics get their place in their own library as the name, so the first bias and
    // the first harmonic one are both "1".
    EXPECT_EQ(bias.Name, "1");
    EXPECT_EQ(bias.NumHarm, 1.0);
    // STOP closes a characteristic. The harmonic block below ends with a LINE and stays open.
    EXPECT_TRUE(bias.Closed);
    // The file gives bias first and differential current second, while a stored pair holds the
    // differential current first: STOP 6, 2.3 becomes {2.3, 6}.
    EXPECT_EQ(bias.Points, (TPointsDiffBias{{0.3, 0}, {0.3, 2}, {2.3, 6}}));
    // The import fills the points only; the lines are not derived from them here.
    EXPECT_TRUE(bias.Directions.empty());
    EXPECT_EQ(bias.Mode, dmByPoints);
    ASSERT_EQ(o.LibHH.size(), 1u);
    EXPECT_EQ(o.LibHH[0].Name, "1");
    EXPECT_EQ(o.LibHH[0].NumHarm, 2);
    EXPECT_EQ(o.LibHH[0].DelayHarm, 0.05);
    EXPECT_FALSE(o.LibHH[0].Closed);
    EXPECT_EQ(o.LibHH[0].Points, (TPointsDiffBias{{0.2, 0}, {0.2, 15}}));
    // The LINEDIFF block adds no characteristic and no line to the box; only the surplus winding
    // is reported.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Box(kThreeWindings)});
}

// A bad value falls back to the setting's default instead of being clipped to the nearest limit:
// ITOL 150 gives 2. The fields of a pair are judged separately, so the 0.1 beside that 150 is
// kept.
TEST(DifferentialRio, KeysAndTheirFallbacks) {
    struct Case {
        std::string lines;  // inside "BEGIN DIFFERENTIAL", from line 2
        std::function<bool(const TObjDifferential&)> check;
        std::vector<std::string> noted;  // what the box lists; nothing: no box
    };
    // Several cases leave their inner block without an END of its own. The END DIFFERENTIAL that
    // the loop appends still follows, and no line about a missing END is expected for them.
    const Case cases[] = {
        {"ITOL 150, 0.1",
         [](auto& o) { return o.Tolerance.TolIDiffR == 2 && o.Tolerance.TolIDiffA == 0.1; },
         {"строка 2: ITOL, поле 1: 150 → 2"}},
        {"ITOL 5",
         [](auto& o) { return o.Tolerance.TolIDiffR == 5 && o.Tolerance.TolIDiffA == 0.05; },
         {"строка 2: ITOL, поле 2: (нет значения) → 0.05"}},
        {"TTOL x, -1",
         [](auto& o) { return o.Tolerance.TolTDiffR == 3 && o.Tolerance.TolTDiffA == 0.01; },
         {"строка 2: TTOL, поле 1: x → 3", "строка 2: TTOL, поле 2: -1 → 0.01"}},
        {"TMAX -1", [](auto& o) { return o.TMax == 1.5; }, {"строка 2: TMAX -1 → 1.5"}},
        {"TMAX soon", [](auto& o) { return o.TMax == 1.5; }, {"строка 2: TMAX soon → 1.5"}},
        {"TRET -2",
         [](auto& o) { return o.TRet == 0.25 && o.TPause == 0.25; },
         {"строка 2: TRET -2 → 0.25"}},
        {"WINDING-COUNT -1",
         [](auto& o) { return o.WindingCount == 2; },
         {"строка 2: WINDING-COUNT -1 → 2"}},
        {"WINDING-COUNT 1", [](auto& o) { return o.WindingCount == 1; }, {}},
        {"OBJECT-TYPE transformer",
         [](auto& o) { return o.ObjectType == 0; },
         {"строка 2: OBJECT-TYPE transformer → TRANSFORMER"}},
        {"OBJECT-TYPE MOTOR", [](auto& o) { return o.ObjectType == 3; }, {}},
        {"USECT 1", [](auto& o) { return !o.UseCT; }, {"строка 2: USECT 1 → FALSE"}},
        {"BEGIN BIAS\nDEFBIAS 3", [](auto& o) { return o.Bias.TypBias == bfAbsSum; }, {}},
        {"BEGIN BIAS\nDEFBIAS 5",
         [](auto& o) { return o.Bias.TypBias == bfSum; },
         {"строка 3: DEFBIAS 5 → 1"}},
        {"BEGIN BIAS\nDEFBIAS two",
         [](auto& o) { return o.Bias.TypBias == bfSum; },
         {"строка 3: DEFBIAS two → 1"}},
        {"BEGIN BIAS\nBIASDIVISOR 0",
         [](auto& o) { return o.Bias.Divisor == 1; },
         {"строка 3: BIASDIVISOR 0 → 1"}},
        {"BEGIN BIAS\nTOLHARM 0.2,10",
         [](auto& o) { return o.Bias.TolIHarmA == 0.2 && o.Bias.TolIHarmR == 10; },
         {}},
        {"BEGIN BIAS\nTOLHARM -1 200",
         [](auto& o) { return o.Bias.TolIHarmA == 0.1 && o.Bias.TolIHarmR == 3; },
         {"строка 3: TOLHARM, поле 1: -1 → 0.1", "строка 3: TOLHARM, поле 2: 200 → 3"}},
        {"BEGIN DIFF\nIDIFF> -0.3",
         [](auto& o) { return o.IdiffMin == 0; },
         {"строка 3: IDIFF> -0.3 → 0"}},
        {"BEGIN WINDING\nCONNECTIONNUMBER 12",
         [](auto& o) { return o.Windings[0].ConnectionNumber == 0; },
         {"строка 3: CONNECTIONNUMBER 12 → 0"}},
        {"BEGIN WINDING\nNOM-CT-PH -5",
         [](auto& o) { return o.Windings[0].NomCtPh == 0; },
         {"строка 3: NOM-CT-PH -5 → 0"}},
        // The reference is known only after REF_WINDING.
        {"BEGIN WINDING\nNAME \"A\"\nEND\nREF_WINDING \"A\"",
         [](auto& o) { return o.RefWinding == 0; },
         {}},
        {"REF_WINDING \"B\"\nBEGIN WINDING\nEND\nBEGIN WINDING\nNAME \"B\"",
         [](auto& o) { return o.RefWinding == 1 && o.Windings[1].Name == "B"; },
         {}},
        // Case counts; other blocks are skipped whole.
        {"itol 5, 0.1", [](auto& o) { return o.Tolerance.TolIDiffR == 2; }, {}},
        {"BEGIN OTHER\nTMAX 3", [](auto& o) { return o.TMax == 1.5; }, {}},
        {"END\nTMAX 3", [](auto& o) { return o.TMax == 1.5; }, {}},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case keeps the boxes of earlier cases out of the comparison.
        ScriptedMessages messages;
        const TObjDifferential& o =
            Import("BEGIN DIFFERENTIAL\n" + c.lines + "\nEND DIFFERENTIAL\n");
        EXPECT_TRUE(c.check(o)) << c.lines;
        // With nothing noted, no box may appear at all, not even one with just the heading.
        EXPECT_EQ(messages.Texts(), c.noted.empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{Box(c.noted)})
            << c.lines;
    }
    // A file that ends inside its blocks keeps what it read and says so.
    ScriptedMessages messages;
    // The text stops inside TRIPCHAR, which is itself inside DIFFERENTIAL, and the box names only
    // the inner block. TMAX, read before the break, stays in force.
    EXPECT_EQ(Import("BEGIN DIFFERENTIAL\nTMAX 3\nBEGIN TRIPCHAR\nSTART 0, 1\n").TMax, 3);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{Box({"строка 3: BEGIN TRIPCHAR → нет END TRIPCHAR, файл "
                                            "кончается на строке 4; прочитанное до конца файла "
                                            "принято"})});
}

TEST(DifferentialRio, PointLinesOfTheCharacteristics) {
    // A LINE before START adds nothing; a second START discards the points so far; STOP
    // closes; negative or unreadable numbers become 0; a line outside a characteristic block
    // belongs to none. Each of them but the last is said.
    ScriptedMessages messages;
    // These characteristic blocks stand outside any DIFFERENTIAL block and are read all the same.
    const TObjDifferential& o = Import(
        "START 1, 1\n"
        "BEGIN TRIPCHAR\nLINE 1, 1\nSTART 0, 0.3\nLINE 2\nSTART 0, 0.2\nLINE -1, x\n"
        "STOP 4, 1.2\nEND TRIPCHAR\n"
        "BEGIN TRIPCHAR\nSTOP 1, 1\nEND\n"
        "BEGIN CHARHARM\nORDER-HARM -2\nSTART 0 0.3\nEND\n");
    ASSERT_EQ(o.LibGH.size(), 2u);
    EXPECT_EQ(o.LibGH[0].Points, (TPointsDiffBias{{0.2, 0}, {0, 0}, {1.2, 4}}));
    EXPECT_TRUE(o.LibGH[0].Closed);
    EXPECT_EQ(o.LibGH[1].Name, "2");
    // A block whose only point was dropped still takes a place in the library, and with it the
    // name "2".
    EXPECT_TRUE(o.LibGH[1].Points.empty());
    ASSERT_EQ(o.LibHH.size(), 1u);
    // A negative order becomes 0, not the order of the fundamental.
    EXPECT_EQ(o.LibHH[0].NumHarm, 0);
    EXPECT_EQ(o.LibHH[0].Points, (TPointsDiffBias{{0.3, 0}}));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Box({
                                    "строка 3: LINE 1, 1 → точка без START отброшена",
                                    "строка 5: LINE, поле 2: (нет значения) → 0",
                                    "строка 6: START 0, 0.2 → прежние точки (2) отброшены",
                                    "строка 7: LINE, поле 1: -1 → 0",
                                    "строка 7: LINE, поле 2: x → 0",
                                    "строка 11: STOP 1, 1 → точка без START отброшена",
                                    "строка 14: ORDER-HARM -2 → 0",
                                })});
}

// Imports a file from disk, saves it in the object's own format and loads that into a second
// object, which must match the first.
TEST(DifferentialRio, ImportedObjectGoesThroughItsOwnFile) {
    TempDir dir;
    ScriptedMessages messages;
    WriteFileAtomic(dir.File("relay.rio"), ToCp1251(kSettings));
    TObjDifferential o;
    o.FileName = dir.File("relay.rio");
    ASSERT_TRUE(o.LoadFromFile());
    ASSERT_TRUE(o.SaveToFile());
    // Saving switches the name to the .dif extension, so the imported .rio file is not the one
    // written. The second object must therefore take its name from o after the save.
    EXPECT_EQ(o.FileName, dir.File("relay.dif"));
    TObjDifferential r;
    r.FileName = o.FileName;
    ASSERT_TRUE(r.LoadFromFile());
    // Comparing the serialised bytes covers every saved field at once; the two comparisons below
    // point to the part that differs.
    EXPECT_EQ(r.FileBytes(), o.FileBytes());
    EXPECT_EQ(r.LibGH, o.LibGH);
    EXPECT_EQ(r.Windings, o.Windings);
    // Exactly one box: loading the saved file adds none, because the winding count was already cut
    // to 2 before the save. The box shows the file name without its directory.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{Box(kThreeWindings, "relay.rio")});  // the import's
}

// A bad number in the DIFFERENTIAL block is replaced and noted, but in the DEVICE block it fails
// the whole load.
TEST(DifferentialRio, ADeviceNumberThatDoesNotConvertIsAReadError) {
    ScriptedMessages messages;
    TObjDifferential o;
    o.FileName = "/tmp/bad.rio";
    // The valid differential block comes before the bad VNOM, so TMAX and a characteristic have
    // been passed by the time the error occurs.
    const std::string text =
        "BEGIN DIFFERENTIAL\nTMAX 3\nBEGIN TRIPCHAR\nSTART 0, 1\nLINE 1, 1\nEND\nEND\n"
        "BEGIN DEVICE\nVNOM 1.5e2x, 3\nEND DEVICE\n";
    EXPECT_FALSE(o.LoadFromData(Bytes(text.begin(), text.end())));
    // A failed load clears the file name; the message below still quotes it, without the
    // directory.
    EXPECT_TRUE(o.FileName.empty());
    // The default, not the 3 from the file: a failed load must not leave the object half filled.
    EXPECT_EQ(o.TMax, 1.5);
    EXPECT_TRUE(o.LibGH.empty());  // nothing of a file that could not be read
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения данных дифференциального реле <bad.rio>!"});
}
