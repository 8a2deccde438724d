#pragma once
// The binary inputs of an .FLS record: the tail after its samples, in one of two forms.
//
// Old form: three Doubles (TDateTime) - the time of day of the first sample, that plus B * 2100
// ms plus 1 ms, the time of day of the record's stamp; an int32 input count; per input an int32
// number, the name (int32 length, its characters), an int32 flag (1: changes inside the
// record), an int32 change count c and c changes (Double [s] from the first sample, int32
// state). An input without changes inside the record (flag 0) is not listed.
//
// New form: the bytes 00 00 00 FF FF FF BF 41, 520 bytes of recorder configuration (skipped),
// then optionally 00 FF FF FF FF FF FF 00 and 4-byte changes to the end of the file: input
// number, state, 16-bit time [ms] from the first sample; the changes of one input follow each
// other. The names come from the recorder's names file.
//
// A tail that begins with the second mark is ignored. A damaged tail keeps what was read
// before the damage, with a warning.

#include <string>
#include <string_view>
#include <vector>

#include "oscillograph/readers/ZiriziReader.h"

/// Reads the tail of an .FLS of `info.BlockCount` blocks into info.Inputs and, for the old
/// form, info.TriggerTime.
void ReadFlsTail(std::string_view tail, const TInputNames& names, TZiriziInfo& info,
                 std::vector<std::string>& warnings);

/// The marks of the new form.
inline constexpr char kFlsNewTailMark[8] = {0, 0, 0, '\xFF', '\xFF', '\xFF', '\xBF', 0x41};
inline constexpr char kFlsChangesMark[8] = {0, '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', 0};
/// Bytes of recorder configuration after the first mark.
inline constexpr size_t kFlsTailConfigBytes = 520;
