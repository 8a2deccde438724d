#include "platform/qt/DocumentViewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/DesktopApplications.h"
#include "platform/MessageService.h"

namespace {

/// Starts `command` (a program and its arguments) on its own, as the desktop starts a program:
/// it lives on when this program ends. False when it cannot be started.
bool StartDetached(const std::vector<std::string>& command) {
    if (command.empty()) return false;
    QStringList args;
    for (size_t i = 1; i < command.size(); ++i) args << QString::fromStdString(command[i]);
    return QProcess::startDetached(QString::fromStdString(command.front()), args);
}

}  // namespace

DocumentOpening OpenWithDesktopViewer(const QString& path, const SubstituteNotice& notice) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    std::vector<std::string> aliases;
    for (const QString& alias : type.aliases()) aliases.push_back(alias.toStdString());
    const XdgFolders folders = XdgFolders::FromEnvironment();
    const std::vector<std::string> viewers =
        DesktopApplicationsFor({type.name().toStdString()}, folders);
    const auto command = [&](const std::string& id) {
        return DesktopEntryCommand(id, path.toStdString(), folders);
    };
    DocumentOpening out;
    if (!viewers.empty()) {
        // The desktop's launcher knows its own settings best; without one, the viewers' own
        // commands are started in the desktop's order of preference, the first that starts.
        if (!QStandardPaths::findExecutable("xdg-open").isEmpty()) {
            out.Opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
            return out;
        }
        out.Opened = std::any_of(viewers.begin(), viewers.end(),
                                 [&](const std::string& id) { return StartDetached(command(id)); });
        return out;
    }
    // Programs for an alias only, such as an image program that can draw a PDF page: started
    // by their own command (the launcher might choose anything), and named to the user first.
    for (const std::string& id : DesktopApplicationsFor(aliases, folders)) {
        const std::vector<std::string> line = command(id);
        if (line.empty()) continue;
        const QString substitute = QString::fromStdString(DesktopEntryName(id, folders)) + " (" +
                                   QFileInfo(QString::fromStdString(line.front())).fileName() + ")";
        if (notice) notice(substitute);
        if (!StartDetached(line)) continue;
        out.Opened = true;
        out.Substitute = substitute;
        return out;
    }
    return out;
}

DocumentOpening OpenHelpBook(const QString& path) {
    const std::string shown = path.toStdString();
    const DocumentOpening opening = OpenWithDesktopViewer(path, [&](const QString& substitute) {
        ShowInfo("Нет программы для просмотра PDF: справка передана программе <" +
                 substitute.toStdString() + ">, которая может её не показать. Файл справки <" +
                 shown + ">.");
    });
    if (!opening.Opened) ShowError("Нет программы для просмотра справки <" + shown + ">!");
    return opening;
}
