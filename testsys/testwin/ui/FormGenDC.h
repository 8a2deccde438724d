#pragma once
// The DC ramp level of the module window chain: the page on which the user sets the start and
// the end values (with their signs) of the window's DC ramp, the speeds and the ramp mode; a
// third, read-only set shows the values a run has reached. The three diagrams share one
// picture, one slider, the step, value and maximum edits and the pair values. Nothing is sent
// to the test set by the page's handlers.

#include <array>
#include <memory>

#include "testsys/testwin/ui/FormGenAC.h"

class TRegimGeneratorDC;

class TFormGenDC : public TFormGenAC {
    Q_OBJECT
public:
    explicit TFormGenDC(QWidget* parent = nullptr);
    ~TFormGenDC() override;

    // ---- state ----

    /// The window's DC ramp; none until the opener sets it. Not owned.
    TRegimGeneratorDC* RegimGeneratorDC = nullptr;
    /// The DC ramp page's slider: created by the module opener (CreateRampSliderDC).
    TScrollTimeWidget* sbGenDC = nullptr;
    TDirectSlider RampSliderDC;
    /// The DC page's active diagram: 0 none, 1 start, 2 end (apart from the AC page's).
    int ActiveRampDiagramDC = 0;

    /// Creates the DC ramp slider in slider mode inside gbDirectDiagram1 at (left, top, width).
    void CreateRampSliderDC(int left, int top, int width);

    // ---- operations ----

    // These hide the AC ramp level's operations of the same names: a caller names the level
    // (TFormGenAC::BindRampDiagrams, TFormGenDC::BindRampDiagrams).

    /// Binds the start, end and current DC diagrams, in this order.
    void BindRampDiagrams();
    /// Mode and speeds from the ramp.
    void ShowRampRegime();
    void ApplyLabelColors();

    /// As TFormGenAC::DisableRampEditing for the DC ramp page.
    void DisableRampEditingDC();

    // ---- handlers ----

    /// Value edit i (0..5) of the start (which = 1) or end (2) set was entered.
    void edUIGDEnter(int which, int i);
    /// A double click on sign box i of the start (1) or end (2) set.
    void pbSignDblClickD(int which, int i);
    /// Paints sign box i of set `which` (0 current, 1 start, 2 end).
    void pbSignDPaint(int which, int i, Canvas& canvas);
    /// Speed edit 0 (dU/dt) or 1 (dI/dt).
    void edSpeedDExit(int which);
    void cbRegim_dChange();
    void btNull_dClick();
    /// The parent's handling, then the DC ramp's diagrams take the new range when it changed.
    void edCfgRangeExit(int tag) override;

    virtual void btStartG_dClick() {}

    // ---- controls of the DC ramp page ----
    struct TDirectSet {
        QLabel* Heading = nullptr;  ///< lbStartDC, lbEndDC, lbCurrentDC
        QGroupBox* gbU = nullptr;   ///< gbU1_d ...
        QGroupBox* gbI = nullptr;   ///< gbI1_d ...
        std::array<QLabel*, 6> Name{};
        std::array<QFrame*, 6> SignPanel{};
        std::array<TSignBox*, 6> Sign{};    ///< pbSignUa1_d ...
        std::array<QLineEdit*, 6> Value{};  ///< edUa1_d ...
        std::array<std::unique_ptr<TDirectEditQt>, 6> Adapter;
    };
    QWidget* pageGenDC = nullptr;
    TDirectSet StartSetDC, EndSetDC, CurrentSetDC;
    QGroupBox* gbSpeed_d = nullptr;
    QLineEdit* eddUdt_d = nullptr;
    QLineEdit* eddIdt_d = nullptr;
    QGroupBox* gbRegim_d = nullptr;
    QComboBox* cbRegim_d = nullptr;
    QGroupBox* gbDirectDiagram1 = nullptr;
    QLabel* lbStepGenDC = nullptr;
    QLineEdit* edStep_d = nullptr;
    QLabel* lbValue_d = nullptr;
    QLineEdit* edValue_d = nullptr;
    QLabel* lbMaxGenDC = nullptr;
    QLineEdit* edMax_d = nullptr;
    QFrame* pnDiagram_d = nullptr;
    TDirectPaintBoxQt* pbDiagram_d = nullptr;
    std::array<QLineEdit*, 6> edPair_d{};  ///< edUab_d, edUac_d, edUbc_d, edIab_d, edIac_d, edIbc_d
    QPushButton* btNull_d = nullptr;
    QPushButton* btStartGenDC = nullptr;
    QLabel* pnTimeGenDC = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPage();
    void BuildSet(TDirectSet& set, int column, const QString& heading);
    void BindSet(TDiagramDirect& diagram, const TDirectSet& set);
    TDiagramDirect* ActiveDiagramDC() const;
    void EnableDiagramBoxDC();

    std::array<std::unique_ptr<TDirectEditQt>, 6> pairAdapters_;
    std::unique_ptr<TDirectEditQt> stepAdapter_, valueAdapter_, maxAdapter_;
    std::unique_ptr<TDirectLabelQt> nameAdapter_;
};
