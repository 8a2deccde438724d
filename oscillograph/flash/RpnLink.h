#pragma once
// The link to the flash of the on-load tap-changer recorder: the lines of the DataFlash link
// (DataFlashLink.h: data register value OR 0xBE, chip select on data bit 6, data out on data
// bit 0, a clock pulse = control 1 then 0, data in on status bit 7, most significant bit
// first), with the recorder's own habits:
//   - select and deselect write the data register twice;
//   - a received bit: a clock pulse, then the status register read twice, the second read
//     giving the bit;
//   - status (RpnReadStatus): opcode 0x57, one extra clock pulse, two bytes received, the second
//     the status; polled until its bit 7 is set, at most 10 001 times, 0xFF when the first
//     10 000 did not show ready;
//   - address (RpnSendAddress): 14 bits of the page number (bit 13 first), 10 bits of byte
//     address 0, then 33 clock pulses;
//   - page read (RpnReadPage): a status read, then opcode 0x52 (main memory page read), the
//     address and 256 words, each the first byte received times 256 plus the second.
// No identification, no buffer and no page sum.

#include <array>
#include <cstdint>

#include "platform/ParallelPort.h"

class TRpnLink {
public:
    static constexpr int kStatusPolls = 10000;
    static constexpr size_t kPageWords = 256;

    explicit TRpnLink(ParallelPort& port) : port_(port) {}

    void RpnWriteData(uint8_t value);  // value OR 0xBE
    void RpnWriteControl(uint8_t value);
    uint8_t RpnReadStatusPort();
    void RpnClock();
    void RpnSendByte(uint8_t value);
    uint8_t RpnReceiveByte();
    void RpnSendAddress();
    uint8_t RpnReadStatus();
    /// Reads page RpnPageNumber into RpnPageBuffer.
    void RpnReadPage();
    /// A status read; false when the recorder never reported ready.
    bool RpnCheckReady();

    uint16_t RpnPageNumber = 0;
    std::array<uint16_t, kPageWords> RpnPageBuffer{};

    bool PortFailed() const { return port_.Failed(); }

private:
    void Select();
    void Deselect();

    ParallelPort& port_;
};
