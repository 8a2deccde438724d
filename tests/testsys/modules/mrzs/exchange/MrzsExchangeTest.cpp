// The MRZS window's exchange with the relay emulator over a pseudo-terminal, on virtual time:
// full reads of both variants and both MRZS-05M firmwares into the object, full writes that
// leave the relay's registers as they were read and read back to the same object, the two
// passes of the MRZS-05L lists, the queued writes of the automatic test, every injected fault
// ending with its message, the refusals before anything is sent, and the relay port's choice.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ModbusTestSupport.h"
#include "RelayEmulator.h"
#include "RelayEmulatorPty.h"
#include "RelaySettings.h"
#include "platform/MessageService.h"
#include "platform/SerialPort.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/MrzsRegisters.h"

namespace {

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
                  (std::vector<double>{0.02, 0.01, 0, 0.05}));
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

TEST_F(MrzsExchangeTest, OneLostAnswerCostsItsTimeOutAndTheWaitIsShown) {
    struct Case {
        const char* name;
        int variant;
        bool write;
        int lost;           // the request whose answer the line loses
        int timeOutMs;      // what that request waits before it goes again
        const char* asks;   // what it asks, as the current action names it
        const char* waits;  // how long it waits at most
    };
    const Case cases[] = {
        {"05M read, the settings block", kMrzsVariant05M, false, 3, 500 * 55,
         "чтение регистров 64–98", "27.5"},
        {"05L read, the fourth block", kMrzsVariant05L, false, 4, 50 * 55,
         "чтение регистров 550–560", "2.75"},
        {"05M write of register 66", kMrzsVariant05M, true, 5, 100 * 55,
         "запись регистра 66 = ", "5.5"},
        {"05L write of register 312", kMrzsVariant05L, true, 4, 50 * 55,
         "запись регистра 312 = ", "2.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.variant);
        c.variant == kMrzsVariant05L ? SeedMrzs05L(relay) : SeedMrzs05M(relay, false);
        if (c.write) Read();
        std::vector<std::string> shown;
        exchange->OnStatusText = [&](const std::string& text) { shown.push_back(text); };
        const auto run = [&] {
            messages.Clear();
            shown.clear();
            const int64_t start = loop.NowMs();
            c.write ? Write() : Read();
            return loop.NowMs() - start;
        };
        const int64_t clean = run();
        EXPECT_TRUE(shown.empty() || shown == std::vector<std::string>{""});  // a quick answer
        relay.Arm({.Silent = true, .AtRequest = c.lost});
        const int64_t lossy = run();
        relay.Arm({});
        EXPECT_EQ(messages.Texts().back(), c.write ? ModbusWrittenText : ModbusReadDoneText);
        // The request's own time-out, then seconds at most: no wait for a late answer.
        EXPECT_GE(lossy - clean, c.timeOutMs);
        EXPECT_LT(lossy - clean, c.timeOutMs + 1000) << lossy << " " << clean;
        // The first attempt shown once it waits long, then its repeat, gone once answered.
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown[0].rfind(std::string("Ожидание ответа: ") + c.asks, 0), 0u) << shown[0];
        EXPECT_TRUE(shown[0].ends_with(std::string(", попытка 1 из 3, до ") + c.waits + " с"))
            << shown[0];
        EXPECT_EQ(shown[1].rfind(std::string("Повтор запроса (нет ответа): ") + c.asks, 0), 0u)
            << shown[1];
        EXPECT_TRUE(shown[1].ends_with(", попытка 2 из 3")) << shown[1];
        for (size_t k = 2; k < shown.size(); ++k) EXPECT_EQ(shown[k], "");
        EXPECT_EQ(exchange->ShownStatus(), "");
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
        // One event, one box: the cause under what the relay took.
        const std::string box = c.written
                                    ? MrzsWriteIncompleteText(c.written, c.total, c.unconfirmed) +
                                          "\n" + ModbusFailedText
                                    : ModbusFailedText;
        EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kMrzsConfirmWriteText, box}));
        EXPECT_EQ(messages.All().back().kind, MsgKind::Error);
        EXPECT_FALSE(exchange->Busy());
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
