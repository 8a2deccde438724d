// The comment file of a record: code page 1251 lines ended by CR LF, never emptied by an empty
// memo, a failed write leaving the old file.

#include "graphlib/files/RecordComment.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"

namespace {

// An unreadable file gives "<missing>" rather than an empty string, so a failed comparison shows
// that nothing was read.
std::string ReadText(const std::string& path) {
    const auto data = ReadWholeFile(path);
    return data ? std::string(data->begin(), data->end()) : std::string("<missing>");
}

}  // namespace

TEST(RecordCommentFile, ReplacesTheLastExtension) {
    EXPECT_EQ(RecordCommentFile("/rec/x.cfg"), "/rec/x.cmt");
    // Just the final ".FA2" goes; ".tar" and the dot in the folder name stay.
    EXPECT_EQ(RecordCommentFile("/rec.v2/x.tar.FA2"), "/rec.v2/x.tar.cmt");
    EXPECT_EQ(RecordCommentFile("/rec/x"), "/rec/x.cmt");
}

TEST(CommentLines, LineBreaksOfEveryKindAndCodePage1251) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // CR LF counts as one break, but a lone CR or LF is a break too: in "\r\r\n" the first CR ends
    // one empty line and the CR LF ends the second.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},  // the final break adds no line
        {"a\r\n\r\n", {"a", ""}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"\r\n", {""}},
        {"\r\r\n", {"", ""}},
        {"\xCA\xE7 \xB8", {"Кз ё"}},  // code page 1251
    };
    for (const Case& c : cases) EXPECT_EQ(CommentLinesFromBytes(c.bytes), c.lines) << c.bytes;

    // The empty middle line and the leading blanks must survive both ways.
    const std::vector<std::string> lines = {"Кз на линии", "", "  отступ"};
    const std::string bytes = CommentBytesFromLines(lines);
    EXPECT_EQ(bytes,
              "\xCA\xE7 \xED\xE0 \xEB\xE8\xED\xE8\xE8\r\n\r\n  \xEE\xF2\xF1\xF2\xF3\xEF\r\n");
    EXPECT_EQ(CommentLinesFromBytes(bytes), lines);
}

TEST(CommentLines, MemoTextRoundTripsThroughTheFile) {
    // In memo text a newline separates lines, while in the file each line is ended by a break. So
    // "a\n" splits into "a" and "", is stored as "a\r\n\r\n" and joins back to "a\n".
    for (const std::string text : {"", "a", "a\n", "a\n\nb", "\n"}) {
        const auto lines = SplitMemoText(text);
        EXPECT_EQ(JoinMemoLines(CommentLinesFromBytes(CommentBytesFromLines(lines))), text) << text;
    }
    // An empty memo gives no lines, not one empty line; SaveCommentFile takes an empty list as
    // nothing to write.
    EXPECT_TRUE(SplitMemoText("").empty());
    EXPECT_EQ(SplitMemoText("\n").size(), 2u);
}

TEST(SaveCommentFile, WritesOnlyWithALineAndKeepsTheOldFileOnFailure) {
    ScriptedMessages messages;
    TempDir dir;
    const std::string path = dir.File("x.cmt");
    EXPECT_FALSE(SaveCommentFile(path, {}));  // nothing to write: no file made
    EXPECT_FALSE(FileExists(path));
    ASSERT_TRUE(SaveCommentFile(path, {"старый"}));
    EXPECT_FALSE(SaveCommentFile(path, {}));  // an emptied memo keeps the stored comment
    EXPECT_EQ(ReadText(path), "\xF1\xF2\xE0\xF0\xFB\xE9\r\n");
    // An empty path is refused without a message, even with a line to write.
    EXPECT_FALSE(SaveCommentFile("", {"a"}));
    EXPECT_EQ(messages.Count(), 0u);

    // A folder where the file should go: the write fails, the message names the file.
    std::filesystem::create_directory(dir.File("d.cmt"));
    EXPECT_FALSE(SaveCommentFile(dir.File("d.cmt"), {"a"}));
    // The parent folder is not created for the file; its absence is reported as an error.
    EXPECT_FALSE(SaveCommentFile(dir.File("missing/x.cmt"), {"a"}));
    // The messages carry the file name without its folder, so the expected texts do not depend on
    // the temporary path.
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{
                  "Ошибка записи файла комментария <d.cmt>!\nНа месте файла папка с тем же именем.",
                  "Ошибка записи файла комментария <x.cmt>!\nПапка не найдена."}));
}

TEST(LoadCommentFile, MissingIsQuietAndUnreadableIsReported) {
    ScriptedMessages messages;
    TempDir dir;
    // A line set beforehand shows that neither failed load touches the caller's list.
    std::vector<std::string> lines = {"kept"};
    EXPECT_FALSE(LoadCommentFile(dir.File("none.cmt"), lines));
    EXPECT_EQ(messages.Count(), 0u);
    std::filesystem::create_directory(dir.File("d.cmt"));
    EXPECT_FALSE(LoadCommentFile(dir.File("d.cmt"), lines));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения файла комментария <d.cmt>!"});
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});

    WriteFileAtomic(dir.File("x.cmt"), std::string("one\r\ntwo"));
    // A successful load replaces the earlier content instead of adding to it, and the last line
    // counts without a final break.
    ASSERT_TRUE(LoadCommentFile(dir.File("x.cmt"), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}
