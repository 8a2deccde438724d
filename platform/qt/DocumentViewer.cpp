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

/// Starts the viewer `id` with `path` on its own, as the desktop starts a program: it lives on
/// when this program ends. The program it started, or empty when it cannot be started.
QString StartViewer(const std::string& id, const QString& path, const XdgFolders& folders) {
    const std::vector<std::string> command = DesktopEntryCommand(id, path.toStdString(), folders);
    if (command.empty()) return {};
    QStringList args;
    for (size_t i = 1; i < command.size(); ++i) args << QString::fromStdString(command[i]);
    const QString program = QString::fromStdString(command.front());
    return QProcess::startDetached(program, args) ? program : QString();
}

}  // namespace

DocumentOpening OpenWithDesktopViewer(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    std::vector<std::string> aliases;
    for (const QString& alias : type.aliases()) aliases.push_back(alias.toStdString());
    const XdgFolders folders = XdgFolders::FromEnvironment();
    const std::vector<std::string> viewers =
        DesktopApplicationsFor({type.name().toStdString()}, folders);
    DocumentOpening out;
    if (!viewers.empty()) {
        // The desktop's launcher knows its own settings best; without one, the viewers' own
        // commands are started in the desktop's order of preference, the first that starts.
        if (!QStandardPaths::findExecutable("xdg-open").isEmpty()) {
            out.Opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
            return out;
        }
        out.Opened = std::any_of(viewers.begin(), viewers.end(), [&](const std::string& id) {
            return !StartViewer(id, path, folders).isEmpty();
        });
        return out;
    }
    // Programs for an alias only, such as an image program that can draw a PDF page: started
    // by their own command (the launcher might choose anything), and named to the user.
    for (const std::string& id : DesktopApplicationsFor(aliases, folders)) {
        const QString program = StartViewer(id, path, folders);
        if (program.isEmpty()) continue;
        out.Opened = true;
        out.Substitute = QString::fromStdString(DesktopEntryName(id, folders)) + " (" +
                         QFileInfo(program).fileName() + ")";
        return out;
    }
    return out;
}

void ReportHelpBookOpening(const DocumentOpening& opening, const std::string& path) {
    if (!opening.Opened)
        ShowError("Нет программы для просмотра справки <" + path + ">!");
    else if (!opening.Substitute.isEmpty())
        ShowInfo("Нет программы для просмотра PDF: справка передана программе <" +
                 opening.Substitute.toStdString() +
                 ">, которая может её не показать. Файл справки <" + path + ">.");
}
