#pragma once
// What the link records of a run and of the test set: the binary-input changes, the output
// steps and their start times, the step-time table, the deferred command, and what the test set
// reported of itself after the configuration request.

#include <array>
#include <cstdint>
#include <limits>

#include "platform/ByteStream.h"
#include "testsys/shell/link/TestSetReplies.h"

/// One change of a binary input.
struct TBinaryInputEvent {
    int Input = 0;  ///< 0..7
    int State = 0;  ///< > 0: active
    friend bool operator==(const TBinaryInputEvent&, const TBinaryInputEvent&) = default;
};

/// One AC output of a recorded output step.
struct TOutputStateAC {
    double Frequency = 0;  ///< Hz
    double Magnitude = 0;  ///< effective value, V or A
    double Angle = 0;      ///< degrees
};

/// Start times of output steps the test set has not reported: still awaited, and never to come
/// (the port was closed or opened afresh before).
inline constexpr double kStepStartAwaited = -1, kStepStartLost = -2;

/// An AC output step of a run: the six outputs Ua, Ub, Uc, Ia, Ib, Ic.
struct TOutputStepAC {
    double StartTime = kStepStartAwaited;  ///< s from the launch; below 0 until reported
    std::array<TOutputStateAC, 6> Outputs{};
    /// The quantity the run stepped to with this output (TDataModuleCom::NextStepValue); NaN
    /// when the run noted none.
    double RunValue = std::numeric_limits<double>::quiet_NaN();
};

/// A DC output step of a run: the six values as handed to the sample packer (negated), V and A.
struct TOutputStepDC {
    double StartTime = kStepStartAwaited;  ///< s from the launch; below 0 until reported
    std::array<double, 6> Values{};
    double RunValue = std::numeric_limits<double>::quiet_NaN();  ///< as in TOutputStepAC
};

/// One entry of the step-time table.
struct TStepTime {
    int Step = 0;
    double Time = 0;  ///< s from the launch
};

/// The deferred command: sent by TimerNotRealize, acknowledged by the test set.
struct TBufferEndCommand {
    bool Pending = false;
    uint8_t Command = 0;
    Bytes Data;  ///< the bytes after the command byte
    /// Per output Ua..Ic four values: for an AC step [0] magnitude, [1] angle, [2] frequency;
    /// for a DC step (CmdDCStep) [1] the value.
    std::array<std::array<double, 4>, 6> Channels{};
};

/// What the test set reported of itself after the configuration request.
struct TDeviceConfiguration {
    int AnalogInputCount = 6;
    bool AnalogFunctionsAvailable = true;
    bool SoundOn = false;
    bool NetworkSyncAvailable = true;
    bool NetworkSyncOn = false;
    bool GpsAvailable = true;
    bool AuxSupplyAvailable = true;
    bool OutputMaskAvailable = false;
    int AuxSupplyVoltage = 220;  ///< V, as the test set runs it
};
/// What a configuration report says.
TDeviceConfiguration DeviceConfigurationOf(const TConfigurationReply& r);
