/*
 * Edits the global Calibration record and, while the signal runs, sends each change of a value or
 * coefficient to the link at once. The tables kFields and kSpins tie control names to members of
 * the record; BuildPages creates the controls under those names, and edChange, SpinClick and
 * ShowValues work through the tables. Stopped is the run state: while it is false, page changes
 * and closing are refused. OpenCalibration must take SavedCalibration before any edit, because
 * closing restores it unless OK has replaced it with the edited record.
 */
#include "testsys/shell/service/ui/CalibrationWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/report/ReportPage.h"
#include "testsys/shell/service/ServiceCommands.h"

// The one open calibration window, or null. OpenCalibration sets it; an accepted close or the
// destructor clears it. RemoveLinkHooks uses it to tell whether the hooks belong to this window.
TFormCalibr* FormCalibr = nullptr;

namespace {

// Selects the range that edChange applies. The UAC, IAC, Freq, UDC and IDC limits come from
// DeviceRangeTable at the moment of the edit, Angle and Delay are fixed, and None checks no range.
enum class Limit { None, UAC, IAC, Angle, Freq, UDC, IDC, Delay };
// Decides whether an edit is sent during a run: a Step just sets how far the spin buttons move, so
// changing it sends nothing.
enum class Role { Value, Coefficient, Step };
using Ref = double& (*)(TCalibration&);

// A lambda without captures converts to the plain function pointer Ref, so the tables need no
// objects of their own. It returns a reference, so one entry serves both reading and writing, and
// the member may be an array element such as TimeTripOut[0].
#define FLD(m) [](TCalibration& c) -> double& { return c.m; }

}  // namespace

// One edit of the window and the member of the record behind it.
struct TFormCalibr::Field {
    // Key in edits_ and object name of the control; upper and lower case matter, as in edUA and
    // edUa_d.
    const char* name;
    Ref ref;
    // Decimals used both to show the value and to validate it.
    int digits;
    Limit limit;
    Role role;
};

// One pair of arrow buttons and the coefficient it moves.
struct TFormCalibr::Spin {
    // Key in spins_; the two buttons add "Up" and "Down" to it for their object names.
    const char* name;
    // Name of the edit that shows the coefficient; it must exist in edits_, since SpinClick looks
    // it up with at().
    const char* edit;
    Ref coefficient;
    // Shared between phases: sbUa, sbUb and sbUc all move by StepU.
    Ref step;
};

namespace {

const TFormCalibr::Field* FieldOf(const std::string& name);

}  // namespace

// Each entry needs an edit of the same name from BuildPages: ShowValues looks them all up with
// at(), which throws on a missing one. An edit without an entry here would get no handler, and its
// text would never reach the record. Signal handlers keep pointers to these entries, so the table
// has to stay static.
static const TFormCalibr::Field kFields[] = {
    {"edUA", FLD(MUa), 2, Limit::UAC, Role::Value},
    {"edUB", FLD(MUb), 2, Limit::UAC, Role::Value},
    {"edUC", FLD(MUc), 2, Limit::UAC, Role::Value},
    {"edFiUA", FLD(FiUa), 2, Limit::Angle, Role::Value},
    {"edFiUB", FLD(FiUb), 2, Limit::Angle, Role::Value},
    {"edFiUC", FLD(FiUc), 2, Limit::Angle, Role::Value},
    {"edIa", FLD(MIa), 3, Limit::IAC, Role::Value},
    {"edIb", FLD(MIb), 3, Limit::IAC, Role::Value},
    {"edIc", FLD(MIc), 3, Limit::IAC, Role::Value},
    {"edFiIa", FLD(FiIa), 2, Limit::Angle, Role::Value},
    {"edFiIb", FLD(FiIb), 2, Limit::Angle, Role::Value},
    {"edFiIc", FLD(FiIc), 2, Limit::Angle, Role::Value},
    {"edF", FLD(F), 2, Limit::Freq, Role::Value},
    {"edKUa", FLD(KUa), 5, Limit::None, Role::Coefficient},
    {"edKUb", FLD(KUb), 5, Limit::None, Role::Coefficient},
    {"edKUc", FLD(KUc), 5, Limit::None, Role::Coefficient},
    {"edKFiUa", FLD(KFiUa), 5, Limit::None, Role::Coefficient},
    {"edKFiUb", FLD(KFiUb), 5, Limit::None, Role::Coefficient},
    {"edKFiUc", FLD(KFiUc), 5, Limit::None, Role::Coefficient},
    {"edKIa", FLD(KIa), 5, Limit::None, Role::Coefficient},
    {"edKIb", FLD(KIb), 5, Limit::None, Role::Coefficient},
    {"edKIc", FLD(KIc), 5, Limit::None, Role::Coefficient},
    {"edKFiIa", FLD(KFiIa), 5, Limit::None, Role::Coefficient},
    {"edKFiIb", FLD(KFiIb), 5, Limit::None, Role::Coefficient},
    {"edKFiIc", FLD(KFiIc), 5, Limit::None, Role::Coefficient},
    {"edKF", FLD(KF), 5, Limit::None, Role::Coefficient},
    {"edStepU", FLD(StepU), 5, Limit::None, Role::Step},
    {"edStepFiU", FLD(StepFiU), 5, Limit::None, Role::Step},
    {"edStepI", FLD(StepI), 5, Limit::None, Role::Step},
    {"edStepFiI", FLD(StepFiI), 5, Limit::None, Role::Step},
    {"edStepF", FLD(StepF), 5, Limit::None, Role::Step},
    {"edUa_d", FLD(DUa), 2, Limit::UDC, Role::Value},
    {"edUb_d", FLD(DUb), 2, Limit::UDC, Role::Value},
    {"edUc_d", FLD(DUc), 2, Limit::UDC, Role::Value},
    {"edIa_d", FLD(DIa), 2, Limit::IDC, Role::Value},
    {"edIb_d", FLD(DIb), 2, Limit::IDC, Role::Value},
    {"edIc_d", FLD(DIc), 2, Limit::IDC, Role::Value},
    {"edKUa_d", FLD(KDUa), 5, Limit::None, Role::Coefficient},
    {"edKUb_d", FLD(KDUb), 5, Limit::None, Role::Coefficient},
    {"edKUc_d", FLD(KDUc), 5, Limit::None, Role::Coefficient},
    {"edKIa_d", FLD(KDIa), 5, Limit::None, Role::Coefficient},
    {"edKIb_d", FLD(KDIb), 5, Limit::None, Role::Coefficient},
    {"edKIc_d", FLD(KDIc), 5, Limit::None, Role::Coefficient},
    {"edStepU_d", FLD(StepU_d), 5, Limit::None, Role::Step},
    {"edStepI_d", FLD(StepI_d), 5, Limit::None, Role::Step},
    {"edTimeTripOut1", FLD(TimeTripOut[0]), 2, Limit::Delay, Role::Value},
    {"edTimeTripOut2", FLD(TimeTripOut[1]), 2, Limit::Delay, Role::Value},
    {"edTimeTripOut3", FLD(TimeTripOut[2]), 2, Limit::Delay, Role::Value},
    {"edTimeTripOut4", FLD(TimeTripOut[3]), 2, Limit::Delay, Role::Value},
    {"edTimeTripOut5", FLD(TimeTripOut[4]), 2, Limit::Delay, Role::Value},
    {"edTimeTripOut6", FLD(TimeTripOut[5]), 2, Limit::Delay, Role::Value},
    {"edTimeTripOut7", FLD(TimeTripOut[6]), 2, Limit::Delay, Role::Value},
    {"edTimeTripOut8", FLD(TimeTripOut[7]), 2, Limit::Delay, Role::Value},
    {"edTimeReturnOut1", FLD(TimeReturnOut[0]), 2, Limit::Delay, Role::Value},
    {"edTimeReturnOut2", FLD(TimeReturnOut[1]), 2, Limit::Delay, Role::Value},
    {"edTimeReturnOut3", FLD(TimeReturnOut[2]), 2, Limit::Delay, Role::Value},
    {"edTimeReturnOut4", FLD(TimeReturnOut[3]), 2, Limit::Delay, Role::Value},
    {"edTimeReturnOut5", FLD(TimeReturnOut[4]), 2, Limit::Delay, Role::Value},
    {"edTimeReturnOut6", FLD(TimeReturnOut[5]), 2, Limit::Delay, Role::Value},
    {"edTimeReturnOut7", FLD(TimeReturnOut[6]), 2, Limit::Delay, Role::Value},
    {"edTimeReturnOut8", FLD(TimeReturnOut[7]), 2, Limit::Delay, Role::Value},
};

// The names must match those that BuildPages puts together; a pair of buttons without an entry
// here would be shown but not connected.
static const TFormCalibr::Spin kSpins[] = {
    {"sbUa", "edKUa", FLD(KUa), FLD(StepU)},
    {"sbUb", "edKUb", FLD(KUb), FLD(StepU)},
    {"sbUc", "edKUc", FLD(KUc), FLD(StepU)},
    {"sbFiUa", "edKFiUa", FLD(KFiUa), FLD(StepFiU)},
    {"sbFiUb", "edKFiUb", FLD(KFiUb), FLD(StepFiU)},
    {"sbFiUc", "edKFiUc", FLD(KFiUc), FLD(StepFiU)},
    {"sbIa", "edKIa", FLD(KIa), FLD(StepI)},
    {"sbIb", "edKIb", FLD(KIb), FLD(StepI)},
    {"sbIc", "edKIc", FLD(KIc), FLD(StepI)},
    {"sbFiIa", "edKFiIa", FLD(KFiIa), FLD(StepFiI)},
    {"sbFiIb", "edKFiIb", FLD(KFiIb), FLD(StepFiI)},
    {"sbFiIc", "edKFiIc", FLD(KFiIc), FLD(StepFiI)},
    {"sbF", "edKF", FLD(KF), FLD(StepF)},
    {"sbUa_d", "edKUa_d", FLD(KDUa), FLD(StepU_d)},
    {"sbUb_d", "edKUb_d", FLD(KDUb), FLD(StepU_d)},
    {"sbUc_d", "edKUc_d", FLD(KDUc), FLD(StepU_d)},
    {"sbIa_d", "edKIa_d", FLD(KDIa), FLD(StepI_d)},
    {"sbIb_d", "edKIb_d", FLD(KDIb), FLD(StepI_d)},
    {"sbIc_d", "edKIc_d", FLD(KDIc), FLD(StepI_d)},
};

#undef FLD

namespace {

// The result points into the static table, so it may be kept for as long as the program runs. An
// unknown name gives null.
const TFormCalibr::Field* FieldOf(const std::string& name) {
    for (const auto& f : kFields)
        if (name == f.name) return &f;
    return nullptr;
}

// Passing g to the QGridLayout constructor installs the layout; Grid relies on it.
QGroupBox* Group(const QString& title, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    new QGridLayout(g);
    return g;
}

// The cast is unchecked: use it just for boxes made by Group. gbControl, for one, has a
// QHBoxLayout.
QGridLayout* Grid(QGroupBox* g) {
    return static_cast<QGridLayout*>(g->layout());
}

}  // namespace

TFormCalibr::TFormCalibr(QWidget* mainWindow, TDataModuleCom* link)
    : QWidget(nullptr), main_(mainWindow), link_(link) {
    // Owned by the program, not by the main window: it stays usable while the main window is
    // disabled during the output.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window stays on top of the main window although it is not its child, and has a fixed
    // size and a close box.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle("Калибровка каналов");
    BuildPages();
    // The timer does nothing but blink the start button, yet its being enabled also tells
    // btStartClick and StopCalibration that a run is on.
    TimerC.OnTimer = [this] { TimerCTimer(); };
}

// The hooks go first, because RemoveLinkHooks does nothing once FormCalibr is null. After a normal
// close both steps were already done in closeEvent, and this changes nothing.
TFormCalibr::~TFormCalibr() {
    RemoveLinkHooks();
    if (FormCalibr == this) FormCalibr = nullptr;
}

// Creates an edit, files it under its name and, if kFields knows the name, connects it to
// edChange. The handler keeps the pointer to the table entry, which outlives the window.
QLineEdit* TFormCalibr::AddEdit(const std::string& name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromStdString(name));
    e->setFixedWidth(84);
    e->setAlignment(Qt::AlignRight);
    edits_[name] = e;
    if (const Field* f = FieldOf(name))
        connect(e, &QLineEdit::editingFinished, this, [this, f] { edChange(*f); });
    return e;
}

// Creates all controls once, in the constructor. The names are put together from a prefix and the
// phase letter or output number and must come out exactly as in kFields and kSpins.
void TFormCalibr::BuildPages() {
    auto* layout = new QVBoxLayout(this);
    PageMain = new QTabWidget(this);
    layout->addWidget(PageMain);

    // Rows of "label edit unit"; coefficient rows get their spin buttons.
    const auto row = [this](QGroupBox* g, int r, int c, const QString& label,
                            const std::string& edit, const QString& unit,
                            const char* spin = nullptr) {
        QGridLayout* grid = Grid(g);
        // An item takes three columns: label, edit, then buttons or unit. That is why the second
        // item of a row starts at column 3.
        grid->addWidget(new QLabel(label, g), r, c);
        grid->addWidget(AddEdit(edit), r, c + 1);
        // The spin buttons and the unit share the third column; if a spin name is given, the unit
        // is not shown.
        if (spin) {
            auto* box = new QWidget(g);
            auto* v = new QVBoxLayout(box);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(0);
            auto* up = new QToolButton(box);
            auto* down = new QToolButton(box);
            up->setArrowType(Qt::UpArrow);
            down->setArrowType(Qt::DownArrow);
            for (QToolButton* b : {up, down}) {
                b->setFixedSize(16, 11);
                v->addWidget(b);
            }
            up->setObjectName(QString(spin) + "Up");
            down->setObjectName(QString(spin) + "Down");
            // Callers pass the c_str() of a temporary string, which is valid until this call
            // returns. So the pointer itself must not be kept; the handlers below refer to the
            // kSpins entry instead.
            spins_[spin] = {up, down};
            for (const auto& s : kSpins)
                if (std::string(s.name) == spin) {
                    // Capturing s by reference is sound after the loop ends, because it refers to
                    // the static table entry and not to a local copy.
                    connect(up, &QToolButton::clicked, this, [this, &s] { SpinClick(s, true); });
                    connect(down, &QToolButton::clicked, this, [this, &s] { SpinClick(s, false); });
                }
            grid->addWidget(box, r, c + 2);
        } else if (!unit.isEmpty()) {
            grid->addWidget(new QLabel(unit, g), r, c + 2);
        }
    };

    // AC page.
    sheetKVar = new QWidget(PageMain);
    auto* ac = new QGridLayout(sheetKVar);
    QGroupBox* gbU = Group("Напряжение", sheetKVar);
    QGroupBox* gbI = Group("Ток", sheetKVar);
    // Two spellings of the phases: the AC voltage and voltage-angle edits have capitals (edUA,
    // edFiUA), the others small letters (edIa, edKUa). The record's members and the tables follow
    // suit, so the arrays are not interchangeable.
    const char* ph[3] = {"A", "B", "C"};
    const char* phl[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        row(gbU, i, 0, QString("U%1").arg(phl[i]), std::string("edU") + ph[i], "В");
        row(gbU, i, 3, "φ", std::string("edFiU") + ph[i], "°");
        row(gbI, i, 0, QString("I%1").arg(phl[i]), std::string("edI") + phl[i], "А");
        row(gbI, i, 3, "φ", std::string("edFiI") + phl[i], "°");
    }
    QGroupBox* gbF = Group("Частота", sheetKVar);
    row(gbF, 0, 0, "f", "edF", "Гц");
    QGroupBox* gbKUVar = Group("Коэффициенты калибровки", sheetKVar);
    QGroupBox* gbKIVar = Group("Коэффициенты калибровки", sheetKVar);
    for (int i = 0; i < 3; ++i) {
        const std::string p = phl[i];
        // For i = 0 this makes the edit edKUa with the buttons sbUa, which kSpins ties to KUa and
        // StepU.
        row(gbKUVar, i, 0, QString("KU%1").arg(phl[i]), "edKU" + p, "", ("sbU" + p).c_str());
        row(gbKUVar, i, 3, "Kφ", "edKFiU" + p, "", ("sbFiU" + p).c_str());
        row(gbKIVar, i, 0, QString("KI%1").arg(phl[i]), "edKI" + p, "", ("sbI" + p).c_str());
        row(gbKIVar, i, 3, "Kφ", "edKFiI" + p, "", ("sbFiI" + p).c_str());
    }
    // The step edits have no buttons of their own; each serves the coefficients in the rows above
    // it.
    row(gbKUVar, 3, 0, "ΔU", "edStepU", "");
    row(gbKUVar, 3, 3, "Δφ", "edStepFiU", "");
    row(gbKIVar, 3, 0, "ΔI", "edStepI", "");
    row(gbKIVar, 3, 3, "Δφ", "edStepFiI", "");
    QGroupBox* gbKF = Group("Коэффициент калибровки частоты", sheetKVar);
    row(gbKF, 0, 0, "Kf", "edKF", "", "sbF");
    row(gbKF, 0, 3, "Δf", "edStepF", "");
    ac->addWidget(gbU, 0, 0);
    ac->addWidget(gbKUVar, 0, 1);
    ac->addWidget(gbI, 1, 0);
    ac->addWidget(gbKIVar, 1, 1);
    ac->addWidget(gbF, 2, 0);
    ac->addWidget(gbKF, 2, 1);
    PageMain->addTab(sheetKVar, "Переменный ток");

    // DC page.
    sheetKConst = new QWidget(PageMain);
    auto* dc = new QGridLayout(sheetKConst);
    QGroupBox* gbUConst = Group("Напряжение", sheetKConst);
    QGroupBox* gbIConst = Group("Ток", sheetKConst);
    QGroupBox* gbKUConst = Group("Коэффициенты калибровки", sheetKConst);
    QGroupBox* gbKIConst = Group("Коэффициенты калибровки", sheetKConst);
    for (int i = 0; i < 3; ++i) {
        const std::string p = phl[i];
        // The suffix _d keeps the DC names apart from the AC ones in the same map: edIa is the AC
        // current, edIa_d the DC one.
        row(gbUConst, i, 0, QString("U%1").arg(phl[i]), "edU" + p + "_d", "В");
        row(gbIConst, i, 0, QString("I%1").arg(phl[i]), "edI" + p + "_d", "А");
        row(gbKUConst, i, 0, QString("KU%1").arg(phl[i]), "edKU" + p + "_d", "",
            ("sbU" + p + "_d").c_str());
        row(gbKIConst, i, 0, QString("KI%1").arg(phl[i]), "edKI" + p + "_d", "",
            ("sbI" + p + "_d").c_str());
    }
    row(gbKUConst, 3, 0, "ΔU", "edStepU_d", "");
    row(gbKIConst, 3, 0, "ΔI", "edStepI_d", "");
    dc->addWidget(gbUConst, 0, 0);
    dc->addWidget(gbKUConst, 0, 1);
    dc->addWidget(gbIConst, 1, 0);
    dc->addWidget(gbKIConst, 1, 1);
    PageMain->addTab(sheetKConst, "Постоянный ток");

    // Binary outputs page.
    sheetBOut = new QWidget(PageMain);
    auto* bo = new QHBoxLayout(sheetBOut);
    QGroupBox* gbTrip = Group("Время срабатывания", sheetBOut);
    QGroupBox* gbReturn = Group("Время возврата", sheetBOut);
    for (int i = 0; i < 8; ++i) {
        // Names count from 1 and the record from 0: edTimeTripOut1 edits TimeTripOut[0].
        const std::string n = std::to_string(i + 1);
        row(gbTrip, i, 0, QString::fromStdString(n), "edTimeTripOut" + n, "мс");
        row(gbReturn, i, 0, QString::fromStdString(n), "edTimeReturnOut" + n, "мс");
    }
    bo->addWidget(gbTrip);
    bo->addWidget(gbReturn);
    PageMain->addTab(sheetBOut, "Бинарные выходы");
    // Connected after the pages are added, because adding the first tab already emits
    // currentChanged, and PageChanged uses btStart, which does not exist yet at this point.
    connect(PageMain, &QTabWidget::currentChanged, this, &TFormCalibr::PageChanged);

    // Who calibrated, and the buttons.
    auto* bottom = new QHBoxLayout;
    auto* gbControl = new QGroupBox("Проверка выполнена", this);
    auto* cl = new QHBoxLayout(gbControl);
    cl->addWidget(new QLabel("Исполнитель:", gbControl));
    edName = new QLineEdit(gbControl);
    edName->setObjectName("edName");
    edName->setMinimumWidth(220);
    // The name is text and has no entry in kFields, so it gets its own handler. Like a value, it
    // leads to a new send while the signal runs.
    connect(edName, &QLineEdit::editingFinished, this, [this] {
        Calibration.CalibratorName = edName->text().toStdString();
        if (!Stopped) SendCalibrationOutput(PageKind(), true);
    });
    cl->addWidget(edName);
    edDate = new QLineEdit(gbControl);
    // For display: btOkClick sets the date, not the user.
    edDate->setEnabled(false);
    edDate->setFixedWidth(90);
    cl->addWidget(edDate);
    bottom->addWidget(gbControl, 1);
    btStart = new QPushButton("Старт", this);
    QFont bold = btStart->font();
    bold.setBold(true);
    btStart->setFont(bold);
    btOk = new QPushButton("Ok", this);
    btCancel = new QPushButton("Отменить", this);
    for (QPushButton* b : {btStart, btOk, btCancel}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    connect(btStart, &QPushButton::clicked, this, &TFormCalibr::btStartClick);
    connect(btOk, &QPushButton::clicked, this, &TFormCalibr::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &TFormCalibr::btCancelClick);
    layout->addLayout(bottom);
}

// edName is not created by AddEdit and so is missing from edits_; it is answered separately.
// Unknown names give null.
QLineEdit* TFormCalibr::Edit(const std::string& name) const {
    if (name == "edName") return edName;
    const auto it = edits_.find(name);
    return it == edits_.end() ? nullptr : it->second;
}

// Takes the name from kSpins without the "Up" suffix, such as "sbUa"; null if there is no such
// pair.
QToolButton* TFormCalibr::SpinUp(const std::string& name) const {
    const auto it = spins_.find(name);
    return it == spins_.end() ? nullptr : it->second.first;
}

QToolButton* TFormCalibr::SpinDown(const std::string& name) const {
    const auto it = spins_.find(name);
    return it == spins_.end() ? nullptr : it->second.second;
}

// Copies the record into the controls. setText does not emit editingFinished, so filling the edits
// neither validates nor sends anything. The texts are rounded to the digits of the field, while
// the record keeps its full value.
void TFormCalibr::ShowValues() {
    edDate->setText(QString::fromStdString(FormatDateText(Calibration.CalibrationDate)));
    edName->setText(QString::fromStdString(Calibration.CalibratorName));
    for (const Field& f : kFields)
        edits_.at(f.name)->setText(
            QString::fromStdString(FormatFixed(f.ref(Calibration), f.digits)));
}

// Handler of all edits in kFields: validates the text, stores the result in the record and passes
// it on if the signal runs.
void TFormCalibr::edChange(const Field& f) {
    QLineEdit* e = edits_.at(f.name);
    // A reference into the record: the assignments below change Calibration itself, and the old
    // value goes to the validator along with the text.
    double& value = f.ref(Calibration);
    const TDeviceRangeTable& t = DeviceRangeTable;
    switch (f.limit) {
        case Limit::None:
            value = ValidateFloatEdit(e, f.digits, value);
            break;
        case Limit::UAC:
            // Here and below the upper limit comes before the lower one in the arguments.
            value = ValidateFloatEditRange(e, f.digits, "", t.UMaxAC, 0, value);
            break;
        case Limit::IAC:
            value = ValidateFloatEditRange(e, f.digits, "", t.IMaxAC, 0, value);
            break;
        case Limit::Angle:
            // A full turn either way is accepted, so -120 and 240 can both be entered for the same
            // angle.
            value = ValidateFloatEditRange(e, f.digits, "", 360, -360, value);
            break;
        case Limit::Freq:
            value = ValidateFloatEditRange(e, f.digits, "", t.FreqMax, t.FreqMin, value);
            break;
        case Limit::UDC:
            // DC values may have either sign, so the lower limit is the negated maximum; AC
            // amplitudes start at 0.
            value = ValidateFloatEditRange(e, f.digits, "", t.UMaxDC, -t.UMaxDC, value);
            break;
        case Limit::IDC:
            value = ValidateFloatEditRange(e, f.digits, "", t.IMaxDC, -t.IMaxDC, value);
            break;
        case Limit::Delay:
            // The upper limit is close to the largest double, so in practice just negative times
            // are out of range.
            value = ValidateFloatEditRange(e, f.digits, "", 1.7e308, 0, value);
            break;
    }
    // The record already holds the new value here, so the send passes it on. A changed step waits
    // for the next click on an arrow.
    if (f.role != Role::Step && !Stopped) SendCalibrationOutput(PageKind(), true);
}

void TFormCalibr::SpinClick(const Spin& s, bool up) {
    double& k = s.coefficient(Calibration);
    k += up ? s.step(Calibration) : -s.step(Calibration);
    edits_.at(s.edit)->setText(QString::fromStdString(FormatFixed(k, 5)));
    if (!Stopped) SendCalibrationOutput(PageKind(), true);
}

// Everything but the DC page counts as AC, the binary-outputs page included; PageChanged disables
// the start button there.
int TFormCalibr::PageKind() const {
    return PageMain->currentWidget() == sheetKConst ? ckDC : ckAC;
}

// Refuses to leave the page during a run, since PageKind takes the kind of output from the current
// page and the next send would switch it. The disabled tab bar stops the user; this also covers
// changes made by other means.
void TFormCalibr::PageChanged(int index) {
    if (!Stopped) {  // no page change while the signal runs
        // Without the blocker, going back to the old page would emit currentChanged and enter this
        // method again.
        const QSignalBlocker block(PageMain);
        PageMain->setCurrentIndex(lastPage_);
        return;
    }
    // Updated just for accepted changes, so it is the page to return to.
    lastPage_ = index;
    btStart->setEnabled(PageMain->widget(index) != sheetBOut);
}

// Gives link_ as long as the global DataModuleCom still points to the same object, else null. It
// compares pointers without using the object, so ask here each time and do not use link_ directly.
TDataModuleCom* TFormCalibr::Link() const {
    return link_ && link_ == DataModuleCom ? link_ : nullptr;
}

// Without a link the send is dropped silently. live is false for the send that starts a run and
// true for changes made during it.
void TFormCalibr::SendCalibrationOutput(int kind, bool live) {
    if (TDataModuleCom* link = Link()) output_.Send(*link, kind, live);
}

// One button starts and stops. All checks come before the first change of state, so a refused
// start leaves the window as it was.
void TFormCalibr::btStartClick() {
    // The timer tells whether a run is on; the caption cannot, because blinking empties it.
    if (TimerC.Enabled()) {
        StopSteps();
        return;
    }
    TDataModuleCom* link = Link();
    if (!link || !LinkSwitchLetsRunStart()) return;
    if (!link->LinkUp()) {
        ShowWarning(NoLinkPortText());
        return;
    }
    if (main_) main_->setEnabled(false);
    // From here on edits are sent as they are made, and closing and page changes are refused.
    Stopped = false;
    PageMain->tabBar()->setEnabled(false);
    btOk->setEnabled(false);
    btCancel->setEnabled(false);
    link->ComTimer.SetEnabled(false);
    TimerC.SetInterval(400);
    TimerC.SetEnabled(true);
    btStart->setText("Стоп");
    btStart->setStyleSheet("color: red");
    // Comes last: should the abort hook fire during the send, StopCalibration finds the timer
    // running and can undo all of the above.
    SendCalibrationOutput(PageKind(), false);
}

// Takes back what btStartClick locked, then stops the output. The timer goes off before the link
// is called, so an abort reported from there finds no run in StopCalibration and does not come
// back here. The caption is set anew because the blinking may have left it empty.
void TFormCalibr::StopSteps() {
    if (main_) main_->setEnabled(true);
    Stopped = true;
    PageMain->tabBar()->setEnabled(true);
    btOk->setEnabled(true);
    btCancel->setEnabled(true);
    TimerC.SetEnabled(false);
    btStart->setText("Старт");
    btStart->setStyleSheet("color: black");
    if (TDataModuleCom* link = Link()) link->StopOutput();  // a port error is ignored there
}

// Installed as the link's OnRegimeAbort. It may be called at any time; without a run it does
// nothing.
void TFormCalibr::StopCalibration() {
    if (TimerC.Enabled()) StopSteps();
}

void TFormCalibr::ResetCalibrationStart() {
    TimerC.SetEnabled(false);
    btStart->setText("Старт");
    btStart->setStyleSheet("color: black");
}

// Blinks the button: the caption shows for 400 ms and is blank for 100 ms. The caption itself is
// the blink state, so each tick swaps it and sets the time until the next one.
void TFormCalibr::TimerCTimer() {
    if (!btStart->text().isEmpty()) {
        btStart->setText("");
        TimerC.SetInterval(100);
    } else {
        btStart->setText("Стоп");
        TimerC.SetInterval(400);
    }
}

// The order matters: the date goes into the record before the file is written, and
// SavedCalibration takes the finished record before close(), whose handler would otherwise restore
// the old values.
void TFormCalibr::btOkClick() {
    Calibration.CalibrationDate = CurrentDate();
    WriteCalibrationFile(SystemValue.ProgramFolder, Calibration);
    SavedCalibration = Calibration;  // nothing to put back at close
    close();
}

void TFormCalibr::btCancelClick() {
    close();  // the close puts the record back
}

// Takes over the link's callbacks for the time the window is open. The two handlers capture this
// and must be removed before the window goes.
void TFormCalibr::InstallLinkHooks() {
    TDataModuleCom* link = Link();
    if (!link) return;
    link->OnRegimeAbort = [this] { StopCalibration(); };
    link->OnRunReset = [this] { ResetCalibrationStart(); };
    // Handlers left here by another module would otherwise still be called during the calibration.
    link->OnBinaryInputEvents = nullptr;
    link->OnBinaryOutputState = nullptr;
    link->OnBinaryInputState = nullptr;
    link->OnRegimeStart = nullptr;
    link->OnRegimeEnd = nullptr;
    link->OnRunTime = nullptr;
}

// Acts just for the window in FormCalibr. A closed window is deleted a little later, and by then a
// new one may have installed its hooks; the test keeps the old window's destructor from clearing
// them.
void TFormCalibr::RemoveLinkHooks() {
    TDataModuleCom* link = Link();
    if (!link || !FormCalibr || FormCalibr != this) return;
    link->OnRegimeAbort = nullptr;
    link->OnRunReset = nullptr;
}

void TFormCalibr::closeEvent(QCloseEvent* e) {
    // A repeated close must not restore the record or call OnModuleClose a second time.
    if (closed_) {
        e->accept();
        return;
    }
    if (!Stopped) {  // not while the signal runs
        e->ignore();
        return;
    }
    // Cancel, and the close box too: edits not confirmed with OK are not left in use without
    // being in the calibration file.
    const TDateTime date = Calibration.CalibrationDate;
    // After OK both records are equal and this changes nothing; after Cancel it drops all edits
    // made since the window opened.
    Calibration = SavedCalibration;
    // The date is exempt from the restoring and stays as it was in the current record.
    Calibration.CalibrationDate = date;
    closed_ = true;
    // Has to come before FormCalibr is cleared below, or the hooks would stay installed.
    RemoveLinkHooks();
    // Called with the record already restored and the hooks removed, while FormCalibr still points
    // to this window.
    if (OnModuleClose) OnModuleClose();
    e->accept();
    if (FormCalibr == this) FormCalibr = nullptr;
}

// Opens the window, or brings the open one to the front and returns it; in that case the arguments
// are ignored and the unsaved edits stay. The window deletes itself on close, so callers must not
// keep the pointer beyond that.
TFormCalibr* OpenCalibration(QWidget* mainWindow, TDataModuleCom* link) {
    if (FormCalibr) {
        FormCalibr->raise();
        FormCalibr->activateWindow();
        return FormCalibr;
    }
    auto* w = new TFormCalibr(mainWindow, link);
    FormCalibr = w;
    w->Stopped = true;
    // The copy that closing restores; it has to be taken before the user can edit anything.
    w->SavedCalibration = Calibration;
    w->show();
    w->ShowValues();
    // Done after show(), when the layout has settled the size. On a 1920 x 1040 area the centre is
    // (959, 519); an 800 x 600 window has its own at (399, 299) and so moves to (560, 220).
    if (const QScreen* screen = w->screen())  // centred on the desktop
        w->move(screen->availableGeometry().center() - w->rect().center());
    w->InstallLinkHooks();
    return w;
}
