#pragma once
// What every file of the ZIRIZI recorders shares: the 8-byte time stamp of a record or an
// event, the recorder's own character table and the 8-byte channel names written in it.
//
// Stamp bytes: 0 month, 1 day, 2 hour, 3 year - 2000, 4 seconds, 5 minutes, each BCD; 6-7 the
// milliseconds, a little-endian binary word (0..999).

#include <array>
#include <cstdint>
#include <string>

#include "graphlib/core/TextUtils.h"

using TRecorderStamp = std::array<uint8_t, 8>;

/// A stamp from 8 bytes.
TRecorderStamp RecorderStampAt(const uint8_t* p);

/// "dd.mm.yy hh:mm:ss:ms": each BCD byte as its two hexadecimal digits (lower case), the
/// milliseconds in decimal without leading zeros; the empty stamp gives "00.00.00 00:00:00:0".
std::string FlashStampText(const TRecorderStamp& stamp);

/// The text of one code of the recorder's character table (UTF-8); empty for a code without a
/// character (the blank 32 among them).
std::string RecorderCharText(uint8_t code);

/// A channel name of 8 bytes, two characters a word with the high byte first (byte 1, 0, 3,
/// 2, 5, 4, 7, 6), through the recorder's character table.
std::string FlashChannelName(const uint8_t* name8);

/// The stamp as a date (2000 + year, month, day) and a time of day (hours, minutes, seconds,
/// milliseconds), each BCD byte read through its hexadecimal digits as a decimal number. A
/// part that is no valid date or time gives 0; milliseconds of 1000 or more make both 0.
void DecodeFlashStamp(const TRecorderStamp& stamp, TDateTime& date, TDateTime& time);
