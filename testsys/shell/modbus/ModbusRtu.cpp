/*
 * Turns a relay request into the bytes of one RTU frame and judges the packet that answers it. A
 * request goes through BuildModbusFrame, where an empty result means there is nothing to send; the
 * answer goes through CheckModbusReplyBytes, and ModbusReplyWordCount and ModbusReplyWord then
 * take the data out of a read reply that passed. Both directions share ModbusCRC. No state is kept
 * between calls, since the lookup table is a compile-time constant.
 */
#include "testsys/shell/modbus/ModbusRtu.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // Entry i is what byte i becomes after eight shifts, low bit first. For i = 1 the first
        // shift gives 0xA001 and the seven after it end at 0xC0C1.
        uint16_t crc = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<uint16_t>(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> CrcTable = MakeCrcTable();

void PutWord(std::vector<uint8_t>& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w >> 8));
    out.push_back(static_cast<uint8_t>(w & 0xFF));
}

// Byte count a read reply must carry.
int ExpectedByteCount(const TModbusRequest& r) {
    // Function 30 carries one word beyond the requested ones: Count 10 gives 22 bytes, where the
    // other reads give 20.
    return r.Function == mfDeviceRead ? 2 * r.Count + 2 : 2 * r.Count;
}

bool EchoesStart(uint8_t function) {
    return function == mfWriteSingle || function == mfWriteMultiple || function == mfDeviceWrite;
}

}  // namespace

uint16_t ModbusCRC(const uint8_t* bytes, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ CrcTable[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}

uint16_t MakeWordHiLo(uint8_t hi, uint8_t lo) {
    return static_cast<uint16_t>(hi * 256 + lo);
}

int32_t MakeLongHiLo(int32_t hi, int16_t lo) {
    // The shift is done unsigned so that a negative hi is well defined, and lo must not be
    // sign-extended: hi 1 with lo -1 gives 65536 + 65535 = 131071.
    return static_cast<int32_t>((static_cast<uint32_t>(hi) << 16) + static_cast<uint16_t>(lo));
}

uint16_t SwapBytes(uint16_t w) {
    return static_cast<uint16_t>((w >> 8) | (w << 8));
}

int BaudRateToCode(int baud) {
    switch (baud) {
        case 9600:
            return 1;
        case 19200:
            return 2;
        case 38400:
            return 3;
        case 57600:
            return 4;
        case 115200:
            return 5;
        default:
            return 0;
    }
}

std::vector<uint8_t> BuildModbusFrame(const TModbusRequest& r, uint16_t deviceWord,
                                      std::span<const uint16_t> writeValues) {
    std::vector<uint8_t> frame;
    const bool block = r.Function == mfWriteMultiple;
    if (block && r.Count > writeValues.size()) return frame;
    // Address, function and two words make the 6, the CRC the final 2. Function 16 with Count 3
    // gives 6 + 7 + 2 = 15.
    const size_t length =
        6 + (r.Function == mfDeviceWrite ? 2 : 0) + (block ? 1 + 2 * size_t{r.Count} : 0) + 2;
    if (length > ModbusTxBufferSize) return frame;
    frame.reserve(length);
    frame.push_back(r.Address);
    frame.push_back(r.Function);
    PutWord(frame, r.Start);
    PutWord(frame, r.Count > 0 ? r.Count : r.Value);
    if (r.Function == mfDeviceWrite) PutWord(frame, deviceWord);
    if (block) {
        frame.push_back(static_cast<uint8_t>((2 * r.Count) & 0xFF));
        for (size_t i = 0; i < r.Count; ++i) PutWord(frame, writeValues[i]);
    }
    const uint16_t crc = ModbusCRC(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

bool IsModbusRead(uint8_t function) {
    return function == mfReadCoils || function == mfReadHolding || function == mfReadInput ||
           function == mfDeviceRead;
}

bool ModbusRequestRepeatable(const TModbusRequest& request) {
    const uint8_t f = request.Function;
    return IsModbusRead(f) || f == mfWriteSingle || f == mfWriteMultiple || f == mfDeviceWrite;
}

ModbusReplyFault CheckModbusReplyBytes(const TModbusRequest& r, std::span<const uint8_t> reply) {
    const size_t n = reply.size();
    const bool read = IsModbusRead(r.Function);
    // These minimums keep the fixed indexes below and the n - 2 of the CRC inside the packet.
    if (n < (read ? 5u : 6u)) return ModbusReplyFault::TooShort;
    if (reply[0] != r.Address) return ModbusReplyFault::Address;
    if (reply[1] != r.Function) return ModbusReplyFault::Function;
    if (read) {
        // The count on the wire is one byte, so a request whose expected count exceeds 255 cannot
        // match.
        if (reply[2] != ExpectedByteCount(r)) return ModbusReplyFault::ByteCount;
        if (n != size_t{reply[2]} + 5) return ModbusReplyFault::Length;
    } else if (EchoesStart(r.Function)) {
        if (MakeWordHiLo(reply[2], reply[3]) != r.Start) return ModbusReplyFault::StartEcho;
    } else {
        return ModbusReplyFault::Function;  // not a function of this link
    }
    // The CRC comes last, so a damaged address byte is reported as Address, not Crc.
    const uint16_t crc = ModbusCRC(reply.data(), n - 2);
    if (reply[n - 2] != (crc & 0xFF) || reply[n - 1] != (crc >> 8)) return ModbusReplyFault::Crc;
    return ModbusReplyFault::None;
}

size_t ModbusReplyWordCount(std::span<const uint8_t> reply, uint8_t function) {
    if (!IsModbusRead(function) || reply.size() < 5) return 0;
    // The smaller of the announced and the present data bytes counts: 10 announced in a 9-byte
    // packet gives min(10, 4) / 2 = 2 words.
    return std::min<size_t>(reply[2], reply.size() - 5) / 2;
}

uint16_t ModbusReplyWord(std::span<const uint8_t> reply, size_t k) {
    return MakeWordHiLo(reply[3 + 2 * k], reply[4 + 2 * k]);
}
