// The distance object and its .dys file: a filled object goes through the file byte for byte,
// the versions are judged, a damaged file names itself and leaves a new object, and the RIO
// test settings are never stored.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/modules/distance/DataAutoZones.h"
#include "testsys/modules/distance/ImpendansZona.h"
#include "testsys/modules/distance/ObjDyst.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/VectDiagramDyst.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"

namespace {

/// An object with something in every stored part.
void Fill(TObjDyst& o) {
    // Fill has to run on a freshly built object, because it appends zones and points and does not
    // clear what is there.
    o.Config->NameDevice = "Терминал ДЗ";
    o.Config->TripInput = 2;
    o.Config->BinaryIn[1].Enabled = true;
    TParamDyst& m = *o.Model;
    m.EA = 60;
    m.ZS = {0.5, 4.5};
    m.KL = {0.6, -0.05};
    m.FaultType = kFaultAN;
    m.FixedKind = kFixedVoltage;
    m.SetVoltage = 30;
    m.ZTest = {2, 6};
    m.LineAngle = 80;
    m.Reserved1[3] = 7;  // reserved bytes travel unchanged
    // The diagram computes with the object's model, so this comes after the model fields above;
    // called earlier, the stored vectors would not belong to the stored fault.
    o.Diagram->CalcVectors();
    o.Diagram->FileName = "Точка 1";
    TImpendansZona& z = *o.Impedance;
    auto poly = std::make_unique<TZonaPolyLine>();
    poly->Name = "Z1";
    poly->TripTime = 0;
    poly->FaultLoop = kFaultLoopPhaseToPhase;
    // The four corners of a rectangle, R from -1 to 6 and X from -1 to 8, listed in order around
    // the outline.
    poly->Elements = {TLinePoint{-1, -1}, TLinePoint{6, -1}, TLinePoint{6, 8}, TLinePoint{-1, 8}};
    z.Zones.PolyLines.push_back(std::move(poly));
    auto circle = std::make_unique<TZonaEllipse>();
    circle->Name = "Z3";
    circle->Reach = 20;
    circle->Angle = 75;
    circle->Offset = 10;
    circle->TripTime = 0.6;
    z.Zones.Ellipses.push_back(std::move(circle));
    z.CheckMode = kCheckPointSet;
    z.Tmax = 3;
    z.Tpause = 0.5;
    z.ZonesPrimary = true;
    // Gives the points (1, 2), (3, 6) and (9, 18) in the list of the AN fault; the tests below
    // count these three after a load.
    for (double r : {1.0, 3.0, 9.0}) {
        auto p = std::make_unique<TPointKZ>();
        p->R = r;
        p->X = 2 * r;
        z.PointLists[kFaultAN].push_back(std::move(p));
    }
    o.AutoZones->FixedCurrent = 5;
    o.AutoZones->Zones.push_back(std::make_unique<TParamZone>());
    o.Swing->Mode = 1;
    o.Swing->SwingAmplitude = 0.5;
    o.Swing->SwingFrequency = 1.5;
    o.Swing->SwingTimeConstant = 2;
    o.Swing->Contact = 2;
}

// Takes the current header and replaces the version text in bytes 4 to 9. The six bytes are
// cleared first and the text is copied without its terminator, so "V5.0" fills bytes 4 to 7 and
// leaves 8 and 9 zero. A version longer than six characters would run into the bytes behind the
// field.
TDataFileHeader HeaderWithVersion(const char* version) {
    TDataFileHeader h = DystObjectHeader();
    std::memset(h.Bytes.data() + 4, 0, 6);
    std::memcpy(h.Bytes.data() + 4, version, std::strlen(version));
    return h;
}

// Works on a copy, so one file can serve several cases. The file must be at least as long as the
// header, and its body keeps the layout it was written in, whatever version the new header claims.
Bytes WithHeader(const Bytes& file, const TDataFileHeader& h) {
    Bytes b = file;
    std::copy(h.Bytes.begin(), h.Bytes.end(), b.begin());
    return b;
}

}  // namespace

// Compares three byte images: what is on disk, what the object serializes in memory, and what a
// second object serializes after loading. A stored field that is lost or shifted on the way shows
// up without a check of its own.
TEST(ObjDyst, AFilledObjectGoesThroughItsFileByteForByte) {
    TempDir dir;
    TObjDyst o;
    Fill(o);
    o.FileName = dir.File("line.dys");
    ASSERT_TRUE(o.SaveToFile());
    const auto written = ReadWholeFile(o.FileName);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, o.FileBytes());
    EXPECT_EQ(std::string(written->begin(), written->begin() + 3), "DST");

    TObjDyst again;
    again.FileName = o.FileName;
    ASSERT_TRUE(again.LoadFromFile());
    EXPECT_EQ(again.FileBytes(), *written);
    // The parts are linked again: the diagram computes with the object's model, the swing
    // shows the impedance test's zones.
    EXPECT_EQ(again.Diagram->Model, again.Model.get());
    // The link must point into the loaded object itself, so the address is compared and not the
    // contents of the zones.
    EXPECT_EQ(again.Swing->Zones, &again.Impedance->Zones);
    EXPECT_EQ(again.AutoZones->Diagram, again.Diagram.get());
    EXPECT_EQ(again.Model->FaultType, kFaultAN);
    EXPECT_EQ(again.Model->Reserved1[3], 7);
    EXPECT_EQ(again.Impedance->PointLists[kFaultAN].size(), 3u);
    EXPECT_TRUE(again.Impedance->ZonesPrimary);
    EXPECT_EQ(again.Impedance->Zones.Ellipses.size(), 1u);
}

// Another extension is replaced, a missing one is appended, and .DYS counts as the object's
// extension whatever its case. SaveToFile puts the resulting name back into FileName.
TEST(ObjDyst, SavingTakesTheObjectExtensionUnlessTheNameHasIt) {
    TempDir dir;
    TObjDyst o;
    // The first entry spells out std::pair to fix the element type of the list; the plain braces
    // after it convert to that type.
    for (const auto& [given, written] : {std::pair{"relay.rio", "relay.dys"},
                                         {"relay.DYS", "relay.DYS"},
                                         {"relay", "relay.dys"}}) {
        o.FileName = dir.File(given);
        ASSERT_TRUE(o.SaveToFile());
        EXPECT_EQ(o.FileName, dir.File(written)) << given;
        EXPECT_TRUE(FileExists(dir.File(written)));
    }
}

// The same body is offered under different version texts, so the header alone decides whether it
// is read. V5.7 shows that a higher minor number is refused just like a higher major one.
TEST(ObjDyst, VersionsOfTheHeader) {
    TObjDyst source;
    Fill(source);
    const Bytes file = source.FileBytes();
    ScriptedMessages messages;
    // Only the versions this program knows are read; every other file says why it is not.
    struct Case {
        const char* version;
        const char* said;  // the message's second line; empty: read
    };
    const std::string newer = "Файл записан более новой версией программы: версия файла ";
    const std::string known = ", эта программа читает версии от V5.0 до V5.1.";
    for (const Case& c :
         {Case{"V5.1", ""}, Case{"V5.7", "V5.7"}, Case{"V6.0", "V6.0"},
          Case{"V4.9",
               "Версия файла V4.9 не читается: эта программа читает версии от V5.0 до "
               "V5.1."},
          Case{"Vx.y", "Файл не является файлом данных этого модуля."}}) {
        // The whole message list is compared below, so texts of the previous case must not remain
        // in it.
        messages.Clear();
        TObjDyst o;
        // The data come from memory and this path is not opened; the name serves the message,
        // which shows dist.dys without its folder.
        o.FileName = "/tmp/dist.dys";
        const bool read = *c.said == 0;
        EXPECT_EQ(o.LoadFromData(WithHeader(file, HeaderWithVersion(c.version))), read)
            << c.version;
        std::string said = c.said;
        // Four bytes means a bare version such as V5.7, which is put between the two common halves
        // of the message. The longer texts are complete already.
        if (said.size() == 4) said = newer + said + known;
        if (read)
            EXPECT_TRUE(messages.Texts().empty()) << c.version;
        else
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Ошибка чтения данных с файла <dist.dys>!\n" + said})
                << c.version;
        if (!read) {
            // A refused file also loses its name, so the object is not left tied to a file it did
            // not read.
            EXPECT_TRUE(o.FileName.empty());
            // A new object shows the nominal vectors.
            EXPECT_NEAR(o.Diagram->Ua.Value, 57.735, 0.01);
            EXPECT_NEAR(o.Diagram->Ia.Value, 5, 1e-9);
        }
    }
    // A different free text is the same file.
    TDataFileHeader other = DystObjectHeader();
    // Byte 60 lies in the free text of the header, outside the version field, and must not
    // influence the judgement.
    other.Bytes[60] = 'Q';
    TObjDyst o;
    EXPECT_TRUE(o.LoadFromData(WithHeader(file, other)));
}

TEST(ObjDyst, AVersion50FileIsReadInTheOlderLayout) {
    // The older layout: the configuration without the primary flag and values, the impedance
    // data without the zones' unit flag.
    TObjDyst source;
    Fill(source);
    // The older layout cannot carry this flag and a load leaves it false. With the value true from
    // Fill, the byte comparison at the end would fail.
    source.Impedance->ZonesPrimary = false;
    // Runs one part's Write on a writer of its own and returns the bytes, so a part can be
    // measured or cut before the file is put together.
    auto part = [](auto write) {
        ByteWriter w;
        write(w);
        return w.Take();
    };
    Bytes config = part([&](ByteWriter& w) { source.Config->Write(w); });
    // The cast picks the Write of the base class, so this is the length of the leading piece that
    // TConfigParent writes.
    const size_t names = part([&](ByteWriter& w) {
                             static_cast<const TConfigParent&>(*source.Config).Write(w);
                         }).size();
    // Three 8-byte values follow the base part before the primary flag. The erase then takes 17
    // bytes: one for the flag and 2 * 8 for the two primary values.
    const size_t primaryAt = names + 3 * 8;
    config.erase(config.begin() + static_cast<long>(primaryAt),
                 config.begin() + static_cast<long>(primaryAt + 1 + 2 * 8));
    Bytes impedance = part([&](ByteWriter& w) { source.Impedance->Write(w); });
    // The zones' unit flag is the last byte of the impedance part, so dropping one byte gives the
    // older form.
    impedance.pop_back();
    ByteWriter file;
    file.Raw(HeaderWithVersion("V5.0").Bytes.data(), kDataFileHeaderSize);
    // The parts must stand in the order in which the object reads them. They are joined back to
    // back, so a swapped part or a wrong cut would shift the reading of what follows.
    for (const Bytes& b : {config, part([&](ByteWriter& w) { source.Diagram->Write(w); }),
                           part([&](ByteWriter& w) { source.Harmonic->Write(w); }),
                           part([&](ByteWriter& w) { source.Regimes->Write(w); }),
                           part([&](ByteWriter& w) { source.Digram->Write(w); }),
                           part([&](ByteWriter& w) { source.Model->Write(w); }), impedance,
                           part([&](ByteWriter& w) { source.AutoZones->Write(w); }),
                           part([&](ByteWriter& w) { source.Swing->Write(w); })})
        file.Raw(b.data(), b.size());

    TObjDyst old;
    old.FileName = "old.dys";
    ASSERT_TRUE(old.LoadFromData(file.Take()));
    EXPECT_EQ(old.Config->NameDevice, "Терминал ДЗ");
    EXPECT_FALSE(old.Impedance->ZonesPrimary);
    EXPECT_EQ(old.Impedance->PointLists[kFaultAN].size(), 3u);
    // Saved again it is a file of the current version with the trailing flag.
    EXPECT_EQ(old.FileBytes(), source.FileBytes());
}

TEST(ObjDyst, ADamagedFileNamesItselfAndLeavesANewObject) {
    TObjDyst source;
    Fill(source);
    Bytes file = source.FileBytes();
    // The swing regime is the last part, so the parts before it are still complete when reading
    // fails. That makes the checks below meaningful: what was already read has to be dropped as
    // well.
    file.resize(file.size() - 40);  // the swing regime cut short
    ScriptedMessages messages;
    TObjDyst o;
    o.FileName = "/data/cut.dys";
    EXPECT_FALSE(o.LoadFromData(file));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0],
              "Ошибка чтения данных с файла <cut.dys>!\nФайл короче, чем его содержимое.");
    EXPECT_TRUE(o.FileName.empty());
    // Nothing of the damaged file stays: no half of an old object.
    EXPECT_TRUE(o.Impedance->Zones.PolyLines.empty());
    // Fill stored kFaultAN, so kFaultABC here is the value of a new object.
    EXPECT_EQ(o.Model->FaultType, kFaultABC);
    EXPECT_EQ(o.Config->NameDevice, "");
    EXPECT_EQ(o.Swing->Zones, &o.Impedance->Zones);
}

TEST(ObjDyst, TheRioTestSettingsAreNotStored) {
    TObjDyst source;
    source.Rio.DistanceActive = true;
    source.Rio.BreakerTripTime = 0.05;
    source.Rio.FaultIncMode = "ZERO";
    TObjDyst again;
    again.FileName = "x.dys";
    ASSERT_TRUE(again.LoadFromData(source.FileBytes()));
    // Compares the whole structure with a default one, so a setting that slipped into the file
    // would be noticed even if it is not among the three set above.
    EXPECT_EQ(again.Rio, TDystRioSettings{});
}

TEST(ObjDyst, AWriteThatFailsKeepsTheOldFile) {
    TempDir dir;
    TObjDyst o;
    o.FileName = dir.File("keep.dys");
    ASSERT_TRUE(o.SaveToFile());
    const auto before = ReadWholeFile(o.FileName);
    ScriptedMessages messages;
    TObjDyst other;
    Fill(other);
    // The folder does not exist and saving does not create it, so the write fails and is reported
    // once.
    other.FileName = dir.File("missing-folder/keep.dys");
    EXPECT_FALSE(other.SaveToFile());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("Ошибка записи данных в файл"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(o.FileName), before);
}
