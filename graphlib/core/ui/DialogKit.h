#pragma once
// Small pieces shared by the record-display dialogs: the dialog font, named controls, captions
// ending in a colon, and validated edits that tell whether they had to say something.

#include <QString>

#include <cstdint>
#include <string>

#include "platform/qt/QtText.h"

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace DialogKit {

using ::Colon;
using ::Q;

template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

/// "Продолжать?" with "Да" (default, accepts) and "Нет" (Esc, rejects).
QHBoxLayout* ContinueButtons(QDialog* dialog);
/// "Ok" (default, accepts) and "Отменить" (Esc, rejects), on the right.
QHBoxLayout* OkCancelButtons(QDialog* dialog);

/// The 8-point dialog font at 96 pixels per inch.
void ApplyDialogFont(QWidget* w);
/// Centres a dialog on the program's main window (the active window when there is none), or
/// on the desktop.
void CentreDialog(QDialog* dialog, bool onMainWindow);
/// The file name chosen in a save dialog that opens in `folder` with the name filters `filters`
/// (";;" between them), or "" when it is cancelled. The dialog does not ask before an existing
/// file is named: the command that writes asks its own question, once.
std::string AskSaveFileName(QWidget* parent, const std::string& folder, const std::string& filters);
/// The width a title bar needs to show the window's caption whole: the text in the bold face
/// of the desktop's font (title bars do not use the window's smaller dialog font), and the
/// bar's own icon, buttons and padding.
int TitleBarWidth(const QWidget& w);

/// The edit's text as a number with `digits` decimals, clamped to min..max; the text shown
/// again, the messages in error boxes. value is the previous value on entry and the accepted
/// one on return. Returns true when nothing had to be said.
bool TakeFloat(QLineEdit* edit, int digits, double max, double min, double& value);
/// As TakeFloat without limits.
bool TakeFloat(QLineEdit* edit, int digits, double& value);
/// An integer within min..max.
bool TakeInt(QLineEdit* edit, int32_t min, int32_t max, int32_t& value);
/// A number as typed (not rounded); "Некорректное значение!" and false when it is none.
bool ParseNumber(QLineEdit* edit, double& value);

}  // namespace DialogKit
