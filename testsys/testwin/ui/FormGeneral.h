#pragma once
// The independent-source module window, the fullest member of the module window chain: the
// Configuration page and every regime page (AC and DC diagrams, harmonics, recorded waveforms,
// AC and DC ramps, composite regime) with the results page, on one test object (.gnr) with its
// three regime libraries beside it. The AC page adds the coupling of the voltages and of the
// currents.
//
// The main window opens it with OpenGeneralModule and reaches it as a TModuleWindow; what the
// main window lends it comes through ModuleHost.

#include <functional>
#include <memory>
#include <string>

#include "testsys/shell/report/ReportPage.h"
#include "testsys/testwin/ObjGeneral.h"
#include "testsys/testwin/ui/FormResult.h"
#include "testsys/testwin/ui/TestModuleWindow.h"

inline constexpr const char* kGeneralModuleTitle = "Независимый источник";
/// Items of the coupling combos of the AC page.
inline constexpr const char* kCouplingItemsU[6] = {"Независимый", "3 - фазный", "1 - фазный",
                                                   "AB - C",      "U1, U2, U0", "P, Q"};
inline constexpr const char* kCouplingItemsI[6] = {"Независимый", "3 - фазный", "1 - фазный",
                                                   "AB - C",      "I1, I2, I0", "P, Q"};

class TFormGeneral : public TFormResult, public TTestModuleWindow<TFormGeneral> {
    Q_OBJECT
public:
    explicit TFormGeneral(QWidget* parent = nullptr);
    ~TFormGeneral() override;

    /// The test object; the window owns it (OwnedObject) and frees it when it goes.
    TObjGeneral* Object = nullptr;

    // ---- what the main window calls (TModuleWindow) ----
    TModuleFiles ObjectFiles() const override;
    std::string OpenRefusal(const std::string& fileName) const override;
    /// The object takes the name and is saved with its libraries; the recorded waveforms'
    /// data files move from where the object was.
    bool WriteObject(const std::string& fileName) override;
    /// "<program title> - Независимый источник [<object file>]" as the main window's caption.
    void SetMainCaption() override;
    /// The shown page: configuration 1, AC diagram 2, DC diagram 3, harmonics 4, recorded
    /// waveforms 5, AC ramp 6, DC ramp 7, composite regime 8, results 9.
    int ReportPageCode() const override;
    bool HasReportContent() const override;
    void AddReport(TReportComment comment, TReportPages& pages) override;
    /// The test modules' graphics dialog; on OK the colours and graph settings of every page.
    void ConfigureGraphics(QWidget* parent) override;
    /// The configuration switched to primary or secondary values, the pages converted.
    void SwitchPrimarySecondary(bool primary) override;
    void AnalogInputConfigChanged() override {
        FillOutputModeCombos();
        BuildContactCombos();
    }

    using TModuleWindow::SaveObject;
    /// Writes the object and its three libraries beside it; the recorded waveforms' data files
    /// move from the folder of `previous` (the object's file, or the folder it worked in before
    /// it took a new name). False when the object file could not be written.
    bool SaveObject(const std::string& previous);
    /// Whether the window may close now: never during a run; else the save question, and on
    /// No the working copies of the recorded waveforms go.
    bool FormCloseQuery();

    // ---- the AC page's coupling ----
    /// The diagram's coupling modes into the combos, and the frequency.
    void ShowCouplingModes();
    void ShowULabels();
    void ShowILabels();
    void SyncUInputMode();
    void SyncIInputMode();
    void cbRegimUChange();
    void cbRegimIChange();

    void pageMainChange() override;
    void miSaveRegimClick() override;
    void miSaveRegimAsClick() override;
    void miLoadRegimClick() override;

    QLabel* lbRegimU = nullptr;
    QLabel* lbRegimI = nullptr;
    QComboBox* cbRegimU = nullptr;
    QComboBox* cbRegimI = nullptr;

protected:
    void closeEvent(class QCloseEvent* e) override;

private:
    friend TFormGeneral* OpenGeneralModule(const std::string& fileName);
    friend class TTestModuleWindow<TFormGeneral>;
    void FormClose();
    void ShowSideLabels(bool voltage);
    void CouplingChanged(bool voltage);
};

/// The module's single window, or null.
extern TFormGeneral* FormGeneral;

/// Focuses the open independent-source window, or creates it with a new object (empty file
/// name) or the object of that file and its libraries, shows it and installs its link hooks.
TFormGeneral* OpenGeneralModule(const std::string& fileName);
