// The emulated test set's command parser: command lengths, stream ends, cut streams.

#include <gtest/gtest.h>

#include "tests/emulators/testset/CommandParser.h"
#include "testsys/shell/link/TestSetCommands.h"

using testset::Command;
using testset::CommandParser;

namespace {

// Feeds the bytes stamped with the time now, in ms, then drains each command the parser has
// finished. An unfinished command stays in p, so a test continues a stream by passing the same
// parser again.
std::vector<Command> Parse(const Bytes& bytes, CommandParser& p, int64_t now = 0) {
    p.Feed(bytes.data(), bytes.size(), now);
    std::vector<Command> out;
    Command c;
    while (p.Next(c)) out.push_back(c);
    return out;
}

Bytes End() {
    return Bytes(WaveformEndSequence().begin(), WaveformEndSequence().end());
}

}  // namespace

// Each row gives a whole command, its code, and the count of data bytes behind the code. A length
// byte counts as data: E3 with length 3 and three characters gives 4.
TEST(EmulatorParser, SplitsCommandsByTheirLengths) {
    const struct {
        Bytes bytes;
        uint8_t code;
        size_t data;
    } rows[] = {
        {{0x0D}, 0x0D, 0},
        {EmptyBinaryOutputConfig(), 0x03, 85},
        {{0x23, 1, 1}, 0x23, 2},
        {{0xE3, 3, 'a', 'b', 'c'}, 0xE3, 4},
        {{0xE3, 0}, 0xE3, 1},  // a bad length ends the command
        {{0xEA, 1, 2, 3}, 0xEA, 3},
        {{0xED, 0x7C}, 0xED, 1},
        {{0x30, 2}, 0x30, 1},     // input 1, function 2 on
        {{0x41, 5, 0}, 0x41, 2},  // input 2, angle with input 1 off
        {{0x84, 1, 0x40, 0x80}, 0x84, 3},
        {{0x58, 2, 0, 1, 0x40, 0x80, 1, 2, 0x9F, 0x7F}, 0x58, 9},
        {{0x38, 0}, 0x38, 1},
        {[] {
             Bytes b{0x47};
             b.resize(41, 0);
             return b;
         }(),
         0x47, 40},
        {[] {
             Bytes b{0xF5};
             b.resize(50, 0);
             return b;
         }(),
         0xF5, 49},
        {[] {
             Bytes b{0xF6};
             b.resize(14, 0);
             return b;
         }(),
         0xF6, 13},
    };
    for (const auto& r : rows) {
        CommandParser p;
        Bytes bytes = r.bytes;
        bytes.push_back(CmdPoll);  // the next command starts right after
        const auto got = Parse(bytes, p);
        // Exactly two commands prove the length from both sides: taken too long, the first command
        // would swallow the poll; taken too short, its leftover bytes would stand between the two.
        ASSERT_EQ(got.size(), 2u) << int(r.code);
        EXPECT_EQ(got[0].Code, r.code);
        EXPECT_EQ(got[0].Data.size(), r.data) << int(r.code);
        EXPECT_EQ(got[1].Code, CmdPoll);
    }
    CommandParser p;
    // Bytes that begin no command are passed over one at a time and only counted, so noise yields
    // no command.
    EXPECT_TRUE(Parse({0x01, 0x32, 0x99}, p).empty());
    EXPECT_EQ(p.UnknownBytes, 3u);
}

TEST(EmulatorParser, WaveformStreamEndsAtTheEndSequenceWhereverItLies) {
    CommandParser p;
    Bytes samples(24, 0x11);
    // The opening byte alone yields no command yet, but puts the parser into the stream, where
    // command codes are plain data.
    auto got = Parse(Bytes{CmdWaveform}, p);
    EXPECT_TRUE(p.Receiving());
    // A stray stop byte shifts the grid by one: the end is found all the same.
    Bytes stream = samples;
    stream.push_back(CmdStop);
    const Bytes end = End();
    stream.insert(stream.end(), end.begin(), end.end());
    stream.push_back(CmdStop);
    got = Parse(stream, p);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Code, CmdWaveform);
    EXPECT_TRUE(got[0].Complete);
    // The 24 sample bytes and the stray stop make 25. The end sequence is recognised but not
    // handed over as data.
    EXPECT_EQ(got[0].Data.size(), 25u);
    EXPECT_EQ(got[1].Code, CmdStop);
}

TEST(EmulatorParser, SilentStreamIsCutAndTheNextByteIsACommandAgain) {
    CommandParser p;
    // The A5 must not end the stream here: the record that 55 opened is still short of its length,
    // so the byte counts as its data.
    Parse({CmdCompositeRegime, 0x55, 1, 2, 3, CmdCompositeEnd}, p, 0);  // A5 inside a record
    p.Tick(1999);
    Command c;
    EXPECT_FALSE(p.Next(c));
    // The limit is inclusive: 1999 ms after the last byte the stream still waits, at 2000 ms it is
    // cut. The cut stream is handed over with Complete false, so its receiver can tell it from one
    // that ended properly.
    p.Tick(2000);
    ASSERT_TRUE(p.Next(c));
    EXPECT_EQ(c.Code, CmdCompositeRegime);
    EXPECT_FALSE(c.Complete);
    const auto got = Parse({CmdStop}, p, 6000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Code, CmdStop);
}

TEST(EmulatorParser, ACommandWhoseBytesStopIsDroppedAndTheNextByteIsACommandAgain) {
    // Noise began an analog input's step list of 244 steps: what follows within the time-out
    // is its data, a pause ends it.
    CommandParser p;
    EXPECT_TRUE(Parse({0x48, 0xF4, CmdStateRequest}, p, 0).empty());
    EXPECT_TRUE(Parse({CmdStateRequest}, p, 60).empty());
    // The time-out of 100 ms runs from the last byte, not from the command's start: 159 - 60 = 99
    // keeps the command open, and the byte fed at 159 starts the count again.
    p.Tick(159);
    EXPECT_TRUE(Parse({CmdStateRequest}, p, 159).empty());
    p.Tick(258);
    // Feeding nothing must not restart the count. The last byte came at 159, so 258 is 99 ms later
    // and the tick at 259 drops the command.
    EXPECT_TRUE(Parse({}, p, 258).empty());
    p.Tick(259);
    const auto got = Parse({CmdStateRequest}, p, 300);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Code, CmdStateRequest);
}

TEST(EmulatorParser, CompositeProgramRecords) {
    Bytes s{0x5A};
    // The tag byte, a sample of 12 bytes, then T, dT and the contact in 4 bytes each: these start
    // at offsets 13, 17 and 21.
    s.resize(1 + 12 + 12, 0);
    s[13] = 100;   // T
    s[17] = 10;    // dT
    s[21] = 0x04;  // contact 3
    s.push_back(0xAA);
    s.resize(s.size() + 24, 0x22);
    const Bytes end = End();
    s.insert(s.end(), end.begin(), end.end());
    s.insert(s.end(), {0x80, 0x80});
    s.insert(s.end(), CompositeWaveTrailer().begin(), CompositeWaveTrailer().end());
    const auto program = testset::DecodeCompositeProgram(s);
    ASSERT_TRUE(program);
    ASSERT_EQ(program->size(), 2u);
    EXPECT_EQ((*program)[0].DurationTicks, 100);
    EXPECT_EQ((*program)[0].AfterTicks, 10);
    // Contacts are numbered from 0 by the bit set in the mask: 0x04 is bit 2, and the 0x80 behind
    // the waveform is bit 7.
    EXPECT_EQ((*program)[0].Contact, 2);
    EXPECT_EQ((*program)[1].Samples.size(), 2u);
    EXPECT_EQ((*program)[1].Contact, 7);

    // The parser reads the same stream record by record and ends at A5.
    CommandParser p;
    Bytes wire{CmdCompositeRegime};
    wire.insert(wire.end(), s.begin(), s.end());
    wire.push_back(CmdCompositeEnd);
    const auto got = Parse(wire, p);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].Complete);
    // The data leaves out both the opening command byte and the closing A5, so it can go to the
    // decoder as it is.
    EXPECT_EQ(got[0].Data, s);

    EXPECT_FALSE(testset::DecodeCompositeProgram({0x42}));
    // An unknown record tag or a trailer one byte short refuses the whole program; the records
    // read before it are not returned.
    EXPECT_FALSE(testset::DecodeCompositeProgram(Bytes(s.begin(), s.end() - 1)));
}
