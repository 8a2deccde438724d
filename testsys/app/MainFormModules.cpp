// Module switching, the primary/secondary switch and the graphics, port and settings commands.

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/app/MainForm.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/ui/ConfigTestDialog.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/service/ui/CalibrationWindow.h"
#include "testsys/shell/service/ui/PortDialog.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Kinds whose slot alone does not tell which window is open: Module also compares the variant for
// them, and ModuleCommand pauses before opening them.
bool IsMrzs(TModuleKind kind) {
    return kind == mkMRZC || kind == mkMRZC05L;
}

}  // namespace

// Shared answer to "may the current module go?". It is set to true before each attempt to close,
// cleared by RefuseModuleChange or by a window that stays open, and read afterwards. Without the
// reset an earlier refusal would block the next command.
bool CloseAllowed = true;

TModuleWindow* TFormMainDArorore::Module(TModuleKind kind) const {
    const TModuleInfo& info = ModuleInfo(kind);
    const TOpenModule& open = modules_[static_cast<size_t>(info.Slot)];
    // An entry counts as open only with both pointers set.
    if (!open.Window || !open.Widget) return nullptr;
    // If the slot holds the other MRZS variant the answer is null, so ModuleCommand replaces that
    // window instead of merely focusing it.
    if (IsMrzs(kind) && open.Window->ModuleVariant() != info.Variant) return nullptr;
    return open.Window;
}

// Returns the first open module in kObjectLookupOrder, or null. The kind is written only on
// success, so callers give it a value beforehand.
TModuleWindow* TFormMainDArorore::OpenModule(TModuleKind* kind) const {
    for (TModuleKind k : kObjectLookupOrder) {
        // The lookup order names mkMRZC for both variants; when that one is not open, mkMRZC05L is
        // tried in its place and is also the kind reported.
        if (k == mkMRZC && !Module(mkMRZC)) k = mkMRZC05L;
        if (TModuleWindow* w = Module(k)) {
            if (kind) *kind = k;
            return w;
        }
    }
    return nullptr;
}

void TFormMainDArorore::CloseOtherWindows() {
    // subWindowList returns a copy, so windows that go away while closing do not disturb the loop.
    for (QMdiSubWindow* w : mdiArea->subWindowList()) w->close();
    if (FormCalibr) FormCalibr->close();
    // A window that refused without the question (a run goes) holds the command up as well.
    for (const TOpenModule& open : modules_)
        if (open.Window && open.Widget) CloseAllowed = false;
}

// Called with true once a module is being opened and with false when it closes. The primary pair
// has its own flag because it depends on the module's PrimaryEnabled.
void TFormMainDArorore::EnableObjectActions(bool enabled, bool primaryEnabled) {
    for (QAction* a : {acNewObj, acOpenObj, acSaveObj, acSaveAsObj, acAddReport})
        a->setEnabled(enabled);
    acPrimary->setEnabled(primaryEnabled);
    acSecondary->setEnabled(primaryEnabled);
    miCalibrate->setEnabled(!enabled);  // calibration only while no module is open
}

void TFormMainDArorore::ShowPrimaryState(const TConfigGeneral& config) {
    (config.Primary ? acPrimary : acSecondary)->setChecked(true);
}

void TFormMainDArorore::TickModule(TModuleKind kind, bool on) {
    // Indexed by kind, so the entries must follow the order of TModuleKind. A new kind needs its
    // item here, as an omitted entry would be a null member pointer.
    static QAction* TFormMainDArorore::*const kItems[mkModuleCount] = {
        &TFormMainDArorore::miAnyVect,     &TFormMainDArorore::miProtectDyst,
        &TFormMainDArorore::miOvercurrent, &TFormMainDArorore::miPromRele,
        &TFormMainDArorore::miURele,       &TFormMainDArorore::miIRele,
        &TFormMainDArorore::miFRele,       &TFormMainDArorore::miPRele,
        &TFormMainDArorore::miDiffRele,    &TFormMainDArorore::miSynchro,
        &TFormMainDArorore::miAnyFreq,     &TFormMainDArorore::miMRZC,
        &TFormMainDArorore::miMRZC_05L};
    (this->*kItems[kind])->setChecked(on);
    // The submenu holding the item is ticked and unticked along with it.
    const TModuleMenu menu = ModuleInfo(kind).Menu;
    if (menu == TModuleMenu::SimpleRele) miSimpleRele->menuAction()->setChecked(on);
    if (menu == TModuleMenu::Special) miSpecial->menuAction()->setChecked(on);
}

void TFormMainDArorore::ShowModuleTicks() {
    // A menu click ticks its item at once; the ticks follow the open module instead.
    for (int k = 0; k < mkModuleCount; ++k) TickModule(static_cast<TModuleKind>(k), false);
    TModuleKind kind = mkGeneral;
    // The tick goes on only after all others went off: unticking a sibling also unticks the shared
    // submenu, which would hide the open module's mark there.
    if (OpenModule(&kind)) TickModule(kind, true);
}

// Opens the module of a menu command, or brings its window to the front if it is already open.
// Otherwise the other windows must close first, and one refusal leaves everything as it was.
void TFormMainDArorore::ModuleCommand(TModuleKind kind) {
    const TModuleInfo& info = ModuleInfo(kind);
    if (TModuleWindow* open = Module(kind)) {
        ShowModuleTicks();
        FocusModuleWindow(open->ModuleWidget());
        return;
    }
    CloseAllowed = true;
    CloseOtherWindows();
    // The flag is read after this pause, so a refusal raised during it still counts.
    if (IsMrzs(kind)) Delay(500);
    if (!CloseAllowed) {
        // The click has already ticked the refused module; this puts the mark back on the one
        // still open.
        ShowModuleTicks();
        return;
    }
    TModuleOpenArgs args;
    args.FileName = NameObj[static_cast<size_t>(info.NameIndex)];
    args.Variant = info.Variant;
    OpenModuleWindow(kind, args);
}

// Common path of the module command and of ReopenModule. It expects the former window to be closed
// already, because the slot is overwritten without a check.
void TFormMainDArorore::OpenModuleWindow(TModuleKind kind, const TModuleOpenArgs& args) {
    const TModuleInfo& info = ModuleInfo(kind);
    ShowModuleTicks();
    TickModule(kind, true);
    EnableObjectActions(true, info.PrimaryEnabled);
    TModuleWindow* w = info.Open(args);
    modules_[static_cast<size_t>(info.Slot)] = {w, w ? w->ModuleWidget() : nullptr};
    // Ticks and actions were set before the attempt; ModuleClosed takes them back when no window
    // came.
    if (!w) {
        ModuleClosed(kind);
        return;
    }
    if (info.ShowsPrimaryState && w->ModuleConfig()) ShowPrimaryState(*w->ModuleConfig());
    w->OnModuleClose = [this, kind] { ModuleClosed(kind); };
    // A window closed before anything in it changed asks no save question.
    w->TakeObjectAsUnchanged();
}

// Runs from the window's close notification, while the window object may still exist. Emptying the
// slot here makes Module return null at once, and CloseOtherWindows then no longer counts the
// window as refusing.
void TFormMainDArorore::ModuleClosed(TModuleKind kind) {
    modules_[static_cast<size_t>(ModuleInfo(kind).Slot)] = {};
    TickModule(kind, false);
    EnableObjectActions(false, false);
}

// Fills the callbacks through which module windows reach the main form. Most of them capture this
// form, so they must not be called after it is gone.
void TFormMainDArorore::InstallModuleHost() {
    ModuleHost = {};
    ModuleHost.ProgramTitle = kProgramTitle;
    ModuleHost.ShowWindow = [this](QWidget* window) {
        QMdiSubWindow* sub = mdiArea->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // It fills the frame without being maximised, which would put its own title into the
        // main caption a second time.
        sub->setGeometry(mdiArea->viewport()->rect());
        sub->show();
        mdiArea->setActiveSubWindow(sub);
    };
    ModuleHost.SetMainCaption = [this](const std::string& caption) { setWindowTitle(Q(caption)); };
    ModuleHost.EnableMainForm = [this](bool enabled) { EnableMainForm(enabled); };
    ModuleHost.ShowModuleStatus = [this](const std::string& text) {
        stbModule->setText(Q(text));
        stbModule->setToolTip(Q(text));
    };
    ModuleHost.RefuseModuleChange = [] { CloseAllowed = false; };
    ModuleHost.AskFileName = [this](const TFileDialogRequest& r) {
        // Without a dialog handler the answer has an empty file name, as if nothing had been
        // chosen.
        return AskFileName ? AskFileName(r) : TFileDialogAnswer{};
    };
    ModuleHost.AddProtocolPages = [this](const std::function<void(TReportPages&)>& build) {
        ProtocolUnsaved = true;
        build(ReportPages);
        // An open preview has to be rebuilt, since it shows a report prepared from the earlier
        // pages.
        if (ProtocolPreview()) RefreshProtocolPreview();
        if (!ReportPages.empty()) {
            acViewReport->setEnabled(true);
            acClearReport->setEnabled(true);
        }
    };
}

// The MDI area is not touched, so the module window itself stays usable while menu and toolbar are
// off.
void TFormMainDArorore::EnableMainForm(bool enabled) {
    mainEnabled_ = enabled;
    menuBar()->setEnabled(enabled);
    tbDuzu->setEnabled(enabled);
}

void TFormMainDArorore::SwitchPrimarySecondary(bool primary) {
    TModuleWindow* w = nullptr;
    for (TModuleKind kind : kPrimaryLookupOrder) {
        w = Module(kind);
        if (!w && kind == mkMRZC) w = Module(mkMRZC05L);
        if (w) break;
    }
    TConfigGeneral* config = w ? w->ModuleConfig() : nullptr;
    // No open module, or one without a configuration, has nothing to switch.
    if (!config) return;
    // The state is read from the configuration again after the switch, so the checked action shows
    // what the window really took over.
    if (config->Primary != primary) w->SwitchPrimarySecondary(primary);
    ShowPrimaryState(*config);  // also undoes the group's own check when nothing changed
}

void TFormMainDArorore::acCfgGraphExecute() {
    if (TModuleWindow* w = OpenModule())
        w->ConfigureGraphics(this);
    else
        ExecuteConfigTest(Settings, 0, this);
}

void TFormMainDArorore::acComPortExecute() {
    int number = Settings.PortNumber, speed = Settings.PortSpeed;
    // The dialog works on copies, which are written back whatever result it returns.
    ExecutePortDialog(number, speed, this);
    Settings.PortNumber = number;
    Settings.PortSpeed = speed;
}

void TFormMainDArorore::acAutoSaveExecute() {
    Settings.AutoSave = !Settings.AutoSave;
    acAutoSave->setChecked(Settings.AutoSave);
}

void TFormMainDArorore::acAddResultExecute() {
    Settings.AddResult = !Settings.AddResult;
    acAddResult->setChecked(Settings.AddResult);
    // Only switching the option off goes on to clear the run results, in the general module or, if
    // that is not open, in the distance module.
    if (Settings.AddResult) return;
    TModuleWindow* w = Module(mkGeneral);
    if (!w) w = Module(mkDistance);
    if (w) w->ClearRunResult();
}
