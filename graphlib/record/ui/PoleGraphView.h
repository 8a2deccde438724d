#pragma once
// The window part of a record display: a vertically scrolling paint area on which the display
// paints itself, the bottom panel with the time scroll bar, and the marker table above the
// graphs while the display has one. Mouse events of the paint area go to the display (its
// sub-windows' tools and the border drag); the right button opens the popup menu the display
// names for the point.
//
// The view does not own its display: a record window or a test module owns both, creates the
// display on the view (`TPoleCreate pole(&view)`) and frees the display first or the view
// first, as it likes.

#include <QWidget>

#include <memory>

#include "graphlib/record/PoleGraph.h"

class MarkerTableWidget;
class QImage;
class QMenu;
class QPainter;
class QScrollArea;
class QtCanvas;
class TScrollTimeWidget;

class PoleGraphView : public QWidget, public IPoleGraphHost {
    Q_OBJECT
public:
    explicit PoleGraphView(QWidget* parent = nullptr);
    ~PoleGraphView() override;

    TPoleGraph* Display() const { return display_; }
    /// The paint area (the display's paint box).
    QWidget* PaintArea() const;
    QWidget* TimePanel() const { return timePanel_; }
    TScrollTimeWidget* TimeScroll() const { return timeScroll_; }
    /// The marker table, or nullptr while the display has none.
    MarkerTableWidget* MarkerTableView() const { return markerTable_; }
    /// The popup menus of the sub-windows, of a user marker and of a two-point marker (not
    /// owned; nullptr: none).
    void SetPopupMenus(QMenu* graph, QMenu* marker, QMenu* marker2);

    // IPoleGraphHost
    void Attach(TPoleGraph* display) override;
    void Detach(TPoleGraph* display) override;
    TSize ClientSize() const override;
    void SetPaintBoxSize(int width, int height) override;
    void ShowTimePanel(bool visible) override;
    void SetTimeScrollRange(double min, double max, double start, double end, double step,
                            double page) override;
    void Invalidate() override;
    Canvas& MeasureCanvas() override;
    TColor OwnerColor() const override;
    std::string OwnerCaption() const override;
    void SetBoxCursor(int cursor) override;
    void ShowMarkerTable(bool visible) override;
    void MarkerTableChanged(TMarkerTable* table) override;
    void EndMarkerTableEdit() override;
    void InvalidateOverlay() override;
    TPoint AreaToScreen(TPoint p) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Area;

    TPoleGraph* display_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    Area* area_ = nullptr;
    QWidget* timePanel_ = nullptr;
    TScrollTimeWidget* timeScroll_ = nullptr;
    std::unique_ptr<QImage> measureImage_;
    std::unique_ptr<QPainter> measurePainter_;
    std::unique_ptr<QtCanvas> measureCanvas_;
    bool arranging_ = false;
    MarkerTableWidget* markerTable_ = nullptr;
    bool markerTableShown_ = true;  // the last layout fitted
    QMenu* menus_[3] = {};
    std::unique_ptr<QImage> picture_;  // the display as painted last; rubber bands go over it
    bool pictureValid_ = false;
};
