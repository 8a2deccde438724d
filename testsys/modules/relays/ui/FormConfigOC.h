#pragma once
// The display configuration dialog of the overcurrent module: the test modules' graphics
// dialog with the colours of the characteristic, its tolerance band, the test points, the
// selected point and the test current, and the three result colours, for the screen and for
// the protocol (the selected point, the test current and the point-time switch are shared by
// both sets).

#include <QRadioButton>

#include "testsys/modules/relays/ObjOvercurrent.h"
#include "testsys/modules/relays/ui/FormConfigRelayColors.h"

class QCheckBox;

class TFormConfigOC : public TFormConfigRelayColors {
    Q_OBJECT
public:
    /// The dialog with the groups "Характеристика защиты", "Точки тестирования" and
    /// "Результат тестирования" (FormCreate).
    explicit TFormConfigOC(QWidget* parent = nullptr);

    TColorsOC Colors;  // the working copy of the object's colour block

    /// The base's panels, then the module's from the chosen set.
    void ShowColors();
    /// The point-time switch (item 5) follows the check box.
    void cbVisibleTestPointClick();
    /// After the base's handling of the two sets: the selected-point and test-current rows
    /// are enabled for the screen set only.
    void SetChosen();

    QGroupBox *gbHIT = nullptr, *gbTestPoints = nullptr, *gbResults = nullptr;
    QCheckBox* cbVisibleTestPoint = nullptr;

protected:
    TColor CellColor(int item) const override { return Colors.Item(item); }
    void SetCellColor(int item, TColor color) override { Colors.SetItem(item, color); }
};

/// Runs the dialog on copies of the settings and of the colour block. On OK both go back, the
/// contrast rule is applied to the graph settings and the program-wide graph configuration
/// takes them; returns 1. Anything else changes nothing and returns that result.
int ExecuteConfigOC(TSettings& settings, TColorsOC& colors, QWidget* parent = nullptr);
