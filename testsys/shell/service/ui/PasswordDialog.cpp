/*
 * Asks for a password in a masked field and returns the typed text; judging it is left to the
 * caller.
 */
#include "testsys/shell/service/ui/PasswordDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/MessageService.h"
#include "testsys/shell/service/ui/DialogButtons.h"

TFormPasswordDlg::TFormPasswordDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Пароль");
    auto* main = new QVBoxLayout(this);
    main->addWidget(new QLabel("Введите пароль:", this));
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setStyleSheet("lineedit-password-character: 42");  // '*'
    edPassword->setMaxLength(16);
    main->addWidget(edPassword);
    const TDialogButtons b = AddDialogButtons(this, main, "OK", "Cancel");
    // Has to follow AddDialogButtons, which clears the default flag on both buttons.
    b.Ok->setDefault(true);  // Enter confirms the password
}

int ExecutePasswordDialog(std::string& password, QWidget* parent) {
    // Cleared before the dialog runs, so a cancelled call cannot hand back text from an earlier
    // one.
    password.clear();
    TFormPasswordDlg dlg(parent);
    if (dlg.exec() != QDialog::Accepted) return mrCancel;
    password = dlg.edPassword->text().toStdString();
    return mrOk;
}
