// The "Объект" menu: New, Open, Save and Save As on the test object of the open module window.
// The module's own filters, names and writers come through its TModuleWindow.

#include <QAction>

#include "graphlib/core/TextUtils.h"
#include "platform/EventLoop.h"
#include "testsys/app/MainForm.h"

namespace {

/// Waits for the closed window to be destroyed before it is reopened.
constexpr uint16_t kReopenDelayMs = 550;

}  // namespace

void TFormMainDArorore::ConnectObjectActions() {
    connect(acNewObj, &QAction::triggered, this, &TFormMainDArorore::acNewObjExecute);
    connect(acOpenObj, &QAction::triggered, this, &TFormMainDArorore::acOpenObjExecute);
    connect(acSaveObj, &QAction::triggered, this, &TFormMainDArorore::acSaveObjExecute);
    connect(acSaveAsObj, &QAction::triggered, this, &TFormMainDArorore::acSaveAsObjExecute);
}

void TFormMainDArorore::ReopenModule(TModuleWindow* w, TModuleKind kind,
                                     const TModuleOpenArgs& args) {
    CloseAllowed = true;
    if (!w->CloseModule() || !CloseAllowed) return;
    Delay(kReopenDelayMs);
    // The same steps as the module command, so that ticks and the close notification follow.
    OpenModuleWindow(kind, args);
}

void TFormMainDArorore::acNewObjExecute() {
    TModuleKind kind = mkGeneral;
    TModuleWindow* w = OpenModule(&kind);
    if (!w) return;
    TModuleOpenArgs args;
    args.Variant = w->ModuleVariant();  // MRZS: the variant of the closed window
    ReopenModule(w, kind, args);
}

void TFormMainDArorore::acOpenObjExecute() {
    TModuleKind kind = mkGeneral;
    TModuleWindow* w = OpenModule(&kind);
    if (!w || !AskFileName) return;
    const TModuleFiles files = w->ObjectFiles();
    TFileDialogRequest request;
    request.DefaultExt = files.DefaultExt;
    request.Filter = files.OpenFilter;
    const std::string name = AskFileName(request).FileName;
    if (RemoveSpaces(name).empty()) return;
    TModuleOpenArgs args;
    args.Variant = w->ModuleVariant();
    // A file the module cannot take (or an import that failed) leaves the open window.
    if (!w->PrepareOpen(name, args)) return;
    ReopenModule(w, kind, args);
}

void TFormMainDArorore::acSaveObjExecute() {
    if (TModuleWindow* w = OpenModule()) w->SaveObject();
}

void TFormMainDArorore::acSaveAsObjExecute() {
    if (TModuleWindow* w = OpenModule()) w->SaveObjectAs();
}
