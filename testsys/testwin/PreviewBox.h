#pragma once
// The paint box a characteristic preview draws on, as the preview sees it: its size, an
// off-screen picture shown on it, the rubber bands drawn over that picture, its cursor, and
// its paint and mouse events. The windows implement it with a widget
// (testsys/testwin/ui/GraphPreviewWidget.h); tests with a recording canvas.

#include <functional>

#include "graphlib/markers/MouseTools.h"
#include "graphlib/markers/XorOverlay.h"
#include "platform/Canvas.h"

class TGraphPreview;

class TPreviewBox {
public:
    TPreviewBox() = default;
    /// Unbinds the preview drawn on the box, which then paints nothing on the screen.
    virtual ~TPreviewBox();
    TPreviewBox(const TPreviewBox&) = delete;
    TPreviewBox& operator=(const TPreviewBox&) = delete;

    /// The box's size in pixels.
    virtual TSize ClientSize() const = 0;
    /// Draws a picture of the box's size through `draw` (canvas, width, height) off the screen
    /// and then shows it on the box.
    virtual void PaintPicture(const std::function<void(Canvas&, int, int)>& draw) = 0;
    /// Shows the rubber bands of `Overlay` again after they changed.
    virtual void InvalidateOverlay() = 0;
    /// The mouse cursor over the box: a number of the program's cursor set (1 zoom rectangle,
    /// 2 dynamic zoom, 3 test point, 4 move), 0 the arrow, kCursorCross the cross.
    virtual void SetBoxCursor(int cursor) = 0;

    /// Inverting-pen shapes drawn over the picture (sub-window 0 is the whole box).
    TXorOverlay Overlay;

    // Events of the box; each is called only when set. The preview bound to the box installs
    // its own handlers; an owner may replace them and call the preview's from its own.
    std::function<void()> OnPaint;
    std::function<void(TMouseButton, TShiftState, int x, int y)> OnMouseDown;
    std::function<void(TShiftState, int x, int y)> OnMouseMove;
    std::function<void(TMouseButton, TShiftState, int x, int y)> OnMouseUp;

private:
    friend class TGraphPreview;
    TGraphPreview* bound_ = nullptr;  // the preview drawn on the box
};
