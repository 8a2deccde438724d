// Sound, mains synchronisation, GPS start time, password and device information on the wire.

#include "tests/testsys/shell/service/ServiceFixture.h"

namespace {
constexpr double kHour = 1.0 / 24;
constexpr double kMinute = kHour / 60;
constexpr double kSecond = kMinute / 60;
}  // namespace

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

TEST_F(ServiceFixture, GpsStartTimeIsSentInUtcAndWrapsAroundMidnight) {
    struct Case {
        const char* zone;
        double local;
        std::array<int, 3> utc;  // h, m, s
    };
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
    EXPECT_EQ(Sent(), (Bytes{0xE3, 6, 0xCF, 0xE0, 0xF0, 0xEE, 0xEB, 0xFC}));
    EXPECT_EQ(emulator.Password(), "Пароль");

    EXPECT_FALSE(SendSystemPassword(""));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Не задан пароль!"});
}

TEST_F(ServiceFixture, AboutDeviceAsksTheTestSetOrSaysThereIsNoLink) {
    std::string info;
    link->OnDeviceInfo = [&](const std::string& text) { info = text; };
    EXPECT_TRUE(SendAboutDevice());
    EXPECT_EQ(Sent(), Bytes{0xE1});
    EXPECT_EQ(info, emulator.DeviceInfoText);

    link->Connected = false;
    EXPECT_FALSE(SendAboutDevice());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Нет связи с устройством!"});
}

TEST_F(ServiceFixture, CapabilitiesAreOfferedAndSixInputsAssumedOnlyWithoutACount) {
    NetworkSyncAvailable = GpsAvailable = AuxSupplyAvailable = false;
    AnalogInputCount = 3;
    AnalogFunctionsAvailable = false;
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
    EXPECT_EQ(TimeOfDay(12 * kHour + 30 * kMinute + 15 * kSecond - 1e-9), (TTimeOfDay{12, 30, 15}));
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
            EXPECT_EQ(TimeOfDay(t), c.time);
        }
    }
}
