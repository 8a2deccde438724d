#pragma once
// A paint box for preview tests: a fixed size, the last picture recorded operation by
// operation, the cursor set last.

#include <functional>

#include "platform/RecordingCanvas.h"
#include "testsys/testwin/PreviewBox.h"

class FakePreviewBox : public TPreviewBox {
public:
    FakePreviewBox(int width, int height)
        : width_(width), height_(height), Picture(width, height) {}

    TSize ClientSize() const override { return {width_, height_}; }
    void PaintPicture(const std::function<void(Canvas&, int, int)>& draw) override {
        Picture.Clear();
        draw(Picture, width_, height_);
        ++Paints;
    }
    void InvalidateOverlay() override { ++OverlayUpdates; }
    void SetBoxCursor(int cursor) override { Cursor = cursor; }

    int width_, height_;
    RecordingCanvas Picture;
    int Paints = 0;
    int OverlayUpdates = 0;
    int Cursor = 0;
};
