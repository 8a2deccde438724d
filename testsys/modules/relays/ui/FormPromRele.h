#pragma once
// The module window of the intermediate-relay test and the base of the voltage-, current- and
// frequency-relay windows: the relay and its wiring on the Configuration page, the change law,
// the characteristics and the run on the Test page ("Проверка"), the experiments of the run and
// the saved rows of tested relays ("Протоколирование"). The run itself is TSimpleReleRun; the
// window shows what it reports.
//
// The main window opens it with OpenPromReleModule and reaches it as a TModuleWindow; what
// the main window lends it comes through ModuleHost.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "testsys/modules/relays/DataSimpleRele.h"
#include "testsys/modules/relays/SimpleReleRun.h"
#include "testsys/shell/cfgdevice/ui/FormCfgDevice.h"
#include "testsys/shell/module/ui/FileDialogs.h"
#include "testsys/shell/module/ui/ModuleWindow.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;
struct TGridTexts;

class TFormPromRele : public TFormCfgDevice,
                      public TSimpleReleRun,
                      public TModuleObjectWindow<TFormPromRele> {
    Q_OBJECT
public:
    /// Builds the pages (FormCreate). The window deletes itself when it closes.
    explicit TFormPromRele(QWidget* parent = nullptr);
    ~TFormPromRele() override;

    /// The test object (owned; freed with the window).
    std::unique_ptr<TDataSimpleRele> Object;
    /// The experiment chosen on the results page, from 0.
    int ResultExperiment = 0;

    // ---- what the main window calls (TModuleWindow) ----
    TModuleFiles ObjectFiles() const override;
    std::string OpenRefusal(const std::string& fileName) const override;
    /// "<program title> - <module> [<file>]" as the main window's caption.
    void SetMainCaption() override;
    /// Every page reports the saved rows of tested relays (page code 12).
    int ReportPageCode() const override { return 12; }
    bool HasReportContent() const override;
    void AddReport(TReportComment comment, TReportPages& pages) override;
    /// The test modules' graphics dialog of the relays; on OK ApplyColors.
    void ConfigureGraphics(QWidget* parent) override;
    /// The elapsed-time panel: white with dark-green text on a white graph background, else
    /// black with lime text.
    void ApplyColors();

    // ---- operations ----
    /// Takes the object, loads its file and fills the window (the opener's steps 2 to 6).
    void OpenWith(std::unique_ptr<TDataSimpleRele> object, const std::string& FileName);
    /// The link's binary-input states: the lamp follows the relay's contact.
    void ShowContactState(uint8_t States);
    virtual void FillControls();
    virtual void FillConnectionList();
    void ShowValueRange();
    void FillExperimentCombo();
    virtual void FillResultGrid();      // slot 61
    virtual void FillAllResultGrid();   // slot 62
    virtual void ClampValuesToRange();  // slot 63

    // ---- handlers ----
    /// An edit was left or Enter was pressed.
    virtual void edParamExit(QLineEdit* edit);
    void sbCountAnalysClick(bool up);
    void sbFSClick(bool up);
    void cbTypCurrentChange(int index);
    void cbKindReleChange(int index);
    void cbTypConectChange(int index);
    void cbTypHChange(int index);
    void cbNumContactChange(int index);
    void cbFlagClick(QCheckBox* box);
    void btSaveResultClick();
    void btDelResClick();
    void cbResNumAChange(int index);
    void miCloseClick();
    /// Whether the window may close now (asks about saving).
    bool FormCloseQuery();
    void FormClose();

    // ---- controls ----
    QMenuBar* mainMenu = nullptr;
    QAction* miClose = nullptr;
    QWidget* pageControl = nullptr;
    QWidget* pageReport = nullptr;
    QWidget* pageResult = nullptr;

    QGroupBox* gbZagal = nullptr;
    QLineEdit *edTypRele = nullptr, *edNoteRele = nullptr, *edLocationRele = nullptr,
              *edNomValue = nullptr;
    QGroupBox* gbConect = nullptr;
    QLabel* lbTypCurrent = nullptr;
    QComboBox* cbTypCurrent = nullptr;
    QLabel* lbKindRele = nullptr;
    QComboBox* cbKindRele = nullptr;
    QLabel* lbTypConect = nullptr;
    QComboBox* cbTypConect = nullptr;
    QComboBox* cbNumContact = nullptr;
    QLabel* lbFS = nullptr;
    QLineEdit* edFS = nullptr;
    QWidget* sbFS = nullptr;
    QLabel* lbFSUnit = nullptr;

    QGroupBox* gbChange = nullptr;
    QComboBox* cbTypH = nullptr;
    QLabel *lbVmin = nullptr, *lbVmax = nullptr, *lbUnitMin = nullptr, *lbUnitMax = nullptr;
    QLineEdit *edValueBegin = nullptr, *edValueEnd = nullptr, *edT = nullptr,
              *edTimePause = nullptr;
    QWidget* pbH = nullptr;

    QGroupBox* gbHaracter = nullptr;
    QCheckBox *cbHValueTrip = nullptr, *cbHValueReturn = nullptr, *cbHTimeTrip = nullptr,
              *cbHTimeReturn = nullptr, *cbVibro = nullptr;
    QLineEdit* edTimeVibro = nullptr;
    QLineEdit* edCountAnalys = nullptr;
    QWidget* sbCountAnalys = nullptr;

    QGroupBox* gbResult = nullptr;
    QTableWidget* sgResult = nullptr;
    QPushButton* btSaveResult = nullptr;

    QLineEdit *edNumAnalys = nullptr, *edHaracter = nullptr;
    QLineEdit *edViewMin = nullptr, *edViewMax = nullptr, *edViewValue = nullptr;
    QProgressBar* pbProcess = nullptr;
    QLabel *lbVar = nullptr, *lbUnitVar = nullptr;
    QLabel* pnTime = nullptr;
    QLabel* imLamp = nullptr;
    QPushButton* btStart = nullptr;

    QTableWidget* sgAllResult = nullptr;
    QPushButton* btDelRes = nullptr;
    QComboBox* cbResNumA = nullptr;
    QLabel* pnPreviewRes = nullptr;

    /// Whether the lamp shows the red (closed) picture.
    bool LampOn() const { return lampOn_; }
    /// Whether the window holds the main window disabled (a run goes).
    bool MainFormDisabled() const { return mainFormDisabled_; }

protected:
    /// The module's name in the string table ("Промежуточные реле").
    virtual std::string ModuleName() const { return "Промежуточные реле"; }
    /// Its entry of the names file.
    virtual int NameIndex() const { return 2; }
    /// Its object files' default extension.
    virtual std::string FileExtension() const { return "smr"; }
    /// The connection combo after the object was loaded: the intermediate-relay window builds
    /// its list by the relay kind, the others only select.
    virtual void ShowConnection() { FillConnectionList(); }
    /// Whether the window's lamp follows the link's binary-input states.
    virtual bool UsesStateLamp() const { return true; }
    /// Clears the opener's reference to the window (when it closes).
    virtual void ForgetSingleton();

    /// The labels, units and items of the connection combo for a relay kind.
    void FillConnectionItems(int kind);
    /// A grid from its texts; `selectLast` selects the last row.
    static void ShowGrid(QTableWidget* grid, const TGridTexts& texts, bool selectLast);
    /// Builds a labelled edit row "<label>: [edit] <unit>" in a grid layout.
    QLineEdit* AddEditRow(QWidget* group, int row, const QString& label, const QString& unit,
                          QLabel** labelOut = nullptr, QLabel** unitOut = nullptr);
    /// The layout of the Test page's left column (the derived windows add groups to it).
    QWidget* testLeft_ = nullptr;
    QWidget* gridHeader_ = nullptr;  // above the experiment grid (the derived windows' panels)

    // ---- the run's view ----
    void SetProgressRange(int min, int max) override;
    void ShowProgress(int position) override;
    void ShowValueText(const std::string& text) override;
    void ShowElapsed(const std::string& text) override;
    void ShowExperimentNumber(const std::string& text) override;
    void ShowCharacteristicName(const std::string& text) override;
    void ShowLamp(bool on) override;
    void ShowStartCaption(const std::string& text, bool red) override;
    void ShowExperiments() override;
    void LockForRun(bool locked) override;
    void ShowRunResult() override;
    bool TestPageActive() const override;

    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* BuildTestPage();
    QWidget* BuildReportPage();
    QWidget* BuildResultPage();
    QGroupBox* BuildGeneralGroup();
    QGroupBox* BuildConnectionGroup();
    QGroupBox* BuildChangeGroup();
    QGroupBox* BuildCharacteristicGroup();
    QGroupBox* BuildResultGroup();
    QWidget* BuildRunPanel();
    void AdaptConfigPage();
    void ConnectEdit(QLineEdit* edit);
    void PaintLaw(QWidget* box);

    bool lampOn_ = false;
    bool mainFormDisabled_ = false;
    bool closed_ = false;
};

/// The intermediate-relay window while it is open (null otherwise).
extern TFormPromRele* FormPromRele;

/// Focuses the open window, or opens the window with a new object (empty FileName) or the
/// object read from FileName, shows it and installs its link hooks. Returns the window.
TFormPromRele* OpenPromReleModule(const std::string& FileName);
