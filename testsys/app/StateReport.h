#pragma once
// With DUZU_REPORT_STATE set in the environment the program writes the state of its main window
// to standard output, one line per change: "window title=<caption> visible=<0|1>
// minimized=<0|1>". Test drivers read it; users never see it.

class QWidget;

/// Reports the window now and after every later change of its caption or visibility.
void WatchWindowState(QWidget* window);
/// Reports the window once, with a reason at the end of the line.
void ReportWindowState(QWidget* window, const char* reason);
