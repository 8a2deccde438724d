#pragma once
// The oscillograph's shell: one non-visual module that both programs create first, before their
// main window. Its creation registers the cursors of the record display's tools, creates the
// program-wide record headers and installs the signal choice dialog for the record windows and
// the test modules (OscillographServices); it owns the record viewer's menus, actions, pictures,
// dialogs and command timer. The analysis program's main window shows its menus and tool bar, hands
// it the MDI frame, the status bar and the command line, and leaves command 12 for its timer; the
// test-system program binds none of it.
//
// The module sets the hodograph and synthesis dialogs itself, for its own commands and for the
// record windows of both programs. The services of other parts of the viewer (range analyses,
// table windows, fault location, recorder downloads) are hooks below: their menu entries and
// tools stay disabled until a hook is set (UpdateServices).

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/record/PoleGraph.h"
#include "platform/EventLoop.h"
#include "platform/ParallelPort.h"
#include "platform/qt/DocumentViewer.h"

class QAction;
class QActionGroup;
class QCursor;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QWidget;
class TFormChild;

/// A tool cursor of the record display: its screen cursor number and the name of its picture.
struct TOscToolCursor {
    int Id;
    const char* Resource;
};

/// The cursors that the module registers, by tool: range selection, horizontal move,
/// instantaneous values, harmonic analysis, symmetrical components, marker, symmetrical
/// components in time, double marker, vertical move, free move, zoom rectangle, powers P and Q,
/// frequency change, time measurement.
inline constexpr std::array<TOscToolCursor, 14> kOscToolCursors{{
    {6, "CRRANGEHORIZ"},
    {8, "CRMOVEHORIZ"},
    {11, "CRREALVALUE"},
    {12, "CRHARMONIC"},
    {13, "CRVECTORS"},
    {9, "CRMARKER"},
    {14, "CRVECTORSTIME"},
    {10, "CRMARKER2"},
    {7, "CRMOVEVERT"},
    {4, "CRMOVE"},
    {1, "CRSELECTRECT"},
    {15, "CRPQ"},
    {16, "CRFREQ"},
    {17, "CRMEASURETIME"},
}};

/// The oscillograph's picture of the cursor `resource` (one of kOscToolCursors); the default
/// arrow for any other name.
QCursor OscillographCursor(const QString& resource);

// Texts of the shell.
inline constexpr const char* kNothingToPrintText = "Не сформирован объект для печати!";
inline constexpr const char* kHelpFileName = "oscihlp.pdf";
inline constexpr const char* kPrvFilter = "Файли осцилограм (*.PRV)|*.PRV";

/// The analyses a record display hands its chosen ranges to (set by the analysis of a chosen
/// range); every display the shell opens gets those that are set. The tools that need one stay
/// disabled while it is not set.
struct TOscAnalysisHooks {
    std::function<void(int mode, void* owner, TPoleGraph* display)> HarmonicAnalysis;
    std::function<void(TPoleGraph& display, int mode)> SymmetricalComponents;
    std::function<void(TPoleGraph& display, double tStart, double tEnd)> SymmetricalComponentsTime;
    std::function<void(TPoleGraph& display, double tStart, double tEnd)> PowerTime;
    std::function<void(TPoleGraph& display, bool spline, int splineStep, double tStart, double tEnd,
                       double tMin, int windowIndex, int curveIndex)>
        FrequencyTime;
};

/// The oscillograph's data module; `DataModuleOsc` points at the one the program created.
class TDataModuleOsc : public QObject {
    Q_OBJECT
public:
    explicit TDataModuleOsc(QObject* parent = nullptr);
    ~TDataModuleOsc() override;

    // --- What the analysis program's main window hands over -------------------------------

    /// The main window's status bar; every record display the shell opens writes its cursor
    /// read-outs into its second panel.
    IStatusBar* StatusBar = nullptr;
    /// The MDI frame the record windows open in.
    void SetMdiArea(QMdiArea* area);
    QMdiArea* MdiArea() const { return mdiArea_; }
    /// The program's command-line parameters (without the program's own name).
    void SetCommandLine(std::vector<std::string> parameters);
    /// The window that dialogs and messages belong to.
    QWidget* DialogParent() const;

    // --- Components ------------------------------------------------------------------------

    /// The main menu: Файл, Отображение, Функции, Конфигурация, Окна, Справка.
    std::vector<QMenu*> menuGraphAnaliz;
    QMenu *miFile = nullptr, *miView = nullptr, *miFunction = nullptr, *miCfg = nullptr,
          *miWindow = nullptr, *miHelp = nullptr;
    QMenu* miFlashZIRIZI = nullptr;
    /// The fault-location submenu of Функции, with acLocalKZ1..3.
    QMenu* miKZ = nullptr;
    QAction *miOpenGodograph = nullptr, *miGodographZ = nullptr, *miGraphFunc = nullptr,
            *miSaveAs = nullptr, *miLoadGraph = nullptr, *miComtrade = nullptr, *miFlash2 = nullptr,
            *miMiniTarvo = nullptr, *miFlashRPN = nullptr, *miCopy = nullptr, *miExit = nullptr,
            *miCfgGraph = nullptr, *miAutoSaveCfg = nullptr, *miAbout = nullptr;
    /// The last line of the flash submenu while the machine has no parallel port (disabled,
    /// hidden otherwise).
    QAction* miFlashNoPort = nullptr;

    QAction *acOpenFile = nullptr, *acPrint = nullptr;
    QAction *acRangeHorizontal = nullptr, *acMoveHorizontal = nullptr, *acMoveVertical = nullptr,
            *acMove = nullptr, *acSelectRect = nullptr, *acMarker = nullptr, *acMarker2 = nullptr,
            *acRealValue = nullptr, *acMeasureTime = nullptr, *acHarmonic = nullptr,
            *acVectors = nullptr, *acVectorsTime = nullptr, *acPQ = nullptr, *acFreqTime = nullptr;
    QAction *acLocalKZ1 = nullptr, *acLocalKZ2 = nullptr, *acLocalKZ3 = nullptr;
    QAction *acViewReal = nullptr, *acViewEffective = nullptr, *acViewSeparate = nullptr,
            *acViewTogether = nullptr, *acViewConfig = nullptr;
    QAction *acFullRangeX = nullptr, *acFullRangeY = nullptr, *acZoomPred = nullptr;
    QAction* acHelp = nullptr;
    QAction *acWindowCascade = nullptr, *acWindowTileHorizontal = nullptr,
            *acWindowTileVertical = nullptr, *acWindowMinimizeAll = nullptr,
            *acWindowClose = nullptr, *acWindowCloseAll = nullptr;
    /// The action of each tool mode (nullptr for the unused modes 6, 7, 9, 10).
    QAction* ToolAction(int mode) const;
    /// The tool mode an action sets; -1 for any other action.
    int ToolOf(const QAction* action) const;

    /// The command timer: every 1000 ms it runs the command left in OscCommand.
    Timer tmCommand;

    // --- Dialogs (tests replace them) ------------------------------------------------------

    /// The save and open dialogs of own graph files (opened in GraphFileFolder()), the COMTRADE
    /// save dialog, the save dialogs of the mini recorder's files (dlgSaveA2) and of the
    /// tap-changer download (SaveDialogRPN): the chosen name, empty when cancelled.
    std::function<std::string()> SaveDialog, OpenDialog, SaveDialogComtrade, dlgSaveA2,
        SaveDialogRPN;
    /// The folder of the own graph file last saved or loaded (empty before the first).
    std::string LastGraphFileFolder;
    /// The folder the dialogs of own graph files open in: that of the last one saved or loaded,
    /// else that of the active window's record, else that of the last record opened, else the
    /// working folder; the first of them that exists (empty when none does).
    std::string GraphFileFolder() const;
    /// The parallel port the recorder downloads read (LPT1, /dev/parport0), not yet opened.
    std::function<std::unique_ptr<ParallelPort>()> CreateParallelPort;
    /// The print dialog on a printer; false when cancelled.
    std::function<bool(QPrinter& printer)> dlgPrint;
    /// Opens the help book with the desktop's viewer and says what the user must know
    /// (`OpenHelpBook`).
    std::function<DocumentOpening(const std::string& path)> OpenDocument;
    /// The program's about box.
    std::function<void()> ShowAboutBox;
    /// Closes the main window (Выход).
    std::function<void()> CloseMainWindow;

    // --- Services of later parts (their entries are disabled while unset) -------------------

    TOscAnalysisHooks Analysis;
    /// The table window of the active record window: code 3 of a harmonic analysis, 5 of
    /// values.
    std::function<void(int code, TFormChild& window)> TableWindow;
    /// Hodograph (101) and impedance-hodograph (102) dialogs: true when accepted.
    std::function<bool(int subKind)> HodographDialog;
    /// The synthesis command.
    std::function<void()> Synthesis;
    /// Fault location by one-ended (1), two-ended (2) and branched-line (3) methods.
    std::array<std::function<void()>, 3> FaultLocation;
    /// Downloads of the Tarvo and mini-Tarvo recorders and of the tap-changer recorder.
    std::function<void()> DownloadTarvo, DownloadMiniTarvo, DownloadTapChanger;
    /// Enables the entries whose service is set now.
    void UpdateServices();
    /// Enables the download entries when their service is set, the machine has a parallel port
    /// and no download runs; without a port the submenu's last line says so.
    void UpdateFlashEntries();

    // --- Operations ------------------------------------------------------------------------

    /// Opens a record named by its full path (command 12): by its extension, with its
    /// channel file (.CFC) applied when it fits, else through the signal-editing dialog. A
    /// name that is missing, a folder or of an extension no record has, and a format without
    /// a reader in this build, are told.
    void OpenRecordFile(const std::string& FileName);
    /// Opens the record of format `format` held in the format's program-wide header in a new
    /// record window (when a channel is selected); returns the window or nullptr.
    TFormChild* CreateRecordWindow(int32_t format);
    /// Installs the analyses and the status bar on a display the shell opened.
    void InstallHooks(TPoleGraph& display, const std::string& name);
    void UpdateMenuState();
    void ApplyToolCursor();
    void SyncViewActions();
    void ResetToolImage();
    /// The command timer's handler.
    void tmCommandTimer();

    /// The active MDI child, and the same when it is a record window with a display.
    QMdiSubWindow* ActiveChild() const;
    TFormChild* ActiveRecordWindow() const;
    /// Every record window with a display, in the MDI frame's order.
    std::vector<TFormChild*> RecordWindows() const;

    // Menu handlers.
    void acOpenFileExecute();
    void miOpenGodographClick();
    void miGodographZClick();
    void miGraphFuncClick();
    void miSaveAsClick();
    void miLoadGraphClick();
    void miComtradeClick();
    void miCopyClick();
    void acPrintExecute();
    void miExitClick();
    void miCfgGraphClick();
    void miAutoSaveCfgClick();
    void miAboutClick();
    void acHelpExecute();
    void ViewValueExecute(int view);
    void ViewLayoutExecute(int layout);
    void acFullRangeXExecute();
    void acFullRangeYExecute();
    void acZoomPredExecute();
    void ToolExecute(int mode);
    void acWindowCascadeExecute();
    void acWindowTileExecute(bool horizontal);
    void acWindowCloseAllExecute();

private:
    void DataModuleCreate();
    void CreateActions();
    void CreateMenus();
    void FillWindowMenu();
    /// The record window of a .PRV display: its header rebuilt from its curves.
    void RebuildPrvHeader(TPoleGraph& display, const std::string& fileName);
    /// Opens a hodograph of the record in each format's header that has both channels.
    void OpenHodographs(int subKind);
    /// Sets the hodograph and synthesis dialogs: the record windows' services and the hooks of
    /// the File menu's commands.
    void InstallDialogServices();
    /// The synthesis dialog on the program's list; a window of the signals shown after Ok.
    void SynthesisCommand();

    QMdiArea* mdiArea_ = nullptr;
    std::vector<std::string> commandLine_;
    QActionGroup* tools_ = nullptr;
    QActionGroup* layouts_ = nullptr;
    QActionGroup* views_ = nullptr;
    std::vector<QAction*> windowEntries_;
};

extern TDataModuleOsc* DataModuleOsc;

/// The record file named on a command line: the parameters before the first one containing
/// "{$", joined by single blanks; empty when there is none.
std::string CommandLineRecordName(const std::vector<std::string>& parameters);
/// Why `fileName` cannot be opened as a record (the message to show), empty when it may be: a
/// missing file, a folder, an extension no record format has.
std::string RecordNameRefusal(const std::string& fileName);

/// The caption of a record window: the display's name, its processing list and " <" + the
/// record's file name as it stands + ">".
std::string RecordWindowCaption(const TPoleGraph& display, const std::string& fileName,
                                bool withProcessing = true);
