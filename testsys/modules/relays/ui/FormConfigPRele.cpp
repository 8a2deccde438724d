/*
 * Extends the test modules' graphics dialog with four colour rows for the power relay and runs it
 * on copies. ExecuteConfigPRele fills the copies, calls PrepareTest and then ShowColors, which
 * paints the panels from the set that SetOffset picks for screen or protocol. A click on a row's
 * button writes the picked colour to the panel and to that same set. Only an accepted dialog hands
 * the results back to the caller and to the global ConfigGraph.
 */
#include "testsys/modules/relays/ui/FormConfigPRele.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/MessageService.h"

TFormConfigPRele::TFormConfigPRele(QWidget* parent) : TFormConfigTest(parent) {
    gbHRele = new QGroupBox("Характеристики реле");
    gbHRele->setObjectName("gbHRele");
    auto* grid = new QGridLayout(gbHRele);
    grid->addWidget(new QLabel("Зона действия:"), 0, 0, 1, 3);
    btMinM = AddColorRow(grid, 1, 0, "линии минимальных моментов:", "MinM", &pnMinM);
    btVU = AddColorRow(grid, 2, 0, "вектор напряжения:", "VU", &pnVU);
    btMaxM = AddColorRow(grid, 3, 0, "линии максимальных моментов:", "MaxM", &pnMaxM);
    grid->addWidget(new QLabel("Зависимости:"), 4, 0, 1, 3);
    btH = AddColorRow(grid, 5, 0, "", "H", &pnH);
    grid->setColumnStretch(3, 1);
    // Inserting at count() - 1 puts the group ahead of the last item already in the page's layout.
    graphicsPage_->insertWidget(graphicsPage_->count() - 1, gbHRele);

    // After the base's own handling of the two sets.
    for (const char* name : {"rbColorDisplay", "rbColorReport"})
        if (auto* rb = findChild<QRadioButton*>(name))
            connect(rb, &QRadioButton::clicked, this, [this] { ShowColors(); });
    FixSize();
}

void TFormConfigPRele::ShowColors() {
    TFormConfigTest::ShowColors();
    const size_t set = SetOffset();
    pnMinM->SetColor(Colors[set + pcZoneLines]);
    pnMaxM->SetColor(Colors[set + pcMaxTorque]);
    pnVU->SetColor(Colors[set + pcVoltage]);
    pnH->SetColor(Colors[set + pcCurve]);
}

int TFormConfigPRele::ColorIndexOf(QAbstractButton* button) const {
    if (button == btMinM) return pcZoneLines;
    if (button == btMaxM) return pcMaxTorque;
    if (button == btVU) return pcVoltage;
    if (button == btH) return pcCurve;
    return -1;
}

void TFormConfigPRele::ColorButtonClicked(QAbstractButton* button) {
    const int index = ColorIndexOf(button);
    if (index < 0) {
        TFormConfigTest::ColorButtonClicked(button);
        return;
    }
    // The panels stand in the order zone lines, maximum torque, voltage, curve, so the lookup
    // needs the pc constants to run from 0 to 3 in that order.
    ColorPanel* const panels[] = {pnMinM, pnMaxM, pnVU, pnH};
    ColorPanel* panel = panels[index];
    const auto chosen = PickColor(panel->Color());
    if (!chosen) return;
    panel->SetColor(*chosen);
    Colors[SetOffset() + static_cast<size_t>(index)] = *chosen;
}

int ExecuteConfigPRele(TSettings& settings, TPowerColors& colors, QWidget* parent) {
    TFormConfigPRele form(parent ? parent : QApplication::activeWindow());
    form.Config = settings.StoredConfigGraph;
    form.SettingsCopy = settings;
    form.Colors = colors;
    form.PrepareTest(1);  // graphics only; no sub-window heights
    form.ShowColors();
    const int result = form.exec();
    if (result != QDialog::Accepted) return result == QDialog::Rejected ? mrCancel : result;
    // The graph settings travel in Config, apart from SettingsCopy, so they are merged first;
    // otherwise the next line would hand back the old ones.
    form.SettingsCopy.StoredConfigGraph = form.Config;
    settings = form.SettingsCopy;
    colors = form.Colors;
    // The contrast rule runs before the global copy is made, so that the stored and the active
    // configuration agree.
    ApplyContrastAndTextColor(settings.StoredConfigGraph);
    ConfigGraph = settings.StoredConfigGraph;
    return mrOk;
}
