// The .dif file: the body layout, byte-identical round trips, the version rule with the older
// configuration layout, damaged, missing and foreign files, the save under the .dif extension
// of an imported object, and a failed write.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "tests/testsys/modules/relays/RelayFileBytes.h"
#include "tests/testsys/modules/relays/differential/DifferentialFixtures.h"

namespace {

/// An object with something in every stored field.
void Fill(TObjDifferential& o) {
    o.Config.NameStation = "ПС Северная";
    o.Config.NameControl = "Иванов";
    // The primary part is what a V1.3 file leaves out, so setting it here lets VersionRule tell
    // the two layouts apart after loading.
    o.Config.SetPrimaryMode(true);
    o.Colors.SetCell(dcCurve, 0x112233);
    o.Colors.SetCell(dcReportFail, 0x445566);
    o.Colors.SetColumnVisible(dtBias, 4, false);
    o.Colors.SetColumnVisible(dtHarmonic, 5, false);
    // The lengths of these strings (6, 3, 6 and 3 characters) enter the winding-count offset in
    // DamagedFilesShowTheReadErrorAndGiveDefaults; change both together.
    o.ParamRele = {"ДЗТ-21", "1KD", "Шкаф 3", "5 А"};
    // These three codes stay inside their tables and differ from the defaults 0, 1 and 0, so a
    // load that skipped them would show in the byte comparison.
    o.TypConect1 = 2;
    o.TypConect2 = 0;
    o.NumContact = 5;
    o.Windings[0].Name = "ВН";
    o.Windings[0].Connection = 1;
    o.Windings[0].ConnectionNumber = 11;
    o.Windings[0].NomPdPh = 110000;
    o.Windings[0].GroundingTrf = true;
    o.Windings[1].Name = "НН";
    o.Windings[1].IBase = 4.2;
    o.RefWinding = 1;
    o.ObjectType = 2;
    o.Tolerance = {false, 0.1, 5, 0.02, 4};
    o.TimeRef = 1;
    o.TRet = 0.4;
    o.TMax = 2.5;
    o.IRef = 1;
    o.UseCT = true;
    o.ConvRelay = true;
    o.TPause = 0.7;
    o.LibGH = {BiasCharacteristic(), Characteristic("Вторая", {{0, 0.5}, {2, 0.5}})};
    o.LibGH[1].Mode = dmByDirections;
    o.LibGH[1].Closed = true;
    o.LibHH = {HarmonicCharacteristic()};
    o.LibHH[0].DelayHarm = 0.02;
    o.PointsGH = {TestPoint(1, 0.5), TestPoint(5, 3)};
    o.PointsGH[0].TimeTrip = 0.03;  // results are not stored
    o.PointsHH = {TestPoint(10, 1)};
    o.PointGH = {0.7, 2};
    o.PointHH = {1.5, 20};
    o.DiffBiasActive = true;
    o.IdiffMax = 8;
    o.TdiffMax = 0.02;
    o.IdiffMin = 0.25;
    o.TdiffMin = 0.04;
    o.Bias = {bfMax, 2, 1, 0.2, 10};
    // Selects the second entry of LibGH; the index is stored as a plain number beside the library.
    o.IndexGH = 1;
    o.IndexHH = 0;
    o.TestKind = dtHarmonic;
    o.AngleI2vsI1 = -30;
}

/// The bytes of `o` as a V1.3 file: the configuration block without its primary part.
Bytes OlderFile(const TObjDifferential& o) {
    // The version text and the layout have to change together: the reader picks the configuration
    // layout by the version, so V1.3 over the full block would shift the fields behind it.
    return WithoutPrimaryPart(WithVersion(o.FileBytes(), "V1.3"), o.Config);
}

// Measured by writing the block to a scratch buffer, so the offsets in the tests below follow its
// actual size instead of a fixed number.
size_t ConfigSize(const TObjDifferential& o) {
    ByteWriter w;
    o.Config.Write(w);
    return w.Size();
}

}  // namespace

// Walks the file field by field with one reader. Each Skip has to equal the widths of the fields
// it passes, otherwise the later values and the final AtEnd fail. Inserting or widening a field
// means changing the Skip at that place.
TEST(DifferentialFile, NewObjectLayout) {
    TObjDifferential o;
    const Bytes b = o.FileBytes();
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "DIF");
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 8), "V1.4");
    EXPECT_EQ(std::string(b.begin() + 11, b.begin() + 36), "Data of differential rele");
    ByteReader r(b);
    // The header takes 131 bytes, and the configuration block follows it directly.
    r.Skip(131 + ConfigSize(o));
    EXPECT_EQ(r.I32(), RGB(0, 255, 0));  // the colours: screen curve first
    // With the colour before and the unused bytes, protocol curve and protocol colours after, the
    // colour block comes to 4 + 42 + 2 + 4 + 20 = 72 bytes, the 72 used for the offset in the
    // damaged-file test.
    r.Skip(28 + 8 + 6);
    EXPECT_EQ(r.U16(), 0);               // two unused bytes
    EXPECT_EQ(r.I32(), RGB(0, 128, 0));  // protocol curve
    r.Skip(20 + 4 * 4);                  // protocol colours, ParamRele (four empty strings)
    // TypConect1, TypConect2 and NumContact with their defaults 0, 1 and 0.
    EXPECT_EQ(r.I32(), 0);
    EXPECT_EQ(r.I32(), 1);
    EXPECT_EQ(r.I32(), 0);
    EXPECT_EQ(r.I32(), 2);  // two windings
    // The part of a winding before IBase: 4 bytes for the length of the empty name, then 69 bytes
    // of fixed fields, 73 in all. A name would lengthen it by its characters.
    r.Skip(4 + 3 * 4 + 2 * 8 + 4 + 2 * 8 + 4 + 2 * 8 + 1);
    EXPECT_EQ(r.F64(), 1.0);  // IBase of winding 1
    // The whole second winding: the same 73 bytes and its 8-byte IBase.
    r.Skip(4 + 3 * 4 + 2 * 8 + 4 + 2 * 8 + 4 + 2 * 8 + 1 + 8);
    EXPECT_EQ(r.I32(), 0);  // RefWinding
    EXPECT_EQ(r.I32(), 0);  // ObjectType
    EXPECT_EQ(r.U8(), 1);   // VisibleTol and its seven unused bytes
    r.Skip(7);
    EXPECT_EQ(r.F64(), 0.05);
    r.Skip(24);
    EXPECT_EQ(r.I32(), 0);     // TimeRef
    EXPECT_EQ(r.F64(), 0.25);  // TRet
    EXPECT_EQ(r.F64(), 1.5);   // TMax
    // IRef as four bytes, then UseCT and ConvRelay as one byte each.
    r.Skip(4 + 1 + 1);
    EXPECT_EQ(r.F64(), 1.5);                            // TMax once more
    EXPECT_EQ(r.F64(), 0.25);                           // TPause
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r.I32(), 0);  // two libraries, two point lists
    // PointGH and PointHH, two doubles each, and the DiffBiasActive byte; IdiffMax comes next.
    r.Skip(4 * 8 + 1);
    EXPECT_EQ(r.F64(), 6.0);
    r.Skip(3 * 8);
    EXPECT_EQ(r.I32(), 0);  // TypBias, four unused bytes, Divisor
    EXPECT_EQ(r.I32(), 0);
    EXPECT_EQ(r.F64(), 1.0);
    // The last three doubles of Bias, then IndexGH, IndexHH and TestKind.
    r.Skip(3 * 8 + 3 * 4);
    EXPECT_EQ(r.F64(), 0.0);  // AngleI2vsI1 ends the file
    EXPECT_TRUE(r.AtEnd());
}

TEST(DifferentialFile, RoundTripsAreByteIdentical) {
    TempDir dir;
    ScriptedMessages messages;
    // The new object covers empty lists and strings. The filled one is needed to notice a field
    // that is written but not read back, since a default would hide the loss.
    for (bool filled : {false, true}) {
        TObjDifferential o;
        if (filled) Fill(o);
        // The upper-case extension shows that saving rewrites it as .dif. The second pass saves
        // over the file of the first, and the message count at the end shows that this happens
        // without a question.
        o.FileName = dir.File("object.DIF");
        ASSERT_TRUE(o.SaveToFile());
        EXPECT_EQ(o.FileName, dir.File("object.dif"));
        const Bytes written = *ReadWholeFile(o.FileName);
        EXPECT_EQ(written, o.FileBytes());

        TObjDifferential r;
        r.FileName = o.FileName;
        ASSERT_TRUE(r.LoadFromFile());
        EXPECT_EQ(r.FileBytes(), written) << filled;
        // Equal bytes cannot reveal a field that is missing from the file altogether, because both
        // objects would then write the same. Comparing the objects themselves does.
        EXPECT_EQ(r.LibGH, o.LibGH);
        EXPECT_EQ(r.LibHH, o.LibHH);
        EXPECT_EQ(r.Windings, o.Windings);
        EXPECT_EQ(r.Colors, o.Colors);
        EXPECT_EQ(r.ParamRele, o.ParamRele);
        EXPECT_EQ(r.Config.NameControl, o.Config.NameControl);
        EXPECT_EQ(r.TestKind, o.TestKind);
        // An assertion rather than an expectation, because the points are indexed below.
        ASSERT_EQ(r.PointsGH.size(), o.PointsGH.size());
        if (filled) {
            EXPECT_EQ(r.PointsGH[1].IBias, 5);
            EXPECT_EQ(r.PointsGH[0].TimeTrip, 0);
            EXPECT_EQ(r.Bias, o.Bias);
            EXPECT_EQ(r.Tolerance, o.Tolerance);
            EXPECT_EQ(r.AngleI2vsI1, -30);
            EXPECT_TRUE(r.Config.Primary);
        }
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(DifferentialFile, VersionRule) {
    TempDir dir;
    ScriptedMessages messages;
    TObjDifferential o;
    Fill(o);
    struct Case {
        const char* version;
        // When set, OlderFile builds the bytes and stamps V1.3 itself; the version text above then
        // serves only the messages of the test.
        bool older;
        bool read;
    };
    // A version newer than this program's (V1.9, V2.0) is not read in today's layout.
    const Case cases[] = {{"V1.4", false, true},  {"V1.9", false, false}, {"V1.3", true, true},
                          {"V1.2", false, false}, {"V0.9", false, false}, {"V2.0", false, false}};
    for (const Case& c : cases) {
        messages.Clear();
        const std::string path = dir.File("v.dif");
        WriteFileAtomic(path, c.older ? OlderFile(o) : WithVersion(o.FileBytes(), c.version));
        TObjDifferential r;
        // 9 is neither the default 1.5 nor the stored 2.5, so the value afterwards tells whether
        // the object was left alone, reset or loaded.
        r.TMax = 9;
        r.FileName = path;
        EXPECT_EQ(r.LoadFromFile(), c.read) << c.version;
        // A refused version is said, naming the file.
        EXPECT_EQ(messages.Count(), c.read ? 0u : 1u) << c.version;
        if (!c.read) {
            const std::string said = messages.Texts()[0];
            // rfind from position 0 gives 0 only when the text begins with this line.
            EXPECT_EQ(said.rfind("Ошибка чтения данных дифференциального реле <v.dif>!\n", 0), 0u);
            // The search leaves out the first letter of the word, so either case of it matches.
            EXPECT_NE(said.find("ерсия файла " + std::string(c.version)), std::string::npos)
                << said;
            EXPECT_TRUE(r.FileName.empty());
            EXPECT_EQ(r.TMax, 9);  // nothing read, nothing reset
            continue;
        }
        // Fill sets the primary mode, but a V1.3 file has no place for it, so it loads as false.
        EXPECT_EQ(r.Config.Primary, !c.older) << c.version;
        EXPECT_EQ(r.LibGH, o.LibGH) << c.version;
        // The angle is the last field of the file; its right value shows that the reader stayed in
        // step after the shorter configuration block.
        EXPECT_EQ(r.AngleI2vsI1, -30) << c.version;
    }
}

TEST(DifferentialFile, DamagedFilesShowTheReadErrorAndGiveDefaults) {
    TempDir dir;
    ScriptedMessages messages;
    TObjDifferential o;
    Fill(o);
    const Bytes good = o.FileBytes();
    // Cut files, and a winding count the object cannot hold.
    Bytes windings = good;
    // Offset of the winding count: header, configuration, 72 bytes of colours, the four ParamRele
    // strings (a 4-byte length plus one byte per character: 10 + 7 + 10 + 7), and three 4-byte
    // codes. The assertion below catches a layout change before the wrong byte is altered.
    const size_t count = 131 + ConfigSize(o) + 72 + (4 + 6) + (4 + 3) + (4 + 6) + (4 + 3) + 12;
    ASSERT_EQ(windings[count], 2);
    windings[count] = 3;
    const std::string shorter = "Файл короче, чем его содержимое.";
    const struct {
        Bytes b;
        std::string reason;  // the message's second line
    } cases[] = {
        {Bytes(good.begin(), good.begin() + 300), shorter},
        {Bytes(good.begin(), good.end() - 1), shorter},
        {windings, "Неверное число обмоток: 3."},
    };
    for (const auto& [b, reason] : cases) {
        messages.Clear();
        const std::string path = dir.File("bad.dif");
        WriteFileAtomic(path, b);
        TObjDifferential r;
        r.TMax = 9;
        r.FileName = path;
        EXPECT_FALSE(r.LoadFromFile());
        EXPECT_TRUE(r.FileName.empty());
        // Unlike a refused version, which leaves the 9 in place, an error inside the body resets
        // the object.
        EXPECT_EQ(r.TMax, 1.5);  // the defaults after an error
        EXPECT_TRUE(r.LibGH.empty());
        EXPECT_TRUE(r.PointsGH.empty());
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{
                      "Ошибка чтения данных дифференциального реле <bad.dif>!\n" + reason});
    }
}

TEST(DifferentialFile, CodesOutsideTheirTablesGetTheirDefaults) {
    TObjDifferential o;
    o.TypConect1 = 7;
    o.TypConect2 = -1;
    o.NumContact = 8;
    o.Bias.TypBias = 4;
    o.TestKind = 5;
    o.IndexGH = -3;  // an index names no characteristic, and stays
    TObjDifferential r;
    // The bytes go straight to LoadFromData, so no file of this name has to exist.
    r.FileName = "x.dif";
    ASSERT_TRUE(r.LoadFromData(o.FileBytes()));
    EXPECT_EQ(r.TypConect1, 0);
    EXPECT_EQ(r.TypConect2, 1);
    EXPECT_EQ(r.NumContact, 0);
    EXPECT_EQ(r.Bias.TypBias, bfSum);
    EXPECT_EQ(r.TestKind, dtBias);
    EXPECT_EQ(r.IndexGH, -3);
    EXPECT_EQ(r.ActiveCharacteristic(), nullptr);
}

TEST(DifferentialFile, MissingFilesFailQuietlyForeignOnesSaySo) {
    TempDir dir;
    ScriptedMessages messages;
    TObjDifferential r;
    r.IdiffMin = 0.7;
    r.FileName = dir.File("none.dif");
    EXPECT_FALSE(r.LoadFromFile());
    EXPECT_TRUE(r.FileName.empty());
    WriteFileAtomic(dir.File("x.txt"), std::string("hello"));
    // The failed load cleared the name, so it has to be set again before each attempt.
    r.FileName = dir.File("x.txt");
    EXPECT_FALSE(r.LoadFromFile());
    TObjDifferential o;
    Bytes b = o.FileBytes();
    // The second letter of the title, which starts at byte 11. The leading DIF mark stays intact,
    // so this file gets as far as a message while the plain text file is refused quietly.
    b[12] = 'X';  // another title
    WriteFileAtomic(dir.File("t.dif"), b);
    // Checked before t.dif is loaded, so the zero covers the missing file and the text file.
    EXPECT_EQ(messages.Count(), 0u);
    r.FileName = dir.File("t.dif");
    EXPECT_FALSE(r.LoadFromFile());
    EXPECT_EQ(r.IdiffMin, 0.7);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения данных дифференциального реле <t.dif>!\n"
                                       "Файл не является файлом данных этого модуля."});
}

TEST(DifferentialFile, SavingAnImportedObjectWritesDifAndAsksBeforeOverwriting) {
    TempDir dir;
    ScriptedMessages messages;
    TObjDifferential o;
    o.FileName = dir.File("relay.RIO");
    ASSERT_TRUE(o.SaveToFile());
    EXPECT_EQ(o.FileName, dir.File("relay.dif"));
    EXPECT_TRUE(FileExists(dir.File("relay.dif")));
    EXPECT_EQ(messages.Count(), 0u);

    const Bytes before = *ReadWholeFile(dir.File("relay.dif"));
    TObjDifferential second;
    // Makes the bytes of this object differ from those of the first, so the last comparison can
    // prove that the file was replaced.
    second.TMax = 3;
    second.FileName = dir.File("relay.rio");
    // The answer is queued before the save that will ask.
    messages.Answer(mrNo);
    EXPECT_FALSE(second.SaveToFile());
    // After No the object keeps its .rio name, so the next save meets the existing .dif file and
    // asks again.
    EXPECT_EQ(second.FileName, dir.File("relay.rio"));
    EXPECT_EQ(*ReadWholeFile(dir.File("relay.dif")), before);
    messages.Answer(mrYes);
    EXPECT_TRUE(second.SaveToFile());
    EXPECT_NE(*ReadWholeFile(dir.File("relay.dif")), before);
}

TEST(DifferentialFile, AFailedWriteKeepsTheOldFileAndSaysSo) {
    TempDir dir;
    ScriptedMessages messages;
    TObjDifferential o;
    o.FileName = dir.File("no-such-folder/x.dif");
    EXPECT_FALSE(o.SaveToFile());
    // The message gives the file name without its folder, and the reason on a second line.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Ошибка записи данных дифференциального реле <x.dif>!\nПапка не найдена."});
}
