#pragma once
// Helpers of the record-selection window tests: modal dialogs driven from a timer, controls by
// name, fixture records in a temporary folder registered as the program's format headers.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "graphlib/files/SignalSelection.h"
#include "tests/graphlib/files/selection/FixtureHead.h"

/// Runs `interact` on the modal dialog of type D once it is open; a dialog still open
/// afterwards is cancelled.
template <class D>
void WhenOpen(std::function<void(D&)> interact) {
    QTimer::singleShot(0, [interact] {
        auto* form = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no modal dialog of the expected kind";
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        interact(*form);
        if (form->isVisible()) form->close();
    });
}

template <class W>
W* Find(QWidget& form, const char* name) {
    W* w = form.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void Click(QWidget& form, const char* button) {
    Find<QAbstractButton>(form, button)->click();
}

/// Fixture headers as the program-wide headers of all five formats for one test.
class FormatHeads {
public:
    FormatHeads() {
        for (int f = 0; f < kRecordFormatCount; ++f) RecordFormatHead(f) = &heads[f];
    }
    ~FormatHeads() {
        for (int f = 0; f < kRecordFormatCount; ++f) RecordFormatHead(f) = nullptr;
    }
    FixtureHead heads[kRecordFormatCount];
};
