/*
 * Extends the shared relay colour dialog with the curve, test point and result colours of a
 * protection characteristic, plus a check box for a display option kept in the same colour block.
 * Switching between the screen and report sets runs SetChosen, which enables the screen-only rows
 * and refreshes the panels. ExecuteConfigOC edits copies and stores them on acceptance.
 */
#include "testsys/modules/relays/ui/FormConfigOC.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

TFormConfigOC::TFormConfigOC(QWidget* parent) : TFormConfigRelayColors(parent) {
    Cells = {occCurve,         occReportCurve,  occBand,         occReportBand,
             occPoints,        occReportPoints, occPass,         occReportPass,
             occFail,          occReportFail,   occUndetermined, occReportUndetermined,
             occSelectedPoint, occTestCurrent};
    gbHIT = new QGroupBox("Характеристика защиты");
    auto* h = new QGridLayout(gbHIT);
    AddCurveRows(h, Colon("Характеристика"));

    gbTestPoints = new QGroupBox("Точки тестирования");
    auto* t = new QGridLayout(gbTestPoints);
    btTestPoint =
        AddColorRow(t, 0, 0, Colon("Множество точек тестирования"), "TestPoint", &pnTestPoint);
    cbVisibleTestPoint = new QCheckBox("отображение", gbTestPoints);
    cbVisibleTestPoint->setObjectName("cbVisibleTestPoint");
    // The check box takes column 3 of the first row, so the stretch below goes to column 4.
    t->addWidget(cbVisibleTestPoint, 0, 3);
    btActivePoint =
        AddColorRow(t, 1, 0, Colon("Точка тестирования"), "ActivePoint", &pnActivePoint);
    btSelectPoint = AddColorRow(t, 2, 0, Colon("Вибраная точка"), "SelectPoint", &pnSelectPoint);
    t->setColumnStretch(4, 1);
    // Rows 1 and 2 here must match the AddColorRow calls above, where the active point comes
    // before the selected one.
    lbActivePoint = qobject_cast<QLabel*>(t->itemAtPosition(1, 0)->widget());
    lbSelectPoint = qobject_cast<QLabel*>(t->itemAtPosition(2, 0)->widget());
    // The clicked signal is raised by the user only, not by setChecked, so the refresh in
    // ShowColors does not write back into Colors.
    connect(cbVisibleTestPoint, &QCheckBox::clicked, this, [this] { cbVisibleTestPointClick(); });

    gbResults = new QGroupBox("Результат тестирования");
    auto* r = new QGridLayout(gbResults);
    AddResultRows(r);

    // Each group goes in before the page's last item, which keeps the loop's order: a page of A, Z
    // becomes A, gbHIT, gbTestPoints, gbResults, Z.
    for (QGroupBox* g : {gbHIT, gbTestPoints, gbResults})
        graphicsPage_->insertWidget(graphicsPage_->count() - 1, g);

    // After the base's own handling of the two sets.
    for (const char* name : {"rbColorDisplay", "rbColorReport"})
        if (auto* rb = findChild<QRadioButton*>(name))
            connect(rb, &QRadioButton::clicked, this, [this] { SetChosen(); });
    FixSize();
}

void TFormConfigOC::SetChosen() {
    const bool screen = ScreenSet();
    for (QWidget* w : std::initializer_list<QWidget*>{btSelectPoint, btActivePoint, lbSelectPoint,
                                                      lbActivePoint})
        if (w) w->setEnabled(screen);
    ShowColors();
}

void TFormConfigOC::ShowColors() {
    TFormConfigTest::ShowColors();
    ShowCellColors();
    cbVisibleTestPoint->setChecked(Colors.ShowPointTimes());
}

void TFormConfigOC::cbVisibleTestPointClick() {
    // Changes the working copy alone; the caller's colours follow when ExecuteConfigOC accepts the
    // dialog.
    Colors.SetShowPointTimes(cbVisibleTestPoint->isChecked());
}

int ExecuteConfigOC(TSettings& settings, TColorsOC& colors, QWidget* parent) {
    TFormConfigOC form(parent ? parent : QApplication::activeWindow());
    form.Config = settings.StoredConfigGraph;
    form.SettingsCopy = settings;
    form.Colors = colors;
    form.PrepareTest(1);  // graphics only; no sub-window heights
    form.SetChosen();
    const int result = form.exec();
    if (result != QDialog::Accepted) return result == QDialog::Rejected ? mrCancel : result;
    // Config was edited separately, so it has to enter SettingsCopy before that copy replaces the
    // caller's settings.
    form.SettingsCopy.StoredConfigGraph = form.Config;
    settings = form.SettingsCopy;
    colors = form.Colors;
    ApplyContrastAndTextColor(settings.StoredConfigGraph);
    // Copied after the contrast step, so the program-wide configuration gets the adjusted colours
    // too.
    ConfigGraph = settings.StoredConfigGraph;
    return mrOk;
}
