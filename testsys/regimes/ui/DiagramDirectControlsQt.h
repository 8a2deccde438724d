#pragma once
// The DC page controls over Qt widgets: a line edit or a label as a TDirectEdit, and a widget
// that is a diagram paint box (it paints through the diagram and hands it the mouse).

#include <QWidget>

#include "testsys/regimes/DiagramDirectControls.h"

class QLabel;
class QLineEdit;
class QMouseEvent;
class QPaintEvent;

/// A line edit: Enter or leaving it runs OnExit.
class TDirectEditQt : public TDirectEdit {
public:
    explicit TDirectEditQt(QLineEdit* edit);
    ~TDirectEditQt() override;
    TDirectEditQt(const TDirectEditQt&) = delete;
    TDirectEditQt& operator=(const TDirectEditQt&) = delete;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SetColor(TColor colour) override;
    void SetFontColor(TColor colour) override;
    void SetEnabled(bool enabled) override;
    QLineEdit* Widget() const { return edit_; }

private:
    void ApplyColours();
    QLineEdit* edit_;
    QMetaObject::Connection finished_;
    TColor colour_ = clWindow;
    TColor fontColour_ = clWindowText;
};

/// A label (the name of the slider's quantity).
class TDirectLabelQt : public TDirectEdit {
public:
    explicit TDirectLabelQt(QLabel* label);
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SetFontColor(TColor colour) override;

private:
    QLabel* label_;
};

/// A paint box widget.
class TDirectPaintBoxQt : public QWidget, public TDirectPaintBox {
    Q_OBJECT
public:
    explicit TDirectPaintBoxQt(QWidget* parent = nullptr);
    int Width() const override { return width(); }
    int Height() const override { return height(); }
    void Invalidate() override { update(); }
    void SetCursor(TDirectCursor cursor) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
