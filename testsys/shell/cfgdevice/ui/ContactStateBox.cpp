/*
 * Draws the contact symbols and lamps of the module windows: the symbol box and the symbol pixmap
 * both go through DrawSymbol, which fixes the pen, while a lamp is painted directly as two
 * ellipses.
 */
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"

#include <QPainter>
#include <QPixmap>

#include "platform/qt/QtCanvas.h"
#include "testsys/shell/config/Trip.h"

namespace {

constexpr int kSymbolWidth = 46;
constexpr int kSymbolHeight = 18;
constexpr int kLampSize = 16;

void DrawSymbol(QPainter& p, int x, int y, int state) {
    QtCanvas canvas(p);
    canvas.pen.color = clBlack;
    canvas.pen.width = 1;
    DrawContactSymbol(x, y, state, canvas);
}

}  // namespace

TContactStateBox::TContactStateBox(std::function<int()> state, QWidget* parent)
    : QWidget(parent), state_(std::move(state)) {
    setFixedSize(sizeHint());
}

QSize TContactStateBox::sizeHint() const {
    return {kSymbolWidth, kSymbolHeight};
}

void TContactStateBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // An empty state_ counts as open (0); calling an empty std::function would throw
    // std::bad_function_call.
    DrawSymbol(p, 5, 0, state_ ? state_() : 0);
}

QPixmap ContactSymbolPixmap(int state) {
    QPixmap pm(kSymbolWidth, kSymbolHeight);
    pm.fill(Qt::white);
    QPainter p(&pm);
    DrawSymbol(p, 0, state == 1 ? 0 : 3, state);
    return pm;
}

QPixmap LampPixmap(bool closed) {
    QPixmap pm(kLampSize, kLampSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = closed ? QColor(230, 0, 0) : QColor(20, 20, 20);
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(body);
    // The 13-pixel circle spans 1.5 to 14.5 of the 16, so its outline is not cut off at the
    // pixmap's edge.
    p.drawEllipse(QRectF(1.5, 1.5, kLampSize - 3, kLampSize - 3));
    p.setPen(Qt::NoPen);
    p.setBrush(closed ? QColor(255, 170, 170) : QColor(110, 110, 110));
    p.drawEllipse(QRectF(4.5, 4, 4, 3.5));
    return pm;
}
