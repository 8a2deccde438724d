#pragma once
// Pictures of the programs' windows for the user manuals (docs/help/<program>/images/).

#include <string>

class QWidget;

/// Grabs `widget` as docs/help/<program>/images/<name> (a .png name) when HELP_PICTURES_DIR
/// names the docs/help folder (scripts/help-pictures sets it), otherwise into the test output
/// folder, so that a test run never changes the sources. Returns the full path.
std::string SaveHelpPicture(QWidget& widget, const std::string& program, const std::string& name);
