#pragma once
// The signal dialog of the analysis program as a user answers it: opened by "Файл → Временные
// сигналы..." (or by a record named on the command line), a record chosen through its open
// dialog, channels marked, Ok.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

#include "graphlib/files/SignalSelection.h"
#include "graphlib/files/ui/SignalsDialog.h"
#include "platform/MessageService.h"
#include "tests/support/qt/WidgetGrab.h"

/// While the next signal dialog is open: chooses `record` under filter entry `filter` of its
/// open dialog (when a record is given), marks `rows`, grabs the dialog into `png` (when given)
/// and confirms, or cancels when no signal is chosen (as the dialog then asks); `seen` tells
/// that the dialog came.
inline void ChooseSignals(const std::string& record, int filter, std::vector<int> rows, bool* seen,
                          std::string png = {}) {
    QTimer::singleShot(0, [=] {
        auto* form = qobject_cast<TFormData*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        *seen = true;
        if (!record.empty()) {
            form->OpenRecordDialog = [=](std::string& name, const std::string&, int& index) {
                name = record;
                index = filter;
                return mrOk;
            };
            form->btFileClick();
        }
        for (int r : rows) form->sgGraphMouseDown(r, scMark);
        if (!png.empty()) GrabToPng(*form, png);
        if (form->Selection().NeedsValues())
            form->accept();
        else
            form->reject();
    });
}
