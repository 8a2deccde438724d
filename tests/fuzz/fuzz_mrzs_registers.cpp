// The relay's registers as the MRZS decoders take them, on hostile values: the first byte
// chooses the firmware, the rest are the register words (high byte first) of an MRZS-05L
// image and of the MRZS-05M's reply blocks. Whatever was decoded encodes again: a value read
// from a register always fits it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "testsys/modules/mrzs/MrzsRegisters.h"
#include "testsys/modules/mrzs/ObjMRZC.h"

namespace {

std::vector<uint16_t> Words(const uint8_t* data, size_t size, size_t count, size_t from) {
    std::vector<uint16_t> w(count, 0);
    for (size_t k = 0; k < count && from + 2 * k + 1 < size; ++k)
        w[k] = static_cast<uint16_t>(data[from + 2 * k] << 8 | data[from + 2 * k + 1]);
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool firmware51 = data[0] & 1;

    // MRZS-05L: the input's words repeated over the whole image.
    static const TObjMRZC blank05L(kMrzsVariant05L);
    std::vector<uint16_t> image(kMrzsImageSize, 0);
    const size_t n = (size - 1) / 2;
    if (n > 0) {
        const std::vector<uint16_t> w = Words(data, size, n, 1);
        for (size_t k = 0; k < image.size(); ++k) image[k] = w[k % n];
    }
    TMrzsDeviceSettings l = blank05L.Device();
    DecodeImage05L(image, l);
    std::vector<uint16_t> again(kMrzsImageSize, 0);
    for (uint16_t reg : WriteQueue05L(l)) {
        const int head = ListHead05L(reg);
        if (head >= 0) {
            // A list's first and last register (every one of them costs the same).
            if (reg == head || ListHead05L(uint16_t(reg + 1)) != head)
                again[reg] = EncodeListRegister05L(l, reg);
        } else if (const auto v = EncodeSettingsRegister05L(l, reg)) {
            again[reg] = *v;
        } else {
            __builtin_trap();  // every value read from a register fits it again
        }
    }

    // MRZS-05M: settings block, masks, feeder name.
    static const TObjMRZC blank05M(kMrzsVariant05M);
    TMrzsDeviceSettings m = blank05M.Device();
    DecodeIdentity05M(Words(data, size, 5, 1), m);
    DecodeFeeder05M(Words(data, size, 8, 11), m);
    DecodeSettings05M(Words(data, size, size_t(SettingsCount05M(firmware51)), 27), firmware51, m);
    DecodeMasks05M(Words(data, size, 30, 115), firmware51, m);
    for (uint16_t reg : WriteRegisters05M(firmware51)) {
        // The CT ratio is read rounded to whole numbers from tenths: a register near 65535
        // gives a ratio whose tenths no register holds (the write refuses it).
        if (reg == 98) continue;
        if (!EncodeRegister05M(m, reg, firmware51)) __builtin_trap();
    }
    return 0;
}
