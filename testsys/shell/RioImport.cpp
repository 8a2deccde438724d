/*
 * Checks that a RIO file can be imported and then limits what was imported. RioFileRefusal reads
 * the file and looks for a block the module knows, returning an empty text when there is nothing
 * against the import. LimitImportedConfig passes the configuration through its own Write and Read,
 * compares the two states and returns the differences as lines, which ShowRioLimits puts into one
 * warning.
 */
#include "testsys/shell/RioImport.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/zones/RioZones.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/shell/ConfigGeneral.h"

namespace {

// Settings exports are kilobytes; this is far beyond any.
constexpr size_t kMaxRioFileSize = size_t(64) << 20;

/// A value the object file's reader may change, as the user knows it.
struct LimitedValue {
    // Each row sets either AC or DC, and ValueOf picks the range by whichever is not null. Part
    // then names the field inside that range.
    const char* Name;
    const char* Unit;
    TValueRange TRangeVectDiagram::*AC = nullptr;
    TValueRange TRangeVectDirectDiagram::*DC = nullptr;
    double TValueRange::*Part = nullptr;
};

// A value missing from this table is still limited by the reader, but its change is not told to
// the user.
const LimitedValue kLimitedValues[] = {
    {"максимальное напряжение", "В", &TRangeVectDiagram::URange, nullptr, &TValueRange::Max},
    {"номинальное фазное напряжение", "В", &TRangeVectDiagram::URange, nullptr,
     &TValueRange::Default},
    {"максимальный ток", "А", &TRangeVectDiagram::IRange, nullptr, &TValueRange::Max},
    {"номинальный ток", "А", &TRangeVectDiagram::IRange, nullptr, &TValueRange::Default},
    {"максимальное постоянное напряжение", "В", nullptr, &TRangeVectDirectDiagram::URange,
     &TValueRange::Max},
    {"номинальное постоянное напряжение", "В", nullptr, &TRangeVectDirectDiagram::URange,
     &TValueRange::Default},
    {"максимальный постоянный ток", "А", nullptr, &TRangeVectDirectDiagram::IRange,
     &TValueRange::Max},
    {"номинальный постоянный ток", "А", nullptr, &TRangeVectDirectDiagram::IRange,
     &TValueRange::Default},
};

/// A value as the message shows it: three decimals at most.
std::string Shown(double v) {
    return FormatFloatGeneral(RoundToDigits(v, 3));
}

double ValueOf(const TConfigGeneral& c, const LimitedValue& v) {
    return v.AC ? c.RangeAC.*v.AC.*v.Part : c.RangeDC.*v.DC.*v.Part;
}

}  // namespace

bool RioTextOpensBlock(std::string_view text, std::initializer_list<std::string_view> blocks) {
    for (std::string line : SplitRioLines(text)) {
        // The line is a copy, so tabs can be replaced in it: "BEGIN<tab>DEVICE" then splits into
        // words like the form with a blank.
        std::replace(line.begin(), line.end(), '\t', ' ');
        if (ExtractFirstWord(line) != "BEGIN") continue;
        // The comparison is exact, so the case of the name counts.
        const std::string name = RemoveSpaces(ExtractAfterFirstWord(line));
        if (std::find(blocks.begin(), blocks.end(), name) != blocks.end()) return true;
    }
    return false;
}

std::string RioNoBlockText(const std::string& path, const std::string& readError,
                           std::initializer_list<std::string_view> blocks) {
    std::string names;
    for (std::string_view b : blocks) names += (names.empty() ? "" : ", ") + std::string(b);
    return FileErrorText(readError, path) + "\nВ файле нет ни одного из блоков RIO, которые " +
           "читает этот модуль (" + names + ").";
}

std::string RioFileRefusal(const std::string& path, const std::string& readError,
                           std::initializer_list<std::string_view> blocks) {
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(path, kMaxRioFileSize);
    } catch (const FileOpenError&) {
        // A file that cannot be opened and one that is absent (no data, below) get different
        // texts. Other exceptions pass to the caller.
        return FileErrorText(readError, path);
    }
    if (!data) return FileErrorText(readError, path) + "\nФайл не найден.";
    const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    return RioTextOpensBlock(text, blocks) ? std::string()
                                           : RioNoBlockText(path, readError, blocks);
}

std::vector<std::string> LimitImportedConfig(TConfigGeneral& config) {
    // The reader itself does the limiting, so that the import and the file never part ways.
    ByteWriter w;
    config.Write(w);
    ByteReader r(w.Data());
    // Starting from a copy keeps the imported value of whatever the reader does not set.
    TConfigGeneral read = config;
    read.Read(r, {2, 0});
    std::vector<std::string> lines;
    for (const LimitedValue& v : kLimitedValues) {
        const double before = ValueOf(config, v), after = ValueOf(read, v);
        // NaN differs from itself, so without the second test a value that is NaN on both sides
        // would be listed as changed.
        if (before != after && !(std::isnan(before) && std::isnan(after)))
            lines.push_back(std::string(v.Name) + ": " + Shown(before) + " → " + Shown(after) +
                            " " + v.Unit);
    }
    // The primary mode is a switch and not a range value, so it has its own test outside the
    // table.
    if (config.Primary && !read.Primary)
        lines.push_back("первичные величины выключены: номинальные значения не больше 0");
    // The assignment comes last because config supplies the "before" values above.
    config = std::move(read);
    return lines;
}

void ShowRioLimits(const std::string& path, const std::vector<std::string>& limited) {
    if (limited.empty()) return;
    std::string text = "Значения файла <" + ExtractFileName(path) +
                       "> ограничены так, как их ограничивает файл объекта:";
    for (const std::string& line : limited) text += "\n" + line;
    ShowWarning(text);
}
