#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/FileIO.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnwritableFolders.h"

TEST(FileIO, MissingFileIsNotAnError) {
    TempDir dir;
    EXPECT_FALSE(ReadWholeFile(dir.File("none.bin")).has_value());
}

TEST(FileIO, AWholeReadTellsItsShareEveryFewMegabytesAndStopsWhenTold) {
    TempDir dir;
    const std::string path = dir.File("ten.bin");
    WriteFileAtomic(path, Bytes(10u << 20, 7));
    std::vector<double> told;
    const auto whole = ReadWholeFile(path, size_t(1) << 31, [&](double done) {
        told.push_back(done);
        return true;
    });
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), 10u << 20);
    EXPECT_EQ(told, (std::vector<double>{0.4, 0.8}));
    // Stopped: nothing, as for a file that is not there.
    EXPECT_FALSE(ReadWholeFile(path, size_t(1) << 31, [](double) { return false; }));
}

TEST(FileIO, AtomicWriteReplacesTheFile) {
    TempDir dir;
    const auto path = dir.File("a.bin");
    WriteFileAtomic(path, std::string("first"));
    WriteFileAtomic(path, std::string("second"));
    const auto data = ReadWholeFile(path);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), "second");
    EXPECT_FALSE(TemporaryLeftBeside(path));
}

TEST(FileIO, FailedWriteLeavesTheOldFile) {
    TempDir dir;
    const auto path = dir.File("keep.bin");
    WriteFileAtomic(path, std::string("old"));
    const auto content = [&] {
        const auto data = ReadWholeFile(path);
        return data ? std::string(data->begin(), data->end()) : std::string("<missing>");
    };

    {
        FileSizeLimit limit(0);  // a disk that takes no more bytes
        EXPECT_THROW(WriteFileAtomic(path, std::string("new")), WriteError);
    }
    EXPECT_EQ(content(), "old");
    EXPECT_FALSE(TemporaryLeftBeside(path));
}

TEST(AtomicFileWriter, TwoWritersOfOneFileAtOnceEachPutAWholeFileInItsPlace) {
    // Each writer's temporary file has a name of its own: neither takes the other's away.
    TempDir dir;
    const auto path = dir.File("shared.gcf");
    const std::string contents[2] = {std::string(5000, 'a'), std::string(7000, 'b')};
    int failures[2] = {0, 0};
    {
        std::vector<std::thread> writers;
        for (int w = 0; w < 2; ++w)
            writers.emplace_back([&, w] {
                for (int k = 0; k < 300; ++k) try {
                        WriteFileAtomic(path, contents[w]);
                    } catch (const WriteError&) {
                        ++failures[w];
                    }
            });
        for (std::thread& t : writers) t.join();
    }
    EXPECT_EQ(failures[0] + failures[1], 0);
    const auto data = ReadWholeFile(path);
    ASSERT_TRUE(data);
    const std::string last(data->begin(), data->end());
    EXPECT_TRUE(last == contents[0] || last == contents[1]) << last.size();
    EXPECT_FALSE(TemporaryLeftBeside(path));
}

TEST(AtomicFileWriter, ATemporaryFileRemovedByAnotherProgramIsToldAsSuch) {
    TempDir dir;
    const auto path = dir.File("mirvas.gcf");
    WriteFileAtomic(path, std::string("old"));
    AtomicFileWriter w(path);
    w.Write("new");
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().string() != path) std::filesystem::remove(entry.path());
    try {
        w.Commit();
        ADD_FAILURE() << "no error";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.Reason, WriteFailure::TemporaryRemoved);
        EXPECT_EQ(WriteFailureSentence(e), "Временный файл записи удалён другой программой.");
    }
    const auto data = ReadWholeFile(path);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), "old");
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
    EXPECT_FALSE(TemporaryLeftBeside(path));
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
    EXPECT_FALSE(TemporaryLeftBeside(path));

    {
        AtomicFileWriter w(path);
        w.Write("new");
        w.Commit();
    }
    EXPECT_EQ(content(), "new");
    EXPECT_FALSE(TemporaryLeftBeside(path));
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

// ---- the reasons of failed writes ----

namespace {

/// The reason of the WriteError that writing `path` throws (Other when nothing is thrown).
WriteFailure FailureWriting(const std::string& path, size_t bytes = 5) {
    try {
        WriteFileAtomic(path, std::string(bytes, 'n'));
    } catch (const WriteError& e) {
        return e.Reason;
    }
    return WriteFailure::Other;
}

std::string Content(const std::string& path) {
    const auto data = ReadWholeFile(path);
    return data ? std::string(data->begin(), data->end()) : std::string("<missing>");
}

}  // namespace

TEST(WriteFailure, SystemErrorsAreToldInTheProgramsWords) {
    const struct {
        int error;
        bool replacing;
        WriteFailure reason;
        const char* text;
    } cases[] = {
        {EACCES, false, WriteFailure::NoPermission, "Нет прав на запись в папку."},
        {EPERM, false, WriteFailure::NoPermission, "Нет прав на запись в папку."},
        {EPERM, true, WriteFailure::Locked, "Файл заблокирован."},
        {EBUSY, true, WriteFailure::Locked, "Файл заблокирован."},
        {EROFS, false, WriteFailure::ReadOnlyDisk, "Диск защищён от записи."},
        {ENOSPC, false, WriteFailure::DiskFull, "Недостаточно места на диске."},
        {EDQUOT, false, WriteFailure::DiskFull, "Недостаточно места на диске."},
        {EFBIG, false, WriteFailure::DiskFull, "Недостаточно места на диске."},
        {ENOENT, false, WriteFailure::NoFolder, "Папка не найдена."},
        {EISDIR, true, WriteFailure::FolderInTheWay, "На месте файла папка с тем же именем."},
        {EIO, false, WriteFailure::Other, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteFailureOf(c.error, c.replacing), c.reason) << c.error;
        EXPECT_EQ(WriteFailureText(c.reason), c.text) << c.error;
    }
    EXPECT_EQ(WithWriteFailure("Ошибка записи <a>!", WriteError("x", WriteFailure::DiskFull)),
              "Ошибка записи <a>!\nНедостаточно места на диске.");
    EXPECT_EQ(WithWriteFailure("Ошибка записи <a>!", WriteError("x")), "Ошибка записи <a>!");
    EXPECT_EQ(WithWriteFailure("Ошибка <a>!", std::runtime_error("x")), "Ошибка <a>!");
}

TEST(WriteFailure, EachFailedWriteSaysWhyAndKeepsTheOldFile) {
    TempDir dir;
    chmod(dir.Path().c_str(), 0755);  // the ordinary user below may look in
    const auto path = dir.File("keep.bin");
    WriteFileAtomic(path, std::string("old"));

    // A read-only file.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(FailureWriting(path), WriteFailure::ReadOnlyFile);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);

    // A folder the user may not write into (root is checked as an ordinary user).
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    {
        FilesAsOrdinaryUser user;
        EXPECT_EQ(FailureWriting(path), WriteFailure::NoPermission);
        EXPECT_EQ(ProbeWriteFailure(path), WriteFailure::NoPermission);
    }
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);

    // A disk that takes no more bytes: a file-size limit stands in for it.
    {
        FileSizeLimit limit(4096);
        EXPECT_EQ(FailureWriting(path, 100000), WriteFailure::DiskFull);
    }
    EXPECT_EQ(FailureWriting(dir.File("no/x.bin")), WriteFailure::NoFolder);
    EXPECT_EQ(Content(path), "old");
    EXPECT_FALSE(TemporaryLeftBeside(path));
    EXPECT_EQ(ProbeWriteFailure(path), WriteFailure::Other);  // writable again
}

TEST(WriteFailure, AFullOrReadOnlyDiskSaysSo) {
    SmallDisk disk(64 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a small disk";
    const auto path = disk.File("keep.bin");
    WriteFileAtomic(path, std::string("old"));
    disk.Fill();
    EXPECT_EQ(FailureWriting(path, 100000), WriteFailure::DiskFull);
    EXPECT_EQ(ProbeWriteFailure(path), WriteFailure::DiskFull);
    EXPECT_EQ(Content(path), "old");

    SmallDisk readOnly(64 * 1024, true);
    ASSERT_TRUE(readOnly.Mounted());
    EXPECT_EQ(FailureWriting(readOnly.File("x.bin")), WriteFailure::ReadOnlyDisk);
}

TEST(WriteFailure, ALockedFileSaysSo) {
    TempDir dir;
    const auto path = dir.File("locked.bin");
    WriteFileAtomic(path, std::string("old"));
    // The immutable attribute: not even root replaces the file.
    const int fd = open(path.c_str(), O_RDONLY);
    int flags = 0;
    const bool locked = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                        (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!locked) {
        close(fd);
        GTEST_SKIP() << "no right to lock a file";
    }
    EXPECT_EQ(FailureWriting(path), WriteFailure::Locked);
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    EXPECT_EQ(Content(path), "old");
}

namespace {

/// Flushes of a file as it grows, counted, each failing with `error` (0: done as the system
/// does), in place of the program's own while it stands.
class CountedFlushes {
public:
    explicit CountedFlushes(int error) : saved_(FlushWrittenData) {
        count_ = 0;
        error_ = error;
        FlushWrittenData = [](int fd) {
            const int result = error_ ? (errno = error_, -1) : ::fdatasync(fd);
            ++count_;
            return result;
        };
    }
    ~CountedFlushes() { FlushWrittenData = saved_; }

    int Count() const { return count_; }
    /// Waits until a flush has been made (bounded).
    bool WaitForOne() const {
        for (int i = 0; i < 10000 && count_ == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return count_ > 0;
    }

private:
    static inline std::atomic<int> count_{0};
    static inline int error_ = 0;
    int (*saved_)(int);
};

}  // namespace

TEST(AtomicFileWriter, ALongFileIsFlushedAsItGrowsAndAFailedFlushFailsTheWrite) {
    TempDir dir;
    const auto path = dir.File("long.prv");
    WriteFileAtomic(path, std::string("old"));
    const std::string piece(256 * 1024, 'x');
    constexpr int kShort = 40, kLong = 80;  // pieces of a file of 10 MB and of 20 MB

    // A short file (handed to the disk as it grows): flushed once, by Commit.
    {
        CountedFlushes flushes(0);
        AtomicFileWriter w(path);
        for (int i = 0; i < kShort; ++i) w.Write(piece);
        w.Commit();
        EXPECT_EQ(flushes.Count(), 0);
    }
    // A long one: flushed while it is written, whole.
    {
        CountedFlushes flushes(0);
        AtomicFileWriter w(path);
        for (int i = 0; i < kLong; ++i) w.Write(piece);
        EXPECT_TRUE(flushes.WaitForOne());
        w.Commit();
    }
    const std::string written = Content(path);
    EXPECT_EQ(written.size(), kLong * piece.size());
    EXPECT_EQ(written.find_first_not_of('x'), std::string::npos);

    // A flush that fails while the file grows (a disk found full as it takes the bytes): the
    // system tells the error to that flush alone, yet the write fails and says why, and the old
    // file stays.
    WriteFileAtomic(path, std::string("old"));
    for (const int error : {ENOSPC, EIO}) {
        CountedFlushes flushes(error);
        AtomicFileWriter w(path);
        for (int i = 0; i < kLong; ++i) w.Write(piece);
        ASSERT_TRUE(flushes.WaitForOne());
        try {
            w.Commit();
            ADD_FAILURE() << "no error";
        } catch (const WriteError& e) {
            EXPECT_EQ(e.Reason, error == ENOSPC ? WriteFailure::DiskFull : WriteFailure::Other);
        }
        EXPECT_EQ(Content(path), "old");
        EXPECT_FALSE(TemporaryLeftBeside(path));
    }
}

TEST(AtomicFileWriter, FlushedBesideTheWritingFromSixteenMegabytesOn) {
    // Written a megabyte at a time, as the disk is handed the bytes: a file one byte short of
    // 16 MB is flushed by Commit alone (no thread is started for it), the byte that makes it
    // 16 MB starts the flushes beside the writing.
    TempDir dir;
    const auto path = dir.File("edge.prv");
    const std::string mb(size_t{1} << 20, 'x');
    const auto shortOfSixteen = [&](AtomicFileWriter& w) {
        for (int i = 0; i < 15; ++i) w.Write(mb);
        w.Write(mb.data(), mb.size() - 1);
    };
    {
        CountedFlushes flushes(0);
        AtomicFileWriter w(path);
        shortOfSixteen(w);
        w.Commit();
        EXPECT_EQ(flushes.Count(), 0);
    }
    EXPECT_EQ(Content(path).size(), 16 * mb.size() - 1);
    {
        CountedFlushes flushes(0);
        AtomicFileWriter w(path);
        shortOfSixteen(w);
        EXPECT_EQ(flushes.Count(), 0);
        w.Write("x", 1);
        EXPECT_TRUE(flushes.WaitForOne());
        w.Commit();
    }
    EXPECT_EQ(Content(path).size(), 16 * mb.size());
}
