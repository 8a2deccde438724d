#include "testsys/modules/relays/ui/RelayFormWidgets.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "testsys/shell/ui/ContactStateBox.h"

QLabel* PageLabel(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

void AddPageRow(QGridLayout* grid, int row, const QString& caption, QWidget* w, const QString& unit,
                QLabel** captionOut) {
    QWidget* parent = grid->parentWidget();
    QLabel* c = PageLabel(caption, parent);
    w->setParent(parent);
    grid->addWidget(c, row, 0);
    grid->addWidget(w, row, 1);
    if (!unit.isEmpty()) grid->addWidget(PageLabel(unit, parent), row, 2);
    if (captionOut) *captionOut = c;
}

QComboBox* PageCombo(QWidget* parent, const QStringList& items, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

QPushButton* BoldButton(const QString& text, QWidget* parent, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}

QTableWidget* PointGrid(QWidget* parent, const char* name) {
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    return g;
}

QHBoxLayout* RunRow(QWidget* parent, QLabel*& lamp, QLabel*& time, QPushButton*& start) {
    auto* run = new QHBoxLayout;
    lamp = new QLabel(parent);
    lamp->setPixmap(LampPixmap(false));
    lamp->setFixedSize(22, 22);
    lamp->setAlignment(Qt::AlignCenter);
    time = new QLabel(parent);
    time->setFrameShape(QFrame::Panel);
    time->setFrameShadow(QFrame::Sunken);
    time->setAlignment(Qt::AlignCenter);
    time->setAutoFillBackground(true);
    time->setFixedSize(96, 25);
    start = BoldButton("Старт", parent, "btStart");
    run->addWidget(lamp);
    run->addWidget(time);
    run->addWidget(start);
    run->addStretch(1);
    return run;
}
