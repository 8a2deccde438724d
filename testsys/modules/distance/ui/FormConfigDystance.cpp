/*
 * Edits the ten point colours of the impedance test beside the test modules' general graphics
 * settings. The constructor adds six colour rows to the inherited dialog; FieldOf ties a row to
 * the field of Colors that belongs to the chosen colour set, and both display and picking go
 * through it. ExecuteConfigDystance fills the form's copies, runs the form and writes them back
 * only on OK.
 */
#include "testsys/modules/distance/ui/FormConfigDystance.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/MessageService.h"
#include "testsys/modules/distance/ImpendansZona.h"

// The list fills the fields by position, so it must follow their declaration order; all are
// TColor, and a swapped pair would still compile.
TDystColorBlock TDystColorBlock::From(const TImpendansZona& d) {
    return {d.ColorUntested,    d.ColorPassed,        d.ColorFailed,        d.ColorUndecided,
            d.ColorTestPoint,   d.ColorSelected,      d.ColorUntestedPrint, d.ColorPassedPrint,
            d.ColorFailedPrint, d.ColorUndecidedPrint};
}

void TDystColorBlock::To(TImpendansZona& d) const {
    d.ColorUntested = Untested;
    d.ColorPassed = Passed;
    d.ColorFailed = Failed;
    d.ColorUndecided = Undecided;
    d.ColorTestPoint = TestPoint;
    d.ColorSelected = Selected;
    d.ColorUntestedPrint = UntestedPrint;
    d.ColorPassedPrint = PassedPrint;
    d.ColorFailedPrint = FailedPrint;
    d.ColorUndecidedPrint = UndecidedPrint;
}

TFormConfigDystance::TFormConfigDystance(QWidget* parent) : TFormConfigTest(parent) {
    auto* points = new QGroupBox("Точки тестирования");
    auto* pointGrid = new QGridLayout(points);
    auto* results = new QGroupBox("Результат тестирования");
    auto* resultGrid = new QGridLayout(results);
    const char* const captions[6] = {"Множество точек тестирования:",
                                     "Точка тестирования:",
                                     "Вибраная точка:",
                                     "Успешный:",
                                     "Неуспешный:",
                                     "Неопределенный:"};
    const char* const names[6] = {"PointT", "PointKZ", "PointSelect",
                                  "PointP", "PointN",  "PointNP"};
    for (int r = 0; r < 6; ++r) {
        QGridLayout* grid = r < 3 ? pointGrid : resultGrid;
        btPoint[r] = AddColorRow(grid, r % 3, 0, captions[r], names[r], &pnPoint[r]);
        lbPoint[r] = nullptr;
        // AddColorRow hands back the button and the panel, so the label is looked up by its
        // caption; lbPoint stays null if none matches.
        for (QLabel* l : grid->parentWidget()->findChildren<QLabel*>())
            if (l->text() == captions[r]) lbPoint[r] = l;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(points);
    row->addWidget(results);
    graphicsPage_->insertLayout(graphicsPage_->count() - 1, row);
    for (const char* name : {"rbColorDisplay", "rbColorReport"})
        if (auto* rb = findChild<QRadioButton*>(name))
            connect(rb, &QRadioButton::clicked, this, [this] { ShowDystColors(); });
    FixSize();
}

// The test point and the selected point have a single field, so the chosen set does not matter for
// them. The pointer leads into Colors itself: writing through it changes the edited copy.
TColor* TFormConfigDystance::FieldOf(int row) {
    const bool screen = ScreenSet();
    switch (row) {
        case rowPoints:
            return screen ? &Colors.Untested : &Colors.UntestedPrint;
        case rowTestPoint:
            return &Colors.TestPoint;
        case rowSelected:
            return &Colors.Selected;
        case rowPassed:
            return screen ? &Colors.Passed : &Colors.PassedPrint;
        case rowFailed:
            return screen ? &Colors.Failed : &Colors.FailedPrint;
        default:
            return screen ? &Colors.Undecided : &Colors.UndecidedPrint;
    }
}

void TFormConfigDystance::ShowDystColors() {
    const bool screen = ScreenSet();
    for (int r = 0; r < 6; ++r) pnPoint[r]->SetColor(*FieldOf(r));
    for (int r : {rowTestPoint, rowSelected}) {
        btPoint[r]->setEnabled(screen);
        if (lbPoint[r]) lbPoint[r]->setEnabled(screen);
    }
}

// A pick for one of the six rows updates the panel and Colors together, a cancelled one neither.
// Other buttons are left to the base dialog.
void TFormConfigDystance::ColorButtonClicked(QAbstractButton* button) {
    for (int r = 0; r < 6; ++r) {
        if (button != btPoint[r]) continue;
        const auto chosen = PickColor(pnPoint[r]->Color());
        if (!chosen) return;
        pnPoint[r]->SetColor(*chosen);
        *FieldOf(r) = *chosen;
        return;
    }
    TFormConfigTest::ColorButtonClicked(button);
}

int ExecuteConfigDystance(TSettings& settings, TDystColorBlock& colors, QWidget* parent) {
    TFormConfigDystance form(parent ? parent : QApplication::activeWindow());
    form.Config = settings.StoredConfigGraph;
    form.SettingsCopy = settings;
    form.Colors = colors;
    form.PrepareTest(0);
    form.ShowColors();
    form.ShowDystColors();
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // Config was edited apart from SettingsCopy, so it is put back in before the copy replaces the
    // caller's settings.
    form.SettingsCopy.StoredConfigGraph = form.Config;
    settings = form.SettingsCopy;
    colors = form.Colors;
    ApplyContrastAndTextColor(settings.StoredConfigGraph);
    // Copied after ApplyContrastAndTextColor, so the program-wide configuration also holds what
    // that call did to the stored one.
    ConfigGraph = settings.StoredConfigGraph;
    return mrOk;
}
