#pragma once
// The signal-selection dialog without its window: which record header it works on, the record
// file chosen through the record open dialog, the channel file (.CFC) applied to the channel
// table and written back, and the channel grid read back only when every cell is valid.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/FileHeadGraph.h"

inline constexpr const char* kNoSelectedSignalsText = "Нет выбранных сигналов!";

/// The number of record formats with a program-wide header (text, COMTRADE, ZIRIZI, RE,
/// tap-changer).
inline constexpr int32_t kRecordFormatCount = 5;

/// The program-wide header of record format 0..4, which the record dialogs fill; the program
/// registers its format headers here when it starts (nullptr: the format cannot be read).
/// Any other index gives a slot that always stays nullptr.
TFileHeadGraph*& RecordFormatHead(int32_t format);

/// The folder the record open dialog shows first: the folder of the last record chosen or of
/// the last folder shown there, with its trailing separator. It takes the place of the
/// process's current folder, which no dialog changes. Empty at start.
extern std::string RecordFolder;

/// The filter list of the record open dialog: the five formats and "Все форматы" last.
std::string RecordOpenFilter();
/// The entry of the filter list (from 1) for "Все форматы".
inline constexpr int32_t kAllFormatsFilterIndex = 6;

/// The message for a record of format 0..4 that this build of the program has no reader for
/// (its program-wide header is not registered): the format's entry of the filter list and
/// that records of it cannot be opened yet.
std::string RecordFormatNotReadText(int32_t format);

/// Copies Selected, Window, Scale and TimeShift of every entry into the channel of the same
/// index when the number of entries equals the record's channel count; false (and nothing
/// changed) otherwise.
bool ApplyConfigChanels(TFileHeadGraph& head, const TConfigChanels& chanels);
/// Reads the channel file of the header's record (Folder + FileName) and applies it as
/// ApplyConfigChanels; false when there is none, it cannot be read, or it does not fit.
bool LoadAndApplyConfigChanels(TFileHeadGraph& head);
/// The channel file entries of all channels in order.
TConfigChanels ConfigChanelsOf(const TFileHeadGraph& head);

/// The texts of the editable cells of one channel row: "№ подокна", "Масштаб", "Коррекция
/// времени".
struct TSignalCells {
    std::string Window;
    std::string Scale;
    std::string TimeShift;
};

/// The values of one channel row after reading.
struct TSignalValues {
    int32_t Window = 0;
    double Scale = 1.0;
    double TimeShift = 0;  // [s]
};

/// The column of the grid of each editable cell.
enum SignalColumn : int {
    scMark = 0,
    scColour = 1,
    scName = 2,
    scWindow = 3,
    scScale = 4,
    scTimeShift = 5
};

/// The cell texts of a channel: the window as an integer, scale and time shift with 6
/// decimals.
TSignalCells SignalCellsOf(const TData& channel);

/// Where reading the grid failed.
struct TCellError {
    int Row = -1;     // channel index
    int Column = -1;  // scWindow, scScale or scTimeShift
};

/// Reads every row: the window a whole number, scale and time shift finite numbers. Returns
/// nothing (with the first bad cell in error, when given) unless all of them are valid.
std::optional<std::vector<TSignalValues>> ParseSignalCells(const std::vector<TSignalCells>& cells,
                                                           TCellError* error = nullptr);

/// The state of one run of the signal-selection dialog.
class TSignalSelection {
public:
    /// choose: a record is being chosen (head nullptr, or a header already read); otherwise
    /// the channels of head's record are edited. When choosing with a header that is not an
    /// own graph file, its channel file is applied; when editing, every channel's Selected and
    /// Colour are remembered.
    TSignalSelection(TFileHeadGraph* head, bool choose);

    TFileHeadGraph* Head() const { return head_; }
    bool Choose() const { return choose_; }
    /// "Выбор сигнала" without a header, "Выбор сигналов" choosing, "Редактирование
    /// сигналов" editing.
    const std::string& Caption() const { return caption_; }
    /// The record's file name without folder; empty without a header.
    std::string FileName() const;
    /// The number of channel rows of the grid.
    int RowCount() const;
    /// True when a channel is selected and the grid's values must be read on OK.
    bool NeedsValues() const;

    /// Mouse press in the mark column; "Выбрать все" / "Отменить все".
    void ToggleSelected(int row);
    void SetColour(int row, TColor colour);
    void SelectAll(bool selected);

    /// The file chosen in the record open dialog with its filter entry (from 1): the folder
    /// becomes RecordFolder, AllFormats of config is cleared, the header held so far is
    /// emptied, the format is taken from the entry (1..5) or, for entry 6, from the
    /// extension (AllFormats set); that format's program-wide header is emptied and reads the
    /// record, and its channel file is applied. False when nothing was read (no such file,
    /// an unknown extension, a format without a header: that one is told,
    /// RecordFormatNotReadText).
    bool OpenRecord(const std::string& path, int32_t filterIndex, TConfigGraph& config);

    /// Ends the dialog with its modal result (1 OK, 2 Cancel) and, on OK with a selected
    /// channel, the values read from the grid (every row, valid). OK with a selection stores
    /// the values and writes the channel file (not for an own graph file) and gives 1; a
    /// channel file that cannot be written is reported ("Ошибка записи файла конфигурации
    /// <name>!") and the result stays 1. Editing without a selected channel shows "Нет
    /// выбранных сигналов!" on OK, and puts the marks and colours back on any close: 2.
    /// Otherwise the modal result.
    int Finish(int modalResult, const std::vector<TSignalValues>& values);

private:
    void Remember();
    void Restore();

    TFileHeadGraph* head_ = nullptr;
    bool choose_ = false;
    std::string caption_ = "Выбор сигнала";
    std::vector<uint8_t> savedSelected_;
    std::vector<TColor> savedColours_;
};
