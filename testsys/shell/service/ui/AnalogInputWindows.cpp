/*
 * Builds the three measuring windows and ties each to the link. A Show function goes through
 * ShowOrFocus, which creates the window if its Instance is null and then brings it to the front.
 * Each constructor sets Instance and, if DataModuleCom exists, installs a panel hook that captures
 * the window and writes the texts it receives into labels. Closing deletes the window, and its
 * destructor clears both Instance and the hook, so the link cannot call into a dead window and the
 * next Show builds a new one.
 */
#include "testsys/shell/service/ui/AnalogInputWindows.h"

#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

#include <algorithm>

#include "graphlib/config/ConfigGraph.h"
#include "testsys/shell/link/DataModuleCom.h"

TFormAInput* TFormAInput::Instance = nullptr;
TFormAInputU* TFormAInputU::Instance = nullptr;
TFormAngleU* TFormAngleU::Instance = nullptr;

namespace {

// Row pitch of the tables: a panel is 23 - 3 = 20 high, and the grid spacing of 3 fills the rest.
constexpr int kRowHeight = 23;
constexpr int kAngleColumnWidth = 82;

// The label arrays hold six rows, so a count outside 0..6 is cut to fit; 0 hides all the panels.
int InputCount() {
    return std::clamp(AnalogInputCount, 0, 6);
}

/// White panels on a white graph background, black ones on any other; the multimeter writes
/// lime on either.
QString PanelStyle(bool lime) {
    const bool white = ConfigGraph.BackgroundColor == 0x00FFFFFF;
    const char* text = lime || !white ? "lime" : "black";
    return QString("QLabel { background: %1; color: %2; border: 1px solid gray; }")
        .arg(white ? "white" : "black", text);
}

// The colours are read from ConfigGraph here, once, so a window already open keeps its colours
// until it is opened again.
QLabel* NewPanel(QWidget* parent, int width) {
    auto* l = new QLabel(parent);
    l->setFixedSize(width, kRowHeight - 3);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(PanelStyle(false));
    return l;
}

/// Top-left of the owner's client area (below its menu bar), in screen coordinates.
QPoint ClientOrigin(QWidget* owner) {
    // Without an owner the offsets count from the screen's corner.
    if (!owner) return {0, 0};
    int top = 0;
    if (auto* mw = qobject_cast<QMainWindow*>(owner); mw && mw->menuBar())
        top = mw->menuBar()->height();
    return owner->mapToGlobal(QPoint(0, top));
}

// Common set-up of the three windows. Qt::Tool turns the child widget into a window of its own
// while the owner stays its parent and still deletes it. Deletion on close is what makes the
// destructor run and release Instance and the hook.
void SetUpTool(QWidget* w, QWidget* owner, const QString& caption, QPoint offset) {
    w->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(caption);
    // With the owner's client corner at (100, 80) and a menu bar 20 high, the origin is (100,
    // 100), and the multimeter with its offset {2, 31} opens at (102, 131).
    w->move(ClientOrigin(owner) + offset);
}

// T must set Instance to null in its destructor; otherwise the next call would raise a deleted
// window. A window that is already open keeps its first owner and its place.
template <class T>
void ShowOrFocus(QWidget* owner) {
    if (!T::Instance) {
        T::Instance = new T(owner);
        T::Instance->show();
    }
    T::Instance->raise();
    T::Instance->activateWindow();
}

}  // namespace

// ---- multimeter ----

TFormAInput::TFormAInput(QWidget* owner) : QWidget(owner) {
    SetUpTool(this, owner, "Мультиметр", {2, 31});
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    pnValue = new QLabel(this);
    QFont f = pnValue->font();
    f.setPointSize(24);
    f.setBold(true);
    pnValue->setFont(f);
    pnValue->setMinimumSize(220, 48);
    pnValue->setAlignment(Qt::AlignCenter);
    pnValue->setStyleSheet(PanelStyle(true));
    grid->addWidget(pnValue, 0, 0);
    Instance = this;
    if (DataModuleCom) {
        // The hook holds a bare this, so it must not outlive the window; the destructor takes it
        // away.
        DataModuleCom->MultimeterPanel = [this](const std::string& t) {
            pnValue->setText(QString::fromStdString(t));
        };
        // Polling runs while the multimeter is open, and the destructor stops it again. Without a
        // link the window opens but stays empty.
        DataModuleCom->TimerAInput.SetEnabled(true);
    }
}

TFormAInput::~TFormAInput() {
    if (Instance == this) Instance = nullptr;
    // The link may already be gone when the owner deletes its windows at shutdown, hence the test.
    if (DataModuleCom) {
        DataModuleCom->MultimeterPanel = nullptr;
        DataModuleCom->TimerAInput.SetEnabled(false);
        DataModuleCom->MultimeterMode = false;
    }
}

// ---- analog inputs ----

TFormAInputU::TFormAInputU(QWidget* owner) : QWidget(owner) {
    SetUpTool(this, owner, "Аналоговые входы", {2, 102});
    static const char* const kColumns[6] = {"Постоянная",  "Переменная", "Максимальное",
                                            "Минимальное", "Частота",    "Время"};
    auto* grid = new QGridLayout(this);
    grid->setSpacing(3);
    grid->setContentsMargins(4, 4, 4, 4);
    // Read once, like the input count: a change of either shows up when the window is next opened.
    const bool functions = AnalogFunctionsAvailable;
    for (int col = 0; col < 6; ++col) {
        auto* head = new QLabel(kColumns[col], this);
        head->setAlignment(Qt::AlignCenter);
        grid->addWidget(head, 0, col + 1);
        // Without the measuring functions just the time column (5) remains. Hidden labels take no
        // room in the grid, so the window shrinks to what is left.
        head->setVisible(functions || col == 5);
    }
    const int count = InputCount();
    for (int row = 0; row < 6; ++row) {
        auto* name = new QLabel(QString("%1:").arg(row + 1), this);
        grid->addWidget(name, row + 1, 0);
        name->setVisible(row < count);
        for (int col = 0; col < 6; ++col) {
            QLabel* p = NewPanel(this, 90);
            panels_[row][col] = p;
            grid->addWidget(p, row + 1, col + 1);
            // All 36 panels are created, hidden or not, so Panel() has a label for each valid
            // pair. With 4 inputs and no functions, rows 1..4 of the time column are visible.
            p->setVisible(row < count && (functions || col == 5));
        }
    }
    Instance = this;
    if (DataModuleCom)
        DataModuleCom->AnalogInputPanel = [this](int input, int column, const std::string& t) {
            if (QLabel* p = Panel(input, column)) p->setText(QString::fromStdString(t));
        };
    adjustSize();
}

TFormAInputU::~TFormAInputU() {
    if (Instance == this) Instance = nullptr;
    if (DataModuleCom) DataModuleCom->AnalogInputPanel = nullptr;
}

// Inputs count from 1 and columns from 0: Panel(1, 5) is panels_[0][5], the time of the first
// input. Anything out of range gives null, which the hook ignores.
QLabel* TFormAInputU::Panel(int input, int column) const {
    if (input < 1 || input > 6 || column < 0 || column > 5) return nullptr;
    return panels_[input - 1][column];
}

// ---- mutual angles ----

TFormAngleU::TFormAngleU(QWidget* owner) : QWidget(owner) {
    SetUpTool(this, owner, "Взаимные углы", {2, 297});
    auto* grid = new QGridLayout(this);
    grid->setSpacing(3);
    grid->setContentsMargins(4, 4, 4, 4);
    const int count = InputCount();
    for (int i = 0; i < 6; ++i) {
        auto* colHead = new QLabel(QString::number(i + 1), this);
        colHead->setAlignment(Qt::AlignCenter);
        grid->addWidget(colHead, 0, i + 1);
        auto* rowHead = new QLabel(QString("%1:").arg(i + 1), this);
        grid->addWidget(rowHead, i + 1, 0);
        colHead->setVisible(i < count);
        rowHead->setVisible(i < count);
    }
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            // An input has no angle against itself: the diagonal entries stay null and their cells
            // empty.
            if (i == j) continue;
            QLabel* p = NewPanel(this, kAngleColumnWidth - 3);
            panels_[i][j] = p;
            grid->addWidget(p, i + 1, j + 1);
            p->setVisible(i < count && j < count);
        }
    Instance = this;
    if (DataModuleCom)
        DataModuleCom->AnglePanel = [this](int input, int other, const std::string& t) {
            if (QLabel* p = Panel(input, other)) p->setText(QString::fromStdString(t));
        };
    adjustSize();
}

TFormAngleU::~TFormAngleU() {
    if (Instance == this) Instance = nullptr;
    if (DataModuleCom) DataModuleCom->AnglePanel = nullptr;
}

// Both numbers count from 1. The diagonal gives null as well as a number out of range, so callers
// have to test the result.
QLabel* TFormAngleU::Panel(int input, int other) const {
    if (input < 1 || input > 6 || other < 1 || other > 6) return nullptr;
    return panels_[input - 1][other - 1];
}

void ShowMultimeter(QWidget* owner) {
    ShowOrFocus<TFormAInput>(owner);
}
void ShowAnalogInputsWindow(QWidget* owner) {
    ShowOrFocus<TFormAInputU>(owner);
}
void ShowAnglesWindow(QWidget* owner) {
    ShowOrFocus<TFormAngleU>(owner);
}
