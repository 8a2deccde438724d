/*
 * Asks for the start, end and step of a series of currents in a small modal dialog.
 * ExecuteMultiPIT copies the caller's values into the form, shows them, and copies them back only
 * when the dialog is accepted. In between, edValueExit moves each edited text into its number.
 */
#include "testsys/modules/relays/ui/FormMultiPIT.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "testsys/shell/service/ui/DialogButtons.h"

TFormMultiPIT::TFormMultiPIT(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Формирование массива");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("I, A", this);
    auto* grid = new QGridLayout(group);
    const char* const captions[3] = {"Min:", "Max:", "Шаг:"};
    const char* const names[3] = {"edValueStart", "edValueEnd", "edValueStep"};
    // Pointers to the members let one loop create all three fields and still store each in its own
    // member.
    QLineEdit** edits[3] = {&edValueStart, &edValueEnd, &edValueStep};
    for (int r = 0; r < 3; ++r) {
        *edits[r] = new QLineEdit(group);
        QLineEdit* e = *edits[r];
        e->setObjectName(names[r]);
        e->setAlignment(Qt::AlignRight);
        grid->addWidget(new QLabel(captions[r], group), r, 0);
        grid->addWidget(e, r, 1);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { edValueExit(e); });
    }
    layout->addWidget(group);
    AddDialogButtons(this, layout, "Ok", "Отменить");
    // Wide enough for the title bar to show the title whole.
    setMinimumWidth(DialogKit::TitleBarWidth(*this));
}

void TFormMultiPIT::ShowValues() {
    edValueStart->setText(QString::fromStdString(FormatFixed(Start, 3)));
    edValueEnd->setText(QString::fromStdString(FormatFixed(End, 3)));
    edValueStep->setText(QString::fromStdString(FormatFixed(Step, 3)));
}

// A field that is neither start nor end is taken as the step. The old number is passed along to
// the validation.
void TFormMultiPIT::edValueExit(QLineEdit* edit) {
    double* v = edit == edValueStart ? &Start : edit == edValueEnd ? &End : &Step;
    *v = ValidateFloatEdit(edit, 2, *v);
}

int ExecuteMultiPIT(double& start, double& end, double& step, QWidget* parent) {
    TFormMultiPIT form(parent ? parent : QApplication::activeWindow());
    form.Start = start;
    form.End = end;
    form.Step = step;
    form.ShowValues();
    // On cancel the caller's three numbers stay untouched.
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // Reads all three fields once more, so text whose editing has not been finished still counts.
    for (QLineEdit* e : {form.edValueStart, form.edValueEnd, form.edValueStep}) form.edValueExit(e);
    start = form.Start;
    end = form.End;
    step = form.Step;
    return mrOk;
}
