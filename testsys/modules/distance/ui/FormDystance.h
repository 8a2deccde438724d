#pragma once
// The distance-protection module window: the top of the chain TFormResult > TFormModel >
// TFormImpendance > TFormBeat > TFormDystance, on one test object (.dys, or a RIO import) with
// its three regime libraries. It binds the object's parts to the pages, drives the fault model
// from the AC vector page (fault type, fixed parameter, test point), saves and closes, and
// serves the main window through TModuleWindow.

#include <functional>
#include <memory>
#include <string>

#include "testsys/modules/distance/ObjDyst.h"
#include "testsys/modules/distance/ui/FormBeat.h"
#include "testsys/testwin/ui/TestModuleWindow.h"

class TSpinButton;

inline constexpr const char* kDystModuleTitle = "Дистанционная защита";
/// The question before independent vectors are recomputed from the fault model.
inline constexpr const char* kGiveUpIndependentVectorsText =
    "Векторы, заданные вручную, будут пересчитаны по модели повреждения. Продолжить?";
/// Items of the fault-type combo of the AC page (index = fault type; 7 independent vectors).
inline constexpr const char* kVectFaultItems[8] = {"A - B - C", "A - B", "B - C", "C - A",
                                                   "A - N",     "B - N", "C - N", "Независимый"};

/// The zone editor the plane's "Построение / Выбор ..." button opens on the zone set and its
/// unit flag (the oscillograph's editor, once the program has it); empty: the button is
/// disabled. Returns the modal result.
using TDystZoneEditor = std::function<int(TZonaData& zones, bool& zonesPrimary, QWidget* preview)>;
extern TDystZoneEditor DystZoneEditor;

class TFormDystance : public TFormBeat, public TTestModuleWindow<TFormDystance> {
    Q_OBJECT
public:
    explicit TFormDystance(QWidget* parent = nullptr);
    ~TFormDystance() override;

    TObjDyst* Object = nullptr;  // owned through OwnedObject

    // ---- what the main window calls (TModuleWindow) ----
    TModuleFiles ObjectFiles() const override;
    std::string WrittenFileName(const std::string& fileName) const override;
    /// The close question names the .DYS file the object is saved to, also for a RIO import
    /// and an object that has no name yet.
    std::string SaveQuestionFileName() const override;
    bool WriteObject(const std::string& fileName) override;
    TSaveAsTarget SaveAsTarget(const std::string& fileName) const override;
    bool ExportObject(const std::string& fileName) override;
    /// .dys: the window is reopened with that file; .rio: a new object is imported from it
    /// (and handed to the opener); anything else, an unknown dialect or a failed import leave
    /// the window as it is.
    bool PrepareOpen(const std::string& fileName, TModuleOpenArgs& args) override;
    std::string OpenRefusal(const std::string& fileName) const override;
    void SetMainCaption() override;
    /// Configuration 1, AC diagram 2, harmonics 4, recorded waveforms 5, composite regime 8,
    /// results 9, impedance test 10, fault model 11, power swing 19.
    int ReportPageCode() const override;
    bool HasReportContent() const override;
    void AddReport(TReportComment comment, TReportPages& pages) override;
    void ConfigureGraphics(QWidget* parent) override;
    void SwitchPrimarySecondary(bool primary) override;
    void AnalogInputConfigChanged() override { BuildContactCombos(); }

    using TModuleWindow::SaveObject;
    /// Writes the object (as .dys) and its three libraries beside it; the recorded waveforms'
    /// data files move from the folder of `previous`. False when the object was not written.
    bool SaveObject(const std::string& previous);
    bool FormCloseQuery();

    // ---- the AC page's groups ----
    void ShowVectUnits();
    void ShowVectFaultType();
    void ShowVectTestPoint();
    void ShowVectFixedParam();
    void ShowVectFixedParamUnits();
    void UpdateVectEditLocks();
    void LockVectPage(bool locked, bool withTestPoint);
    void cbTypKZVectChange();
    void cbTypFixedVectChange();
    void edModFixedVectExit();
    void edVZExit(QLineEdit* sender);
    void sbVZClick(int which, bool up);
    /// The fault type of the impedance page in place of the independent vectors, and the
    /// vectors computed from the fault model.
    void EndIndependentVectors();
    /// Independent vectors stay while other pages are looked at; the model, impedance and
    /// swing pages work on the fault model, so before one of them shows, the user is asked
    /// whether the vectors set by hand may be given up (EndIndependentVectors). False when they
    /// are kept.
    bool GiveUpIndependentVectors();

    // ---- the window ----
    void ApplyDystColors();
    void ApplyDystGraphSettings();
    void UpdateDystCaption();
    void RefreshAllPages();
    void PageShow(QWidget* page) override;
    void pageMainChange() override;
    void miSaveRegimClick() override;
    void miSaveRegimAsClick() override;
    void miLoadRegimClick() override;
    void RecordBinaryInputEvents() override;
    void cbTypKZChange() override;
    void cbTypFixedChange() override;
    void edParamExit(QLineEdit* sender) override;
    void PlanePicked(double r, double x, bool doubleClick) override;
    void btBuildClick() override;
    std::unique_ptr<TVectDiagram> NewVectDiagramEntry() const override;
    void DiagramEntryCopied(TVectDiagram& to, const TVectDiagram& from, bool toLibrary) override;

    // ---- controls of the AC page's groups ----
    QGroupBox* gbTypKZVect = nullptr;
    QComboBox* cbTypKZVect = nullptr;
    QGroupBox* gbFixVect = nullptr;
    QComboBox* cbTypFixedVect = nullptr;
    QLabel *pnZParam = nullptr, *pnRParam = nullptr;
    QLineEdit *edModFixedVect = nullptr, *edModRealFixedVect = nullptr;
    QLabel *uFixParamVect = nullptr, *uFixParamRealVect = nullptr;
    QGroupBox* gbZVect = nullptr;
    QLineEdit *edVR = nullptr, *edVX = nullptr, *edVMZ = nullptr, *edVFZ = nullptr;
    TSpinButton *sbVR = nullptr, *sbVX = nullptr, *sbVMZ = nullptr, *sbVFZ = nullptr;

protected:
    void closeEvent(class QCloseEvent* e) override;

private:
    friend TFormDystance* OpenDystanceModule(const std::string& fileName,
                                             std::shared_ptr<TObjDyst> object);
    void BuildVectGroups();
    void SaveSwingRegime(bool saveAs);
    void LoadSwingRegime();
    friend class TTestModuleWindow<TFormDystance>;
    void FormClose();
    void ApplyVectTestPointChange();
    bool beatShown_ = false;  // the swing page was shown once
};

/// The module's single window, or null.
extern TFormDystance* FormDystance;

/// Focuses the open distance window, or creates it: with the given (imported) object named by
/// fileName (a .rio name), or a new object read from the .dys fileName (empty: a new object);
/// loads the libraries beside the file, shows the window and installs its link hooks.
TFormDystance* OpenDystanceModule(const std::string& fileName,
                                  std::shared_ptr<TObjDyst> object = nullptr);
