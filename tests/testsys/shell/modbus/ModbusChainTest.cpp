// The chaining tables walked from their first request to their end.

#include <gtest/gtest.h>

#include <vector>

#include "testsys/shell/modbus/ModbusChain.h"

namespace {

// Walks the read and write chaining tables as a relay session would, but with no link: each
// answer's start or register is fed back in as the next question until the table stops saying
// Next. The list gathered on the way and the action that ended it are compared with tables written
// out by hand. The request that opens a chain is answered before the walk begins, so a read list
// starts with the second request, while a write list is seeded with its first write.
struct Step {
    int function, start, count, packet, timeout;
    bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
    return os << "{" << s.function << ", " << s.start << ", " << s.count << ", " << s.packet << ", "
              << s.timeout << "}";
}

// Follows the read chain from an answered start while it says Next.
std::vector<Step> WalkRead(int variant, uint16_t start, const std::string& version,
                           ModbusReadAction& end) {
    std::vector<Step> steps;
    // The bound turns a chain that loops back on itself into a failed test instead of a hang: the
    // walk then ends with the action still Next, which no test expects.
    for (int guard = 0; guard < 50; ++guard) {
        const TModbusReadChain c = NextReadRequest(variant, start, version);
        end = c.Action;
        if (c.Action != ModbusReadAction::Next) break;
        steps.push_back(
            {c.Step.Function, c.Step.Start, c.Step.Count, c.Step.PacketSize, c.Step.TimeOut});
        start = c.Step.Start;
    }
    return steps;
}

struct Write {
    int reg, function, packet;
    bool operator==(const Write&) const = default;
};

std::vector<Write> WalkSequentialWrite(const std::string& version, ModbusWriteAction& end) {
    // The first write, register 64, is what the caller sends to start the chain, so the table
    // never returns it; it also gives the function and packet size that later steps may inherit.
    std::vector<Write> out = {{64, 6, 8}};
    for (int guard = 0; guard < 1000; ++guard) {
        const TModbusWriteChain c =
            NextSequentialWrite(version, static_cast<uint16_t>(out.back().reg));
        end = c.Action;
        if (c.Action != ModbusWriteAction::Next) break;
        // A zero function or packet size means "as before", so the value is carried over from the
        // last write: after {64, 6, 8}, a step of {65, 0, 0} becomes {65, 6, 8}.
        out.push_back({c.Register, c.Function ? c.Function : out.back().function,
                       c.PacketSize ? c.PacketSize : out.back().packet});
    }
    return out;
}

std::vector<Write> Range(int from, int to, int function, int packet) {
    std::vector<Write> out;
    for (int r = from; r <= to; ++r) out.push_back({r, function, packet});
    return out;
}

}  // namespace

TEST(NextReadRequest, Mrzs05LReadsElevenBlocksThenEnds) {
    ModbusReadAction end;
    const std::vector<Step> steps = WalkRead(1, 0, "", end);
    // Ten steps for eleven blocks, as block 0 is the walk's starting point. Each packet is 5 bytes
    // of framing and two per register: 93 registers give 5 + 186 = 191.
    const std::vector<Step> expected = {{3, 300, 93, 191, 50},   {3, 428, 72, 149, 50},
                                        {3, 550, 11, 27, 50},    {3, 1000, 40, 85, 50},
                                        {3, 1128, 96, 197, 50},  {3, 1352, 48, 101, 50},
                                        {3, 1480, 120, 245, 50}, {3, 1600, 120, 245, 50},
                                        {3, 1864, 24, 53, 50},   {3, 2000, 68, 141, 50}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(end, ModbusReadAction::ReadDone);
}

TEST(NextReadRequest, Mrzs05MReadByFirmware) {
    ModbusReadAction end;
    // Function 30 replies carry one word more than was asked for, so 30 registers make 5 + 60 + 2
    // = 67 bytes, not 65.
    const std::vector<Step> other = {
        {1, 512, 8, 21, 100}, {3, 64, 35, 75, 500}, {30, 256, 30, 67, 500}};
    EXPECT_EQ(WalkRead(0, 0, "5.0", end), other);
    EXPECT_EQ(end, ModbusReadAction::ReadEnd);
    const std::vector<Step> v51 = {
        {1, 512, 8, 21, 100}, {3, 64, 44, 93, 500}, {30, 256, 30, 67, 500}};
    EXPECT_EQ(WalkRead(0, 0, "5.1", end), v51);
    EXPECT_EQ(end, ModbusReadAction::ReadEnd);
    // The state read before a write, in both variants.
    for (int variant : {0, 1}) {
        // Start 4 leads to a single register at 256, and 256 then ends the chain whatever its
        // count was.
        EXPECT_EQ(WalkRead(variant, 4, "", end), (std::vector<Step>{{30, 256, 1, 9, 100}}));
        EXPECT_EQ(end, ModbusReadAction::ReadEnd);
    }
}

TEST(NextReadRequest, OtherStartsEndWithoutMessage) {
    // A start that belongs to the other variant is as unknown as a random one: 300 and 2000 are
    // blocks of variant 1 only, and 64 below is one of variant 0 only.
    for (uint16_t s : {1, 63, 65, 300, 2000, 65535})
        EXPECT_EQ(NextReadRequest(0, s, "").Action, ModbusReadAction::Stop) << s;
    for (uint16_t s : {1, 64, 301, 1999, 65535})
        EXPECT_EQ(NextReadRequest(1, s, "").Action, ModbusReadAction::Stop) << s;
}

TEST(NextSequentialWrite, WholeBlockByFirmware) {
    ModbusWriteAction end;
    // Register numbers jump from 98 to 256 and from 285 to 512, and the function and packet size
    // change at both jumps, so inherited values must be replaced there.
    std::vector<Write> expected = Range(64, 98, 6, 8);
    auto tail = Range(256, 285, 31, 10);
    auto feeder = Range(512, 519, 6, 8);
    expected.insert(expected.end(), tail.begin(), tail.end());
    expected.insert(expected.end(), feeder.begin(), feeder.end());
    EXPECT_EQ(WalkSequentialWrite("5.0", end), expected);
    EXPECT_EQ(end, ModbusWriteAction::Done);

    const std::vector<Write> v51 = WalkSequentialWrite("5.1", end);
    EXPECT_EQ(end, ModbusWriteAction::Done);
    std::vector<Write> expected51;
    // The registers 73, 74 and 80 are stepped over, which leaves 41 of the 44 in this range.
    for (int r = 64; r <= 107; ++r)
        if (r != 73 && r != 74 && r != 80) expected51.push_back({r, 6, 8});
    expected51.insert(expected51.end(), tail.begin(), tail.end());
    expected51.insert(expected51.end(), feeder.begin(), feeder.end());
    EXPECT_EQ(v51, expected51);
}

TEST(NextSequentialWrite, StartsOutsideTheBlockEndTheChain) {
    // These are the neighbours of each range's ends, such as 99 after 98 and 286 after 285, plus
    // both ends of the 16-bit range. Stop keeps them apart from 519, which ends the chain with
    // Done.
    for (uint16_t s : {0, 63, 99, 255, 286, 511, 520, 65535})
        EXPECT_EQ(NextSequentialWrite("5.0", s).Action, ModbusWriteAction::Stop) << s;
    for (uint16_t s : {73, 74, 80, 108})
        EXPECT_EQ(NextSequentialWrite("5.1", s).Action, ModbusWriteAction::Stop) << s;
}
