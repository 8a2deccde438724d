#pragma once
// Text fields of record files: trimming, splitting at a separator and reading numbers, fast
// enough for data files of millions of lines. Blanks are spaces, tabs, carriage returns and the
// end-of-file mark 0x1A that old programs leave at the end of a text file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"

/// The text without blanks at either end.
std::string_view TrimField(std::string_view s);

/// The fields of a line split at sep (empty fields count; an empty line gives one field).
std::vector<std::string_view> SplitFields(std::string_view line, char sep = ',');

/// A decimal integer with an optional sign, blanks around it allowed.
bool ParseInt64(std::string_view s, int64_t& value);

/// A decimal real with an optional sign and exponent, blanks around it allowed; "inf" and
/// "nan" are not numbers.
bool ParseReal(std::string_view s, double& value);

/// The plain decimal at the start of s ("-12.345": digits making an integer of at most 2^53,
/// a fraction of at most 22 digits), read fast and correctly rounded: its value and its length,
/// or 0 (value unchanged) when s does not start with one or it is longer (ParseReal reads
/// those).
size_t ParsePlainDecimal(std::string_view s, double& value);

/// True when the text is valid UTF-8 and has a character beyond ASCII.
bool IsUtf8WithLetters(std::string_view text);

/// A text of a record file as UTF-8: kept when it is UTF-8 with letters beyond ASCII (a file
/// written by a newer program), otherwise decoded from the code page.
std::string DecodeRecordText(std::string_view text, CodePage cp = CodePage::Cp1251);
