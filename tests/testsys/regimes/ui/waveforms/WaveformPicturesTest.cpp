// Pictures to look at: the preview of a recorded-waveform regime with channels of different
// lengths and a clipped current, the preview of an asynchronous run, and its impedance locus
// against a mho zone. Each is also checked for what it must show.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

#include "graphlib/record/PoleCreate.h"
#include "graphlib/record/ui/PoleGraphView.h"
#include "graphlib/zones/ZonaData.h"
#include "graphlib/zones/ZonaEllipse.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"
#include "tests/support/qt/WidgetGrab.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/Digram.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ui/ReportOutput.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int CountColour(const QImage& img, TColor colour) {
    const QRgb want = ToQColor(colour).rgb() & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == want;
    return n;
}

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        config.RangeAC.URange.Max = 125;
        config.RangeAC.IRange.Max = 10;
        view.resize(900, 520);
        view.show();
        InitResultHead(6, 0);
        preview = CreateResultPole(&view);
    }

    ScriptedMessages messages;
    TConfigGeneral config;
    PoleGraphView view;
    std::unique_ptr<TPoleCreate> preview;
};

}  // namespace

TEST_F(Pictures, RecordedWaveformPreview) {
    // A fault from a record: the voltage of phase A sags, its current rises to 20 A peak
    // (drawn at the 10 A x sqrt 2 limit); phase B's record is shorter than the others.
    TDigram digram;
    digram.Preview = preview.get();
    for (int p = 0; p < 3; ++p) {
        const double shift = -2 * kPi / 3 * p;
        const double end = p == 1 ? 0.12 : 0.2;
        for (double t = 0; t <= end + 1e-9; t += 0.0005) {
            const bool fault = t >= 0.06 && t < 0.14;
            const double u = (p == 0 && fault ? 30 : 80) * std::sin(2 * kPi * 50 * t + shift);
            const double i = (p == 0 && fault ? 20 : 3) * std::sin(2 * kPi * 50 * t + shift - 1.2);
            digram.Data.Times[p].push_back(t + (p == 1 ? 0.04 : 0));
            digram.Data.Values[p].push_back(u);
            digram.Data.Times[p + 3].push_back(t + (p == 1 ? 0.04 : 0));
            digram.Data.Values[p + 3].push_back(i);
        }
    }
    digram.UpdateGraph(config, true);
    QApplication::processEvents();
    const std::string path = GrabToPng(view, "digram_preview.png");
    EXPECT_FALSE(path.empty());

    ASSERT_EQ(preview->Windows.size(), 2u);  // voltages above, currents below
    EXPECT_NEAR(preview->GetMinX(), 0, 1e-12);
    EXPECT_NEAR(preview->GetMaxX(), 0.2, 1e-9);
    double largest = 0;
    for (double v : preview->Head->Channels[3].Values) largest = std::max(largest, std::fabs(v));
    EXPECT_NEAR(largest, 10 * std::sqrt(2.0), 1e-9);
    const QImage shot = view.grab().toImage();
    for (int k = 0; k < 3; ++k) EXPECT_GT(CountColour(shot, Settings.DisplayColors[k]), 200) << k;

    // Its protocol page, drawn as the preview window shows a sheet.
    config.BinaryIn[0].Enabled = true;
    config.BinaryIn[0].Name = "Отключение";
    digram.Trips.TripsIn[0].push_back({1, 0.0734, 0.0734});
    TReportPages pages;
    const std::vector<std::string> comment{"Проверка по записи аварии"};
    digram.AddReport(&comment, "Независимый источник", pages, config);
    InstallReportTextMetrics();
    const TPreparedReport report = PrepareProtocol(pages);
    ASSERT_EQ(report.Pages.size(), 1u);
    const QImage sheet = RenderReportPage(report, 0, 96 / 25.4);
    EXPECT_FALSE(SaveImage(sheet, "digram_protocol.png").empty());
    EXPECT_GT(CountColour(sheet, Settings.ReportColors[3]), 100);  // ia in the protocol colour
}

TEST_F(Pictures, AsynchronousRunPreviewAndLocus) {
    TDataBeat swing;
    swing.System1.XS = 2;
    swing.System2.XS = 2;
    swing.X1 = 4;
    swing.Slip = 0.05;
    TZonaData zones;
    swing.Zones = &zones;
    swing.Preview = preview.get();
    swing.Recalculate(config);
    QApplication::processEvents();
    EXPECT_FALSE(GrabToPng(view, "swing_preview.png").empty());
    EXPECT_DOUBLE_EQ(preview->GetMaxX(), swing.Times.back());
    EXPECT_NEAR(swing.Duration, 1.2, 1e-12);

    // The locus crosses a mho zone of 6 ohm reach at 80 degrees along X = 2 ohm.
    auto mho = std::make_unique<TZonaEllipse>();
    mho->Name = "Z1";
    mho->Reach = 6;
    mho->Angle = 80;
    mho->Colour = clLime;
    zones.Ellipses.push_back(std::move(mho));
    zones.ShowTrajectory = true;
    zones.AutoScale = false;
    zones.SetBounds({-12, -8, 12, 16});
    TZonaPaintStyle style;
    style.BackgroundColour = clBlack;
    style.AxisColour = clGray;
    style.TextColour = clWhite;
    style.TrajectoryColour = swing.Colour;
    const int w = 400, h = 400;
    QImage image(w, h, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        QtCanvas canvas(painter, &image);
        zones.Paint(canvas, TZonaPaintTarget::Metafile, w, h, style, -1, 80, {0, 0}, 1);
    }
    EXPECT_FALSE(SaveImage(image, "swing_locus.png").empty());
    EXPECT_GT(CountColour(image, clLime), 100);
    EXPECT_GT(CountColour(image, swing.Colour), 100);
    // Across the zone (R within 5 ohm of the centre) X stays near 2 ohm: the locus's pixels
    // there lie on one band of rows.
    const int row = zones.XToScreen(h, 2);
    int onBand = 0, off = 0;
    for (int y = 0; y < h; ++y)
        for (int x = zones.RToScreen(-5); x <= zones.RToScreen(5); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (ToQColor(swing.Colour).rgb() & 0xFFFFFF))
                (std::abs(y - row) <= 6 ? onBand : off)++;
    EXPECT_GT(onBand, 10 * off);
}
