#pragma once
// Small builders the overcurrent and differential windows share for their pages: captioned
// grid rows, named combo boxes and bold buttons, value edits, two-column pages, the point grid
// with its column menu and buttons, the preview group and the run row.

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class GraphPreviewWidget;
class QAction;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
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
/// A value edit of the pages: right-aligned, of the pages' width, named `name` when given.
QLineEdit* ValueEdit(QWidget* parent, const char* name = nullptr, bool readOnly = false);
/// Hides the groups of `page` whose titles are in `titles`.
void HideGroups(QWidget* page, std::initializer_list<const char*> titles);
/// A page of two columns of groups, packed to the left.
QWidget* TwoColumnPage(QVBoxLayout*& left, QVBoxLayout*& right);
/// The point grid's popup menu of optional columns (opened on the grid's context menu): a
/// checkable item for each column from `first` to `last`, captioned by `items` and named by
/// `names` (when given), with its column as its data, kept in `actions` by column.
QMenu* AddColumnMenu(QWidget* owner, QTableWidget* grid, int first, int last,
                     const char* const* items, const char* const* names, QAction** actions);
/// A button of the point grid's group at (row, column) of `grid` that runs `onClick`.
QPushButton* AddGridButton(QGridLayout* grid, int row, int column, const QString& text,
                           const char* name, const std::function<void()>& onClick);
/// The maximum time and pause rows of the point grid's group at `row` of `grid`.
void AddTimeRows(QGridLayout* grid, int row, QLineEdit* maxTime, QLineEdit* pause, bool packed);

/// The test page's characteristic preview in a group: the y axis's caption above it, the x
/// axis's caption under its right end, and the read-outs of the point under the mouse below,
/// "<x caption> [x] <x unit>  <y caption> [y] <y unit>".
struct TPreviewGroupTexts {
    const char* Title;
    const char* BoxName;
    const char* YAxis;
    const char* XAxis;
    const char* XCaption;
    const char* XUnit;
    const char* YCaption;
    const char* YUnit;
    const char* XReadoutName;  // null: none
    const char* YReadoutName;
};
struct TPreviewGroup {
    QGroupBox* Group = nullptr;
    GraphPreviewWidget* Box = nullptr;
    QLabel *YAxis = nullptr, *XAxis = nullptr, *XCaption = nullptr, *XUnit = nullptr;
    QLineEdit *XReadout = nullptr, *YReadout = nullptr;
};
TPreviewGroup BuildPreviewGroup(QWidget* parent, const TPreviewGroupTexts& texts);
