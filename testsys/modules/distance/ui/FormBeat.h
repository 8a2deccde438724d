#pragma once
// The power-swing level of the distance window chain: the page "Качания" with the two-system
// model, the swing or asynchronous-run parameters, the slip graph, the impedance locus of the
// swing over the zones of the impedance test, the synthesised waveforms, and the run that
// downloads the swing and plays it back (run kind 12); its result is the first trip time of
// the watched contact.

#include <memory>

#include "testsys/modules/distance/ZonePlane.h"
#include "testsys/modules/distance/ui/FormImpendance.h"

class QCheckBox;
class QRadioButton;
class TDataBeat;

inline constexpr int32_t kRunSwing = 12;
inline constexpr const char* kNoSignalSetText = "Не задан сигнал!";
/// An asynchronous run without slip: the two systems would stand still against each other.
inline constexpr const char* kNoSlipText = "Не задано скольжение асинхронного хода!";

class TFormBeat : public TFormImpendance {
    Q_OBJECT
public:
    explicit TFormBeat(QWidget* parent = nullptr);
    ~TFormBeat() override;

    TDataBeat* SwingRegime = nullptr;  // not owned
    bool PageReady = false;
    std::unique_ptr<TZonePlane> Hodograph;
    /// The colour dialog (a real one unless replaced in tests).
    std::function<std::optional<TColor>(TColor)> PickLocusColour;
    /// The model dialog (ExecuteSwingParamsDialog unless replaced in tests).
    std::function<int(TDataBeat& regime, const std::function<void()>& onApply)> SwingParamsDialog;

    TPoleCreate* GetActiveGraph() override;

    void ShowSwingParams();
    void RecalcAndShow();
    void PaintHodograph();
    void DrawHodograph(Canvas& canvas, int width, int height, bool forReport);
    /// The first trip time of the contact (Show), or the panel emptied.
    void ShowSwingTrip(bool show);
    /// The locus window follows the preview's visible time range.
    void SyncLocusWindow();
    void AddReport(TReportComment comment, const std::string& title, TReportPages& reports);

    // ---- handlers ----
    void pageBeatShow();
    void edBeatExit(QLineEdit* sender);
    void rbHClick();
    void rbAHClick();
    void cbAutoTimeClick();
    void btParamClick();
    void btColorGodClick();
    void cbContactBeatChange();
    void btStartBeatClick();
    void btStopBeatClick();
    void StartSwingRun();
    void FinishSwingRun(bool keep);
    void edCfgRangeExit(int tag) override;
    void pmZoomGodPopup();
    void SetHodographMode(TPlaneMouseMode mode);
    void miZoomRangeGodClick();
    void miZoomPredGodClick();
    void miAutoZoomGodClick();

    // ---- controls ----
    QWidget* pageBeat = nullptr;
    QGroupBox* gbSchem = nullptr;
    QPushButton* btParam = nullptr;
    QGroupBox* gbRegim = nullptr;
    QRadioButton *rbH = nullptr, *rbAH = nullptr;
    QLineEdit *edS = nullptr, *edAm = nullptr, *edTS = nullptr, *edFS = nullptr;
    QWidget* pbGraphS = nullptr;
    QGroupBox* gbTimeBeat = nullptr;
    QCheckBox* cbAutoTime = nullptr;
    QLineEdit *edTimeBegin = nullptr, *edTimeRegim = nullptr;
    QGroupBox* gbGodZ = nullptr;
    QFrame* pnGod = nullptr;
    GraphPreviewWidget* pbGod = nullptr;
    QLineEdit *edRGod = nullptr, *edXGod = nullptr, *edModZGod = nullptr, *edFiZGod = nullptr;
    QLineEdit* edTGod = nullptr;
    QLineEdit* edTolI = nullptr;
    QLabel* pnColorGod = nullptr;
    QPushButton* btColorGod = nullptr;
    QWidget* pnPreviewBeat = nullptr;
    QGroupBox* gbContactBeat = nullptr;
    QComboBox* cbContactBeat = nullptr;
    QLabel* imLampContactBeat = nullptr;
    QLabel* pnTimeContactBeat = nullptr;
    QPushButton *btStopBeat = nullptr, *btStartBeat = nullptr;
    QLabel* pnTimeBeat = nullptr;
    QMenu* pmZoomGod = nullptr;
    QAction *miZoomRectGod = nullptr, *miZoomStepGod = nullptr, *miMoveZonaGod = nullptr;
    QAction *miZoomRangeGod = nullptr, *miZoomPredGod = nullptr, *miAutoZoomGod = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ShowSwingTimes();
    void EnableSwingBoxes(bool enabled);

private:
    void BuildBeatPage();
    void AfterRegimeChange();
    void ShowHodographCursor(double r, double x);
    void ClearHodographCursor();
    bool godCursorShown_ = false;
};
