#pragma once
// The name prompt of the regime menu: a caption, one edit and the Ok and Cancel buttons.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormName : public QDialog {
    Q_OBJECT
public:
    TFormName(const std::string& prompt, const std::string& name, QWidget* parent = nullptr);
    QLabel* lbName = nullptr;
    QLineEdit* edName = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
};

/// Shows the prompt with `name` in its edit; on Ok (result 1) the typed text becomes `name`.
int ExecuteNameDialog(const std::string& prompt, std::string& name, QWidget* parent = nullptr);
