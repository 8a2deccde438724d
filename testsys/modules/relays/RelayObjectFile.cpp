/*
 * Loads, checks and saves a relay object's file, telling the module's own format from a RIO export
 * by the upper-cased extension alone. Reading hands back undecoded bytes and reports failure by an
 * empty result together with a cleared name, whereas the check answers with message text. Saving
 * moves an imported RIO name over to the own extension, so the next save goes straight to the own
 * file without a question.
 */
#include "testsys/modules/relays/RelayObjectFile.h"

#include "platform/MessageService.h"
#include "testsys/shell/config/RioImport.h"

// Folds only the ASCII letters a to z, whatever the locale, so ".rio" and ".Rio" both give ".RIO";
// other bytes stay as they are.
std::string UpperFileExt(const std::string& path) {
    std::string ext = ExtractFileExt(path);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

std::optional<Bytes> ReadRelayObjectFile(std::string& fileName, const std::string& ownExt,
                                         size_t maxSize, const std::string& readErrorText,
                                         const std::function<void()>& setDefaults) {
    const std::string ext = UpperFileExt(fileName);
    if (fileName.empty() || !FileExists(fileName) || (ext != ownExt && ext != ".RIO")) {
        fileName.clear();
        return std::nullopt;
    }
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(fileName, maxSize);
    } catch (const FileOpenError&) {
        // The message is built before the name is cleared, because it names the file.
        ShowError(FileErrorText(readErrorText, fileName));
        setDefaults();
        fileName.clear();
        return std::nullopt;
    }
    if (!data) fileName.clear();  // gone between the two looks
    return data;
}

std::string RelayObjectFileRefusal(const std::string& path, const std::string& ownExt,
                                   const TObjectFileKind& kind,
                                   const std::function<void(ByteReader&, TFileVersion)>& body,
                                   std::initializer_list<std::string_view> rioBlocks,
                                   const std::function<void(std::string_view text)>& import) {
    const std::string ext = UpperFileExt(path);
    if (ext == ownExt) return ObjectFileRefusal(path, kind, body);
    if (ext != ".RIO") return ForeignObjectFileText(path, kind.ReadError);
    if (std::string refusal = RioFileRefusal(path, kind.ReadError, rioBlocks); !refusal.empty())
        return refusal;
    // No value means the import succeeded; a value, even an empty one, is a failure, and an empty
    // one just leaves out the message's second line.
    const std::optional<std::string> failure = RioImportFailure(path, import);
    if (!failure) return {};
    return FileErrorText(kind.ReadError, path) + (failure->empty() ? "" : "\n" + *failure);
}

bool SaveRelayObjectFile(std::string& fileName, const std::string& ext,
                         const std::string& overwriteText, const TDataFileHeader& header,
                         const std::function<void(ByteWriter&)>& body,
                         const std::string& writeErrorText) {
    const std::string target = ChangeFileExt(fileName, ext);
    // Saving an import "a.rio" with ".ovc" asks only if "a.ovc" exists. A "no" leaves the RIO name
    // in place, so the next save asks again.
    if (UpperFileExt(fileName) == ".RIO" && FileExists(target) &&
        AskQuestion(overwriteText, mbYesNo) != mrYes)
        return false;
    fileName = target;
    return WriteOwnFile(fileName, header, body, writeErrorText);
}
