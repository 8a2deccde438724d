#pragma once
// The analysis program's two settings files in its program folder:
//   mirvas.gcf  the graph configuration (header "GCF" "V3.7", then the 504-byte record)
//   mirvas.ini  four text lines: "[AutoSaveConfig]", "true"/"false", "[WorkingDirectory]", the
//               folder (code page 1251, CR LF)
// Every routine takes the folder (with its trailing '/'); the defaults of the arguments are the
// program-wide values of the graph configuration.

#include <string>
#include <string_view>

#include "graphlib/config/ConfigGraph.h"

inline constexpr const char* kGraphConfigFileName = "mirvas.gcf";
inline constexpr const char* kAnalysisSettingsFileName = "mirvas.ini";
inline constexpr size_t kGraphConfigFileSize = kDataFileHeaderSize + kConfigGraphSize;  // 635

/// Reads folder + "mirvas.gcf" into config. A missing file or another header gives the
/// defaults silently; a read error shows "Ошибка чтения файла конфигурации <mirvas.gcf>!" and
/// gives the defaults. The defaults also switch autoSave on and empty workingDirectory (so a
/// first start without settings files writes mirvas.ini with an empty folder line); mirvas.ini,
/// read afterwards, sets both again where it holds them. A file that cannot be opened (a folder
/// in its place) is a read error as well.
OwnFileRead LoadConfigGraphFile(const std::string& folder, TConfigGraph& config = ConfigGraph,
                                bool& autoSave = AutoSaveConfig,
                                std::string& workingDirectory = WorkingDirectory);

/// Writes folder + "mirvas.gcf" (635 bytes). A failure shows
/// "Ошибка записи файла конфигурации <mirvas.gcf>!" and leaves the old file.
bool SaveConfigGraphFile(const std::string& folder, const TConfigGraph& config = ConfigGraph);

/// Applies the lines of a mirvas.ini text: the line after "[AutoSaveConfig]" sets autoSave
/// (true only for "true", in any letter case: "True" too), the line after
/// "[WorkingDirectory]" sets workingDirectory. Section lines are compared exactly; a later
/// pair wins; a section line that is the last line sets nothing.
void ParseAnalysisSettings(std::string_view cp1251Text, bool& autoSave,
                           std::string& workingDirectory);
/// The four lines of mirvas.ini, code page 1251, each ended by CR LF.
std::string FormatAnalysisSettings(bool autoSave, const std::string& workingDirectory);

/// Reads folder + "mirvas.ini"; a missing file changes nothing. A file that cannot be read
/// shows "Ошибка чтения файла конфигурации <mirvas.ini>!" and changes nothing.
void LoadAnalysisSettings(const std::string& folder, bool& autoSave = AutoSaveConfig,
                          std::string& workingDirectory = WorkingDirectory);

/// Writes folder + "mirvas.ini". A failure shows "Ошибка записи файла конфигурации
/// <mirvas.ini>!" and leaves the old file.
bool SaveAnalysisSettings(const std::string& folder, bool autoSave = AutoSaveConfig,
                          const std::string& workingDirectory = WorkingDirectory);
