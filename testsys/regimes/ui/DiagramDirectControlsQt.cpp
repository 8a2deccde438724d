/*
 * Adapts Qt widgets to the control interfaces of the DC diagram. Setters pass text, colours and
 * cursor on to the widgets, while user actions come back through optional callbacks, each tested
 * before it is called. The edit and label adapters only point to their widgets; the paint box is a
 * widget itself.
 */
#include "testsys/regimes/ui/DiagramDirectControlsQt.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/QtCanvas.h"

TDirectEditQt::TDirectEditQt(QLineEdit* edit) : edit_(edit) {
    // The line edit is also the context object, so the connection ends if it is destroyed first.
    // Setting text from code does not emit editingFinished, so SetText never leads to OnExit.
    finished_ = QObject::connect(edit_, &QLineEdit::editingFinished, edit_, [this] {
        if (OnExit) OnExit();
    });
}

// The line edit may outlive its adapter (it goes with its window).
TDirectEditQt::~TDirectEditQt() {
    // The lambda holds this adapter's pointer and must not run after it is gone. Only the
    // connection handle is used, as edit_ may already be destroyed.
    QObject::disconnect(finished_);
}

std::string TDirectEditQt::Text() const {
    return edit_->text().toStdString();
}

void TDirectEditQt::SetText(const std::string& text) {
    edit_->setText(QString::fromStdString(text));
}

void TDirectEditQt::SetColor(TColor colour) {
    colour_ = colour;
    ApplyColours();
}

void TDirectEditQt::SetFontColor(TColor colour) {
    fontColour_ = colour;
    ApplyColours();
}

void TDirectEditQt::SetEnabled(bool enabled) {
    edit_->setEnabled(enabled);
}

// Both remembered colours are applied together, whichever setter was called.
void TDirectEditQt::ApplyColours() {
    QPalette p = edit_->palette();
    p.setColor(QPalette::Base, ToQColor(colour_));
    p.setColor(QPalette::Text, ToQColor(fontColour_));
    edit_->setPalette(p);
}

TDirectLabelQt::TDirectLabelQt(QLabel* label) : label_(label) {}

std::string TDirectLabelQt::Text() const {
    return label_->text().toStdString();
}

void TDirectLabelQt::SetText(const std::string& text) {
    label_->setText(QString::fromStdString(text));
}

void TDirectLabelQt::SetFontColor(TColor colour) {
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, ToQColor(colour));
    label_->setPalette(p);
}

TDirectPaintBoxQt::TDirectPaintBoxQt(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt reports moves only while a button is held, and OnMouseMove would miss
    // plain hovering.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void TDirectPaintBoxQt::SetCursor(TDirectCursor cursor) {
    setCursor(cursor == TDirectCursor::SizeVertical ? Qt::SizeVerCursor : Qt::CrossCursor);
}

void TDirectPaintBoxQt::paintEvent(QPaintEvent*) {
    if (!OnPaint) return;
    QPainter painter(this);
    QtCanvas canvas(painter);
    OnPaint(canvas);
}

void TDirectPaintBoxQt::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnMouseDown)
        OnMouseDown(event->position().toPoint().x(), event->position().toPoint().y());
}

void TDirectPaintBoxQt::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void TDirectPaintBoxQt::mouseReleaseEvent(QMouseEvent* event) {
    // Qt keeps sending mouse events to the pressed widget, so a drag can end with coordinates
    // outside the box.
    if (event->button() == Qt::LeftButton && OnMouseUp)
        OnMouseUp(event->position().toPoint().x(), event->position().toPoint().y());
}
