#pragma once
// The display configuration dialog of the differential module: the test modules' graphics
// dialog with the colours of the characteristic and its tolerance curves, the test points, the
// selected point and the point under test, and the three result colours, for the screen and for
// the protocol (the selected point and the point under test exist on the screen only, and so
// do the colours of the current signals).

#include <QRadioButton>

#include "testsys/modules/relays/ObjDifferential.h"
#include "testsys/modules/relays/ui/FormConfigRelayColors.h"

class TFormConfigDiffRele : public TFormConfigRelayColors {
    Q_OBJECT
public:
    /// The dialog with the groups "Характеристика реле", "Точки тестирования" and
    /// "Результат тестирования".
    explicit TFormConfigDiffRele(QWidget* parent = nullptr);

    TDiffColors Colors;  // the working copy of the object's colour block

    /// The base's panels, then the module's from the chosen set (the selected point and the
    /// point under test always from the screen set).
    void ShowColors();
    /// After the base's handling of the two sets: the screen-only rows and the current
    /// signals' colours are enabled for the screen set only.
    void SetChosen();

    QGroupBox *gbHIT = nullptr, *gbTestPoints = nullptr, *gbResTest = nullptr;

protected:
    TColor CellColor(int cell) const override { return Colors.Cell(cell); }
    void SetCellColor(int cell, TColor color) override { Colors.SetCell(cell, color); }
};

/// Runs the dialog on copies of the settings and of the colour block. On OK both go back, the
/// contrast rule is applied to the graph settings and the program-wide graph configuration
/// takes them; returns 1. Anything else changes nothing and returns that result.
int ExecuteConfigDiffRele(TSettings& settings, TDiffColors& colors, QWidget* parent = nullptr);
