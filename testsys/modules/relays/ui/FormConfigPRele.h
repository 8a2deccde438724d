#pragma once
// The display settings dialog of the power-relay module: the test modules' graphics dialog
// with the four colours of the relay's pictures (zone lines, line of maximum torque, voltage
// vector, characteristic curves) for the screen and for the protocol.

#include <QRadioButton>

#include "testsys/modules/relays/DataPowerRele.h"
#include "testsys/shell/config/ui/ConfigTestDialog.h"

class TFormConfigPRele : public TFormConfigTest {
    Q_OBJECT
public:
    /// The dialog with the group "Характеристики реле" (FormCreate).
    explicit TFormConfigPRele(QWidget* parent = nullptr);

    TPowerColors Colors{};  // the working copy of the object's colours

    /// The base's panels, then the four of the relay from the chosen set.
    void ShowColors();

    QGroupBox* gbHRele = nullptr;
    ColorPanel *pnMinM = nullptr, *pnMaxM = nullptr, *pnVU = nullptr, *pnH = nullptr;
    QToolButton *btMinM = nullptr, *btMaxM = nullptr, *btVU = nullptr, *btH = nullptr;

protected:
    /// btColorClick: the base's buttons, then the relay's four.
    void ColorButtonClicked(QAbstractButton* button) override;

private:
    /// The colour index (pcZoneLines ...) of one of the four buttons; -1 for others.
    int ColorIndexOf(QAbstractButton* button) const;
    size_t SetOffset() const { return ScreenSet() ? 0 : kPowerColorSet; }
};

/// Runs the dialog on copies of the settings and the object's colours. On OK both go back,
/// the contrast rule is applied to the graph settings (a text colour equal to the background
/// takes the contrast colour) and the program-wide graph configuration takes them; returns 1.
/// Anything else changes nothing and returns that result.
int ExecuteConfigPRele(TSettings& settings, TPowerColors& colors, QWidget* parent = nullptr);
