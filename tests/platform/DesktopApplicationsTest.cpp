/*
 * Checks how installed applications are found for a document's type and how the command that opens
 * a file is built. The tests write small desktop entries, association lists and executable files
 * into a temporary folder, point an XdgFolders at it and compare the answers with expected ids or
 * arguments. Entries, lists and programs must be on disk before a lookup, since that is where the
 * results come from. One test instead fills the folders from environment variables and needs no
 * files.
 */
#include "platform/DesktopApplications.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Two names of one type, looked up together: an entry that declares just the second still counts,
// as the alias case below shows.
const std::vector<std::string> kPdf{"application/pdf", "application/x-pdf"};

// `extra` lands in the same group after the MimeType line, so a key passed in it, such as
// "Hidden=true\n", belongs to [Desktop Entry].
std::string Viewer(const std::string& types, const std::string& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\nMimeType=" + types +
           "\n" + extra;
}

/// An executable file at `path` (its folders made).
void Program(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    // The execute bit matters: a command whose file lacks it is not offered, as txt.desktop shows
    // below. The temporary stream has already closed the file by this point.
    fs::permissions(path, fs::perms::owner_all);
}

// One layout of files and the applications it must yield.
struct Case {
    const char* name;
    // Files under the folders: config/ is the user's configuration, user/ and system/ are the
    // data folders, the user's first.
    std::vector<std::pair<std::string, std::string>> files;
    // Ids in order of preference, the default first; empty when no entry qualifies.
    std::vector<std::string> expected;
    // Matches the Exec line that Viewer writes. A case that names another program here leaves that
    // command without its executable, so the entry must drop out.
    const char* program = "viewer";  // the one program in the programs' folder
};

// Paths are relative to the case's temporary folder, and "=@/" in a text stands for that folder.
// An entry in a subfolder gets an id with a dash for the slash: kde/okv.desktop becomes
// kde-okv.desktop. Among the broken files, the s suffix keeps the text whole past its leading null
// byte, 2 << 20 adds two mebibytes of '#', and folder.desktop/x makes a folder whose name looks
// like an entry. None of them may stop evi.desktop from being found.
const std::vector<Case> kCases = {
    {"nothing installed", {}, {}},
    {"a system viewer",
     {{"system/applications/evi.desktop", Viewer("application/pdf;")}},
     {"evi.desktop"}},
    {"declared under the alias, in other case and spacing",
     {{"system/applications/old.desktop", Viewer(" Application/X-PDF ; image/png")}},
     {"old.desktop"}},
    {"other types only",
     {{"system/applications/img.desktop", Viewer("image/png;text/plain;")}},
     {}},
    {"hidden",
     {{"system/applications/h.desktop", Viewer("application/pdf;", "Hidden=true\n")}},
     {}},
    {"a link, not an application",
     {{"system/applications/l.desktop",
       "[Desktop Entry]\nType=Link\nURL=x\nMimeType=application/pdf;\n"}},
     {}},
    {"no command",
     {{"system/applications/n.desktop",
       "[Desktop Entry]\nType=Application\nMimeType=application/pdf\n"}},
     {}},
    {"keys outside the entry's group",
     {{"system/applications/g.desktop",
       "[Desktop Action new]\nType=Application\nExec=v\nMimeType=application/pdf\n"}},
     {}},
    {"an entry in a vendor folder",
     {{"system/applications/kde/okv.desktop", Viewer("application/pdf")}},
     {"kde-okv.desktop"}},
    {"the user's entry hides the system's of the same id",
     {{"system/applications/evi.desktop", Viewer("application/pdf")},
      {"user/applications/evi.desktop", Viewer("application/pdf", "Hidden=true\n")}},
     {}},
    {"the user's default first, though it declares no type",
     {{"system/applications/evi.desktop", Viewer("application/pdf")},
      {"system/applications/any.desktop", Viewer("")},
      {"config/mimeapps.list",
       "[Default Applications]\napplication/pdf=gone.desktop;any.desktop\n"}},
     {"any.desktop", "evi.desktop"}},
    {"a default that is not installed",
     {{"config/mimeapps.list", "[Default Applications]\napplication/pdf=gone.desktop\n"}},
     {}},
    {"an added association",
     {{"system/applications/any.desktop", Viewer("")},
      {"system/applications/mimeapps.list",
       "[Added Associations]\napplication/pdf=any.desktop;\n"}},
     {"any.desktop"}},
    {"the user removed the system's association",
     {{"system/applications/evi.desktop", Viewer("application/pdf")},
      {"config/mimeapps.list", "[Removed Associations]\napplication/pdf=evi.desktop;\n"}},
     {}},
    {"a removal does not undo what a more important list added",
     {{"system/applications/any.desktop", Viewer("")},
      {"config/mimeapps.list", "[Added Associations]\napplication/pdf=any.desktop\n"},
      {"system/applications/mimeapps.list",
       "[Removed Associations]\napplication/pdf=any.desktop\n"}},
     {"any.desktop"}},
    {"its program is not there",
     {{"system/applications/g.desktop", Viewer("application/pdf;")}},
     {},
     "gone"},
    {"a field code in the program's place",
     {{"system/applications/f.desktop",
       "[Desktop Entry]\nType=Application\nExec=%f\nMimeType=application/pdf\n"}},
     {}},
    {"a program by its absolute path, and one that is no executable",
     {{"system/applications/abs.desktop",
       "[Desktop Entry]\nType=Application\nExec=@/bin/viewer %U\nMimeType=application/pdf\n"},
      {"system/applications/txt.desktop",
       "[Desktop Entry]\nType=Application\nExec=@/system/applications/txt.desktop\n"
       "MimeType=application/pdf\n"},
      {"system/applications/rel.desktop",
       "[Desktop Entry]\nType=Application\nExec=bin/viewer\nMimeType=application/pdf\n"}},
     {"abs.desktop"}},
    {"broken files beside a good one",
     {{"system/applications/bin.desktop", "\0\xff[\n=\n[Desktop Entry\nExec"s},
      {"system/applications/huge.desktop", Viewer("application/pdf", std::string(2 << 20, '#'))},
      {"system/applications/folder.desktop/x", ""},
      {"config/mimeapps.list", "[Default Applications\napplication/pdf=bin.desktop\n"},
      {"system/applications/evi.desktop", Viewer("application/pdf")}},
     {"evi.desktop"}},
};

}  // namespace

TEST(DesktopApplications, ProgramsForTheDocumentsType) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that no entry or list of an earlier one is found.
        TempDir root;
        Program(root.File("bin/" + std::string(c.program)));
        for (const auto& [name, text] : c.files) {
            const fs::path path = root.File(name);
            fs::create_directories(path.parent_path());
            std::string content = text;
            // Puts the real folder in place of the '@': "Exec=@/bin/viewer" becomes "Exec=", the
            // root's path, then "/bin/viewer". Just the first match is replaced, so a text can
            // hold one such path.
            if (const size_t at = content.find("=@/"); at != std::string::npos)
                content.replace(at + 1, 1, root.Path());
            std::ofstream(path, std::ios::binary) << content;
        }
        // In order: configuration folders, data folders, desktop names, program folders. The
        // user's data folder stands before the system's, which is what lets the user's entry hide
        // another of the same id.
        const XdgFolders folders{{root.File("config")},
                                 {root.File("user"), root.File("system")},
                                 {},
                                 {root.File("bin")}};
        EXPECT_EQ(DesktopApplicationsFor(kPdf, folders), c.expected);
    }
}

TEST(DesktopApplications, TheCurrentDesktopsListComesBeforeTheCommonOneAndNamesAsShown) {
    TempDir root;
    Program(root.File("bin/viewer"));
    fs::create_directories(root.File("config"));
    fs::create_directories(root.File("data/applications"));
    std::ofstream(root.File("data/applications/a.desktop")) << Viewer("application/pdf");
    std::ofstream(root.File("data/applications/b.desktop")) << Viewer("application/pdf");
    std::ofstream(root.File("config/mimeapps.list"))
        << "[Default Applications]\napplication/pdf=a.desktop\n";
    std::ofstream(root.File("config/xfce-mimeapps.list"))
        << "[Default Applications]\napplication/pdf=b.desktop\n";
    // Both lists name a default. The one prefixed with the desktop's name wins, so b comes first
    // and a follows, though a would also come first by name.
    const std::vector<std::string> order{"b.desktop", "a.desktop"};
    const XdgFolders folders{
        {root.File("config")}, {root.File("data")}, {"xfce"}, {root.File("bin")}};
    EXPECT_EQ(DesktopApplicationsFor(kPdf, folders), order);
    EXPECT_EQ(DesktopEntryName("a.desktop", folders), "Viewer");
    // With no entry to read a name from, the id itself is returned.
    EXPECT_EQ(DesktopEntryName("gone.desktop", folders), "gone.desktop");
}

TEST(DesktopApplications, FoldersOfTheEnvironment) {
    ScopedEnvironment env;
    env.Set("HOME", "/home/u");
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_CONFIG_DIRS", "");
    // A relative path is dropped, and no default under HOME takes its place: the expected data
    // folders begin with /opt/share.
    env.Set("XDG_DATA_HOME", "relative/ignored");
    // The empty and the relative part both disappear, while the order of the others stays.
    env.Set("XDG_DATA_DIRS", "/opt/share::relative:/usr/share");
    // Desktop names come out in lower case, the form used in list file names such as
    // xfce-mimeapps.list.
    env.Set("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    env.Set("PATH", "/usr/bin:bin:/bin");
    const XdgFolders f = XdgFolders::FromEnvironment();
    // The first folder is derived from HOME, the second stands in for the empty XDG_CONFIG_DIRS.
    EXPECT_EQ(f.config, (std::vector<std::string>{"/home/u/.config", "/etc/xdg"}));
    EXPECT_EQ(f.data, (std::vector<std::string>{"/opt/share", "/usr/share"}));
    EXPECT_EQ(f.desktops, (std::vector<std::string>{"ubuntu", "gnome"}));
    EXPECT_EQ(f.programs, (std::vector<std::string>{"/usr/bin", "/bin"}));
}

TEST(DesktopApplications, TheCommandThatOpensAFile) {
    // The space and the Cyrillic letters show that the path stays a single argument and is not
    // split or altered.
    const std::string file = "/home/u/Книги/DUZU HELP.pdf";
    // The same path as a URL: each UTF-8 byte outside ASCII is percent-encoded, so К gives %D0%9A
    // and the space %20, while the slashes stay.
    const std::string url = "file:///home/u/%D0%9A%D0%BD%D0%B8%D0%B3%D0%B8/DUZU%20HELP.pdf";
    struct CommandCase {
        const char* name;
        std::string entry;  // the lines of [Desktop Entry] after Type=Application
        // The program and its arguments, one per element; empty when the entry gives no command
        // that can be run.
        std::vector<std::string> expected;
    };
    // '@' stands for the temporary folder. In the escapes case two layers are undone in turn: the
    // key file turns \\" into \" and \\s into \s, then the shell's quoting leaves " and s.
    // Adjacent quoted pieces join, so 'it''s' becomes its. The code %i yields two arguments,
    // --icon and the icon's name, whereas %d and %m yield none.
    const std::vector<CommandCase> cases = {
        {"a file code", "Exec=evince %f", {"evince", file}},
        {"a URL code, a quoted program with a space",
         "Exec=\"@/My Viewer/v\" --page=1 %U",
         {"@/My Viewer/v", "--page=1", url}},
        {"codes inside words; icon, name, percent; deprecated codes go",
         "Name=Просмотр\nIcon=pdf\nExec=v --file=%f %i --title=%c 100%% %d %m",
         {"v", "--file=" + file, "--icon", "pdf", "--title=Просмотр", "100%"}},
        {"no code: the file comes last", "Exec=okular --unique", {"okular", "--unique", file}},
        {"key-file escapes, then the shell's quoting",
         R"(Exec=sh -c "exec v \\"\$1\\"" 'it''s' \\s %f)",
         {"sh", "-c", "exec v \"$1\"", "its", "s", file}},
        {"a quote left open", "Exec=v \"%f", {}},
        {"an empty command", "Exec=\"\" %f", {}},
        {"not an application", "Exec=v %f\nHidden=true", {}},
        {"a field code in the program's place", "Exec=%f", {}},
        {"a program that is not there", "Exec=gone %f", {}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        for (const char* program : {"evince", "v", "okular", "sh"})
            Program(root.File("bin/" + std::string(program)));
        // Lies outside bin and has a space in its path, so it is reached just by the quoted
        // absolute path.
        Program(root.File("My Viewer/v"));
        // Applied to the entry and to the expected arguments alike, so both name the same folder;
        // text without '@' passes unchanged.
        const auto rooted = [&](std::string s) {
            if (const size_t at = s.find('@'); at != std::string::npos)
                s.replace(at, 1, root.Path());
            return s;
        };
        // The subfolder becomes part of the id, hence vendor-v.desktop in the call below.
        fs::create_directories(root.File("data/applications/vendor"));
        std::ofstream(root.File("data/applications/vendor/v.desktop"))
            << "[Desktop Entry]\nType=Application\nMimeType=application/pdf\n"
            << rooted(c.entry) << "\n";
        const XdgFolders folders{
            {root.File("config")}, {root.File("data")}, {}, {root.File("bin")}};
        std::vector<std::string> expected;
        for (const std::string& a : c.expected) expected.push_back(rooted(a));
        EXPECT_EQ(DesktopEntryCommand("vendor-v.desktop", file, folders), expected);
        // An id without an entry gives an empty command, the same answer as an unusable entry.
        EXPECT_EQ(DesktopEntryCommand("gone.desktop", file, folders), std::vector<std::string>{});
    }
}
