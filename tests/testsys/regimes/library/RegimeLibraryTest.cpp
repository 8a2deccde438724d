// The single-regime library: its file round trip for entries of every kind, names compared
// with a-z folded, saved positions, loads that are refused, cut short or lose a waveform's
// data file, the data files moved and deleted by a save, the regime chooser's list.

#include <gtest/gtest.h>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "tests/testsys/regimes/library/RegimeEntries.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/RegimeChoice.h"
#include "testsys/shell/settings/Settings.h"

using namespace entries;

namespace {

// Gives the whole file as a string, or "<missing>" when it can't be read, so a comparison with
// expected content fails with a readable text. An empty file still gives an empty string, which
// keeps the two cases apart.
std::string Text(const std::string& path) {
    const auto data = ReadWholeFile(path);
    return data ? std::string(data->begin(), data->end()) : std::string("<missing>");
}

void Put(const std::string& path, const std::string& text) {
    WriteFileAtomic(path, text);
}

class RegimeLibrary : public ::testing::Test {
protected:
    // Both assignments are to globals shared by the whole test program. The settings are reset so
    // that nothing set by an earlier test leaks in; the entry kind lets the library write and read
    // distance diagrams.
    void SetUp() override {
        Settings = DefaultSettings();
        LibDystEntryKind = &dystKind;
    }
    // The global would otherwise point into a destroyed fixture, as `dystKind` is a member of it.
    void TearDown() override { LibDystEntryKind = nullptr; }

    /// One entry of every kind, in tag order 1, 11, 2, 3, 4, 6, 7, 12.
    void FillEveryKind(TLibRegimsGeneral& lib) {
        lib.Entries.push_back(Diagram(&config, "Test1"));
        lib.Entries.push_back(Dyst(&config, "Дист", 4));
        lib.Entries.push_back(Harmonic("Гарм"));
        // The data file has to lie beside the library: a load drops a waveform entry whose file is
        // gone, and the round trips would come back with seven entries instead of eight.
        WriteDigramFile(dir.File("Осц.OGR"), "Осц", 50);
        lib.Entries.push_back(DigramEntry("Осц"));
        lib.Entries.push_back(DirectDiagram("DC1"));
        lib.Entries.push_back(RampAC(&config, "RampAC"));
        lib.Entries.push_back(RampDC("RampDC"));
        lib.Entries.push_back(Swing("Swing1"));
    }

    ScriptedMessages messages;
    TConfigGeneral config;
    FakeDystKind dystKind;
    TempDir dir;
};

}  // namespace

// Saves, loads and saves again. Comparing the two byte strings covers each written field of each
// kind without naming them; the checks on kind and name before it show which entry went wrong.
TEST_F(RegimeLibrary, EveryKindRoundTripsByteForByte) {
    TLibRegimsGeneral lib;
    FillEveryKind(lib);
    const Bytes saved = lib.SaveToData();
    ASSERT_GT(saved.size(), kDataFileHeaderSize);
    TDataFileHeader header;
    std::copy(saved.begin(), saved.begin() + kDataFileHeaderSize, header.Bytes.begin());
    EXPECT_EQ(header.Tag(), "LRG");
    EXPECT_EQ(header.VersionText(), "V2.5");
    EXPECT_EQ(header.Title(), "List regims general object");

    TLibRegimsGeneral back;
    // The bytes come from memory, but the path is still needed: it gives the load the folder in
    // which Осц.OGR is found, and the file name for an error message.
    ASSERT_TRUE(back.LoadFromData(saved, dir.File("obj.LRG"), &config));
    ASSERT_EQ(back.Entries.size(), 8u);
    const TRegimKind kinds[8] = {1, 11, 2, 3, 4, 6, 7, 12};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(RegimKindOf(back.Entries[i].get()), kinds[i]) << i;
        EXPECT_EQ(back.Entries[i]->FileName, lib.Entries[i]->FileName);
    }
    EXPECT_EQ(back.SaveToData(), saved);
    // The loaded diagram works on the configuration it was loaded with.
    EXPECT_EQ(dynamic_cast<TVectDiagram&>(*back.Entries[0]).Config, &config);
    // Entry 1 was built with fault type 4, and `FakeDystKind::Read` sets the flag for type 7
    // alone. This shows that the record went through the registered kind and not through that of a
    // plain diagram.
    EXPECT_FALSE(dynamic_cast<TVectDiagram&>(*back.Entries[1]).GeneralUse);
}

// A load appends and doesn't replace: one entry already there plus eight read make nine, with the
// earlier one still first. Once it is erased, a second save has to give the same file as the
// first.
TEST_F(RegimeLibrary, FileOnDiskRoundTripsAndAppendsToTheEntriesThere) {
    TLibRegimsGeneral lib;
    FillEveryKind(lib);
    const std::string path = dir.File("obj.LRG");
    lib.SaveToFile(path, path);
    const std::string first = Text(path);

    TLibRegimsGeneral back;
    back.Entries.push_back(Diagram(&config, "Earlier"));
    ASSERT_TRUE(back.LoadFromFile(path, &config));
    ASSERT_EQ(back.Entries.size(), 9u);
    EXPECT_EQ(back.Entries[0]->FileName, "Earlier");
    back.Entries.erase(back.Entries.begin());
    back.SaveToFile(path, path);
    EXPECT_EQ(Text(path), first);
}

TEST_F(RegimeLibrary, NamesFoldOnlyLatinLettersAndTheKindMustMatch) {
    struct Row {
        const char* a;
        const char* b;
        bool same;
    };
    // The rows probe the edges of the fold. '`' and '@' lie just before 'a' and 'A' and are 32
    // apart like a letter pair, so a range that starts one too early would make them equal. A
    // trailing space counts, and Cyrillic case is kept apart.
    const Row rows[] = {
        {"Test1", "TEST1", true}, {"test1", "Test1", true}, {"Тест", "ТЕСТ", false},
        {"Тест", "Тест", true},   {"ТестA", "Тестa", true}, {"Test1", "Test1 ", false},
        {"ab[", "AB[", true},     {"a`", "A@", false},      {"", "", true},
    };
    for (const Row& r : rows) EXPECT_EQ(SameRegimeName(r.a, r.b), r.same) << r.a << " / " << r.b;

    TLibRegimsGeneral lib;
    lib.Entries.push_back(Harmonic("Test1"));
    lib.Entries.push_back(Diagram(&config, "Test1"));
    lib.Entries.push_back(Diagram(&config, "test1"));
    // The result is an index into `Entries`. The harmonic at 0 has the same name but another kind
    // and is passed over; of the diagrams at 1 and 2 the first wins.
    EXPECT_EQ(lib.FindByName("TEST1", rkVectDiagram), 1);  // the first diagram of that name
    EXPECT_EQ(lib.FindByName("TEST1", rkHarmonic), 0);
    EXPECT_EQ(lib.FindByName("TEST1", rkBeat), -1);
    // The kind is compared exactly here: a plain diagram isn't found as a distance diagram. The
    // chooser's filter is wider and lists distance diagrams under `rkVectDiagram` too.
    EXPECT_EQ(lib.FindByName("TEST1", rkDystDiagram), -1);
}

// A saved position counts records in the file, not places in `Entries`. Of the five entries here
// A, B and C get records, so they have positions 0, 1 and 2 while standing at 0, 2 and 4.
TEST_F(RegimeLibrary, SavedPositionsSkipDeletedWaveformsAndEntriesWithoutRecords) {
    TLibRegimsGeneral lib;
    lib.Entries.push_back(Diagram(&config, "A"));
    lib.Entries.push_back(DigramEntry("D"));
    dynamic_cast<TNameDigram&>(*lib.Entries[1]).Deleted = 1;
    lib.Entries.push_back(Swing("B"));
    lib.Entries.push_back(std::make_unique<TGeneral>());  // no regime: no record
    lib.Entries.push_back(DirectDiagram("C"));
    EXPECT_EQ(lib.IndexOfSaved(lib.Entries[0].get()), 0);
    // A waveform marked as deleted stays in `Entries` but gets no record, so it has no position
    // and doesn't push B further on.
    EXPECT_EQ(lib.IndexOfSaved(lib.Entries[1].get()), -1);
    EXPECT_EQ(lib.IndexOfSaved(lib.Entries[2].get()), 1);
    EXPECT_EQ(lib.IndexOfSaved(lib.Entries[4].get()), 2);
    // The lookup goes by the object's identity; an entry that isn't in the library gives -1, as a
    // null pointer does.
    TVectHarmonic stranger;
    EXPECT_EQ(lib.IndexOfSaved(&stranger), -1);
    EXPECT_EQ(lib.IndexOfSaved(nullptr), -1);
    // The inverse, as a composite stream reads it.
    EXPECT_EQ(lib.EntryOfSavedIndex(1), lib.Entries[2].get());
    EXPECT_EQ(lib.EntryOfSavedIndex(2), lib.Entries[4].get());
    // Three records were counted, so 3 is the first position past the end. Such an index, like a
    // negative one, gives null and not a neighbouring entry.
    EXPECT_EQ(lib.EntryOfSavedIndex(3), nullptr);
    EXPECT_EQ(lib.EntryOfSavedIndex(-1), nullptr);
}

TEST_F(RegimeLibrary, WaveformWhoseDataFileWentIsDroppedAndLaterPositionsStillMeanTheirEntries) {
    TLibRegimsGeneral lib;
    lib.Entries.push_back(Diagram(&config, "A"));
    WriteDigramFile(dir.File("Gone.OGR"), "Gone", 10);
    lib.Entries.push_back(DigramEntry("Gone"));
    lib.Entries.push_back(Swing("B"));
    const std::string path = dir.File("obj.LRG");
    lib.SaveToFile(path, path);
    // The file goes after the save, so the library on disk still holds three records: A at 0, Gone
    // at 1 and B at 2. The load then keeps two entries.
    ASSERT_TRUE(std::remove(dir.File("Gone.OGR").c_str()) == 0);

    TLibRegimsGeneral back;
    ASSERT_TRUE(back.LoadFromFile(path, &config));
    ASSERT_EQ(back.Entries.size(), 2u);
    // The lost waveform is dropped without a message, and the load still counts as a success.
    EXPECT_TRUE(messages.Texts().empty());
    // A composite saved before refers to B by position 2 in the file.
    EXPECT_EQ(back.EntryOfSavedIndex(0), back.Entries[0].get());
    // Position 1 belonged to the dropped record and has to give null. If positions were taken from
    // the loaded list, 1 would give B and a composite would silently play the wrong regime.
    EXPECT_EQ(back.EntryOfSavedIndex(1), nullptr);
    EXPECT_EQ(back.EntryOfSavedIndex(2), back.Entries[1].get());
    // A removed entry is not handed out any more.
    back.DeleteEntry(1);
    // The swing was freed by `DeleteEntry`, so the table of loaded positions has to forget it as
    // well; a pointer left there would dangle. `Clear` has the same duty.
    EXPECT_EQ(back.EntryOfSavedIndex(2), nullptr);
    back.Clear();
    EXPECT_EQ(back.EntryOfSavedIndex(0), nullptr);
}

// A missing file or a foreign header makes the load return false without an exception and without
// touching the entries already there. Damage behind a good header is another case and throws, as
// the next test shows.
TEST_F(RegimeLibrary, ForeignOrMissingFilesLoadNothing) {
    TLibRegimsGeneral lib;
    lib.Entries.push_back(Diagram(&config, "A"));
    Bytes data = lib.SaveToData();
    TLibRegimsGeneral back;
    back.Entries.push_back(Swing("Kept"));
    const std::string path = dir.File("obj.LRG");
    EXPECT_FALSE(back.LoadFromFile(dir.File("none.LRG"), &config));
    // The version has to match as a whole. The three values differ from V2.5 in the minor number,
    // by one extra digit and in the major number, so a comparison of a prefix or of one part would
    // let one of them through.
    for (const char* version : {"V2.4", "V2.50", "V3.5"}) {
        Bytes old = data;
        const TDataFileHeader h =
            TDataFileHeader::Make("LRG", version, "List regims general object");
        std::copy(h.Bytes.begin(), h.Bytes.end(), old.begin());
        EXPECT_FALSE(back.LoadFromData(old, path, &config)) << version;
    }
    Bytes other = data;
    other[11] = 'l';  // the title
    EXPECT_FALSE(back.LoadFromData(other, path, &config));
    ASSERT_EQ(back.Entries.size(), 1u);
    EXPECT_EQ(back.Entries[0]->FileName, "Kept");
    // A header alone is an empty library.
    EXPECT_TRUE(
        back.LoadFromData(Bytes(data.begin(), data.begin() + kDataFileHeaderSize), path, &config));
    // The count stays at one because nothing was appended: the entry kept from before is still
    // there, although this load succeeded.
    EXPECT_EQ(back.Entries.size(), 1u);
}

TEST_F(RegimeLibrary, DamagedFileKeepsTheRecordsBeforeTheDamageAndSaysSo) {
    TLibRegimsGeneral lib;
    lib.Entries.push_back(Diagram(&config, "A"));
    lib.Entries.push_back(Harmonic("H"));
    lib.Entries.push_back(Swing("B"));
    const Bytes data = lib.SaveToData();
    const std::string path = dir.File("obj.LRG");
    // The message names the file without its folder, while the path handed to the load is a full
    // one.
    const std::string message = "Ошибка чтения файла <obj.LRG>!";

    struct Case {
        const char* what;
        Bytes bytes;
        size_t kept;
    };
    // Where the third record starts: the first two records written alone.
    TLibRegimsGeneral two;
    two.Entries.push_back(Diagram(&config, "A"));
    two.Entries.push_back(Harmonic("H"));
    // Records follow the header one after another with nothing behind them, so the size of a
    // library of the first two records is the offset of the third.
    const size_t third = two.SaveToData().size();
    Bytes cut(data.begin(), data.end() - 7);
    Bytes unknown(data.begin(), data.begin() + long(third));
    // The first four bytes are the tag 99 as a little-endian 32-bit number, which no kind uses;
    // the other four stand for a record body that can't be interpreted.
    for (uint8_t b : {99, 0, 0, 0, 1, 2, 3, 4}) unknown.push_back(b);
    Bytes tornTag(data.begin(), data.begin() + long(third) + 2);
    Bytes short1(data.begin(), data.begin() + 100);
    const Case cases[] = {{"cut in the third record", cut, 2},
                          {"unknown tag", unknown, 2},
                          {"a tag cut short", tornTag, 2},
                          {"shorter than the header", short1, 0},
                          {"empty file", Bytes{}, 0}};
    for (const Case& c : cases) {
        // A fresh library for each case, so `kept` counts what this load alone appended before it
        // failed. The exception is caught by hand since its text is compared too.
        TLibRegimsGeneral back;
        try {
            back.LoadFromData(c.bytes, path, &config);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ReadError& e) {
            EXPECT_EQ(std::string(e.what()), message) << c.what;
        }
        EXPECT_EQ(back.Entries.size(), c.kept) << c.what;
    }

    // The command shows the message and goes on.
    Put(path, std::string(unknown.begin(), unknown.end()));
    TLibRegimsGeneral back;
    // The command takes the path of the object, obj.gnr, and loads obj.LRG beside it. It turns the
    // exception into one message and false, and the two records read before the damage stay in the
    // library.
    EXPECT_FALSE(LoadRegimeLibraryFile(back, dir.File("obj.gnr"), &config));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{message});
    EXPECT_EQ(back.Entries.size(), 2u);
}

// The bytes are made while the kind is registered, then the pointer is cleared as in a program
// without that module. Saving and loading both have to throw: skipping the record quietly would
// lose a diagram.
TEST_F(RegimeLibrary, DistanceDiagramsNeedTheDistanceModule) {
    TLibRegimsGeneral lib;
    lib.Entries.push_back(Dyst(&config, "D", 7));
    const Bytes data = lib.SaveToData();
    LibDystEntryKind = nullptr;
    EXPECT_THROW(lib.SaveToData(), WriteError);
    TLibRegimsGeneral back;
    EXPECT_THROW(back.LoadFromData(data, dir.File("obj.LRG"), &config), ReadError);
    EXPECT_TRUE(back.Entries.empty());
}

TEST_F(RegimeLibrary, SaveOfNoRecordDeletesTheFileAndTheDeletedWaveformsDataFiles) {
    const std::string path = dir.File("obj.LRG");
    Put(path, "old library");
    TLibRegimsGeneral empty;
    // With no record to write, the save removes the old library and doesn't leave a file with a
    // bare header.
    empty.SaveToFile(path, path);
    EXPECT_FALSE(FileExists(path));
    empty.SaveToFile(path, path);  // nothing to delete: no error

    Put(path, "old library");
    // A waveform has up to two data files: .OGT is the working copy and .OGR the saved one. D has
    // both, E the saved one alone, and a deletion has to clear whichever exist.
    Put(dir.File("D.OGT"), "working");
    Put(dir.File("D.OGR"), "saved");
    Put(dir.File("E.OGR"), "saved E");
    TLibRegimsGeneral lib;
    lib.Entries.push_back(DigramEntry("D"));
    lib.Entries.push_back(DigramEntry("E"));
    for (auto& e : lib.Entries) dynamic_cast<TNameDigram&>(*e).Deleted = 1;
    // A new recording of the same name took E's files: they stay.
    lib.Entries.push_back(DigramEntry("E"));
    // The live E gives the library one record, so obj.LRG is written this time. D's files go,
    // while E.OGR is kept because a name still in use outweighs the deleted entry of the same
    // name.
    lib.SaveToFile(path, path);
    EXPECT_TRUE(FileExists(path));
    EXPECT_FALSE(FileExists(dir.File("D.OGT")));
    EXPECT_FALSE(FileExists(dir.File("D.OGR")));
    EXPECT_EQ(Text(dir.File("E.OGR")), "saved E");

    // With the live E gone only deleted entries are left. They survived the previous save in the
    // list, so this one can still remove E.OGR, and the library file goes too as it has no
    // records.
    lib.Entries.pop_back();
    lib.SaveToFile(path, path);
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(FileExists(dir.File("E.OGR")));
}

TEST_F(RegimeLibrary, SaveMovesWorkingCopiesAndCopiesSavedFilesToANewFolder) {
    TempDir other;
    Put(dir.File("W.OGT"), "newer");  // edited since the last save
    Put(dir.File("W.OGR"), "older");
    Put(dir.File("S.OGR"), "saved only");
    Put(dir.File("N.OGT"), "new");  // never saved
    TLibRegimsGeneral lib;
    for (const char* n : {"W", "S", "N"}) lib.Entries.push_back(DigramEntry(n));
    // The first path says where the data files lie now, the second where the library is to be
    // written. W has both files, S the saved one alone and N the working copy alone.
    lib.SaveToFile(dir.File("obj.LRG"), other.File("copy.LRG"));

    EXPECT_TRUE(FileExists(other.File("copy.LRG")));
    EXPECT_FALSE(FileExists(dir.File("obj.LRG")));
    // The working copy wins over the old saved file.
    EXPECT_EQ(Text(other.File("W.OGR")), "newer");
    EXPECT_EQ(Text(other.File("S.OGR")), "saved only");
    EXPECT_EQ(Text(other.File("N.OGR")), "new");
    EXPECT_FALSE(FileExists(dir.File("W.OGT")));
    EXPECT_FALSE(FileExists(dir.File("N.OGT")));
    // Working copies are moved but saved files are copied, so the data files of the library in the
    // old folder stay as they were at its last save.
    EXPECT_EQ(Text(dir.File("W.OGR")), "older");
    EXPECT_EQ(Text(dir.File("S.OGR")), "saved only");

    // The same folder: the working copy becomes the saved file.
    Put(other.File("S.OGT"), "edited");
    lib.SaveToFile(other.File("copy.LRG"), other.File("copy.LRG"));
    EXPECT_EQ(Text(other.File("S.OGR")), "edited");
    EXPECT_FALSE(FileExists(other.File("S.OGT")));

    TLibRegimsGeneral back;
    ASSERT_TRUE(back.LoadFromFile(other.File("copy.LRG"), &config));
    // The data files hold plain words here and not waveforms, yet three entries are kept: the load
    // doesn't drop an entry for the content of its data file.
    EXPECT_EQ(back.Entries.size(), 3u);
}

// A failed save must leave the working copy where it was, since it may be the sole copy of a
// recording. The direct call throws; the command catches the error, shows one message and returns
// false.
TEST_F(RegimeLibrary, SaveIntoAMissingFolderFailsAndMovesNothing) {
    Put(dir.File("W.OGT"), "newer");
    TLibRegimsGeneral lib;
    lib.Entries.push_back(DigramEntry("W"));
    EXPECT_THROW(lib.SaveToFile(dir.File("obj.LRG"), dir.File("no/such/obj.LRG")), WriteError);
    EXPECT_EQ(Text(dir.File("W.OGT")), "newer");
    EXPECT_FALSE(SaveRegimeLibraryFile(lib, dir.File("obj.gnr"), dir.File("no/obj.gnr")));
    EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(RegimeLibrary, WorkingCopiesOfAClosedObjectAreDeleted) {
    Put(dir.File("A.OGT"), "a");
    Put(dir.File("A.OGR"), "a saved");
    Put(dir.File("B.OGT"), "b");
    TLibRegimsGeneral lib;
    lib.Entries.push_back(DigramEntry("A"));
    lib.Entries.push_back(DigramEntry("B"));
    // The working copy of a deleted waveform has to go as well, so the mark must not make the
    // cleanup skip B. The saved A.OGR stays, and the swing has no data file to look for.
    dynamic_cast<TNameDigram&>(*lib.Entries[1]).Deleted = 1;
    lib.Entries.push_back(Swing("S"));
    lib.DeleteWorkingCopies(dir.File("obj.gnr"));
    EXPECT_FALSE(FileExists(dir.File("A.OGT")));
    EXPECT_FALSE(FileExists(dir.File("B.OGT")));
    EXPECT_TRUE(FileExists(dir.File("A.OGR")));
}

TEST_F(RegimeLibrary, DeleteMarksWaveformsAndFreesOtherEntries) {
    TLibRegimsGeneral lib;
    lib.Entries.push_back(DigramEntry("D"));
    lib.Entries.push_back(Swing("S"));
    // Marking doesn't shorten the list, so the swing is still at index 1 for the next call. That
    // call frees it and leaves one entry; index 5 is out of range and is ignored.
    lib.DeleteEntry(0);
    lib.DeleteEntry(1);
    lib.DeleteEntry(5);
    ASSERT_EQ(lib.Entries.size(), 1u);
    EXPECT_EQ(dynamic_cast<TNameDigram&>(*lib.Entries[0]).Deleted, 1);
}

// Entry numbers are given beside the lines, and the expected lists below use them. The name with
// folders at 4 is there to show that the chooser displays just its last part.
TEST_F(RegimeLibrary, ChooserListsByFilterCompositeKindAndIndependence) {
    TLibRegimsGeneral lib;
    lib.Entries.push_back(Diagram(&config, "Gen"));           // 0 independent
    lib.Entries.push_back(Dyst(&config, "Fault", 4));         // 1 computed from a fault model
    lib.Entries.push_back(Dyst(&config, "Free", 7));          // 2 vectors set freely
    lib.Entries.push_back(Harmonic("H"));                     // 3
    lib.Entries.push_back(DigramEntry("/data/records/Осц"));  // 4
    lib.Entries.push_back(DigramEntry("Del"));                // 5 deleted
    dynamic_cast<TNameDigram&>(*lib.Entries[5]).Deleted = 1;
    lib.Entries.push_back(DirectDiagram("DC"));    // 6
    lib.Entries.push_back(RampAC(&config, "RA"));  // 7
    lib.Entries.push_back(RampDC("RD"));           // 8
    lib.Entries.push_back(Swing("S"));             // 9

    auto indexes = [&](TRegimKind filter, int kind, bool independent) {
        std::vector<int> out;
        for (const auto& r : RegimeChooserRows(lib, filter, kind, independent))
            out.push_back(r.Index);
        return out;
    };
    using V = std::vector<int>;
    // Kind 0 lists the AC side, so the direct-current entries 6 and 8 are left out, and so is the
    // deleted waveform 5. Kind 1 lists just those two.
    EXPECT_EQ(indexes(rkAny, 0, true), (V{0, 1, 2, 3, 4, 7, 9}));
    EXPECT_EQ(indexes(rkAny, 1, true), (V{6, 8}));
    // Without independent diagrams entries 0 and 2 go: the general diagram and the distance
    // diagram whose vectors are set freely. The diagram computed from a fault, 1, stays.
    EXPECT_EQ(indexes(rkAny, 0, false), (V{1, 3, 4, 7, 9}));
    EXPECT_EQ(indexes(rkVectDiagram, 0, true), (V{0, 1, 2}));
    EXPECT_EQ(indexes(rkDystDiagram, 0, false), (V{1}));
    EXPECT_EQ(indexes(rkDigram, 0, true), (V{4}));
    // Filter and composite kind both have to agree; a direct-current filter in an AC composite
    // gives an empty list, not an error.
    EXPECT_EQ(indexes(rkDiagramDirect, 0, true), V{});
    EXPECT_EQ(indexes(rkDiagramDirect, 1, true), (V{6}));
    EXPECT_EQ(indexes(rkRampDC, 1, true), (V{8}));
    EXPECT_EQ(indexes(rkBeat, 0, true), (V{9}));
    EXPECT_EQ(indexes(rkHarmonic, 1, true), V{});

    const auto rows = RegimeChooserRows(lib, rkAny, 0, true);
    const std::vector<std::pair<std::string, std::string>> want = {
        {"Gen", "Диаграмма"},   {"Fault", "Диаграмма"}, {"Free", "Диаграмма"}, {"H", "Гармоники"},
        {"Осц", "Цифрограммы"}, {"RA", "Изменение AC"}, {"S", "Качания"}};
    // The loop below indexes `want` by row, so a difference in length has to stop the test here.
    ASSERT_EQ(rows.size(), want.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Name, want[i].first);
        EXPECT_EQ(rows[i].Type, want[i].second);
    }
    const auto dc = RegimeChooserRows(lib, rkAny, 1, true);
    EXPECT_EQ(dc[0].Type, "Постоянный");
    EXPECT_EQ(dc[1].Type, "Изменение DC");
}
