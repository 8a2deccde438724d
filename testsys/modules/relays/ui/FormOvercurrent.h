#pragma once
// The module window of the overcurrent test: the test-set configuration (the base's page, with
// the trip contact), the protection parameters ("Параметры защиты"), the characteristic
// library with the group assignments and a sample graph ("Характеристики реле"), the test page
// ("Проверка") with the characteristic preview, the test points and the run, and the fault
// regime on the base's AC vector page (read-only). The run itself is TOvercurrentRun; the
// window is its view.
//
// The main window opens it with OpenOvercurrentModule and reaches it as a TModuleWindow (the
// object's file, the protocol pages, the display dialog, the caption, the close question); what
// the main window lends it (its caption, its enabled state, the module-change permission, where
// the window is shown, the file dialogs) comes through ModuleHost.
//
// The MRZS module derives its window from this class: it replaces the object by its own (an
// overcurrent object with more settings) through OpenWith, and uses the point grid, the
// preview with its six series, the edits and the run through the public operations below.

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "testsys/modules/relays/ObjOvercurrent.h"
#include "testsys/modules/relays/OvercurrentEdits.h"
#include "testsys/modules/relays/OvercurrentRun.h"
#include "testsys/modules/relays/ui/RelayTestForm.h"
#include "testsys/shell/module/ui/FileDialogs.h"
#include "testsys/testwin/ui/FormVectorsAC.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QRadioButton;

/// The kinds of the point grid's columns; their visibility is kept in the colour block.
enum TOcGridColumn : int {
    ocgNumber = 0,    // "№"
    ocgMark = 1,      // the verdict's image
    ocgRelative = 2,  // "I, о.е"
    ocgAmperes = 3,   // "I, A"
    ocgTimeNom = 4,   // "Tс.уст, с"
    ocgMeasured = 5,  // "Tс, с"
    ocgTimeMin = 6,   // "Tс.min, с"
    ocgTimeMax = 7,   // "Tс.max, с"
    kOcGridColumns = 8,
};

/// The texts of the window's own boxes.
inline constexpr const char* kOcCurrentTooLargeText = "Значение тока не может быть больше, чем ";
inline constexpr const char* kOcWrongArrayText = "Не правильно заданы данные!";
inline constexpr const char* kOcDeleteAllText = "Вы действительно хотите удалить все точки?";
inline constexpr const char* kOcSaveFilter = "Токовая защита (*.ovc)|*.ovc";

/// Page codes of the protocol's add command: the configuration page and the test page.
inline constexpr int kOcReportConfig = 13;
inline constexpr int kOcReportTest = 14;

class TFormOvercurrent : public TRelayTestForm<TFormOvercurrent, TFormVectorsAC, TObjOvercurrent,
                                               TOvercurrentRun, TOvercurrentRunView> {
    Q_OBJECT
public:
    static constexpr TRelayModuleInfo kModule = {"Токовая защита", "ovc", 5, kOcReportConfig,
                                                 kOcReportTest};
    static TFormOvercurrent*& OpenWindow();

    /// FormCreate: the pages with their captions. The window deletes itself when it closes.
    explicit TFormOvercurrent(QWidget* parent = nullptr);
    ~TFormOvercurrent() override;

    /// The characteristic preview of the test page and the sample preview of the
    /// characteristics page (created by the opener).
    std::unique_ptr<TGraphPreview> Preview;
    std::unique_ptr<TGraphPreview> PreviewKZ;

    /// Seams of the dialogs the window opens (tests answer them); the program's dialogs by
    /// default.
    std::function<int(THITLibrary& library, int& index, int axisKind, TColor color, double tLimit)>
        LibraryDialog;
    std::function<int(double& current)> PointDialog;
    std::function<int(double& start, double& end, double& step)> ArrayDialog;

    // ---- what the main window calls (TModuleWindow) ----

    /// 13 on the configuration page, 14 on the test page, 0 on the others.
    int ReportPageCode() const override;
    /// The display configuration dialog; on OK the window takes the new colours.
    void ConfigureGraphics(QWidget* parent) override;
    /// ForReport false: the screen colours on both previews, the AC diagram and the panels, the
    /// graphs rebuilt; true: the report colours on the characteristic preview and its graphs
    /// rebuilt for a protocol picture (the caller calls ApplyColors(false) afterwards).
    void ApplyColors(bool forReport);
    TGraphPreview* TestPreview() const { return Preview.get(); }
    /// Whether the configuration or the parameters page is shown (the protocol's add command
    /// adds the configuration page then, else the results page).
    bool ConfigurationShown() const;

    // ---- opening ----

    /// The opener's steps on a new object: binds the configuration and the fault regime,
    /// loads `fileName` (empty: a new object), sends the binary configurations, creates the
    /// previews and the run, fills the window and installs the link's hooks.
    void OpenWith(std::unique_ptr<TObjOvercurrent> object, const std::string& fileName);

    // ---- showing the object ----

    /// Every setting into its control (and the point grid).
    void FillSettings();
    void EnableDirectionControls(bool enabled);
    /// The current unit on the axis labels, the preview and the read-out.
    void ShowUnitLabels();
    /// Columns, widths and headings of the point grid from the visible kinds.
    void SetupPointsGrid();
    /// Sorts the points, computes their characteristic times and fills the grid; places the
    /// selected-point circle at the grid's current row.
    void FillPointsGrid();
    /// Refreshes the measured-time column and the marks.
    void FillMeasuredColumn();
    /// The grid column of a visible kind (the number of visible kinds before it); -1 hidden.
    int GetGridColumn(int kind) const;
    int GetVisibleColumnCount() const;
    /// The point of the grid's current row; -1 without points.
    int CurrentPointIndex() const;

    // ---- graphs ----

    void BuildCharacteristicGraphs(bool forReport);
    void BuildResultGraph(bool forReport);
    void UpdateTestCurrentMarker();
    /// The vertical line through the point of the grid's current row.
    void UpdateSelectedPointMarker();
    void BuildSampleGraph();
    void RepaintPreview();

    // ---- the run (as the MRZS window calls it) ----

    bool StorePointResult();
    void EvaluatePoint(TPointITRange& point);

    // ---- handlers ----

    /// An edit of the parameter or test page was left or Enter was pressed in it.
    void edParamExit(QLineEdit* edit);
    void cbDirectionalClick();
    void cbDirectTAChange(int index);
    void cbDirectTVChange(int index);
    void cbTolClick();
    void cbNumContactChange(int index);
    void cbTypKZChange(int index);
    void rbGroupClick(int32_t group);
    void btLibHITClick();
    void cbTypScaleChange(int index);
    void cbUnitChange(int index);
    void edCfgRangeExit(int tag) override;
    void btAddClick();
    void btAddMasClick();
    void btEditClick();
    void btDeleteClick();
    void btDeleteAllClick();
    void sgITSelectCell(int row);
    void miIClick(QAction* item);
    void pmVisibleColTablePopup();
    void PreviewMouseDown(TMouseButton button, TShiftState shift, int x, int y);

    // ---- the run's view ----

    void EnableRunControls(bool enabled, bool single) override;
    void ShowPointStarted(int index) override;
    void ShowPointStored(bool single, int index) override;
    void ShowListResults() override;
    void ShowRunEnded() override;

    // ---- controls ----

    QGroupBox* gbNumContact = nullptr;

    // "Параметры защиты"
    QCheckBox* cbDirectional = nullptr;
    QComboBox *cbDirectTA = nullptr, *cbDirectTV = nullptr;
    QLabel* lbAngleI = nullptr;
    QGroupBox *gbPreFault = nullptr, *gbTolI = nullptr, *gbTolT = nullptr;
    QCheckBox* cbTol = nullptr;
    /// The numeric edits by TOcEdit.
    std::array<QLineEdit*, kOcEditCount> edits{};
    QLineEdit *edTolIR = nullptr, *edTolIA = nullptr, *edTolTR = nullptr, *edTolTA = nullptr,
              *edTMax = nullptr, *edUf = nullptr, *edUl = nullptr, *edAngleI = nullptr,
              *edTPause = nullptr, *edITest = nullptr, *edIPreFault = nullptr,
              *edAngleIPreFault = nullptr, *edTimePreFault = nullptr;

    // "Характеристики реле"
    QWidget* pageHaracteristic = nullptr;
    QGroupBox* gbGroups = nullptr;
    QRadioButton *rbLN = nullptr, *rbLL = nullptr, *rbI2 = nullptr, *rbI0 = nullptr;
    QPushButton* btLibHIT = nullptr;
    QGroupBox* gbSample = nullptr;
    GraphPreviewWidget* pboxPreviewKZ = nullptr;
    QLabel* lbIKZ = nullptr;
    QComboBox *cbTypScale = nullptr, *cbUnit = nullptr;

    // "Проверка"
    GraphPreviewWidget* pboxPreview = nullptr;
    QLabel *lbIT = nullptr, *lbucI = nullptr;
    QLineEdit *edICursor = nullptr, *edTCursor = nullptr;
    QTableWidget* sgIT = nullptr;
    std::array<QAction*, kOcGridColumns> miI{};  // the popup's items by kind (2..7)
    QPushButton* btAddMas = nullptr;
    QGroupBox* gbTypKZ = nullptr;
    QComboBox* cbTypKZ = nullptr;

protected:
    /// The object's name with the extension ".OVC" (also for an imported RIO file).
    std::string SaveQuestionFileName() const override;
    /// The binary input and output configurations go with the window.
    void ModuleClosing() override;

private:
    void AdaptConfigPage();
    void AdaptVectorPage();
    QWidget* BuildParamPage();
    QWidget* BuildHaracteristicPage();
    QWidget* BuildTestPage();
    QWidget* BuildTestGroups();
    QLineEdit* NewEdit(int edit, QWidget* parent);
    void CreatePreviews();
    void FillPointRow(int row);
    void ShowMark(int row);
    /// Test current to 0 with "0.000" in its edit and the cross hidden.
    void ResetTestCurrent();
    /// The selected-point circle at the grid's current row.
    void PlaceSelectedCircle();
    void ShowEditResult(QLineEdit* edit, const TOcEditResult& r);
    void ApplyEditRefresh(QLineEdit* edit, const TOcEditResult& r);
    QAbstractButton* GroupButton(int32_t group) const;
};

/// The overcurrent window while it is open (null otherwise).
extern TFormOvercurrent* FormOvercurrent;

/// Focuses the open window, or opens the window with a new object (empty FileName) or the
/// object read from FileName (.ovc or .rio), shows it and installs its link hooks. Returns the
/// window.
TFormOvercurrent* OpenOvercurrentModule(const std::string& fileName);
