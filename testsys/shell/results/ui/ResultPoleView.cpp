/*
 * Puts a result display on a panel and opens its context menus. CreateResultPole adds a view to
 * the panel's layout, hands it the menus and lets it create the display it owns.
 */
#include "testsys/shell/results/ui/ResultPoleView.h"

#include <QContextMenuEvent>
#include <QLayout>
#include <QMenu>
#include <QVBoxLayout>

#include "testsys/shell/results/ResultPole.h"

TResultPoleView::TResultPoleView(QWidget* parent) : PoleGraphView(parent) {
    PaintArea()->installEventFilter(this);
}

TResultPoleView::~TResultPoleView() {
    // The display detaches itself from this view while the view is still whole.
    pole_.reset();
}

TPoleCreate* TResultPoleView::CreatePole() {
    // The old display must be gone before the new one is built on the same view; the assignment
    // alone would destroy it only afterwards. Pointers returned by earlier calls become invalid
    // here.
    pole_.reset();
    pole_ = CreateResultPole(this);
    return pole_.get();
}

void TResultPoleView::SetMenus(QMenu* graphMenu, QMenu* markerMenu) {
    graphMenu_ = graphMenu;
    markerMenu_ = markerMenu;
}

QMenu* TResultPoleView::GraphMenu() const {
    return graphMenu_.data();
}

QMenu* TResultPoleView::MarkerMenu() const {
    return markerMenu_.data();
}

bool TResultPoleView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PaintArea() && event->type() == QEvent::ContextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        const bool onMarker = pole_ && (pole_->PopupMarker >= 0 || pole_->PopupMarker2 >= 0);
        // The marker menu falls back to the graph menu when it is unset or already destroyed,
        // which the QPointer reports as null. With neither menu the event goes on to the base
        // class.
        QMenu* menu = onMarker && markerMenu_ ? markerMenu_.data() : graphMenu_.data();
        if (menu) {
            menu->popup(e->globalPos());
            return true;
        }
    }
    return PoleGraphView::eventFilter(watched, event);
}

TPoleCreate* CreateResultPole(QWidget* panel, QMenu* graphMenu, QMenu* markerMenu) {
    auto* view = new TResultPoleView(panel);
    QLayout* layout = panel->layout();
    if (!layout) {
        layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(view);
    view->SetMenus(graphMenu, markerMenu);
    return view->CreatePole();
}
