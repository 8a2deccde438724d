#pragma once
// The end of the session (SIGTERM) or an interrupt (SIGINT) closes a program's main window as
// the user would, from the event loop, so that its close sequence runs and its settings are
// written; but no one is there to answer, so nothing waits for an answer: a box or dialog open
// at that moment is answered with the button that starts nothing (No, Cancel, OK), and every
// later message goes to the standard error, answered the same way (AnswerMessagesUnattended).
// The program ends once its main window has closed; a window that refuses (a run goes) keeps
// it running, as the user's close would.

class QWidget;

/// Makes SIGTERM and SIGINT close `window` (one window per program).
void CloseOnEndOfSession(QWidget* window);
