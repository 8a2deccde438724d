/*
 * Lets the user type a test point as differences of system 2 from system 1, either as one point or
 * as the begin and end of a trajectory. ExecuteSynchroPointDialog copies the caller's values into
 * the form, has ShowValues write them into the edits, and copies them back only after OK. In
 * between, the form's numbers are the working copy: leaving an edit or pressing Enter runs
 * edParamExit, which checks the text and stores the result through ValueOf. The limits depend on
 * U1 and F1, so these have to be set before the dialog runs.
 */
#include "testsys/modules/synchro/ui/FormdUdf.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "testsys/shell/service/ui/DialogButtons.h"
#include "testsys/shell/settings/Settings.h"

namespace {

QString Fixed(double v) {
    return QString::fromStdString(FormatFixed(v, 2));
}

}  // namespace

TFormdUdf::TFormdUdf(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Значение координаты");
    auto* layout = new QVBoxLayout(this);
    // All three groups are built once here; ShowValues later decides which of them are seen.
    gbPoint = Group("Система 2", eddf, eddU, eddPhi);
    layout->addWidget(gbPoint);
    auto* pair = new QHBoxLayout;
    gbBegin = Group("Система 2", eddf1, eddU1, eddPhi1);
    gbEnd = Group("Система 2", eddf2, eddU2, eddPhi2);
    // The panels "Начало" and "Конец" head the two groups of a trajectory.
    for (auto [box, caption] : {std::pair{gbBegin, "Начало"}, std::pair{gbEnd, "Конец"}}) {
        auto* column = new QVBoxLayout;
        auto* panel = new QLabel(caption, this);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameShape(QFrame::Panel);
        column->addWidget(panel);
        column->addWidget(box);
        auto* holder = new QWidget(this);
        holder->setLayout(column);
        // ShowValues finds the holders by these names, so the two places have to change together.
        holder->setObjectName(box == gbBegin ? "pnBegin" : "pnEnd");
        pair->addWidget(holder);
    }
    layout->addLayout(pair);
    AddDialogButtons(this, layout, "Ok", "Отменить");
}

// The edits come back through the reference parameters, in the same order as the labels and units:
// frequency, voltage, angle.
QGroupBox* TFormdUdf::Group(const QString& title, QLineEdit*& f, QLineEdit*& u, QLineEdit*& phi) {
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);
    const char* const labels[3] = {"df:", "dU:", "dPhi:"};
    const char* const units[3] = {"Гц", "В", "°"};
    QLineEdit** edits[3] = {&f, &u, &phi};
    for (int r = 0; r < 3; ++r) {
        *edits[r] = new QLineEdit(box);
        (*edits[r])->setAlignment(Qt::AlignRight);
        grid->addWidget(new QLabel(labels[r], box), r, 0);
        grid->addWidget(*edits[r], r, 1);
        grid->addWidget(new QLabel(units[r], box), r, 2);
        // The handler outlives this call, so it captures a copy of the widget pointer and not the
        // local array.
        QLineEdit* e = *edits[r];
        connect(e, &QLineEdit::editingFinished, this, [this, e] { edParamExit(e); });
    }
    return box;
}

// Setting the text does not emit editingFinished, so filling the edits does not start a check.
void TFormdUdf::ShowValues(int mode) {
    const bool single = mode == 1;
    gbPoint->setVisible(single);
    for (const char* name : {"pnBegin", "pnEnd"})
        if (auto* w = findChild<QWidget*>(name)) w->setVisible(!single);
    if (single) {
        eddf->setText(Fixed(df));
        eddU->setText(Fixed(dU));
        eddPhi->setText(Fixed(dPhi));
    } else {
        eddf1->setText(Fixed(df));
        eddU1->setText(Fixed(dU));
        eddPhi1->setText(Fixed(dPhi));
        eddf2->setText(Fixed(df2));
        eddU2->setText(Fixed(dU2));
        eddPhi2->setText(Fixed(dPhi2));
    }
}

// The single-point edits and the begin edits share the same three fields, since only one of the
// two groups is visible at a time.
double* TFormdUdf::ValueOf(QLineEdit* e) {
    if (e == eddf || e == eddf1) return &df;
    if (e == eddU || e == eddU1) return &dU;
    if (e == eddPhi || e == eddPhi1) return &dPhi;
    if (e == eddf2) return &df2;
    if (e == eddU2) return &dU2;
    if (e == eddPhi2) return &dPhi2;
    return nullptr;
}

void TFormdUdf::edParamExit(QLineEdit* e) {
    double* value = ValueOf(e);
    if (!value) return;
    const TDeviceRangeTable& r = DeviceRangeTable;
    // The angle limits are the default, and the other two kinds replace them. The limits apply to
    // the difference: with U1 = 100, dU may go down to -100, where system 2's voltage is zero.
    double lo = -360, hi = 360;
    if (e == eddf || e == eddf1 || e == eddf2) {
        lo = r.FreqMin - F1;
        hi = r.FreqMax - F1;
    } else if (e == eddU || e == eddU1 || e == eddU2) {
        lo = -U1;
        hi = r.UMaxAC - U1;
    }
    *value = ValidateFloatEditRange(e, 2, "", hi, lo, *value);
}

int ExecuteSynchroPointDialog(int Mode, double& dU, double& dPhi, double& df, double& dU2,
                              double& dPhi2, double& df2, double U1, double /*Phi1*/, double F1,
                              QWidget* parent) {
    TFormdUdf form(parent ? parent : QApplication::activeWindow());
    form.df = df;
    form.dU = dU;
    form.dPhi = dPhi;
    form.df2 = df2;
    form.dU2 = dU2;
    form.dPhi2 = dPhi2;
    form.U1 = U1;
    form.F1 = F1;
    form.ShowValues(Mode);
    // Cancel returns before the copying, so the caller's values stay as they were. After OK all
    // six are written; in mode 1 the end values return as they came, because their edits are
    // hidden.
    if (form.exec() != QDialog::Accepted) return mrCancel;
    df = form.df;
    dU = form.dU;
    dPhi = form.dPhi;
    df2 = form.df2;
    dU2 = form.dU2;
    dPhi2 = form.dPhi2;
    return mrOk;
}
