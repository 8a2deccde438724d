// The relay link's sequences against the relay emulator over a pseudo-terminal: both read
// chains, the settings write, the queued writes, and each injected fault ending the chain
// without touching the register image. The link opens the slave side through the program's
// serial port, as it opens a relay's COM port.

#include <gtest/gtest.h>

#include <algorithm>

#include "ModbusTestSupport.h"
#include "RelayEmulator.h"
#include "RelayEmulatorPty.h"
#include "platform/BusyCursor.h"
#include "platform/MessageService.h"
#include "platform/SerialPort.h"
#include "tests/support/ScopedValue.h"
#include "testsys/shell/modbus/ModbusLink.h"

namespace {

constexpr uint16_t kSentinel = 0xDEAD;

uint16_t Pattern(size_t r) {
    return static_cast<uint16_t>(r * 7 + 3);
}

struct RecordingStatus : TStatusControl {
    std::vector<std::string> texts;
    void SetText(const std::string& t) override { texts.push_back(t); }
};

class RelayLinkTest : public ::testing::Test {
protected:
    SettlingLoop loop;
    ScriptedMessages messages;
    TRelayEmulator relay{1};
    TRelayEmulatorPty line{relay, &loop};
    SerialPort port{&loop};
    TModbusLink link{&loop};
    Timer runTimer{400, nullptr, &loop};
    HookLog hooks{link};
    RecordingStatus status;

    void SetUp() override {
        ASSERT_TRUE(line.Open()) << line.Error();
        ASSERT_TRUE(link.OpenRelayPort(port, line.SlavePath(), RelayPortDefaultBaud));
        link.RunTimer = &runTimer;
        link.StatusControl = &status;
        for (size_t r = 0; r < relay.Registers.size(); ++r) relay.Registers[r] = Pattern(r);
        link.RegisterImage.fill(kSentinel);
        // Stand-ins for the MRZS window's decoder and encoder.
        link.OnModbusDecode = [this](uint16_t start) {
            hooks.events.push_back("decode " + std::to_string(start));
            if ((start == 0 || start == 4) && link.ModbusRequest.Variant != 1) {
                const int k = 4 - start;  // the version register
                link.RelayVersion = std::to_string(link.RxBuffer[3 + 2 * k]) + "." +
                                    std::to_string(link.RxBuffer[4 + 2 * k]);
            }
            if (start == 256 && link.StateRead)  // the access word after the requested register
                link.DeviceWordValue = MakeWordHiLo(link.RxBuffer[5], link.RxBuffer[6]);
        };
        link.OnModbusEncode = [this](uint16_t reg) {
            hooks.events.push_back("encode " + std::to_string(reg));
            link.ModbusRequest.Value = Encoded(reg);
        };
    }

    static uint16_t Encoded(uint16_t reg) { return static_cast<uint16_t>(0x4000 + reg); }

    bool Idle() const { return !link.Waiting() && line.PendingReplies() == 0; }
    void RunToEnd() {
        ASSERT_TRUE(loop.Run([this] { return Idle(); }, 200000));
    }

    // How the MRZS window starts a sequence.
    void Start(uint8_t function, uint16_t start, uint16_t count, int packet, int timeOut) {
        link.ModbusRetries = 0;
        link.ModbusRequest.Address = 1;
        link.ModbusRequest.Function = function;
        link.ModbusRequest.Start = start;
        link.ModbusRequest.Count = count;
        link.waitData.PacketSize = packet;
        link.waitData.TimeOut = timeOut;
        link.waitData.SetEnabled(true);
        link.SetBusyCursor(true);
        link.SendModbusRequest(link.ModbusRequest);
    }
    void StartRead05L() {
        link.ModbusRequest.Variant = 1;
        link.DecodeReplies = link.StateRead = link.WritePending = false;
        Start(3, 0, 11, 27, 100);
    }
    void StartRead05M() {
        link.ModbusRequest.Variant = 0;
        link.DecodeReplies = true;
        link.StateRead = link.WritePending = false;
        Start(1, 0, 5, 15, 100);
    }
    // The settings write of the MRZS-05M: state read, access word, then register by register.
    void StartSettingsWrite05M() {
        link.ModbusRequest.Variant = 0;
        link.DecodeReplies = true;
        link.StateRead = true;
        link.WritePending = link.DeviceWriteMode = false;
        link.OnModbusWriteStart = [this] {
            hooks.events.push_back("writestart");
            link.ModbusRequest.Value = Encoded(64);
            Start(6, 64, 0, 8, 100);
        };
        Start(1, 4, 1, 7, 100);
    }
    void StartQueuedWrite(int variant, std::vector<uint16_t> regs, uint8_t result) {
        link.ModbusRequest.Variant = variant;
        link.WriteQueue.clear();
        for (uint16_t r : regs) link.AddRegister(r);
        link.WriteIndex = 0;
        link.WritePending = true;
        link.DeviceWriteMode = link.StateRead = false;
        link.WriteResult = result;
        const uint16_t first = link.WriteQueue[0];
        if (variant == 1 || first < 256) {
            link.ModbusRequest.Value = Encoded(first);
            link.WriteIndex = 1;
            Start(6, first, 0, 8, 100);
        } else {
            link.StateRead = true;
            Start(30, first, 1, 9, 100);
        }
    }

    std::vector<TRelayRequest> Requests() const { return relay.Log; }
    bool ImageHolds(size_t from, size_t count, bool pattern) const {
        for (size_t r = from; r < from + count; ++r)
            if (link.RegisterImage[r] != (pattern ? Pattern(r) : kSentinel)) return false;
        return true;
    }
};

struct Block {
    uint16_t start, count;
};
const std::vector<Block> kBlocks05L = {{0, 11},     {300, 93},  {428, 72},  {550, 11},
                                       {1000, 40},  {1128, 96}, {1352, 48}, {1480, 120},
                                       {1600, 120}, {1864, 24}, {2000, 68}};

}  // namespace

TEST_F(RelayLinkTest, Mrzs05LReadFillsTheImageBlockByBlockAndEndsWithItsMessage) {
    StartRead05L();
    RunToEnd();
    std::vector<TRelayRequest> expected;
    for (const Block& b : kBlocks05L) expected.push_back({3, b.start, b.count});
    EXPECT_EQ(Requests(), expected);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    EXPECT_EQ(hooks.Only("decode"), std::vector<std::string>{"decode 0"});  // once, at the end
    EXPECT_FALSE(link.BusyCursor());
    size_t stored = 0;
    for (const Block& b : kBlocks05L) {
        EXPECT_TRUE(ImageHolds(b.start, b.count, true)) << b.start;
        stored += b.count;
    }
    EXPECT_EQ(static_cast<size_t>(
                  std::count(link.RegisterImage.begin(), link.RegisterImage.end(), kSentinel)),
              link.RegisterImage.size() - stored);  // nothing outside the blocks
}

TEST_F(RelayLinkTest, Mrzs05MReadChainsByTheFirmwareItReads) {
    for (uint16_t version : {0x0500, 0x0501}) {
        SCOPED_TRACE(version);
        relay.Log.clear();
        hooks.events.clear();
        messages.Clear();
        relay.Registers[4] = version;
        StartRead05M();
        RunToEnd();
        const uint16_t settings = version == 0x0501 ? 44 : 35;
        const std::vector<TRelayRequest> expected = {
            {1, 0, 5}, {1, 512, 8}, {3, 64, settings}, {30, 256, 30}};
        EXPECT_EQ(Requests(), expected);
        EXPECT_EQ(hooks.Only("decode"),
                  (std::vector<std::string>{"decode 0", "decode 512", "decode 64", "decode 256"}));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
        // The last reply stays for the decoder: 30 registers and the access word.
        ASSERT_EQ(link.RxSize, 67);
        EXPECT_EQ(MakeWordHiLo(link.RxBuffer[3], link.RxBuffer[4]), Pattern(256));
        EXPECT_EQ(MakeWordHiLo(link.RxBuffer[63], link.RxBuffer[64]), relay.AccessWord);
        EXPECT_EQ(std::count(link.RegisterImage.begin(), link.RegisterImage.end(), kSentinel),
                  static_cast<long>(link.RegisterImage.size()));  // the image is the MRZS-05L's
    }
}

TEST_F(RelayLinkTest, Mrzs05MSettingsWriteRunsFromTheStateReadToRegister519) {
    for (uint16_t version : {0x0500, 0x0501}) {
        SCOPED_TRACE(version);
        for (size_t r = 0; r < relay.Registers.size(); ++r) relay.Registers[r] = Pattern(r);
        relay.Registers[4] = version;
        relay.Log.clear();
        messages.Clear();
        StartSettingsWrite05M();
        RunToEnd();
        const bool v51 = version == 0x0501;
        std::vector<TRelayRequest> expected = {{1, 4, 1}, {30, 256, 1}};
        for (int r = 64; r <= (v51 ? 107 : 98); ++r)
            if (!v51 || (r != 73 && r != 74 && r != 80))
                expected.push_back({6, uint16_t(r), Encoded(r)});
        for (int r = 256; r <= 285; ++r) expected.push_back({31, uint16_t(r), Encoded(r)});
        for (int r = 512; r <= 519; ++r) expected.push_back({6, uint16_t(r), Encoded(r)});
        EXPECT_EQ(Requests(), expected);
        EXPECT_EQ(link.DeviceWordValue, relay.AccessWord);  // function 31 was accepted with it
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusWrittenText});
        EXPECT_FALSE(link.BusyCursor());
        for (uint16_t skipped : {73, 74, 80})
            EXPECT_EQ(relay.Registers[skipped] == Pattern(skipped), v51) << skipped;
    }
}

TEST_F(RelayLinkTest, SettingsWriteDuringAnAutomaticTestEndsInTheWrittenHook) {
    relay.Registers[4] = 0x0500;
    runTimer.SetEnabled(true);
    StartSettingsWrite05M();
    RunToEnd();
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(hooks.Only("written"), std::vector<std::string>{"written 1"});
    EXPECT_EQ(relay.Registers[519], Encoded(519));
}

TEST_F(RelayLinkTest, Mrzs05LQueuedWriteTakesTheReplacementRegisterAndSwitchesThePass) {
    link.ModbusRequest.WriteState = 1;
    link.ModbusRequest.WatchedRegister = 2036;
    link.ShowWrittenMessage = true;
    // Pass 1 of the window's encoder: list registers go to the list head.
    link.OnModbusEncode = [this](uint16_t reg) {
        hooks.events.push_back("encode " + std::to_string(reg));
        link.ModbusRequest.Value = Encoded(reg);
        link.ModbusRequest.ReplacementRegister =
            (reg >= 1000 && reg < 1008) ? 1000 : (reg == 2036 ? 2036 : 0);
    };
    StartRead05L();  // fill the image first: the writes must leave it alone
    RunToEnd();
    const auto image = link.RegisterImage;
    relay.Log.clear();
    messages.Clear();
    StartQueuedWrite(1, {301, 560, 1000, 1001, 1007, 1008, 2036, 2037}, 0);
    RunToEnd();
    const std::vector<TRelayRequest> expected = {
        {6, 301, Encoded(301)},   {6, 560, Encoded(560)},   {6, 1000, Encoded(1000)},
        {6, 1000, Encoded(1001)}, {6, 1000, Encoded(1007)}, {6, 1008, Encoded(1008)},
        {6, 2036, Encoded(2036)}, {6, 2037, Encoded(2037)}};
    EXPECT_EQ(Requests(), expected);
    EXPECT_EQ(link.ModbusRequest.WriteState, 2);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusWrittenText});
    EXPECT_EQ(status.texts, std::vector<std::string>{""});
    EXPECT_FALSE(link.BusyCursor());
    EXPECT_TRUE(link.RegisterImage == image);  // write echoes are not register values

    // During an automatic test: the hook gets the write result, no message.
    runTimer.SetEnabled(true);
    messages.Clear();
    StartQueuedWrite(1, {301, 307}, 7);
    RunToEnd();
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(hooks.Only("written"), std::vector<std::string>{"written 7"});
}

TEST_F(RelayLinkTest, Mrzs05MQueuedWriteReadsTheDeviceStateThenWritesWithFunction31) {
    for (bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        runTimer.SetEnabled(automatic);
        relay.Log.clear();
        hooks.events.clear();
        status.texts.clear();
        link.DecodeReplies = true;
        StartQueuedWrite(0, {75, 76, 256, 257}, 3);
        RunToEnd();
        const std::vector<TRelayRequest> expected = {{6, 75, Encoded(75)},
                                                     {6, 76, Encoded(76)},
                                                     {30, 256, 1},
                                                     {31, 256, Encoded(256)},
                                                     {31, 257, Encoded(257)}};
        EXPECT_EQ(Requests(), expected);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(hooks.Only("written"),
                  automatic ? std::vector<std::string>{"written 3"} : std::vector<std::string>{});
        EXPECT_EQ(status.texts,
                  automatic ? std::vector<std::string>{} : std::vector<std::string>{""});
        EXPECT_FALSE(link.BusyCursor());  // the write is over in both cases
        EXPECT_EQ(BusyCursor::Depth(), 0);
        EXPECT_EQ(hooks.events.back(), automatic ? "written 3" : "busy 0");
    }
}

TEST_F(RelayLinkTest, OneSpoiltReplyIsRepeatedAndTheSequenceCompletes) {
    // A spoilt answer answers its try: the repeat's answer is taken. After a try that got
    // nothing, the answer that comes may be that try's (late, with an older value): a read goes
    // once more after a quiet line and takes its answer when it agrees; a write's echo proves the
    // write whichever try it answers.
    struct Row {
        const char* name;
        TRelayFaults fault;
        int readTries, writeTries;
    };
    const std::vector<Row> faults = {
        {"wrong CRC", {.WrongCrc = true}, 2, 2},
        {"wrong byte count, right CRC", {.WrongCount = true}, 2, 2},
        {"foreign address", {.ForeignAddress = true}, 2, 2},
        {"silence", {.Silent = true}, 3, 2},
        {"late reply", {.LateMs = 50 * 55 + 500}, 3, 2},  // after its repeat was answered
    };
    for (const auto& [name, fault, readTries, writeTries] : faults) {
        SCOPED_TRACE(name);
        // The read: the third block spoilt once.
        TRelayFaults f = fault;
        f.AtRequest = 3;
        link.RegisterImage.fill(kSentinel);
        relay.Log.clear();
        messages.Clear();
        relay.Arm(f);
        StartRead05L();
        RunToEnd();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
        ASSERT_EQ(Requests().size(), kBlocks05L.size() + readTries - 1);
        for (int k = 1; k < readTries; ++k) EXPECT_EQ(Requests()[2 + k], Requests()[2]);
        for (const Block& b : kBlocks05L) EXPECT_TRUE(ImageHolds(b.start, b.count, true));

        // The settings write: the write of register 66 spoilt once.
        relay.Registers[4] = 0x0500;
        relay.Log.clear();
        messages.Clear();
        f.AtRequest = 5;
        if (f.LateMs) f.LateMs = 100 * 55 + 500;  // the writes wait 100 ticks
        relay.Arm(f);
        StartSettingsWrite05M();
        RunToEnd();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusWrittenText});
        EXPECT_EQ(Requests()[4], (TRelayRequest{6, 66, Encoded(66)}));
        for (int k = 1; k < writeTries; ++k) EXPECT_EQ(Requests()[4 + k], Requests()[4]);
        EXPECT_EQ(Requests()[4 + writeTries], (TRelayRequest{6, 67, Encoded(67)}));
        EXPECT_EQ(relay.Registers[519], Encoded(519));
        for (size_t r = 0; r < relay.Registers.size(); ++r) relay.Registers[r] = Pattern(r);
        EXPECT_EQ(link.ModbusRetries, 0);
        loop.Advance(TModbusAnswerOrder::kOwedMs);  // nothing owed any more
    }
}

TEST_F(RelayLinkTest, ALateReplyIsNeverTakenForTheNextRequest) {
    // Every reply comes after the 50 ticks of a request: each request goes out twice, and
    // the reply of its second attempt comes while the next request would wait. Blocks 1480
    // and 1600 ask for the same count, so that reply would pass for the next one's.
    relay.Arm({.LateMs = 50 * 55 + 50});
    StartRead05L();
    RunToEnd();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    EXPECT_EQ(Requests().size(), 2 * kBlocks05L.size() - 1);  // the first one waits 100 ticks
    for (const Block& b : kBlocks05L) EXPECT_TRUE(ImageHolds(b.start, b.count, true)) << b.start;
}

TEST_F(RelayLinkTest, AnswersThatNeverAgreeEndTheReadWithOneBoxAndTheCommandRepeatedReadsIt) {
    // A relay that answers in 700 ms and counts the requests it takes in a register of the
    // third block; the block's first try gets no answer. The repeat's answer may be the first
    // try's, late: the checks that follow a quiet line never agree with it or with each other.
    relay.AnswerMs = 700;
    relay.CountingRegister = 430;
    relay.Arm({.Silent = true, .AtRequest = 3});
    StartRead05L();
    int64_t went[7] = {};
    const auto tried = [&](size_t n) {
        EXPECT_TRUE(loop.Run([&] { return Requests().size() >= n; }, 20000));
        went[n] = loop.NowMs();
    };
    for (const size_t n : {3, 4, 5, 6}) tried(n);
    EXPECT_GE(went[4] - went[3], 50 * 55 - 50);  // the time-out (seen within a step of 50 ms)
    // The check goes once the line has been quiet for longer than the answers take now (700
    // ms) after the repeat's answer.
    EXPECT_GE(went[5] - went[4], 700 + 700);
    EXPECT_LT(went[5] - went[4], 700 + 700 + 200);
    RunToEnd();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Ответы устройства на повторы запроса различаются (чтение регистров 428–499): "
                  "значения в устройстве менялись во время обмена, или линия задерживает ответы. "
                  "Повторите команду: ответ, пришедший без сбоя, принимается сразу, каким бы ни "
                  "было значение. Если сообщение появляется снова, проверьте линию связи с "
                  "устройством."});
    EXPECT_EQ(Requests().size(), 2u + 4u);  // the block's try, its repeat and two checks
    EXPECT_TRUE(ImageHolds(428, 72, false));
    EXPECT_FALSE(link.BusyCursor());
    EXPECT_EQ(status.texts, std::vector<std::string>{""});

    // Doing what the box says helps: the read again, with its answers in time, takes the value
    // the relay gave. An answer of the block's tries may still come: the block goes in two
    // pieces whose answers cannot be those, the first of them with register 430.
    relay.Arm({});
    relay.Log.clear();
    messages.Clear();
    StartRead05L();
    RunToEnd();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    EXPECT_EQ(Requests().size(), kBlocks05L.size() + 1);
    EXPECT_EQ(Requests()[2], (TRelayRequest{3, 428, 71}));
    EXPECT_EQ(link.RegisterImage[430], relay.Registers[430] - (Requests().size() - 3));
}

TEST_F(RelayLinkTest, AValueThatChangesOnEveryRequestIsReadWhereverAnAnswerWasLost) {
    // The relay counts the requests it takes in register 1650, of block 1600: no two answers of
    // that block agree. Read with nothing lost, after block 1480 (of the same look) lost an
    // answer, and after a read stopped while block 1600's answer was lost.
    constexpr uint16_t kCounter = 1650;
    relay.CountingRegister = kCounter;
    // Within a minute of the loss both blocks of the look go in two pieces each (their answers
    // may be the held one's otherwise); then as on a clean line.
    struct Row {
        const char* name;
        TRelayFaults faults;
        bool stopped;       // a read stopped at the faulty request first, the read after it counted
        size_t extra;       // requests beyond a clean read's
        size_t extraAfter;  // in the read right after it
    };
    const Row rows[] = {
        {"nothing lost", {}, false, 0, 0},
        // The repeat and one check of block 1480, then block 1600 in two pieces.
        {"block 1480's answer lost", {.Silent = true, .AtRequest = 8}, false, 3, 2},
        {"a read stopped while block 1600's answer was lost",
         {.Silent = true, .AtRequest = 9},
         true,
         2,
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        messages.Clear();
        relay.Arm(row.faults);
        if (row.stopped) {
            StartRead05L();
            ASSERT_TRUE(loop.Run([&] { return Requests().size() >= 9; }, 20000));
            link.StopSequence();
            link.SetBusyCursor(false);
            relay.Arm({});
        }
        relay.Log.clear();
        const uint16_t before = relay.Registers[kCounter];
        StartRead05L();
        RunToEnd();
        relay.Arm({});
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
        EXPECT_EQ(Requests().size(), kBlocks05L.size() + row.extra);
        // A value the relay gave during the read.
        EXPECT_GT(link.RegisterImage[kCounter], before);
        EXPECT_LT(link.RegisterImage[kCounter], relay.Registers[kCounter]);
        for (const size_t extra : {row.extraAfter, size_t{0}}) {
            relay.Log.clear();
            messages.Clear();
            StartRead05L();
            RunToEnd();
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
            EXPECT_EQ(Requests().size(), kBlocks05L.size() + extra);
            loop.Advance(TModbusAnswerOrder::kOwedMs);
        }
    }
}

TEST_F(RelayLinkTest, AfterASlowSpellTheQuietWaitFollowsTheFastAnswers) {
    // A relay that answered in 2.5 s, then in 20 ms: a lost answer after five fast ones costs its
    // time-out and the quiet lines of fast answers, not of the slow ones.
    int64_t ended = 0;
    link.OnModbusSequenceEnd = [&](bool) { ended = loop.NowMs(); };
    const auto read = [&](TRelayFaults faults) {
        relay.Arm(faults);
        messages.Clear();
        const int64_t began = loop.NowMs();
        StartRead05L();
        RunToEnd();
        relay.Arm({});
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
        return ended - began;
    };
    relay.AnswerMs = 20;
    const int64_t clean = read({});
    relay.AnswerMs = 2500;
    read({});
    relay.AnswerMs = 20;
    const int64_t lossy = read({.Silent = true, .AtRequest = 6});
    EXPECT_GE(lossy - clean, 50 * 55);
    // The repeat's and the check's answers, a quiet line of fast answers before the check.
    EXPECT_LE(lossy - clean, 50 * 55 + 3 * (20 + 50)) << lossy << " " << clean;
}

TEST_F(RelayLinkTest, AFaultOnEveryAttemptEndsTheReadLeavesTheImageAndTheNextReadWorks) {
    struct Row {
        const char* name;
        TRelayFaults faults;
    };
    auto at3 = [](TRelayFaults f) {
        f.AtRequest = 3;
        f.Repeat = ModbusAttempts;
        return f;
    };
    const std::vector<Row> rows = {
        {"wrong CRC", at3({.WrongCrc = true})},
        {"silence", at3({.Silent = true})},
        {"late reply", at3({.LateMs = 3 * 50 * 55 + 500})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        link.RegisterImage.fill(kSentinel);
        relay.Log.clear();
        messages.Clear();
        hooks.events.clear();
        status.texts.clear();
        relay.Arm(row.faults);
        StartRead05L();
        RunToEnd();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusFailedText});
        EXPECT_EQ(Requests().size(), 2u + ModbusAttempts);  // the chain ended at the spoilt reply
        EXPECT_TRUE(ImageHolds(0, 11, true));
        EXPECT_TRUE(ImageHolds(300, 93, true));
        EXPECT_TRUE(ImageHolds(428, 72, false));  // the spoilt block left as it was
        EXPECT_FALSE(link.BusyCursor());
        EXPECT_EQ(status.texts, std::vector<std::string>{""});
        EXPECT_TRUE(hooks.Only("failed").empty());  // no automatic test running

        relay.Arm({});
        messages.Clear();
        StartRead05L();
        RunToEnd();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
        EXPECT_TRUE(ImageHolds(428, 72, true));
        EXPECT_TRUE(ImageHolds(2000, 68, true));
    }
}

TEST_F(RelayLinkTest, FaultInTheSettingsWriteEndsItAndTheNextWriteWorks) {
    relay.Registers[4] = 0x0500;
    runTimer.SetEnabled(true);
    TRelayFaults f;
    f.WrongCount = true;  // the echo names another register
    f.AtRequest = 5;      // the write of register 66, each time
    f.Repeat = ModbusAttempts;
    relay.Arm(f);
    StartSettingsWrite05M();
    RunToEnd();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusFailedText});
    EXPECT_EQ(hooks.Only("failed"), std::vector<std::string>{"failed 0"});
    EXPECT_EQ(Requests().back(), (TRelayRequest{6, 66, Encoded(66)}));
    EXPECT_EQ(relay.Registers[67], Pattern(67));  // nothing written after the failure

    relay.Arm({});
    messages.Clear();
    hooks.events.clear();
    StartSettingsWrite05M();
    RunToEnd();
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(hooks.Only("written"), std::vector<std::string>{"written 1"});
    EXPECT_EQ(relay.Registers[519], Encoded(519));
}

TEST_F(RelayLinkTest, ARetryLimitOfOneSendsEachRequestOnce) {
    link.ModbusRetryLimit = 1;
    relay.Arm({.Silent = true, .AtRequest = 2});
    StartRead05L();
    RunToEnd();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusFailedText});
    EXPECT_EQ(Requests().size(), 2u);
    EXPECT_EQ(link.ModbusRetries, 0);
}

TEST_F(RelayLinkTest, ReplyBeyondTheRegisterImageIsRefusedWithoutStoring) {
    link.ModbusRequest.Variant = 1;
    Start(3, 2990, 20, ModbusReadPacketSize(20),
          50);  // registers 2990..3009; the image ends at 3000
    RunToEnd();
    EXPECT_EQ(Requests().size(), size_t{ModbusAttempts});  // a read may be repeated
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusFailedText});
    EXPECT_TRUE(ImageHolds(2990, 11, false));
}

TEST(RelayEmulatorProgram, AnswersTheMrzs05MReadOverItsPty) {
    ChildProgram emulator;
    const std::string path = emulator.Start(RELAY_EMULATOR_PATH, {"--fill", "--address", "7"});
    ASSERT_FALSE(path.empty());
    PollEventLoop loop;
    ScopedAppLoop app(loop);
    {
        ScriptedMessages messages;
        SerialPort port(&loop);
        TModbusLink link(&loop);
        ASSERT_TRUE(link.OpenRelayPort(port, path, RelayPortDefaultBaud));
        link.ModbusRequest = {.Address = 7, .Function = 1, .Start = 0, .Count = 5};
        link.DecodeReplies = true;
        link.waitData.PacketSize = 15;
        link.waitData.TimeOut = 100;
        link.waitData.SetEnabled(true);
        link.SendModbusRequest(link.ModbusRequest);
        EXPECT_TRUE(RunRealTime(
            loop, [&] { return messages.Count() > 0; }, 10000));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
        EXPECT_EQ(link.ModbusRequest.Start, 256);  // the last request of the chain
        EXPECT_EQ(MakeWordHiLo(link.RxBuffer[3], link.RxBuffer[4]), 256);
    }
}

TEST(RelayPort, OpensWithTheRelayLineAndCarriesAnExchangeOrMarksTheLinkFailed) {
    SettlingLoop loop;
    ScriptedMessages messages;
    TRelayEmulator relay(1);
    relay.Registers[10] = 0x1234;
    TRelayEmulatorPty line(relay, &loop);
    ASSERT_TRUE(line.Open()) << line.Error();
    SerialPort port(&loop);
    TModbusLink link(&loop);
    std::vector<uint16_t> decoded;
    link.DecodeReplies = true;
    link.OnModbusDecode = [&](uint16_t) {
        decoded.push_back(MakeWordHiLo(link.RxBuffer[3], link.RxBuffer[4]));
    };

    link.RelayPortFailed = true;
    ASSERT_TRUE(link.OpenRelayPort(port, line.SlavePath(), RelayPortDefaultBaud));
    EXPECT_FALSE(link.RelayPortFailed);
    EXPECT_EQ(port.Settings().Baud, 115200);
    EXPECT_EQ(port.Settings().Parity, SerialParity::None);
    EXPECT_EQ(port.Settings().StopBits, 1);
    EXPECT_FALSE(port.Settings().Dtr);
    EXPECT_FALSE(port.Settings().Rts);
    link.ModbusRequest = {.Address = 1, .Function = 3, .Start = 10, .Count = 1};
    link.waitData.PacketSize = ModbusReadPacketSize(1);
    link.waitData.SetEnabled(true);
    link.SendModbusRequest(link.ModbusRequest);
    ASSERT_TRUE(loop.Run([&] { return !link.Waiting(); }, 10000));
    EXPECT_EQ(decoded, std::vector<uint16_t>{0x1234});
    EXPECT_TRUE(messages.Texts().empty());

    EXPECT_FALSE(link.OpenRelayPort(port, "/dev/no-such-relay-port", 9600));
    EXPECT_TRUE(link.RelayPortFailed);
    EXPECT_FALSE(port.IsOpen());
    link.waitData.SetEnabled(true);
    link.SendModbusRequest(link.ModbusRequest);
    ASSERT_TRUE(loop.Run([&] { return messages.Count() > 0; }, 100));  // at once
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{ModbusPortLostText("/dev/no-such-relay-port")});
    EXPECT_EQ(relay.Log.size(), 1u);
}
