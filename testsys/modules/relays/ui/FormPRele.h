#pragma once
// The module window of the directional power-relay test: the relay and its wiring on the
// Configuration page, its nominal values on "Параметры реле", and on "Проверка" the run
// parameters, the automatic tests with their parameters, the manual test, the graph of the
// zone or a characteristic and the results grid. The run itself is TPowerReleRun; the window
// shows what it reports.
//
// The main window opens it with OpenPReleModule and reaches it as a TModuleWindow; what the
// main window lends it comes through ModuleHost.

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "testsys/modules/relays/DataPowerRele.h"
#include "testsys/modules/relays/PowerReleEdits.h"
#include "testsys/modules/relays/PowerReleRun.h"
#include "testsys/shell/cfgdevice/ui/FormCfgDevice.h"
#include "testsys/shell/module/ui/FileDialogs.h"
#include "testsys/shell/module/ui/ModuleWindow.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QtCanvas;

/// The paint box of the graph panel: paints through the window's pbGraphPaint.
class TPReleGraphBox : public QWidget {
    Q_OBJECT
public:
    explicit TPReleGraphBox(std::function<void(QtCanvas&, int w, int h)> paint,
                            QWidget* parent = nullptr);

protected:
    void paintEvent(class QPaintEvent*) override;

private:
    std::function<void(QtCanvas&, int, int)> paint_;
};

class TFormPRele;
TFormPRele* OpenPReleModule(const std::string& fileName);

class TFormPRele : public TFormCfgDevice,
                   public TPowerReleRun,
                   public TModuleObjectWindow<TFormPRele> {
    Q_OBJECT
public:
    /// Builds the pages (FormCreate) with a new object. The window deletes itself when it
    /// closes.
    explicit TFormPRele(QWidget* parent = nullptr);
    ~TFormPRele() override;

    /// The test object (owned; freed with the window).
    std::unique_ptr<TDataPowerRele> Object;
    // ---- what the main window calls (TModuleWindow) ----
    TModuleFiles ObjectFiles() const override;
    std::string OpenRefusal(const std::string& fileName) const override;
    /// "<program title> - Реле мощности [<file>]" as the main window's caption.
    void SetMainCaption() override;
    /// Every page reports the object and its performed tests (page code 16).
    int ReportPageCode() const override { return 16; }
    bool HasReportContent() const override;
    void AddReport(TReportComment comment, TReportPages& pages) override;
    /// The power relay's display settings with its colour block; on OK ApplyColors.
    void ConfigureGraphics(QWidget* parent) override;
    /// The graph panel takes the graph background and is repainted; the time panels are white
    /// with dark-green text on a white background, else black with lime text.
    void ApplyColors();

    // ---- operations ----
    /// Every field of the object into its control, with the check-box rules.
    void FillControls();
    void FillManualTestEdits();
    void SetManualTestLabels();
    void FillResultGrid();
    /// The check-box rules: enabled boxes and cleared flags.
    void ApplyBoxRules();

    // ---- handlers ----
    void edParamExit(int edit);
    void edTextExit(QLineEdit* edit);
    void cbTestClick(int kind);
    void cbTypConectUChange(int index);
    void cbTypConectIChange(int index);
    void cbNumContactChange(int index);
    void cbTypHChange(int index);
    void cbMTTypHChange(int index);
    void pbGraphPaint(QtCanvas& canvas, int w, int h);
    void pageControlShow();
    void miCloseClick();
    /// Whether the window may close now (asks about saving).
    bool FormCloseQuery();
    void FormClose();

    // ---- controls ----
    QAction* miClose = nullptr;
    QWidget* pageParamRele = nullptr;
    QWidget* pageControl = nullptr;

    QGroupBox *gbZagal = nullptr, *gbConect = nullptr;
    QLineEdit *edTypRele = nullptr, *edNoteRele = nullptr, *edLocationRele = nullptr,
              *edNomValue = nullptr;
    QComboBox *cbTypConectU = nullptr, *cbTypConectI = nullptr, *cbNumContact = nullptr;

    QGroupBox *gbNomParam = nullptr, *gbAngleMax = nullptr, *gbPowers = nullptr, *gbTime = nullptr,
              *gbAddParam = nullptr, *gbPreFault = nullptr;
    QGroupBox *gbParamAnalys = nullptr, *gbHaracter = nullptr, *gbTypH = nullptr,
              *gbManualTest = nullptr, *gbView = nullptr, *gbResult = nullptr;
    /// The numeric edits by TPrEdit.
    std::array<QLineEdit*, kPrEditCount> edits{};
    /// The test check boxes by kind 0..9.
    std::array<QCheckBox*, 10> cbTest{};
    QComboBox* cbTypH = nullptr;
    QComboBox* cbMTTypH = nullptr;
    std::array<QLabel*, 4> lbMT{};      // captions of the manual edits
    std::array<QLabel*, 4> lbMTUnit{};  // their units
    QPushButton *btStart = nullptr, *btStartManual = nullptr;
    QLabel *pnTime = nullptr, *pnTimeManual = nullptr;
    QLabel *imLamp = nullptr, *imLampManual = nullptr;
    QWidget* pnGraph = nullptr;
    TPReleGraphBox* pbGraph = nullptr;
    QTableWidget* sgResult = nullptr;
    QProgressBar* pbProcess = nullptr;
    QLineEdit *edViewMin = nullptr, *edViewMax = nullptr, *edViewValue = nullptr,
              *edHaracter = nullptr;
    QLabel *lbVar = nullptr, *lbUnitVar = nullptr;

    /// Whether the window holds the main window disabled (a run goes).
    bool MainFormDisabled() const { return mainFormDisabled_; }

protected:
    void Changed(TPrPart part) override;
    bool ControlPageShown() const override;
    void closeEvent(class QCloseEvent* e) override;

private:
    friend TFormPRele* OpenPReleModule(const std::string& fileName);

    QWidget* BuildParamPage();
    QWidget* BuildControlPage();
    void AddConfigGroups();
    QWidget* BuildTestsGroup();
    QWidget* BuildManualGroup();
    QWidget* BuildRunPanel();
    QLineEdit* Edit(int edit, QWidget* parent);
    void ShowRunControls();
    void ShowStartButtons();
    void ShowLamps();
    void ShowProgressPart();
    void ShowMessages(const TPrEditResult& r);
    void RepaintGraph();

    bool mainFormDisabled_ = false;
    bool closed_ = false;
    bool filling_ = false;  // the controls are being filled: their change handlers do nothing
};

/// The module's single window, or null.
extern TFormPRele* FormPRele;

/// Focuses the open power-relay window, or creates it with a new object (empty file name) or
/// the object of that file, shows it and installs its link hooks. Returns the window.
TFormPRele* OpenPReleModule(const std::string& fileName);
