#pragma once
// Pictures of the programs' windows for the user manuals (docs/help/<program>/images/).

#include <string>

class QRect;
class QToolBar;
class QWidget;

/// Grabs `widget` as docs/help/<program>/images/<name> (a .png name) when HELP_PICTURES_DIR
/// names the docs/help folder (scripts/help-pictures sets it), otherwise into the test output
/// folder, so that a test run never changes the sources. Returns the full path.
std::string SaveHelpPicture(QWidget& widget, const std::string& program, const std::string& name);

/// The same for the part `part` of `widget` (in its own coordinates): a picture cropped to what
/// a section speaks of.
std::string SaveHelpPicture(QWidget& widget, const std::string& program, const std::string& name,
                            const QRect& part);

/// The strip of a main window from its top to the bottom of `bar`, as wide as the bar's
/// buttons reach: the menu bar and the tool bar without the empty frame below. It is 820
/// pixels wide at most (the widest grab legible on a portrait page): of a longer bar it shows
/// the end, from the first button that leaves the last one in.
QRect ToolBarStrip(QWidget& window, QToolBar& bar);
