#pragma once
// The signal editor of records built in memory: the channel grid of the signal-selection
// dialog without its file group, with parts of the grid locked by the caller.

#include <cstdint>

#include "graphlib/files/ui/SignalsDialog.h"

/// Bits of Lock.
enum TSignalLock : int32_t {
    slColours = 1,    // the colours cannot be changed
    slScale = 2,      // the scale column cannot be edited
    slTimeShift = 4,  // the time-shift column cannot be edited
};

/// "Редактирование сигналов" of a record built in memory; no channel file is read or written.
class TFormDataCreate : public TFormData {
    Q_OBJECT
public:
    TFormDataCreate(TFileHeadGraph* head, int32_t lock, QWidget* parent = nullptr);

    int32_t Lock() const { return lock_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int32_t lock_;
};

/// Edits the channels of a record built in memory. On OK with a selected channel, the
/// sub-window of every channel and its scale and time shift (those not locked) are stored:
/// 1. Otherwise the marks and colours are put back ("Нет выбранных сигналов!" on OK): 2.
/// Without a header the modal result.
int ExecuteEditSignalsDialog(TFileHeadGraph* Head, int32_t Lock, QWidget* parent = nullptr);
