// Construction of the power-relay window: its pages, controls and captions and the wiring of
// the controls to the handlers (FormPReleHandlers.cpp).

#include "testsys/modules/relays/ui/FormPRele.h"

#include <algorithm>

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
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/qt/QtCanvas.h"
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"

namespace {

constexpr int kEditWidth = 64;

QLabel* Label(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

/// "<caption> [edit] <unit>" in a row of a grid.
void AddRow(QGridLayout* grid, int row, int column, const QString& caption, QLineEdit* edit,
            const QString& unit, QLabel** captionOut = nullptr, QLabel** unitOut = nullptr) {
    // The grid must already belong to a widget, because the labels and the edit become children of
    // that widget. One entry fills three grid columns, so a second entry in the same row starts
    // three further on, for example at 4 after 1.
    QWidget* parent = grid->parentWidget();
    QLabel* c = Label(caption, parent);
    QLabel* u = Label(unit, parent);
    edit->setParent(parent);
    grid->addWidget(c, row, column);
    grid->addWidget(edit, row, column + 1);
    grid->addWidget(u, row, column + 2);
    // Only callers that set the texts later need the labels back; BuildManualGroup does.
    if (captionOut) *captionOut = c;
    if (unitOut) *unitOut = u;
}

// A framed label used as a display. Auto-fill makes it paint its own background colour, and the
// fixed size keeps the row from shifting when the text changes.
QLabel* TimePanel(QWidget* parent) {
    auto* p = new QLabel(parent);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setAlignment(Qt::AlignCenter);
    p->setAutoFillBackground(true);
    p->setFixedSize(84, 22);
    return p;
}

// Starts unlit. The fixed size leaves the layout alone when the pixmap is replaced.
QLabel* Lamp(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(LampPixmap(false));
    l->setFixedSize(20, 20);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QLineEdit* ReadOnly(QWidget* parent, int width) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFixedWidth(width);
    e->setAlignment(Qt::AlignRight);
    return e;
}

}  // namespace

// The constructor does not set this pointer; the destructor clears it when it names the window
// being destroyed.
TFormPRele* FormPRele = nullptr;

// Holds no drawing of its own: each paint event hands a canvas and the present size to the
// callback, so the picture follows a resize.
TPReleGraphBox::TPReleGraphBox(std::function<void(QtCanvas&, int, int)> paint, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)) {
    setMinimumSize(360, 240);
}

void TPReleGraphBox::paintEvent(QPaintEvent*) {
    // Declared before the canvas that draws through it, so it is destroyed after it. With an empty
    // callback nothing is drawn.
    QPainter painter(this);
    QtCanvas canvas(painter);
    if (paint_) paint_(canvas, width(), height());
}

TFormPRele::TFormPRele(QWidget* parent) : TFormCfgDevice(parent), TPowerReleRun(nullptr) {
    // Closing the window deletes the object, so it has to be created with new and no pointer to it
    // may be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window owns the data through Object. Data and Config, which the run part works with,
    // point into it and must be set again if Object is ever replaced.
    Object = std::make_unique<TDataPowerRele>();
    Data = Object.get();
    Config = Object->Config.get();
    setWindowTitle("Реле мощности");

    miClose = new QAction("Закрыть", this);
    addAction(miClose);
    connect(miClose, &QAction::triggered, this, [this] { miCloseClick(); });

    // The Configuration page keeps the names, the input lamps' legend and gets the relay.
    pageMain->setTabVisible(pageMain->indexOf(pageGeneral), false);
    // The groups are recognised by their titles, so a title changed in the base window must be
    // changed here too, or its group stays visible. Groups nested deeper are not searched.
    for (auto* g : pageConfig->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString t = g->title();
        if (t == "Переменный ток" || t == "Постоянный ток" || t == "Бинарные выходы" ||
            t == "Бинарные входы")
            g->hide();  // gbUIVar, gbUIConst, gboxBinarOut, gbBinarI
    }
    AddConfigGroups();

    pageParamRele = BuildParamPage();
    pageMain->addTab(pageParamRele, "Параметры реле");
    pageControl = BuildControlPage();
    pageMain->addTab(pageControl, "Проверка");
    pageMain->setCurrentWidget(pageConfig);
    // Connected after the pages are added and the start page is chosen, so building the window
    // does not call pageControlShow. The page is compared by widget, which keeps working if the
    // tab order changes.
    connect(pageMain, &QTabWidget::currentChanged, this, [this](int) {
        if (pageMain->currentWidget() == pageControl) pageControlShow();
    });
    ApplyColors();
}

void TFormPRele::AddConfigGroups() {
    // Relies on the base Configuration page being a horizontal layout whose first item is a
    // vertical one. static_cast does not check this, so a change to that page has to be followed
    // here.
    auto* h = static_cast<QHBoxLayout*>(pageConfig->layout());
    auto* left = static_cast<QVBoxLayout*>(h->itemAt(0)->layout());

    gbZagal = new QGroupBox("Общие характеристики реле", pageConfig);
    auto* zg = new QGridLayout(gbZagal);
    const char* captions[4] = {
        "Тип реле:", "Обозначение на схеме:", "Место установки:", "Номинальный параметр:"};
    // Addresses of the members, so that one loop can create the edits and store them. The
    // captions, members and names must stay in the same order.
    QLineEdit** texts[4] = {&edTypRele, &edNoteRele, &edLocationRele, &edNomValue};
    const char* names[4] = {"edTypRele", "edNoteRele", "edLocationRele", "edNomValue"};
    for (int k = 0; k < 4; ++k) {
        *texts[k] = new QLineEdit(gbZagal);
        (*texts[k])->setObjectName(names[k]);
        (*texts[k])->setMinimumWidth(200);
        zg->addWidget(Label(captions[k], gbZagal), k, 0);
        zg->addWidget(*texts[k], k, 1);
        // The lambda needs its own copy of the pointer: the texts array is gone by the time the
        // signal arrives.
        QLineEdit* e = *texts[k];
        connect(e, &QLineEdit::editingFinished, this, [this, e] { edTextExit(e); });
    }
    // Positions 1 and 2 place the two new groups right below the first item of the column, this
    // one above the connection group.
    left->insertWidget(1, gbZagal);

    gbConect = new QGroupBox("Присоединение реле", pageConfig);
    auto* cg = new QGridLayout(gbConect);
    cbTypConectU = new QComboBox(gbConect);
    cbTypConectU->addItems({"U A-N", "U B-N", "U C-N", "U A-B", "U B-C", "U C-A"});
    cbTypConectI = new QComboBox(gbConect);
    cbTypConectI->addItems({"I A-N", "I B-N", "I C-N", "I ABC-N"});
    cbNumContact = new QComboBox(gbConect);
    // The items read 1 to 8 while the handler receives the index 0 to 7, so index 0 means contact
    // 1.
    for (int k = 1; k <= 8; ++k) cbNumContact->addItem(QString::number(k));
    cg->addWidget(Label("Канал напряжения:", gbConect), 0, 0);
    cg->addWidget(cbTypConectU, 0, 1);
    cg->addWidget(Label("Канал тока:", gbConect), 1, 0);
    cg->addWidget(cbTypConectI, 1, 1);
    cg->addWidget(Label("Номер контакта:", gbConect), 2, 0);
    cg->addWidget(cbNumContact, 2, 1);
    cg->setColumnStretch(2, 1);
    left->insertWidget(2, gbConect);
    // The three boxes are connected only after they are filled. The first item added to an empty
    // combo box moves its index from -1 to 0, which would otherwise call the handlers during
    // construction.
    connect(cbTypConectU, &QComboBox::currentIndexChanged, this,
            [this](int i) { cbTypConectUChange(i); });
    connect(cbTypConectI, &QComboBox::currentIndexChanged, this,
            [this](int i) { cbTypConectIChange(i); });
    connect(cbNumContact, &QComboBox::currentIndexChanged, this,
            [this](int i) { cbNumContactChange(i); });
}

// Creates the edit for one parameter code and stores it in edits under that code. The code also
// picks the object name and is handed to edParamExit when editing finishes. Use each code once: a
// second call would replace the stored pointer while the first edit remains in the window.
QLineEdit* TFormPRele::Edit(int edit, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(kPrEditNames[static_cast<size_t>(edit)]);
    e->setFixedWidth(kEditWidth);
    e->setAlignment(Qt::AlignRight);
    edits[static_cast<size_t>(edit)] = e;
    connect(e, &QLineEdit::editingFinished, this, [this, edit] { edParamExit(edit); });
    return e;
}

QWidget* TFormPRele::BuildParamPage() {
    // Has no parent yet; the tab widget takes ownership when the constructor adds the page.
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    gbNomParam = new QGroupBox("Номинальные параметры реле", page);
    auto* n = new QGridLayout(gbNomParam);
    AddRow(n, 0, 0, "U ном.л:", Edit(peUnomRP, gbNomParam), "В");
    AddRow(n, 1, 0, "I ном:", Edit(peInomRP, gbNomParam), "А");
    AddRow(n, 2, 0, "Частота:", Edit(peFS, gbNomParam), "Гц");

    gbAngleMax = new QGroupBox("Угол максимальной чувствительности", page);
    auto* a = new QGridLayout(gbAngleMax);
    AddRow(a, 0, 0, "Значение:", Edit(peFiMaxNom, gbAngleMax), "°");
    AddRow(a, 1, 0, "Погрешность:", Edit(pedFiMax, gbAngleMax), "°");

    gbPowers = new QGroupBox("Мощности", page);
    auto* p = new QGridLayout(gbPowers);
    AddRow(p, 0, 0, "S токовой обмотки:", Edit(peSI, gbPowers), "ВА");
    AddRow(p, 1, 0, "S обмотки напряжения:", Edit(peSU, gbPowers), "ВА");
    AddRow(p, 2, 0, "S срабатывания:", Edit(peSRele, gbPowers), "ВА");

    gbTime = new QGroupBox("Время", page);
    auto* t = new QGridLayout(gbTime);
    AddRow(t, 0, 0, "T срабатывания:", Edit(peTTripNom, gbTime), "с");
    AddRow(t, 1, 0, "T возврата:", Edit(peTReturnNom, gbTime), "с");

    gbAddParam = new QGroupBox("Дополнительные параметры", page);
    auto* ad = new QGridLayout(gbAddParam);
    AddRow(ad, 0, 0, "K возврата:", Edit(peKReturn, gbAddParam), "");
    AddRow(ad, 1, 0, "I уст:", Edit(peIust, gbAddParam), "А");

    // Kept and validated, but no test uses it: not shown.
    gbPreFault = new QGroupBox(page);
    auto* pf = new QGridLayout(gbPreFault);
    AddRow(pf, 0, 0, "U:", Edit(peUPreFault, gbPreFault), "В");
    AddRow(pf, 1, 0, "I:", Edit(peIPreFault, gbPreFault), "А");
    AddRow(pf, 2, 0, "Phi:", Edit(peAngleIPreFault, gbPreFault), "°");
    AddRow(pf, 3, 0, "T:", Edit(peTimePreFault, gbPreFault), "с");
    // The group is in no layout, so without this call it would appear in the corner of the page as
    // an ordinary child. Its edits still exist and stay reachable through edits.
    gbPreFault->hide();

    grid->addWidget(gbNomParam, 0, 0);
    grid->addWidget(gbAngleMax, 0, 1);
    grid->addWidget(gbPowers, 1, 0);
    grid->addWidget(gbTime, 1, 1);
    grid->addWidget(gbAddParam, 2, 0);
    // The empty row and column take up the spare space, which keeps the groups packed at the top
    // left.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget* TFormPRele::BuildTestsGroup() {
    // Created without a parent. It gets one when BuildControlPage adds the left column to the
    // page's layout.
    gbHaracter = new QGroupBox("Характеристики реле");
    auto* g = new QGridLayout(gbHaracter);
    g->setVerticalSpacing(2);
    const char* captions[10] = {"Самоход по U",
                                "Самоход по I",
                                "Зона действия",
                                "Чувствительность",
                                "Время срабатывания",
                                "Время возврата",
                                "Сброс S обратной",
                                "Зависимость S = I · U(Phi)",
                                "Зависимость S = U · I(Phi)",
                                "Зависимость U = f(I)"};
    // The box of test k sits in grid row k, and k is also what cbTestClick receives. The rows of
    // the edits below are written as plain numbers, so inserting or moving a test means changing
    // them as well.
    for (int k = 0; k < 10; ++k) {
        cbTest[static_cast<size_t>(k)] = new QCheckBox(captions[k], gbHaracter);
        cbTest[static_cast<size_t>(k)]->setObjectName(kPrTestBoxNames[static_cast<size_t>(k)]);
        g->addWidget(cbTest[static_cast<size_t>(k)], k, 0);
        // clicked comes from the user and not from setChecked, so setting a box from code does not
        // call the handler.
        connect(cbTest[static_cast<size_t>(k)], &QCheckBox::clicked, this,
                [this, k] { cbTestClick(k); });
    }
    AddRow(g, 0, 1, "Umax:", Edit(peMoveUMax, gbHaracter), "В");
    AddRow(g, 1, 1, "Imax:", Edit(peMoveIMax, gbHaracter), "А");
    // Two entries of one test share its row: the pause takes columns 1 to 3 and the next one 4 to
    // 6.
    AddRow(g, 2, 1, "Пауза:", Edit(peTPauseZona, gbHaracter), "с");
    AddRow(g, 2, 4, "Вибро:", Edit(peTolVibro, gbHaracter), "°");
    AddRow(g, 3, 1, "Umin:", Edit(peKReturnUmin, gbHaracter), "В");
    AddRow(g, 3, 4, "Umax:", Edit(peKReturnUmax, gbHaracter), "В");
    AddRow(g, 4, 1, "U:", Edit(peTimeU, gbHaracter), "В");
    AddRow(g, 4, 4, "I:", Edit(peTimeI, gbHaracter), "А");
    AddRow(g, 6, 1, "U:", Edit(peDownS2U, gbHaracter), "В");
    AddRow(g, 6, 4, "I:", Edit(peDownS2I, gbHaracter), "А");
    AddRow(g, 7, 1, "I:", Edit(peIFixSforFi, gbHaracter), "А");
    AddRow(g, 8, 1, "U:", Edit(peUFixSforFi, gbHaracter), "В");
    AddRow(g, 9, 1, "Imin:", Edit(peUforIImin, gbHaracter), "А");
    AddRow(g, 9, 4, "Imax:", Edit(peUforIImax, gbHaracter), "А");
    // The third current of the last test has no room left in row 9, so it goes below it, under
    // Imax.
    AddRow(g, 10, 4, "dI:", Edit(peUforIdI, gbHaracter), "А");
    g->setColumnStretch(7, 1);
    return gbHaracter;
}

QWidget* TFormPRele::BuildManualGroup() {
    gbManualTest = new QGroupBox("Ручная проверка");
    auto* g = new QGridLayout(gbManualTest);
    cbMTTypH = new QComboBox(gbManualTest);
    // The handler receives the position in this list, so the order of the items is part of its
    // meaning. The box is connected after filling, so the first item does not trigger it.
    cbMTTypH->addItems({"U = f(I)", "S = I · U(Phi)", "S = U · I(Phi)"});
    g->addWidget(cbMTTypH, 0, 0, 1, 3);
    connect(cbMTTypH, &QComboBox::currentIndexChanged, this, [this](int i) { cbMTTypHChange(i); });
    // The order decides the place: k % 2 gives the row and k / 2 the half. peMTMin and peMTMax
    // stand one above the other on the left, peMTdelta and peMTValue on the right. Captions and
    // units start empty, and their labels are kept in lbMT and lbMTUnit so the texts can be set
    // later.
    const int manual[4] = {peMTMin, peMTMax, peMTdelta, peMTValue};
    for (int k = 0; k < 4; ++k)
        AddRow(g, 1 + k % 2, (k / 2) * 3, "", Edit(manual[k], gbManualTest), "",
               &lbMT[static_cast<size_t>(k)], &lbMTUnit[static_cast<size_t>(k)]);
    btStartManual = new QPushButton("Старт", gbManualTest);
    btStartManual->setObjectName("btStartManual");
    // Both Start buttons share one handler; the argument tells it which kind of run to start.
    connect(btStartManual, &QPushButton::clicked, this, [this] { btStartClick(prManual); });
    imLampManual = Lamp(gbManualTest);
    pnTimeManual = TimePanel(gbManualTest);
    auto* row = new QHBoxLayout;
    row->addWidget(btStartManual);
    row->addWidget(imLampManual);
    row->addWidget(pnTimeManual);
    row->addStretch(1);
    g->addLayout(row, 3, 0, 1, 6);
    return gbManualTest;
}

QWidget* TFormPRele::BuildRunPanel() {
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    btStart = new QPushButton("Старт", panel);
    btStart->setObjectName("btStart");
    btStart->setMinimumWidth(90);
    connect(btStart, &QPushButton::clicked, this, [this] { btStartClick(prAutomatic); });
    pnTime = TimePanel(panel);
    imLamp = Lamp(panel);
    edHaracter = new QLineEdit(panel);
    edHaracter->setReadOnly(true);
    // Works on a copy of the edit's palette, so only the text colour changes and the other colours
    // remain.
    QPalette red = edHaracter->palette();
    red.setColor(QPalette::Text, Qt::red);
    edHaracter->setPalette(red);
    top->addWidget(btStart);
    top->addWidget(pnTime);
    top->addWidget(imLamp);
    top->addWidget(edHaracter, 1);
    v->addLayout(top);

    auto* bar = new QHBoxLayout;
    lbVar = Label("", panel);
    lbUnitVar = Label("", panel);
    lbVar->setMinimumWidth(44);
    lbVar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbUnitVar->setMinimumWidth(24);
    // Hidden explicitly, so these two labels stay out of sight when the panel is shown, until code
    // shows them.
    lbVar->hide();
    lbUnitVar->hide();
    edViewMin = ReadOnly(panel, 56);
    edViewMax = ReadOnly(panel, 56);
    edViewValue = ReadOnly(panel, 64);
    pbProcess = new QProgressBar(panel);
    pbProcess->setTextVisible(false);
    pbProcess->setMaximumHeight(16);
    // Gives an empty bar while no run is going. A range of 0 to 0 would make Qt show a moving busy
    // indicator instead.
    pbProcess->setRange(0, 1);
    pbProcess->setValue(0);
    bar->addWidget(edViewMin);
    bar->addWidget(pbProcess, 1);
    bar->addWidget(edViewMax);
    bar->addWidget(lbVar);
    bar->addWidget(edViewValue);
    bar->addWidget(lbUnitVar);
    v->addLayout(bar);
    return panel;
}

QWidget* TFormPRele::BuildControlPage() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;

    gbParamAnalys = new QGroupBox("Параметры испытаний", page);
    auto* pa = new QGridLayout(gbParamAnalys);
    AddRow(pa, 0, 0, "dU/dt:", Edit(pedUdt, gbParamAnalys), "В/с");
    AddRow(pa, 1, 0, "dI/dt:", Edit(pedIdt, gbParamAnalys), "А/с");
    AddRow(pa, 0, 3, "Phi м.ч:", Edit(peFiMax, gbParamAnalys), "°");
    AddRow(pa, 1, 3, "dPhi:", Edit(pedFi, gbParamAnalys), "°");
    AddRow(pa, 0, 6, "T max:", Edit(peTMax, gbParamAnalys), "с");
    AddRow(pa, 1, 6, "Т паузы:", Edit(peTPause, gbParamAnalys), "с");
    pa->setColumnStretch(9, 1);
    left->addWidget(gbParamAnalys);
    left->addWidget(BuildTestsGroup());

    gbTypH = new QGroupBox(page);
    auto* th = new QHBoxLayout(gbTypH);
    cbTypH = new QComboBox(gbTypH);
    // Filled before the connection below, so cbTypHChange is not called while the page is still
    // being built. It receives the position in this list.
    cbTypH->addItems(
        {"Зона действия", "Углы зоны", "S = I · U(Phi)", "S = U · I(Phi)", "U = f(I)", "Ручная"});
    th->addWidget(Label("Вид х-ки", gbTypH));
    th->addWidget(cbTypH, 1);
    connect(cbTypH, &QComboBox::currentIndexChanged, this, [this](int i) { cbTypHChange(i); });
    left->addWidget(gbTypH);
    left->addWidget(BuildManualGroup());
    left->addStretch(1);

    gbView = new QGroupBox("Отображение характеристик реле", page);
    auto* gv = new QVBoxLayout(gbView);
    pnGraph = new QFrame(gbView);
    // The casts are needed because pnGraph is declared with a more general type; the object is the
    // QFrame created just above.
    static_cast<QFrame*>(pnGraph)->setFrameShape(QFrame::Panel);
    static_cast<QFrame*>(pnGraph)->setFrameShadow(QFrame::Sunken);
    pnGraph->setAutoFillBackground(true);
    auto* pg = new QVBoxLayout(pnGraph);
    pg->setContentsMargins(2, 2, 2, 2);
    pbGraph = new TPReleGraphBox([this](QtCanvas& c, int w, int hgt) { pbGraphPaint(c, w, hgt); },
                                 pnGraph);
    pg->addWidget(pbGraph);
    gv->addWidget(pnGraph);
    right->addWidget(gbView, 3);

    gbResult = new QGroupBox("Протокол проверки", page);
    auto* gr = new QVBoxLayout(gbResult);
    sgResult = new QTableWidget(2, 3, gbResult);
    sgResult->setHorizontalHeaderLabels({"№", "Тип характеристики", "Результаты проверки"});
    sgResult->verticalHeader()->hide();
    sgResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The designed widths, or what the screen font needs for the headings.
    const int designed[3] = {18 + 8, 119 + 20, 274 + 40};
    // Takes the larger of the two widths. The designed ones are 26, 139 and 314 pixels, so a first
    // heading that needs 30 gets 30. The last column then stretches over whatever space is left.
    for (int c = 0; c < 3; ++c)
        sgResult->setColumnWidth(
            c, std::max(designed[c], sgResult->horizontalHeader()->sectionSizeHint(c)));
    sgResult->horizontalHeader()->setStretchLastSection(true);
    gr->addWidget(sgResult);
    right->addWidget(gbResult, 2);
    right->addWidget(BuildRunPanel());

    h->addLayout(left);
    h->addLayout(right, 1);
    return page;
}

// The run is stopped in the destructor's body, while Object, the controls and the run base still
// exist; members and bases are destroyed only after it.
TFormPRele::~TFormPRele() {
    // A window freed without closing (the program ends) still ends its run.
    if (Active) StopRun();
    // Another window of this class going away must not clear a pointer that names a different one.
    if (FormPRele == this) FormPRele = nullptr;
}
