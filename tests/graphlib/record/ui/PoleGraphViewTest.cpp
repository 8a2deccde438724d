// A record built in memory (three voltages, three currents and four binary signals) shown in
// its window, printed to a two-page PDF (colour, then black and white) and copied as a picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <memory>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/record/ui/PoleGraphOutput.h"
#include "graphlib/record/ui/PoleGraphView.h"
#include "platform/qt/QtCanvas.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

// The colours the pixel counts look for. FillRecord gives them to Ua, Ib and K1, one channel in
// each of the three windows, so finding all three shows that every window painted its curves.
const TColor kUa = clYellow, kIb = clRed, kK1 = clAqua;

// Overwrites two globals: ConfigGraph goes back to defaults and the CreateHead() template gets ten
// channels. A caller must save ConfigGraph first, and clear the template once LoadData has taken
// the channels.
void FillRecord() {
    ConfigGraph = TConfigGraph{};
    SetDefaultConfigGraph(ConfigGraph);
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    head.RecordTitle = "Цифрограммы";
    const int n = 2000;
    const double dt = 0.0002;  // 5 kHz, 0.4 s
    MasReal t(n);
    // Times run from -0.1 to 0.2998 s, so zero, where the currents jump, lies inside the record.
    for (int i = 0; i < n; ++i) t[i] = i * dt - 0.1;
    const char* names[] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    const TColor colours[] = {kUa, clLime, clFuchsia, clWhite, kIb, clSilver};
    for (int c = 0; c < 6; ++c) {
        TData d;
        d.Name = names[c];
        d.Selected = 1;
        d.Window = c < 3 ? 1 : 2;
        d.Colour = colours[c];
        d.Times = t;
        MasReal& v = d.Values.Edit();
        v.resize(n);
        for (int i = 0; i < n; ++i) {
            // Voltages keep amplitude 100. Currents step from 5 to 20 after time zero.
            const double amp = c < 3 ? 100 : (t[i] > 0 ? 20 : 5);
            // The phase is worked out left to right as ((c % 3) * 2 * pi) / 3, so each group of
            // three is 120 degrees apart: c = 4 gives 1 and a lag of 2 pi / 3, the same as c = 1.
            v[i] = amp * std::sin(2 * M_PI * 50 * t[i] - c % 3 * 2 * M_PI / 3);
        }
        head.Channels.push_back(std::move(d));
    }
    for (int k = 0; k < 4; ++k) {
        TData d;
        d.Name = "K" + std::to_string(k + 1);
        d.Selected = 1;
        d.Kind = 1;
        d.Window = 3;
        d.Colour = k == 0 ? kK1 : ConfigGraph.ChannelColors[k + 4];
        d.Times = t;
        MasReal& v = d.Values.Edit();
        v.resize(n);
        // Each signal is 1 for one stretch, and the stretches are staggered: K1 from 0.02 to 0.1
        // s, K4 from 0.08 to 0.25 s. All of them rise and fall within the record.
        for (int i = 0; i < n; ++i) v[i] = t[i] > 0.02 * (k + 1) && t[i] < 0.1 + 0.05 * k ? 1 : 0;
        head.Channels.push_back(std::move(d));
    }
    head.ChannelCount = static_cast<int32_t>(head.Channels.size());
}

// Counts exact matches only: a pixel blended with its background by smoothing is not counted,
// which is why the tests compare the result with a lower bound.
int CountColour(const QImage& image, TColor colour) {
    const QRgb want = ToQColor(colour).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == want;
    return n;
}

// Shows one record in a real window for each test. The window owns the view as its child, while
// the display is held apart and only refers to the view as its host. ConfigGraph is global, so it
// is saved before FillRecord resets it and put back at the end.
class PoleGraphViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ConfigGraph;
        FillRecord();
        window_ = std::make_unique<QWidget>();
        window_->setWindowTitle("Запись аварии");
        window_->resize(1000, 700);
        view_ = new PoleGraphView(window_.get());
        view_->resize(1000, 700);
        pole_ = std::make_unique<TPoleCreate>(view_);
        pole_->Name = "Запись аварии";
        pole_->Config.AxisX.Name = "c";
        pole_->LoadData();
        pole_->ApplyXRange();
        window_->show();
        // Lets the show and resize events through first, so that Arrange works with the size the
        // widgets really have.
        QApplication::processEvents();
        pole_->Arrange();
        // The display keeps its own header after LoadData, so the shared template can be emptied
        // here. A test that opens a second display has to call FillRecord again.
        CreateHead().Clear();
    }
    void TearDown() override {
        // The display goes first, while the view it refers to still exists; deleting the window
        // then deletes the view.
        pole_.reset();
        window_.reset();
        ConfigGraph = saved_;
    }

    TConfigGraph saved_;
    std::unique_ptr<QWidget> window_;
    PoleGraphView* view_ = nullptr;
    std::unique_ptr<TPoleCreate> pole_;
};

}  // namespace

TEST_F(PoleGraphViewTest, ShowsAnalogAndDiscreteWindows) {
    ASSERT_EQ(pole_->WindowCount, 3);
    EXPECT_EQ(pole_->Windows[2]->DiscreteOnly, 1);
    EXPECT_EQ(pole_->LayoutValid, 1);
    EXPECT_EQ(view_->Display(), pole_.get());
    EXPECT_TRUE(view_->TimePanel()->isVisible());

    const std::string path = GrabToPng(*view_, "record_view.png");
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1000, 700));
    // Curves of every kind reached the screen in their colours.
    EXPECT_GT(CountColour(image, kUa), 200);
    EXPECT_GT(CountColour(image, kIb), 200);
    EXPECT_GT(CountColour(image, kK1), 100);
    // The black background of the plots.
    EXPECT_EQ(image.pixel(pole_->Windows[0]->BoxLeft + 3, pole_->Windows[0]->BoxTop + 3) & 0xFFFFFF,
              0u);
}

TEST_F(PoleGraphViewTest, BorderDragWithTheMouse) {
    QWidget* area = view_->PaintArea();
    const TWindowGraph& w0 = *pole_->Windows[0];
    const QPoint border(w0.BoxLeft + 100, w0.BoxTop + w0.BoxHeight + 1);
    // Copied as a number because w0 refers to the live window, whose height the drag changes.
    const int before = w0.BoxHeight;
    // From elsewhere: the pointer may still stand at the border since an earlier test, and a
    // move to where it stands is no move.
    QTest::mouseMove(area, border + QPoint(0, -60));
    // Moving without a button is enough to pick the border: DragWindow becomes the index of the
    // window above it, and the press that follows starts the drag from there.
    QTest::mouseMove(area, border);
    EXPECT_EQ(pole_->DragWindow, 0);
    EXPECT_EQ(area->cursor().shape(), Qt::SplitVCursor);
    QTest::mousePress(area, Qt::LeftButton, {}, border);
    QTest::mouseMove(area, border + QPoint(0, -40));
    QTest::mouseRelease(area, Qt::LeftButton, {}, border + QPoint(0, -40));
    EXPECT_EQ(pole_->Windows[0]->BoxHeight, before - 40);
    EXPECT_EQ(pole_->Config.HeightMode, 2);
}

TEST_F(PoleGraphViewTest, TimeScrollBarFollowsAndMovesTheRange) {
    TScrollTime& bar = view_->TimeScroll()->Bar();
    EXPECT_DOUBLE_EQ(bar.Min, pole_->GetMinX());
    EXPECT_DOUBLE_EQ(bar.Max, pole_->GetMaxX());
    int changes = 0;
    pole_->OnRangeChange = [&] { ++changes; };
    // Calls the bar's handler directly, in place of a drag with the mouse. Both ends of the range
    // move, yet the display must report a single change.
    bar.OnChange(0.0, 0.1);
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(pole_->XStart, 0.0, 1e-9);
    EXPECT_NEAR(pole_->XEnd, 0.1, 1e-9);
    GrabToPng(*view_, "record_view_zoomed.png");
}

// A view scrolled step by step paints the very pixels a display opened at the new range paints.
TEST_F(PoleGraphViewTest, ScrolledViewPaintsAsAFreshOneAtTheNewRange) {
    TScrollTime& bar = view_->TimeScroll()->Bar();
    // Three ranges 0.1 s wide, each overlapping the one before: 0 to 0.1, 0.013 to 0.113, then
    // 0.05 to 0.15.
    for (double start : {0.0, 0.013, 0.05}) bar.OnChange(start, start + 0.1);
    ASSERT_NEAR(pole_->XStart, 0.05, 1e-12);
    const QImage scrolled = view_->PaintArea()->grab().toImage();

    // SetUp emptied the template, so it is filled again; this also resets ConfigGraph, giving the
    // second display the same default settings as the first.
    FillRecord();
    QWidget window;
    window.resize(1000, 700);
    auto* view = new PoleGraphView(&window);
    view->resize(1000, 700);
    TPoleCreate fresh(view);
    fresh.Name = pole_->Name;
    fresh.Config.AxisX.Name = "c";
    fresh.LoadData();
    fresh.SetXStart(0.05);
    // Written as the same sum the scroll loop makes, start + 0.1, so both displays get the
    // identical double. The literal 0.15 is a slightly different number and could move a pixel.
    fresh.SetXEnd(0.05 + 0.1);
    fresh.ApplyXRange();
    window.show();
    QApplication::processEvents();
    fresh.Arrange();
    CreateHead().Clear();
    const QImage opened = view->PaintArea()->grab().toImage();

    ASSERT_EQ(scrolled.size(), opened.size());
    // Saved before the comparison, so there is a picture to look at when it fails.
    SaveImage(scrolled, "record_view_scrolled.png");
    EXPECT_TRUE(scrolled == opened);
}

TEST_F(PoleGraphViewTest, PrintsATwoPagePdfInColourAndBlackAndWhite) {
    const std::string pdf = TestOutputDir() + "record_print.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    // Draws on the current page only. Starting the second page is left to the caller, with the
    // same painter open throughout.
    EXPECT_TRUE(PrintPoleGraphPage(*pole_, printer, painter));
    pole_->Config.ColorPrint = false;
    printer.newPage();
    EXPECT_TRUE(PrintPoleGraphPage(*pole_, printer, painter));
    // Ending the painter completes the PDF, which must happen before the tools below read it.
    painter.end();
    // The pen width is a global that output may change, so it must be back at 1 or later screen
    // painting would use the wrong width.
    EXPECT_EQ(OutputPenWidth, 1);
    EXPECT_EQ(pole_->Target(), PaintTarget::Screen);  // laid out for the screen again

    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf)});
    // Also fails when pdfinfo cannot be started, so the test needs the Poppler tools on the path.
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression("Pages:\\s+2")));
    QProcess text;
    text.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The display's name must be printed once on each of the two pages.
    EXPECT_EQ(printed.count("Запись аварии"), 2);
    EXPECT_TRUE(printed.contains("Ua"));
    EXPECT_TRUE(printed.contains("K4"));
    // Pages to look at.
    QProcess::execute("pdftoppm", {"-png", "-r", "60", QString::fromStdString(pdf),
                                   QString::fromStdString(TestOutputDir() + "record_print")});
}

TEST_F(PoleGraphViewTest, CopiesAVectorPictureBesideABitmap) {
    CopyPoleGraphToClipboard(*pole_, 900, 500);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray svg = data->data("image/svg+xml");
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains("polyline") || svg.contains("path"));
    EXPECT_TRUE(data->hasImage());
    // Draws the picture afresh from the display rather than reading it back from the clipboard.
    const QImage image = PoleGraphToImage(*pole_, 900, 500);
    SaveImage(image, "record_clipboard.png");
    EXPECT_GT(CountColour(image, kIb), 100);
    EXPECT_EQ(OutputPenWidth, 1);
}

namespace {

/// Pixels of the colour in the square of radius r around (x, y).
int CountColourNear(const QImage& image, TColor colour, int x, int y, int r) {
    const QRgb want = ToQColor(colour).rgb();
    int n = 0;
    // Covers (2r + 1) squared pixels, 49 for r = 3. Marks at the start or end of the record may
    // lie near the edge, so positions outside the image are skipped.
    for (int j = y - r; j <= y + r; ++j)
        for (int i = x - r; i <= x + r; ++i) n += image.valid(i, j) && image.pixel(i, j) == want;
    return n;
}

}  // namespace

// Samples that stand between gaps of the record (or between a gap and its start or end) make
// no line: they show as short marks (three pixels long) of the curve's colour and width,
// whether a pixel holds a sample alone or a few of them, on the screen and in the picture,
// sparse or summed up by column.
TEST(PoleGraphView, SamplesBetweenGapsShowAsDots) {
    const TConfigGraph saved = ConfigGraph;
    const double gap = std::nan("");
    for (const int n : {201, 100001}) {  // 5 ms per sample; 10 us, many samples per column
        ConfigGraph = TConfigGraph{};
        SetDefaultConfigGraph(ConfigGraph);
        MasReal t(n), v(n, gap);
        for (int i = 0; i < n; ++i) t[i] = i * (1.0 / (n - 1));
        // An ordinary stretch at 1, and samples at -1 alone among gaps: at the start, two
        // inside, one pair close enough to share a pixel, and at the end.
        for (int i = n * 45 / 100; i < n * 55 / 100; ++i) v[i] = 1;
        // For n = 201 these are samples 0, 40, 60, 160 and 200, all outside the stretch at 1,
        // which covers samples 90 to 109.
        const std::vector<int> alone = {0, n / 5, n * 3 / 10, n * 8 / 10, n - 1};
        for (int i : alone) v[i] = -1;
        const int pair = n * 3 / 5;
        v[pair] = v[pair + 1] = -1;
        // With 201 samples, neighbours 5 ms apart fall on different pixels, so the second of the
        // pair is moved to 0.1 microseconds after the first. The times stay ascending.
        if (n < 1000) t[pair + 1] = t[pair] + 1e-7;
        std::vector<int> shown = alone;
        shown.push_back(pair);

        TFileHeadCreate& head = CreateHead();
        head.Clear();
        TData d;
        d.Name = "Ua";
        d.Selected = 1;
        d.Window = 1;
        d.Colour = kUa;
        d.Times = t;
        d.Values = v;
        head.Channels.push_back(std::move(d));
        head.ChannelCount = 1;
        QWidget window;
        window.resize(1000, 500);
        auto* view = new PoleGraphView(&window);
        view->resize(1000, 500);
        // The second display has no host and serves only the picture, so its layout never mixes
        // with the one on the screen. Both must load before the template is cleared.
        TPoleCreate pole(view), picturePole(nullptr);
        for (TPoleCreate* p : {&pole, &picturePole}) {
            p->LoadData();
            p->ApplyXRange();
        }
        window.show();
        QApplication::processEvents();
        pole.Arrange();
        head.Clear();

        auto check = [&](const QImage& image, const TWindowGraph& w, int width, const char* what) {
            for (int i : shown) {
                const int x = w.BoxLeft + int(std::lround((t[i] - w.XMin) / w.XPerPixel));
                // Image rows grow downwards, so the height of the value -1 above YMin is taken off
                // the bottom of the box.
                const int y =
                    w.BoxTop + w.BoxHeight - int(std::lround((-1 - w.YMin) / w.YPerPixel));
                // A mark is three pixels long and as thick as the curve: at least 3 pixels on the
                // screen and 6 in the picture. The radius of 3 leaves room for rounding of the
                // position.
                EXPECT_GE(CountColourNear(image, kUa, x, y, 3), 3 * width)
                    << what << ", " << n << " samples, sample " << i;
            }
        };
        const QImage screen = view->PaintArea()->grab().toImage();
        check(screen, *pole.Windows[0], 1, "screen");
        // The picture must be drawn before its window is read below, because drawing is what lays
        // out this display without a host.
        const QImage picture = PoleGraphToImage(picturePole, 1000, 500);
        check(picture, *picturePole.Windows[0], 2, "picture");
        if (n > 1000) {
            SaveImage(screen, "record_dots_screen.png");
            SaveImage(picture, "record_dots_picture.png");
        }
    }
    ConfigGraph = saved;
}

TEST(PoleGraphView, EitherCanGoFirst) {
    auto view = std::make_unique<PoleGraphView>();
    auto pole = std::make_unique<TPoleCreate>(view.get());
    EXPECT_EQ(view->Display(), pole.get());
    // Destroying the view must clear the display's Host; the Arrange and the destruction that
    // follow then run without one.
    view.reset();  // the display loses its host
    EXPECT_EQ(pole->Host, nullptr);
    pole->Arrange();
    pole.reset();

    PoleGraphView other;
    { TPoleCreate p(&other); }
    EXPECT_EQ(other.Display(), nullptr);
    // With the display gone first, the view must still be able to paint with nothing to show.
    other.PaintArea()->repaint();
}
