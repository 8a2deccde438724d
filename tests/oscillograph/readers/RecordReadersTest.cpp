// Every reader of the list names itself, finds its files by extension (and by first bytes where
// the format has a mark), refuses empty and garbage files with a message, and reads its own
// sample.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "oscillograph/readers/RecordReaders.h"
#include "tests/support/RecorderFiles.h"
#include "tests/support/TempDir.h"

namespace {

std::string FileText(const std::string& path) {
    // Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives
    // an empty string, which shows up later as a sample its reader refuses.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

/// A sample record of a format: its files (the first is the one opened) and whether its first
/// bytes alone tell the format (the recorders' binary dumps carry no mark).
struct TSample {
    // The order matters only for the first file; the reader has to find the others beside it by
    // name.
    std::vector<std::pair<std::string, std::string>> Files;
    bool KnownByBytes = true;
};

/// A sample record of each format, by reader name.
std::map<std::string, TSample> Samples() {
    // The keys must equal what each reader returns from Name(), because the test looks its sample
    // up by that name. A reader added to the list needs an entry here.
    const std::string comtrade = TEST_DATA_DIR "/comtrade/ascii_1999";
    fixture::Fls fls;
    fls.Tail = fixture::FlsNewTail({{1, 1, 10}});
    std::string rec;
    // Four floats make two frames of two words, time then value: 1.5 at 0 and -2.0 at 0.001, which
    // fits the N2 and the two samples stated in the description below.
    for (float v : {0.0f, 1.5f, 0.001f, -2.0f}) rec.append(reinterpret_cast<const char*>(&v), 4);
    return {
        {"Текстовый формат", {{{"a.tgr", "TGR\r\nt Ua Ub\r\n0 1 2\r\n0.001 3 4\r\n"}}}},
        {"COMTRADE",
         {{{"a.cfg", FileText(comtrade + ".cfg")}, {"a.dat", FileText(comtrade + ".dat")}}}},
        {"ZIRIZI", {{{"1_a.fls", fls.Bytes()}}, false}},
        {"RE", {{{"a.fg", "RE\r\nN2\r\nG 1\r\n1 0 1 1 2\r\n0 2 1\r\nE\r\n"}, {"a.rec", rec}}}},
        {"РПН",
         {{{"a.epk", fixture::Epk(2, [](size_t c, size_t k) { return int16_t(c + k); })}}, false}},
    };
}

std::string Head(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string s(512, '\0');
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    // Cut to what was read: a sample shorter than 512 bytes would otherwise end in zeros that are
    // not in the file.
    s.resize(static_cast<size_t>(in.gcount()));
    return s;
}

}  // namespace

TEST(RecordReaders, EachReaderOfTheList) {
    std::set<int32_t> formats;
    for (const IRecordReader* r : RecordReaders()) {
        const std::string name(r->Name());
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        // insert reports false for a number already in the set, so two readers with the same
        // format number fail here.
        EXPECT_TRUE(formats.insert(r->RecordFormat()).second);
        EXPECT_EQ(ReaderOfFormat(r->RecordFormat()), r);
        ASSERT_FALSE(r->Extensions().empty());
        // Each extension carries its own dot and must be found in any case. The directory /a.b
        // checks that a dot in the path before the file name is not taken for the start of the
        // extension.
        for (const std::string& ext : r->Extensions()) {
            EXPECT_EQ(ReaderOfExtension("record" + ext), r);
            std::string lower = ext;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(ReaderOfExtension("/a.b/record" + lower), r);
        }

        TempDir dir;
        const std::string ext = r->Extensions().front();
        for (const std::string& bytes :
             {std::string(), std::string("\x01\xFF garbage\n\n,,\x1A", 15)}) {
            const std::string path = dir.File("bad" + ext);
            // The temporary stream is closed at the end of this statement, before Read opens the
            // file.
            std::ofstream(path, std::ios::binary) << bytes;
            const TReadResult res = r->Read(path, {});
            EXPECT_FALSE(res.Ok()) << bytes;
            EXPECT_FALSE(res.Error.empty());
            // The name bad.xyz gives no hint, so the score rests on the bytes alone.
            EXPECT_LT(r->Sniff(bytes, "bad.xyz"), 50);
        }
        EXPECT_FALSE(r->Read(dir.File("missing" + ext), {}).Ok());

        const auto samples = Samples();
        // ASSERT leaves the whole test, so the readers after one without a sample are not checked
        // in that run.
        ASSERT_TRUE(samples.count(name)) << "no sample of this format in the table";
        const TSample& s = samples.at(name);
        for (const auto& [file, bytes] : s.Files)
            std::ofstream(dir.File(file), std::ios::binary) << bytes;
        const std::string sample = dir.File(s.Files.front().first);
        const TReadResult res = r->Read(sample, {});
        EXPECT_TRUE(res.Ok()) << res.Error;
        EXPECT_TRUE(res.Warnings.empty());
        EXPECT_GT(res.Record.SampleCount, 0);
        EXPECT_EQ(res.Record.Columns.size(), res.Record.Channels.size());
        // The real name goes in here, so a format without a mark can still be told by its
        // extension. Below, renamed.bin takes that help away, and only samples with a mark are
        // asked.
        EXPECT_EQ(SniffReader(Head(sample), sample), r);
        if (s.KnownByBytes) {
            EXPECT_GE(r->Sniff(Head(sample), "renamed.bin"), 40);
        }
    }
    EXPECT_EQ(ReaderOfExtension("x.PRV"), nullptr);
    EXPECT_EQ(ReaderOfExtension("noextension"), nullptr);
    EXPECT_EQ(ReaderOfFormat(99), nullptr);
}
