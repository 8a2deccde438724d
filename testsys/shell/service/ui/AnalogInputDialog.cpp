/*
 * Edits the conditions, measuring functions and mutual angles of the analog inputs, one tab per
 * input. The dialog works on its own copy, config_: BuildPage creates an input's widgets and
 * connects them to that copy, then Fill shows the stored values in them. Check boxes and mode
 * lists write their change at once, while thresholds go through ThresholdEdited when the editing
 * of a field ends. ExecuteAnalogInputConfig hands the copy back only when the dialog was accepted.
 */
#include "testsys/shell/service/ui/AnalogInputDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/service/ui/DialogButtons.h"

namespace {

const char* const kConditionNames[5] = {"Запуск устройства", "Остановка устройства",
                                        "Фиксация времени", "Остановка режима",
                                        "Запуск бинарного выхода"};
const char* const kFunctionNames[5] = {"Постоянная составляющая", "Переменная составляющая",
                                       "Максимальное", "Минимальное", "Частота"};

/// The pictures of the three modes: the value crossing the threshold upwards, downwards, or
/// either way.
QIcon ModePicture(int mode) {
    QPixmap pm(28, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    p.drawLine(0, 8, 27, 8);
    p.setPen(QPen(Qt::black, 2));
    auto arrow = [&](int x, bool up) {
        // y grows downwards, so the upward arrow has its tip at 2 and its tail at 14. The wings
        // end 4 pixels from the tip, at 6 or 10.
        const int tip = up ? 2 : 14, tail = up ? 14 : 2, wing = up ? 6 : 10;
        p.drawLine(x, tail, x, tip);
        p.drawLine(x, tip, x - 3, wing);
        p.drawLine(x, tip, x + 3, wing);
    };
    // Mode 2 draws both arrows side by side at x = 9 and 19; a single arrow stands in the middle
    // at 14.
    if (mode == 0 || mode == 2) arrow(mode == 2 ? 9 : 14, true);
    if (mode == 1 || mode == 2) arrow(mode == 2 ? 19 : 14, false);
    return QIcon(pm);
}

QString PageCaption(int c) {
    // Voltage and current inputs are each numbered from 1: c = 1 is voltage input 2, and c = 4 is
    // current input 2, as 4 % 3 + 1 = 2.
    return QString("%1 № %2").arg(IsCurrentInput(c) ? "Тока" : "Напряжения").arg(c % 3 + 1);
}

int InputCount() {
    // The link's count is limited to the six pages that exist; a negative one counts as no inputs.
    return std::clamp(AnalogInputCount, 0, 6);
}

}  // namespace

TFormCfgAnalogInput::TFormCfgAnalogInput(const TAnalogInputConfig& config, QWidget* parent)
    : QDialog(parent), config_(config) {
    setWindowTitle("Конфигурация аналоговых входов");
    auto* main = new QVBoxLayout(this);
    pcInputs = new QTabWidget(this);
    // The dialog is as wide as its tabs, so that every input's tab shows without scrolling.
    pcInputs->setUsesScrollButtons(false);
    // All six pages are built and filled whatever the count, and those beyond it are only hidden,
    // so their settings come back unchanged on acceptance. BuildPage must run before Fill, which
    // uses the widget pointers it stores in pages_.
    for (int c = 0; c < 6; ++c) {
        pcInputs->addTab(BuildPage(c), PageCaption(c));
        Fill(c);
        pcInputs->setTabVisible(c, c < InputCount());
    }
    main->addWidget(pcInputs);
    AddDialogButtons(this, main);
    adjustSize();
}

QWidget* TFormCfgAnalogInput::BuildPage(int c) {
    TPage& pg = pages_[c];
    pg.Page = new QWidget;
    auto* layout = new QVBoxLayout(pg.Page);
    auto* grid = new QGridLayout;
    auto* modeHead = new QLabel("Условия", pg.Page);
    grid->addWidget(modeHead, 0, 3);
    for (int b = 0; b < 5; ++b) {
        pg.cbEnabled[b] = new QCheckBox(kConditionNames[b], pg.Page);
        grid->addWidget(pg.cbEnabled[b], b + 1, 0);
        pg.edThreshold1[b] = new QLineEdit(pg.Page);
        pg.edThreshold1[b]->setMaximumWidth(80);
        grid->addWidget(pg.edThreshold1[b], b + 1, 1);
        pg.cbMode[b] = new QComboBox(pg.Page);
        for (int m = 0; m < 3; ++m) pg.cbMode[b]->addItem(ModePicture(m), QString());
        pg.cbMode[b]->setIconSize(QSize(28, 16));
        grid->addWidget(pg.cbMode[b], b + 1, 3);
        // c and b are captured by value, since the loop variables are gone by the time the signal
        // comes.
        connect(pg.cbEnabled[b], &QCheckBox::toggled, this,
                [this, c, b](bool on) { config_[c].Conditions[b].Enabled = on; });
        connect(pg.edThreshold1[b], &QLineEdit::editingFinished, this,
                [this, c, b] { ThresholdEdited(c, b, 1); });
        // `activated` is emitted for a choice by the user only, so setCurrentIndex in Fill does
        // not reach this handler.
        connect(pg.cbMode[b], &QComboBox::activated, this,
                [this, c, b](int m) { config_[c].Conditions[b].Mode = m; });
    }
    pg.edThreshold2 = new QLineEdit(pg.Page);
    pg.edThreshold2->setMaximumWidth(80);
    // Row 5 is that of acStartOutput (4 + 1 for the heading row), the one condition with a second
    // threshold; column 2 is empty in the other rows.
    grid->addWidget(pg.edThreshold2, 5, 2);
    connect(pg.edThreshold2, &QLineEdit::editingFinished, this,
            [this, c] { ThresholdEdited(c, acStartOutput, 2); });
    grid->setColumnStretch(4, 1);
    layout->addLayout(grid);
    // Voltage pages get no such box, which is why Fill tests the pointer.
    if (IsCurrentInput(c)) {
        pg.cbDivide10 = new QCheckBox("/ 10", pg.Page);
        layout->addWidget(pg.cbDivide10);
        connect(pg.cbDivide10, &QCheckBox::toggled, this,
                [this, c](bool on) { config_[c].Divide10 = on; });
    }

    auto* measure = new QGroupBox("Измерения", pg.Page);
    pg.gbMeasure = measure;
    auto* mgrid = new QGridLayout(measure);
    for (int j = 0; j < 5; ++j) {
        pg.cbFunction[j] = new QCheckBox(kFunctionNames[j], measure);
        mgrid->addWidget(pg.cbFunction[j], j / 2, j % 2);
        connect(pg.cbFunction[j], &QCheckBox::toggled, this,
                [this, c, j](bool on) { config_[c].Functions[j] = on; });
    }
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(new QLabel("Взаимный угол с входами:", measure));
    for (int j = 0; j < 6; ++j) {
        // An input has no angle with itself, so its own entry gets no box and Fill skips it.
        if (j == c) continue;
        pg.cbAngle[j] = new QCheckBox(QString::number(j + 1), measure);
        angleRow->addWidget(pg.cbAngle[j]);
        pg.cbAngle[j]->setVisible(j < InputCount());
        connect(pg.cbAngle[j], &QCheckBox::toggled, this,
                [this, c, j](bool on) { config_[c].Angles[j] = on; });
    }
    angleRow->addStretch(1);
    // The five function boxes fill rows 0 to 2 (j = 4 lands in row 2, column 0), so the angles
    // take row 3 across both columns.
    mgrid->addLayout(angleRow, 3, 0, 1, 2);
    layout->addWidget(measure);
    measure->setVisible(AnalogFunctionsAvailable);
    layout->addStretch(1);
    return pg.Page;
}

void TFormCfgAnalogInput::Fill(int c) {
    const TPage& pg = pages_[c];
    const TAnalogInputChannel ch = config_[c];  // the handlers write while the boxes are set
    for (int b = 0; b < 5; ++b) {
        pg.cbEnabled[b]->setChecked(ch.Conditions[b].Enabled);
        pg.edThreshold1[b]->setText(
            QString::fromStdString(FormatFixed(ch.Conditions[b].Threshold1, 2)));
        pg.cbMode[b]->setCurrentIndex(std::clamp(ch.Conditions[b].Mode, 0, 2));
    }
    pg.edThreshold2->setText(
        QString::fromStdString(FormatFixed(ch.Conditions[acStartOutput].Threshold2, 2)));
    if (pg.cbDivide10) pg.cbDivide10->setChecked(ch.Divide10);
    for (int j = 0; j < 5; ++j) pg.cbFunction[j]->setChecked(ch.Functions[j]);
    for (int j = 0; j < 6; ++j)
        if (pg.cbAngle[j]) pg.cbAngle[j]->setChecked(ch.Angles[j]);
    // Puts the copy back, so that filling leaves the channel exactly as it was. A Mode outside
    // 0..2 is clamped in the list only and stays in config_ until the user picks another.
    config_[c] = ch;
}

void TFormCfgAnalogInput::ThresholdEdited(int c, int condition, int which) {
    TAnalogInputCondition& cond = config_[c].Conditions[condition];
    double& value = which == 1 ? cond.Threshold1 : cond.Threshold2;
    QLineEdit* edit = which == 1 ? pages_[c].edThreshold1[condition] : pages_[c].edThreshold2;
    // The limit follows the current state of Divide10: a current input accepts up to 51.2 in
    // magnitude without it and up to 512 with it. The range is symmetric, so negative thresholds
    // are allowed.
    const double limit = AnalogThresholdLimit(c, config_[c].Divide10);
    value = ValidateFloatEditRange(edit, 2, "", limit, -limit, value);
}

int ExecuteAnalogInputConfig(TAnalogInputConfig& config, QWidget* parent) {
    TFormCfgAnalogInput dlg(config, parent);
    // On any result but Accepted, config is left untouched and the edits vanish with the dialog.
    if (dlg.exec() != QDialog::Accepted) return mrCancel;
    config = dlg.Config();
    return mrOk;
}
