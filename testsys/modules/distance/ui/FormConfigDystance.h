#pragma once
// The graphics dialog of the distance module: the test modules' dialog with the colours of the
// impedance test's points besides: the set of test points, the test point, the selected point,
// and the three results, each for the screen and for the protocol (the test point and the
// selected point have one colour for both).

#include <array>

#include "platform/Color.h"
#include "testsys/shell/config/ui/ConfigTestDialog.h"

class QGroupBox;
class QLabel;
class TImpendansZona;

/// The thirteen words of the impedance test's display block the dialog edits (the three that
/// hold the grid's column flags pass through untouched).
struct TDystColorBlock {
    TColor Untested = 0, Passed = 0, Failed = 0, Undecided = 0, TestPoint = 0, Selected = 0;
    TColor UntestedPrint = 0, PassedPrint = 0, FailedPrint = 0, UndecidedPrint = 0;

    static TDystColorBlock From(const TImpendansZona& data);
    void To(TImpendansZona& data) const;
    friend bool operator==(const TDystColorBlock&, const TDystColorBlock&) = default;
};

class TFormConfigDystance : public TFormConfigTest {
    Q_OBJECT
public:
    explicit TFormConfigDystance(QWidget* parent = nullptr);

    TDystColorBlock Colors;  // the copy the dialog edits

    /// Rows: set of test points, test point, selected point, success, failure, undecided.
    enum Row { rowPoints, rowTestPoint, rowSelected, rowPassed, rowFailed, rowUndecided };
    std::array<ColorPanel*, 6> pnPoint{};
    std::array<QToolButton*, 6> btPoint{};
    std::array<QLabel*, 6> lbPoint{};

    /// The six panels from the set chosen by "Экран" / "Протокол"; the test-point and selected
    /// rows only for the screen.
    void ShowDystColors();

protected:
    void ColorButtonClicked(QAbstractButton* button) override;

private:
    TColor* FieldOf(int row);
};

/// Runs the dialog on copies; on OK the settings and the colour block take the edits and the
/// program-wide graph configuration the settings' one. Returns the modal result.
int ExecuteConfigDystance(TSettings& settings, TDystColorBlock& colors, QWidget* parent = nullptr);
