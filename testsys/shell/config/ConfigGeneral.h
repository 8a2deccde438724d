#pragma once
// The test-set configuration that every test object carries: the names that head its
// protocols, the nominal frequency, the AC and DC setting ranges of the six outputs, the
// primary nominal values with the primary/secondary switch and its ratios, and the eight binary
// inputs and eight binary outputs of the test set. Stored as one block inside the object file;
// its binary-input and binary-output part is sent to the test set.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "graphlib/core/DataFileHeader.h"
#include "platform/ByteStream.h"

class TRioReplacements;

/// The allowed range of one quantity; `Default` is its nominal value. Stored as a raw 32-byte
/// block of four little-endian doubles in field order.
struct TValueRange {
    double Default = 0;
    double Min = 0;
    double Max = 0;
    double Step = 0;
    friend bool operator==(const TValueRange&, const TValueRange&) = default;
};

void WriteValueRange(ByteWriter& w, const TValueRange& r);
TValueRange ReadValueRange(ByteReader& r);

/// The AC ranges of the six outputs (secondary units). The maxima come from the test set's
/// range table when the object is made.
class TRangeVectDiagram {
public:
    TRangeVectDiagram();

    TValueRange URange;       // phase-voltage magnitude, V
    TValueRange UAngleRange;  // voltage angle, degrees
    TValueRange IRange;       // current magnitude, A
    TValueRange IAngleRange;  // current angle, degrees

    /// The four ranges as four 32-byte blocks in field order.
    void Read(ByteReader& f);
    void Write(ByteWriter& f) const;
};

/// The DC ranges of the outputs (secondary units).
class TRangeVectDirectDiagram {
public:
    TRangeVectDirectDiagram();

    TValueRange URange;  // DC voltage, V
    TValueRange IRange;  // DC current, A

    void Read(ByteReader& f);
    void Write(ByteWriter& f) const;
};

/// One binary input or output of the test set. Fields that only one of the two kinds uses are
/// noted; the reserved ones are kept so that a file read and written again is unchanged.
struct TContact {
    bool Enabled = false;
    std::string Name;
    /// Input: contact state last reported by the test set (0 open, 1 closed), not stored.
    /// Output: start state chosen by the user, 0 or 1.
    int32_t State = 0;
    int32_t Present = 0;  // present state shown by the lamp, 0 or 1
    double RunTime = 0;   // output: command time of its first switching in this run, s
    double Reserved1 = 0;
    int32_t Reserved2 = 0;
    /// Input: 0 a fixed reference time `Value` (s), 1 the first trip of input `Value`+1.
    /// Output: 0 switched by time, 1 by binary input `Value`+1, 2 by analog input `Value`+1.
    int32_t Mode = 0;
    /// Input mode 0: reference time, s; mode 1: index 0..7 of the reference input.
    /// Output mode 0: switch time T, s from the run start; modes 1, 2: index of the input.
    double Value = 0;
    /// Input: 0 record the time, 1 stop the regime, 2 stop the device, 3 start the device.
    /// Output: not used, kept in files.
    int32_t Action = 0;
    double Pulse = 0;         // output mode 0: time P after which it switches back, s; 0 stays
    int32_t RunState = 0;     // output: 0 waiting, 1 switched, 2 switched back (this run)
    int32_t DeviceState = 0;  // output: state reported by the test set, 0 or 2^i
};

using MasContact8 = std::array<TContact, 8>;   // binary inputs 1..8
using MasContact48 = std::array<TContact, 8>;  // binary outputs 1..8

/// Actions of a binary input.
enum : int32_t {
    InputActionRecordTime = 0,   // "Фиксация времени"
    InputActionStopRegime = 1,   // "Остановка режима"
    InputActionStopDevice = 2,   // "Остановка устройства"
    InputActionStartDevice = 3,  // "Запуск устройства"
};

/// Modes of a binary output.
enum : int32_t {
    OutputModeTime = 0,
    OutputModeBinaryInput = 1,
    OutputModeAnalogInput = 2,
};

/// A number in a RIO DEVICE line that does not convert; the importer that handed the line
/// over decides what follows. Its text says the key and the value in the program's words.
class RioConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The names of the object under test, and the identity texts a RIO DEVICE block brings in
/// (kept in memory only).
class TConfigParent {
public:
    std::string NameStation;  // "Станция / подстанция"
    std::string NameFider;    // "Присоединение"
    std::string NameDevice;   // "Устройство"
    std::string NameControl;  // "Проверяющий"

    std::string Manufacturer;
    std::string SerialNo;
    std::string DeviceType;
    std::string DeviceAddress;
    std::string SubstationAddress;
    std::string Bay;
    std::string BayAddress;
    std::string AdditionalInfo2;
    int32_t Phases = 3;  // 2 or 3

    /// The four names, in field order, as length-prefixed code-page-1251 strings.
    void Read(ByteReader& f);
    void Write(ByteWriter& f) const;
};

/// The test-set configuration of one test object.
class TConfigGeneral : public TConfigParent {
public:
    TConfigGeneral();

    double FreqNom = 50.0;       // Hz
    double FreqDeviation = 0.1;  // Hz
    TRangeVectDirectDiagram RangeDC;
    /// `RangeAC.URange.Default` is the nominal phase voltage, `RangeAC.IRange.Default` the
    /// nominal current.
    TRangeVectDiagram RangeAC;
    MasContact8 BinaryIn;
    MasContact48 BinaryOut;
    int32_t CurrentKindDiagram = 0;  // 0 AC, 1 DC
    int32_t CurrentKindRamp = 0;     // 0 AC, 1 DC
    bool Primary = false;            // values shown and entered as primary (kV, kA, MW)
    double Reserved = 0;
    int32_t TripInput = 0;              // 1..8 the input that ends an impedance point, 0 none
    double UPrimNom = 110000;           // primary line-to-line voltage, V
    double IPrimNom = 1000.0;           // primary current, A
    double DeglitchTime = 0;            // from a RIO block only
    double DebounceTime = 0;            // from a RIO block only
    double IniNom = 1.0;                // from a RIO block only
    double VlnVn = 1.7320508075688772;  // from a RIO block only
    double KU = 1.0;                    // primary kV per secondary V
    double KI = 1.0;                    // primary kA per secondary A
    double KZ = 1.0;                    // KU / KI
    double KS = 0;  // KU * KI: primary MW per secondary W; set by the first SetPrimaryMode

    /// Reads the configuration block at the reader's position. `Layout.Major` >= 2 is the
    /// current layout, else the earlier one without the primary flag and primary nominal
    /// values (these then keep their values). Current maxima are limited to the test set, and
    /// voltage maxima too; contact modes outside their tables become mode 0, value 0, and a
    /// trip input other than 0..8 becomes 0. A short or damaged block throws ReadError and
    /// leaves the configuration as it was.
    void Read(ByteReader& F, TFileVersion Layout);
    /// Writes the block in the current layout.
    void Write(ByteWriter& F) const;

    /// Stores the switch and recomputes KU, KI, KZ and KS from the nominal values. When any
    /// of the nominal values is not above 0 the ratios are all 1 and the mode is secondary.
    void SetPrimaryMode(bool P);

    /// Takes one line of a RIO DEVICE block: Key is the line's first word, Line the whole
    /// line with its tabs already turned into blanks. Known keys (upper case, exactly) set
    /// one field, numbers limited to the test set; other keys change nothing. The ratios
    /// are not recomputed. A number that does not convert throws RioConvertError. A value
    /// replaced by its key's fallback is noted in `replaced` when given (the maxima VMAX-LL
    /// and IMAX are judged by the import's limiting step instead).
    void ReadRioDeviceParam(const std::string& Key, const std::string& Line,
                            TRioReplacements* replaced = nullptr);

    /// The binary-output message as it goes to the test set: the 86-byte block with the
    /// calibrated relay delays, then for every analog input the binary outputs it drives.
    Bytes BinaryOutputConfigMessage() const;
    /// Sends the binary-output message when the link is up (nothing otherwise). With
    /// ResetRunStates the outputs' run states go back to waiting first. A port error ends the
    /// message at once and is shown; the result is false then.
    bool SendBinaryOutputConfig(bool ResetRunStates = false);
    /// SendBinaryOutputConfig keeping the outputs' run states.
    bool UpdateBinaryOutputConfig() { return SendBinaryOutputConfig(false); }
    /// Sends the 6-byte binary-input message when the link is up; a port error ends it and is
    /// shown, the result is false then.
    bool SendBinaryInputConfig();

private:
    void ReadBody(ByteReader& F, TFileVersion Layout);
    void LimitRanges();
};

// ---- The binary-input and binary-output configuration messages of the test set ----
//
// Masks: bit i (value 2^i) stands for binary output or input i+1. Multi-byte values are
// little-endian. Switch times travel as whole numbers of the test set's sample period.

constexpr size_t kBinaryOutputConfigSize = 86;
constexpr size_t kBinaryInputConfigSize = 6;

/// The calibrated switching delays of the eight output relays, ms.
struct TOutputRelayTimes {
    std::array<double, 8> Operate{};  // closing delay of output i+1
    std::array<double, 8> Release{};  // opening delay of output i+1
};

/// Sample periods from the run start to the command that switches a mode-0 output, advanced
/// by its relay's delay so that the contact moves at `Value`; 0 in other modes or when the
/// delay is not shorter than the time.
int32_t OutputSwitchSteps(const TContact& out, double operateMs, double releaseMs);
/// The same for switching back at `Value` + `Pulse`; 0 without a pulse.
int32_t OutputSwitchBackSteps(const TContact& out, double operateMs, double releaseMs);

/// The 86-byte binary-output block: 0x03, start mask, 0x21, the input table twice, 0x22, time
/// mask, pulse mask, eight switch steps, eight switch-back steps (Int32 each).
Bytes BinaryOutputConfigBlock(const MasContact48& outputs, const TOutputRelayTimes& times);
/// Flag i set when output i+1 is enabled and driven by analog input `analogInput` (0-based).
std::array<bool, 8> AnalogInputOutputFlags(const MasContact48& outputs, int analogInput);
/// The 6-byte binary-input block: 0x23, stop mask twice, 0x24, start mask twice.
Bytes BinaryInputConfigBlock(const MasContact8& inputs);

/// Brings a contact whose mode or reference does not fit its tables back to mode 0, value 0.
/// `isOutput` selects the output tables (modes 0..2, analog inputs 0..5) over the input ones.
void SanitizeContactMode(TContact& c, bool isOutput);
