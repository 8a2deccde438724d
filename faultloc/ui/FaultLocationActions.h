#pragma once
// The fault-location commands of the analysis program's menus: each opens its method's dialog
// on the program-wide method object and, when the dialog closes with OK, writes that object's
// working file into the program folder (InitFaultLocation). Cancel leaves object and file.

class QWidget;

/// One-ended, two-ended, branched line. Each returns the dialog's modal result (1 OK, 2
/// Cancel).
int LocalKZ1Action(QWidget* parent = nullptr);
int LocalKZ2Action(QWidget* parent = nullptr);
int LocalKZ3Action(QWidget* parent = nullptr);
