/*
 * Creates labels, edits and buttons at fixed pixel positions for windows that use no layouts. Each
 * control is a child of the widget passed in, which deletes it, so callers keep the returned
 * pointers without owning them.
 */
#include "faultloc/ui/KZWidgets.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLabel* KZLabel(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    // No layout sizes the label, so it has to take the size of its text itself.
    l->adjustSize();
    return l;
}

QLineEdit* KZEdit(QWidget* parent, const char* name, int x, int y, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setGeometry(x, y, width, 21);
    return e;
}

QPushButton* KZButton(QWidget* parent, const QString& text, const char* name, int x, int y,
                      int width) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default from the start, and Enter in an edit would then press
    // one.
    b->setAutoDefault(false);
    b->setGeometry(x, y, width, 25);
    return b;
}

std::pair<QPushButton*, QPushButton*> KZOkCancel(QDialog* dialog, int x, int y, const QString& ok,
                                                 const QString& cancel) {
    QPushButton* b1 = KZButton(dialog, ok, "btOk", x, y, 85);
    // The first button is 85 wide, so an offset of 93 leaves 8 pixels between the two.
    QPushButton* b2 = KZButton(dialog, cancel, "btCancel", x + 93, y, 85);
    QObject::connect(b1, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(b2, &QPushButton::clicked, dialog, &QDialog::reject);
    return {b1, b2};
}
