#pragma once
// The floating read-out of instantaneous values: the time under the cursor and the value of
// every curve of one sub-window. It stays open while the value tool is dragged: opened by
// ShowValueForm, filled by UpdateValueForm, closed by CloseValueForm. It takes no input.

#include <QWidget>

#include "graphlib/core/Arrays.h"
#include "graphlib/drawing/RectTexts.h"

class QLabel;
class QLineEdit;
class QTableWidget;

class TFormValue : public QWidget {
    Q_OBJECT
public:
    TFormValue(int count, const MasTexts& legend, double timeFactor);

    /// Writes the time [s] and one value per curve.
    void SetValues(const MasReal& values, double time);

    QLabel* TimeLabel() const { return lbTime; }
    QLineEdit* TimeEdit() const { return edTime; }
    QTableWidget* Grid() const { return sgGraph; }
    const MasColor& Colours() const { return colours_; }

private:
    QLabel* lbTime = nullptr;
    QLineEdit* edTime = nullptr;
    QTableWidget* sgGraph = nullptr;
    MasColor colours_;
    double timeFactor_ = 1;
};

/// Opens the read-out at a screen position for `count` curves (names and colours from the
/// legend); timeFactor is the abscissa's unit factor (1 seconds, 1000 milliseconds). A read-out
/// still open is closed first.
void ShowValueForm(int left, int top, int count, const MasTexts& legend, double timeFactor);
void UpdateValueForm(const MasReal& values, double time);
void CloseValueForm();
/// The open read-out, or nullptr.
TFormValue* ValueForm();
