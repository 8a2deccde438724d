#pragma once
// The AC ramp level of the module window chain: the page on which the user sets the start and
// the end diagram of the window's AC ramp, the speeds and the ramp mode; a third, read-only set
// shows the coordinates a run has reached. The three diagrams share one picture, one slider,
// one step edit and one position read-out: the diagram whose edit the user entered last (the
// active one) holds them. The page's own handlers send nothing to the test set.

#include <array>

#include "testsys/testwin/ui/FormDigram.h"

class TRegimGeneratorAC;
class TVectDiagram;

/// Items of the ramp-mode combos.
inline constexpr const char* kRampModeItems[2] = {"Симметричный", "Независимый"};

class TFormGenAC : public TFormDigram {
    Q_OBJECT
public:
    explicit TFormGenAC(QWidget* parent = nullptr);
    ~TFormGenAC() override;

    // ---- state ----

    /// The window's AC ramp; none until the opener sets it. Not owned.
    TRegimGeneratorAC* RegimGeneratorAC = nullptr;
    /// The ramp page's slider: created by the module opener (CreateRampSlider).
    TScrollTimeWidget* sbGenAC = nullptr;
    TVectSlider RampSliderAC;
    /// The diagram that holds the shared controls: 0 none, 1 start, 2 end.
    int ActiveRampDiagram = 0;

    /// Creates the ramp slider in slider mode inside gbVectDiagram1 at (left, top, width).
    void CreateRampSlider(int left, int top, int width);

    // ---- operations ----

    /// Binds the start, end and current diagrams to the page, in this order (the current
    /// diagram then holds the shared controls).
    void BindRampDiagrams();
    /// Frequencies, mode, speeds and units from the ramp.
    void ShowRampRegime();
    void ApplyLabelColors();
    /// What a ramp run leaves while the reached coordinates are shown: the picture, "U, I = 0",
    /// the slider and the step edit disabled, the position labels hidden. Entering a start edit
    /// brings the page back to editing.
    void DisableRampEditing();

    // ---- handlers ----

    /// A start or end edit was entered.
    void edUIGEnter(TVectLineEdit* edit);
    /// The start (1) or end (2) frequency edit was left or Enter pressed.
    void edFGExit(int which);
    void sbFGDownClick(int which);
    void sbFGUpClick(int which);
    /// Speed edit 0..4: dU/dt, dφu/dt, dI/dt, dφi/dt, df/dt.
    void edSpeedExit(int which);
    void cbRegimChange();
    void btNullClick();
    /// The parent's handling, then the ramp's diagrams take the new ranges when they changed.
    void edCfgRangeExit(int tag) override;

    virtual void btStartGenClick() {}

    // ---- controls of the AC ramp page ----
    /// One set of coordinates: start (1), end (2) and current (0).
    struct TCoordinateSet {
        QLabel* Heading = nullptr;  ///< lbStart, lbEnd, lbCurrent
        QGroupBox* gbU = nullptr;   ///< gbUGen1 ...
        QGroupBox* gbI = nullptr;   ///< gbIGen1 ...
        QGroupBox* gbF = nullptr;   ///< gbFGen1 ...
        std::array<QLabel*, 6> Name{};
        std::array<TVectLineEdit*, 6> Value{};  ///< edUA1 .. edIC1
        std::array<TVectQLabel*, 6> Unit{};
        std::array<QLabel*, 6> Fi{};
        std::array<QLabel*, 6> Phase{};
        std::array<TVectLineEdit*, 6> Angle{};  ///< edFiUA1 .. edFiIC1
        std::array<TVectQLabel*, 6> Degree{};
        TVectLineEdit* Frequency = nullptr;  ///< edFG1, edFG2, edFGC
        TSpinButton* Spin = nullptr;         ///< sbFG1, sbFG2; none for the current set
    };
    QWidget* pageGenAC = nullptr;
    TCoordinateSet StartSet, EndSet, CurrentSet;
    QGroupBox* gbSpeedGen = nullptr;
    /// eddUdt, eddFiUdt, eddIdt, eddFiIdt, eddFdt.
    std::array<QLineEdit*, 5> edSpeed{};
    QGroupBox* gbRegimAC = nullptr;
    QComboBox* cbRegim = nullptr;
    QGroupBox* gbVectDiagram1 = nullptr;
    QLabel* lbStep1 = nullptr;
    TVectLineEdit* edStep1 = nullptr;
    TVectQLabel* lbPosition1 = nullptr;
    TVectQLabel* lbPositionFi1 = nullptr;
    TVectLineEdit* edPosition1 = nullptr;
    QLabel* lbMax1 = nullptr;
    TVectLineEdit* edMax1 = nullptr;
    QFrame* pnVectDiagram1 = nullptr;
    TVectDiagramBox* pbVectDiagram1 = nullptr;
    QPushButton* btNull = nullptr;
    QPushButton* btStartGenAC = nullptr;
    QLabel* pnTimeGenAC = nullptr;

private:
    void BuildPage();
    void BuildSet(TCoordinateSet& set, int column, const QString& heading);
    void BindSet(TVectDiagram& diagram, const TCoordinateSet& set);
    TVectDiagram* ActiveDiagram() const;
    void EnableDiagramBox();
    void StepRampFrequency(int which, bool up);
};
