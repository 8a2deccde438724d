#pragma once
// The chaining tables of the relay link: which request follows a good reply in the read and
// write sequences of the two relay variants. Pure lookups; the link carries them out.

#include <cstdint>
#include <string>

/// A request the chaining sends next, with the reply it waits for.
struct TModbusChainStep {
    uint8_t Function = 0;
    uint16_t Start = 0;
    uint16_t Count = 0;
    int PacketSize = 0;  ///< bytes of the expected reply
    int TimeOut = 0;     ///< time-out in ticks of 55 ms
};

/// What follows a good reply to a read (functions 1, 3, 4, 30).
enum class ModbusReadAction {
    Next,  ///< send Step
    ReadDone,  ///< end of the MRZS-05L read: decode with 0, "Данные успешно считаны!"
    ReadEnd,  ///< the read-end rule (answered start 256)
    Stop,     ///< the chain ends without a message
};

struct TModbusReadChain {
    ModbusReadAction Action = ModbusReadAction::Stop;
    TModbusChainStep Step;
};

/// The firmware text that switches the MRZS-05M register map.
inline bool IsRelayVersion51(const std::string& relayVersion) {
    return relayVersion == "5.1";
}

/// Looks up the read chain of a variant (1 MRZS-05L, otherwise MRZS-05M) by the start of the
/// answered request.
TModbusReadChain NextReadRequest(int variant, uint16_t answeredStart,
                                 const std::string& relayVersion);

/// What follows a good echo in the MRZS-05M sequential settings write (started at register 64).
enum class ModbusWriteAction {
    Next,  ///< write Register; Function and PacketSize are 0 when they stay as they were
    Done,  ///< end of the write (answered 519)
    Stop,  ///< the chain ends without a message
};

struct TModbusWriteChain {
    ModbusWriteAction Action = ModbusWriteAction::Stop;
    uint16_t Register = 0;
    uint8_t Function = 0;  ///< 0: keep the function
    int PacketSize = 0;    ///< 0: keep the packet size
};

/// Next register of the MRZS-05M sequential settings write after the echo of register S.
/// With firmware "5.1" registers 73, 74 and 80 are skipped and the block runs to 107.
TModbusWriteChain NextSequentialWrite(const std::string& relayVersion, uint16_t answeredStart);
