#pragma once
// Small builders the overcurrent and differential windows share for their pages: captioned
// grid rows, named combo boxes and bold buttons, the point grid and the run row.

#include <QString>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

QLabel* PageLabel(const QString& text, QWidget* parent);
/// "<caption> [widget] <unit>" in a row of a grid; the caption's label goes to `captionOut`.
void AddPageRow(QGridLayout* grid, int row, const QString& caption, QWidget* w, const QString& unit,
                QLabel** captionOut = nullptr);
QComboBox* PageCombo(QWidget* parent, const QStringList& items, const char* name);
QPushButton* BoldButton(const QString& text, QWidget* parent, const char* name);
/// A read-only grid of whole rows, one selected at a time, without row headers.
QTableWidget* PointGrid(QWidget* parent, const char* name);
/// The run row: the contact's lamp, the run-time panel and the bold "Старт" button "btStart".
QHBoxLayout* RunRow(QWidget* parent, QLabel*& lamp, QLabel*& time, QPushButton*& start);
