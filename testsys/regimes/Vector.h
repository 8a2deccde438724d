#pragma once
// Phasors of the six-output AC diagram: a phase voltage or current, a symmetrical component,
// or the complex power P + jQ of one phase.
//
// A phasor holds its value, angle and frequency, the ranges within which they may be set, its
// decimals, colour and name, and the controls of the page it is bound to. It rounds and limits
// every new value, keeps the bound edits and slider in step, draws itself as an arrow with its
// name in the stroke font (on screen and on protocol pictures), tells whether a point lies on
// its tip, converts itself between secondary and primary units and stores itself as an 84-byte
// block:
//
//   offset  size  content (little-endian)
//        0     8  Value (double)
//        8     8  Angle (double)
//       16     4  Color (int32, 0x00BBGGRR)
//       20    32  ValueRange: Default, Min, Max, Step (doubles)
//       52    32  AngleRange: Default, Min, Max, Step (doubles)
//
// Power phasors keep the active power P in Value and the reactive power Q in Angle.

#include <cstdint>
#include <functional>
#include <string>

#include "graphlib/drawing/CHRText.h"
#include "platform/ByteStream.h"
#include "platform/Canvas.h"
#include "testsys/regimes/VectControls.h"
#include "testsys/shell/config/ConfigGeneral.h"

/// Set when a phasor's value is cut at its maximum (or a power phasor's Q at either limit);
/// the coupling code clears it before deriving phasors and undoes the change when it is set
/// afterwards. Nothing in the phasor clears it.
extern bool RangeLimitHit;

/// The size of a phasor's block in object and library files.
inline constexpr size_t kVectorBlockSize = 84;

/// What a phasor stands for, which decides its units, drawing and ratio.
enum class TVectorKind { Voltage, Current, Power };

/// One phasor. Never created on its own: a diagram creates and owns eighteen of them.
class TVector {
public:
    /// Every field zero or none, Frequency 50, both editing flags on, the caption on the
    /// program's stroke font.
    TVector();
    virtual ~TVector() = default;
    TVector(const TVector&) = delete;
    TVector& operator=(const TVector&) = delete;

    /// Divide (ToSecondary) or multiply (ToPrimary) by the configuration's ratio, only when a
    /// configuration is given and it works in primary values: voltages Value and
    /// ValueRange.Max by the VT ratio, currents by the CT ratio, powers also Q and
    /// AngleRange.Max by the power ratio.
    virtual void ToSecondary(const TConfigGeneral* config) = 0;
    virtual void ToPrimary(const TConfigGeneral* config) = 0;
    virtual TVectorKind Kind() const = 0;

    bool IsVoltage() const { return Kind() == TVectorKind::Voltage; }
    bool IsCurrent() const { return Kind() == TVectorKind::Current; }
    bool IsPower() const { return Kind() == TVectorKind::Power; }
    /// Decimals of the angle (of Q for power phasors).
    int AngleDecimals() const { return IsPower() ? Decimals : 2; }

    /// Stores the controls and the change event; any may be none, which unbinds it. A bound
    /// edit gets the phasor as its tag and shows the current number.
    void BindControls(TVectPaintBox* paintBox, TVectSlider* slider, TVectEdit* valueEdit,
                      TVectEdit* angleEdit, TVectLabel* unitLabel, TVectLabel* angleUnitLabel,
                      std::function<void(TVector*)> onChange);

    /// Rounds to Decimals, then (when editable and changed by more than 0.0001) stores it
    /// limited to ValueRange: below Min becomes Min, above Max becomes Max and sets
    /// RangeLimitHit. The edit shows it, OnChange follows unless Locked, and the slider moves
    /// to it when it moves this phasor's value. A value that is not finite is ignored.
    void SetValue(double x);
    /// Rounds to AngleDecimals; power phasors are limited to AngleRange (a cut sets
    /// RangeLimitHit), other angles are folded into -360..360 (360 and -360 stay). Then as
    /// SetValue.
    void SetAngle(double x);
    /// A new colour calls OnChange unless Locked.
    void SetColor(TColor c);
    /// Installs a new ValueRange with Max rounded to Decimals, and pulls Value into it.
    void SetRange(const TValueRange& r);

    /// After the configuration switched between primary and secondary display (only when a
    /// value edit is bound): the value (and Q) scaled by the ratio, the unit labels and edits
    /// refreshed; no rounding, no limits, no OnChange, ranges untouched.
    void SwitchPrimarySecondary(const TConfigGeneral* config);

    /// How far beyond the tip the name stands, pixels, unless a diagram moves it further out.
    static constexpr double kCaptionGap = 12;
    /// Draws the arrow and the name on the bound paint box's picture (a canvas of its size);
    /// the name stands `captionGap` pixels beyond the tip along the phasor.
    void Draw(Canvas& canvas, double captionGap = kCaptionGap) const;
    /// Draws on a protocol picture of the given size.
    void DrawScaled(int width, int height, Canvas& canvas, double captionGap = kCaptionGap) const;
    /// The box the name takes on the bound paint box's picture, or with `report` on a protocol
    /// picture of width x height, when it stands `captionGap` pixels beyond the tip.
    TRect CaptionBox(int width, int height, bool report, double captionGap) const;
    /// True when (x, y) of the bound paint box lies within 3 pixels of the tip.
    bool HitTest(int x, int y) const;
    /// The tip in pixels of a picture of the given width and height with the given margin.
    TPoint Tip(int width, int height, int margin) const;

    /// Copies Value, Angle, Frequency, Color and both ranges (nothing else).
    void Assign(const TVector& source);
    /// The 84-byte block. Reading takes value, angle and colour through SetValue, SetAngle and
    /// SetColor (rounded and limited by the ranges set before); the stored ranges are read and
    /// dropped. A short block throws ReadError.
    void Read(ByteReader& f);
    void Write(ByteWriter& f) const;

    double Value = 0;       ///< V or A (kV, kA in primary); powers: P in W (MW)
    double Angle = 0;       ///< degrees counter-clockwise; powers: Q in var (Mvar)
    double Frequency = 50;  ///< Hz; used when the diagram has a frequency per phase
    TColor Color = 0;
    TValueRange ValueRange;
    TValueRange AngleRange;
    std::string Name;  ///< drawn beside the arrow ("Ua", "I1", ...)
    char Letter = 0;   ///< 'a', 'b', 'c', '1', '2', '0'
    TVectPaintBox* PaintBox = nullptr;
    TVectSlider* Slider = nullptr;
    TVectEdit* ValueEdit = nullptr;
    TVectLabel* UnitLabel = nullptr;
    TVectLabel* AngleUnitLabel = nullptr;
    TVectEdit* AngleEdit = nullptr;
    mutable TCHRText Caption;  ///< the name in the stroke font
    bool ValueEditable = true;
    bool AngleEditable = true;
    /// Called after a change of value, angle or colour (sender none).
    std::function<void(TVector*)> OnChange;
    int Decimals = 0;
    double PrevValue = 0;  ///< value before the change in progress
    double PrevAngle = 0;  ///< angle before the change in progress (the packer's running angle)
    bool Locked = false;   ///< OnChange is not called while set

protected:
    /// Scales Value and ValueRange.Max (powers also Q and AngleRange.Max) by f.
    void ScaleBy(double f);

private:
    void ShowValue() const;
    void ShowAngle() const;
    void Notify();
    void DrawArrow(Canvas& canvas, int width, int height, int margin, int head, double halfAngle,
                   double captionScale, double captionGap) const;
    /// Sets up the name in the stroke font and places it `gap` pixels beyond the tip.
    void PlaceCaption(int width, int height, int margin, double captionScale, double gap) const;
};

/// Voltages: ratio of the voltage transformer.
class TVectorU : public TVector {
public:
    void ToSecondary(const TConfigGeneral* config) override;
    void ToPrimary(const TConfigGeneral* config) override;
    TVectorKind Kind() const override { return TVectorKind::Voltage; }
};

/// Currents: ratio of the current transformer.
class TVectorI : public TVector {
public:
    void ToSecondary(const TConfigGeneral* config) override;
    void ToPrimary(const TConfigGeneral* config) override;
    TVectorKind Kind() const override { return TVectorKind::Current; }
};

/// Power of one phase: P in Value, Q in Angle; power ratio.
class TVectorS : public TVector {
public:
    void ToSecondary(const TConfigGeneral* config) override;
    void ToPrimary(const TConfigGeneral* config) override;
    TVectorKind Kind() const override { return TVectorKind::Power; }
};

// The concrete phasors: name, letter, colour and decimals.
class TVectorUA : public TVectorU {
public:
    TVectorUA();
};
class TVectorUB : public TVectorU {
public:
    TVectorUB();
};
class TVectorUC : public TVectorU {
public:
    TVectorUC();
};
class TVectorU1 : public TVectorU {
public:
    TVectorU1();
};
class TVectorU2 : public TVectorU {
public:
    TVectorU2();
};
class TVectorU0 : public TVectorU {
public:
    TVectorU0();
};
class TVectorIA : public TVectorI {
public:
    TVectorIA();
};
class TVectorIB : public TVectorI {
public:
    TVectorIB();
};
class TVectorIC : public TVectorI {
public:
    TVectorIC();
};
class TVectorI1 : public TVectorI {
public:
    TVectorI1();
};
class TVectorI2 : public TVectorI {
public:
    TVectorI2();
};
class TVectorI0 : public TVectorI {
public:
    TVectorI0();
};
class TVectorSA : public TVectorS {
public:
    TVectorSA();
};
class TVectorSB : public TVectorS {
public:
    TVectorSB();
};
class TVectorSC : public TVectorS {
public:
    TVectorSC();
};
