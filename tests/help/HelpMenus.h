#pragma once
// The programs' side of the manuals' checks: the menu paths a window offers, and a desktop
// with or without a PDF viewer for the help command.

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <set>
#include <string>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

class QAction;
class ScriptedMessages;
class QWidget;

/// Every path of the menu bars in `window` (its own and its child windows'): each menu and
/// each item, e.g. "Модуль → Простые реле → Реле тока", also those a window shows only in some
/// of its states (a page's items). Each menu is first told that it is about to show, so that
/// menus filled when opened are filled.
std::set<std::string> MenuBarPaths(QWidget& window);

/// The item of a menu bar in `window` at `path` (as MenuBarPaths gives it), or nullptr.
QAction* MenuItem(QWidget& window, const std::string& path);

/// The desktop of a help-command test: the XDG folders point into a folder of its own, with
/// the desktop entries of `viewer`, and the PATH holds the desktop's launcher (xdg-open) or not.
/// A viewer's command is a script that writes down its name and what it was started with; the
/// desktop service's opening of files (the launcher's way) is taken by this object for as long
/// as it lives.
class TestDesktop : public QObject {
    Q_OBJECT
public:
    enum Viewer {
        NoViewer,
        ViewerNotInstalled,    // its Exec names a program that is not there
        FieldCodeViewer,       // "Exec=%f": the document itself in the program's place
        InstalledViewer,       // declares application/pdf
        AliasViewer,           // an image program that declares image/pdf only
        ViewerAndAliasViewer,  // both
    };
    explicit TestDesktop(Viewer viewer, bool launcher = false);
    ~TestDesktop() override;

    /// The files handed to the desktop service (the launcher's way).
    const QStringList& Handed() const { return handed_; }
    /// The name of the viewer whose own command was started and its arguments (waited for, a few
    /// seconds at most, when `wait`).
    QStringList Started(bool wait);

public slots:
    void Open(const QUrl& url);

private:
    QStringList handed_;
    TempDir dir_;
    ScopedEnvironment env_;
};

/// "Содержание справки" (`contents`) as a user meets it with the book `bookName` copied from the
/// build into `programFolder`: on a desktop without a PDF viewer (none registered, its program
/// missing, or a field code in its place) the program says so, naming the book with its folder,
/// and hands nothing over; with one, the book in the program folder reaches it, through the
/// desktop's launcher or, without a launcher, by the viewer's own command; a program registered
/// only for an alias of the PDF type is started only when nothing else is there, and then the
/// program names it and the book; and it is the book the build made from
/// the chapters in `chapters` (a title page and the contents, then each chapter from a page of
/// its own).
void ExpectHelpCommandOpensTheBook(QAction& contents, ScriptedMessages& messages,
                                   const std::string& bookName, const std::string& programFolder,
                                   const std::string& chapters);

/// The number of pages of a PDF file (its page objects); 0 when it is no PDF.
int PdfPageCount(const std::string& path);
