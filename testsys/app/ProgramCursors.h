#pragma once
// The test-system program's own cursor pictures: the zoom rectangle, the dynamic zoom, the test
// point, the move and the delete cursors of the previews and the impedance plane. The main window
// registers them as the screen cursors 1 to 5.

#include <QString>

#include <array>

class QCursor;

/// The names of the five cursors in the order of their screen cursor numbers 1 to 5.
inline constexpr std::array<const char*, 5> kProgramCursors{"CRZOOMRECT", "CRZOOMSTEP", "CRPOINTKZ",
                                                            "CRMOVE", "CRDEL"};

/// The picture of the program's cursor `name`; the default arrow for any other name.
QCursor LoadProgramCursor(const QString& name);
