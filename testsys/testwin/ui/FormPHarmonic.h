#pragma once
// The harmonics level of the module window chain: the page on which the user sets the window's
// harmonic regime, the fundamental frequency and, per output, the magnitude, the angle and a
// signal of the program's harmonic library, with the three-phase coupling of each group and
// previews of the voltages and currents. Editing sends nothing to the test set.

#include <array>
#include <functional>

#include "testsys/regimes/HarmonicLibraryEdit.h"
#include "testsys/testwin/ui/FormVectorsDC.h"

class TVectHarmonic;

/// Items of the coupling combos of the harmonics page.
inline constexpr const char* kHarmonicModeItems[2] = {"Независимый", "3 - фазный"};

class TFormPHarmonic : public TFormVectorsDC {
    Q_OBJECT
public:
    explicit TFormPHarmonic(QWidget* parent = nullptr);

    /// The window's harmonic regime; none until the opener sets it. Not owned.
    TVectHarmonic* VectHarmonic = nullptr;

    /// The library dialog: the modal result (1 OK) and the chosen signal's index (-1 none).
    /// ExecuteHarmonicChooser over the program's library unless replaced (tests).
    std::function<int(int& index)> HarmonicChooser;

    // ---- operations ----

    /// Fills the page from the regime: units by the primary mode, the edits, the coupling of
    /// each group (phases B and C follow A and their controls are disabled), the signal names
    /// and the previews.
    void ShowHarmonicRegime();
    /// Row labels in the outputs' screen colours; the legends on the display background.
    void ApplyLabelColors();

    // ---- handlers ----

    /// A magnitude (angle = false) or angle edit of output k (0..5) was left or Enter pressed:
    /// its number into the regime (a text that is no number is refused with a message).
    void edUIHExit(int k, bool angle);
    void edFHExit();
    void spFHDownClick();
    void spFHUpClick();
    /// The "..." button of output k: a signal of the library for it.
    void btUIGarClick(int k);
    void cbRegimGarUChange();
    void cbRegimGarIChange();
    void pbGarUPaint(Canvas& canvas);
    void pbGarIPaint(Canvas& canvas);

    virtual void btStartHClick() {}

    // ---- controls of the harmonics page ----
    QWidget* pageHarmonic = nullptr;
    QGroupBox* gbHarU = nullptr;
    QGroupBox* gbHarI = nullptr;
    std::array<QLabel*, 6> lbNameH{};     ///< lbUaH .. lbIcH
    std::array<QLineEdit*, 6> edAmplG{};  ///< edUaG .. edIcG
    std::array<QLabel*, 6> lbUnitG{};     ///< lbunUAG .. lbunICG
    std::array<QLabel*, 6> lbFiG{};
    std::array<QLabel*, 6> lbPhaseG{};
    std::array<QLineEdit*, 6> edPhaseG{};  ///< edFiUaG .. edFiIcG
    std::array<QLineEdit*, 6> edGar{};     ///< edUaGar .. edIcGar: the signal's name
    std::array<QPushButton*, 6> btGar{};   ///< btUaGar .. btIcGar
    QLabel* lbRegimHarU = nullptr;
    QComboBox* cbRegimGarU = nullptr;
    QLabel* lbRegimHarI = nullptr;
    QComboBox* cbRegimGarI = nullptr;
    QGroupBox* gbGarPreview = nullptr;
    QFrame* pnU = nullptr;
    QFrame* pnI = nullptr;
    TDirectPaintBoxQt* pbGarU = nullptr;
    TDirectPaintBoxQt* pbGarI = nullptr;
    QFrame* pnNameU = nullptr;
    QFrame* pnNameI = nullptr;
    std::array<QLabel*, 6> lbLegend{};  ///< "ua" .. "ic"
    QGroupBox* gbHarF = nullptr;
    QLineEdit* edFH = nullptr;
    TSpinButton* spFH = nullptr;
    QPushButton* btStartH = nullptr;
    QLabel* pnTimeH = nullptr;

private:
    void BuildPage();
    void BuildHarmonicGroup(QGroupBox* group, int first);
    void ShowGroupCoupling(bool voltages);
    void ModeChanged(QComboBox* combo, bool voltages);
    void StepFrequencyBy(bool up);
};
