#pragma once
// The GPS start-time dialog: a time of day typed as HH:MM:SS.

#include <QDialog>

#include "graphlib/core/TextUtils.h"

class QLineEdit;

class TFormTimeStartForGPS : public QDialog {
    Q_OBJECT
public:
    explicit TFormTimeStartForGPS(TDateTime time, QWidget* parent = nullptr);
    /// The last good time.
    TDateTime Time() const { return time_; }
    QLineEdit* edTime = nullptr;

    /// Takes the typed time; an impossible one shows "Не правильно задано время!" and puts the
    /// last good time back. Runs when the edit is left and on Enter.
    void CommitEdit();
    void done(int r) override;

private:
    TDateTime time_;
};

/// Runs the dialog; time is replaced on OK. Returns the modal result.
int ExecuteGpsStartTimeDialog(TDateTime& time, QWidget* parent = nullptr);
