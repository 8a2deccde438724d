#pragma once
// The analog measuring inputs of the test set: their configuration (thresholds that start or
// stop the device, fix the time, end composite steps or switch binary outputs; measuring
// functions and mutual angles) and the commands that carry it to the test set.
//
// Inputs are counted from 0: 0..2 the voltage inputs, 3..5 the current inputs. The command of
// input c is 0x30 + 0x10 * c + k (TestSetCommands.h: AnalogInputCommand).

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ByteStream.h"

/// One threshold condition of an analog input.
struct TAnalogInputCondition {
    bool Enabled = false;
    double Threshold1 = 0;  ///< V or A (tenfold A with Divide10)
    double Threshold2 = 0;  ///< V or A; used by the binary-output condition only
    int32_t Mode = 0;       ///< 0..2: the item of the condition's mode list
    friend bool operator==(const TAnalogInputCondition&, const TAnalogInputCondition&) = default;
};

/// Conditions of an input, in this order.
enum TAnalogCondition : int {
    acStartDevice = 0,  ///< "Запуск устройства"
    acStopDevice = 1,   ///< "Остановка устройства"
    acFixTime = 2,      ///< "Фиксация времени"
    acStopRegime = 3,   ///< "Остановка режима"
    acStartOutput = 4,  ///< "Запуск бинарного выхода"
};

/// One analog input.
struct TAnalogInputChannel {
    /// A current input whose thresholds are entered tenfold and sent divided by 10.
    bool Divide10 = false;
    std::array<TAnalogInputCondition, 5> Conditions{};
    /// Measuring functions: constant and variable component, maximum, minimum, frequency.
    std::array<bool, 5> Functions{};
    /// Measure the mutual angle with input j (the input's own entry unused).
    std::array<bool, 6> Angles{};
    friend bool operator==(const TAnalogInputChannel&, const TAnalogInputChannel&) = default;
};

using TAnalogInputConfig = std::array<TAnalogInputChannel, 6>;

/// The program's configuration of the six inputs: everything off at start, never stored.
extern TAnalogInputConfig AnalogInputConfig;

/// Whether input c (0..5) is a current input.
constexpr bool IsCurrentInput(int c) {
    return c >= 3 && c <= 5;
}

/// The largest threshold (in magnitude) of input c: 512 V for voltages; 512 for a current
/// input with Divide10, else 51.2 A.
double AnalogThresholdLimit(int c, bool divide10);

/// The 16-bit word of threshold T of input c: round(|T| * 64 * f) (halves to even), f = 0.1 for
/// a current input with Divide10 else 1, limited to 0x7FFF so that the limits stay apart from
/// zero and from each other; then with bit 15 set for T >= 0, or xor 0x7FFF for T < 0.
uint16_t AnalogThresholdWord(double T, int c, bool divide10);

/// Mode byte of a condition: Mode + 1.
uint8_t AnalogModeByte(const TAnalogInputCondition& cond);

// ---- the messages (command byte and the bytes that follow) ----

/// Condition b (acStartDevice, acStopDevice or acFixTime) of input c: command k = 5, 6 or 4,
/// then the mode byte and the threshold word (low byte first), or 00 00 00 when disabled.
Bytes AnalogConditionMessage(const TAnalogInputConfig& config, int c, int b);
/// Function j (0..4) of input c on (k = 0) or off (k = 1).
Bytes AnalogFunctionMessage(const TAnalogInputConfig& config, int c, int j);
/// The mutual angle of input c with input j on or off: k = 0 or 1, then 05 and j.
Bytes AnalogAngleMessage(const TAnalogInputConfig& config, int c, int j);
/// The binary outputs started by input c (k = 7): for each output the mode byte of the
/// binary-output condition and its two threshold words, or five 00 bytes.
Bytes AnalogOutputsMessage(const TAnalogInputConfig& config, int c,
                           const std::array<bool, 8>& outputs);
/// The composite steps that end on input c (k = 8): the count (at most 255 steps are sent),
/// then per step its number, the mode byte and threshold word of the stop-regime condition.
Bytes AnalogStepListMessage(const TAnalogInputConfig& config, int c, const std::vector<int>& steps);

// ---- sending through the link (DataModuleCom); a failing command is skipped ----

void SendAnalogInputCondition(int c, int b);
void SendAnalogFunction(int c, int j);
void SendAnalogAngle(int c, int j);
/// Every input below AnalogInputCount: its three conditions; then, with the measuring
/// functions, its five functions and its angles with every input below the count. With
/// clearWindows the analog-inputs and angles windows are emptied afterwards.
void SendAnalogInputConfig(bool clearWindows);
/// Nothing while AnalogInputCount is below 1.
void SendAnalogInputOutputs(int c, const std::array<bool, 8>& outputs);
/// Nothing while AnalogInputCount is below 1.
void SendAnalogInputStepList(int c, const std::vector<int>& steps);
