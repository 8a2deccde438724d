#pragma once
// The end of the session (SIGTERM) or an interrupt (SIGINT) closes a program's main window as
// the user would, from the event loop, so that its close sequence runs: its questions, its
// settings written.

class QWidget;

/// Makes SIGTERM and SIGINT close `window` (one window per program).
void CloseOnEndOfSession(QWidget* window);
