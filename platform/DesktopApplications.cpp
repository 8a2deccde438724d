#include "platform/DesktopApplications.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Desktop entries and association lists are small; anything larger is not one.
constexpr std::uintmax_t kMaxKeyFileSize = std::uintmax_t(1) << 20;
// A data folder with more entries than any desktop installs is not searched further.
constexpr int kMaxEntriesPerFolder = 50000;

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return std::string(s);
}

/// The items of a `separator`-separated list value, empty items dropped.
std::vector<std::string> SplitList(std::string_view value, char separator = ';') {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(separator, start);
        if (end == std::string_view::npos) end = value.size();
        std::string item = Trim(value.substr(start, end - start));
        if (!item.empty()) out.push_back(std::move(item));
        start = end + 1;
    }
    return out;
}

/// Groups of a desktop-style key file: group name → key → value (the first of repeated keys).
using KeyFile = std::map<std::string, std::map<std::string, std::string>>;

KeyFile ReadKeyFile(const fs::path& path) {
    KeyFile out;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return out;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxKeyFileSize) return out;
    std::ifstream in(path, std::ios::binary);
    std::map<std::string, std::string>* group = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (t[0] == '[') {
            group = t.back() == ']' ? &out[t.substr(1, t.size() - 2)] : nullptr;
            continue;
        }
        const size_t eq = t.find('=');
        if (group && eq != std::string::npos)
            group->emplace(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
    }
    return out;
}

std::string Value(const KeyFile& file, const std::string& group, const std::string& key) {
    const auto g = file.find(group);
    if (g == file.end()) return {};
    const auto k = g->second.find(key);
    return k == g->second.end() ? std::string() : k->second;
}

/// The items of `group` listed for any of `types` (MIME types compare without case).
std::vector<std::string> ListedFor(const KeyFile& file, const std::string& group,
                                   const std::vector<std::string>& types) {
    std::vector<std::string> out;
    const auto g = file.find(group);
    if (g == file.end()) return out;
    for (const auto& [key, value] : g->second)
        if (std::find(types.begin(), types.end(), Lower(key)) != types.end())
            for (std::string& id : SplitList(value)) out.push_back(std::move(id));
    return out;
}

/// A key file's string value with its escapes (\s \n \t \r \\) read; other escapes stay.
std::string Unescape(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (const char c = value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\';
                out += c;
        }
    }
    return out;
}

/// Splits a command line as the desktop does (the shell's quoting, which the desktop entry
/// rules are a part of): blanks part arguments, "..." quotes with \" \` \$ \\ escaped inside,
/// '...' quotes literally, a backslash outside quotes takes the next character as it is.
/// Nothing when a quote is left open.
std::optional<std::vector<std::string>> SplitCommand(std::string_view line) {
    std::vector<std::string> out;
    std::string current;
    bool open = false;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                current += c;
        } else if (quote == '"') {
            if (c == '"') {
                quote = 0;
            } else if (c == '\\' && i + 1 < line.size() &&
                       std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos) {
                current += line[++i];
            } else {
                current += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (open) out.push_back(std::move(current));
            current = {};
            open = false;
        } else if (c == '"' || c == '\'') {
            quote = c;
            open = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            current += line[++i];
            open = true;
        } else {
            current += c;
            open = true;
        }
    }
    if (quote) return std::nullopt;
    if (open) out.push_back(std::move(current));
    return out;
}

struct Entry {
    bool usable = false;             // an application whose program is there, not hidden
    std::vector<std::string> types;  // the MIME types it declares, in lower case
    fs::path path;
    std::string exec;  // its command line, as written
    std::string name;
    std::string icon;
};

/// The installed desktop entries by id, and their ids in the order the folders give them: an
/// entry of a more important folder hides one of the same id further on.
struct Installed {
    std::map<std::string, Entry> entries;
    std::vector<std::string> order;
};

/// Whether `program`, the first word of a command, names an executable file: at its absolute
/// path, or, a name without a folder, in one of `folders`. A field code is no program.
bool ProgramThere(const std::string& program, const std::vector<std::string>& folders) {
    const auto executable = [](const fs::path& path) {
        std::error_code ec;
        return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
    };
    if (program.empty() || program.find('%') != std::string::npos) return false;
    if (program.front() == '/') return executable(program);
    if (program.find('/') != std::string::npos) return false;
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
        return executable(fs::path(folder) / program);
    });
}

Installed InstalledEntries(const XdgFolders& folders) {
    Installed out;
    for (const std::string& folder : folders.data) {
        const fs::path root = fs::path(folder) / "applications";
        std::error_code ec;
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied,
                                            ec);
        int seen = 0;
        for (; !ec && it != fs::recursive_directory_iterator() && seen < kMaxEntriesPerFolder;
             it.increment(ec), ++seen) {
            const fs::path& path = it->path();
            if (path.extension() != ".desktop" || !it->is_regular_file(ec)) continue;
            // The id of applications/vendor/app.desktop is vendor-app.desktop.
            std::string id = path.lexically_relative(root).generic_string();
            std::replace(id.begin(), id.end(), '/', '-');
            if (out.entries.count(id)) continue;
            const KeyFile file = ReadKeyFile(path);
            Entry e;
            e.path = path;
            e.exec = Value(file, "Desktop Entry", "Exec");
            e.name = Value(file, "Desktop Entry", "Name");
            e.icon = Value(file, "Desktop Entry", "Icon");
            const auto command = SplitCommand(Unescape(e.exec));
            e.usable = Value(file, "Desktop Entry", "Type") == "Application" && command &&
                       !command->empty() && ProgramThere(command->front(), folders.programs) &&
                       Value(file, "Desktop Entry", "Hidden") != "true";
            for (const std::string& t : SplitList(Value(file, "Desktop Entry", "MimeType")))
                e.types.push_back(Lower(t));
            out.entries.emplace(id, std::move(e));
            out.order.push_back(std::move(id));
        }
    }
    return out;
}

/// The association lists, the most important first.
std::vector<fs::path> AssociationLists(const XdgFolders& folders) {
    std::vector<fs::path> out;
    const auto add = [&](const fs::path& dir) {
        for (const std::string& desktop : folders.desktops)
            out.push_back(dir / (desktop + "-mimeapps.list"));
        out.push_back(dir / "mimeapps.list");
    };
    for (const std::string& folder : folders.config) add(folder);
    for (const std::string& folder : folders.data) {
        add(fs::path(folder) / "applications");
        out.push_back(fs::path(folder) / "applications" / "defaults.list");  // the older name
    }
    return out;
}

/// The folders of a colon-separated variable, or `fallback` when it names none; relative
/// paths do not count.
std::vector<std::string> FolderList(const char* variable, const std::string& fallback) {
    std::vector<std::string> out;
    const char* value = std::getenv(variable);
    const std::string text = value && *value ? std::string(value) : fallback;
    std::string_view list = text;
    while (!list.empty()) {
        const size_t colon = list.find(':');
        const std::string_view item = list.substr(0, colon);
        if (!item.empty() && item[0] == '/') out.emplace_back(item);
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return out;
}

/// A local path as a file URL: bytes other than unreserved characters and '/' percent-encoded.
std::string FileUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

XdgFolders XdgFolders::FromEnvironment() {
    const char* home = std::getenv("HOME");
    const std::string h = home ? home : "";
    XdgFolders f;
    f.config = FolderList("XDG_CONFIG_HOME", h + "/.config");
    for (std::string& d : FolderList("XDG_CONFIG_DIRS", "/etc/xdg")) f.config.push_back(d);
    f.data = FolderList("XDG_DATA_HOME", h + "/.local/share");
    for (std::string& d : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        f.data.push_back(d);
    f.programs = FolderList("PATH", "/usr/local/bin:/usr/bin:/bin");
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    for (const std::string& d : SplitList(desktops ? desktops : "", ':'))
        f.desktops.push_back(Lower(d));
    return f;
}

std::vector<std::string> DesktopApplicationsFor(const std::vector<std::string>& mimeTypes,
                                                const XdgFolders& folders) {
    std::vector<std::string> types;
    for (const std::string& t : mimeTypes) types.push_back(Lower(t));
    const Installed installed = InstalledEntries(folders);

    // The lists are read from the most important on: an association a list removes stays
    // removed in every list after it, and in the entries' own declarations.
    std::vector<std::string> defaults, added;
    std::set<std::string> removed;
    for (const fs::path& list : AssociationLists(folders)) {
        const KeyFile file = ReadKeyFile(list);
        for (std::string& id : ListedFor(file, "Default Applications", types))
            defaults.push_back(std::move(id));
        for (std::string& id : ListedFor(file, "Added Associations", types))
            if (!removed.count(id)) added.push_back(std::move(id));
        for (std::string& id : ListedFor(file, "Removed Associations", types))
            removed.insert(std::move(id));
    }

    std::vector<std::string> out;
    const auto take = [&](const std::string& id) {
        const auto e = installed.entries.find(id);
        if (e != installed.entries.end() && e->second.usable &&
            std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    };
    for (const std::string& id : defaults) take(id);
    for (const std::string& id : added) take(id);
    for (const std::string& id : installed.order) {
        const Entry& e = installed.entries.at(id);
        const bool declares = std::any_of(types.begin(), types.end(), [&](const std::string& t) {
            return std::find(e.types.begin(), e.types.end(), t) != e.types.end();
        });
        if (declares && !removed.count(id)) take(id);
    }
    return out;
}

std::string DesktopEntryName(const std::string& id, const XdgFolders& folders) {
    const Installed installed = InstalledEntries(folders);
    const auto it = installed.entries.find(id);
    return it == installed.entries.end() || it->second.name.empty() ? id : it->second.name;
}

std::vector<std::string> DesktopEntryCommand(const std::string& id, const std::string& file,
                                             const XdgFolders& folders) {
    const Installed installed = InstalledEntries(folders);
    const auto it = installed.entries.find(id);
    if (it == installed.entries.end() || !it->second.usable) return {};
    const Entry& e = it->second;
    const auto arguments = SplitCommand(Unescape(e.exec));
    if (!arguments || arguments->empty() || arguments->front().empty()) return {};

    // Field codes, as the desktop expands them in every argument: %f %F (the file), %u %U (its
    // URL), %i (the icon option), %c (the name), %k (the entry's file), %% (a percent sign);
    // the deprecated ones stand for nothing. An argument of codes that stand for nothing goes.
    std::vector<std::string> out;
    bool placed = false;
    for (const std::string& a : *arguments) {
        if (a == "%i") {
            if (!e.icon.empty()) {
                out.emplace_back("--icon");
                out.push_back(e.icon);
            }
            continue;
        }
        std::string text;
        bool code = false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != '%' || i + 1 == a.size()) {
                text += a[i];
                continue;
            }
            code = true;
            switch (a[++i]) {
                case 'f':
                case 'F':
                    text += file;
                    placed = true;
                    break;
                case 'u':
                case 'U':
                    text += FileUrl(file);
                    placed = true;
                    break;
                case 'i':
                    text += e.icon;
                    break;
                case 'c':
                    text += e.name;
                    break;
                case 'k':
                    text += e.path.string();
                    break;
                case '%':
                    text += '%';
                    break;
                default:
                    break;
            }
        }
        if (!text.empty() || !code) out.push_back(std::move(text));
    }
    if (out.empty() || out.front().empty()) return {};
    // A program that names no place for files is given the file after its arguments.
    if (!placed) out.push_back(file);
    return out;
}
