/*
 * Joins Qt's line edit, label and plain widget to the control interfaces a vector diagram drives.
 * Calls from the diagram become Qt setters, while Qt events go the other way through hooks such as
 * OnReturn, OnPaint and OnMouseDown, each tested before it is called, so an unbound hook is
 * skipped. The diagram box keeps its last good picture and redraws from it, so a paint that yields
 * nothing does not blank the widget.
 */
#include "testsys/regimes/ui/VectControlsQt.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtText.h"

namespace {

TVectShiftState Keys(Qt::KeyboardModifiers m) {
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::AltModifier),
            m.testFlag(Qt::ControlModifier)};
}

}  // namespace

// ---- edit ------------------------------------------------------------------------------------

TVectLineEdit::TVectLineEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (OnReturn) OnReturn();
    });
}

std::string TVectLineEdit::Text() const {
    return text().toStdString();
}

void TVectLineEdit::SetText(const std::string& t) {
    setText(Q(t));
}

void TVectLineEdit::SetColor(TColor color) {
    // clWindow means the normal background: dropping the style sheet gives the edit back its
    // themed look, which a sheet with a colour would replace.
    if (color == clWindow) {
        setStyleSheet({});
        return;
    }
    setStyleSheet(QString("QLineEdit { background-color: %1; }").arg(ToQColor(color).name()));
}

void TVectLineEdit::SetEnabled(bool enabled) {
    setEnabled(enabled);
}

void TVectLineEdit::focusInEvent(QFocusEvent* event) {
    // The base class goes first, so the edit already has its focus state when the receivers of the
    // signal run.
    QLineEdit::focusInEvent(event);
    emit entered();
}

void TVectLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (OnExit) OnExit();
}

// ---- label -----------------------------------------------------------------------------------

TVectQLabel::TVectQLabel(QWidget* parent) : QLabel(parent) {}

void TVectQLabel::SetText(const std::string& t) {
    setText(Q(t));
}

void TVectQLabel::SetColor(TColor color) {
    // A copy of the palette is changed and set back, so the other colour roles stay as they were.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(color));
    setPalette(p);
}

void TVectQLabel::SetVisible(bool visible) {
    setVisible(visible);
}

// ---- paint box -------------------------------------------------------------------------------

TVectDiagramBox::TVectDiagramBox(QWidget* parent) : QWidget(parent), picture_(new QImage) {
    setMouseTracking(true);  // the cursor shows which tips can be grabbed
    setCursor(Qt::CrossCursor);
}

TVectDiagramBox::~TVectDiagramBox() {
    delete picture_;
}

const QImage& TVectDiagramBox::Picture() const {
    return *picture_;
}

void TVectDiagramBox::SetCursor(TVectCursor cursor) {
    setCursor(cursor == TVectCursor::SizeAll ? Qt::SizeAllCursor : Qt::CrossCursor);
}

void TVectDiagramBox::paintEvent(QPaintEvent*) {
    if (OnPaint) {
        // A QImage made from a size has undefined pixels, hence the white fill before the diagram
        // draws.
        QImage image(size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QtCanvas canvas(painter, &image);
        const bool painted = OnPaint(canvas, width(), height());
        // Drawing is finished before the image is shared with picture_.
        painter.end();
        if (painted) *picture_ = image;
    }
    QPainter p(this);
    // The picture is null until a first paint succeeds. After a resize without a new one, the old
    // picture is drawn unscaled from the top left corner.
    if (!picture_->isNull()) p.drawImage(0, 0, *picture_);
}

void TVectDiagramBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    if (OnMouseDown) OnMouseDown(p.x(), p.y(), Keys(event->modifiers()));
}

void TVectDiagramBox::mouseMoveEvent(QMouseEvent* event) {
    // No button is tested here: with mouse tracking on, moves also arrive while no button is held.
    const QPoint p = event->position().toPoint();
    if (OnMouseMove) OnMouseMove(p.x(), p.y(), Keys(event->modifiers()));
}

void TVectDiagramBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    if (OnMouseUp) OnMouseUp(p.x(), p.y(), Keys(event->modifiers()));
}

void TVectDiagramBox::contextMenuEvent(QContextMenuEvent* event) {
    if (!OnPopupItems || !OnPopupClick) return;
    QMenu menu(this);
    auto* radios = new QActionGroup(&menu);
    radios->setExclusive(true);
    const std::vector<TVectMenuItem> items = OnPopupItems();
    int chosen = -1;
    // Separators use up an index too, so the chosen number is a position in the list from
    // OnPopupItems: in A, "-", B the item B gives 2.
    for (size_t i = 0; i < items.size(); ++i) {
        const TVectMenuItem& item = items[i];
        if (item.Caption == "-") {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(Q(item.Caption));
        a->setCheckable(true);
        a->setChecked(item.Checked);
        // Items in the group exclude one another, the others toggle on their own.
        if (item.Radio) radios->addAction(a);
        connect(a, &QAction::triggered, &menu, [&chosen, i] { chosen = static_cast<int>(i); });
    }
    menu.exec(event->globalPos());
    // The click is handed on after the menu has closed.
    if (chosen >= 0) OnPopupClick(chosen);
}
