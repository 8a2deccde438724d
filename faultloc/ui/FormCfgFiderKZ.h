#pragma once
// The editor of one line section ("Параметры присоединения"): R1, X1, R0, X0 as totals or per
// kilometre, and the length. It works on a copy; OK writes it back.

#include <QDialog>

#include "faultloc/CfgFider.h"

class QLabel;
class QLineEdit;

class TFormCfgFiderKZ : public QDialog {
    Q_OBJECT
public:
    /// FormCreate: captions, the group with its five edits, the buttons.
    explicit TFormCfgFiderKZ(QWidget* parent = nullptr);

    /// The section being edited; PerKm non-zero edits the per-km values, else the totals.
    TCfgFider Fider;
    int PerKm = 0;

    /// Writes the four values of the kind edited and L into the edits (3 decimals) and sets the
    /// unit labels.
    void ShowParams();
    /// Validates the edit left (or where Enter was pressed) and stores it.
    void edParamExit(QLineEdit* edit);

    QLineEdit *edR1 = nullptr, *edX1 = nullptr, *edR0 = nullptr, *edX0 = nullptr, *edL = nullptr;
    QLabel *lbUR1 = nullptr, *lbUX1 = nullptr, *lbUR0 = nullptr, *lbUX0 = nullptr;
};

/// Edits a section on a copy; OK (1) copies it into Fider. Returns the modal result.
int ExecuteCfgFiderKZDialog(int PerKm, TCfgFider& Fider, QWidget* parent = nullptr);
