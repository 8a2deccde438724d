// The reply collector: packets by size, time-outs in ticks of 55 ms.

#include <gtest/gtest.h>

#include <vector>

#include "testsys/shell/modbus/ModbusDataPacket.h"

namespace {

struct Fixture {
    VirtualEventLoop loop;
    TModbusDataPacket packet;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<int64_t> timeouts;

    Fixture() {
        packet.OnPacket = [this](const uint8_t* d, size_t n) { packets.emplace_back(d, d + n); };
        packet.OnTimeout = [this] { timeouts.push_back(loop.NowMs()); };
    }
    void Feed(std::vector<uint8_t> bytes) { packet.Receive(bytes.data(), bytes.size()); }
};

}  // namespace

TEST(TModbusDataPacket, DeliversExactlyPacketSizeBytesAcrossChunksAndDisablesItself) {
    Fixture f;
    f.packet.PacketSize = 5;
    f.packet.SetEnabled(true);
    f.Feed({1, 2});
    f.Feed({3});
    EXPECT_TRUE(f.packets.empty());
    f.Feed({4, 5, 6, 7});  // the tail after the packet is dropped
    ASSERT_EQ(f.packets.size(), 1u);
    EXPECT_EQ(f.packets[0], (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(f.packet.Enabled());
    f.Feed({8, 9, 10, 11, 12});  // disabled: ignored
    EXPECT_EQ(f.packets.size(), 1u);
    f.loop.Advance(10000);
    EXPECT_TRUE(f.timeouts.empty());  // a delivered packet has no time-out left
}

TEST(TModbusDataPacket, TimeOutCountsTicksFromEnablingAndReenablingStartsAfresh) {
    Fixture f;
    f.packet.PacketSize = 8;
    f.packet.TimeOut = 100;  // 5.5 s
    f.packet.SetEnabled(true);
    f.Feed({1, 2, 3});
    f.loop.Advance(5499);
    EXPECT_TRUE(f.timeouts.empty());
    f.loop.Advance(1);
    EXPECT_EQ(f.timeouts, (std::vector<int64_t>{5500}));
    EXPECT_FALSE(f.packet.Enabled());

    f.packet.TimeOut = 50;
    f.packet.SetEnabled(true);
    f.loop.Advance(2000);
    f.Feed({1, 2});
    f.packet.SetEnabled(true);  // again: the partial packet is gone and the time-out restarts
    EXPECT_EQ(f.packet.Collected(), 0u);
    f.loop.Advance(2749);
    EXPECT_EQ(f.timeouts.size(), 1u);
    f.loop.Advance(1);
    EXPECT_EQ(f.timeouts.back(), 5500 + 2000 + 2750);
    f.loop.Advance(20000);
    EXPECT_EQ(f.timeouts.size(), 2u);  // once per enabling
}

TEST(TModbusDataPacket, HandlerMayEnableTheNextPacketWithoutGettingTheOldTail) {
    Fixture f;
    f.packet.PacketSize = 2;
    f.packet.OnPacket = [&](const uint8_t* d, size_t n) {
        f.packets.emplace_back(d, d + n);
        f.packet.SetEnabled(true);
    };
    f.packet.SetEnabled(true);
    f.Feed({1, 2, 3, 4, 5});
    ASSERT_EQ(f.packets.size(), 1u);
    EXPECT_EQ(f.packet.Collected(), 0u);
    f.Feed({6, 7});
    EXPECT_EQ(f.packets.back(), (std::vector<uint8_t>{6, 7}));

    // A handler that listens on (another answer may follow) hears the next packet that came in
    // the same bytes, with no time-out meanwhile.
    f.packets.clear();
    f.packet.TimeOut = 10;
    f.packet.OnPacket = [&](const uint8_t* d, size_t n) {
        f.packets.emplace_back(d, d + n);
        f.packet.Listen();
    };
    f.packet.SetEnabled(true);
    f.Feed({1, 2, 3, 4, 5});
    EXPECT_EQ(f.packets, (std::vector<std::vector<uint8_t>>{{1, 2}, {3, 4}}));
    EXPECT_EQ(f.packet.Collected(), 1u);
    f.loop.Advance(10000);
    EXPECT_TRUE(f.timeouts.empty());
}

TEST(TModbusDataPacket, AStrayFrameAtTheFrontIsDroppedWhenTold) {
    // A stray of 4 bytes (9, 9, 9, 9) before packets of 3: its bytes are kept until it is told,
    // so that a stray longer than the packet is dropped whole; the time-out runs on.
    Fixture f;
    const std::vector<uint8_t> stray = {9, 9, 9, 9};
    f.packet.StrayFrame = [&](const uint8_t* d, size_t n) -> size_t {
        const size_t k = std::min(n, stray.size());
        if (!std::equal(d, d + k, stray.begin())) return 0;
        return n < stray.size() ? TModbusDataPacket::kUndecided : stray.size();
    };
    f.packet.PacketSize = 3;
    f.packet.TimeOut = 10;
    f.packet.SetEnabled(true);
    f.Feed({9, 9, 9});  // a packet's worth, but maybe the stray
    EXPECT_TRUE(f.packets.empty());
    f.loop.Advance(300);
    f.Feed({9, 1, 2});
    EXPECT_TRUE(f.packets.empty());
    f.Feed({3});
    ASSERT_EQ(f.packets.size(), 1u);
    EXPECT_EQ(f.packets[0], (std::vector<uint8_t>{1, 2, 3}));

    f.packet.SetEnabled(true);
    f.Feed({9, 9, 5});  // not the stray after all: the packet as it came
    ASSERT_EQ(f.packets.size(), 2u);
    EXPECT_EQ(f.packets[1], (std::vector<uint8_t>{9, 9, 5}));

    f.packet.SetEnabled(true);
    f.Feed({9, 9, 9, 9});
    f.loop.Advance(550);
    EXPECT_EQ(f.timeouts.size(), 1u);  // dropping a stray did not start the time-out again
}
