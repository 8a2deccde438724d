#pragma once
// The independent-source module window, the fullest member of the module window chain: the
// Configuration page and every regime page (AC and DC diagrams, harmonics, recorded waveforms,
// AC and DC ramps, composite regime) with the results page, on one test object (.gnr) with its
// three regime libraries beside it. The AC page adds the coupling of the voltages and of the
// currents.
//
// The main window opens it with OpenGeneralModule and reaches it through SetMainCaption,
// SaveObject, ReportPage and AddReport, SwitchPrimarySecondary and ApplyColors; what the main
// window lends it comes through TestWindowHost.

#include <functional>
#include <memory>
#include <string>

#include "testsys/shell/ReportPage.h"
#include "testsys/testwin/ui/FormResult.h"

class TObjGeneral;

inline constexpr const char* kGeneralModuleTitle = "Независимый источник";
/// Items of the coupling combos of the AC page.
inline constexpr const char* kCouplingItemsU[6] = {"Независимый", "3 - фазный", "1 - фазный",
                                                   "AB - C",      "U1, U2, U0", "P, Q"};
inline constexpr const char* kCouplingItemsI[6] = {"Независимый", "3 - фазный", "1 - фазный",
                                                   "AB - C",      "I1, I2, I0", "P, Q"};

class TFormGeneral : public TFormResult {
    Q_OBJECT
public:
    explicit TFormGeneral(QWidget* parent = nullptr);
    ~TFormGeneral() override;

    /// The test object; the window owns it (OwnedObject) and frees it when it goes.
    TObjGeneral* Object = nullptr;
    /// The main window's notification, called when the window has closed.
    std::function<void()> OnModuleClose;

    // ---- what the main window calls ----
    /// "<program title> - Независимый источник [<object file>]" as the main window's caption.
    void SetMainCaption();
    /// Writes the object and its three libraries beside it; the recorded waveforms' data files
    /// move from the folder of `previous` (the object's file, or the folder it worked in before
    /// it took a new name). False when the object file could not be written.
    bool SaveObject(const std::string& previous);
    /// The protocol's page code of the shown page: configuration 1, AC diagram 2, DC diagram 3,
    /// harmonics 4, recorded waveforms 5, AC ramp 6, DC ramp 7, composite regime 8, results 9.
    int ReportPage() const;
    /// Whether the shown page has something to report.
    bool HasReport() const;
    /// The shown page's protocol page appended to `pages`.
    void AddReport(TReportComment comment, const std::string& moduleName, TReportPages& pages);
    /// The configuration switched to primary or secondary values, the pages converted.
    void SwitchPrimarySecondary(bool primary);
    /// Whether the window may close now (asks about saving; a run refuses).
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
    void miCloseClick() override;

    QLabel* lbRegimU = nullptr;
    QLabel* lbRegimI = nullptr;
    QComboBox* cbRegimU = nullptr;
    QComboBox* cbRegimI = nullptr;

protected:
    void closeEvent(class QCloseEvent* e) override;

private:
    friend TFormGeneral* OpenGeneralModule(const std::string& fileName);
    void FormClose();
    void ShowSideLabels(bool voltage);
    void CouplingChanged(bool voltage);
    bool closed_ = false;
};

/// The module's single window, or null.
extern TFormGeneral* FormGeneral;

/// Focuses the open independent-source window, or creates it with a new object (empty file
/// name) or the object of that file and its libraries, shows it and installs its link hooks.
TFormGeneral* OpenGeneralModule(const std::string& fileName);
