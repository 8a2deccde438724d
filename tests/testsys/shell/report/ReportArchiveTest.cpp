// The protocol archive: a prepared protocol written and read back unchanged, and the files
// that cannot be read.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/shell/report/CalibrationReport.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ReportArchive.h"
#include "testsys/shell/report/ReportConfig.h"

namespace {

// Builds a protocol from a configuration page with a comment, a calibration page and a page with a
// recorded picture, so that a round trip covers text, tables and drawing operations.
TPreparedReport SampleProtocol() {
    TReportPages pages;
    const std::vector<std::string> comment = FitCommentLines({"Проверка № 1"});
    AddConfigReport(TConfigGeneral{}, &comment, "(Независимый источник)", pages, true);
    AddCalibrationReport(nullptr, pages);
    auto picture = std::make_unique<TFormReport>();
    auto meta = std::make_shared<TReportMetafile>();
    {
        // The canvas records into meta and ends with this block, before the page takes the
        // picture. It mixes lines, turned non-ASCII text, shapes, a pixel and a clip that is set
        // and removed, so that different kinds of operation pass through the archive.
        TMetafileCanvas c(*meta, 665, 824);
        c.pen.color = clRed;
        c.Polyline({{0, 0}, {10, 20}, {665, 824}});
        c.font.orientation = 900;
        c.TextOut(5, 5, "ua, В");
        c.SetClip(TRect{0, 0, 100, 100});
        c.Ellipse({1, 2, 3, 4});
        c.Arc({1, 2, 30, 40}, {1, 1}, {2, 2});
        c.SetPixel(3, 3, clBlue);
        c.SetClip(std::nullopt);
    }
    picture->rbandDetail->AddImage("img", 5, 5, 170, 210).Picture = meta;
    pages.push_back(std::move(picture));
    return PrepareProtocol(pages);
}

}  // namespace

TEST(ProtocolArchive, WritesAndReadsEverySheetUnchanged) {
    TempDir dir;
    ScriptedMessages messages;
    const TPreparedReport original = SampleProtocol();
    ASSERT_EQ(original.Pages.size(), 4u);  // the binary-input band of the picture page moves on
    ASSERT_TRUE(SaveProtocolArchive(dir.File("p.QRP"), original));
    const Bytes bytes = *ReadWholeFile(dir.File("p.QRP"));
    // The header is taken from the raw bytes, so tag and version are checked without help from the
    // loader.
    TDataFileHeader header;
    std::copy_n(bytes.begin(), kDataFileHeaderSize, header.Bytes.begin());
    EXPECT_EQ(header.Tag(), "QRP");
    EXPECT_EQ(header.VersionText(), "V1.0");

    TPreparedReport back;
    EXPECT_EQ(LoadProtocolArchive(dir.File("p.QRP"), back), OwnFileRead::Read);
    // Compares the whole report, not just the number of sheets.
    EXPECT_TRUE(back == original);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(ProtocolArchive, MissingForeignDamagedAndUnwritableFiles) {
    TempDir dir;
    ScriptedMessages messages;
    TPreparedReport report = SampleProtocol();
    // Kept to show that a failed load leaves the caller's report untouched.
    const TPreparedReport before = report;

    // A missing file has its own result and gives no message, unlike a damaged one.
    EXPECT_EQ(LoadProtocolArchive(dir.File("none.QRP"), report), OwnFileRead::Missing);
    EXPECT_EQ(messages.Count(), 0u);

    ASSERT_TRUE(SaveProtocolArchive(dir.File("p.QRP"), report));
    Bytes good = *ReadWholeFile(dir.File("p.QRP"));
    struct Case {
        const char* what;
        Bytes data;
    };
    Bytes foreign = good;
    // Breaks the first letter of the "QRP" tag.
    foreign[0] = 'X';
    Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    // One byte too many must be refused as well: the content has to end where the file does.
    Bytes tail = good;
    tail.push_back(0);
    Bytes hugeCount = good;
    // Sets one byte of the count to 0x7F, so the file claims far more sheets than its data can
    // hold.
    hugeCount[kDataFileHeaderSize + 16 + 3] = 0x7F;  // sheet count
    for (const Case& c : {Case{"foreign", foreign}, Case{"cut", cut}, Case{"tail", tail},
                          Case{"count", hugeCount}, Case{"short", Bytes(10, 0)}}) {
        TPreparedReport r = before;
        // The data is passed directly and the path serves the message, so the good "p.QRP" on disk
        // is not touched.
        EXPECT_EQ(LoadProtocolArchiveData(c.data, dir.File("p.QRP"), r), OwnFileRead::Failed)
            << c.what;
        EXPECT_TRUE(r == before) << c.what;
    }
    // One message for each of the five damaged inputs; the missing file added none.
    EXPECT_EQ(messages.Count(), 5u);
    EXPECT_EQ(messages.All().back().text,
              "Ошибка чтения файла протокола <p.QRP>!\nФайл короче, чем его содержимое.");

    // A failed write leaves the older archive as it was.
    std::filesystem::create_directory(dir.File("folder.QRP"));
    // The trailing slash names a folder, so no file can be written there.
    EXPECT_FALSE(SaveProtocolArchive(dir.File("folder.QRP") + "/", report));
    EXPECT_EQ(*ReadWholeFile(dir.File("p.QRP")), good);
    EXPECT_EQ(messages.Count(), 6u);
}

TEST(ProtocolArchive, TheFuzzSeedIsAReadableArchive) {
    // The fuzz target starts from it: it must reach the sheets, not stop at the header.
    const std::string seed =
        std::string(TEST_SOURCE_DIR) + "/tests/fuzz/corpus/protocol_archive/two_sheets.QRP";
    ScriptedMessages messages;
    TPreparedReport report;
    ASSERT_EQ(LoadProtocolArchive(seed, report), OwnFileRead::Read);
    ASSERT_EQ(report.Pages.size(), 2u);
    EXPECT_EQ(report.Pages[0].Texts()[1], "DUZU - протокол проверки");
    // Stops the test here if the picture is absent, since the next line dereferences it.
    ASSERT_TRUE(report.Pages[0].Ops[4].Picture);
    EXPECT_EQ(report.Pages[0].Ops[4].Picture->Ops.size(), 6u);
}
