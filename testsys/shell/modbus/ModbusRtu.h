#pragma once
// Modbus RTU on the relay link: CRC-16, the request frame and the reply check as pure
// functions from bytes to frames and back. Multi-byte fields on the wire are big-endian
// (high byte first); only the CRC goes low byte first.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "testsys/shell/modbus/ModbusRequest.h"

/// Sizes of the link's buffers.
constexpr size_t ModbusTxBufferSize = 999;        ///< bytes of the longest request frame
constexpr size_t ModbusRxBufferSize = 1001;       ///< bytes of the longest reply packet
constexpr size_t ModbusRegisterImageSize = 3001;  ///< registers 0..3000 of an MRZS-05L read
constexpr size_t ModbusWriteValuesSize = 1001;    ///< words of a function-16 request

/// Modbus CRC-16 (initial value 0xFFFF, reflected polynomial 0xA001), table-driven. On the
/// wire the low byte goes first.
uint16_t ModbusCRC(const uint8_t* bytes, size_t length);

/// Hi × 256 + Lo.
uint16_t MakeWordHiLo(uint8_t hi, uint8_t lo);
/// Hi × 65536 + Lo, Lo taken as unsigned; wraps like 32-bit integer arithmetic.
int32_t MakeLongHiLo(int32_t hi, int16_t lo);
/// Exchanges the two bytes of a word.
uint16_t SwapBytes(uint16_t w);
/// Code of a baud rate in the relay's port setting: 9600 → 1, 19200 → 2, 38400 → 3,
/// 57600 → 4, 115200 → 5, anything else 0.
int BaudRateToCode(int baud);

/// Builds the request frame: address, function, start (hi, lo), then count (hi, lo) when it
/// is above 0 else value (hi, lo); for function 31 the device word (hi, lo); for function 16
/// the byte count (2 × count, low 8 bits) and `Count` words of writeValues, each high byte
/// first; then the CRC low byte first. Returns an empty frame when the request would need more
/// than writeValues holds or more than ModbusTxBufferSize bytes.
std::vector<uint8_t> BuildModbusFrame(const TModbusRequest& request, uint16_t deviceWord,
                                      std::span<const uint16_t> writeValues);

/// Why a reply was refused (None: it is good).
enum class ModbusReplyFault {
    None,
    TooShort,
    Address,
    Function,
    ByteCount,
    Length,
    StartEcho,
    Crc
};

/// Checks a reply packet against the request it answers: byte 0 the address, byte 1 the
/// function; for functions 1, 3 and 4 the byte count 2 × Count (function 1 too: the relays
/// answer two bytes per item), for 30 the byte count 2 × Count + 2, and for these reads a
/// packet of exactly the byte count plus 5 bytes; for 6, 16 and 31 the start echoed in bytes
/// 2..3; finally the CRC of all but the last two bytes against those two (low byte first).
ModbusReplyFault CheckModbusReplyBytes(const TModbusRequest& request,
                                       std::span<const uint8_t> reply);

/// True for the read functions 1, 3, 4 and 30, whose replies carry data words.
bool IsModbusRead(uint8_t function);

/// Whether a request may go out again after its reply failed: a read always; a write only
/// where doing it twice leaves the relay as doing it once. Functions 6, 16 and 31 put given
/// values into registers (the relay's access word of 31 stays valid for a whole write), and
/// the 0 that clears an MRZS-05L list through its head is written once per list register
/// anyway, so one more leaves the list as empty: all of them may be repeated. Any other
/// function is sent once.
bool ModbusRequestRepeatable(const TModbusRequest& request);

/// Number of data words in a checked read reply (its byte count / 2); 0 for writes.
size_t ModbusReplyWordCount(std::span<const uint8_t> reply, uint8_t function);

/// Data word k of a read reply (bytes 3 + 2k, 4 + 2k, high byte first); the caller bounds k.
uint16_t ModbusReplyWord(std::span<const uint8_t> reply, size_t k);

/// Packet size of the reply to a function-3 read of count registers: 2 × count + 5.
constexpr int ModbusReadPacketSize(int count) {
    return 2 * count + 5;
}
