/*
 * Collects one polyline segment, up to three R/X points and a line-or-arc kind, and hands it back
 * only when the dialog is accepted. The edits are just views: a finished edit goes through Take
 * into p_, and the results are read from p_, not from the texts. ExecuteSegmentDialog builds the
 * form from the caller's values, runs it and copies the result out, so after Cancel the caller's
 * kind and points are unchanged.
 */
#include "oscillograph/ui/FormCoord.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"

namespace {

constexpr int kDigits = 4;

}  // namespace

// A new segment starts as a line whatever kind is passed, because kind_ is 0 when adding.
TFormCoord::TFormCoord(int count, int row, bool adding, int kind, TDrawPoint p0, TDrawPoint p1,
                       TDrawPoint p2, QWidget* parent)
    : QDialog(parent), kind_(adding ? 0 : kind), p_{p0, p1, p2} {
    using DialogKit::Named;
    DialogKit::ApplyDialogFont(this);
    setWindowTitle("Определение координат");
    auto* gbCoord = Named(new QGroupBox("Координаты участка, Ом"), "gbCoord");
    auto* grid = new QGridLayout(gbCoord);
    static const char* const kR[3] = {"edR0", "edR1", "edR2"};
    static const char* const kX[3] = {"edX0", "edX1", "edX2"};
    for (int k = 0; k < 3; ++k) {
        lbR[k] = new QLabel(QString("R%1:").arg(k));
        lbX[k] = new QLabel(QString("X%1:").arg(k));
        edR[k] = Named(new QLineEdit(DialogKit::Q(FormatFixed(p_[k].X, kDigits))), kR[k]);
        edX[k] = Named(new QLineEdit(DialogKit::Q(FormatFixed(p_[k].Y, kDigits))), kX[k]);
        connect(edR[k], &QLineEdit::editingFinished, this, [this, k] { Take(k, true); });
        connect(edX[k], &QLineEdit::editingFinished, this, [this, k] { Take(k, false); });
        grid->addWidget(lbR[k], k, 0);
        grid->addWidget(edR[k], k, 1);
        grid->addWidget(lbX[k], k, 2);
        grid->addWidget(edX[k], k, 3);
    }
    // The start can be typed only for the first segment.
    const bool first = adding ? count == 0 : row == 1;
    // For example, when row 2 is edited, or a segment is added with count 3, R0 and X0 are shown
    // but locked.
    EnablePoint(0, first);

    auto* gbKind = Named(new QGroupBox("Тип участка"), "gbKind");
    cbKind = Named(new QComboBox, "cbKind");
    cbKind->addItems({"Линия", "Дуга"});
    cbKind->setCurrentIndex(kind_ == 1 ? 1 : 0);
    cbKind->setEnabled(adding);
    // activated is emitted for a user's choice only, so setting the index from code does not run
    // cbKindChange and does not reset the third point.
    connect(cbKind, &QComboBox::activated, this, &TFormCoord::cbKindChange);
    auto* kv = new QVBoxLayout(gbKind);
    kv->addWidget(cbKind);

    const bool arc = kind_ == 1;
    EnablePoint(2, arc);
    // Only the texts are emptied here; p_[2] still holds the p2 that was passed in.
    if (!arc) {
        edR[2]->clear();
        edX[2]->clear();
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbCoord);
    layout->addWidget(gbKind);
    layout->addLayout(DialogKit::OkCancelButtons(this));
    DialogKit::CentreDialog(this, true);
}

void TFormCoord::EnablePoint(int point, bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{lbR[point], edR[point], lbX[point], edX[point]})
        w->setEnabled(on);
}

// R is kept in the point's X and reactance in its Y. The stored number is passed to the
// validation, and what that returns replaces it.
void TFormCoord::Take(int point, bool r) {
    double& value = r ? p_[point].X : p_[point].Y;
    value = ValidateFloatEdit(r ? edR[point] : edX[point], kDigits, value);
}

void TFormCoord::cbKindChange(int kind) {
    kind_ = kind == 1 ? 1 : 0;
    const bool arc = kind_ == 1;
    EnablePoint(2, arc);
    // setText does not emit editingFinished, so Take will not run; the stored point must be zeroed
    // here to agree with the texts.
    p_[2] = {};
    edR[2]->setText(arc ? "0.0" : QString());
    edX[2]->setText(arc ? "0.0" : QString());
}

int ExecuteSegmentDialog(int count, int row, bool adding, int& kind, TDrawPoint& p0, TDrawPoint& p1,
                         TDrawPoint& p2, QWidget* parent) {
    TFormCoord form(count, row, adding, kind, p0, p1, p2, parent);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    kind = form.Kind();
    p0 = form.P0();
    p1 = form.P1();
    p2 = form.P2();
    return mrOk;
}
