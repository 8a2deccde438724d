/*
 * Creates the pages' controls at given positions and colours them through their palettes. The
 * builders return plain pointers, while the parent passed in owns the widget and deletes it. The
 * colour getters read the same palette roles that the setters write, so the palette is the only
 * place a colour is kept.
 */
#include "testsys/testwin/ui/PageWidgets.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/QtCanvas.h"

QLabel* PlaceLabel(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* l = new QLabel(text, parent);
    // A negative width takes what the text needs in the label's present font; it is fixed from
    // then on and does not follow a later, longer text.
    if (w < 0) w = l->sizeHint().width();
    l->setGeometry(x, y, w, h);
    return l;
}

QGroupBox* PlaceGroup(QWidget* parent, const QString& title, int x, int y, int w, int h) {
    auto* g = new QGroupBox(title, parent);
    g->setGeometry(x, y, w, h);
    return g;
}

QPushButton* PlaceButton(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(x, y, w, h);
    return b;
}

QLabel* PlaceTimePanel(QWidget* parent, int x, int y, int w, int h) {
    auto* p = new QLabel(parent);
    p->setGeometry(x, y, w, h);
    p->setAlignment(Qt::AlignCenter);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setAutoFillBackground(true);
    SetPanelColors(p, clBlack, clLime);
    return p;
}

QFrame* PlacePicturePanel(QWidget* parent, int x, int y, int w, int h) {
    auto* p = new QFrame(parent);
    p->setGeometry(x, y, w, h);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setLineWidth(2);
    p->setAutoFillBackground(true);
    SetPanelColors(p, clBlack);
    return p;
}

void SetEditColors(QLineEdit* edit, TColor background, TColor text) {
    QPalette p = edit->palette();
    // The window colours come from a fresh QPalette, the application's default, because the edit's
    // own palette may still hold a colour set earlier. Passing clWindow after a coloured
    // background thus restores the normal one.
    p.setColor(QPalette::Base,
               background == clWindow ? QPalette().color(QPalette::Base) : ToQColor(background));
    p.setColor(QPalette::Text,
               text == clWindowText ? QPalette().color(QPalette::Text) : ToQColor(text));
    edit->setPalette(p);
}

void SetLabelColor(QLabel* label, TColor color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ToQColor(color));
    label->setPalette(p);
}

void SetPanelColors(QWidget* panel, TColor background, TColor text) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, ToQColor(background));
    // With clNone the text colour stays as it was, which is how PlacePicturePanel sets the
    // background alone.
    if (text != clNone) p.setColor(QPalette::WindowText, ToQColor(text));
    panel->setPalette(p);
    // A plain widget does not paint its Window colour unless it fills its background, so the
    // colour set above would not show.
    panel->setAutoFillBackground(true);
}

TColor PanelColor(const QWidget* panel) {
    return FromQColor(panel->palette().color(QPalette::Window));
}

TColor EditBackground(const QLineEdit* edit) {
    return FromQColor(edit->palette().color(QPalette::Base));
}

TColor EditTextColor(const QLineEdit* edit) {
    return FromQColor(edit->palette().color(QPalette::Text));
}
