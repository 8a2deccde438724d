/*
 * Implements phasors that have a magnitude and an angle, or two scaled power components, and keeps
 * each one in step with its edit boxes and a slider. New values enter through setters that round,
 * bound, store, show and then notify, in that order, so a listener sees the final value. Unit
 * conversion, copying and scaling write the fields directly and send no notification. Drawing,
 * caption placement and hit testing all start from the same tip calculation, so they agree as long
 * as they are given the same size and margin.
 */
#include "testsys/regimes/Vector.h"

#include <cmath>
#include <numbers>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/drawing/DrawTransform.h"
#include "graphlib/drawing/ScrollTime.h"

// The setters only raise this flag when they cut a value to a limit; nothing here lowers it, so
// code that wants to know about one particular change has to clear it first.
bool RangeLimitHit = false;

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kSameValue = 0.0001;  // changes this small are no changes

}  // namespace

TVector::TVector() : Caption(SystemValue.StrokeFont) {}

// ---- binding ---------------------------------------------------------------------------------

void TVector::BindControls(TVectPaintBox* paintBox, TVectSlider* slider, TVectEdit* valueEdit,
                           TVectEdit* angleEdit, TVectLabel* unitLabel, TVectLabel* angleUnitLabel,
                           std::function<void(TVector*)> onChange) {
    PaintBox = paintBox;
    Slider = slider;
    ValueEdit = valueEdit;
    AngleEdit = angleEdit;
    UnitLabel = unitLabel;
    AngleUnitLabel = angleUnitLabel;
    OnChange = std::move(onChange);
    if (ValueEdit) {
        // The tag leads from the edit box back to this vector. The text is filled in at once, so
        // the box agrees with the stored value before any change happens.
        ValueEdit->Tag = this;
        ShowValue();
    }
    if (AngleEdit) {
        AngleEdit->Tag = this;
        ShowAngle();
    }
}

void TVector::ShowValue() const {
    if (ValueEdit) ValueEdit->SetText(FormatFixed(Value, Decimals));
}

void TVector::ShowAngle() const {
    if (AngleEdit) AngleEdit->SetText(FormatFixed(Angle, AngleDecimals()));
}

// Locked holds back the callback but not the change itself, which is stored and shown as usual.
// The callback gets null, so it cannot tell from its argument which vector changed.
void TVector::Notify() {
    if (!Locked && OnChange) OnChange(nullptr);
}

// ---- setting ---------------------------------------------------------------------------------

void TVector::SetValue(double x) {
    if (!std::isfinite(x)) return;
    // Rounding comes before the comparison, so input that differs only beyond the shown decimals
    // counts as no change: with 2 decimals and 57.74 stored, 57.7412 is ignored and nothing is
    // notified.
    x = RoundToDigits(x, Decimals);
    if (!ValueEditable || std::fabs(Value - x) <= kSameValue) return;
    Value = x;
    if (Value < ValueRange.Min) Value = ValueRange.Min;
    if (Value > ValueRange.Max) {
        Value = ValueRange.Max;
        RangeLimitHit = true;
    }
    ShowValue();
    Notify();
    // One slider can serve several edits, so it moves only while it is attached to this one. Its
    // positions are thousandths: 57.74 becomes 57740.
    if (Slider && Slider->Bar && ValueEdit && Slider->CurrentEdit == ValueEdit)
        Slider->Bar->SetPosition(std::nearbyint(Value * 1000));
}

void TVector::SetAngle(double x) {
    if (!std::isfinite(x)) return;
    x = RoundToDigits(x, AngleDecimals());
    if (!AngleEditable || std::fabs(Angle - x) <= kSameValue) return;
    Angle = x;
    // For a power vector Angle is a second quantity with its own range, not a direction, so it is
    // cut at the limits; other vectors wrap around instead.
    if (IsPower()) {
        if (Angle < AngleRange.Min) {
            Angle = AngleRange.Min;
            RangeLimitHit = true;
        }
        if (Angle > AngleRange.Max) {
            Angle = AngleRange.Max;
            RangeLimitHit = true;
        }
    } else {
        // Folded by whole turns, then held on the decimal grid the angle is shown with (a turn
        // taken off a large angle leaves binary residue in the last digits).
        Angle = RoundToDigits(NormalizeAngle360(Angle), 2);
    }
    ShowAngle();
    Notify();
    if (Slider && Slider->Bar && AngleEdit && Slider->CurrentEdit == AngleEdit)
        Slider->Bar->SetPosition(std::nearbyint(Angle * 1000));
}

void TVector::SetColor(TColor c) {
    if (c == Color) return;
    Color = c;
    Notify();
}

void TVector::SetRange(const TValueRange& r) {
    ValueRange = r;
    // SetValue rounds its input, so the maximum must lie on the same decimal grid. With 2 decimals
    // a maximum of 57.735 becomes 57.74; left unrounded, setting the maximum would round to 57.74,
    // exceed the limit and raise RangeLimitHit.
    ValueRange.Max = RoundToDigits(ValueRange.Max, Decimals);
    if (Value > ValueRange.Max) SetValue(ValueRange.Max);
    if (Value < ValueRange.Min) SetValue(ValueRange.Min);
}

// ---- units -----------------------------------------------------------------------------------

void TVector::SwitchPrimarySecondary(const TConfigGeneral* config) {
    // Expects the configuration to be already switched: Primary is the new state, and the stored
    // value is still in the old units. With KU = 1.1, 100 V becomes 110 kV, and switching back
    // divides by 1.1. A vector with no value edit is left unchanged.
    if (!config || !ValueEdit) return;
    const bool primary = config->Primary;
    double ratio = 1;
    const char* unit = "";
    switch (Kind()) {
        case TVectorKind::Current:
            ratio = config->KI;
            unit = primary ? "кА" : "А";
            break;
        case TVectorKind::Voltage:
            ratio = config->KU;
            unit = primary ? "кВ" : "В";
            break;
        case TVectorKind::Power:
            ratio = config->KS;
            unit = primary ? "МВт" : "Вт";
            break;
    }
    // A ratio of 0 cannot be divided by; the values then stay as they are.
    const double f = primary ? ratio : (ratio != 0 ? 1 / ratio : 1);
    Value *= f;
    if (UnitLabel) UnitLabel->SetText(unit);
    if (IsPower()) {
        Angle *= f;
        if (AngleUnitLabel) AngleUnitLabel->SetText(primary ? "Мвар" : "вар");
        ShowAngle();
    }
    ShowValue();
}

// Value and maximum grow by the same factor, so the arrow keeps its length on the diagram. The
// angle is scaled only for power, where it is a quantity too.
void TVector::ScaleBy(double f) {
    Value *= f;
    ValueRange.Max *= f;
    if (IsPower()) {
        Angle *= f;
        AngleRange.Max *= f;
    }
}

namespace {

double Ratio(const TConfigGeneral& c, TVectorKind kind) {
    switch (kind) {
        case TVectorKind::Voltage:
            return c.KU;
        case TVectorKind::Current:
            return c.KI;
        case TVectorKind::Power:
            return c.KS;
    }
    return 1;
}

}  // namespace

void TVectorU::ToSecondary(const TConfigGeneral* c) {
    // Works only while the configuration is primary, since otherwise the values are already
    // secondary. A zero ratio is skipped to avoid dividing by it. ToPrimary is the inverse for any
    // other ratio.
    if (c && c->Primary && Ratio(*c, Kind()) != 0) ScaleBy(1 / Ratio(*c, Kind()));
}
void TVectorU::ToPrimary(const TConfigGeneral* c) {
    if (c && c->Primary) ScaleBy(Ratio(*c, Kind()));
}
void TVectorI::ToSecondary(const TConfigGeneral* c) {
    if (c && c->Primary && Ratio(*c, Kind()) != 0) ScaleBy(1 / Ratio(*c, Kind()));
}
void TVectorI::ToPrimary(const TConfigGeneral* c) {
    if (c && c->Primary) ScaleBy(Ratio(*c, Kind()));
}
void TVectorS::ToSecondary(const TConfigGeneral* c) {
    if (c && c->Primary && Ratio(*c, Kind()) != 0) ScaleBy(1 / Ratio(*c, Kind()));
}
void TVectorS::ToPrimary(const TConfigGeneral* c) {
    if (c && c->Primary) ScaleBy(Ratio(*c, Kind()));
}

// ---- drawing ---------------------------------------------------------------------------------

TPoint TVector::Tip(int width, int height, int margin) const {
    // The maximum value reaches to the margin, measured on the width alone. For width 300, margin
    // 30 and maximum 100 the scale is 1.2 pixels per unit, so a value of 50 at 90 degrees ends 60
    // pixels above the centre. A maximum of 0 puts the tip at the centre.
    const double scale = ValueRange.Max > 0 ? (width / 2.0 - margin) / ValueRange.Max : 0;
    const double a = Angle * kDegToRad;
    return {width / 2 + RoundToPixel(std::cos(a) * Value * scale),
            height / 2 - RoundToPixel(std::sin(a) * Value * scale)};
}

namespace {

// Margins and name scales of the two pictures.
constexpr int kScreenMargin = 30, kReportMargin = 25;
// Captions must be drawn and measured with the same margin and scale, or CaptionBox would report a
// place where the name is not.
constexpr double kScreenCaptionScale = 1.3, kReportCaptionScale = 1.15;

}  // namespace

void TVector::PlaceCaption(int width, int height, int margin, double captionScale,
                           double gap) const {
    const TPoint tip = Tip(width, height, margin);
    // Covers a vector constructed before the system font was available.
    if (!Caption.ChrFont) Caption.ChrFont = SystemValue.StrokeFont;
    Caption.SetText(Name);
    Caption.SetAngleScale(0, captionScale, captionScale);
    const double a = Angle * kDegToRad;
    // The caption's centre lies gap pixels beyond the tip along the arrow. The position given is
    // the text's lower left corner, hence half the width to the left and half the height down, as
    // y grows downwards.
    Caption.SetPosition(MakeDrawPoint(tip.x + gap * std::cos(a) - Caption.GetTextWidth() / 2,
                                      tip.y - gap * std::sin(a) + Caption.GetTextHeight() / 2));
}

TRect TVector::CaptionBox(int width, int height, bool report, double captionGap) const {
    // On the screen the paint box's size replaces the arguments, to match Draw; a report uses the
    // size passed in.
    if (!report && PaintBox) {
        width = PaintBox->Width();
        height = PaintBox->Height();
    }
    PlaceCaption(width, height, report ? kReportMargin : kScreenMargin,
                 report ? kReportCaptionScale : kScreenCaptionScale, captionGap);
    if (Caption.Points.empty()) return {};
    const TDrawPoint at = Caption.Points.front();
    const int x = RoundToPixel(at.X), y = RoundToPixel(at.Y);
    return {x, y - RoundToPixel(Caption.GetTextHeight()), x + RoundToPixel(Caption.GetTextWidth()),
            y};
}

void TVector::DrawArrow(Canvas& canvas, int width, int height, int margin, int head,
                        double halfAngle, double captionScale, double captionGap) const {
    const double scale = ValueRange.Max > 0 ? (width / 2.0 - margin) / ValueRange.Max : 0;
    const TPoint centre{width / 2, height / 2};
    const TPoint tip = Tip(width, height, margin);
    canvas.pen = Pen{Color, IsVoltage() ? 1 : 2, PenStyle::Solid, PenMode::Copy};
    canvas.MoveTo(centre.x, centre.y);
    canvas.LineTo(tip.x, tip.y);

    // An arrow shorter than its head gets no head, which would otherwise reach back past the
    // centre.
    if (Value * scale >= head) {
        canvas.pen.width = 1;
        canvas.brush = Brush{Color, BrushStyle::Solid};
        auto corner = [&](double degrees) {
            const double r = degrees * kDegToRad;
            // Each corner lies head pixels back from the tip, turned by the half angle to one
            // side. At angle 0 with head 8 and half angle 30 the corners are 7 pixels left of the
            // tip and 4 above and below it.
            return TPoint{tip.x - RoundToPixel(head * std::cos(r)),
                          tip.y + RoundToPixel(head * std::sin(r))};
        };
        canvas.Polygon({tip, corner(Angle - halfAngle), corner(Angle + halfAngle)});
    }

    PlaceCaption(width, height, margin, captionScale, captionGap);
    Caption.SetPen(MakeDrawPen(Color, 1, PenStyle::Solid));
    Caption.Draw(canvas, IdentityTransform());
}

void TVector::Draw(Canvas& canvas, double captionGap) const {
    if (!PaintBox || Value <= 0) return;
    DrawArrow(canvas, PaintBox->Width(), PaintBox->Height(), kScreenMargin, 8,
              IsVoltage() ? 20 : 30, kScreenCaptionScale, captionGap);
}

void TVector::DrawScaled(int width, int height, Canvas& canvas, double captionGap) const {
    if (Value <= 0) return;
    DrawArrow(canvas, width, height, kReportMargin, 7, 20, kReportCaptionScale, captionGap);
}

bool TVector::HitTest(int x, int y) const {
    if (Value <= 0 || !PaintBox) return false;
    const TPoint tip = Tip(PaintBox->Width(), PaintBox->Height(), kScreenMargin);
    // The strict comparisons accept a square of 5 by 5 pixels centred on the tip. The margin must
    // stay the one Draw uses, or clicks would miss the visible arrow.
    return tip.x - 3 < x && x < tip.x + 3 && tip.y - 3 < y && y < tip.y + 3;
}

// ---- copy and stream -------------------------------------------------------------------------

void TVector::Assign(const TVector& s) {
    // Copies the fields as they are, without rounding, limits, edit updates or notification. Name,
    // decimals and bound controls stay the target's own.
    Value = s.Value;
    Angle = s.Angle;
    Frequency = s.Frequency;
    Color = s.Color;
    ValueRange = s.ValueRange;
    AngleRange = s.AngleRange;
}

void TVector::Read(ByteReader& f) {
    f.Need(kVectorBlockSize);
    const double value = f.F64();
    const double angle = f.F64();
    const auto color = static_cast<TColor>(f.I32());
    // Both ranges still have to be read, so that the stream stands at the next block afterwards.
    ReadValueRange(f);  // the ranges are the diagram's; the stored ones are dropped
    ReadValueRange(f);
    // Going through the setters applies this vector's own rounding and limits to stored values,
    // and a value or angle that is not editable stays as it was.
    SetValue(value);
    SetAngle(angle);
    SetColor(color);
}

void TVector::Write(ByteWriter& f) const {
    // The order and widths here must match Read, which takes the same fields one after another.
    f.F64(Value);
    f.F64(Angle);
    f.I32(static_cast<int32_t>(Color));
    WriteValueRange(f, ValueRange);
    WriteValueRange(f, AngleRange);
}

// ---- the concrete phasors --------------------------------------------------------------------

namespace {

void Init(TVector& v, const char* name, char letter, TColor color, int decimals) {
    v.Name = name;
    v.Letter = letter;
    v.Color = color;
    v.Decimals = decimals;
}

// The vectors lettered 1, 2 and 0 reuse these colours in the order a, b, c.
constexpr TColor kPhaseA = 0x00FFFF, kPhaseB = 0x00FF00, kPhaseC = 0x0000FF;

}  // namespace

TVectorUA::TVectorUA() {
    Init(*this, "Ua", 'a', kPhaseA, 2);
}
TVectorUB::TVectorUB() {
    Init(*this, "Ub", 'b', kPhaseB, 2);
}
TVectorUC::TVectorUC() {
    Init(*this, "Uc", 'c', kPhaseC, 2);
}
TVectorU1::TVectorU1() {
    Init(*this, "U1", '1', kPhaseA, 2);
}
TVectorU2::TVectorU2() {
    Init(*this, "U2", '2', kPhaseB, 2);
}
TVectorU0::TVectorU0() {
    Init(*this, "U0", '0', kPhaseC, 2);
}
TVectorIA::TVectorIA() {
    Init(*this, "Ia", 'a', kPhaseA, 3);
}
TVectorIB::TVectorIB() {
    Init(*this, "Ib", 'b', kPhaseB, 3);
}
TVectorIC::TVectorIC() {
    Init(*this, "Ic", 'c', kPhaseC, 3);
}
TVectorI1::TVectorI1() {
    Init(*this, "I1", '1', kPhaseA, 3);
}
TVectorI2::TVectorI2() {
    Init(*this, "I2", '2', kPhaseB, 3);
}
TVectorI0::TVectorI0() {
    Init(*this, "I0", '0', kPhaseC, 3);
}
TVectorSA::TVectorSA() {
    // Power is kept to 1 decimal, voltages to 2 and currents to 3; this sets both the shown text
    // and the grid SetValue rounds to.
    Init(*this, "Sa", 'a', kPhaseA, 1);
}
TVectorSB::TVectorSB() {
    Init(*this, "Sb", 'b', kPhaseB, 1);
}
TVectorSC::TVectorSC() {
    Init(*this, "Sc", 'c', kPhaseC, 1);
}
