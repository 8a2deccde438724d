/*
 * Encodes the settings of the analog inputs as byte messages and sends them through DataModuleCom.
 * The message builders work only on the configuration passed to them and return an empty message
 * for an index out of range, which Send skips. The sending functions pass the global
 * AnalogInputConfig, so it has to be up to date before they are called.
 */
#include "testsys/shell/service/AnalogInputs.h"

#include <algorithm>
#include <cmath>

#include "platform/SerialPort.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetCommands.h"

TAnalogInputConfig AnalogInputConfig{};

namespace {

bool ValidInput(int c) {
    return c >= 0 && c < 6;
}

// The low byte goes first: 0x8280 is sent as 80 82.
void PutWord(Bytes& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
}

/// Sends one message; a port that fails skips it.
void Send(const Bytes& message) {
    if (!DataModuleCom || message.empty()) return;
    try {
        DataModuleCom->SendConfiguration(message);
    } catch (const SerialPortError&) {
    }
}

int InputCount() {
    // The clamp keeps the loops of SendAnalogInputConfig inside the six inputs that ValidInput
    // accepts.
    return std::clamp(AnalogInputCount, 0, 6);
}

}  // namespace

// The limits follow from the scaling in AnalogThresholdWord: a current input reaches 3276.8 either
// way, as 51.2 * 64 or as 512 * 64 * 0.1.
double AnalogThresholdLimit(int c, bool divide10) {
    return IsCurrentInput(c) && !divide10 ? 51.2 : 512.0;
}

// Bit 15 is set for zero and above, with the magnitude in 1/64 units below it; for negative values
// it is clear and the magnitude bits are inverted. The words therefore rise with the threshold:
// with factor 1, -10 gives 0x7D7F, 0 gives 0x8000 and 10 gives 0x8280. NaN is encoded like 0.
uint16_t AnalogThresholdWord(double T, int c, bool divide10) {
    const double f = IsCurrentInput(c) && divide10 ? 0.1 : 1.0;
    double scaled = std::fabs(T) * 64.0 * f;
    if (std::isnan(scaled)) scaled = 0;
    // 512 V would give 0x8000: the magnitude must stay within 15 bits.
    scaled = std::min(scaled, 32767.0);
    uint16_t w = static_cast<uint16_t>(std::nearbyint(scaled));  // the default mode: halves to even
    if (T >= 0 || std::isnan(T))
        w |= 0x8000;
    else
        w ^= 0x7FFF;
    return w;
}

// The result is 1 to 3, so an enabled condition never carries the mode byte 0 that stands for a
// disabled one.
uint8_t AnalogModeByte(const TAnalogInputCondition& cond) {
    return static_cast<uint8_t>(std::clamp(cond.Mode, 0, 2) + 1);
}

// The message is four bytes whether the condition is enabled or not. Mode 0 with a threshold of 10
// and no division gives the command, then 01 80 82; a disabled condition gives the command and
// three zeros.
Bytes AnalogConditionMessage(const TAnalogInputConfig& config, int c, int b) {
    static constexpr int kOfCondition[3] = {AnalogInputStartCondition, AnalogInputStopCondition,
                                            AnalogInputTimeCondition};
    if (!ValidInput(c) || b < 0 || b > 2) return {};
    const TAnalogInputChannel& ch = config[c];
    const TAnalogInputCondition& cond = ch.Conditions[b];
    Bytes out{AnalogInputCommand(c, kOfCondition[b])};
    if (cond.Enabled) {
        out.push_back(AnalogModeByte(cond));
        PutWord(out, AnalogThresholdWord(cond.Threshold1, c, ch.Divide10));
    } else {
        out.insert(out.end(), 3, 0);
    }
    return out;
}

Bytes AnalogFunctionMessage(const TAnalogInputConfig& config, int c, int j) {
    if (!ValidInput(c) || j < 0 || j > 4) return {};
    const int k = config[c].Functions[j] ? AnalogInputOn : AnalogInputOff;
    return {AnalogInputCommand(c, k), static_cast<uint8_t>(j)};
}

// Angles share the on and off commands with the functions. The second byte 5 lies just past the
// function numbers 0..4 and tells the two apart; the angle number follows it.
Bytes AnalogAngleMessage(const TAnalogInputConfig& config, int c, int j) {
    if (!ValidInput(c) || !ValidInput(j)) return {};
    const int k = config[c].Angles[j] ? AnalogInputOn : AnalogInputOff;
    return {AnalogInputCommand(c, k), 0x05, static_cast<uint8_t>(j)};
}

Bytes AnalogOutputsMessage(const TAnalogInputConfig& config, int c,
                           const std::array<bool, 8>& outputs) {
    if (!ValidInput(c)) return {};
    const TAnalogInputChannel& ch = config[c];
    const TAnalogInputCondition& cond = ch.Conditions[acStartOutput];
    Bytes out{AnalogInputCommand(c, AnalogInputOutputs)};
    // Each output takes five bytes, zeros when it is not started, so its position in the 41-byte
    // message is fixed. The outputs array alone decides this; cond.Enabled is not consulted.
    for (bool started : outputs) {
        if (!started) {
            out.insert(out.end(), 5, 0);
            continue;
        }
        out.push_back(AnalogModeByte(cond));
        PutWord(out, AnalogThresholdWord(cond.Threshold1, c, ch.Divide10));
        PutWord(out, AnalogThresholdWord(cond.Threshold2, c, ch.Divide10));
    }
    return out;
}

Bytes AnalogStepListMessage(const TAnalogInputConfig& config, int c,
                            const std::vector<int>& steps) {
    if (!ValidInput(c)) return {};
    const TAnalogInputChannel& ch = config[c];
    const TAnalogInputCondition& cond = ch.Conditions[acStopRegime];
    const size_t n = std::min<size_t>(steps.size(), 255);  // the count is one byte
    // Each step adds four bytes after the command and the count, all with the same mode and
    // threshold: steps 3 and 7 make 10 bytes, an empty list 2.
    Bytes out{AnalogInputCommand(c, AnalogInputSteps), static_cast<uint8_t>(n)};
    for (size_t i = 0; i < n; ++i) {
        out.push_back(static_cast<uint8_t>(std::clamp(steps[i], 0, 255)));
        out.push_back(AnalogModeByte(cond));
        PutWord(out, AnalogThresholdWord(cond.Threshold1, c, ch.Divide10));
    }
    return out;
}

void SendAnalogInputCondition(int c, int b) {
    Send(AnalogConditionMessage(AnalogInputConfig, c, b));
}

void SendAnalogFunction(int c, int j) {
    Send(AnalogFunctionMessage(AnalogInputConfig, c, j));
}

void SendAnalogAngle(int c, int j) {
    Send(AnalogAngleMessage(AnalogInputConfig, c, j));
}

void SendAnalogInputConfig(bool clearWindows) {
    const int count = InputCount();
    // Send catches a port error per message, so one failure does not end the loop. Six inputs take
    // 18 messages, or 84 when the functions and angles are available.
    for (int c = 0; c < count; ++c) {
        for (int b = 0; b < 3; ++b) SendAnalogInputCondition(c, b);
        if (!AnalogFunctionsAvailable) continue;
        for (int j = 0; j < 5; ++j) SendAnalogFunction(c, j);
        for (int j = 0; j < count; ++j) SendAnalogAngle(c, j);
    }
    if (clearWindows && DataModuleCom) {
        DataModuleCom->ShowAnalogInputText(0, 0, "");
        DataModuleCom->ShowAngleText(0, 0, "");
    }
}

void SendAnalogInputOutputs(int c, const std::array<bool, 8>& outputs) {
    if (AnalogInputCount < 1) return;
    Send(AnalogOutputsMessage(AnalogInputConfig, c, outputs));
}

void SendAnalogInputStepList(int c, const std::vector<int>& steps) {
    if (AnalogInputCount < 1) return;
    Send(AnalogStepListMessage(AnalogInputConfig, c, steps));
}
