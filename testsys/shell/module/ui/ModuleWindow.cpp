/*
 * Carries the save, close and caption behaviour that module windows share, leaving the object
 * itself to virtual operations. Save, Save As and the close question all write the object through
 * WriteConfirmed, which asks before replacing a file, restores the name after a failure and
 * records the new unchanged state after a success. The close question compares the current image
 * with that record to decide whether to ask at all. Dialogs, captions and the refusal of a module
 * change go through the global ModuleHost; the first two have a fallback when its hook is empty.
 */
#include "testsys/shell/module/ui/ModuleWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"

TModuleHost ModuleHost;

TModuleFiles TModuleFiles::Plain(const std::string& name, const std::string& ext) {
    const std::string filter = name + " (*." + ext + ")|*." + ext;
    TModuleFiles files;
    files.DefaultExt = ext;
    files.SaveFilter = files.SaveAsFilter = files.OpenFilter = filter;
    return files;
}

TModuleWindow::~TModuleWindow() = default;

TSaveAsTarget TModuleWindow::SaveAsTarget(const std::string&) const {
    return TSaveAsTarget::Object;
}

bool TModuleWindow::ExportObject(const std::string&) {
    return false;
}

bool TModuleWindow::PrepareOpen(const std::string& fileName, TModuleOpenArgs& args) {
    if (const std::string refusal = OpenRefusal(fileName); !refusal.empty()) {
        ShowError(refusal);
        return false;
    }
    args.FileName = fileName;
    return true;
}

void TModuleWindow::SwitchPrimarySecondary(bool primary) {
    // A window without a configuration ignores the switch.
    if (TConfigGeneral* config = ModuleConfig()) config->SetPrimaryMode(primary);
}

TFileDialogAnswer TModuleWindow::AskFileName(const TFileDialogRequest& request) {
    return ModuleHost.AskFileName ? ModuleHost.AskFileName(request)
                                  : ExecuteFileDialog(request, ModuleWidget());
}

void TModuleWindow::SetHostCaption(QWidget* window, const std::string& caption) {
    if (ModuleHost.SetMainCaption) {
        ModuleHost.SetMainCaption(caption);
        return;
    }
    // A window that is its own top level keeps its title; only a different enclosing window is
    // renamed.
    if (QWidget* main = window->window(); main && main != window) main->setWindowTitle(Q(caption));
}

bool TModuleWindow::WriteConfirmed(const std::string& fileName, bool saveAs) {
    const std::string target = WrittenFileName(fileName);
    // The comparison uses the file that will really be written. If the object is X.rio and its
    // writer produces X.syn, the names differ and an existing X.syn is asked about.
    const bool replacesOther = saveAs || target != ObjectFileName();
    if (replacesOther && FileExists(target) && AskQuestion(kOverwriteText, mbYesNo) != mrYes)
        return false;
    // Captions, Save, the close question and the names file name only a file that was written.
    const std::string previous = ObjectFileName();
    // WriteObject may rename the object before its writer fails, as TModuleObjectWindow does, so
    // the previous name has to be read before this call.
    if (WriteObject(fileName)) {
        TakeObjectAsUnchanged();
        return true;
    }
    if (ObjectFileName() != previous) SetObjectFileName(previous);
    return false;
}

bool TModuleWindow::SaveObject() {
    return SaveObjectWith(ObjectFiles().SaveFilter);
}

bool TModuleWindow::SaveObjectWith(const std::string& filter) {
    const std::string name = ObjectFileName();
    const TModuleFiles files = ObjectFiles();
    if (!name.empty() && !(files.RioAsksForName && IsRioFileName(name)))
        return WriteConfirmed(name, false);
    TFileDialogRequest request;
    request.Save = true;
    request.DefaultExt = files.DefaultExt;
    request.Filter = filter;
    // Proposes the file the writer would produce, not the imported name itself.
    if (!name.empty()) request.InitialName = WrittenFileName(name);
    const std::string chosen = AskFileName(request).FileName;
    // A cancelled dialog gives an empty name and ends here, as does a name of spaces only. The
    // caption is set after the write, when the object already has its new name.
    if (RemoveSpaces(chosen).empty() || !WriteConfirmed(chosen, false)) return false;
    SetMainCaption();
    return true;
}

bool TModuleWindow::SaveObjectAs() {
    const TModuleFiles files = ObjectFiles();
    TFileDialogRequest request;
    request.Save = true;
    request.DefaultExt = files.DefaultExt;
    request.Filter = files.SaveAsFilter;
    const std::string chosen = AskFileName(request).FileName;
    if (RemoveSpaces(chosen).empty()) return false;
    switch (SaveAsTarget(chosen)) {
        case TSaveAsTarget::Nothing:
            return false;
        case TSaveAsTarget::Export:
            // The export asks for itself because it bypasses WriteConfirmed. It also leaves the
            // unchanged image alone, so unsaved edits of the object still raise the close
            // question.
            if (FileExists(chosen) && AskQuestion(kOverwriteText, mbYesNo) != mrYes) return false;
            return ExportObject(chosen);
        case TSaveAsTarget::Object:
            break;
    }
    if (!WriteConfirmed(chosen, true)) return false;
    SetMainCaption();
    return true;
}

bool TModuleWindow::ModuleCloseQuery() {
    // Reset first, so that an earlier query that saved and was then not followed by a close does
    // not show through CloseQuerySaved.
    closeSaved_ = false;
    const std::string name = ObjectFileName();
    // A failed auto-save was reported by the writer; the question follows.
    if (Settings.AutoSave && !name.empty() && !IsRioFileName(name) && WriteConfirmed(name, false))
        return closeSaved_ = true;
    // An object as it was opened or last written has nothing to lose. One imported from a RIO
    // file is in no file of its own yet and is asked about.
    if (!IsRioFileName(name) && unchangedImage_ && ObjectImage() == unchangedImage_) return true;
    const int answer = AskQuestion(
        "Сохранить изменения в объекте: " + ExtractFileName(SaveQuestionFileName()) + "?",
        mbYesNoCancel);
    const TModuleFiles files = ObjectFiles();
    const std::string& filter =
        files.CloseSaveFilter.empty() ? files.SaveFilter : files.CloseSaveFilter;
    // No permits the close but leaves closeSaved_ false, which lets the window tell a discarded
    // object from a saved one.
    if (answer == mrNo) return true;
    if (answer == mrYes && SaveObjectWith(filter)) return closeSaved_ = true;
    // Reached on Cancel and also on Yes when the save was cancelled, declined or failed.
    if (ModuleHost.RefuseModuleChange) ModuleHost.RefuseModuleChange();
    return false;
}

void TModuleWindow::TakeObjectAsUnchanged() {
    unchangedImage_ = ObjectImage();
}

bool TModuleWindow::CloseModule() {
    QWidget* w = ModuleWidget();
    // Inside an MDI area the frame is what gets closed, so that no empty frame stays behind; the
    // result is false when the close is refused.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) return sub->close();
    return w->close();
}

bool IsRioFileName(const std::string& fileName) {
    std::string ext = ExtractFileExt(fileName);
    // Folds ASCII letters only, independent of the locale: ".Rio" becomes ".RIO".
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext == ".RIO";
}

void FocusModuleWindow(QWidget* window) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        // A subwindow already taken out of its area has none to activate it in, and the call then
        // does nothing.
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
        return;
    }
    window->raise();
    window->activateWindow();
}
