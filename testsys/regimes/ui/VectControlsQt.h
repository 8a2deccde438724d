#pragma once
// The vector diagram's bound controls on Qt widgets: an edit, a label and the diagram's paint
// box with its mouse, cursor and popup menu. A page creates them and hands them to
// TVectDiagram::BindControls.

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "testsys/regimes/VectControls.h"

class QContextMenuEvent;
class QFocusEvent;
class QImage;
class QMouseEvent;
class QPaintEvent;

/// A line edit that reports leaving (OnExit), Enter (OnReturn) and entering (the `entered`
/// signal, on which the page selects the edit in its diagram).
class TVectLineEdit : public QLineEdit, public TVectEdit {
    Q_OBJECT
public:
    explicit TVectLineEdit(QWidget* parent = nullptr);

    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SetColor(TColor color) override;
    void SetEnabled(bool enabled) override;

signals:
    void entered();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

/// A label whose text, colour and visibility the diagram sets.
class TVectQLabel : public QLabel, public TVectLabel {
    Q_OBJECT
public:
    explicit TVectQLabel(QWidget* parent = nullptr);

    void SetText(const std::string& text) override;
    void SetColor(TColor color) override;
    void SetVisible(bool visible) override;
};

/// The paint box of a diagram picture: paints through OnPaint onto an off-screen image copied
/// in one piece (the last picture stays while the diagram has nothing to paint), forwards the
/// mouse with the Shift, Alt and Ctrl keys, shows the cursor asked for and, when the diagram
/// gives items, its popup menu.
class TVectDiagramBox : public QWidget, public TVectPaintBox {
    Q_OBJECT
public:
    explicit TVectDiagramBox(QWidget* parent = nullptr);
    ~TVectDiagramBox() override;

    int Width() const override { return width(); }
    int Height() const override { return height(); }
    void Invalidate() override { update(); }
    void SetCursor(TVectCursor cursor) override;

    /// The picture as last painted.
    const QImage& Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QImage* picture_;
};
