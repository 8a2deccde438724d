#pragma once
// Opening a document with the desktop's viewer.

#include <QString>

#include <functional>

/// How a document was handed to a viewer.
struct DocumentOpening {
    bool Opened = false;
    /// Set when no program for the document's own type is there and a program registered only
    /// for one of the type's other names (image/pdf for application/pdf) was started instead:
    /// its name as the desktop shows it and its program, "ImageMagick (display-im6.q16)". Such
    /// a program may show the document badly, so the user is told which one it is.
    QString Substitute;
};

/// Told the name of a substitute (as DocumentOpening::Substitute gives it) before it starts.
using SubstituteNotice = std::function<void(const QString& substitute)>;

/// Opens the document at `path` with a program the desktop has for its kind, preferring one
/// registered for the document's own MIME type: through the desktop's launcher (xdg-open)
/// where there is one, otherwise by starting the viewer's own command from its desktop entry;
/// a program registered only for one of the type's aliases is started by its own command, and
/// only when the desktop has nothing else, after `notice` has been told which program it is
/// (its window would cover whatever is shown about it later). Not opened when nothing can show
/// it: no program is registered (a desktop launcher would start, report success and show
/// nothing), or none of them could be started.
DocumentOpening OpenWithDesktopViewer(const QString& path, const SubstituteNotice& notice = {});

/// What the help commands do: hand the book at `path` (the full path, so that it can be
/// opened by hand) to the desktop's viewer and tell the user what they must know: that there
/// is no program for it, or which substitute shows it (before it starts, so that the
/// substitute's window cannot cover the box); nothing when a PDF viewer took it.
DocumentOpening OpenHelpBook(const QString& path);
