#pragma once
// Opening a document with the desktop's viewer.

class QString;

/// Opens the document at `path` with the program the desktop has for its kind: through the
/// desktop's launcher (xdg-open) where there is one, otherwise by starting the viewer's own
/// command from its desktop entry. False when nothing can show it: the desktop has no program
/// registered for the document's MIME type (a desktop launcher would start, report success and
/// show nothing), or none of them could be started.
bool OpenWithDesktopViewer(const QString& path);
