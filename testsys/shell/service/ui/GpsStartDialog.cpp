/*
 * Lets the user type a time of day and remembers the last text that parsed. CommitEdit is the one
 * place where typed text becomes the stored time, and the caller's variable is replaced only after
 * acceptance.
 */
#include "testsys/shell/service/ui/GpsStartDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/MessageService.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/service/ui/DialogButtons.h"

namespace {

QString TimeText(TDateTime t) {
    std::string text = "00:00:00";
    FormatTimeHMS(text, t);
    return QString::fromStdString(text);
}

}  // namespace

TFormTimeStartForGPS::TFormTimeStartForGPS(TDateTime time, QWidget* parent)
    : QDialog(parent), time_(time) {
    setWindowTitle("Время старта по GPS");
    auto* main = new QVBoxLayout(this);
    main->addWidget(new QLabel("Время (ЧЧ:ММ:СС):", this));
    edTime = new QLineEdit(this);
    edTime->setInputMask("99:99:99;_");
    edTime->setText(TimeText(time));
    main->addWidget(edTime);
    AddDialogButtons(this, main);
    // Leaving the edit and Enter take the typed time (a text the mask does not accept yet is
    // taken when the dialog is confirmed).
    connect(edTime, &QLineEdit::editingFinished, this, &TFormTimeStartForGPS::CommitEdit);
}

void TFormTimeStartForGPS::done(int r) {
    if (r == QDialog::Accepted) CommitEdit();
    QDialog::done(r);
}

void TFormTimeStartForGPS::CommitEdit() {
    TDateTime t = 0;
    if (ParseTimeHMS(edTime->text().toStdString(), t)) {
        time_ = t;
        return;
    }
    // The old text goes back before the message: the box takes the focus, which can run this
    // method again, and it must then find a text that parses.
    edTime->setText(TimeText(time_));
    ShowError(kBadTimeText);
}

int ExecuteGpsStartTimeDialog(TDateTime& time, QWidget* parent) {
    TFormTimeStartForGPS dlg(time, parent);
    // Leaving here on any other result keeps the caller's time as it was.
    if (dlg.exec() != QDialog::Accepted) return mrCancel;
    time = dlg.Time();
    return mrOk;
}
