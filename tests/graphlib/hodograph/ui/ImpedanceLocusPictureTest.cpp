// An impedance hodograph of a synthetic fault painted against the relay's zones through the
// QPainter canvas and saved for looking at; and the hit test of the locus compared with the
// pixels the QPainter canvas really draws.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <random>

#include "graphlib/core/SystemValue.h"
#include "graphlib/hodograph/GodographZ.h"
#include "graphlib/hodograph/WindowGodographZ.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/zones/RioZones.h"
#include "platform/qt/QtCanvas.h"
#include "tests/graphlib/record/RecordFixtures.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

/// A host whose texts are measured in the fonts the picture is painted with.
class ImageHost : public FakeHost {
public:
    ImageHost(int w, int h) : FakeHost(w, h), measureImage_(8, 8, QImage::Format_RGB32) {
        painter_ = std::make_unique<QPainter>(&measureImage_);
        measure_ = std::make_unique<QtCanvas>(*painter_);
    }
    ~ImageHost() override {
        measure_.reset();
        painter_.reset();
    }
    Canvas& MeasureCanvas() override { return *measure_; }

private:
    QImage measureImage_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<QtCanvas> measure_;
};

class ImpedancePole : public TPoleGraph {
public:
    explicit ImpedancePole(IPoleGraphHost* host) : TPoleGraph(host) {
        Kind = 2;
        SubKind = 102;
        SourceFormat = 255;
        Head = std::make_unique<TFileHeadCreate>();
    }
    void LoadData() override {}
};

int CountPixels(const QImage& img, const QRect& r, TColor colour) {
    const QRgb want = ToQColor(colour).rgb() & 0xFFFFFF;
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == want) ++n;
    return n;
}

/// Zone 1 a quadrilateral with an arc, zone 2 a mho circle, a starting lens; line angle 75.
void RelayZones(TZonaData& set) {
    auto z1 = std::make_unique<TZonaPolyLine>();
    z1->Name = "Z1";
    z1->Colour = clGreen;
    z1->Elements = {TLinePoint{-1, -1.5}, TLinePoint{6, -1.5}, TArcPoint{7.2, 3, 4, 7.5},
                    TLinePoint{-2, 7.5}};
    set.PolyLines.push_back(std::move(z1));
    auto z2 = std::make_unique<TZonaEllipse>();
    z2->Name = "Z2";
    z2->Reach = 12;
    z2->Angle = 75;
    z2->Offset = 10;
    z2->Colour = clBlue;
    set.Ellipses.push_back(std::move(z2));
    auto start = std::make_unique<TZonaPolyLine>();
    start->Name = "Пуск";
    start->Colour = clPurple;
    start->PenStyle = PenStyle::Dash;
    BuildLensElements(75, 18, 4, 9, 0, start->Elements);
    set.PolyLines.push_back(std::move(start));
}

/// 0.2 s at 2 kHz: a load of 30 + j8 ohm at 1 A, a short dead interval, then a fault of
/// 2 + j5 ohm carrying 12 A whose arc resistance grows by 30 ohm per second.
void FaultRecord(MasReal& t, MasReal& u, MasReal& i) {
    const int n = 401;
    t = Ramp(n, 0.0005);
    u.assign(n, 0);
    i.assign(n, 0);
    for (int k = 0; k < n; ++k) {
        const double w = 2 * M_PI * 50 * t[k];
        double im = 0, r = 0, x = 0;
        if (k < 120) {
            im = 1, r = 30, x = 8;
        } else if (k >= 140) {
            im = 12, r = 2 + 30 * (t[k] - 0.07), x = 5;
        }
        const double z = std::hypot(r, x), phi = std::atan2(x, r);
        i[k] = im * std::sin(w);
        u[k] = im * z * std::sin(w + phi);
    }
}

}  // namespace

TEST(ImpedanceLocusPicture, LocusAgainstTheZones) {
    DefaultConfig cfg;
    const int W = 760, H = 560;
    ImageHost host(W, H);
    ConfigGraph.BackgroundColor = clWhite;
    ConfigGraph.ContrastColor = clBlack;
    ConfigGraph.ShowTimeScroll = false;
    ConfigGraph.AxisX.Name = "R";
    ConfigGraph.AxisY.Name = "X";
    ImpedancePole pole(&host);
    pole.Config.MainFrequency = 50;
    pole.Config.CurrentTolerance = 5;
    pole.Config.LineAngle = 75;
    pole.Config.ShowHodographTimePoints = true;
    pole.Config.HodographTimePoints = 6;
    RelayZones(*pole.Head->Zones);

    auto window = NewHodographWindow(&pole, 0);
    auto* w = static_cast<TWindowGodographZ*>(window.get());
    auto* c = static_cast<TGodograph*>(w->AddCurve(w->NewCurve()));
    c->Pen.Colour = clRed;
    c->Name = "Z";
    w->Legend.Lines.push_back({"Z", clRed});
    MasReal t, u, i;
    FaultRecord(t, u, i);
    c->SetPoints(u, i, t);
    pole.Windows.push_back(std::move(window));
    pole.WindowCount = 1;
    w->CalcImpedanceLocus();
    pole.SetFullXRange();
    pole.Arrange();
    ASSERT_EQ(pole.LayoutValid, 1);

    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QtCanvas canvas(painter, &image);
        pole.Paint(canvas);
    }
    EXPECT_FALSE(SaveImage(image, "impedance_locus.png").empty());

    // The load (30 + j8) lies outside every zone and was kept in view with them.
    EXPECT_LE(w->XMin, -5);
    EXPECT_GE(w->XMax, 30);
    EXPECT_DOUBLE_EQ(w->XPerPixel, w->YPerPixel);
    const QRect box(w->BoxLeft, w->BoxTop, w->BoxWidth, w->BoxHeight);
    EXPECT_GT(CountPixels(image, box, clGreen), 100);
    EXPECT_GT(CountPixels(image, box, clBlue), 100);
    EXPECT_GT(CountPixels(image, box, clPurple), 100);
    EXPECT_GT(CountPixels(image, box, clRed), 100);
    // Marks on the load and on the end of the fault.
    auto column = [&](double r) {
        return w->BoxLeft + int(std::lround((r - w->XMin) / w->XPerPixel));
    };
    auto row = [&](double x) { return w->BoxTop + int(std::lround((w->YMax - x) / w->YPerPixel)); };
    EXPECT_GT(CountPixels(image, QRect(column(30) - 3, row(8) - 3, 7, 7), clRed), 20);
    const double rEnd = c->Times.back(), xEnd = c->Values.back();
    EXPECT_NEAR(xEnd, 5, 0.1);
    EXPECT_GT(CountPixels(image, QRect(column(rEnd) - 3, row(xEnd) - 3, 7, 7), clRed), 20);
}

TEST(ImpedanceLocusPicture, HitTestAgreesWithThePaintedPixels) {
    // Segments drawn one by one on a white bitmap: exactly the pixels the painter changes are
    // the pixels the geometric test says a segment covers.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(0, 199);
    for (int width : {1, 3}) {
        int agree = 0, total = 0;
        for (int s = 0; s < 300; ++s) {
            const TPoint a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
            QImage image(200, 200, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                QtCanvas canvas(painter, &image);
                canvas.pen = Pen{clBlack, width, PenStyle::Solid, PenMode::Copy};
                canvas.DrawLine(a, b);
            }
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x) {
                    const bool painted = (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
                    const bool hit = SegmentCoversPixel(a, b, width, {x, y});
                    if (!painted && !hit) continue;
                    ++total;
                    if (painted == hit) ++agree;
                }
        }
        ASSERT_GT(total, 0);
        if (width == 1)
            EXPECT_EQ(agree, total);
        else  // wide pens: pixel centres on the band's edge may fall either way
            EXPECT_GE(static_cast<double>(agree) / total, 0.98) << agree << " of " << total;
    }
}
