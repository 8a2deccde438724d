/*
 * Adds the differential module's colour rows to the shared relay colour dialog and fits them into
 * the base's graphics page. The constructor builds three groups, hides the contact groups and
 * hooks the screen/report switch; SetChosen then enables the rows that suit the chosen set and
 * redraws the colours. ExecuteConfigDiffRele fills the form's working copies before showing
 * anything and writes them back only on acceptance.
 */
#include "testsys/modules/relays/ui/FormConfigDiffRele.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

namespace {

/// The caption label left of a colour row's button (same grid row).
QLabel* CaptionOf(QWidget* button) {
    if (!button || !button->parentWidget()) return nullptr;
    // The lookup works only if the button's parent has a grid as its own top layout; otherwise the
    // result is null, which SetChosen tolerates.
    auto* grid = qobject_cast<QGridLayout*>(button->parentWidget()->layout());
    if (!grid) return nullptr;
    const int index = grid->indexOf(button);
    if (index < 0) return nullptr;
    int row = 0, column = 0, rs = 0, cs = 0;
    grid->getItemPosition(index, &row, &column, &rs, &cs);
    // The caption sits two columns left of the button: for a button in column 2 it is the item in
    // column 0.
    QLayoutItem* item = grid->itemAtPosition(row, column - 2);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

}  // namespace

TFormConfigDiffRele::TFormConfigDiffRele(QWidget* parent) : TFormConfigRelayColors(parent) {
    // Screen and report cells alternate through the first six colours; the last two have no report
    // partner.
    Cells = {dcCurve,         dcReportCurve,  dcTolerance,    dcReportTolerance,
             dcPoints,        dcReportPoints, dcPass,         dcReportPass,
             dcFail,          dcReportFail,   dcUndetermined, dcReportUndetermined,
             dcSelectedPoint, dcTestPoint};
    gbHIT = new QGroupBox("Характеристика реле");
    auto* h = new QGridLayout(gbHIT);
    AddCurveRows(h, "Характеристика:");

    gbTestPoints = new QGroupBox("Точки тестирования");
    auto* t = new QGridLayout(gbTestPoints);
    btTestPoint =
        AddColorRow(t, 0, 0, Colon("Множество точек тестирования"), "TestPoint", &pnTestPoint);
    btSelectPoint = AddColorRow(t, 1, 0, Colon("Вибраная точка"), "SelectPoint", &pnSelectPoint);
    btActivePoint =
        AddColorRow(t, 2, 0, Colon("Точка тестирования"), "ActivePoint", &pnActivePoint);
    t->setColumnStretch(3, 1);
    // The row numbers repeat those given to AddColorRow above and must change together with them,
    // or the wrong captions get disabled.
    lbSelectPoint = qobject_cast<QLabel*>(t->itemAtPosition(1, 0)->widget());
    lbActivePoint = qobject_cast<QLabel*>(t->itemAtPosition(2, 0)->widget());

    gbResTest = new QGroupBox("Результат тестирования");
    auto* r = new QGridLayout(gbResTest);
    AddResultRows(r);

    // The module shows the six signals, not the contacts of the test set: the characteristic
    // and the results go beside the signals, the test points under them.
    for (const char* name : {"gbInputs", "gbOutputs"})
        if (auto* g = findChild<QGroupBox*>(name)) g->hide();
    auto* column = new QVBoxLayout;
    column->addWidget(gbHIT);
    column->addWidget(gbResTest);
    QBoxLayout* signalRow = nullptr;
    // Looks for the box layout on the page that directly holds the signal group. Page items that
    // are not box layouts fail the cast and are passed over, and the first match ends the search.
    if (auto* signalGroup = findChild<QGroupBox*>("gbSignals"))
        for (int k = 0; k < graphicsPage_->count() && !signalRow; ++k)
            if (auto* l = qobject_cast<QBoxLayout*>(graphicsPage_->itemAt(k)->layout()))
                if (l->indexOf(signalGroup) >= 0) signalRow = l;
    if (signalRow)
        signalRow->addLayout(column, 1);
    else
        graphicsPage_->insertLayout(graphicsPage_->count() - 1, column);
    graphicsPage_->insertWidget(graphicsPage_->count() - 1, gbTestPoints);

    // After the base's own handling of the two sets.
    for (const char* name : {"rbColorDisplay", "rbColorReport"})
        if (auto* rb = findChild<QRadioButton*>(name))
            connect(rb, &QRadioButton::clicked, this, [this] { SetChosen(); });
    FixSize();
}

void TFormConfigDiffRele::SetChosen() {
    const bool screen = ScreenSet();
    // The list may hold null entries, as CaptionOf can find no label, hence the test before
    // setEnabled.
    std::vector<QWidget*> screenOnly = {btSelectPoint, btActivePoint, lbSelectPoint, lbActivePoint};
    for (const char* name : {"btIa", "btIb", "btIc"})
        if (auto* b = findChild<QToolButton*>(name)) {
            screenOnly.push_back(b);
            screenOnly.push_back(CaptionOf(b));
        }
    for (QWidget* w : screenOnly)
        if (w) w->setEnabled(screen);
    ShowColors();
}

void TFormConfigDiffRele::ShowColors() {
    TFormConfigTest::ShowColors();
    ShowCellColors();
}

int ExecuteConfigDiffRele(TSettings& settings, TDiffColors& colors, QWidget* parent) {
    TFormConfigDiffRele form(parent ? parent : QApplication::activeWindow());
    // The working copies must be filled before PrepareTest and SetChosen, because SetChosen
    // already shows colours from them.
    form.Config = settings.StoredConfigGraph;
    form.SettingsCopy = settings;
    form.Colors = colors;
    form.PrepareTest(0);
    form.SetChosen();
    const int result = form.exec();
    // QDialog's own rejection code is translated to mrCancel; other codes go to the caller as they
    // are.
    if (result != QDialog::Accepted) return result == QDialog::Rejected ? mrCancel : result;
    // The graph settings were edited apart from SettingsCopy, so they must be merged into it
    // first; otherwise the next line would bring back the old ones.
    form.SettingsCopy.StoredConfigGraph = form.Config;
    settings = form.SettingsCopy;
    colors = form.Colors;
    // Applied before the assignment to ConfigGraph, so the stored and the program-wide settings
    // end up equal.
    ApplyContrastAndTextColor(settings.StoredConfigGraph);
    ConfigGraph = settings.StoredConfigGraph;
    return mrOk;
}
