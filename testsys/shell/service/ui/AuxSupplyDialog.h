#pragma once
// The auxiliary-supply dialog: the voltage of the test set's operational supply source.

#include <QDialog>

class QLineEdit;
class QToolButton;

class TFormOperCurrent : public QDialog {
    Q_OBJECT
public:
    explicit TFormOperCurrent(int volts, QWidget* parent = nullptr);
    int Volts() const { return volts_; }

    QLineEdit* edVoltage = nullptr;
    QToolButton* sbUp = nullptr;    ///< raises by 1 while below 255
    QToolButton* sbDown = nullptr;  ///< lowers by 1 while above 1

    /// Validates the edit as a whole number 0..255.
    void CommitEdit();

private:
    void Step(int delta);
    int volts_;
};

/// Runs the dialog; volts is replaced on OK. Returns the modal result.
int ExecuteAuxSupplyDialog(int& volts, QWidget* parent = nullptr);
