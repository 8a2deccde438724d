#pragma once
// The controls of a test page that the phasors and the AC vector diagram are bound to, as the
// model sees them: an edit with its text, colour and two events, a label, the picture's paint
// box with its mouse events and popup menu, and the slider with the edit it moves.
//
// The windows implement these over Qt widgets (testsys/regimes/ui/VectControlsQt.h); tests
// implement them over plain fields. The model installs its handlers into the std::function
// members, as a page's designer would assign event handlers, and the window calls them.

#include <functional>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Color.h"

class TScrollTime;
class TVector;

/// An edit that shows one number of a phasor.
class TVectEdit {
public:
    virtual ~TVectEdit() = default;

    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    /// Background colour (clWindow: the window's own).
    virtual void SetColor(TColor color) = 0;
    virtual void SetEnabled(bool enabled) = 0;

    /// The phasor the edit shows (set when a phasor binds it; none otherwise).
    TVector* Tag = nullptr;
    /// The focus leaves the edit.
    std::function<void()> OnExit;
    /// Enter is pressed in the edit.
    std::function<void()> OnReturn;
};

/// A label: a unit, a name, a sign.
class TVectLabel {
public:
    virtual ~TVectLabel() = default;
    virtual void SetText(const std::string& text) = 0;
    /// Text colour.
    virtual void SetColor(TColor color) = 0;
    virtual void SetVisible(bool visible) = 0;
};

/// Keys held during a mouse event.
struct TVectShiftState {
    bool Shift = false;
    bool Alt = false;
    bool Ctrl = false;
};

/// Cursors the diagram asks for over its picture.
enum class TVectCursor { Cross, SizeAll };

/// One item of a popup menu: a caption ("-" a separator), a radio item of a group or a check
/// item, and its check mark.
struct TVectMenuItem {
    std::string Caption;
    bool Radio = false;
    bool Checked = false;
};

/// The paint box of a diagram picture.
class TVectPaintBox {
public:
    virtual ~TVectPaintBox() = default;
    /// Size in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    /// Asks for the picture to be painted again (OnPaint follows).
    virtual void Invalidate() = 0;
    virtual void SetCursor(TVectCursor cursor) = 0;

    /// Paints the picture onto a canvas of the box's size; false when it has nothing to paint
    /// now (the window then keeps what it showed).
    std::function<bool(Canvas& canvas, int width, int height)> OnPaint;
    std::function<void(int x, int y, TVectShiftState shift)> OnMouseDown;
    std::function<void(int x, int y, TVectShiftState shift)> OnMouseUp;
    std::function<void(int x, int y, TVectShiftState shift)> OnMouseMove;
    /// The popup menu's items when the box has a menu (none: no menu), and the click on item i.
    std::function<std::vector<TVectMenuItem>()> OnPopupItems;
    std::function<void(int index)> OnPopupClick;
};

/// The slider of a page (a TScrollTime in slider mode, in thousandths of the quantity) and the
/// edit whose quantity it moves. Several diagrams may share one slider (the three diagrams of
/// a ramp page); the one that bound it last receives its moves.
struct TVectSlider {
    TScrollTime* Bar = nullptr;
    TVectEdit* CurrentEdit = nullptr;
};
