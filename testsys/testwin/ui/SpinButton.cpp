/*
 * Stacks two arrow buttons without a gap and passes their clicks on as the widget's own signals;
 * it keeps no value.
 */
#include "testsys/testwin/ui/SpinButton.h"

#include <QToolButton>
#include <QVBoxLayout>

TSpinButton::TSpinButton(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRaise(false);
        // Expanding both ways lets the arrows fill the widget and share its height.
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        v->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, &TSpinButton::upClick);
    connect(down_, &QToolButton::clicked, this, &TSpinButton::downClick);
}
