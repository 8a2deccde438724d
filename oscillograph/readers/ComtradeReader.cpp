#include "oscillograph/readers/ComtradeReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/TextUtils.h"
#include "oscillograph/readers/ReaderFiles.h"
#include "oscillograph/readers/ReaderText.h"
#include "platform/FileIO.h"

namespace {

constexpr size_t kMaxConfigBytes = size_t(64) << 20;
/// Bytes of a data file handled at a time: read, decoded, progress told.
constexpr size_t kBlockBytes = size_t(1) << 20;

// --- Little-endian fields ------------------------------------------------------------------

uint16_t LoadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int16_t LoadI16(const uint8_t* p) {
    return static_cast<int16_t>(LoadU16(p));
}

int32_t LoadI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}

float LoadF32(const uint8_t* p) {
    const uint32_t bits = static_cast<uint32_t>(LoadI32(p));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// --- Header -----------------------------------------------------------------------------------

const TConfigGraph& ConfigOf(const TReadOptions& options) {
    return options.Config ? *options.Config : ConfigGraph;
}

TComtradeCharset CharsetOf(const TReadOptions& options) {
    return ConfigOf(options).ComtradeCharset == 0 ? TComtradeCharset::Oem
                                                  : TComtradeCharset::Windows;
}

/// A frequency as the user reads it: "50", "16.7", "1E+308".
std::string FrequencyText(double f) {
    return FormatFloatGeneral(f);
}

/// A record of another line frequency than the one the analyses take from the settings.
void CompareLineFrequency(const TComtradeConfig& c, const TReadOptions& options,
                          std::vector<std::string>& warnings) {
    constexpr double kTolerance = 0.01;  // [Hz]
    const double main = ConfigOf(options).MainFrequency;
    if (!(c.LineFrequency > 0) || !(main > 0) || std::fabs(c.LineFrequency - main) <= kTolerance)
        return;
    warnings.push_back("частота сети записи " + FrequencyText(c.LineFrequency) +
                       " Гц, а в настройках " + FrequencyText(main) +
                       " Гц: анализы записи ведутся с частотой из настроек");
}

void FillHeader(const TComtradeConfig& c, TRecord& r) {
    r.Title = c.Title;
    r.FileType = c.FileType;
    r.Channels = c.Channels;
    r.AnalogCount = c.AnalogCount;
    r.DiscreteCount = c.DigitalCount;
    r.SampleCount = c.SampleCount;
    r.StartTime = c.Start.HasTime ? c.Start.Seconds() : 0;
    r.TriggerTime = c.Trigger.HasTime ? c.Trigger.Seconds() : 0;
    const auto stamp = [](const TComtradeStamp& s) {
        return s.HasDay && s.HasTime ? TRecordStamp{true, s.Day, s.Nanoseconds} : TRecordStamp{};
    };
    r.StartStamp = stamp(c.Start);
    r.TriggerStamp = stamp(c.Trigger);
    if (c.Start.HasTime && c.Trigger.HasTime) {
        r.HasTrigger = true;
        int64_t ns = c.Trigger.Nanoseconds - c.Start.Nanoseconds;
        // A record over midnight: the dates tell; dates further apart are not believed.
        if (c.Start.HasDay && c.Trigger.HasDay && std::abs(c.Trigger.Day - c.Start.Day) <= 1)
            ns += (c.Trigger.Day - c.Start.Day) * 86400 * int64_t(1000000000);
        r.TriggerOffset = static_cast<double>(ns) / 1e9;
    }
}

/// The time of every sample from the rate lines, the first at t0.
void TimesFromRates(const std::vector<TComtradeRate>& rates, double t0, MasReal& times) {
    size_t k = 0;
    double anchorTime = t0;
    size_t anchor = 0;
    for (size_t i = 0; i < rates.size() && k < times.size(); ++i) {
        const double step = 1.0 / rates[i].Rate;
        if (i > 0 && k > 0) {
            anchorTime = times[k - 1] + step;
            anchor = k;
        }
        const bool last = i + 1 == rates.size();
        const size_t end =
            last ? times.size()
                 : std::min(times.size(),
                            static_cast<size_t>(std::max<int64_t>(rates[i].LastSample, 0)));
        for (; k < end; ++k) times[k] = anchorTime + static_cast<double>(k - anchor) * step;
    }
}

// --- Binary data ------------------------------------------------------------------------------

/// Where one sample's fields lie and where they go.
class TBinaryDecoder {
public:
    TBinaryDecoder(const TComtradeConfig& c, const TReadOptions& options, size_t records,
                   TRecord& r)
        : c_(c), size_(static_cast<size_t>(c.BinaryRecordSize())), r_(r) {
        valueBytes_ = c.DataType == TComtradeDataType::Binary ? 2 : 4;
        stamps_ = !c.TimesFromRates();
        r.Times.assign(records, 0.0);
        r.Columns.resize(c.Channels.size());
        for (size_t i = 0; i < c.Channels.size(); ++i) {
            if (!options.Wants(i)) continue;
            TSampleColumn& col = r.Columns[i];
            if (static_cast<int32_t>(i) >= c.AnalogCount)
                col.MakeBits(records);
            else if (c.DataType == TComtradeDataType::Binary)
                col.MakeInt16(records);
            else if (c.DataType == TComtradeDataType::Binary32)
                col.MakeInt32(records);
            else
                col.MakeFloat32(records);
            col.SetMarksGaps(c.MarksMissingSamples());
        }
    }

    size_t RecordSize() const { return size_; }
    /// Records per block: a multiple of 64 so that every block starts a whole word of bits.
    size_t BlockRecords() const { return std::max<size_t>(64, kBlockBytes / size_ / 64 * 64); }

    /// Decodes `count` records at p, the first being sample `first` (a multiple of 64).
    void Decode(const uint8_t* p, size_t count, size_t first) {
        DecodeTimes(p, count, first);
        for (size_t i = 0; i < r_.Columns.size(); ++i) {
            TSampleColumn& col = r_.Columns[i];
            if (col.Empty()) continue;
            if (static_cast<int32_t>(i) < c_.AnalogCount)
                DecodeAnalog(col, 8 + valueBytes_ * i, p, count, first);
            else
                DecodeBits(col, i - static_cast<size_t>(c_.AnalogCount), p, count, first);
        }
    }

    /// The stamps made times; the rates' times from the first stamp.
    void Finish(double firstStamp) {
        if (!stamps_) TimesFromRates(c_.Rates, firstStamp * c_.TimeMultiplier * 1e-6, r_.Times);
    }

private:
    void DecodeTimes(const uint8_t* p, size_t count, size_t first) {
        if (!stamps_) return;
        const double scale = c_.TimeMultiplier * 1e-6;
        double* t = r_.Times.data() + first;
        for (size_t k = 0; k < count; ++k) t[k] = LoadI32(p + k * size_ + 4) * scale;
    }

    void DecodeAnalog(TSampleColumn& col, size_t offset, const uint8_t* p, size_t count,
                      size_t first) const {
        const uint8_t* q = p + offset;
        switch (col.Storage()) {
            case TSampleColumn::TStorage::Int16: {
                int16_t* d = col.Int16Data() + first;
                for (size_t k = 0; k < count; ++k) d[k] = LoadI16(q + k * size_);
                break;
            }
            case TSampleColumn::TStorage::Int32: {
                int32_t* d = col.Int32Data() + first;
                for (size_t k = 0; k < count; ++k) d[k] = LoadI32(q + k * size_);
                break;
            }
            default: {
                float* d = col.Float32Data() + first;
                for (size_t k = 0; k < count; ++k) d[k] = LoadF32(q + k * size_);
                break;
            }
        }
    }

    void DecodeBits(TSampleColumn& col, size_t digital, const uint8_t* p, size_t count,
                    size_t first) const {
        const uint8_t* q =
            p + 8 + valueBytes_ * static_cast<size_t>(c_.AnalogCount) + 2 * (digital / 16);
        const unsigned bit = digital % 16;
        uint64_t* words = col.BitWords() + first / 64;
        for (size_t r = 0; r < count; r += 64) {
            const size_t n = std::min<size_t>(64, count - r);
            uint64_t w = 0;
            for (size_t k = 0; k < n; ++k)
                w |= static_cast<uint64_t>((LoadU16(q + (r + k) * size_) >> bit) & 1u) << k;
            words[r / 64] = w;
        }
    }

    const TComtradeConfig& c_;
    size_t size_;
    size_t valueBytes_ = 2;
    bool stamps_ = true;
    TRecord& r_;
};

/// The number of samples a binary data file of `bytes` holds, with the warnings it deserves.
size_t BinarySamples(const TComtradeConfig& c, uint64_t bytes, std::vector<std::string>& warnings) {
    const uint64_t size = c.BinaryRecordSize();
    const uint64_t whole = bytes / size;
    const uint64_t declared = static_cast<uint64_t>(std::max<int64_t>(c.SampleCount, 0));
    if (declared == 0) return static_cast<size_t>(whole);
    if (whole < declared)
        warnings.push_back("файл данных короче, чем указано в файле конфигурации: прочитано " +
                           std::to_string(whole) + " из " + std::to_string(declared) + " отсчётов");
    return static_cast<size_t>(std::min(whole, declared));
}

bool TellProgress(const TReadOptions& options, uint64_t done, uint64_t total, TReadResult& res) {
    if (!options.Progress) return true;
    const double share = total ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    if (options.Progress(std::min(share, 1.0))) return true;
    res.Cancelled = true;
    res.Error = kComtradeCancelled;
    return false;
}

/// Reads a binary data file through `read` (which fills a buffer and gives the bytes read,
/// 0 at the end, -1 on an error).
template <class ReadFn>
bool ReadBinary(const TComtradeConfig& c, uint64_t bytes, const TReadOptions& options,
                TReadResult& res, ReadFn&& read) {
    const size_t samples = BinarySamples(c, bytes, res.Warnings);
    TBinaryDecoder decoder(c, options, samples, res.Record);
    const size_t size = decoder.RecordSize();
    std::vector<uint8_t> block(std::min(decoder.BlockRecords(), std::max<size_t>(samples, 1)) *
                               size);
    double firstStamp = 0;
    size_t done = 0;
    while (done < samples) {
        const size_t want = std::min(block.size() / size, samples - done) * size;
        size_t got = 0;
        while (got < want) {
            const long n = read(block.data() + got, want - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        const size_t count = got / size;
        if (count == 0) break;
        if (done == 0) firstStamp = LoadI32(block.data() + 4);
        decoder.Decode(block.data(), count, done);
        done += count;
        if (count * size < want) break;
        if (!TellProgress(options, done * size, samples * size, res)) return false;
    }
    if (done < samples) {
        res.Warnings.push_back("файл данных прочитан не полностью: " + std::to_string(done) +
                               " из " + std::to_string(samples) + " отсчётов");
        res.Record.Times.resize(done);
        for (TSampleColumn& col : res.Record.Columns) col.Truncate(done);
    }
    decoder.Finish(firstStamp);
    res.Record.SampleCount = static_cast<int64_t>(done);
    return true;
}

// --- ASCII data -------------------------------------------------------------------------------

/// Lines of an ASCII data file, taken one at a time.
class TAsciiDecoder {
public:
    TAsciiDecoder(const TComtradeConfig& c, const TReadOptions& options, uint64_t bytes, TRecord& r)
        : c_(c), r_(r) {
        stamps_ = !c.TimesFromRates();
        const uint64_t minLine = 2 + c.Channels.size();  // the fields' commas and the line end
        uint64_t expect = bytes / minLine;
        if (c.SampleCount > 0) expect = std::min<uint64_t>(expect, c.SampleCount);
        r.Times.reserve(static_cast<size_t>(expect));
        r.Columns.resize(c.Channels.size());
        for (size_t i = 0; i < c.Channels.size(); ++i) {
            if (!options.Wants(i)) continue;
            if (static_cast<int32_t>(i) < c.AnalogCount) {
                r.Columns[i].MakeFloat64(0);
                r.Columns[i].Reserve(static_cast<size_t>(expect));
            } else {
                r.Columns[i].MakeBits(0);
            }
        }
    }

    /// Takes the next piece of the file.
    void Feed(std::string_view piece) {
        while (!piece.empty()) {
            const size_t lf = piece.find('\n');
            if (lf == std::string_view::npos) {
                carry_.append(piece);
                return;
            }
            if (carry_.empty()) {
                Line(piece.substr(0, lf));
            } else {
                carry_.append(piece.substr(0, lf));
                Line(carry_);
                carry_.clear();
            }
            piece.remove_prefix(lf + 1);
        }
    }

    void Finish(std::vector<std::string>& warnings) {
        if (!carry_.empty()) Line(carry_);
        carry_.clear();
        const size_t n = r_.Times.size();
        if (!stamps_) TimesFromRates(c_.Rates, firstStamp_ * c_.TimeMultiplier * 1e-6, r_.Times);
        r_.SampleCount = static_cast<int64_t>(n);
        if (c_.SampleCount > 0 && static_cast<int64_t>(n) < c_.SampleCount)
            warnings.push_back("файл данных короче, чем указано в файле конфигурации: прочитано " +
                               std::to_string(n) + " из " + std::to_string(c_.SampleCount) +
                               " отсчётов");
        if (badLines_ > 0)
            warnings.push_back("в " + std::to_string(badLines_) +
                               " строках файла данных пропущены или неверны значения (приняты 0)");
        if (badStamps_ > 0)
            warnings.push_back("в " + std::to_string(badStamps_) +
                               " строках файла данных неверна метка времени");
    }

private:
    void Line(std::string_view line) {
        if (TrimField(line).empty()) return;  // blank lines are no samples
        size_t pos = 0;
        bool bad = false;
        auto next = [&](std::string_view& field) {
            if (pos > line.size()) return false;
            const size_t comma = line.find(',', pos);
            const size_t end = comma == std::string_view::npos ? line.size() : comma;
            field = line.substr(pos, end - pos);
            pos = end + 1;
            return true;
        };
        std::string_view field;
        next(field);  // the sample number
        double stamp = 0;
        const bool stampOk = next(field) && ParseReal(field, stamp);
        if (r_.Times.empty()) firstStamp_ = stampOk ? stamp : 0;
        if (stamps_) {
            if (!stampOk) {
                ++badStamps_;
                stamp = r_.Times.empty() ? 0 : r_.Times.back() / (c_.TimeMultiplier * 1e-6);
            }
            r_.Times.push_back(stamp * c_.TimeMultiplier * 1e-6);
        } else {
            r_.Times.push_back(0);
        }
        for (size_t i = 0; i < r_.Columns.size(); ++i) {
            const bool present = next(field);
            TSampleColumn& col = r_.Columns[i];
            if (col.Storage() == TSampleColumn::TStorage::Empty) {
                bad = bad || !present;
                continue;
            }
            const bool bits = col.Storage() == TSampleColumn::TStorage::Bits;
            double v = 0;
            const bool number = present && ParseReal(field, v);
            if (!bits && Missing(number, present, field, v)) {
                col.PushFloat64(std::numeric_limits<double>::quiet_NaN());
                continue;
            }
            if (!number) {
                bad = true;
                v = 0;
            }
            if (bits)
                col.PushBit(v != 0);
            else
                col.PushFloat64(v);
        }
        if (bad) ++badLines_;
    }

    /// An analog field that marks a missing sample, in a revision that marks them: the value
    /// 99999 (number and v tell what was read), an empty or absent field.
    bool Missing(bool number, bool present, std::string_view field, double v) const {
        if (!c_.MarksMissingSamples()) return false;
        return number ? v == kAsciiMissing : !present || TrimField(field).empty();
    }

    static constexpr double kAsciiMissing = 99999;

    const TComtradeConfig& c_;
    TRecord& r_;
    bool stamps_ = true;
    double firstStamp_ = 0;
    std::string carry_;
    size_t badLines_ = 0;
    size_t badStamps_ = 0;
};

template <class ReadFn>
bool ReadAscii(const TComtradeConfig& c, uint64_t bytes, const TReadOptions& options,
               TReadResult& res, ReadFn&& read) {
    TAsciiDecoder decoder(c, options, bytes, res.Record);
    std::vector<char> block(static_cast<size_t>(std::min<uint64_t>(kBlockBytes, bytes + 1)));
    uint64_t done = 0;
    for (;;) {
        const long n = read(reinterpret_cast<uint8_t*>(block.data()), block.size());
        if (n <= 0) break;
        decoder.Feed(std::string_view(block.data(), static_cast<size_t>(n)));
        done += static_cast<uint64_t>(n);
        if (!TellProgress(options, done, bytes, res)) return false;
    }
    decoder.Finish(res.Warnings);
    return true;
}

/// The gaps of every analog channel read, as one warning naming each channel that has any.
void CountGaps(const TRecord& r, std::vector<std::string>& warnings) {
    std::string list;
    size_t total = 0;
    for (size_t i = 0; i < r.Columns.size() && i < r.Channels.size(); ++i) {
        const size_t n = r.Columns[i].CountGaps();
        if (n == 0) continue;
        total += n;
        list += (list.empty() ? "" : ", ") + r.Channels[i].Name + " — " + std::to_string(n);
    }
    if (total > 0)
        warnings.push_back("пропущенные отсчёты (на графике разрывы, в анализах не участвуют): " +
                           list);
}

/// Reads the data through `read` into the record whose header is filled.
template <class ReadFn>
bool ReadData(const TComtradeConfig& c, uint64_t bytes, const TReadOptions& options,
              TReadResult& res, ReadFn&& read) {
    const bool ok = c.DataType == TComtradeDataType::Ascii
                        ? ReadAscii(c, bytes, options, res, read)
                        : ReadBinary(c, bytes, options, res, read);
    if (!ok) return false;
    const TRecord& r = res.Record;
    if (r.Times.empty()) {
        res.Error = kComtradeNoSamples;
        return false;
    }
    const auto [lo, hi] = std::minmax_element(r.Times.begin(), r.Times.end());
    if (r.Times.size() > 1 && !c.TimesFromRates() && *lo == *hi) {
        res.Error = kComtradeNoTimes;
        return false;
    }
    CountGaps(res.Record, res.Warnings);
    if (res.Record.HasTrigger && !res.Record.Times.empty())
        res.Record.TriggerOffset += res.Record.Times.front();
    return true;
}

bool ParseConfig(std::string_view text, const std::string& name, const TReadOptions& options,
                 TComtradeConfig& config, TReadResult& res) {
    std::string error;
    if (!ParseComtradeConfig(text, CharsetOf(options), config, error, res.Warnings)) {
        res.Error = "Ошибка в файле конфигурации COMTRADE" +
                    (name.empty() ? std::string() : " <" + name + ">") + ": " + error;
        return false;
    }
    CompareLineFrequency(config, options, res.Warnings);
    FillHeader(config, res.Record);
    return true;
}

std::string UpperExt(std::string_view name) {
    const size_t dot = name.rfind('.');
    std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot));
    for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return ext;
}

}  // namespace

// --- The reader --------------------------------------------------------------------------------

int TComtradeReader::Sniff(std::string_view head, std::string_view fileName) const {
    int score = UpperExt(fileName) == ".CFG" ? 50 : 0;
    const size_t lf = head.find('\n');
    if (lf != std::string_view::npos) {
        std::string_view second = head.substr(lf + 1);
        second = second.substr(0, second.find('\n'));
        const std::vector<std::string_view> f = SplitFields(second);
        int64_t n = 0;
        if (f.size() >= 3 && ParseInt64(f[0], n)) {
            const auto suffix = [](std::string_view s) {
                s = TrimField(s);
                return s.empty()
                           ? '\0'
                           : static_cast<char>(std::toupper(static_cast<unsigned char>(s.back())));
            };
            if (suffix(f[1]) == 'A' && suffix(f[2]) == 'D') score += 45;
        }
    }
    return std::min(score, 100);
}

std::string ComtradeDataFileName(const std::string& configPath) {
    return CompanionFileName(configPath, ".DAT");
}

TReadResult ReadComtradeBytes(std::string_view configText, std::string_view data,
                              const TReadOptions& options) {
    TReadResult res;
    TComtradeConfig config;
    if (!ParseConfig(configText, {}, options, config, res) || options.HeaderOnly) return res;
    size_t pos = 0;
    auto read = [&](uint8_t* to, size_t n) {
        n = std::min(n, data.size() - pos);
        if (n > 0) std::memcpy(to, data.data() + pos, n);
        pos += n;
        return static_cast<long>(n);
    };
    ReadData(config, data.size(), options, res, read);
    return res;
}

TReadResult TComtradeReader::Read(const std::string& path, const TReadOptions& options) const {
    TReadResult res;
    std::optional<Bytes> text;
    try {
        text = ReadWholeFile(path, kMaxConfigBytes);
    } catch (const FileOpenError&) {
        res.Error = "Не удаётся прочитать файл <" + ExtractFileName(path) + ">";
        return res;
    }
    if (!text) {
        res.Error = kComtradeFileNotFound;
        return res;
    }
    TComtradeConfig config;
    const std::string_view cfg(reinterpret_cast<const char*>(text->data()), text->size());
    if (!ParseConfig(cfg, ExtractFileName(path), options, config, res)) return res;
    const std::string dataPath = ComtradeDataFileName(path);
    auto refused = [&](TReadResult& r) {
        if (!r.Ok() && !r.Cancelled)
            r.Error = "Запись <" + ExtractFileName(path) + "> не открыта: " + r.Error;
        return r;
    };
    if (options.HeaderOnly) {
        // A data file without a whole sample refuses the record before its channels are chosen.
        struct stat st {};
        if (!dataPath.empty() && ::stat(dataPath.c_str(), &st) == 0 &&
            static_cast<uint64_t>(st.st_size) < std::max<uint64_t>(config.BinaryRecordSize(), 1))
            res.Error = kComtradeNoSamples;
        return refused(res);
    }

    const int fd = dataPath.empty() ? -1 : ::open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        res.Error = std::string(kComtradeFileNotFound) + " <" +
                    ExtractFileName(ChangeFileExt(path, ".DAT")) + ">";
        return res;
    }
    struct stat st {};
    const uint64_t bytes = ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    bool failed = false;
    auto read = [&](uint8_t* to, size_t n) -> long {
        for (;;) {
            const ssize_t got = ::read(fd, to, n);
            if (got >= 0) return static_cast<long>(got);
            if (errno == EINTR) continue;
            failed = true;
            return -1;
        }
    };
    ReadData(config, bytes, options, res, read);
    ::close(fd);
    if (failed && res.Error.empty())
        res.Warnings.push_back("ошибка чтения файла " + ExtractFileName(dataPath));
    return refused(res);
}
