#pragma once
// Small builders of the fault-location windows, which place their controls at fixed spots.

#include <QString>

#include <utility>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

/// The upper bound of the unbounded edits.
inline constexpr double kKZHuge = 1.7e308;

/// A label at (x, y) of parent.
QLabel* KZLabel(QWidget* parent, const QString& text, int x, int y);
/// A right-aligned edit named `name` at (x, y), `width` wide, 21 high.
QLineEdit* KZEdit(QWidget* parent, const char* name, int x, int y, int width);
/// A push button named `name` at (x, y).
QPushButton* KZButton(QWidget* parent, const QString& text, const char* name, int x, int y,
                      int width = 75);
/// "Ok" (accepts) and "Отменить" (rejects) side by side from (x, y); neither is a default
/// button, so Enter in an edit only applies the edit.
std::pair<QPushButton*, QPushButton*> KZOkCancel(QDialog* dialog, int x, int y,
                                                 const QString& ok = "Ok",
                                                 const QString& cancel = "Отменить");
