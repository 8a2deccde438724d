#pragma once
// The graphics dialog of the test modules: the graph configuration dialog with the colours of
// the six signals, the eight binary inputs and the eight binary outputs, for the screen and for
// the protocol pages. It edits copies of the settings record; the caller's record and the
// program-wide graph configuration change only on "Ok".

#include <array>

#include "graphlib/config/ui/GraphConfigDialog.h"
#include "testsys/shell/settings/Settings.h"

class QGroupBox;
class QRadioButton;

/// The test modules' graphics dialog; the base of the modules' own graphics dialogs.
class TFormConfigTest : public TFormConfig {
    Q_OBJECT
public:
    explicit TFormConfigTest(QWidget* parent = nullptr);

    TSettings SettingsCopy;  // the whole settings record; its graph part is edited in Config

    /// Kind 1 (the simple relay modules): only the graphics page, without the signal and contact
    /// colours. Every kind: no sub-window heights and no current tolerance.
    void PrepareTest(int kind);
    /// The values of the graph configuration, then the colours of the set chosen by
    /// "Экран" / "Протокол".
    void ShowColors();

    bool ScreenSet() const;

protected:
    void ColorButtonClicked(QAbstractButton* button) override;
    void GridVisibleClicked(bool on) override;
    void GridTypeChanged(int index) override;

private:
    /// The field of a colour button in the chosen set; nullptr when none.
    TColor* SetFieldOf(QAbstractButton* button);

    QGroupBox* gbSignals = nullptr;
    QGroupBox* gbInputs = nullptr;
    QGroupBox* gbOutputs = nullptr;
    QRadioButton* rbColorDisplay = nullptr;
    QRadioButton* rbColorReport = nullptr;
    std::array<ColorPanel*, 22> panels_{};  // Ua..Ic, inputs 1..8, outputs 1..8
    std::array<QToolButton*, 22> buttons_{};
};

/// Runs the dialog on copies of settings. On "Ok" the edited record goes back into settings,
/// the contrast rule is applied to its graph configuration (a text colour equal to the
/// background becomes the contrast colour), and the program-wide ConfigGraph takes that graph
/// configuration. Returns the modal result, 1 OK or 2 Cancel. kind: 1 for the intermediate,
/// voltage, current and frequency relay modules, 0 for the others.
int ExecuteConfigTest(TSettings& settings, int kind, QWidget* parent = nullptr);
