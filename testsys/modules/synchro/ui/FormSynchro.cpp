// Construction of the synchronizer window: its pages, their controls and captions, and the
// wiring of the controls to the handlers (FormSynchroParam.cpp, FormSynchroTestPage.cpp,
// FormSynchroPoints.cpp, FormSynchroOpen.cpp).

#include "testsys/modules/synchro/ui/FormSynchro.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "testsys/modules/synchro/ui/FormModelGen.h"
#include "testsys/modules/synchro/ui/FormdUdf.h"
#include "testsys/modules/synchro/ui/SynchroscopeBox.h"
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

// Shared by the edits of NewEdit and the two readouts under the window picture, so that they line
// up in size.
constexpr int kEditWidth = 64;

QLabel* Label(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

/// A group with a grid of rows "caption [edit] unit".
struct RowGroup {
    QGroupBox* box;
    QGridLayout* grid;
    // The next free grid row. Only AddRow moves it on; widgets put straight into the grid leave it
    // as it is.
    int row = 0;
};

// The box belongs to `parent`, the grid to the box; the returned struct only carries pointers to
// them, and its row starts at 0.
RowGroup MakeGroup(const QString& title, const char* name, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    return {box, grid};
}

// The group comes by reference because its row counter is advanced here. The field should already
// be a child of g.box; callers create it in the argument itself and store it in a member in the
// same expression.
void AddRow(RowGroup& g, const QString& caption, QWidget* field, const QString& unit = {}) {
    g.grid->addWidget(Label(caption, g.box), g.row, 0);
    g.grid->addWidget(field, g.row, 1);
    // Combo rows pass no unit and so leave column 2 empty.
    if (!unit.isEmpty()) g.grid->addWidget(Label(unit, g.box), g.row, 2);
    ++g.row;
}

QToolButton* SpinButton(QWidget* parent, Qt::ArrowType arrow, const char* name) {
    auto* b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setObjectName(name);
    // Two of these stacked make 22 pixels, about the height of one edit row.
    b->setFixedSize(18, 11);
    return b;
}

QPixmap LampPicture(bool on) {
    return LampPixmap(on);
}

}  // namespace

TFormSynchro::TFormSynchro(QWidget* parent) : TFormCfgDevice(parent) {
    // Closing the window deletes it, so a pointer kept elsewhere dangles after that; the
    // destructor clears the global FormSynchro for this reason.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Синхронизатор");
    // The dialog is held as a callable, so it can be replaced without touching the code that calls
    // it. The six differences come by reference and can be changed by the dialog; U1, Phi1 and F1
    // are passed by value and only inform it.
    PointDialog = [this](int mode, double& dU, double& dPhi, double& df, double& dU2, double& dPhi2,
                         double& df2, double U1, double Phi1, double F1) {
        return ExecuteSynchroPointDialog(mode, dU, dPhi, df, dU2, dPhi2, df2, U1, Phi1, F1, this);
    };
    // `p` is the caller's own object: ExecuteModelGenDialog writes to it on OK and leaves it alone
    // on cancel.
    ModelDialog = [this](TModelParams& p) { return ExecuteModelGenDialog(p, this); };

    mainMenu = new QMenuBar(this);
    QMenu* file = mainMenu->addMenu("Файл");
    miClose = file->addAction("Закрыть");
    connect(miClose, &QAction::triggered, this, [this] { miCloseClick(); });
    mainMenu->setVisible(false);  // merged into the main window's menu; its item closes

    // Both pages are built in full before they become tabs. Building them also fills the control
    // members of the form, so a handler that uses these members must not run earlier.
    pageParam = BuildParamPage();
    pageTest = BuildTestPage();
    pageMain->addTab(pageParam, "Параметры синхронизатора");
    pageMain->addTab(pageTest, "Проверка");
    AdaptConfigPage();
    // Connected only after the tabs are added and AdaptConfigPage has chosen the current one;
    // otherwise those steps could already send a state request during construction.
    connect(pageMain, &QTabWidget::currentChanged, this, [this](int) {
        // DataModuleCom may be null, and then a change to the parameter page sends nothing.
        if (pageMain->currentWidget() == pageParam && DataModuleCom)
            DataModuleCom->SendStateRequest();
    });
    resize(1180, 760);
}

TFormSynchro::~TFormSynchro() {
    // The run first: it may point at the plane and the preview.
    Run.reset();
    // Reset by hand rather than left to member destruction, which would follow the order of
    // declaration in reverse and not the order needed here.
    Plane.reset();
    WindowPreview.reset();
    // The global is cleared only if it still names this window, so that closing an old window does
    // not wipe the pointer to a newer one.
    if (FormSynchro == this) FormSynchro = nullptr;
}

// Hides inherited controls and deletes none of them: the pointers in edRange, cbOut and cbIn stay
// valid for inherited code that still reads or fills them.
void TFormSynchro::AdaptConfigPage() {
    // A hidden tab keeps its index, so the numbers of the other tabs do not shift.
    pageMain->setTabVisible(pageMain->indexOf(pageGeneral), false);
    // Of the configuration only the names and the secondary voltages are the module's.
    const auto groupOf = [](QWidget* w) -> QWidget* { return w ? w->parentWidget() : nullptr; };
    // groupOf goes from a control to the widget that holds it, so one known edit is enough to hide
    // its whole box with the captions. It passes null through, and the test then skips the step.
    for (int tag : {reUnomLP, reINom, reINomP, reUmaxC})
        if (QWidget* g = groupOf(edRange[tag])) g->setVisible(false);
    if (gbF) gbF->setVisible(false);
    // Element 0 stands for its neighbours: hiding its parent hides the controls that share that
    // parent.
    if (QWidget* outputs = groupOf(cbOut[0])) outputs->setVisible(false);
    if (QWidget* inputs = groupOf(cbIn[0])) inputs->setVisible(false);
    // Two steps up: from the edit to its own group, hidden above, and on to the box around that
    // group. If the edit is null, both steps give null.
    if (QWidget* dc = groupOf(groupOf(edRange[reUmaxC]))) dc->setVisible(false);
    if (QWidget* legend = groupOf(imRed)) legend->setVisible(false);
    // Done last, so that the window opens on the configuration page and not on the tab hidden
    // above.
    pageMain->setCurrentWidget(pageConfig);
}

// The edits made here share one handler, which gets the pointer to tell them apart.
// editingFinished comes on Enter or when the focus leaves, not on setText, so filling the edits
// from code does not run edParamExit.
QLineEdit* TFormSynchro::NewEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setFixedWidth(kEditWidth);
    e->setAlignment(Qt::AlignRight);
    connect(e, &QLineEdit::editingFinished, this, [this, e] { edParamExit(e); });
    return e;
}

// `activated` fires on a choice by the user, even of the item already shown, but not on
// setCurrentIndex. Code can therefore fill the combos without starting ComboChanged.
QComboBox* TFormSynchro::NewCombo(QWidget* parent, const char* name,
                                  const std::vector<const char*>& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const char* item : items) c->addItem(item);
    connect(c, &QComboBox::activated, this, [this, c](int) { ComboChanged(c); });
    return c;
}

// ---- "Параметры синхронизатора" ------------------------------------------------------------

QWidget* TFormSynchro::BuildParamPage() {
    // Created without a parent; the tab widget takes ownership when the constructor adds the page.
    auto* page = new QWidget;
    page->setObjectName("pageParam");
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    h->addLayout(left);
    // The stretch factor gives spare width to the right column, while the left one keeps the width
    // it needs.
    h->addLayout(right, 1);

    RowGroup nom = MakeGroup("Номинальные параметры", "gbNomParam", page);
    AddRow(nom, "fном:", edFNom = NewEdit(nom.box, "edFNom"), "Гц");
    AddRow(nom, "Uном:", edUnom = NewEdit(nom.box, "edUnom"), "В");
    left->addWidget(nom.box);

    RowGroup step = MakeGroup("Шаг изменения параметров", "gbStepChangeParam", page);
    AddRow(step, "Δ dU:", edddU = NewEdit(step.box, "edddU"), "В");
    AddRow(step, "Δ dPhi:", edddPhi = NewEdit(step.box, "edddPhi"), "°");
    AddRow(step, "Δ df:", edddf = NewEdit(step.box, "edddf"), "Гц");
    left->addWidget(step.box);

    auto* connectBox = new QGroupBox("Подсоединение синхронизатора", page);
    connectBox->setObjectName("gbConnectSynchro");
    auto* cv = new QVBoxLayout(connectBox);
    RowGroup in = MakeGroup("Бинарные входы", "gbBinarInSyn", connectBox);
    // The index is one less than the number shown: "1" is item 0 and "8" is item 7. The list has
    // no entry for an unused input.
    const std::vector<const char*> numbers{"1", "2", "3", "4", "5", "6", "7", "8"};
    AddRow(in, "U >", cbUUp = NewCombo(in.box, "cbUUp", numbers));
    AddRow(in, "U <", cbUDown = NewCombo(in.box, "cbUDown", numbers));
    AddRow(in, "f >", cbFUp = NewCombo(in.box, "cbFUp", numbers));
    AddRow(in, "f <", cbFDown = NewCombo(in.box, "cbFDown", numbers));
    AddRow(in, "Q", cbCBClose = NewCombo(in.box, "cbCBClose", numbers));
    cv->addWidget(in.box);
    RowGroup volt = MakeGroup("Входы напряжения", "gbVoltageIn", connectBox);
    const std::vector<const char*> outputs{"U A-N", "U B-N", "U C-N"};
    // "None" comes first, which shifts the rest by one against `outputs`: "U B-N" is item 1 there
    // and item 2 here. An index must not be carried over from one list to the other.
    const std::vector<const char*> second{"None", "U A-N", "U B-N", "U C-N"};
    cbUSys1 = NewCombo(volt.box, "cbUSys1", outputs);
    cbUSys1_2 = NewCombo(volt.box, "cbUSys1_2", second);
    cbUSys2 = NewCombo(volt.box, "cbUSys2", outputs);
    cbUSys2_2 = NewCombo(volt.box, "cbUSys2_2", second);
    // Placed by hand because a row has two combos, which AddRow cannot do. The row counter of
    // `volt` stays 0, so a later AddRow on this group would land on top of the first row.
    volt.grid->addWidget(Label("Система 1:", volt.box), 0, 0);
    volt.grid->addWidget(cbUSys1, 0, 1);
    volt.grid->addWidget(cbUSys1_2, 0, 2);
    volt.grid->addWidget(Label("Система 2:", volt.box), 1, 0);
    volt.grid->addWidget(cbUSys2, 1, 1);
    volt.grid->addWidget(cbUSys2_2, 1, 2);
    cv->addWidget(volt.box);
    RowGroup out = MakeGroup("Бинарные выходы", "gbBinarOutSyn", connectBox);
    AddRow(out, "Запуск:", cbStart = NewCombo(out.box, "cbStart", numbers));
    AddRow(out, "Сброс:", cbRelease = NewCombo(out.box, "cbRelease", numbers));
    cv->addWidget(out.box);
    left->addWidget(connectBox);
    left->addStretch(1);

    auto* window = new QGroupBox("Параметры окна синхронизации", page);
    window->setObjectName("gbParamWindowSynchro");
    // The seven groups below fill this grid three to a row, which leaves the tolerance of the
    // angle alone in the third.
    auto* wg = new QGridLayout(window);
    RowGroup rizU = MakeGroup("Разница напряжений", "gbRizU", window);
    AddRow(rizU, "dUmin:", eddUmin = NewEdit(rizU.box, "eddUmin"), "В");
    AddRow(rizU, "dUmax:", eddUmax = NewEdit(rizU.box, "eddUmax"), "В");
    RowGroup rizF = MakeGroup("Разница частот", "gbRizF", window);
    AddRow(rizF, "dfmin:", eddFmin = NewEdit(rizF.box, "eddFmin"), "Гц");
    AddRow(rizF, "dfmax:", eddFmax = NewEdit(rizF.box, "eddFmax"), "Гц");
    RowGroup angle = MakeGroup("Угол включения", "gbAngleOn", window);
    AddRow(angle, "delta:", edDelta = NewEdit(angle.box, "edDelta"), "°");
    RowGroup zona = MakeGroup("Зона нечувствительности", "gbZonaN", window);
    AddRow(zona, "dfmin:", edFLimitIn = NewEdit(zona.box, "edFLimitIn"), "Гц");
    AddRow(zona, "dfmax:", edFLimitOut = NewEdit(zona.box, "edFLimitOut"), "Гц");
    RowGroup tolU = MakeGroup("Погрешности по напряжению", "gbTolForU", window);
    AddRow(tolU, "Относительная:", edUTolR = NewEdit(tolU.box, "edUTolR"), "%");
    AddRow(tolU, "Абсолютная:", edUTolA = NewEdit(tolU.box, "edUTolA"), "В");
    RowGroup tolF = MakeGroup("Погрешности по частоте", "gbTolForF", window);
    AddRow(tolF, "Относительная:", edFTolR = NewEdit(tolF.box, "edFTolR"), "%");
    AddRow(tolF, "Абсолютная:", edFTolA = NewEdit(tolF.box, "edFTolA"), "Гц");
    RowGroup tolA = MakeGroup("Погрешности по углу", "gbTolForAngle", window);
    AddRow(tolA, "Относительная:", edDeltaTolR = NewEdit(tolA.box, "edDeltaTolR"), "%");
    AddRow(tolA, "Абсолютная:", edDeltaTolA = NewEdit(tolA.box, "edDeltaTolA"), "°");
    wg->addWidget(rizU.box, 0, 0);
    wg->addWidget(rizF.box, 0, 1);
    wg->addWidget(angle.box, 0, 2);
    wg->addWidget(zona.box, 1, 0);
    wg->addWidget(tolU.box, 1, 1);
    wg->addWidget(tolF.box, 1, 2);
    wg->addWidget(tolA.box, 2, 0);
    right->addWidget(window);

    auto* conditions = new QGroupBox("Условия синхронизации", page);
    conditions->setObjectName("gbUSynchro");
    auto* ug = new QGridLayout(conditions);
    ug->addWidget(Label("T включения:", conditions), 0, 0);
    ug->addWidget(edTimeCBClose = NewEdit(conditions, "edTimeCBClose"), 0, 1);
    ug->addWidget(Label("c", conditions), 0, 2);
    ug->addWidget(Label("Сдвиг фаз:", conditions), 1, 0);
    ug->addWidget(edShiftPhi = NewEdit(conditions, "edShiftPhi"), 1, 1);
    ug->addWidget(Label("°", conditions), 1, 2);
    ug->addWidget(Label("Выходной сигнал:", conditions), 2, 0);
    // Spans columns 1 and 2, since this row has no unit label to fill the last one.
    ug->addWidget(
        cbStarting = NewCombo(conditions, "cbStarting", {"Импульс", "Непрерывный", "Отсутствует"}),
        2, 1, 1, 2);
    const std::vector<const char*> sequences{"A-B-C", "A-C-B"};
    // Single phases, phase pairs in both directions and three-phase sets share one list, so the
    // index alone tells which kind of voltage is meant. A new entry in the middle would move the
    // ones after it.
    const std::vector<const char*> systems{"A-N",   "B-N",      "C-N",     "A-B", "B-C",
                                           "C-A",   "A-C",      "C-B",     "B-A", "A-B-C",
                                           "A-C-B", "AB-BC-CA", "AC-CB-BA"};
    // Both systems get the same two combos; `s` picks the title, the object names and, further
    // down, the members that receive the pointers.
    for (int s = 0; s < 2; ++s) {
        RowGroup sys = MakeGroup(s == 0 ? "Система 1" : "Система 2", s == 0 ? "gbUSys1" : "gbUSys2",
                                 conditions);
        QComboBox* seq = NewCombo(sys.box, s == 0 ? "cbPhiSequence1" : "cbPhiSequence2", sequences);
        QComboBox* phases = NewCombo(sys.box, s == 0 ? "cbPhiSys1" : "cbPhiSys2", systems);
        AddRow(sys, "Чередование фаз:", seq);
        AddRow(sys, "Напряжение:", phases);
        (s == 0 ? cbPhiSequence1 : cbPhiSequence2) = seq;
        (s == 0 ? cbPhiSys1 : cbPhiSys2) = phases;
        // Each group is two columns wide: system 1 takes columns 0 and 1, system 2 takes 2 and 3,
        // both in row 3 below the single fields.
        ug->addWidget(sys.box, 3, s * 2, 1, 2);
    }
    // Values of the file or the import: shown and reported, not edited.
    for (QWidget* w : std::initializer_list<QWidget*>{edShiftPhi, cbStarting, cbPhiSequence1,
                                                      cbPhiSys1, cbPhiSequence2, cbPhiSys2})
        w->setEnabled(false);
    right->addWidget(conditions);
    right->addStretch(1);
    return page;
}

// ---- "Проверка" ---------------------------------------------------------------------------

QWidget* TFormSynchro::BuildSystemGroups() {
    // Has no parent yet; BuildTestPage puts it into its layout, which gives it one. The two boxes
    // for system 2 made below share a title, and neither is hidden here.
    auto* column = new QWidget;
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);

    RowGroup s1 = MakeGroup("Система 1", "gbSys1", column);
    gbSys1 = s1.box;
    AddRow(s1, "U:", edUSys1 = NewEdit(s1.box, "edUSys1"), "В");
    AddRow(s1, "Phi:", edPhiSys1 = NewEdit(s1.box, "edPhiSys1"), "°");
    AddRow(s1, "f:", edfSys1 = NewEdit(s1.box, "edfSys1"), "Гц");
    v->addWidget(gbSys1);

    // System 2 as one point: values, differences, spin buttons.
    gbSys2_1 = new QGroupBox("Система 2", column);
    gbSys2_1->setObjectName("gbSys2_1");
    auto* g1 = new QGridLayout(gbSys2_1);
    // The double pointers hold the addresses of form members. The loop can so create each widget
    // and store it in the right member, with no separate code for voltage, angle and frequency.
    struct Row {
        const char* caption;
        const char* dcaption;
        QLineEdit** value;
        QLineEdit** diff;
        const char* valueName;
        const char* diffName;
        const char* unit;
        QToolButton** up;
        QToolButton** down;
        // The stem of both button names: "sbdU" becomes "sbdUUp" and "sbdUDown".
        const char* spin;
    };
    const Row rows[3] = {
        {"U:", "dU:", &edUSys2, &eddUSys2, "edUSys2", "eddUSys2", "В", &sbdUUp, &sbdUDown, "sbdU"},
        {"Phi:", "dPhi:", &edPhiSys2, &eddPhiSys2, "edPhiSys2", "eddPhiSys2", "°", &sbdPhiUp,
         &sbdPhiDown, "sbdPhi"},
        {"f:", "df:", &edfSys2, &eddfSys2, "edfSys2", "eddfSys2", "Гц", &sbdfUp, &sbdfDown, "sbdf"},
    };
    for (int r = 0; r < 3; ++r) {
        const Row& row = rows[r];
        g1->addWidget(Label(row.caption, gbSys2_1), r, 0);
        // The assignment runs first, so the member is set by the time the grid takes the edit.
        g1->addWidget(*row.value = NewEdit(gbSys2_1, row.valueName), r, 1);
        g1->addWidget(Label(row.dcaption, gbSys2_1), r, 2);
        g1->addWidget(*row.diff = NewEdit(gbSys2_1, row.diffName), r, 3);
        // A small holder widget lets the two arrow buttons stand one above the other in a single
        // grid cell. Its margins and spacing are zero to keep the row low.
        auto* spin = new QWidget(gbSys2_1);
        auto* sv = new QVBoxLayout(spin);
        sv->setContentsMargins(0, 0, 0, 0);
        sv->setSpacing(0);
        *row.up = SpinButton(spin, Qt::UpArrow, (std::string(row.spin) + "Up").c_str());
        *row.down = SpinButton(spin, Qt::DownArrow, (std::string(row.spin) + "Down").c_str());
        sv->addWidget(*row.up);
        sv->addWidget(*row.down);
        g1->addWidget(spin, r, 4);
        g1->addWidget(Label(row.unit, gbSys2_1), r, 5);
        // Up and down go to the same handler, which gets the button and must find the quantity and
        // the direction from it.
        for (QToolButton* b : {*row.up, *row.down})
            connect(b, &QToolButton::clicked, this, [this, b] { SpinClick(b); });
    }
    btStartOne = new QPushButton("Старт", gbSys2_1);
    btStartOne->setObjectName("btStartOne");
    // Row 3 is the first one free below the three value rows; the button covers columns 3 to 5,
    // from the differences to the units.
    g1->addWidget(btStartOne, 3, 3, 1, 3);
    connect(btStartOne, &QPushButton::clicked, this, [this] { btStartOneClick(); });
    v->addWidget(gbSys2_1);

    // System 2 as a trajectory: begin and end, values and differences.
    gbSys2_2 = new QGroupBox("Система 2", column);
    gbSys2_2->setObjectName("gbSys2_2");
    auto* g2 = new QGridLayout(gbSys2_2);
    auto* begin = Label("Начало", gbSys2_2);
    begin->setObjectName("pnBegin");
    auto* end = Label("Конец", gbSys2_2);
    end->setObjectName("pnEnd");
    for (QLabel* p : {begin, end}) {
        p->setAlignment(Qt::AlignCenter);
        p->setFrameShape(QFrame::Panel);
    }
    // Each heading spans a value and a difference: columns 1 and 2 for the begin, 3 and 4 for the
    // end.
    g2->addWidget(begin, 0, 1, 1, 2);
    g2->addWidget(end, 0, 3, 1, 2);
    struct TRow {
        const char* caption;
        QLineEdit** v1;
        QLineEdit** d1;
        QLineEdit** v2;
        QLineEdit** d2;
        // In the order v1, d1, v2, d2, the same as `cells` in the loop, so that an edit and its
        // object name share an index.
        const char* names[4];
    };
    const TRow trows[3] = {
        {"U:",
         &edUSys2_1,
         &eddUSys2_1,
         &edUSys2_2,
         &eddUSys2_2,
         {"edUSys2_1", "eddUSys2_1", "edUSys2_2", "eddUSys2_2"}},
        {"Phi:",
         &edPhiSys2_1,
         &eddPhiSys2_1,
         &edPhiSys2_2,
         &eddPhiSys2_2,
         {"edPhiSys2_1", "eddPhiSys2_1", "edPhiSys2_2", "eddPhiSys2_2"}},
        {"f:",
         &edfSys2_1,
         &eddfSys2_1,
         &edfSys2_2,
         &eddfSys2_2,
         {"edfSys2_1", "eddfSys2_1", "edfSys2_2", "eddfSys2_2"}},
    };
    for (int r = 0; r < 3; ++r) {
        const TRow& row = trows[r];
        g2->addWidget(Label(row.caption, gbSys2_2), r + 1, 0);
        // The offsets of one leave row 0 to the headings and column 0 to the captions. With r = 1
        // and c = 2 the cell is edPhiSys2_2, at row 2, column 3, under the end heading.
        QLineEdit** cells[4] = {row.v1, row.d1, row.v2, row.d2};
        for (int c = 0; c < 4; ++c)
            g2->addWidget(*cells[c] = NewEdit(gbSys2_2, row.names[c]), r + 1, c + 1);
    }
    btStartOne_2 = new QPushButton("Старт", gbSys2_2);
    btStartOne_2->setObjectName("btStartOne_2");
    g2->addWidget(btStartOne_2, 4, 3, 1, 2);
    connect(btStartOne_2, &QPushButton::clicked, this, [this] { btStartOne_2Click(); });
    v->addWidget(gbSys2_2);

    gbRegim = new QGroupBox("Режим проверки", column);
    gbRegim->setObjectName("gbRegim");
    auto* rg = new QGridLayout(gbRegim);
    // Made directly and not by NewCombo, because a change of mode goes to cbTypModelChange and not
    // to the common ComboChanged.
    cbTypModel = new QComboBox(gbRegim);
    cbTypModel->setObjectName("cbTypModel");
    // The handler receives only the index, so the order of these items carries the meaning: 0 is
    // the window, 3 the given trajectory.
    cbTypModel->addItems(
        {"Окно синхронизации", "Линейная модель", "Нелинейная модель", "Заданная траектория"});
    connect(cbTypModel, &QComboBox::activated, this, [this](int i) { cbTypModelChange(i); });
    rg->addWidget(cbTypModel, 0, 0, 1, 3);
    btModel = new QPushButton("Параметры модели...", gbRegim);
    btModel->setObjectName("btModel");
    connect(btModel, &QPushButton::clicked, this, [this] { btModelClick(); });
    rg->addWidget(btModel, 1, 0, 1, 3);
    // This caption and the unit lbUTMax are kept in members, unlike the other labels of this box,
    // so their text can be changed after construction.
    lbMaxTime = Label("К-во циклов:", gbRegim);
    rg->addWidget(lbMaxTime, 2, 0);
    rg->addWidget(edMaxTime = NewEdit(gbRegim, "edMaxTime"), 2, 1);
    lbUTMax = Label("сек", gbRegim);
    rg->addWidget(lbUTMax, 2, 2);
    rg->addWidget(Label("Т паузы:", gbRegim), 3, 0);
    rg->addWidget(edTPause = NewEdit(gbRegim, "edTPause"), 3, 1);
    rg->addWidget(Label("сек", gbRegim), 3, 2);
    v->addWidget(gbRegim);

    RowGroup speed = MakeGroup("Скорость", "gbSpeed", column);
    // Must be set before the next two lines, which use gbSpeed as the parent of the new edits.
    gbSpeed = speed.box;
    AddRow(speed, "dU/dt:", eddUdt = NewEdit(gbSpeed, "eddUdt"), "В/с");
    AddRow(speed, "df/dt:", eddfdt = NewEdit(gbSpeed, "eddfdt"), "Гц/с");
    v->addWidget(gbSpeed);
    v->addStretch(1);
    return column;
}

QWidget* TFormSynchro::BuildPointSet() {
    gbParam = new QGroupBox("Множество точек тестирования");
    gbParam->setObjectName("gbParam");
    auto* v = new QVBoxLayout(gbParam);
    sgParam = new QTableWidget(gbParam);
    sgParam->setObjectName("sgParam");
    // Whole rows, one at a time and without editing in the cells: a row stands for one test point,
    // and changes go through the buttons below the table.
    sgParam->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgParam->setSelectionMode(QAbstractItemView::SingleSelection);
    sgParam->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgParam->verticalHeader()->setVisible(false);
    sgParam->verticalHeader()->setDefaultSectionSize(18);
    // With this policy the table emits customContextMenuRequested, on which the column menu below
    // depends.
    sgParam->setContextMenuPolicy(Qt::CustomContextMenu);
    sgParam->setIconSize(QSize(14, 14));
    connect(sgParam, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // The signal also comes when code moves the current cell, so filling_ keeps a refill of
        // the table from acting as a selection. Row -1 means no current cell. The handler counts
        // from 1: the top row, 0 here, is passed as 1.
        if (!filling_ && row >= 0) sgParamSelectCell(row + 1);
    });
    connect(sgParam, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu depends on the mode of Object, so without an object none opens.
        if (!Object) return;
        QMenu* menu = ColumnMenu(Object->Mode);
        // Runs before the menu opens, because the same menu object is used again each time and its
        // ticks may be out of date.
        UpdateColumnMenu(menu, Object->Mode);
        // The position is relative to the viewport, not to the table with its header, so the
        // viewport must convert it.
        menu->popup(sgParam->viewport()->mapToGlobal(pos));
    });
    v->addWidget(sgParam, 1);
    auto* buttons = new QHBoxLayout;
    btAdd = new QPushButton("Добавить", gbParam);
    btEdit = new QPushButton("Изменить...", gbParam);
    btDelete = new QPushButton("Удалить", gbParam);
    btDeleteAll = new QPushButton("Удалить все", gbParam);
    btAdd->setObjectName("btAdd");
    btEdit->setObjectName("btEdit");
    btDelete->setObjectName("btDelete");
    btDeleteAll->setObjectName("btDeleteAll");
    for (QPushButton* b : {btAdd, btEdit, btDelete, btDeleteAll}) buttons->addWidget(b);
    connect(btAdd, &QPushButton::clicked, this, [this] { btAddClick(); });
    connect(btEdit, &QPushButton::clicked, this, [this] { btEditClick(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
    connect(btDeleteAll, &QPushButton::clicked, this, [this] { btDeleteAllClick(); });
    v->addLayout(buttons);

    // The column menus: one item per logical column from 2 on, its tag the column.
    const auto menu = [this](const char* name, TSynchroMode mode,
                             const std::vector<const char*>& items) {
        auto* m = new QMenu(this);
        m->setObjectName(name);
        for (size_t i = 0; i < items.size(); ++i) {
            QAction* a = m->addAction(items[i]);
            a->setCheckable(true);
            // The tag follows from the place in the list: in the window menu the first item gets 2
            // and the seventh, the last, gets 8; the trajectory menu runs from 2 to 17. The items
            // must so keep the order of the table's columns. Columns 0 and 1 have no item and
            // cannot be switched here.
            a->setData(static_cast<int>(i) + 2);
            // Tags repeat from menu to menu, so the action also carries its mode, which tells
            // ColumnItemClick whose column is meant.
            a->setProperty("mode", mode);
        }
        // Qt flips the tick of a checkable action before it emits this signal, so the handler
        // already sees the new state.
        connect(m, &QMenu::triggered, this, [this](QAction* a) { ColumnItemClick(a); });
        return m;
    };
    pmVisibleColTableWindow =
        menu("pmVisibleColTableWindow", smWindow,
             {"dU, В", "dPhi, °", "df, Гц", "dPhi K, °", "dPhi В, °", "Ожидаемая", "Реальная"});
    pmVisibleColTableModel = menu("pmVisibleColTableModel", smLinearModel,
                                  {"dU, В", "dPhi, °", "df, Гц", "dU K, В", "dPhi K, °", "df K, Гц",
                                   "dU B, В", "dPhi B, °", "df B, Гц"});
    pmVisibleColTableManual =
        menu("pmVisibleColTableManual", smTrajectory,
             {"dU_1, В", "dPhi_1, °", "df_1, Гц", "dU_2, В", "dPhi_2, °", "df_2, Гц", "dU K, В",
              "dPhi K, °", "df K, Гц", "dU B, В", "dPhi B, °", "df B, Гц", "dU/dt, В/c",
              "df/dt, Гц/c", "Ожидаемая", "Реальная"});
    return gbParam;
}

QWidget* TFormSynchro::BuildTestPage() {
    // Three columns: the system values on the left, the window picture above the point table in
    // the middle, and the instruments with the main start button on the right. Only the middle one
    // stretches.
    auto* page = new QWidget;
    page->setObjectName("pageTest");
    auto* h = new QHBoxLayout(page);
    h->addWidget(BuildSystemGroups());

    auto* middle = new QVBoxLayout;
    gbWindow = new QGroupBox("Окно синхронизации", page);
    gbWindow->setObjectName("gbWindow");
    auto* wv = new QVBoxLayout(gbWindow);
    pbWindow = new GraphPreviewWidget(gbWindow);
    pbWindow->setObjectName("pbWindow");
    pbWindow->setMinimumSize(420, 340);
    wv->addWidget(pbWindow, 1);
    auto* readouts = new QHBoxLayout;
    readouts->addWidget(Label("dU:", gbWindow));
    // The two readouts are plain edits and not made by NewEdit: they only show values, so they are
    // disabled below and have no link to edParamExit.
    eddUW = new QLineEdit(gbWindow);
    eddUW->setObjectName("eddUW");
    readouts->addWidget(eddUW);
    readouts->addWidget(Label("В", gbWindow));
    readouts->addWidget(Label("df:", gbWindow));
    eddfW = new QLineEdit(gbWindow);
    eddfW->setObjectName("eddfW");
    readouts->addWidget(eddfW);
    readouts->addWidget(Label("Гц", gbWindow));
    for (QLineEdit* e : {eddUW, eddfW}) {
        e->setEnabled(false);
        e->setFixedWidth(kEditWidth);
    }
    readouts->addStretch(1);
    wv->addLayout(readouts);
    middle->addWidget(gbWindow, 1);
    // The same stretch as the picture above, so the two share extra height equally.
    middle->addWidget(BuildPointSet(), 1);
    h->addLayout(middle, 1);

    auto* right = new QVBoxLayout;
    gbSynchronoscop = new QGroupBox("Синхроноскоп", page);
    gbSynchronoscop->setObjectName("gbSynchronoscop");
    auto* sv = new QVBoxLayout(gbSynchronoscop);
    pbSynchronoscop = new TSynchroscopeBox(gbSynchronoscop);
    pbSynchronoscop->setObjectName("pbSynchronoscop");
    pbSynchronoscop->setMinimumSize(220, 220);
    sv->addWidget(pbSynchronoscop);
    right->addWidget(gbSynchronoscop);

    gbCmd = new QGroupBox("Команды", page);
    gbCmd->setObjectName("gbCmd");
    auto* cg = new QGridLayout(gbCmd);
    // Must stand in the order of `captions`: index k joins a lamp with its text and with its
    // column in the grid.
    QLabel** lamps[4] = {&imLampUH, &imLampUL, &imLampfH, &imLampfL};
    const char* const captions[4] = {"U>", "U<", "f>", "f<"};
    for (int k = 0; k < 4; ++k) {
        cg->addWidget(Label(captions[k], gbCmd), 0, k, Qt::AlignCenter);
        *lamps[k] = new QLabel(gbCmd);
        (*lamps[k])->setPixmap(LampPicture(false));
        cg->addWidget(*lamps[k], 1, k, Qt::AlignCenter);
    }
    right->addWidget(gbCmd);

    auto* pnLamp = new QFrame(page);
    pnLamp->setObjectName("pnLamp");
    pnLamp->setFrameShape(QFrame::StyledPanel);
    auto* lv = new QHBoxLayout(pnLamp);
    lv->addWidget(Label("Q", pnLamp));
    // The lamp for Q sits in its own panel next to the time field, apart from the four command
    // lamps, and like them starts in the off state.
    imLampQ = new QLabel(pnLamp);
    imLampQ->setPixmap(LampPicture(false));
    lv->addWidget(imLampQ);
    pnTime = new QLabel(pnLamp);
    pnTime->setObjectName("pnTime");
    // A label does not paint its own background by default; with this on, a background colour set
    // in its palette becomes visible.
    pnTime->setAutoFillBackground(true);
    pnTime->setAlignment(Qt::AlignCenter);
    // Keeps the field from shrinking while it is empty, since no text is set here.
    pnTime->setMinimumWidth(90);
    lv->addWidget(pnTime, 1);
    right->addWidget(pnLamp);
    btStart = new QPushButton("Старт", page);
    btStart->setObjectName("btStart");
    btStart->setMinimumHeight(34);
    // This button has a handler of its own, apart from those of the two start buttons in the
    // system 2 boxes.
    connect(btStart, &QPushButton::clicked, this, [this] { btStartClick(); });
    right->addWidget(btStart);
    right->addStretch(1);
    h->addLayout(right);
    return page;
}
