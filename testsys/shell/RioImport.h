#pragma once
// What the RIO imports of the test objects share beyond the DEVICE block's keys
// (TConfigGeneral::ReadRioDeviceParam): whether a text holds a block a module reads, and the
// limits of the object file's reader applied to an imported configuration, so that saving the
// imported object and opening it again changes nothing, with the values they changed told.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class TConfigGeneral;

/// Whether the text opens one of `blocks`: a line "BEGIN <name>" (tabs as blanks, the name as
/// it stands).
bool RioTextOpensBlock(std::string_view text, std::initializer_list<std::string_view> blocks);

/// "<readError> <name>!" and the line that the file opens none of `blocks`.
std::string RioNoBlockText(const std::string& path, const std::string& readError,
                           std::initializer_list<std::string_view> blocks);

/// Why the file at `path` cannot be imported by a module that reads `blocks` (the message to
/// show): it is missing, cannot be read or opens none of them. Empty when it can be.
std::string RioFileRefusal(const std::string& path, const std::string& readError,
                           std::initializer_list<std::string_view> blocks);

/// The imported configuration as the object file's reader leaves it: maxima within the test
/// set, nominal values within their maxima, contact codes within their tables, the primary
/// mode only with nominal values above 0. One line for each value that this changed
/// ("номинальный ток: 5 → 0.5 А").
std::vector<std::string> LimitImportedConfig(TConfigGeneral& config);

/// Shows the lines of the values an import of `path` limited in one warning; nothing when
/// there are none.
void ShowRioLimits(const std::string& path, const std::vector<std::string>& limited);
