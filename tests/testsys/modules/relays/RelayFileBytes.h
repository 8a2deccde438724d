#pragma once
// Older relay object files made from a new one's bytes: another version text in the header,
// and the configuration block without the primary part that later versions added.

#include <algorithm>
#include <string>

#include "platform/ByteStream.h"
#include "testsys/shell/config/ConfigGeneral.h"

/// The header of a file with another version text.
inline Bytes WithVersion(Bytes b, const std::string& version) {
    std::fill(b.begin() + 4, b.begin() + 10, 0);
    std::copy(version.begin(), version.end(), b.begin() + 4);
    return b;
}

/// The bytes without the 17-byte primary part of the configuration block that follows the
/// 131-byte header.
inline Bytes WithoutPrimaryPart(Bytes b, const TConfigGeneral& config) {
    ByteWriter parent;
    static_cast<const TConfigParent&>(config).Write(parent);
    const size_t primary = 131 + parent.Size() + 3 * 8;
    b.erase(b.begin() + static_cast<long>(primary), b.begin() + static_cast<long>(primary + 17));
    return b;
}
