#pragma once
// The ellipse (mho) zone dialog ("Элипс"): the zone's geometry, trip time, fault loops, type,
// tolerances and outline, with a preview of the shape. It edits a copy of the zone; "Ok" gives
// the copy back.

#include <QDialog>

#include "graphlib/zones/ZonaEllipse.h"
#include "platform/Color.h"

class QLineEdit;
class TZoneParamsBox;
class TZonePreviewBox;

class TFormEllipse : public QDialog {
    Q_OBJECT
public:
    TFormEllipse(const TZonaEllipse& zone, TColor background, TColor colour2, TColor colour3,
                 QWidget* parent = nullptr);

    /// The copy being edited.
    const TZonaEllipse& Zone() const { return zone_; }
    TZoneParamsBox* Params() const { return params_; }
    QLineEdit *edReach = nullptr, *edAngle = nullptr, *edOffset = nullptr, *edRatio = nullptr;
    TZonePreviewBox* Preview() const { return preview_; }

private:
    TZonaEllipse zone_;
    TZoneParamsBox* params_ = nullptr;
    TZonePreviewBox* preview_ = nullptr;
};

/// Runs the dialog on a copy of the zone; on "Ok" the copy is assigned back. Returns the modal
/// result (1 Ok, 2 Cancel).
int ExecuteEllipseDialog(TZonaEllipse& zone, TColor background, TColor colour2, TColor colour3,
                         QWidget* parent = nullptr);
