#pragma once
// The paint box of a characteristic preview: keeps the preview's last picture and shows it,
// puts the zoom frame over it, passes the mouse to the box's events (a double click as a press
// with ssDouble) and opens its popup menu on the right button.
//
// The widget does not own the preview bound to it; either may be freed first.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "testsys/testwin/GraphPreview.h"

class QImage;
class QLineEdit;
class QMenu;

class GraphPreviewWidget : public QWidget, public TPreviewBox {
    Q_OBJECT
public:
    explicit GraphPreviewWidget(QWidget* parent = nullptr);
    ~GraphPreviewWidget() override;

    // TPreviewBox
    TSize ClientSize() const override;
    void PaintPicture(const std::function<void(Canvas&, int, int)>& draw) override;
    void InvalidateOverlay() override;
    void SetBoxCursor(int cursor) override;

    /// The popup menu of the right button (not owned; nullptr: none).
    void SetPopupMenu(QMenu* menu);
    QMenu* PopupMenu() const;
    /// The number of the cursor set last (SetBoxCursor).
    int BoxCursor() const { return cursor_; }
    /// The picture painted last, or nullptr before the first paint.
    const QImage* Picture() const { return picture_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<QImage> picture_;
    bool inPaintEvent_ = false;
    int cursor_ = 0;
    QPointer<QMenu> popup_;
};

/// A read-out that writes into `edit` while it exists; an empty read-out for nullptr.
TPreviewReadout LineEditReadout(QLineEdit* edit);
