#pragma once
// The fault-model level of the distance window chain: the page "Модель", on which the user
// edits the source (ZS, kS, EA), the line's earth compensation (kL or RE/RL and XE/XL), the
// line angle, the direction of the current transformers and the edit steps of the test point.
//
// The chain: TFormResult > TFormModel > TFormImpendance > TFormBeat > TFormDystance. This level
// only edits the model; the impedance level recalculates the diagram when an edit changed it.

#include <array>

#include "testsys/testwin/ui/FormResult.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class TParamDyst;

class TFormModel : public TFormResult {
    Q_OBJECT
public:
    explicit TFormModel(QWidget* parent = nullptr);
    ~TFormModel() override;

    /// The fault model the page edits (not owned); set by the distance window when it opens.
    TParamDyst* Model = nullptr;
    /// Set by edParamExit when an edit changed a stored value of the model.
    bool ModelChanged = false;

    /// Every edit of the page from the model; the CT direction also to the link.
    void ShowModelParams();
    void ShowSourceImpedance();
    void ShowSourceFactor();
    void ShowLineFactor();
    /// The earth-model combo and which of its edits are enabled.
    void ShowEarthModel();
    void ShowSteps();

    /// An edit of the page was left (or Enter pressed in it): validated into the model.
    virtual void edParamExit(QLineEdit* sender);
    virtual void cbModelNetChange();
    void cbDirectTAChange();
    void pageModelShow();
    /// Every run of the window starts with the model's CT direction handed to the link, so
    /// that its outputs turn the currents as the model says (a library entry made or read
    /// since the model page showed has reset the link's value).
    void StartRun(int32_t kind) override;

    // ---- controls ----
    QWidget* pageModel = nullptr;
    QGroupBox* gbRozrShema = nullptr;
    QFrame* pnSchema = nullptr;
    QLabel* imSchemaWhite = nullptr;
    QGroupBox* gbSystem = nullptr;
    QLineEdit *edRS = nullptr, *edXS = nullptr, *edZSMod = nullptr, *edZSFi = nullptr;
    QGroupBox* pnCoefSystem = nullptr;
    QLineEdit *edKSRe = nullptr, *edKSIm = nullptr, *edKSMod = nullptr, *edKSFi = nullptr;
    QLineEdit *edEAMod = nullptr, *edEAFi = nullptr;
    QLabel* lbUEA = nullptr;
    QGroupBox* gbLine = nullptr;
    QLabel* lbTypModel = nullptr;
    QComboBox* cbModelNet = nullptr;
    QGroupBox* pnCoefLine = nullptr;
    QLineEdit *edKLRe = nullptr, *edKLIm = nullptr, *edKLMod = nullptr, *edKLFi = nullptr;
    QGroupBox* pnSV = nullptr;
    QLineEdit *edRERL = nullptr, *edXEXL = nullptr;
    QLabel* lbAngleLine = nullptr;
    QLineEdit* edFiMax = nullptr;
    QGroupBox* gbDirect = nullptr;
    QLabel* lbTA = nullptr;
    QComboBox* cbDirectTA = nullptr;
    QGroupBox* gbStepZ = nullptr;
    QLineEdit *eddR = nullptr, *eddX = nullptr, *eddMZ = nullptr, *eddAZ = nullptr;

protected:
    /// A right-aligned edit at (x, y) whose exit goes to edParamExit.
    QLineEdit* ParamEdit(QWidget* parent, int x, int y, int w = 72);

private:
    void BuildModelPage();
    /// The edit of one part of complex value `which` (0 ZS, 1 kS, 2 kL): Re, Im, magnitude or
    /// angle (part 0..3).
    bool EditComplex(int which, int part, QLineEdit* edit);
    TComplex& ComplexOf(int which);
    /// The edit of part `part` (0 Re, 1 Im, 2 magnitude, 3 angle) of complex value `which`
    /// (0 ZS, 1 kS, 2 kL).
    QLineEdit* ComplexEdit(int which, int part) const;
    /// Where an edit stands among the complex values' edits: which * 4 + part, or -1.
    int ComplexEditIndex(const QLineEdit* edit) const;
    void ShowComplex(int which);
    void ShowDirectionColour();
    /// The angle a zero ZS, kS and kL take when their magnitude is typed: the angle typed while
    /// they were zero, else ZS along 75 degrees and the factors along the real axis.
    std::array<double, 3> zeroAngle_{75, 0, 0};
};
