#pragma once
// The AC level of the module window chain: the vector-diagram page on which the user sets the
// six AC outputs of the window's current AC diagram (magnitudes, angles, the common frequency)
// through the twelve edits, the slider and the picture.
//
// The chain: TFormCfgDevice > TFormVectorsAC > TFormVectorsDC > TFormPHarmonic > TFormDigram >
// TFormGenAC > TFormGenDC > TFormRegims > TFormResult. Every level adds one page to pageMain
// in its constructor (the base's first) and only refers to the regimes of the window's test
// object, which the module opener binds. A handler that a higher level redefines is virtual,
// and the redefinition runs its parent's first. The Start, Cancel and Regime buttons call the
// virtual click handlers that the run-control level fills.

#include <array>
#include <memory>

#include "testsys/regimes/VectControls.h"
#include "testsys/shell/cfgdevice/ui/FormCfgDevice.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TScrollTimeWidget;
class TSpinButton;
class TVectDiagram;
class TVectDiagramBox;
class TVectLineEdit;
class TVectQLabel;

/// Rows of the six outputs on every page: Ua, Ub, Uc, Ia, Ib, Ic.
inline constexpr const char* kOutputNames[6] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
inline constexpr const char* kPhaseLetters[3] = {"a", "b", "c"};

/// Takes a diagram's controls away from it (the window that showed it goes; the diagram stays
/// with its test object).
void UnbindVectDiagram(TVectDiagram* diagram);

/// The regimes the window refers to belong to its test object: they must outlive the window,
/// or the references be set to none before they go.
class TFormVectorsAC : public TFormCfgDevice {
    Q_OBJECT
public:
    /// The constructor of every module window of the chain: the pages of all levels with their
    /// Russian captions, then the AC page's slider in slider mode at (8, 54, 380).
    explicit TFormVectorsAC(QWidget* parent = nullptr);
    ~TFormVectorsAC() override;

    // ---- state ----

    /// The module window's test object when the window owns it: freed after every level of the
    /// window has let go of the regimes it shows.
    std::shared_ptr<void> OwnedObject;
    /// The window's current AC diagram; none until the opener sets it. Not owned.
    TVectDiagram* VectDiagram = nullptr;
    /// The AC page's slider and the edit it moves.
    TScrollTimeWidget* sbVectDiagram = nullptr;
    TVectSlider VectSlider;

    // ---- operations ----

    /// Hands the page's controls to the current AC diagram (after it was set or replaced).
    void BindVectDiagram();
    /// The diagram's frequency into edFVD with 2 decimals.
    void ShowFrequency();
    /// Names, angle signs and phase letters of each row in the screen colour of its output.
    void ApplyLabelColors();

    // ---- handlers ----

    /// One of the twelve edits was entered: the slider drives it.
    void edUIEnter(TVectLineEdit* edit);
    /// The frequency edit was left or Enter was pressed in it.
    void edFVDExit();
    void sbFVDDownClick();
    void sbFVDUpClick();
    /// A range edit of the Configuration page: the base's handling, then the AC diagram takes
    /// the new ranges when they changed.
    void edCfgRangeExit(int tag) override;

    virtual void btStartVDClick() {}
    virtual void btStopVDClick() {}
    virtual void btRegimsVDClick() {}

    // ---- controls of the AC page ----
    QWidget* pageVectorsAC = nullptr;
    QGroupBox* gbU = nullptr;
    QGroupBox* gbI = nullptr;
    std::array<QLabel*, 6> lbName{};          ///< lbUA, lbUb, lbUc, lbIa, lbIb, lbIc
    std::array<TVectLineEdit*, 6> edValue{};  ///< edUA .. edIC
    std::array<TVectQLabel*, 6> lbUnit{};
    std::array<QLabel*, 6> lbFi{};            ///< the angle sign
    std::array<QLabel*, 6> lbPhase{};         ///< the phase letter
    std::array<TVectLineEdit*, 6> edAngle{};  ///< edFiUA .. edFiIC
    std::array<TVectQLabel*, 6> lbDegree{};
    QGroupBox* gbFVD = nullptr;
    QLineEdit* edFVD = nullptr;
    TSpinButton* sbFVD = nullptr;
    QGroupBox* gbVectDiagram = nullptr;
    QLabel* lbStep = nullptr;
    TVectLineEdit* edStep = nullptr;
    TVectQLabel* lbPosition = nullptr;
    TVectQLabel* lbPositionFi = nullptr;
    TVectLineEdit* edPosition = nullptr;
    QLabel* lbMax = nullptr;
    TVectLineEdit* edMax = nullptr;
    QFrame* pnVectDiagram = nullptr;
    TVectDiagramBox* pbVectDiagram = nullptr;
    QLabel* pnTimeVD = nullptr;
    QPushButton* btStartVD = nullptr;
    QPushButton* btStopVD = nullptr;
    QPushButton* btRegimsVD = nullptr;

private:
    void BuildPage();
    void BuildOutputGroup(QGroupBox* group, int first);
    void ApplyFrequency(double f);
};
