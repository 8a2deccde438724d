// Construction of the module window base: its two pages, their controls and captions, and the
// wiring of the controls to the handlers (FormCfgDeviceHandlers.cpp).

#include "testsys/shell/cfgdevice/ui/FormCfgDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"

namespace {

constexpr int kNameDisabledWidth = 140;
constexpr int kTimePanelWidth = 56;
constexpr int kNumberEditWidth = 72;

/// The link's binary-output hook of one window; a window clears it when it goes only while
/// the hook is still its own.
struct OutputStateHook {
    // Not owned; the window's destructor compares it with this to tell whose hook is installed.
    TFormCfgDevice* Form;
    void operator()(uint8_t states) const { Form->ShowOutputStates(states); }
};

QLabel* Caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

QLineEdit* NumberEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setFixedWidth(kNumberEditWidth);
    e->setAlignment(Qt::AlignRight);
    return e;
}

/// A titled row of labelled edits inside a group.
QGroupBox* EditGroup(const QString& title, const std::vector<std::pair<QString, QLineEdit*>>& rows,
                     QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(g);
    grid->setContentsMargins(6, 4, 6, 4);
    int r = 0;
    for (const auto& [label, edit] : rows) {
        // RangeEdit creates its edits without a parent; from here the group owns them and deletes
        // them.
        edit->setParent(g);
        grid->addWidget(Caption(label, g), r, 0);
        grid->addWidget(edit, r, 1);
        ++r;
    }
    return g;
}

QComboBox* EditableCombo(QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    // Without NoInsert, Enter would add the typed text to the list as a new item; the list must
    // hold only the items the code puts there.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(12);
    // The width follows the 12 characters set above instead of the longest item, so a long contact
    // name does not widen the column.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

}  // namespace

// Both pages must exist before the lamps are set: the lamp labels are on the General page, but
// their pictures come from the legend on the Configuration page.
TFormCfgDevice::TFormCfgDevice(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    pageMain = new QTabWidget(this);
    layout->addWidget(pageMain);
    pageGeneral = BuildGeneralPage();
    pageConfig = BuildConfigPage();
    pageMain->addTab(pageGeneral, "Загальна");
    pageMain->addTab(pageConfig, "Конфигурация");
    // Connected after the tabs are added, because adding the first tab to an empty QTabWidget
    // already emits currentChanged. The handler then runs pageConfigShow each time the
    // Configuration page becomes the current one.
    connect(pageMain, &QTabWidget::currentChanged, this, [this](int) {
        if (pageMain->currentWidget() == pageConfig) pageConfigShow();
    });
    for (int k = 0; k < 8; ++k) {
        SetInputLamp(k, false);
        SetOutputLamp(k, false);
    }
    // There is one hook for the whole link, so the window built last takes it over from an earlier
    // one and receives the output states.
    if (DataModuleCom) DataModuleCom->OnBinaryOutputState = OutputStateHook{this};
}

TFormCfgDevice::~TFormCfgDevice() {
    if (!DataModuleCom) return;
    // target gives null when the hook is empty or holds a callable of another type. If window A
    // was built before window B, the hook's Form is B: destroying A leaves it in place, and
    // destroying B clears it, so the link does not call a deleted window.
    const auto* hook = DataModuleCom->OnBinaryOutputState.target<OutputStateHook>();
    if (hook && hook->Form == this) DataModuleCom->OnBinaryOutputState = nullptr;
}

// ---- General page ----------------------------------------------------------------------------

QWidget* TFormCfgDevice::BuildGeneralPage() {
    // Created without a parent; addTab in the constructor hands the page over to the tab widget.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);

    gbBinarIn = new QGroupBox("Бинарные входы", page);
    auto* gin = new QGridLayout(gbBinarIn);
    gin->setHorizontalSpacing(4);
    for (int i = 0; i < 8; ++i) {
        auto* cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(Caption(QString::number(i + 1), gbBinarIn));
        pnLampIn[i] = new QFrame(gbBinarIn);
        pnLampIn[i]->setFrameShape(QFrame::StyledPanel);
        auto* lampLayout = new QHBoxLayout(pnLampIn[i]);
        lampLayout->setContentsMargins(1, 1, 1, 1);
        imLampIn[i] = new QLabel(pnLampIn[i]);
        lampLayout->addWidget(imLampIn[i]);
        cell->addWidget(pnLampIn[i]);
        pnNameIn[i] = new QLabel(gbBinarIn);
        pnNameIn[i]->setFrameShape(QFrame::StyledPanel);
        pnNameIn[i]->setAutoFillBackground(true);
        pnNameIn[i]->setFixedWidth(kNameDisabledWidth);
        cell->addWidget(pnNameIn[i]);
        pnTimeIn[i] = new QLabel(gbBinarIn);
        pnTimeIn[i]->setFixedWidth(kTimePanelWidth);
        pnTimeIn[i]->setAlignment(Qt::AlignCenter);
        // A QLabel does not fill its own background by default; without this the black Window
        // colour set below would not show.
        pnTimeIn[i]->setAutoFillBackground(true);
        QPalette pal = pnTimeIn[i]->palette();
        pal.setColor(QPalette::Window, Qt::black);
        // The same green as kAbsoluteTimeColor, the colour of a time measured from the run start.
        pal.setColor(QPalette::WindowText, QColor(0, 255, 0));
        pnTimeIn[i]->setPalette(pal);
        cell->addWidget(pnTimeIn[i]);
        cell->addStretch(1);
        // Two rows of four: input 6 (i = 5) goes to row 1, column 1.
        gin->addLayout(cell, i / 4, i % 4);
    }
    v->addWidget(gbBinarIn);

    gbBinarOut = new QGroupBox("Бинарные выходы", page);
    auto* gout = new QHBoxLayout(gbBinarOut);
    for (int j = 0; j < 8; ++j) {
        gout->addWidget(Caption(QString::number(j + 1), gbBinarOut));
        pnLampOut[j] = new QFrame(gbBinarOut);
        pnLampOut[j]->setFrameShape(QFrame::StyledPanel);
        pnLampOut[j]->setAutoFillBackground(true);
        auto* lampLayout = new QHBoxLayout(pnLampOut[j]);
        lampLayout->setContentsMargins(3, 3, 3, 3);
        imLampOut[j] = new QLabel(pnLampOut[j]);
        // 16 is the side of the lamp pixmap. With the margins of 3 it takes 22 of the frame's 26
        // pixels, which leaves 2 on each side for the border.
        imLampOut[j]->setFixedSize(16, 16);
        lampLayout->addWidget(imLampOut[j]);
        pnLampOut[j]->setFixedSize(26, 26);
        // Both the frame and the label are watched, since a double click on the picture reaches
        // the label first and one on the margin goes to the frame.
        pnLampOut[j]->installEventFilter(this);
        imLampOut[j]->installEventFilter(this);
        gout->addWidget(pnLampOut[j]);
        gout->addSpacing(10);
    }
    gout->addStretch(1);
    v->addWidget(gbBinarOut);
    v->addStretch(1);
    return page;
}

// ---- Configuration page ----------------------------------------------------------------------

QWidget* TFormCfgDevice::BuildConfigPage() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    left->addWidget(BuildDeviceGroup());
    left->addWidget(BuildACGroup());
    left->addWidget(BuildDCGroup());
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildOutputsGroup());
    right->addWidget(BuildInputsGroup());
    right->addWidget(BuildLegendGroup());
    right->addStretch(1);
    // The groups were built without a parent. Adding the columns to h, which is the page's own
    // layout, makes the page their parent.
    h->addLayout(left);
    h->addLayout(right, 1);
    return page;
}

QGroupBox* TFormCfgDevice::BuildDeviceGroup() {
    auto* g = new QGroupBox("Устройство");
    auto* grid = new QGridLayout(g);
    const char* const labels[4] = {"Станция / подстанция", "Присоединение", "Устройство",
                                   "Проверяющий"};
    // The addresses of the members let the loop create the edits in place. The order must match
    // the labels and the index k that edNameExit receives: 0 is the station, 3 the last field.
    QLineEdit** edits[4] = {&edNameStation, &edNameFider, &edNameDevice, &edNameControl};
    for (int k = 0; k < 4; ++k) {
        *edits[k] = new QLineEdit(g);
        (*edits[k])->setMinimumWidth(220);
        grid->addWidget(Caption(QString(labels[k]) + ":", g), k, 0);
        grid->addWidget(*edits[k], k, 1);
        connect(*edits[k], &QLineEdit::editingFinished, this, [this, k] { edNameExit(k); });
    }
    return g;
}

// Creates the edit for one TCfgRangeEdit value and files it in edRange under that tag. The AC
// group creates ten and the DC group four, which covers all kCfgRangeEditCount entries; a new enum
// value needs its own call here, or its entry has no edit.
QLineEdit* TFormCfgDevice::RangeEdit(int tag) {
    QLineEdit* e = NumberEdit(nullptr);
    edRange[tag] = e;
    // editingFinished comes on Enter or when the focus leaves, not on each key, so half-typed
    // numbers are not validated. Setting the text from code does not emit it.
    connect(e, &QLineEdit::editingFinished, this, [this, tag] { edCfgRangeExit(tag); });
    return e;
}

QGroupBox* TFormCfgDevice::BuildACGroup() {
    auto* g = new QGroupBox("Переменный ток");
    auto* grid = new QGridLayout(g);
    // The tag, not the place on the page, ties an edit to its value: these two come first on
    // screen but have the tags 12 and 13. Groups can therefore be rearranged without touching the
    // enum.
    gbF = EditGroup("Частота, Гц", {{"fном:", RangeEdit(reF)}, {"D", RangeEdit(redF)}}, g);
    grid->addWidget(gbF, 0, 0);
    grid->addWidget(
        EditGroup("Первичные U, кВ",
                  {{"Uном.л:", RangeEdit(reUnomLP)}, {"Uном.ф:", RangeEdit(reUnomFP)}}, g),
        0, 1);
    grid->addWidget(EditGroup("Вторичные U, В",
                              {{"Uном.л:", RangeEdit(reUnomL)},
                               {"Uном.ф:", RangeEdit(reUnomF)},
                               {"Umax ф:", RangeEdit(reUmax)}},
                              g),
                    1, 1);
    grid->addWidget(EditGroup("Первичные I, кА", {{"Iном:", RangeEdit(reINomP)}}, g), 0, 2);
    grid->addWidget(EditGroup("Вторичные I, А",
                              {{"Iном:", RangeEdit(reINom)}, {"Imax:", RangeEdit(reImax)}}, g),
                    1, 2);
    eddUFi = NumberEdit(g);
    eddUFi->setVisible(false);
    eddUFi->setReadOnly(true);
    return g;
}

QGroupBox* TFormCfgDevice::BuildDCGroup() {
    auto* g = new QGroupBox("Постоянный ток");
    auto* h = new QHBoxLayout(g);
    h->addWidget(
        EditGroup("U, В", {{"Umax:", RangeEdit(reUmaxC)}, {"Uном:", RangeEdit(reUnomC)}}, g));
    h->addWidget(
        EditGroup("I, А", {{"Imax:", RangeEdit(reImaxC)}, {"Iном:", RangeEdit(reInomC)}}, g));
    h->addStretch(1);
    return g;
}

QGroupBox* TFormCfgDevice::BuildOutputsGroup() {
    auto* g = new QGroupBox("Бинарные выходы");
    auto* grid = new QGridLayout(g);
    grid->setVerticalSpacing(2);
    grid->addWidget(Caption("Название", g), 0, 1);
    grid->addWidget(Caption("Старт", g), 0, 2);
    grid->addWidget(Caption("Режим", g), 0, 3);
    grid->addWidget(Caption("Время", g), 0, 4);
    for (int j = 0; j < 8; ++j) {
        // Row 0 holds the headings, so output j sits in row j + 1, which is also the number on its
        // check box.
        const int r = j + 1;
        cbOut[j] = new QCheckBox(QString::number(j + 1), g);
        grid->addWidget(cbOut[j], r, 0);
        // clicked comes only from the user, so setting the box from the configuration with
        // setChecked does not run the handler. The lambdas in this loop capture j by value because
        // they outlive it.
        connect(cbOut[j], &QCheckBox::clicked, this, [this, j] { cbOutClick(j); });

        edNameOut[j] = new QLineEdit(g);
        edNameOut[j]->setMinimumWidth(110);
        grid->addWidget(edNameOut[j], r, 1);
        connect(edNameOut[j], &QLineEdit::editingFinished, this, [this, j] { edNameOutExit(j); });

        cbStanOut[j] = new QComboBox(g);
        cbStanOut[j]->setIconSize(ContactSymbolPixmap(0).size());
        cbStanOut[j]->addItem(QIcon(ContactSymbolPixmap(0)), QString(), QStringLiteral("0"));
        // The items have no text, only pictures, and the item's index equals the state it shows.
        // That index is passed on to BinarOutChange, so the two items must stay in this order.
        cbStanOut[j]->addItem(QIcon(ContactSymbolPixmap(1)), QString(), QStringLiteral("1"));
        grid->addWidget(cbStanOut[j], r, 2);
        // Unlike currentIndexChanged, activated is not emitted when code selects an item, so
        // showing a stored state does not count as a manual switch.
        connect(cbStanOut[j], &QComboBox::activated, this,
                [this, j](int index) { BinarOutChange(j, index); });

        cbRegOut[j] = EditableCombo(g);
        grid->addWidget(cbRegOut[j], r, 3);
        // A picked item arrives through activated and typed text through editingFinished; both
        // lead to the same handler. Picking an item and then leaving the combo can call it twice
        // for one choice, so it must tolerate a repeat with the same text.
        connect(cbRegOut[j], &QComboBox::activated, this, [this, j](int) { cbRegOutExit(j); });
        connect(cbRegOut[j]->lineEdit(), &QLineEdit::editingFinished, this,
                [this, j] { cbRegOutExit(j); });

        edTimeOut[j] = NumberEdit(g);
        grid->addWidget(edTimeOut[j], r, 4);
        connect(edTimeOut[j], &QLineEdit::editingFinished, this, [this, j] { edTimeOutExit(j); });
    }
    // Only the name and mode columns take up spare width; the others keep the size of their
    // contents.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return g;
}

QGroupBox* TFormCfgDevice::BuildInputsGroup() {
    auto* g = new QGroupBox("Бинарные входы");
    auto* grid = new QGridLayout(g);
    grid->setVerticalSpacing(2);
    grid->addWidget(Caption("Название", g), 0, 1);
    grid->addWidget(Caption("Положение", g), 0, 2);
    grid->addWidget(Caption("Фиксация времени", g), 0, 3);
    grid->addWidget(Caption("Режим", g), 0, 4);
    for (int i = 0; i < 8; ++i) {
        const int r = i + 1;
        cbIn[i] = new QCheckBox(QString::number(i + 1), g);
        grid->addWidget(cbIn[i], r, 0);
        connect(cbIn[i], &QCheckBox::clicked, this, [this, i] { cbInClick(i); });

        edNameIn[i] = new QLineEdit(g);
        edNameIn[i]->setMinimumWidth(110);
        grid->addWidget(edNameIn[i], r, 1);
        connect(edNameIn[i], &QLineEdit::editingFinished, this, [this, i] { edNameInExit(i); });

        // The box stores no state: it asks the configuration at each paint and shows an open
        // contact while Config is null. A changed State therefore becomes visible only when the
        // box is repainted.
        pbStanIn[i] =
            new TContactStateBox([this, i] { return Config ? Config->BinaryIn[i].State : 0; }, g);
        grid->addWidget(pbStanIn[i], r, 2);

        cbTime[i] = EditableCombo(g);
        grid->addWidget(cbTime[i], r, 3);
        // Wired in the same two ways as the outputs' mode combo: an item such as another input, or
        // a typed time.
        connect(cbTime[i], &QComboBox::activated, this, [this, i](int) { cbFixTimeExit(i); });
        connect(cbTime[i]->lineEdit(), &QLineEdit::editingFinished, this,
                [this, i] { cbFixTimeExit(i); });

        cbReg[i] = new QComboBox(g);
        // Items are added in the order of the array, so the index of the chosen item is the action
        // number.
        for (const char* action : kInputActionNames) cbReg[i]->addItem(action);
        grid->addWidget(cbReg[i], r, 4);
        connect(cbReg[i], &QComboBox::activated, this, [this, i](int) { cbRegInChange(i); });
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return g;
}

// Besides explaining the colours, imRed and imBlack are the store from which SetInputLamp and
// SetOutputLamp take their pictures. They must be created before the first lamp is set and keep
// their pixmaps as long as the window lives.
QGroupBox* TFormCfgDevice::BuildLegendGroup() {
    auto* g = new QGroupBox("Положение бинарных входов (выходов)");
    auto* h = new QHBoxLayout(g);
    imRed = new QLabel(g);
    imRed->setPixmap(LampPixmap(true));
    imBlack = new QLabel(g);
    imBlack->setPixmap(LampPixmap(false));
    h->addWidget(imRed);
    h->addWidget(Caption("замкнутый", g));
    h->addSpacing(20);
    h->addWidget(imBlack);
    h->addWidget(Caption("разомкнутый", g));
    h->addStretch(1);
    return g;
}

// ---- the lamps -------------------------------------------------------------------------------

void TFormCfgDevice::SetInputLamp(int i, bool on) {
    inLampOn_[i] = on;
    // The label gets a copy of the legend's picture, so lamp and legend look the same; the flag
    // above keeps the state, which cannot be read back from a pixmap.
    imLampIn[i]->setPixmap((on ? imRed : imBlack)->pixmap());
}

void TFormCfgDevice::SetOutputLamp(int j, bool on) {
    outLampOn_[j] = on;
    imLampOut[j]->setPixmap((on ? imRed : imBlack)->pixmap());
}

// Sees the events of the eight output lamps before they do and turns a double click into
// BinarOutChange for that output; everything else goes on to the base class.
bool TFormCfgDevice::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int j = 0; j < 8; ++j)
            if (watched == pnLampOut[j] || watched == imLampOut[j]) {
                BinarOutChange(j);
                // True ends the event here. Otherwise a double click on the label would pass on to
                // the frame behind it, which has the same filter, and BinarOutChange would run
                // twice.
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}
