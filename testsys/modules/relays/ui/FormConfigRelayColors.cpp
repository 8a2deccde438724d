/*
 * Builds, paints and edits colour rows whose values live in the derived dialog and are reached
 * through CellColor and SetCellColor. Cells maps each row to a cell number, with separate numbers
 * for screen and protocol except for the selected and active points. ShowCellColors and CellOf
 * make the same choice from ScreenSet(), so a colour is written to the cell it was shown from. The
 * derived class has to fill Cells and create the test, selected and active point rows itself.
 */
#include "testsys/modules/relays/ui/FormConfigRelayColors.h"

#include <QGridLayout>
#include <QToolButton>

#include "platform/qt/QtText.h"

void TFormConfigRelayColors::AddCurveRows(QGridLayout* grid, const QString& curveCaption) {
    btHIT = AddColorRow(grid, 0, 0, curveCaption, "HIT", &pnHIT);
    btTol = AddColorRow(grid, 1, 0, Colon("Погрешности"), "Tol", &pnTol);
    grid->setColumnStretch(3, 1);
}

void TFormConfigRelayColors::AddResultRows(QGridLayout* grid) {
    btRealPointP = AddColorRow(grid, 0, 0, Colon("Успешный"), "RealPointP", &pnRealPointP);
    btRealPointN = AddColorRow(grid, 1, 0, Colon("Неуспешный"), "RealPointN", &pnRealPointN);
    btRealPointNP = AddColorRow(grid, 2, 0, Colon("Неопределенный"), "RealPointNP", &pnRealPointNP);
    grid->setColumnStretch(3, 1);
}

// All eight panels must exist before this call, and Cells must be filled: while it is still
// zeroed, each row would read cell 0.
void TFormConfigRelayColors::ShowCellColors() {
    const bool screen = ScreenSet();
    const TCells& c = Cells;
    pnHIT->SetColor(CellColor(screen ? c.Curve : c.ReportCurve));
    pnTol->SetColor(CellColor(screen ? c.Tolerance : c.ReportTolerance));
    pnTestPoint->SetColor(CellColor(screen ? c.Points : c.ReportPoints));
    pnRealPointP->SetColor(CellColor(screen ? c.Pass : c.ReportPass));
    pnRealPointN->SetColor(CellColor(screen ? c.Fail : c.ReportFail));
    pnRealPointNP->SetColor(CellColor(screen ? c.Undetermined : c.ReportUndetermined));
    pnSelectPoint->SetColor(CellColor(c.SelectedPoint));
    pnActivePoint->SetColor(CellColor(c.ActivePoint));
}

// Real cell numbers must not be negative, because ColorButtonClicked passes a button with a
// negative result on to the base.
int TFormConfigRelayColors::CellOf(QAbstractButton* button) const {
    const bool screen = ScreenSet();
    const TCells& c = Cells;
    if (button == btHIT) return screen ? c.Curve : c.ReportCurve;
    if (button == btTol) return screen ? c.Tolerance : c.ReportTolerance;
    if (button == btTestPoint) return screen ? c.Points : c.ReportPoints;
    if (button == btRealPointP) return screen ? c.Pass : c.ReportPass;
    if (button == btRealPointN) return screen ? c.Fail : c.ReportFail;
    if (button == btRealPointNP) return screen ? c.Undetermined : c.ReportUndetermined;
    if (button == btSelectPoint) return c.SelectedPoint;
    if (button == btActivePoint) return c.ActivePoint;
    return -1;
}

void TFormConfigRelayColors::ColorButtonClicked(QAbstractButton* button) {
    const int cell = CellOf(button);
    if (cell < 0) {
        TFormConfigTest::ColorButtonClicked(button);
        return;
    }
    ColorPanel* panel = nullptr;
    // Naming the pair type in the first element is enough for the compiler to deduce it for the
    // others.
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
    // A cancelled choice leaves both the panel and the colour block as they were.
    if (!chosen) return;
    panel->SetColor(*chosen);
    SetCellColor(cell, *chosen);
}
