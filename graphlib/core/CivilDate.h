#pragma once
// Dates of the proleptic Gregorian calendar counted in days, and the day count of TDateTime
// (day 0 is 1899-12-30).

#include <cstdint>

/// 1899-12-30, day 0 of TDateTime, counted from 1970-01-01.
inline constexpr int64_t kDateTimeEpochDays = -25569;

/// Days from 1970-01-01 to the date (month 1..12, day 1..31).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
/// The date `days` after 1970-01-01.
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);
bool IsLeapYear(int64_t year);
/// Days of the month (1..12) in that year.
int DaysInMonth(int64_t year, int month);
/// The local date now as a TDateTime day count (no time of day).
int64_t LocalDateDays();
