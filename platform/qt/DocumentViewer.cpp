#include "platform/qt/DocumentViewer.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <QUrl>

#include <string>
#include <vector>

#include "platform/DesktopApplications.h"

bool OpenWithDesktopViewer(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    std::vector<std::string> names{type.name().toStdString()};
    for (const QString& alias : type.aliases()) names.push_back(alias.toStdString());
    if (DesktopApplicationsFor(names, XdgFolders::FromEnvironment()).empty()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
