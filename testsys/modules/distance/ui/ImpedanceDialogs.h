#pragma once
// The small dialogs of the impedance page: the test point in numbers (TFormZ) and the source
// of a copy of test points (TFormTypKZ).

#include <QDialog>

#include <array>

#include "graphlib/core/Arrays.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TSpinButton;

/// "Сопротивление повреждения": R, X, |Z| and the angle of a copy of Z, with spin buttons that
/// add or take away the steps.
class TFormZ : public QDialog {
    Q_OBJECT
public:
    TFormZ(const TComplex& z, double stepR, double stepX, double stepZ, double stepAngle,
           QWidget* parent = nullptr);

    TComplex Z;                       // the copy the dialog edits
    std::array<QLineEdit*, 4> edZ{};  // R, X, |Z|, angle
    std::array<TSpinButton*, 4> sbZ{};
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

    void ShowZ();
    /// An edit was left: R and X replace Re and Im, |Z| and the angle one polar part.
    void EditExit(int which);
    void Step(int which, bool up);

private:
    std::array<double, 4> steps_{};
};

/// Edits Z through TFormZ; on OK (1) Z receives the copy. Returns the modal result.
int ExecuteTestPointDialog(TComplex& z, double stepR, double stepX, double stepZ, double stepAngle,
                           QWidget* parent = nullptr);

/// "Источник точек тестирования": the set of points of a fault type, or the single points.
class TFormTypKZ : public QDialog {
    Q_OBJECT
public:
    TFormTypKZ(int32_t source, int32_t faultType, QWidget* parent = nullptr);
    QRadioButton* rbSet = nullptr;
    QRadioButton* rbSingle = nullptr;
    QComboBox* cbTypKZ = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
};

/// On OK (1): source 0 for the set radio, 1 for the single one; faultType the combo's index.
int ExecuteCopyPointsDialog(int32_t& source, int32_t& faultType, QWidget* parent = nullptr);
