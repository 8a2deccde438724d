// The framed replies of the test set: every type there and back, and a reader that never
// trusts what it reads.

#include <gtest/gtest.h>

#include <random>

#include "testsys/shell/link/TestSetReplies.h"

namespace {

// Encodes test set replies into frames and feeds them to TestSetReplyReader whole, split, damaged
// or buried in noise. The reader gathers bytes over any number of Feed calls, queues the replies
// it recognises, and hands them out through Next in order of arrival. An incomplete frame holds
// back what follows it until more bytes come or Expire gives it up. The counters of dropped frames
// and skipped bytes show what was refused. The samples here cover every reply type the tests send
// whole, with field values near their extremes so that lost bytes or signs show.
std::vector<TTestSetReply> AllKinds() {
    return {TStatusReply{StatusRegimeRunning | StatusMultimeter | StatusAnswer,
                         7,
                         0x81,
                         0x42,
                         9,
                         200,
                         17,
                         0xBEEF,
                         0xFFFE,
                         0x15,
                         {0x12345678, 0, 0x9ABCDEF0, 0xFFFFFFFF, 0x4321}},
            TRegimeStartReply{1},
            TRegimeEndReply{RegimeEndReason::BinaryInput, 3, 2, 123456, 2},
            TRunResetReply{3},
            TRunTimeReply{0xFFFFFFFFu, 4},
            TInputStateReply{0xA5},
            TInputEventsReply{500000, 0x03, 0x02, 255},
            TOutputStateReply{0x0F},
            TStepTimeReply{100, 4958, 0},
            TOutputAppliedReply{2, 77, 0xBEEF, 6},
            TAnalogValueReply{6, 5, -51200},
            TMultimeterReply{1, 5000},
            TAngleReply{1, 6, 359999},
            TDeviceInfoReply{"Установка № 7"},
            TConfigurationReply{6, 0x7F, 220},
            TStreamLoadedReply{0x07, 123456, 0x29B1, 8}};
}

// Takes replies until none is ready. It empties the queue, so a second call returns only what was
// fed or freed since.
std::vector<TTestSetReply> ReadAll(TestSetReplyReader& r) {
    std::vector<TTestSetReply> out;
    TTestSetReply x;
    while (r.Next(x)) out.push_back(x);
    return out;
}

}  // namespace

TEST(TestSetReplies, EveryKindComesBackAsItWasSentInAnyPortions) {
    const auto kinds = AllKinds();
    Bytes stream;
    for (const auto& k : kinds) {
        const Bytes f = EncodeReply(k);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // Portions of 1, 3 and 7 bytes split frames inside the header, the payload and the checksum.
    // Each size gets a new reader so that its counters start at 0. Nothing is read until the whole
    // stream is in, so the replies must also wait in the queue in order.
    for (size_t portion : {size_t(1), size_t(3), size_t(7), stream.size()}) {
        TestSetReplyReader reader;
        for (size_t i = 0; i < stream.size(); i += portion)
            reader.Feed(stream.data() + i, std::min(portion, stream.size() - i));
        EXPECT_EQ(ReadAll(reader), kinds) << portion;
        EXPECT_EQ(reader.DroppedFrames(), 0u);
        EXPECT_EQ(reader.SkippedBytes(), 0u);
    }
}

TEST(TestSetReplies, FrameLayout) {
    // Every byte of the number is different, so a wrong byte order cannot pass. The frame is a
    // start byte, the type, the payload length, the payload and two checksum bytes: 3 + 5 + 2 =
    // 10.
    const Bytes f = EncodeReply(TRunTimeReply{0x01020304, 0x2A});
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[0], 0x7E);
    EXPECT_EQ(f[1], 0x05);
    EXPECT_EQ(f[2], 5);
    EXPECT_EQ((Bytes{f[3], f[4], f[5], f[6], f[7]}), (Bytes{0x04, 0x03, 0x02, 0x01, 0x2A}));
    // The checksum covers the type, the length and the payload, 1 + 1 + 5 bytes, but not the 0x7E
    // in front. It is sent low byte first, like the other numbers.
    const uint16_t crc = ReplyChecksum(f.data() + 1, 7);
    EXPECT_EQ(f[8], crc & 0xFF);
    EXPECT_EQ(f[9], crc >> 8);
    // The counts of a status follow its streams, the mark of its start its counts, then the
    // requests it took, the items it holds and the registers of its settings; a stream's load
    // is its command, size, check.
    EXPECT_EQ(
        EncodeReply(TStatusReply{1,
                                 2,
                                 3,
                                 4,
                                 5,
                                 6,
                                 7,
                                 0x0908,
                                 0x0B0A,
                                 12,
                                 {0x100F0E0D, 0x14131211, 0x18171615, 0x1C1B1A19, 0x201F1E1D}}),
        EncodeReplyFrame(0x01, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}));
    // The size takes four bytes although 0x0102 would fit in two, hence the two zeros; the check
    // takes two, and the event number comes last.
    EXPECT_EQ(EncodeReply(TStreamLoadedReply{0x06, 0x0102, 0x0304, 9}),
              EncodeReplyFrame(0x10, {0x06, 0x02, 0x01, 0, 0, 0x04, 0x03, 9}));
    // Which reports carry a number.
    EXPECT_EQ(EventNumber(TInputEventsReply{1, 1, 1, 77}), 77);
    // Event numbers are single bytes and may be any value up to 255, so -1 cannot be confused with
    // one.
    EXPECT_EQ(EventNumber(TStatusReply{}), -1);
    EXPECT_EQ(EventNumber(TOutputAppliedReply{}), -1);
    TTestSetReply numbered = TRegimeStartReply{};
    // The number is written into the reply already held, whichever type that is, which lets a
    // sender number replies without knowing them.
    SetEventNumber(numbered, 12);
    EXPECT_EQ(numbered, TTestSetReply(TRegimeStartReply{12}));
    // CRC-16/CCITT of "123456789" is 0x29B1, its CRC-32 0xCBF43926.
    const char* check = "123456789";
    // The length 9 leaves out the string's closing zero. This 16-bit result belongs to the variant
    // starting from 0xFFFF; a start of 0 would give 0x31C3.
    EXPECT_EQ(ReplyChecksum(reinterpret_cast<const uint8_t*>(check), 9), 0x29B1);
    EXPECT_EQ(ReplyCheck32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
}

TEST(TestSetReplies, RejectsAndCountsBadFramesButFindsTheGoodOnes) {
    const Bytes good = EncodeReply(TInputStateReply{0x11});
    Bytes badCrc = EncodeReply(TInputStateReply{0x22});
    // One flipped bit in the last byte leaves the type, length and payload intact, so only the
    // checksum can give the frame away.
    badCrc.back() ^= 0x40;
    // EncodeReplyFrame adds a matching checksum to any type and payload, so this frame and those
    // below must be refused for their contents.
    const Bytes unknownType = EncodeReplyFrame(0x55, {1, 2, 3});
    const Bytes wrongLength = EncodeReplyFrame(uint8_t(ReplyType::Status), {1, 2, 3});
    // A status has 32 payload bytes, so this one has the right length and is refused only for the
    // value of its second field.
    Bytes kind5(32, 0);
    kind5[1] = 5;  // no output kind
    const Bytes badField = EncodeReplyFrame(uint8_t(ReplyType::Status), kind5);
    const Bytes tooLong = EncodeReplyFrame(uint8_t(ReplyType::DeviceInfo), Bytes(65, 'x'));
    // After the four bytes of time come the input states, the mask of changed inputs and the event
    // number. The mask is 0, and an event in which nothing changed is refused.
    const Bytes noChange = EncodeReplyFrame(uint8_t(ReplyType::InputEvents), {0, 0, 0, 0, 1, 0, 1});
    // An angle is measured between two inputs, and here both are 2.
    const Bytes sameInput = EncodeReplyFrame(uint8_t(ReplyType::Angle), {2, 2, 0, 0, 0, 0});
    // The length of 8 is right; only the command 0x08 is wrong, as it loads no stream.
    const Bytes noStream =
        EncodeReplyFrame(uint8_t(ReplyType::StreamLoaded), {0x08, 0, 0, 0, 0, 0, 0, 1});

    const struct {
        const char* name;
        Bytes before;
    } rows[] = {{"bad checksum", badCrc},
                {"unknown type", unknownType},
                {"wrong length", wrongLength},
                {"bad field", badField},
                {"too long", tooLong},
                {"no change", noChange},
                {"same input", sameInput},
                {"no stream command", noStream},
                {"noise", {0x00, 0x7E, 0x7E, 0xFF, 0x13}}};
    for (const auto& r : rows) {
        TestSetReplyReader reader;
        Bytes stream = r.before;
        stream.insert(stream.end(), good.begin(), good.end());
        // In the noise row the first 0x7E, read as a start, claims 0xFF = 255 payload bytes with
        // only seven behind it. Without Expire such a claim could hold back the good frame. In the
        // other rows Expire must leave replies that are already queued alone.
        reader.Feed(stream.data(), stream.size());
        reader.Expire();  // a claimed frame that can never complete is given up
        const auto got = ReadAll(reader);
        ASSERT_EQ(got.size(), 1u) << r.name;
        EXPECT_EQ(got[0], TTestSetReply(TInputStateReply{0x11})) << r.name;
        // The sum is checked because a refusal may show in either counter: a recognisable frame is
        // dropped, loose bytes are skipped.
        EXPECT_GT(reader.DroppedFrames() + reader.SkippedBytes(), 0u) << r.name;
    }
}

TEST(TestSetReplies, CutFrameIsGivenUpWhenNothingMoreComes) {
    const Bytes cut = EncodeReply(TDeviceInfoReply{std::string(50, 'z')});
    const Bytes good = EncodeReply(TRunResetReply{});
    TestSetReplyReader reader;
    // Twelve bytes hold the header and only the start of the 50 characters. The next frame
    // therefore first counts as more of that text, and the reader cannot tell otherwise while the
    // claimed length is open.
    reader.Feed(cut.data(), 12);
    reader.Feed(good.data(), good.size());
    EXPECT_TRUE(ReadAll(reader).empty());  // still waiting for the rest of the long frame
    EXPECT_TRUE(reader.HasPartialFrame());
    // Giving up discards only the claim, not the bytes behind it: they are searched again for a
    // start, so the short reply inside them is found and just one frame counts as dropped.
    reader.Expire();
    EXPECT_EQ(ReadAll(reader), std::vector<TTestSetReply>{TRunResetReply{}});
    EXPECT_EQ(reader.DroppedFrames(), 1u);
    EXPECT_FALSE(reader.HasPartialFrame());
}

TEST(TestSetReplies, RandomBytesNeverGrowTheReaderOrCrashIt) {
    // The fixed seed gives the same noise on every run. About a third of the bytes or more are
    // 0x7E, so false starts are frequent and often overlap.
    std::mt19937 rng(7);
    TestSetReplyReader reader;
    Bytes noise(1 << 20);
    for (auto& b : noise) b = static_cast<uint8_t>(rng() % 3 == 0 ? 0x7E : rng());
    reader.Feed(noise.data(), noise.size());
    // The result is ignored because noise may form a valid frame by chance. Reading still matters:
    // it empties the queue, so the last check sees only the reply fed after the noise.
    ReadAll(reader);
    EXPECT_GT(reader.DroppedFrames(), 1000u);
    while (reader.HasPartialFrame()) reader.Expire();
    const Bytes good = EncodeReply(TOutputStateReply{3});
    // Leftover noise may hold several false starts, each claiming a length, so they are expired
    // until none remains; otherwise this frame could be swallowed as the payload of one of them.
    reader.Feed(good.data(), good.size());
    EXPECT_EQ(ReadAll(reader), std::vector<TTestSetReply>{TOutputStateReply{3}});
}

TEST(TestSetReplies, QueueIsBounded) {
    TestSetReplyReader reader;
    const Bytes f = EncodeReply(TRunResetReply{});
    // Nothing is read in between, so the queue fills. The ten frames beyond the limit are well
    // formed, yet they count as dropped, so that counter also grows when the caller reads too
    // seldom.
    for (size_t i = 0; i < TestSetReplyReader::MaxQueued + 10; ++i) reader.Feed(f.data(), f.size());
    EXPECT_EQ(ReadAll(reader).size(), TestSetReplyReader::MaxQueued);
    EXPECT_EQ(reader.DroppedFrames(), 10u);
}
