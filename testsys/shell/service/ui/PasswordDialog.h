#pragma once
// The password dialog of the test set's system functions.

#include <QDialog>

#include <string>

class QLineEdit;

class TFormPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFormPasswordDlg(QWidget* parent = nullptr);
    /// Masked with "*", at most 16 characters.
    QLineEdit* edPassword = nullptr;
};

/// Empties password, runs the dialog and sets password to the typed text on OK. Returns the
/// modal result.
int ExecutePasswordDialog(std::string& password, QWidget* parent = nullptr);
