#pragma once
// The floor of a drawing: its drawing calls, made once more on the same kind of canvas from a
// list kept of them. A repaint must at least hand the canvas every line, shape and text of its
// picture, and the canvas must rasterise them; the layout that decided them (scales, ticks,
// clipping, text fitting) is what the floor leaves out. The calls are taken down by a canvas
// that passes each one on to the real canvas (so that text metrics and all that follows from
// them are those of the real canvas) and keeps a copy.

#include <optional>
#include <vector>

#include "platform/RecordingCanvas.h"

namespace floors {

/// Passes every call on to `target` with the current pen, brush and font, and records it.
class TeeCanvas : public RecordingCanvas {
public:
    explicit TeeCanvas(Canvas& target) : target_(target) {}

    void DrawLine(TPoint from, TPoint to) override {
        Sync().DrawLine(from, to);
        RecordingCanvas::DrawLine(from, to);
    }
    void Polyline(const std::vector<TPoint>& points) override {
        Sync().Polyline(points);
        RecordingCanvas::Polyline(points);
    }
    void Polygon(const std::vector<TPoint>& points) override {
        Sync().Polygon(points);
        RecordingCanvas::Polygon(points);
    }
    void Rectangle(const TRect& r) override {
        Sync().Rectangle(r);
        RecordingCanvas::Rectangle(r);
    }
    void FillRect(const TRect& r) override {
        Sync().FillRect(r);
        RecordingCanvas::FillRect(r);
    }
    void Ellipse(const TRect& r) override {
        Sync().Ellipse(r);
        RecordingCanvas::Ellipse(r);
    }
    void Arc(const TRect& r, TPoint start, TPoint end) override {
        Sync().Arc(r, start, end);
        RecordingCanvas::Arc(r, start, end);
    }
    void TextOut(int x, int y, const std::string& utf8) override {
        Sync().TextOut(x, y, utf8);
        RecordingCanvas::TextOut(x, y, utf8);
    }
    TSize TextExtent(const std::string& utf8) override { return Sync().TextExtent(utf8); }
    void SetPixel(int x, int y, TColor c) override {
        Sync().SetPixel(x, y, c);
        RecordingCanvas::SetPixel(x, y, c);
    }
    TColor GetPixel(int x, int y) override { return target_.GetPixel(x, y); }
    void SetClip(const std::optional<TRect>& r) override {
        Sync().SetClip(r);
        RecordingCanvas::SetClip(r);
        clips_.push_back(r.has_value());
    }
    TRect ClipRect() override { return target_.ClipRect(); }

    /// Whether each SetClip call, in order, set a rectangle (or removed the clip).
    const std::vector<bool>& ClipsSet() const { return clips_; }

private:
    Canvas& Sync() {
        target_.pen = pen;
        target_.brush = brush;
        target_.font = font;
        return target_;
    }

    Canvas& target_;
    std::vector<bool> clips_;
};

/// Makes the calls `taken` took down once more on `to`.
inline void Replay(const TeeCanvas& taken, Canvas& to) {
    using K = RecordingCanvas::OpKind;
    size_t clip = 0;
    for (const RecordingCanvas::Op& op : taken.Ops()) {
        to.pen = op.pen;
        to.brush = op.brush;
        to.font = op.font;
        switch (op.kind) {
            case K::Line:
                to.DrawLine(op.points[0], op.points[1]);
                break;
            case K::Polyline:
                to.Polyline(op.points);
                break;
            case K::Polygon:
                to.Polygon(op.points);
                break;
            case K::Rectangle:
                to.Rectangle(op.rect);
                break;
            case K::FillRect:
                to.FillRect(op.rect);
                break;
            case K::Ellipse:
                to.Ellipse(op.rect);
                break;
            case K::Arc:
                to.Arc(op.rect, op.points[0], op.points[1]);
                break;
            case K::Text:
                to.TextOut(op.points[0].x, op.points[0].y, op.text);
                break;
            case K::Pixel:
                to.SetPixel(op.points[0].x, op.points[0].y, op.color);
                break;
            case K::Clip:
                to.SetClip(taken.ClipsSet()[clip++] ? std::optional<TRect>(op.rect) : std::nullopt);
                break;
        }
    }
}

}  // namespace floors
