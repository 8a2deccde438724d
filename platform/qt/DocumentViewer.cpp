#include "platform/qt/DocumentViewer.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QMimeType>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <string>
#include <vector>

#include "platform/DesktopApplications.h"

namespace {

/// Starts `command` on its own, as the desktop starts a program: it lives on when this program
/// ends. False when it cannot be started (no such program, not executable).
bool StartViewer(const std::vector<std::string>& command) {
    QStringList args;
    for (size_t i = 1; i < command.size(); ++i) args << QString::fromStdString(command[i]);
    return QProcess::startDetached(QString::fromStdString(command.front()), args);
}

}  // namespace

bool OpenWithDesktopViewer(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    std::vector<std::string> names{type.name().toStdString()};
    for (const QString& alias : type.aliases()) names.push_back(alias.toStdString());
    const XdgFolders folders = XdgFolders::FromEnvironment();
    const std::vector<std::string> viewers = DesktopApplicationsFor(names, folders);
    if (viewers.empty()) return false;
    // The desktop's launcher knows its own settings best; without one, the viewers' own
    // commands are started in the desktop's order of preference, the first that starts.
    if (!QStandardPaths::findExecutable("xdg-open").isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    for (const std::string& id : viewers) {
        const std::vector<std::string> command =
            DesktopEntryCommand(id, path.toStdString(), folders);
        if (!command.empty() && StartViewer(command)) return true;
    }
    return false;
}
