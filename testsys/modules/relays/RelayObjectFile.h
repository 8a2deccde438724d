#pragma once
// The file steps the overcurrent and differential objects share: the object's own file or a
// RIO export read whole, and the save under the module's own extension.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/ObjectFileKind.h"
#include "platform/FileIO.h"

/// The extension of `path` with its dot, in upper case (".RIO").
std::string UpperFileExt(const std::string& path);

/// The bytes of `fileName` when it is set, is there, is at most `maxSize` bytes and has the
/// module's own extension `ownExt` (upper case, ".OVC") or ".RIO". Otherwise nothing, and the
/// name is cleared; a file that is there but cannot be opened is said with `readErrorText`
/// first and `setDefaults` resets the object.
std::optional<Bytes> ReadRelayObjectFile(std::string& fileName, const std::string& ownExt,
                                         size_t maxSize, const std::string& readErrorText,
                                         const std::function<void()>& setDefaults);

/// Why `path` cannot be opened (the message to show; empty when it can), the whole file judged
/// before anything open changes: a file with the module's own extension `ownExt` (upper case)
/// as `kind` with its body read by `body` into an object of its own, a RIO file by the blocks
/// `rioBlocks` the module reads and by `import`, which imports its text into an object of its
/// own and throws what ends the import; any other name is no file of the module.
std::string RelayObjectFileRefusal(const std::string& path, const std::string& ownExt,
                                   const TObjectFileKind& kind,
                                   const std::function<void(ByteReader&, TFileVersion)>& body,
                                   std::initializer_list<std::string_view> rioBlocks,
                                   const std::function<void(std::string_view text)>& import);

/// Saves under the module's extension `ext` (".ovc"): `fileName` becomes that name. A RIO
/// import asks with `overwriteText` before it replaces an own file of that name, and a "no"
/// saves nothing. A failed write keeps the old file and says `writeErrorText`.
bool SaveRelayObjectFile(std::string& fileName, const std::string& ext,
                         const std::string& overwriteText, const TDataFileHeader& header,
                         const std::function<void(ByteWriter&)>& body,
                         const std::string& writeErrorText);
