/*
 * Adds one field, edU, to the voltage-relay window and ties it to Object->FixedVoltage.
 * FillControls and ClampValuesToRange write the value into the field, and edParamExit takes the
 * checked text back. FormFRele points to the one open window, and closing it clears the pointer.
 */
#include "testsys/modules/relays/ui/FormFRele.h"

#include <QGroupBox>
#include <QLineEdit>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "testsys/modules/relays/DataFreqRele.h"
#include "testsys/modules/relays/SimpleReleGrids.h"

TFormFRele* FormFRele = nullptr;

TFormFRele* OpenFReleModule(const std::string& FileName) {
    if (FormFRele) {
        // A window already open is only brought forward; FileName is not loaded into it.
        FocusModuleWindow(FormFRele);
        return FormFRele;
    }
    auto* w = new TFormFRele();
    FormFRele = w;
    w->OpenWith(std::make_unique<TDataFreqRele>(), FileName);
    return w;
}

TFormFRele::TFormFRele(QWidget* parent) : TFormURele(skFrequency, parent) {
    edU = AddEditRow(gbChange, 5, "U:", "В");
}

TFormFRele::~TFormFRele() {
    if (FormFRele == this) FormFRele = nullptr;
}

void TFormFRele::ForgetSingleton() {
    if (FormFRele == this) FormFRele = nullptr;
}

void TFormFRele::FillControls() {
    TFormURele::FillControls();
    edU->setText(QString::fromStdString(FormatFixed(Object->FixedVoltage, 2)));
}

void TFormFRele::FillAllResultGrid() {
    ShowGrid(sgAllResult, UIFReleAllResultGrid(*Object, true), false);
}

void TFormFRele::ClampValuesToRange() {
    TFormURele::ClampValuesToRange();
    const double max = Object->GetMaxFixedVoltage();
    // The voltage is only ever lowered: with a maximum of 100, 120 becomes 100 and 57.7 stays.
    if (Object->FixedVoltage > max) Object->FixedVoltage = max;
    edU->setText(QString::fromStdString(FormatFixed(Object->FixedVoltage, 2)));
}

void TFormFRele::edParamExit(QLineEdit* e) {
    TFormURele::edParamExit(e);
    if (Object && e == edU)
        Object->FixedVoltage =
            ValidateFloatEditRange(e, 2, "", Object->GetMaxFixedVoltage(), 0, Object->FixedVoltage);
}
