#include "testsys/modules/relays/ui/FormConfigOC.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

TFormConfigOC::TFormConfigOC(QWidget* parent) : TFormConfigTest(parent) {
    gbHIT = new QGroupBox("Характеристика защиты");
    auto* h = new QGridLayout(gbHIT);
    btHIT = AddColorRow(h, 0, 0, Colon("Характеристика"), "HIT", &pnHIT);
    btTol = AddColorRow(h, 1, 0, Colon("Погрешности"), "Tol", &pnTol);
    h->setColumnStretch(3, 1);

    gbTestPoints = new QGroupBox("Точки тестирования");
    auto* t = new QGridLayout(gbTestPoints);
    btTestPoint =
        AddColorRow(t, 0, 0, Colon("Множество точек тестирования"), "TestPoint", &pnTestPoint);
    cbVisibleTestPoint = new QCheckBox("отображение", gbTestPoints);
    cbVisibleTestPoint->setObjectName("cbVisibleTestPoint");
    t->addWidget(cbVisibleTestPoint, 0, 3);
    btActivePoint =
        AddColorRow(t, 1, 0, Colon("Точка тестирования"), "ActivePoint", &pnActivePoint);
    btSelectPoint = AddColorRow(t, 2, 0, Colon("Вибраная точка"), "SelectPoint", &pnSelectPoint);
    t->setColumnStretch(4, 1);
    lbActivePoint = qobject_cast<QLabel*>(t->itemAtPosition(1, 0)->widget());
    lbSelectPoint = qobject_cast<QLabel*>(t->itemAtPosition(2, 0)->widget());
    connect(cbVisibleTestPoint, &QCheckBox::clicked, this, [this] { cbVisibleTestPointClick(); });

    gbResults = new QGroupBox("Результат тестирования");
    auto* r = new QGridLayout(gbResults);
    btRealPointP = AddColorRow(r, 0, 0, Colon("Успешный"), "RealPointP", &pnRealPointP);
    btRealPointN = AddColorRow(r, 1, 0, Colon("Неуспешный"), "RealPointN", &pnRealPointN);
    btRealPointNP = AddColorRow(r, 2, 0, Colon("Неопределенный"), "RealPointNP", &pnRealPointNP);
    r->setColumnStretch(3, 1);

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
    const bool screen = ScreenSet();
    pnHIT->SetColor(Colors.Item(screen ? occCurve : occReportCurve));
    pnTol->SetColor(Colors.Item(screen ? occBand : occReportBand));
    pnTestPoint->SetColor(Colors.Item(screen ? occPoints : occReportPoints));
    pnRealPointP->SetColor(Colors.Item(screen ? occPass : occReportPass));
    pnRealPointN->SetColor(Colors.Item(screen ? occFail : occReportFail));
    pnRealPointNP->SetColor(Colors.Item(screen ? occUndetermined : occReportUndetermined));
    pnSelectPoint->SetColor(Colors.Item(occSelectedPoint));
    pnActivePoint->SetColor(Colors.Item(occTestCurrent));
    cbVisibleTestPoint->setChecked(Colors.ShowPointTimes());
}

void TFormConfigOC::cbVisibleTestPointClick() {
    Colors.SetShowPointTimes(cbVisibleTestPoint->isChecked());
}

int TFormConfigOC::ItemOf(QAbstractButton* button) const {
    const bool screen = ScreenSet();
    if (button == btHIT) return screen ? occCurve : occReportCurve;
    if (button == btTol) return screen ? occBand : occReportBand;
    if (button == btTestPoint) return screen ? occPoints : occReportPoints;
    if (button == btRealPointP) return screen ? occPass : occReportPass;
    if (button == btRealPointN) return screen ? occFail : occReportFail;
    if (button == btRealPointNP) return screen ? occUndetermined : occReportUndetermined;
    if (button == btSelectPoint) return occSelectedPoint;
    if (button == btActivePoint) return occTestCurrent;
    return -1;
}

void TFormConfigOC::ColorButtonClicked(QAbstractButton* button) {
    const int item = ItemOf(button);
    if (item < 0) {
        TFormConfigTest::ColorButtonClicked(button);
        return;
    }
    ColorPanel* panel = nullptr;
    for (auto [b, p] : {std::pair{btHIT, pnHIT},
                        {btTol, pnTol},
                        {btTestPoint, pnTestPoint},
                        {btSelectPoint, pnSelectPoint},
                        {btActivePoint, pnActivePoint},
                        {btRealPointP, pnRealPointP},
                        {btRealPointN, pnRealPointN},
                        {btRealPointNP, pnRealPointNP}})
        if (b == button) panel = p;
    if (!panel || !PickColor) return;
    const auto chosen = PickColor(panel->Color());
    if (!chosen) return;
    panel->SetColor(*chosen);
    Colors.SetItem(item, *chosen);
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
    form.SettingsCopy.StoredConfigGraph = form.Config;
    settings = form.SettingsCopy;
    colors = form.Colors;
    ApplyContrastAndTextColor(settings.StoredConfigGraph);
    ConfigGraph = settings.StoredConfigGraph;
    return mrOk;
}
