/*
 * Turns a text table of numbers into a record, going through the sample lines twice. The first
 * pass counts them so that the columns get their full size at once; the second parses the numbers
 * straight into place. One cursor takes the signature, the names and the samples in that order, so
 * its line numbers are those of the file and can be quoted in messages. A value that is no number
 * stops the read, while a line with too few or too many values only adds to a warning.
 */
#include "oscillograph/readers/TextRecordReader.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "oscillograph/readers/ReaderFiles.h"
#include "oscillograph/readers/ReaderText.h"

namespace {

constexpr size_t kMaxTextBytes = size_t(1) << 31;

/// Lines of a text, one at a time, without their line ends.
class TLineCursor {
public:
    explicit TLineCursor(std::string_view text) : rest_(text) {}

    bool AtEnd() const { return done_; }
    /// The next line; false at the end of the text.
    bool Next(std::string_view& line) {
        if (done_) return false;
        const size_t lf = rest_.find('\n');
        line = rest_.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The piece after the last line feed is handed out as a line even when it is empty. So
        // "a\n" gives two lines, "a" and an empty one, and an empty text gives one empty line.
        if (lf == std::string_view::npos) {
            done_ = true;
            rest_ = {};
        } else {
            rest_.remove_prefix(lf + 1);
        }
        ++number_;
        return true;
    }
    /// The number (from 1) of the line last taken.
    size_t Number() const { return number_; }
    std::string_view Rest() const { return rest_; }

private:
    // A view, not a copy: the text must outlive the cursor and the lines taken from it.
    std::string_view rest_;
    size_t number_ = 0;
    bool done_ = false;
};

// These are the blanks ReaderText.h names for trimming, and the two sets must stay alike: a line
// that is not empty after TrimField is expected to hold at least one token.
bool IsSampleBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\x1A';
}

/// The next number field of a sample line from pos; false when the line has none left.
bool NextToken(std::string_view line, size_t& pos, std::string_view& token) {
    while (pos < line.size() && IsSampleBlank(line[pos])) ++pos;
    if (pos >= line.size()) return false;
    const size_t start = pos;
    while (pos < line.size() && !IsSampleBlank(line[pos])) ++pos;
    // pos is left just behind the token, so repeated calls with the same pos walk along the line.
    token = line.substr(start, pos - start);
    return true;
}

/// The channel names of the second line: its words at runs of blanks, the first (time) dropped.
std::vector<std::string> ChannelNames(std::string_view line) {
    std::vector<std::string> names;
    size_t pos = 0;
    bool first = true;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos >= line.size()) break;
        const size_t start = pos;
        while (pos < line.size() && line[pos] != ' ') ++pos;
        // Each name is decoded by itself, so whether it is kept as UTF-8 is decided name by name.
        if (!first) names.push_back(DecodeRecordText(line.substr(start, pos - start)));
        first = false;
    }
    return names;
}

/// The power of ten of the last digit of a number written as text: -6 for 0.000833, -2 for
/// 1.5e-1, 0 for 12.
int LastDigitPower(std::string_view number) {
    // For "1.5e-1" the exponent gives -1 and is cut off; "1.5" has one digit after the point, so
    // the result is -1 - 1 = -2.
    const size_t e = number.find_first_of("eE");
    int power = 0;
    if (e != std::string_view::npos) {
        int exponent = 0;
        const std::string_view text = number.substr(e + 1);
        const size_t from = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
        // Stopping after six characters keeps the exponent at 999999 or less, so the int cannot
        // overflow on a long row of digits.
        for (size_t i = from; i < text.size() && i < 6; ++i)
            if (text[i] >= '0' && text[i] <= '9') exponent = exponent * 10 + (text[i] - '0');
        power = from == 1 && text[0] == '-' ? -exponent : exponent;
        number = number.substr(0, e);
    }
    const size_t point = number.find('.');
    if (point != std::string_view::npos) power -= static_cast<int>(number.size() - point - 1);
    return power;
}

size_t CountSampleLines(std::string_view rest) {
    // A cursor of its own on the same text: the caller's cursor stays at the first sample line.
    // What counts as a sample line must match the test in ReadSamples, or the columns would be
    // longer than the samples filled in.
    TLineCursor lines(rest);
    size_t n = 0;
    std::string_view line;
    while (lines.Next(line))
        if (!TrimField(line).empty()) ++n;
    return n;
}

/// Reads the sample lines into the record's times and columns.
bool ReadSamples(TLineCursor& lines, size_t total, const TReadOptions& options, TReadResult& res) {
    TRecord& r = res.Record;
    const size_t channels = r.Channels.size();
    MakeFresh(r.Times, total);
    r.Columns.resize(channels);
    // A null pointer marks a channel that is not wanted. Its values are still parsed to get past
    // them, so a bad number there refuses the file too.
    std::vector<double*> out(channels, nullptr);
    for (size_t i = 0; i < channels; ++i)
        if (options.Wants(i)) out[i] = r.Columns[i].MakeFloat64(total);
    size_t k = 0, shortLines = 0, firstShort = 0, longLines = 0, firstLong = 0;
    int finest = INT_MAX;  // the power of ten of the times' finest last digit
    const size_t textBytes = lines.Rest().size() + 1;
    std::string_view line;
    // The bound on k keeps writes inside the columns, which hold exactly total samples.
    while (k < total && lines.Next(line)) {
        if (TrimField(line).empty()) continue;
        size_t pos = 0;
        std::string_view token;
        double v = 0;
        NextToken(line, pos, token);
        if (!ParseReal(token, v)) {
            res.Error = "строка " + std::to_string(lines.Number()) + ": время «" +
                        std::string(token.substr(0, 40)) + "» не число";
            return false;
        }
        r.Times[k] = v;
        finest = std::min(finest, LastDigitPower(token));
        size_t c = 0;
        for (; c < channels && NextToken(line, pos, token); ++c) {
            if (!ParseReal(token, v)) {
                res.Error = "строка " + std::to_string(lines.Number()) + ", сигнал " +
                            r.Channels[c].Name + ": значение «" + std::string(token.substr(0, 40)) +
                            "» не число";
                return false;
            }
            if (out[c]) out[c][k] = v;
        }
        if (c < channels) {
            // Only the first such line's number is kept; the counter goes on for the warning.
            if (shortLines++ == 0) firstShort = lines.Number();
            for (; c < channels; ++c)
                if (out[c]) out[c][k] = 0;
        } else if (NextToken(line, pos, token) && longLines++ == 0) {
            // One token beyond the last channel is enough to count the line. It is not parsed, so
            // text there is no error.
            firstLong = lines.Number();
        }
        ++k;
        // Progress is told once every 65536 samples, as the share of the text's bytes already
        // passed.
        if (k % 65536 == 0 &&
            !TellReadProgress(options, 1.0 - double(lines.Rest().size()) / double(textBytes), res))
            return false;
    }
    // The times are known to the last decimal they are written with.
    if (k > 0) r.TimeGrain.Unit = std::pow(10.0, std::max(finest, -20));
    // One line gives " (строка 7)", several give " (первая — строка 7)".
    const auto first = [](size_t count, size_t line) {
        return std::string(count == 1 ? " (строка " : " (первая — строка ") + std::to_string(line) +
               ")";
    };
    if (shortLines > 0)
        res.Warnings.push_back(
            "строки, в которых значений меньше, чем сигналов: " + std::to_string(shortLines) +
            first(shortLines, firstShort) + "; недостающие значения приняты 0");
    if (longLines > 0)
        res.Warnings.push_back(
            "строки, в которых значений больше, чем сигналов: " + std::to_string(longLines) +
            first(longLines, firstLong) + "; лишние значения не прочитаны");
    return true;
}

}  // namespace

int TTextRecordReader::Sniff(std::string_view head, std::string_view fileName) const {
    int score = UpperExtension(fileName) == ".TGR" ? 50 : 0;
    std::string first(TrimField(head.substr(0, head.find('\n'))));
    for (char& c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The line feed is required so that the first line is known to be complete. Signature and
    // extension give 50 each, so a file with both reaches 100.
    if (first == "TGR" && head.find('\n') != std::string_view::npos) score += 50;
    return std::min(score, 100);
}

TReadResult ReadTextRecordBytes(std::string_view text, const TReadOptions& options) {
    TReadResult res;
    TLineCursor lines(text);
    std::string_view line;
    // The result needs no check: the first call succeeds even on an empty text, and the empty line
    // then fails the signature test.
    lines.Next(line);
    std::string first(TrimField(line));
    for (char& c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (first != "TGR") {
        res.Error = "первая строка файла не «TGR»: это не запись текстового формата";
        return res;
    }
    // Next leaves line unchanged when it returns false, so it is emptied here; otherwise the
    // signature line would be taken for the names.
    if (!lines.Next(line)) line = {};
    for (std::string& name : ChannelNames(line)) {
        TRecordChannel c;
        c.Name = std::move(name);
        res.Record.Channels.push_back(std::move(c));
    }
    TRecord& r = res.Record;
    r.AnalogCount = static_cast<int32_t>(r.Channels.size());
    if (r.Channels.empty()) {
        res.Error = "во второй строке файла нет имён сигналов после имени времени";
        return res;
    }
    // Counting has to wait until both header lines are taken, as Rest() then starts at the
    // samples. It is done for a header-only read as well, so SampleCount is exact there too.
    const size_t total = CountSampleLines(lines.Rest());
    r.SampleCount = static_cast<int64_t>(total);
    if (total == 0) {
        res.Error = "в файле нет ни одной строки отсчётов, показывать нечего";
        return res;
    }
    if (options.HeaderOnly) return res;
    // After a bad number or a cancelled read the samples are dropped, but the channels, the counts
    // and the error stay in the result.
    if (!ReadSamples(lines, total, options, res)) {
        r.Times.clear();
        r.Columns.clear();
    }
    return res;
}

TReadResult TTextRecordReader::Read(const std::string& path, const TReadOptions& options) const {
    TReadResult res;
    const std::optional<TFileBytes> bytes = ReadRecordFile(path, kMaxTextBytes, res);
    if (!bytes) return res;
    res = ReadTextRecordBytes(AsText(*bytes), options);
    // The parser sees only the text and knows no path, so the file can be named in the error only
    // here.
    NameFileInError(path, res);
    return res;
}
