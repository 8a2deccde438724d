#pragma once
// The module window of the synchronizer test: the test-set configuration (the base's page),
// the synchronizer's settings ("Параметры синхронизатора") and the test page ("Проверка") with
// system 1 and system 2, the test mode, the point set and its grid, the df-dU plane and the
// synchronoscope. The run itself is TSynchroRun; the window is its view.
//
// The main window opens it with OpenSynchroModule and reaches it as a TModuleWindow; what the
// main window lends it comes through ModuleHost.

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "testsys/modules/synchro/ObjSynchro.h"
#include "testsys/modules/synchro/SynchroPlane.h"
#include "testsys/modules/synchro/SynchroRun.h"
#include "testsys/shell/cfgdevice/ui/FormCfgDevice.h"
#include "testsys/shell/module/ui/FileDialogs.h"
#include "testsys/shell/module/ui/ModuleWindow.h"

class GraphPreviewWidget;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;
class QToolButton;
class TSynchroscopeBox;

/// The point dialog as the window calls it (ExecuteSynchroPointDialog by default).
using TPointDialogFunc =
    std::function<int(int mode, double& dU, double& dPhi, double& df, double& dU2, double& dPhi2,
                      double& df2, double U1, double Phi1, double F1)>;

class TFormSynchro : public TFormCfgDevice,
                     public TSynchroRunView,
                     public TModuleObjectWindow<TFormSynchro> {
    Q_OBJECT
public:
    /// FormCreate: the pages with their captions. The window deletes itself when it closes.
    explicit TFormSynchro(QWidget* parent = nullptr);
    ~TFormSynchro() override;

    /// The test object (owned; freed with the window).
    std::unique_ptr<TObjSynchro> Object;
    /// The df-dU plane and its series (created by the opener).
    std::unique_ptr<TGraphPreview> WindowPreview;
    std::unique_ptr<TSynchroPlane> Plane;
    /// The run.
    std::unique_ptr<TSynchroRun> Run;
    /// A trajectory is being drawn with the mouse.
    bool Dragging = false;
    /// Seams of the dialogs (tests answer them).
    TPointDialogFunc PointDialog;
    std::function<int(TModelParams&)> ModelDialog;

    // ---- what the main window calls (TModuleWindow) ----
    /// .syn files; Open also takes a RIO file, and an object imported from one is saved as
    /// .syn under a name the user chooses.
    TModuleFiles ObjectFiles() const override;
    std::string OpenRefusal(const std::string& fileName) const override;
    /// The writer gives every name the ".syn" extension.
    std::string WrittenFileName(const std::string& fileName) const override;
    /// "<program title> - Синхронизатор [<file>]" as the main window's caption.
    void SetMainCaption() override;
    /// 17 on the configuration and settings pages; on the test page 22 in trajectory mode,
    /// else 18; 0 elsewhere.
    int ReportPageCode() const override;
    /// A test page reports only with points.
    bool HasReportContent() const override;
    void AddReport(TReportComment comment, TReportPages& pages) override;
    /// The synchronizer's colour dialog; on OK ApplyColors (false).
    void ConfigureGraphics(QWidget* parent) override;
    /// ForReport false: the display colours on the plane, the synchronoscope and the panels
    /// (repainted); true: the report colours on the plane for a protocol picture (nothing
    /// repainted).
    void ApplyColors(bool ForReport);
    /// Whether the Configuration page or the settings page is shown (the protocol's add
    /// command adds the configuration page then, else the test page).
    bool ConfigurationShown() const;

    // ---- operations ----
    /// Takes the object, loads its file and fills the window (the opener's steps).
    void OpenWith(std::unique_ptr<TObjSynchro> object, const std::string& FileName);
    /// Every field into its control.
    void ShowObject();
    /// The layout of the test mode: groups, labels, the active point list, the cross kind.
    void ApplyMode();
    /// System 2's edits of the visible group from the object.
    void ShowSystem2() override;
    void BuildWindowGraphs();
    void RefreshPoints() override;
    void BuildPointsGraph(bool ForReport);
    void BuildTrajectoryGraphs(bool ForReport);
    void BuildGridHeader();
    void FillGrid();
    /// Trajectory coupling of the object's rates and angles (system 2's settings).
    void MatchTrajectoryRates(bool UChanged, double& dUdt, double& dfdt);
    void CalcTrajectoryAngle(bool Forward, double& PhiBegin, double& PhiEnd);

    // ---- handlers ----
    /// An edit of the settings or the test page was left or Enter was pressed.
    void edParamExit(QLineEdit* edit);
    void ComboChanged(QComboBox* combo);
    void cbTypModelChange(int index);
    void SpinClick(QToolButton* button);
    void WindowMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void WindowMouseMove(TShiftState shift, int x, int y);
    void WindowMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void pbWindowDblClick();
    void sgParamSelectCell(int row);
    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    void btDeleteAllClick();
    void btModelClick();
    void ColumnItemClick(QAction* item);
    void btStartClick();
    void btStartOneClick();
    void btStartOne_2Click();
    void miCloseClick();
    /// The link's reports.
    void RecordInputEvents();
    void ShowInputStates(uint8_t States);
    void AbortRun();
    void ResetStartButton();
    /// Whether the window may close now (asks about saving).
    bool FormCloseQuery();
    void FormClose();

    // ---- the run's view ----
    void SetStartCaption(TSynchroStart button, const std::string& caption) override;
    void EnableRunControls(bool enabled, bool single) override;
    void SelectRow(int row) override;
    void ShowRunSystem2() override;
    void ShowRunTime(const std::string& text) override;
    void ShowElapsed(const std::string& text) override;
    void RepaintPlane() override;
    void DrawSynchronoscope() override;
    void SetLamp(int input, bool on) override;

    // ---- controls ----
    QMenuBar* mainMenu = nullptr;
    QAction* miClose = nullptr;
    QWidget* pageParam = nullptr;
    QWidget* pageTest = nullptr;

    // settings page
    QLineEdit *edFNom = nullptr, *edUnom = nullptr, *edddU = nullptr, *edddPhi = nullptr,
              *edddf = nullptr;
    QComboBox *cbUUp = nullptr, *cbUDown = nullptr, *cbFUp = nullptr, *cbFDown = nullptr,
              *cbCBClose = nullptr;
    QComboBox *cbUSys1 = nullptr, *cbUSys2 = nullptr, *cbUSys1_2 = nullptr, *cbUSys2_2 = nullptr;
    QComboBox *cbStart = nullptr, *cbRelease = nullptr;
    QLineEdit *eddUmin = nullptr, *eddUmax = nullptr, *eddFmin = nullptr, *eddFmax = nullptr,
              *edDelta = nullptr, *edFLimitIn = nullptr, *edFLimitOut = nullptr;
    QLineEdit *edUTolR = nullptr, *edUTolA = nullptr, *edFTolR = nullptr, *edFTolA = nullptr,
              *edDeltaTolR = nullptr, *edDeltaTolA = nullptr;
    QLineEdit *edTimeCBClose = nullptr, *edShiftPhi = nullptr;
    QComboBox *cbStarting = nullptr, *cbPhiSequence1 = nullptr, *cbPhiSys1 = nullptr,
              *cbPhiSequence2 = nullptr, *cbPhiSys2 = nullptr;

    // test page
    QGroupBox *gbSys1 = nullptr, *gbSys2_1 = nullptr, *gbSys2_2 = nullptr;
    QLineEdit *edUSys1 = nullptr, *edPhiSys1 = nullptr, *edfSys1 = nullptr;
    QLineEdit *edUSys2 = nullptr, *edPhiSys2 = nullptr, *edfSys2 = nullptr;
    QLineEdit *eddUSys2 = nullptr, *eddPhiSys2 = nullptr, *eddfSys2 = nullptr;
    QToolButton *sbdUUp = nullptr, *sbdUDown = nullptr, *sbdPhiUp = nullptr, *sbdPhiDown = nullptr,
                *sbdfUp = nullptr, *sbdfDown = nullptr;
    QLineEdit *edUSys2_1 = nullptr, *edPhiSys2_1 = nullptr, *edfSys2_1 = nullptr;
    QLineEdit *eddUSys2_1 = nullptr, *eddPhiSys2_1 = nullptr, *eddfSys2_1 = nullptr;
    QLineEdit *edUSys2_2 = nullptr, *edPhiSys2_2 = nullptr, *edfSys2_2 = nullptr;
    QLineEdit *eddUSys2_2 = nullptr, *eddPhiSys2_2 = nullptr, *eddfSys2_2 = nullptr;
    QPushButton *btStartOne = nullptr, *btStartOne_2 = nullptr;
    QGroupBox* gbRegim = nullptr;
    QComboBox* cbTypModel = nullptr;
    QPushButton* btModel = nullptr;
    QLabel *lbMaxTime = nullptr, *lbUTMax = nullptr;
    QLineEdit *edMaxTime = nullptr, *edTPause = nullptr;
    QGroupBox* gbSpeed = nullptr;
    QLineEdit *eddUdt = nullptr, *eddfdt = nullptr;
    QGroupBox* gbWindow = nullptr;
    GraphPreviewWidget* pbWindow = nullptr;
    QLineEdit *eddUW = nullptr, *eddfW = nullptr;
    QGroupBox* gbSynchronoscop = nullptr;
    TSynchroscopeBox* pbSynchronoscop = nullptr;
    QGroupBox* gbCmd = nullptr;
    QLabel *imLampUH = nullptr, *imLampUL = nullptr, *imLampfH = nullptr, *imLampfL = nullptr,
           *imLampQ = nullptr;
    QLabel* pnTime = nullptr;
    QPushButton* btStart = nullptr;
    QGroupBox* gbParam = nullptr;
    QTableWidget* sgParam = nullptr;
    QPushButton *btAdd = nullptr, *btEdit = nullptr, *btDelete = nullptr, *btDeleteAll = nullptr;
    /// The column menus of the three modes.
    QMenu *pmVisibleColTableWindow = nullptr, *pmVisibleColTableModel = nullptr,
          *pmVisibleColTableManual = nullptr;

    /// The logical columns the grid shows now, in grid order.
    const std::vector<int>& GridColumns() const { return gridColumns_; }
    /// The grid's current data row (0 for the first point), -1 without points.
    int CurrentPointIndex() const;
    /// Whether a lamp shows the red picture.
    bool LampOn(int input) const;

protected:
    void closeEvent(QCloseEvent* e) override;
    std::string SaveQuestionFileName() const override;

private:
    QWidget* BuildParamPage();
    QWidget* BuildTestPage();
    QWidget* BuildSystemGroups();
    QWidget* BuildPointSet();
    void AdaptConfigPage();
    QLineEdit* NewEdit(QWidget* parent, const char* name);
    QComboBox* NewCombo(QWidget* parent, const char* name, const std::vector<const char*>& items);
    void ShowTrajectorySystem2();
    void ShowSimpleSystem2();
    /// Refresh (results cleared, graphics, points, repaint) or reset (the same without the
    /// window graphics).
    void ResetAll(bool graphics);
    void WindowGraphics();
    void TrajectoryCoupling(bool angle, bool forward);
    void RestoreSelection();
    void InstallLinkHooks();
    void RemoveLinkHooks();
    QMenu* ColumnMenu(TSynchroMode mode) const;
    void UpdateColumnMenu(QMenu* menu, TSynchroMode mode);
    /// Applies a mouse position on the plane to system 2 (begin, or the end while dragging).
    void PlaneToSystem2(int x, int y, bool end);

    std::vector<int> gridColumns_;
    std::array<bool, 8> lamps_{};
    bool closed_ = false;
    bool filling_ = false;  // the controls are being filled: their change signals do nothing
};

/// The synchronizer window while it is open (null otherwise).
extern TFormSynchro* FormSynchro;

/// Focuses the open window, or opens the window with a new object (empty FileName) or the
/// object read from FileName (.syn or .rio), shows it and installs its link hooks. Returns the
/// window.
TFormSynchro* OpenSynchroModule(const std::string& FileName);
