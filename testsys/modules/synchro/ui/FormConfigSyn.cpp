/*
 * Lets the user recolour the synchronizer's display on copies and hands the result back only on
 * OK. One table drives the dialog: the constructor builds a button, a panel and a label from each
 * row, and the row number then links the table with the three arrays. Choosing the other colour
 * set runs SetChanged, which enables or disables rows and repaints; a click on a row's button
 * finds its item through ItemOf and writes the picked colour to Colors. ExecuteConfigSyn fills the
 * copies before it shows them, since the constructor runs earlier.
 */
#include "testsys/modules/synchro/ui/FormConfigSyn.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/MessageService.h"

namespace {

struct RowSpec {
    const char* Group;  // the row opens this group (or continues the last one when null)
    const char* Caption;
    const char* Name;
    TSynchroColorItem Display;
    int Report;  // the report item, or -1: one colour only
};

// The position here is the index into Panels, Buttons and Labels. The first row must name a group,
// because the constructor has no grid until one is opened.
const RowSpec kRowSpecs[TFormConfigSyn::kRows] = {
    {"Окно синхронизации", "Характеристика", "Window", sciWindow, sciWindowReport},
    {nullptr, "Погрешности", "TolWindow", sciTolerance, sciToleranceReport},
    {"Точки тестирования", "Множество точек тестирования", "TestPoint", sciTestPoints,
     sciTestPointsReport},
    {nullptr, "Вибраная точка", "SelectPoint", sciSelected, -1},
    {nullptr, "Точка тестирования", "ActivePoint", sciActivePoint, -1},
    {"Результат тестирования", "Успешный", "RealPointP", sciPass, sciPassReport},
    {nullptr, "Неуспешный", "RealPointN", sciFail, sciFailReport},
    {nullptr, "Неопределенный", "RealPointNP", sciUndefined, sciUndefinedReport},
    {"Стрелка синхроноскопа", "Текущая", "ArrowCurrent", sciArrowLive, -1},
    {nullptr, "Команды", "ArrowCmd", sciArrowCmd, -1},
    {nullptr, "Включения", "ArrowClose", sciArrowClose, -1},
};

}  // namespace

TFormConfigSyn::TFormConfigSyn(QWidget* parent) : TFormConfigTest(parent) {
    PrepareTest(1);
    // The four groups two by two.
    auto* columns = new QGridLayout;
    QGridLayout* grid = nullptr;
    int row = 0, groups = 0;
    for (int r = 0; r < kRows; ++r) {
        const RowSpec& spec = kRowSpecs[r];
        if (spec.Group) {
            auto* box = new QGroupBox(spec.Group);
            box->setObjectName(QString("gb") + spec.Name);
            grid = new QGridLayout(box);
            row = 0;
            // Groups fill two columns row by row: the third one, with groups = 2, lands at row 1,
            // column 0.
            columns->addWidget(box, groups / 2, groups % 2);
            ++groups;
        }
        Buttons[static_cast<size_t>(r)] = AddColorRow(grid, row, 0, QString(spec.Caption) + ":",
                                                      spec.Name, &Panels[static_cast<size_t>(r)]);
        // The label is read back from column 0 of the row just added, so AddColorRow must keep a
        // QLabel there; SetChanged needs it to grey the caption.
        Labels[static_cast<size_t>(r)] =
            qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        Labels[static_cast<size_t>(r)]->setMinimumWidth(
            Labels[static_cast<size_t>(r)]->sizeHint().width());
        ++row;
    }
    graphicsPage_->insertLayout(graphicsPage_->count() - 1, columns);
    for (const char* name : {"rbColorDisplay", "rbColorReport"})
        if (auto* rb = findChild<QRadioButton*>(name))
            connect(rb, &QRadioButton::clicked, this, [this] { SetChanged(); });
    // The size the inherited dialog fixed is made again with the groups added.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    FixSize();
}

int TFormConfigSyn::ItemOf(int row) const {
    const RowSpec& spec = kRowSpecs[row];
    if (ScreenSet()) return spec.Display;
    return spec.Report;
}

void TFormConfigSyn::SetChanged() {
    // The one-set colours are edited on the screen set only.
    const bool screen = ScreenSet();
    for (int r = 0; r < kRows; ++r)
        if (kRowSpecs[r].Report < 0) {
            Buttons[static_cast<size_t>(r)]->setEnabled(screen);
            Labels[static_cast<size_t>(r)]->setEnabled(screen);
        }
    ShowColors();
}

void TFormConfigSyn::ShowColors() {
    TFormConfigTest::ShowColors();
    for (int r = 0; r < kRows; ++r) {
        const int item = ItemOf(r);
        // A row without a report item falls back to its single colour: row 3 in the report set
        // gives -1 and shows sciSelected.
        const TSynchroColorItem shown =
            item >= 0 ? static_cast<TSynchroColorItem>(item) : kRowSpecs[r].Display;
        Panels[static_cast<size_t>(r)]->SetColor(Colors.Get(shown));
    }
}

void TFormConfigSyn::ColorButtonClicked(QAbstractButton* button) {
    for (int r = 0; r < kRows; ++r) {
        if (button != Buttons[static_cast<size_t>(r)]) continue;
        const int item = ItemOf(r);
        if (item < 0) return;
        ColorPanel* panel = Panels[static_cast<size_t>(r)];
        const auto chosen = PickColor(panel->Color());
        if (!chosen) return;
        panel->SetColor(*chosen);
        Colors.Set(static_cast<TSynchroColorItem>(item), *chosen);
        return;
    }
    TFormConfigTest::ColorButtonClicked(button);
}

int ExecuteConfigSyn(TSettings& Settings, TSynchroColors& Colors, QWidget* parent) {
    TFormConfigSyn form(parent ? parent : QApplication::activeWindow());
    form.Config = Settings.StoredConfigGraph;
    form.SettingsCopy = Settings;
    form.Colors = Colors;
    form.ShowColors();
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // Config was edited apart from SettingsCopy, so it must be put back before the whole copy
    // replaces Settings, or the old graph settings would return with it.
    form.SettingsCopy.StoredConfigGraph = form.Config;
    Settings = form.SettingsCopy;
    Colors = form.Colors;
    ApplyContrastAndTextColor(Settings.StoredConfigGraph);
    // Taken after the contrast step, so that ConfigGraph gets the adjusted colours too.
    ConfigGraph = Settings.StoredConfigGraph;
    return mrOk;
}
