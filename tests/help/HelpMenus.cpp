/*
 * Collects the paths and actions of menu bars, and tries the help command on desktops made for the
 * purpose. MenuBarPaths and MenuItem share one recursive walk, so a path given by the first can be
 * looked up with the second. A TestDesktop writes its desktop entries and scripts, then redirects
 * the environment and takes over the opening of files, all before the command is triggered.
 * ExpectHelpCommandOpensTheBook makes one such desktop per case and compares what was handed over,
 * started and said. It ends by counting the pages of the copied book.
 */
#include "tests/help/HelpMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/MessageService.h"
#include "tests/help/HelpBookPaths.h"

namespace {

/// Calls `visit` with the path and the action of every visible item under `actions`.
template <class Visit>
void Walk(const QList<QAction*>& actions, std::vector<std::string>& captions, Visit& visit) {
    // The check comes before the push, so paths of up to nine captions are visited.
    if (captions.size() > 8) return;  // no menu bar nests deeper: a menu that holds itself
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        captions.push_back(a->text().toStdString());
        visit(MenuPath(captions), a);
        if (QMenu* menu = a->menu()) {
            // Has to precede menu->actions(): a menu filled when opened would otherwise give its
            // old list. The menu's own path has been visited by then.
            emit menu->aboutToShow();
            Walk(menu->actions(), captions, visit);
        }
        // Brings the captions back to the parent's path, ready for the next sibling.
        captions.pop_back();
    }
}

template <class Visit>
void WalkMenuBars(QWidget& window, Visit visit) {
    for (QMenuBar* bar : window.findChildren<QMenuBar*>()) {
        // isHidden() tells of a bar that is itself hidden; one whose window is merely not on the
        // screen is still walked.
        if (bar->isHidden()) continue;
        std::vector<std::string> captions;
        Walk(bar->actions(), captions, visit);
    }
}

}  // namespace

std::set<std::string> MenuBarPaths(QWidget& window) {
    std::set<std::string> out;
    WalkMenuBars(window, [&](const std::string& path, QAction*) { out.insert(path); });
    return out;
}

QAction* MenuItem(QWidget& window, const std::string& path) {
    QAction* found = nullptr;
    WalkMenuBars(window, [&](const std::string& p, QAction* a) {
        // The first match is kept when two items share a path. The walk goes on after it, so the
        // remaining menus are told to show as well.
        if (p == path && !found) found = a;
    });
    return found;
}

TestDesktop::TestDesktop(Viewer viewer, bool launcher) {
    namespace fs = std::filesystem;
    const std::string data = dir_.File("data");
    const std::string bin = dir_.File("bin");
    fs::create_directories(data + "/applications");
    fs::create_directories(bin);
    // A viewer writes down its name and its arguments with the shell's own commands (the PATH
    // is ours).
    const auto script = [&](const std::string& name) {
        const std::string path = dir_.File(name);
        // The shell's printf repeats its format for each argument: "viewer" started with one file
        // leaves two lines, the name and the path. The mark "done" is made after the note is
        // written, and Started() relies on that order.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' " << name << " \"$@\" > '"
                            << dir_.File("opened.part") << "'\n: > '" << dir_.File("done") << "'\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    };
    if (launcher) {
        // The launcher does nothing when run; what counts is that it can be found. Files opened
        // through the desktop service arrive in Open().
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 0\n";
        fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    }
    const auto entry = [&](const std::string& id, const std::string& name, const std::string& exec,
                           const std::string& types) {
        std::ofstream(data + "/applications/" + id)
            << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << exec
            << "\nMimeType=" << types << "\n";
    };
    const std::string pdf = "application/pdf;";
    if (viewer == ViewerNotInstalled)
        entry("viewer.desktop", "Viewer", dir_.File("gone") + " %f", pdf);
    if (viewer == FieldCodeViewer) entry("viewer.desktop", "Viewer", "%f", pdf);
    // This condition and the next are not exclusive: ViewerAndAliasViewer gets both entries. The
    // path is quoted here and bare in the other, so both forms of Exec are met.
    if (viewer == InstalledViewer || viewer == ViewerAndAliasViewer)
        entry("viewer.desktop", "Viewer", "\"" + script("viewer") + "\" %f", pdf);
    // An image program that lists the PDF type only under its other name, as ImageMagick's
    // display does.
    if (viewer == AliasViewer || viewer == ViewerAndAliasViewer)
        entry("aimage.desktop", "Image Viewer", script("aimage") + " %f", "image/png;image/pdf;");
    // The MIME database is found through the same folders: read it before they change.
    QMimeDatabase().mimeTypeForName("application/pdf");
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        env_.Set(name, data.c_str());
    // With this folder as the whole PATH, xdg-open is found just when `launcher` wrote it.
    env_.Set("PATH", bin.c_str());
    // The handler is called by its name, so Open must stay a slot taking one QUrl. It is
    // registered for the whole process: two of these objects must not live at once.
    QDesktopServices::setUrlHandler("file", this, "Open");
}

TestDesktop::~TestDesktop() {
    // Without this the desktop service would keep a pointer to a destroyed object.
    QDesktopServices::unsetUrlHandler("file");
}

void TestDesktop::Open(const QUrl& url) {
    handed_ << url.toLocalFile();
}

// Waits at most 500 times 10 ms, that is 5 seconds. With no note written the stream does not open
// and the list is empty.
QStringList TestDesktop::Started(bool wait) {
    namespace fs = std::filesystem;
    // The viewer runs on its own: its note is done once the mark after it is there.
    for (int i = 0; wait && i < 500 && !fs::exists(dir_.File("done")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QStringList out;
    std::ifstream note(dir_.File("opened.part"));
    for (std::string line; std::getline(note, line);) out << QString::fromStdString(line);
    return out;
}

void ExpectHelpCommandOpensTheBook(QAction& contents, ScriptedMessages& messages,
                                   const std::string& bookName, const std::string& programFolder,
                                   const std::string& chapters) {
    // The names are joined without a separator, so `programFolder` must end with one.
    const std::string book = programFolder + bookName;
    // Throws if the book is already there, so a program folder serves for one call.
    std::filesystem::copy_file(HELP_BIN_DIR "/" + bookName, book);
    const QString shown = QString::fromStdString(book);
    const std::vector<std::string> noViewer{"Нет программы для просмотра справки <" + book + ">!"};
    struct Case {
        TestDesktop::Viewer viewer;
        bool launcher;
        QStringList handed, started;  // to the desktop's launcher, to a viewer's own command
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {TestDesktop::NoViewer, false, {}, {}, noViewer},
        {TestDesktop::NoViewer, true, {}, {}, noViewer},
        {TestDesktop::ViewerNotInstalled, true, {}, {}, noViewer},
        {TestDesktop::FieldCodeViewer, false, {}, {}, noViewer},
        {TestDesktop::FieldCodeViewer, true, {}, {}, noViewer},
        {TestDesktop::InstalledViewer, false, {}, {"viewer", shown}, {}},
        {TestDesktop::InstalledViewer, true, {shown}, {}, {}},
        {TestDesktop::ViewerAndAliasViewer, false, {}, {"viewer", shown}, {}},
        {TestDesktop::ViewerAndAliasViewer, true, {shown}, {}, {}},
        // An image program only when there is nothing else, by its own command (the launcher
        // might choose anything), and named, with the book, to the user.
        {TestDesktop::AliasViewer,
         true,
         {},
         {"aimage", shown},
         {"Нет программы для просмотра PDF: справка передана программе <Image Viewer (aimage)>, "
          "которая может её не показать. Файл справки <" +
          book + ">."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "viewer " << c.viewer << ", launcher " << c.launcher);
        // Made anew for each case, with its own folder, so no note or mark of an earlier viewer is
        // left.
        TestDesktop desktop(c.viewer, c.launcher);
        contents.trigger();
        EXPECT_EQ(desktop.Handed(), c.handed);
        // Waits only where a start is expected; the other cases would spend the full 5 seconds on
        // a mark that is not coming.
        EXPECT_EQ(desktop.Started(!c.started.isEmpty()), c.started);
        EXPECT_EQ(messages.Texts(), c.said);
        messages.Clear();
    }
    // One page for the title, one for the contents and at least one per chapter: 10 chapters need
    // 12 pages or more.
    EXPECT_GE(PdfPageCount(book), int(2 + ReadChapters(chapters).size()));
}

int PdfPageCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string pdf = bytes.str();
    // Searching backwards from position 0 tests the beginning alone. An unreadable file gives an
    // empty text and so 0 pages.
    if (pdf.rfind("%PDF-", 0) != 0) return 0;
    int pages = 0;
    const std::string key = "/Type /Page";
    for (size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1))
        if (at + key.size() < pdf.size() && pdf[at + key.size()] != 's') ++pages;
    return pages;
}
