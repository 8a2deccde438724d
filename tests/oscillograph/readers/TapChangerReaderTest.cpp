// The tap-changer record (.EPK): channel blocks after the 244-word preamble, 8177 samples each,
// a file cut inside a block, and channel counts no dump can hold.

#include <gtest/gtest.h>

#include "oscillograph/readers/TapChangerReader.h"
#include "tests/support/RecorderFiles.h"

namespace {

int16_t Sample(size_t c, size_t k) {
    // The two branches share the type size_t, so a negative value wraps first and the cast to 16
    // bits brings it back: -1 ends in 0xFFFF, which is -1 again. Channel 1 runs from 0 down to
    // -2999 and channel 2 from 1000 to 1006, so swapped channels cannot pass.
    return static_cast<int16_t>(c == 0 ? -static_cast<int>(k % 3000) : 1000 + k % 7);
}

}  // namespace

TEST(TapChangerRecord, TwoChannels) {
    const std::string bytes = fixture::Epk(2, Sample);
    // Two bytes a word: 2 * 16628 = 33256. Of the 8192 words of a block 15 come before the
    // samples, which leaves 8177.
    ASSERT_EQ(bytes.size(), 2u * (244 + 2 * 8192));
    const TReadResult r = ReadTapChangerBytes(bytes, {});
    ASSERT_TRUE(r.Ok()) << r.Error;
    EXPECT_TRUE(r.Warnings.empty());
    const TRecord& rec = r.Record;
    EXPECT_EQ(rec.Title, " РПН трансформатора");
    ASSERT_EQ(rec.Channels.size(), 2u);
    EXPECT_EQ(rec.Channels[0].Name, "1");
    EXPECT_EQ(rec.Channels[1].Name, "2");
    EXPECT_EQ(rec.SampleCount, 8177);
    EXPECT_DOUBLE_EQ(rec.Times[1], 1 / 19531.25);
    // 8176 steps of 51.2 microseconds are 0.41861 s.
    EXPECT_NEAR(rec.Times[8176], 0.4186, 1e-4);
    // Channel 2's first sample is word 244 + 8192 + 15.
    const size_t word = 244 + 8192 + 15;
    // The low byte comes first. The casts to uint8_t keep a byte above 127 from spreading its sign
    // over the other one.
    EXPECT_EQ(static_cast<int16_t>(uint8_t(bytes[2 * word]) | (uint8_t(bytes[2 * word + 1]) << 8)),
              1000);
    EXPECT_EQ(rec.Columns[1].Raw(0), 1000);
    EXPECT_EQ(rec.Columns[0].Raw(2999), -2999);
    EXPECT_EQ(rec.Columns[0].Raw(8176), -(8176 % 3000));
}

TEST(TapChangerRecord, CutFilesAndCountsThatDoNotFit) {
    // Cut inside channel 2: its missing samples are 0.
    const size_t words = 244 + 8192 + 15 + 100;
    const TReadResult cut = ReadTapChangerBytes(fixture::Epk(2, Sample, words), {});
    ASSERT_TRUE(cut.Ok()) << cut.Error;
    // Sample 99 is the last one in the file, 1000 + 1 = 1001. No sample of this channel is below
    // 1000, so the zeros after it can only be filling.
    EXPECT_EQ(cut.Record.Columns[1].Raw(99), 1000 + 99 % 7);
    EXPECT_EQ(cut.Record.Columns[1].Raw(100), 0);
    EXPECT_EQ(cut.Record.Columns[1].Raw(8176), 0);
    ASSERT_EQ(cut.Warnings.size(), 1u);
    EXPECT_NE(cut.Warnings[0].find("канале 2"), std::string::npos);

    // The second file ends after 14 of the 15 words that precede the first sample, so it holds
    // none.
    for (const std::string& bad :
         {std::string(), fixture::Epk(1, Sample, 244 + 14), fixture::Epk(0, Sample),
          fixture::Epk(61, Sample, 300), std::string("\xFF\xFF") + std::string(1000, '\0')}) {
        const TReadResult r = ReadTapChangerBytes(bad, {});
        EXPECT_FALSE(r.Ok()) << bad.size();
        EXPECT_TRUE(r.Record.Columns.empty());
    }
}
