#pragma once
// The zoom-by-coordinates dialog of the R-X planes and the characteristic previews: the four
// limits of the visible window (min X, max X, min Y, max Y), each with its caption and unit.

#include <QDialog>

#include <array>

#include "graphlib/drawing/DrawTransform.h"
#include "testsys/testwin/ui/DataModPreview.h"

class QLineEdit;
class QPushButton;

/// The window the dialog's OK gives: a reversed pair of limits swapped; with equalScale the
/// smaller span widened about its middle to the larger.
TDrawBounds OrderedRange(const TDrawBounds& typed, bool equalScale);

class TFormRangeIZ : public QDialog {
    Q_OBJECT
public:
    TFormRangeIZ(const TRangeDialogTexts& texts, const TDrawBounds& range,
                 QWidget* parent = nullptr);

    /// min X, max X, min Y, max Y.
    std::array<QLineEdit*, 4> edLimit{};
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
    /// The limits as the edits hold them (each validated with 2 decimals when it was left).
    std::array<double, 4> Values{};
};

/// Runs the dialog on `range`; on OK (1) range takes the ordered limits. Returns the modal
/// result.
int ExecuteRangeDialog(const TRangeDialogTexts& texts, bool equalScale, TDrawBounds& range,
                       QWidget* parent = nullptr);
