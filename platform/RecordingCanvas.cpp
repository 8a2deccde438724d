/*
 * Stores the drawing calls as a list of Ops in call order, each with a copy of the pen, brush and
 * font in force at that moment, so that a test can inspect a drawing afterwards. Make supplies the
 * Op with those copies, and the calling method adds its geometry. Two calls also keep state that
 * can be read back: SetPixel a map of pixels, SetClip the current clip.
 */
#include "platform/RecordingCanvas.h"

#include "platform/CodePage.h"

RecordingCanvas::Op RecordingCanvas::Make(OpKind kind) const {
    Op op{kind, {}, {}, {}, pen, brush, font};
    return op;
}

void RecordingCanvas::DrawLine(TPoint from, TPoint to) {
    Op op = Make(OpKind::Line);
    op.points = {from, to};
    ops_.push_back(std::move(op));
}

void RecordingCanvas::Polyline(const std::vector<TPoint>& points) {
    Op op = Make(OpKind::Polyline);
    op.points = points;
    ops_.push_back(std::move(op));
}

void RecordingCanvas::Polygon(const std::vector<TPoint>& points) {
    Op op = Make(OpKind::Polygon);
    op.points = points;
    ops_.push_back(std::move(op));
}

void RecordingCanvas::Rectangle(const TRect& r) {
    Op op = Make(OpKind::Rectangle);
    op.rect = r;
    ops_.push_back(std::move(op));
}

void RecordingCanvas::FillRect(const TRect& r) {
    Op op = Make(OpKind::FillRect);
    op.rect = r;
    ops_.push_back(std::move(op));
}

void RecordingCanvas::Ellipse(const TRect& r) {
    Op op = Make(OpKind::Ellipse);
    op.rect = r;
    ops_.push_back(std::move(op));
}

void RecordingCanvas::Arc(const TRect& r, TPoint start, TPoint end) {
    Op op = Make(OpKind::Arc);
    op.rect = r;
    op.points = {start, end};
    ops_.push_back(std::move(op));
}

void RecordingCanvas::TextOut(int x, int y, const std::string& utf8) {
    Op op = Make(OpKind::Text);
    op.points = {{x, y}};
    op.text = utf8;
    ops_.push_back(std::move(op));
}

// A pixel height of 16 gives (96 + 5) / 10 = 10 per character, so a text of three characters
// measures 30 by 16. Measuring is not recorded.
TSize RecordingCanvas::TextExtent(const std::string& utf8) {
    const int h = font.PixelHeight();
    const int charWidth = (h * 6 + 5) / 10;
    return {static_cast<int>(Utf8Length(utf8)) * charWidth, h};
}

void RecordingCanvas::SetPixel(int x, int y, TColor c) {
    Op op = Make(OpKind::Pixel);
    op.points = {{x, y}};
    op.color = c;
    ops_.push_back(std::move(op));
    pixels_[{x, y}] = c;
}

// Knows the pixels set through SetPixel alone: lines and fills leave no trace in the map, and a
// pixel not in it reads as white.
TColor RecordingCanvas::GetPixel(int x, int y) {
    auto it = pixels_.find({x, y});
    return it == pixels_.end() ? clWhite : it->second;
}

void RecordingCanvas::SetClip(const std::optional<TRect>& r) {
    Op op = Make(OpKind::Clip);
    // Lifting the clip is recorded as well, as a Clip op whose rect keeps its initial value.
    if (r) op.rect = *r;
    ops_.push_back(std::move(op));
    clip_ = r;
}

TRect RecordingCanvas::ClipRect() {
    return clip_ ? *clip_ : TRect{0, 0, width_, height_};
}

std::vector<RecordingCanvas::Op> RecordingCanvas::OpsOf(OpKind kind) const {
    std::vector<Op> out;
    for (const auto& op : ops_)
        if (op.kind == kind) out.push_back(op);
    return out;
}

std::vector<std::string> RecordingCanvas::Texts() const {
    std::vector<std::string> out;
    for (const auto& op : ops_)
        if (op.kind == OpKind::Text) out.push_back(op.text);
    return out;
}
