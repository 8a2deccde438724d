#pragma once
// The canvas over a QPainter: screen widgets, bitmaps, printers and vector pictures.

#include <cstddef>
#include <memory>

#include "platform/Canvas.h"

class QPainter;
class QImage;
class QColor;

QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

class QtCanvas : public Canvas {
public:
    /// Paints through `painter`; `image`, when given, is the painter's device and lets
    /// GetPixel read pixels back.
    explicit QtCanvas(QPainter& painter, QImage* image = nullptr);
    ~QtCanvas() override;

    void DrawLine(TPoint from, TPoint to) override;
    void Polyline(const std::vector<TPoint>& points) override;
    void Polygon(const std::vector<TPoint>& points) override;
    void Rectangle(const TRect& r) override;
    void FillRect(const TRect& r) override;
    void Ellipse(const TRect& r) override;
    void Arc(const TRect& r, TPoint start, TPoint end) override;
    void TextOut(int x, int y, const std::string& utf8) override;
    TSize TextExtent(const std::string& utf8) override;
    void SetPixel(int x, int y, TColor c) override;
    TColor GetPixel(int x, int y) override;
    void SetClip(const std::optional<TRect>& r) override;
    TRect ClipRect() override;

    /// How many polylines and lines went straight into the painter's image instead of through
    /// Qt.
    int DirectPolylineCount() const { return directPolylines_; }

private:
    void ApplyPen();
    void ApplyBrush();
    void ApplyFont();
    /// Draws a polyline (or a line: two points) of the current pen straight into the painter's
    /// image when that gives Qt's pixels; false when Qt has to draw it.
    bool DirectPolyline(const TPoint* points, size_t count);

    /// The QFont made of the canvas's font fields and its metrics on the painter's device, kept
    /// while those fields and the device stay the same.
    struct FontCache;

    QPainter& p_;
    QImage* image_;
    std::unique_ptr<FontCache> fontCache_;
    int directPolylines_ = 0;
};
