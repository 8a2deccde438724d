// The relay link's standard functions against an independent Modbus RTU server (libmodbus),
// started on a pseudo-terminal and ended by the test.

#include <gtest/gtest.h>

#include <memory>

#include "ModbusTestSupport.h"
#include "platform/MessageService.h"
#include "tests/support/ScopedValue.h"
#include "testsys/shell/modbus/ModbusLink.h"

#ifdef MODBUS_SERVER_PATH

namespace {

class ModbusConformance : public ::testing::Test {
protected:
    PollEventLoop loop;
    ScopedAppLoop appLoop{loop};
    ScriptedMessages messages;
    PtyPair pty;
    ChildProgram server;
    std::unique_ptr<FdTransport> transport;
    std::unique_ptr<TModbusLink> link;
    std::vector<uint16_t> words;  // data words of the last good read reply

    void SetUp() override {
        ASSERT_GE(pty.master, 0);
        ASSERT_EQ(server.Start(MODBUS_SERVER_PATH, {pty.slavePath, "1"}), "ready");
        transport = std::make_unique<FdTransport>(pty.master, loop);
        pty.master = -1;  // the transport closes it
        link = std::make_unique<TModbusLink>(&loop);
        link->SetRelayPort(transport.get());
        link->DecodeReplies = true;
        link->OnModbusDecode = [this](uint16_t) {
            words.clear();
            for (int k = 0; 5 + 2 * k < link->RxSize; ++k)
                words.push_back(MakeWordHiLo(link->RxBuffer[3 + 2 * k], link->RxBuffer[4 + 2 * k]));
        };
    }
    void TearDown() override {
        link.reset();
        transport.reset();
        server.Stop();
    }

    // One request; true when it ended without the failure message.
    bool Exchange(TModbusRequest r, int packetSize, int timeOut = 20) {
        words.clear();
        messages.Clear();
        link->waitData.PacketSize = packetSize;
        link->waitData.TimeOut = timeOut;
        link->waitData.SetEnabled(true);
        link->SendModbusRequest(r);
        EXPECT_TRUE(RunRealTime(
            loop, [this] { return !link->Waiting(); }, 10000));
        return messages.Texts().empty();
    }
    static TModbusRequest Req(uint8_t f, uint16_t start, uint16_t count, uint16_t value = 0,
                              uint8_t address = 1) {
        return {.Address = address, .Function = f, .Start = start, .Count = count, .Value = value};
    }
};

}  // namespace

TEST_F(ModbusConformance, ReadsAndWritesOfTheStandardFunctions) {
    ASSERT_TRUE(Exchange(Req(3, 10, 5), ModbusReadPacketSize(5)));
    EXPECT_EQ(words, (std::vector<uint16_t>{0x100A, 0x100B, 0x100C, 0x100D, 0x100E}));
    ASSERT_TRUE(Exchange(Req(4, 20, 3), ModbusReadPacketSize(3)));
    EXPECT_EQ(words, (std::vector<uint16_t>{0x2014, 0x2015, 0x2016}));

    ASSERT_TRUE(Exchange(Req(6, 100, 0, 0xBEEF), 8));
    link->WriteValues[0] = 0x1111;
    link->WriteValues[1] = 0x8222;
    link->WriteValues[2] = 0x0033;
    ASSERT_TRUE(Exchange(Req(16, 200, 3), 8));

    ASSERT_TRUE(Exchange(Req(3, 99, 3), ModbusReadPacketSize(3)));
    EXPECT_EQ(words, (std::vector<uint16_t>{0x1063, 0xBEEF, 0x1065}));
    ASSERT_TRUE(Exchange(Req(3, 200, 3), ModbusReadPacketSize(3)));
    EXPECT_EQ(words, (std::vector<uint16_t>{0x1111, 0x8222, 0x0033}));
    ASSERT_TRUE(Exchange(Req(3, 875, 125), ModbusReadPacketSize(125)));  // the longest read
    EXPECT_EQ(words.size(), 125u);
    EXPECT_EQ(words.back(), 0x1000 + 999);
}

TEST_F(ModbusConformance, RepliesOutsideTheRelayConventionsFailAndTheNextExchangeWorks) {
    // Function 1 of a standard server packs 8 items in a byte; the relays answer two bytes per
    // item.
    EXPECT_FALSE(Exchange(Req(1, 0, 8), 6));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusFailedText});
    // An exception reply (register beyond the server's map).
    EXPECT_FALSE(Exchange(Req(3, 2000, 1), 5));
    // Another address: the server keeps silent and the request times out.
    // (The server waits half a second after a foreign request before it listens again.)
    EXPECT_FALSE(Exchange(Req(3, 10, 1, 0, 9), ModbusReadPacketSize(1), 20));
    EXPECT_TRUE(Exchange(Req(3, 10, 1), ModbusReadPacketSize(1)));
    EXPECT_EQ(words, std::vector<uint16_t>{0x100A});
}

#else

TEST(ModbusConformance, NeedsLibmodbus) {
    GTEST_SKIP() << "libmodbus is not installed (scripts/setup)";
}

#endif
