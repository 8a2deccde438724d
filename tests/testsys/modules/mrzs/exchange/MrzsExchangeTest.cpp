// The MRZS window's exchange with the relay emulator over a pseudo-terminal, on virtual time:
// full reads of both variants and both MRZS-05M firmwares into the object, full writes that
// leave the relay's registers as they were read and read back to the same object, the two
// passes of the MRZS-05L lists, the queued writes of the automatic test, every injected fault
// ending with its message, the refusals before anything is sent, and the relay port's choice.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "ModbusTestSupport.h"
#include "RelayEmulator.h"
#include "RelayEmulatorPty.h"
#include "RelaySettings.h"
#include "platform/MessageService.h"
#include "platform/SerialPort.h"
#include "tests/support/AwaitEvent.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/MrzsRegisters.h"

namespace {

/// The blocks of an MRZS-05L read: first register, registers.
constexpr std::pair<uint16_t, uint16_t> kBlocks05L[] = {
    {0, 11},    {300, 93},   {428, 72},   {550, 11},  {1000, 40}, {1128, 96},
    {1352, 48}, {1480, 120}, {1600, 120}, {1864, 24}, {2000, 68}};

class MrzsExchangeTest : public ::testing::Test {
protected:
    SettlingLoop loop;
    ScriptedMessages messages;
    TRelayEmulator relay{1};
    TRelayEmulatorPty line{relay, &loop};
    SerialPort port{&loop};
    TModbusLink link{&loop};
    std::unique_ptr<TObjMRZC> object;
    std::unique_ptr<TMrzsExchange> exchange;
    std::vector<std::string> events;

    void SetUp() override { ASSERT_TRUE(line.Open()) << line.Error(); }

    void Open(int variant) {
        exchange.reset();
        object = std::make_unique<TObjMRZC>(variant);
        exchange = std::make_unique<TMrzsExchange>(link, *object, &loop);
        exchange->PortDevice = [this](int) { return line.SlavePath(); };
        exchange->OnBusy = [this](bool busy) { events.push_back(busy ? "busy" : "idle"); };
        exchange->OnSettingsChanged = [this] { events.push_back("settings"); };
        ASSERT_TRUE(exchange->OpenRelayPort(port));
    }

    bool Idle() const { return !exchange->Busy() && !link.Waiting() && line.PendingReplies() == 0; }
    void RunToEnd() {
        ASSERT_TRUE(loop.Run([this] { return Idle(); }, 2000000));
    }

    void Read() {
        ASSERT_TRUE(exchange->ReadFromDevice());
        RunToEnd();
    }
    void Write() {
        messages.Answer(mrYes);
        ASSERT_TRUE(exchange->WriteToDevice());
        RunToEnd();
    }
    /// An empty relay but for its name and version, which no write touches.
    void WipeRelay(bool variant05L) {
        TRelayEmulator blank;
        CopyMrzsIdentity(relay, blank, variant05L);
        relay.Registers = blank.Registers;
        relay.Log.clear();
    }
    /// Starts `start`; the relay answers its `n`-th request (from now) `lateMs` late, and once
    /// it took that request, `between` changes its registers: the request's next try is
    /// answered `repeatMs` late, the requests after that `laterMs` late. Runs to the end.
    void LateFirstTry(const std::function<bool()>& start, int n, int lateMs,
                      const std::function<void()>& between, int repeatMs, int laterMs) {
        const size_t before = relay.Log.size();
        relay.Arm({.LateMs = lateMs, .AtRequest = n});
        ASSERT_TRUE(start());
        ASSERT_TRUE(loop.Run([&] { return relay.Log.size() >= before + size_t(n); }, 600000));
        between();
        relay.Arm({.LateMs = repeatMs, .AtRequest = 1});
        ASSERT_TRUE(loop.Run([&] { return relay.Log.size() >= before + size_t(n) + 1; }, 600000));
        relay.Arm({.LateMs = laterMs});
        RunToEnd();
        relay.Arm({});
    }
    /// Requests of the function to the register the relay took.
    int Requests(uint8_t function, uint16_t start) const {
        return static_cast<int>(std::count_if(
            relay.Log.begin(), relay.Log.end(),
            [&](const TRelayRequest& r) { return r.Function == function && r.Start == start; }));
    }
};

}  // namespace

TEST_F(MrzsExchangeTest, Mrzs05MReadsBothFirmwaresAndWritesTheRelayBackUnchanged) {
    for (bool firmware51 : {false, true}) {
        SCOPED_TRACE(firmware51);
        Open(kMrzsVariant05M);
        relay.Registers.assign(relay.Registers.size(), 0);
        SeedMrzs05M(relay, firmware51);
        relay.Log.clear();
        messages.Clear();
        events.clear();
        Read();
        const uint16_t settings = firmware51 ? 44 : 35;
        EXPECT_EQ(relay.Log, (std::vector<TRelayRequest>{
                                 {1, 0, 5}, {1, 512, 8}, {3, 64, settings}, {30, 256, 30}}));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
        EXPECT_EQ(events, (std::vector<std::string>{"busy", "settings", "idle"}));
        const TObjMRZC& o = *object;
        EXPECT_EQ(o.NameDeviceText(), "МРЗС-05М");
        EXPECT_EQ(o.FirmwareText(), firmware51 ? "5.1" : "5.0");
        EXPECT_EQ(o.NameFiderText(), "Фидер 12");
        EXPECT_EQ(o.Iust1, 5.0);
        EXPECT_EQ(o.Iust2, 2.5);
        EXPECT_EQ(o.TUst2, 1.2);
        EXPECT_EQ(o.TypH2, 1);
        EXPECT_TRUE(o.PryscorenaMSZ2 && !o.PryscorenaMSZ2_KZ);
        EXPECT_EQ(o.TBlockAPV2, 10);
        EXPECT_EQ(o.TA, 600);
        EXPECT_EQ(o.TV, 100);
        EXPECT_EQ((std::vector<double>{o.ReleIn[0].PauseTime, o.ReleIn[1].PauseTime,
                                       o.ReleIn[2].PauseTime, o.ReleIn[3].PauseTime}),
                  (std::vector<double>{0.02, 0.01, 0.04, 0.05}));
        EXPECT_EQ(o.ReleIn[0].Character, 1);
        EXPECT_EQ(o.ReleIn[1].State, 0);
        EXPECT_EQ(o.OFunc[0].Type, 1);
        EXPECT_TRUE(o.EnabledMSZ && o.APV && o.NZZ);
        EXPECT_EQ(o.Iust3I0, firmware51 ? 0.025 : 0.02);
        EXPECT_EQ(o.Ust3U0, firmware51 ? 15 : 0);
        EXPECT_EQ(o.DirectNZZ, firmware51 ? 1 : 0);
        EXPECT_EQ(o.NZ, firmware51);
        // The function masks: input 1 "Блок. МТЗ 1" and "Сброс индикации", output 1 the two
        // stages, output 2 "Аварийное откл.", LED 2 "Сраб. АПВ", the defined function.
        TOpenArrayInt list;
        o.ListInputsWithFunction(5, list);
        EXPECT_EQ(list, (TOpenArrayInt{0}));
        o.ListInputsWithFunction(22, list);
        EXPECT_EQ(list, (TOpenArrayInt{0}));
        o.ListOutputsWithFunction(3, list);
        EXPECT_EQ(list, (TOpenArrayInt{0}));
        o.ListOutputsWithFunction(7, list);
        EXPECT_EQ(list, (TOpenArrayInt{1}));
        EXPECT_EQ(o.CountLampFunctions(1), 1);
        EXPECT_TRUE(o.LampIndicate[1].Functions[8]);
        EXPECT_EQ(o.CountOFuncSources(0), 1);
        EXPECT_TRUE(o.OFunc[0].Sources[0][2]);
        EXPECT_FALSE(o.MTZCharacteristic.Stages.empty());

        // Written into an empty relay, the settings land where they were read from.
        const TRelayEmulator seeded = relay;
        const TMrzsDeviceSettings read = o.Device();
        WipeRelay(false);
        messages.Clear();
        Write();
        EXPECT_EQ(messages.Texts(),
                  (std::vector<std::string>{kMrzsConfirmWriteText, ModbusWrittenText}));
        const std::vector<uint16_t> written = Mrzs05MWrittenRegisters(firmware51);
        ASSERT_EQ(relay.Log.size(), 2 + written.size());
        EXPECT_EQ(relay.Log[0], (TRelayRequest{1, 4, 1}));
        EXPECT_EQ(relay.Log[1], (TRelayRequest{30, 256, 1}));
        for (uint16_t r : written) EXPECT_EQ(relay.Registers[r], seeded.Registers[r]) << r;
        EXPECT_EQ(Requests(31, 256), 1);
        EXPECT_EQ(Requests(6, 80), firmware51 ? 0 : 1);

        // And read again, they give the object back.
        Read();
        EXPECT_TRUE(object->Device() == read);
    }
}

TEST_F(MrzsExchangeTest, Mrzs05LReadsTheImageAndWritesItsListsInTwoPasses) {
    Open(kMrzsVariant05L);
    SeedMrzs05L(relay);
    Read();
    EXPECT_EQ(relay.Log.size(), 11u);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    const TObjMRZC& o = *object;
    EXPECT_EQ(o.NameDeviceText(), "МРЗС-05Л");
    EXPECT_EQ(o.FirmwareText(), "2.3");
    EXPECT_EQ(link.RelayVersion, "2.3");
    EXPECT_EQ(o.Iust1, 6.5);
    EXPECT_EQ(o.Iust3, 1.75);
    EXPECT_EQ(o.TypH2, 1);
    EXPECT_EQ(o.KustZOP, 0.3);
    EXPECT_EQ(o.Iust3I0, 0.04);
    EXPECT_EQ(o.TA, 400);
    EXPECT_EQ(o.TypRele3I0, 1);
    EXPECT_TRUE(o.PuskPRVV1 && !o.PuskPRVV2 && o.PuskPRVV3);
    EXPECT_EQ(o.ReleIn[3].PauseTime, 0.05);
    EXPECT_EQ(o.OFunc[2].OperateTime, 0.3);
    EXPECT_EQ(o.ReleOut[1].Type, 1);
    EXPECT_EQ(o.LampIndicate[5].Type, 1);
    EXPECT_EQ(o.AnalogRegistrator.TAvar, 1.5);
    EXPECT_TRUE(o.ACHR_CHAPV && o.ACHR_CHAPVOn);
    TOpenArrayInt list;
    o.ListOutputsWithFunction(37, list);  // "Сраб. МТЗ 3"
    EXPECT_EQ(list, (TOpenArrayInt{0}));
    o.ListOutputsWithFunction(45, list);  // "Сраб. ЗОП"
    EXPECT_EQ(list, (TOpenArrayInt{1}));
    o.ListInputsWithFunction(30, list);  // "Сброс реле"
    EXPECT_EQ(list, (TOpenArrayInt{0}));
    EXPECT_EQ(o.CountLampFunctions(5), 2);
    EXPECT_EQ(o.CountOFuncSources2(0), 1);
    EXPECT_EQ(o.CountOFuncSources(2), 1);
    EXPECT_EQ(o.CountButtonFunctions(2), 2);
    EXPECT_EQ(o.CountAnalogRegSources(), 4);
    EXPECT_EQ(o.CountDiscretRegSources(), 2);

    const TRelayEmulator seeded = relay;
    const TMrzsDeviceSettings read = o.Device();
    WipeRelay(true);
    messages.Clear();
    Write();
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{kMrzsConfirmWriteText, ModbusWrittenText}));
    for (uint16_t r : Mrzs05LWrittenRegisters())
        EXPECT_EQ(relay.Registers[r], seeded.Registers[r]) << r;
    EXPECT_EQ(relay.Log.size(), WriteQueue05L(read).size());
    // Pass 1 clears each list through its first register; the rest of the list is addressed
    // only by pass 2.
    EXPECT_EQ(Requests(6, 1000), 8 + 1);
    EXPECT_EQ(Requests(6, 1001), 1);
    EXPECT_EQ(Requests(6, 1128), 16 + 1);
    EXPECT_EQ(Requests(6, 2036), 2);  // cleared once (it switches to pass 2), then its code
    EXPECT_EQ(Requests(6, 2037), 2);

    Read();
    EXPECT_TRUE(object->Device() == read);
}

TEST_F(MrzsExchangeTest, FaultsOnEveryAttemptEndAReadWithTheMessageAndTheObjectAsItWas) {
    struct Fault {
        const char* name;
        TRelayFaults faults;
    };
    const std::vector<Fault> faults = {
        {"wrong CRC", {.WrongCrc = true, .AtRequest = 2, .Repeat = ModbusAttempts}},
        {"silence", {.Silent = true, .AtRequest = 2, .Repeat = ModbusAttempts}},
        {"foreign address", {.ForeignAddress = true, .AtRequest = 2, .Repeat = ModbusAttempts}},
        {"wrong byte count", {.WrongCount = true, .AtRequest = 2, .Repeat = ModbusAttempts}},
        // Later than every attempt's time-out (the longest is 500 ticks).
        {"late reply", {.LateMs = 90000, .AtRequest = 2, .Repeat = ModbusAttempts}},
        {"late last reply", {.LateMs = 90000, .AtRequest = 4, .Repeat = ModbusAttempts}},
    };
    for (int variant : {kMrzsVariant05M, kMrzsVariant05L}) {
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(variant));
            Open(variant);
            variant == kMrzsVariant05L ? SeedMrzs05L(relay) : SeedMrzs05M(relay, true);
            object->ITrip1 = 3;
            const TMrzsDeviceSettings before = object->Device();
            messages.Clear();
            relay.Arm(f.faults);
            Read();
            relay.Arm({});
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusFailedText});
            EXPECT_TRUE(object->Device() == before);  // nothing of a broken read
            EXPECT_EQ(object->ITrip1, 0);             // the read cleared the results first
            EXPECT_FALSE(link.BusyCursor());
            EXPECT_FALSE(exchange->Busy());
            // The next read goes through.
            messages.Clear();
            Read();
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
            EXPECT_FALSE(object->Device() == before);
        }
    }
}

TEST_F(MrzsExchangeTest, ALostAnswerCostsItsTimeOutOnceWhatItsDoubtNeedsForAMinuteThenNothing) {
    // A sequence in which answers are lost, then the same sequence on a good line right after,
    // and a minute later: on the relay's own clock (its answers come from its timers, so that the
    // times are the relay's, not the machine's). In the faulty one each lost answer costs its
    // time-out; a read's repeat then goes once more after a quiet line (its first try's answer
    // may come late, with an older value), a write's echo is taken as it comes. A try whose
    // answer never came is owed one for a minute: within it a read of that look goes in two
    // pieces, and a write of that register and value once more after a quiet line.
    struct Case {
        const char* name;
        int variant;
        bool write;
        int answerMs;         // the relay's answer time
        int timeOutMs;        // of a request whose answer is lost
        bool fails;           // the faulty sequence ends with the failure box
        TRelayFaults faults;  // in the faulty sequence (AtRequest 0: see below)
        size_t extra;         // requests beyond the clean sequence's, in the faulty one
        size_t extraAfter;    // and in the one right after it
    };
    // The n-th request's answer lost (every `every` requests from it on); the relay off from
    // the n-th request on (every attempt of it unanswered; 0: from the first).
    const auto lost = [](int n, int every = 0) {
        return TRelayFaults{.Silent = true, .AtRequest = n, .Every = every};
    };
    const auto off = [](int n) {
        return TRelayFaults{.Silent = true, .AtRequest = n, .Repeat = n ? ModbusAttempts : 1};
    };
    const Case cases[] = {
        // Its repeat and a check; blocks 0 and 550 in two pieces each after it.
        {"05L read, the fourth block (the first block's look)", kMrzsVariant05L, false, 10, 50 * 55,
         false, lost(4), 2, 2},
        // Block 1600 in two pieces in the faulty read too.
        {"05L read, 700 ms relay, block 1480 (the next of its look)", kMrzsVariant05L, false, 700,
         50 * 55, false, lost(8), 3, 2},
        {"05L read, 20 ms relay, every third answer lost", kMrzsVariant05L, false, 20, 50 * 55,
         false, lost(3, 3), 21, 10},
        {"05L read, the relay off from the fifth block", kMrzsVariant05L, false, 10, 50 * 55, true,
         off(5), 0, 1},
        {"05L read, the relay off from the first block", kMrzsVariant05L, false, 700, 100 * 55,
         true, off(0), 0, 2},
        {"05M read, 700 ms relay, the settings block", kMrzsVariant05M, false, 700, 500 * 55, false,
         lost(3), 2, 1},
        // The repeat's echo taken; the write after it checks register 66's once.
        {"05M write of register 66", kMrzsVariant05M, true, 10, 100 * 55, false, lost(5), 1, 1},
        // The first pass clears input 1's list through register 1000, once per register: each
        // clearing write after the lost echo, and each in the write after, goes twice.
        {"05L write, clearing a list", kMrzsVariant05L, true, 10, 50 * 55, false, lost(0), 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loop.Advance(TModbusAnswerOrder::kOwedMs);  // nothing owed from the case before
        Open(c.variant);
        int64_t began = 0, ended = 0;
        exchange->OnBusy = [&](bool busy) { (busy ? began : ended) = loop.NowMs(); };
        relay.Registers.assign(relay.Registers.size(), 0);
        c.variant == kMrzsVariant05L ? SeedMrzs05L(relay) : SeedMrzs05M(relay, false);
        if (c.write) Read();
        relay.AnswerMs = c.answerMs;
        TRelayFaults faults = c.faults;
        if (faults.AtRequest == 0 && !c.fails) {  // the clearing write of register 1001
            const auto queue = WriteQueue05L(object->Device());
            faults.AtRequest = int(std::find(queue.begin(), queue.end(), 1001) - queue.begin()) + 1;
        }
        struct Run {
            int64_t ms;
            size_t requests;
            std::vector<std::string> texts;
        };
        const auto run = [&] {
            messages.Clear();
            relay.Log.clear();
            c.write ? Write() : Read();
            return Run{ended - began, relay.Log.size(), messages.Texts()};
        };
        loop.Advance(TModbusAnswerOrder::kOwedMs);
        const Run clean = run();
        const std::string done = c.write ? ModbusWrittenText : ModbusReadDoneText;
        ASSERT_EQ(clean.texts.back(), done);
        relay.Arm(faults);
        const Run faulty = run();
        relay.Arm({});
        // An extra request costs at most a quiet line and an answer.
        const auto bound = [&](size_t extra) { return int64_t(extra) * 2 * (c.answerMs + 50); };
        if (c.fails) {
            EXPECT_EQ(faulty.texts.back(), ModbusFailedText);
        } else {
            EXPECT_EQ(faulty.texts.back(), done);
            size_t lost = 0;
            for (size_t k = 1; k <= faulty.requests; ++k)
                if (k == size_t(faults.AtRequest) ||
                    (faults.Every && k > size_t(faults.AtRequest) &&
                     (k - faults.AtRequest) % faults.Every == 0))
                    ++lost;
            EXPECT_EQ(faulty.requests, clean.requests + c.extra);
            EXPECT_GE(faulty.ms - clean.ms, int64_t(lost) * c.timeOutMs);
            EXPECT_LE(faulty.ms - clean.ms, int64_t(lost) * c.timeOutMs + bound(c.extra))
                << faulty.ms << " " << clean.ms;
        }
        const Run after = run();
        EXPECT_EQ(after.texts.back(), done);
        EXPECT_EQ(after.requests, clean.requests + c.extraAfter);
        EXPECT_LE(after.ms - clean.ms, bound(c.extraAfter)) << after.ms << " " << clean.ms;
        // A minute after the fault nothing is owed: the sequence costs what a clean one costs.
        loop.Advance(TModbusAnswerOrder::kOwedMs);
        const Run later = run();
        EXPECT_EQ(later.texts.back(), done);
        EXPECT_EQ(later.requests, clean.requests);
        EXPECT_EQ(later.ms, clean.ms);
        relay.AnswerMs = 0;
    }
}

TEST_F(MrzsExchangeTest, TheWaitsOfALostAnswerAreShownWhileTheyRun) {
    // What the current action shows while a lost answer is made up for: the first attempt's
    // long wait, the repeat, the quiet line before the check and the check, then nothing. A
    // write whose echo is owed to the write before shows the quiet line after the echo, and the
    // check.
    Open(kMrzsVariant05L);
    SeedMrzs05L(relay);
    relay.AnswerMs = 700;
    std::vector<std::string> shown;
    exchange->OnStatusText = [&](const std::string& text) { shown.push_back(text); };
    relay.Arm({.Silent = true, .AtRequest = 8});
    Read();
    relay.Arm({});
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    const std::string block = "чтение регистров 1480–1599";
    EXPECT_EQ(
        shown,
        (std::vector<std::string>{
            "Ожидание ответа: " + block + ", попытка 1 из 3, до 2.75 с",
            "Повтор запроса (нет ответа): " + block + ", попытка 2 из 3, до 2.75 с",
            "Ожидание тишины на линии 0.72 с (ответ мог быть на прежнюю попытку): " + block,
            "Повтор запроса (ответ мог быть на прежнюю попытку): " + block + ", до 2.75 с", ""}));
    EXPECT_EQ(exchange->ShownStatus(), "");

    Open(kMrzsVariant05M);
    SeedMrzs05M(relay, false);
    exchange->OnStatusText = [&](const std::string& text) { shown.push_back(text); };
    relay.AnswerMs = 0;
    Read();
    relay.AnswerMs = 700;
    relay.Arm({.Silent = true, .AtRequest = 5});
    Write();
    relay.Arm({});
    shown.clear();
    Write();
    const std::string write = "запись регистра 66 = " + std::to_string(relay.Registers[66]);
    const std::string held = "ответ мог быть задержанным ответом на прежний запрос";
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Ожидание тишины на линии 0.72 с (" + held + "): " + write,
                         "Повтор запроса (" + held + "): " + write + ", до 5.5 с", ""}));
}

TEST_F(MrzsExchangeTest, AnAnswerLateForItsFirstTryIsNeverTakenForAnotherRequest) {
    // The first try of a request is answered after its time-out, and the relay's registers
    // changed between that try and the repeat: the read shows what the relay holds (the value
    // at the last try), every block its own registers, and a write right after it puts back
    // only what the relay held.
    struct Order {
        const char* name;
        int lateMs;    // past the request's time-out
        int repeatMs;  // the repeat's answer
        int laterMs;   // the answers after it
    };
    const Order orders[] = {
        // The line held the first answer: it comes after the repeat's, while the next request
        // (of the MRZS-05L, a block of the same size) waits for its own.
        {"first answer after the repeat's", 300, 0, 1000},
        // The relay answered late, then the repeat: the first answer comes first.
        {"first answer before the repeat's", 50, 250, 0},
        {"first answer long after the repeat's", 1500, 0, 1000},
    };
    struct Case {
        const char* name;
        int variant;
        int request;    // the request answered late
        int timeOutMs;  // its time-out
        uint16_t reg;   // the register changed between its tries, and its new value
        uint16_t value;
    };
    const Case cases[] = {
        // The block of the defined functions' first source lists: "Блок. МТЗ 1" becomes
        // "Блок. вкл. ВВ"; the next block (1600, 120 registers) answers with the same size.
        {"05L block 1480", kMrzsVariant05L, 8, 50 * 55, 1480, 60210},
        {"05M feeder name", kMrzsVariant05M, 2, 100 * 55, 512, 0xE0CC},  // "Мадер 12"
        {"05M settings block", kMrzsVariant05M, 3, 500 * 55, 66, 75},    // Tust1 0.75 s
    };
    for (const Case& c : cases)
        for (const Order& order : orders) {
            SCOPED_TRACE(std::string(c.name) + ", " + order.name);
            Open(c.variant);
            relay.Registers.assign(relay.Registers.size(), 0);
            c.variant == kMrzsVariant05L ? SeedMrzs05L(relay) : SeedMrzs05M(relay, false);
            messages.Clear();
            LateFirstTry([this] { return exchange->ReadFromDevice(); }, c.request,
                         c.timeOutMs + order.lateMs, [&] { relay.Registers[c.reg] = c.value; },
                         order.repeatMs, order.laterMs);
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
            // What the relay holds now, block by block.
            if (c.variant == kMrzsVariant05L) {
                std::vector<uint16_t> foreign;  // registers read from another answer
                for (uint16_t r = 1480; r < 1720; ++r)
                    if (link.RegisterImage[r] != relay.Registers[r]) foreign.push_back(r);
                EXPECT_EQ(foreign, std::vector<uint16_t>{});
                TMrzsDeviceSettings held = object->Device();
                DecodeImage05L(std::span(relay.Registers).first(kMrzsImageSize), held);
                EXPECT_TRUE(object->Device() == held);
                EXPECT_TRUE(object->OFunc[0].Sources[0][size_t(MrzsListFunctionRow(
                    TMrzsList::OFunc, kMrzsVariant05L, MrzsFunctionFromDeviceCode(60210)))]);
            } else if (c.reg == 512) {
                EXPECT_EQ(object->NameFiderText(), "Мадер 12");
            } else {
                EXPECT_EQ(object->Tust1, 0.75);
            }
            // Written back as it was read: the relay keeps what it holds.
            const std::vector<uint16_t> held = relay.Registers;
            messages.Clear();
            Write();
            EXPECT_EQ(messages.Texts(),
                      (std::vector<std::string>{kMrzsConfirmWriteText, ModbusWrittenText}));
            std::vector<uint16_t> changed;
            for (uint16_t r : c.variant == kMrzsVariant05L ? Mrzs05LWrittenRegisters()
                                                           : Mrzs05MWrittenRegisters(false))
                if (relay.Registers[r] != held[r]) changed.push_back(r);
            EXPECT_EQ(changed, std::vector<uint16_t>{});
        }
}

TEST_F(MrzsExchangeTest, AnAnswerHeldPastItsCommandIsNeverTakenByALaterOne) {
    // The relay answers at once; the line holds one of its answers past the request's repeat
    // and check, and delivers it just as a later request of the same look goes: block 1480's
    // as the next read's block 1600 goes, the feeder name's as the next read's, the settings
    // block's as the read that checks a write, an echo as the next write of that register and
    // value goes (the line losing that write's own request), and in the first pass of an
    // MRZS-05L write the echo of one clearing write of input 1's list as the last one goes
    // (its request lost too). Meanwhile the relay's value may change. What the program shows
    // is what the relay holds, and every write it confirmed the relay took.
    enum class Op { Read, Write };
    bool armed = false;  // the command whose answer is held is over
    size_t lostAt = 0;   // the request the line lost, in the relay's log
    const auto at = [&](uint8_t function, uint16_t start) {
        return [&armed, function, start](const TRelayRequest& r) {
            return armed && r.Function == function && r.Start == start;
        };
    };
    const auto queued = [this](uint16_t reg) {  // its place in the MRZS-05L write
        const auto queue = WriteQueue05L(object->Device());
        return int(std::find(queue.begin(), queue.end(), reg) - queue.begin());
    };
    struct Case {
        const char* name;
        int variant;
        Op held;                                            // the command whose answer is held
        std::function<int()> request;                       // which of its requests (from 1)
        std::vector<Op> then;                               // the commands after it
        std::function<bool(const TRelayRequest&)> release;  // the request the answer goes with
        bool lose;                                          // the line loses that request
        std::function<void()> between;  // what changes at the relay or in the window
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"05L: block 1480 held until the next read's block 1600",
         kMrzsVariant05L,
         Op::Read,
         [] { return 8; },
         {Op::Read, Op::Write},
         at(3, 1600),
         false,
         [] {},
         [&] { EXPECT_EQ(relay.Registers[1608], 60001); }},
        {"05M: the feeder name held until the next read's",
         kMrzsVariant05M,
         Op::Read,
         [] { return 2; },
         {Op::Read, Op::Write},
         at(1, 512),
         false,
         [&] { relay.Registers[512] = 0xE8D4; },
         [&] {
             EXPECT_EQ(object->NameFiderText(), "Фидер 12");
             EXPECT_EQ(relay.Registers[512], 0xE8D4);
         }},
        // The relay's own read: its answer carries one word more, the access word.
        {"05M: the function masks held until the next read's",
         kMrzsVariant05M,
         Op::Read,
         [] { return 4; },
         {Op::Read, Op::Write},
         at(30, 256),
         false,
         [&] { relay.Registers[256] ^= 1 << 6; },  // input 1's "Блок. ускор. МТЗ" set
         [&] { EXPECT_EQ(relay.Registers[256], 0x0052); }},
        {"05M: the settings block held until the read that checks a write",
         kMrzsVariant05M,
         Op::Read,
         [] { return 3; },
         {Op::Write, Op::Read},
         at(3, 64),
         false,
         [&] { object->Tust1 = 0.75; },
         [&] {
             EXPECT_EQ(object->Tust1, 0.75);
             EXPECT_EQ(relay.Registers[66], 75);
         }},
        {"05M: register 66's echo held until the next write's, whose request is lost",
         kMrzsVariant05M,
         Op::Write,
         [] { return 5; },
         {Op::Write},
         at(6, 66),
         true,
         [&] { relay.Registers[66] = 99; },
         [&] { EXPECT_NE(relay.Registers[66], 99); }},
        {"05L: a clearing echo of input 1's list held until its last, whose request is lost",
         kMrzsVariant05L,
         Op::Write,
         [&] { return queued(1006) + 1; },
         {},
         [&](const TRelayRequest& r) {
             return r == TRelayRequest{6, 1000, 0} && link.WriteIndex == queued(1007) + 1;
         },
         true,
         [] {},
         [&] {
             // The relay took a clearing write after the lost one, before the next list's.
             const auto next = std::find_if(relay.Log.begin(), relay.Log.end(),
                                            [](const TRelayRequest& r) { return r.Start == 1008; });
             ASSERT_NE(next, relay.Log.end());
             EXPECT_EQ(size_t(next - relay.Log.begin()), lostAt + 2);
             EXPECT_EQ(*(next - 1), (TRelayRequest{6, 1000, 0}));
         }},
    };
    const auto relayHoldsTheObject = [&] {
        std::vector<uint16_t> differ;
        const TMrzsDeviceSettings& s = object->Device();
        for (uint16_t r : object->Variant == kMrzsVariant05M ? Mrzs05MWrittenRegisters(false)
                                                             : Mrzs05LWrittenRegisters()) {
            const int meant = object->Variant == kMrzsVariant05M
                                  ? EncodeRegister05M(s, r, false).value_or(-1)
                              : ListHead05L(r) >= 0 ? EncodeListRegister05L(s, r)
                                                    : EncodeSettingsRegister05L(s, r).value_or(-1);
            if (relay.Registers[r] != meant) differ.push_back(r);
        }
        return differ;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loop.Advance(TModbusAnswerOrder::kOwedMs);  // nothing owed from the case before
        Open(c.variant);
        relay.Registers.assign(relay.Registers.size(), 0);
        c.variant == kMrzsVariant05L ? SeedMrzs05L(relay) : SeedMrzs05M(relay, false);
        relay.Registers[1608] = 60001;  // block 1600 differs from block 1480 there
        relay.Registers[512] = 0xE0CC;  // "Мадер 12"
        if (c.held == Op::Write) Read();
        armed = false;
        relay.Log.clear();
        line.HoldReply(c.request(), c.release);
        if (c.lose)
            relay.Lose = [&, lose = c.release](const TRelayRequest& r) {
                lostAt = relay.Log.size() - 1;
                return lose(r);
            };
        c.held == Op::Read ? Read() : Write();
        armed = true;
        c.between();
        for (const Op op : c.then) op == Op::Read ? Read() : Write();
        EXPECT_EQ(line.HeldReplies(), 0u);  // delivered
        EXPECT_FALSE(relay.Lose);           // and the request lost
        for (const std::string& text : messages.Texts())
            EXPECT_TRUE(text == ModbusReadDoneText || text == ModbusWrittenText ||
                        text == kMrzsConfirmWriteText)
                << text;
        messages.Clear();
        if (c.variant == kMrzsVariant05L && c.then.size() > 0) {
            // Block by block, what the relay holds.
            Read();
            std::vector<uint16_t> foreign;
            for (const auto& [start, count] : kBlocks05L)
                for (uint16_t r = start; r < start + count; ++r)
                    if (link.RegisterImage[r] != relay.Registers[r]) foreign.push_back(r);
            EXPECT_EQ(foreign, std::vector<uint16_t>{});
        }
        EXPECT_EQ(relayHoldsTheObject(), std::vector<uint16_t>{});
        c.check();
    }
}

TEST_F(MrzsExchangeTest, WhateverTheLatenessOfAnAnswerTheProgramShowsAndWritesOnlyTheRelays) {
    // A relay that answers every request in 700 ms. The first try of one request is answered
    // late (just past its time-out, just past 2 or 3 time-outs, 10 time-outs) or never, and
    // between its tries the register it concerns may change. After a read every register read
    // is the relay's and the object is what the relay holds; after a write, and after the
    // "Записать" that follows a read, the relay holds what the object says. Late answers still
    // on the line reach the sequences after them.
    enum class Op { Read, Write, ReadAfterWrite };
    struct Place {
        const char* name;
        int variant;
        Op op;          // the sequence whose request is answered late
        int request;    // which of its requests (0: the clearing write of register 1001)
        int timeOutMs;  // that request's time-out
        uint16_t reg;   // the register changed between its tries, and to what
        uint16_t value;
    };
    const Place places[] = {
        {"05M feeder name", kMrzsVariant05M, Op::Read, 2, 100 * 55, 512, 0xE0CC},  // "Мадер 12"
        // "Блок. МТЗ 1" becomes "Блок. вкл. ВВ"; block 1600 next answers with the same size.
        {"05L block 1480", kMrzsVariant05L, Op::Read, 8, 50 * 55, 1480, 60210},
        {"05M write, the echo of register 66", kMrzsVariant05M, Op::Write, 5, 100 * 55, 66, 75},
        {"05M check read after a write, the settings block", kMrzsVariant05M, Op::ReadAfterWrite, 3,
         500 * 55, 66, 75},
        // Input 1's list is cleared through register 1000 once per register: the writes of
        // 1002..1007 that follow have the same echo.
        {"05L write, clearing input 1's list", kMrzsVariant05L, Op::Write, 0, 50 * 55, 1000, 60210},
    };
    constexpr int kNever = -1;
    const auto meant = [this](uint16_t r) -> int {
        const TMrzsDeviceSettings& s = object->Device();
        if (object->Variant == kMrzsVariant05M) return EncodeRegister05M(s, r, false).value_or(-1);
        return ListHead05L(r) >= 0 ? EncodeListRegister05L(s, r)
                                   : EncodeSettingsRegister05L(s, r).value_or(-1);
    };
    const auto relayHoldsTheObject = [&] {
        std::vector<uint16_t> differ;
        for (uint16_t r : object->Variant == kMrzsVariant05M ? Mrzs05MWrittenRegisters(false)
                                                             : Mrzs05LWrittenRegisters())
            if (relay.Registers[r] != meant(r)) differ.push_back(r);
        return differ;
    };
    const auto ended = [this] { return !exchange->Busy() && !link.Waiting(); };
    for (const Place& p : places)
        for (int late : {1, 2, 3, 10, kNever})
            for (bool changed : {false, true}) {
                // Just past 1, 2 and 3 time-outs (a wait for it that ends then would not
                // do), and 10.
                const int lateMs = late == kNever ? 0
                                   : late == 1    ? p.timeOutMs + 50
                                   : late < 10    ? late * p.timeOutMs + 300
                                                  : late * p.timeOutMs;
                SCOPED_TRACE(std::string(p.name) + ", late " + std::to_string(lateMs) +
                             " ms (0: never)" + (changed ? ", changed" : ""));
                Open(p.variant);
                relay.Registers.assign(relay.Registers.size(), 0);
                relay.AnswerMs = 0;
                p.variant == kMrzsVariant05L ? SeedMrzs05L(relay) : SeedMrzs05M(relay, false);
                if (p.op != Op::Read) Read();
                if (p.op == Op::ReadAfterWrite) Write();
                const auto queue = WriteQueue05L(object->Device());
                const int n =
                    p.request
                        ? p.request
                        : int(std::find(queue.begin(), queue.end(), 1001) - queue.begin()) + 1;
                relay.AnswerMs = 700;
                relay.Log.clear();
                messages.Clear();
                relay.Arm(lateMs ? TRelayFaults{.LateMs = lateMs, .AtRequest = n}
                                 : TRelayFaults{.Silent = true, .AtRequest = n});
                const bool read = p.op != Op::Write;
                if (!read) messages.Answer(mrYes);
                ASSERT_TRUE(read ? exchange->ReadFromDevice() : exchange->WriteToDevice());
                ASSERT_TRUE(Await(
                    loop, [&] { return relay.Log.size() >= size_t(n); }, "the request's first try",
                    600000, 10));
                if (changed) relay.Registers[p.reg] = p.value;
                ASSERT_TRUE(Await(loop, ended, "the end of the sequence", 3600000, 10));
                if (read) {
                    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
                    EXPECT_EQ(relayHoldsTheObject(), std::vector<uint16_t>{});
                    if (p.variant == kMrzsVariant05L) {  // every register as it was read
                        std::vector<uint16_t> foreign;
                        for (const auto& [start, count] : kBlocks05L)
                            for (uint16_t r = start; r < start + count; ++r)
                                if (link.RegisterImage[r] != relay.Registers[r])
                                    foreign.push_back(r);
                        EXPECT_EQ(foreign, std::vector<uint16_t>{});
                    }
                    messages.Clear();
                    messages.Answer(mrYes);
                    ASSERT_TRUE(exchange->WriteToDevice());
                    ASSERT_TRUE(Await(loop, ended, "the end of the write", 3600000, 10));
                }
                EXPECT_EQ(messages.Texts(),
                          (std::vector<std::string>{kMrzsConfirmWriteText, ModbusWrittenText}));
                EXPECT_EQ(relayHoldsTheObject(), std::vector<uint16_t>{});
                // The next row begins on a line that holds nothing.
                ASSERT_TRUE(Await(
                    loop, [&] { return line.PendingReplies() == 0; }, "the late answer", 3600000,
                    10));
                relay.Arm({});
                relay.AnswerMs = 0;
            }
}

TEST_F(MrzsExchangeTest, AWriteBrokenOffSaysOnceWhatTheRelayTook) {
    struct Case {
        int variant;
        TRelayFaults faults;
        int written;  // registers the relay confirmed; 0: nothing to tell but the failure
        int total;
        int taken;  // writes the relay took: the confirmed ones and those whose echo was spoilt
        uint16_t unconfirmed;  // the register whose write failed: the relay may hold it
    };
    using F = TRelayFaults;
    const std::vector<Case> cases = {
        // The relay refuses the 8th request: the version and the access word were read, five
        // registers written, the sixth refused.
        {kMrzsVariant05M, F{.RefuseWrites = true, .AtRequest = 8, .Repeat = ModbusAttempts}, 5, 73,
         5, 69},
        // Silence before anything was written.
        {kMrzsVariant05M, F{.Silent = true, .AtRequest = 2, .Repeat = ModbusAttempts}, 0, 73, 0, 0},
        // The 100th write (the first list's head in the first pass) is taken at each of its three
        // attempts; its echo comes back spoilt.
        {kMrzsVariant05L, F{.WrongCrc = true, .AtRequest = 100, .Repeat = ModbusAttempts}, 99, 1077,
         99 + ModbusAttempts, 1128},
        {kMrzsVariant05L, F{.RefuseWrites = true, .AtRequest = 1, .Repeat = ModbusAttempts}, 0,
         1077, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Open(c.variant);
        c.variant == kMrzsVariant05L ? SeedMrzs05L(relay) : SeedMrzs05M(relay, false);
        Read();
        object->EnabledMSZ = object->APV = true;
        messages.Clear();
        relay.Log.clear();
        relay.Arm(c.faults);
        const uint64_t before = relay.Generation;
        messages.Answer(mrYes);
        ASSERT_TRUE(exchange->WriteToDevice());
        RunToEnd();
        relay.Arm({});
        EXPECT_EQ(relay.Generation - before, uint64_t(c.taken));
        // One event, one box: the cause under what the relay took (and, on the MRZS-05L, the
        // lists the write had emptied).
        const std::string took =
            c.variant == kMrzsVariant05L
                ? MrzsWriteIncompleteText05L(object->Device(), c.written, c.unconfirmed)
                : MrzsWriteIncompleteText(c.written, c.total, c.unconfirmed);
        const std::string box = c.written ? took + "\n" + ModbusFailedText : ModbusFailedText;
        EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kMrzsConfirmWriteText, box}));
        EXPECT_EQ(messages.All().back().kind, MsgKind::Error);
        EXPECT_FALSE(exchange->Busy());
    }
}

TEST_F(MrzsExchangeTest, AWriteCutWhileItRewritesTheListsNamesTheListsItLeftOtherThanMeant) {
    // The MRZS-05L write clears every list through its first register, then writes the codes.
    // The line goes silent at one request: the box says what the relay holds then. It names
    // the lists the relay reads otherwise than the write meant: those cleared and not yet
    // written again, and one written in part whose old codes, read before, do not complete it;
    // a new write restores them.
    const std::string head = "Запись уставок прервана! Устройство приняло ";
    const std::string restore = " Повторная команда \"Записать\" восстановит их.";
    const auto unconfirmed = [](int reg) {
        return "\nЗначение регистра " + std::to_string(reg) +
               " устройство могло принять: ответ на его запись не получен.";
    };
    struct Case {
        const char* name;
        int cut;                              // the request the relay no longer answers
        std::function<void(TObjMRZC&)> edit;  // what the user changed before the write
        std::string box;
    };
    const auto asRead = [](TObjMRZC&) {};
    const std::vector<Case> cases = {
        {"settings", 10, asRead, MrzsWriteIncompleteText(9, 1077, 381)},
        {"first pass, in the buttons' lists", 500, asRead,
         head +
             "499 из 1077 значений. Запись сначала очищает списки функций, потом заполняет их: "
             "сейчас в устройстве пусты 12 из 14 списков — дискретных входов 1, 2; дискретных "
             "выходов 1, 2, 6; светодиодов 1, 6; определяемых функций 1, 3; Ф-кнопок 1, 3." +
             restore + unconfirmed(1880)},
        // Output 1's list written up to its first code: its old ones after it are the same.
        {"second pass, in output 1's list as it was", 607, asRead,
         head +
             "606 из 1077 значений. Запись сначала очищает списки функций, потом заполняет их: "
             "сейчас в устройстве пусты 11 из 14 списков — дискретных выходов 2, 6; светодиодов "
             "1, 6; определяемых функций 1, 3; Ф-кнопок 1, 3; аналогового регистратора; "
             "дискретного регистратора." +
             restore + unconfirmed(1129)},
        {"second pass, in output 6's list as it was", 700, asRead,
         head +
             "699 из 1077 значений. Запись сначала очищает списки функций, потом заполняет их: "
             "сейчас в устройстве пусты 9 из 14 списков — светодиодов 1, 6; определяемых "
             "функций 1, 3; Ф-кнопок 1, 3; аналогового регистратора; дискретного "
             "регистратора." +
             restore + unconfirmed(1222)},
        // "Сраб. ЗОП" added to output 1: its old codes lack it.
        {"second pass, in output 1's list with a function added", 607,
         [](TObjMRZC& o) { o.ReleOut[0].Functions[36] = true; },
         head +
             "606 из 1077 значений. Запись сначала очищает списки функций, потом заполняет их: "
             "сейчас в устройстве пусты 11 из 14 списков — дискретных выходов 2, 6; светодиодов "
             "1, 6; определяемых функций 1, 3; Ф-кнопок 1, 3; аналогового регистратора; "
             "дискретного регистратора. Список функций дискретного выхода 1 записан не "
             "полностью." +
             restore + unconfirmed(1129)},
    };
    // A list's functions as the relay reads them (its codes up to the first 0, in any order).
    const auto functions = [](auto codeOf, uint16_t h) {
        std::vector<uint16_t> f;
        for (uint16_t r = h; r < h + ListOf05L(h)->Length && codeOf(r) != 0; ++r)
            f.push_back(codeOf(r));
        std::sort(f.begin(), f.end());
        return f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loop.Advance(TModbusAnswerOrder::kOwedMs);  // the cut before owes nothing any more
        Open(kMrzsVariant05L);
        relay.Registers.assign(relay.Registers.size(), 0);
        SeedMrzs05L(relay);
        Read();
        c.edit(*object);
        const TMrzsDeviceSettings meant = object->Device();
        std::map<uint16_t, uint16_t> before;
        for (uint16_t r = 1000; r < 2068; ++r) before[r] = relay.Registers[r];
        messages.Clear();
        relay.Arm({.Silent = true, .AtRequest = c.cut, .Repeat = ModbusAttempts});
        messages.Answer(mrYes);
        ASSERT_TRUE(exchange->WriteToDevice());
        RunToEnd();
        relay.Arm({});
        EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kMrzsConfirmWriteText,
                                                              c.box + "\n" + ModbusFailedText}));
        // The lists named are those the relay reads otherwise than meant.
        const TMrzsCutLists05L cut = CutLists05L(meant, size_t(c.cut - 1), before);
        for (uint16_t h : ListHeads05L()) {
            const auto meantCode = [&](uint16_t r) { return EncodeListRegister05L(meant, r); };
            if (meantCode(h) == 0) continue;  // nothing to lose
            const auto heldCode = [&](uint16_t r) { return relay.Registers[r]; };
            const bool named = std::count(cut.Empty.begin(), cut.Empty.end(), h) +
                                   std::count(cut.Partial.begin(), cut.Partial.end(), h) >
                               0;
            EXPECT_EQ(functions(heldCode, h) != functions(meantCode, h), named) << h;
            EXPECT_EQ(relay.Registers[h] == 0,
                      std::count(cut.Empty.begin(), cut.Empty.end(), h) > 0)
                << h;
        }
        // Written again, every list is as meant.
        messages.Clear();
        Write();
        EXPECT_EQ(messages.Texts(),
                  (std::vector<std::string>{kMrzsConfirmWriteText, ModbusWrittenText}));
        TMrzsDeviceSettings held = meant;
        DecodeImage05L(std::span(relay.Registers).first(kMrzsImageSize), held);
        EXPECT_TRUE(held == meant);
    }
}

TEST_F(MrzsExchangeTest, AReadSaysTheValuesAWriteWouldPutBackChanged) {
    // Values the pages cannot show as the relay holds them: the box that ends the read names
    // each register, what the relay holds and what "Записать" would put; the write puts that,
    // and the next read has nothing to say.
    const std::string head = std::string(ModbusReadDoneText) +
                             "\nЭти значения устройства программа показывает иначе, и команда "
                             "\"Записать\" запишет их изменёнными:";
    struct Case {
        const char* name;
        int variant;
        std::function<void(TRelayEmulator&)> spoil;
        std::string box;
        std::vector<std::pair<uint16_t, uint16_t>> written;  // register, value after the write
    };
    const std::vector<Case> cases = {
        {"05L: a delay of 10 ms on an input of character 1, an unknown code in a list",
         kMrzsVariant05L,
         [](TRelayEmulator& r) {
             r.Registers[461] |= 1;  // input 1 of character 1: 20, 40 or 60 ms
             r.Registers[471] = 10;
             for (uint16_t k = 0; k < 4; ++k)
                 r.Registers[1128 + k] = std::array<uint16_t, 4>{60002, 12345, 60017, 60033}[k];
         },
         head + "\nрегистр 471 (задержка дискретного входа 1): в устройстве 10, запись поставит 20"
                "\nрегистры 1128–1143 (список функций дискретного выхода 1): в устройстве 60002, "
                "12345, 60017, 60033, запись поставит 60002, 60017, 60033",
         {{471, 20}, {1128, 60002}, {1129, 60017}, {1130, 60033}, {1131, 0}}},
        {"05M: a delay of 12 ms, a ratio of 600.5",
         kMrzsVariant05M,
         [](TRelayEmulator& r) {
             r.Registers[87] = 7;
             r.Registers[98] = 6005;
         },
         head + "\nрегистр 87 (задержка дискретного входа 2): в устройстве 7, запись поставит 6"
                "\nрегистр 98: в устройстве 6005, запись поставит 6010",
         {{87, 6}, {98, 6010}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.variant);
        relay.Registers.assign(relay.Registers.size(), 0);
        c.variant == kMrzsVariant05L ? SeedMrzs05L(relay) : SeedMrzs05M(relay, false);
        c.spoil(relay);
        messages.Clear();
        ASSERT_TRUE(exchange->ReadFromDevice());
        RunToEnd();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.box});
        EXPECT_EQ(messages.All().back().kind, MsgKind::Warning);
        Write();
        for (const auto& [reg, value] : c.written) EXPECT_EQ(relay.Registers[reg], value) << reg;
        messages.Clear();
        Read();  // said once: the relay holds now what the pages show
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    }
}

TEST_F(MrzsExchangeTest, AWriteSendsTheSettingsAsTheyWereWhenItStarted) {
    Open(kMrzsVariant05L);
    SeedMrzs05L(relay);
    Read();
    exchange->OnProgress = [this](int done, int) {
        if (done == 1) object->Tust1 = 9.99;  // edited after the first register was written
    };
    relay.Registers[307] = 0;
    Write();
    EXPECT_EQ(relay.Registers[307], 40);  // 0.4 s, as the write started
    EXPECT_EQ(object->Tust1, 9.99);
}

TEST_F(MrzsExchangeTest, CommandsAreRefusedBeforeAnythingIsSent) {
    Open(kMrzsVariant05M);
    SeedMrzs05M(relay, false);

    exchange->SetStatusText("Изменение уставок устройства");
    EXPECT_FALSE(exchange->ReadFromDevice());
    EXPECT_FALSE(exchange->WriteToDevice());
    exchange->SetStatusText("");

    ASSERT_TRUE(exchange->ReadFromDevice());  // a read runs: neither may start
    EXPECT_FALSE(exchange->ReadFromDevice());
    EXPECT_FALSE(exchange->WriteToDevice());
    RunToEnd();

    messages.Answer(mrNo);  // the question answered No
    EXPECT_FALSE(exchange->WriteToDevice());

    // A port that does not open again.
    exchange->PortDevice = [](int) { return std::string("/nonexistent/tty"); };
    link.RelayPortFailed = true;
    const std::string noPort = exchange->NoPortText();
    EXPECT_FALSE(exchange->ReadFromDevice());
    exchange->PortDevice = [this](int) { return line.SlavePath(); };

    object->Iust1 = 300;  // 75000 steps of 4 mA: no register holds it
    messages.Answer(mrYes);
    ASSERT_TRUE(exchange->WriteToDevice());
    RunToEnd();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{
                                    kMrzsUpdatingText, kMrzsUpdatingText, kMrzsUpdatingText,
                                    kMrzsUpdatingText, ModbusReadDoneText, kMrzsConfirmWriteText,
                                    noPort, kMrzsConfirmWriteText, MrzsValueDoesNotFitText(64)}));
    // Only the read, and the version and access word of the refused write.
    EXPECT_EQ(relay.Log.size(), 4u + 2u);
    EXPECT_FALSE(exchange->Busy());

    // The MRZS-05L refuses before its first request.
    Open(kMrzsVariant05L);
    relay.Log.clear();
    messages.Clear();
    object->EnabledMSZ = true;
    for (size_t r = 0; r < 17; ++r) object->ReleOut[0].Functions[r] = true;  // 17 of 16 registers
    messages.Answer(mrYes);
    EXPECT_FALSE(exchange->WriteToDevice());
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{kMrzsConfirmWriteText, MrzsListTooLongText(1128)}));
    EXPECT_TRUE(relay.Log.empty());
}

TEST_F(MrzsExchangeTest, QueuedWritesOfARunEndInItsHook) {
    Timer runTimer(400, nullptr, &loop);
    for (int variant : {kMrzsVariant05M, kMrzsVariant05L}) {
        SCOPED_TRACE(variant);
        Open(variant);
        variant == kMrzsVariant05L ? SeedMrzs05L(relay) : SeedMrzs05M(relay, false);
        Read();
        std::vector<int> written;
        exchange->OnRunWritten = [&](uint8_t result) { written.push_back(result); };
        exchange->SetRunTimer(&runTimer);
        runTimer.SetEnabled(true);
        messages.Clear();
        relay.Log.clear();
        object->MSZ1 = false;
        object->APVOn = false;
        const std::vector<uint16_t> regs = variant == kMrzsVariant05L
                                               ? std::vector<uint16_t>{550, 557}
                                               : std::vector<uint16_t>{75, 81, 256, 257};
        ASSERT_TRUE(exchange->StartQueuedWrite(regs, 1));
        RunToEnd();
        runTimer.SetEnabled(false);
        exchange->SetRunTimer(nullptr);
        EXPECT_EQ(written, std::vector<int>{1});
        EXPECT_TRUE(messages.Texts().empty());
        if (variant == kMrzsVariant05L) {
            EXPECT_EQ(relay.Log, (std::vector<TRelayRequest>{{6, 550, 0x1E}, {6, 557, 0x06}}));
        } else {
            EXPECT_EQ(
                relay.Log,
                (std::vector<TRelayRequest>{
                    {6, 75, 0}, {6, 81, 0}, {30, 256, 1}, {31, 256, 0x0012}, {31, 257, 0x0100}}));
        }
    }
}

TEST_F(MrzsExchangeTest, RelayPortChoice) {
    Open(kMrzsVariant05M);
    exchange->RelayPortNumber = 3;
    ASSERT_TRUE(exchange->OpenRelayPort(port));
    // The test set's port is refused and the relay port stays open as it was.
    EXPECT_FALSE(exchange->SelectRelayPort(port, 1, 1));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMrzsPortTakenText});
    EXPECT_EQ(exchange->RelayPortNumber, 3);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_FALSE(exchange->PortFailed());
    // A port that does not open.
    exchange->PortDevice = [](int) { return std::string("/nonexistent/tty"); };
    EXPECT_FALSE(exchange->SelectRelayPort(port, 7, 1));
    EXPECT_EQ(messages.Texts().back(),
              "Нет доступа к COM порту!\nПорт COM7 (/nonexistent/tty). Проверьте подключение "
              "устройства и повторите команду.");
    EXPECT_EQ(exchange->RelayPortNumber, 7);
    EXPECT_TRUE(exchange->PortFailed());
    EXPECT_FALSE(exchange->ReadFromDevice());
    // Back to the relay's line.
    exchange->PortDevice = [this](int) { return line.SlavePath(); };
    EXPECT_TRUE(exchange->SelectRelayPort(port, 4, 1));
    EXPECT_FALSE(exchange->PortFailed());
}

TEST_F(MrzsExchangeTest, ALineThatGoesAwayIsSaidAtOnceAndUsedAgainWhenItComesBack) {
    Open(kMrzsVariant05M);
    SeedMrzs05M(relay, false);
    bool label = false;  // the port error label
    exchange->OnPortState = [&] { label = exchange->PortFailed(); };

    // Pulled while idle: nothing is said until a command needs the relay, which says it at
    // once, naming the port.
    const std::string lost = exchange->NoPortText();
    line.Vanish();
    ASSERT_TRUE(loop.Run([&] { return label; }, 1000));
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_FALSE(exchange->ReadFromDevice());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{lost});

    // Back: the next read opens the port again; pulled during that read, it ends at once.
    ASSERT_TRUE(line.Open()) << line.Error();
    messages.Clear();
    const std::string lostAgain = exchange->NoPortText();
    ASSERT_TRUE(exchange->ReadFromDevice());
    EXPECT_FALSE(label);
    line.Vanish();
    const int64_t pulled = loop.NowMs();
    RunToEnd();
    EXPECT_LT(loop.NowMs() - pulled, 100);  // not after the time-outs of three attempts
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{lostAgain});
    EXPECT_TRUE(label);

    // Back again: read without choosing the port.
    ASSERT_TRUE(line.Open()) << line.Error();
    messages.Clear();
    Read();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    EXPECT_EQ(object->NameDeviceText(), "МРЗС-05М");
    EXPECT_FALSE(label);
}

TEST_F(MrzsExchangeTest, ClosingTheWindowDuringAReadLeavesNoHook) {
    Open(kMrzsVariant05L);
    SeedMrzs05L(relay);
    relay.Arm({.LateMs = 100, .AtRequest = 1});
    ASSERT_TRUE(exchange->ReadFromDevice());
    exchange.reset();
    EXPECT_FALSE(link.OnModbusDecode);
    EXPECT_FALSE(link.OnModbusSequenceEnd);
    EXPECT_EQ(link.StatusControl, nullptr);
    ASSERT_TRUE(loop.Run([this] { return line.PendingReplies() == 0; }, 10000));
    EXPECT_FALSE(link.BusyCursor());
    EXPECT_TRUE(messages.Texts().empty());
}
