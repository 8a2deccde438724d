#pragma once
// The one request record of the relay link: what is asked of the relay, the relay variant and
// the write-pass state that the chaining of read and write sequences reads.

#include <cstdint>

/// One Modbus RTU request to an MRZS relay. The link holds the current one; the MRZS window
/// fills it to start a sequence and the chaining rewrites it for every following request.
struct TModbusRequest {
    uint8_t Address = 0;  ///< network address of the relay
    uint8_t Function =
        0;  ///< 1, 3, 4 read; 6 write one; 16 write block; 30 device read; 31 device write
    uint16_t Start = 0;  ///< first register, or the register written
    uint16_t Count = 0;  ///< number of registers; 0: `Value` is sent instead
    uint16_t Value = 0;  ///< value written when `Count` is 0
    int Variant = 0;     ///< 1 MRZS-05L, anything else MRZS-05M; chooses the chaining
    /// When non-zero, a queued MRZS-05L write to a register above 1000 goes here instead.
    uint16_t ReplacementRegister = 0;
    /// MRZS-05L write pass: set from 1 to 2 when a queued write reaches `WatchedRegister`.
    int WriteState = 0;
    uint16_t WatchedRegister = 0;
};

/// Modbus function codes used on the relay link.
enum ModbusFunction : uint8_t {
    mfReadCoils = 1,
    mfReadHolding = 3,
    mfReadInput = 4,
    mfWriteSingle = 6,
    mfWriteMultiple = 16,
    mfDeviceRead = 30,   ///< relay's own: reads like 3, one more word in the reply
    mfDeviceWrite = 31,  ///< relay's own: writes like 6, carries one more word
};
