#include "oscillograph/readers/ComtradeConfig.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>

#include "graphlib/core/CivilDate.h"
#include "oscillograph/readers/ReaderText.h"
#include "platform/CodePage.h"

namespace {

/// The lines of the text that hold anything, with their numbers (from 1).
class TLines {
public:
    explicit TLines(std::string_view text) {
        size_t number = 0;
        while (!text.empty()) {
            const size_t lf = text.find('\n');
            std::string_view line = text.substr(0, lf);
            ++number;
            if (!TrimField(line).empty()) lines_.push_back({line, number});
            if (lf == std::string_view::npos) break;
            text.remove_prefix(lf + 1);
        }
    }

    bool AtEnd() const { return next_ >= lines_.size(); }
    std::string_view Peek() const { return lines_[next_].text; }
    std::string_view Take() { return lines_[next_++].text; }
    size_t Left() const { return lines_.size() - next_; }
    /// The line k places after the one Take gives next (k < Left()), and its number.
    std::string_view Ahead(size_t k) const { return lines_[next_ + k].text; }
    size_t NumberAhead(size_t k) const { return lines_[next_ + k].number; }
    /// The number of the line Take gives next, or one past the last line.
    size_t Number() const { return AtEnd() ? LastNumber() + 1 : lines_[next_].number; }

private:
    size_t LastNumber() const { return lines_.empty() ? 0 : lines_.back().number; }

    struct Line {
        std::string_view text;
        size_t number;
    };
    std::vector<Line> lines_;
    size_t next_ = 0;
};

std::string LineError(size_t number, const std::string& what) {
    return "строка " + std::to_string(number) + ": " + what;
}

// Beyond these a header value is taken for damage and told (the line frequency's limit,
// PlausibleLineFrequency, is shared with the export that writes it).
constexpr double kMaxPlausibleRate = 1e9;  // [Hz]
constexpr int64_t kMaxPlausibleSamples = INT32_MAX;

/// A count field "nnA" / "nnD": the number before its one-letter suffix.
bool ParseCountField(std::string_view field, char& suffix, int64_t& count) {
    field = TrimField(field);
    if (field.empty()) return false;
    suffix = static_cast<char>(std::toupper(static_cast<unsigned char>(field.back())));
    if (suffix != 'A' && suffix != 'D') return false;
    return ParseInt64(field.substr(0, field.size() - 1), count) && count >= 0;
}

/// The count line: the total and the analog and digital counts (in either order).
bool ParseCounts(std::string_view line, int64_t& total, int64_t& analog, int64_t& digital) {
    const std::vector<std::string_view> f = SplitFields(line);
    if (f.size() < 3 || !ParseInt64(f[0], total)) return false;
    analog = digital = -1;
    for (size_t i = 1; i < 3; ++i) {
        char suffix = 0;
        int64_t n = 0;
        if (!ParseCountField(f[i], suffix, n)) return false;
        (suffix == 'A' ? analog : digital) = n;
    }
    return analog >= 0 && digital >= 0;
}

/// The fields of an analog channel line and of a digital one: the 1991 layout, and the later
/// layouts, which add primary, secondary and P/S to an analog line and phase and circuit to a
/// digital one.
size_t AnalogFields(int32_t revision) {
    return revision >= 1999 ? 13 : 10;
}
size_t DigitalFields(int32_t revision) {
    return revision >= 1999 ? 5 : 3;
}

/// "полей 9 вместо 10": the fields a channel line has and should have.
std::string FieldCountText(size_t has, size_t wanted) {
    return "полей " + std::to_string(has) + " вместо " + std::to_string(wanted);
}

/// Why the fields of a short analog line of the later layouts still stand at their places, or
/// nullptr when that cannot be told. The layout ends in P or S: a line that ends in a number
/// instead lacks fields at its end. Two such lines keep every field at its place for sure: one
/// that lacks just P/S, and one of the ten fields of the 1991 layout (a writer that kept the
/// 1991 channel lines under a later revision's station line).
const char* UnshiftedShortLine(const std::vector<std::string_view>& f, int32_t revision) {
    double v = 0;
    if (revision < 1999 || !ParseReal(f.back(), v)) return nullptr;
    if (f.size() + 1 == AnalogFields(revision)) return "нет поля P/S";
    if (f.size() == AnalogFields(1991)) return "строка по редакции 1991 года";
    return nullptr;
}

/// True when field n (from 1) of the line is P or S, the last field of the later layouts.
bool IsPsField(const std::vector<std::string_view>& f, size_t n) {
    if (n > f.size()) return false;
    const std::string_view v = TrimField(f[n - 1]);
    return v.size() == 1 && (std::toupper(static_cast<unsigned char>(v[0])) == 'P' ||
                             std::toupper(static_cast<unsigned char>(v[0])) == 'S');
}

/// True when every field after the first `wanted` ones is empty (commas at the end of a line).
bool OnlyEmptyFieldsAfter(const std::vector<std::string_view>& f, size_t wanted) {
    return std::all_of(f.begin() + static_cast<ptrdiff_t>(std::min(wanted, f.size())), f.end(),
                       [](std::string_view x) { return TrimField(x).empty(); });
}

/// Why the fields of a long analog line still stand at their places, or nullptr when that
/// cannot be told: a field too many in the middle of the line puts the ones after it one place
/// late. The fields stand at their places when what follows the layout is empty (commas at the
/// end), or when field 13 is the P/S of the later layouts (fields after it, or a 1991 station
/// line over channel lines of a later revision).
const char* UnshiftedLongLine(const std::vector<std::string_view>& f, int32_t revision) {
    const size_t wanted = AnalogFields(revision);
    if (OnlyEmptyFieldsAfter(f, wanted)) return "лишние поля в конце строки пусты";
    if (!IsPsField(f, AnalogFields(1999))) return nullptr;
    if (revision >= 1999) return "лишние поля после поля P/S";
    return f.size() == AnalogFields(1999) ? "строка по редакции 1999 года"
                                          : "строка по редакции 1999 года, лишние поля после "
                                            "поля P/S";
}

/// The problems of one channel line, told as one warning naming the line and the channel.
class TLineProblems {
public:
    void Add(std::string text) { problems_.push_back(std::move(text)); }

    /// Real field n (from 1) of the line, or `fallback` (with a problem told) when the field
    /// is absent, empty or no number.
    double Real(const std::vector<std::string_view>& f, size_t n, const char* what, double fallback,
                const char* taken) {
        double v = fallback;
        const std::string field = "поле " + std::to_string(n) + " (" + what + ")";
        if (n > f.size()) {
            Add("нет поля " + std::to_string(n) + " (" + what + "): " + taken);
        } else if (TrimField(f[n - 1]).empty()) {
            Add(field + " пусто: " + taken);
        } else if (!ParseReal(f[n - 1], v)) {
            Add(field + " «" + std::string(TrimField(f[n - 1])) + "» не число: " + taken);
            v = fallback;
        }
        return v;
    }

    void Tell(size_t line, const std::string& channel, std::vector<std::string>& warnings) const {
        if (problems_.empty()) return;
        std::string text = "канал «" + channel + "»: ";
        for (size_t i = 0; i < problems_.size(); ++i) text += (i ? "; " : "") + problems_[i];
        warnings.push_back(LineError(line, text));
    }

private:
    std::vector<std::string> problems_;
};

/// The name of a channel whose line is read shifted: its number (field 1, else its place
/// among the channels) and its identifier, the two fields before any that can be lost or
/// added; the phase and the units of such a line may be other fields.
std::string ShiftedLineName(const std::vector<std::string_view>& f, size_t place) {
    int64_t index = 0;
    const std::string number =
        ParseInt64(f[0], index) ? std::to_string(index) : std::to_string(place);
    const std::string_view id = f.size() >= 2 ? TrimField(f[1]) : std::string_view();
    return id.empty() ? number : number + " " + std::string(id);
}

TRecordChannel AnalogChannel(std::string_view line, size_t number, size_t place, int32_t revision,
                             std::vector<std::string>& warnings) {
    const std::vector<std::string_view> f = SplitFields(line);
    auto field = [&](size_t n) { return n <= f.size() ? TrimField(f[n - 1]) : std::string_view(); };
    TRecordChannel ch;
    ch.Kind = 0;
    TLineProblems problems;
    const size_t wanted = AnalogFields(revision);
    const char* unshifted = f.size() < wanted   ? UnshiftedShortLine(f, revision)
                            : f.size() > wanted ? UnshiftedLongLine(f, revision)
                                                : "";
    if (!unshifted) {
        // Which field is missing or added cannot be told: the ones after it stand one place
        // off, and a multiplier read from the offset's place would draw the channel wrong
        // without a word. The stored values are shown as they are, under the channel's number
        // and identifier.
        ch.Name = ShiftedLineName(f, place);
        ch.Labels = {std::string(field(2)), {}, {}, {}};
        problems.Add(FieldCountText(f.size(), wanted) + ": " +
                     (f.size() < wanted ? "поле могло быть пропущено" : "лишнее поле могло быть") +
                     " в середине строки, поэтому множитель, смещение и сдвиг по времени не взяты "
                     "(приняты 1, 0 и 0), а канал назван по номеру и идентификатору");
    } else {
        ch.Name = ComtradeAnalogName(field(2), field(3), field(5));
        ch.Labels = {std::string(field(2)), std::string(field(3)), std::string(field(4)),
                     std::string(field(5))};
        if (*unshifted) problems.Add(FieldCountText(f.size(), wanted) + " (" + unshifted + ")");
        ch.A = problems.Real(f, 6, "множитель a", 1.0, "принят 1");
        ch.B = problems.Real(f, 7, "смещение b", 0, "принято 0");
        ch.TimeShift = problems.Real(f, 8, "сдвиг по времени", 0, "принят 0") * 0.000001;
    }
    problems.Tell(number, ch.Name, warnings);
    return ch;
}

/// Why a digital line of other than its layout's field count is told: its name is field 2 in
/// every layout, and no other field is used.
std::string DigitalCountNote(const std::vector<std::string_view>& f, int32_t revision) {
    const size_t wanted = DigitalFields(revision);
    if (f.size() < wanted && f.size() == DigitalFields(1991))
        return " (строка по редакции 1991 года)";
    if (f.size() > wanted && revision < 1999 && f.size() == DigitalFields(1999))
        return " (строка по редакции 1999 года)";
    if (f.size() > wanted && OnlyEmptyFieldsAfter(f, wanted))
        return " (лишние поля в конце строки пусты)";
    return {};
}

TRecordChannel DigitalChannel(std::string_view line, size_t number, int32_t revision,
                              std::vector<std::string>& warnings) {
    const std::vector<std::string_view> f = SplitFields(line);
    TRecordChannel ch;
    ch.Kind = 1;
    if (f.size() >= 2) ch.Name = std::string(TrimField(f[1]));
    TLineProblems problems;
    if (f.size() != DigitalFields(revision))
        problems.Add(FieldCountText(f.size(), DigitalFields(revision)) +
                     DigitalCountNote(f, revision));
    problems.Tell(number, ch.Name, warnings);
    return ch;
}

/// A rate line "samp,endsamp"; what is implausible in it is told and taken as 0 (a rate of 0:
/// the times come from the stamps; a last sample of 0: as many as the data file holds).
bool ParseRate(std::string_view line, size_t number, bool optional, TComtradeRate& rate,
               std::vector<std::string>& warnings) {
    const std::vector<std::string_view> f = SplitFields(line);
    if (f.size() < 2 || !ParseReal(f[0], rate.Rate) || !ParseInt64(f[1], rate.LastSample))
        return false;
    if (rate.Rate < 0) {
        warnings.push_back(
            LineError(number, "частота дискретизации " + std::string(TrimField(f[0])) +
                                  " Гц меньше 0: время отсчётов взято из меток времени"));
        rate.Rate = 0;
    } else if (rate.Rate == 0 && !optional) {
        warnings.push_back(
            LineError(number, "частота дискретизации 0: время отсчётов взято из меток времени"));
    } else if (rate.Rate > kMaxPlausibleRate) {
        warnings.push_back(LineError(number, "частота дискретизации " +
                                                 std::string(TrimField(f[0])) +
                                                 " Гц неправдоподобно велика"));
    }
    if (rate.LastSample < 0) {
        warnings.push_back(LineError(number, "номер последнего отсчёта " +
                                                 std::to_string(rate.LastSample) +
                                                 " меньше 0: прочитаны все отсчёты файла данных"));
        rate.LastSample = 0;
    } else if (rate.LastSample > kMaxPlausibleSamples) {
        warnings.push_back(LineError(number, "номер последнего отсчёта " +
                                                 std::to_string(rate.LastSample) +
                                                 " неправдоподобно велик"));
    }
    return true;
}

/// The line frequency line: the frequency when it is plausible, else 0 with a warning.
double ParseLineFrequency(std::string_view line, size_t number,
                          std::vector<std::string>& warnings) {
    double f = 0;
    const std::string text(TrimField(line));
    if (!ParseReal(line, f)) {
        warnings.push_back(LineError(number, "частота сети «" + text + "» не число"));
        return 0;
    }
    if (!PlausibleLineFrequency(f)) {
        warnings.push_back(LineError(number, "частота сети " + text + " Гц неправдоподобна"));
        return 0;
    }
    return f;
}

/// A line that can only be a stamp (it has a date or a time in it).
bool LooksLikeStamp(std::string_view line) {
    return line.find('/') != std::string_view::npos || line.find(':') != std::string_view::npos;
}

bool ParseDataType(std::string_view text, TComtradeDataType& type) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "ASCII") {
        type = TComtradeDataType::Ascii;
    } else if (upper == "BINARY") {
        type = TComtradeDataType::Binary;
    } else if (upper == "BINARY32") {
        type = TComtradeDataType::Binary32;
    } else if (upper == "FLOAT32") {
        type = TComtradeDataType::Float32;
    } else {
        return false;
    }
    return true;
}

bool ParseDate(std::string_view text, int32_t revision, int64_t& day) {
    const std::vector<std::string_view> f = SplitFields(text, '/');
    int64_t a = 0, b = 0, y = 0;
    if (f.size() != 3 || !ParseInt64(f[0], a) || !ParseInt64(f[1], b) || !ParseInt64(f[2], y))
        return false;
    // 1991 writes month/day, later revisions day/month; a month above 12 tells the other.
    int64_t d = revision == 1991 ? b : a;
    int64_t m = revision == 1991 ? a : b;
    if (m > 12 && d <= 12) std::swap(d, m);
    if (TrimField(f[2]).size() <= 2) y += y < 70 ? 2000 : 1900;
    if (m < 1 || m > 12 || y < 1 || y > 9999 || d < 1 || d > DaysInMonth(y, static_cast<int>(m)))
        return false;
    day = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
    return true;
}

/// "ss" or "ss.fffffffff": seconds and up to nine digits of their fraction, in nanoseconds.
bool ParseSeconds(std::string_view text, int64_t& ns) {
    text = TrimField(text);
    const size_t dot = text.find('.');
    int64_t whole = 0;
    if (!ParseInt64(text.substr(0, dot), whole) || whole < 0 || whole >= 60) return false;
    int64_t fraction = 0;
    if (dot != std::string_view::npos) {
        std::string_view digits = text.substr(dot + 1);
        if (digits.empty()) return false;
        int64_t scale = 100000000;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            fraction += (c - '0') * scale;
            scale /= 10;
        }
    }
    ns = whole * 1000000000 + fraction;
    return true;
}

bool ParseTimeOfDay(std::string_view text, int64_t& ns) {
    const std::vector<std::string_view> f = SplitFields(text, ':');
    int64_t h = 0, m = 0, s = 0;
    if (f.size() != 3 || !ParseInt64(f[0], h) || !ParseInt64(f[1], m) || !ParseSeconds(f[2], s))
        return false;
    if (h < 0 || h >= 24 || m < 0 || m >= 60) return false;
    ns = (h * 3600 + m * 60) * 1000000000 + s;
    return true;
}

std::string DecodeConfigText(std::string_view text, TComtradeCharset charset) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return std::string(text.substr(3));
    if (IsUtf8WithLetters(text)) return std::string(text);
    return DecodeCodePage(text,
                          charset == TComtradeCharset::Oem ? CodePage::Cp866 : CodePage::Cp1251);
}

/// The channel lines that stand before the line frequency, counted from the next line: the
/// first two lines of one field each, a number and a whole number (the line frequency and the
/// count of rates), end them, as no channel line has a single field. The count is told when
/// such a pair is found; otherwise -1.
int64_t ChannelLinesAhead(const TLines& lines) {
    double lf = 0;
    int64_t nrates = 0;
    const auto single = [](std::string_view line) { return line.find(',') == line.npos; };
    for (size_t k = 0; k + 1 < lines.Left(); ++k)
        if (single(lines.Ahead(k)) && single(lines.Ahead(k + 1)) && ParseReal(lines.Ahead(k), lf) &&
            ParseInt64(lines.Ahead(k + 1), nrates))
            return static_cast<int64_t>(k);
    return -1;
}

/// A count line that does not agree with the channel lines after it: the channels would be
/// read from other lines than theirs (a channel from the line frequency, the rates from a
/// channel line), so the record is refused, naming the count line.
bool CountsAgreeWithLines(const TLines& lines, size_t countLine, int64_t analog, int64_t digital,
                          std::string& error) {
    const int64_t found = ChannelLinesAhead(lines);
    const uint64_t declared = static_cast<uint64_t>(analog) + static_cast<uint64_t>(digital);
    if (found < 0 || static_cast<uint64_t>(found) == declared) return true;
    std::string where;
    if (found > 0)
        where = found == 1 ? ", в строке " + std::to_string(lines.NumberAhead(0))
                           : ", в строках " + std::to_string(lines.NumberAhead(0)) + "–" +
                                 std::to_string(lines.NumberAhead(static_cast<size_t>(found) - 1));
    error = LineError(countLine, "указано каналов " + std::to_string(analog) + "A + " +
                                     std::to_string(digital) + "D = " + std::to_string(declared) +
                                     ", а описаний каналов до строки частоты сети " +
                                     std::to_string(found) + where);
    return false;
}

/// A line's fields without the blanks that pad them, joined by commas as the line has them.
std::string WithoutPadding(std::string_view line) {
    const std::vector<std::string_view> fields = SplitFields(line);
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += TrimField(fields[i]);
    }
    return out;
}

/// The station line, the counts and the channel lines.
bool ParseChannels(TLines& lines, TComtradeConfig& c, std::string& error,
                   std::vector<std::string>& warnings) {
    if (lines.AtEnd()) {
        error = "файл конфигурации пуст";
        return false;
    }
    const std::string_view station = lines.Take();
    c.Title = WithoutPadding(station);
    const std::vector<std::string_view> sf = SplitFields(station);
    if (!sf.empty()) c.Station = std::string(TrimField(sf[0]));
    if (sf.size() >= 2) c.Device = std::string(TrimField(sf[1]));
    int64_t year = 0;
    if (sf.size() >= 3 && ParseInt64(sf[2], year) && year >= 1999)
        c.Revision = static_cast<int32_t>(year);

    const size_t countLine = lines.Number();
    int64_t total = 0, analog = 0, digital = 0;
    if (lines.AtEnd() || !ParseCounts(lines.Take(), total, analog, digital)) {
        error = LineError(countLine, "неверно задано число каналов");
        return false;
    }
    if (!CountsAgreeWithLines(lines, countLine, analog, digital, error)) return false;
    if (static_cast<uint64_t>(analog) + static_cast<uint64_t>(digital) > lines.Left()) {
        error = "файл конфигурации обрывается: описаны не все каналы (" + std::to_string(analog) +
                "A, " + std::to_string(digital) + "D)";
        return false;
    }
    if (total != analog + digital)
        warnings.push_back(LineError(countLine, "общее число каналов " + std::to_string(total) +
                                                    " не равно " + std::to_string(analog) + "A + " +
                                                    std::to_string(digital) + "D"));
    c.AnalogCount = static_cast<int32_t>(analog);
    c.DigitalCount = static_cast<int32_t>(digital);
    c.Channels.reserve(static_cast<size_t>(analog + digital));
    for (int64_t i = 0; i < analog; ++i) {
        const size_t number = lines.Number();
        c.Channels.push_back(
            AnalogChannel(lines.Take(), number, static_cast<size_t>(i) + 1, c.Revision, warnings));
    }
    for (int64_t i = 0; i < digital; ++i) {
        const size_t number = lines.Number();
        c.Channels.push_back(DigitalChannel(lines.Take(), number, c.Revision, warnings));
    }
    return true;
}

/// The line frequency, the rate count and the rate lines.
bool ParseRates(TLines& lines, TComtradeConfig& c, std::string& error,
                std::vector<std::string>& warnings) {
    if (!lines.AtEnd()) {
        const size_t number = lines.Number();
        c.LineFrequency = ParseLineFrequency(lines.Take(), number, warnings);
    }
    const size_t countLine = lines.Number();
    int64_t nrates = 0;
    if (lines.AtEnd() || !ParseInt64(lines.Take(), nrates) || nrates < 0) {
        error = LineError(countLine, "неверно задано число частот дискретизации");
        return false;
    }
    // A rate count of 0 is followed by one line "0,endsamp"; some writers leave it out.
    const bool optional = nrates == 0;
    if (optional) nrates = 1;
    if (static_cast<uint64_t>(nrates) > lines.Left()) {
        error = "файл конфигурации обрывается: описаны не все частоты дискретизации";
        return false;
    }
    for (int64_t i = 0; i < nrates; ++i) {
        TComtradeRate rate;
        const size_t number = lines.Number();
        if (optional && LooksLikeStamp(lines.Peek())) break;
        if (!ParseRate(lines.Take(), number, optional, rate, warnings)) {
            error = LineError(number, "неверно задана частота дискретизации");
            return false;
        }
        if (optional) rate.Rate = 0;
        if (!c.Rates.empty() && rate.LastSample < c.Rates.back().LastSample)
            warnings.push_back(LineError(number, "номера отсчётов частот дискретизации убывают"));
        c.Rates.push_back(rate);
    }
    c.SampleCount = c.Rates.empty() ? 0 : c.Rates.back().LastSample;
    return true;
}

/// The two stamps, the data-file type and the time multiplier.
bool ParseStampsAndType(TLines& lines, TComtradeConfig& c, std::string& error,
                        std::vector<std::string>& warnings) {
    if (lines.Left() < 3) {
        error = "файл конфигурации обрывается: нет отметок времени или типа файла данных";
        return false;
    }
    const std::string_view start = TrimField(lines.Take());
    c.Title += " " + WithoutPadding(start);
    c.Start = ParseComtradeStamp(start, c.Revision);
    c.Trigger = ParseComtradeStamp(lines.Take(), c.Revision);
    const size_t typeLine = lines.Number();
    c.FileType = std::string(TrimField(lines.Take()));
    if (!ParseDataType(c.FileType, c.DataType)) {
        error = LineError(typeLine, "тип файла данных \"" + c.FileType +
                                        "\" не поддерживается (ожидается ASCII, BINARY, "
                                        "BINARY32 или FLOAT32)");
        return false;
    }
    double mult = 0;
    if (!lines.AtEnd() && ParseReal(lines.Peek(), mult)) {
        const size_t number = lines.Number();
        lines.Take();
        if (std::isfinite(mult) && mult > 0)
            c.TimeMultiplier = mult;
        else
            warnings.push_back(LineError(number, "неверный множитель времени; принят 1"));
    }
    return true;
}

}  // namespace

bool TComtradeConfig::TimesFromRates() const {
    if (Rates.empty()) return false;
    return std::all_of(Rates.begin(), Rates.end(),
                       [](const TComtradeRate& r) { return r.Rate > 0 && std::isfinite(r.Rate); });
}

uint64_t TComtradeConfig::BinaryRecordSize() const {
    const uint64_t value = DataType == TComtradeDataType::Binary ? 2 : 4;
    if (DataType == TComtradeDataType::Ascii) return 0;
    return 8 + value * static_cast<uint64_t>(AnalogCount) +
           2 * static_cast<uint64_t>(StatusWords());
}

std::string ComtradeAnalogName(std::string_view id, std::string_view phase,
                               std::string_view units) {
    std::string name(TrimField(id));
    phase = TrimField(phase);
    if (!phase.empty()) {
        name += "-";
        name += phase;
    }
    name += ",";
    name += TrimField(units);
    return std::string(TrimField(name));
}

TComtradeStamp ParseComtradeStamp(std::string_view line, int32_t revision) {
    line = TrimField(line);
    size_t sep = line.find(',');
    if (sep == std::string_view::npos) sep = line.find(' ');
    TComtradeStamp s;
    if (sep == std::string_view::npos) return s;
    s.HasDay = ParseDate(line.substr(0, sep), revision, s.Day);
    s.HasTime = ParseTimeOfDay(line.substr(sep + 1), s.Nanoseconds);
    return s;
}

bool ParseComtradeConfig(std::string_view text, TComtradeCharset charset, TComtradeConfig& config,
                         std::string& error, std::vector<std::string>& warnings) {
    config = TComtradeConfig{};
    const std::string decoded = DecodeConfigText(text, charset);
    TLines lines(decoded);
    return ParseChannels(lines, config, error, warnings) &&
           ParseRates(lines, config, error, warnings) &&
           ParseStampsAndType(lines, config, error, warnings);
}
