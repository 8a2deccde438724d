/*
 * Paints through a QtCanvas into in-memory images and checks the pixels, by single samples or
 * against a reference picture. Generators of random curves and clips feed LinePictures, which
 * paints each scene once through the canvas and once with plain QPainter calls and compares the
 * bytes. The canvas's count of directly drawn polylines tells which path it took, so the tests
 * check both that the direct path gives Qt's pixels and that it is declined where it must be. The
 * random engines have constant seeds, so a failing case comes back when the same build runs again.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/qt/QtCanvas.h"
#include "tests/support/qt/WidgetGrab.h"

TEST(QtCanvas, InvertingPenRestoresThePictureWhenDrawnTwice) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtCanvas c(painter, &image);
    c.pen.color = clRed;
    c.DrawLine({0, 10}, {39, 10});
    EXPECT_EQ(c.GetPixel(5, 10), clRed);

    // The pen is still red, yet white turns black: this mode inverts what is already there and
    // does not use the pen's colour.
    c.pen.mode = PenMode::Not;
    c.DrawLine({5, 0}, {5, 39});
    EXPECT_EQ(c.GetPixel(5, 20), clBlack);  // white inverted
    c.DrawLine({5, 0}, {5, 39});
    EXPECT_EQ(c.GetPixel(5, 20), clWhite);
    // The point where the lines cross: the first inverting pass changed its red, the second
    // brought it back.
    EXPECT_EQ(c.GetPixel(5, 10), clRed);
}

TEST(QtCanvas, LinesLeaveOutTheirLastPixel) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtCanvas c(painter, &image);
    c.pen.color = clBlue;
    // The line covers x from 2 to 9. A next LineTo would start at 10, so joined segments paint
    // their common point once, which matters for pens that invert.
    c.MoveTo(2, 5);
    c.LineTo(10, 5);
    EXPECT_EQ(c.GetPixel(9, 5), clBlue);
    EXPECT_EQ(c.GetPixel(10, 5), clWhite);
}

TEST(QtCanvas, CyrillicTextRenders) {
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read and the image is saved.
        QPainter painter(&image);
        QtCanvas c(painter, &image);
        c.font.height = 16;
        c.brush.style = BrushStyle::Clear;
        const TSize size = c.TextExtent("Осциллограф");
        // Glyph shapes depend on the fonts installed, so the test sets only lower bounds: a width
        // for the eleven letters, a height, and later a number of dark pixels.
        EXPECT_GT(size.cx, 60);
        EXPECT_GE(size.cy, 16);
        c.TextOut(4, 4, "Осциллограф");
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);
    SaveImage(image, "qtcanvas_text.png");
}

namespace {

/// The pen QtCanvas sets for a solid line of width 1 or less in copy mode.
QPen QtLinePen(TColor c) {
    // The flat cap leaves the end point of the line unpainted, the rule the canvas keeps for its
    // own lines; another cap would add a pixel to the reference picture.
    QPen pen(ToQColor(c), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

/// How a picture is painted on: an integer shift and an optional clip (in shifted coordinates).
struct LineScene {
    QPoint shift;
    // In the coordinates of the points, before the shift. An empty rectangle is not the same as no
    // clip: it hides the whole curve.
    std::optional<QRect> clip;
};

/// A picture painted through a QtCanvas beside the same picture painted by Qt's own polyline;
/// the painters stay open from one curve to the next.
struct LinePictures {
    explicit LinePictures(QImage::Format format)
        : canvasImage(100, 300, format),
          qtImage(100, 300, format),
          canvasPainter(&canvasImage),
          qtPainter(&qtImage) {}

    /// Paints `points` on the scene into both pictures from the same background, as a polyline
    /// or (two points) as a line; tells whether the canvas drew straight into its image.
    bool Paint(const LineScene& s, const std::vector<TPoint>& points, TColor colour,
               bool line = false) {
        // The fill writes whole 32-bit words, so only formats of four bytes per pixel may be used
        // here; such rows have no padding, and width times height covers the buffer. The alpha is
        // ff, so the word means the same colour in plain and premultiplied formats.
        for (QImage* image : {&canvasImage, &qtImage})
            std::fill_n(reinterpret_cast<uint32_t*>(image->bits()),
                        image->width() * image->height(), 0xfffaf8f0u);
        // The painters still carry the shift and clip of the previous curve. Without the reset the
        // shifts would add up and an old clip would cut a scene that has none.
        for (QPainter* p : {&canvasPainter, &qtPainter}) {
            p->resetTransform();
            p->setClipping(false);
            p->translate(s.shift);
        }
        // A new canvas for each scene, so its count starts at zero and a count of 1 at the end
        // speaks of this curve alone.
        QtCanvas c(canvasPainter);
        // TRect's right and bottom lie just past the area, while QRect::right() is the last column
        // inside. For left 10 and width 5 the canvas needs 15, where right() would give 14.
        if (s.clip)
            c.SetClip(TRect{s.clip->left(), s.clip->top(), s.clip->left() + s.clip->width(),
                            s.clip->top() + s.clip->height()});
        c.pen.color = colour;
        if (line)
            c.DrawLine(points[0], points[1]);
        else
            c.Polyline(points);

        if (s.clip) qtPainter.setClipRect(*s.clip);
        qtPainter.setPen(QtLinePen(colour));
        std::vector<QPoint> q;
        for (const TPoint& pt : points) q.emplace_back(pt.x, pt.y);
        if (line)
            qtPainter.drawLine(q[0], q[1]);
        else
            qtPainter.drawPolyline(q.data(), static_cast<int>(q.size()));
        // A single line drawn with DrawLine is counted in the same way as a polyline.
        return c.DirectPolylineCount() == 1;
    }
    // Compares raw memory, so the unused top byte of an RGB32 pixel must agree as well. Both
    // images have one size and format, so the length of one serves for both.
    bool Same() const {
        return std::memcmp(canvasImage.constBits(), qtImage.constBits(),
                           canvasImage.sizeInBytes()) == 0;
    }

    // The images stand before the painters: members are destroyed in reverse order, and a painter
    // must end while its image still exists.
    QImage canvasImage;
    QImage qtImage;
    QPainter canvasPainter;
    QPainter qtPainter;
};

std::string Describe(const LineScene& s, const std::vector<TPoint>& points) {
    std::string d = "shift " + std::to_string(s.shift.x()) + "," + std::to_string(s.shift.y());
    if (s.clip)
        d += " clip " + std::to_string(s.clip->x()) + "," + std::to_string(s.clip->y()) + " " +
             std::to_string(s.clip->width()) + "x" + std::to_string(s.clip->height());
    d += " points";
    // At most 40 points are printed; a longer curve is cut without a mark.
    for (size_t i = 0; i < points.size() && i < 40; ++i)
        d += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    return d;
}

/// A record display's curve: per pixel column its extremes (one point when they meet) or its
/// first, extreme and last points, with flat runs, small steps and jumps of hundreds of pixels.
std::vector<TPoint> Envelope(std::mt19937& rng, int left, int columns, int height) {
    // A column gives one to four points, so 48 columns give at most 192.
    std::vector<TPoint> pts;
    // Now and then on the picture's edge, or once in a while past it.
    const int margin = rng() % 8 == 0 ? 2 : 1;
    int y = static_cast<int>(rng() % height);
    // Both ends are included: pick(-2, 2) takes a remainder of 5 and gives -2 to 2.
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    for (int x = left; x < left + columns; ++x) {
        switch (rng() % 6) {
            case 0:
                break;  // flat
            case 1:
                y += pick(-2, 2);
                break;
            case 2:
                y += pick(-40, 40);
                break;
            case 3:
                y = pick(0, height - 1);
                break;  // a jump
            default:
                y += pick(-8, 8);
                break;
        }
        // With height 300 and margin 1, y stays within -1 to 300, one row beyond the picture at
        // either end; margin 2 allows -2 to 301.
        y = std::clamp(y, -margin, height - 1 + margin);
        // In one column of three there is no second value, so the short form below adds a single
        // point.
        const int other =
            std::clamp(y + (rng() % 3 == 0 ? 0 : pick(-30, 30)), -margin, height - 1 + margin);
        if (rng() % 4 == 0) {
            // A long record's column: its first sample, its extremes and its last sample, the
            // runs between them going over each other.
            int lo = std::min(y, other) - pick(0, 20), hi = std::max(y, other) + pick(0, 20);
            lo = std::clamp(lo, -margin, height - 1 + margin);
            hi = std::clamp(hi, -margin, height - 1 + margin);
            // Either extreme may come first, so the runs inside a column go up then down as well
            // as down then up.
            if (rng() % 2) std::swap(lo, hi);
            for (int row : {y, lo, hi, other}) pts.push_back({x, row});
            // The curve left this column at its last sample, so the walk goes on from there.
            y = other;
        } else if (rng() % 2) {
            // The two orders of the pair make the joint to the next column start at the walk's own
            // y or at the other value.
            pts.push_back({x, y});
            if (other != y) pts.push_back({x, other});
        } else {
            if (other != y) pts.push_back({x, other});
            pts.push_back({x, y});
        }
    }
    return pts;
}

/// Anything: long and short segments of every slope, repeated and closing vertices, vertices on
/// and beyond the picture's edges.
std::vector<TPoint> Wild(std::mt19937& rng, int n, int width, int height) {
    std::vector<TPoint> pts;
    for (int i = 0; i < n; ++i) {
        // A repeated vertex makes a segment of no length in the middle of a polyline.
        if (!pts.empty() && rng() % 8 == 0) {
            pts.push_back(pts.back());
        } else if (!pts.empty() && rng() % 3 == 0) {
            // A step of at most 3 pixels each way, for segments so short that rounding decides
            // their pixels.
            const TPoint b = pts.back();
            pts.push_back(
                {b.x + static_cast<int>(rng() % 7) - 3, b.y + static_cast<int>(rng() % 7) - 3});
        } else {
            // For width 100 this gives x from -2 to 101, so a vertex can lie up to two pixels
            // outside on either side.
            pts.push_back({static_cast<int>(rng() % (width + 4)) - 2,
                           static_cast<int>(rng() % (height + 4)) - 2});
        }
    }
    // Closing adds one more point than asked for. Two-point curves are left open, so they stay a
    // single line.
    if (n > 2 && rng() % 6 == 0) pts.push_back(pts.front());
    return pts;
}

/// No clip, the bounds of `points` (vertices on every edge), or a rectangle that may cut them.
std::optional<QRect> AnyClip(std::mt19937& rng, const std::vector<TPoint>& points) {
    // Kinds 0 and 3 both mean no clip, so about half of the scenes are unclipped.
    const int clipKind = static_cast<int>(rng() % 4);
    if (clipKind == 1) {
        // The search needs at least one point; with none, the starting extremes would remain as
        // the corners.
        int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
        for (const TPoint& p : points)
            l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
        // A QRect made from two corners includes both: x from 5 to 9 gives width 5, and the
        // outermost vertices stay just inside the clip.
        return QRect(QPoint(l, t), QPoint(r, b));
    }
    if (clipKind == 2) {
        const int l = static_cast<int>(rng() % 100) - 20;
        const int t = static_cast<int>(rng() % 300) - 20;
        // Width and height can be 0, which gives a clip that lets nothing through; the corner can
        // lie outside the picture.
        return QRect(l, t, static_cast<int>(rng() % 150), static_cast<int>(rng() % 300));
    }
    return std::nullopt;
}

}  // namespace

TEST(QtCanvas, PolylinesDrawnStraightIntoTheImageHaveQtsPixels) {
    std::mt19937 rng(17);
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                      QImage::Format_ARGB32_Premultiplied};
    const TColor colours[] = {clBlack, clRed, RGB(12, 200, 77), clWhite};
    const int width = 100, height = 300;
    std::vector<std::unique_ptr<LinePictures>> pictures;
    for (QImage::Format f : formats) pictures.push_back(std::make_unique<LinePictures>(f));
    int direct = 0;
    const int cases = 1600;
    for (int i = 0; i < cases; ++i) {
        LineScene s;
        s.shift = QPoint(static_cast<int>(rng() % 7) - 3, static_cast<int>(rng() % 7) - 3);
        std::vector<TPoint> pts;
        const int kind = static_cast<int>(rng() % 10);
        // Six curves in ten are envelopes. Their last column is at most 17 + 47 = 64, so even
        // shifted by 3 they stay within the width of 100. The others have 2 to 4 points or 2 to
        // 31.
        if (kind < 6)
            pts = Envelope(rng, static_cast<int>(rng() % 20) - 2, static_cast<int>(rng() % 48) + 1,
                           height);
        else
            pts = Wild(rng, 2 + static_cast<int>(rng() % (kind < 8 ? 3 : 30)), width, height);
        // The clip is chosen after the points because it may be their bounds.
        s.clip = AnyClip(rng, pts);
        // Three formats and four colours have no common divisor, so every 12 cases go through all
        // their pairs.
        LinePictures& picture = *pictures[i % 3];
        direct += picture.Paint(s, pts, colours[i % 4]);
        // Stops at the first difference, since the next scene would paint over the pictures.
        ASSERT_TRUE(picture.Same()) << Describe(s, pts);
    }
    // Most of these curves lie inside the picture: the direct path must take them.
    EXPECT_GT(direct, cases / 3);
}

TEST(QtCanvas, LinesDrawnStraightIntoTheImageHaveQtsPixels) {
    // Frames, grids, ticks and separators: lines along an axis across the picture, short ticks,
    // lines of any slope, lines of no length, ends on and beyond the picture's edges.
    std::mt19937 rng(29);
    const int width = 100, height = 300;
    LinePictures rgb(QImage::Format_RGB32), argb(QImage::Format_ARGB32_Premultiplied);
    // For size 100 this gives -3 to 102, three pixels past either edge.
    auto coordinate = [&](int size) { return static_cast<int>(rng() % (size + 6)) - 3; };
    int direct = 0;
    const int cases = 1200;
    for (int i = 0; i < cases; ++i) {
        TPoint a{coordinate(width), coordinate(height)}, b{coordinate(width), coordinate(height)};
        switch (rng() % 5) {
            case 0:
                b.y = a.y;
                break;
            case 1:
                b.x = a.x;
                break;
            case 2:
                b = {a.x + static_cast<int>(rng() % 9) - 4, a.y + static_cast<int>(rng() % 9) - 4};
                break;
            case 3:
                b = a;
                break;
            default:
                break;
        }
        const std::vector<TPoint> pts{a, b};
        LineScene s;
        s.shift = QPoint(static_cast<int>(rng() % 5) - 2, static_cast<int>(rng() % 5) - 2);
        // For a line along an axis the bounds are one pixel thick, and for a line of no length a
        // single pixel, so the clip's edges fall exactly on the line.
        s.clip = AnyClip(rng, pts);
        LinePictures& picture = i % 2 ? rgb : argb;
        direct += picture.Paint(s, pts, i % 3 ? clBlack : RGB(200, 30, 90), true);
        ASSERT_TRUE(picture.Same()) << Describe(s, pts);
    }
    EXPECT_GT(direct, cases / 2);
}

TEST(QtCanvas, PolylinesTheDirectPathCannotMatchAreLeftToQt) {
    const std::vector<TPoint> curve{{10, 10}, {10, 80}, {11, 5},  {11, 60}, {12, 30},
                                    {40, 90}, {41, 2},  {70, 20}, {95, 95}};
    // The defaults let a row name only the painter setup when its format and pixel ratio are the
    // usual ones.
    struct Case {
        const char* name;
        std::function<void(QPainter&)> setup;
        QImage::Format format = QImage::Format_RGB32;
        qreal pixelRatio = 1;
    };
    const Case cases[] = {
        {"scaled", [](QPainter& p) { p.scale(2, 1.5); }},
        {"rotated", [](QPainter& p) { p.rotate(10); }},
        {"half-pixel shift", [](QPainter& p) { p.translate(0.5, 0); }},
        {"smoothed", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }},
        {"translucent", [](QPainter& p) { p.setOpacity(0.5); }},
        {"two-rectangle clip",
         [](QPainter& p) { p.setClipRegion(QRegion(0, 0, 100, 40) + QRegion(0, 60, 50, 40)); }},
        {"clip off whole pixels", [](QPainter& p) { p.setClipRect(QRectF(0.5, 0.5, 60.3, 70.2)); }},
        {"16-bit pixels", [](QPainter&) {}, QImage::Format_RGB16},
        {"device pixel ratio 2", [](QPainter&) {}, QImage::Format_RGB32, 2},
    };
    for (const Case& c : cases) {
        QImage viaCanvas(100, 100, c.format), viaQt(100, 100, c.format);
        for (QImage* image : {&viaCanvas, &viaQt}) {
            image->fill(Qt::white);
            // Set before a painter is opened, because the painter takes the ratio into its
            // transform when it begins.
            image->setDevicePixelRatio(c.pixelRatio);
        }
        {
            QPainter p(&viaCanvas);
            // The painter is put into its state before the canvas is made on it, and the reference
            // painter below gets the same setup.
            c.setup(p);
            QtCanvas canvas(p);
            canvas.pen.color = clBlue;
            canvas.Polyline(curve);
            EXPECT_EQ(canvas.DirectPolylineCount(), 0) << c.name;
        }
        {
            QPainter p(&viaQt);
            c.setup(p);
            p.setPen(QtLinePen(clBlue));
            std::vector<QPoint> q;
            for (const TPoint& pt : curve) q.emplace_back(pt.x, pt.y);
            p.drawPolyline(q.data(), static_cast<int>(q.size()));
        }
        EXPECT_EQ(viaCanvas, viaQt) << c.name;
    }

    // Pens other than a thin solid copy.
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter p(&image);
    QtCanvas canvas(p);
    const Pen pens[] = {{clBlue, 2, PenStyle::Solid, PenMode::Copy},
                        {clBlue, 1, PenStyle::Dash, PenMode::Copy},
                        {clBlue, 1, PenStyle::Solid, PenMode::Xor},
                        {clBlue, 1, PenStyle::Solid, PenMode::Not}};
    // The count adds up over the pens, so one check after the loop covers all four.
    for (const Pen& pen : pens) {
        canvas.pen = pen;
        canvas.Polyline(curve);
    }
    EXPECT_EQ(canvas.DirectPolylineCount(), 0);
    // Width 0 is drawn as width 1. The same canvas now takes the direct path for the same curve,
    // which shows that the pens, not the painter or the points, kept it away before.
    canvas.pen = {clBlue, 0, PenStyle::Solid, PenMode::Copy};
    canvas.Polyline(curve);
    EXPECT_EQ(canvas.DirectPolylineCount(), 1);
}

TEST(QtCanvas, TextInAChangedFontLooksAsFromAFreshCanvas) {
    struct Step {
        int height;
        bool bold;
        const char* text;
    };
    // The third step returns to the first font with another text, and the fourth changes boldness
    // alone, so a font kept from an earlier step by height only would show.
    const Step steps[] = {
        {12, false, "Фаза A"}, {20, true, "Фаза B"}, {12, false, "Фаза C"}, {12, true, "Фаза C"}};
    QImage kept(200, 160, QImage::Format_RGB32), fresh(200, 160, QImage::Format_RGB32);
    kept.fill(Qt::white);
    fresh.fill(Qt::white);
    QPainter keptPainter(&kept);
    QtCanvas keptCanvas(keptPainter);
    QPainter freshPainter(&fresh);
    int y = 0;
    for (const Step& s : steps) {
        // Made anew for each step, so it has no font left from the step before, while keptCanvas
        // lives through all four.
        QtCanvas freshCanvas(freshPainter);
        for (Canvas* c : {static_cast<Canvas*>(&keptCanvas), static_cast<Canvas*>(&freshCanvas)}) {
            c->font.height = s.height;
            c->font.bold = s.bold;
            c->brush.style = BrushStyle::Clear;
        }
        EXPECT_EQ(keptCanvas.TextExtent(s.text), freshCanvas.TextExtent(s.text)) << s.text;
        keptCanvas.TextOut(4, y, s.text);
        freshCanvas.TextOut(4, y, s.text);
        // The tallest text is 20 and the rows start at 0, 36, 72 and 108, so they stay apart
        // within the 160 pixels.
        y += 36;
    }
    // Both painters end first, so that all drawing has reached the images before they are
    // compared.
    keptPainter.end();
    freshPainter.end();
    EXPECT_EQ(kept, fresh);
    SaveImage(kept, "qtcanvas_text_fonts.png");
}
