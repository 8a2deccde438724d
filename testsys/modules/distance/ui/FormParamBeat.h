#pragma once
// The model dialog of the power-swing page ("Параметры"): the two systems (EMF, its angle, the
// frequency of system 1, R and X of each source) and the line (R1, X1, R0, X0). It edits a
// working copy; "Применить" hands it to the regime at once, OK keeps it, Cancel puts the
// regime back as it was before the dialog.

#include <QDialog>

#include <array>
#include <functional>

#include "testsys/regimes/DataBeat.h"

class QLineEdit;
class QPushButton;
class TConfigGeneral;

class TFormParamBeat : public QDialog {
    Q_OBJECT
public:
    TFormParamBeat(const TConfigGeneral& config, const TDataBeat& regime,
                   QWidget* parent = nullptr);

    TDataBeat Working;
    /// E1, angle 1, f1, RS1, XS1, E2, angle 2, RS2, XS2, R1, X1, R0, X0.
    std::array<QLineEdit*, 13> edValue{};
    QPushButton *btApply = nullptr, *btOk = nullptr, *btCancel = nullptr;
    /// Called by "Применить" after the working copy went into the regime.
    std::function<void()> OnApply;

    void EditExit(int index);

private:
    double* Field(int index);
    const TConfigGeneral& config_;
};

/// Runs the dialog on the regime (OnApply after "Применить"); returns the modal result.
int ExecuteSwingParamsDialog(const TConfigGeneral& config, TDataBeat& regime,
                             const std::function<void()>& onApply, QWidget* parent = nullptr);
