/*
 * Takes a RIO file from disk to a limited test configuration. The text is walked line by line,
 * either to see whether it opens a wanted block or to feed an importer, and read failures become
 * message text. While a DEVICE block is read, the last voltage and current maxima are noted with
 * their source lines. After the import they are judged against the test set, the configuration
 * passes through the object file's writer and reader, and the differences are collected for one
 * warning. The module's own maxima must be captured before the import changes the configuration.
 */
#include "testsys/shell/config/RioImport.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/zones/RioZones.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ReadErrorReason.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Settings exports are kilobytes; this is far beyond any.
constexpr size_t kMaxRioFileSize = size_t(64) << 20;

/// A value the object file's reader may change, as the user knows it.
struct LimitedValue {
    const char* Name;
    const char* Unit;
    // Each table entry sets exactly one of AC and DC, which selects a range inside RangeAC or
    // RangeDC; Part then selects Max or Default within that range.
    TValueRange TRangeVectDiagram::*AC = nullptr;
    TValueRange TRangeVectDirectDiagram::*DC = nullptr;
    double TValueRange::*Part = nullptr;
};

// The order here is the order of the range lines in TRioLimits::Limited. The comparison and its
// text are both driven by this table, so another range value needs just another entry.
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
    // DC is dereferenced whenever AC is null, so an entry must not leave both null.
    return v.AC ? c.RangeAC.*v.AC.*v.Part : c.RangeDC.*v.DC.*v.Part;
}

}  // namespace

void ForEachRioLine(std::string_view text,
                    const std::function<bool(const std::string& line, size_t number)>& line) {
    size_t number = 0;
    for (std::string l : SplitRioLines(text)) {
        // DeviceLine splits fields at commas and blanks, so tabs become blanks here, in the loop's
        // own copy. In UTF-8 a tab byte cannot be part of a longer character, so Cyrillic text is
        // not damaged.
        std::replace(l.begin(), l.end(), '\t', ' ');
        if (!line(l, ++number)) return;
    }
}

void ForEachRioLine(std::string_view text, TRioReplacements& replaced,
                    const std::function<bool(const std::string& line, size_t number)>& line) {
    ForEachRioLine(text, [&](const std::string& l, size_t number) {
        replaced.At(number, l);
        // Passing the answer on keeps the early stop working through this wrapper.
        return line(l, number);
    });
}

bool RioTextOpensBlock(std::string_view text, std::initializer_list<std::string_view> blocks) {
    bool opens = false;
    ForEachRioLine(text, [&](const std::string& line, size_t) {
        if (ExtractFirstWord(line) != "BEGIN") return true;
        const std::string name = RemoveSpaces(ExtractAfterFirstWord(line));
        // Each BEGIN line overwrites the answer and a match ends the walk, so a later block cannot
        // turn true back into false. With DEVICE wanted, "BEGIN DEVICE" stops the walk at once and
        // the rest of the file is not looked at.
        opens = std::find(blocks.begin(), blocks.end(), name) != blocks.end();
        return !opens;
    });
    return opens;
}

std::string RioNoBlockText(const std::string& path, const std::string& readError,
                           std::initializer_list<std::string_view> blocks) {
    std::string names;
    for (std::string_view b : blocks) names += (names.empty() ? "" : ", ") + std::string(b);
    return FileErrorText(readError, path) +
           "\nВ файле нет ни одного из блоков RIO, которые читает этот модуль (" + names + ").";
}

std::string RioFileRefusal(const std::string& path, const std::string& readError,
                           std::initializer_list<std::string_view> blocks) {
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(path, kMaxRioFileSize);
    } catch (const FileOpenError&) {
        return FileErrorText(readError, path);
    }
    // An empty optional means the file is missing and adds a sentence of its own; a FileOpenError
    // gives the read error alone.
    if (!data) return FileErrorText(readError, path) + "\nФайл не найден.";
    const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    return RioTextOpensBlock(text, blocks) ? std::string()
                                           : RioNoBlockText(path, readError, blocks);
}

// The result has three states: nullopt for success, an empty string for a failure without details,
// and a text that names the cause. Callers must test whether there is a value, not whether the
// string is empty.
std::optional<std::string> RioImportFailure(
    const std::string& path, const std::function<void(std::string_view text)>& import) {
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(path, kMaxRioFileSize);
    } catch (const FileOpenError&) {
        return std::string();
    }
    if (!data) return std::string("Файл не найден.");
    // The view points into `data`, so `import` must not keep it after returning. Handlers are
    // tried in order, so the broad std::exception one stays last and cannot hide the more specific
    // texts.
    try {
        import(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    } catch (const RioConvertError& e) {
        return std::string(e.what());
    } catch (const ReadError& e) {
        return ReadErrorReason(e);
    } catch (const std::exception&) {
        return std::string();
    }
    return std::nullopt;
}

// The maxima are copied here, so `own` may be the very object the import changes next. `replaced`
// is kept as a pointer and must live until LimitImportedConfig has read its lines.
TRioMaxima::TRioMaxima(const TConfigGeneral& own, TRioReplacements* replaced)
    : ownVoltage_(own.RangeAC.URange.Max),
      ownCurrent_(own.RangeAC.IRange.Max),
      replaced_(replaced) {}

void TRioMaxima::DeviceLine(TConfigGeneral& config, const std::string& key, const std::string& line,
                            size_t number) {
    // This runs first: if the parameter does not convert, the exception leaves from here and no
    // maximum is noted.
    config.ReadRioDeviceParam(key, line, replaced_);
    if (key != "VMAX-LL" && key != "IMAX") return;
    // The line converted, or ReadRioDeviceParam would have thrown.
    double value = 0;
    TryStrToFloat(ExtractFieldSkipEmpty(1, ',', ' ', ExtractAfterFirstWord(line)), value);
    Note(key == "VMAX-LL", value, "DEVICE", number, line);
}

void TRioMaxima::Note(bool voltage, double value, const std::string& block, size_t number,
                      const std::string& line) {
    // The line is quoted in a refusal message, so a trimmed copy is stored and the caller's text
    // stays as it is.
    std::string shown = line;
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    TrimLeftSpaces(shown);
    TrimRightSpaces(shown);
    (voltage ? voltage_ : current_) = Read{value, block, number, std::move(shown)};
}

TRioLimits LimitImportedConfig(TConfigGeneral& config, const TRioMaxima& maxima) {
    TRioLimits limits;
    if (maxima.replaced_) limits.Replaced = maxima.replaced_->Lines();
    // A maximum the test set cannot give leaves an object that can test nothing (0) or asks
    // for more than there is: the module's own maximum stays, and the nominal value is limited
    // by that one.
    const auto judge = [&](const std::optional<TRioMaxima::Read>& read, double& max, double own,
                           double testSet, const char* name, const char* unit) {
        if (!read) return;
        // The value noted from the file is judged, not the one now in `config`. With a test set
        // limit of 300 and an own maximum of 250, a file value of 400 restores 250, while 300
        // passes because the upper check is strict.
        const double v = read->Value;
        std::string why;
        // Written as a negation so that NaN, for which v > 0 is false, is refused too.
        if (!(v > 0))
            why = " не может быть 0 или меньше";
        else if (v > testSet)
            why = " больше, чем даёт испытательная установка (" + Shown(testSet) + " " + unit + ")";
        else
            return;
        max = own;
        limits.Refused.push_back("строка " + std::to_string(read->Number) + " блока " +
                                 read->Block + " \"" + read->Line + "\": " + name + why +
                                 "; остаётся " + Shown(own) + " " + unit);
    };
    // Both maxima are settled before the round trip below, so that the reader limits the nominal
    // values by the maxima that stay.
    judge(maxima.voltage_, config.RangeAC.URange.Max, maxima.ownVoltage_, DeviceRangeTable.UMaxAC,
          "максимальное напряжение", "В");
    judge(maxima.current_, config.RangeAC.IRange.Max, maxima.ownCurrent_, DeviceRangeTable.IMaxAC,
          "максимальный ток", "А");

    // The reader itself does the limiting, so that the import and the file never part ways.
    ByteWriter w;
    config.Write(w);
    ByteReader r(w.Data());
    // Starting from a copy keeps whatever Read does not touch, and leaves `config` as the "before"
    // side of the comparison.
    TConfigGeneral read = config;
    read.Read(r, {2, 0});
    for (const LimitedValue& v : kLimitedValues) {
        const double before = ValueOf(config, v), after = ValueOf(read, v);
        // NaN differs even from itself, so without the second test an unchanged NaN would be
        // reported as limited.
        if (before != after && !(std::isnan(before) && std::isnan(after)))
            limits.Limited.push_back(std::string(v.Name) + ": " + Shown(before) + " → " +
                                     Shown(after) + " " + v.Unit);
    }
    // The primary mode is a flag, not part of a range, so the table cannot cover it.
    if (config.Primary && !read.Primary)
        limits.Limited.push_back("первичные величины выключены: номинальные значения не больше 0");
    config = std::move(read);
    return limits;
}

namespace {

// The first section with lines names the file; later ones begin on a new line with a heading that
// does not name it. With one refusal, one limited value and no replacement text, the refusal
// heading carries the file name.
std::string RioLimitsText(const std::string& path, const TRioLimits& limits) {
    const std::string file = "Значения файла <" + ExtractFileName(path) + "> ";
    std::string text = RioReplacementsText(path, limits.Replaced);
    if (!limits.Refused.empty()) {
        text += text.empty() ? file + "не приняты:" : "\nНе приняты:";
        for (const std::string& line : limits.Refused) text += "\n" + line;
    }
    if (!limits.Limited.empty()) {
        text += text.empty() ? file + "ограничены так, как их ограничивает файл объекта:"
                             : "\nЗначения ограничены так, как их ограничивает файл объекта:";
        for (const std::string& line : limits.Limited) text += "\n" + line;
    }
    return text;
}

}  // namespace

void ShowRioLimits(const std::string& path, const TRioLimits& limits) {
    if (!limits.Empty()) ShowWarning(RioLimitsText(path, limits));
}
