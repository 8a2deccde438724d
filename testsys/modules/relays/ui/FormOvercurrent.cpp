// Construction of the overcurrent window: its pages, controls and captions and the wiring of
// the controls to the handlers (FormOvercurrentHandlers.cpp, FormOvercurrentPoints.cpp).

#include "testsys/modules/relays/ui/FormOvercurrent.h"
#include "platform/qt/QtText.h"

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
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "testsys/modules/relays/ui/FormCharacteristicLibrary.h"
#include "testsys/modules/relays/ui/RelayFormWidgets.h"
#include "testsys/modules/relays/ui/RelayModuleClose.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

// Builds the window's widgets once, in the constructor: the inherited configuration and vector
// pages are cut down first, then three pages are created and handed to the base together. Controls
// that the handlers need are kept in members, while purely decorative groups stay local and live
// through their Qt parent. Numeric edits share one path, NewEdit, which files each under its
// index, and the other controls are tied by lambdas to named handler methods. No test object is
// read during construction; values, unit captions and the preview objects arrive later, when the
// window is opened with an object.
QString Dots(const char* text) {
    return QString(text) + "...";
}

}  // namespace

// The two adapted pages already exist when this body starts, because the base constructor has run.
// The three new pages must be built before InsertPages, which receives their pointers by value.
TFormOvercurrent::TFormOvercurrent(QWidget* parent) : TRelayTestForm(parent) {
    AdaptConfigPage();
    AdaptVectorPage();
    pageParam = BuildParamPage();
    pageHaracteristic = BuildHaracteristicPage();
    pageTest = BuildTestPage();
    // Configuration, parameters, characteristics, test, and the AC diagram last.
    InsertPages({{pageParam, "Параметры защиты"},
                 {pageHaracteristic, "Характеристики реле"},
                 {pageTest, "Проверка"}});

    // The default is installed at construction, so a replacement has to be assigned afterwards.
    // The index travels by reference and brings the chosen library entry back to btLibHITClick.
    LibraryDialog = [this](THITLibrary& library, int& index, int axisKind, TColor color,
                           double tLimit) {
        return ExecuteHITLibraryDialog(library, index, axisKind, color, tLimit, this);
    };
}

// ---- the inherited pages ---------------------------------------------------------------------

void TFormOvercurrent::AdaptConfigPage() {
    // The tab is hidden and not removed, so the page stays in the tab widget and the indices of
    // the other tabs do not shift.
    pageMain->setTabVisible(pageMain->indexOf(pageGeneral), false);
    // No constant values, no binary outputs and inputs, no primary values, no frequency
    // deviation: the module feeds AC currents and watches one contact.
    HideGroups(pageConfig, {"Постоянный ток", "Бинарные выходы", "Бинарные входы",
                            "Первичные U, кВ", "Первичные I, кА"});
    // The edit may be absent from the range array, in which case there is nothing to hide.
    if (QLineEdit* dF = edRange[redF]) {
        dF->hide();
        // The caption is found by position: the loop looks for the cell that holds the edit and
        // hides the widget one column to its left. With the edit at row 3, column 1, that is the
        // widget at row 3, column 0. If the parent's layout is no grid, only the edit disappears.
        if (auto* grid = qobject_cast<QGridLayout*>(dF->parentWidget()->layout()))
            for (int k = 0; k < grid->count(); ++k) {
                int row = 0, column = 0, rs = 0, cs = 0;
                grid->getItemPosition(k, &row, &column, &rs, &cs);
                if (grid->itemAt(k)->widget() == dF)
                    if (QLayoutItem* caption = grid->itemAtPosition(row, column - 1))
                        if (caption->widget()) caption->widget()->hide();
            }
    }

    gbNumContact = new QGroupBox("Номер контакта", pageConfig);
    auto* h = new QHBoxLayout(gbNumContact);
    // The handler stores the list index and not the caption, so contact "1" is kept as 0 and
    // contact "8" as 7. FillSettings relies on the same numbering.
    cbNumContact =
        PageCombo(gbNumContact, {"1", "2", "3", "4", "5", "6", "7", "8"}, "cbNumContact");
    h->addWidget(cbNumContact);
    h->addStretch(1);
    // The casts are unchecked and rely on the base laying the page out as a horizontal box whose
    // second item is a vertical box. A change to that layout in the base has to be followed here.
    auto* page = static_cast<QHBoxLayout*>(pageConfig->layout());
    auto* right = static_cast<QVBoxLayout*>(page->itemAt(1)->layout());
    right->insertWidget(0, gbNumContact);
    connect(cbNumContact, &QComboBox::activated, this, [this](int i) { cbNumContactChange(i); });
}

void TFormOvercurrent::AdaptVectorPage() {
    // The AC page shows the fault regime and nothing on it is edited.
    gbU->setTitle("Напряжение");
    gbI->setTitle("Ток");
    // Disabling a group box disables its child widgets too, so three calls block all the editing
    // inside them.
    for (QWidget* w : std::initializer_list<QWidget*>{gbU, gbI, gbVectDiagram})
        w->setEnabled(false);
    // These controls are hidden and not deleted, so the pointers to them remain valid.
    for (QWidget* w : std::initializer_list<QWidget*>{lbStep, edStep, lbPosition, lbPositionFi,
                                                      edPosition, lbMax, edMax, gbFVD, pnTimeVD,
                                                      btStartVD, btRegimsVD, btStopVD})
        w->hide();
    sbVectDiagram->setVisible(false);
}

// ---- "Параметры защиты" --------------------------------------------------------------------

QLineEdit* TFormOvercurrent::NewEdit(int edit, QWidget* parent) {
    // The index picks both the object name and the slot in the array. edParamExit identifies an
    // edit by its slot and FillSettings writes to every slot without a null check, so each index
    // below kOcEditCount needs its NewEdit call during construction. A new field therefore needs
    // an enum value, a name and a call here.
    QLineEdit* e = ValueEdit(parent, kOcEditNames[static_cast<size_t>(edit)]);
    edits[static_cast<size_t>(edit)] = e;
    // editingFinished comes on Enter and on loss of focus, but not from setText, so writing a
    // corrected text back does not run the handler again.
    connect(e, &QLineEdit::editingFinished, this, [this, e] { edParamExit(e); });
    return e;
}

// Direction and pre-fault settings go to the left column, tolerances to the right one.
// TwoColumnPage sets both layout pointers, so it has to be called before anything is added to
// them.
QWidget* TFormOvercurrent::BuildParamPage() {
    QVBoxLayout *left = nullptr, *right = nullptr;
    QWidget* page = TwoColumnPage(left, right);

    auto* direction = new QGroupBox(page);
    auto* dg = new QGridLayout(direction);
    cbDirectional = new QCheckBox("Направление защиты", direction);
    cbDirectional->setObjectName("cbDirectional");
    dg->addWidget(cbDirectional, 0, 0, 1, 3);
    cbDirectTA = PageCombo(direction, {"В линию", "К шинам"}, "cbDirectTA");
    cbDirectTV = PageCombo(direction, {"На линии", "На шинах"}, "cbDirectTV");
    AddPageRow(dg, 1, "TA:", cbDirectTA, "");
    AddPageRow(dg, 2, "TV:", cbDirectTV, "");
    // The two voltage edits work as a pair: after one is edited, ApplyEditRefresh rewrites the
    // text of the other from the object.
    edUf = NewEdit(oeUf, direction);
    edUl = NewEdit(oeUl, direction);
    edAngleI = NewEdit(oeAngleI, direction);
    AddPageRow(dg, 3, "Uф:", edUf, "В");
    AddPageRow(dg, 4, "Uл:", edUl, "В");
    AddPageRow(dg, 5, Colon("Угол I"), edAngleI, "°", &lbAngleI);
    left->addWidget(direction);

    gbPreFault = new QGroupBox("Доаварийный режим", page);
    auto* pg = new QGridLayout(gbPreFault);
    edIPreFault = NewEdit(oeIPreFault, gbPreFault);
    edAngleIPreFault = NewEdit(oeAngleIPreFault, gbPreFault);
    edTimePreFault = NewEdit(oeTimePreFault, gbPreFault);
    AddPageRow(pg, 0, "I:", edIPreFault, "А");
    AddPageRow(pg, 1, Colon("Угол I"), edAngleIPreFault, "°");
    AddPageRow(pg, 2, Colon("Длительность"), edTimePreFault, "сек");
    left->addWidget(gbPreFault);
    left->addStretch(1);

    // The box switches only the drawing of the tolerance band. The four tolerance edits stay
    // editable while it is off.
    cbTol = new QCheckBox("Отображение погрешностей", page);
    cbTol->setObjectName("cbTol");
    right->addWidget(cbTol);
    gbTolI = new QGroupBox("Погрешности по току", page);
    auto* ig = new QGridLayout(gbTolI);
    edTolIR = NewEdit(oeTolIR, gbTolI);
    edTolIA = NewEdit(oeTolIA, gbTolI);
    AddPageRow(ig, 0, Colon("Относительная"), edTolIR, "%");
    AddPageRow(ig, 1, Colon("Абсолютная"), edTolIA, "А");
    right->addWidget(gbTolI);
    gbTolT = new QGroupBox("Погрешности по времени", page);
    auto* tg = new QGridLayout(gbTolT);
    edTolTR = NewEdit(oeTolTR, gbTolT);
    edTolTA = NewEdit(oeTolTA, gbTolT);
    AddPageRow(tg, 0, Colon("Относительная"), edTolTR, "%");
    AddPageRow(tg, 1, Colon("Абсолютная"), edTolTA, "сек");
    right->addWidget(gbTolT);
    right->addStretch(1);

    // clicked and activated are not emitted by setChecked or setCurrentIndex, so showing an object
    // does not trigger these handlers; their filling_ test is a second guard.
    connect(cbDirectional, &QCheckBox::clicked, this, [this] { cbDirectionalClick(); });
    connect(cbDirectTA, &QComboBox::activated, this, [this](int i) { cbDirectTAChange(i); });
    connect(cbDirectTV, &QComboBox::activated, this, [this](int i) { cbDirectTVChange(i); });
    connect(cbTol, &QCheckBox::clicked, this, [this] { cbTolClick(); });
    return page;
}

// ---- "Характеристики реле" -----------------------------------------------------------------

QWidget* TFormOvercurrent::BuildHaracteristicPage() {
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    columns->addLayout(left);

    gbGroups = new QGroupBox("Групы видов повреждений", page);
    auto* gg = new QVBoxLayout(gbGroups);
    rbLN = new QRadioButton("Однофазные", gbGroups);
    rbLL = new QRadioButton("Междуфазные", gbGroups);
    rbI2 = new QRadioButton("Обратная последовательность", gbGroups);
    rbI0 = new QRadioButton("Нулевая последовательность", gbGroups);
    // The initial choice agrees with OpenWith, which starts the sample on the same group. The
    // buttons exclude one another because they share one parent.
    rbLN->setChecked(true);
    int32_t group = ocGroupLN;
    // The group code is counted up along the list, so the order of the buttons must match
    // consecutive ocGroup values. The second button gets ocGroupLN + 1, which has to equal
    // ocGroupLL, or GroupButton would map the code back to a different button. Each lambda
    // captures its own copy of the counter, so the later increment does not affect it.
    for (QRadioButton* rb : {rbLN, rbLL, rbI2, rbI0}) {
        gg->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this, group] { rbGroupClick(group); });
        ++group;
    }
    // The button belongs to this group because the entry chosen in the library is assigned to the
    // group whose radio button is selected.
    btLibHIT = new QPushButton(Dots("Библиотека характеристик"), gbGroups);
    btLibHIT->setObjectName("btLibHIT");
    gg->addWidget(btLibHIT);
    connect(btLibHIT, &QPushButton::clicked, this, [this] { btLibHITClick(); });
    left->addWidget(gbGroups);

    auto* scale = new QGroupBox("Тип шкалы", page);
    auto* sl = new QVBoxLayout(scale);
    // The item index is stored as ScaleType and passed on as the AxisKind of both previews, so the
    // items must stay in the order of the axis kinds.
    cbTypScale = PageCombo(scale,
                           {"Логарифмическая-Логарифмическая", "Логарифмическая-Линейная",
                            "Линейная-Логарифмическая", "Линейная-Линейная"},
                           "cbTypScale");
    sl->addWidget(cbTypScale);
    left->addWidget(scale);
    auto* units = new QGroupBox("Единицы измерений", page);
    auto* ul = new QVBoxLayout(units);
    // Index 1 means amperes; ShowUnitLabels tests for exactly this value, so the two items must
    // not be swapped.
    cbUnit = PageCombo(units, {"Относительные", "Абсолютные, А"}, "cbUnit");
    ul->addWidget(cbUnit);
    left->addWidget(units);
    left->addStretch(1);
    connect(cbTypScale, &QComboBox::activated, this, [this](int i) { cbTypScaleChange(i); });
    connect(cbUnit, &QComboBox::activated, this, [this](int i) { cbUnitChange(i); });

    gbSample = new QGroupBox("Образец", page);
    auto* sg = new QGridLayout(gbSample);
    sg->addWidget(PageLabel("t, сек", gbSample), 0, 0, Qt::AlignLeft);
    // This is only the drawing surface. The preview object that draws on it is created in
    // CreatePreviews, once an object has been loaded.
    pboxPreviewKZ = new GraphPreviewWidget(gbSample);
    pboxPreviewKZ->setObjectName("pboxPreviewKZ");
    pboxPreviewKZ->setMinimumSize(480, 360);
    sg->addWidget(pboxPreviewKZ, 1, 0);
    sg->setRowStretch(1, 1);
    // The caption depends on the chosen unit, so ShowUnitLabels writes it.
    lbIKZ = PageLabel("", gbSample);
    sg->addWidget(lbIKZ, 2, 0, Qt::AlignRight);
    columns->addWidget(gbSample, 1);
    return page;
}

// ---- "Проверка" -----------------------------------------------------------------------------

QWidget* TFormOvercurrent::BuildTestPage() {
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);

    // The group's controls come back in one structure and are copied to members here.
    // ShowUnitLabels later sets the axis caption and the unit label, and CreatePreviews uses the
    // two read-out edits for the cursor position.
    const TPreviewGroup preview =
        BuildPreviewGroup(page, {"Временная характеристика", "pboxPreview", "t, сек", "", "I:", "",
                                 "t:", "сек", nullptr, nullptr});
    gbPreview = preview.Group;
    pboxPreview = preview.Box;
    lbIT = preview.XAxis;
    lbucI = preview.XUnit;
    edICursor = preview.XReadout;
    edTCursor = preview.YReadout;
    columns->addWidget(gbPreview, 1);
    columns->addWidget(BuildTestGroups());
    return page;
}

QWidget* TFormOvercurrent::BuildTestGroups() {
    auto* holder = new QWidget;
    holder->setMinimumWidth(520);  // the eight columns of the point grid
    auto* v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);

    // RunRow provides the start button, so the connection below has to come after it.
    v->addLayout(RunRow(holder, imLamp, pnTime, btStart));
    connect(btStart, &QPushButton::clicked, this, [this] { btStartClick(); });

    gbParam = new QGroupBox("Множество точек тестирования", holder);
    auto* pg = new QGridLayout(gbParam);
    sgIT = PointGrid(gbParam, "sgIT");
    sgIT->setMinimumSize(380, 260);
    pg->addWidget(sgIT, 0, 0, 1, 4);
    // The captions are placed by column kind. The number and mark columns have null entries
    // because the menu starts at ocgRelative, so kinds 2 to 7 can be switched and the first two
    // cannot.
    const char* const items[kOcGridColumns] = {nullptr,     nullptr, "I, о.е",    "I, А",
                                               "Tс.ном, с", "Tс, с", "Tс.min, c", "Tс.max, c"};
    pmVisibleColTable =
        AddColumnMenu(this, sgIT, ocgRelative, kOcGridColumns - 1, items, nullptr, miI.data());
    connect(pmVisibleColTable, &QMenu::triggered, this, [this](QAction* a) { miIClick(a); });
    // aboutToShow comes before the menu is drawn, which gives the handler the chance to bring the
    // items up to date.
    connect(pmVisibleColTable, &QMenu::aboutToShow, this, [this] { pmVisibleColTablePopup(); });
    // Unlike the signals of the combo boxes used here, currentCellChanged also comes when code
    // changes the current cell. Without the filling_ test, filling the grid would be taken for a
    // selection by the user.
    connect(sgIT, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!filling_) sgITSelectCell(row);
    });

    btAdd = AddGridButton(pg, 1, 0, "Добавить", "btAdd", [this] { btAddClick(); });
    btAddMas = AddGridButton(pg, 1, 1, Dots("Массив"), "btAddMas", [this] { btAddMasClick(); });
    btEdit = AddGridButton(pg, 1, 2, Dots("Изменить"), "btEdit", [this] { btEditClick(); });
    btDelete = AddGridButton(pg, 2, 0, "Удалить", "btDelete", [this] { btDeleteClick(); });
    btDeleteAll =
        AddGridButton(pg, 2, 1, "Удалить все", "btDeleteAll", [this] { btDeleteAllClick(); });
    edTMax = NewEdit(oeTMax, gbParam);
    edTPause = NewEdit(oeTPause, gbParam);
    AddTimeRows(pg, 3, edTMax, edTPause, false);
    v->addWidget(gbParam, 1);

    gbTypKZ = new QGroupBox("Вид повреждения", holder);
    auto* kz = new QHBoxLayout(gbTypKZ);
    // The combo index is used directly as FaultType, so the names must stay in the order of the
    // fault type codes.
    QStringList types;
    for (const char* name : kOcFaultTypeNames) types << name;
    cbTypKZ = PageCombo(gbTypKZ, types, "cbTypKZ");
    kz->addWidget(cbTypKZ);
    v->addWidget(gbTypKZ);
    connect(cbTypKZ, &QComboBox::activated, this, [this](int i) { cbTypKZChange(i); });

    // This group tests one freely entered current, apart from the point list. Leaving the edit
    // moves the marker on the preview and rebuilds the fault regime.
    gbITest = new QGroupBox("Точка тестирования", holder);
    auto* it = new QHBoxLayout(gbITest);
    edITest = NewEdit(oeITest, gbITest);
    it->addWidget(PageLabel("I:", gbITest));
    it->addWidget(edITest);
    it->addWidget(PageLabel("A", gbITest));
    btStartITest = BoldButton("Старт", gbITest, "btStartITest");
    it->addWidget(btStartITest);
    it->addStretch(1);
    v->addWidget(gbITest);
    connect(btStartITest, &QPushButton::clicked, this, [this] { btStartITestClick(); });
    return holder;
}

// The reverse of the numbering in BuildHaracteristicPage. An unknown group gives null, which the
// caller has to check; FillSettings then leaves the radio buttons as they are.
QAbstractButton* TFormOvercurrent::GroupButton(int32_t group) const {
    switch (group) {
        case ocGroupLN:
            return rbLN;
        case ocGroupLL:
            return rbLL;
        case ocGroupI2:
            return rbI2;
        case ocGroupI0:
            return rbI0;
        default:
            return nullptr;
    }
}
