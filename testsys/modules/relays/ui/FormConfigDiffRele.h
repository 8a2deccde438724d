#pragma once
// The display configuration dialog of the differential module: the test modules' graphics
// dialog with the colours of the characteristic and its tolerance curves, the test points, the
// selected point and the point under test, and the three result colours, for the screen and for
// the protocol (the selected point and the point under test exist on the screen only, and so
// do the colours of the current signals).

#include <QRadioButton>

#include "testsys/modules/relays/ObjDifferential.h"
#include "testsys/shell/ui/ConfigTestDialog.h"

class TFormConfigDiffRele : public TFormConfigTest {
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
    ColorPanel *pnHIT = nullptr, *pnTol = nullptr, *pnTestPoint = nullptr, *pnSelectPoint = nullptr,
               *pnActivePoint = nullptr, *pnRealPointP = nullptr, *pnRealPointN = nullptr,
               *pnRealPointNP = nullptr;
    QToolButton *btHIT = nullptr, *btTol = nullptr, *btTestPoint = nullptr,
                *btSelectPoint = nullptr, *btActivePoint = nullptr, *btRealPointP = nullptr,
                *btRealPointN = nullptr, *btRealPointNP = nullptr;
    QLabel *lbSelectPoint = nullptr, *lbActivePoint = nullptr;

protected:
    /// btColorClick: the base's buttons, then the module's.
    void ColorButtonClicked(QAbstractButton* button) override;

private:
    /// The colour cell of a module button in the chosen set; -1 for the base's buttons.
    int CellOf(QAbstractButton* button) const;
};

/// Runs the dialog on copies of the settings and of the colour block. On OK both go back, the
/// contrast rule is applied to the graph settings and the program-wide graph configuration
/// takes them; returns 1. Anything else changes nothing and returns that result.
int ExecuteConfigDiffRele(TSettings& settings, TDiffColors& colors, QWidget* parent = nullptr);
