#pragma once
// Text helpers shared by both programs: recorder texts, field splitting, trimming, number
// formatting for reports, tables and axis labels, and the program folder.
//
// Texts are UTF-8; widths count characters, not bytes. The only blank is the space (code 32),
// never a tab. Numbers are written and read with '.' as the decimal separator whatever the
// locale; a comma in a typed number makes it invalid.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// A date and time as days since 1899-12-30 00:00; the fraction is the time of day.
using TDateTime = double;

// ---- conversion and folders ----

/// Recorder text in code page 866 (DOS) as UTF-8; a zero byte ends the text.
std::string OemToAnsiString(std::string_view oemBytes);

/// The folder of the running program with its trailing separator.
std::string GetProgramFolder();

/// Path with a trailing '/' (unchanged when it already has one); empty stays empty.
std::string AddTrailingBackslash(const std::string& path);

/// The time of day of t in seconds (h*3600 + m*60 + s + ms/1000), to the millisecond.
double TimeToSeconds(TDateTime t);

// ---- field splitting (fields counted from 1) ----

/// The index-th field of a line split at sep, trimmed of spaces. Empty fields count; an index
/// below 1 or past the last field gives the last field (empty when the line ends with sep).
std::string ExtractField(int index, char sep, std::string_view line);

/// As ExtractField with two separators, but only non-empty fields count, so runs of
/// separators act as one. Past the last field: the last field, or empty when the line ends
/// with a separator.
std::string ExtractFieldSkipEmpty(int index, char sep1, char sep2, std::string_view line);

/// The first space-delimited word of a line.
std::string ExtractFirstWord(std::string_view line);

/// The line from the first character of its second word on, trailing spaces removed; empty
/// when there is no second word.
std::string ExtractAfterFirstWord(std::string_view line);

// ---- trimming and removing ----

std::string RemoveSpaces(std::string_view s);
std::string RemovePoints(std::string_view s);
std::string RemoveCommas(std::string_view s);
/// Removes every '[' and ']'.
std::string RemoveBrackets(std::string_view s);
/// Removes one leading '"' (when present), then one trailing '"' (when present).
std::string RemoveQuotes(std::string_view s);
void TrimLeftSpaces(std::string& s);
void TrimRightSpaces(std::string& s);

// ---- width and number formatting ----

/// s with spaces in front up to width characters; never cut.
std::string PadLeft(std::string_view s, int width);
/// s cut to width characters, or with spaces appended up to exactly width.
std::string FitToWidth(std::string_view s, int width);

/// The lines of a text file's contents; a line ends at LF, a CR before it is dropped, and a
/// text that ends with a line end has no empty line after it.
std::vector<std::string_view> SplitLines(std::string_view text);

/// x in fixed-point notation: optional '-', at least one digit before the '.', exactly
/// `digits` decimals (0..18; none and no '.' for 0), rounded half away from zero on the
/// number's 15 significant digits. More than 18 digits before the point fall back to
/// exponent notation. A result that rounds to zero carries no sign.
std::string FormatFixed(double x, int digits);

/// x in the shortest general notation of up to 15 significant digits ("12.5", "1E-7").
std::string FormatFloatGeneral(double x);

/// x rounded to `digits` decimals: formatted with FormatFixed and read back.
double RoundToDigits(double x, int digits);

/// An angle [degrees] brought to 0 up to but not including 360 and rounded to `digits`
/// decimals, as it is shown: one that would round to 360 is 0 (359.99996 at 4 decimals).
double RoundAnglePositiveOpen(double degrees, int digits);

/// FormatFixed(x, digits) with spaces in front until the part before the '.' (the whole text
/// when it has none) is intWidth characters wide.
std::string FormatFloatAligned(double x, int digits, int intWidth);

/// x with `decimals` decimals right-aligned in `width` characters; too wide, a two-digit
/// exponent form such as "1.2E8"; still too wide, `width` '#' characters.
std::string FormatFloatWidth(double x, int width, int decimals);

/// Axis-label format. Without `autoDigits`: FormatFixed(x, digits). With it, the decimals
/// follow the magnitude (1 from 100 on and for 0, 2 from 10, 3 from 1, below 1 the first of
/// 4..10 that keeps the value non-zero), but are at least minDigits, and trailing zeros beyond
/// the first decimal go when there are 2 or more: 0.5 -> "0.5", 10 -> "10.0", 1.23456 ->
/// "1.235".
std::string FormatFloatAuto(double x, bool autoDigits, int digits, int minDigits = 0);

// ---- reading numbers ----

/// Reads a decimal number: spaces around it, an optional sign, digits with an optional '.',
/// an optional exponent. Anything else (a comma, "inf", an empty text, an overflow) fails.
bool TryStrToFloat(std::string_view text, double& value);

/// Reads a decimal 32-bit integer: spaces around it, an optional sign, digits only.
bool TryStrToInt(std::string_view text, int32_t& value);
