// The "Объект" menu: New, Open, Save and Save As on the test object of the open module window.

#include <QAction>

#include <algorithm>
#include <cctype>

#include "graphlib/core/TextUtils.h"
#include "platform/EventLoop.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/app/MainForm.h"

namespace {

/// Default extension and dialog filters of a module's object files.
struct TObjectFiles {
    const char* Ext;
    const char* SaveFilter;
    const char* SaveAsFilter;
    const char* OpenFilter;
};

#define PLAIN(name, ext) {ext, name " (*." ext ")|*." ext, name " (*." ext ")|*." ext, name " (*." ext ")|*." ext}
#define RIO "|Формат RIO (*.rio)|*.rio"

const TObjectFiles& ObjectFiles(TModuleKind kind) {
    static const TObjectFiles kFiles[mkModuleCount] = {
        PLAIN("Независимый источник", "gnr"),
        {"dys", "Дистанционная защита (*.dys)|*.dys", "Дистанционная защита (*.dys)|*.dys" RIO,
         "Дистанционная защита (*.dys)|*.dys" RIO},
        {"ovc", "Токовая защита (*.ovc)|*.ovc", "Токовая защита (*.ovc)|*.ovc",
         "Токовая защита (*.ovc)|*.ovc" RIO},
        PLAIN("Промежуточные реле", "smr"),
        PLAIN("Реле напряжения", "vtr"),
        PLAIN("Реле тока", "crr"),
        PLAIN("Реле частоты", "frr"),
        PLAIN("Реле мощности", "pwr"),
        {"dif", "Дифференциальные реле (*.dif)|*.dif", "Дифференциальные реле (*.dif)|*.dif",
         "Дифференциальные реле (*.dif)|*.dif" RIO},
        {"syn", "Синхронизатор (*.syn)|*.syn", "Синхронизатор (*.syn)|*.syn",
         "Синхронизатор (*.syn)|*.syn" RIO},
        PLAIN("Независимая частота", "anf"),
        PLAIN("МРЗС-05М", "mrz"),
        PLAIN("МРЗС-05Л", "mrl"),
    };
    return kFiles[kind];
}

#undef PLAIN
#undef RIO

std::string UpperExt(const std::string& path) {
    std::string ext = ExtractFileExt(path);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext;
}

/// The modules whose objects keep no RIO file as their own: Save asks for a name instead.
bool SavesRioUnderOwnFormat(TModuleKind kind) {
    return kind == mkDistance || kind == mkOvercurrent || kind == mkSynchro;
}

constexpr const char* kOverwriteText = "Файл с таким именем уже существует. Переписать?";

/// Waits for the closed window to be destroyed before it is reopened.
constexpr uint16_t kReopenDelayMs = 550;

}  // namespace

void TFormMainDArorore::ConnectObjectActions() {
    connect(acNewObj, &QAction::triggered, this, &TFormMainDArorore::acNewObjExecute);
    connect(acOpenObj, &QAction::triggered, this, &TFormMainDArorore::acOpenObjExecute);
    connect(acSaveObj, &QAction::triggered, this, &TFormMainDArorore::acSaveObjExecute);
    connect(acSaveAsObj, &QAction::triggered, this, &TFormMainDArorore::acSaveAsObjExecute);
}

void TFormMainDArorore::acNewObjExecute() {
    CloseAllowed = true;
    TFormModuleStub* w = OpenModule();
    if (!w) return;
    const TModuleKind kind = w->Kind();  // MRZS: the variant of the closed window
    w->close();
    if (!CloseAllowed) return;
    Delay(kReopenDelayMs);
    // The same steps as the module command, so that ticks and the close notification follow.
    OpenModuleWindow(kind, "");
}

void TFormMainDArorore::acOpenObjExecute() {
    CloseAllowed = true;
    TFormModuleStub* w = OpenModule();
    if (!w || !AskFileName) return;
    const TModuleKind kind = w->Kind();
    TFileDialogRequest request;
    request.DefaultExt = ObjectFiles(kind).Ext;
    request.Filter = ObjectFiles(kind).OpenFilter;
    const std::string name = AskFileName(request).FileName;
    if (RemoveSpaces(name).empty()) return;
    if (kind == mkDistance) {
        const std::string ext = UpperExt(name);
        // A RIO file becomes a distance object through the distance module's importer; the
        // stand-in window knows no RIO block, so the open window stays.
        if (ext != ".DYS") return;
    }
    w->close();
    if (!CloseAllowed) return;
    Delay(kReopenDelayMs);
    OpenModuleWindow(kind, name);
}

void TFormMainDArorore::acSaveObjExecute() {
    TFormModuleStub* w = OpenModule();
    if (!w) return;
    const TModuleKind kind = w->Kind();
    const bool rio = UpperExt(w->FileName()) == ".RIO" && SavesRioUnderOwnFormat(kind);
    if (!w->FileName().empty() && !rio) {
        w->SaveToFile();
        return;
    }
    if (!AskFileName) return;
    TFileDialogRequest request;
    request.DefaultExt = ObjectFiles(kind).Ext;
    request.Filter = ObjectFiles(kind).SaveFilter;
    request.Save = true;
    const std::string name = AskFileName(request).FileName;
    if (RemoveSpaces(name).empty()) return;
    w->SetFileName(name);
    w->SaveToFile();
    w->SetMainCaption();
}

void TFormMainDArorore::acSaveAsObjExecute() {
    TFormModuleStub* w = OpenModule();
    if (!w || !AskFileName) return;
    const TModuleKind kind = w->Kind();
    TFileDialogRequest request;
    request.DefaultExt = ObjectFiles(kind).Ext;
    request.Filter = ObjectFiles(kind).SaveAsFilter;
    request.Save = true;
    const std::string name = AskFileName(request).FileName;
    if (RemoveSpaces(name).empty()) return;
    if (kind == mkDistance) {
        const std::string ext = UpperExt(name);
        if (ext == ".RIO") {
            // The RIO export of the distance object; the object keeps its own file name.
            if (FileExists(name) && AskQuestion(kOverwriteText, mbYesNo) != mrYes) return;
            return;
        }
        if (ext != ".DYS") return;
    }
    // Declining to overwrite leaves the object with the name it had, so that the next Save
    // cannot write over the file the user kept.
    if (FileExists(name) && AskQuestion(kOverwriteText, mbYesNo) != mrYes) return;
    w->SetFileName(name);
    w->SaveToFile();
    w->SetMainCaption();
}
