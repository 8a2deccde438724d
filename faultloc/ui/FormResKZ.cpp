/*
 * Builds and shows the window with the located fault. ShowFaultLocationResult creates the form,
 * fills it through FillFaultLocationResult and runs it modally. Filling ends with SetRemark, which
 * fixes the final window height, so the dialog is centred only after that.
 */
#include "faultloc/ui/FormResKZ.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "faultloc/KZDialogRules.h"
#include "faultloc/ui/KZWidgets.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "platform/qt/QtText.h"

namespace {

// Sizes without a remark. SetRemark adds the space for the remark to kHeight and kOkTop, so kOkTop
// must equal the top given to the button in the constructor.
constexpr int kWidth = 440, kHeight = 164, kOkTop = 132;  // [px]

}  // namespace

TFormResKZ::TFormResKZ(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Расстояние к месту повреждения");
    DialogKit::ApplyDialogFont(this);
    setFixedSize(kWidth, kHeight);
    auto readOnly = [this](const char* name, int x, int y, int w) {
        QLineEdit* e = KZEdit(this, name, x, y, w);
        e->setReadOnly(true);
        return e;
    };
    KZLabel(this, "Вид повреждения:", 10, 15);
    edTypKZ = readOnly("edTypKZ", 125, 12, 305);
    // KZEdit aligns right, which suits the numbers, but this edit holds text.
    edTypKZ->setAlignment(Qt::AlignLeft);
    KZLabel(this, "Расстояние к месту повреждения:", 10, 47);
    edLkm = readOnly("edLkm", 230, 44, 80);
    KZLabel(this, "км", 316, 47);
    edLPercent = readOnly("edLPercent", 230, 70, 80);
    KZLabel(this, "%", 316, 73);
    lbNRp = KZLabel(this, "Переходное сопротивление в месте повреждения:", 10, 103);
    lbNRp->setObjectName("lbNRp");
    lbNRp->setWordWrap(true);
    // The caption wraps within 10 + 215 = 225 pixels and so stays clear of the edit that starts at
    // 230.
    lbNRp->setFixedWidth(215);
    lbNRp->adjustSize();
    edRp = readOnly("edRp", 230, 100, 80);
    lbURp = KZLabel(this, "Ом", 316, 103);
    lbURp->setObjectName("lbURp");
    lbRemark = KZLabel(this, "", 10, 134);
    lbRemark->setObjectName("lbRemark");
    lbRemark->setWordWrap(true);
    lbRemark->setFixedWidth(420);
    lbRemark->hide();
    ok = KZButton(this, "Ok", "btOk", 355, 132);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormResKZ::SetRemark(const std::string& text) {
    lbRemark->setText(Q(text));
    // An empty text hides the label, leaves extra at 0 and returns the window to its base size.
    lbRemark->setVisible(!text.empty());
    int extra = 0;
    if (!text.empty()) {
        lbRemark->adjustSize();
        // A remark 30 pixels high gives extra = 38, which moves the button to 132 + 38 = 170 and
        // makes the window 164 + 38 = 202 high.
        extra = lbRemark->height() + 8;
    }
    // The offset is added to the constants and not to the current position, so repeated calls do
    // not push the button further down.
    ok->move(ok->x(), kOkTop + extra);
    setFixedSize(kWidth, kHeight + extra);
}

void FillFaultLocationResult(TFormResKZ& form, const std::string& TypeName, bool HasResistance,
                             double Resistance, double LineLength, double Distance,
                             const std::string& Remark) {
    form.edTypKZ->setText(Q(TypeName));
    form.edLkm->setText(Q(FormatFixed(Distance, 2)));
    form.edLPercent->setText(Q(DistancePercentText(Distance, LineLength)));
    if (HasResistance) {
        form.edRp->setText(Q(FormatFixed(Resistance, 3)));
    } else {
        // The casts give the list one element type, since labels and an edit share only the
        // QWidget base.
        for (QWidget* w : {static_cast<QWidget*>(form.lbNRp), static_cast<QWidget*>(form.edRp),
                           static_cast<QWidget*>(form.lbURp)})
            w->setEnabled(false);
    }
    form.SetRemark(Remark);
}

void ShowFaultLocationResult(const std::string& TypeName, bool HasResistance, double Resistance,
                             double LineLength, double Distance, QWidget* parent,
                             const std::string& Remark) {
    // Without a parent the active window takes its place, so that the modal window still belongs
    // to the window the user is working in.
    TFormResKZ form(parent ? parent : QApplication::activeWindow());
    FillFaultLocationResult(form, TypeName, HasResistance, Resistance, LineLength, Distance,
                            Remark);
    DialogKit::CentreDialog(&form, false);
    // Blocks until the window is closed. The form lives on the stack and is destroyed on return.
    form.exec();
}
