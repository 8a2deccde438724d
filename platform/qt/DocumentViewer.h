#pragma once
// Opening a document with the desktop's viewer.

#include <QString>

#include <string>

/// How a document was handed to a viewer.
struct DocumentOpening {
    bool Opened = false;
    /// Set when no program for the document's own type is there and a program registered only
    /// for one of the type's other names (image/pdf for application/pdf) was started instead:
    /// its name as the desktop shows it and its program, "ImageMagick (display-im6.q16)". Such
    /// a program may show the document badly, so the user is told which one it is.
    QString Substitute;
};

/// Opens the document at `path` with a program the desktop has for its kind, preferring one
/// registered for the document's own MIME type: through the desktop's launcher (xdg-open)
/// where there is one, otherwise by starting the viewer's own command from its desktop entry;
/// a program registered only for one of the type's aliases is started by its own command, and
/// only when the desktop has nothing else. Not opened when nothing can show it: no program is
/// registered (a desktop launcher would start, report success and show nothing), or none of
/// them could be started.
DocumentOpening OpenWithDesktopViewer(const QString& path);

/// What a help command says once it has handed its book at `path` (the full path, so that the
/// book can be opened by hand) to the viewer: that there is no program for it, or which
/// substitute shows it; nothing when a PDF viewer took it.
void ReportHelpBookOpening(const DocumentOpening& opening, const std::string& path);
