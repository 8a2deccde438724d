#pragma once
// One point or one line of a differential characteristic ("Координата точки характеристики"):
// a point as its bias current (or harmonic share) and differential current, a line as its base
// current Iб and its slope K, which can also be given as the line's angle.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;

class TFormCoordDiffH : public QDialog {
    Q_OBJECT
public:
    explicit TFormCoordDiffH(QWidget* parent = nullptr);

    /// Captions and the angle's row for a kind (1 bias, other harmonic) and mode (0 point,
    /// 1 line), then the values into the edits.
    void Prepare(int kind, int mode);

    int Mode = 0;
    double First = 0;   // Idiff or the slope K
    double Second = 0;  // Ibias, the base current Iб or the share

    /// An edit was left or Enter pressed in it: its value, validated, into the fields.
    void edIDiffExit();
    void edPhiExit();
    void edIBiasExit();
    /// The edits changed since they were last left, taken in (before "Ok" ends the dialog).
    void CommitEdits();

    QGroupBox* gbCoord = nullptr;
    QLabel *lbIBias = nullptr, *lbUIBias = nullptr, *lbIDiff = nullptr, *lbUIDiff = nullptr,
           *lbPhi = nullptr, *lbDeg = nullptr;
    QLineEdit *edIBias = nullptr, *edIDiff = nullptr, *edPhi = nullptr;

private:
    void ShowAngle();
};

/// The dialog on a point or a line; on "Ok" (1) both values come back, else 2.
int ExecuteCoordDiffH(int kind, int mode, double& first, double& second, QWidget* parent = nullptr);
