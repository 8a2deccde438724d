#pragma once
// The window part of a record display: a vertically scrolling paint area on which the display
// paints itself, and the bottom panel with the time scroll bar.
//
// The view does not own its display: a record window or a test module owns both, creates the
// display on the view (`TPoleCreate pole(&view)`) and frees the display first or the view
// first, as it likes.

#include <QWidget>

#include <memory>

#include "graphlib/PoleGraph.h"

class QImage;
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
};
