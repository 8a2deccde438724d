#pragma once
// One DC output of the test set: a magnitude with a polarity, drawn as a vertical bar of the DC
// diagram. Voltages (Ua, Ub, Uc) have 2 decimals and bars 10 px either side of their centre,
// currents (Ia, Ib, Ic) 3 decimals and 15 px.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphlib/drawing/CHRText.h"
#include "platform/ByteStream.h"
#include "platform/Canvas.h"
#include "testsys/regimes/DiagramDirectControls.h"
#include "testsys/shell/config/ConfigGeneral.h"

/// Size of one quantity in the DC diagram stream: Value 8, Sign 1, Colour 4, Range 32.
constexpr size_t kVectorDirectStreamSize = 45;

/// One DC output quantity.
class TVectorDirect {
public:
    virtual ~TVectorDirect();
    TVectorDirect(const TVectorDirect&) = delete;
    TVectorDirect& operator=(const TVectorDirect&) = delete;

    double Value = 0;  ///< V or A; never negative, never above Range.Max
    int8_t Sign = 1;   ///< +1 or -1
    TColor Colour = clYellow;
    TValueRange Range;
    std::string Name;   ///< "Ua" .. "Ic"
    char Letter = 'a';  ///< phase letter
    int Index = 0;      ///< 0..5 in the order Ua, Ub, Uc, Ia, Ib, Ic

    // Bound page controls (not owned).
    TDirectPaintBox* DiagramBox = nullptr;
    TDirectPaintBox* SignBox = nullptr;
    TDirectSlider* Slider = nullptr;
    TDirectEdit* Edit = nullptr;

    std::unique_ptr<TCHRText> Label;  ///< the name in the stroke font
    std::function<void()> OnChange;   ///< after a change, unless Locked
    bool Locked = false;

    bool IsVoltage() const { return voltage_; }
    /// Decimals of the value: 2 for voltages, 3 for currents.
    int Digits() const { return voltage_ ? 2 : 3; }
    /// Half the bar width, px.
    int HalfWidth() const { return voltage_ ? 10 : 15; }
    /// The value in the quantity's decimals.
    std::string ValueText() const;
    /// Sign x Value.
    double Signed() const { return Sign * Value; }

    /// Stores the controls, and writes Value into the edit.
    void BindControls(TDirectPaintBox* diagramBox, TDirectPaintBox* signBox, TDirectEdit* edit,
                      TDirectSlider* slider, std::function<void()> change);

    /// The value rounded to the quantity's decimals; its magnitude, limited to Range.Max, is
    /// stored when it differs (the edit, OnChange and the slider follow).
    void SetValue(double x);
    /// +1 for any non-negative s, else -1.
    void SetSign(int s);
    void SetColor(TColor c);
    /// The range; a value above the new maximum is lowered to it.
    void SetRange(const TValueRange& r);
    /// Value, Sign, Colour and Range (not Name or Letter).
    void Assign(const TVectorDirect& other);

    /// The bar on the bound diagram box (nothing without one).
    void Draw(Canvas& canvas) const;
    /// The bar on a picture of that size, with 20 px margins instead of 30.
    void DrawScaled(int width, int height, Canvas& canvas) const;
    /// The bar and its label on a picture of that size with that margin above and below.
    void DrawBar(int width, int height, int margin, Canvas& canvas) const;
    /// True when (x, y) of the diagram box lies on the bar's end.
    bool HitTest(int x, int y) const;
    /// The bar's centre x on a box of that width.
    int BarCenter(int width) const;
    /// The y of the bar's end on a box of that height with that margin.
    int BarEnd(int height, int margin) const;

    /// The 45-byte record: Value, Sign, Colour, Range. On reading, the range's maximum is
    /// lowered to maxLimit (its default with it), then the value, sign and colour are set as
    /// by SetValue, SetSign and SetColor; numbers that are not finite count as 0.
    void Read(ByteReader& f, double maxLimit = HUGE_VAL);
    void Write(ByteWriter& f) const;

protected:
    TVectorDirect(int index, const char* name, char letter, TColor colour, bool voltage);

private:
    bool voltage_;
};

/// The DC voltages.
class TVectorDirectU : public TVectorDirect {
protected:
    TVectorDirectU(int index, const char* name, char letter, TColor colour)
        : TVectorDirect(index, name, letter, colour, true) {}
};

/// The DC currents.
class TVectorDirectI : public TVectorDirect {
protected:
    TVectorDirectI(int index, const char* name, char letter, TColor colour)
        : TVectorDirect(index, name, letter, colour, false) {}
};

class TVectorDirectUA : public TVectorDirectU {
public:
    TVectorDirectUA() : TVectorDirectU(0, "Ua", 'a', clYellow) {}
};
class TVectorDirectUB : public TVectorDirectU {
public:
    TVectorDirectUB() : TVectorDirectU(1, "Ub", 'b', clLime) {}
};
class TVectorDirectUC : public TVectorDirectU {
public:
    TVectorDirectUC() : TVectorDirectU(2, "Uc", 'c', clRed) {}
};
class TVectorDirectIA : public TVectorDirectI {
public:
    TVectorDirectIA() : TVectorDirectI(3, "Ia", 'a', clYellow) {}
};
class TVectorDirectIB : public TVectorDirectI {
public:
    TVectorDirectIB() : TVectorDirectI(4, "Ib", 'b', clLime) {}
};
class TVectorDirectIC : public TVectorDirectI {
public:
    TVectorDirectIC() : TVectorDirectI(5, "Ic", 'c', clRed) {}
};
