#pragma once
// A canvas that records every operation, for tests of drawing code.
//
// Text metrics are fixed and simple, so that layouts computed from them are predictable: each
// character is 6/10 of the font's pixel height wide (rounded), a line is the pixel height high.

#include <map>
#include <utility>

#include "platform/Canvas.h"

class RecordingCanvas : public Canvas {
public:
    enum class OpKind {
        Line,
        Polyline,
        Polygon,
        Rectangle,
        FillRect,
        Ellipse,
        Arc,
        Text,
        Pixel,
        Clip
    };

    struct Op {
        OpKind kind;
        std::vector<TPoint> points;  // line: from, to; arc: start, end
        TRect rect;
        std::string text;
        Pen pen;
        Brush brush;
        Font font;
        TColor color = clNone;  // pixel colour
    };

    explicit RecordingCanvas(int width = 1000, int height = 1000)
        : width_(width), height_(height) {}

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

    const std::vector<Op>& Ops() const { return ops_; }
    std::vector<Op> OpsOf(OpKind kind) const;
    /// The texts drawn, in order.
    std::vector<std::string> Texts() const;
    void Clear() {
        ops_.clear();
        pixels_.clear();
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    Op Make(OpKind kind) const;

    int width_;
    int height_;
    std::vector<Op> ops_;
    std::optional<TRect> clip_;
    std::map<std::pair<int, int>, TColor> pixels_;
};
