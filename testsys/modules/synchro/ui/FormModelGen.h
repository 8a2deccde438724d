#pragma once
// The parameters dialog of the turbine-generator model ("Параметры модели турбоагрегата"):
// the turbine with its speed governor and the generator with its excitation regulator, each
// with a picture of its block diagram.

#include <QDialog>

#include <array>

#include "testsys/modules/synchro/GeneratorModel.h"

class QLineEdit;

class TFormModelGen : public QDialog {
    Q_OBJECT
public:
    /// FormCreate: captions, the two groups with their pictures, the buttons.
    explicit TFormModelGen(QWidget* parent = nullptr);

    /// The dialog's copy of the parameters.
    TModelParams Params;

    /// Writes the copy into the edits (2 decimals).
    void ShowParams();
    /// Validates the edit left (or where Enter was pressed) and stores it in the copy.
    void edParamExit(QLineEdit* edit);

    /// The eleven edits in parameter order (Tj .. UrMax).
    std::array<QLineEdit*, TModelParams::kCount> edParam{};
};

/// Shows the dialog on a copy of `Params`; on OK (1) the copy is written back. Returns the
/// modal result.
int ExecuteModelGenDialog(TModelParams& Params, QWidget* parent = nullptr);
