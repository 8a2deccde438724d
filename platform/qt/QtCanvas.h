#pragma once
// The canvas over a QPainter: screen widgets, bitmaps, printers and vector pictures.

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

private:
    void ApplyPen();
    void ApplyBrush();
    void ApplyFont();

    QPainter& p_;
    QImage* image_;
};
