/*
 * Runs the three recorder downloads from the menu entry to the final message. Each one takes the
 * single-download guard, gets a port from the environment, lets a TFlashNew or TFlashRPN do the
 * work, then turns its Aborted state, Error text and Warnings into messages. Progress must be set
 * for the two card downloads and Gauge for the tap-changer one, since they are dereferenced here.
 */
#include "oscillograph/flash/FlashCommands.h"

#include <filesystem>

#include "oscillograph/flash/DataFlashLink.h"
#include "oscillograph/flash/FlashNew.h"
#include "oscillograph/flash/FlashRPN.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

std::string CannotWriteText(const std::string& name, const std::exception& e) {
    return WithWriteFailure(std::string(kCannotWriteText) + " " + name + ".", e);
}

namespace {

// A plain flag without locking, so the downloads and FlashDownloadRunning belong on one thread.
bool running = false;

/// Marks a download running for its lifetime; false when one is running already.
class TRunning {
public:
    // first_ is initialised before the body sets the flag, so it keeps the state found on entry. A
    // second guard gets false, and its destructor leaves the flag set for the first one.
    TRunning() : first_(!running) { running = true; }
    ~TRunning() {
        if (first_) running = false;
    }
    bool First() const { return first_; }

private:
    bool first_;
};

std::string WithDetail(const std::string& text, const std::string& detail) {
    return detail.empty() ? text : text + "\n" + detail;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += "\n" + l;
    return text;
}

/// The program's port; a program without one is told as a driver that cannot be opened.
std::unique_ptr<ParallelPort> CreatePort(const TFlashCommandEnv& env) {
    std::unique_ptr<ParallelPort> port = env.CreatePort ? env.CreatePort() : nullptr;
    if (!port) ShowError(kPortDriverText);
    return port;
}

void ReportReadFailure(bool aborted, const std::string& error) {
    if (aborted)
        ShowWarning(kReadAbortedText);
    else
        ShowError(WithDetail(kReadErrorText, error));
}

/// A message with the warnings of the download under it (a warning then).
void ReportDone(const std::string& text, const std::vector<std::string>& warnings) {
    if (warnings.empty())
        ShowInfo(text);
    else
        ShowWarning(text + "\n" + Joined(warnings));
}

std::string WithoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

bool FlashDownloadRunning() {
    return running;
}

void DownloadTarvo(TFlashCommandEnv& env) {
    TRunning guard;
    if (!guard.First()) return;
    const std::unique_ptr<ParallelPort> port = CreatePort(env);
    if (!port) return;
    TFlashNew flash(*port, *env.Progress, env.ProgramFolder);
    int newCount = 0;
    if (!flash.ReadCard(newCount)) {
        ReportReadFailure(flash.Aborted(), flash.Error);
        return;
    }
    std::string folder;
    if (newCount < 1) {
        ReportDone(kNoNewRecordsText, flash.Warnings);
        // With no new record the card may still hold new events, so the log is merged and written
        // when the recorder has inputs. The error is shown as it stands because CannotWriteText
        // already makes a whole sentence.
        if (flash.Config.InputCount > 0) {
            flash.WriteEventFile(folder);
            if (!flash.Error.empty()) ShowError(flash.Error);
        }
        return;
    }
    if (!flash.WriteRecords(folder)) {
        if (flash.Aborted())
            ShowWarning(kWriteAbortedText);
        else
            ShowError(WithDetail(kWriteErrorText, flash.Error));
        return;
    }
    std::error_code ec;
    // The error_code form keeps a folder that cannot be entered from throwing; the records are on
    // disk by now and are reported either way.
    std::filesystem::current_path(folder, ec);
    ReportDone(std::string(kRecordsReadText) + ": " + std::to_string(newCount) + ". " +
                   kRecordsFolderText + ": " + WithoutTrailingSeparator(folder),
               flash.Warnings);
}

void DownloadMiniTarvo(TFlashCommandEnv& env) {
    TRunning guard;
    if (!guard.First()) return;
    const std::unique_ptr<ParallelPort> port = CreatePort(env);
    if (!port) return;
    TFlashNew flash(*port, *env.Progress, env.ProgramFolder);
    if (!flash.ReadWholeCard()) {
        ReportReadFailure(flash.Aborted(), flash.Error);
        return;
    }
    const std::string fileName = env.AskMiniFileName ? env.AskMiniFileName() : std::string();
    if (fileName.empty()) return;
    if (!flash.WriteMiniRecords(fileName)) {
        ShowError(WithDetail(kWriteErrorText, flash.Error));
        return;
    }
    // Joined puts a line break before every line; substr(1) drops the leading one, which exists
    // because Warnings is not empty here.
    if (!flash.Warnings.empty()) ShowWarning(Joined(flash.Warnings).substr(1));
}

void DownloadTapChanger(TFlashCommandEnv& env) {
    TRunning guard;
    if (!guard.First()) return;
    const std::string fileName =
        env.AskTapChangerFileName ? env.AskTapChangerFileName() : std::string();
    if (fileName.empty()) return;
    // The name and the overwriting are settled before a port is created, so a refusal here leaves
    // the port alone.
    if (FileExists(fileName) && AskQuestion(kOverwriteText, mbYesNo) != mrYes) return;
    const std::unique_ptr<ParallelPort> port = CreatePort(env);
    if (!port) return;
    TFlashRPN rpn(*port, *env.Gauge, fileName);
    const bool ok = rpn.Download();
    env.Gauge->Close();
    if (!ok) ReportReadFailure(rpn.Aborted(), rpn.Error);
}
