#pragma once
// The window icons of the two programs, drawn rather than loaded: every window of a program
// (its main window, the record and module windows inside it, its dialogs) shows it once the
// program has made it the application's icon.

#include <QIcon>

enum class TProgramIcon {
    TestSystem,  ///< duzu: a test signal and the trip it causes
    Analysis,    ///< mirvas: a fault record on an oscillograph screen
};

/// The icon at 16, 24, 32, 48 and 64 pixels.
QIcon ProgramIcon(TProgramIcon which);
