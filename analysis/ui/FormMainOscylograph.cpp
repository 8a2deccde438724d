/*
 * Puts the MDI main window together around a shell object that supplies the menus and tool-bar
 * actions. In return the window lends the shell its MDI area, status bar, command line and a close
 * callback; the destructor takes back the pointers and the callback. The constructor ends with
 * FormCreate, which loads the settings into program-wide values, and closing the window writes
 * them out again. ShowAsAsked is a separate call, since construction only works out the window
 * state and shows nothing.
 */
#include "analysis/ui/FormMainOscylograph.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>

#include <cmath>

#include "analysis/AnalysisSettings.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/drawing/CHRFont.h"
#include "graphlib/record/ui/StatusBarPanels.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/FileIO.h"
#include "platform/qt/QtText.h"

namespace {

/// Design size of the window [px].
constexpr int kDesignWidth = 1051;
constexpr int kDesignHeight = 648;

}  // namespace

bool HasNormalWindowSwitch(const std::vector<std::string>& parameters) {
    for (const std::string& p : parameters)
        if (Q(p).toUpper() == kNormalWindowSwitch) return true;
    return false;
}

QSize NormalWindowSize(const QSize& screen) {
    // lround takes halves away from zero: 1365 gives 136.5, rounded to 137, so 1228 remain.
    const auto less = [](int n) { return n - static_cast<int>(std::lround(n / 10.0)); };
    return {less(screen.width()), less(screen.height())};
}

TFormMainOscylograph::TFormMainOscylograph(TDataModuleOsc& shell,
                                           std::vector<std::string> parameters,
                                           std::string programFolder, QWidget* parent)
    : QMainWindow(parent),
      shell_(shell),
      parameters_(std::move(parameters)),
      folder_(std::move(programFolder)) {
    setWindowTitle(kMainOscCaption);
    resize(kDesignWidth, kDesignHeight);
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName("mdiArea");
    mdiArea->setBackground(palette().brush(QPalette::Dark));  // the application-workspace colour
    setCentralWidget(mdiArea);
    for (QMenu* m : shell_.menuGraphAnaliz) menuBar()->addMenu(m);
    CreateToolBar();
    panels_ = std::make_unique<StatusBarPanels>(*statusBar(), std::vector<int>{350, 50});
    // A plain alias for callers; panels_ is the owner.
    sbMain = panels_.get();
    shell_.SetMdiArea(mdiArea);
    shell_.SetCommandLine(parameters_);
    shell_.CloseMainWindow = [this] { close(); };
    // Comes last because it uses the shell and hands out sbMain, which must be set by then.
    FormCreate();
}

TFormMainOscylograph::~TFormMainOscylograph() {
    // The members are destroyed after this body, so the shared pointers to them are cleared first.
    // The comparisons leave alone a font or status bar that someone else has put there since.
    if (SystemValue.StrokeFont == strokeFont_.get()) SystemValue.StrokeFont = nullptr;
    if (shell_.StatusBar == sbMain) shell_.StatusBar = nullptr;
    shell_.SetMdiArea(nullptr);
    // The callback holds this window's address and must not outlive it.
    shell_.CloseMainWindow = nullptr;
}

void TFormMainOscylograph::CreateToolBar() {
    tbMain = addToolBar("tbMain");
    tbMain->setObjectName("tbMain");
    tbMain->setMovable(false);
    tbMain->setFixedHeight(29);
    tbMain->setIconSize(QSize(20, 20));
    TDataModuleOsc& s = shell_;
    // The buttons are the shell's own QAction objects, so a button and a menu entry made from the
    // same action share their enabled and checked state. Each inner list is one group on the bar.
    const std::vector<std::vector<QAction*>> groups = {
        {s.acOpenFile, s.acPrint},
        {s.acViewReal, s.acViewEffective},
        {s.acViewSeparate, s.acViewTogether, s.acViewConfig},
        {s.acFullRangeX, s.acFullRangeY, s.acZoomPred},
        {s.acRangeHorizontal, s.acMoveHorizontal, s.acMoveVertical, s.acMove, s.acSelectRect},
        {s.acMarker, s.acMarker2, s.acRealValue, s.acMeasureTime},
        {s.acHarmonic, s.acVectors, s.acVectorsTime, s.acPQ, s.acFreqTime},
        {s.acLocalKZ1, s.acLocalKZ2, s.acLocalKZ3},
        {s.acWindowCascade, s.acWindowTileHorizontal, s.acWindowTileVertical},
        {s.acHelp},
    };
    for (size_t g = 0; g < groups.size(); ++g) {
        // Separators go only between groups: ten groups get nine.
        if (g > 0) tbMain->addSeparator();
        for (QAction* a : groups[g]) tbMain->addAction(a);
    }
}

void TFormMainOscylograph::FormCreate() {
    normal_ = HasNormalWindowSwitch(parameters_);
    // Held at 0 while the steps below run; 12 is set only once the settings, font and status bar
    // are in place.
    OscCommand = 0;
    QLocale::setDefault(QLocale::c());  // '.' in every number the windows convert
    SystemValue.ProgramFolder = folder_;
    // Replaces a folder that does not exist, or an empty name, before it is made the current one.
    if (!DirectoryExists(WorkingDirectory)) WorkingDirectory = folder_;
    QDir::setCurrent(Q(WorkingDirectory));
    LoadConfigGraphFile(folder_);
    // Must follow the configuration load, whose fallback would otherwise overwrite the two values
    // read here.
    LoadAnalysisSettings(folder_);
    shell_.SyncViewActions();
    strokeFont_ = std::make_unique<TCHRFont>(folder_ + "small.chr");
    // A borrowed pointer: strokeFont_ keeps ownership, so this window must outlive its use or
    // clear it, as the destructor does.
    SystemValue.StrokeFont = strokeFont_.get();
    shell_.StatusBar = sbMain;
    // Read only after both loads, since either of them can change the flag.
    shell_.miAutoSaveCfg->setChecked(AutoSaveConfig);
    OscCommand = 12;
}

void TFormMainOscylograph::ShowAsAsked() {
    if (!normal_) {
        showMaximized();
        return;
    }
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // This is the full screen rectangle, including any area taken by task bars; the design size
    // stands in when there is no screen.
    const QRect available = screen ? screen->geometry() : QRect(0, 0, kDesignWidth, kDesignHeight);
    const QSize size = NormalWindowSize(available.size());
    resize(size);
    // Centres the window: on 1920 x 1080 at the origin the size is 1728 x 972 and the centre (959,
    // 539), so the corner lands at (95, 53).
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    showNormal();
}

bool TFormMainOscylograph::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        // DisplayHint: the long part of the hint, the text after the first '|'.
        QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        const int bar = tip.indexOf('|');
        // "Open|Opens a record" shows "Opens a record"; a tip without '|' is shown whole, and an
        // empty one clears the panel.
        if (bar >= 0) tip = tip.mid(bar + 1);
        sbMain->SetPanelText(0, tip.toStdString());
        // Ends the handling here, because QMainWindow would show the tip as a temporary status-bar
        // message over the panels.
        return true;
    }
    return QMainWindow::event(e);
}

void TFormMainOscylograph::FormClose() {
    if (AutoSaveConfig) SaveConfigGraphFile(folder_);
    // Written whatever the flag says, otherwise switching auto-save off would not be remembered.
    SaveAnalysisSettings(folder_);
}

void TFormMainOscylograph::closeEvent(QCloseEvent* e) {
    // Done before saving, so anything the record windows change in the settings while closing
    // still reaches the files.
    mdiArea->closeAllSubWindows();
    FormClose();
    QMainWindow::closeEvent(e);
}
