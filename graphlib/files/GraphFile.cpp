#include "graphlib/files/GraphFile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/hodograph/WindowGodograph.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ReadErrorReason.h"

namespace {

/// The smallest window block: two empty titles, no legend line, no curve.
constexpr size_t kMinWindowBlock = 4 + 4 + 4 + 4;

/// One display as read from a file, before it is put into the display object.
struct TStoredDisplay {
    std::string Name;
    int32_t Kind = 0;
    int32_t SubKind = 0;
    TConfigGraph Config;
    double XStart = 0, XEnd = 0;
    MasWindowGraph Windows;
};

/// The size of a file of the display, give or take its texts [bytes].
size_t EstimatedSize(const TPoleGraph& d) {
    size_t n = kDataFileHeaderSize + kConfigGraphSize + 64;
    for (const auto& window : d.Windows) {
        n += 64 + 32 * window->Legend.Lines.size();
        for (const auto& curve : window->Curves)
            n += 64 + curve->Name.size() + 24 * static_cast<size_t>(curve->SampleCount());
    }
    return n;
}

void WriteDisplay(ByteWriter& w, const TPoleGraph& d) {
    WriteFileString(w, d.Name);
    w.I32(d.Kind);
    w.I32(d.SubKind);
    WriteConfigGraph(w, d.Config);
    w.F64(d.XStart);
    w.F64(d.XEnd);
    w.I32(static_cast<int32_t>(d.Windows.size()));
    for (const auto& window : d.Windows) window->Write(w);
}

/// Reads one display. The windows are created for `display` (their curves take the class of
/// the stored SubKind, which `display` carries while they are read).
TStoredDisplay ReadDisplay(ByteReader& r, TPoleGraph& display) {
    TStoredDisplay s;
    s.Name = ReadFileString(r);
    s.Kind = r.I32();
    s.SubKind = r.I32();
    s.Config = ReadConfigGraph(r);
    s.XStart = r.F64();
    s.XEnd = r.F64();
    // A range that is no number shows the whole record.
    if (!std::isfinite(s.XStart) || !std::isfinite(s.XEnd)) s.XStart = s.XEnd = 0;
    const int32_t n = r.Count(kMinWindowBlock);
    // The windows take their look from the settings they are created under.
    display.Kind = s.Kind;
    display.SubKind = s.SubKind;
    display.Config = s.Config;
    if (!NewGraphFileWindow(display, s.Kind, s.SubKind, 0))
        throw ReadError("no window class for this display type");
    for (int32_t i = 0; i < n; ++i) {
        std::unique_ptr<TWindowGraph> window = NewGraphFileWindow(display, s.Kind, s.SubKind, i);
        window->Read(r);
        s.Windows.push_back(std::move(window));
    }
    return s;
}

void Commit(TPoleGraph& display, TStoredDisplay& s) {
    display.ClearWindows();
    display.Name = std::move(s.Name);
    display.Kind = s.Kind;
    display.SubKind = s.SubKind;
    display.Config = s.Config;
    display.XStart = display.PrevXStart = s.XStart;
    display.XEnd = display.PrevXEnd = s.XEnd;
    display.Windows = std::move(s.Windows);
    display.WindowCount = static_cast<int32_t>(display.Windows.size());
}

/// The read error box: what is wrong with the file and, when whole displays came before the
/// damage, which of them is shown.
std::string ReadErrorText(const std::string& reason, int complete, const std::string& shown) {
    std::string text = kPrvReadErrorText;
    if (!reason.empty()) text += "\n" + reason;
    if (complete > 0)
        text += (shown.empty() ? std::string("\nПоказан последний целиком прочитанный график")
                               : "\nПоказан последний целиком прочитанный график «" + shown + "»") +
                " (прочитано графиков: " + std::to_string(complete) + ").";
    return text;
}

}  // namespace

const TDataFileHeader& PrvHeader() {
    static const TDataFileHeader header =
        TDataFileHeader::Make("PRV", "V1.2", "File of graphics DUZU", "Graph library");
    return header;
}

std::unique_ptr<TWindowGraph> NewGraphFileWindow(TPoleGraph& Display, int32_t Kind, int32_t SubKind,
                                                 int Index) {
    if (Kind == 1 && (SubKind == 1 || SubKind == 2))
        return std::make_unique<TWindowGraph>(&Display, Index);
    // Hodographs: 101 TWindowGodograph, 102 TWindowGodographZ (chosen by the display's SubKind).
    if (Kind == 2 && (SubKind == 101 || SubKind == 102) && Display.SubKind == SubKind)
        return NewHodographWindow(&Display, Index);
    return nullptr;
}

Bytes GraphFileBytes(const TPoleGraph& Display) {
    ByteWriter w;
    w.Reserve(EstimatedSize(Display));
    w.Raw(PrvHeader().Bytes.data(), PrvHeader().Bytes.size());
    WriteDisplay(w, Display);
    return w.Take();
}

bool WriteGraphFile(const TPoleGraph& Display, const std::string& FileName,
                    const std::function<bool(double done)>& Progress) {
    // The bytes stream through a small buffer into the file beside the target. The share
    // written is told against the bytes of the samples, which are nearly all of the file.
    double expected = 1;
    for (const auto& window : Display.Windows)
        for (const auto& curve : window->Curves)
            expected += 16.0 * static_cast<double>(curve->SampleCount());
    struct Cancelled {};
    try {
        AtomicFileWriter file(FileName);
        ByteWriter w([&](const uint8_t* data, size_t n) {
            file.Write(data, n);
            if (Progress && !Progress(std::min(1.0, static_cast<double>(file.Size()) / expected)))
                throw Cancelled{};  // the writer removes what it wrote
        });
        w.Raw(PrvHeader().Bytes.data(), PrvHeader().Bytes.size());
        WriteDisplay(w, Display);
        w.Flush();
        if (Progress && !Progress(1)) throw Cancelled{};
        file.Commit();
    } catch (const Cancelled&) {
        return false;
    }
    return true;
}

bool SaveToFile(const TPoleGraph& Display, const std::string& FileName,
                const std::function<bool(double done)>& Progress) {
    if (FileName.empty()) {
        ShowError(kNoFileNameText);
        return false;
    }
    const std::string folder = ExtractFilePath(FileName);
    if (!folder.empty() && !DirectoryExists(folder)) {
        ShowError(std::string(kNoFolderText) + " <" + folder + ">!");
        return false;
    }
    if (FileExists(FileName) && AskQuestion(kOverwriteQuestionText, mbYesNo) != mrYes) return false;
    if (Progress && !Progress(0)) return false;
    try {
        return WriteGraphFile(Display, FileName, Progress);
    } catch (const WriteError& e) {
        ShowError(FileWriteErrorText(kPrvWriteErrorText, FileName, e));
        return false;
    }
    return true;
}

bool LoadFromData(TPoleGraph& Display, const Bytes& Data) {
    Display.SourceFormat = 100;
    const int32_t oldKind = Display.Kind, oldSubKind = Display.SubKind;
    const TConfigGraph oldConfig = Display.Config;
    TStoredDisplay last;
    int complete = 0;  // displays read whole
    std::string reason = kFileShorterText;
    OwnFileRead result = OwnFileRead::Mismatch;
    try {
        result = ReadOwnData(
            Data, {}, [](const TDataFileHeader& h) { return HeaderMatchesExact(h, PrvHeader()); },
            [&](ByteReader& r, const TDataFileHeader&) {
                try {
                    while (!r.AtEnd()) {
                        last = ReadDisplay(r, Display);
                        ++complete;
                    }
                } catch (const ReadError& e) {
                    reason = ReadErrorReason(e);
                    throw;
                }
            },
            {});
    } catch (const TReadCancelled&) {
        complete = 0;  // as if the file were foreign
    }
    // A matching header with no display after it is a damaged file too.
    if (result == OwnFileRead::Failed || (result == OwnFileRead::Read && complete == 0))
        ShowError(ReadErrorText(reason, complete, last.Name));
    if (complete > 0) {
        Commit(Display, last);
    } else {
        Display.Kind = oldKind;
        Display.SubKind = oldSubKind;
        Display.Config = oldConfig;
    }
    Display.ApplyWindowSettings();
    return complete > 0;
}

bool LoadFromFile(TPoleGraph& Display, const std::string& FileName) {
    // The file's bytes are read first, then its displays: each is told as half of the work.
    struct Told {
        TPoleGraph& display;
        std::function<bool(double)> progress = std::exchange(display.Progress, nullptr);
        ~Told() { display.Progress = std::move(progress); }
    } told{Display};
    std::function<bool(double)> reading;
    if (told.progress) reading = [&told](double done) { return told.progress(done / 2); };
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(FileName, size_t(1) << 31, reading);
    } catch (const FileOpenError&) {
        Display.SourceFormat = 100;
        ShowError(kPrvReadErrorText);
        return false;
    }
    if (!data) return false;  // none, or the read was stopped
    if (told.progress)
        Display.Progress = [&told](double done) { return told.progress(0.5 + done / 2); };
    return LoadFromData(Display, *data);
}
