// What the swing page draws and prints besides its regime: the slip curve of a swing and of an
// asynchronous run, the first trip of the watched contact and the protocol page.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/RecordingCanvas.h"
#include "testsys/modules/distance/SwingTest.h"
#include "testsys/shell/config/ConfigGeneral.h"

TEST(SwingPage, TheSlipCurveOfASwingAndOfAnAsynchronousRun) {
    TDataBeat b;
    b.Mode = 0;
    b.Slip = 0;  // no slip: a flat line over one second
    TSlipCurve c = CalcSlipCurve(b);
    EXPECT_EQ(c.Horizon, 1.0);
    ASSERT_EQ(c.S.size(), 100u);
    for (double s : c.S) EXPECT_EQ(s, 0);
    b.Slip = 0.1;
    b.System1.F = 50;
    EXPECT_NEAR(CalcSlipCurve(b).Horizon, 0.6, 1e-12);
    b.Slip = -0.1;
    EXPECT_NEAR(CalcSlipCurve(b).Horizon, 0.6, 1e-12);

    b.Mode = 1;
    b.SwingAmplitude = 0.5;
    b.SwingFrequency = 2;
    b.SwingTimeConstant = 1;
    c = CalcSlipCurve(b);
    EXPECT_NEAR(c.Horizon, 1.5, 1e-12);
    EXPECT_NEAR(c.S[0], 0.5, 1e-12);  // the swing starts at its amplitude
    EXPECT_NEAR(c.T[99], 1.5, 1e-12);
    EXPECT_NEAR(c.S[99], 0.5 * std::exp(-1.5) * std::sin(2 * M_PI * 2 * 1.5 + M_PI / 2), 1e-12);
    EXPECT_LE(c.Min, 0);
    EXPECT_NEAR(c.Max, 0.5, 1e-12);
    // No damping time constant: the oscillation does not decay.
    b.SwingTimeConstant = 0;
    EXPECT_NEAR(CalcSlipCurve(b).S[99], 0.5 * std::sin(2 * M_PI * 2 * 1.5 + M_PI / 2), 1e-12);

    RecordingCanvas canvas(199, 74);
    PaintSlipGraph(canvas, 199, 74, b);
    EXPECT_FALSE(canvas.Ops().empty());
}

TEST(SwingPage, TheProtocolShowsTheFirstTripOfTheContact) {
    TConfigGeneral config;
    TDataBeat b;
    b.Mode = 1;
    b.SwingAmplitude = 0.3;
    b.Contact = 2;
    TTrip trip;
    trip.State = 1;
    trip.Time = 0.734;
    b.Trips.TripsIn[1].push_back(trip);
    EXPECT_EQ(SwingFirstTrip(b), 0.734);
    TReportPages pages;
    int locusPaints = 0;
    AddSwingReport(
        b, config, nullptr, [&](Canvas&, int w, int h) { locusPaints += w == 250 && h == 250; },
        "(Дистанционная защита)", nullptr, pages);
    ASSERT_EQ(pages.size(), 1u);
    auto& page = static_cast<TFormReportBeat&>(*pages[0]);
    EXPECT_EQ(locusPaints, 1);
    EXPECT_EQ(page.rtabContact->Cell(0, 0), "2");
    EXPECT_EQ(page.rtabContact->Cell(0, 1), "     0.734");
    EXPECT_EQ(page.rlbRegim->Text, "Качания");
    EXPECT_FALSE(page.rbandAsync->Enabled);
    EXPECT_EQ(page.rtabSwing->Cell(0, 0), " 0.3000");

    b.Trips.ClearTrips();
    b.Mode = 0;
    TReportPages none;
    AddSwingReport(b, config, nullptr, {}, "(Дистанционная защита)", nullptr, none);
    auto& p2 = static_cast<TFormReportBeat&>(*none[0]);
    EXPECT_EQ(p2.rtabContact->Cell(0, 1), "");
    EXPECT_EQ(p2.rlbRegim->Text, "Асинхронный ход");
    EXPECT_FALSE(p2.rbandSwing->Enabled);
}
