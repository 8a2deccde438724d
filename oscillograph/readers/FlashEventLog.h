#pragma once
// The binary-input event log of a ZIRIZI main recorder (.flb): a text file kept beside the
// downloaded records, which every flash download merges the card's new events into.
//
// File, one group per input with events, inputs in ascending number, lines ending CR LF:
//   <number> <name>
//   <event count>
//   dd.mm.yy hh:mm:ss:zzz <state>      one line per event, each field zero-padded
//
// The card's log entry (4 words) is a recorder stamp with the input number and the state in
// its spare bits: input = (word 0 AND 0xE0) * 2 + word 3 div 1024, state = bit 15 of word 0,
// the stamp word 0 AND 0x7F1F, words 1 and 2, word 3 AND 0x3FF; an entry whose word 0 is 0 is
// empty.
//
// The flash download (TFlashNew) holds one TFlashEventLog and calls Merge after it has read
// the card's log; the parse and format cores work on text for tests and fuzzing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphlib/core/TextUtils.h"
#include "oscillograph/readers/InputNames.h"
#include "oscillograph/readers/RecorderStamp.h"

/// One event of a binary input.
struct TDataDyscret {
    TDateTime Date = 0;  // the date only
    TDateTime Time = 0;  // the time of day only
    int32_t State = 0;   // 0 or 1
};

/// One entry of the card's event log, unpacked; false for an empty entry.
bool DecodeEventEntry(const uint16_t words[4], int32_t& input, int32_t& state,
                      TRecorderStamp& stamp);

/// "dd.mm.yy" (year - 2000): a valid date in 2000..2099, else 0.
TDateTime ParseEventDate(std::string_view text);
/// "hh:mm:ss:zzz": a valid time of day, else 0.
TDateTime ParseEventTime(std::string_view text);
/// The date as "dd.mm.yy"; "00.00.00" for a date outside 2000..2099 (0 among them).
std::string FormatEventDate(TDateTime date);
/// The time of day as "hh:mm:ss:zzz".
std::string FormatEventTime(TDateTime time);

/// The text of the damaged-log message.
inline constexpr const char* kEventLogDamaged =
    "Не правильный формат файла. Файл будет создан заново!";

class TFlashEventLog {
public:
    /// A binary input of the download with its events. (Inside the log: the COMTRADE export's
    /// digital channel is a TDyscret of its own, and one program links both.)
    struct TDyscret {
        int32_t Number = 0;
        std::string Name;
        std::vector<TDataDyscret> Events;
    };

    TInputNames Names;             // of the recorder, lines 1..62
    std::vector<TDyscret> Inputs;  // in the order met, until SortEvents

    /// The names of the recorder's names file (.fnb); a missing file gives none.
    void ReadInputNames(const std::string& fileName);
    void ClearInputs();

    /// Takes the events of a log's text (earlier inputs cleared); false for a damaged text, and
    /// then no input is kept. A name in the text is not used: the names come from Names.
    bool ParseEventLog(std::string_view text);
    /// Reads the log file when it exists. A damaged one shows kEventLogDamaged, is kept beside
    /// itself as "<name>.bak" (the merge then writes the file anew), and gives no inputs.
    void ReadEventLog(const std::string& fileName);
    /// The log's text.
    std::string FormatEventLog() const;
    /// Rewrites the file (replaced whole or not at all; throws WriteError) when there are
    /// inputs; nothing otherwise.
    void WriteEventLog(const std::string& fileName) const;

    /// True when input `number` has an event of that date and time.
    bool HasEvent(int32_t number, TDateTime date, TDateTime time) const;
    /// Adds the non-empty entries of the card's log that have a valid date and are not yet
    /// known, each to its input (a new input goes at the end with its name).
    void AddCardEvents(const uint16_t* entries, size_t count);
    /// Inputs by number, each input's events by date and time (all stable).
    void SortEvents();
    /// Drops both events of every neighbouring pair of one input with the same date and less
    /// than `milliseconds` between them; the pair then at that place is compared next.
    void FilterBounce(int milliseconds);

    /// One download's merge for recorder `recorder`: the names from the program folder's
    /// "<recorder>.fnb", the earlier events of "<recorder>.flb" in the record folder, the
    /// card's entries (4 words each), sorting, the 5 ms bounce filter, and the log written
    /// back. Throws WriteError when the log cannot be written.
    void Merge(const std::string& programFolder, const std::string& recordFolder,
               const std::string& recorder, const uint16_t* entries, size_t count);

private:
    TDyscret& InputOf(int32_t number);
};
