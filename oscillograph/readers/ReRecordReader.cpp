#include "oscillograph/readers/ReRecordReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "oscillograph/readers/ReaderFiles.h"
#include "oscillograph/readers/ReaderText.h"
#include "platform/FileIO.h"

namespace {

constexpr size_t kMaxDescriptionBytes = size_t(16) << 20;
constexpr size_t kMaxDataBytes = size_t(1) << 31;

/// Where one channel's samples lie in the data file.
struct TReChannel {
    int64_t TimeWord = 0;   // 1-based
    int64_t ValueWord = 0;  // 1-based
    int64_t Count = 0;      // samples
    size_t Group = 0;       // the channels of one group share their times
};

/// Integers of a description, read across line ends, with the line of the last one.
class TTokens {
public:
    explicit TTokens(std::string_view text) : text_(text) {}

    size_t Pos() const { return pos_; }
    void Seek(size_t pos) { pos_ = std::min(pos, text_.size()); }
    bool AtEnd() const { return pos_ >= text_.size(); }

    /// The next line (from the current position to its end) without its line end.
    std::string_view Line() {
        const size_t lf = text_.find('\n', pos_);
        std::string_view line = text_.substr(pos_, lf == std::string_view::npos ? lf : lf - pos_);
        pos_ = lf == std::string_view::npos ? text_.size() : lf + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }
    /// Skips to the start of the next line.
    void SkipLine() { Line(); }

    /// The next integer, line ends skipped; false when there is none or it is no integer.
    bool Int(int64_t& v) {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
        const size_t start = pos_;
        while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
        return pos_ > start && ParseInt64(text_.substr(start, pos_ - start), v) && v >= INT32_MIN &&
               v <= INT32_MAX;
    }

private:
    static bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\x1A';
    }

    std::string_view text_;
    size_t pos_ = 0;
};

/// The label of a group's type code; any other code keeps the label before.
void LabelOf(int64_t type, std::string& label) {
    if (type == 0)
        label = "I";
    else if (type == 1)
        label = "U";
    else if (type == 11)
        label = "Uф";
    else if (type == 12)
        label = "F";
}

/// Parses the description into the channel table and where each channel lies; the frame
/// length into frame. False with the error in res.
bool ParseDescription(std::string_view text, int64_t& frame, std::vector<TReChannel>& where,
                      TReadResult& res) {
    TTokens t(text);
    t.SkipLine();
    const std::string_view second = t.Line();
    if (second.empty() || second[0] != 'N' || !ParseInt64(TrimField(second.substr(1)), frame) ||
        frame < 1 || frame > INT32_MAX) {
        res.Error = "во второй строке описания нет длины кадра «N<число>» больше 0";
        return false;
    }
    std::string label;
    TRecord& r = res.Record;
    for (;;) {
        const size_t lineStart = t.Pos();
        const std::string_view header = t.Line();
        if (TrimField(header).empty()) {
            if (t.AtEnd()) {
                res.Warnings.push_back("в описании нет строки конца «E»");
                break;
            }
            continue;
        }
        if (header[0] == 'E') break;
        (void)lineStart;
        int64_t type = 0, unused = 0, n = 0, timeWord = 0, count = 0;
        const size_t group = r.Channels.size() + 1;
        if (!t.Int(type) || !t.Int(unused) || !t.Int(n) || !t.Int(timeWord) || !t.Int(count)) {
            res.Error = "описание группы после канала " + std::to_string(group - 1) +
                        " неполно или не из целых чисел";
            return false;
        }
        if (n < 0 || timeWord < 1 || count < 0) {
            res.Error = "в описании группы неверно число каналов (" + std::to_string(n) +
                        "), слово времени (" + std::to_string(timeWord) + ") или число отсчётов (" +
                        std::to_string(count) + ")";
            return false;
        }
        LabelOf(type, label);
        for (int64_t c = 0; c < n; ++c) {
            int64_t valueWord = 0, number = 0;
            if (!t.Int(unused) || !t.Int(valueWord) || !t.Int(number)) {
                res.Error = "описание канала " + std::to_string(r.Channels.size() + 1) +
                            " неполно или не из целых чисел";
                return false;
            }
            if (valueWord < 1) {
                res.Error = "у канала " + label + std::to_string(number) +
                            " неверно слово значения (" + std::to_string(valueWord) + ")";
                return false;
            }
            TRecordChannel ch;
            ch.Name = label + std::to_string(number);
            r.Channels.push_back(std::move(ch));
            where.push_back({timeWord, valueWord, count, group});
        }
        // The next group header or the end stands on the line after the last number.
        const size_t lf = text.find('\n', t.Pos());
        t.Seek(lf == std::string_view::npos ? text.size() : lf + 1);
    }
    r.AnalogCount = static_cast<int32_t>(r.Channels.size());
    for (const TReChannel& w : where) r.SampleCount = std::max(r.SampleCount, w.Count);
    if (r.Channels.empty()) {
        res.Error = "в описании нет ни одного канала";
        return false;
    }
    return true;
}

float LoadFloat(const uint8_t* p) {
    const uint32_t bits = LoadLe32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

/// The samples of the channel a data file of `words` words holds: its count, or fewer.
int64_t SamplesHeld(const TReChannel& w, int64_t frame, uint64_t words) {
    const uint64_t last = static_cast<uint64_t>(std::max(w.TimeWord, w.ValueWord));
    if (w.Count == 0 || last > words) return 0;
    return std::min<int64_t>(w.Count, static_cast<int64_t>((words - last) / frame) + 1);
}

/// Reads the wanted channels' times and values from the data file, group after group, frame
/// after frame.
bool ReadData(std::string_view data, int64_t frame, const std::vector<TReChannel>& where,
              const TReadOptions& options, TReadResult& res) {
    TRecord& r = res.Record;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    const uint64_t words = data.size() / 4;
    const size_t n = r.Channels.size();
    r.Columns.resize(n);
    r.ChannelTimes.resize(n);
    std::string cut;
    size_t badTimes = 0;
    std::vector<size_t> badValues(n, 0);  // per channel
    // Places in the data are kept as byte offsets: a pointer is formed only to a sample the
    // data holds (an empty data file may have no bytes at all to point into).
    struct TWanted {
        size_t Index;
        int64_t Held;
        size_t Value;  // [byte] the first sample's value
        float* Column;
    };
    for (size_t first = 0; first < n;) {
        size_t end = first;
        while (end < n && where[end].Group == where[first].Group) ++end;
        std::vector<TWanted> wanted;
        int64_t held = 0;
        for (size_t i = first; i < end; ++i) {
            if (!options.Wants(i)) continue;
            const int64_t h = SamplesHeld(where[i], frame, words);
            if (h < where[i].Count)
                cut += (cut.empty() ? "" : ", ") + r.Channels[i].Name + " (" + std::to_string(h) +
                       " из " + std::to_string(where[i].Count) + ")";
            wanted.push_back({i, h, 4 * static_cast<size_t>(where[i].ValueWord - 1),
                              r.Columns[i].MakeFloat32(static_cast<size_t>(h))});
            held = std::max(held, h);
        }
        if (!wanted.empty()) {
            MasReal times(static_cast<size_t>(held));
            const size_t time = 4 * static_cast<size_t>(where[first].TimeWord - 1);
            const size_t step = 4 * static_cast<size_t>(frame);
            double last = 0;
            for (int64_t k = 0; k < held; ++k) {
                const size_t at = static_cast<size_t>(k) * step;
                const float t = LoadFloat(bytes + time + at);
                if (std::isfinite(t))
                    last = t;
                else
                    ++badTimes;
                times[static_cast<size_t>(k)] = last;
                for (const TWanted& w : wanted) {
                    if (k >= w.Held) continue;
                    float v = LoadFloat(bytes + w.Value + at);
                    if (!std::isfinite(v)) {
                        ++badValues[w.Index];
                        v = 0;
                    }
                    w.Column[k] = v;
                }
            }
            auto shared = std::make_shared<const MasReal>(std::move(times));
            for (const TWanted& w : wanted)
                r.ChannelTimes[w.Index] = w.Held == held
                                              ? shared
                                              : std::make_shared<const MasReal>(
                                                    shared->begin(), shared->begin() + w.Held);
        }
        if (!TellReadProgress(options, double(end) / double(n), res)) return false;
        first = end;
    }
    r.TimeGrain.Relative = 0x1p-23;  // single-precision times
    if (!cut.empty())
        res.Warnings.push_back("файл данных короче описания, прочитаны не все отсчёты: " + cut);
    if (badTimes > 0)
        res.Warnings.push_back(std::to_string(badTimes) +
                               " значений времени не числа: взято время отсчёта перед ними");
    std::string bad;
    for (size_t i = 0; i < n; ++i)
        if (badValues[i] > 0)
            bad += (bad.empty() ? "" : ", ") + r.Channels[i].Name + " — " +
                   std::to_string(badValues[i]);
    if (!bad.empty()) res.Warnings.push_back("значения, которые не числа (приняты 0): " + bad);
    return true;
}

/// True when a data file of `bytes` holds a sample of a channel.
bool HoldsSamples(int64_t frame, const std::vector<TReChannel>& where, uint64_t bytes) {
    return std::any_of(where.begin(), where.end(),
                       [&](const TReChannel& w) { return SamplesHeld(w, frame, bytes / 4) > 0; });
}

/// Reads the samples into the record whose header is parsed; on a cancel it keeps none.
void ReadSamples(std::string_view data, int64_t frame, const std::vector<TReChannel>& where,
                 const TReadOptions& options, TReadResult& res) {
    if (!ReadData(data, frame, where, options, res)) {
        res.Record.Columns.clear();
        res.Record.ChannelTimes.clear();
    }
}

}  // namespace

int TReRecordReader::Sniff(std::string_view head, std::string_view fileName) const {
    int score = UpperExtension(fileName) == ".FG" ? 50 : 0;
    const size_t lf = head.find('\n');
    if (lf != std::string_view::npos && lf + 1 < head.size() && head[lf + 1] == 'N') {
        std::string_view second = head.substr(lf + 2);
        second = TrimField(second.substr(0, second.find('\n')));
        int64_t n = 0;
        if (ParseInt64(second, n) && n > 0) score += 40;
    }
    return std::min(score, 100);
}

TReadResult ReadReRecordBytes(std::string_view description, std::optional<std::string_view> data,
                              const TReadOptions& options) {
    TReadResult res;
    int64_t frame = 0;
    std::vector<TReChannel> where;
    if (!ParseDescription(description, frame, where, res)) return res;
    if (!data) {
        if (!options.HeaderOnly) res.Error = "нет файла данных .REC";
        return res;
    }
    if (options.HeaderOnly) {
        if (!HoldsSamples(frame, where, data->size()))
            res.Error = "в файле данных .REC нет ни одного отсчёта";
        return res;
    }
    ReadSamples(*data, frame, where, options, res);
    return res;
}

TReadResult TReRecordReader::Read(const std::string& path, const TReadOptions& options) const {
    TReadResult res;
    const std::optional<TFileBytes> description = ReadRecordFile(path, kMaxDescriptionBytes, res);
    if (!description) return res;
    int64_t frame = 0;
    std::vector<TReChannel> where;
    if (!ParseDescription(AsText(*description), frame, where, res)) {
        NameFileInError(path, res);
        return res;
    }
    // The data file is looked at already when the header is read: a record that has nothing
    // to show is refused before its channels are chosen.
    const std::string dataPath = CompanionFileName(path, ".REC");
    if (dataPath.empty()) {
        res.Error = "Файл данных <" + ExtractFileName(ChangeFileExt(path, ".REC")) + "> не найден!";
        return res;
    }
    if (options.HeaderOnly) {
        struct stat st {};
        if (::stat(dataPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            res.Error = "Не удаётся прочитать файл <" + ExtractFileName(dataPath) + ">";
        else if (!HoldsSamples(frame, where, static_cast<uint64_t>(st.st_size)))
            res.Error = RecordWithoutSamplesText(ExtractFileName(path));
        return res;
    }
    TReadResult failed;
    const std::optional<TFileBytes> data = ReadRecordFile(dataPath, kMaxDataBytes, failed);
    if (!data) return failed;
    ReadSamples(AsText(*data), frame, where, options, res);
    NameFileInError(path, res);
    return res;
}
