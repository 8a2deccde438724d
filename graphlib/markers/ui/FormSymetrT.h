#pragma once
// The interval dialog that precedes the symmetrical-components and power analyses over time:
// the range, the frequency and the current tolerance. "Да" continues (6), "Нет" does not (7).

#include <QDialog>

#include "graphlib/markers/RecordDialogs.h"

class QLabel;
class QLineEdit;

class TFormSymetrT : public QDialog {
    Q_OBJECT
public:
    explicit TFormSymetrT(const TSymmetricalTimeArgs& args, QWidget* parent = nullptr);

    TSymmetricalTimeArgs Args;  // the form's copy
    QLineEdit* StartEdit() const { return edStart; }
    QLineEdit* EndEdit() const { return edEnd; }
    QLineEdit* FrequencyEdit() const { return edFrequency; }
    QLineEdit* ToleranceEdit() const { return edTolerance; }
    QLineEdit* NameEdit(int i) const { return edNames[i]; }
    QLabel* TextLabel() const { return lbText; }

protected:
    /// "Да" takes the four numbers only when all of them are numbers.
    void done(int result) override;

private:
    QLabel* lbText = nullptr;
    QLineEdit* edNames[6] = {};
    QLineEdit* edStart = nullptr;
    QLineEdit* edEnd = nullptr;
    QLineEdit* edFrequency = nullptr;
    QLineEdit* edTolerance = nullptr;
};

/// 6 with the range, frequency and tolerance written back when continued, 7 otherwise.
int ExecuteSymmetricalTimeDialog(TSymmetricalTimeArgs& Args, QWidget* parent = nullptr);
