#pragma once
// The closing steps the relay module windows share: the "Закрыть" command, the page control
// held during a run, and the close event that runs the window's close question.

#include <functional>

class QAction;
class QCloseEvent;
class QEvent;
class QMenuBar;
class QObject;
class QTabWidget;
class QWidget;

/// The window's menu bar with its one command "Закрыть" (`close`), which runs `onClose`.
QMenuBar* AddCloseMenu(QWidget* window, QAction*& close, const std::function<void()>& onClose);
/// "Закрыть": closes the window's MDI frame, or the window itself without one.
void CloseModuleFrame(QWidget* window);
/// Whether `event` on `pages` or its tab bar would change the page (a click, a wheel turn or a
/// key): such events are swallowed while a run goes.
bool IsPageChangeEvent(const QTabWidget* pages, const QObject* watched, const QEvent* event);
/// A module window's close event: accepted at once when the window has closed already;
/// otherwise ignored when `query` refuses, else `close` runs and the event is accepted.
void HandleModuleCloseEvent(QCloseEvent* e, bool closed, const std::function<bool()>& query,
                            const std::function<void()>& close);
