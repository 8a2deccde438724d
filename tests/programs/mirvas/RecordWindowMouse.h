#pragma once
// A record window as a user works it: the one record window opened, maximised; a tool chosen
// with its toolbar button; the point of a time in a sub-window.

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QPoint>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "graphlib/record/WindowGraph.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "tests/support/qt/Events.h"

/// The one record window of the shell, maximised.
inline TFormChild& MaximisedRecordWindow(TDataModuleOsc& shell) {
    EXPECT_EQ(shell.RecordWindows().size(), 1u);
    TFormChild& w = *shell.RecordWindows().back();
    w.showMaximized();
    FlushEvents();
    return w;
}

/// Clicks the toolbar button of a tool on the main window's toolbar "tbMain".
inline void ClickToolButton(QMainWindow& main, QAction* action) {
    auto* bar = main.findChild<QToolBar*>("tbMain");
    ASSERT_NE(bar, nullptr);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    FlushEvents();
}

/// The pixel of time t in sub-window w of a record window, a quarter of the way down.
inline QPoint PointOfTime(TFormChild& f, double t, int w = 0) {
    const TWindowGraph& win = *f.Display()->Windows[w];
    return {win.BoxLeft + win.ColumnOf(t), win.BoxTop + win.BoxHeight / 4};
}
