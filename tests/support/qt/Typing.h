#pragma once
// Typing into a window's edits as the user does.

#include <QApplication>
#include <QLineEdit>
#include <QTest>

/// Focuses the edit, replaces its text by typing and presses Enter.
inline void TypeEnter(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}
