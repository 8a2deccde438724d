/*
 * Checks default settings, label lookups, millimetre conversion, time zone arithmetic, version
 * texts and waiting in the event loop. The tests do not build on one another, but some depend on
 * process-wide state: the SystemValue global, the time zone and the event loop that Delay runs.
 * Those that change such state do so under an object local to the test or block.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "graphlib/core/SystemValue.h"
#include "platform/EventLoop.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/ScopedValue.h"

TEST(SystemValue, Defaults) {
    const TSystemValue v;
    EXPECT_EQ(v.PrinterPixelsX, 0);
    EXPECT_EQ(v.FontName, "Microsoft Sans Serif");
    EXPECT_EQ(v.FontSize, 8);
    EXPECT_EQ(v.SmallFontSize, 6);
    EXPECT_EQ(v.PrintFontSize, 6);
    EXPECT_EQ(v.StrokeFont, nullptr);
    EXPECT_EQ(GraphToolMode, 0);
    EXPECT_EQ(OscCommand, 0);
}

TEST(Labels, RecordFormatsAndFaultTypes) {
    EXPECT_EQ(GetRecordFormatIndex("ZIRIZI (*.FLS)"), 2);
    EXPECT_EQ(GetRecordFormatIndex("РПН (*.RPN)"), 4);
    // Labels match exactly, including case. Unknown text gives 0, which is also the index of the
    // first label, so the result alone cannot tell the two apart.
    EXPECT_EQ(GetRecordFormatIndex("zirizi (*.fls)"), 0);
    EXPECT_EQ(GetRecordFormatIndex(""), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetRecordFormatIndex(GetRecordFormatLabel(i)), i);
    EXPECT_EQ(GetRecordFormatLabel(0), "Текстовый (*.TGR)");
    EXPECT_EQ(GetRecordFormatLabel(5), "");
    EXPECT_EQ(GetRecordFormatLabel(-1), "");
    EXPECT_EQ(GetFaultTypeName(0), "Трехфазное КЗ");
    EXPECT_EQ(GetFaultTypeName(6), "Однофазное CN");
    EXPECT_EQ(GetFaultTypeName(7), "");
    EXPECT_EQ(GetFaultTypeName(-1), "");
}

TEST(MmToPixels, PrinterResolutionAndTiesToEven) {
    ScopedValue keep(SystemValue);
    SystemValue.PrinterPixelsX = 0;
    EXPECT_EQ(MmToPixelsX(25.4), 0);  // before the first print
    SystemValue.PrinterPixelsX = 600;
    // 254 pixels per inch is 10 per millimetre, so 0.25 mm falls exactly on the tie 2.5.
    SystemValue.PrinterPixelsY = 254;
    EXPECT_EQ(MmToPixelsX(25.4), 600);
    EXPECT_EQ(MmToPixelsY(0.5), 5);   // 5.0
    EXPECT_EQ(MmToPixelsY(0.25), 2);  // 2.5 -> 2
    EXPECT_EQ(MmToPixelsY(0.35), 4);  // 3.5 -> 4
    EXPECT_EQ(MmToPixelsY(-0.25), -2);
    EXPECT_EQ(MmToPixelsX(1e300), 0);  // out of range
}

TEST(LocalTimeToUtc, FixedZoneAndDaylightTime) {
    {
        ScopedTimeZone tz("EET-2");  // UTC+2 without daylight time
        // Dates count in days, so .5 is noon and two hours are 2.0 / 24.
        const TDateTime local = 45000.5;
        EXPECT_NEAR(LocalTimeToUtc(local), local - 2.0 / 24, 1e-12);
    }
    {
        ScopedTimeZone tz("EET-2EEST,M3.5.0/3,M10.5.0/4");
        int32_t bias = 0;
        ASSERT_TRUE(TimeZoneBiasAt(1719835200, bias));  // 2024-07-01 12:00 UTC: daylight time
        // The bias is in minutes and is UTC minus local time: three hours ahead gives -180.
        EXPECT_EQ(bias, -180);
        ASSERT_TRUE(TimeZoneBiasAt(1704110400, bias));  // 2024-01-01 12:00 UTC
        EXPECT_EQ(bias, -120);
    }
    {
        ScopedTimeZone tz("UTC0");
        EXPECT_EQ(LocalTimeToUtc(100.25), 100.25);
    }
}

TEST(TVerInfoRes, VersionOfTheBuild) {
    const TVerInfoRes info("/opt/duzu/bin/duzu");
    EXPECT_TRUE(std::regex_match(info.GetFileVersionText(), std::regex(R"(\d+\.\d+ \(\d+\.\d+\))")))
        << info.GetFileVersionText();
    EXPECT_EQ(info.GetFileVersionText(),
              std::to_string(info.Major()) + "." + std::to_string(info.Minor()) + " (" +
                  std::to_string(info.Release()) + "." + std::to_string(info.Build()) + ")");
    EXPECT_EQ(info.GetStringValue(2),
              std::to_string(info.Major()) + "." + std::to_string(info.Minor()) + "." +
                  std::to_string(info.Release()) + "." + std::to_string(info.Build()));
    EXPECT_EQ(info.GetStringValue(6), "duzu");
    // Indexes without a text give an empty string.
    EXPECT_EQ(info.GetStringValue(0), "");
    EXPECT_EQ(info.GetStringValue(200), "");
#ifndef NDEBUG
    EXPECT_EQ(info.Flags(), std::vector<std::string>{"Debug"});
#endif
}

TEST(Delay, ZeroProcessesPendingEventsOnceWithoutTime) {
    VirtualEventLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int reads = 0;
    const int watch = loop.WatchReadable(fds[0], [&] {
        char c;
        // Takes one byte per call, so after the first pass the second byte keeps the pipe readable
        // until the next wait.
        if (read(fds[0], &c, 1) == 1) ++reads;
    });
    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    Delay(0);
    EXPECT_EQ(reads, 1);  // one pass
    EXPECT_EQ(loop.NowMs(), 0);
    Delay(65535);  // the longest wait, in virtual time
    EXPECT_EQ(loop.NowMs(), 65535);
    EXPECT_EQ(reads, 2);
    // The watch ends before its descriptor is closed, so the loop is not left watching a closed
    // one.
    loop.Unwatch(watch);
    close(fds[0]);
    close(fds[1]);
}
