#pragma once
// The part the overcurrent and differential display dialogs share: the colour rows of the
// characteristic and its tolerance, of the test points, the selected point and the point
// under test, and of the three results, each a cell of the module's colour block for the
// screen and for the protocol (the selected point and the point under test have one cell for
// both).

#include <array>

#include "testsys/shell/config/ui/ConfigTestDialog.h"

class TFormConfigRelayColors : public TFormConfigTest {
public:
    explicit TFormConfigRelayColors(QWidget* parent = nullptr) : TFormConfigTest(parent) {}

    ColorPanel *pnHIT = nullptr, *pnTol = nullptr, *pnTestPoint = nullptr, *pnSelectPoint = nullptr,
               *pnActivePoint = nullptr, *pnRealPointP = nullptr, *pnRealPointN = nullptr,
               *pnRealPointNP = nullptr;
    QToolButton *btHIT = nullptr, *btTol = nullptr, *btTestPoint = nullptr,
                *btSelectPoint = nullptr, *btActivePoint = nullptr, *btRealPointP = nullptr,
                *btRealPointN = nullptr, *btRealPointNP = nullptr;
    QLabel *lbSelectPoint = nullptr, *lbActivePoint = nullptr;

protected:
    /// The colour block's cells of the rows: screen and protocol of the curve, the tolerance,
    /// the test points and the three results, then the selected point and the point under test.
    struct TCells {
        int Curve, ReportCurve, Tolerance, ReportTolerance, Points, ReportPoints;
        int Pass, ReportPass, Fail, ReportFail, Undetermined, ReportUndetermined;
        int SelectedPoint, ActivePoint;
    };

    /// The rows "Характеристика" (with `curveCaption`) and "Погрешности".
    void AddCurveRows(QGridLayout* grid, const QString& curveCaption);
    /// The rows "Успешный", "Неуспешный" and "Неопределенный".
    void AddResultRows(QGridLayout* grid);
    /// The panels from the chosen set.
    void ShowCellColors();
    /// btColorClick: the base's buttons, then the module's.
    void ColorButtonClicked(QAbstractButton* button) override;

    virtual TColor CellColor(int cell) const = 0;
    virtual void SetCellColor(int cell, TColor color) = 0;

    TCells Cells{};

private:
    /// The cell of a module button in the chosen set; -1 for the base's buttons.
    int CellOf(QAbstractButton* button) const;
};
