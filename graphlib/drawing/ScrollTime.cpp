/*
 * Keeps a horizontal scroll bar's values and its pixel layout in step and turns mouse input into
 * value changes. SetBounds lays out the fixed parts and must be followed by SetRange, which
 * derives the units-per-pixel scale and places the thumb. Presses, drags and timer ticks change
 * Start and End, let one of the Update methods limit them and move the thumb, then report through
 * Changed. PressState carries the kind of press from MouseDown, or from a hover in MouseMove, to
 * the later moves, ticks and release; Ready drops a tick or move that arrives while another is
 * being handled.
 */
#include "graphlib/drawing/ScrollTime.h"

#include <algorithm>
#include <utility>

#include "graphlib/drawing/DrawTransform.h"

namespace {

constexpr TColor kTrackColour = RGB(224, 224, 224);  // the track pattern's light grey
constexpr TColor kFrameShadow = RGB(128, 128, 128);

// The arrow pictures: a black triangle on the button face, pushed one pixel down and to the
// right when pressed.
void DrawArrow(Canvas& canvas, const TSPanel& p, bool left, bool pressed) {
    canvas.brush = {clBtnFace, BrushStyle::Solid};
    canvas.FillRect({p.Left, p.Top, p.Left + p.Width, p.Top + p.Height});
    const int shift = pressed ? 1 : 0;
    // For an arrow at 1, 1 of 14 by 14 pixels the centre is 8, 8, or 9, 9 when pressed.
    const int cx = p.Left + p.Width / 2 + shift, cy = p.Top + p.Height / 2 + shift;
    canvas.pen = Pen{clBlack, 1, PenStyle::Solid, PenMode::Copy};
    canvas.brush = {clBlack, BrushStyle::Solid};
    if (left)
        canvas.Polygon({{cx - 2, cy}, {cx + 1, cy - 3}, {cx + 1, cy + 3}});
    else
        canvas.Polygon({{cx + 2, cy}, {cx - 1, cy - 3}, {cx - 1, cy + 3}});
}

void DrawPicture(Canvas& canvas, const TSPanel& p) {
    switch (p.Bitmap) {
        case TScrollPicture::LeftArrow:
            DrawArrow(canvas, p, true, false);
            break;
        case TScrollPicture::LeftArrowPressed:
            DrawArrow(canvas, p, true, true);
            break;
        case TScrollPicture::RightArrow:
            DrawArrow(canvas, p, false, false);
            break;
        case TScrollPicture::RightArrowPressed:
            DrawArrow(canvas, p, false, true);
            break;
        default:
            break;
    }
}

// A part by its style, then its frame: raised parts light at the top and left, dark at the
// bottom and right; pressed parts the other way round.
void DrawPanel(Canvas& canvas, const TSPanel& p) {
    if (p.Style == 1) {
        DrawPicture(canvas, p);
    } else {
        const TColor fill = p.Bitmap == TScrollPicture::TrackPattern ? kTrackColour : clScrollBar;
        canvas.brush = {fill, BrushStyle::Solid};
        canvas.FillRect({p.Left, p.Top, p.Left + p.Width, p.Top + p.Height});
    }
    const TColor light = p.Raised ? clWhite : kFrameShadow;
    const TColor dark = p.Raised ? kFrameShadow : clWhite;
    canvas.pen = Pen{light, 1, PenStyle::Solid, PenMode::Copy};
    // One path from the bottom left corner: up and right in the light colour, then down and back
    // in the dark one. The second half continues from where the first ended, so only the pen's
    // colour may change between them.
    canvas.MoveTo(p.Left, p.Top + p.Height);
    canvas.LineTo(p.Left, p.Top);
    canvas.LineTo(p.Left + p.Width, p.Top);
    canvas.pen.color = dark;
    canvas.LineTo(p.Left + p.Width, p.Top + p.Height);
    canvas.LineTo(p.Left, p.Top + p.Height);
}

}  // namespace

TScrollTime::TScrollTime(EventLoop* loop) : RepeatTimer(loop) {
    RepeatTimer.SetInterval(kRepeatMs);
    // The callback holds this object's address, so the bar must stay where it was constructed.
    RepeatTimer.OnTimer = [this] { RepeatStep(); };
    Track = {0, 0, 0, 16, 0, 0, TScrollPicture::TrackPattern};
    LeftArrow = {1, 1, 14, 14, 1, 1, TScrollPicture::LeftArrow};
    RightArrow = {0, 1, 14, 14, 1, 1, TScrollPicture::RightArrow};
    Thumb = {0, 1, 14, 14, 1, 0, TScrollPicture::None};
}

// ---- setters ----

void TScrollTime::SetBounds(int left, int top, int width) {
    // ForceLayout lets SetProportional through with unchanged bounds, because TrackRight depends
    // on the mode as well as on the width.
    if (left == BoxLeft && top == BoxTop && width == BoxWidth && !ForceLayout) return;
    BoxLeft = left;
    BoxTop = top;
    BoxWidth = width;
    if (OnPlace) OnPlace(left, top, width, kHeight);
    // For a width of 331, TrackRight is 314 in range mode, a limit for the thumb's right edge, and
    // 300 in slider mode, a limit for its left edge; 300 + 14 ends at the same 314.
    TrackRight = Proportional ? width - 17 : width - kSliderThumb - 17;
    Track.Width = width - 1;
    LeftArrow.Left = 1;
    LeftArrow.Top = 1;
    RightArrow.Left = width - 16;
    RightArrow.Top = 1;
    Thumb.Top = 1;
    // Makes the next SetRange run even with the same values, since the scale and the thumb still
    // belong to the old width.
    LayoutPending = true;
}

void TScrollTime::SetRange(double min, double max, double start, double end, double step,
                           double page) {
    const bool relayout = LayoutPending || ForceLayout;
    if (Proportional) {
        if (!relayout && min == Min && max == Max && start == Start && end == End && step == Step)
            return;
        Min = min;
        Max = max;
        Start = start;
        End = end;
        if (Min > Max) std::swap(Min, Max);
        if (Start > End) std::swap(Start, End);
        // A step of 0 is a hundredth of the range, taken after the swap so that a reversed
        // range does not turn the arrows round.
        Step = step == 0 ? (Max - Min) / 100 : step;
        // Span must be set before UpdateThumb, which uses it to restore the other end when one end
        // is moved back into the range.
        Span = End - Start;
    } else {
        if (!relayout && min == Min && max == Max && start == Start && step == Step && page == Page)
            return;
        Min = min;
        Max = max;
        Start = start;
        End = start;
        if (Min > Max) std::swap(Min, Max);
        Step = step == 0 ? (Max - Min) / 100 : step;
        Page = page == 0 ? (Max - Min) / 100 : page;
        // The paging methods move by Span in both modes, so the slider's page is stored there too.
        Span = Page;
    }
    const int track = TrackRight - TrackLeft;
    // A range of 0 to 596 on a track from 16 to 314 gives 596 / 298 = 2 units a pixel. Without a
    // track the scale is 0, which Offset checks before dividing.
    UnitsPerPixel = track > 0 ? (Max - Min) / track : 0;
    UpdateThumb();
    LayoutPending = false;
}

void TScrollTime::SetEnabled(bool enabled) {
    Enabled = enabled;
    Invalidate();
}

// ForceLayout carries both calls past their tests for unchanged values. Start is passed for both
// ends, so range mode begins with an empty span and the narrowest thumb until SetRange gives it an
// end.
void TScrollTime::SetProportional(bool proportional) {
    Proportional = proportional;
    if (!Proportional) Thumb.Width = kSliderThumb;
    ForceLayout = true;
    SetBounds(BoxLeft, BoxTop, BoxWidth);
    SetRange(Min, Max, Start, Start, Step, Page);
    ForceLayout = false;
}

void TScrollTime::SetPosition(double value) {
    SetRange(Min, Max, value, End, Step, Page);
    // The flag is down only during the callback, so that a handler can tell a move by the program
    // from one by the user.
    ChangedByUser = false;
    if (OnChange) OnChange(Start, End);
    ChangedByUser = true;
}

void TScrollTime::SetPageSize(double value) {
    Page = value;
    Span = value;
}

// ---- thumb ----

int TScrollTime::Offset(double value) const {
    return UnitsPerPixel > 0 ? RoundToPixel((value - Min) / UnitsPerPixel) : 0;
}

// Repaints only when the thumb really moves or changes width; value changes smaller than a pixel
// cost no painting.
void TScrollTime::PlaceThumb(int left, int width) {
    if (left == Thumb.Left && width == Thumb.Width) return;
    Thumb.Left = left;
    Thumb.Width = width;
    Invalidate();
}

void TScrollTime::UpdateThumb() {
    if (!Proportional) {
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // requires.
        Start = std::clamp(Start, Min, std::max(Min, Max));
        End = Start;
        PlaceThumb(TrackLeft + Offset(Start), kSliderThumb);
        return;
    }
    // An end beyond the range is put on its limit and the other end set from Span, so the part
    // shown is shifted, not shortened.
    if (Start < Min) {
        Start = Min;
        End = Start + Span;
    }
    if (End > Max) {
        End = Max;
        Start = End - Span;
    }
    int left = TrackLeft + Offset(Start);
    const int right = TrackLeft + Offset(End);
    int width = right - left;
    // A thumb narrower than 6 pixels is widened to the right, except near the end of the track:
    // with TrackRight 314 its left edge goes no further than 308.
    if (width < kMinThumb) {
        width = kMinThumb;
        if (left > TrackRight - kMinThumb) left = TrackRight - kMinThumb;
    }
    PlaceThumb(left, width);
}

void TScrollTime::UpdateStartOnly() {
    if (Start < Min) Start = Min;
    if (Start > End) Start = End;  // the range never turns over
    Span = End - Start;
    const int right = TrackLeft + Offset(End);
    int left = TrackLeft + Offset(Start);
    // The right edge stays where End puts it, so a thumb that is too narrow grows to the left.
    if (right - left < kMinThumb) left = right - kMinThumb;
    PlaceThumb(left, right - left);
}

void TScrollTime::UpdateEndOnly() {
    if (End > Max) End = Max;
    if (End < Start) End = Start;  // the range never turns over
    Span = End - Start;
    // Thumb.Left is kept as it is, so that only the right edge moves.
    PlaceThumb(Thumb.Left, std::max(kMinThumb, Offset(End) - Offset(Start)));
}

// ---- steps ----

void TScrollTime::StepLeft() {
    Start -= Step;
    End = Proportional ? Start + Span : Start;
    UpdateThumb();
}

// End moves first and Start follows at the distance Span, the mirror image of StepLeft;
// UpdateThumb then limits both.
void TScrollTime::StepRight() {
    if (Proportional) {
        End += Step;
        Start = End - Span;
    } else {
        Start += Step;
        End = Start;
    }
    UpdateThumb();
}

void TScrollTime::PageLeft() {
    Start -= Span;
    End = Proportional ? Start + Span : Start;
    UpdateThumb();
}

void TScrollTime::PageRight() {
    if (Proportional) {
        End += Span;
        Start = End - Span;
    } else {
        Start += Span;
        End = Start;
    }
    UpdateThumb();
}

void TScrollTime::Changed() {
    if (OnChange) OnChange(Start, End);
}

void TScrollTime::Invalidate() {
    if (OnInvalidate) OnInvalidate();
}

// ResizeCursor is more than the cursor's state: MouseMove reads it to choose between moving the
// thumb and resizing it.
void TScrollTime::SetCursor(bool resize) {
    if (resize == ResizeCursor) return;
    ResizeCursor = resize;
    if (OnCursor) OnCursor(resize);
}

void TScrollTime::SetArrow(TSPanel& arrow, bool pressed) {
    // The side is told by address, so the argument must be the LeftArrow or RightArrow member
    // itself, not a copy.
    const bool left = &arrow == &LeftArrow;
    arrow.Raised = pressed ? 0 : 1;
    arrow.Bitmap = left
                       ? (pressed ? TScrollPicture::LeftArrowPressed : TScrollPicture::LeftArrow)
                       : (pressed ? TScrollPicture::RightArrowPressed : TScrollPicture::RightArrow);
    Invalidate();
}

void TScrollTime::RepeatStep() {
    // Changed runs a handler of the owner; a tick that comes in before it returns is dropped here.
    if (!Ready) return;
    Ready = false;
    switch (PressState) {
        case 1:
            StepLeft();
            Changed();
            break;
        case 2:
            StepRight();
            Changed();
            break;
        case 3:
            PageLeft();
            Changed();
            // Paging ends once Start has passed the pressed point. With a span of 20, a target of
            // 15 and a minimum of 0, a press at Start 60 pages to 40, and the ticks go to 20 and
            // then 0, where the timer stops.
            if (Start < PageTargetLeft) RepeatTimer.SetEnabled(false);
            break;
        case 4:
            PageRight();
            Changed();
            if (Proportional ? End > PageTargetRight : kSliderThumb + End > PageTargetRight)
                RepeatTimer.SetEnabled(false);
            break;
        default:
            RepeatTimer.SetEnabled(false);
            break;
    }
    Ready = true;
}

// ---- mouse ----

void TScrollTime::MouseDown(int x, int y, bool shift, bool ctrl) {
    if (!Visible || !Enabled) return;
    // The thumb is tested first, one pixel wider on the left, so the zones where MouseMove shows
    // the resize cursor all count as the thumb. PressState is left alone: a 5 or 6 from the hover
    // selects the edge to drag.
    if (x >= Thumb.Left - 1 && x <= Thumb.Left + Thumb.Width) {
        ThumbDragging = true;
        DragX = x;
        GrabOffset = x - Thumb.Left;
        Ready = true;
        return;
    }
    const bool onLeftArrow = x >= 1 && x <= 14;
    const bool onRightArrow = x >= BoxWidth - 16 && x <= BoxWidth - 3;
    if (onLeftArrow || onRightArrow) {
        SetArrow(onLeftArrow ? LeftArrow : RightArrow, true);
        PressState = onLeftArrow ? 1 : 2;
        const double dir = onLeftArrow ? -1 : 1;
        // Shift is tested before Ctrl and wins when both are held.
        if (Proportional && shift) {
            End += dir * Step;
            UpdateEndOnly();
        } else if (Proportional && ctrl) {
            Start += dir * Step;
            UpdateStartOnly();
        } else if (onLeftArrow) {
            StepLeft();
        } else {
            StepRight();
        }
        Changed();
        RepeatTimer.SetInterval(kRepeatMs);
        RepeatTimer.SetEnabled(true);
        Ready = true;
        return;
    }
    RepeatTimer.SetInterval(kRepeatMs);
    Ready = true;
    // The value under the pointer: at 2 units a pixel and a minimum of 0, x = 116 gives (116 - 16)
    // * 2 = 200. It is taken before the page step, whose handler may change the scale.
    const double underX = (x - TrackLeft) * UnitsPerPixel + Min;
    if (x < Thumb.Left - 1) {
        PressState = 3;
        PageLeft();
        Changed();
        PageTargetLeft = underX;
        if (Start > PageTargetLeft) RepeatTimer.SetEnabled(true);
    } else {
        PressState = 4;
        PageRight();
        Changed();
        PageTargetRight = underX;
        if (End < PageTargetRight) RepeatTimer.SetEnabled(true);
    }
}

void TScrollTime::MouseMove(int x, int y) {
    if (!ThumbDragging) {
        // While an arrow or the track is held the press keeps its state: a hover over the
        // thumb's edge then would leave the arrow drawn pressed and the release unreported.
        if (!Proportional || (PressState >= 1 && PressState <= 4)) return;
        const bool inRows = y > Thumb.Top && y < Thumb.Top + Thumb.Height - 1;
        if (inRows && x >= Thumb.Left - 1 && x <= Thumb.Left + 1) {
            SetCursor(true);
            PressState = 5;
        } else if (inRows && x >= Thumb.Left + Thumb.Width - 2 && x <= Thumb.Left + Thumb.Width) {
            SetCursor(true);
            PressState = 6;
        } else {
            SetCursor(false);
        }
        return;
    }
    if (!Ready) return;
    // Positive for a move to the left, hence subtracted from the values below.
    const double d = (DragX - x) * UnitsPerPixel;
    if (d == 0) return;
    Ready = false;
    if (!ResizeCursor) {
        Start -= d;
        End = Proportional ? Start + Span : Start;
        UpdateThumb();
        Changed();
        // The anchor follows the thumb as placed, not the pointer. After a drag beyond the end of
        // the track, the thumb stays there until the pointer is back at the point where it was
        // grabbed.
        DragX = Thumb.Left + GrabOffset;
    } else if (PressState == 5) {
        // A move that would bring Start up to End or past it is ignored, and DragX keeps its old
        // place.
        if (Start - d < End) {
            Start -= d;
            UpdateStartOnly();
            Changed();
            DragX = Thumb.Left + GrabOffset;
        }
    } else if (PressState == 6) {
        if (Start < End - d) {
            End -= d;
            UpdateEndOnly();
            Changed();
            DragX = Thumb.Left + Thumb.Width - 1;
        }
    }
    Ready = true;
}

void TScrollTime::MouseUp(int x, int y) {
    if (ThumbDragging) {
        ThumbDragging = false;
        SetCursor(false);
        // The release is reported even when the values have not changed since the last move.
        Changed();
    }
    if (PressState == 1 || PressState == 2) {
        SetArrow(PressState == 1 ? LeftArrow : RightArrow, false);
        RepeatTimer.SetEnabled(false);
        PressState = 0;
        Changed();
    } else if (PressState == 3 || PressState == 4) {
        RepeatTimer.SetEnabled(false);
        PressState = 0;
        Changed();
    }
}

// ---- painting ----

void TScrollTime::Paint(Canvas& canvas) const {
    if (!Visible) return;
    DrawPanel(canvas, Track);
    DrawPanel(canvas, LeftArrow);
    DrawPanel(canvas, RightArrow);
    // The thumb is drawn last, over the track; a disabled bar shows none.
    if (Enabled) DrawPanel(canvas, Thumb);
}
