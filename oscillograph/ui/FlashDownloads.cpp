/*
 * Connects the recorder downloads to the shell by filling its hooks: a parallel port factory, two
 * save dialogs and three download entries. Each entry goes through Run, which gathers the hooks,
 * the program folder and two progress windows into one environment and passes it to the command.
 * The hooks are read at each run, so a replaced one takes effect at the next download.
 */
#include "oscillograph/ui/FlashDownloads.h"

#include <QFileDialog>

#include "graphlib/core/SystemValue.h"
#include "oscillograph/flash/FlashCommands.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "oscillograph/ui/FormProgress.h"
#include "platform/PpdevParallelPort.h"
#include "platform/qt/QtText.h"

namespace {

/// A save dialog that leaves the overwrite question to the download.
std::string AskSaveName(QWidget* parent, const char* filter, const char* suffix) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(Q(filter));
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog gives an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first().toStdString();
}

void Run(TDataModuleOsc& module, void (*command)(TFlashCommandEnv&)) {
    // The environment points to these local windows, so a command must not keep it after
    // returning.
    TFlashProgressWindow progress;
    TFlashGaugeWindow gauge;
    TFlashCommandEnv env;
    env.CreatePort = module.CreateParallelPort;
    env.Progress = &progress;
    env.Gauge = &gauge;
    env.ProgramFolder = SystemValue.ProgramFolder;
    env.AskMiniFileName = module.dlgSaveA2;
    env.AskTapChangerFileName = module.SaveDialogRPN;
    command(env);
    module.UpdateFlashEntries();
}

}  // namespace

void InstallFlashDownloads(TDataModuleOsc& module) {
    module.CreateParallelPort = [] { return std::make_unique<PpdevParallelPort>(); };
    module.dlgSaveA2 = [&module] {
        return AskSaveName(module.DialogParent(), "Файли осцилограм Tarvo-2 (*.fa2)", "FA2");
    };
    module.SaveDialogRPN = [&module] {
        return AskSaveName(module.DialogParent(), "Формат РПН (*.EPK)", "EPK");
    };
    module.DownloadTarvo = [&module] { Run(module, ::DownloadTarvo); };
    module.DownloadMiniTarvo = [&module] { Run(module, ::DownloadMiniTarvo); };
    module.DownloadTapChanger = [&module] { Run(module, ::DownloadTapChanger); };
}
