#pragma once
// The impedance-plane level of the distance window chain: the page "Импедансная плоскость"
// with the zones of the device under test on the R-X plane, the test point (picked with the
// mouse or typed), the fixed parameter and the fault type of the test, the expected zone of
// the point, the sets of test points per fault type with their grid, and the runs of single
// points and sets of points against the test set (FormImpendanceRun.cpp).
//
// The plane's mouse is the model's TZonePlane on a preview box; the rules of the evaluation
// and of the point grid are the model's (testsys/modules/distance/ImpedanceTest.h).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "graphlib/zones/ZonaData.h"
#include "testsys/modules/distance/ImpendansZona.h"
#include "testsys/modules/distance/ZonePlane.h"
#include "testsys/modules/distance/ui/FormModel.h"
#include "testsys/testwin/ui/DataModPreview.h"

class GraphPreviewWidget;
class QAction;
class QActionGroup;
class QMenu;
class QPushButton;
class QTableWidget;
class TDataAutoZones;
class TSpinButton;
class TVectDiagramDyst;

/// Items of the fault-type combo of the impedance page.
inline constexpr const char* kImpedanceFaultItems[7] = {
    "  A - B - C", "  A - B", "  B - C", "  C - A", "  A - N", "  B - N", "  C - N"};
/// Run kinds of the impedance page.
inline constexpr int32_t kRunImpedanceSteady = 9;
inline constexpr int32_t kRunImpedanceRegime = 10;

inline constexpr const char* kDeleteAllPointsText = "Вы действительно хотите удалить все точки?";
inline constexpr const char* kNoTestPointsText = "Не заданные точки тестирования!";
/// A run of the page judges the relay by its test contact: none starts without one.
inline constexpr const char* kNoTripContactText = "Не задан контакт срабатывания!";
inline constexpr const char* kDeviceStoppedText =
    "Остановка устройства по команде от бинарного входа!";

class TFormImpendance : public TFormModel {
    Q_OBJECT
public:
    explicit TFormImpendance(QWidget* parent = nullptr);
    ~TFormImpendance() override;

    // ---- state ----
    TImpendansZona* ImpedanceData = nullptr;  // not owned
    TDataAutoZones* AutoZones = nullptr;      // not owned
    TNZona ExpectedZone1, ExpectedZone2;      // of the test point
    double TripBaseline = -1;                 // [s] first trip of the test contact, -1 none
    bool UserStop = false;
    bool Evaluating = false;
    std::unique_ptr<TZonePlane> Plane;

    /// The window's distance diagram (its AC diagram), or none.
    TVectDiagramDyst* DystDiagram() const;

    // ---- the dialogs (the real ones unless replaced in tests) ----
    std::function<int(TComplex& z, double stepR, double stepX, double stepZ, double stepAngle)>
        TestPointDialog;
    std::function<int(int32_t& source, int32_t& faultType)> CopyPointsDialog;
    TRangeDialogFunc RangeDialog;
    std::function<int(TDataAutoZones& zones)> AutoZonesDialog;

    // ---- showing ----
    void ShowTestPoint();
    void ShowExpectedZone();
    void ShowFixedParam();
    void ShowFixedParamUnits();
    void ShowFaultType();
    void ShowTimes();
    /// Column count, widths and headers of the point grid from GridColumns.
    void SetupPointGrid();
    void FillPointGrid();
    /// The list of the current fault type (set mode), its expected zones, the grid and the
    /// plane's points.
    void UpdatePointList();
    void RefreshPlanePoints(bool forPrint);
    /// Repaints the plane on the screen.
    void PaintPlane();
    /// Draws the plane (canvas, width, height): the zones with the test point and the points;
    /// the output values under it on the screen.
    void DrawPlane(Canvas& canvas, int width, int height, bool forReport);
    /// The factor of the zones on the plane (ZoneScale of the model).
    double GetZoneScale() const;
    /// The contact combo from the enabled binary inputs.
    void FillContactCombo();

    // ---- protocol ----
    void AddReport(TReportComment comment, const std::string& title, TReportPages& reports);

    // ---- handlers ----
    void pageImpendanceShow();
    void edParamExit(QLineEdit* sender) override;
    virtual void cbTypFixedChange();
    void edModFixedExit();
    virtual void cbTypKZChange();
    void edZExit(QLineEdit* sender);
    void sbZClick(int which, bool up);  // 0 R, 1 X, 2 |Z|, 3 angle
    void edTExit(QLineEdit* sender);
    void cbTypControlChange();
    void cbBinarTripChange();
    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    void btDeleteAllClick();
    void btCopyPointsClick();
    void sgParamSelectCell(int row);
    virtual void btBuildClick();
    void btAutoBuildClick();
    /// A press on the plane in the pick mode (the window recomputes the vectors after it).
    virtual void PlanePicked(double r, double x, bool doubleClick);
    void PlaneDeleteAt(int x, int y);
    void pmZonaPopup();
    void SetPlaneMode(TPlaneMouseMode mode);
    void miZoomRangeClick();
    void miZoomPredClick();
    void miDelAllPointKZClick();
    void miAutoZoomClick();
    void SetCoordDisplay(int mode);
    void PQSClick();
    void ToggleGridColumn(int column);

    // ---- runs (FormImpendanceRun.cpp) ----
    void btStartImpClick();
    void btRegimsImpClick();
    void btStopVDIClick();
    void StartImpedanceRun();
    void FinishImpedanceRun(bool keep);
    void tmTimePnTimer() override;
    /// The base's recording, and when the test contact changed (a set point waits for its
    /// reset to settle before the next one).
    void RecordBinaryInputEvents() override;
    /// The point of a point-set run that the link cut; otherwise the regime (the base's).
    std::string CutRunText() const override;
    /// The point (or the swing) the user's Stop cuts.
    std::string UserStopText() const override;
    /// Ends a regime run whose download did not load; a download the link cut says so.
    void EndUnloadedRun();
    void TakeContactTrip();
    void EvaluatePoint(bool tripEnded);
    void NextPoint();
    void StopByBinaryInput();
    /// Launches the loaded regime of a point or of the swing (LaunchRun) and notes when: a
    /// launch the test set does not report started is sent once more.
    void LaunchPoint(uint8_t command, TTripContact* trips);

    // ---- controls ----
    QWidget* pageImpendance = nullptr;
    QGroupBox* gbFixed = nullptr;
    QComboBox* cbTypFixed = nullptr;
    QLineEdit* edModFixed = nullptr;
    QLineEdit* edModRealFixed = nullptr;
    QLabel* uFixParam = nullptr;
    QLabel* uFixParamReal = nullptr;
    QGroupBox* gbTypKZ = nullptr;
    QComboBox* cbTypKZ = nullptr;
    QGroupBox* gbSelectZona = nullptr;
    QPushButton* btBuild = nullptr;
    QPushButton* btAutoBuild = nullptr;
    QGroupBox* gbZ = nullptr;
    QLineEdit *edR = nullptr, *edX = nullptr, *edMZ = nullptr, *edFZ = nullptr;
    TSpinButton *sbR = nullptr, *sbX = nullptr, *sbMZ = nullptr, *sbAZ = nullptr;
    QGroupBox* gbZonaTrip = nullptr;
    QLineEdit *edZonaTrip = nullptr, *edTimeTrip = nullptr;
    QLineEdit *edRealZonaTrip = nullptr, *edTimeTripReal = nullptr;
    QGroupBox* gbParam = nullptr;
    QTableWidget* sgParam = nullptr;
    QPushButton *btAdd = nullptr, *btEdit = nullptr, *btCopyPoints = nullptr;
    QPushButton *btDelete = nullptr, *btDeleteAll = nullptr;
    QGroupBox* gbZona = nullptr;
    QFrame* pnZona = nullptr;
    GraphPreviewWidget* pboxImpendanceArea = nullptr;
    QLineEdit *edRCr = nullptr, *edXCr = nullptr, *edMZCr = nullptr, *edAZCr = nullptr;
    QLineEdit *edTmax = nullptr, *edTpause = nullptr;
    QGroupBox* gbTypControl = nullptr;
    QComboBox* cbTypControl = nullptr;
    QGroupBox* gbContact = nullptr;
    QComboBox* cbBinarTrip = nullptr;
    QPushButton *btStopVDI = nullptr, *btRegimsImp = nullptr, *btStartImp = nullptr;
    QLabel* pnTimeImp = nullptr;
    QMenu* pmZona = nullptr;
    QAction *miPointKZ = nullptr, *miDelPointKZ = nullptr, *miZoomRect = nullptr;
    QAction *miZoomStep = nullptr, *miMoveZona = nullptr, *miZoomRange = nullptr;
    QAction *miZoomPred = nullptr, *miDelAllPointKZ = nullptr, *miAutoZoom = nullptr;
    QMenu* miCoord = nullptr;
    std::array<QAction*, 4> miCoordMode{};  // none, phase, line, sequence
    QAction* miPQS = nullptr;
    QMenu* pmVisibleColTable = nullptr;
    std::array<QAction*, kPointGridColumns> miColumn{};  // columns 2..10 have an item

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Everything the page edits, enabled or not (the run disables and enables them).
    void EnablePageBoxes(bool enabled, bool setMode);
    /// The diagram recomputed from the model and the fixed parameter shown.
    void Recalculate();
    /// The cursor edits emptied.
    void ClearCursor();
    /// The colours of a zone display: the screen set of the settings, or the protocol set.
    static TZonaPaintStyle PlaneStyle(bool forReport);
    /// The current row of the grid as a point index, or -1.
    int CurrentPointIndex() const;

    // ---- the fault model's groups, on this page and on the AC vector page ----
    /// The four edits of the test point.
    struct TTestPointEdits {
        QLineEdit *R, *X, *MZ, *FZ;
    };
    /// The controls of a fixed-parameter group.
    struct TFixedParamControls {
        QGroupBox* Group = nullptr;
        QComboBox* Kind = nullptr;
        QLabel *SetTitle = nullptr, *RealTitle = nullptr;
        QLineEdit *Set = nullptr, *Real = nullptr;
        QLabel *Unit = nullptr, *RealUnit = nullptr;
    };
    /// A fixed-parameter group at (x, y) on `page`, `height` high, its value edits at `editY`:
    /// the kind combo (a choice goes to onKind), the set value's edit (left: onExit) and the
    /// real value's, disabled, each with its unit.
    TFixedParamControls BuildFixedParamGroup(QWidget* page, int x, int y, int height, int editY,
                                             const std::function<void()>& onKind,
                                             const std::function<void()>& onExit);
    /// The test point's rows in `group`: R and X, and `rowStep` lower |Z| and φ, each an edit
    /// (left: onExit) with its spin (a click: onSpin with 0 R, 1 X, 2 |Z|, 3 angle and up).
    void BuildTestPointRows(QGroupBox* group, int rowStep, const std::array<QLineEdit**, 4>& edits,
                            const std::array<TSpinButton**, 4>& spins,
                            const std::function<void(QLineEdit*)>& onExit,
                            const std::function<void(int, bool)>& onSpin);
    /// The test point into its edits (R, X, |Z|, φ with 3 decimals; "H" for no test point).
    void ShowTestPointIn(const TTestPointEdits& edits);
    /// The edit `sender` of the test point left: the point takes its value (|Z| and φ in polar
    /// form, a zero point lying along the line). False when the point stayed as it was.
    bool TakeTestPointEdit(const TTestPointEdits& edits, QLineEdit* sender);
    /// A spin click on the test point (0 R, 1 X, 2 |Z|, 3 angle) by the model's step; false
    /// without a model.
    bool StepTestPoint(int which, bool up);
    /// The fixed parameter's set value from `edit` (needs a model): a current up to the test
    /// set's range, a voltage up to voltageLimit, a system impedance as typed. True when it
    /// changed.
    bool TakeFixedParamEdit(QLineEdit* edit, double voltageLimit);
    /// The fixed parameter's kind into its combo, its set and real values into their edits (the
    /// set edit disabled for a fixed system impedance).
    void ShowFixedParamIn(QComboBox* kind, QLineEdit* set, QLineEdit* real);
    /// The unit of the fixed parameter on both its labels.
    void ShowFixedParamUnitsIn(QLabel* unit, QLabel* realUnit);

private:
    void BuildImpendancePage();
    void BuildPlanePopup();
    void ShowPlaneCursor(double r, double x);
    void ApplyTestPointChange();
    /// The steady output of the point under test (kind 9) on the test set, its trips counted
    /// from its start.
    void SendSteadyPoint();
    /// The point's steady output, or the launch of its regime or of the swing, has long waited
    /// for the test set's report that it was applied: the test set is asked, and what it never
    /// took goes out once more. True when the run does not go on as it was (the point sent
    /// again, or the run cut).
    bool OutputMissing();
    /// What the test set never took goes out once more; the second time the run is cut.
    void PointOutputLost();
    /// A set point the test set began straight from the point before (the stop between them
    /// lost on the line): the relay did not rest, so the point goes again from a stop once; the
    /// second time the run ends with one box naming it.
    void PointNotFromRest();
    /// The stop of the point under test, the link's run state off, the pause, the wait for the
    /// test contact's reset and for the link; then the point `next` (the same one, or the one
    /// after it) may start. False when the run ended meanwhile (the stop failed, the user's
    /// Stop, the link not back: its box names point `next`).
    bool StopAndPause(int32_t kind, int next);
    /// The point under test starts: its trips and clock anew, its output sent (kind 9) or its
    /// regime downloaded and launched (kind 10).
    void StartSetPoint(int32_t kind);
    /// The check of a point's regime after its download (`sent`: it went whole): true when it
    /// may be launched. Otherwise the run ended with its box, or, the test set switched off and
    /// on since it took the regime, a set's point goes again from a stop with its download, once
    /// (the second time the run ends with the box that says the restart); a single point's run
    /// ends so at once.
    bool RegimeChecked(bool sent, bool set);
    /// The user's Stop (`keep` as StopRun's): a point set asks the test set, so that a silent
    /// one is said at once.
    void StopByUserPress(bool keep);
    /// Whether the configuration names an enabled binary input as the test contact.
    bool TestContactChosen() const;
    /// A steady point without a trip within Tmax by the run's clock: whether "no trip" may be
    /// its result. Not while the test set's report that it applied the output is awaited (its
    /// Tmax runs from then, as the run's clock does); then only when the test set answers (a
    /// silent one reports no trip either), and not for an output it never took (sent again
    /// instead). A trip within Tmax that a slow line held back is in afterwards.
    bool NoTripConfirmed();
    /// The first trip of the test contact, when the test set saw it within Tmax.
    void TakeTripWithinTmax();
    /// The trip time of a point's regime run (kind 10): within the step in which the test
    /// contact last closed (RegimeContactTripTime), from that step's start; -1 none.
    double RegimeTripTime() const;
    /// Whether the test set last reported the test contact closed.
    bool TestContactClosed() const;
    /// After a set point's stop at loop time stopMs, before the next point: the test set has
    /// ended the point's output, and the test contact is open and has not changed for
    /// kContactBounceTime, nor have the outputs been on since the stop (the relay has reset,
    /// its reset's bounces are over). At most kResetWaitMs and the line's loop time after the
    /// stop, then the next point goes all the same. False when the run ended meanwhile.
    bool AwaitContactReset(int64_t stopMs, int32_t kind);
    bool cursorShown_ = false;
    bool launched_ = false;  // a kind-10 run was launched
    // What the test set has not reported taking, and whether it went out twice.
    int64_t launchSentMs_ = -1;  // loop time of the last launch
    uint8_t launchCommand_ = 0;
    TTripContact* launchTrips_ = nullptr;
    bool resent_ = false;
    bool regimeAgain_ = false;     // the point's regime went again, lost by a restart in its check
    bool checkingOutput_ = false;  // the test set is asked about it
    bool outputLost_ = false;      // the run ended with an output the test set never took
    int64_t contactChangedMs_ = -1;  // loop time a change of the test contact was last reported
    int pauseBefore_ = -1;           // the point the pause under way comes before; -1 none
    bool closedAtStart_ = false;     // the set point began with the test contact closed
    bool closedAtRest_ = false;      // the test contact was closed when the run started
};
