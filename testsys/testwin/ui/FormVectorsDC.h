#pragma once
// The DC level of the module window chain: the DC diagram page on which the user sets the six
// DC outputs of the window's DC diagram (values with their signs, the coupling modes of the
// voltages and of the currents) through the edits, the sign boxes, the slider and the picture.

#include <array>
#include <memory>

#include "testsys/regimes/DiagramDirectControls.h"
#include "testsys/testwin/ui/FormVectorsAC.h"

class QComboBox;
class TDiagramDirect;
class TDirectEditQt;
class TDirectLabelQt;
class TDirectPaintBoxQt;
class TSignBox;

/// Captions of the six pair values: Ua - Ub, Ua - Uc, Ub - Uc, Ia + Ib, Ia + Ic, Ib + Ic.
inline constexpr const char* kPairNames[6] = {"Ua - Ub", "Ua - Uc", "Ub - Uc",
                                              "Ia + Ib", "Ia + Ic", "Ib + Ic"};

class TFormVectorsDC : public TFormVectorsAC {
    Q_OBJECT
public:
    explicit TFormVectorsDC(QWidget* parent = nullptr);
    ~TFormVectorsDC() override;

    // ---- state ----

    /// The window's DC diagram; none until the opener sets it. Not owned.
    TDiagramDirect* DiagramDirect = nullptr;
    /// The DC page's slider: created by the module opener (CreateDirectSlider).
    TScrollTimeWidget* sbDirect = nullptr;
    TDirectSlider DirectSlider;

    /// Creates the DC slider in slider mode inside gbDirectDiagram at (left, top, width).
    void CreateDirectSlider(int left, int top, int width);

    // ---- operations ----

    /// Hands the DC page's controls to the DC diagram.
    void BindDirectDiagram();
    /// The mode combos from the diagram's modes, and the pair values.
    void ShowCouplingModes();
    void ApplyLabelColors();

    // ---- handlers ----

    /// Value edit i (0..5) was entered.
    void edUIDEnter(int i);
    /// Paints the sign of the quantity whose box `sender` is; nothing for another box.
    void pbSignPaint(const TDirectPaintBox* sender, Canvas& canvas);
    /// A double click on a sign box turns its quantity's sign over and sends the output live.
    void pbSignDblClick(const TDirectPaintBox* sender);
    void cbRegimUDChange();
    void cbRegimIDChange();
    /// The AC level's handling, then the DC diagram takes the new DC range when it changed.
    void edCfgRangeExit(int tag) override;

    virtual void btStartDCClick() {}

    // ---- controls of the DC page ----
    QWidget* pageVectorsDC = nullptr;
    QGroupBox* gbUDC = nullptr;
    QGroupBox* gbIDC = nullptr;
    std::array<QLabel*, 6> lbNameD{};  ///< lbUAD .. lbICD
    std::array<QFrame*, 6> pnSign{};
    std::array<TSignBox*, 6> pbSign{};     ///< pbSignUa .. pbSignIc
    std::array<QLineEdit*, 6> edValueD{};  ///< edUAD .. edICD
    std::array<QLabel*, 6> lbUnitD{};
    QLabel* lbRegimUD = nullptr;
    QComboBox* cbRegimUD = nullptr;
    QLabel* lbRegimID = nullptr;
    QComboBox* cbRegimID = nullptr;
    QGroupBox* gbDirectDiagram = nullptr;
    QLabel* lbStepDC = nullptr;
    QLineEdit* edStepD = nullptr;
    QLabel* lbPositionD = nullptr;
    QLineEdit* edPositionD = nullptr;
    QLabel* lbMaxDC = nullptr;
    QLineEdit* edMaxD = nullptr;
    QFrame* pnDirect = nullptr;
    TDirectPaintBoxQt* pbDirect = nullptr;
    std::array<QLineEdit*, 6> edPair{};
    QLabel* pnTimeDC = nullptr;
    QPushButton* btStartDC = nullptr;

    /// The DC diagram's view of the value edits (for tests and the opener).
    TDirectEdit* ValueEditOf(int i) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPage();
    void BuildDCGroup(QGroupBox* group, int first);
    void ModeChanged(QComboBox* combo, bool voltages);

    std::array<std::unique_ptr<TDirectEditQt>, 6> valueAdapters_;
    std::array<std::unique_ptr<TDirectEditQt>, 6> pairAdapters_;
    std::unique_ptr<TDirectEditQt> stepAdapter_, positionAdapter_, maxAdapter_;
    std::unique_ptr<TDirectLabelQt> positionLabelAdapter_;
};
