// The RIO import of the synchronizer test object: the DEVICE block into the configuration, the
// SYNCHRO and CHARSYNC blocks into the synchronizer's settings.
//
// Lines hold a keyword and its value; "BEGIN <name>" opens a block and "END" goes back to no
// block, whatever was open (blocks do not nest). Keywords and block names are compared as they
// stand. A number is the first comma-separated field of the value with '.' as the decimal
// separator; a value that does not convert or lies outside its range gives that key's fallback,
// and so does a word the key does not know; each fallback taken is noted (TRioReplacements).

#include <algorithm>
#include <limits>

#include "graphlib/core/TextUtils.h"
#include "graphlib/zones/RioZones.h"
#include "platform/ByteStream.h"
#include "testsys/modules/synchro/ObjSynchro.h"
#include "testsys/shell/config/RioImport.h"

namespace {

enum class RioBlock { None, Device, Synchro, CharSync };

constexpr double kInf = std::numeric_limits<double>::infinity();

struct NumericKey {
    const char* Key;
    double TObjSynchro::*Field;
    double Lo, Hi, Fallback;
};

const NumericKey kSynchroKeys[] = {
    {"TCBCLOSE", &TObjSynchro::CBCloseTime, 0, kInf, 0.1},
    {"TG_PHASE_SHIFT", &TObjSynchro::PhaseShift, -360, 360, 0},
};

const NumericKey kCharKeys[] = {
    {"D-VMAX", &TObjSynchro::dUmax, 0, kInf, 2},
    {"D-VMIN", &TObjSynchro::dUmin, -kInf, 0, -2},
    {"VTOLABS", &TObjSynchro::UTolAbs, 0, kInf, 0.06},
    {"VTOLREL", &TObjSynchro::UTolRel, 0, 100, 3},
    {"D-FMAX", &TObjSynchro::dfmax, 0, kInf, 0.1},
    {"D-FMIN", &TObjSynchro::dfmin, -kInf, 0, -0.1},
    {"FTOLABS", &TObjSynchro::FTolAbs, 0, kInf, 0.003},
    {"FTOLREL", &TObjSynchro::FTolRel, 0, 100, 3},
    {"D-PHASEANGLE", &TObjSynchro::CloseAngle, -360, 360, 20},
    {"PHASEANGLE-TOLABS", &TObjSynchro::AngleTolAbs, -360, 360, 0.6},
    {"PHASEANGLE-TOLREL", &TObjSynchro::AngleTolRel, 0, 100, 3},
    {"INNER_LIMIT", &TObjSynchro::DeadZoneInner, 0, kInf, 0.04},
    {"OUTER_LIMIT", &TObjSynchro::DeadZoneOuter, 0, kInf, 0.08},
};

/// A key whose value is a word of a table: its parser (the fallback for any other word) and the
/// word of that fallback.
struct WordKey {
    const char* Key;
    int32_t TObjSynchro::*Field;
    int32_t (*Parse)(std::string_view);
    int32_t Fallback;
    const char* FallbackWord;
};

const WordKey kWordKeys[] = {
    {"STARTING", &TObjSynchro::OutputSignal, ParseRioOutputSignal, 0, "PULSE"},
    {"PHASE-SEQUENCE1", &TObjSynchro::PhaseSequence1, ParseRioPhaseSequence, 0, "L1L2L3"},
    {"PHASE-SYSTEM1", &TObjSynchro::PhaseSystem1, ParseRioPhaseSystem, 3, "L1L2"},
    {"PHASE-SEQUENCE2", &TObjSynchro::PhaseSequence2, ParseRioPhaseSequence, 0, "L1L2L3"},
    {"PHASE-SYSTEM2", &TObjSynchro::PhaseSystem2, ParseRioPhaseSystem, 3, "L1L2"},
};

template <size_t N>
bool ReadNumericKey(TObjSynchro& o, const NumericKey (&table)[N], const std::string& key,
                    const std::string& value, TRioReplacements& replaced) {
    for (const NumericKey& k : table)
        if (key == k.Key) {
            o.*k.Field = replaced.Number(key, ExtractField(1, ',', value), k.Lo, k.Hi, k.Fallback);
            return true;
        }
    return false;
}

void ReadWordKey(TObjSynchro& o, const std::string& key, const std::string& value,
                 TRioReplacements& replaced) {
    for (const WordKey& k : kWordKeys)
        if (key == k.Key) {
            o.*k.Field = k.Parse(value);
            if (o.*k.Field == k.Fallback && value != k.FallbackWord)
                replaced.Add(key, value, k.FallbackWord);
            return;
        }
}

}  // namespace

TRioLimits TObjSynchro::ImportRio(std::string_view Text) {
    TRioReplacements replaced;
    TRioMaxima maxima(Config, &replaced);
    RioBlock block = RioBlock::None;
    ForEachRioLine(Text, replaced, [&](const std::string& line, size_t number) {
        const std::string key = ExtractFirstWord(line);
        if (key == "BEGIN") {
            const std::string name = RemoveSpaces(ExtractAfterFirstWord(line));
            block = name == "DEVICE"     ? RioBlock::Device
                    : name == "SYNCHRO"  ? RioBlock::Synchro
                    : name == "CHARSYNC" ? RioBlock::CharSync
                                         : RioBlock::None;
        } else if (key == "END") {
            block = RioBlock::None;
        } else if (block == RioBlock::Device) {
            maxima.DeviceLine(Config, key, line, number);
        } else if (block == RioBlock::Synchro) {
            const std::string value = ExtractAfterFirstWord(line);
            if (!ReadNumericKey(*this, kSynchroKeys, key, value, replaced))
                ReadWordKey(*this, key, value, replaced);
        } else if (block == RioBlock::CharSync) {
            ReadNumericKey(*this, kCharKeys, key, ExtractAfterFirstWord(line), replaced);
        }
        return true;
    });
    replaced.TextEnded({"DEVICE", "SYNCHRO", "CHARSYNC"}, "прочитанное до конца файла принято");
    return LimitImportedConfig(Config, maxima);
}
