// The record dialogs' readers on hostile bytes: a recorder's file name as a time stamp, comment
// file contents, file masks, filter lists and the typed cells of the channel grid. A crash, a
// hang or a broken promise aborts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "graphlib/files/RecordComment.h"
#include "graphlib/files/RecordFiles.h"
#include "graphlib/files/SignalSelection.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    TDateTime t = 0;
    if (ParseRecordFileNameTime(text, t))  // years 1..9999
        Check(std::isfinite(t) && t >= -693594 && t < 2958466);

    // Comment files: the lines read back unchanged from the bytes they are written as.
    const std::vector<std::string> lines = CommentLinesFromBytes(text);
    Check(CommentLinesFromBytes(CommentBytesFromLines(lines)) == lines);
    const std::vector<std::string> memo = SplitMemoText(text);
    Check(JoinMemoLines(memo) == text);

    // A name and a mask, split at the first tab.
    const size_t tab = text.find('\t');
    const std::string_view name = std::string_view(text).substr(0, tab);
    const std::string_view mask =
        tab == std::string::npos ? std::string_view("*") : std::string_view(text).substr(tab + 1);
    MatchesFileMask(name, mask);
    Check(MatchesFileMask(name, "*"));
    for (const TFileFilter& f : ParseFilterList(text)) SplitMaskList(f.Masks);
    RecordFormatOfExtension(text);
    IsOwnGraphFile(text);

    // Grid cells: three texts per row, rows at line breaks.
    std::vector<TSignalCells> cells;
    for (const std::string& line : lines) {
        TSignalCells c;
        size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        c.Window = line.substr(0, a);
        if (a != std::string::npos)
            c.Scale = line.substr(a + 1, b == std::string::npos ? b : b - a - 1);
        if (b != std::string::npos) c.TimeShift = line.substr(b + 1);
        cells.push_back(c);
    }
    TCellError error;
    if (const auto values = ParseSignalCells(cells, &error)) {
        Check(values->size() == cells.size());
        for (const TSignalValues& v : *values)
            Check(std::isfinite(v.Scale) && std::isfinite(v.TimeShift));
    } else {
        Check(error.Row >= 0 && static_cast<size_t>(error.Row) < cells.size());
        Check(error.Column >= scWindow && error.Column <= scTimeShift);
    }
    return 0;
}
