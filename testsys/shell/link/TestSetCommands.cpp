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
