#pragma once
// The array of overcurrent test points ("Формирование массива"): currents from a start to an
// end at a step.

#include <QDialog>

class QLineEdit;

class TFormMultiPIT : public QDialog {
    Q_OBJECT
public:
    /// FormCreate: the group "I, A" with "Min:", "Max:" and "Шаг:" and the buttons.
    explicit TFormMultiPIT(QWidget* parent = nullptr);

    double Start = 0, End = 0, Step = 0;  // [A]

    /// The three values into their edits (3 decimals).
    void ShowValues();
    /// Leaving an edit or Enter: the text as a number with 2 decimals; a text that is no number
    /// brings the previous value back with its message.
    void edValueExit(QLineEdit* edit);

    QLineEdit *edValueStart = nullptr, *edValueEnd = nullptr, *edValueStep = nullptr;
};

/// Shows the dialog on the three values; on "Ok" (1) they come back, else 2.
int ExecuteMultiPIT(double& start, double& end, double& step, QWidget* parent = nullptr);
