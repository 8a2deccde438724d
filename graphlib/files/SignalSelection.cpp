/*
 * Holds the logic of a signal-selection dialog apart from its window. A run either chooses a
 * record, where OpenRecord picks the header registered for the format, reads the record into it
 * and overlays its saved channel settings, or edits the channels of a record already loaded. The
 * methods write straight into the shared header's channel table, so in editing the marks and
 * colours are remembered at construction and put back when the run ends without a stored result.
 * Grid texts pass through ParseSignalCells first, and Finish then stores the resulting values.
 */
#include "graphlib/files/SignalSelection.h"

#include <algorithm>
#include <exception>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/files/RecordFiles.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

std::string RecordFolder;

// Returns a reference so that the same call serves for registering a header and for looking one
// up. An index out of range gets a shared spare slot that is reset on every such call, so a
// pointer stored there by mistake is gone at the next lookup.
TFileHeadGraph*& RecordFormatHead(int32_t format) {
    static std::array<TFileHeadGraph*, kRecordFormatCount> heads{};
    static TFileHeadGraph* none = nullptr;
    if (format < 0 || format >= kRecordFormatCount) {
        none = nullptr;
        return none;
    }
    return heads[static_cast<size_t>(format)];
}

std::string RecordOpenFilter() {
    const std::string all = "*.TGR;*.CFG;*.FLS;*.FA2;*.A32;*.FG;*.EPK";
    // The order of the entries is a contract: OpenRecord takes entry n as format n - 1, and the
    // last entry must stay at kAllFormatsFilterIndex.
    return std::string("Текстовый формат") + " (*.TGR)|*.TGR|" +
           "Формат COMTRADE (*.CFG, *.DAT)|*.CFG|" +
           "Формат ZIRIZI (*.FLS, *.FA2, *.A32)|*.FLS;*.FA2;*.A32|" + "Формат RE (*.FG)|*.FG|" +
           "Формат РПН (*.EPK)|*.EPK|" + "Все форматы" + " (" + all + ")|" + all;
}

std::string RecordFormatNotReadText(int32_t format) {
    static const char* const kLabels[kRecordFormatCount] = {
        "Текстовый формат (*.TGR)", "Формат COMTRADE (*.CFG, *.DAT)",
        "Формат ZIRIZI (*.FLS, *.FA2, *.A32)", "Формат RE (*.FG)", "Формат РПН (*.EPK)"};
    const std::string label =
        format >= 0 && format < kRecordFormatCount ? kLabels[format] : std::string("Формат записи");
    return label + ": записи этого формата программа пока не открывает!";
}

// Both the declared count and the real table size are compared before the first write, so a
// channel file of another length changes nothing. A negative ChannelCount is taken as 0.
bool ApplyConfigChanels(TFileHeadGraph& head, const TConfigChanels& chanels) {
    const auto count = static_cast<size_t>(std::max(head.ChannelCount, 0));
    if (chanels.size() != count || head.Channels.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        TData& ch = head.Channels[i];
        ch.Selected = chanels[i].Selected ? 1 : 0;
        ch.Window = chanels[i].Window;
        ch.Scale = chanels[i].Scale;
        ch.TimeShift = chanels[i].TimeShift;
    }
    return true;
}

bool LoadAndApplyConfigChanels(TFileHeadGraph& head) {
    TConfigChanels chanels;
    try {
        // Folder and FileName are joined as they stand, so Folder has to end with its separator.
        if (!LoadConfigChanels(head.Folder + head.FileName, chanels)) return false;
    } catch (const FileOpenError&) {
        return false;  // a channel file that cannot be opened counts as none
    }
    return ApplyConfigChanels(head, chanels);
}

TConfigChanels ConfigChanelsOf(const TFileHeadGraph& head) {
    TConfigChanels chanels;
    chanels.reserve(head.Channels.size());
    for (const TData& ch : head.Channels)
        chanels.push_back({ch.Selected != 0, ch.Window, ch.Scale, ch.TimeShift});
    return chanels;
}

TSignalCells SignalCellsOf(const TData& channel) {
    return {std::to_string(channel.Window), FormatFixed(channel.Scale, 6),
            FormatFixed(channel.TimeShift, 6)};
}

// Stops at the first bad cell, going row by row and within a row by window, scale, time shift. If
// row 1 has both a bad scale and a bad time shift, error becomes {1, scScale}. On success error is
// left as the caller set it.
std::optional<std::vector<TSignalValues>> ParseSignalCells(const std::vector<TSignalCells>& cells,
                                                           TCellError* error) {
    std::vector<TSignalValues> values(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        int column = -1;
        if (!TryStrToInt(cells[i].Window, values[i].Window))
            column = scWindow;
        else if (!TryStrToFloat(cells[i].Scale, values[i].Scale))
            column = scScale;
        else if (!TryStrToFloat(cells[i].TimeShift, values[i].TimeShift))
            column = scTimeShift;
        if (column >= 0) {
            if (error) *error = {static_cast<int>(i), column};
            return std::nullopt;
        }
    }
    return values;
}

// --- TSignalSelection -------------------------------------------------------------------------

TSignalSelection::TSignalSelection(TFileHeadGraph* head, bool choose)
    : head_(head), choose_(choose) {
    // Without a header the caption keeps its default from the class declaration.
    if (!head_) return;
    if (choose_) {
        if (!IsOwnGraphFile(head_->FileName)) LoadAndApplyConfigChanels(*head_);
    } else {
        Remember();
    }
    caption_ = choose_ ? "Выбор сигналов" : "Редактирование сигналов";
}

std::string TSignalSelection::FileName() const {
    return head_ ? head_->FileName : std::string();
}

// The smaller of the declared count and the channels actually present, so each row index below it
// is valid in Channels. A header declaring 8 channels but holding 5 gives 5 rows.
int TSignalSelection::RowCount() const {
    if (!head_) return 0;
    return static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(head_->ChannelCount, 0)),
                                             head_->Channels.size()));
}

bool TSignalSelection::NeedsValues() const {
    return head_ && head_->CountSelected() > 0;
}

void TSignalSelection::ToggleSelected(int row) {
    if (row < 0 || row >= RowCount()) return;
    uint8_t& s = head_->Channels[static_cast<size_t>(row)].Selected;
    s = s ? 0 : 1;
}

void TSignalSelection::SetColour(int row, TColor colour) {
    if (row < 0 || row >= RowCount()) return;
    head_->Channels[static_cast<size_t>(row)].Colour = colour;
}

void TSignalSelection::SelectAll(bool selected) {
    if (!head_) return;
    for (TData& ch : head_->Channels) ch.Selected = selected ? 1 : 0;
}

bool TSignalSelection::OpenRecord(const std::string& path, int32_t filterIndex,
                                  TConfigGraph& config) {
    if (path.empty() || !FileExists(path)) return false;
    RecordFolder = ExtractFilePath(path);
    config.AllFormats = false;
    // The old header is emptied before the format is known, so a later false return leaves head_
    // pointing at an emptied header.
    if (head_) head_->Clear();

    int32_t format = -1;
    if (filterIndex >= 1 && filterIndex < kAllFormatsFilterIndex) {
        // Filter entries count from 1 and formats from 0: entry 3 gives format 2.
        format = filterIndex - 1;
    } else if (filterIndex == kAllFormatsFilterIndex) {
        config.AllFormats = true;
        format = RecordFormatOfExtension(path);
    }
    // Reached with -1 when the filter index is outside the list. RecordFolder has already been
    // updated by then, while config.RecordFormat still holds its former value.
    if (format < 0) return false;
    config.RecordFormat = format;

    TFileHeadGraph* head = RecordFormatHead(format);
    if (!head) {
        ShowError(RecordFormatNotReadText(format));
        return false;
    }
    head_ = head;
    // The format's header may still hold an earlier record, and the readers count onto it.
    head_->Clear();
    // Folder and FileName are set after Clear and before ReadHead, which gets no path as an
    // argument; the channel file lookup below uses them as well.
    head_->Folder = ExtractFilePath(path);
    head_->FileName = ExtractFileName(path);
    try {
        // A reader that throws does not make the call fail: the message is shown, the channel file
        // is still tried, and the result is true.
        head_->ReadHead();
    } catch (const std::exception& e) {
        ShowError(e.what());  // the reader keeps whatever channels it has read
    }
    LoadAndApplyConfigChanels(*head_);
    return true;
}

// Values are stored only for OK with at least one selected channel. When editing, every other
// close undoes the marks and colours; when choosing, the modal result is handed back unchanged,
// even for OK with nothing selected.
int TSignalSelection::Finish(int modalResult, const std::vector<TSignalValues>& values) {
    if (modalResult == mrOk && NeedsValues()) {
        // The count must match exactly, because the loop below indexes Channels by the position in
        // values.
        if (values.size() != static_cast<size_t>(RowCount())) return mrCancel;
        for (size_t i = 0; i < values.size(); ++i) {
            TData& ch = head_->Channels[i];
            ch.Window = values[i].Window;
            ch.Scale = values[i].Scale;
            ch.TimeShift = values[i].TimeShift;
        }
        if (!IsOwnGraphFile(head_->FileName)) {
            const std::string record = head_->Folder + head_->FileName;
            SaveConfigChanels(record, ConfigChanelsOf(*head_));
        }
        return mrOk;
    }
    if (head_ && !choose_) {
        if (modalResult == mrOk) ShowError(kNoSelectedSignalsText);
        Restore();
        return mrCancel;
    }
    return modalResult;
}

void TSignalSelection::Remember() {
    savedSelected_.clear();
    savedColours_.clear();
    for (const TData& ch : head_->Channels) {
        savedSelected_.push_back(ch.Selected);
        savedColours_.push_back(ch.Colour);
    }
}

// Window, Scale and TimeShift need no restoring, since within this class an editing run writes
// them only in Finish on the accepted path. The smaller size is used in case the table has changed
// length since Remember.
void TSignalSelection::Restore() {
    const size_t n = std::min(head_->Channels.size(), savedSelected_.size());
    for (size_t i = 0; i < n; ++i) {
        head_->Channels[i].Selected = savedSelected_[i];
        head_->Channels[i].Colour = savedColours_[i];
    }
}
