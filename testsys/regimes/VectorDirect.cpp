/*
 * Keeps one DC quantity in step with its bound controls, draws it as a vertical bar from the
 * middle of a picture and stores it as a fixed-size record. SetValue rounds the number, takes its
 * magnitude and limits it, then serves the edit, the OnChange callback and the slider in that
 * order. SetRange and Read rely on that setter, so the range has to be in place before the value.
 * Drawing and hit testing share BarCenter and BarEnd, which keeps the sensitive spot on the
 * painted end.
 */
#include "testsys/regimes/VectorDirect.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/drawing/DrawTransform.h"
#include "graphlib/drawing/ScrollTime.h"

namespace {

/// A number read from a file that is no finite number counts as 0.
double Finite(double v) {
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

TVectorDirect::TVectorDirect(int index, const char* name, char letter, TColor colour, bool voltage)
    : Colour(colour),
      Name(name),
      Letter(letter),
      Index(index),
      Label(std::make_unique<TCHRText>(SystemValue.StrokeFont)),
      voltage_(voltage) {
    Label->SetText(Name);
    Label->SetAngleScale(0, 1.3, 1.3);
}

TVectorDirect::~TVectorDirect() = default;

std::string TVectorDirect::ValueText() const {
    return FormatFixed(Value, Digits());
}

void TVectorDirect::BindControls(TDirectPaintBox* diagramBox, TDirectPaintBox* signBox,
                                 TDirectEdit* edit, TDirectSlider* slider,
                                 std::function<void()> change) {
    DiagramBox = diagramBox;
    SignBox = signBox;
    Edit = edit;
    Slider = slider;
    OnChange = std::move(change);
    if (Edit) Edit->SetText(ValueText());
}

// Polarity lives in Sign alone, so the minus is dropped here: with Range.Max 120, -5 is stored as
// 5 and 150 as 120.
void TVectorDirect::SetValue(double x) {
    const double rounded = RoundToDigits(Finite(x), Digits());
    // The rounded number is compared, so with two decimals 12.344 against a stored 12.34 is no
    // change and OnChange stays quiet.
    if (rounded == Value) return;
    Value = std::max(0.0, std::min(std::fabs(rounded), Range.Max));
    if (Edit) Edit->SetText(ValueText());
    if (!Locked && OnChange) OnChange();
    // The slider moves only while its Edit is this quantity's edit. Its position counts
    // thousandths, 2.5 giving 2500, and Value is read after OnChange, so a change made there is
    // included.
    if (Slider && Slider->Bar && Edit && Slider->Edit == Edit)
        Slider->Bar->SetPosition(std::nearbyint(Value * 1000));
}

void TVectorDirect::SetSign(int s) {
    const int8_t sign = s >= 0 ? 1 : -1;
    if (sign == Sign) return;
    Sign = sign;
    // While Locked the sign is stored, but the sign box is not repainted either.
    if (Locked) return;
    if (SignBox) SignBox->Invalidate();
    if (OnChange) OnChange();
}

void TVectorDirect::SetColor(TColor c) {
    if (c == Colour) return;
    Colour = c;
    if (!Locked && OnChange) OnChange();
}

void TVectorDirect::SetRange(const TValueRange& r) {
    Range = r;
    // The maximum lies on the grid the value is shown with: a value held at a maximum between
    // two grid points would read back rounded to another value.
    Range.Max = RoundToDigits(Range.Max, Digits());
    if (Range.Default > Range.Max) Range.Default = Range.Max;
    if (Value > Range.Max) SetValue(Range.Max);
    // A maximum below 0 (or one that rounds above the value) still leaves no value above it.
    if (Value > Range.Max) Value = std::max(0.0, Range.Max);
}

// Copies past the setters: nothing is rounded or limited, and the edit, slider and OnChange are
// left alone, so the caller must refresh what is shown.
void TVectorDirect::Assign(const TVectorDirect& other) {
    Value = other.Value;
    Sign = other.Sign;
    Colour = other.Colour;
    Range = other.Range;
}

// Voltages count from the left edge and currents mirror them from the right: width 400 gives q =
// 50 and centres 65, 115, 165, then 235, 285, 335.
int TVectorDirect::BarCenter(int width) const {
    const int q = static_cast<int>(std::nearbyint(width / 8.0));
    switch (Index) {
        case 0:
            return q + 15;
        case 1:
            return 2 * q + 15;
        case 2:
            return 3 * q + 15;
        case 3:
            return width - 3 * q - 15;
        case 4:
            return width - 2 * q - 15;
        default:
            return width - q - 15;
    }
}

// With height 300, margin 30 and Range.Max 100 the scale is 1.2 pixels per unit, so 50 ends at y =
// 90, or at 210 when negative. A maximum of 0 would divide by zero, so the bar then stays on the
// middle line.
int TVectorDirect::BarEnd(int height, int margin) const {
    const double k = Range.Max > 0 ? (height / 2.0 - margin) / Range.Max : 0.0;
    return height / 2 - RoundToPixel(k * Sign * Value);
}

void TVectorDirect::DrawBar(int width, int height, int margin, Canvas& canvas) const {
    const int x = BarCenter(width);
    const int h = HalfWidth();
    const int y0 = height / 2;
    const int y = BarEnd(height, margin);
    canvas.pen = Pen{Colour, 1, PenStyle::Solid, PenMode::Copy};
    canvas.brush = Brush{Colour, BrushStyle::Solid};
    // A value too small for one pixel has no height to fill, so a flat line marks it.
    if (y == y0) {
        canvas.DrawLine({x - h, y0}, {x + h + 1, y0});
    } else {
        canvas.Rectangle({x - h, std::min(y0, y), x + h, std::max(y0, y)});
    }

    // The font may still have been none when the constructor took it, so it is fetched again here.
    if (!Label->ChrFont) Label->ChrFont = SystemValue.StrokeFont;
    Label->SetText(Name);
    Label->SetPen(MakeDrawPen(Colour, 1, PenStyle::Solid));
    const double textWidth = Label->GetTextWidth();
    const double baseline = Sign > 0 ? y - 6.0 : y + 6.0 + Label->GetTextHeight();
    Label->SetPosition(MakeDrawPoint(x - textWidth / 2, baseline));
    Label->Draw(canvas, IdentityTransform());
}

void TVectorDirect::Draw(Canvas& canvas) const {
    if (!DiagramBox) return;
    DrawBar(DiagramBox->Width(), DiagramBox->Height(), 30, canvas);
}

void TVectorDirect::DrawScaled(int width, int height, Canvas& canvas) const {
    DrawBar(width, height, 20, canvas);
}

bool TVectorDirect::HitTest(int x, int y) const {
    if (!DiagramBox) return false;
    const int width = DiagramBox->Width(), height = DiagramBox->Height();
    // The margin 30 must match the one in Draw, or the sensitive end drifts off the bar.
    return std::abs(x - BarCenter(width)) <= HalfWidth() && std::abs(y - BarEnd(height, 30)) <= 1;
}

void TVectorDirect::Read(ByteReader& f, double maxLimit) {
    // The raw fields first, so that a short record changes nothing.
    f.Need(kVectorDirectStreamSize);
    const double value = f.F64();
    const int8_t sign = f.I8();
    const TColor colour = f.I32();
    TValueRange range = ReadValueRange(f);
    range = {Finite(range.Default), Finite(range.Min), Finite(range.Max), Finite(range.Step)};
    if (range.Max > maxLimit) range.Max = maxLimit;
    if (range.Default > range.Max) range.Default = range.Max;
    // SetValue limits against Range.Max, so the range goes first: a stored maximum of 250 with
    // maxLimit 120 turns a stored 200 into 120.
    SetRange(range);
    SetValue(value);
    SetSign(sign);
    SetColor(colour);
}

void TVectorDirect::Write(ByteWriter& f) const {
    f.F64(Value);
    f.I8(Sign);
    f.I32(Colour);
    WriteValueRange(f, Range);
}
