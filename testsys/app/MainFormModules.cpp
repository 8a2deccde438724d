// Module switching, the primary/secondary switch and the graphics, port and settings commands.

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "testsys/shell/Settings.h"
#include "testsys/app/MainForm.h"
#include "testsys/shell/ui/CalibrationWindow.h"
#include "testsys/shell/ui/ConfigTestDialog.h"
#include "testsys/shell/ui/PortDialog.h"

namespace {

bool IsMrzs(TModuleKind kind) {
    return kind == mkMRZC || kind == mkMRZC05L;
}

}  // namespace

TFormModuleStub* TFormMainDArorore::Module(TModuleKind kind) const {
    const TModuleInfo& info = ModuleInfo(kind);
    TFormModuleStub* w = modules_[static_cast<size_t>(info.Slot)];
    if (!w || w->Closed()) return nullptr;
    if (IsMrzs(kind) && w->Variant() != info.Variant) return nullptr;
    return w;
}

TFormModuleStub* TFormMainDArorore::OpenModule() const {
    for (TModuleKind kind : kObjectLookupOrder) {
        TModuleKind k = kind;
        if (k == mkMRZC && !Module(mkMRZC)) k = mkMRZC05L;
        if (TFormModuleStub* w = Module(k)) return w;
    }
    return nullptr;
}

void TFormMainDArorore::CloseOtherWindows() {
    for (QMdiSubWindow* w : mdiArea->subWindowList()) w->close();
    if (FormCalibr) FormCalibr->close();
}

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
    static QAction* TFormMainDArorore::*const kItems[mkModuleCount] = {
        &TFormMainDArorore::miAnyVect,     &TFormMainDArorore::miProtectDyst,
        &TFormMainDArorore::miOvercurrent, &TFormMainDArorore::miPromRele,
        &TFormMainDArorore::miURele,       &TFormMainDArorore::miIRele,
        &TFormMainDArorore::miFRele,       &TFormMainDArorore::miPRele,
        &TFormMainDArorore::miDiffRele,    &TFormMainDArorore::miSynchro,
        &TFormMainDArorore::miAnyFreq,     &TFormMainDArorore::miMRZC,
        &TFormMainDArorore::miMRZC_05L};
    (this->*kItems[kind])->setChecked(on);
    const TModuleMenu menu = ModuleInfo(kind).Menu;
    if (menu == TModuleMenu::SimpleRele) miSimpleRele->menuAction()->setChecked(on);
    if (menu == TModuleMenu::Special) miSpecial->menuAction()->setChecked(on);
}

void TFormMainDArorore::ShowModuleTicks() {
    // A menu click ticks its item at once; the ticks follow the open module instead.
    for (int k = 0; k < mkModuleCount; ++k) TickModule(static_cast<TModuleKind>(k), false);
    if (TFormModuleStub* w = OpenModule()) TickModule(w->Kind(), true);
}

void TFormMainDArorore::ModuleCommand(TModuleKind kind) {
    const TModuleInfo& info = ModuleInfo(kind);
    if (TFormModuleStub* open = Module(kind)) {
        ShowModuleTicks();
        mdiArea->setActiveSubWindow(open);
        return;
    }
    CloseAllowed = true;
    CloseOtherWindows();
    if (IsMrzs(kind)) Delay(500);
    if (!CloseAllowed) {
        ShowModuleTicks();
        return;
    }
    OpenModuleWindow(kind, NameObj[static_cast<size_t>(info.NameIndex)]);
}

void TFormMainDArorore::OpenModuleWindow(TModuleKind kind, const std::string& fileName) {
    const TModuleInfo& info = ModuleInfo(kind);
    ShowModuleTicks();
    TickModule(kind, true);
    EnableObjectActions(true, info.PrimaryEnabled);
    // Opener: the module's window with the object file (an empty name is a new object).
    auto* w = new TFormModuleStub(kind, fileName);
    modules_[static_cast<size_t>(info.Slot)] = w;
    mdiArea->addSubWindow(w);
    // It fills the frame without being maximised, which would put its own title into the
    // main caption a second time.
    w->setGeometry(mdiArea->viewport()->rect());
    w->show();
    w->SetMainCaption();
    if (info.ShowsPrimaryState) ShowPrimaryState(w->Config);
    w->OnModuleClose = [this, kind] { ModuleClosed(kind); };
}

void TFormMainDArorore::ModuleClosed(TModuleKind kind) {
    TickModule(kind, false);
    EnableObjectActions(false, false);
}

void TFormMainDArorore::SwitchPrimarySecondary(bool primary) {
    TFormModuleStub* w = nullptr;
    for (TModuleKind kind : kPrimaryLookupOrder) {
        w = Module(kind);
        if (!w && kind == mkMRZC) w = Module(mkMRZC05L);
        if (w) break;
    }
    if (!w) return;
    if (w->Config.Primary != primary) w->Config.SetPrimaryMode(primary);
    ShowPrimaryState(w->Config);  // also undoes the group's own check when nothing changed
}

void TFormMainDArorore::acCfgGraphExecute() {
    // Every module that is still a placeholder takes the test modules' graphics dialog; the
    // relay modules its relay kind.
    TFormModuleStub* w = OpenModule();
    int kind = 0;
    if (w && (w->Kind() == mkPromRele || w->Kind() == mkURele || w->Kind() == mkIRele ||
              w->Kind() == mkFRele))
        kind = 1;
    ExecuteConfigTest(Settings, kind, this);
}

void TFormMainDArorore::acComPortExecute() {
    int number = Settings.PortNumber, speed = Settings.PortSpeed;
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
}
