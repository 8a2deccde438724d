// The relay link on a port that fails or goes away, is full, or delivers more than any reply
// can be.

#include <gtest/gtest.h>

#include "platform/BusyCursor.h"
#include "platform/MessageService.h"
#include "testsys/shell/modbus/ModbusLink.h"

namespace {

// Drives the relay link through a port held in memory and a clock that moves only when a test
// advances it, so lost ports, full buffers and time-outs happen at exact moments. A test sets up
// the port's behaviour, sends a request, then delivers bytes, hangs up or lets time pass. It
// judges the outcome by the frames the port kept, the messages shown and the link's own state. The
// link installs its receiver and failure handler in the port, which is how bytes and a hang-up get
// back to it.
struct MemoryTransport : TModbusTransport {
    Receiver receiver;
    std::function<void()> failure;
    bool open = true;
    bool failWrites = false;
    size_t outFree = 4096;
    std::vector<std::vector<uint8_t>> sent;

    void SetReceiver(Receiver r) override { receiver = std::move(r); }
    void SetFailureHandler(std::function<void()> f) override { failure = std::move(f); }
    bool IsOpen() const override { return open; }
    size_t OutFree() const override { return outFree; }
    bool Write(const uint8_t* d, size_t n) override {
        // A refused write is not recorded, so the sent list holds only frames that went out.
        if (failWrites) return false;
        sent.emplace_back(d, d + n);
        return true;
    }
    void FlushInput() override {}
    // Closing is silent, unlike a hang-up: the failure handler is not called when the link itself
    // closes the port.
    void Close() override { open = false; }
    void Deliver(const std::vector<uint8_t>& bytes) { receiver(bytes.data(), bytes.size()); }
    /// The device went away: the port closes and says so.
    void HangUp() {
        open = false;
        if (failure) failure();
    }
};

/// Every attempt of a request waits 50 ticks for its reply.
constexpr int64_t kAttemptMs = 50 * 55;
// The time a request takes to fail when nothing answers: one full wait of 2750 ms for each
// attempt.
constexpr int64_t kAllAttemptsMs = ModbusAttempts * kAttemptMs;

// The link keeps pointers to the loop and the port, so it is declared after them and destroyed
// before them.
struct PortFixture {
    VirtualEventLoop loop;
    ScriptedMessages messages;
    MemoryTransport port;
    TModbusLink link{&loop};

    PortFixture() {
        link.SetRelayPort(&port);
        link.ModbusRequest = {.Address = 1, .Function = 3, .Start = 10, .Count = 2};
    }
    void Send() {
        // A read of two registers is answered with 5 + 2 * 2 = 9 bytes. The collector is enabled
        // before the request goes out, so its time-out is already running even when the send fails
        // or is held back.
        link.waitData.PacketSize = 9;
        link.waitData.TimeOut = 50;
        link.waitData.SetEnabled(true);
        link.SetBusyCursor(true);
        link.SendModbusRequest(link.ModbusRequest);
    }
};

}  // namespace

TEST(ModbusLinkPort, ALostPortEndsTheSequenceAtOnceAndSendsNothingUntilOpenedAgain) {
    enum class Loss { FailedSend, FoundClosed, HangUpAwaitingTheReply };
    // The three losses differ in when the link learns of them: from the write that fails, from
    // finding the port closed before writing, or from the failure handler while it waits.
    for (Loss loss : {Loss::FailedSend, Loss::FoundClosed, Loss::HangUpAwaitingTheReply}) {
        SCOPED_TRACE(static_cast<int>(loss));
        PortFixture f;
        f.link.RelayPortName = "COM3 (/dev/ttyS2)";
        int stateChanges = 0;
        f.link.OnRelayPortState = [&] { ++stateChanges; };
        f.port.failWrites = loss == Loss::FailedSend;
        f.port.open = loss != Loss::FoundClosed;
        f.Send();
        if (loss == Loss::HangUpAwaitingTheReply) {
            ASSERT_EQ(f.port.sent.size(), 1u);
            EXPECT_FALSE(f.link.RelayPortFailed);
            f.port.HangUp();
        }
        EXPECT_TRUE(f.link.RelayPortFailed);
        // After a failed write the port still counts as open, so here it is the link that must
        // have closed it.
        EXPECT_FALSE(f.port.open);
        EXPECT_EQ(stateChanges, 1);
        f.loop.Advance(1);  // at once, not after the time-outs of its attempts
        const std::string lost = ModbusPortLostText("COM3 (/dev/ttyS2)");
        EXPECT_EQ(f.messages.Texts(), std::vector<std::string>{lost});
        EXPECT_FALSE(f.link.BusyCursor());
        EXPECT_FALSE(f.link.waitData.Enabled());

        // Still marked failed: nothing goes out, and a request says so at once again.
        const size_t sent = f.port.sent.size();
        // The port itself works again, so only the failed mark can be holding the request back.
        f.port.open = true;
        f.port.failWrites = false;
        f.Send();
        f.loop.Advance(1);
        EXPECT_EQ(f.port.sent.size(), sent);
        EXPECT_EQ(f.messages.Texts(), (std::vector<std::string>{lost, lost}));
        f.link.RelayPortFailed = false;  // opened again
        f.Send();
        EXPECT_EQ(f.port.sent.size(), sent + 1);
    }
}

TEST(ModbusLinkPort, APortLostWhileIdleIsMarkedWithoutAWord) {
    PortFixture f;
    int stateChanges = 0;
    f.link.OnRelayPortState = [&] { ++stateChanges; };
    f.port.HangUp();
    // Long enough for any request to have run out of attempts, so a message that was merely
    // delayed would show up here.
    f.loop.Advance(kAllAttemptsMs);
    EXPECT_TRUE(f.link.RelayPortFailed);
    EXPECT_EQ(stateChanges, 1);
    EXPECT_TRUE(f.messages.Texts().empty());
}

TEST(ModbusLinkPort, FrameLargerThanTheFreeTransmitSpaceIsNotSentAndTimesOut) {
    PortFixture f;
    // One byte short, and it stays so for the repeats. Lack of room is not a lost port: the link
    // keeps the port and lets each attempt run its whole time-out, so the message comes at the
    // last millisecond and not before.
    f.port.outFree = 7;  // the frame is 8 bytes
    f.Send();
    EXPECT_TRUE(f.port.sent.empty());
    EXPECT_FALSE(f.link.RelayPortFailed);
    f.loop.Advance(kAllAttemptsMs - 1);
    EXPECT_TRUE(f.messages.Texts().empty());
    f.loop.Advance(1);
    EXPECT_EQ(f.messages.Texts(), std::vector<std::string>{ModbusFailedText});
}

TEST(ModbusLinkPort, RequestBeyondTheBuffersIsNotSent) {
    PortFixture f;
    // The size is 7 bytes of header, 2 * 600 of data and 2 of CRC.
    f.link.ModbusRequest = {.Address = 1, .Function = 16, .Start = 0, .Count = 600};  // 1209 bytes
    f.Send();
    EXPECT_TRUE(f.port.sent.empty());
    f.loop.Advance(kAllAttemptsMs);
    EXPECT_EQ(f.messages.Texts(), std::vector<std::string>{ModbusFailedText});
}

TEST(ModbusLinkPort, PacketLongerThanTheReceiveBufferIsRefusedUnread) {
    PortFixture f;
    f.link.ModbusRequest.Variant = 1;
    f.link.RegisterImage.fill(0xDEAD);
    f.Send();
    // Raised only after sending, because Send sets it to 9. The flood then counts as one complete
    // packet and reaches the link's own size check instead of being cut to 9 bytes.
    f.link.waitData.PacketSize = 1500;
    std::vector<uint8_t> flood(1500, 0x55);
    f.port.Deliver(flood);
    EXPECT_EQ(f.link.RxSize, 0);
    // Sent again once the line has been quiet.
    EXPECT_TRUE(f.loop.AdvanceUntil([&] { return f.port.sent.size() == 2; }, kAttemptMs));
    f.loop.Advance(kAllAttemptsMs);
    EXPECT_EQ(f.messages.Texts(), std::vector<std::string>{ModbusFailedText});
    // Two flood bytes read as a word give 0x5555; the image entry that number would fall on must
    // still hold its filler.
    EXPECT_EQ(f.link.RegisterImage[0x5555 % ModbusRegisterImageSize], 0xDEAD);
}

TEST(ModbusLinkPort, ReplyIsCheckedAgainstTheRequestHandedIn) {
    PortFixture f;
    // Differs from the link's stored request in address, function, start and count, so a reply
    // that fits this one is accepted only if the link checks against what it was handed.
    TModbusRequest other{.Address = 5, .Function = 4, .Start = 70, .Count = 1};
    f.link.waitData.PacketSize = 7;
    f.link.waitData.SetEnabled(true);
    f.link.SendModbusRequest(other);
    ASSERT_EQ(f.port.sent.size(), 1u);
    EXPECT_EQ(f.port.sent[0][0], 5);
    std::vector<uint8_t> reply = {5, 4, 2, 0x12, 0x34};
    const uint16_t crc = ModbusCRC(reply.data(), reply.size());
    // Modbus RTU sends the CRC low byte first, which brings the reply to the 7 bytes the collector
    // waits for.
    reply.push_back(static_cast<uint8_t>(crc));
    reply.push_back(static_cast<uint8_t>(crc >> 8));
    f.port.Deliver(reply);
    EXPECT_TRUE(f.messages.Texts().empty());
    EXPECT_EQ(f.link.RxSize, 7);
}

TEST(ModbusLinkPort, SequenceHoldsTheProgramsHourglassUntilItEnds) {
    std::vector<bool> shown;
    // The handler serves the whole program and refers to a local list, so it is taken off again
    // before the test returns.
    BusyCursor::SetHandler([&](bool busy) { shown.push_back(busy); });
    {
        PortFixture f;
        f.Send();
        f.link.SetBusyCursor(true);  // a second start shows it once
        EXPECT_EQ(shown, std::vector<bool>{true});
        f.loop.Advance(kAllAttemptsMs);  // the failure ends the sequence
        EXPECT_EQ(f.messages.Texts(), std::vector<std::string>{ModbusFailedText});
        EXPECT_EQ(shown, (std::vector<bool>{true, false}));

        // The fixture's scope closes while this request is still waiting; destroying the link must
        // add the last false to the list.
        f.Send();  // a link freed in mid-sequence gives the cursor back
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(BusyCursor::Depth(), 0);
    BusyCursor::SetHandler(nullptr);
}

TEST(ModbusLinkPort, ARequestThatMayNotBeRepeatedFailsAtItsFirstTimeOut) {
    PortFixture f;
    f.link.ModbusRequest = {.Address = 1, .Function = 5, .Start = 10, .Count = 0, .Value = 0xFF00};
    f.Send();
    // One wait of 2750 ms is enough here, where a read would be sent again. The single frame in
    // the port shows that no repeat went out.
    f.loop.Advance(kAttemptMs);
    EXPECT_EQ(f.messages.Texts(), std::vector<std::string>{ModbusFailedText});
    EXPECT_EQ(f.port.sent.size(), 1u);
}
