/*
 * Edits one line section in a modal dialog and hands the result back only on OK.
 * ExecuteCfgFiderKZDialog fills the form's own section and unit switch, then ShowParams puts the
 * values into the edits. While the dialog is open, edParamExit stores each finished edit in that
 * copy, so accepting needs no further reading of the controls.
 */
#include "faultloc/ui/FormCfgFiderKZ.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>
#include "faultloc/ui/KZWidgets.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

using DialogKit::Named;

TFormCfgFiderKZ::TFormCfgFiderKZ(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Параметры присоединения");
    DialogKit::ApplyDialogFont(this);
    setFixedSize(382, 127);
    auto* gb = Named(new QGroupBox("Параметры участка присоединения", this), "gbParam");
    gb->setGeometry(8, 2, 366, 88);
    // The unit label is returned with the edit because ShowParams changes its text later; the
    // label of L is fixed as km, so its pointer is not kept in the form.
    auto row = [&](const char* caption, const char* name, int x, int y, const char* unitName) {
        KZLabel(gb, caption, x, y + 3);
        QLineEdit* e = KZEdit(gb, name, x + 26, y, 90);
        QLabel* u = KZLabel(gb, "Ом / км", x + 122, y + 3);
        u->setObjectName(unitName);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { edParamExit(e); });
        return std::make_pair(e, u);
    };
    std::tie(edR1, lbUR1) = row("R1:", "edR1", 10, 16, "lbUR1");
    std::tie(edX1, lbUX1) = row("X1:", "edX1", 10, 40, "lbUX1");
    std::tie(edR0, lbUR0) = row("R0:", "edR0", 186, 16, "lbUR0");
    std::tie(edX0, lbUX0) = row("X0:", "edX0", 186, 40, "lbUX0");
    QLabel* km = nullptr;
    std::tie(edL, km) = row("L:", "edL", 10, 64, "lbUL");
    km->setText("км");
    KZOkCancel(this, 196, 96);
}

void TFormCfgFiderKZ::ShowParams() {
    const bool perKm = PerKm != 0;
    // The order of v must match e below, since both are walked with the same index k.
    const double v[] = {perKm ? Fider.R1km : Fider.R1, perKm ? Fider.X1km : Fider.X1,
                        perKm ? Fider.R0km : Fider.R0, perKm ? Fider.X0km : Fider.X0};
    QLineEdit* e[] = {edR1, edX1, edR0, edX0};
    for (int k = 0; k < 4; ++k) e[k]->setText(Q(FormatFixed(v[k], 3)));
    edL->setText(Q(FormatFixed(Fider.L, 3)));
    for (QLabel* u : {lbUR1, lbUX1, lbUR0, lbUX0}) u->setText(perKm ? "Ом / км" : "Ом");
}

void TFormCfgFiderKZ::edParamExit(QLineEdit* edit) {
    const bool perKm = PerKm != 0;
    // PerKm picks which of the two stored values an edit belongs to; the other kind is left as it
    // was. L has a single field for both kinds. The last branch takes whatever is not matched
    // above, which is edX0 among the connected edits.
    double* target = edit == edL    ? &Fider.L
                     : edit == edR1 ? (perKm ? &Fider.R1km : &Fider.R1)
                     : edit == edX1 ? (perKm ? &Fider.X1km : &Fider.X1)
                     : edit == edR0 ? (perKm ? &Fider.R0km : &Fider.R0)
                                    : (perKm ? &Fider.X0km : &Fider.X0);
    *target = ValidateFloatEditRange(edit, 3, "", kKZHuge, 0, *target);
}

int ExecuteCfgFiderKZDialog(int PerKm, TCfgFider& Fider, QWidget* parent) {
    TFormCfgFiderKZ form(parent ? parent : QApplication::activeWindow());
    // Both the section and PerKm must be set before ShowParams, which reads them to choose values
    // and units.
    form.Fider.Assign(Fider);
    form.PerKm = PerKm;
    form.ShowParams();
    DialogKit::CentreDialog(&form, false);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    Fider.Assign(form.Fider);
    return mrOk;
}
