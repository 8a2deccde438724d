#pragma once
// The synchronizer's graphics dialog: the test modules' graphics page with the module's own
// colours of the synchronization window, the test points, the results and the synchronoscope's
// pointers, for the screen ("Экран") and, where they have one, for the protocol ("Протокол").

#include <array>

#include "testsys/modules/synchro/SynchroCodes.h"
#include "testsys/shell/config/ui/ConfigTestDialog.h"

class QLabel;

class TFormConfigSyn : public TFormConfigTest {
    Q_OBJECT
public:
    /// FormCreate: the inherited dialog with only its graphics page, and the module's groups.
    explicit TFormConfigSyn(QWidget* parent = nullptr);

    /// The dialog's copy of the module's colours.
    TSynchroColors Colors;

    /// The inherited fill, then the module's panels from the set chosen (the one-set colours
    /// always show their single colour).
    void ShowColors();

    /// The eleven colour rows in table order: window, tolerance band, test points, selected
    /// point, point under test, pass, fail, undefined, live pointer, command pointer, closing
    /// pointer.
    static constexpr int kRows = 11;
    std::array<ColorPanel*, kRows> Panels{};
    std::array<QToolButton*, kRows> Buttons{};
    std::array<QLabel*, kRows> Labels{};

protected:
    void ColorButtonClicked(QAbstractButton* button) override;

private:
    /// The colour item of row r in the set chosen; -1 for a one-set row in the report set.
    int ItemOf(int row) const;
    void SetChanged();
};

/// Runs the dialog on copies of the display settings and the module's colours. On OK both go
/// back, the contrast colour follows the background (dark grey on white, else light grey) and
/// a text colour equal to the background becomes the contrast colour. Returns the modal result
/// (1 OK).
int ExecuteConfigSyn(TSettings& Settings, TSynchroColors& Colors, QWidget* parent = nullptr);
