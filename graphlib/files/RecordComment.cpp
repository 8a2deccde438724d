/*
 * Converts a record's comment between the lines held in memory, the bytes of its file and the
 * single string of an editor. Loading reads the whole file and splits its bytes into lines; saving
 * joins the lines into bytes and hands them to an atomic write. Both report a read or write
 * failure in an error box and return false, and the functions share no state.
 */
#include "graphlib/files/RecordComment.h"

#include "graphlib/core/DataFileHeader.h"
#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

std::string RecordCommentFile(const std::string& recordPath) {
    return ChangeFileExt(recordPath, ".cmt");
}

std::vector<std::string> CommentLinesFromBytes(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(FromCp1251(bytes.substr(start, i - start)));
        // CR LF counts as one break: in "a\r\nb" the CR at index 1 moves i to 3. CR CR and LF CR
        // are two breaks with an empty line between them.
        i += c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
        start = i;
    }
    if (start < bytes.size()) lines.push_back(FromCp1251(bytes.substr(start)));
    return lines;
}

std::string CommentBytesFromLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += ToCp1251(line);
        out += "\r\n";
    }
    return out;
}

// Unlike in the byte splitter, a final '\n' gives one more, empty line: "a\n" becomes "a" and "",
// which JoinMemoLines turns back into "a\n".
std::vector<std::string> SplitMemoText(std::string_view text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    for (;;) {
        const size_t nl = text.find('\n');
        lines.emplace_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

std::string JoinMemoLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    return text;
}

bool LoadCommentFile(const std::string& path, std::vector<std::string>& lines) {
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(path, kMaxCommentFileSize);
    } catch (const FileOpenError&) {
        ShowError(FileErrorText(kCommentReadError, path));
        return false;
    }
    if (!data) return false;
    lines = CommentLinesFromBytes(
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    return true;
}

bool SaveCommentFile(const std::string& path, const std::vector<std::string>& lines) {
    if (path.empty() || lines.empty()) return false;
    try {
        // The conversion runs inside the try too, so a standard exception from it also ends in the
        // error box.
        WriteFileAtomic(path, CommentBytesFromLines(lines));
    } catch (const WriteError& e) {
        ShowError(FileWriteErrorText(kCommentWriteError, path, e));
        return false;
    } catch (const std::exception&) {
        ShowError(FileErrorText(kCommentWriteError, path));
        return false;
    }
    return true;
}
