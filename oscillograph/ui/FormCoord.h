#pragma once
// The segment dialog of a polyline zone ("Определение координат"): the start, the end (or the
// point on the arc) and the arc's end of one segment, and whether it is a line or an arc.

#include <QDialog>

#include "graphlib/drawing/DrawTransform.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TFormCoord : public QDialog {
    Q_OBJECT
public:
    /// count: the elements of the polyline; row: the segment's row (the new row when adding).
    /// The kind can be chosen only when adding; the start only for the first segment.
    TFormCoord(int count, int row, bool adding, int kind, TDrawPoint p0, TDrawPoint p1,
               TDrawPoint p2, QWidget* parent = nullptr);

    int Kind() const { return kind_; }
    TDrawPoint P0() const { return p_[0]; }
    TDrawPoint P1() const { return p_[1]; }
    TDrawPoint P2() const { return p_[2]; }

    QLineEdit* edR[3] = {};
    QLineEdit* edX[3] = {};
    QComboBox* cbKind = nullptr;

    /// The list switched: an arc enables R2 and X2 at 0.0, a line disables and empties them.
    void cbKindChange(int kind);

private:
    void Take(int point, bool r);
    void EnablePoint(int point, bool on);

    int kind_ = 0;
    TDrawPoint p_[3];
    QLabel* lbR[3] = {};
    QLabel* lbX[3] = {};
};

/// Runs the dialog; on "Ok" kind and the three points are written back. Returns the modal
/// result (1 Ok, 2 Cancel).
int ExecuteSegmentDialog(int count, int row, bool adding, int& kind, TDrawPoint& p0, TDrawPoint& p1,
                         TDrawPoint& p2, QWidget* parent = nullptr);
