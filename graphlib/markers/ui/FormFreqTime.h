#pragma once
// The interval dialog that precedes the frequency-over-time analysis: the signal, the range,
// the shortest period and the cubic-spline approximation. "Да" continues (6), "Нет" does not
// (7).

#include <QDialog>

#include "graphlib/markers/RecordDialogs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TFormFreqTime : public QDialog {
    Q_OBJECT
public:
    explicit TFormFreqTime(const TFrequencyTimeArgs& args, QWidget* parent = nullptr);

    TFrequencyTimeArgs Args;  // the form's copy (TMin in seconds)
    QComboBox* SignalList() const { return cbSygnals; }
    QLineEdit* StartEdit() const { return edStart; }
    QLineEdit* EndEdit() const { return edEnd; }
    QLineEdit* TMinEdit() const { return edTMin; }
    QLineEdit* StepEdit() const { return edStep; }
    QCheckBox* SplineBox() const { return cbSpline; }

    void cbSygnalsChange();
    void edParamExit();
    void cbSplineClick();

protected:
    void done(int result) override;

private:
    bool Take(QLineEdit* edit);

    QComboBox* cbSygnals = nullptr;
    QLineEdit* edStart = nullptr;
    QLineEdit* edEnd = nullptr;
    QLineEdit* edTMin = nullptr;
    QLineEdit* edStep = nullptr;
    QCheckBox* cbSpline = nullptr;
    double tMinMs_ = 0;
};

/// 6 with the range, TMin, signal and spline settings written back when continued, 7
/// otherwise.
int ExecuteFrequencyTimeDialog(TFrequencyTimeArgs& Args, QWidget* parent = nullptr);
