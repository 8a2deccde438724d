// Every reader of the list names itself, finds its files by extension and first bytes,
// refuses empty and garbage files with a message, and reads its own sample.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "oscillograph/readers/RecordReaders.h"
#include "tests/support/TempDir.h"

namespace {

/// A sample record of each format, by reader name.
const std::map<std::string, std::string> kSamples = {
    {"COMTRADE", TEST_DATA_DIR "/comtrade/ascii_1999.cfg"},
};

std::string Head(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string s(512, '\0');
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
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
        EXPECT_TRUE(formats.insert(r->RecordFormat()).second);
        EXPECT_EQ(ReaderOfFormat(r->RecordFormat()), r);
        ASSERT_FALSE(r->Extensions().empty());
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
            std::ofstream(path, std::ios::binary) << bytes;
            const TReadResult res = r->Read(path, {});
            EXPECT_FALSE(res.Ok()) << bytes;
            EXPECT_FALSE(res.Error.empty());
            EXPECT_LT(r->Sniff(bytes, "bad.xyz"), 50);
        }
        EXPECT_FALSE(r->Read(dir.File("missing" + ext), {}).Ok());

        ASSERT_TRUE(kSamples.count(name)) << "no sample of this format in the table";
        const std::string& sample = kSamples.at(name);
        const TReadResult res = r->Read(sample, {});
        EXPECT_TRUE(res.Ok()) << res.Error;
        EXPECT_GT(res.Record.SampleCount, 0);
        EXPECT_EQ(SniffReader(Head(sample), sample), r);
        EXPECT_GE(r->Sniff(Head(sample), "renamed.bin"), 40);  // known by its bytes alone
    }
    EXPECT_EQ(ReaderOfExtension("x.PRV"), nullptr);
    EXPECT_EQ(ReaderOfExtension("noextension"), nullptr);
    EXPECT_EQ(ReaderOfFormat(99), nullptr);
}
