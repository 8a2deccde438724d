#pragma once
// The module window of the differential-relay test: the relay's general data and connection on
// the base's configuration page, its settings and tolerances ("Параметры реле"), the libraries
// of bias and harmonic-restraint characteristics ("Характеристика реле"), and the test page
// ("Проверка") with the base currents, the current test point, the list of test points, the
// operate characteristic with its band and points, and the run. The base's AC page shows the two
// arm currents of a bias point, its harmonics page the waveform of a harmonic point (both
// read-only). The run itself is TDifferentialRun; the window is its view.
//
// The main window opens it with OpenDiffReleModule and reaches it as a TModuleWindow (the
// object's file, the protocol pages, the display dialog, the caption, the close question).

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "testsys/modules/relays/DifferentialEdits.h"
#include "testsys/modules/relays/DifferentialRun.h"
#include "testsys/modules/relays/ObjDifferential.h"
#include "testsys/modules/relays/ui/RelayTestForm.h"
#include "testsys/testwin/ui/FormPHarmonic.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;
class TSpinButton;

/// Columns of the test-point grid (their visibility is kept in the colour block).
enum TDiffGridColumn : int {
    dgNumber = 0,  // "№"
    dgMark = 1,    // the verdict's image
    dgBias = 2,    // Ibias or the share
    dgDiff = 3,    // Idiff
    dgI1 = 4,      // "I1, А"
    dgI2 = 5,      // "I2, А"
    dgTUst = 6,    // "tуст, с" (bias test)
    dgTTrip = 7,   // "tc.р, с" (bias test)
};

inline constexpr const char* kDiffDeleteAllText = "Вы действительно хотите удалить все точки?";
inline constexpr const char* kDiffNameUsedText = "Характеристика с таким названием уже сущесвует!";

/// Page codes of the protocol's add command: the configuration and the test page.
inline constexpr int kDiffReportConfig = 20;
inline constexpr int kDiffReportTest = 21;

class TFormDiffRele : public TRelayTestForm<TFormDiffRele, TFormPHarmonic, TObjDifferential,
                                            TDifferentialRun, TDifferentialRunView> {
    Q_OBJECT
public:
    static constexpr TRelayModuleInfo kModule = {"Дифференциальные реле", "dif", 10,
                                                 kDiffReportConfig, kDiffReportTest};
    static TFormDiffRele*& OpenWindow();

    /// FormCreate: the pages with their captions. The window deletes itself when it closes.
    explicit TFormDiffRele(QWidget* parent = nullptr);
    ~TFormDiffRele() override;

    /// The previews of the two libraries and of the test page.
    std::unique_ptr<TGraphPreview> PreviewGH, PreviewHH, BiasPreview;
    /// The curves on the test page and the expectations of the points come from these.
    TDiffCurves Curves;

    /// Seams of the dialogs the window opens (tests answer them); the program's by default.
    std::function<int(int kind, TColor color, TLibDiffHaracter& c, double fNom)>
        CharacteristicDialog;
    std::function<int(int kind, int mode, double& first, double& second)> PointDialog;

    // ---- what the main window calls (TModuleWindow) ----

    /// 20 on the configuration and parameter pages, 21 on the test page, 0 elsewhere.
    int ReportPageCode() const override;
    /// The test page has something to report while its list holds points.
    bool HasReportContent() const override;
    void ConfigureGraphics(QWidget* parent) override;
    /// The screen colours on the previews, diagram, pages and panels; or (true) the protocol
    /// colours on the test page's preview for a protocol picture, undone with false.
    void ApplyColors(bool forReport);
    TGraphPreview* TestPreview() const { return BiasPreview.get(); }

    // ---- opening ----

    /// The opener's steps: binds the configuration, the diagram and the harmonic regime, loads
    /// `fileName` (empty: a new object), fills the window and installs the link's hooks.
    void OpenWith(std::unique_ptr<TObjDifferential> object, const std::string& fileName);

    // ---- showing the object ----

    /// The current point and the active list of a test kind; the labels and grid columns.
    void SetTestKind(int kind);
    void SetupCharacteristicLists();
    void SetupPointsGrid(int kind);
    /// Every edit and choice from the object.
    void FillSettings();
    /// The curves, the band, the stage levels, the cross and the point grid anew.
    void BuildCharacteristicGraphs();
    /// The grid's rows (two, the first empty, without points) with the attributes and cells.
    void RefreshPointsGrid();
    void FillPointsGrid();
    void FillPointsSeries(bool forReport);
    /// The measured-time column and the marks.
    void ShowTripTimes();
    void FillGHGrid();
    void FillHHGrid();
    void ShowGHPreview();
    void ShowHHPreview();
    /// The current point on the test set's side: the AC diagram (bias) or the harmonic regime
    /// with the harmonics page (harmonic), and the arm currents.
    void PlaceCurrentPoint();
    void ShowHarmonicTest();
    void RepaintPreview();
    int GetVisibleColumnCount() const;
    /// The grid column of logical column n; -1 hidden.
    int GetGridColumn(int n) const;
    /// The point of the grid's current row; -1 without points.
    int CurrentPointIndex() const;

    // ---- handlers ----

    void edParamExit(QLineEdit* edit);
    void edParamTextExit(QLineEdit* edit);
    void cbTypConect1Change(int index);
    void cbTypConect2Change(int index);
    void cbNumContactChange(int index);
    void cbTypBiasChange(int index);
    void sbFSClick(bool up);
    void cbVisibleTolClick();
    void pageHaracterChange(int index);
    void pageMainChange(int index);
    void sbIBiasClick(bool up);
    void sbIDiffClick(bool up);
    void sgDiffSelectCell(bool harmonic, int row);
    void btAddCharClick(bool harmonic);
    void btEditCharClick(bool harmonic);
    void btDeleteCharClick(bool harmonic);
    void btCopyCharClick(bool harmonic);
    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    void btDeleteAllClick();
    void sgPointsTestSelectCell(int row);
    void miClick(QAction* item);
    void pmVisibleColTablePopup();
    void PreviewMouseDown(TMouseButton button, TShiftState shift, int x, int y);

    // ---- the run's view ----

    void EnableRunControls(bool enabled, bool single) override;
    void ShowArmCurrents(const TArmCurrents& arms) override;
    void ShowPointStarted(int index) override;
    void ShowPointStored(bool single, int index) override;
    void ShowListResults() override;
    void BeginDownload() override;
    void EndDownload() override;

    // ---- controls ----

    // configuration page
    QGroupBox *gbZagal = nullptr, *gbConect = nullptr;
    QLineEdit *edTypRele = nullptr, *edNoteRele = nullptr, *edLocationRele = nullptr,
              *edNomValue = nullptr;
    QComboBox *cbTypConect1 = nullptr, *cbTypConect2 = nullptr;
    TSpinButton* sbFS = nullptr;
    /// The numeric edits by TDiffEdit.
    std::array<QLineEdit*, kDiffEditCount> edits{};
    // "Параметры реле"
    QGroupBox *gbIDiff = nullptr, *gbTimeTrip = nullptr, *gbIBias = nullptr,
              *gbAngleI2vsI1 = nullptr, *gbTolI = nullptr, *gbTolForTime = nullptr,
              *gbTolHighHarmonic = nullptr, *gbStepChangeParam = nullptr;
    QComboBox* cbTypBias = nullptr;
    QCheckBox* cbVisibleTol = nullptr;
    // "Характеристика реле"
    QWidget* pageMainHaracter = nullptr;
    QTabWidget* pageHaracter = nullptr;
    QWidget *pageGeneralH = nullptr, *pageHarmonicH = nullptr;
    QGroupBox *gbListGH = nullptr, *gbListHH = nullptr;
    QTableWidget *sgDiffGH = nullptr, *sgDiffHH = nullptr;
    QPushButton *btAddGH = nullptr, *btEditGH = nullptr, *btDeleteGH = nullptr, *btCopyGH = nullptr,
                *btAddHH = nullptr, *btEditHH = nullptr, *btDeleteHH = nullptr, *btCopyHH = nullptr;
    GraphPreviewWidget *pboxPreviewGH = nullptr, *pboxPreviewHH = nullptr;
    QLabel *lbIDiffGH = nullptr, *lbIbiasGH = nullptr, *lbIDiffHH = nullptr, *lbIbiasHH = nullptr;
    // "Проверка"
    QGroupBox *gbInom = nullptr, *gbIWTestPoint = nullptr;
    QLabel *lbIBiasTest = nullptr, *lbIBiasTestU = nullptr, *lbIBiasCoord = nullptr,
           *lbIBiasCoordU = nullptr, *lbIbiasG = nullptr, *lbIdiffG = nullptr;
    TSpinButton *sbIBias = nullptr, *sbIDiff = nullptr;
    QTableWidget* sgPointsTest = nullptr;
    std::array<QAction*, 8> mi{};  // the popup's items by column (2..7)
    GraphPreviewWidget* pboxPreviewH = nullptr;
    QLineEdit *edIbiasView = nullptr, *edIdiffView = nullptr;
    QLineEdit *edMI1 = nullptr, *edPhiI1 = nullptr, *edMI2 = nullptr, *edPhiI2 = nullptr;

private:
    void AdaptConfigPage();
    void AdaptVectorPages();
    QWidget* BuildParamPage();
    QWidget* BuildHaracterPage();
    QWidget* BuildLibraryPage(bool harmonic);
    QWidget* BuildTestPage();
    QLineEdit* NewEdit(int edit, QWidget* parent);
    void ApplyEditRefresh(const TDiffEditResult& r);
    void FillPointRow(int row);
    void ShowMark(int row);
    /// The selected-point circle at the grid's current row.
    void PlaceSelectedCircle();
    /// The current point's edits, the cross, the graphs, a repaint and the point placed.
    void CurrentPointChanged();
    /// The library of a kind with its grid, preview and index.
    std::vector<TLibDiffHaracter>& Library(bool harmonic);
    int32_t& LibraryIndex(bool harmonic);
    void RefreshLibrary(bool harmonic);
    void FillLibraryGrid(bool harmonic);
};

/// The differential window while it is open (null otherwise).
extern TFormDiffRele* FormDiffRele;

/// Focuses the open window, or opens the window with a new object (empty FileName) or the
/// object read from FileName (.dif or .rio), shows it and installs its link hooks.
TFormDiffRele* OpenDiffReleModule(const std::string& fileName);
