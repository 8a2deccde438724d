#pragma once
// The polyline zone dialog ("Полилиния"): the zone's trip time, fault loops, type, tolerances
// and outline, and its segments (lines and arcs) in a grid with a preview that draws the current
// segment wide. It edits a copy of the zone; "Ok" gives the copy back.

#include <QDialog>

#include <functional>

#include "graphlib/drawing/DrawTransform.h"
#include "graphlib/zones/ZonaPolyLine.h"
#include "platform/Color.h"

class QPushButton;
class QTableWidget;
class TZoneParamsBox;
class TZonePreviewBox;

class TFormPolyLine : public QDialog {
    Q_OBJECT
public:
    TFormPolyLine(const TZonaPolyLine& zone, TColor background, TColor colour2, TColor colour3,
                  QWidget* parent = nullptr);

    /// The copy being edited.
    TZonaPolyLine& Zone() { return zone_; }
    TZoneParamsBox* Params() const { return params_; }
    TZonePreviewBox* Preview() const { return preview_; }
    QTableWidget* Grid() const { return sgCoord; }

    /// The segment dialog (ExecuteSegmentDialog); tests replace it.
    std::function<int(int count, int row, bool adding, int& kind, TDrawPoint& p0, TDrawPoint& p1,
                      TDrawPoint& p2)>
        SegmentDialog;

    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    /// Makes segment row `row` (from 1) current and draws it wide.
    void SelectSegment(int row);

private:
    void FillGrid();
    int CurrentSegment() const;

    TZonaPolyLine zone_;
    TZoneParamsBox* params_ = nullptr;
    TZonePreviewBox* preview_ = nullptr;
    QTableWidget* sgCoord = nullptr;
    QPushButton *btAdd = nullptr, *btEdit = nullptr, *btDelete = nullptr;
};

/// Runs the dialog on a copy of the zone (its first segment drawn wide); on "Ok" the zone's
/// elements are replaced by the copy's and its fields taken. Returns the modal result.
int ExecutePolyLineDialog(TZonaPolyLine& zone, TColor background, TColor colour2, TColor colour3,
                          QWidget* parent = nullptr);
