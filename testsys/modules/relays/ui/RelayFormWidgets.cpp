/*
 * Assembles the parts of relay test pages from Qt widgets and layouts, keeping no state between
 * calls. The larger builders use the smaller ones: the run row takes its button from BoldButton,
 * and the time rows and the preview group are made of page labels, rows and value edits. What the
 * caller needs later comes back as a return value, through an output parameter or in a struct.
 * Widgets belong to the Qt parent they are given, while the page from TwoColumnPage and the layout
 * from RunRow start without one and must be placed by the caller.
 */
#include "testsys/modules/relays/ui/RelayFormWidgets.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

constexpr int kEditWidth = 72;

}  // namespace

QLabel* PageLabel(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

void AddPageRow(QGridLayout* grid, int row, const QString& caption, QWidget* w, const QString& unit,
                QLabel** captionOut) {
    // The grid must already sit on a widget, directly or inside another layout, since the labels
    // and w take that widget as their parent.
    QWidget* parent = grid->parentWidget();
    QLabel* c = PageLabel(caption, parent);
    w->setParent(parent);
    grid->addWidget(c, row, 0);
    grid->addWidget(w, row, 1);
    // Without a unit, column 2 of the row stays empty.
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
    // The bold font is set before the width is measured, because bold text usually needs more
    // room. The measure covers only the caption passed here, so that should be the widest the
    // button will show.
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    // A run button blinks "Стоп" with a blank caption between: it keeps the width of its
    // widest caption, so that neither it nor what stands beside it jumps with each blink.
    b->setMinimumWidth(b->sizeHint().width());
    return b;
}

QTableWidget* PointGrid(QWidget* parent, const char* name) {
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    // Though hidden, the vertical header still determines the height of the rows.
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
    // A label does not paint its own background by default; with this on, the palette's background
    // colour shows in the panel.
    time->setAutoFillBackground(true);
    time->setFixedSize(96, 25);
    start = BoldButton("Старт", parent, "btStart");
    run->addWidget(lamp);
    run->addWidget(time);
    run->addWidget(start);
    run->addStretch(1);
    return run;
}

QLineEdit* ValueEdit(QWidget* parent, const char* name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    if (name) e->setObjectName(name);
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(kEditWidth);
    return e;
}

// The search goes through nested children too, and every group with a matching title is hidden.
// Groups are matched by their visible caption, so a title changed in one place only leaves its
// group showing.
void HideGroups(QWidget* page, std::initializer_list<const char*> titles) {
    for (auto* g : page->findChildren<QGroupBox*>())
        for (const char* t : titles)
            if (g->title() == t) g->hide();
}

QWidget* TwoColumnPage(QVBoxLayout*& left, QVBoxLayout*& right) {
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    left = new QVBoxLayout;
    right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    columns->addStretch(1);
    return page;
}

// The arrays are indexed by the column itself, not by its distance from `first`: for columns 2 to
// 4, entries 2, 3 and 4 are used, so each array needs at least five. Entries of `actions` outside
// the range are left as they were. Checking an item hides or shows nothing yet; the caller has to
// connect the actions.
QMenu* AddColumnMenu(QWidget* owner, QTableWidget* grid, int first, int last,
                     const char* const* items, const char* const* names, QAction** actions) {
    auto* menu = new QMenu(owner);
    for (int column = first; column <= last; ++column) {
        QAction* a = menu->addAction(items[column]);
        if (names) a->setObjectName(names[column]);
        a->setCheckable(true);
        a->setData(column);
        actions[column] = a;
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid reports the position in its viewport's coordinates, so the viewport does the
    // mapping. With the menu as context, the connection ends when the menu is destroyed.
    QObject::connect(
        grid, &QWidget::customContextMenuRequested, menu,
        [menu, grid](const QPoint& p) { menu->popup(grid->viewport()->mapToGlobal(p)); });
    return menu;
}

QPushButton* AddGridButton(QGridLayout* grid, int row, int column, const QString& text,
                           const char* name, const std::function<void()>& onClick) {
    auto* b = new QPushButton(text, grid->parentWidget());
    b->setObjectName(name);
    grid->addWidget(b, row, column);
    // The connection keeps its own copy of onClick until the button is destroyed, so whatever
    // onClick refers to must live as long as that.
    QObject::connect(b, &QPushButton::clicked, b, onClick);
    return b;
}

void AddTimeRows(QGridLayout* grid, int row, QLineEdit* maxTime, QLineEdit* pause, bool packed) {
    auto* times = new QGridLayout;
    // The rows get a grid of their own across four columns, so their captions do not widen the
    // outer grid's columns. It is added first because AddPageRow finds the parent widget through
    // it.
    grid->addLayout(times, row, 0, 1, 4);
    AddPageRow(times, 0, "T max:", maxTime, "сек");
    AddPageRow(times, 1, "Т паузы:", pause, "сек");
    // Column 3 is empty; stretching it takes up the spare width and keeps caption, edit and unit
    // together on the left.
    if (packed) times->setColumnStretch(3, 1);
}

TPreviewGroup BuildPreviewGroup(QWidget* parent, const TPreviewGroupTexts& texts) {
    TPreviewGroup g;
    g.Group = new QGroupBox(texts.Title, parent);
    auto* pv = new QGridLayout(g.Group);
    g.YAxis = PageLabel(texts.YAxis, g.Group);
    pv->addWidget(g.YAxis, 0, 0, 1, 2, Qt::AlignLeft);
    g.Box = new GraphPreviewWidget(g.Group);
    g.Box->setObjectName(texts.BoxName);
    g.Box->setMinimumSize(520, 400);
    pv->addWidget(g.Box, 1, 0, 1, 7);
    g.XAxis = PageLabel(texts.XAxis, g.Group);
    pv->addWidget(g.XAxis, 2, 6, Qt::AlignRight);
    // A null name still creates the read-out, only without an object name.
    g.XReadout = ValueEdit(g.Group, texts.XReadoutName, true);
    g.YReadout = ValueEdit(g.Group, texts.YReadoutName, true);
    pv->addWidget(g.XCaption = PageLabel(texts.XCaption, g.Group), 2, 0);
    pv->addWidget(g.XReadout, 2, 1);
    pv->addWidget(g.XUnit = PageLabel(texts.XUnit, g.Group), 2, 2);
    pv->addWidget(PageLabel(texts.YCaption, g.Group), 2, 3);
    pv->addWidget(g.YReadout, 2, 4);
    pv->addWidget(PageLabel(texts.YUnit, g.Group), 2, 5);
    // Spare space goes to column 6 and to the preview's row, so the preview grows while the
    // read-outs in columns 0 to 5 stay compact.
    pv->setColumnStretch(6, 1);
    pv->setRowStretch(1, 1);
    return g;
}
