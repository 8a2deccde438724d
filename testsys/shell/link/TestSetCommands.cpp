/*
 * Builds short command messages for the test set and classifies settings commands by their first
 * bytes. ConfigurationCommandLength measures a command at the start of a byte run,
 * ConfigurationGroup gives the item it belongs to, and SettingKind gives a key under which a later
 * command replaces an earlier one. These three split analog-input codes with AnalogK and keep no
 * state.
 */
#include "testsys/shell/link/TestSetCommands.h"

#include <algorithm>

#include "platform/CodePage.h"

const std::array<uint8_t, 36>& WaveformEndSequence() {
    static const std::array<uint8_t, 36> seq = [] {
        std::array<uint8_t, 36> s{};
        std::fill(s.begin() + 12, s.begin() + 24, 0xFF);
        return s;
    }();
    return seq;
}

const std::array<uint8_t, 36>& CompositeWaveTrailer() {
    static const std::array<uint8_t, 36> seq = [] {
        std::array<uint8_t, 36> s{};
        std::fill(s.begin(), s.begin() + 12, 0xFF);
        std::fill(s.begin() + 24, s.end(), 0xFF);
        return s;
    }();
    return seq;
}

// The parts add up to 2 + 17 + 3 + 64 = 86 bytes, the length ConfigurationCommandLength gives for
// this command, so the two must change together.
Bytes EmptyBinaryOutputConfig() {
    ByteWriter w;
    w.U8(CmdBinaryOutputConfig);
    w.U8(0);  // start mask
    w.U8(CmdBinaryOutputTables);
    w.Zeros(16);  // the input table, twice
    w.U8(CmdBinaryOutputTimes);
    w.U8(0);      // time mask
    w.U8(0);      // pulse mask
    w.Zeros(64);  // switch and switch-back times
    return w.Take();
}

Bytes EmptyBinaryInputConfig() {
    return {CmdStopDeviceInputs, 0, 0, CmdStartDeviceInputs, 0, 0};
}

Bytes PasswordCommand(const std::string& passwordUtf8) {
    std::string bytes = ToCp1251(passwordUtf8);
    if (bytes.empty()) return {};
    // Cut after the conversion, when one byte is one character; cutting the UTF-8 text could split
    // a character.
    if (bytes.size() > 16) bytes.resize(16);
    Bytes out{CmdPassword, static_cast<uint8_t>(bytes.size())};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

Bytes GpsStartTimeCommand(int hours, int minutes, int seconds) {
    return {CmdGpsStartTime, static_cast<uint8_t>(seconds), static_cast<uint8_t>(minutes),
            static_cast<uint8_t>(hours)};
}

Bytes RelayChannelMaskCommand(uint8_t mask) {
    return {CmdRelayChannelMask, mask};
}

namespace {

/// The analog-input command's k (0..8) and whether the code is one.
bool AnalogK(uint8_t code, int& k) {
    // 0x47 gives input 4 - 3 = 1 and k = 7. Codes below 0x30 give a negative input and 0x90
    // upwards gives 6 or more. `k` is written even then, so it counts just after a true result.
    const int input = (code >> 4) - (CmdAnalogInputBase >> 4);
    k = code & 0x0F;
    return input >= 0 && input < 6 && k <= AnalogInputSteps;
}

}  // namespace

int ConfigurationGroup(uint8_t code) {
    switch (code) {
        case CmdStopDeviceInputs:
        case CmdStartDeviceInputs:
            return static_cast<int>(TConfigGroup::Inputs);
        case CmdBinaryOutputConfig:
            return static_cast<int>(TConfigGroup::Outputs);
        case CmdGpsStartTime:
            return static_cast<int>(TConfigGroup::GpsStart);
        case CmdSoundOff:
        case CmdSoundOn:
            return static_cast<int>(TConfigGroup::Sound);
        case CmdNetworkSyncOn:
        case CmdNetworkSyncOff:
            return static_cast<int>(TConfigGroup::NetworkSync);
        default:
            break;
    }
    int k = 0;
    if (!AnalogK(code, k)) return -1;
    switch (k) {
        case AnalogInputOutputs:
            return static_cast<int>(TConfigGroup::Outputs);
        case AnalogInputSteps:
            return static_cast<int>(TConfigGroup::AnalogSteps);
        case AnalogInputOn:
        case AnalogInputOff:
        case AnalogInputTimeCondition:
        case AnalogInputStartCondition:
        case AnalogInputStopCondition:
            return static_cast<int>(TConfigGroup::AnalogInputs);
        // k 2 and 3 pass AnalogK but belong to no item.
        default:
            return -1;
    }
}

uint32_t SettingKind(const uint8_t* m, size_t size) {
    if (size == 0) return 0;
    uint8_t code = m[0];
    if (code == CmdSoundOn) code = CmdSoundOff;
    if (code == CmdNetworkSyncOff) code = CmdNetworkSyncOn;
    int k = 0;
    const bool onOff = AnalogK(code, k) && (k == AnalogInputOn || k == AnalogInputOff);
    if (!onOff) return static_cast<uint32_t>(code) << 16;
    // Bit 24 keeps these keys apart from the plain `code << 16` ones. The on/off digit is masked
    // out, so 0x40 0x03 and 0x41 0x03 share the key 0x1400003.
    const uint32_t input = 0x1000000u | (static_cast<uint32_t>(code & 0xF0) << 16);
    // Bit 8 separates an angle from a function of the same number: 0x30 0x05 0x02 gives 0x1300102,
    // function 2 gives 0x1300002.
    if (size >= 3 && m[1] == 0x05) return input | 0x100 | m[2];  // an angle
    return size >= 2 ? input | m[1] : input;                     // a function
}

size_t ConfigurationCommandLength(const uint8_t* m, size_t size) {
    if (size == 0) return 0;
    size_t length = size;
    int k = 0;
    switch (m[0]) {
        case CmdBinaryOutputConfig:
            length = 86;
            break;
        case CmdStopDeviceInputs:
        case CmdStartDeviceInputs:
            length = 3;
            break;
        case CmdSoundOff:
        case CmdSoundOn:
        case CmdNetworkSyncOn:
        case CmdNetworkSyncOff:
            length = 1;
            break;
        case CmdGpsStartTime:
            length = 4;
            break;
        default:
            if (!AnalogK(m[0], k)) break;
            // A step list carries its count: 3 steps make 2 + 4 * 3 = 14 bytes. Outputs (7) and
            // steps (8) are tested before the last branch because they would pass its `>=` too.
            if (k == AnalogInputOn || k == AnalogInputOff)
                length = size >= 2 && m[1] == 0x05 ? 3 : 2;
            else if (k == AnalogInputOutputs)
                length = 41;
            else if (k == AnalogInputSteps)
                length = size >= 2 ? 2 + 4 * size_t{m[1]} : size;
            else if (k >= AnalogInputTimeCondition)
                length = 4;
            break;
    }
    return std::min(length, size);
}
