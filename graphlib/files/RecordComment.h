#pragma once
// The comment file of a record: plain text in code page 1251 beside the record, named like it
// with the extension ".cmt" (x.cfg -> x.cmt), every line ended by CR LF.
//
// Lines are UTF-8 inside. A comment is written only when it has at least one line, so an
// emptied comment never deletes or empties a stored one.

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kCommentReadError = "Ошибка чтения файла комментария";
inline constexpr const char* kCommentWriteError = "Ошибка записи файла комментария";
/// Comment files above this size [bytes] are refused as unreadable.
inline constexpr size_t kMaxCommentFileSize = size_t(16) << 20;

/// The comment file of a record: its path with the extension replaced by ".cmt".
std::string RecordCommentFile(const std::string& recordPath);

/// The lines of a comment file's bytes: code page 1251, lines ended by CR LF, LF or CR; a
/// line break at the very end adds no empty line.
std::vector<std::string> CommentLinesFromBytes(std::string_view bytes);
/// The bytes of a comment file: every line in code page 1251 followed by CR LF.
std::string CommentBytesFromLines(const std::vector<std::string>& lines);

/// The lines of an editor's text ('\n' between lines): none for an empty text.
std::vector<std::string> SplitMemoText(std::string_view text);
/// The editor's text of lines, joined with '\n'.
std::string JoinMemoLines(const std::vector<std::string>& lines);

/// Reads a comment file into lines. A missing file gives false silently; a file that cannot
/// be read (or is larger than kMaxCommentFileSize) shows "Ошибка чтения файла комментария
/// <name>!" and gives false. lines is replaced only on success.
bool LoadCommentFile(const std::string& path, std::vector<std::string>& lines);

/// Writes the lines into a comment file, replacing it, when the path is not empty and there is
/// at least one line; true when written. A failed write shows "Ошибка записи файла
/// комментария <name>!" and leaves the old file intact.
bool SaveCommentFile(const std::string& path, const std::vector<std::string>& lines);
