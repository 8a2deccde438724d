#include "testsys/app/MainForm.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QStatusTipEvent>
#include <QTimer>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/ui/ScreenCursors.h"
#include "graphlib/core/ui/TrayIcon.h"
#include "graphlib/drawing/CHRFont.h"
#include "platform/qt/DocumentViewer.h"
#include "platform/qt/QtChildProcess.h"
#include "testsys/app/ProgramCursors.h"
#include "testsys/modules/distance/DystLibraryEntry.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/shell/report/ui/ReportOutput.h"
#include "testsys/shell/report/ui/ReportPreview.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/settings/Settings.h"

TFormMainDArorore::TFormMainDArorore(const std::string& programFolder, QWidget* parent)
    : TFormMainDArorore(programFolder, programFolder, parent) {}

TFormMainDArorore::TFormMainDArorore(const std::string& programFolder,
                                     const std::string& settingsFolder, QWidget* parent)
    : QMainWindow(parent),
      folder_(programFolder),
      settingsFolder_(settingsFolder),
      analysis_(std::make_unique<QtChildProcess>()) {
    OpenDocument = OpenHelpBook;
    mdiArea = new QMdiArea(this);
    mdiArea->setBackground(palette().brush(QPalette::Dark));  // the application-workspace colour
    setCentralWidget(mdiArea);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    ConnectProtocolActions();
    ConnectObjectActions();
    FormCreate();
}

TFormMainDArorore::~TFormMainDArorore() {
    ModuleHost = {};
    if (SystemValue.StrokeFont == strokeFont_.get()) SystemValue.StrokeFont = nullptr;
    FreeRegimeLibraries();
}

void TFormMainDArorore::FormCreate() {
    OscCommand = 0;
    InstallReportTextMetrics();  // the protocol pages measure their texts as they are printed
    setWindowTitle(kProgramTitle);
    acAutoSave->setChecked(Settings.AutoSave);
    acAddResult->setChecked(Settings.AddResult);
    // The displays draw in the contrast colour what would vanish into their background.
    ApplyContrastColor(Settings.StoredConfigGraph);
    ConfigGraph = Settings.StoredConfigGraph;
    CreateRegimeLibraries();
    QLocale::setDefault(QLocale::c());  // '.' in every number the windows convert
    // The folder of the program's own files as the windows see it: where they keep settings
    // and work files.
    SystemValue.ProgramFolder = settingsFolder_;
    QDir::setCurrent(QString::fromStdString(settingsFolder_));
    SetLinkMode(LinkEnabled);
    strokeFont_ = std::make_unique<TCHRFont>(folder_ + "small.chr");
    SystemValue.StrokeFont = strokeFont_.get();
    RegisterProgramCursors();
    InstallModuleHost();
    linkStateTimer_ = new QTimer(this);
    connect(linkStateTimer_, &QTimer::timeout, this, &TFormMainDArorore::ShowLinkState);
    linkStateTimer_->start(1000);
}

void TFormMainDArorore::CreateRegimeLibraries() {
    // The libraries read and write the distance diagrams with their fault models.
    InstallDystLibraryEntries();
    libHarmonics_ = std::make_unique<TLibHarmonics>();
    libRegimsGeneral_ = std::make_unique<TLibRegimsGeneral>();
    libProcess_ = std::make_unique<TLibProcess>();
    LibHarmonics = libHarmonics_.get();
    LibRegimsGeneral = libRegimsGeneral_.get();
    LibProcess = libProcess_.get();
}

void TFormMainDArorore::FreeRegimeLibraries() {
    if (LibHarmonics == libHarmonics_.get()) LibHarmonics = nullptr;
    if (LibRegimsGeneral == libRegimsGeneral_.get()) LibRegimsGeneral = nullptr;
    if (LibProcess == libProcess_.get()) LibProcess = nullptr;
    // The composites refer to single regimes: they go first.
    libProcess_.reset();
    libRegimsGeneral_.reset();
    libHarmonics_.reset();
}

void TFormMainDArorore::RegisterProgramCursors() {
    // They replace what the oscillograph registered under the same numbers.
    for (int i = 0; i < static_cast<int>(kProgramCursors.size()); ++i)
        RegisterScreenCursor(i + 1, LoadProgramCursor(kProgramCursors[i]));
}

bool TFormMainDArorore::FormCloseQuery() {
    if (!ProtocolCloseQuery()) return false;
    CloseAllowed = true;
    CloseOtherWindows();
    return CloseAllowed;
}

void TFormMainDArorore::FormClose() {
    closed_ = true;
    FreeRegimeLibraries();
    WriteSettingsFile(settingsFolder_, Settings);
    WriteNamesFile(settingsFolder_, NameObj);
    analysis_->Terminate();
}

void TFormMainDArorore::closeEvent(QCloseEvent* e) {
    // Not while a run goes: the module window stops it first.
    if (!mainEnabled_ || !FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

bool TFormMainDArorore::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

void TFormMainDArorore::ShowHint(const QString& hint) {
    const qsizetype bar = hint.indexOf('|');
    stbDuzu[0]->setText(bar >= 0 ? hint.mid(bar + 1) : hint);
}

void TFormMainDArorore::ShowForOtherCopy() {
    if (closed_) return;  // a request that arrives while the program ends must not revive it
    if (isMinimized() || !isVisible()) {
        SetTrayIcon(this, "DUZU Test System", tiDelete, windowIcon());
        show();  // a plain show: a minimised window stays minimised
    }
    raise();
    activateWindow();
}

void TFormMainDArorore::SetAnalysisProcess(std::unique_ptr<ChildProcess> process) {
    analysis_->Terminate();
    analysis_ = std::move(process);
}
