#pragma once
// The controls of a DC diagram page as the DC diagrams see them. The page's window implements
// the edits and paint boxes over its widgets; the diagrams install their handlers on them, so
// that several diagrams can take turns on one page's shared controls (the DC ramp page).

#include <array>
#include <functional>
#include <string>

#include "platform/Canvas.h"
#include "platform/Color.h"

class TScrollTime;

/// An edit or a label of the page.
class TDirectEdit {
public:
    virtual ~TDirectEdit() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    /// Background colour (the edit the slider drives is yellow, the others clWindow).
    virtual void SetColor(TColor colour) { (void)colour; }
    virtual void SetFontColor(TColor colour) { (void)colour; }
    virtual void SetEnabled(bool enabled) { (void)enabled; }

    /// Installed by a diagram: the edit was left, or Enter was pressed in it.
    std::function<void()> OnExit;
    /// The diagram whose handler is installed (it removes it when it goes).
    const void* Owner = nullptr;
};

/// The mouse cursors a diagram asks for over its paint box.
enum class TDirectCursor { Cross, SizeVertical };

/// A paint box of the page: the diagram box or a sign box.
class TDirectPaintBox {
public:
    virtual ~TDirectPaintBox() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    /// Asks for a repaint; the window then calls OnPaint with a canvas over the box.
    virtual void Invalidate() = 0;
    virtual void SetCursor(TDirectCursor cursor) { (void)cursor; }

    /// Installed by a diagram (the diagram box only; the page paints the sign boxes).
    std::function<void(Canvas&)> OnPaint;
    std::function<void(int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(int x, int y)> OnMouseUp;
    /// The diagram whose handlers are installed (it removes them when it goes).
    const void* Owner = nullptr;
};

/// The page's slider and the value edit whose quantity it moves now (none at first). The
/// diagrams that share the slider set Edit when one of their edits is selected.
struct TDirectSlider {
    TScrollTime* Bar = nullptr;
    TDirectEdit* Edit = nullptr;
    /// The diagram whose handler the bar calls (it removes it when it goes).
    const void* Owner = nullptr;
};

/// What BindControls hands to a DC diagram. Any control may be null: the diagram then skips
/// what it would show there.
struct TDiagramDirectControls {
    TDirectPaintBox* PaintBox = nullptr;
    std::array<TDirectPaintBox*, 6> SignBoxes{};  // Ua, Ub, Uc, Ia, Ib, Ic
    TDirectSlider* Slider = nullptr;
    std::array<TDirectEdit*, 6> ValueEdits{};  // Ua, Ub, Uc, Ia, Ib, Ic
    TDirectEdit* MaxEdit = nullptr;
    TDirectEdit* StepEdit = nullptr;
    TDirectEdit* ValueEdit = nullptr;  // the value of the slider's quantity
    TDirectEdit* NameLabel = nullptr;  // the name of the slider's quantity
    /// Ua - Ub, Ua - Uc, Ub - Uc, Ia + Ib, Ia + Ic, Ib + Ic.
    std::array<TDirectEdit*, 6> Pairs{};
};
