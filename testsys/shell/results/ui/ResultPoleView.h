#pragma once
// The result oscillogram and the regime previews of the test modules on their panels: a record
// display view that owns its in-memory display and pops up the window's graph and marker
// menus.

#include <QPointer>

#include <memory>

#include "graphlib/record/PoleCreate.h"
#include "graphlib/record/ui/PoleGraphView.h"

class QMenu;

/// A record display view that owns the TPoleCreate shown on it.
class TResultPoleView : public PoleGraphView {
    Q_OBJECT
public:
    explicit TResultPoleView(QWidget* parent = nullptr);
    ~TResultPoleView() override;

    /// The display; lives as long as the view.
    TPoleCreate* Pole() const { return pole_.get(); }
    /// Creates the display on this view from the shared header (CreateResultPole of the model).
    TPoleCreate* CreatePole();
    /// The menu of the graphs and the menu of a marker under the mouse; not owned.
    void SetMenus(QMenu* graphMenu, QMenu* markerMenu);
    QMenu* GraphMenu() const;
    QMenu* MarkerMenu() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TPoleCreate> pole_;
    QPointer<QMenu> graphMenu_;
    QPointer<QMenu> markerMenu_;
};

/// Creates a result display on `panel` (the view fills the panel; the panel owns it): no
/// border dragging, the program's graph configuration, the two pop-up menus (either may be
/// null), loaded from the shared header, its range applied and laid out. The display lives as
/// long as the panel.
TPoleCreate* CreateResultPole(QWidget* panel, QMenu* graphMenu, QMenu* markerMenu);
