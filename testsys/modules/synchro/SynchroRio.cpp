// The RIO import of the synchronizer test object: the DEVICE block into the configuration, the
// SYNCHRO and CHARSYNC blocks into the synchronizer's settings.
//
// Lines hold a keyword and its value; "BEGIN <name>" opens a block and "END" goes back to no
// block, whatever was open (blocks do not nest). Keywords and block names are compared as they
// stand. A number is the first comma-separated field of the value with '.' as the decimal
// separator; a value that does not convert or lies outside its range gives that key's fallback.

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

/// The value's first comma field as a number within lo..hi (ends included), else `fallback`.
double RioValue(const std::string& value, double lo, double hi, double fallback) {
    double v = 0;
    if (!TryStrToFloat(ExtractField(1, ',', value), v)) return fallback;
    return v >= lo && v <= hi ? v : fallback;
}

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

template <size_t N>
bool ReadNumericKey(TObjSynchro& o, const NumericKey (&table)[N], const std::string& key,
                    const std::string& value) {
    for (const NumericKey& k : table)
        if (key == k.Key) {
            o.*k.Field = RioValue(value, k.Lo, k.Hi, k.Fallback);
            return true;
        }
    return false;
}

}  // namespace

void TObjSynchro::ReadRioSynchroKey(const std::string& key, const std::string& value) {
    if (ReadNumericKey(*this, kSynchroKeys, key, value)) return;
    if (key == "STARTING")
        OutputSignal = ParseRioOutputSignal(value);
    else if (key == "PHASE-SEQUENCE1")
        PhaseSequence1 = ParseRioPhaseSequence(value);
    else if (key == "PHASE-SYSTEM1")
        PhaseSystem1 = ParseRioPhaseSystem(value);
    else if (key == "PHASE-SEQUENCE2")
        PhaseSequence2 = ParseRioPhaseSequence(value);
    else if (key == "PHASE-SYSTEM2")
        PhaseSystem2 = ParseRioPhaseSystem(value);
}

void TObjSynchro::ReadRioCharKey(const std::string& key, const std::string& value) {
    ReadNumericKey(*this, kCharKeys, key, value);
}

TRioLimits TObjSynchro::ImportRio(std::string_view Text) {
    TRioMaxima maxima(Config);
    RioBlock block = RioBlock::None;
    ForEachRioLine(Text, [&](const std::string& line, size_t number) {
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
            ReadRioSynchroKey(key, ExtractAfterFirstWord(line));
        } else if (block == RioBlock::CharSync) {
            ReadRioCharKey(key, ExtractAfterFirstWord(line));
        }
        return true;
    });
    return LimitImportedConfig(Config, maxima);
}
