#pragma once
// The independent-frequency module window: the configuration, the AC vector diagram whose six
// outputs each have their own frequency, and the results. Every change of a frequency (and of a
// magnitude or angle) goes to the running output at once; Start runs the diagram as a steady
// AC output.
//
// The main window opens it with OpenAnyFreqModule and reaches it as a TModuleWindow.

#include <array>
#include <functional>
#include <string>

#include "testsys/shell/report/ReportPage.h"
#include "testsys/testwin/ObjAnyFreq.h"
#include "testsys/testwin/ui/FormResult.h"
#include "testsys/testwin/ui/TestModuleWindow.h"

class TSpinButton;

inline constexpr const char* kAnyFreqModuleTitle = "Независимая частота";

class TFormAnyFreq : public TFormResult, public TTestModuleWindow<TFormAnyFreq> {
    Q_OBJECT
public:
    explicit TFormAnyFreq(QWidget* parent = nullptr);
    ~TFormAnyFreq() override;

    /// The test object; the window owns it (OwnedObject) and frees it when it goes.
    TObjAnyFreq* Object = nullptr;

    // ---- what the main window calls (TModuleWindow) ----
    TModuleFiles ObjectFiles() const override;
    std::string OpenRefusal(const std::string& fileName) const override;
    /// The object's writer gives the file the extension ".anf".
    std::string WrittenFileName(const std::string& fileName) const override;
    void SetMainCaption() override;
    /// The shown page: configuration 1, AC diagram 2, results 9, else 0.
    int ReportPageCode() const override;
    bool HasReportContent() const override;
    void AddReport(TReportComment comment, TReportPages& pages) override;
    void ConfigureGraphics(QWidget* parent) override;
    void SwitchPrimarySecondary(bool primary) override;
    /// Whether the window may close now: never during a run; else the save question.
    bool FormCloseQuery();

    /// The six frequencies into their edits with 2 decimals.
    void ShowFrequencies();
    /// Frequency edit k (0..5, Ua .. Ic) was left or Enter pressed in it.
    void edParamExit(int k);
    void sbFreqDownClick(int k);
    void sbFreqUpClick(int k);

    /// The regime menu: enabled on the results page only, where it saves the result graph.
    void pageMainChange() override;

    std::array<QLabel*, 6> lbFreq{};
    std::array<QLineEdit*, 6> edFreq{};
    std::array<TSpinButton*, 6> sbFreq{};
    std::array<QLabel*, 6> lbUnitF{};

protected:
    void closeEvent(class QCloseEvent* e) override;

private:
    friend TFormAnyFreq* OpenAnyFreqModule(const std::string& fileName);
    friend class TTestModuleWindow<TFormAnyFreq>;
    void FormClose();
    void SetPhaseFrequency(int k, double f);
};

extern TFormAnyFreq* FormAnyFreq;

/// Focuses the open independent-frequency window, or creates it with a new object (empty file
/// name) or the object of that file, shows it and installs its link hooks.
TFormAnyFreq* OpenAnyFreqModule(const std::string& fileName);
