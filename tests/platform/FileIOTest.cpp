#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileIO.h"
#include "tests/support/TempDir.h"

TEST(FileIO, MissingFileIsNotAnError) {
    TempDir dir;
    EXPECT_FALSE(ReadWholeFile(dir.File("none.bin")).has_value());
}

TEST(FileIO, AtomicWriteReplacesTheFile) {
    TempDir dir;
    const auto path = dir.File("a.bin");
    WriteFileAtomic(path, std::string("first"));
    WriteFileAtomic(path, std::string("second"));
    const auto data = ReadWholeFile(path);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), "second");
    EXPECT_FALSE(FileExists(path + ".tmp~"));
}

TEST(FileIO, FailedWriteLeavesTheOldFile) {
    TempDir dir;
    const auto path = dir.File("keep.bin");
    WriteFileAtomic(path, std::string("old"));
    const auto content = [&] {
        const auto data = ReadWholeFile(path);
        return data ? std::string(data->begin(), data->end()) : std::string("<missing>");
    };

    // A folder where the temporary file goes: it cannot be created (for root as well).
    ASSERT_EQ(mkdir((path + ".tmp~").c_str(), 0700), 0);
    EXPECT_THROW(WriteFileAtomic(path, std::string("new")), WriteError);
    EXPECT_EQ(content(), "old");
    rmdir((path + ".tmp~").c_str());

    if (geteuid() != 0) {  // root ignores folder permissions
        chmod(dir.Path().c_str(), 0500);
        EXPECT_THROW(WriteFileAtomic(path, std::string("new")), WriteError);
        chmod(dir.Path().c_str(), 0700);
        EXPECT_EQ(content(), "old");
    }
}

TEST(FileIO, ReplacementKeepsTheModeAndAReadOnlyFileIsRefused) {
    TempDir dir;
    const auto path = dir.File("mode.bin");
    const auto modeOf = [&] {
        struct stat st {};
        stat(path.c_str(), &st);
        return st.st_mode & 07777;
    };
    WriteFileAtomic(path, std::string("first"));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    WriteFileAtomic(path, std::string("second"));
    EXPECT_EQ(modeOf(), 0640u);

    // Read-only, for root too: the file and its mode stay as they were.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_THROW(WriteFileAtomic(path, std::string("third")), WriteError);
    EXPECT_EQ(modeOf(), 0444u);
    const auto data = ReadWholeFile(path);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), "second");
    EXPECT_FALSE(FileExists(path + ".tmp~"));
}

TEST(AtomicFileWriter, TheFileTakesTheTargetsPlaceOnlyWhenCommitted) {
    TempDir dir;
    const auto path = dir.File("s.bin");
    WriteFileAtomic(path, std::string("old"));
    const auto content = [&] {
        const auto data = ReadWholeFile(path);
        return data ? std::string(data->begin(), data->end()) : std::string("<missing>");
    };
    {
        AtomicFileWriter w(path);
        w.Write("new ");
        w.Write(std::string(100000, 'x'));
        EXPECT_EQ(w.Size(), 100004u);
        EXPECT_EQ(content(), "old");  // nothing replaced while it is written
    }                                 // gone without Commit: an error on the way
    EXPECT_EQ(content(), "old");
    EXPECT_FALSE(FileExists(path + ".tmp~"));

    {
        AtomicFileWriter w(path);
        w.Write("new");
        w.Commit();
    }
    EXPECT_EQ(content(), "new");
    EXPECT_FALSE(FileExists(path + ".tmp~"));
}

TEST(FileIO, WriteIntoMissingFolderFails) {
    TempDir dir;
    EXPECT_THROW(WriteFileAtomic(dir.File("no/such/x.bin"), std::string("x")), WriteError);
}

TEST(FileIO, ReadingAFolderIsAnOpenError) {
    TempDir dir;
    EXPECT_THROW(ReadWholeFile(dir.Path()), FileOpenError);
}

TEST(FileIO, PathParts) {
    EXPECT_EQ(ExtractFileName("C:\\a\\b.lcg"), "b.lcg");
    EXPECT_EQ(ExtractFileName("/x/y/z.cfc"), "z.cfc");
    EXPECT_EQ(ExtractFilePath("/x/y/z.cfc"), "/x/y/");
    EXPECT_EQ(ExtractFileExt("/x.d/file"), "");
    EXPECT_EQ(ExtractFileExt("/x/file.Cfg"), ".Cfg");
    EXPECT_EQ(ChangeFileExt("/x/rec.cfg", ".cfc"), "/x/rec.cfc");
    EXPECT_EQ(ChangeFileExt("/x.d/rec", ".cfc"), "/x.d/rec.cfc");
}
