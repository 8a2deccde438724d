#pragma once
// The module window of the MRZS-05M and MRZS-05L relays: an overcurrent window (its
// configuration page, its test-point grid and characteristic preview, its tolerances, its
// Start button and time panel) with the relay's settings pages, its ranking matrices, the
// scenario over a list of objects and the page "Проверка" with the test-plan grids. It reads
// and writes the relay over the relay line (TMrzsExchange) and runs the automatic test
// (TMrzsRun); the logic of the pages lives in the model (MrzsSettingsEdits.h, MrzsMatrices.h,
// MrzsPlanGrids.h, MrzsScenarioFiles.h), which the window shows and feeds.
//
// The main window opens it with OpenMRZCModule; the variant is fixed for the window's life.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testsys/modules/mrzs/MrzsMatrices.h"
#include "testsys/modules/mrzs/MrzsPlanGrids.h"
#include "testsys/modules/mrzs/MrzsRun.h"
#include "testsys/modules/mrzs/MrzsSettingsEdits.h"
#include "testsys/modules/mrzs/ObjMRZC.h"
#include "testsys/modules/relays/ui/FormOvercurrent.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TMrzsExchange;
class TMrzsGridWidget;

/// Texts of the window.
inline constexpr const char* kMrzsListGroupText = "Список объектов проверки";
/// The list group's caption: the text and the list file's name in brackets.
std::string MrzsListCaption(const std::string& file);
inline constexpr const char* kMrzsNoFileText = "Файла с таким именем не существует!";

class TFormMRZC : public TFormOvercurrent, public TMrzsRunView {
    Q_OBJECT
public:
    /// The pages of the variant (0 MRZS-05M, 1 MRZS-05L) with their texts; SetupWindow then
    /// loads the object and opens the relay line.
    explicit TFormMRZC(int variant, QWidget* parent = nullptr);
    ~TFormMRZC() override;

    /// The opening steps: the object of FileName (empty: a new object), the relay port, the
    /// scenario's files, the preview and the link's hooks. True when the file was loaded.
    bool SetupWindow(const std::string& fileName);

    /// The test object (also the overcurrent window's object).
    TObjMRZC& Mrzs() const { return *mrzs_; }
    int Variant() const { return variant_; }
    /// The object's firmware is "5.1" on an MRZS-05M.
    bool Firmware51() const;
    TMrzsExchange& Exchange() const { return *exchange_; }
    TMrzsRun& MrzsRun() const { return *run_; }
    TMrzsPlanGrids Grids;

    // ---- scenario state ----
    std::vector<std::string> ObjectList;
    std::string ListFileName;
    /// Seams of the dialogs (tests answer them): the relay port's choice (0: cancelled).
    std::function<int(int current)> AskRelayPort;

    // ---- what the main window calls ----
    int ModuleVariant() const override { return variant_; }
    TModuleFiles ObjectFiles() const override;
    std::string OpenRefusal(const std::string& fileName) const override;
    std::string WrittenFileName(const std::string& fileName) const override;
    bool WriteObject(const std::string& fileName) override;
    void SetMainCaption() override;
    int ReportPageCode() const override { return 23; }
    void AddReport(TReportComment comment, TReportPages& pages) override;
    void ConfigureGraphics(QWidget* parent) override;
    void ApplyMrzsColors(bool forReport);

    // ---- refreshing ----
    /// Every settings control and grid from the object.
    void FillDeviceSettings();
    void FillBinaryInputRows();
    void FillBinaryInputRow(int input);
    void ApplyEnabling();
    void RebuildMTZCharacteristic();
    /// The six expected-value refreshers, then the grids redrawn.
    void FillPlanGrids();
    /// The plan grids' texts and check boxes from Grids and the object.
    void ShowPlanGrids();
    void FillObjectListGrid();
    void ShowStepKindPage(TMRZCStepKind kind) override;

    // ---- commands ----
    void btWriteToDeviceClick();
    void btLoadFromDeviceClick();
    void btNumComPortClick();
    void cbBaudChange(int index);
    void btStartClick();
    void btStartScenarioClick();
    void btAddObjClick();
    void btDelObjClick();
    void sgListObjSelectCell(int row);
    void btSaveComentClick();
    void btSaveListObjClick();
    void btLoadListObjClick();
    void AddObjectProtocol(int index);
    /// The settings file and the object list of the variant.
    void ReadSettingsFile();
    void WriteSettingsFile();

    // ---- the run's view ----
    void EnableRunControls(bool enabled) override;
    void ShowStartCaption(const std::string& caption, bool red) override;
    void ShowElapsed(const std::string& text) override;
    void ShowStepValue(const std::string& prefix, const std::string& value, const std::string& unit,
                       bool visible) override;
    void ShowObjectNumber(const std::string& text) override;
    void ShowPointStarted(int index) override;
    void HidePointMarker() override;
    void ShowResults() override;
    void ShowSwitches() override;

    // ---- controls ----
    QAction *miWriteUst = nullptr, *miReadUst = nullptr;
    /// Under every page: what the exchange with the relay does, how far it got and what it
    /// waits for.
    QLabel* lbActivity = nullptr;
    // configuration page
    QLineEdit *edSerialNum = nullptr, *edVer = nullptr, *edNumComPort = nullptr;
    QPushButton* btNumComPort = nullptr;
    QComboBox* cbBaud = nullptr;
    QLabel* lbComError = nullptr;
    QComboBox *cbChanal3U0 = nullptr, *cbTypH = nullptr;
    QCheckBox* cbStopOnMinusRes = nullptr;
    QGroupBox *gbChanal3U0 = nullptr, *gbTypH = nullptr;
    /// The numeric edits by TMrzsEdit (cbTust2 is a box and not among them).
    std::array<QLineEdit*, kMrzsEditCount> mrzsEdits{};
    QComboBox* cbTust2 = nullptr;
    // "Защиты"
    QWidget* pageProtect = nullptr;
    QCheckBox *cbEnabledMSZ = nullptr, *cbMSZ1 = nullptr, *cbMSZ2 = nullptr, *cbMSZ3 = nullptr;
    QComboBox* cbTypH2 = nullptr;
    QCheckBox *cbPryscorenaMSZ2_KZ = nullptr, *cbPryscorenaMSZ2 = nullptr;
    QGroupBox *gbMSZ3 = nullptr, *gbZOP = nullptr, *gbBreaker = nullptr;
    QCheckBox *cbNZZ = nullptr, *cbNZ = nullptr, *cb3U0 = nullptr, *cb3I0 = nullptr;
    QComboBox *cbDirectNZZ = nullptr, *cbTypRele3I0 = nullptr;
    QCheckBox* cbZOP = nullptr;
    QRadioButton *rbZOPOn = nullptr, *rbZOPOff = nullptr;
    // "Автоматика"
    QWidget* pageAutomatic = nullptr;
    QCheckBox *cbAPV = nullptr, *cbPRVV = nullptr, *cbACHR_CHAPV = nullptr;
    QRadioButton *cbAPVOn = nullptr, *cbAPVOff = nullptr, *rbPRVVOn = nullptr, *rbPRVVOff = nullptr,
                 *rbACR_CHAPVOn = nullptr, *rbACR_CHAPVOff = nullptr;
    std::array<QCheckBox*, 3> cbPuskMSZ{}, cbPuskPRVV{};
    QGroupBox *gbPRVV = nullptr, *gbACHR = nullptr;
    // "Бинарные сигналы" and "Регистраторы"
    QWidget *pageSignals = nullptr, *pageRecorders = nullptr;
    QTabWidget* pageSignalsSub = nullptr;
    std::array<QComboBox*, 8> cbStan{}, cbHaracter{}, cbTPause{}, cbBinarOut{}, cbBinarInParOut{};
    std::array<QComboBox*, 8> cbBIOut{}, cbTypBinarOut{}, cbTypLampIndicate{};
    std::array<TMrzsGridWidget*, kMrzsMatrixCount> matrices{};
    std::array<QComboBox*, 5> cbTypOFunc{};
    // "Погрешности"
    QWidget* pageTolerance = nullptr;
    // "Сценарий"
    QWidget* pageAutoTest = nullptr;
    QGroupBox* gbListObj = nullptr;
    QTableWidget* sgListObj = nullptr;
    QLineEdit* edFullNameObj = nullptr;
    QPlainTextEdit* mmComent = nullptr;
    QPushButton *btAddObj = nullptr, *btDelObj = nullptr, *btLoadListObj = nullptr,
                *btSaveListObj = nullptr, *btSaveComent = nullptr, *btStartScenario = nullptr;
    // "Проверка"
    QWidget* pageTestNew = nullptr;
    QTabWidget* pageTestNewSub = nullptr;
    QLineEdit *edHaracter = nullptr, *edNumObj = nullptr, *edViewValue = nullptr;
    QLabel *lbVar = nullptr, *lbUnitVar = nullptr;
    std::array<QCheckBox*, kMrzsGridCount> cbPlan{};
    QCheckBox* cbTimeHaracter = nullptr;
    std::array<TMrzsGridWidget*, kMrzsGridCount> planGrids{};
    std::array<QGroupBox*, kMrzsGridCount> gbPlan{};

protected:
    void closeEvent(class QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::string SaveQuestionFileName() const override;
    /// The object with the relay's port and the scenario's list, which a save at closing
    /// writes beside it.
    std::optional<Bytes> ObjectImage() const override;

private:
    // construction (FormMRZC.cpp and the page files)
    void AdaptConfigPageMrzs();
    QWidget* BuildProtectPage();
    QWidget* BuildAutomaticPage();
    QWidget* BuildSignalsPage();
    QWidget* BuildRecordersPage();
    QWidget* BuildTolerancePage();
    QWidget* BuildScenarioPage();
    QWidget* BuildTestPage();
    QWidget* BuildTestSubPage(std::initializer_list<TMrzsGrid> grids, QWidget* extra = nullptr);
    TMrzsGridWidget* BuildPlanGrid(TMrzsGrid grid, QWidget* parent);
    TMrzsGridWidget* BuildMatrix(TMrzsMatrix m, QWidget* parent);
    QLineEdit* MrzsEdit(int edit, QWidget* parent);
    void HideVariantControls();

    // handlers
    void edMrzsExit(int edit);
    void cbTust2Exit();
    void SwitchClicked();
    void MatrixCell(TMrzsMatrix m, int row, int column);
    void PlanCell(TMrzsGrid grid, int row, int column);
    void PlanCheckClicked(TMrzsGrid grid);
    void AfterSettingsChanged();
    bool FormCloseQuery();
    void FormClose();
    bool LoadScenarioObject(int index);

    int variant_;
    TObjMRZC* mrzs_ = nullptr;  // the overcurrent window's Object
    std::unique_ptr<TMrzsExchange> exchange_;
    std::unique_ptr<TMrzsRun> run_;
    bool closedMrzs_ = false;
    bool filling_ = false;
};

/// The program folder, where the settings files of the variants live.
std::string MrzsProgramFolder();

/// The MRZS window while it is open (null otherwise).
extern TFormMRZC* FormMRZC;

/// Focuses the open MRZS window, or opens one of the variant with the object of FileName
/// (empty: a new object). Returns the window.
TFormMRZC* OpenMRZCModule(const std::string& fileName, int variant);
