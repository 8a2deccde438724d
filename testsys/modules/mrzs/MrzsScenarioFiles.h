#pragma once
// The text files of the MRZS scenario: the settings file of a variant in the program folder
// (MRZS_05M.ini, MRZS_05L.ini: the object-list file, the relay port's number and speed), the
// object list (.lfm, .lml: one full object file name per line) and the comment of a listed
// object (beside the object file, its name followed by ".cmm"; a comment stored the older way,
// the object's extension replaced by "cmm", is still read). Texts are code page 1251 in the
// files, lines ended by CR LF; the readers take any line ends and never fail on what they
// read. A file that cannot be written is said in an error box naming it and, on a line of its
// own, the reason (no permission, disk full ...).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The settings file of the variant: "MRZS_05M.ini" or "MRZS_05L.ini".
std::string MrzsSettingsFileName(int variant);
/// The list file of a new window: "noname.lfm" or "noname.lml".
std::string MrzsDefaultListFileName(int variant);

/// The three values of a settings file.
struct TMrzsScenarioSettings {
    std::string ListFile;
    int PortNumber = 0;
    int PortSpeed = 0;
};

/// Reads the lines in order into the values: the list file, the port number and the speed;
/// the reading ends at the end of the text or at a number that does not parse, and the values
/// not reached keep what they were.
void ParseMrzsSettings(std::string_view cp1251Text, TMrzsScenarioSettings& s);
/// The three lines.
std::string FormatMrzsSettings(const TMrzsScenarioSettings& s);
/// ParseMrzsSettings of the file when it exists; true when it was read.
bool ReadMrzsSettingsFile(const std::string& path, TMrzsScenarioSettings& s);
/// Writes the file (the old one stays when the write fails); false after its message.
bool WriteMrzsSettingsFile(const std::string& path, const TMrzsScenarioSettings& s);

/// The object file names of a list text: every line that holds more than blanks and tabs.
std::vector<std::string> ParseMrzsObjectList(std::string_view cp1251Text);
std::string FormatMrzsObjectList(const std::vector<std::string>& list);
/// The list of the file; empty when it does not exist or cannot be read.
std::vector<std::string> ReadMrzsObjectList(const std::string& path);
/// Writes the list unless the file name is empty or spaces only; false after a failure's
/// message (the old file stays).
bool WriteMrzsObjectList(const std::string& path, const std::vector<std::string>& list);

/// The comment file of an object: its name followed by ".cmm" ("D:/Tests/feeder5.mrz" gives
/// "D:/Tests/feeder5.mrz.cmm"), so that a.mrz, a.mrl and a each have their own.
std::string MrzsCommentFileName(const std::string& objectFile);
/// The comment file of the older way, shared by objects that differ only in their extension:
/// the name with its extension, dot included, replaced by "cmm" ("D:/Tests/feeder5cmm").
std::string MrzsSharedCommentFileName(const std::string& objectFile);
/// The lines of an object's comment, empty lines included: its own comment file, else the
/// shared one of the older way; nothing when neither exists.
std::optional<std::vector<std::string>> ReadMrzsComment(const std::string& objectFile);
/// Writes the comment into the object's own comment file (created or replaced); false after a
/// failure's message.
bool WriteMrzsComment(const std::string& objectFile, const std::vector<std::string>& lines);
/// The comment as the protocol prints it: every line cut or padded to 68 characters.
std::vector<std::string> MrzsProtocolComment(const std::vector<std::string>& lines);
