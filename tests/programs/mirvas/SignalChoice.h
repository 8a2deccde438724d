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
#include "oscillograph/HodographRecord.h"
#include "oscillograph/ui/FormGodData.h"
#include "oscillograph/ui/FormGodograph.h"
#include "oscillograph/ui/FormValueFunc.h"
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

/// Answers the record open dialog of a dialog that reads one record (the hodograph dialogs, the
/// signal choice of a formula) with `record` under filter entry `filter`.
template <class D>
void AnswerRecordDialog(D& dialog, const std::string& record, int filter) {
    dialog.OpenRecordDialog = [=](std::string& name, const std::string&, int& index) {
        name = record;
        index = filter;
        return mrOk;
    };
}

/// While the next signal choice dialog of a formula is open: reads `record` under "Все форматы"
/// (when a record is given; else the dialog shows the record read last), chooses channel `row`,
/// grabs the dialog into `png` (when given) and confirms.
inline void ChooseFormulaSignal(const std::string& record, int row, std::string png = {}) {
    QTimer::singleShot(0, [=] {
        auto* form = qobject_cast<TFormValueFunc*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        if (!record.empty()) {
            AnswerRecordDialog(*form, record, kAllFormatsFilterIndex);
            form->btFileClick();
        }
        form->SelectRow(row);
        if (!png.empty()) GrabToPng(*form, png);
        form->accept();
    });
}

/// In a hodograph dialog: reads `record` under "Все форматы" and chooses channel `x` for the
/// abscissa (the voltage of an impedance hodograph) and `y` for the ordinate (the current).
inline void ChooseHodographSignals(TFormGodBase& g, const std::string& record, int x, int y) {
    AnswerRecordDialog(g, record, kHodographAllFormatsIndex);
    g.btFileClick();
    for (int k = 0; k < 2; ++k) {
        QTimer::singleShot(0, [row = k == 0 ? x : y] {
            auto* c = qobject_cast<TFormGodData*>(QApplication::activeModalWidget());
            ASSERT_NE(c, nullptr);
            c->GridClick(row, 0);
            c->accept();
        });
        g.btSignalClick(k);
    }
}
