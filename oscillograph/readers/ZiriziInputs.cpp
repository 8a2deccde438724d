/*
 * Turns the bytes behind an .FLS record's samples into step curves of the binary inputs.
 * ReadFlsTail looks at the first 8 bytes and hands the tail to ReadNewTail or ReadOldTail; both
 * append to info.Inputs, put two points per change with AddChange and finish a curve with
 * CloseInput. info.BlockCount must be set before the call, because the end time of the curves
 * comes from it. Damage ends in a warning, and the inputs finished before it stay.
 */
#include "oscillograph/readers/ZiriziInputs.h"

#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "oscillograph/readers/ReaderFiles.h"
#include "oscillograph/readers/ReaderText.h"
#include "platform/ByteStream.h"

namespace {

// The marks contain zero bytes, so the length 8 is given explicitly; a plain C string would end at
// the first zero.
bool StartsWith(std::string_view s, const char (&mark)[8]) {
    return s.size() >= 8 && s.compare(0, 8, std::string_view(mark, 8)) == 0;
}

/// Ends an input's step curve: its first point at 0 with the state after it, a point at the
/// last sample with the state before it.
void CloseInput(TSignalDyscret& input, double endTime) {
    // An input without points gets one here, so that front() and back() below are valid; its curve
    // becomes two points of state 0.
    if (input.Points.empty()) input.Points.push_back({});
    input.Points.front().Time = 0;
    // Points[1] belongs to the first change and holds the state before it. One change to 1 at 0.5
    // s ends as (0, 0), (0.5, 0), (0.5, 1), (end, 1).
    input.Points.front().State = input.Points.size() > 1 ? input.Points[1].State : 0;
    input.Points.push_back({endTime, input.Points.back().State});
}

void AddChange(TSignalDyscret& input, double time, int32_t state) {
    // Any nonzero state counts as 1; the state before the change is derived as its opposite,
    // without a look at the points already there.
    const int32_t s = state != 0 ? 1 : 0;
    input.Points.push_back({time, 1 - s});
    input.Points.push_back({time, s});
}

void ReadNewTail(std::string_view tail, const TInputNames& names, TZiriziInfo& info,
                 std::vector<std::string>& warnings) {
    tail.remove_prefix(8);
    if (tail.size() < kFlsTailConfigBytes) {
        warnings.push_back("хвост файла с конфигурацией регистратора обрезан");
        return;
    }
    tail.remove_prefix(kFlsTailConfigBytes);
    // A tail that ends right after the configuration has no changes and is accepted without a
    // warning.
    if (tail.empty()) return;
    if (!StartsWith(tail, kFlsChangesMark)) {
        warnings.push_back("после конфигурации регистратора нет метки изменений дискретных входов");
        return;
    }
    tail.remove_prefix(8);
    const double endTime = FlsEndTime(info.BlockCount);
    const auto* p = reinterpret_cast<const uint8_t*>(tail.data());
    const size_t records = tail.size() / 4;
    for (size_t i = 0; i < records; ++i, p += 4) {
        const int number = p[0];
        // Only the last input is compared, so the changes of one input must be adjacent; a number
        // that comes back after another one opens a second entry.
        if (info.Inputs.empty() || info.Inputs.back().Number != number) {
            if (!info.Inputs.empty()) CloseInput(info.Inputs.back(), endTime);
            TSignalDyscret input;
            input.Number = number;
            input.Name = names.NameOf(number);
            // Holds the place of the point at 0, which CloseInput fills once the first change is
            // known.
            input.Points.push_back({});
            info.Inputs.push_back(std::move(input));
        }
        // The bytes 05 01 F4 01 mean that input 5 goes to 1 at 500 / 1000 = 0.5 s.
        AddChange(info.Inputs.back(), LoadLe16(p + 2) / 1000.0, p[1]);
    }
    // The loop closes an input only when the next one begins, so the last one is closed here.
    if (!info.Inputs.empty()) CloseInput(info.Inputs.back(), endTime);
    if (tail.size() % 4 != 0)
        warnings.push_back("последняя запись изменений дискретных входов обрезана");
}

void ReadOldTail(std::string_view tail, TZiriziInfo& info, std::vector<std::string>& warnings) {
    ByteReader r(tail);
    const double endTime = FlsEndTime(info.BlockCount);
    try {
        const double first = r.F64();
        r.F64();
        const double stamp = r.F64();
        // Otherwise TriggerTime stays 0, for which ReadFls takes a fixed offset.
        if (std::isfinite(first) && std::isfinite(stamp) && stamp >= first)
            info.TriggerTime = TimeToSeconds(stamp - first);
        const int32_t count = r.I32();  // a cut tail keeps the inputs before the cut
        if (count < 0) throw ReadError("negative input count");
        for (int32_t i = 0; i < count; ++i) {
            TSignalDyscret input;
            input.Number = r.I32();
            const int32_t length = r.Count(1);
            input.Name = DecodeRecordText(r.RawString(static_cast<size_t>(length)));
            const int32_t flag = r.I32();
            const int32_t changes = r.Count(12);
            if (flag != 1) {
                // The changes must still be passed over, 8 bytes of time and 4 of state each, or
                // the next input's number would be read from the wrong place.
                r.Skip(static_cast<size_t>(changes) * 12);  // no change inside the record
                continue;
            }
            if (input.Name.empty()) input.Name = "DC" + std::to_string(input.Number);
            input.Points.push_back({});
            for (int32_t c = 0; c < changes; ++c) {
                double t = r.F64();
                const int32_t s = r.I32();
                if (!std::isfinite(t)) t = 0;
                AddChange(input, t, s);
            }
            CloseInput(input, endTime);
            // Added only when complete: a ReadError drops the input being read, and the warning
            // counts whole inputs.
            info.Inputs.push_back(std::move(input));
        }
    } catch (const ReadError&) {
        warnings.push_back("хвост файла с изменениями дискретных входов повреждён: прочитано " +
                           std::to_string(info.Inputs.size()) + " входов");
    }
}

}  // namespace

void ReadFlsTail(std::string_view tail, const TInputNames& names, TZiriziInfo& info,
                 std::vector<std::string>& warnings) {
    if (tail.empty() || StartsWith(tail, kFlsChangesMark)) return;
    // The old form has no mark of its own, so whatever does not begin with the new mark is read as
    // old.
    if (StartsWith(tail, kFlsNewTailMark))
        ReadNewTail(tail, names, info, warnings);
    else
        ReadOldTail(tail, info, warnings);
}
