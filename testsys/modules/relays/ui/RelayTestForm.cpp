/*
 * Does the Qt widget work for the relay test window template, so that the template itself needs
 * only forward declarations of most widgets. The functions insert the pages, show a run's caption,
 * lamp and time, and hold or release controls around a run. They keep no state of their own.
 */
#include "testsys/modules/relays/ui/RelayTestForm.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "platform/qt/QtText.h"
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/testwin/ui/DataModPreview.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

void InsertModulePages(QTabWidget* pageMain, QWidget* config,
                       std::initializer_list<std::pair<QWidget*, const char*>> pages,
                       QObject* filter) {
    // Advancing the index before each insertion keeps the given order: with the configuration page
    // at 0, the pages land at 1, 2 and so on.
    int at = pageMain->indexOf(config);
    for (const auto& [page, title] : pages) pageMain->insertTab(++at, page, title);
    pageMain->setCurrentWidget(config);
    pageMain->tabBar()->installEventFilter(filter);
    pageMain->installEventFilter(filter);
}

void ShowRunCaption(QPushButton* button, const std::string& caption, bool red) {
    button->setText(Q(caption));
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, red ? QColor(Qt::red) : QColor(Qt::black));
    button->setPalette(p);
}

void ShowRunLamp(QLabel* lamp, bool red) {
    lamp->setPixmap(LampPixmap(red));
}

void ShowRunTime(QLabel* panel, const std::string& text) {
    panel->setText(Q(text));
}

void SelectGridRow(QTableWidget* grid, int row, int column) {
    if (row >= 0 && row < grid->rowCount()) grid->setCurrentCell(row, column);
}

void EnableRunHeldControls(QMenuBar* menu, QAction* close, std::initializer_list<QWidget*> groups,
                           bool single, std::initializer_list<QWidget*> singleControls,
                           QPushButton* start, QGroupBox* singleGroup, bool enabled) {
    close->setEnabled(enabled);
    menu->setEnabled(enabled);
    for (QWidget* w : groups) w->setEnabled(enabled);
    // A run must be ended with the same `single` it was started with, or the controls disabled at
    // its start stay disabled.
    if (single) {
        for (QWidget* w : singleControls) w->setEnabled(enabled);
        start->setEnabled(enabled);
    } else {
        singleGroup->setEnabled(enabled);
    }
}

void AttachTestPreview(GraphPreviewWidget* box, TGraphPreview* preview,
                       std::function<void(TMouseButton, TShiftState, int, int)> onMouseDown) {
    box->SetBoxCursor(3);
    // The shared preview module may be absent; the box then gets its cursor and mouse handler but
    // no menu.
    if (DataModPreview) {
        box->SetPopupMenu(DataModPreview->pmPreview.get());
        DataModPreview->Preview = preview;
    }
    box->OnMouseDown = std::move(onMouseDown);
}
