// The composite-regime library: its file round trip with steps of every kind, steps resolved
// by kind and name against the single-regime library, dropped steps and composites, the kind
// of a composite of DC steps, and composites losing steps whose regimes were deleted.

#include <gtest/gtest.h>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "tests/testsys/regimes/library/RegimeEntries.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/shell/settings/Settings.h"

using namespace entries;

namespace {

std::unique_ptr<TRegimGeneral> Step(TGeneral* regime, double T, double dT = 0, int contact = -1) {
    auto s = std::make_unique<TRegimGeneral>();
    s->Regime = regime;
    s->T = T;
    s->dT = dT;
    s->Contact = contact;
    s->AnalogInput = 2;
    return s;
}

/// A step record of the file.
void StepRecord(ByteWriter& w, TRegimKind kind, const std::string& name, double T) {
    w.I32(kind);
    WriteFileString(w, name);
    w.F64(T);
    w.F64(0);
    w.I32(-1);
}

Bytes Header() {
    const auto& h = ProcessLibraryHeader();
    return Bytes(h.Bytes.begin(), h.Bytes.end());
}

class ProcessLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        LibDystEntryKind = &dystKind;
        LibRegimsGeneral = &regimes;
        regimes.Entries.push_back(Diagram(&config, "Diag"));   // 0
        regimes.Entries.push_back(Dyst(&config, "Dyst", 2));   // 1
        regimes.Entries.push_back(Harmonic("Harm"));           // 2
        regimes.Entries.push_back(DigramEntry("Осц"));         // 3
        regimes.Entries.push_back(DirectDiagram("DC"));        // 4
        regimes.Entries.push_back(RampAC(&config, "RampAC"));  // 5
        regimes.Entries.push_back(RampDC("RampDC"));           // 6
        regimes.Entries.push_back(Swing("SWING1"));            // 7
    }
    void TearDown() override {
        LibDystEntryKind = nullptr;
        LibRegimsGeneral = nullptr;
    }
    TGeneral* Entry(size_t i) { return regimes.Entries[i].get(); }

    /// An AC composite of every AC kind with a DC list behind it, and a DC composite.
    void FillBoth(TLibProcess& lib) {
        auto ac = std::make_unique<TListRegimsGeneral>();
        ac->FileName = "Пуск AC";
        for (size_t i : {0, 1, 2, 3, 5, 7})
            ac->StepsAC.push_back(Step(Entry(i), 0.5 + i, 0.1, int(i)));
        ac->StepsDC.push_back(Step(Entry(4), 1));
        auto dc = std::make_unique<TListRegimsGeneral>();
        dc->FileName = "DC only";
        dc->Kind = 1;
        dc->StepsDC.push_back(Step(Entry(4), 2, 0.2, 7));
        dc->StepsDC.push_back(Step(Entry(6), 0));
        lib.Composites.push_back(std::move(ac));
        lib.Composites.push_back(std::move(dc));
    }

    ScriptedMessages messages;
    TConfigGeneral config;
    FakeDystKind dystKind;
    TLibRegimsGeneral regimes;
    TempDir dir;
};

}  // namespace

TEST_F(ProcessLibrary, CompositesRoundTripByteForByteWithTheirKinds) {
    TLibProcess lib;
    FillBoth(lib);
    const Bytes saved = lib.SaveToData();
    TDataFileHeader header;
    std::copy(saved.begin(), saved.begin() + kDataFileHeaderSize, header.Bytes.begin());
    EXPECT_EQ(header.Tag(), "LPR");
    EXPECT_EQ(header.VersionText(), "V1.4");
    EXPECT_EQ(header.Title(), "List complicated regims");

    TLibProcess back;
    ASSERT_TRUE(back.LoadFromData(saved, dir.File("obj.LPR")));
    ASSERT_EQ(back.Composites.size(), 2u);
    EXPECT_EQ(back.SaveToData(), saved);
    const TListRegimsGeneral& ac = *back.Composites[0];
    EXPECT_EQ(ac.FileName, "Пуск AC");
    EXPECT_EQ(ac.Kind, 0);
    ASSERT_EQ(ac.StepsAC.size(), 6u);
    EXPECT_EQ(ac.StepsAC[1]->Regime, Entry(1));
    EXPECT_EQ(ac.StepsAC[5]->Regime, Entry(7));
    EXPECT_DOUBLE_EQ(ac.StepsAC[2]->T, 2.5);
    EXPECT_DOUBLE_EQ(ac.StepsAC[2]->dT, 0.1);
    EXPECT_EQ(ac.StepsAC[2]->Contact, 2);
    EXPECT_EQ(ac.StepsAC[2]->AnalogInput, -1);  // not stored
    ASSERT_EQ(ac.StepsDC.size(), 1u);
    // A composite of DC steps only was a DC composite: it comes back as one.
    EXPECT_EQ(back.Composites[1]->Kind, 1);
    EXPECT_EQ(back.Composites[1]->StepsDC.size(), 2u);

    const std::string path = dir.File("obj.LPR");
    lib.SaveToFile(path);
    TLibProcess fromFile;
    ASSERT_TRUE(fromFile.LoadFromFile(path));
    EXPECT_EQ(fromFile.SaveToData(), saved);
}

TEST_F(ProcessLibrary, StepsFindTheirRegimesByKindAndFoldedNameAndRenameThem) {
    ByteWriter w;
    w.Raw(Header());
    WriteFileString(w, "C1");
    w.I32(6);
    StepRecord(w, rkBeat, "Swing1", 0);       // SWING1 is taken and renamed
    StepRecord(w, rkHarmonic, "Swing1", 1);   // no harmonic of that name: dropped
    StepRecord(w, rkDiagramDirect, "DC", 1);  // a DC kind in the AC list: dropped
    StepRecord(w, 99, "Diag", 1);             // no such kind: dropped
    StepRecord(w, rkVectDiagram, "diag", 1);
    StepRecord(w, rkDystDiagram, "Diag", 1);  // the name belongs to another kind: dropped
    w.I32(1);
    StepRecord(w, rkVectDiagram, "Diag", 1);  // an AC kind in the DC list: dropped
    WriteFileString(w, "Left empty");
    w.I32(1);
    StepRecord(w, rkBeat, "Missing", 1);
    w.I32(0);

    TLibProcess lib;
    ASSERT_TRUE(lib.LoadFromData(w.Data(), dir.File("obj.LPR")));
    ASSERT_EQ(lib.Composites.size(), 1u);
    const TListRegimsGeneral& c = *lib.Composites[0];
    ASSERT_EQ(c.StepsAC.size(), 2u);
    EXPECT_TRUE(c.StepsDC.empty());
    EXPECT_EQ(c.StepsAC[0]->Regime, Entry(7));
    EXPECT_EQ(Entry(7)->FileName, "Swing1");
    EXPECT_EQ(c.StepsAC[1]->Regime, Entry(0));
    EXPECT_EQ(Entry(0)->FileName, "diag");
    EXPECT_EQ(lib.IndexOfName("c1"), 0);
    EXPECT_EQ(lib.IndexOfName("C2"), -1);
}

TEST_F(ProcessLibrary, RefusedDamagedAndEmptyFiles) {
    TLibProcess lib;
    FillBoth(lib);
    const Bytes saved = lib.SaveToData();
    const std::string path = dir.File("obj.LPR");
    TLibProcess back;
    EXPECT_FALSE(back.LoadFromFile(dir.File("none.LPR")));
    Bytes old = saved;
    const TDataFileHeader h = TDataFileHeader::Make("LPR", "V1.3", "List complicated regims");
    std::copy(h.Bytes.begin(), h.Bytes.end(), old.begin());
    EXPECT_FALSE(back.LoadFromData(old, path));
    EXPECT_TRUE(back.Composites.empty());

    // Cut inside the second composite: the first stays, the message names the file.
    try {
        back.LoadFromData(Bytes(saved.begin(), saved.end() - 3), path);
        ADD_FAILURE() << "no error";
    } catch (const ReadError& e) {
        EXPECT_EQ(std::string(e.what()), "Ошибка чтения файла <obj.LPR>!");
    }
    EXPECT_EQ(back.Composites.size(), 1u);
    // A count far beyond the file is refused before anything is allocated.
    ByteWriter w;
    w.Raw(Header());
    WriteFileString(w, "Huge");
    w.I32(0x7FFFFFFF);
    EXPECT_THROW(TLibProcess().LoadFromData(w.Data(), path), ReadError);

    WriteFileAtomic(path, Bytes(saved.begin(), saved.begin() + 200));
    TLibProcess shown;
    EXPECT_FALSE(LoadProcessLibraryFile(shown, dir.File("obj.gnr")));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Ошибка чтения файла <obj.LPR>!\n"
                                                         "Файл короче, чем его содержимое: в "
                                                         "нём нет места для 6 записей."});

    // An empty library writes nothing: it keeps the file it could not read, and deletes one
    // it read.
    lib.Clear();
    EXPECT_TRUE(lib.SaveToData().empty());
    lib.SaveToFile(path);
    EXPECT_TRUE(FileExists(path));
    WriteFileAtomic(path, saved);
    TLibProcess read;
    ASSERT_TRUE(LoadProcessLibraryFile(read, dir.File("obj.gnr")));
    lib.SaveToFile(path);
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(SaveProcessLibraryFile(lib, dir.File("obj.gnr")));
}

TEST_F(ProcessLibrary, CompositesLoseStepsWhoseRegimesWereDeleted) {
    TLibProcess lib;
    auto a = std::make_unique<TListRegimsGeneral>();
    a->FileName = "A";
    a->StepsAC.push_back(Step(Entry(7), 1));  // the swing goes
    a->StepsAC.push_back(Step(Entry(0), 1));
    auto b = std::make_unique<TListRegimsGeneral>();
    b->FileName = "B";
    b->StepsAC.push_back(Step(Entry(3), 1));  // the waveform is marked deleted
    b->Kind = 1;                              // an inactive list is checked as well
    auto c = std::make_unique<TListRegimsGeneral>();
    c->FileName = "C";
    c->StepsDC.push_back(Step(Entry(4), 1));
    lib.Composites.push_back(std::move(a));
    lib.Composites.push_back(std::move(b));
    lib.Composites.push_back(std::move(c));
    EXPECT_FALSE(lib.RemoveMissingSteps());

    regimes.DeleteEntry(7);
    regimes.DeleteEntry(3);
    EXPECT_TRUE(lib.RemoveMissingSteps());  // the last composite lost nothing
    ASSERT_EQ(lib.Composites.size(), 2u);
    EXPECT_EQ(lib.Composites[0]->StepsAC.size(), 1u);
    EXPECT_EQ(lib.Composites[1]->FileName, "C");
    EXPECT_FALSE(lib.RemoveMissingSteps());
}

TEST_F(ProcessLibrary, StepsOfFreedEntriesAreNeverWritten) {
    TLibProcess lib;
    auto a = std::make_unique<TListRegimsGeneral>();
    a->FileName = "A";
    a->StepsAC.push_back(Step(Entry(0), 1));
    a->StepsDC.push_back(Step(Entry(4), 1));  // inactive list
    lib.Composites.push_back(std::move(a));
    regimes.Entries.erase(regimes.Entries.begin() + 4);  // freed without a check
    TLibProcess back;
    ASSERT_TRUE(back.LoadFromData(lib.SaveToData(), dir.File("obj.LPR")));
    EXPECT_EQ(back.Composites[0]->StepsAC.size(), 1u);
    EXPECT_TRUE(back.Composites[0]->StepsDC.empty());
}
