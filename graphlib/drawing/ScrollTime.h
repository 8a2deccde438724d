#pragma once
// The time scroll bar: an owner-drawn horizontal scroll bar over a range of real numbers.
//
// Range mode (under every record display): the thumb covers Start..End; it is dragged, resized
// at its edges, stepped with the arrow buttons (Shift moves only the end, Ctrl only the start)
// and paged on the track, with a 220 ms repetition while a button or the track is held.
// Slider mode (the vector-diagram pages): a fixed 14-pixel thumb marks one value.
//
// The bar is plain model code: a window feeds it mouse presses, moves and releases as calls,
// it paints itself on a Canvas and reports every change through OnChange. The 17-pixel-high
// paint box it lives on is described by BoxLeft, BoxTop and BoxWidth; OnPlace, OnInvalidate
// and OnCursor let a window follow it.

#include <cstdint>
#include <functional>

#include "platform/Canvas.h"
#include "platform/EventLoop.h"

/// The picture a part shows: the arrow buttons, normal and pressed, and the track pattern.
enum class TScrollPicture : uint8_t {
    None,
    LeftArrow,
    RightArrow,
    LeftArrowPressed,
    RightArrowPressed,
    TrackPattern
};

/// One drawn part of the bar, in pixels of the paint box.
struct TSPanel {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    uint8_t Raised = 1;  // 1 raised look, 0 pressed or sunken
    uint8_t Style =
        0;  // 0 filled with the picture as a pattern (or the scroll-bar colour), 1 the picture
    TScrollPicture Bitmap = TScrollPicture::None;
};

class TScrollTime {
public:
    static constexpr int kHeight = 17;       // pixels of the paint box
    static constexpr int kRepeatMs = 220;    // auto-repeat while held
    static constexpr int kSliderThumb = 14;  // pixels
    static constexpr int kMinThumb = 6;      // pixels

    /// All values 0, range mode, visible and enabled; the repeat timer runs on `loop`
    /// (the program's loop when null).
    explicit TScrollTime(EventLoop* loop = nullptr);

    /// Places the paint box and lays out the parts; nothing when unchanged unless a re-layout is
    /// forced. Neither repaints nor moves the thumb: SetRange follows.
    void SetBounds(int left, int top, int width);
    /// The whole range, the part shown (range mode) or the position (slider mode), the arrow step
    /// and the slider's page step (0 for either: a hundredth of the range). Reversed pairs are
    /// swapped. Nothing when called again with the same values and no layout pending. No OnChange.
    void SetRange(double min, double max, double start, double end, double step, double page);
    void SetVisible(bool visible) { Visible = visible; }
    /// Enables the thumb and the mouse, and repaints.
    void SetEnabled(bool enabled);
    /// Range mode (true) or slider mode (false); re-lays out in place.
    void SetProportional(bool proportional);
    /// Moves to a value and reports it with ChangedByUser false.
    void SetPosition(double value);
    void SetPageSize(double value);

    // Mouse input, in pixels of the paint box. Presses and moves carry the Shift and Ctrl keys.
    void MouseDown(int x, int y, bool shift, bool ctrl);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);

    /// Draws the bar (track, arrows and, while enabled, the thumb) when visible; the canvas spans
    /// the paint box.
    void Paint(Canvas& canvas) const;

    // Callbacks. OnChange(Start, End) follows every change by the mouse and SetPosition.
    std::function<void(double, double)> OnChange;
    std::function<void()> OnInvalidate;                                     // repaint the paint box
    std::function<void(int left, int top, int width, int height)> OnPlace;  // the paint box moved
    std::function<void(bool resize)> OnCursor;  // horizontal-resize cursor or default

    int TrackLeft = 16;  // leftmost thumb position
    int TrackRight = 0;  // rightmost thumb position (range mode: of its right edge)
    double Step = 0;     // arrow step
    double Page = 0;     // slider-mode page step
    double Min = 0, Max = 0;
    double Start = 0, End = 0;
    double Span = 0;           // range mode End - Start; slider mode Page: one page jump
    double UnitsPerPixel = 0;  // (Max - Min) / (TrackRight - TrackLeft)
    bool Visible = true;
    bool Enabled = true;
    bool Proportional = true;                   // range mode
    int BoxLeft = 0, BoxTop = 0, BoxWidth = 0;  // the paint box, kHeight high
    TSPanel LeftArrow, RightArrow, Track, Thumb;
    Timer RepeatTimer;
    bool ThumbDragging = false;
    bool Ready = false;  // re-entry guard of the drag and repeat steps
    int DragX = 0;
    int GrabOffset = 0;
    /// 0 none, 1 left arrow held, 2 right arrow held, 3 paging left, 4 paging right, 5 left thumb
    /// edge, 6 right thumb edge.
    uint8_t PressState = 0;
    double PageTargetLeft = 0, PageTargetRight = 0;
    bool LayoutPending = true;
    bool ForceLayout = false;
    bool ChangedByUser = true;
    bool ResizeCursor = false;  // the horizontal-resize cursor is shown

private:
    void UpdateThumb();
    void UpdateStartOnly();
    void UpdateEndOnly();
    void PlaceThumb(int left, int width);
    int Offset(double value) const;
    void Changed();
    void Invalidate();
    void SetCursor(bool resize);
    void StepLeft();
    void StepRight();
    void PageLeft();
    void PageRight();
    void RepeatStep();
    void SetArrow(TSPanel& arrow, bool pressed);
};
