/*
 * Reads the recorder's packed fields: 8-byte stamps into text or date and time, and 8-byte names
 * into UTF-8. A stamp is first copied out of the file bytes, and both conversions work on that
 * copy. The text form shows the bytes as they stand, whereas the decoded form rejects digits and
 * dates that are not valid.
 */
#include "oscillograph/readers/RecorderStamp.h"

#include <cstdio>

#include "graphlib/files/RecordFiles.h"

namespace {

uint16_t Milliseconds(const TRecorderStamp& s) {
    return static_cast<uint16_t>(s[6] | (s[7] << 8));
}

/// A BCD byte read as two decimal digits; -1 when a digit is beyond 9.
int BcdValue(uint8_t b) {
    // 0x59 gives 5 and 9, so 59; 0x5A has a low digit of 10 and gives -1.
    const int hi = b >> 4, lo = b & 0x0F;
    return hi > 9 || lo > 9 ? -1 : hi * 10 + lo;
}

/// Codes 160..199 of the recorder's table, in order.
constexpr const char* kCodes160[40] = {"Б", "Г", "Е", "Ж", "З", "И", "Й", "Л", "П", "У",
                                       "Ф", "Ч", "Ш", "Ъ", "Ы", "Э", "Ю", "Я", "Б", "В",
                                       "Г", "е", "ж", "з", "и", "й", "к", "л", "м", "н",
                                       "п", "т", "ч", "ш", "ъ", "ы", "ь", "э", "ю", "я"};
/// Codes 224..230.
constexpr const char* kCodes224[7] = {"Д", "Ц", "Щ", "д", "ф", "ц", "щ"};

}  // namespace

TRecorderStamp RecorderStampAt(const uint8_t* p) {
    TRecorderStamp s{};
    for (size_t i = 0; i < s.size(); ++i) s[i] = p[i];
    return s;
}

std::string FlashStampText(const TRecorderStamp& s) {
    char text[48];
    // Hexadecimal output shows BCD digits without decoding them, so a damaged byte 0x5A appears as
    // "5a". Even with milliseconds of 65535 the text takes 24 bytes with its terminator.
    std::snprintf(text, sizeof text, "%02x.%02x.%02x %02x:%02x:%02x:%u", s[1], s[0], s[3], s[2],
                  s[5], s[4], static_cast<unsigned>(Milliseconds(s)));
    return text;
}

std::string RecorderCharText(uint8_t code) {
    // Codes 39, 92 and 96 lie inside the ASCII range 33..122 below, so they must be tested before
    // it.
    if (code == 39 || code == 96) return "\"";
    if (code == 92) return " ";
    if (code >= 33 && code <= 122) return std::string(1, static_cast<char>(code));
    if (code >= 160 && code <= 199) return kCodes160[code - 160];
    if (code == 200 || code == 201) return " ";
    if (code == 202 || code == 203) return "\"";
    if (code == 215) return "I";
    if (code == 216) return "II";
    if (code >= 224 && code <= 230) return kCodes224[code - 224];
    if (code == 231) return "`";
    if (code == 233) return "~";
    return {};
}

std::string FlashChannelName(const uint8_t* name8) {
    std::string name;
    for (size_t w = 0; w < 4; ++w) {
        // A code without a character adds nothing and code 216 adds two letters, so the name need
        // not have 8 characters.
        name += RecorderCharText(name8[2 * w + 1]);
        name += RecorderCharText(name8[2 * w]);
    }
    return name;
}

void DecodeFlashStamp(const TRecorderStamp& s, TDateTime& date, TDateTime& time) {
    date = 0;
    time = 0;
    const int ms = Milliseconds(s);
    if (ms >= 1000) return;
    const int month = BcdValue(s[0]), day = BcdValue(s[1]), hour = BcdValue(s[2]);
    const int year = BcdValue(s[3]), second = BcdValue(s[4]), minute = BcdValue(s[5]);
    TDateTime v = 0;
    // The signs are checked before encoding because a bad year of -1 would otherwise become 1999,
    // a valid one. Date and time are encoded separately, so a bad one leaves the other intact.
    if (year >= 0 && month >= 0 && day >= 0 &&
        TryEncodeDateTime(2000 + year, month, day, 0, 0, 0, 0, v))
        date = v;
    if (hour >= 0 && minute >= 0 && second >= 0 &&
        TryEncodeDateTime(1899, 12, 30, hour, minute, second, ms, v))
        time = v;
}
