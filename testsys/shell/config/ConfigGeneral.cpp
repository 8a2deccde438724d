/*
 * Loads, saves and corrects one test object's test-set configuration, derives its
 * primary/secondary ratios and builds the byte messages that set up the binary inputs and outputs.
 * Loading works on a copy: ranges are limited, contact modes corrected and the ratios computed
 * last, and then the copy replaces the object. Nothing in the stored block marks a field, so each
 * read routine must keep the field order of its write routine. RIO lines change single fields and
 * leave the ratios alone, so SetPrimaryMode has to run afterwards. Finished messages go out
 * through the shared DataModuleCom; without a connection the send methods return true and send
 * nothing.
 */
#include "testsys/shell/config/ConfigGeneral.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "graphlib/core/TextUtils.h"
#include "graphlib/zones/RioReplacements.h"
#include "platform/MessageService.h"
#include "platform/SerialPort.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Divides a line-to-line voltage into a phase voltage: 110000 V gives about 63508.5 V.
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kNominalPhaseVoltage = 57.735026918962575;  // 100/sqrt(3) V, as stored

/// True when x is a whole index in 0..count-1 after rounding (halves to even).
bool RoundsToIndex(double x, int count) {
    // Infinity and NaN are refused before rounding. For a count of 8, 6.5 rounds to 6 and fits,
    // while 7.5 rounds to 8 and does not.
    if (!std::isfinite(x)) return false;
    const double k = std::nearbyint(x);
    return k >= 0 && k < count;
}

/// Lowers `value` to `limit` when above it (or not a number).
void LimitTo(double& value, double limit) {
    // The negated comparison is deliberate in effect: NaN fails every comparison, so `value >
    // limit` would let it through.
    if (!(value <= limit)) value = limit;
}

/// Whole sample periods in `seconds` (> 0), halves to even, limited to what an Int32 holds.
int32_t StepsOf(double seconds) {
    const double steps = std::nearbyint(seconds / DeviceSamplePeriod);
    // Catches NaN as well as negative counts. The upper test must also come before the cast,
    // because converting a double that an int32_t cannot hold is undefined.
    if (!(steps >= 0)) return 0;
    if (steps >= 2147483647.0) return 2147483647;
    return static_cast<int32_t>(steps);
}

// Must read in the order WriteInput writes. The contact state is not in the record, so it keeps
// the value it had.
void ReadInput(ByteReader& f, TContact& c) {
    c.Enabled = f.Bool();
    c.Name = ReadFileString(f);
    c.Reserved1 = f.F64();
    c.Reserved2 = f.I32();
    c.Mode = f.I32();
    c.Value = f.F64();
    c.Action = f.I32();
    // Runs once both Mode and Value are known, since the allowed values depend on the mode.
    SanitizeContactMode(c, false);
}

void WriteInput(ByteWriter& f, const TContact& c) {
    f.Bool(c.Enabled);
    WriteFileString(f, c.Name);
    f.F64(c.Reserved1);
    f.I32(c.Reserved2);
    f.I32(c.Mode);
    f.F64(c.Value);
    f.I32(c.Action);
}

// Differs from an input record by the start state after the name and the pulse at the end;
// WriteOutput has the same order.
void ReadOutput(ByteReader& f, TContact& c) {
    c.Enabled = f.Bool();
    c.Name = ReadFileString(f);
    c.State = f.I32();
    c.Reserved1 = f.F64();
    c.Reserved2 = f.I32();
    c.Mode = f.I32();
    c.Value = f.F64();
    c.Action = f.I32();
    c.Pulse = f.F64();
    SanitizeContactMode(c, true);
    // The present state is not stored, so the lamp begins at the start state just read.
    c.Present = c.State;
}

void WriteOutput(ByteWriter& f, const TContact& c) {
    f.Bool(c.Enabled);
    WriteFileString(f, c.Name);
    f.I32(c.State);
    f.F64(c.Reserved1);
    f.I32(c.Reserved2);
    f.I32(c.Mode);
    f.F64(c.Value);
    f.I32(c.Action);
    f.F64(c.Pulse);
}

}  // namespace

void WriteValueRange(ByteWriter& w, const TValueRange& r) {
    w.F64(r.Default);
    w.F64(r.Min);
    w.F64(r.Max);
    w.F64(r.Step);
}

TValueRange ReadValueRange(ByteReader& r) {
    // One statement per read fixes the order; as arguments of a single call the reads could be
    // evaluated in any order.
    TValueRange v;
    v.Default = r.F64();
    v.Min = r.F64();
    v.Max = r.F64();
    v.Step = r.F64();
    return v;
}

// The maxima are copied from the table at construction. A later change of the table does not reach
// this object by itself; LimitRanges can lower the maxima on a load but does not raise them.
TRangeVectDiagram::TRangeVectDiagram()
    : URange{kNominalPhaseVoltage, 0, DeviceRangeTable.UMaxAC, 1.0},
      UAngleRange{0, -360, 360, 1.0},
      IRange{1.0, 0, DeviceRangeTable.IMaxAC, 0.1},
      IAngleRange{0, -360, 360, 1.0} {}

void TRangeVectDiagram::Read(ByteReader& f) {
    URange = ReadValueRange(f);
    UAngleRange = ReadValueRange(f);
    IRange = ReadValueRange(f);
    IAngleRange = ReadValueRange(f);
}

void TRangeVectDiagram::Write(ByteWriter& f) const {
    WriteValueRange(f, URange);
    WriteValueRange(f, UAngleRange);
    WriteValueRange(f, IRange);
    WriteValueRange(f, IAngleRange);
}

TRangeVectDirectDiagram::TRangeVectDirectDiagram()
    : URange{kNominalPhaseVoltage, 0, DeviceRangeTable.UMaxDC, 1.0},
      IRange{5.0, 0, DeviceRangeTable.IMaxDC, 0.1} {}

void TRangeVectDirectDiagram::Read(ByteReader& f) {
    URange = ReadValueRange(f);
    IRange = ReadValueRange(f);
}

void TRangeVectDirectDiagram::Write(ByteWriter& f) const {
    WriteValueRange(f, URange);
    WriteValueRange(f, IRange);
}

// The identity texts and Phases are not in the block, so loading leaves them as they were.
void TConfigParent::Read(ByteReader& f) {
    NameStation = ReadFileString(f);
    NameFider = ReadFileString(f);
    NameDevice = ReadFileString(f);
    NameControl = ReadFileString(f);
}

void TConfigParent::Write(ByteWriter& f) const {
    WriteFileString(f, NameStation);
    WriteFileString(f, NameFider);
    WriteFileString(f, NameDevice);
    WriteFileString(f, NameControl);
}

// An accepted index is not rounded in place: 2.4 stays 2.4, and code that uses it must round
// again. An input with mode 2 fails whatever its value, as only outputs can follow an analog
// input.
void SanitizeContactMode(TContact& c, bool isOutput) {
    bool fits;
    switch (c.Mode) {
        case 0:
            fits = std::isfinite(c.Value);
            break;
        case 1:
            fits = RoundsToIndex(c.Value, 8);
            break;
        case 2:
            fits = isOutput && RoundsToIndex(c.Value, 6);
            break;
        default:
            fits = false;
            break;
    }
    if (!fits) {
        // Mode and value are reset together; a leftover index 9 in mode 0 would otherwise count as
        // 9 seconds.
        c.Mode = 0;
        c.Value = 0;
    }
}

TConfigGeneral::TConfigGeneral() = default;

void TConfigGeneral::Read(ByteReader& F, TFileVersion Layout) {
    // Read into a copy so that a damaged block leaves this configuration as it was.
    TConfigGeneral read = *this;
    read.ReadBody(F, Layout);
    *this = std::move(read);
}

void TConfigGeneral::ReadBody(ByteReader& F, TFileVersion Layout) {
    TConfigParent::Read(F);
    FreqNom = F.F64();
    FreqDeviation = F.F64();
    Reserved = F.F64();
    // The earlier layout has no such fields, so reading them there would shift everything after
    // them.
    if (Layout.Major >= 2) {
        Primary = F.Bool();
        UPrimNom = F.F64();
        IPrimNom = F.F64();
    }
    RangeDC.Read(F);
    RangeAC.Read(F);
    // Has to follow both range reads and precede SetPrimaryMode, which divides by the nominal
    // values limited here.
    LimitRanges();
    CurrentKindDiagram = F.I32();
    CurrentKindRamp = F.I32();
    TripInput = F.I32();
    if (TripInput < 0 || TripInput > 8) TripInput = 0;
    for (TContact& c : BinaryIn) ReadInput(F, c);
    for (TContact& c : BinaryOut) ReadOutput(F, c);
    // Passing the flag to its own setter computes the ratios for the loaded values, and turns the
    // flag off if they allow none.
    SetPrimaryMode(Primary);
}

// Each maximum is limited before its nominal value. With a device limit of 20, a stored maximum of
// 30 and nominal of 25 both become 20; in the reverse order the nominal would pass at 25 and end
// above its maximum. Minimum and step are not touched.
void TConfigGeneral::LimitRanges() {
    // Currents: the maximum to the test set, the nominal to the maximum.
    LimitTo(RangeAC.IRange.Max, DeviceRangeTable.IMaxAC);
    LimitTo(RangeAC.IRange.Default, RangeAC.IRange.Max);
    LimitTo(RangeDC.IRange.Max, DeviceRangeTable.IMaxDC);
    LimitTo(RangeDC.IRange.Default, RangeDC.IRange.Max);
    // Voltages the same way, so that no stored maximum asks the test set for more than it has.
    LimitTo(RangeAC.URange.Max, DeviceRangeTable.UMaxAC);
    LimitTo(RangeAC.URange.Default, RangeAC.URange.Max);
    LimitTo(RangeDC.URange.Max, DeviceRangeTable.UMaxDC);
    LimitTo(RangeDC.URange.Default, RangeDC.URange.Max);
}

// A reader must be given Major 2 or higher for this block, or it would take the primary flag for
// the start of the DC ranges.
void TConfigGeneral::Write(ByteWriter& F) const {
    TConfigParent::Write(F);
    F.F64(FreqNom);
    F.F64(FreqDeviation);
    F.F64(Reserved);
    F.Bool(Primary);
    F.F64(UPrimNom);
    F.F64(IPrimNom);
    RangeDC.Write(F);
    RangeAC.Write(F);
    F.I32(CurrentKindDiagram);
    F.I32(CurrentKindRamp);
    F.I32(TripInput);
    for (const TContact& c : BinaryIn) WriteInput(F, c);
    for (const TContact& c : BinaryOut) WriteOutput(F, c);
}

void TConfigGeneral::SetPrimaryMode(bool P) {
    Primary = P;
    const double uNom = RangeAC.URange.Default;
    const double iNom = RangeAC.IRange.Default;
    // Every divisor and both primary values must be above 0: a zero primary voltage would
    // wipe every voltage when switching to primary and divide by zero on the way back.
    bool valid = uNom > 0 && iNom > 0 && UPrimNom > 0 && IPrimNom > 0;
    if (valid) {
        // The primary voltage is line to line and the secondary one is a phase voltage, hence the
        // root of 3; the 1000 turns V into kV. With 110000 V and 57.735 V, KU is 1.1; with 1000 A
        // and 1 A, KI is 1.
        KU = (UPrimNom / kSqrt3) / uNom / 1000;
        KI = IPrimNom / iNom / 1000;
        KZ = KU / KI;
        KS = KU * KI;
        // Checked again after dividing, because extreme but positive nominal values can still
        // overflow to infinity or shrink to zero.
        valid = std::isfinite(KU) && std::isfinite(KI) && std::isfinite(KZ) && std::isfinite(KS) &&
                KU > 0 && KI > 0 && KZ > 0 && KS > 0;
    }
    if (!valid) {
        // The ratios and the flag change together, so primary mode is never left on with ratios
        // that convert nothing.
        KU = KI = KZ = KS = 1.0;
        Primary = false;
    }
}

int32_t OutputSwitchSteps(const TContact& out, double operateMs, double releaseMs) {
    if (out.Mode != OutputModeTime) return 0;
    const double t = out.Value;
    // An output that starts closed opens at its first switching, so the release delay applies; one
    // that starts open needs the operate delay. For a time of 0.5 s and an operate delay of 10 ms
    // the command goes at 0.49 s.
    const double d = (out.State != 0 ? releaseMs : operateMs) / 1000;
    if (!(d < t)) return 0;
    return StepsOf(t - d);
}

int32_t OutputSwitchBackSteps(const TContact& out, double operateMs, double releaseMs) {
    if (out.Mode != OutputModeTime) return 0;
    const double t = out.Value;
    const double p = out.Pulse;
    if (!(p > 0)) return 0;
    // The delays swap here, since switching back is the opposite movement. With a time of 0.5 s, a
    // pulse of 0.2 s, start state 0 and a release delay of 5 ms, the command goes at 0.695 s.
    const double d = (out.State != 0 ? operateMs : releaseMs) / 1000;
    if (!(d < t + p)) return 0;
    return StepsOf(t + p - d);
}

Bytes BinaryOutputConfigBlock(const MasContact48& outputs, const TOutputRelayTimes& times) {
    uint8_t startMask = 0;
    uint8_t timeMask = 0;
    uint8_t pulseMask = 0;
    // Turned round against the contacts: the index is the input and the bits are the outputs it
    // drives. Output 3 following input 5 (Value 4) sets bit 0x04 in entry 4.
    std::array<uint8_t, 8> inputTable{};
    for (int i = 0; i < 8; ++i) {
        const TContact& o = outputs[i];
        // A disabled output sets no bit in the masks or the table. The step loops below still
        // write its eight bytes, because the block has a fixed layout.
        if (!o.Enabled) continue;
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        if (o.State > 0) startMask |= bit;
        if (o.Mode == OutputModeTime) {
            timeMask |= bit;
            if (o.Pulse > 0) pulseMask |= bit;
        } else if (o.Mode == OutputModeBinaryInput && RoundsToIndex(o.Value, 8)) {
            // An output whose reference is no input 1..8 has no place in the table.
            inputTable[static_cast<size_t>(std::nearbyint(o.Value))] |= bit;
        }
    }
    // The byte order is fixed: 2 bytes of start states, 17 of tables, 3 of time masks and 64 of
    // steps make the 86 bytes.
    ByteWriter w;
    w.U8(CmdBinaryOutputConfig);
    w.U8(startMask);
    w.U8(CmdBinaryOutputTables);
    w.Raw(inputTable.data(), inputTable.size());
    w.Raw(inputTable.data(), inputTable.size());
    w.U8(CmdBinaryOutputTimes);
    w.U8(timeMask);
    w.U8(pulseMask);
    for (int i = 0; i < 8; ++i)
        w.I32(OutputSwitchSteps(outputs[i], times.Operate[i], times.Release[i]));
    for (int i = 0; i < 8; ++i)
        w.I32(OutputSwitchBackSteps(outputs[i], times.Operate[i], times.Release[i]));
    return w.Take();
}

// Rounds the reference as RoundsToIndex does, so an accepted Value of 2.4 matches input 2. The
// finite test keeps infinity and NaN from being compared as an index.
std::array<bool, 8> AnalogInputOutputFlags(const MasContact48& outputs, int analogInput) {
    std::array<bool, 8> flags{};
    for (int i = 0; i < 8; ++i) {
        const TContact& o = outputs[i];
        flags[i] = o.Enabled && o.Mode == OutputModeAnalogInput && std::isfinite(o.Value) &&
                   std::nearbyint(o.Value) == analogInput;
    }
    return flags;
}

// An input has one action, so it appears in at most one mask; recording the time and stopping the
// regime set no bit. Input 1 stopping and input 3 starting the device give stop mask 0x01 and
// start mask 0x04.
Bytes BinaryInputConfigBlock(const MasContact8& inputs) {
    uint8_t stopMask = 0;
    uint8_t startMask = 0;
    for (int i = 0; i < 8; ++i) {
        const TContact& c = inputs[i];
        if (!c.Enabled) continue;
        if (c.Action == InputActionStopDevice) stopMask |= static_cast<uint8_t>(1u << i);
        if (c.Action == InputActionStartDevice) startMask |= static_cast<uint8_t>(1u << i);
    }
    return {CmdStopDeviceInputs, stopMask, stopMask, CmdStartDeviceInputs, startMask, startMask};
}

namespace {

double RioNumber(const std::string& value, const std::string& key) {
    // Left unset until the conversion succeeds; the throw below keeps an unset value from being
    // returned.
    double v;
    if (!TryStrToFloat(ExtractFieldSkipEmpty(1, ',', ' ', value), v))
        throw RioConvertError("Значение ключа " + key + " не является числом: " + value + ".");
    return v;
}

int32_t RioInteger(const std::string& value, const std::string& key) {
    int32_t v;
    if (!TryStrToInt(ExtractFieldSkipEmpty(1, ',', ' ', value), v))
        throw RioConvertError("Значение ключа " + key + " не является целым числом: " + value +
                              ".");
    return v;
}

/// x when within lo..hi, else the fallback.
double Within(double x, double lo, double hi, double fallback) {
    // NaN fails both comparisons and gives the fallback. Nothing is noted here, unlike in the
    // `within` lambda of ReadRioDeviceParam.
    return x >= lo && x <= hi ? x : fallback;
}

using TextField = std::string TConfigParent::*;

struct RioTextKey {
    std::string_view key;
    TextField field;
};

// Pairs each text key with the member it fills, so another text key needs just a row here. Three
// rows write names that are also stored in the object file: NameDevice, NameStation and NameFider.
constexpr RioTextKey kRioTextKeys[] = {
    {"NAME", &TConfigParent::NameDevice},
    {"MANUFACTURER", &TConfigParent::Manufacturer},
    {"SERIALNO", &TConfigParent::SerialNo},
    {"DEVICE-TYPE", &TConfigParent::DeviceType},
    {"DEVICE-ADDRESS", &TConfigParent::DeviceAddress},
    {"SUBSTATION", &TConfigParent::NameStation},
    {"SUBSTATION-ADDRESS", &TConfigParent::SubstationAddress},
    {"BAY", &TConfigParent::Bay},
    {"BAY-ADDRESS", &TConfigParent::BayAddress},
    {"PROTECTED-OBJECT-NAME", &TConfigParent::NameFider},
    {"ADDITIONAL-INFO2", &TConfigParent::AdditionalInfo2},
};

}  // namespace

void TConfigGeneral::ReadRioDeviceParam(const std::string& Key, const std::string& Line,
                                        TRioReplacements* replaced) {
    // Text keys are tried first and return at once, without number conversion; the numeric keys
    // follow.
    const std::string value = ExtractAfterFirstWord(Line);
    for (const RioTextKey& k : kRioTextKeys) {
        if (Key == k.key) {
            this->*k.field = RemoveQuotes(value);
            return;
        }
    }
    // As an upper bound it refuses no large number, so only negative values and NaN are replaced.
    // Zero passes, and SetPrimaryMode then falls back to ratios of 1.
    const double inf = std::numeric_limits<double>::infinity();
    const double uMax = DeviceRangeTable.UMaxAC;
    const double iMax = DeviceRangeTable.IMaxAC;
    // The value within lo..hi, else the fallback, noted (as the file's units give it: shown
    // times `shown`).
    const auto within = [&](double x, double lo, double hi, double fallback, double shown = 1) {
        // `x` is already in the object's units, while the note needs the file's. For VNOM a file
        // value of 100 is kept as 57.735, and a replaced one is noted as the phase fallback times
        // the root of 3.
        if (x >= lo && x <= hi) return x;
        if (replaced)
            replaced->Add(Key, ExtractFieldSkipEmpty(1, ',', ' ', value),
                          TRioReplacements::Shown(fallback * shown));
        return fallback;
    };
    if (Key == "PHASES") {
        const int32_t n = RioInteger(value, Key);
        // Any count other than 2 or 3 becomes 3, and the note is made only when that changed the
        // number.
        Phases = n == 2 || n == 3 ? n : 3;
        if (n != Phases && replaced) replaced->Add(Key, std::to_string(n), "3");
    } else if (Key == "VNOM") {
        // Line to line in the file, line to earth in the object.
        RangeAC.URange.Default =
            within(RioNumber(value, Key) / kSqrt3, 0, uMax / kSqrt3, uMax / kSqrt3, kSqrt3);
    } else if (Key == "VMAX-LL") {
        RangeAC.URange.Max = Within(RioNumber(value, Key), 0, uMax, uMax);
    } else if (Key == "VPRIM-LL") {
        // Stays line to line, unlike VNOM, because SetPrimaryMode does the division by the root of
        // 3.
        UPrimNom = within(RioNumber(value, Key), 0, inf, 110000);
    } else if (Key == "INOM") {
        // Judged against the test set, not against IRange.Max, since the lines come one at a time
        // and IMAX may still follow.
        RangeAC.IRange.Default = within(RioNumber(value, Key), 0, iMax, iMax);
    } else if (Key == "IMAX") {
        RangeAC.IRange.Max = Within(RioNumber(value, Key), 0, iMax, iMax);
    } else if (Key == "IPRIM") {
        IPrimNom = within(RioNumber(value, Key), 0, inf, 1000);
    } else if (Key == "FNOM") {
        FreqNom =
            within(RioNumber(value, Key), DeviceRangeTable.FreqMin, DeviceRangeTable.FreqMax, 50);
    } else if (Key == "DEGLITCHTIME") {
        DeglitchTime = within(RioNumber(value, Key), 0, inf, 0);
    } else if (Key == "DEBOUNCETIME") {
        DebounceTime = within(RioNumber(value, Key), 0, inf, 0);
    } else if (Key == "ININOM") {
        IniNom = RioNumber(value, Key);
    } else if (Key == "VLNVN") {
        VlnVn = RioNumber(value, Key);
    }
}

namespace {

/// Sends a message byte by byte; a port error ends it and shows `failureText`. Its data bytes
/// are no commands (a mask 08 is no stop).
bool SendConfigMessage(const Bytes& message, const char* failureText) {
    // Callers must have passed LinkUp first, as the pointer is used here without a test. Only port
    // errors are turned into a message and false; other exceptions go on to the caller.
    try {
        DataModuleCom->SendConfiguration(message);
    } catch (const SerialPortError&) {
        // The test set now holds part of the configuration: the user must know.
        ShowError(std::string(ComPortErrorText) + " " + failureText);
        return false;
    }
    return true;
}

bool LinkUp() {
    return DataModuleCom != nullptr && DataModuleCom->Connected;
}

}  // namespace

Bytes TConfigGeneral::BinaryOutputConfigMessage() const {
    // The order of the two members matters: trip times fill Operate and return times fill Release.
    const TOutputRelayTimes times{Calibration.TimeTripOut, Calibration.TimeReturnOut};
    Bytes message = BinaryOutputConfigBlock(BinaryOut, times);
    // A part is added for each analog input, even one that drives no output, whose flags are then
    // all false.
    for (int a = 0; a < AnalogInputCount; ++a) {
        const Bytes part =
            AnalogOutputsMessage(AnalogInputConfig, a, AnalogInputOutputFlags(BinaryOut, a));
        message.insert(message.end(), part.begin(), part.end());
    }
    return message;
}

bool TConfigGeneral::SendBinaryOutputConfig(bool ResetRunStates) {
    // True here means that nothing failed, not that the test set has the configuration. The run
    // states are not reset on this path either.
    if (!LinkUp()) return true;
    // The reset comes before sending and is not undone if the port then fails.
    if (ResetRunStates)
        for (TContact& o : BinaryOut) o.RunState = 0;
    return SendConfigMessage(BinaryOutputConfigMessage(),
                             "Настройки бинарных выходов не переданы в устройство.");
}

bool TConfigGeneral::SendBinaryInputConfig() {
    // As for the outputs, a missing connection counts as success, so callers see false only after
    // a port error.
    if (!LinkUp()) return true;
    return SendConfigMessage(BinaryInputConfigBlock(BinaryIn),
                             "Настройки бинарных входов не переданы в устройство.");
}
