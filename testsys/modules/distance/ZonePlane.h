#pragma once
// The mouse of an R-X plane that shows a zone set: the impedance plane of the distance window
// (picking and deleting test points besides zooming and moving) and the impedance locus of
// the power-swing page (zooming and moving only).
//
// The plane paints on a TPreviewBox through the owner's drawing routine, draws the zoom band
// with the inverting pen over the picture, and tells the owner what the mouse did: a point
// picked, a point to delete, new bounds, the cursor's coordinates. The zone set's scale comes
// from its last paint, so the box is painted before the mouse is used.

#include <functional>
#include <string>

#include "graphlib/zones/ZonaData.h"
#include "testsys/testwin/PreviewBox.h"

/// Mouse mode of a plane.
using TPlaneMouseMode = int32_t;
inline constexpr TPlaneMouseMode kPlaneNone = -1;  // the locus without a tool
inline constexpr TPlaneMouseMode kPlanePick = 0;
inline constexpr TPlaneMouseMode kPlaneZoomRect = 1;
inline constexpr TPlaneMouseMode kPlaneZoomStep = 2;
inline constexpr TPlaneMouseMode kPlaneMove = 3;
inline constexpr TPlaneMouseMode kPlaneDelete = 4;

/// The program's cursor of a mode: 3 pick, 1 zoom band, 2 dynamic zoom, 4 move, 5 delete, the
/// cross without a tool.
int PlaneCursor(TPlaneMouseMode mode);

class TZonePlane {
public:
    /// A plane on `box` (may be null: the plane then only draws into pictures) showing `zones`.
    TZonePlane(TPreviewBox* box, TZonaData* zones);
    ~TZonePlane();
    TZonePlane(const TZonePlane&) = delete;
    TZonePlane& operator=(const TZonePlane&) = delete;

    TPreviewBox* Box;
    TZonaData* Zones;
    TPlaneMouseMode MouseMode = kPlanePick;
    /// A zoom band whose larger span is not above this changes nothing [ohm].
    double MinZoomSpan = 0.1;
    /// The colour the band is drawn with by exclusive or: background xor contrast.
    TColor BandColour = clWhite;

    // Drag state, pixels and ohms.
    TPoint DragStart, DragLast;
    double DragR = 0, DragX = 0;
    bool Dragging = false;

    /// The owner's drawing of the whole plane (canvas, width, height).
    std::function<void(Canvas&, int, int)> OnDraw;
    /// A press in the pick mode at (R, X); doubleClick for the press of a double click.
    std::function<void(double r, double x, bool doubleClick)> OnPick;
    /// A press in the delete mode at the pixel.
    std::function<void(int x, int y)> OnDeleteAt;
    /// The bounds changed by a zoom or a move (not by the automatic scaling).
    std::function<void()> OnBoundsChanged;
    /// A double click outside the pick mode: the owner switches the automatic scaling on.
    std::function<void()> OnDoubleClick;
    /// The cursor's coordinates after every move in a mode.
    std::function<void(double r, double x)> OnCursor;

    /// Paints the plane on its box.
    void Paint();
    /// The mode and its cursor; a drag under way ends.
    void SetMode(TPlaneMouseMode mode);
    /// The box's height (0 without a box).
    int Height() const;

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

private:
    /// The square band from the drag start towards (x, y): its side is the larger distance.
    TPoint BandCorner(int x, int y) const;
    void ToggleBand(TPoint corner);
    void EndZoomRect(int x, int y);
};

/// "R", "X", "|Z|" and angle texts (3 decimals) of a point of the plane.
struct TPlaneReadout {
    std::string R, X, Z, Angle;
};
TPlaneReadout PlaneReadout(double r, double x);
