#pragma once
// The commands the program sends to the test set.
//
// A message is one command byte followed by exactly the data bytes that the command defines;
// there is no start marker, length or checksum on this direction. Multi-byte integers are
// little-endian. Downloads are a command byte, a stream and an end sequence. The layout of
// every message is described in docs/testset-protocol.md.

#include <array>
#include <cstdint>
#include <string>

#include "platform/ByteStream.h"

// ---- Command bytes ----
constexpr uint8_t CmdBinaryOutputConfig = 0x03;  ///< starts the 86-byte binary-output block
constexpr uint8_t CmdMultimeterRead = 0x04;      ///< analog-input poll in multimeter mode
constexpr uint8_t CmdWaveformTimed = 0x05;       ///< sample stream + waveform end sequence
constexpr uint8_t CmdWaveform = 0x06;            ///< sample stream + waveform end sequence
constexpr uint8_t CmdCompositeRegime = 0x07;     ///< composite-regime stream + CmdCompositeEnd
constexpr uint8_t CmdStop = 0x08;
constexpr uint8_t CmdPoll = 0x0D;
constexpr uint8_t CmdBinaryOutputTables = 0x21;  ///< inside the binary-output block
constexpr uint8_t CmdBinaryOutputTimes = 0x22;   ///< inside the binary-output block
constexpr uint8_t CmdStopDeviceInputs = 0x23;    ///< + StopMask, StopMask
constexpr uint8_t CmdStartDeviceInputs = 0x24;   ///< + StartMask, StartMask
constexpr uint8_t CmdSoundOff = 0x26;
constexpr uint8_t CmdSoundOn = 0x27;
constexpr uint8_t CmdNetworkSyncOn = 0x29;
constexpr uint8_t CmdNetworkSyncOff = 0x2A;
constexpr uint8_t CmdCompositeEnd = 0xA5;
constexpr uint8_t CmdAboutDevice = 0xE1;
constexpr uint8_t CmdGetConfig = 0xE2;
constexpr uint8_t CmdPassword = 0xE3;          ///< + length (1..16) + characters
constexpr uint8_t CmdGpsStartTime = 0xEA;      ///< + seconds, minutes, hours (UTC)
constexpr uint8_t CmdRelayChannelMask = 0xED;  ///< + one mask byte
constexpr uint8_t CmdStateRequest = 0xF2;
constexpr uint8_t CmdLaunch = 0xF3;
constexpr uint8_t CmdLaunchPlayback = 0xF4;
constexpr uint8_t CmdACOutput = 0xF5;  ///< + the 49-byte AC output block (TestSetPacking.h)
constexpr uint8_t CmdDCStep = 0xF6;    ///< + the 13-byte DC output block (TestSetPacking.h)
constexpr uint8_t CmdMultimeterMode = 0xFE;
constexpr uint8_t CmdEndMarker = 0xFF;

/// Analog-input commands: 0x30 + 0x10 * input (0..5) + k.
constexpr uint8_t CmdAnalogInputBase = 0x30;
constexpr uint8_t AnalogInputCommand(int input, int k) {
    return static_cast<uint8_t>(CmdAnalogInputBase + 0x10 * input + k);
}
constexpr int AnalogInputOn = 0, AnalogInputOff = 1, AnalogInputTimeCondition = 4,
              AnalogInputStartCondition = 5, AnalogInputStopCondition = 6, AnalogInputOutputs = 7,
              AnalogInputSteps = 8;

/// The output sample period of the test set, s (exactly 12/119000 s). Switch times of the
/// binary outputs and step durations of composite regimes are counted in it too.
constexpr double DeviceSamplePeriod = 12.0 / 119000.0;
/// The sample step of synthesised previews and run results, s.
constexpr double PreviewSampleStep = 0.001;
/// The base sample step of the harmonic regime's preview and result, s.
constexpr double HarmonicPreviewStep = 0.001;

/// Bytes of one output sample (six 16-bit values).
constexpr size_t SampleSize = 12;

/// The end sequence of a waveform download: 12 x 00, 12 x FF, 12 x 00.
const std::array<uint8_t, 36>& WaveformEndSequence();
/// The trailer of a waveform step in a composite stream: 12 x FF, 12 x 00, 12 x FF.
const std::array<uint8_t, 36>& CompositeWaveTrailer();

/// The binary-output configuration with every value zero (86 bytes, starting with 03).
Bytes EmptyBinaryOutputConfig();
/// The binary-input configuration with no inputs: 23 00 00 24 00 00.
Bytes EmptyBinaryInputConfig();

/// E3, the length, then the password's characters in code page 1251 (the password is UTF-8
/// text); empty when the password is empty. Longer passwords are cut to 16 characters.
Bytes PasswordCommand(const std::string& passwordUtf8);

/// EA, seconds, minutes, hours of a UTC time of day.
Bytes GpsStartTimeCommand(int hours, int minutes, int seconds);

/// The relay output mask: ED, mask (bits 1..6 = Ua, Ub, Uc, Ia, Ib, Ic).
Bytes RelayChannelMaskCommand(uint8_t mask);

// ---- What the test set keeps of what it is sent ----

/// The settings the test set keeps until it is switched off: for each kind of setting, the last
/// command of that kind it took. The kinds fall in items, each proven by the test set's statuses:
/// five by a register of what it holds of them (TStatusReply::Kept), the sound and the mains
/// synchronisation by a flag. The items: which binary inputs stop or start it (23, 24); how its
/// binary outputs switch (03, and an analog input's part of it, 3x 7); the analog inputs'
/// conditions, functions and angles (3x 0, 1, 4, 5, 6); their step lists (3x 8); the GPS start
/// time (EA); the sound (26/27); the mains synchronisation (29/2A).
enum class TConfigGroup : int {
    Inputs,
    Outputs,
    AnalogInputs,
    AnalogSteps,
    GpsStart,
    Sound,
    NetworkSync
};
constexpr int kConfigGroups = 7;
/// The items proven by a register (the first five).
constexpr int kConfigRegisters = 5;
/// The item of a command code; -1 for a command whose effect the test set does not keep.
int ConfigurationGroup(uint8_t code);
/// Bytes of the configuration command at the start of `m` (its code and data bytes): the
/// whole of `size` when the command is not one of them or longer than what is there.
size_t ConfigurationCommandLength(const uint8_t* m, size_t size);
/// The kind of a settings command (its code; one for both codes of a switch; per input and
/// function or angle for an analog input's 3x 0/1): a later command of the kind replaces it.
uint32_t SettingKind(const uint8_t* m, size_t size);
