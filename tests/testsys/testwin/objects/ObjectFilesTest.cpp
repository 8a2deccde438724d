// The object files of the independent-source (.gnr) and independent-frequency (.anf) modules:
// what a save writes reads back byte for byte, which versions are read and how, and what a
// missing, foreign or damaged file leaves.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphlib/core/DataFileHeader.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ObjAnyFreq.h"
#include "testsys/testwin/ObjGeneral.h"

namespace {

// Round-trips two kinds of object through their binary form and feeds the loaders altered copies
// of it. Fill sets up a source object, FileBytes or SaveToFile turns it into bytes, and
// WithVersion or a direct edit changes those bytes before LoadFromData gets them. A refused load
// has to return false, clear FileName and report one message, while a missing file is refused
// without any. The fixture prepares the global settings and range table before a test body builds
// its objects, and messages collects the texts shown, so tests that load repeatedly clear it in
// between.
class ObjectFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        DeviceRangeTable = MakeDeviceRangeTable();
    }
    TempDir dir;
    ScriptedMessages messages;
};

/// An independent-source object whose every part differs from the defaults.
void Fill(TObjGeneral& o) {
    // Has to come first, or it would overwrite the values set below.
    o.SetDefaults();
    o.Config->NameStation = "ПС Северная";
    o.Config->BinaryIn[2].Enabled = true;
    o.Config->BinaryIn[2].Name = "Откл";
    o.Config->UPrimNom = 35000;
    o.VectDiagram->Ua.SetValue(63.5);
    o.VectDiagram->Ia.SetAngle(-45);
    o.VectDiagram->UCoupling = cmThreePhase;
    o.VectDiagram->FileName = "Нагрузка";
    o.Harmonic->Ampl[4] = 2.5;
    o.Harmonic->FileName = "Гармоники";
    o.Composite->FileName = "Цикл";
    o.Composite->Kind = 1;
    o.RampAC->dUdt = 2.5;
    o.RampAC->EndDiagram->Ub.SetValue(40);
    o.RampDC->dIdt = 0.5;
    o.DiagramDirect->Ia->SetValue(3.25);
    o.Digram->FileName = "КЗ";
    o.Digram->Data.Names[0] = "Ua record";
    // Times and values pair up by index, so both arrays need the same length.
    o.Digram->Data.Times[0] = {0, 0.001, 0.002};
    o.Digram->Data.Values[0] = {0, 10, -10};
}

/// The same file with another version text.
Bytes WithVersion(Bytes file, const char* version) {
    // The version field is the six bytes from offset 4. Zeroing it first keeps the tail of a
    // longer old text from surviving; a text of up to five characters also leaves a closing zero.
    // The file comes in by value, so the caller's bytes stay unchanged.
    for (int i = 0; i < 6; ++i) file[4 + i] = 0;
    for (int i = 0; version[i]; ++i) file[4 + i] = static_cast<uint8_t>(version[i]);
    return file;
}

TEST_F(ObjectFiles, GeneralObjectReadsBackWhatItWrote) {
    TObjGeneral saved;
    Fill(saved);
    saved.FileName = dir.File("obj.gnr");
    ASSERT_TRUE(saved.SaveToFile());
    const Bytes file = *ReadWholeFile(saved.FileName);
    // Guards the fixed offsets read below, which all lie inside the header.
    ASSERT_GT(file.size(), kDataFileHeaderSize);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "GNR");
    EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 8), "V4.2");
    EXPECT_EQ(std::string(file.begin() + 11, file.begin() + 25), "General object");

    TObjGeneral read;
    read.FileName = saved.FileName;
    ASSERT_TRUE(read.LoadFromFile());
    // Writing the loaded object again compares everything the format carries in one step. The
    // field checks after it catch what equal bytes cannot show, such as a value that is never
    // written at all.
    EXPECT_EQ(read.FileBytes(), file);
    EXPECT_EQ(read.Config->NameStation, "ПС Северная");
    EXPECT_EQ(read.VectDiagram->UCoupling, cmThreePhase);
    EXPECT_EQ(read.Composite->Kind, 1);
    EXPECT_EQ(read.Digram->Data.Values[0], (MasReal{0, 10, -10}));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ObjectFiles, GeneralObjectVersions) {
    TObjGeneral saved;
    Fill(saved);
    const Bytes current = saved.FileBytes();
    // V4.1 carries the configuration without the primary values (a bool and two doubles after
    // the four names and three doubles).
    Bytes older = WithVersion(current, "V4.1");
    // The configuration starts right after the header. Each name is a four-byte length, low byte
    // first, followed by its text; three length bytes are enough for names this short.
    size_t at = kDataFileHeaderSize;
    for (int s = 0; s < 4; ++s) {
        const uint32_t n = older[at] | (older[at + 1] << 8) | (older[at + 2] << 16);
        at += 4 + n;
    }
    at += 3 * 8;
    // Cuts 1 + 2 * 8 = 17 bytes, the bool and the two doubles.
    older.erase(older.begin() + static_cast<long>(at), older.begin() + static_cast<long>(at + 17));

    struct Case {
        const char* name;
        Bytes data;
        bool read;
        const char* said;  // the reason on the message's second line
    };
    Bytes freeText = current;
    // Offset 60 lies in header text that the loader does not compare, so this copy must still
    // load.
    freeText[60] = 'X';
    Bytes foreign = current;
    // The title starts at offset 11, so this changes its second letter.
    foreign[12] = 'x';
    // Kept in a named string because the case below stores only its c_str() pointer, which must
    // stay valid through the loop.
    const std::string older41 =
        "Версия файла V4.0 не читается: эта программа читает версии от "
        "V4.1 до V4.2.";
    // V4.10 shows that the minor part is compared as a whole number: 10 is above 2, so the file
    // counts as newer, although 4.10 read as a decimal would equal the accepted 4.1.
    const Case cases[] = {
        {"V4.2", current, true, ""},
        {"V4.1 without the primary values", older, true, ""},
        {"another free text", freeText, true, ""},
        // A later layout is not guessed at: V5.0 is refused, and said.
        {"a newer version", WithVersion(current, "V5.0"), false,
         "Файл записан более новой версией программы: версия файла V5.0, эта программа читает "
         "версии от V4.1 до V4.2."},
        {"V4.10", WithVersion(current, "V4.10"), false,
         "Файл записан более новой версией программы: версия файла V4.10, эта программа читает "
         "версии от V4.1 до V4.2."},
        {"V4.0", WithVersion(current, "V4.0"), false, older41.c_str()},
        {"V3.9", WithVersion(current, "V3.9"), false,
         "Версия файла V3.9 не читается: эта программа читает версии от V4.1 до V4.2."},
        {"a foreign title", foreign, false, "Файл не является файлом данных этого модуля."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        TObjGeneral o;
        // No such file is created. The bytes are passed in directly, and the name serves the
        // message, which shows it without its folder.
        o.FileName = dir.File("v.gnr");
        EXPECT_EQ(o.LoadFromData(c.data), c.read);
        // The name survives exactly when the load succeeds.
        EXPECT_EQ(o.FileName.empty(), !c.read);
        if (c.read)
            EXPECT_TRUE(messages.Texts().empty());
        else
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Ошибка чтения данных с файла <v.gnr>!\n" +
                                               std::string(c.said)});
        if (c.read) {
            // These values lie behind the configuration, so for V4.1 they come out right only if
            // the reader allows for the 17 absent bytes.
            EXPECT_EQ(o.VectDiagram->FileName, "Нагрузка");
            EXPECT_EQ(o.RampAC->dUdt, 2.5);
        } else {
            EXPECT_NEAR(o.VectDiagram->Ua.Value, 57.735, 0.01);  // the defaults
        }
    }
}

TEST_F(ObjectFiles, DamagedGeneralObjectIsNewAndNamesTheFile) {
    TObjGeneral saved;
    Fill(saved);
    Bytes cut = saved.FileBytes();
    cut.resize(cut.size() - 40);  // the DC diagram cut off
    TObjGeneral o;
    o.FileName = dir.File("cut.gnr");
    EXPECT_FALSE(o.LoadFromData(cut));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Ошибка чтения данных с файла <cut.gnr>!\nФайл короче, чем его содержимое."});
    // Nothing of what was read before the damage stays, and Save cannot overwrite the file.
    EXPECT_TRUE(o.FileName.empty());
    // The station name sits near the start of the file and was intact in the cut bytes, so an
    // empty name shows that the object was reset after the error.
    EXPECT_TRUE(o.Config->NameStation.empty());
    EXPECT_EQ(o.VectDiagram->UCoupling, cmIndependent);
    EXPECT_TRUE(o.VectDiagram->FileName.empty());
    EXPECT_NEAR(o.VectDiagram->Ua.Value, 57.735, 0.01);
    EXPECT_TRUE(o.Digram->Data.IsEmpty(0));
    // Compared with a newly built ramp, so the test does not depend on the default's number.
    EXPECT_EQ(o.RampAC->dUdt, TRegimGeneratorAC(o.Config.get()).dUdt);
    EXPECT_EQ(o.RampAC->EndDiagram->Ub.Value, o.VectDiagram->Ub.Value);

    // A missing file: the same new object, without a message.
    messages.Clear();
    TObjGeneral missing;
    missing.FileName = dir.File("none.gnr");
    // The return value is false for a missing file as for a damaged one; only the message tells
    // them apart.
    EXPECT_FALSE(missing.LoadFromFile());
    EXPECT_TRUE(missing.FileName.empty());
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_NEAR(missing.DiagramDirect->Ua->Value, 100, 1e-9);
}

TEST_F(ObjectFiles, AnyFreqObjectForcesItsExtensionAndKeepsThePhaseFrequencies) {
    TObjAnyFreq saved;
    saved.SetDefaultVectors();
    EXPECT_NEAR(saved.Diagram->Ua.Value, 57.74, 0.005);
    EXPECT_EQ(saved.Diagram->Ib.Value, 1.0);
    EXPECT_EQ(saved.Diagram->Ic.Angle, 150.0);
    saved.Diagram->Ib.Frequency = 60;
    saved.FileName = dir.File("freq.dat");
    ASSERT_TRUE(saved.SaveToFile());
    // Saving replaces the extension in FileName itself, so the load below must take the name from
    // the object and not the one assigned before.
    EXPECT_EQ(saved.FileName, dir.File("freq.anf"));
    EXPECT_FALSE(FileExists(dir.File("freq.dat")));

    TObjAnyFreq read;
    read.FileName = saved.FileName;
    ASSERT_TRUE(read.LoadFromFile());
    EXPECT_EQ(read.Diagram->Ib.Frequency, 60);
    EXPECT_EQ(read.FileBytes(), *ReadWholeFile(saved.FileName));
    // The diagram block is the independent source's plus the six frequencies.
    TObjGeneral general;
    // Copying the diagram first makes the shared part equal, including texts of variable length.
    // What remains is six doubles, 6 * 8 = 48 bytes.
    general.VectDiagram->Assign(*read.Diagram);
    ByteWriter a, b;
    read.Diagram->Write(a);
    general.VectDiagram->Write(b);
    EXPECT_EQ(a.Take().size(), b.Take().size() + 48);
}

TEST_F(ObjectFiles, AnyFreqObjectVersionsAndErrors) {
    TObjAnyFreq saved;
    saved.SetDefaultVectors();
    saved.Diagram->Ua.Frequency = 55;
    const Bytes current = saved.FileBytes();
    TObjAnyFreq read;
    read.FileName = dir.File("a.anf");
    EXPECT_TRUE(read.LoadFromData(current));
    EXPECT_EQ(read.Diagram->Ua.Frequency, 55);
    EXPECT_TRUE(messages.Texts().empty());
    // A later layout is never read as this one (V2.0 used to be), an earlier one never was.
    const struct {
        const char* version;
        const char* said;
    } refused[] = {
        {"V1.7",
         "Файл записан более новой версией программы: версия файла V1.7, эта программа "
         "читает версии от V1.0 до V1.1."},
        {"V2.0",
         "Файл записан более новой версией программы: версия файла V2.0, эта программа "
         "читает версии от V1.0 до V1.1."},
        {"V0.9", "Версия файла V0.9 не читается: эта программа читает версии от V1.0 до V1.1."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.version);
        messages.Clear();
        TObjAnyFreq other;
        other.FileName = dir.File("a.anf");
        EXPECT_FALSE(other.LoadFromData(WithVersion(current, c.version)));
        EXPECT_TRUE(other.FileName.empty());
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"Ошибка чтения данных с файла <a.anf>!\n" +
                                           std::string(c.said)});
    }
    // The last refused version left its message behind.
    messages.Clear();

    Bytes cut = current;
    cut.resize(cut.size() - 10);
    TObjAnyFreq damaged;
    damaged.FileName = dir.File("b.anf");
    EXPECT_FALSE(damaged.LoadFromData(cut));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Ошибка чтения данных с файла <b.anf>!\nФайл короче, чем его содержимое."});
    EXPECT_TRUE(damaged.FileName.empty());

    // A file that cannot be written: the message names it.
    messages.Clear();
    TObjAnyFreq o;
    // The extension is already right and the folder does not exist. Saving does not create it but
    // returns false and gives the reason on the second line.
    o.FileName = dir.File("missing/dir/x.anf");
    EXPECT_FALSE(o.SaveToFile());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка записи данных в файл <x.anf>!\nПапка не найдена."});
}

}  // namespace
