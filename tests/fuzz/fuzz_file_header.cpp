// The header check, the version parser and the string and field readers on hostile bytes.

#include <cstddef>
#include <cstdint>

#include "graphlib/core/DataFileHeader.h"
#include "platform/MessageService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptedMessages messages;  // read errors answer silently
    // The object is static and outlives each input, so it is emptied before the next read.
    messages.Clear();
    static const TDataFileHeader own =
        TDataFileHeader::Make("LCG", "V1.7", "Graph configuration library");
    const Bytes bytes(data, data + size);
    ReadOwnData(
        bytes, "fuzz.bin",
        [](const TDataFileHeader& h) {
            // Parsed before the tag and title are compared, so the parser also meets version
            // fields of headers the comparison then refuses; the parsed value is dropped.
            TFileVersion v;
            ParseVersion(h.VersionField(), v);
            return HeaderMatchesTagAndTitle(h, own);
        },
        [](ByteReader& r, const TDataFileHeader&) {
            // Each turn takes at least the selector byte, so the loop ends with the input. Its
            // remainder picks the reader: a byte of 7 gives 2 and calls Count(8), a byte of 9
            // gives 4 and calls Bool.
            while (!r.AtEnd()) {
                switch (r.U8() % 5) {
                    case 0:
                        ReadFileString(r);
                        break;
                    case 1:
                        r.F64();
                        break;
                    case 2:
                        r.Count(8);
                        break;
                    case 3:
                        r.U16();
                        break;
                    default:
                        r.Bool();
                        break;
                }
            }
        },
        "Ошибка чтения файла конфигурации");
    return 0;
}
