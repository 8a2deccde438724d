#pragma once
// The test system's main window: the MDI frame with its menus, tool bar and status bar, the
// switching between the thirteen test modules, the primary/secondary switch, the graphics,
// port and settings commands, and the service commands of the "Конфигурация" and "Справка"
// menus. The bodies are split by role: MainForm.cpp (creation and close), MainFormMenus.cpp
// (actions, menus, tool bar, hints), MainFormModules.cpp (module switching and the settings
// commands), MainFormService.cpp (service commands).

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/DocumentViewer.h"
#include "testsys/app/ModuleTable.h"
#include "testsys/shell/module/ui/FileDialogs.h"
#include "testsys/shell/report/ReportPage.h"

class ChildProcess;
class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class TCHRFont;
class TConfigGeneral;
class TLibHarmonics;
class TLibProcess;
class TLibRegimsGeneral;
class TReportPreview;

/// The main window's caption while no module is open.
inline constexpr const char* kProgramTitle = "DUZU";

class TFormMainDArorore : public QMainWindow {
    Q_OBJECT
public:
    /// Creates the window on the program folder (with its trailing '/'), where the settings,
    /// the stroke font, the help document and the analysis program live.
    explicit TFormMainDArorore(const std::string& programFolder, QWidget* parent = nullptr);
    /// The same with the settings, the MRZS windows' files, the objects' work folder and the
    /// current folder in `settingsFolder` (with its trailing '/') for this run.
    TFormMainDArorore(const std::string& programFolder, const std::string& settingsFolder,
                      QWidget* parent = nullptr);
    ~TFormMainDArorore() override;

    // ---- menus and actions (captions and hints are the program's Russian texts) ----
    QMdiArea* mdiArea = nullptr;
    QToolBar* tbDuzu = nullptr;
    std::array<QLabel*, 3> stbDuzu{};  ///< status panels 300, 200 and 50 px; 0 shows hints
    QLabel* stbModule = nullptr;       ///< the rest of the status line: ModuleHost.ShowModuleStatus
    QMenu *miRegim = nullptr, *miObj = nullptr, *miReport = nullptr, *miConfig1 = nullptr,
          *miHelp = nullptr;
    QMenu *miSimpleRele = nullptr, *miSpecial = nullptr, *miLanguage = nullptr;
    QAction *acNewObj = nullptr, *acOpenObj = nullptr, *acSaveObj = nullptr, *acSaveAsObj = nullptr;
    QAction *acAddReport = nullptr, *acViewReport = nullptr, *acClearReport = nullptr,
            *acArhivReport = nullptr;
    QAction *acConect = nullptr, *acAnalog = nullptr, *acCalibrate = nullptr, *acComPort = nullptr;
    QAction *acCfgGraph = nullptr, *acAutoSave = nullptr, *acAddResult = nullptr;
    QAction *acPrimary = nullptr, *acSecondary = nullptr, *acHelp = nullptr, *acAbout = nullptr;
    QAction *miAnyVect = nullptr, *miProtectDyst = nullptr, *miOvercurrent = nullptr,
            *miPromRele = nullptr;
    QAction *miURele = nullptr, *miIRele = nullptr, *miFRele = nullptr, *miPRele = nullptr;
    QAction *miDiffRele = nullptr, *miSynchro = nullptr, *miAnyFreq = nullptr, *miMRZC = nullptr;
    QAction *miMRZC_05L = nullptr, *miOscylograph = nullptr, *miExitTest = nullptr;
    QAction *miSystemFunc = nullptr, *miWindowAInput = nullptr, *miWindowAngle = nullptr,
            *miAI = nullptr;
    QAction *miVolume = nullptr, *miSynchroNet = nullptr, *miSynchroGPS = nullptr;
    QAction *miTimeStartForGPS = nullptr, *miOperCurrent = nullptr, *miUkr = nullptr,
            *miRus = nullptr;
    QAction* miAboutDevice = nullptr;
    QAction* miCalibrate = nullptr;  ///< the calibration item (bound to acCalibrate)

    // ---- module switching ----
    /// The module menu command: focus the open window of that module, or close the others and
    /// open it with its last object file.
    void ModuleCommand(TModuleKind kind);
    /// The open window of a module (for MRZS only when its variant matches); null when closed.
    TModuleWindow* Module(TModuleKind kind) const;
    /// The open module in the object commands' lookup order (its kind into `kind` when given);
    /// null when none is open.
    TModuleWindow* OpenModule(TModuleKind* kind = nullptr) const;
    /// Closes the module windows through their own close questions; a window that stays open
    /// clears CloseAllowed.
    void CloseOtherWindows();
    void EnableObjectActions(bool enabled, bool primaryEnabled);
    void ShowPrimaryState(const TConfigGeneral& config);
    void ModuleClosed(TModuleKind kind);
    /// Writes the long part of a hint (after '|') into status panel 0.
    void ShowHint(const QString& hint);
    void SwitchPrimarySecondary(bool primary);
    /// ModuleHost.EnableMainForm: a run disables the menus and the tool bar (the module window
    /// with its Stop stays usable) and the program's close.
    void EnableMainForm(bool enabled);
    bool MainFormEnabled() const { return mainEnabled_; }
    /// The link switch shows the user's choice ("Связь" on, "Без связи" off); status panel 1
    /// the link as it is, apart from the switch: "Установка отвечает" or "Нет связи с
    /// устройством!" (the link's OnLinkState, and every second).
    void ShowLinkState();
    /// What the link did by itself that the user should know (the link's OnLinkNotice: a test
    /// set switched off and on, its configuration sent again), in the rest of the status line
    /// after the time of day it came, the whole of it in the tool tip.
    void ShowLinkNotice(const std::string& text);

    // ---- configuration commands ----
    void acCfgGraphExecute();
    void acComPortExecute();
    void acAutoSaveExecute();
    void acAddResultExecute();

    // ---- service commands ----
    void miOscylographClick();
    void acHelpContecstExecute();
    void acAboutExecute();
    /// The link switch: on and answering, it goes off; otherwise (off, or on while the test set
    /// does not answer) the test set is asked at once and the switch is on only when it answers.
    void acConectExecute();
    void SetLinkMode(bool on);
    void RefreshConfigMenu();
    void miVolumeClick();
    void miSynchroNetClick();
    void miSynchroGPSClick();
    void miTimeStartForGPSClick();
    void miAboutDeviceClick();
    void miSystemFuncClick();
    void miOperCurrentClick();
    void acAnalogExecute();
    void miWindowAInputClick();
    void miWindowAngleClick();
    void miAIClick();

    // ---- protocol (MainFormProtocol.cpp) ----
    TReportPages ReportPages;  ///< the protocol's pages in the order they were added
    int ReportModule = 0;      ///< module code of the last add command (0: none)
    int ReportPage = 0;        ///< page code of the last add command (0: nothing to add)
    /// Finds the window whose page the add command reports (ReportModule, ReportPage).
    void GetReportTarget();
    void acAddReportExecute();
    void acViewReportExecute();
    void acClearReportExecute();
    void acArhivReportExecute();
    /// The unsaved-protocol question at exit; false keeps the program running.
    bool ProtocolCloseQuery();
    /// The preview of the protocol and the archive window while they are open.
    TReportPreview* ProtocolPreview() const;
    TReportPreview* ArchivePreview() const;
    void acCalibrateExecute();
    /// The comment dialog and the file dialogs (replaceable in tests).
    std::function<int(const std::string& caption, std::optional<std::vector<std::string>>& lines)>
        AskComment;
    TAskFileName AskFileName;

    // ---- object commands (MainFormObjects.cpp) ----
    void acNewObjExecute();
    void acOpenObjExecute();
    void acSaveObjExecute();
    void acSaveAsObjExecute();

    /// A later copy of the program asked this one to show itself (nothing once the window has
    /// closed).
    void ShowForOtherCopy();

    /// The analysis program started from this copy (replaceable in tests).
    void SetAnalysisProcess(std::unique_ptr<ChildProcess> process);
    ChildProcess& AnalysisProcess() { return *analysis_; }
    /// Opens the help book with the desktop's viewer and says what the user must know
    /// (`OpenHelpBook`; replaceable in tests).
    std::function<DocumentOpening(const QString& path)> OpenDocument;

    const std::string& ProgramFolder() const { return folder_; }
    /// Where the settings are read from and written to: the program folder unless the run
    /// named another.
    const std::string& SettingsFolder() const { return settingsFolder_; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    /// Creates the three empty regime libraries and points the program-wide ones at them.
    void CreateRegimeLibraries();
    void FreeRegimeLibraries();
    /// Registers the program's five cursors as the screen cursors 1 to 5.
    void RegisterProgramCursors();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    QAction* NewAction(const QString& caption, const QString& hint = {});
    void TickModule(TModuleKind kind, bool on);
    void ShowModuleTicks();
    /// Sends the binary configuration of the open independent-source or distance window.
    void SendOpenModuleBinaryConfig();
    /// The steps of the module command after the other windows closed: ticks, object actions,
    /// the opener with `args`, the primary state and the close notification.
    void OpenModuleWindow(TModuleKind kind, const TModuleOpenArgs& args);
    /// Closes the open module's window for New or Open and, when it closed, reopens the module
    /// with `args` after the pause that lets the old window go.
    void ReopenModule(TModuleWindow* w, TModuleKind kind, const TModuleOpenArgs& args);
    /// Lends the main window to every module window (ModuleHost).
    void InstallModuleHost();
    void ConnectProtocolActions();
    void ConnectObjectActions();
    /// Rebuilds the open protocol preview from the pages, on sheet 1 at 100 %.
    void RefreshProtocolPreview();

    std::string folder_;
    std::string settingsFolder_;
    /// The open module window of each slot, with a guard that notices its deletion.
    struct TOpenModule {
        TModuleWindow* Window = nullptr;
        QPointer<QWidget> Widget;
    };
    std::array<TOpenModule, kModuleSlots> modules_{};
    std::unique_ptr<TCHRFont> strokeFont_;
    std::unique_ptr<TLibHarmonics> libHarmonics_;
    std::unique_ptr<TLibRegimsGeneral> libRegimsGeneral_;
    std::unique_ptr<TLibProcess> libProcess_;
    std::unique_ptr<ChildProcess> analysis_;
    QActionGroup* primaryGroup_ = nullptr;
    QPointer<TReportPreview> preview_;
    QPointer<TReportPreview> archive_;
    bool closed_ = false;  // the close sequence has run
    bool mainEnabled_ = true;
    class QTimer* linkStateTimer_ = nullptr;
    int linkShownOn_ = -1;  // what the link switch shows: 1 "Связь", 0 "Без связи", -1 nothing yet
};

/// Set to true by the main window before it closes module windows; a module window whose save
/// question is cancelled sets it to false (through ModuleHost.RefuseModuleChange).
extern bool CloseAllowed;
