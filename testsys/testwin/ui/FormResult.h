#pragma once
// The top level of the module window chain: the results page, the window menu, the AC/DC kind
// boxes, what showing each page does (where the binary-input and binary-output boxes go, whose
// trips the window records, which kind box shows), the colours and graph settings of every
// page, the caption, and the run control's entry points that the pages' buttons call.
//
// The run itself (start, launch, stop, timers, trips, results) is the run control's: StartRun,
// StopRun, LaunchPressed and ConfirmStop are its hooks and do nothing at this level yet, and
// neither do the regime menu's commands (saving and loading page regimes) nor GetActiveGraph
// (the results page).

#include <cstdint>
#include <string>

#include "testsys/testwin/PageRules.h"
#include "testsys/testwin/ui/FormRegims.h"

class QAction;
class QMenu;
class QMenuBar;
class TDataResult;
class TGeneral;

/// The run kinds of the regime pages (the regime-kind codes of the single-regime library).
enum TPageRunKind : int32_t {
    prkIdle = -1,
    prkVectorAC = 1,        ///< AC diagram, steady output
    prkHarmonic = 2,        ///< harmonic regime
    prkDigram = 3,          ///< recorded waveforms
    prkVectorDC = 4,        ///< DC diagram, steady output
    prkComposite = 5,       ///< composite regime
    prkRampAC = 6,          ///< AC ramp
    prkRampDC = 7,          ///< DC ramp
    prkVectorACRegime = 8,  ///< AC diagram run as a regime
};

/// Captions of the running buttons, compared exactly by the button handlers.
inline constexpr const char* kStartCaption = "Старт";
inline constexpr const char* kRegimeCaption = "Режим";
inline constexpr const char* kLaunchCaption = "Пуск";
/// Items of the two AC/DC kind combos.
inline constexpr const char* kCurrentKindItems[2] = {"Переменный", "Постоянный"};
/// The module name the caption refreshes of the kind boxes use.
inline constexpr const char* kGeneralModuleName = "Независимый источник";

class TFormResult : public TFormRegims {
    Q_OBJECT
public:
    explicit TFormResult(QWidget* parent = nullptr);

    // ---- state ----

    /// The window's run result; none until the opener sets it. Not owned.
    TDataResult* DataResult = nullptr;
    /// A tag other than 0 keeps the diagram pages' AC/DC box hidden and untouched (the distance
    /// and independent-frequency windows).
    int TypCurrentADTag = 0;

    // ---- pages ----

    /// A page change is allowed exactly while PageChangeAllowed is set (not during a run).
    bool pageMainChanging() const { return PageChangeAllowed; }
    /// After a page change: the regime menu's items for the new page. A module window that
    /// redefines it runs it first.
    virtual void pageMainChange();
    /// The show handler of `page` (the current page after a change; the opener calls it for
    /// the first page it shows).
    void PageShow(QWidget* page);
    void pageVectorsACShow();
    void pageVectorsDCShow();
    void pageHarmonicShow();
    void pageDigramShow();
    void pageGenACShow();
    void pageGenDCShow();
    void pageRegimsShow();
    void pageResultShow();
    /// The Configuration page: the base's state request, then no trips and no kind box.
    void pageConfigShow() override;

    /// The vector-diagram tab of the configuration's AC/DC kind shown (and made current when
    /// asked), the other hidden; then the caption.
    void ShowCurrentKindAC(bool activate);
    /// The same for the ramp tabs; the shown ramp's start diagram takes the shared controls.
    void ShowCurrentKindRamp(bool activate);
    void cbTypADChange();
    void cbTypCurrentGChange();

    /// The window caption: the module, the page word and the page regime's name.
    void UpdateCaption(const std::string& module);

    // ---- colours and graphs ----

    /// The screen colours of the display settings on every page.
    void ApplyColors();
    /// The display colours and the program's graph configuration on one graph, laid out anew.
    void ApplyGraphSettings(TPoleCreate* graph);
    /// ApplyGraphSettings on the recorded-waveform preview, the composite preview and the
    /// result graph, each when present.
    void ApplyAllGraphSettings();
    /// The graph of the shown page (the results page's commands act on it).
    virtual TPoleCreate* GetActiveGraph() { return nullptr; }

    // ---- run control (its hooks) ----

    /// Starts a run of the kind (the run control fills it in).
    virtual void StartRun(int32_t kind) { (void)kind; }
    /// Stops the run; Keep: its result is built.
    virtual void StopRun(bool keep) { (void)keep; }
    /// "Пуск" on a loaded regime of the kind (3, 5 or 8).
    virtual void LaunchPressed(int32_t kind) { (void)kind; }
    /// Before a Cancel: true to stop; finished tells whether the regime completed a pass.
    virtual bool ConfirmStop(bool& finished) {
        finished = false;
        return true;
    }

    void btStartVDClick() override;
    void btRegimsVDClick() override;
    void btStopVDClick() override;
    void btStartDCClick() override;
    void btStartHClick() override;
    void btStartDGClick() override;
    void btStopDGClick() override;
    void btStartGenClick() override;
    void btStartG_dClick() override;
    void btStartRegimsClick() override;
    void btStopRegimsClick() override;

    // ---- the regime menu's commands (saving and loading page regimes fill them in) ----
    virtual void miSaveRegimClick() {}
    virtual void miSaveRegimAsClick() {}
    virtual void miLoadRegimClick() {}
    virtual void miCloseClick();

    // ---- controls ----
    QWidget* pageResult = nullptr;
    QGroupBox* gbTypCurrentAD = nullptr;
    QComboBox* cbTypAD = nullptr;
    QGroupBox* gbTypCurrentG = nullptr;
    QComboBox* cbTypCurrentG = nullptr;
    QMenuBar* mmWindow = nullptr;
    QMenu* miRegim = nullptr;
    QAction* miSaveRegim = nullptr;
    QAction* miSaveRegimAs = nullptr;
    QAction* miLoadRegim = nullptr;
    QAction* miClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildResultLevel();
    QGroupBox* KindBox(const QString& title, QComboBox*& combo);
    bool IsRegimePage(const QWidget* page) const;
    void ShowRegimePage(TRegimePage which, QWidget* page, TGeneral* regime, QLabel* timePanel);
    void ShowKindBox(QGroupBox* box, bool show, QWidget* page, int x, int y);
    void HideKindBoxes();
    void PressStart(QPushButton* button, int32_t kind);
    void PressLaunchable(QPushButton* button, int32_t kind);
    void PressCancel();
};
