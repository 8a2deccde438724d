// Construction of the simple-relay window: the pages, their controls and Russian captions, and
// the wiring of the controls to the handlers (FormPromReleHandlers.cpp).

#include "testsys/modules/relays/ui/FormPromRele.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "platform/qt/QtCanvas.h"
#include "testsys/modules/relays/SimpleReleLaw.h"
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/shell/link/DataModuleCom.h"

// Creates the widgets of the simple-relay window and stores them in members for the handlers to
// read and update. The constructor first reshapes the inherited configuration page, then builds
// the test, report and result pages and adds them as tabs, and only afterwards connects the
// page-change signal. Edits, combos, boxes and buttons reach their handlers through small lambdas;
// the combos and check boxes use signals that only a user's action emits, so setting them from
// code does not call back. The law preview is drawn on demand from the test object.
TFormPromRele* FormPromRele = nullptr;

namespace {

constexpr int kNumberEditWidth = 80;

/// A paint box that paints through a handler.
class PaintBox : public QWidget {
public:
    // The handler is called from within paintEvent, so it may open a QPainter on the widget it
    // receives; PaintLaw relies on this.
    PaintBox(std::function<void(QWidget*)> paint, QWidget* parent)
        : QWidget(parent), paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override { paint_(this); }

private:
    std::function<void(QWidget*)> paint_;
};

/// Two small arrow buttons, up over down.
QWidget* UpDown(QWidget* parent, std::function<void(bool up)> click) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The up button is created first, so the vertical layout puts it on top.
    for (bool up : {true, false}) {
        auto* b = new QToolButton(w);
        b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        b->setObjectName(up ? "up" : "down");
        // The callback and direction are captured by value, because the buttons outlive this
        // function. With w as context the connection ends together with the pair.
        QObject::connect(b, &QToolButton::clicked, w, [click, up] { click(up); });
        v->addWidget(b);
    }
    return w;
}

// The field is read-only rather than disabled, so its text can still be selected and copied and
// does not look greyed out.
QLineEdit* ReadOnlyRed(QWidget* parent, int width) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFixedWidth(width);
    QPalette p = e->palette();
    p.setColor(QPalette::Text, Qt::red);
    e->setPalette(p);
    return e;
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------

TFormPromRele::TFormPromRele(QWidget* parent) : TFormCfgDevice(parent) {
    // Qt deletes the window when it closes, so it must be created with new and not be used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(ModuleName()));
    mainMenu = new QMenuBar(this);
    // A native menu bar would leave the window on some platforms; this one must stay a normal
    // widget to take the top place in the layout.
    mainMenu->setNativeMenuBar(false);
    miClose = mainMenu->addAction("Закрыть");
    connect(miClose, &QAction::triggered, this, [this] { miCloseClick(); });
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(0, mainMenu);

    // Works on the configuration page made by the base class, so it needs nothing from the pages
    // built below.
    AdaptConfigPage();
    pageControl = BuildTestPage();
    pageReport = BuildReportPage();
    pageResult = BuildResultPage();
    pageMain->addTab(pageControl, "Проверка");
    pageMain->addTab(pageReport, "Протоколирование");
    pageMain->addTab(pageResult, "Результати");
    // The tab is hidden, not removed, so the page and its controls still exist and code that uses
    // them keeps working.
    pageMain->setTabVisible(pageMain->indexOf(pageGeneral), false);
    pageMain->setTabVisible(pageMain->indexOf(pageResult), false);
    // The starting page is set explicitly, after the tabs are hidden.
    pageMain->setCurrentWidget(pageConfig);
    // Connected only now, because adding tabs and choosing the first page can also change the
    // current page; earlier, construction itself could send a state request.
    connect(pageMain, &QTabWidget::currentChanged, this, [this](int) {
        if (pageMain->currentWidget() == pageControl && DataModuleCom)
            DataModuleCom->SendStateRequest();
    });
    // Needs the lamp label, which BuildTestPage has created by this point.
    ShowLamp(false);
    resize(1000, 680);
}

// The global is cleared only if it points to this window, so destroying another instance leaves
// the registered one in place.
TFormPromRele::~TFormPromRele() {
    // FormDestroy: the window's reference goes; the object goes with the window.
    if (FormPromRele == this) FormPromRele = nullptr;
    RemoveLinkHooks();
    // Members and the base class are destroyed after this body. Clearing the pointers first keeps
    // the base destructor from seeing an object that is already gone.
    Config = nullptr;
    Rele = nullptr;
}

void TFormPromRele::AdaptConfigPage() {
    // The ranges and the binary inputs and outputs of the test set are not this module's.
    gbF->parentWidget()->setVisible(false);                               // AC ranges
    // The containers are found by walking up the parents: two levels from a range edit, one from
    // the groups and boxes. This depends on the nesting of the base page; if that changes, a
    // different widget is hidden.
    edRange[reUmaxC]->parentWidget()->parentWidget()->setVisible(false);  // DC ranges
    cbOut[0]->parentWidget()->setVisible(false);
    cbIn[0]->parentWidget()->setVisible(false);
    // The first item of the page's layout must be a box layout. The cast gives null for another
    // kind, and the insertions below need a valid pointer.
    auto* left = qobject_cast<QBoxLayout*>(pageConfig->layout()->itemAt(0)->layout());
    gbZagal = BuildGeneralGroup();
    gbConect = BuildConnectionGroup();
    // Positions 1 and 2 keep the first item of the column on top and place the general group above
    // the connection group. Inserting also gives both groups their parent, as they are created
    // without one.
    left->insertWidget(1, gbZagal);
    left->insertWidget(2, gbConect);
}

// Adds caption, edit and unit in columns 0 to 2 and connects the edit, so callers need not do so.
// Pass labelOut or unitOut when the text has to change later; null skips it.
QLineEdit* TFormPromRele::AddEditRow(QWidget* group, int row, const QString& label,
                                     const QString& unit, QLabel** labelOut, QLabel** unitOut) {
    // The group must already own a grid layout, so callers create the grid before the first row.
    auto* grid = qobject_cast<QGridLayout*>(group->layout());
    auto* l = new QLabel(label, group);
    auto* e = new QLineEdit(group);
    e->setFixedWidth(kNumberEditWidth);
    e->setAlignment(Qt::AlignRight);
    auto* u = new QLabel(unit, group);
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    grid->addWidget(u, row, 2);
    if (labelOut) *labelOut = l;
    if (unitOut) *unitOut = u;
    ConnectEdit(e);
    return e;
}

void TFormPromRele::ConnectEdit(QLineEdit* edit) {
    // editingFinished comes on Enter or loss of focus, not at each keystroke. The edit's pointer
    // is passed along so that one handler can tell all the fields apart.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { edParamExit(edit); });
}

QGroupBox* TFormPromRele::BuildGeneralGroup() {
    auto* g = new QGroupBox("Общие характеристики реле");
    auto* grid = new QGridLayout(g);
    const char* labels[4] = {
        "Тип реле:", "Обозначение на схеме:", "Место установки:", "Номинальный параметр:"};
    // Holds the addresses of the member pointers, so the loop both creates and stores each edit.
    // The order must match the labels: entry 2 is the place of installation in both arrays.
    QLineEdit** edits[4] = {&edTypRele, &edNoteRele, &edLocationRele, &edNomValue};
    for (int k = 0; k < 4; ++k) {
        *edits[k] = new QLineEdit(g);
        (*edits[k])->setMinimumWidth(220);
        grid->addWidget(new QLabel(labels[k], g), k, 0);
        grid->addWidget(*edits[k], k, 1);
        ConnectEdit(*edits[k]);
    }
    return g;
}

QGroupBox* TFormPromRele::BuildConnectionGroup() {
    auto* g = new QGroupBox("Присоединение реле");
    auto* grid = new QGridLayout(g);
    // Builds one captioned combo across three columns, without connecting it. The caption is
    // returned only where a member for it is given.
    auto combo = [&](int row, const char* label, QLabel** labelOut, QStringList items) {
        auto* l = new QLabel(label, g);
        auto* c = new QComboBox(g);
        c->addItems(items);
        c->setMinimumWidth(130);
        grid->addWidget(l, row, 0);
        grid->addWidget(c, row, 1, 1, 3);
        if (labelOut) *labelOut = l;
        return c;
    };
    cbTypCurrent = combo(0, "Характер тока:", &lbTypCurrent, {"Постоянный", "Переменный"});
    cbKindRele = combo(1, "Вид реле:", &lbKindRele, {"Напряжения", "Тока"});
    // This list starts empty, unlike the other three, so it has no selection until items are
    // added.
    cbTypConect = combo(2, "Присоединение:", &lbTypConect, {});
    // The handler gets the zero-based index, not the caption: choosing "1" passes 0 and "8" passes
    // 7.
    cbNumContact = combo(3, "Номер контакта:", nullptr, {"1", "2", "3", "4", "5", "6", "7", "8"});
    lbFS = new QLabel("Частота:", g);
    edFS = new QLineEdit(g);
    edFS->setFixedWidth(kNumberEditWidth);
    edFS->setAlignment(Qt::AlignRight);
    ConnectEdit(edFS);
    sbFS = UpDown(g, [this](bool up) { sbFSClick(up); });
    lbFSUnit = new QLabel("Гц", g);
    auto* fs = new QHBoxLayout;
    fs->addWidget(edFS);
    fs->addWidget(sbFS);
    fs->addWidget(lbFSUnit);
    fs->addStretch(1);
    grid->addWidget(lbFS, 4, 0);
    grid->addLayout(fs, 4, 1, 1, 3);
    // activated is emitted only when the user picks an item, so setCurrentIndex from code does not
    // start these handlers.
    connect(cbTypCurrent, &QComboBox::activated, this, [this](int i) { cbTypCurrentChange(i); });
    connect(cbKindRele, &QComboBox::activated, this, [this](int i) { cbKindReleChange(i); });
    connect(cbTypConect, &QComboBox::activated, this, [this](int i) { cbTypConectChange(i); });
    connect(cbNumContact, &QComboBox::activated, this, [this](int i) { cbNumContactChange(i); });
    return g;
}

QWidget* TFormPromRele::BuildTestPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // The left column is a widget of its own rather than a bare layout, so it can be enabled,
    // disabled or hidden as a whole.
    testLeft_ = new QWidget(page);
    auto* left = new QVBoxLayout(testLeft_);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(BuildChangeGroup());
    top->addWidget(testLeft_);
    auto* middle = new QVBoxLayout;
    middle->addWidget(BuildCharacteristicGroup());
    middle->addWidget(BuildRunPanel());
    middle->addStretch(1);
    // The stretch gives spare width to the middle column; below, the results group likewise takes
    // the spare height.
    top->addLayout(middle, 1);
    v->addLayout(top);
    v->addWidget(BuildResultGroup(), 1);
    return page;
}

QGroupBox* TFormPromRele::BuildChangeGroup() {
    gbChange = new QGroupBox("Характер изменения величины");
    auto* grid = new QGridLayout(gbChange);
    grid->addWidget(new QLabel("Характеристика:", gbChange), 0, 0);
    cbTypH = new QComboBox(gbChange);
    cbTypH->addItems({"Нелинейная", "Линейная"});
    grid->addWidget(cbTypH, 0, 1, 1, 2);
    connect(cbTypH, &QComboBox::activated, this, [this](int i) { cbTypHChange(i); });
    // The captions and units of the two limits are kept in members because they say U and volts
    // only to begin with; the two time rows keep theirs for good.
    edValueBegin = AddEditRow(gbChange, 1, "U начала:", "В", &lbVmin, &lbUnitMin);
    edValueEnd = AddEditRow(gbChange, 2, "U окончания:", "В", &lbVmax, &lbUnitMax);
    edT = AddEditRow(gbChange, 3, "T:", "сек");
    edTimePause = AddEditRow(gbChange, 4, "Т паузы:", "сек");
    pbH = new PaintBox([this](QWidget* box) { PaintLaw(box); }, gbChange);
    pbH->setMinimumSize(300, 150);
    // The preview fills column 3 beside the rows, and the column stretch below makes it take the
    // extra width when the window grows.
    grid->addWidget(pbH, 0, 3, 6, 1);
    grid->setColumnStretch(3, 1);
    return gbChange;
}

QGroupBox* TFormPromRele::BuildCharacteristicGroup() {
    gbHaracter = new QGroupBox("Характеристики реле");
    auto* grid = new QGridLayout(gbHaracter);
    cbHValueTrip = new QCheckBox("Срабатывания", gbHaracter);
    cbHValueReturn = new QCheckBox("Возврата", gbHaracter);
    cbHTimeTrip = new QCheckBox("Время срабатывания", gbHaracter);
    cbHTimeReturn = new QCheckBox("Время возврата", gbHaracter);
    cbVibro = new QCheckBox("Вибрация контактов", gbHaracter);
    int row = 0;
    for (QCheckBox* b : {cbHValueTrip, cbHValueReturn, cbHTimeTrip, cbHTimeReturn, cbVibro}) {
        grid->addWidget(b, row++, 0, 1, 3);
        // clicked follows user action only; setChecked from code does not emit it.
        connect(b, &QCheckBox::clicked, this, [this, b] { cbFlagClick(b); });
    }
    // The five boxes have used rows 0 to 4, so this edit lands in row 5 and the count controls
    // below share row 6.
    edTimeVibro = AddEditRow(gbHaracter, row++, "T вибрации:", "мсек");
    grid->addWidget(new QLabel("К-во испытаний:", gbHaracter), row, 0);
    // Built by hand instead of through AddEditRow, because column 2 holds the arrow buttons here,
    // not a unit.
    edCountAnalys = new QLineEdit(gbHaracter);
    edCountAnalys->setFixedWidth(kNumberEditWidth);
    edCountAnalys->setAlignment(Qt::AlignRight);
    ConnectEdit(edCountAnalys);
    grid->addWidget(edCountAnalys, row, 1);
    sbCountAnalys = UpDown(gbHaracter, [this](bool up) { sbCountAnalysClick(up); });
    grid->addWidget(sbCountAnalys, row, 2);
    return gbHaracter;
}

QWidget* TFormPromRele::BuildRunPanel() {
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    grid->addWidget(new QLabel("№ испытания:", w), 0, 0);
    edNumAnalys = ReadOnlyRed(w, 60);
    grid->addWidget(edNumAnalys, 0, 1);
    grid->addWidget(new QLabel("Характеристика:", w), 1, 0);
    edHaracter = ReadOnlyRed(w, 180);
    grid->addWidget(edHaracter, 1, 1, 1, 3);

    auto* valueRow = new QHBoxLayout;
    lbVar = new QLabel("U =", w);
    edViewValue = new QLineEdit(w);
    edViewValue->setReadOnly(true);
    edViewValue->setFixedWidth(kNumberEditWidth);
    edViewValue->setAlignment(Qt::AlignRight);
    lbUnitVar = new QLabel("В", w);
    valueRow->addStretch(1);
    valueRow->addWidget(lbVar);
    valueRow->addWidget(edViewValue);
    valueRow->addWidget(lbUnitVar);
    valueRow->addStretch(1);
    grid->addLayout(valueRow, 2, 0, 1, 4);
    // The name and unit of the quantity start hidden, while the value field between them stays
    // visible.
    lbVar->setVisible(false);
    lbUnitVar->setVisible(false);

    edViewMin = new QLineEdit(w);
    edViewMax = new QLineEdit(w);
    for (QLineEdit* e : {edViewMin, edViewMax}) {
        e->setReadOnly(true);
        e->setFixedWidth(70);
        e->setAlignment(Qt::AlignRight);
    }
    pbProcess = new QProgressBar(w);
    pbProcess->setTextVisible(false);
    // Until another range is set, the bar counts in thousandths: 500 is half way.
    pbProcess->setRange(0, 1000);
    pbProcess->setValue(0);
    grid->addWidget(edViewMin, 3, 0);
    grid->addWidget(pbProcess, 3, 1, 1, 2);
    grid->addWidget(edViewMax, 3, 3);

    pnTime = new QLabel(w);
    // A label does not paint its palette background by default, so without this a Window colour
    // set on the time panel would not show.
    pnTime->setAutoFillBackground(true);
    pnTime->setAlignment(Qt::AlignCenter);
    pnTime->setMinimumSize(110, 26);
    QFont f = pnTime->font();
    f.setBold(true);
    f.setPixelSize(16);
    pnTime->setFont(f);
    imLamp = new QLabel(w);
    btStart = new QPushButton(kReleStartCaption, w);
    btStart->setMinimumSize(90, 30);
    connect(btStart, &QPushButton::clicked, this, [this] { btStartClick(); });
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(pnTime);
    runRow->addWidget(imLamp);
    runRow->addStretch(1);
    runRow->addWidget(btStart);
    grid->addLayout(runRow, 4, 0, 1, 4);
    return w;
}

QGroupBox* TFormPromRele::BuildResultGroup() {
    gbResult = new QGroupBox("Протокол проверки");
    auto* v = new QVBoxLayout(gbResult);
    // An extra heading strip above the table, flush with it because margins and spacing are zero.
    // It is created empty and hidden.
    gridHeader_ = new QWidget(gbResult);
    auto* h = new QHBoxLayout(gridHeader_);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    gridHeader_->setVisible(false);
    v->addWidget(gridHeader_);
    auto* row = new QHBoxLayout;
    sgResult = new QTableWidget(gbResult);
    // Cells cannot be edited, and a click selects exactly one whole row, so a selection always
    // stands for a single result.
    sgResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgResult->setSelectionMode(QAbstractItemView::SingleSelection);
    sgResult->verticalHeader()->setVisible(false);
    sgResult->setWordWrap(false);
    row->addWidget(sgResult, 1);
    btSaveResult = new QPushButton("Сохранить >", gbResult);
    connect(btSaveResult, &QPushButton::clicked, this, [this] { btSaveResultClick(); });
    row->addWidget(btSaveResult, 0, Qt::AlignTop);
    v->addLayout(row);
    return gbResult;
}

QWidget* TFormPromRele::BuildReportPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    sgAllResult = new QTableWidget(page);
    sgAllResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgAllResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgAllResult->setSelectionMode(QAbstractItemView::SingleSelection);
    sgAllResult->verticalHeader()->setVisible(false);
    // Long texts stay on one line instead of being broken within the cell.
    sgAllResult->setWordWrap(false);
    v->addWidget(sgAllResult, 1);
    btDelRes = new QPushButton("Удалить", page);
    connect(btDelRes, &QPushButton::clicked, this, [this] { btDelResClick(); });
    v->addWidget(btDelRes, 0, Qt::AlignLeft);
    return page;
}

// The constructor hides this page's tab, yet its combo is connected like the others, so showing
// the tab is enough to use it.
QWidget* TFormPromRele::BuildResultPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    cbResNumA = new QComboBox(page);
    connect(cbResNumA, &QComboBox::activated, this, [this](int i) { cbResNumAChange(i); });
    v->addWidget(cbResNumA, 0, Qt::AlignLeft);
    pnPreviewRes = new QLabel(page);
    pnPreviewRes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    v->addWidget(pnPreviewRes, 1);
    return page;
}

void TFormPromRele::PaintLaw(QWidget* box) {
    // Without an object nothing is drawn and the box shows its normal background.
    if (!Object) return;
    // Valid only during a paint event, which is why this runs through PaintBox. The canvas is
    // declared after the painter it draws with, so it is destroyed first.
    QPainter painter(box);
    QtCanvas canvas(painter);
    // The box's own window colour is passed as background, so the preview blends into the group
    // around it.
    PaintLawPreview(canvas, box->width(), box->height(), *Object,
                    FromQColor(box->palette().color(QPalette::Window)));
}
