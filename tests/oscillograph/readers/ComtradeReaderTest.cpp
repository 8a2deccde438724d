// The COMTRADE data file in its four layouts, the times from rates or stamps, the trigger, and
// the files from the field: revisions, paddings, short files, names in any case.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphlib/config/ConfigGraph.h"
#include "oscillograph/readers/ComtradeReader.h"
#include "platform/HugePages.h"
#include "tests/support/ScopedValue.h"
#include "tests/support/TempDir.h"

namespace {

// TEST_DATA_DIR has to be a quoted string given by the build, because it joins "/comtrade/" as an
// adjacent literal; a bare path would not compile. Only the tests of stored records take their
// paths from here, the others build their bytes in memory or write them to a TempDir.
const std::string kData = TEST_DATA_DIR "/comtrade/";

/// Digital channel lines "n,Dn,0" for n = 1..count.
std::string DigitalLines(int count) {
    // The lines have the five fields of the 1999 layout: a count of 2 gives "1,D1,,,0" and
    // "2,D2,,,0", and a count of 0 gives an empty string. Numbers start at 1 in the file but at 0
    // in the checks, so the channel named D10 is digital index 9. Tests of the 1991 layout write
    // their own three-field lines.
    std::string s;
    for (int d = 1; d <= count; ++d) s += std::to_string(d) + ",D" + std::to_string(d) + ",,,0\n";
    return s;
}

// The caller supplies the line ends inside channels and rates, while counts, trigger and type get
// theirs here; a missing end in channels would glue the last channel to the line frequency 50. The
// default trigger lies 0.1 s after the start. No line follows the data type, and the tests expect
// stamps to count as microseconds then: 1000 becomes 0.001 s.
std::string Cfg(const std::string& counts, const std::string& channels, const std::string& rates,
                const std::string& type, const std::string& trigger = "10:00:00.100000") {
    return "Station,Device,1999\n" + counts + "\n" + channels + "50\n" + rates +
           "01/02/2021,10:00:00.000000\n01/02/2021," + trigger + "\n" + type + "\n";
}

/// Little-endian record bytes.
class Records {
public:
    // The calls chain in the order in which the data file stores a record: sample number, stamp,
    // analog values, status words. Nothing here compares that order with the configuration, so a
    // test that changes its channel counts has to change its chain as well.
    Records& U32(uint32_t v) { return Put(&v, 4); }
    Records& I32(int32_t v) { return Put(&v, 4); }
    Records& I16(int16_t v) { return Put(&v, 2); }
    Records& U16(uint16_t v) { return Put(&v, 2); }
    Records& F32(float v) { return Put(&v, 4); }
    const std::string& Bytes() const { return s_; }

private:
    // The bytes are copied as the machine holds them, so the result is little-endian only on a
    // little-endian machine. Values are appended one at a time instead of as a struct, which keeps
    // alignment padding out: U32, I32 and I16 give exactly 10 bytes.
    Records& Put(const void* p, size_t n) {
        s_.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string s_;
};

// Both parts of the record come from memory, so the errors compared in these tests are the bare
// texts, with no file name in them. Default options ask for all channels and for the samples, not
// just the header.
TReadResult Read(const std::string& cfg, const std::string& dat, TReadOptions options = {}) {
    return ReadComtradeBytes(cfg, dat, options);
}

// The column holds the number as stored and the factors are applied here, so with a = 2 and b = 1
// a stored 10 reads as 21. A gap is NaN in Raw and stays NaN through the arithmetic. The channel
// has to have been read: a column left out by the options is empty.
double Value(const TRecord& r, size_t channel, size_t sample) {
    return r.Channels[channel].A * r.Columns[channel].Raw(sample) + r.Channels[channel].B;
}

// Binary mode keeps "\n" from becoming "\r\n" on Windows, which would change byte counts and
// damage binary samples. The stream is a temporary, closed at the end of the statement, so the
// file is complete before the next line reads it. A file of the same name is replaced.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(ComtradeData, BinaryStatusWordsOfTwentyDigitalChannels) {
    // 2 analog and 20 digital channels: 16-byte records with two status words.
    const std::string cfg =
        Cfg("22,2A,20D", "1,A,,,V,2,1,0,-1,1,1,1,P\n2,B,,,V,1,0,0,-1,1,1,1,P\n" + DigitalLines(20),
            "1\n1000,2\n", "BINARY");
    // A record is 4 + 4 + 2 * 2 + 2 * 2 = 16 bytes. Each of the two samples sets one status bit,
    // in different words, so swapped words or a reversed bit order would light the wrong channel.
    Records r;
    r.U32(1).I32(0).I16(10).I16(-3).U16(1u << 9).U16(0);     // digital 9: bit 9, word 1
    r.U32(2).I32(1000).I16(-10).I16(3).U16(0).U16(1u << 1);  // digital 17: bit 1, word 2
    const TReadResult res = Read(cfg, r.Bytes());
    ASSERT_TRUE(res.Ok()) << res.Error;
    const TRecord& rec = res.Record;
    ASSERT_EQ(rec.SampleCount, 2);
    EXPECT_DOUBLE_EQ(Value(rec, 0, 0), 21);  // 2 * 10 + 1
    EXPECT_DOUBLE_EQ(Value(rec, 0, 1), -19);
    EXPECT_DOUBLE_EQ(Value(rec, 1, 1), 3);
    // Digital columns follow the two analog ones, so digital d is column 2 + d, found in bit d %
    // 16 of word d / 16. For d = 17 that is bit 1 of the second word. All twenty are checked,
    // since a wrong bit shows both where it is missing and where it turns up.
    for (size_t d = 0; d < 20; ++d) {
        EXPECT_EQ(rec.Columns[2 + d].Raw(0), d == 9 ? 1 : 0) << d;
        EXPECT_EQ(rec.Columns[2 + d].Raw(1), d == 17 ? 1 : 0) << d;
    }
    // The storage is checked besides the values: 16-bit samples stay 16-bit integers and digital
    // ones are packed as bits. Wider columns would give the same numbers and pass the checks above
    // while taking more memory.
    EXPECT_EQ(rec.Columns[0].Storage(), TSampleColumn::TStorage::Int16);
    EXPECT_EQ(rec.Columns[2].Storage(), TSampleColumn::TStorage::Bits);
    EXPECT_DOUBLE_EQ(rec.Times[1], 0.001);
    EXPECT_TRUE(res.Warnings.empty());
}

TEST(ComtradeData, DigitalChannelsOfManyStatusWordsOverSeveralBlocks) {
    // 70 digital channels in five status words; more samples than one block of the reader
    // holds, and a last piece of fewer than 64 samples.
    constexpr int kDigital = 70, kSamples = 13056 + 100;
    // The pattern shifts with both channel and sample, so a slip by one in either direction gives
    // wrong values. The added term switches on the last channel at sample 13055, the last one
    // before the final 100; the sum alone gives (69 * 7 + 13055 * 3) % 5 = 3, which is off.
    auto on = [](int d, int k) { return (d * 7 + k * 3) % 5 == 0 || (k == 13055 && d == 69); };
    const std::string cfg = Cfg("71,1A,70D", "1,A,,,V,1,0,0,-1,1,1,1,P\n" + DigitalLines(kDigital),
                                "1\n1000," + std::to_string(kSamples) + "\n", "BINARY");
    Records r;
    for (int k = 0; k < kSamples; ++k) {
        r.U32(k + 1).I32(k * 1000).I16(static_cast<int16_t>(k));
        for (int w = 0; w < 5; ++w) {
            uint16_t bits = 0;
            // The second condition ends the fifth word after six channels, 64 to 69, and leaves
            // its upper ten bits 0. The record still carries the whole word, as status words are
            // stored in full 16 bits: 4 + 4 + 2 + 5 * 2 = 20 bytes.
            for (int b = 0; b < 16 && 16 * w + b < kDigital; ++b)
                if (on(16 * w + b, k)) bits |= static_cast<uint16_t>(1u << b);
            r.U16(bits);
        }
    }
    // As an ordinary record and as a large one (whole lines of a column written at once; a
    // block of the reader ends within a line here).
    for (const size_t large : {ComtradeLargeRecordBytes, size_t{0}}) {
        SCOPED_TRACE(large ? "ordinary record" : "large record");
        const ScopedValue<size_t> largeBytes(ComtradeLargeRecordBytes, large);
        const TReadResult all = Read(cfg, r.Bytes());
        ASSERT_TRUE(all.Ok()) << all.Error;
        ASSERT_EQ(all.Record.SampleCount, kSamples);
        // Over 900,000 values are compared, so the mismatches are counted and asserted once; an
        // expectation on each value would be slow and would bury a failure in output.
        int wrong = 0;
        for (int d = 0; d < kDigital; ++d)
            for (int k = 0; k < kSamples; ++k)
                wrong += all.Record.Columns[1 + d].Raw(k) != (on(d, k) ? 1 : 0);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(Value(all.Record, 0, kSamples - 1), static_cast<int16_t>(kSamples - 1));

        // One channel of the fifth word alone.
        TReadOptions one;
        // The mask has one entry per channel in file order, analog first, so digital 66 is entry
        // 67. It lies in bit 2 of the fifth word, and its neighbour 65 in bit 1 of the same word
        // has to stay empty: reading a shared word must not fill a channel that was not asked for.
        one.Channels.assign(1 + kDigital, false);
        one.Channels[1 + 66] = true;
        const TReadResult single = Read(cfg, r.Bytes(), one);
        ASSERT_TRUE(single.Ok()) << single.Error;
        for (int k = 0; k < kSamples; ++k)
            ASSERT_EQ(single.Record.Columns[1 + 66].Raw(k), on(66, k) ? 1 : 0) << k;
        EXPECT_TRUE(single.Record.Columns[1 + 65].Empty());
    }
}

TEST(ComtradeData, SixteenBitChannelsReadEightAtATimeKeepTheirValuesAndGaps) {
    // 17 analog channels (two groups of eight and one more) and 3 digital ones over three
    // blocks of the reader, the last of a count that is no multiple of eight (nor, in its groups
    // of eight, of the 32 samples of a cache line); the lowest value (a gap from 1999 on)
    // scattered over channels and records. As an ordinary record and as a large one.
    constexpr int kAnalog = 17, kSamples = 12013;
    // The lowest 16-bit value appears where k + 3 * ch is a multiple of 997, such as channel 1 at
    // sample 994. The other values lie between -15000 and 14999, so none can equal that mark by
    // accident and the gaps can be counted from this formula.
    const auto value = [](int ch, int k) {
        return (k + 3 * ch) % 997 == 0 ? INT16_MIN : (k * 7 + ch * 1000) % 30000 - 15000;
    };
    Records r;
    for (int k = 0; k < kSamples; ++k) {
        r.U32(k + 1).I32(k * 1000);
        for (int ch = 0; ch < kAnalog; ++ch) r.I16(static_cast<int16_t>(value(ch, k)));
        // The three low bits run through all eight combinations of the three digital channels.
        // Sample 5 is binary 101, so the first and third are on and the second is off.
        r.U16(static_cast<uint16_t>(k % 8));
    }
    // With marks set this is a 1999 configuration, with the year on the first line, 13 fields for
    // an analog channel and 5 for a digital one. Without it the year is absent and the lines have
    // 10 and 3 fields, as in 1991. The data bytes are the same for both, so a difference in gaps
    // comes from the revision alone.
    const auto cfg = [&](bool marks) {
        std::string channels;
        for (int ch = 1; ch <= kAnalog; ++ch)
            channels += std::to_string(ch) + ",C" + std::to_string(ch) + ",,,V,1,0,0,-1,1" +
                        (marks ? ",1,1,P\n" : "\n");
        for (int d = 1; d <= 3; ++d)
            channels += std::to_string(d) + ",D" + std::to_string(d) + (marks ? ",,,0\n" : ",0\n");
        return std::string("Station,Device") + (marks ? ",1999" : "") + "\n20,17A,3D\n" + channels +
               "50\n1\n1000," + std::to_string(kSamples) +
               "\n01/02/2021,10:00:00.000000\n01/02/2021,10:00:00.000000\nBINARY\n";
    };
    // The indices in wanted count over the whole file: 0 to 16 are analog, 17 to 19 digital, so 18
    // is the second digital channel. The choices cover a single channel of a group of eight, the
    // odd channel after both groups, and a group with one channel left out.
    const struct {
        const char* what;
        bool marks;
        std::vector<int> wanted;  // empty: all
    } cases[] = {
        {"1999, all channels", true, {}},
        {"1999, one channel of the first eight", true, {3}},
        {"1999, the channel after the groups and a digital one", true, {16, 18}},
        {"1999, seven of the second eight", true, {8, 9, 11, 12, 13, 14, 15}},
        {"1991: the lowest value is a value", false, {}},
    };
    for (const auto& c : cases)
        for (const size_t large : {ComtradeLargeRecordBytes, size_t{0}}) {
            SCOPED_TRACE(large ? "ordinary record" : "large record");
            const ScopedValue<size_t> largeBytes(ComtradeLargeRecordBytes, large);
            TReadOptions options;
            // An empty mask is left as it is, because it stands for all channels; one of twenty
            // false entries would ask for none.
            if (!c.wanted.empty()) {
                options.Channels.assign(20, false);
                for (int ch : c.wanted) options.Channels[static_cast<size_t>(ch)] = true;
            }
            const TReadResult res = Read(cfg(c.marks), r.Bytes(), options);
            ASSERT_TRUE(res.Ok()) << c.what << ": " << res.Error;
            ASSERT_EQ(res.Record.SampleCount, kSamples) << c.what;
            std::string gaps;
            for (int ch = 0; ch < kAnalog; ++ch) {
                const TSampleColumn& col = res.Record.Columns[static_cast<size_t>(ch)];
                if (!options.Wants(static_cast<size_t>(ch))) {
                    EXPECT_TRUE(col.Empty()) << c.what << ", channel " << ch;
                    continue;
                }
                size_t wrong = 0, expectedGaps = 0;
                for (int k = 0; k < kSamples; ++k) {
                    // The expected value is calculated again from the formula instead of being
                    // kept from the writing. A gap has to be tested with isnan, as NaN compares
                    // unequal even to itself and got != v would count it as an error.
                    const int v = value(ch, k);
                    const bool gap = c.marks && v == INT16_MIN;
                    expectedGaps += gap;
                    const double got = col.Raw(static_cast<size_t>(k));
                    wrong += gap ? !std::isnan(got) : got != v;
                }
                EXPECT_EQ(wrong, 0u) << c.what << ", channel " << ch;
                // The text is put together in channel order, as the warning lists it. Channel C1
                // has 13 gaps, at samples 0, 997 and so on to 11964, while the formula gives the
                // other channels 12. A channel without gaps is left out, which in the 1991 case
                // leaves the text empty.
                if (expectedGaps > 0)
                    gaps += (gaps.empty() ? "" : ", ") + std::string("C") + std::to_string(ch + 1) +
                            ",V — " + std::to_string(expectedGaps);
            }
            if (options.Wants(18)) {
                // The shift binds tighter than the &, so this takes bit 1 of k % 8, the second
                // digital channel: sample 6, binary 110, gives 1 and sample 5 gives 0. The block
                // runs for the reads of all channels and for the one that names channel 18.
                for (int k = 0; k < kSamples; ++k)
                    ASSERT_EQ(res.Record.Columns[18].Raw(static_cast<size_t>(k)), (k % 8) >> 1 & 1)
                        << c.what << ", sample " << k;
            }
            EXPECT_EQ(res.Warnings,
                      gaps.empty()
                          ? std::vector<std::string>{}
                          : std::vector<std::string>{"пропущенные отсчёты (на графике "
                                                     "разрывы, в анализах не участвуют): " +
                                                     gaps})
                << c.what;
        }
}

TEST(ComtradeData, ALargeRecordReadsTheSameInHugePagesAndInOrdinaryOnes) {
    // Columns and times of several megabytes: in memory asked for huge pages where the system
    // offers them, and read as well where it does not; the columns written past the caches in
    // whole lines, the digital ones in a block of their own of one huge page.
    constexpr int kSamples = 1 << 20, kDigital = 16;
    // Digital d changes state after d + 2 samples: channel 0 is off for samples 0 and 1 and on for
    // 2 and 3. The channels thus have different periods, and a mix-up of two of them shows.
    const auto on = [](int d, int k) { return k / (d + 2) % 2 == 1; };
    const std::string cfg = Cfg(
        "24,8A,16D",
        [] {
            std::string s;
            for (int ch = 1; ch <= 8; ++ch)
                s += std::to_string(ch) + ",C" + std::to_string(ch) + ",,,V,1,0,0,-1,1,1,1,P\n";
            return s + DigitalLines(kDigital);
        }(),
        "1\n1000," + std::to_string(kSamples) + "\n", "BINARY");
    Records r;
    for (int k = 0; k < kSamples; ++k) {
        // The last stamp is 1,048,575,000, which still fits a signed 32-bit number; doubling the
        // samples at this step would bring it near the limit, and beyond that k * 1000 would
        // overflow.
        r.U32(static_cast<uint32_t>(k + 1)).I32(k * 1000);
        for (int ch = 0; ch < 8; ++ch) r.I16(static_cast<int16_t>(k * (ch + 1) % 30000));
        uint16_t bits = 0;
        for (int d = 0; d < kDigital; ++d)
            if (on(d, k)) bits |= static_cast<uint16_t>(1u << d);
        r.U16(bits);
    }
    // The first read takes the huge page setting as it stands, the second runs with it switched
    // off inside the block. The second result is declared outside the block so that both can be
    // compared later.
    TReadResult huge = Read(cfg, r.Bytes()), ordinary;
    {
        const ScopedValue<bool> off(HugePagesWanted, false);
        ordinary = Read(cfg, r.Bytes());
    }
    for (const TReadResult* res : {&huge, &ordinary}) {
        ASSERT_TRUE(res->Ok()) << res->Error;
        const TRecord& rec = res->Record;
        ASSERT_EQ(rec.SampleCount, kSamples);
        size_t wrong = 0;
        // One sample in seven is enough here, because the two reads are compared byte by byte
        // below. Seven has no factor in common with 8, 16 or 64, so over the record the checked
        // samples fall on all positions within a word or a cache line.
        for (int k = 0; k < kSamples; k += 7) {
            for (int ch = 0; ch < 8; ++ch)
                wrong += rec.Columns[static_cast<size_t>(ch)].Raw(static_cast<size_t>(k)) !=
                         static_cast<int16_t>(k * (ch + 1) % 30000);
            for (int d = 0; d < kDigital; ++d)
                wrong += rec.Columns[static_cast<size_t>(8 + d)].Raw(static_cast<size_t>(k)) !=
                         (on(d, k) ? 1 : 0);
            // The comparison is exact, with no tolerance, so the reader has to come to the same
            // double as k * 0.001. Adding up steps of 0.001 would drift and fail here.
            wrong += rec.Times[static_cast<size_t>(k)] != k * 0.001;
        }
        EXPECT_EQ(wrong, 0u);
    }
    for (size_t ch = 0; ch < 8; ++ch) {
        TSampleColumn& a = huge.Record.Columns[ch];
        TSampleColumn& b = ordinary.Record.Columns[ch];
        // An analog column takes 2 bytes a sample, 2 MiB in all, and the comparison covers the
        // whole column, including the samples passed over above.
        EXPECT_EQ(std::memcmp(a.Int16Data(), b.Int16Data(), 2 * size_t{kSamples}), 0) << ch;
        // Alignment is asked for only where the system offers huge pages; elsewhere the values
        // still have to match but their address may be any. Only the first read is checked, as the
        // second was made with huge pages off.
        if (HugePagesOffered()) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(a.Int16Data()) % kHugePageBytes, 0u) << ch;
        }
    }
    // Packed bits take one bit a sample, so a digital column is 2^20 / 8 = 131,072 bytes. The
    // columns 8 to 23 are the digital ones, after the eight analog.
    for (size_t d = 8; d < 8 + kDigital; ++d)
        EXPECT_EQ(std::memcmp(huge.Record.Columns[d].BitWords(),
                              ordinary.Record.Columns[d].BitWords(), size_t{kSamples} / 8),
                  0)
            << d;
    EXPECT_EQ(huge.Record.Times, ordinary.Record.Times);
}

/// True when both reads gave the same: the error, samples, warnings, times and every column's
/// storage and values (a gap equal to a gap).
void ExpectSameRead(const TReadResult& a, const TReadResult& b, const std::string& what) {
    EXPECT_EQ(a.Error, b.Error) << what;
    EXPECT_EQ(a.Record.SampleCount, b.Record.SampleCount) << what;
    EXPECT_EQ(a.Warnings, b.Warnings) << what;
    EXPECT_EQ(a.Record.Times, b.Record.Times) << what;
    // The counts have to agree before the loop indexes both lists. The same holds for the sizes of
    // two columns below, as y is read with the indices of x.
    ASSERT_EQ(a.Record.Columns.size(), b.Record.Columns.size()) << what;
    for (size_t ch = 0; ch < a.Record.Columns.size(); ++ch) {
        const TSampleColumn &x = a.Record.Columns[ch], &y = b.Record.Columns[ch];
        // Storage is compared first, because the same numbers kept in a wider type would pass the
        // comparison of values.
        ASSERT_EQ(x.Storage(), y.Storage()) << what << ", channel " << ch;
        ASSERT_EQ(x.Size(), y.Size()) << what << ", channel " << ch;
        size_t wrong = 0;
        for (size_t k = 0; k < x.Size(); ++k) {
            const double u = x.Raw(k), v = y.Raw(k);
            // Equal numbers or two gaps count as the same; the second part is needed because NaN
            // == NaN is false. A number against a gap is a difference, while 0 and -0 are taken as
            // equal.
            wrong += !(u == v || (std::isnan(u) && std::isnan(v)));
        }
        EXPECT_EQ(wrong, 0u) << what << ", channel " << ch;
    }
}

TEST(ComtradeData, ALargeRecordReadInTwoPartsAtOnceIsTheRecordReadInTurn) {
    // A large record's second half is read on a thread of its own: whatever the layout, the
    // times, the channels wanted and what follows the samples, the record is the one read in
    // turn. 40,000 samples: several blocks of the reader on either side of the halves' border,
    // which falls inside a block; gaps on both sides of it and on it.
    constexpr int kSamples = 40000, kAnalog = 9, kDigital = 20;
    // Besides scattered gaps, channel ch has one at sample 19968 + ch. The number is 39 * 512,
    // which is half the samples rounded down to a multiple of 512, so the gaps of the nine
    // channels fill samples 19968 to 19976. The other values stay between -10000 and 9999 and
    // cannot be mistaken for a mark.
    const auto value = [](int ch, int k) {
        return (k + 5 * ch) % 1999 == 0 || k == 19968 + ch ? INT16_MIN
                                                           : (k * 13 + ch * 777) % 20000 - 10000;
    };
    const auto on = [](int d, int k) { return (k / (d + 3) + d) % 2 == 1; };
    const auto data = [&](bool wide) {
        Records r;
        for (int k = 0; k < kSamples; ++k) {
            // The added k % 3 makes the stamps 0, 1001, 2002, 3000 and so on. At a rate of 1000
            // the times would be even steps, so the cases with stamps fail if the times are taken
            // from anywhere else.
            r.U32(static_cast<uint32_t>(k + 1)).I32(k * 1000 + k % 3);  // stamps not even
            for (int ch = 0; ch < kAnalog; ++ch) {
                const int v = value(ch, k);
                // The mark of a gap depends on the width, so the lowest 16-bit value becomes the
                // lowest 32-bit one instead of being multiplied. The other values are scaled by
                // 1000, up to ten million in size, so that they need more than 16 bits.
                if (wide)
                    r.I32(v == INT16_MIN ? INT32_MIN : v * 1000);
                else
                    r.I16(static_cast<int16_t>(v));
            }
            for (int w = 0; w < 2; ++w) {
                uint16_t bits = 0;
                for (int b = 0; b < 16 && 16 * w + b < kDigital; ++b)
                    if (on(16 * w + b, k)) bits |= static_cast<uint16_t>(1u << b);
                r.U16(bits);
            }
        }
        return r.Bytes();
    };
    // Here rates comes without its last part: "0\n0" and the declared count give "0\n0,40000\n",
    // no rate and times from the stamps, while "1\n1000" gives one rate of 1000. Keeping the count
    // apart lets a case declare more or fewer samples than the data holds.
    const auto cfg = [&](const char* type, const std::string& rates, int declared) {
        std::string channels;
        for (int ch = 1; ch <= kAnalog; ++ch)
            channels += std::to_string(ch) + ",C" + std::to_string(ch) + ",,,V,1,0,0,-1,1,1,1,P\n";
        return Cfg("29,9A,20D", channels + DigitalLines(kDigital),
                   rates + "," + std::to_string(declared) + "\n", type);
    };
    const std::string narrow = data(false), wide = data(true);
    // This works out as 8 + 9 * 2 + 2 * 2 = 30 bytes and is used to cut the data at record borders
    // or inside a record. It fits the 16-bit data only; a wide record is 48 bytes.
    const size_t sampleBytes = narrow.size() / kSamples;
    TReadOptions some;
    some.Channels.assign(kAnalog + kDigital, false);
    // The choice takes both ends of the first group of eight analog channels, the single one after
    // it, and a digital channel from either status word: digital 3 lies in the first, digital 19
    // in bit 3 of the second.
    for (size_t ch : {0, 7, 8, kAnalog + 3, kAnalog + 19}) some.Channels[ch] = true;
    // The ends of the data differ on purpose. Declaring 39,997 samples leaves three whole records
    // unread; the 60 end-of-file marks are as long as two records yet are no samples; and the
    // short file ends with 26 of the 30 bytes of a record. These endings fall in the second half,
    // where a read in two parts has to report them as a read in turn does.
    const struct {
        const char* what;
        std::string cfg, dat;
        TReadOptions options;
    } cases[] = {
        {"16-bit values, times from the stamps", cfg("BINARY", "0\n0", kSamples), narrow, {}},
        {"16-bit values, times from the rate", cfg("BINARY", "1\n1000", kSamples), narrow, {}},
        {"some channels", cfg("BINARY", "0\n0", kSamples), narrow, some},
        {"32-bit values", cfg("BINARY32", "0\n0", kSamples), wide, {}},
        {"samples after the declared ones", cfg("BINARY", "0\n0", kSamples - 3), narrow, {}},
        {"end-of-file marks after the samples",
         cfg("BINARY", "0\n0", kSamples),
         narrow + std::string(60, '\x1A'),
         {}},
        {"a file shorter than declared, its last sample cut",
         cfg("BINARY", "0\n0", kSamples + 50),
         narrow + narrow.substr(0, sampleBytes - 4),
         {}},
        {"a record too short to be cut in two",
         cfg("BINARY", "0\n0", 1000),
         narrow.substr(0, 1000 * sampleBytes),
         {}},
    };
    for (const auto& c : cases) {
        // The order matters: this read has to come before the threshold is set to 0, or both reads
        // would take the large path and the comparison would prove nothing. The threshold is set
        // inside the loop body, so the next case starts with the ordinary one again.
        const TReadResult inTurn = Read(c.cfg, c.dat, c.options);
        ASSERT_TRUE(inTurn.Ok()) << c.what << ": " << inTurn.Error;
        const ScopedValue<size_t> large(ComtradeLargeRecordBytes, 0);
        ExpectSameRead(Read(c.cfg, c.dat, c.options), inTurn, c.what);
    }
    // The read in turn is the record written (as the other tests here find it).
    const TReadResult res = Read(cases[0].cfg, cases[0].dat);
    size_t wrong = 0;
    for (int k = 0; k < kSamples; ++k) {
        const size_t i = static_cast<size_t>(k);
        for (int ch = 0; ch < kAnalog; ++ch) {
            const double got = res.Record.Columns[static_cast<size_t>(ch)].Raw(i);
            const int v = value(ch, k);
            wrong += v == INT16_MIN ? !std::isnan(got) : got != v;
        }
        for (int d = 0; d < kDigital; ++d)
            wrong += res.Record.Columns[static_cast<size_t>(kAnalog + d)].Raw(i) != on(d, k);
        // The time is the stamp in microseconds times 1e-6, compared exactly: sample 1 has the
        // stamp 1001 and the time 0.001001.
        wrong += res.Record.Times[i] != (k * 1000 + k % 3) * 1e-6;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(ComtradeData, Binary32AndFloat32AreReadByTheirLayout) {
    const std::string channels = "1,A,,,V,0.5,0,0,-1,1,1,1,P\n1,S,,,0\n";
    // Both layouts have records of 4 + 4 + 4 + 2 = 14 bytes, so the length cannot tell them apart
    // and the type line alone decides. The integers 100000 and -70000 do not fit 16 bits, and 1.5
    // and -2.25 are exact as floats, so no rounding enters the checks.
    Records i32, f32;
    i32.U32(1).I32(0).I32(100000).U16(1);
    i32.U32(2).I32(1000).I32(-70000).U16(0);
    f32.U32(1).I32(0).F32(1.5f).U16(0);
    f32.U32(2).I32(1000).F32(-2.25f).U16(1);
    const TReadResult a = Read(Cfg("2,1A,1D", channels, "1\n1000,2\n", "BINARY32"), i32.Bytes());
    ASSERT_TRUE(a.Ok()) << a.Error;
    EXPECT_DOUBLE_EQ(Value(a.Record, 0, 0), 50000);
    EXPECT_DOUBLE_EQ(Value(a.Record, 0, 1), -35000);
    EXPECT_EQ(a.Record.Columns[1].Raw(0), 1);
    const TReadResult b = Read(Cfg("2,1A,1D", channels, "1\n1000,2\n", "FLOAT32"), f32.Bytes());
    ASSERT_TRUE(b.Ok()) << b.Error;
    EXPECT_DOUBLE_EQ(Value(b.Record, 0, 0), 0.75);
    EXPECT_DOUBLE_EQ(Value(b.Record, 0, 1), -1.125);
    EXPECT_EQ(b.Record.Columns[1].Raw(1), 1);
}

TEST(ComtradeData, ShortBinaryFileGivesItsWholeSamplesAndAWarning) {
    const std::string cfg = Cfg("1,1A,0D", "1,A,,,V,1,0,0,-1,1,1,1,P\n", "1\n1000,5\n", "BINARY");
    Records r;
    for (int k = 0; k < 3; ++k) r.U32(k + 1).I32(k * 1000).I16(static_cast<int16_t>(k));
    // The record is 10 bytes long, so 33 bytes hold three whole samples and 3 bytes of a fourth.
    // The short file is not an error: what is whole is kept, and the two warnings give the samples
    // that are lacking and the bytes that were left.
    const TReadResult res = Read(cfg, r.Bytes() + "\x01\x02\x03");  // a cut fourth record
    ASSERT_TRUE(res.Ok());
    EXPECT_EQ(res.Record.SampleCount, 3);
    ASSERT_EQ(res.Record.Times.size(), 3u);
    // The cut record is told as well: nothing is dropped without a word.
    EXPECT_EQ(res.Warnings,
              (std::vector<std::string>{"файл данных короче, чем указано в файле конфигурации: "
                                        "прочитано 3 из 5 отсчётов",
                                        "после последнего целого отсчёта в файле данных ещё 3 "
                                        "байт (отсчёт — 10 байт): они не прочитаны"}));
    // The end-of-file mark of a DOS program after a short file is no damage.
    EXPECT_EQ(Read(cfg, r.Bytes() + "\x1A").Warnings.size(), 1u);
}

TEST(ComtradeData, RecordsWithoutSamplesOrTimesAreRefused) {
    // The three configurations differ in where times can come from: a rate of 1000, no rate at
    // all, and a rate of 0 that gives no step. With the last two the stamps are the only source,
    // and they fail when they all stand at 0.
    const std::string binary =
        Cfg("1,1A,0D", "1,A,,,V,1,0,0,-1,1,1,1,P\n", "1\n1000,5\n", "BINARY");
    const std::string stamped = Cfg("1,1A,0D", "1,A,,,V,1,0,0,-1,1,1,1,P\n", "0\n0,3\n", "ASCII");
    const std::string rateZero = Cfg("1,1A,0D", "1,A,,,V,1,0,0,-1,1,1,1,P\n", "1\n0,3\n", "ASCII");
    // A null error means that the record has to be read. The last case shows the limit of the rule
    // on times: one sample needs no step to a next one, so a single stamp of 0 is accepted, while
    // three of them are refused.
    const struct {
        const char* what;
        std::string cfg, dat;
        const char* error;  // nullptr: read
    } cases[] = {
        {"an empty binary file", binary, "", kComtradeNoSamples},
        {"less than one record", binary, "\x01\x02\x03", kComtradeNoSamples},
        {"blank lines only", stamped, "\r\n \r\n", kComtradeNoSamples},
        {"no rate and every stamp 0", stamped, "1,0,5\n2,0,6\n3,0,7\n", kComtradeNoTimes},
        {"a rate of 0 and every stamp 0", rateZero, "1,0,5\n2,0,6\n3,0,7\n", kComtradeNoTimes},
        {"no rate and growing stamps", stamped, "1,0,5\n2,10,6\n3,20,7\n", nullptr},
        {"one sample at stamp 0", stamped, "1,0,5\n", nullptr},
    };
    // The header read refuses them as the read of the samples does, before channels are
    // chosen.
    TReadOptions header;
    header.HeaderOnly = true;
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.cfg, c.dat).Error, c.error ? c.error : "") << c.what;
        const TReadResult head = Read(c.cfg, c.dat, header);
        EXPECT_EQ(head.Error, c.error ? c.error : "") << c.what << " (header)";
        // A header read fills neither times nor columns, whether the record is accepted or
        // refused. What it does have to find out is whether a read of the samples would fail.
        EXPECT_TRUE(head.Record.Times.empty() && head.Record.Columns.empty()) << c.what;
    }
    // Stamps that grow only late: found by the header read as by the read.
    const std::string stampedLong =
        Cfg("1,1A,0D", "1,A,,,V,1,0,0,-1,1,1,1,P\n", "0\n0,20000\n", "ASCII");
    std::string late;
    // The stamps are 0 for 19,999 lines and 5 on the last one. A header read that looked at only
    // the first lines would refuse this record, though the full read accepts it.
    for (int k = 0; k < 20000; ++k)
        late += std::to_string(k + 1) + "," + (k < 19999 ? "0" : "5") + ",1\n";
    EXPECT_TRUE(Read(stampedLong, late, header).Ok());
    EXPECT_TRUE(Read(stampedLong, late).Ok());
    // Stamps that grow only after the declared samples: those are not read.
    EXPECT_EQ(Read(stamped, late, header).Error, kComtradeNoTimes);
    EXPECT_EQ(Read(stamped, late).Error, kComtradeNoTimes);
}

TEST(ComtradeData, BytesAfterTheLastBinarySampleAreTold) {
    const std::string cfg = Cfg("1,1A,0D", "1,A,,,V,1,0,0,-1,1,1,1,P\n", "1\n1000,3\n", "BINARY");
    Records r;
    for (int k = 0; k < 3; ++k) r.U32(k + 1).I32(k * 1000).I16(static_cast<int16_t>(k));
    // The told texts are parts of warnings, enough to tell the two wordings apart: bytes that are
    // less than a record, and bytes after the declared count. The tail of 10 bytes is a copy of
    // the first record, which the declared count of 3 keeps out. The last tail is given its length
    // because a literal would end at its zero byte; a mark followed by another byte counts as 2
    // bytes of data.
    const struct {
        const char* what;
        std::string tail;
        const char* told;  // nullptr: nothing
    } cases[] = {
        {"nothing after the samples", "", nullptr},
        {"one stray byte", "\x07",
         "после последнего целого отсчёта в файле данных ещё 1 байт (отсчёт — 10 байт)"},
        {"a sample more than declared", r.Bytes().substr(0, 10),
         "после 3 отсчётов, указанных в файле конфигурации, ещё 10 байт"},
        {"the DOS end-of-file mark", "\x1A", nullptr},
        {"a block of end-of-file marks", std::string(100, '\x1A'), nullptr},
        {"an end-of-file mark and more", std::string("\x1A\x00", 2), "ещё 2 байт"},
    };
    for (const auto& c : cases) {
        const TReadResult res = Read(cfg, r.Bytes() + c.tail);
        ASSERT_TRUE(res.Ok()) << c.what << ": " << res.Error;
        EXPECT_EQ(res.Record.SampleCount, 3) << c.what;
        if (!c.told) {
            // The first warning is read for the message only when the expectation fails, and then
            // the list is not empty. On success the part after << is not evaluated, so the index
            // does no harm.
            EXPECT_TRUE(res.Warnings.empty()) << c.what << ": " << res.Warnings[0];
            continue;
        }
        ASSERT_EQ(res.Warnings.size(), 1u) << c.what;
        EXPECT_NE(res.Warnings[0].find(c.told), std::string::npos)
            << c.what << ": " << res.Warnings[0];
    }
}

TEST(ComtradeData, ALineFrequencyOtherThanTheSettingsIsTold) {
    // The configuration is written out because Cfg always puts 50 on the frequency line. Start and
    // trigger times are the same, and one sample is enough, as the warning depends on the header
    // and the settings.
    const std::string cfg =
        "S,D,1999\n1,1A,0D\n1,A,,,V,1,0,0,-1,1,1,1,P\n60\n1\n1000,1\n"
        "01/02/2021,10:00:00.0\n01/02/2021,10:00:00.0\nASCII\n";
    TConfigGraph settings;
    settings.MainFrequency = 50;
    TReadOptions options;
    options.Config = &settings;
    const TReadResult other = Read(cfg, "1,0,5\n", options);
    ASSERT_TRUE(other.Ok()) << other.Error;
    ASSERT_EQ(other.Warnings.size(), 1u);
    EXPECT_EQ(other.Warnings[0],
              "частота сети записи 60 Гц, а в настройках 50 Гц: анализы записи ведутся с частотой "
              "из настроек");
    // The options point to the settings, so changing them here is enough for the next read. With
    // 60 Hz on both sides nothing is left to tell.
    settings.MainFrequency = 60;
    EXPECT_TRUE(Read(cfg, "1,0,5\n", options).Warnings.empty());
}

TEST(ComtradeData, AsciiBlankLinesAndShortLines) {
    const std::string cfg =
        Cfg("3,2A,1D", "1,A,,,V,1,0,0,-1,1,1,1,P\n2,B,,,V,10,1,0,-1,1,1,1,P\n1,S,,,0\n",
            "1\n1000,3\n", "ASCII");
    // Blank lines are no samples (those between samples are told, those at the end are not);
    // a short line of this 1999 file lacks an analog value (a missing sample: a gap) and a
    // digital one (no mark of a missing sample: taken as 0). Each is told once, with its line.
    const std::string dat = "1,0,5,1,0\r\n\r\n  2,1000,-5,2,1\r\n3,2000,7\r\n\r\n \r\n\x1A";
    const TReadResult res = Read(cfg, dat);
    ASSERT_TRUE(res.Ok()) << res.Error;
    const TRecord& r = res.Record;
    ASSERT_EQ(r.SampleCount, 3);
    EXPECT_DOUBLE_EQ(Value(r, 0, 1), -5);
    // The stored 2 of channel B becomes 10 * 2 + 1 = 21. On the short line the value is NaN
    // instead of 1, which is what a stored 0 would give with b = 1.
    EXPECT_DOUBLE_EQ(Value(r, 1, 1), 21);
    EXPECT_TRUE(std::isnan(Value(r, 1, 2)));
    EXPECT_EQ(r.Columns[2].Raw(1), 1);
    EXPECT_EQ(r.Columns[2].Raw(2), 0);
    EXPECT_DOUBLE_EQ(r.Times[2], 0.002);
    const std::string blank = "пустые строки между отсчётами файла данных пропущены: 1 (строка 2)";
    const std::string shortLine =
        "в файле данных строк с недостающими полями: 1 (строка 4: полей 3 вместо 5)";
    EXPECT_EQ(res.Warnings,
              (std::vector<std::string>{blank, shortLine,
                                        "пропущенные или неверные значения (приняты 0): S — 1 "
                                        "(строка 4)",
                                        "пропущенные отсчёты (на графике разрывы, в анализах не "
                                        "участвуют): B,V — 1"}));

    // Channels not read are not judged; a 1991 file has no mark of a missing sample.
    TReadOptions onlyB;
    // The mask leaves the digital channel out, so the warning about its absent value goes. Those
    // on the blank line and the short line stay, since they speak of the file and not of a
    // channel.
    onlyB.Channels = {false, true, false};
    EXPECT_EQ(Read(cfg, dat, onlyB).Warnings,
              (std::vector<std::string>{
                  blank, shortLine,
                  "пропущенные отсчёты (на графике разрывы, в анализах не участвуют): B,V — 1"}));
    // The same data under a 1991 configuration: no year, shorter channel lines, two-digit years in
    // the dates. The absent value of B turns from a gap into a 0 that is told with its line, next
    // to that of S.
    const std::string old =
        "Station,Device\n3,2A,1D\n1,A,,,V,1,0,0,-1,1\n2,B,,,V,10,1,0,-1,1\n1,S,0\n50\n1\n"
        "1000,3\n01/02/21,10:00:00\n01/02/21,10:00:00\nASCII\n";
    EXPECT_EQ(Read(old, dat).Warnings,
              (std::vector<std::string>{blank, shortLine,
                                        "пропущенные или неверные значения (приняты 0): B,V — 1 "
                                        "(строка 4), S — 1 (строка 4)"}));
}

TEST(ComtradeData, AsciiLinesThatAreNoDeclaredSamplesAreToldWithTheirLines) {
    // Three declared samples of one analog channel (a = 2) and one digital channel.
    const std::string cfg =
        Cfg("2,1A,1D", "1,A,,,V,2,0,0,-1,1,1,1,P\n1,S,,,0\n", "1\n1000,3\n", "ASCII");
    const std::string three = "1,0,1,0\n2,1000,2,1\n3,2000,3,0\n";
    const struct {
        const char* what;
        std::string dat;
        std::vector<double> values;  // channel A, every sample read
        std::vector<std::string> told;
    } cases[] = {
        {"whole", three, {2, 4, 6}, {}},
        {"blank lines and an end-of-file mark at the end", three + "\n \r\n\x1A", {2, 4, 6}, {}},
        {"whole samples after the declared ones, after two blank lines",
         three + "\n\n4,3000,4,1\n5,4000,5,0\n",
         {2, 4, 6},
         {"в файле данных после 3 отсчётов, указанных в файле конфигурации, ещё 2 строки "
          "(строки 6–7): они не прочитаны"}},
        {"one line after the declared ones",
         three + "garbage\n",
         {2, 4, 6},
         {"в файле данных после 3 отсчётов, указанных в файле конфигурации, ещё 1 строка "
          "(строка 4): они не прочитаны"}},
        {"blank lines between samples",
         "1,0,1,0\n\n\n2,1000,2,1\n \n3,2000,3,0\n",
         {2, 4, 6},
         {"пустые строки между отсчётами файла данных пропущены: 3 (первая — строка 2)"}},
        {"a value too many",
         "1,0,1,0\n2,1000,2,1,9\n3,2000,3,0,9,9\n",
         {2, 4, 6},
         {"в файле данных строк с лишними полями: 2 (первая — строка 2: полей 5 вместо 4): "
          "лишние поля не прочитаны"}},
        {"commas at a line's end hold nothing",
         "1,0,1,0,\n2,1000,2,1, ,\n3,2000,3,0\n",
         {2, 4, 6},
         {}},
        // The times come from the rate: the stamps are not used.
        {"a stamp and a value that are no numbers",
         "1,0,1,0\n2,x,2,1\n3,2000,?,0\n",
         {2, 4, 0},
         {"пропущенные или неверные значения (приняты 0): A,V — 1 (строка 3)"}},
        // An absent analog value is a missing sample in this 1999 file, a digital one is 0.
        {"a line without its values",
         "1,0,1,0\n2,1000\n3,2000,3,0\n",
         {2, NAN, 6},
         {"в файле данных строк с недостающими полями: 1 (строка 2: полей 2 вместо 4)",
          "пропущенные или неверные значения (приняты 0): S — 1 (строка 2)",
          "пропущенные отсчёты (на графике разрывы, в анализах не участвуют): A,V — 1"}},
    };
    // All cases have to give three samples, whatever is wrong around them. The last time is 0.002
    // in all of them, because the rate of 1000 sets the times, even where a stamp is unreadable.
    for (const auto& c : cases) {
        const TReadResult res = Read(cfg, c.dat);
        ASSERT_TRUE(res.Ok()) << c.what << ": " << res.Error;
        ASSERT_EQ(res.Record.SampleCount, 3) << c.what;
        for (size_t k = 0; k < c.values.size(); ++k) {
            const double v = Value(res.Record, 0, k);
            EXPECT_TRUE(std::isnan(c.values[k]) ? std::isnan(v) : v == c.values[k])
                << c.what << " " << k << ": " << v;
        }
        EXPECT_DOUBLE_EQ(res.Record.Times.back(), 0.002) << c.what;
        EXPECT_EQ(res.Warnings, c.told) << c.what;
    }
    // Times from the stamps: a stamp that is no number takes the time before it.
    const std::string stamped =
        Cfg("2,1A,1D", "1,A,,,V,2,0,0,-1,1,1,1,P\n1,S,,,0\n", "0\n0,3\n", "ASCII");
    const TReadResult res = Read(stamped, "1,0,1,0\n2,x,2,1\n3,2000,3,0\n4,3000,4,0\n");
    ASSERT_TRUE(res.Ok()) << res.Error;
    EXPECT_EQ(res.Record.Times, (MasReal{0, 0, 0.002}));
    EXPECT_EQ(res.Warnings,
              (std::vector<std::string>{
                  "в файле данных после 3 отсчётов, указанных в файле конфигурации, ещё 1 строка "
                  "(строка 4): они не прочитаны",
                  "неверные метки времени в файле данных: 1 (строка 2): взято время предыдущего "
                  "отсчёта"}));
}

TEST(ComtradeData, AsciiLastLineThatMayBeCutIsNoSample) {
    // A 1999 record of 1600 samples, its channel B -28893 in every line, its configuration
    // declaring 1600 or 0 (the count unknown), its lines ended by CR LF or LF. A line without its
    // end of line may be cut (-2889 for -28893): it is no sample, and told, where the file is
    // short of the declared samples or none are declared. The last declared sample without its
    // end of line, and a line that lost only the LF of its CR LF, read whole.
    const std::string channels = "1,A,,,V,1,0,0,-1,1,1,1,P\n2,B,,,V,1,0,0,-1,1,1,1,P\n";
    const std::string declaring[2] = {Cfg("2,2A,0D", channels, "1\n1000,1600\n", "ASCII"),
                                      Cfg("2,2A,0D", channels, "1\n1000,0\n", "ASCII")};
    const auto line = [](int k) {
        return std::to_string(k) + "," + std::to_string((k - 1) * 1000) + "," +
               std::to_string(k % 100) + ",-28893";
    };
    // Dropping one digit leaves a line with all its fields and a valid number at the end. Nothing
    // in the line itself shows the loss, so the absent end of line is the only sign the reader
    // has.
    const std::string cut1002 = line(1002).substr(0, line(1002).size() - 1);  // "…,-2889"
    const auto shortOf = [](int n) {
        return "файл данных короче, чем указано в файле конфигурации: прочитано " +
               std::to_string(n) + " из 1600 отсчётов";
    };
    const auto cutTold = [](int line) {
        return "последняя строка файла данных (строка " + std::to_string(line) +
               ") без конца строки, возможно обрезана: она не прочитана";
    };
    using Told = std::vector<std::string>;
    for (const std::string eol : {"\r\n", "\n"}) {
        std::string whole;
        for (int k = 1; k <= 1600; ++k) whole += line(k) + eol;
        const std::string first1001 = whole.substr(0, whole.find(line(1002)));
        const struct {
            const char* what;
            std::string dat;
            int64_t samples[2];  // with 1600 declared, with 0
            Told told[2];
        } cases[] = {
            {"cut inside its last field",
             first1001 + cut1002,
             {1001, 1001},
             {{shortOf(1001), cutTold(1002)}, {cutTold(1002)}}},
            {"cut after a comma",
             first1001 + "1002,1001000,",
             {1001, 1001},
             {{shortOf(1001), cutTold(1002)}, {cutTold(1002)}}},
            {"cut inside its sample number",
             first1001 + "10",
             {1001, 1001},
             {{shortOf(1001), cutTold(1002)}, {cutTold(1002)}}},
            {"a whole line without its end of line",
             first1001 + line(1002),
             {1001, 1001},
             {{shortOf(1001), cutTold(1002)}, {cutTold(1002)}}},
            {"cut after the end of a line", first1001, {1001, 1001}, {{shortOf(1001)}, {}}},
            {"the last declared sample without its end of line",
             whole.substr(0, whole.size() - eol.size()),
             {1600, 1599},
             {{}, {cutTold(1600)}}},
            {"a DOS end-of-file mark after the last line", whole + "\x1A", {1600, 1600}, {}},
        };
        for (const auto& c : cases)
            for (int d = 0; d < 2; ++d) {
                const std::string what = std::string(c.what) +
                                         (d == 0 ? ", 1600 declared" : ", 0 declared") +
                                         (eol.size() == 2 ? ", CR LF" : ", LF");
                const TReadResult res = Read(declaring[d], c.dat);
                ASSERT_TRUE(res.Ok()) << what << ": " << res.Error;
                const TRecord& r = res.Record;
                ASSERT_EQ(r.SampleCount, c.samples[d]) << what;
                ASSERT_EQ(r.Times.size(), static_cast<size_t>(c.samples[d])) << what;
                // The last sample that was kept has to be -28893. A cut line taken in by mistake
                // would show as -2889 here, or as a wrong count above.
                EXPECT_DOUBLE_EQ(Value(r, 1, static_cast<size_t>(c.samples[d]) - 1), -28893)
                    << what;
                EXPECT_EQ(res.Warnings, c.told[d]) << what;
                TReadOptions header;
                header.HeaderOnly = true;
                // The header read accepts these records too: a doubtful last line costs one
                // sample, not the record.
                EXPECT_TRUE(Read(declaring[d], c.dat, header).Ok()) << what;
            }
    }
    // A line that lost only the LF of its CR LF ends there.
    const std::string crlf = line(1) + "\r\n" + line(2) + "\r";
    EXPECT_EQ(Read(declaring[0], crlf).Record.SampleCount, 2);
    const TReadResult unknown = Read(declaring[1], crlf);
    ASSERT_EQ(unknown.Record.SampleCount, 2);
    EXPECT_DOUBLE_EQ(Value(unknown.Record, 1, 1), -28893);
    EXPECT_TRUE(unknown.Warnings.empty());
    // A file of one cut line has no sample.
    for (const std::string& cfg : declaring) {
        // Leaving out the single doubtful line empties the record, which turns a warning into an
        // error. It holds whatever count is declared, and the header read gives the same answer.
        EXPECT_EQ(Read(cfg, cut1002).Error, kComtradeNoSamples);
        TReadOptions header;
        header.HeaderOnly = true;
        EXPECT_EQ(Read(cfg, cut1002, header).Error, kComtradeNoSamples);
    }
}

TEST(ComtradeData, AsciiDigitalValuesOtherThan0And1AreTakenAs1AndTold) {
    // Digital values are 0 or 1: any other number counts as 1 and is told with its channel,
    // its first line and the value the file gives; an empty field is 0, told as ever.
    const std::string cfg =
        Cfg("3,1A,2D", "1,A,,,V,1,0,0,-1,1,1,1,P\n1,S1,,,0\n2,S2,,,0\n", "1\n1000,5\n", "ASCII");
    const std::string dat =
        "1,0,1,0,1\n2,1000,1,2,1.0\n3,2000,1,1,-1\n4,3000,1,-1,\n5,4000,1,-0,0.5\n";
    const TReadResult res = Read(cfg, dat);
    ASSERT_TRUE(res.Ok()) << res.Error;
    const TRecord& r = res.Record;
    const std::vector<double> s1 = {0, 1, 1, 1, 0}, s2 = {1, 1, 1, 0, 1};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(r.Columns[1].Raw(k), s1[k]) << k;
        EXPECT_EQ(r.Columns[2].Raw(k), s2[k]) << k;
    }
    EXPECT_EQ(res.Warnings,
              (std::vector<std::string>{
                  "пропущенные или неверные значения (приняты 0): S2 — 1 (строка 4)",
                  "значения дискретных каналов не 0 и не 1 (приняты 1): S1 — 2 строки (первая — "
                  "строка 2: значение 2), S2 — 2 строки (первая — строка 3: значение -1)"}));
    // A long number is shown cut short.
    const std::string one =
        Cfg("2,1A,1D", "1,A,,,V,1,0,0,-1,1,1,1,P\n1,S,,,0\n", "1\n1000,1\n", "ASCII");
    EXPECT_EQ(
        Read(one, "1,0,1,1" + std::string(40, '0') + "\n").Warnings,
        (std::vector<std::string>{"значения дискретных каналов не 0 и не 1 (приняты 1): S — 1 "
                                  "строка (строка 1: значение 10000000000000000000…)"}));
}

TEST(ComtradeData, AsciiIntegersTakeTheMemoryOfTheirBinaryTwin) {
    // 3 analog channels of 16-bit values (their extremes among them) and 20 digital ones, the
    // same samples in an ASCII and a BINARY data file.
    constexpr int kSamples = 1000;
    const std::string channels =
        "1,A,,,V,0.01,0,0,-32767,32767,1,1,P\n2,B,,,V,1,0,0,-32767,32767,1,1,P\n"
        "3,C,,,V,2,1,0,-32767,32767,1,1,P\n" +
        DigitalLines(20);
    auto cfg = [&](const char* type) {
        return Cfg("23,3A,20D", channels, "1\n1000," + std::to_string(kSamples) + "\n", type);
    };
    // Sample 0 puts in the extremes 32767 and -32767. The value -32768 is left out because it
    // marks a gap in a 1999 record, and the ASCII column would need a wider type to hold it as a
    // number. The rest is a sine of amplitude 30000, shifted for each channel.
    auto analog = [](int k, int a) {
        return k == 0 ? (a == 0 ? 32767 : -32767)
                      : static_cast<int16_t>(30000 * std::sin(0.01 * k + a));
    };
    std::string ascii;
    Records binary;
    for (int k = 0; k < kSamples; ++k) {
        ascii += std::to_string(k + 1) + "," + std::to_string(k * 1000);
        binary.U32(k + 1).I32(k * 1000);
        for (int a = 0; a < 3; ++a) {
            ascii += "," + std::to_string(analog(k, a));
            binary.I16(static_cast<int16_t>(analog(k, a)));
        }
        // The digital states are collected in one 32-bit number and written as two status words,
        // the low half first, so digital 16 is bit 0 of the second word. The ASCII line gets the
        // same states as fields in the same pass, which keeps the two files alike.
        uint32_t bits = 0;
        for (int d = 0; d < 20; ++d) {
            const bool on = (k / 10 + d) % 3 == 0;
            ascii += on ? ",1" : ",0";
            bits |= on ? 1u << d : 0;
        }
        binary.U16(static_cast<uint16_t>(bits)).U16(static_cast<uint16_t>(bits >> 16));
        ascii += "\r\n";
    }
    const TReadResult a = Read(cfg("ASCII"), ascii);
    const TReadResult b = Read(cfg("BINARY"), binary.Bytes());
    ASSERT_TRUE(a.Ok()) << a.Error;
    ASSERT_TRUE(b.Ok()) << b.Error;
    size_t asciiBytes = 0, binaryBytes = 0;
    for (size_t i = 0; i < a.Record.Columns.size(); ++i) {
        asciiBytes += a.Record.Columns[i].MemoryBytes();
        binaryBytes += b.Record.Columns[i].MemoryBytes();
        // The lists can be compared directly because there are no gaps in these samples; a NaN
        // would make equal columns look different.
        ASSERT_EQ(a.Record.Columns[i].Values(), b.Record.Columns[i].Values()) << i;
    }
    // The ASCII columns may take a tenth more than the binary ones. A column of doubles would need
    // 8 bytes for an analog value instead of 2 and fail this bound.
    EXPECT_LE(asciiBytes, binaryBytes + binaryBytes / 10);
    EXPECT_EQ(a.Record.Times, b.Record.Times);
}

TEST(ComtradeData, AsciiValuesAreKeptAsTheFileGivesThem) {
    // One channel's values in turn, in a 1991 file or in one that marks missing samples
    // (99999 or an empty field; such a file's lowest integer of a width is no gap but a value).
    using TStorage = TSampleColumn::TStorage;
    const double gap = NAN;
    // A column takes the narrowest type that holds its values, and widens when a later one does
    // not fit. So "12.000" stays a 16-bit integer, while 32768 moves the earlier values to 32
    // bits. In a record that marks missing samples the lowest integer of a type stands for a gap,
    // so -32768 needs 32 bits there and -2147483648 needs doubles.
    const struct {
        const char* what;
        bool marks;
        std::vector<std::string> fields;
        TStorage storage;
        std::vector<double> values;
    } cases[] = {
        {"16-bit integers",
         true,
         {"0", "-32767", "32767", "12.000"},
         TStorage::Int16,
         {0, -32767, 32767, 12}},
        {"-32768 of a 1991 file", false, {"5", "-32768"}, TStorage::Int16, {5, -32768}},
        {"-32768 where it would mark a gap", true, {"5", "-32768"}, TStorage::Int32, {5, -32768}},
        {"32768 after integers",
         true,
         {"-3", "", "32768", "-40000"},
         TStorage::Int32,
         {-3, gap, 32768, -40000}},
        {"a fraction after integers and gaps",
         true,
         {"7", "99999", "", "1.50", "8"},
         TStorage::Float64,
         {7, gap, gap, 1.5, 8}},
        {"a fraction after 32-bit integers",
         false,
         {"70000", "-32768", "0.1"},
         TStorage::Float64,
         {70000, -32768, 0.1}},
        {"integers past 32 bits",
         true,
         {"1", "3000000000", "-2147483648"},
         TStorage::Float64,
         {1, 3e9, -2147483648.0}},
        {"-2147483648 of a 1991 file",
         false,
         {"40000", "-2147483648"},
         TStorage::Int32,
         {40000, -2147483648.0}},
    };
    for (const auto& c : cases) {
        // The declared count is the number of fields, and the rate of 1000 gives the times, so
        // only the channel's values and the revision change between the cases. The 1991 line stops
        // after the limits, without the last three fields.
        const std::string cfg =
            (c.marks ? "Station,Device,1999\n1,1A,0D\n1,A,,,V,1,0,0,-1,1,1,1,P\n"
                     : "Station,Device\n1,1A,0D\n1,A,,,V,1,0,0,-1,1\n") +
            std::string("50\n1\n1000,") + std::to_string(c.fields.size()) +
            "\n01/02/2021,10:00:00.000000\n01/02/2021,10:00:00.000000\nASCII\n";
        std::string dat;
        for (size_t k = 0; k < c.fields.size(); ++k)
            dat +=
                std::to_string(k + 1) + "," + std::to_string(k * 1000) + "," + c.fields[k] + "\n";
        const TReadResult res = Read(cfg, dat);
        ASSERT_TRUE(res.Ok()) << c.what << ": " << res.Error;
        const TSampleColumn& col = res.Record.Columns[0];
        EXPECT_EQ(col.Storage(), c.storage) << c.what;
        ASSERT_EQ(col.Size(), c.values.size()) << c.what;
        for (size_t k = 0; k < c.values.size(); ++k) {
            const double v = col.Raw(k);
            EXPECT_TRUE(std::isnan(c.values[k]) ? std::isnan(v) : v == c.values[k])
                << c.what << " " << k << ": " << v;
        }
    }
}

TEST(ComtradeData, AsciiEdgeValuesOfEveryRevisionReadAsTheFileGivesThem) {
    // Eight analog channels and a digital one over six samples with stamped times, each analog
    // channel a run of edge values; the last sample brings the first fraction of channel G. A
    // column of doubles keeps the sign of -0 as the file gives it.
    using TStorage = TSampleColumn::TStorage;
    const double gap = NAN;
    // Column by column, after the number and the stamp, the fields belong to channels A to H and
    // the digital S. The stamps are written in several ways as well: a plus sign, a leading space,
    // "3e3" and "5000.5". Channel H holds nothing that is a usable number, with 1e400 beyond the
    // range of a double.
    const char* const rows[] = {
        "1,0,32767,5,1,2147483647,-2147483648,2147483648,1,x,1",
        "2,+1000,-32767,-32768,32768,-2147483647,3,-5,2,12a,0",
        "3, 2000,+7,0,-32769,7,99999,1.5,3,--1,2",
        "4,3e3, 12 ,\t-3,,,-1,1e3,99999,+-1,-1",
        "5,4000,1e3,32767,99999,1.0, ,99999.0,,1e,",
        "6,5000.5,-0,+32767,-40000,0,2147483647,-0,0.25,1e400,x",
    };
    std::string dat;
    for (const char* row : rows) dat += std::string(row) + "\r\n";
    struct TChannel {
        TStorage storage;
        std::vector<double> values;
    };
    struct TCase {
        const char* year;  // "" for 1991
        std::vector<TChannel> analog;
        std::vector<std::string> told;
    };
    // The digital values 2 and -1 are taken as 1, and told.
    const std::string kOnes =
        "значения дискретных каналов не 0 и не 1 (приняты 1): S — 2 строки (первая — строка 3: "
        "значение 2)";
    // In this revision a field without a number becomes 0 and is told, and 99999 is a value. A
    // column can therefore hold the lowest integer of its type: B stays in 16 bits with -32768 and
    // E in 32 bits with -2147483648.
    std::vector<TCase> cases = {
        {"",
         {{TStorage::Int16, {32767, -32767, 7, 12, 1000, 0}},
          {TStorage::Int16, {5, -32768, 0, -3, 32767, 32767}},
          {TStorage::Int32, {1, 32768, -32769, 0, 99999, -40000}},
          {TStorage::Int32, {2147483647, -2147483647, 7, 0, 1, 0}},
          {TStorage::Int32, {-2147483648.0, 3, 99999, -1, 0, 2147483647}},
          {TStorage::Float64, {2147483648.0, -5, 1.5, 1000, 99999, -0.0}},
          {TStorage::Float64, {1, 2, 3, 99999, 0, 0.25}},
          {TStorage::Int16, {0, 0, 0, 0, 0, 0}}},
         {"пропущенные или неверные значения (приняты 0): C,V — 1 (строка 4), D,V — 1 (строка 4), "
          "E,V — 1 (строка 5), G,V — 1 (строка 5), H,V — 6 (первая — строка 1), S — 2 (первая — "
          "строка 5)",
          kOnes}},
    };
    // Later revisions: 99999, an empty or blank field and the lowest integer of a width mark
    // missing samples; a digital channel has no such mark.
    const std::vector<TChannel> later = {
        {TStorage::Int16, {32767, -32767, 7, 12, 1000, 0}},
        {TStorage::Int32, {5, -32768, 0, -3, 32767, 32767}},
        {TStorage::Int32, {1, 32768, -32769, gap, gap, -40000}},
        {TStorage::Int32, {2147483647, -2147483647, 7, gap, 1, 0}},
        {TStorage::Float64, {-2147483648.0, 3, gap, -1, gap, 2147483647}},
        {TStorage::Float64, {2147483648.0, -5, 1.5, 1000, gap, -0.0}},
        {TStorage::Float64, {1, 2, 3, gap, gap, 0.25}},
        {TStorage::Int16, {0, 0, 0, 0, 0, 0}}};
    const std::vector<std::string> laterTold = {
        "пропущенные или неверные значения (приняты 0): H,V — 6 (первая — строка 1), S — 2 "
        "(первая — строка 5)",
        kOnes,
        "пропущенные отсчёты (на графике разрывы, в анализах не участвуют): C,V — 2, D,V — 1, "
        "E,V — 2, F,V — 1, G,V — 2"};
    cases.push_back({",1999", later, laterTold});
    cases.push_back({",2013", later, laterTold});
    for (const auto& c : cases) {
        // The year string carries its comma, so an empty one means 1991 and c.year + 1 below
        // passes over the comma to name the case. Inside the loop this flag hides the list of the
        // same name outside.
        const bool later = *c.year != '\0';
        std::string channels;
        for (int a = 0; a < 8; ++a)
            channels += std::to_string(a + 1) + "," + char('A' + a) + ",,,V,1,0,0,-1,1" +
                        (later ? ",1,1,P\n" : "\n");
        channels += later ? "1,S,,,0\n" : "1,S,0\n";
        const std::string cfg = "Station,Device" + std::string(c.year) + "\n9,8A,1D\n" + channels +
                                "50\n0\n0,6\n01/02/2021,10:00:00.000000\n"
                                "01/02/2021,10:00:00.000000\nASCII\n";
        const TReadResult res = Read(cfg, dat);
        const std::string what = later ? c.year + 1 : "1991";
        ASSERT_TRUE(res.Ok()) << what << ": " << res.Error;
        const TRecord& r = res.Record;
        ASSERT_EQ(r.SampleCount, 6) << what;
        // There are no rates in this configuration, so the odd spellings of the stamps have to
        // give these times. The last one, 5000.5 microseconds, shows that the fraction of a stamp
        // is kept.
        const double times[] = {0, 0.001, 0.002, 0.003, 0.004, 0.0050005};
        for (size_t k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(r.Times[k], times[k]) << what << " " << k;
        for (size_t a = 0; a < c.analog.size(); ++a) {
            const TSampleColumn& col = r.Columns[a];
            EXPECT_EQ(col.Storage(), c.analog[a].storage) << what << " " << char('A' + a);
            for (size_t k = 0; k < 6; ++k) {
                const double want = c.analog[a].values[k], v = col.Raw(k);
                // Comparing with == takes -0 as equal to 0, so the signs are compared too. The
                // last "-0" of channel F has to keep its sign in a column of doubles, while in the
                // integer column of A the same text gives a plain 0.
                EXPECT_TRUE(std::isnan(want) ? std::isnan(v)
                                             : v == want && std::signbit(v) == std::signbit(want))
                    << what << " " << char('A' + a) << " " << k << ": " << v;
            }
        }
        const std::vector<double> bits = {1, 0, 1, 1, 0, 0};
        for (size_t k = 0; k < 6; ++k) EXPECT_EQ(r.Columns[8].Raw(k), bits[k]) << what << " " << k;
        EXPECT_EQ(res.Warnings, c.told) << what;
    }
}

TEST(ComtradeData, AsciiValuesOfLongRecordsKeepTheirPlaceWhereTheirColumnsWiden) {
    // 100 samples of five analog channels (a record that marks missing samples), each value
    // 10 * sample + channel unless a channel's run says otherwise: a column widens at the
    // first, a middle and the last of a run of 32 samples, twice in one column, after gaps and
    // before them; the record ends inside a run. Read with its channels and with some left out.
    using TStorage = TSampleColumn::TStorage;
    constexpr size_t kSamples = 100;
    const std::string gap = "99999";
    struct TChannel {
        TStorage storage;
        std::vector<std::pair<size_t, std::string>> fields;  // sample, field other than plain
    };
    // Each list names the samples that differ from the plain formula. Samples 31 and 32 are the
    // last of one run of 32 and the first of the next, and 96 begins the last run, which ends
    // after four samples. The third channel widens twice, to 32 bits for -70000 at sample 45 and
    // to doubles for 0.5 at sample 70.
    const TChannel channels[] = {
        {TStorage::Int16, {{0, gap}, {31, gap}, {32, ""}, {63, gap}, {99, gap}}},
        {TStorage::Int32, {{31, gap}, {32, "40000"}, {33, gap}, {64, "-32768"}}},
        {TStorage::Float64, {{44, gap}, {45, "-70000"}, {46, ""}, {70, "0.5"}, {71, gap}}},
        {TStorage::Int32, {{30, gap}, {31, "-40000"}, {32, "7"}}},
        {TStorage::Float64, {{96, "2.25"}, {97, gap}}},
    };
    // An entry in the channel's list comes first, with a mark or an empty field as NaN; otherwise
    // the value is 10 * k + a, so sample 12 of channel 3 is 123. All plain values are below 1000
    // and distinct, so a value that moved during widening cannot go unnoticed.
    const auto expected = [&](size_t a, size_t k) {
        for (const auto& [sample, field] : channels[a].fields)
            if (sample == k) return field == gap || field.empty() ? NAN : std::stod(field);
        return static_cast<double>(10 * k + a);
    };
    std::string dat;
    for (size_t k = 0; k < kSamples; ++k) {
        dat += std::to_string(k + 1) + "," + std::to_string(k * 1000);
        for (size_t a = 0; a < std::size(channels); ++a) {
            std::string field = std::to_string(static_cast<long>(10 * k + a));
            for (const auto& [sample, f] : channels[a].fields)
                if (sample == k) field = f;
            dat += "," + field;
        }
        dat += k % 3 == 0 ? ",1\r\n" : ",0\r\n";
    }
    std::string lines;
    for (size_t a = 0; a < std::size(channels); ++a)
        lines += std::to_string(a + 1) + "," + char('A' + a) + ",,,V,1,0,0,-1,1,1,1,P\n";
    const std::string cfg = "Station,Device,1999\n6,5A,1D\n" + lines +
                            "1,S,,,0\n50\n1\n1000,100\n01/02/2021,10:00:00.000000\n"
                            "01/02/2021,10:00:00.000000\nASCII\n";
    // The second mask leaves out channels 0 and 2. Their fields still stand in the lines, and the
    // reader has to pass over them, or the values of channels 1, 3 and 4 would come from the wrong
    // place.
    for (const std::vector<bool>& wanted :
         {std::vector<bool>(6, true), std::vector<bool>{false, true, false, true, true, true}}) {
        TReadOptions options;
        options.Channels = wanted;
        const TReadResult res = Read(cfg, dat, options);
        ASSERT_TRUE(res.Ok()) << res.Error;
        const TRecord& r = res.Record;
        ASSERT_EQ(r.SampleCount, static_cast<int64_t>(kSamples));
        for (size_t a = 0; a < std::size(channels); ++a) {
            const TSampleColumn& col = r.Columns[a];
            if (!wanted[a]) {
                EXPECT_EQ(col.Storage(), TStorage::Empty) << char('A' + a);
                continue;
            }
            EXPECT_EQ(col.Storage(), channels[a].storage) << char('A' + a);
            ASSERT_EQ(col.Size(), kSamples) << char('A' + a);
            for (size_t k = 0; k < kSamples; ++k) {
                const double want = expected(a, k), v = col.Raw(k);
                EXPECT_TRUE(std::isnan(want) ? std::isnan(v) : v == want)
                    << char('A' + a) << " " << k << ": " << v;
            }
        }
        for (size_t k = 0; k < kSamples; ++k) EXPECT_EQ(r.Columns[5].Raw(k), k % 3 == 0) << k;
    }
}

TEST(ComtradeData, AChannelLineReadShiftedShowsTheStoredNumbersUnderItsNumberAndIdentifier) {
    // A field too many in the middle: read by place the channel would be drawn with a = 2,
    // b = 0.5 and a skew of -1 us where the file means 0.5, -1 and 100 us.
    const std::string cfg = Cfg("2,2A,0D",
                                "3,Ia,A,Line 1,A,2,0.5,-1,100,-32767,32767,600,5,S\n"
                                "4,Ib,B,Line 1,A,0.5,-1,100,-32767,32767,600,5,S\n",
                                "1\n1000,2\n", "ASCII");
    const TReadResult res = Read(cfg, "1,0,10,10\n2,1000,-4,-4\n");
    ASSERT_TRUE(res.Ok()) << res.Error;
    const TRecord& r = res.Record;
    EXPECT_EQ(r.Channels[0].Name, "3 Ia");
    EXPECT_EQ(r.Channels[1].Name, "Ib-B,A");
    // The stored number comes back unchanged, as the factors are taken as 1 and 0. The skew of
    // this channel is 0 for the same reason, while the whole line next to it turns 100
    // microseconds into 0.0001 s.
    EXPECT_DOUBLE_EQ(Value(r, 0, 0), 10);
    EXPECT_DOUBLE_EQ(Value(r, 0, 1), -4);
    EXPECT_DOUBLE_EQ(Value(r, 1, 0), 4);  // 0.5 * 10 - 1
    EXPECT_DOUBLE_EQ(r.Channels[0].TimeShift, 0);
    EXPECT_DOUBLE_EQ(r.Channels[1].TimeShift, 0.0001);
    EXPECT_EQ(res.Warnings,
              std::vector<std::string>{
                  "строка 3: канал «3 Ia»: полей 14 вместо 13: лишнее поле могло быть в середине "
                  "строки, поэтому множитель, смещение и сдвиг по времени не взяты (приняты 1, 0 "
                  "и 0), а канал назван по номеру и идентификатору"});
}

TEST(ComtradeData, MissingSamplesOfLaterRevisionsAreGaps) {
    // Two analog channels and one digital one; the 1991 file reads every value as a value.
    auto cfg = [&](const std::string& year, const std::string& type) {
        const std::string channels =
            year.empty() ? "1,A,,,V,2,1,0,-1,1\n2,B,,,V,1,0,0,-1,1\n1,S,0\n"
                         : "1,A,,,V,2,1,0,-1,1,1,1,P\n2,B,,,V,1,0,0,-1,1,1,1,P\n1,S,,,0\n";
        return "Station,Device" + year + "\n3,2A,1D\n" + channels +
               "50\n1\n1000,3\n01/02/2021,10:00:00.000000\n01/02/2021,10:00:00.000000\n" + type +
               "\n";
    };
    const std::string ascii = "1,0,5,99999,1\n2,1000,,7,0\n3,2000,6,8,1\n";
    // The mark's type sets the type of both arrays, and put writes it in the matching width, so
    // one function serves three layouts. A gets one mark, at sample 1, and B two, at samples 0 and
    // 1.
    auto binary = [](auto put, auto mark) {
        Records r;
        const decltype(mark) a[3] = {5, mark, 6}, b[3] = {mark, mark, 8};
        for (int k = 0; k < 3; ++k) {
            r.U32(k + 1).I32(k * 1000);
            put(r, a[k]);
            put(r, b[k]);
            r.U16(k % 2 == 0 ? 1 : 0);
        }
        return r.Bytes();
    };
    const std::string i16 =
        binary([](Records& r, int16_t v) { r.I16(v); }, static_cast<int16_t>(INT16_MIN));
    const std::string i32 =
        binary([](Records& r, int32_t v) { r.I32(v); }, static_cast<int32_t>(INT32_MIN));
    uint32_t nanBits = 0xFFFFFFFFu;
    // The bits are copied because a conversion would turn the integer into an ordinary number.
    // With all bits set the result is NaN, the mark of a missing sample in the float layout.
    float nan32 = 0;
    std::memcpy(&nan32, &nanBits, sizeof nan32);
    const std::string f32 = binary([](Records& r, float v) { r.F32(v); }, nan32);

    // The ASCII text marks one sample in each channel, by an empty field in A and by 99999 in B,
    // while the binary data marks two in B. The counts are kept apart so that gaps given to the
    // wrong channel are noticed.
    const struct {
        const char* year;
        const char* type;
        std::string dat;
        size_t gapsA, gapsB;
    } cases[] = {
        {",1999", "ASCII", ascii, 1, 1},  {",2013", "ASCII", ascii, 1, 1},
        {",1999", "BINARY", i16, 1, 2},   {",2013", "BINARY", i16, 1, 2},
        {",2013", "BINARY32", i32, 1, 2}, {",2013", "FLOAT32", f32, 1, 2},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.year) + " " + c.type;
        const TReadResult res = Read(cfg(c.year, c.type), c.dat);
        ASSERT_TRUE(res.Ok()) << what << ": " << res.Error;
        const TRecord& r = res.Record;
        ASSERT_EQ(r.SampleCount, 3) << what;
        EXPECT_EQ(r.Columns[0].CountGaps(), c.gapsA) << what;
        EXPECT_EQ(r.Columns[1].CountGaps(), c.gapsB) << what;
        // The stored 5 gives 2 * 5 + 1 = 11, so a gap does not disturb the values next to it. The
        // first sample of B is a gap in all the layouts, and its last is 8.
        EXPECT_DOUBLE_EQ(Value(r, 0, 0), 11) << what;
        EXPECT_TRUE(std::isnan(Value(r, 0, 1))) << what;
        EXPECT_TRUE(std::isnan(r.Columns[1].Values()[0])) << what;
        EXPECT_DOUBLE_EQ(r.Columns[1].Values()[2], 8) << what;
        EXPECT_EQ(r.Columns[2].Raw(2), 1) << what;
        ASSERT_EQ(res.Warnings.size(), 1u) << what;
        const std::string counts =
            "A,V — " + std::to_string(c.gapsA) + ", B,V — " + std::to_string(c.gapsB);
        EXPECT_NE(res.Warnings[0].find(counts), std::string::npos) << res.Warnings[0];
    }

    // 1991: the same numbers are values; an empty field is no number (0, told as before).
    const TReadResult old = Read(cfg("", "ASCII"), ascii);
    ASSERT_TRUE(old.Ok()) << old.Error;
    EXPECT_DOUBLE_EQ(Value(old.Record, 1, 0), 99999);
    EXPECT_DOUBLE_EQ(Value(old.Record, 0, 1), 1);  // 2 * 0 + 1
    EXPECT_EQ(old.Record.Columns[0].CountGaps() + old.Record.Columns[1].CountGaps(), 0u);
    EXPECT_EQ(old.Warnings,
              std::vector<std::string>{
                  "пропущенные или неверные значения (приняты 0): A,V — 1 (строка 2)"});
    const TReadResult oldBinary = Read(cfg("", "BINARY"), i16);
    ASSERT_TRUE(oldBinary.Ok());
    EXPECT_DOUBLE_EQ(Value(oldBinary.Record, 0, 1), 2 * -32768.0 + 1);
    EXPECT_EQ(oldBinary.Record.Columns[1].CountGaps(), 0u);
    EXPECT_TRUE(oldBinary.Warnings.empty());
}

TEST(ComtradeData, TriggerMarkOnTheSamplesTimeAxis) {
    const std::string channels = "1,A,,,V,1,0,0,-1,1,1,1,P\n";
    // The start is 10:00:00 in all cases, and the times come from the stamps, with no declared
    // count. In the second case the first stamp is -2000, so the axis begins at -0.002 s; the
    // trigger is 0.002 s after the start, which puts it at 0 and not at 0.002. A trigger time that
    // cannot be read leaves the record readable, just without a mark.
    const struct {
        const char* what;
        std::string trigger;
        std::string dat;
        bool has;
        double offset;
    } cases[] = {
        {"0.1 s after the start", "10:00:00.100000", "1,0,1\n2,1000,2\n", true, 0.1},
        {"stamps counted from the trigger", "10:00:00.002000", "1,-2000,1\n2,-1000,2\n3,0,3\n",
         true, 0.0},
        {"no trigger time", "xx", "1,0,1\n", false, 0},
    };
    for (const auto& c : cases) {
        const TReadResult res =
            Read(Cfg("1,1A,0D", channels, "0\n0,0\n", "ASCII", c.trigger), c.dat);
        ASSERT_TRUE(res.Ok()) << c.what;
        EXPECT_EQ(res.Record.HasTrigger, c.has) << c.what;
        if (c.has) {
            EXPECT_NEAR(res.Record.TriggerOffset, c.offset, 1e-9) << c.what;
        }
    }
}

TEST(ComtradeData, OnlyTheWantedChannelsAreRead) {
    const std::string cfg =
        Cfg("3,2A,1D", "1,A,,,V,1,0,0,-1,1,1,1,P\n2,B,,,V,1,0,0,-1,1,1,1,P\n1,S,,,0\n",
            "1\n1000,2\n", "BINARY");
    Records r;
    r.U32(1).I32(0).I16(1).I16(2).U16(1);
    r.U32(2).I32(1000).I16(3).I16(4).U16(0);
    TReadOptions options;
    options.Channels = {false, true, false};
    const TReadResult res = Read(cfg, r.Bytes(), options);
    ASSERT_TRUE(res.Ok());
    // The list of columns keeps a place for the channels that were not read, so channel numbers
    // stay valid as indices. The times are there in any case, as they belong to the record and not
    // to a channel.
    EXPECT_TRUE(res.Record.Columns[0].Empty());
    EXPECT_EQ(res.Record.Columns[1].Size(), 2u);
    EXPECT_TRUE(res.Record.Columns[2].Empty());
    EXPECT_EQ(res.Record.Times.size(), 2u);

    // The mask is still set here. A header read gives no columns at all, yet lists all three
    // channels and the number of samples, which is what a choice of channels needs.
    options.HeaderOnly = true;
    const TReadResult head = Read(cfg, r.Bytes(), options);
    EXPECT_TRUE(head.Record.Columns.empty());
    EXPECT_EQ(head.Record.Channels.size(), 3u);
    EXPECT_EQ(head.Record.SampleCount, 2);
}

TEST(ComtradeData, ProgressCanCancel) {
    const std::string cfg =
        Cfg("1,1A,0D", "1,A,,,V,1,0,0,-1,1,1,1,P\n", "1\n1000,200000\n", "BINARY");
    std::string dat;
    Records r;
    for (int k = 0; k < 200000; ++k) r.U32(k + 1).I32(k * 1000).I16(1);
    // Read in turn, and as a large record whose second half is read at once on another thread
    // (stopped as well).
    for (const size_t large : {ComtradeLargeRecordBytes, size_t{0}}) {
        SCOPED_TRACE(large ? "ordinary record" : "large record");
        const ScopedValue<size_t> largeBytes(ComtradeLargeRecordBytes, large);
        TReadOptions options;
        int calls = 0;
        double last = 0;
        // The first call returns true and the second false, which asks the reader to stop. The
        // share done has to lie between 0 and 1 and must not go back, also when two parts are read
        // at once. The counters are plain variables, so the calls must not overlap.
        options.Progress = [&](double done) {
            EXPECT_GE(done, last);
            EXPECT_LE(done, 1);
            last = done;
            return ++calls < 2;
        };
        const TReadResult res = Read(cfg, r.Bytes(), options);
        EXPECT_TRUE(res.Cancelled);
        EXPECT_EQ(res.Error, kComtradeCancelled);
        // Exactly two calls: the reader goes on after the first and makes no further call once it
        // has been told to stop. The record of 2,000,000 bytes is long enough for a second call to
        // come.
        EXPECT_EQ(calls, 2);
    }
}

// --- Files from the field ----------------------------------------------------------------------

TEST(ComtradeFile, Ascii1999) {
    const TReadResult res = TComtradeReader().Read(kData + "ascii_1999.cfg", {});
    ASSERT_TRUE(res.Ok()) << res.Error;
    // The stored record is expected to give no warning, so this stops the test before the values
    // are looked at. The factors 0.01 and 0.5 are not both exact in binary, hence the small
    // tolerance below.
    ASSERT_TRUE(res.Warnings.empty());
    const TRecord& r = res.Record;
    ASSERT_EQ(r.Channels.size(), 5u);
    EXPECT_EQ(r.Channels[0].Name, "Ua-A,kV");
    EXPECT_EQ(r.Channels[4].Name, "Breaker open");
    EXPECT_DOUBLE_EQ(r.Channels[2].TimeShift, 0.0001);
    ASSERT_EQ(r.SampleCount, 10);  // the blank lines at the end are no samples
    EXPECT_NEAR(Value(r, 0, 4), 0.01 * 951, 1e-12);
    EXPECT_NEAR(Value(r, 1, 4), 0.01 * -951, 1e-12);
    EXPECT_NEAR(Value(r, 2, 9), 0.5 * 18 - 1, 1e-12);
    EXPECT_EQ(r.Columns[3].Raw(4), 0);
    EXPECT_EQ(r.Columns[3].Raw(5), 1);
    EXPECT_DOUBLE_EQ(r.Times[9], 0.009);
    EXPECT_NEAR(r.TriggerOffset, 0.005, 1e-12);
    // The start time is in seconds from midnight, so 36000 is ten o'clock. The trigger offset
    // above is counted from the first sample instead, 5 ms into the record.
    EXPECT_NEAR(r.StartTime, 36000, 1e-9);
}

TEST(ComtradeFile, Binary1999WithPaddingOverMidnight) {
    const TReadResult res = TComtradeReader().Read(kData + "binary_1999_padded.cfg", {});
    ASSERT_TRUE(res.Ok()) << res.Error;
    EXPECT_TRUE(res.Warnings.empty());  // the 0x1A after the last record is no sample
    const TRecord& r = res.Record;
    ASSERT_EQ(r.SampleCount, 4);
    EXPECT_DOUBLE_EQ(Value(r, 0, 0), 0.001 * -1500 + 0.5);
    EXPECT_DOUBLE_EQ(Value(r, 1, 3), 0.002 * -21);
    // Two analog channels come first, so the digital index is added to 2. Samples 0 and 1 test a
    // single bit in either status word, sample 2 a mixed pattern and sample 3 all twenty on. The
    // neighbour 16 is looked at because a shift by one bit would light it instead of 17.
    EXPECT_EQ(r.Columns[2 + 9].Raw(0), 1);
    EXPECT_EQ(r.Columns[2 + 17].Raw(1), 1);
    EXPECT_EQ(r.Columns[2 + 16].Raw(1), 0);
    for (int d : {0, 9, 16, 17, 18, 19}) EXPECT_EQ(r.Columns[2 + d].Raw(2), 1) << d;
    for (int d = 0; d < 20; ++d) EXPECT_EQ(r.Columns[2 + d].Raw(3), 1) << d;
    EXPECT_DOUBLE_EQ(r.Times[3], 0.0015);
    EXPECT_NEAR(r.TriggerOffset, 0.002, 1e-9);  // the next day, 2 ms after the start
}

TEST(ComtradeFile, RateCountZeroTakesTheStamps) {
    const TReadResult res = TComtradeReader().Read(kData + "rate_count_zero.cfg", {});
    ASSERT_TRUE(res.Ok()) << res.Error;
    // The steps are 1, 1.5, 0.1 and 1.4 ms, which no single rate can give, so these times show
    // that the stamps were used.
    const MasReal expected{0, 0.001, 0.0025, 0.0026, 0.004};
    ASSERT_EQ(res.Record.Times.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(res.Record.Times[k], expected[k], 1e-12) << k;
}

TEST(ComtradeFile, SeveralRatesGiveTheTimes) {
    const TReadResult res = TComtradeReader().Read(kData + "several_rates.cfg", {});
    ASSERT_TRUE(res.Ok()) << res.Error;
    // 1000 Hz up to sample 4, then 500 Hz up to sample 7.
    const MasReal expected{0, 0.001, 0.002, 0.003, 0.005, 0.007, 0.009};
    ASSERT_EQ(res.Record.Times.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(res.Record.Times[k], expected[k], 1e-12) << k;
}

TEST(ComtradeFile, DataFileNamesInAnyCase) {
    TempDir dir;
    const std::string cfg = Cfg("1,1A,0D", "1,A,,,V,1,0,0,-1,1,1,1,P\n", "1\n1000,1\n", "ASCII");
    const struct {
        const char* cfgName;
        const char* datName;
    } cases[] = {
        {"a.CFG", "a.DAT"}, {"b.cfg", "b.dat"}, {"c.CFG", "c.dat"},
        {"d.cfg", "d.DAT"}, {"e.Cfg", "e.Dat"},
    };
    // Each pair has a stem of its own, so a file left by an earlier case cannot be found by a
    // later one. The name returned has to be spelled as the data file was written, including the
    // mixed case of "e.Dat".
    for (const auto& c : cases) {
        WriteFile(dir.File(c.cfgName), cfg);
        WriteFile(dir.File(c.datName), "1,0,42\n");
        EXPECT_EQ(ComtradeDataFileName(dir.File(c.cfgName)), dir.File(c.datName)) << c.cfgName;
        const TReadResult res = TComtradeReader().Read(dir.File(c.cfgName), {});
        ASSERT_TRUE(res.Ok()) << c.cfgName << ": " << res.Error;
        EXPECT_DOUBLE_EQ(Value(res.Record, 0, 0), 42);
    }
    // Another stem is not the data file.
    WriteFile(dir.File("f.cfg"), cfg);
    // The name "ff.dat" begins with the same letter, but a match on the beginning alone would open
    // the samples of another record. With no data file found the name is empty.
    WriteFile(dir.File("ff.dat"), "1,0,42\n");
    EXPECT_EQ(ComtradeDataFileName(dir.File("f.cfg")), "");
}

TEST(ComtradeFile, ALargeRecordCutWhileItIsReadGivesWhatWasReadAndSaysSo) {
    // The data file cut short after the first block was read: the first half of a large record
    // is read on this thread, the second on another one, each with what the file still held
    // when its blocks were read. Whatever that is, the record holds the samples up to the first
    // one missing, those the file keeps each with its own value, and says how many it holds.
    constexpr int kSamples = 200000;
    TempDir dir;
    WriteFile(dir.File("cut.cfg"), Cfg("1,1A,0D", "1,A,,,V,1,0,0,-1,1,1,1,P\n",
                                       "1\n1000," + std::to_string(kSamples) + "\n", "BINARY"));
    Records r;
    for (int k = 0; k < kSamples; ++k)
        r.U32(static_cast<uint32_t>(k + 1)).I32(k * 1000).I16(static_cast<int16_t>(k % 30011));
    const ScopedValue<size_t> large(ComtradeLargeRecordBytes, 0);
    // Records are 10 bytes, and the second half begins at sample 99840. A cut at 50000 gives
    // exactly that count, because the record ends at the first sample lacking even if the second
    // half was read in full. A cut later may come after the second half was read, so the count can
    // lie anywhere from the cut to all 200,000.
    const struct {
        const char* what;
        int cutAt;   // the samples left in the file
        bool exact;  // the record holds those, and no more, whenever the second half was read
    } cases[] = {
        {"in the first half", 50000, true},
        {"in the second half", 150000, false},
        {"at the first sample of the second half (a multiple of 512)", 99840, false},
    };
    for (const auto& c : cases) {
        // The file is written anew for each case, since the case before left it cut short. The
        // configuration goes on declaring 200,000 samples throughout.
        WriteFile(dir.File("cut.dat"), r.Bytes());
        TReadOptions options;
        // The flag belongs to the lambda, which is why it is mutable: the file is cut on the first
        // call and left alone on later ones. The callback returns true throughout, so the read is
        // not cancelled and has to cope with the shorter file itself.
        options.Progress = [&, cut = true](double) mutable {
            if (cut) std::filesystem::resize_file(dir.File("cut.dat"), size_t{10} * c.cutAt);
            cut = false;
            return true;
        };
        const TReadResult res = TComtradeReader().Read(dir.File("cut.cfg"), options);
        ASSERT_TRUE(res.Ok()) << c.what << ": " << res.Error;
        const int64_t got = res.Record.SampleCount;
        // A half that had read its samples before the cut keeps them.
        EXPECT_GE(got, c.cutAt) << c.what;
        EXPECT_LE(got, c.exact ? c.cutAt : kSamples) << c.what;
        // The times and the column have to be as long as the count says. Room was needed for all
        // declared samples, so a count lowered without shortening them would leave stale values at
        // the end.
        ASSERT_EQ(res.Record.Times.size(), static_cast<size_t>(got)) << c.what;
        ASSERT_EQ(res.Record.Columns[0].Size(), static_cast<size_t>(got)) << c.what;
        // The samples the cut leaves in the file are the file's. Those after it that a half read
        // while the file was being cut are what the system gave for them then: their own values
        // or zeros.
        size_t wrong = 0;
        for (int k = 0; k < c.cutAt; ++k)
            wrong += res.Record.Columns[0].Raw(static_cast<size_t>(k)) != k % 30011;
        EXPECT_EQ(wrong, 0u) << c.what;
        // The expected warning is built from the count that came back, as it depends on how far
        // the second half had got when the file was cut. If everything had been read by then there
        // is nothing to tell.
        const std::vector<std::string> told =
            got < kSamples ? std::vector<std::string>{"файл данных прочитан не полностью: " +
                                                      std::to_string(got) + " из " +
                                                      std::to_string(kSamples) + " отсчётов"}
                           : std::vector<std::string>{};
        EXPECT_EQ(res.Warnings, told) << c.what;
    }
}

TEST(ComtradeFile, MissingFilesAreNamed) {
    TempDir dir;
    const TReadResult noCfg = TComtradeReader().Read(dir.File("none.cfg"), {});
    EXPECT_EQ(noCfg.Error, "Файл не найден!");
    WriteFile(dir.File("x.cfg"),
              Cfg("1,1A,0D", "1,A,,,V,1,0,0,-1,1,1,1,P\n", "1\n1000,1\n", "ASCII"));
    // Without its data file the record is refused already when its header is read.
    TReadOptions header;
    header.HeaderOnly = true;
    // The message names the data file that was looked for, with the stem of the configuration and
    // the extension in capitals, although either case would be accepted. A header read has to find
    // this out too, so that a record without data fails before its channels are offered.
    EXPECT_EQ(TComtradeReader().Read(dir.File("x.cfg"), header).Error, "Файл не найден! <x.DAT>");
    const TReadResult noDat = TComtradeReader().Read(dir.File("x.cfg"), {});
    EXPECT_EQ(noDat.Error, "Файл не найден! <x.DAT>");
    WriteFile(dir.File("x.dat"), "1,0,1\n2,0,2\n");
    // The stamps in this file are both 0, but the rate of 1000 gives the times, so the header is
    // accepted. The same data under z.cfg, which has no rate, is refused, and the reason is set
    // behind the name of the record.
    EXPECT_EQ(TComtradeReader().Read(dir.File("x.cfg"), header).Error, "");
    WriteFile(dir.File("z.cfg"), Cfg("1,1A,0D", "1,A,,,V,1,0,0,-1,1,1,1,P\n", "0\n0,2\n", "ASCII"));
    WriteFile(dir.File("z.dat"), "1,0,1\n2,0,2\n");
    EXPECT_EQ(TComtradeReader().Read(dir.File("z.cfg"), header).Error,
              std::string("Запись <z.cfg> не открыта: ") + kComtradeNoTimes);
    // The second line gives a total and an analog count but no digital one. There is no y.dat
    // either, and the error is still about the configuration with its line, so the configuration
    // is judged before the data file is looked for.
    WriteFile(dir.File("y.cfg"), "Station\n1,1A\n");
    const TReadResult bad = TComtradeReader().Read(dir.File("y.cfg"), {});
    EXPECT_EQ(bad.Error,
              "Ошибка в файле конфигурации COMTRADE <y.cfg>: строка 2: неверно задано число "
              "каналов");
}
