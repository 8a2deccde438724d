#pragma once
// The current of one overcurrent test point ("Значение тока").

#include <QDialog>

class QLineEdit;

class TFormPI : public QDialog {
    Q_OBJECT
public:
    /// FormCreate: the edit "I:" with its unit and the buttons.
    explicit TFormPI(QWidget* parent = nullptr);

    double Current = 0;  // [A]

    /// The value into the edit (3 decimals).
    void ShowValue();
    /// Leaving the edit or Enter: the text as a number with 2 decimals; a text that is no
    /// number brings the previous value back with its message.
    void edIExit();

    QLineEdit* edI = nullptr;
};

/// Shows the dialog on the value; on "Ok" (1) the edited value comes back, else 2.
int ExecutePI(double& current, QWidget* parent = nullptr);
