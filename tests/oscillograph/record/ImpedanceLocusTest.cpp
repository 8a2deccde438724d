// The impedance locus of a recorded fault, read from its COMTRADE files into an impedance
// hodograph, against the window-by-window Fourier of the same samples: every point from the
// first period to the record's end, on a rate whose period is no whole number of samples and on
// uneven sample times.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/NumericUtils.h"
#include "graphlib/hodograph/Godograph.h"
#include "graphlib/hodograph/WindowGodographZ.h"
#include "oscillograph/FileHeadCom.h"
#include "oscillograph/PoleCom.h"
#include "oscillograph/RecordFormats.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

/// A 1999 binary record of U [kV] and I [kA] as a recorder keeps them (16-bit samples): a load,
/// then from 0.1 s a fault with a decaying offset in the current, harmonics and noise. With a
/// rate of 0 the times are the samples' own stamps [us], about 3333 a second with jitter.
void WriteFault(const TempDir& dir, int samples, int rate) {
    std::string cfg = "Bench,Fault,1999\r\n2,2A,0D\r\n";
    cfg += "1,U,A,,kV,0.005,0,0,-32767,32767,1,1,P\r\n";
    cfg += "2,I,A,,kA,0.0005,0,0,-32767,32767,1,1,P\r\n";
    cfg += "50\r\n" + std::string(rate ? "1\r\n" + std::to_string(rate) : "0\r\n0") + "," +
           std::to_string(samples) + "\r\n";
    cfg += "01/02/2021,10:00:00.000000\r\n01/02/2021,10:00:00.100000\r\nBINARY\r\n1\r\n";
    std::ofstream(dir.File("fault.cfg"), std::ios::binary) << cfg;

    std::mt19937 random(5);
    std::uniform_real_distribution<double> noise(-1, 1);
    std::ofstream out(dir.File("fault.dat"), std::ios::binary);
    for (int k = 0; k < samples; ++k) {
        const double step = 1e6 / 3333.0;
        const auto stamp = static_cast<uint32_t>(k * step + (k > 0 ? 40 * noise(random) : 0));
        const double t = rate ? k / static_cast<double>(rate) : stamp * 1e-6;
        const bool fault = t >= 0.1;
        const double w = 2 * kPi * 50 * t;
        const double u =
            fault ? 25 * std::sin(w + 0.2) + 1.5 * std::sin(3 * w) : 90 * std::sin(w + 0.5);
        const double i =
            fault ? 12 * std::sin(w - 1.1) + 9 * std::exp(-(t - 0.1) / 0.04) + 0.4 * std::sin(5 * w)
                  : 0.3 * std::sin(w);
        char record[12];
        const uint32_t n = static_cast<uint32_t>(k + 1);
        const auto su = static_cast<int16_t>(std::lround(u / 0.005 + 3 * noise(random)));
        const auto si = static_cast<int16_t>(std::lround(i / 0.0005 + 3 * noise(random)));
        std::memcpy(record, &n, 4);
        std::memcpy(record + 4, &stamp, 4);
        std::memcpy(record + 8, &su, 2);
        std::memcpy(record + 10, &si, 2);
        out.write(record, sizeof record);
    }
}

}  // namespace

TEST(ImpedanceLocusOfARecord, EveryPointIsTheFourierOfItsWindow) {
    InitConfigGraphUnit(kAnalysisRecordFormat);
    InitRecordFormats();
    ScriptedMessages messages;
    for (const int rate : {3333, 0}) {
        const std::string what = rate ? "a rate of 3333" : "stamped times";
        TempDir dir;
        WriteFault(dir, 2400, rate);
        TFileHeadCom& h = *FileHeadCom;
        h.Clear();
        h.Folder = dir.Path();
        h.FileName = "fault.cfg";
        h.ReadHead();
        MasReal t, u, i;
        h.ReadChannel(0, t, u);
        h.ReadChannel(1, t, i);
        ASSERT_EQ(t.size(), 2400u) << what;
        h.HodographX = 0;
        h.HodographY = 1;
        TPoleComGod pole(nullptr, 102);
        pole.Config.CurrentTolerance = 5;
        pole.LoadData();
        ASSERT_TRUE(messages.Texts().empty()) << what;
        ASSERT_EQ(pole.Windows.size(), 1u) << what;
        const auto& window = static_cast<TWindowGodographZ&>(*pole.Windows[0]);
        const TGodograph& locus = *window.Locus();

        // The window is framed by the first period as the display marks it.
        int32_t first = 0, last = 0;
        FindVisibleIndices(t, static_cast<int>(t.size()), t[0], t[0] + 0.02, first, last);
        ASSERT_EQ(first, 0) << what;
        const int width = last + 1, points = static_cast<int>(t.size()) - last;
        ASSERT_EQ(locus.PointCount(), points) << what;
        ASSERT_EQ(window.ValidFlags.size(), static_cast<size_t>(points)) << what;
        double imax = 0;
        for (double v : i) imax = std::max(imax, std::fabs(v));
        int valid = 0;
        for (int k = 0; k < points; ++k) {
            const MasReal wt(t.begin() + k, t.begin() + k + width);
            const MasReal wu(u.begin() + k, u.begin() + k + width);
            const MasReal wi(i.begin() + k, i.begin() + k + width);
            double T = 0, R = 0, X = 0;
            const bool ok = CalcImpedanceOverPeriod(wt, wu, wi, imax, 5, 50, T, R, X);
            ASSERT_EQ(window.ValidFlags[k], ok ? 1 : 0) << what << ", point " << k;
            EXPECT_EQ(locus.PointTimes[k], T) << what << ", point " << k;
            const double size = std::hypot(R, X) + 1e-3;
            EXPECT_NEAR(locus.Times[k], R, 1e-9 * size) << what << ", point " << k;
            EXPECT_NEAR(locus.Values[k], X, 1e-9 * size) << what << ", point " << k;
            valid += ok;
        }
        // The load's current is below 5 % of the fault's largest; the fault's windows count.
        EXPECT_EQ(window.ValidFlags.front(), 0) << what;
        EXPECT_EQ(window.ValidFlags.back(), 1) << what;
        EXPECT_GT(valid, points / 2) << what;
    }
    InitConfigGraphUnit(kTestSystemRecordFormat);
}
