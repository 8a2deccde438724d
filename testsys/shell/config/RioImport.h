#pragma once
// What the RIO imports of the test objects share beyond the DEVICE block's keys
// (TConfigGeneral::ReadRioDeviceParam): whether a text holds a block a module reads, whether an
// import of it fails, the values the readers replaced (TRioReplacements), and the one limiting
// step of an imported configuration: maxima that the test set cannot give refused, then the
// limits of the object file's reader, so that saving the imported object and opening it again
// changes nothing. What they all changed is told in one box after the import.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphlib/zones/RioReplacements.h"

class TConfigGeneral;

/// Calls `line` with each line of a RIO text (code page 1251) in UTF-8, its tabs as blanks, and
/// its number from 1, until it returns false.
void ForEachRioLine(std::string_view text,
                    const std::function<bool(const std::string& line, size_t number)>& line);
/// The same, each line given to `replaced` (TRioReplacements::At) before `line` reads it.
void ForEachRioLine(std::string_view text, TRioReplacements& replaced,
                    const std::function<bool(const std::string& line, size_t number)>& line);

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

/// What an import changed, one line for each value.
struct TRioLimits {
    /// Values the readers replaced or dropped (TRioReplacement::Text), in the order of the lines.
    std::vector<std::string> Replaced;
    /// Maxima refused by the shared limiting step: the line, its block and why, and the
    /// module's value kept.
    std::vector<std::string> Refused;
    /// Values limited as the object file's reader limits them ("номинальный ток: 5 → 0.5 А").
    std::vector<std::string> Limited;
    bool Empty() const { return Replaced.empty() && Refused.empty() && Limited.empty(); }
};

/// Whether the RIO file at `path` cannot be imported, judged before anything open changes:
/// `import` reads its text into an object of its own and throws what ends an import (a DEVICE
/// number that does not convert). Nothing when it can be; else what is wrong in the program's
/// words for the line under the read error (empty when there are none).
std::optional<std::string> RioImportFailure(
    const std::string& path, const std::function<void(std::string_view text)>& import);

/// The maxima of the AC ranges that one RIO import reads, each with the line that gave it (the
/// last one of each counts), and the module's own maxima that stay where the file's are refused.
class TRioMaxima {
public:
    /// `own`: the configuration as it was before the import; `replaced`: the import's
    /// replacements (not owned), which the DEVICE lines add to and the limiting step reports.
    explicit TRioMaxima(const TConfigGeneral& own, TRioReplacements* replaced = nullptr);

    /// Line `number` (from 1) of a DEVICE block, tabs as blanks, into `config`
    /// (TConfigGeneral::ReadRioDeviceParam, whose errors go to the caller; its replacements are
    /// noted); the maximum it gives (VMAX-LL, IMAX) is noted.
    void DeviceLine(TConfigGeneral& config, const std::string& key, const std::string& line,
                    size_t number);
    /// A maximum given as `value` by line `number` of block `block` of another dialect.
    void Note(bool voltage, double value, const std::string& block, size_t number,
              const std::string& line);

private:
    struct Read {
        double Value = 0;
        std::string Block;
        size_t Number = 0;
        std::string Line;
    };
    double ownVoltage_;
    double ownCurrent_;
    TRioReplacements* replaced_;
    std::optional<Read> voltage_;
    std::optional<Read> current_;

    friend TRioLimits LimitImportedConfig(TConfigGeneral& config, const TRioMaxima& maxima);
};

/// The one limiting step of every import. A maximum the file gives at or below 0 (or no
/// number) or above the test set's range is refused and the module's own maximum kept. Then
/// the configuration as the object file's reader leaves it, so that saving the imported object
/// and opening it again changes nothing: maxima within the test set, nominal values within the
/// maxima kept, contact codes within their tables, the primary mode only with nominal values
/// above 0. The result carries the replacements of the import's readers too.
TRioLimits LimitImportedConfig(TConfigGeneral& config, const TRioMaxima& maxima);

/// Shows what an import of `path` replaced, refused and limited in one warning; nothing when
/// there is nothing.
void ShowRioLimits(const std::string& path, const TRioLimits& limits);
