#pragma once
// The desktop's programs for a kind of document, found as a freedesktop.org desktop finds them:
// the desktop entries (.desktop files) under the XDG data folders that declare the document's
// MIME type, and the user's and the system's associations in their mimeapps.list files.
// Only reads files; nothing is started.

#include <string>
#include <vector>

/// The folders a desktop looks in, the most important first.
struct XdgFolders {
    std::vector<std::string> config;    ///< $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
    std::vector<std::string> data;      ///< $XDG_DATA_HOME, then $XDG_DATA_DIRS
    std::vector<std::string> desktops;  ///< $XDG_CURRENT_DESKTOP's names, in lower case
    std::vector<std::string> programs;  ///< $PATH: where a command's program is looked for

    /// The folders of this process's environment, with the defaults the desktop uses for the
    /// variables that are unset (a relative path in them does not count).
    static XdgFolders FromEnvironment();
};

/// The desktop entries (ids such as "org.gnome.Evince.desktop") that open documents of any of
/// `mimeTypes` (a type and its aliases), the user's default first; empty when the desktop has
/// no program for them. An entry counts when it is installed, is an application and is not
/// hidden, and its command names a program that is there: an executable file at its absolute
/// path or in one of the `programs` folders (a field code such as "%f" in the program's place
/// names none); associations the user removed do not count.
std::vector<std::string> DesktopApplicationsFor(const std::vector<std::string>& mimeTypes,
                                                const XdgFolders& folders);

/// The name of the desktop entry `id` as the desktop shows it (its Name), or its id when it has
/// none.
std::string DesktopEntryName(const std::string& id, const XdgFolders& folders);

/// The command that opens `file` with the desktop entry `id` (one DesktopApplicationsFor
/// gave): its Exec line split into the program and its arguments by the desktop entry rules,
/// the file (or its file URL) in place of the field code that asks for it, or after the
/// arguments when none does. Empty when the entry is not installed or usable, or its command
/// line is malformed.
std::vector<std::string> DesktopEntryCommand(const std::string& id, const std::string& file,
                                             const XdgFolders& folders);
