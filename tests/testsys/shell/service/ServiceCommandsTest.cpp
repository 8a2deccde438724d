// Sound, mains synchronisation, GPS start time, password and device information on the wire.

#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileIO.h"
#include "tests/support/TempDir.h"
#include "tests/testsys/shell/service/ServiceFixture.h"
#include "testsys/shell/service/PortNumbers.h"

namespace {
// Runs the service commands against the emulated test set and checks three things for most of
// them: the bytes on the line, the state the emulator took from them, and what the user is told
// when the link is down. Sent() lets the line settle and returns only what was sent since its
// previous call, so each command is followed by its own check. The remaining tests cover the
// helpers around the commands: port number entry, the text about a missing link, device
// capabilities and time conversion.
constexpr double kHour = 1.0 / 24;
// Times are fractions of a day, so one hour is 1/24 and noon is 0.5.
constexpr double kMinute = kHour / 60;
constexpr double kSecond = kMinute / 60;
}  // namespace

// Each toggle sends a different byte for on and for off, and returns true once the byte has gone
// out. The global flag and the emulator must agree after every step.
TEST_F(ServiceFixture, SoundAndMainsToggleWithTheirBytes) {
    EXPECT_TRUE(ToggleSound());
    EXPECT_EQ(SoundOn, 1);
    EXPECT_EQ(Sent(), Bytes{0x27});
    EXPECT_TRUE(emulator.SoundOn());
    EXPECT_TRUE(ToggleSound());
    EXPECT_EQ(SoundOn, 0);
    EXPECT_EQ(Sent(), Bytes{0x26});
    EXPECT_FALSE(emulator.SoundOn());

    EXPECT_TRUE(ToggleNetworkSync());
    EXPECT_EQ(NetworkSyncOn, 1);
    EXPECT_EQ(Sent(), Bytes{0x29});
    EXPECT_TRUE(emulator.NetworkSyncOn());
    EXPECT_TRUE(ToggleNetworkSync());
    EXPECT_EQ(Sent(), Bytes{0x2A});
    EXPECT_FALSE(emulator.NetworkSyncOn());
}

TEST_F(ServiceFixture, TogglesKeepTheirStateWhenTheByteDoesNotGoOut) {
    // The port fails while the link still counts as connected: the switches must not claim a
    // state the test set never got.
    link->dComPort.Close();
    ASSERT_TRUE(link->Connected);
    EXPECT_FALSE(ToggleSound());
    EXPECT_FALSE(ToggleNetworkSync());
    EXPECT_EQ(SoundOn, 0);
    EXPECT_EQ(NetworkSyncOn, 0);

    // Not connected: nothing is tried at all.
    link->Connected = false;
    EXPECT_FALSE(ToggleSound());
    EXPECT_EQ(SoundOn, 0);
    EXPECT_TRUE(messages.Texts().empty());
}

// The local time is converted to UTC and sent as seconds, minutes, hours after the command byte.
// Only a time of day is sent, so a shift past midnight wraps and no date changes.
TEST_F(ServiceFixture, GpsStartTimeIsSentInUtcAndWrapsAroundMidnight) {
    struct Case {
        const char* zone;
        double local;
        std::array<int, 3> utc;  // h, m, s
    };
    // In this zone notation the sign is reversed: "XXX-2" is two hours ahead of UTC. 00:30 there
    // is 22:30 UTC, and 23:15 in "XXX+3" is 02:15 UTC.
    const Case cases[] = {
        {"XXX-2", 12 * kHour + 30 * kMinute + 15 * kSecond, {10, 30, 15}},
        {"XXX-2", 0 * kHour + 30 * kMinute, {22, 30, 0}},  // back over midnight
        {"XXX+3", 23 * kHour + 15 * kMinute, {2, 15, 0}},  // forward over midnight
        {"XXX+0", 23 * kHour + 59 * kMinute + 59 * kSecond, {23, 59, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        ZoneScope zone(c.zone);
        ASSERT_TRUE(SendGpsStartTime(c.local));
        const Bytes expected{0xEA, static_cast<uint8_t>(c.utc[2]), static_cast<uint8_t>(c.utc[1]),
                             static_cast<uint8_t>(c.utc[0])};
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(emulator.GpsStartTime(), c.utc);
    }
    link->Connected = false;
    EXPECT_FALSE(SendGpsStartTime(0.5));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ServiceFixture, PasswordGoesOutWithItsLengthAndNeverEmpty) {
    EXPECT_TRUE(SendSystemPassword("12345"));
    EXPECT_EQ(Sent(), (Bytes{0xE3, 5, '1', '2', '3', '4', '5'}));
    EXPECT_EQ(emulator.Password(), "12345");

    EXPECT_TRUE(SendSystemPassword("Пароль"));
    // Cyrillic letters go out in the one-byte Windows-1251 encoding. The length byte counts those
    // encoded bytes, so six letters give 6.
    EXPECT_EQ(Sent(), (Bytes{0xE3, 6, 0xCF, 0xE0, 0xF0, 0xEE, 0xEB, 0xFC}));
    EXPECT_EQ(emulator.Password(), "Пароль");

    // An empty password is refused before anything is sent, and the user gets a message instead.
    EXPECT_FALSE(SendSystemPassword(""));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Не задан пароль!"});
}

TEST_F(ServiceFixture, AboutDeviceAsksTheTestSetOrSaysThereIsNoLink) {
    std::string info;
    // The answer comes through this callback while Sent() lets the line settle, so info is filled
    // only after that call.
    link->OnDeviceInfo = [&](const std::string& text) { info = text; };
    EXPECT_TRUE(SendAboutDevice());
    EXPECT_EQ(Sent(), Bytes{0xE1});
    EXPECT_EQ(info, emulator.DeviceInfoText);

    // Only the flag is cleared and the port stays open. That is why the text says the port is open
    // but the test set does not answer.
    link->Connected = false;
    EXPECT_FALSE(SendAboutDevice());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Нет связи с устройством!\nПорт COM" +
                                       std::to_string(link->PortNumber) + " (" + path +
                                       "): открыт, но установка не отвечает.\nДругой порт "
                                       "выбирается командой «Конфигурация → Порт обмена...»."});
}

TEST_F(ServiceFixture, NoLinkTextSaysWhatStandsInTheWayOfThePortTried) {
    // The link gave up its port; the number now names another device, and the box says what
    // is found there.
    link->dComPort.Close();
    link->PortUnusable = true;
    link->Connected = false;
    TempDir dir;
    const std::string file = dir.File("file");
    WriteFileAtomic(file, Bytes{1});
    const std::string locked = dir.File("locked");
    WriteFileAtomic(locked, Bytes{1});
    // Without any permissions the file can't be opened by an ordinary user, which stands in for a
    // device the user has no rights to.
    chmod(locked.c_str(), 0);
    // A terminal another program holds for itself.
    testset::Emulator other(&loop);
    const std::string held = other.OpenPty();
    SerialPort holder(&loop);
    // The holder keeps the terminal open until the test ends, so the case that finds it occupied
    // has to run while this object lives.
    holder.Open(held, TestSetLineSettings());
    const bool root = geteuid() == 0;  // opens what is locked or held all the same
    const struct {
        int number;
        std::string device;
        const char* says;
    } cases[] = {
        {1, dir.File("ttyS0"), "такого устройства нет"},
        {1, file, "это не последовательный порт"},
        {1, locked,
         root ? "это не последовательный порт"
              : "нет прав на чтение и запись (пользователь должен быть в группе "
                "dialout)"},
        {1, held, root ? "открыт, но установка не отвечает" : "занят другой программой"},
        {100, "", "номер не называет устройства"},
    };
    for (const auto& c : cases) {
        link->PortNumber = c.number;
        // The number-to-device mapping is replaced for each case, so number 1 can lead to any of
        // the prepared paths. An empty path means that the number names no device, and then the
        // text has no brackets.
        link->PortDevice = [&c](int) { return c.device; };
        const std::string port = "Порт COM" + std::to_string(c.number) +
                                 (c.device.empty() ? "" : " (" + c.device + ")") + ": " + c.says +
                                 ".";
        EXPECT_EQ(NoLinkPortText(), "Нет связи с устройством!\n" + port +
                                        "\nДругой порт выбирается командой «Конфигурация → "
                                        "Порт обмена...».");
    }
}

TEST(PortNumbers, OnlyNumbersThatNameADeviceAreTaken) {
    const std::string nothing100 =
        "Номер порта 100 не называет устройства: 1–99 — COM-порты /dev/ttyS0–98, 101–199 — "
        "переходники USB–COM /dev/ttyUSB0–98, 201–299 — устройства USB CDC /dev/ttyACM0–98.";
    const struct {
        const char* typed;
        int value;
        std::vector<std::string> messages;
    } cases[] = {
        {"1", 1, {}},
        {"99", 99, {}},
        {"101", 101, {}},
        {"201", 201, {}},
        {"299", 299, {}},
        {"100", 7, {nothing100}},
        {"200", 7, {PortNumberNamesNothingText(200)}},
        {"300", 299, {"Значение не может быть больше, чем 299"}},
        {"0", 1, {"Значение не может быть меньше, чем 1"}},
        {"COM3", 7, {"Некорректное значение!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const TIntEditResult r = ValidatePortNumber(c.typed, 7);
        EXPECT_EQ(r.Value, c.value);
        EXPECT_EQ(r.Text, std::to_string(c.value));
        EXPECT_EQ(r.Messages, c.messages);
    }
}

TEST_F(ServiceFixture, CapabilitiesAreOfferedAndSixInputsAssumedOnlyWithoutACount) {
    NetworkSyncAvailable = GpsAvailable = AuxSupplyAvailable = false;
    AnalogInputCount = 3;
    AnalogFunctionsAvailable = false;
    // The three equipment flags are switched on unconditionally, but a known input count is kept
    // along with its measuring flag. Only a count of 0 is replaced by six inputs with measuring
    // functions.
    RefreshCapabilities();
    EXPECT_TRUE(NetworkSyncAvailable && GpsAvailable && AuxSupplyAvailable);
    EXPECT_EQ(AnalogInputCount, 3);
    EXPECT_FALSE(AnalogFunctionsAvailable);
    AnalogInputCount = 0;
    RefreshCapabilities();
    EXPECT_EQ(AnalogInputCount, 6);
    EXPECT_TRUE(AnalogFunctionsAvailable);
}

TEST(TimeOfDay, WrapsIntoOneDayAndRoundsToTheSecond) {
    EXPECT_EQ(TimeOfDay(-0.5 * kHour), (TTimeOfDay{23, 30, 0}));
    EXPECT_EQ(TimeOfDay(1 + 0.5 * kHour), (TTimeOfDay{0, 30, 0}));
    // 1e-9 of a day is under 0.1 ms. Cutting off the fraction would give 14 seconds, so the value
    // has to be rounded.
    EXPECT_EQ(TimeOfDay(12 * kHour + 30 * kMinute + 15 * kSecond - 1e-9), (TTimeOfDay{12, 30, 15}));
    // A tenth of a second before midnight rounds up to a full day, which must come out as 00:00:00
    // and not as hour 24.
    EXPECT_EQ(TimeOfDay(1 - 0.1 * kSecond), (TTimeOfDay{0, 0, 0}));
}

TEST(TimeText, FormatsAndParsesHoursMinutesSeconds) {
    std::string text = "00:00:00";
    FormatTimeHMS(text, 9 * kHour + 5 * kMinute + 7 * kSecond);
    EXPECT_EQ(text, "09:05:07");

    struct Case {
        const char* text;
        bool ok;
        TTimeOfDay time;
    };
    // Parsing is strict: two digits in each place, colons between them and every part in range.
    // "1_:00:00" is a field that is only partly filled in.
    const Case cases[] = {
        {"23:59:59", true, {23, 59, 59}}, {"00:00:00", true, {0, 0, 0}}, {"24:00:00", false, {}},
        {"12:60:00", false, {}},          {"12:00:60", false, {}},       {"1_:00:00", false, {}},
        {"12-00-00", false, {}},          {"12:00:0", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TDateTime t = -1;
        EXPECT_EQ(ParseTimeHMS(c.text, t), c.ok);
        if (c.ok) {
            // The parsed value is a fraction of a day and may be inexact in the last digits, so it
            // is compared after rounding to whole seconds.
            EXPECT_EQ(TimeOfDay(t), c.time);
        }
    }
}
