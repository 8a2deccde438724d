// Construction of the differential window: its pages, controls and captions and the wiring of
// the controls to the handlers (FormDiffReleHandlers.cpp, FormDiffRelePoints.cpp).

#include "testsys/modules/relays/ui/FormDiffRele.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "platform/qt/QtText.h"
#include "testsys/modules/relays/ui/RelayFormWidgets.h"
#include "testsys/modules/relays/ui/RelayModuleClose.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"
#include "testsys/testwin/ui/SpinButton.h"

namespace {

// Builds the window's whole widget tree in the constructor: the inherited pages are trimmed first,
// then three new pages are built and inserted as tabs, and the tab signal is connected last.
// Controls are kept in the members from the header, the numeric edits in the edits array by index,
// so that the handlers can find them later. Signals pass through lambdas that add the missing
// argument, such as the direction of a spin click or which library a button belongs to. No relay
// object is read or written here; OpenWith binds one afterwards and fills the controls.
QPushButton* Button(const QString& text, QWidget* parent, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

/// A widget and the spin button beside it in one cell.
QWidget* WithSpin(QLineEdit* edit, TSpinButton*& spin, QWidget* parent) {
    // The edit comes in with the group box as parent and leaves inside the holder, so the caller
    // must put the returned holder into the grid, not the edit.
    auto* holder = new QWidget(parent);
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    edit->setParent(holder);
    // The caller's member pointer is set here, so its signals can be connected only after this
    // function has returned.
    spin = new TSpinButton(holder);
    spin->setFixedSize(18, 24);
    h->addWidget(edit);
    h->addWidget(spin);
    // The stretch takes the spare width of the cell and keeps the spin button against the edit.
    h->addStretch(1);
    return holder;
}

}  // namespace

// The base constructor has already made the inherited pages that the two Adapt calls modify. The
// three new pages must exist before InsertPages, which receives their pointers.
TFormDiffRele::TFormDiffRele(QWidget* parent) : TRelayTestForm(parent) {
    AdaptConfigPage();
    AdaptVectorPages();
    pageParam = BuildParamPage();
    pageMainHaracter = BuildHaracterPage();
    pageTest = BuildTestPage();
    InsertPages({{pageParam, "Параметры реле"},
                 {pageMainHaracter, "Характеристика реле"},
                 {pageTest, "Проверка"}});
    // Connected after the insertion, so tab changes caused by adding pages do not reach the
    // handler while the window is still being built.
    connect(pageMain, &QTabWidget::currentChanged, this, [this](int i) { pageMainChange(i); });
}

// ---- the inherited pages ---------------------------------------------------------------------

void TFormDiffRele::AdaptConfigPage() {
    // The tabs are hidden, not removed: the pages and their controls stay alive for base code that
    // still points to them. Looking the tab up by page keeps this independent of the tab order.
    pageMain->setTabVisible(pageMain->indexOf(pageGeneral), false);
    pageMain->setTabVisible(pageMain->indexOf(pageVectorsDC), false);
    // The module feeds two currents and watches one contact: no ranges, no binary outputs and
    // inputs of the test set here.
    HideGroups(pageConfig,
               {"Переменный ток", "Постоянный ток", "Бинарные выходы", "Бинарные входы"});
    // The casts are unchecked. They hold as long as the base lays the configuration page out as a
    // horizontal box whose first item is a vertical box; a change of that layout has to be matched
    // here.
    auto* page = static_cast<QHBoxLayout*>(pageConfig->layout());
    auto* left = static_cast<QVBoxLayout*>(page->itemAt(0)->layout());

    gbZagal = new QGroupBox("Общие характеристики реле", pageConfig);
    auto* z = new QGridLayout(gbZagal);
    // The table stores the addresses of the member pointers, so the loop can both create each edit
    // and assign its member. Texts and captions share the index k, which is also the grid row, and
    // must stay in the same order.
    const std::array<std::pair<QLineEdit**, const char*>, 4> texts = {
        {{&edTypRele, "edTypRele"},
         {&edNoteRele, "edNoteRele"},
         {&edLocationRele, "edLocationRele"},
         {&edNomValue, "edNomValue"}}};
    const char* const captions[4] = {
        "Тип реле:", "Обозначение на схеме:", "Место установки:", "Номинальный параметр:"};
    for (size_t k = 0; k < texts.size(); ++k) {
        QLineEdit* e = new QLineEdit(gbZagal);
        e->setObjectName(texts[k].second);
        e->setMinimumWidth(220);
        *texts[k].first = e;
        AddPageRow(z, static_cast<int>(k), captions[k], e, "");
        // These four hold free text and have no slot in edits, so they go to edParamTextExit,
        // which recognises the field by comparing the pointer.
        connect(e, &QLineEdit::editingFinished, this, [this, e] { edParamTextExit(e); });
    }
    // Position 1 here and 2 below place the new groups after the first item of the column, gbZagal
    // above gbConect.
    left->insertWidget(1, gbZagal);

    gbConect = new QGroupBox("Присоединение реле", pageConfig);
    auto* c = new QGridLayout(gbConect);
    // The position in this list is what the object stores for each arm: choosing "IB-N" stores 1.
    // Reordering the items would change the meaning of stored values.
    const QStringList phases = {"IA-N", "IB-N", "IC-N"};
    cbTypConect1 = PageCombo(gbConect, phases, "cbTypConect1");
    cbTypConect2 = PageCombo(gbConect, phases, "cbTypConect2");
    cbNumContact = PageCombo(gbConect, {"1", "2", "3", "4", "5", "6", "7", "8"}, "cbNumContact");
    AddPageRow(c, 0, "Плечо 1:", cbTypConect1, "");
    AddPageRow(c, 1, "Плечо 2:", cbTypConect2, "");
    AddPageRow(c, 2, "Номер контакта:", cbNumContact, "");
    // The edit is registered under deFS before WithSpin moves it; the array keeps the pointer, so
    // the change of parent does not matter to the handlers.
    QLineEdit* fs = NewEdit(deFS, gbConect);
    AddPageRow(c, 3, "fном:", WithSpin(fs, sbFS, gbConect), "Гц");
    c->setColumnStretch(3, 1);
    left->insertWidget(2, gbConect);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the combo boxes from the object does not call these handlers.
    connect(cbTypConect1, &QComboBox::activated, this, [this](int i) { cbTypConect1Change(i); });
    connect(cbTypConect2, &QComboBox::activated, this, [this](int i) { cbTypConect2Change(i); });
    connect(cbNumContact, &QComboBox::activated, this, [this](int i) { cbNumContactChange(i); });
    connect(sbFS, &TSpinButton::downClick, this, [this] { sbFSClick(false); });
    connect(sbFS, &TSpinButton::upClick, this, [this] { sbFSClick(true); });
}

void TFormDiffRele::AdaptVectorPages() {
    // The AC page shows a bias point's two arm currents; nothing on it is edited.
    gbU->hide();
    gbI->setTitle("Ток");
    // Disabled and not hidden, because the edits still have to display the currents. The cast
    // makes the call go to QWidget's own setEnabled, whatever the derived class declares under
    // that name.
    for (TVectLineEdit* e : edValue) static_cast<QWidget*>(e)->setEnabled(false);
    for (TVectLineEdit* e : edAngle) static_cast<QWidget*>(e)->setEnabled(false);
    gbVectDiagram->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{lbStep, edStep, lbPosition, lbPositionFi,
                                                      edPosition, lbMax, edMax, gbFVD, pnTimeVD,
                                                      btStartVD, btRegimsVD, btStopVD})
        w->hide();
    sbVectDiagram->setVisible(false);
    // The harmonics page shows a harmonic point's currents.
    gbHarU->hide();
    pnU->hide();
    pnNameU->hide();
    // Entries 0 to 2 stay visible for the currents; only 3, 4 and 5 are hidden, together with the
    // voltage panels above.
    for (int k = 3; k < 6; ++k) {
        edGar[static_cast<size_t>(k)]->hide();
        btGar[static_cast<size_t>(k)]->hide();
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbRegimGarI, lbRegimHarI, btStartH, pnTimeH, gbHarF})
        w->hide();
}

// The index picks both the object name and the slot in edits, so it must lie between 0 and
// kDiffEditCount - 1 and be used once. FillSettings writes through every slot without a null
// check, so a new TDiffEdit value also needs a NewEdit call on one of the pages. On leaving the
// edit, edParamExit searches the array for the pointer to get the index back.
QLineEdit* TFormDiffRele::NewEdit(int edit, QWidget* parent) {
    QLineEdit* e = ValueEdit(parent, kDiffEditNames[static_cast<size_t>(edit)]);
    edits[static_cast<size_t>(edit)] = e;
    connect(e, &QLineEdit::editingFinished, this, [this, e] { edParamExit(e); });
    return e;
}

// ---- "Параметры реле" -------------------------------------------------------------------------

QWidget* TFormDiffRele::BuildParamPage() {
    // Both columns are output arguments: TwoColumnPage sets them, and the groups below are added
    // to them.
    QVBoxLayout *left = nullptr, *right = nullptr;
    QWidget* page = TwoColumnPage(left, right);

    // Creates a group box, stores it in the given member, adds it to the column and returns its
    // grid. It has to run before the rows of that group, since their NewEdit calls take the member
    // as parent.
    const auto group = [&](QGroupBox*& g, const char* title, QVBoxLayout* column) {
        g = new QGroupBox(title, page);
        column->addWidget(g);
        return new QGridLayout(g);
    };
    QGridLayout* d = group(gbIDiff, "Ток дифференциальный", left);
    AddPageRow(d, 0, "Iдиф >:", NewEdit(deIdiffMin, gbIDiff), "о.е");
    AddPageRow(d, 1, "Iдиф >>:", NewEdit(deIdiffMax, gbIDiff), "о.е");
    QGridLayout* t = group(gbTimeTrip, "Время срабатывания", left);
    AddPageRow(t, 0, "tдиф >:", NewEdit(deTdiffMin, gbTimeTrip), "сек");
    AddPageRow(t, 1, "tдиф >>:", NewEdit(deTdiffMax, gbTimeTrip), "сек");
    QGridLayout* b = group(gbIBias, "Ток торможения", left);
    // The item's position is stored as Bias.TypBias, so the order must follow the bias codes. By
    // the captions, I1 = 4, I2 = -2 and d = 2 give 1 for the first formula and 3 for the second.
    // Only these two use d, which is why the divisor edit is disabled for the others.
    cbTypBias = PageCombo(
        gbIBias,
        {"Iг = (I1 + I2) / d", "Iг = (|I1| + |I2|) / d", "Iг = max (I1, I2)", "Iг = min (I1, I2)"},
        "cbTypBias");
    b->addWidget(cbTypBias, 0, 0, 1, 3);
    AddPageRow(b, 1, "d:", NewEdit(deDivisor, gbIBias), "");
    connect(cbTypBias, &QComboBox::activated, this, [this](int i) { cbTypBiasChange(i); });
    QGridLayout* a = group(gbAngleI2vsI1, "Угол сдвига тока I2 относительно I1", left);
    AddPageRow(a, 0, "a:", NewEdit(deAngleI2vsI1, gbAngleI2vsI1), "°");
    left->addStretch(1);

    cbVisibleTol = new QCheckBox("Отображение погрешностей", page);
    cbVisibleTol->setObjectName("cbVisibleTol");
    right->addWidget(cbVisibleTol);
    // The clicked signal is not emitted by setChecked, so showing the stored flag does not trigger
    // a rebuild of the graphs.
    connect(cbVisibleTol, &QCheckBox::clicked, this, [this] { cbVisibleTolClick(); });
    QGridLayout* ti = group(gbTolI, "Погрешности по току", right);
    AddPageRow(ti, 0, "Абсолютная:", NewEdit(deTolIDiffA, gbTolI), "о.е");
    AddPageRow(ti, 1, "Относительная:", NewEdit(deTolIDiffR, gbTolI), "%");
    QGridLayout* tt = group(gbTolForTime, "Погрешности по времени", right);
    AddPageRow(tt, 0, "Абсолютная:", NewEdit(deTolTDiffA, gbTolForTime), "сек");
    AddPageRow(tt, 1, "Относительная:", NewEdit(deTolTDiffR, gbTolForTime), "%");
    // Both tolerances are in percent here, the absolute one too, because the harmonic
    // characteristic is itself plotted over a share, Inf / Iдиф, in percent.
    QGridLayout* th = group(gbTolHighHarmonic, "Погрешность по току высших гармоник", right);
    AddPageRow(th, 0, "Абсолютная:", NewEdit(deTolIHarmA, gbTolHighHarmonic), "%");
    AddPageRow(th, 1, "Относительная:", NewEdit(deTolIHarmR, gbTolHighHarmonic), "%");
    QGridLayout* s = group(gbStepChangeParam, "Шаг изменения параметров", right);
    AddPageRow(s, 0, "ΔIг:", NewEdit(deIBiasStep, gbStepChangeParam), "о.е");
    AddPageRow(s, 1, "ΔIдиф:", NewEdit(deIDiffStep, gbStepChangeParam), "о.е");
    right->addStretch(1);
    return page;
}

// ---- "Характеристика реле" ----------------------------------------------------------------------

QWidget* TFormDiffRele::BuildHaracterPage() {
    // Created without a parent; the tab widget that receives the page takes ownership of it. The
    // same holds for the two library pages below.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    pageHaracter = new QTabWidget(page);
    pageHaracter->setObjectName("pageHaracter");
    pageHaracter->setDocumentMode(true);
    pageGeneralH = BuildLibraryPage(false);
    pageHarmonicH = BuildLibraryPage(true);
    // The order of the tabs matters: pageHaracterChange takes index 1 as the harmonic test and any
    // other index as the bias test.
    pageHaracter->addTab(pageGeneralH, "Характеристики по основной частоте");
    pageHaracter->addTab(pageHarmonicH, "Характеристики по высших гармониках");
    v->addWidget(pageHaracter);
    // Adding the first tab already emits currentChanged, so the connection waits until both tabs
    // are in place.
    connect(pageHaracter, &QTabWidget::currentChanged, this,
            [this](int i) { pageHaracterChange(i); });
    return page;
}

// One body builds both library pages. The flag selects a set of members through references to
// pointers, so each assignment below lands in either the GH or the HH member. A control added here
// needs a member in both sets.
QWidget* TFormDiffRele::BuildLibraryPage(bool harmonic) {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    QGroupBox*& group = harmonic ? gbListHH : gbListGH;
    group = new QGroupBox("Список характеристик", page);
    auto* g = new QGridLayout(group);
    QTableWidget*& grid = harmonic ? sgDiffHH : sgDiffGH;
    grid = PointGrid(group, harmonic ? "sgDiffHH" : "sgDiffGH");
    grid->setMinimumSize(300, 300);
    g->addWidget(grid, 0, 0, 1, 4);
    QPushButton*& add = harmonic ? btAddHH : btAddGH;
    QPushButton*& edit = harmonic ? btEditHH : btEditGH;
    QPushButton*& del = harmonic ? btDeleteHH : btDeleteGH;
    QPushButton*& copy = harmonic ? btCopyHH : btCopyGH;
    add = Button("Добавить...", group, harmonic ? "btAddHH" : "btAddGH");
    edit = Button("Изменить...", group, harmonic ? "btEditHH" : "btEditGH");
    del = Button("Удалить", group, harmonic ? "btDeleteHH" : "btDeleteGH");
    copy = Button("Копировать", group, harmonic ? "btCopyHH" : "btCopyGH");
    g->addWidget(add, 1, 0);
    g->addWidget(edit, 1, 1);
    g->addWidget(del, 1, 2);
    g->addWidget(copy, 1, 3);
    h->addWidget(group);
    // The flag is captured by value, since the lambdas run long after this function has returned;
    // it tells the shared handlers which library the button belongs to.
    connect(add, &QPushButton::clicked, this, [this, harmonic] { btAddCharClick(harmonic); });
    connect(edit, &QPushButton::clicked, this, [this, harmonic] { btEditCharClick(harmonic); });
    connect(del, &QPushButton::clicked, this, [this, harmonic] { btDeleteCharClick(harmonic); });
    connect(copy, &QPushButton::clicked, this, [this, harmonic] { btCopyCharClick(harmonic); });
    connect(grid, &QTableWidget::currentCellChanged, this,
            [this, harmonic](int row, int, int, int) {
                // Refilling the grid can move the current cell and emit this signal too; filling_
                // keeps such changes from being taken for a selection by the user. The row is -1
                // when the grid has no current cell.
                if (!filling_) sgDiffSelectCell(harmonic, row);
            });

    auto* preview = new QGridLayout;
    QLabel*& yLabel = harmonic ? lbIDiffHH : lbIDiffGH;
    QLabel*& xLabel = harmonic ? lbIbiasHH : lbIbiasGH;
    yLabel = PageLabel("Iдиф, о.е", page);
    xLabel = PageLabel(harmonic ? "Inf / Iдиф, %" : "Iт, о.е", page);
    GraphPreviewWidget*& box = harmonic ? pboxPreviewHH : pboxPreviewGH;
    box = new GraphPreviewWidget(page);
    box->setObjectName(harmonic ? "pboxPreviewHH" : "pboxPreviewGH");
    box->setMinimumSize(420, 320);
    preview->addWidget(yLabel, 0, 0, Qt::AlignLeft);
    preview->addWidget(box, 1, 0);
    preview->addWidget(xLabel, 2, 0, Qt::AlignRight);
    // The plot's row, and the preview's stretch in the page layout below, take all the spare room,
    // while the axis labels keep their natural size.
    preview->setRowStretch(1, 1);
    h->addLayout(preview, 1);
    return page;
}

// ---- "Проверка" -----------------------------------------------------------------------------

QWidget* TFormDiffRele::BuildTestPage() {
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    columns->addLayout(left);

    gbInom = new QGroupBox("Базовые токи плеч", page);
    auto* in = new QGridLayout(gbInom);
    AddPageRow(in, 0, "Iб 1:", NewEdit(deInom1, gbInom), "А");
    AddPageRow(in, 1, "Iб 2:", NewEdit(deInom2, gbInom), "А");
    left->addWidget(gbInom);

    gbITest = new QGroupBox("Точка тестирования", page);
    auto* it = new QGridLayout(gbITest);
    QLineEdit* bias = NewEdit(deIbiasTest, gbITest);
    QLineEdit* diff = NewEdit(deIdiffTest, gbITest);
    // This caption and its unit are kept in members because SetTestKind rewrites them for the
    // harmonic test. The Iдиф row reads the same for both kinds, so its labels are not kept.
    it->addWidget(lbIBiasTest = PageLabel("Iт:", gbITest), 0, 0);
    it->addWidget(WithSpin(bias, sbIBias, gbITest), 0, 1);
    it->addWidget(lbIBiasTestU = PageLabel("о.е", gbITest), 0, 2);
    it->addWidget(PageLabel("Iдиф:", gbITest), 1, 0);
    it->addWidget(WithSpin(diff, sbIDiff, gbITest), 1, 1);
    it->addWidget(PageLabel("о.е", gbITest), 1, 2);
    btStartITest = BoldButton("Старт", gbITest, "btStartITest");
    // The button spans both rows, because it starts a test of the point that the two edits give
    // together.
    it->addWidget(btStartITest, 0, 3, 2, 1);
    it->setColumnStretch(4, 1);
    left->addWidget(gbITest);
    connect(sbIBias, &TSpinButton::downClick, this, [this] { sbIBiasClick(false); });
    connect(sbIBias, &TSpinButton::upClick, this, [this] { sbIBiasClick(true); });
    connect(sbIDiff, &TSpinButton::downClick, this, [this] { sbIDiffClick(false); });
    connect(sbIDiff, &TSpinButton::upClick, this, [this] { sbIDiffClick(true); });
    connect(btStartITest, &QPushButton::clicked, this, [this] { btStartITestClick(); });

    gbParam = new QGroupBox("Множество точек тестирования", page);
    auto* pg = new QGridLayout(gbParam);
    sgPointsTest = PointGrid(gbParam, "sgPointsTest");
    sgPointsTest->setMinimumSize(500, 230);  // the eight columns of the bias test
    pg->addWidget(sgPointsTest, 0, 0, 1, 4);
    // Both arrays are indexed by grid column, so the two null entries stand for the number and
    // mark columns, which get no menu item. For example, names[dgBias] is names[2], "miIBias".
    const char* const names[8] = {nullptr, nullptr, "miIBias", "miIDiff",
                                  "miI1",  "miI2",  "miTust",  "miTtrip"};
    const char* const items[8] = {nullptr, nullptr, "Iт, о.е", "Iдиф, о.е",
                                  "I1, A", "I2, A", "tуст, с", "tс.р, с"};
    // The range dgBias to dgTTrip covers columns 2 to 7. The actions are kept in mi under the same
    // column index, so mi[0] and mi[1] stay null.
    pmVisibleColTable = AddColumnMenu(this, sgPointsTest, dgBias, dgTTrip, items, names, mi.data());
    connect(pmVisibleColTable, &QMenu::triggered, this, [this](QAction* a) { miClick(a); });
    connect(pmVisibleColTable, &QMenu::aboutToShow, this, [this] { pmVisibleColTablePopup(); });
    connect(sgPointsTest, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // The guard lets code move the current row without running the selection handler;
        // pageHaracterChange relies on it when it jumps back to the first cell.
        if (!filling_) sgPointsTestSelectCell(row);
    });
    btAdd = AddGridButton(pg, 1, 0, "Добавить", "btAdd", [this] { btAddClick(); });
    btEdit = AddGridButton(pg, 1, 1, "Изменить...", "btEdit", [this] { btEditClick(); });
    btDelete = AddGridButton(pg, 1, 2, "Удалить", "btDelete", [this] { btDeleteClick(); });
    btDeleteAll =
        AddGridButton(pg, 1, 3, "Удалить все", "btDeleteAll", [this] { btDeleteAllClick(); });
    AddTimeRows(pg, 2, NewEdit(deTMax, gbParam), NewEdit(deTPause, gbParam), true);
    // The list of points takes the spare height of the left column; the groups above it do not
    // stretch.
    left->addWidget(gbParam, 1);

    left->addLayout(RunRow(page, imLamp, pnTime, btStart));
    connect(btStart, &QPushButton::clicked, this, [this] { btStartClick(); });

    auto* right = new QVBoxLayout;
    columns->addLayout(right, 1);
    // The captions given here are those of the bias test. SetTestKind later replaces the
    // horizontal ones, so these labels are copied from the returned structure into members; the
    // two readouts are kept for OpenWith, which hands them to the graph preview.
    const TPreviewGroup preview = BuildPreviewGroup(
        page, {"Характеристика торможения", "pboxPreviewH", "Iдиф, о.е", "Iт, о.е", "Iт:", "о.е",
               "Iдиф:", "о.е", "edIbiasView", "edIdiffView"});
    gbPreview = preview.Group;
    pboxPreviewH = preview.Box;
    lbIdiffG = preview.YAxis;
    lbIbiasG = preview.XAxis;
    lbIBiasCoord = preview.XCaption;
    lbIBiasCoordU = preview.XUnit;
    edIbiasView = preview.XReadout;
    edIdiffView = preview.YReadout;
    right->addWidget(gbPreview, 1);

    gbIWTestPoint = new QGroupBox("Токи плеч точки тестирования", page);
    auto* iw = new QGridLayout(gbIWTestPoint);
    // Made with ValueEdit directly and not with NewEdit: these four only display results, have no
    // slot in edits and never reach edParamExit.
    edMI1 = ValueEdit(gbIWTestPoint, "edMI1", true);
    edPhiI1 = ValueEdit(gbIWTestPoint, "edPhiI1", true);
    edMI2 = ValueEdit(gbIWTestPoint, "edMI2", true);
    edPhiI2 = ValueEdit(gbIWTestPoint, "edPhiI2", true);
    int row = 0;
    // The first element names std::tuple so that the second, a plain brace list, takes its type.
    // I1 fills row 0 and I2 row 1, each as caption, magnitude, unit, angle and degree sign.
    for (auto [caption, value, angle] :
         {std::tuple{"I1:", edMI1, edPhiI1}, {"I2:", edMI2, edPhiI2}}) {
        iw->addWidget(PageLabel(caption, gbIWTestPoint), row, 0);
        iw->addWidget(value, row, 1);
        iw->addWidget(PageLabel("А", gbIWTestPoint), row, 2);
        iw->addWidget(angle, row, 3);
        iw->addWidget(PageLabel("°", gbIWTestPoint), row, 4);
        ++row;
    }
    iw->setColumnStretch(5, 1);
    right->addWidget(gbIWTestPoint);
    return page;
}
