/*
 * Reads the three kinds of recorder files into a TReadResult. TZiriziReader::Read picks the kind
 * by the extension, loads the bytes and, for an .FLS, the input names; ReadZiriziBytes then calls
 * ReadFls, ReadFa2 or ReadA32. These check the file's size before they use an offset, fill the
 * channel table and the TZiriziInfo, and copy samples only when more than the header is wanted.
 * When one returns false, ReadZiriziBytes drops the times and columns but still hands over the
 * channels and the info gathered so far.
 */
#include "oscillograph/readers/ZiriziReader.h"

#include <algorithm>
#include <cstring>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "oscillograph/readers/ReaderFiles.h"
#include "oscillograph/readers/ReaderText.h"
#include "oscillograph/readers/ZiriziInputs.h"
#include "platform/FileIO.h"

namespace {

// The size limit given to ReadRecordFile, 2 GiB; the shift is done in size_t because the value
// does not fit a 32-bit int.
constexpr size_t kMaxZiriziBytes = size_t(1) << 31;

// .FLS
constexpr size_t kFlsChannels = 16;
// 86 words: 6 for block count, trigger source and stamp, then 16 descriptors of 5 words.
constexpr size_t kFlsHeaderBytes = 86 * 2;
constexpr size_t kFlsBlockSamples = 4096;
// 39 / 20 samples a millisecond, so a sample lasts 20 / 39 ms; FlsEndTime uses the same 20 and 39
// and must change together with this rate.
constexpr double kFlsRate = 39.0 / 20.0 * 1000.0;  // [1/s]
// .FA2
constexpr size_t kFa2Channels = 4;
// 29 words: 9 before the descriptors, then 4 descriptors of 5 words.
constexpr size_t kFa2HeaderBytes = 29 * 2;
constexpr double kFa2Rate = 2048;
// .A32
constexpr size_t kA32ConfigBytes = 512;
constexpr size_t kA32DeAt = 512, kA32DeBytes = 74;
constexpr size_t kA32OsAt = 1024, kA32OsBytes = 580, kA32OsRecord = 18;
constexpr size_t kA32NamesAt = 2048, kA32NameBytes = 32, kA32MaxChannels = 32;
constexpr size_t kA32FramesAt = 131072;

const uint8_t* Bytes8(std::string_view s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

/// The stored word at byte offset `at`.
uint16_t Word(std::string_view s, size_t at) {
    // There is no range check here: the caller must have compared the size of s with the offset
    // first, as the readers do with their header and block tests.
    return LoadLe16(Bytes8(s) + at);
}

/// Fills a column with `count` 16-bit samples from byte offset `at`.
void CopySamples(std::string_view s, size_t at, size_t count, int16_t* to) {
    CopyLe16(Bytes8(s) + at, count, to);
}

/// Sample times k / rate.
MasReal UniformTimes(size_t count, double rate) {
    // Each time is computed from its index and not by adding up steps, so rounding errors do not
    // grow along the record.
    MasReal t(count);
    const double step = 1.0 / rate;
    for (size_t k = 0; k < count; ++k) t[k] = static_cast<double>(k) * step;
    return t;
}

/// The unit a code records in [V or A] and whether it is a voltage; false for an unknown code.
bool NativeUnit(uint16_t code, double& unit, bool& voltage) {
    // Codes 0-2 are voltages and 3-5 currents in the same three sizes: code 5 gives kUnits[2] =
    // 1000 and voltage false. For an unknown code both outputs keep what the caller put in.
    if (code > 5) return false;
    static constexpr double kUnits[3] = {0.001, 1, 1000};
    unit = kUnits[code % 3];
    voltage = code < 3;
    return true;
}

/// The unit text and its size [V or A] of a setting of the shown unit; 0 for the codes.
void ShownUnit(int32_t setting, bool voltage, std::string& text, double& unit) {
    static const char* const kVoltage[4] = {"мВ", "В", "кВ", "ДАЦП"};
    static const char* const kCurrent[4] = {"мА", "А", "кА", "ДАЦП"};
    static constexpr double kUnits[4] = {0.001, 1, 1000, 0};
    // A setting outside the table is taken as 1, plain volts or amperes. Setting 3 yields the size
    // 0, which FlsChannel reads as a wish for unconverted codes.
    if (setting < 0 || setting > 3) setting = 1;
    text = (voltage ? kVoltage : kCurrent)[setting];
    unit = kUnits[setting];
}

/// Name, unit, factor and A of analog channel `i` of an .FLS.
TRecordChannel FlsChannel(const TSignal& s, const TConfigGraph& config) {
    TRecordChannel c;
    c.Name = FlashChannelName(s.Name.data());
    // These values hold for an unknown unit code: the factor is then 1 / 1 and the name gets no
    // unit.
    double native = 1, shown = 1;
    bool voltage = true;
    std::string unit;
    if (NativeUnit(s.UnitCode, native, voltage))
        ShownUnit(voltage ? config.UnitU : config.UnitI, voltage, unit, shown);
    c.Labels.Id = c.Name;
    c.Labels.Units = unit;
    if (!unit.empty()) c.Name += ", " + unit;
    // The factor from the recorded to the shown unit: recorded in mV and shown in V it is 0.001 /
    // 1 = 0.001. The test avoids a division by the 0 of the codes setting.
    c.Factor = shown == 0 ? 0 : native / shown;
    // The value of one converter step in the shown unit. With multiplier 1, K1 = 10500 and factor
    // 1 it is 10500 / 28431.96 / 1.05, about 0.3517; with factor 0 the samples stay as they are.
    c.A = c.Factor == 0 ? 1.0
                        : ZiriziMultiplier(s.MultiplierCode) * s.K1 / 28431.96 * c.Factor / 1.05;
    return c;
}

/// A channel descriptor: the name (8 bytes) and K1.
TSignal Descriptor(std::string_view s, size_t at) {
    TSignal sig;
    std::memcpy(sig.Name.data(), s.data() + at, 8);
    // The word is loaded unsigned, and the cast restores the sign: 0xFFFF becomes -1. The
    // multiplier and unit codes are not in the descriptor; the callers add them from the channel's
    // last block.
    sig.K1 = static_cast<int16_t>(Word(s, at + 8));
    return sig;
}

/// The common header of .FLS and .FA2: B, trigger source, stamp.
void ReadBlockHeader(std::string_view s, TZiriziInfo& info) {
    // Both callers have made sure that their whole header is there. The block count set here is
    // also what ReadFlsTail needs for its end time.
    info.BlockCount = Word(s, 0);
    info.TriggerSource = Word(s, 2);
    info.Stamp = RecorderStampAt(Bytes8(s) + 4);
}

/// The binary inputs of an .FLS as discrete channels on their own times.
void AddInputChannels(const TZiriziInfo& info, const TReadOptions& options, TRecord& r) {
    // The input channels go behind the analog ones, so this must run after those are in
    // r.Channels.
    for (const TSignalDyscret& input : info.Inputs) {
        TRecordChannel c;
        c.Name = input.Name;
        c.Kind = 1;
        r.Channels.push_back(std::move(c));
    }
    r.DiscreteCount = static_cast<int32_t>(info.Inputs.size());
    if (options.HeaderOnly) return;
    // Grows the table from the analog columns to all channels; the samples already copied are
    // kept. The new time entries of the analog channels stay null, their times being r.Times.
    r.Columns.resize(r.Channels.size());
    r.ChannelTimes.resize(r.Channels.size());
    for (size_t j = 0; j < info.Inputs.size(); ++j) {
        // Input j is channel 16 + j for options.Wants and for the columns alike. An input that is
        // not wanted keeps an empty column and null times.
        const size_t i = kFlsChannels + j;
        if (!options.Wants(i)) continue;
        const auto& points = info.Inputs[j].Points;
        MasReal times(points.size());
        double* states = r.Columns[i].MakeFloat64(points.size());
        for (size_t k = 0; k < points.size(); ++k) {
            times[k] = points[k].Time;
            states[k] = points[k].State;
        }
        r.ChannelTimes[i] = std::make_shared<const MasReal>(std::move(times));
    }
}

std::string ByteCount(size_t n) {
    return std::to_string(n) + " байт";
}

bool ReadFls(std::string_view s, const TInputNames& names, const TReadOptions& options,
             TReadResult& res, TZiriziInfo& info) {
    TRecord& r = res.Record;
    if (s.size() < kFlsHeaderBytes) {
        res.Error = "файл короче заголовка записи (" + ByteCount(kFlsHeaderBytes) + ")";
        return false;
    }
    ReadBlockHeader(s, info);
    const size_t blocks = info.BlockCount;
    const size_t blockBytes = (kFlsBlockSamples + 2) * 2;
    // Each block carries 2 words of codes after its samples. For B = 10 a block takes 4098 * 2 =
    // 8196 bytes and need is 172 + 160 * 8196 = 1311532. All sample and code offsets below lie
    // under need, so this one test covers them.
    const size_t need = kFlsHeaderBytes + kFlsChannels * blocks * blockBytes;
    if (s.size() < need) {
        res.Error = "файл обрезан: " + std::to_string(blocks) + " блоков отсчётов занимают " +
                    ByteCount(need) + ", в файле " + ByteCount(s.size());
        return false;
    }
    // The settings of the caller go before the global ones; they decide the unit shown in the
    // names and factors.
    const TConfigGraph& config = options.Config ? *options.Config : ConfigGraph;
    const size_t samples = blocks * kFlsBlockSamples;
    for (size_t i = 0; i < kFlsChannels; ++i) {
        TSignal sig = Descriptor(s, 12 + 10 * i);
        // Without a block the index below would wrap around below zero, so the codes then keep
        // their default 0.
        if (blocks > 0) {  // the codes after the channel's last block
            // All blocks of a channel lie together, so its last one has the index i * B + B - 1:
            // for B = 10, channel 2 ends with block 29.
            const size_t last = kFlsHeaderBytes + (i * blocks + blocks - 1) * blockBytes;
            sig.MultiplierCode = Word(s, last + 2 * kFlsBlockSamples);
            sig.UnitCode = Word(s, last + 2 * kFlsBlockSamples + 2);
        }
        r.Channels.push_back(FlsChannel(sig, config));
        info.Signals.push_back(sig);
    }
    r.AnalogCount = static_cast<int32_t>(kFlsChannels);
    r.SampleCount = static_cast<int64_t>(samples);
    // The tail begins where the blocks end. It is read for a header-only request too, since the
    // trigger offset and the list of input channels depend on it.
    ReadFlsTail(s.substr(need), names, info, res.Warnings);
    r.HasTrigger = true;
    // A TriggerTime of 0 means that the tail gave none, and the trigger is then placed at 0.1 s.
    r.TriggerOffset = info.TriggerTime > 0 ? info.TriggerTime : 0.1;

    r.Title = FlashStampText(info.Stamp);
    // The source counts channels from 1, so source 3 takes the name of Signals[2]; 0 and unlisted
    // numbers add nothing to the title.
    if (info.TriggerSource >= 1 && info.TriggerSource <= kFlsChannels)
        r.Title += " " + FlashChannelName(info.Signals[info.TriggerSource - 1].Name.data());
    else if (info.TriggerSource == 17)
        r.Title += " Тест";
    else if (info.TriggerSource == 18)
        r.Title += " Дискретный вход";
    // Tested only after title and channels are filled, so the caller gets them along with the
    // error.
    if (samples == 0) {
        res.Error = "в записи нет отсчётов (число блоков 0)";
        return false;
    }

    if (!options.HeaderOnly) {
        r.Times = UniformTimes(samples, kFlsRate);
        r.Columns.resize(kFlsChannels);
        for (size_t i = 0; i < kFlsChannels; ++i) {
            if (!options.Wants(i)) continue;
            int16_t* to = r.Columns[i].MakeInt16(samples);
            // The step of blockBytes jumps over the 2 code words behind each block, while the
            // column receives the samples without a gap: block b starts at sample b * 4096.
            for (size_t b = 0; b < blocks; ++b)
                CopySamples(s, kFlsHeaderBytes + (i * blocks + b) * blockBytes, kFlsBlockSamples,
                            to + b * kFlsBlockSamples);
            // A false answer ends the read, and ReadZiriziBytes then discards the columns filled
            // so far.
            if (!TellReadProgress(options, double(i + 1) / kFlsChannels, res)) return false;
        }
    }
    AddInputChannels(info, options, r);
    return true;
}

bool ReadFa2(std::string_view s, const TReadOptions& options, TReadResult& res, TZiriziInfo& info) {
    TRecord& r = res.Record;
    if (s.size() < kFa2HeaderBytes) {
        res.Error = "файл короче заголовка записи (" + ByteCount(kFa2HeaderBytes) + ")";
        return false;
    }
    ReadBlockHeader(s, info);
    info.SamplesPerBlock64 = Word(s, 12);
    const size_t blocks = info.BlockCount;
    // The word counts in units of 64 samples: 32 means 2048 samples, one second at this recorder's
    // rate. It is widened to size_t before the multiplication.
    const size_t perBlock = size_t(info.SamplesPerBlock64) * 64;
    const size_t blockBytes = (perBlock + 2) * 2;
    const size_t need = kFa2HeaderBytes + kFa2Channels * blocks * blockBytes;
    if (s.size() < need) {
        res.Error = "файл обрезан: " + std::to_string(blocks) + " блоков по " +
                    std::to_string(perBlock) + " отсчётов занимают " + ByteCount(need) +
                    ", в файле " + ByteCount(s.size());
        return false;
    }
    const size_t samples = blocks * perBlock;
    for (size_t i = 0; i < kFa2Channels; ++i) {
        TSignal sig = Descriptor(s, 18 + 10 * i);
        if (blocks > 0) {
            const size_t last = kFa2HeaderBytes + (i * blocks + blocks - 1) * blockBytes;
            sig.MultiplierCode = Word(s, last + 2 * perBlock);
            sig.UnitCode = Word(s, last + 2 * perBlock + 2);
        }
        TRecordChannel c;
        // The channels are called by their number, 1 to 4; the stored name is used only for the
        // trigger channel in the title.
        c.Name = std::to_string(i + 1);
        // The multiplier and unit codes read above are kept in info.Signals but do not enter the
        // factor.
        c.A = sig.K1;
        r.Channels.push_back(std::move(c));
        info.Signals.push_back(sig);
    }
    r.AnalogCount = static_cast<int32_t>(kFa2Channels);
    r.SampleCount = static_cast<int64_t>(samples);
    r.Title = FlashStampText(info.Stamp);
    if (info.TriggerSource >= 1 && info.TriggerSource <= kFa2Channels)
        r.Title += " " + FlashChannelName(info.Signals[info.TriggerSource - 1].Name.data());
    if (samples == 0) {
        res.Error = "в записи нет отсчётов (число блоков 0)";
        return false;
    }
    if (options.HeaderOnly) return true;
    r.Times = UniformTimes(samples, kFa2Rate);
    r.Columns.resize(kFa2Channels);
    for (size_t i = 0; i < kFa2Channels; ++i) {
        if (!options.Wants(i)) continue;
        int16_t* to = r.Columns[i].MakeInt16(samples);
        for (size_t b = 0; b < blocks; ++b)
            CopySamples(s, kFa2HeaderBytes + (i * blocks + b) * blockBytes, perBlock,
                        to + b * perBlock);
        if (!TellReadProgress(options, double(i + 1) / kFa2Channels, res)) return false;
    }
    return true;
}

/// An .A32 channel name: its 32 characters up to a zero, trimmed; its number when empty.
std::string A32Name(const std::array<uint8_t, 32>& stored, size_t i) {
    std::string_view s(reinterpret_cast<const char*>(stored.data()), stored.size());
    // Without a zero byte find gives npos, and substr then takes all 32 characters.
    s = TrimField(s.substr(0, s.find('\0')));
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s.empty() ? std::to_string(i + 1) : DecodeRecordText(s);
}

bool ReadA32(std::string_view s, const TReadOptions& options, TReadResult& res, TZiriziInfo& info) {
    TRecord& r = res.Record;
    if (s.size() < kA32ConfigBytes) {
        res.Error = "файл короче блока конфигурации (" + ByteCount(kA32ConfigBytes) + ")";
        return false;
    }
    info.Config.assign(s.begin(), s.begin() + kA32ConfigBytes);
    // n sets the size of info.Signals and how many names and records are used, so it is limited to
    // 32 before it serves as an index.
    const size_t n = Word(s, 172);
    if (n > kA32MaxChannels) {
        res.Error =
            "в блоке конфигурации " + std::to_string(n) + " аналоговых каналов, а их не больше 32";
        return false;
    }
    // The size is tested before substr, which throws when its start lies beyond the end. The test
    // for "Os" asks for 2048 + 32 * 32 = 3072 bytes, so it covers the names as well as the block
    // itself, which ends at 1604.
    const bool de = s.size() >= kA32DeAt + kA32DeBytes && s.substr(kA32DeAt, 2) == "De";
    const bool os = de && s.size() >= kA32NamesAt + kA32MaxChannels * kA32NameBytes &&
                    s.substr(kA32OsAt, 2) == "Os";
    if (de) info.De.assign(s.begin() + kA32DeAt, s.begin() + kA32DeAt + kA32DeBytes);
    info.Signals.resize(n);
    if (os) {
        info.Os.assign(s.begin() + kA32OsAt, s.begin() + kA32OsAt + kA32OsBytes);
        info.Names32.resize(kA32MaxChannels);
        for (size_t i = 0; i < kA32MaxChannels; ++i)
            std::memcpy(info.Names32[i].data(), s.data() + kA32NamesAt + i * kA32NameBytes,
                        kA32NameBytes);
        for (size_t i = 0; i < n; ++i) {
            // The records follow the first 4 bytes of the block: channel 2 is at 1024 + 4 + 2 * 18
            // = 1064. All 32 end at 4 + 576 = 580, the size of the block.
            const size_t at = kA32OsAt + 4 + i * kA32OsRecord;
            TSignal& sig = info.Signals[i];
            sig.MultiplierCode = static_cast<uint8_t>(s[at]);
            sig.UnitCode = static_cast<uint8_t>(s[at + 1]);
            sig.Word = Word(s, at + 2);
            sig.K1 = static_cast<int16_t>(Word(s, at + 4));
            sig.K2 = static_cast<int16_t>(Word(s, at + 6));
        }
    } else {
        res.Error =
            de ? "в файле нет блока «Os»: отсчётов нет" : "в файле нет блока «De»: отсчётов нет";
        return false;
    }
    std::string codes;
    for (size_t i = 0; i < n; ++i) {
        const TSignal& sig = info.Signals[i];
        TRecordChannel c;
        c.Name = os ? A32Name(info.Names32[i], i) : std::to_string(i + 1);
        if (sig.K2 != 0) {
            // The multiplier is a double and comes first, so the integers are not divided as
            // integers: code 1, K1 = 500 and K2 = 1000 give 0.1 * 500 / 1000 = 0.05. A K2 of 0
            // leaves A at its default, and the channel goes into the warning.
            c.A = ZiriziMultiplier(sig.MultiplierCode) * sig.K1 / sig.K2;
        } else if (os) {
            codes += (codes.empty() ? "" : ", ") + c.Name;
        }
        r.Channels.push_back(std::move(c));
    }
    if (!codes.empty()) res.Warnings.push_back("делитель K2 равен 0, показаны коды АЦП: " + codes);
    r.AnalogCount = static_cast<int32_t>(n);

    const double base = Word(s, 162), div1 = Word(s, 164), div2 = Word(s, 112);
    if (base == 0 || div1 == 0 || div2 == 0) {
        res.Error = "в блоке конфигурации неверна частота дискретизации (основа " +
                    std::to_string(int(base)) + " кГц, делители " + std::to_string(int(div1)) +
                    " и " + std::to_string(int(div2)) + ")";
        return false;
    }
    // The three words are held as doubles, so fractions survive: a base of 64 kHz with dividers 8
    // and 4 gives 64000 / 8 / 4 = 2000 frames a second.
    const double rate = base * 1000 / div1 / div2;
    // Binary inputs take one status word for each 16 or part of 16: 8 channels, 2 further words
    // and 20 inputs make 8 + 2 + 2 = 12 words, a frame of 24 bytes.
    const size_t frameWords = n + Word(s, 174) + (size_t(Word(s, 176)) + 15) / 16;
    // A file that ends before the frames gives 0 here; the unsigned subtraction would otherwise
    // wrap to a huge size.
    const size_t data = s.size() > kA32FramesAt ? s.size() - kA32FramesAt : 0;
    const size_t frames = frameWords == 0 ? 0 : data / (2 * frameWords);
    if (frameWords > 0 && data % (2 * frameWords) != 0)
        res.Warnings.push_back("последний кадр отсчётов обрезан и не прочитан");
    if (frames == 0) {
        res.Error = "в записи нет отсчётов";
        return false;
    }
    info.SampleCountA32 = static_cast<uint32_t>(std::min<size_t>(frames, UINT32_MAX));
    r.SampleCount = static_cast<int64_t>(frames);
    if (options.HeaderOnly) return true;
    r.Times = UniformTimes(frames, rate);
    r.Columns.resize(n);
    // A block of frames at a time, channel after channel within it: one pass over the file,
    // each block read from the cache while every column is written in order.
    const uint8_t* frames8 = Bytes8(s) + kA32FramesAt;
    const size_t stride = 2 * frameWords;
    constexpr size_t kBlockFrames = 256;
    // Pairs the byte offset of a channel within a frame with its column. The column pointers are
    // used throughout the loop, so r.Columns must not be resized before it ends.
    std::vector<std::pair<size_t, int16_t*>> wanted;
    for (size_t i = 0; i < n; ++i)
        if (options.Wants(i)) wanted.emplace_back(2 * i, r.Columns[i].MakeInt16(frames));
    for (size_t first = 0; first < frames; first += kBlockFrames) {
        // The last block may be shorter: 600 frames are read as 256, 256 and 88.
        const size_t count = std::min(kBlockFrames, frames - first);
        const uint8_t* block = frames8 + first * stride;
        for (const auto& [at, column] : wanted) {
            const uint8_t* p = block + at;
            int16_t* to = column + first;
            for (size_t k = 0; k < count; ++k, p += stride)
                to[k] = static_cast<int16_t>(LoadLe16(p));
        }
        // Progress is told after every 256th block, that is every 65536 frames.
        if ((first / kBlockFrames) % 256 == 255 &&
            !TellReadProgress(options, double(first + count) / double(frames), res))
            return false;
    }
    // A record need not end on such a step, so its end is told here; a refusal even now makes the
    // read fail.
    return TellReadProgress(options, 1.0, res);
}

}  // namespace

double ZiriziMultiplier(uint16_t code) {
    static constexpr double kMultipliers[4] = {1, 0.1, 0.01, 0.001};
    return code < 4 ? kMultipliers[code] : 1;
}

double FlsEndTime(uint16_t blocks) {
    // The last sample has the index B * 4096 - 1 and a sample lasts 20 / 39 ms. One block gives
    // 81900 / 39 / 1000 = 2.1 s; without blocks the formula would go below zero.
    return blocks == 0 ? 0 : (blocks * 81920.0 - 20) / 39 / 1000;
}

bool ZiriziKindOf(std::string_view fileName, TZiriziKind& kind) {
    const std::string ext = UpperExtension(fileName);
    if (ext == ".FLS")
        kind = TZiriziKind::Fls;
    else if (ext == ".FA2")
        kind = TZiriziKind::Fa2;
    else if (ext == ".A32")
        kind = TZiriziKind::A32;
    else
        return false;
    return true;
}

int TZiriziReader::Sniff(std::string_view head, std::string_view fileName) const {
    TZiriziKind kind;
    // The extension gives 50 points and the two block marks 45, so an .A32 with both scores 95.
    // The marks count under any name, but only if head reaches byte 1026.
    int score = ZiriziKindOf(fileName, kind) ? 50 : 0;
    if (head.size() >= kA32OsAt + 2 && head.substr(kA32DeAt, 2) == "De" &&
        head.substr(kA32OsAt, 2) == "Os")
        score += 45;
    return std::min(score, 100);
}

TReadResult ReadZiriziBytes(TZiriziKind kind, std::string_view bytes, const TInputNames& names,
                            const TReadOptions& options) {
    TReadResult res;
    auto info = std::make_shared<TZiriziInfo>();
    info->Variant = kind;
    bool ok = false;
    switch (kind) {
        case TZiriziKind::Fls:
            ok = ReadFls(bytes, names, options, res, *info);
            break;
        case TZiriziKind::Fa2:
            ok = ReadFa2(bytes, options, res, *info);
            break;
        case TZiriziKind::A32:
            ok = ReadA32(bytes, options, res, *info);
            break;
    }
    if (ok && !options.HeaderOnly) {
        res.Record.Columns.resize(res.Record.Channels.size());  // also when nothing was read
    } else if (!ok) {
        // After a failed or stopped read no partly filled samples leave this function, while
        // title, channels, warnings and error stay.
        res.Record.Times.clear();
        res.Record.Columns.clear();
        res.Record.ChannelTimes.clear();
    }
    // Moved only here, because the readers above fill the object through *info.
    res.Record.FormatInfo = std::move(info);
    return res;
}

TReadResult TZiriziReader::Read(const std::string& path, const TReadOptions& options) const {
    TReadResult res;
    TZiriziKind kind;
    if (!ZiriziKindOf(path, kind)) {
        res.Error = "Файл <" + ExtractFileName(path) + "> не запись ZIRIZI (.FLS, .FA2, .A32)";
        return res;
    }
    const std::optional<TFileBytes> bytes = ReadRecordFile(path, kMaxZiriziBytes, res);
    if (!bytes) return res;
    TInputNames names;
    const std::string recorder = RecorderNumberOf(path);
    // Without a recorder number names stays as constructed and is passed on like that.
    if (kind == TZiriziKind::Fls && !recorder.empty())
        names.Read(InputNamesFileName(SystemValue.ProgramFolder, recorder));
    // This replaces the whole result, so the device and the file name in the error can only be set
    // after it.
    res = ReadZiriziBytes(kind, AsText(*bytes), names, options);
    // The recorder that wrote an .FLS is named by the file's name (as its input names are).
    if (kind == TZiriziKind::Fls) res.Record.Origin.Device = recorder;
    NameFileInError(path, res);
    return res;
}
