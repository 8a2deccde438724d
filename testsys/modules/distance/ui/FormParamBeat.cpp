/*
 * Runs a modal dialog that edits the thirteen numbers of a power-swing regime on a copy. One index
 * from 0 to 12 ties things together: edValue holds the edit, Field gives the matching number in
 * Working, and EditExit picks the limits by it. The dialog itself never touches the caller's
 * regime; ExecuteSwingParamsDialog moves the copy there on apply and on OK, and restores a backup
 * otherwise.
 */
#include "testsys/modules/distance/ui/FormParamBeat.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"

TFormParamBeat::TFormParamBeat(const TConfigGeneral& config, const TDataBeat& regime,
                               QWidget* parent)
    : QDialog(parent), config_(config) {
    setWindowTitle("Параметры");
    setFixedSize(520, 230);
    Working.Assign(regime);
    const QString u = config.Primary ? "кВ" : "В";
    struct Row {
        const char* label;
        QString unit;
    };
    // Builds one group's rows, where first is the index of its top row: 0, 5 and 9 for groups of
    // 5, 4 and 4 rows. The rows must stand in the order used by Field, or an edit would change
    // another number.
    auto build = [this](QGroupBox* box, int first, const std::vector<Row>& rows) {
        for (size_t k = 0; k < rows.size(); ++k) {
            const int y = 20 + static_cast<int>(k) * 26;
            auto* l = new QLabel(rows[k].label, box);
            l->setGeometry(8, y + 2, 40, 18);
            // A reference to the array slot, so the new edit is stored under its overall index;
            // row 2 of the second group becomes edValue[7], RS2.
            QLineEdit*& e = edValue[static_cast<size_t>(first) + k];
            e = new QLineEdit(box);
            e->setGeometry(48, y, 80, 22);
            e->setAlignment(Qt::AlignRight);
            auto* unit = new QLabel(rows[k].unit, box);
            unit->setGeometry(132, y + 2, 30, 18);
            // Captured by value, because the slot runs long after the loop has ended.
            const int index = first + static_cast<int>(k);
            connect(e, &QLineEdit::editingFinished, this, [this, index] { EditExit(index); });
        }
    };
    auto* s1 = new QGroupBox("Система 1", this);
    s1->setGeometry(8, 4, 166, 156);
    build(s1, 0, {{"E1:", u}, {"φ1:", "°"}, {"f1:", "Гц"}, {"RS1:", "Ом"}, {"XS1:", "Ом"}});
    auto* s2 = new QGroupBox("Система 2", this);
    s2->setGeometry(178, 4, 166, 156);
    build(s2, 5, {{"E2:", u}, {"φ2:", "°"}, {"RS2:", "Ом"}, {"XS2:", "Ом"}});
    auto* line = new QGroupBox("Линия", this);
    line->setGeometry(348, 4, 166, 156);
    build(line, 9, {{"R1:", "Ом"}, {"X1:", "Ом"}, {"R0:", "Ом"}, {"X0:", "Ом"}});
    // The texts are set after the three groups have filled edValue. setText does not emit
    // editingFinished, so this does not run EditExit.
    for (int k = 0; k < 13; ++k)
        edValue[static_cast<size_t>(k)]->setText(QString::fromStdString(FormatFixed(*Field(k), 2)));

    btApply = new QPushButton("Применить", this);
    btApply->setGeometry(248, 196, 86, 25);
    btOk = new QPushButton("Ok", this);
    btOk->setGeometry(340, 196, 80, 25);
    btCancel = new QPushButton("Отменить", this);
    btCancel->setGeometry(426, 196, 86, 25);
    connect(btApply, &QPushButton::clicked, this, [this] {
        // Applying leaves the dialog open, and without a callback the button does nothing.
        if (OnApply) OnApply();
    });
    connect(btOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

double* TFormParamBeat::Field(int index) {
    TDataBeat& b = Working;
    // System 2 has no frequency here, so the indexes of the two systems do not run in parallel: RS
    // is 3 for the first and 7 for the second. The pointers lead into Working and stay valid after
    // the return; index is not checked.
    double* fields[13] = {&b.System1.E,
                          &b.System1.Angle,
                          &b.System1.F,
                          &b.System1.RS,
                          &b.System1.XS,
                          &b.System2.E,
                          &b.System2.Angle,
                          &b.System2.RS,
                          &b.System2.XS,
                          &b.R1,
                          &b.X1,
                          &b.R0,
                          &b.X0};
    return fields[index];
}

void TFormParamBeat::EditExit(int index) {
    double& field = *Field(index);
    QLineEdit* e = edValue[static_cast<size_t>(index)];
    double uMax = DeviceRangeTable.UMaxAC;
    // EMFs of primary values get a limit raised by KU: a range of 100 with a ratio of 10 allows
    // 1000.
    if (config_.Primary) uMax *= config_.KU;
    if (index == 0 || index == 5)
        field = ValidateFloatEditRange(e, 2, "", uMax, 0, field);
    else if (index == 1 || index == 6)
        field = ValidateFloatEdit(e, 2, field);
    else if (index == 2)
        field = ValidateFloatEditRange(e, 2, "", DeviceRangeTable.FreqMax, DeviceRangeTable.FreqMin,
                                       field);
    else
        field = ValidateFloatEditRange(e, 2, "", 1.7e308, 0, field);
}

int ExecuteSwingParamsDialog(const TConfigGeneral& config, TDataBeat& regime,
                             const std::function<void()>& onApply, QWidget* parent) {
    TDataBeat backup;
    // Taken before the dialog opens, since applying overwrites the regime while it is still
    // running.
    backup.Assign(regime);
    TFormParamBeat form(config, regime, parent ? parent : QApplication::activeWindow());
    // The callback refers to locals of this function, which is sound because exec returns before
    // they go out of scope.
    form.OnApply = [&] {
        regime.Assign(form.Working);
        if (onApply) onApply();
    };
    // Closing the window or pressing Esc gives a result other than mrOk and counts as cancel.
    const int result = form.exec() == mrOk ? mrOk : mrCancel;
    // Cancel also undoes what was applied: with E1 at 100, applying 110 and then cancelling brings
    // back 100. onApply is not called here, so the caller has to refresh from the returned result.
    regime.Assign(result == mrOk ? form.Working : backup);
    return result;
}
