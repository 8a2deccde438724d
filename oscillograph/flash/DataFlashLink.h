#pragma once
// The serial link to the DataFlash chip of a ZIRIZI recorder's card, driven bit by bit through
// the registers of LPT1:
//   data register    bit 0 serial data to the chip, bit 6 chip select (0 = selected); bits 1-5
//                    and 7 always 1, so every write is the value OR 0xBE: 0xBE selected with
//                    data 0, 0xBF selected with data 1, 0xFE not selected;
//   control register bit 0 the serial clock; a clock pulse writes 1, then 0;
//   status register  bit 7 serial data from the chip.
// Bytes go most significant bit first. A command selects the chip, sends its opcode and the
// rest, sets the control register to 1 and deselects the chip.
//
// A card page is 264 big-endian words (528 bytes): words 0-255 data, 256-262 for the page's
// user, 263 the 16-bit (wrapping) sum of words 0-255.
//
// Chip types by identification (0x9F) and status: 2 and 3 answer 0x1F 0x26 / 0x1F 0x27 and take
// the status opcode 0xD7 and the buffer-read opcode 0xD4; the older types 0 and 1 (status
// density bits 1011 and 1101, and every chip not recognised) take 0x57 and 0x54 and one more
// clock pulse after those opcodes.
//
// One download: OpenPortDriver, FlashInitPort, FlashDetect, FlashTestBuffer, FlashReadPage for
// each page (FlashPageNumber set first), then LptWriteData(0xC0) and ClosePortDriver.

#include <array>
#include <cstdint>
#include <string>

#include "platform/ParallelPort.h"

/// The message of a port driver that cannot be opened.
inline constexpr const char* kPortDriverText =
    "Драйвер паралельного порта не может быть открыт. Проверте наличие драйвера?";

inline constexpr size_t kFlashPageWords = 264;
inline constexpr size_t kFlashDataWords = 256;
using TFlashPage = std::array<uint16_t, kFlashPageWords>;

/// The 16-bit sum of words 0-255 of a page.
uint16_t FlashPageSum(const TFlashPage& page);
/// Whether word 263 holds that sum.
bool FlashPageSumOk(const TFlashPage& page);

/// Opens the port's driver; when it cannot be used, shows kPortDriverText (with the reason on a
/// line of its own) and returns false.
bool OpenPortDriver(ParallelPort& port);
void ClosePortDriver(ParallelPort& port);

class TDataFlashLink {
public:
    static constexpr int kStatusPolls = 10000;
    static constexpr int kPageTries = 3;

    explicit TDataFlashLink(ParallelPort& port) : port_(port) {}

    // --- The registers -----------------------------------------------------------------------
    void LptWriteData(uint8_t value);  // value OR 0xBE
    void LptWriteControl(uint8_t value);
    void LptWriteStatus(uint8_t value);
    uint8_t LptReadStatus();
    void LptClock();

    // --- Bits and bytes ----------------------------------------------------------------------
    void FlashSendByte(uint8_t value);
    uint8_t FlashReceiveByte();
    /// 24 bits: a 0, the 13 bits of FlashPageNumber (bit 12 first), two 0 bits, byte address 0.
    void FlashSendAddress();

    // --- Commands ----------------------------------------------------------------------------
    /// Status register 0xFF, chip deselected, control 1.
    void FlashInitPort();
    /// The chip type and the opcodes that go with it.
    void FlashDetect();
    /// Polls the status up to kStatusPolls times until its bit 7 (ready) is set; 0xFF when it
    /// never was (the caller goes on all the same; TimedOut() tells).
    uint8_t FlashReadStatus();
    /// Main-memory page FlashPageNumber to buffer 1 (0x53).
    void FlashPageToBuffer();
    /// Buffer 1 into FlashPageBuffer.
    void FlashReadBuffer();
    /// FlashPageBuffer into buffer 1 (0x84).
    void FlashWriteBuffer();
    /// Writes 0..263 into the buffer and reads it back; true when a word came back wrong.
    bool FlashTestBuffer();
    /// Reads page FlashPageNumber into FlashPageBuffer, up to kPageTries times until the chip
    /// reported the transfer done and the sum holds; true (failure) when it never did (the
    /// buffer then holds the last try).
    bool FlashReadPage();

    int FlashChipType = 0;
    uint16_t FlashPageNumber = 0;
    TFlashPage FlashPageBuffer{};
    uint8_t StatusOpcode = 0x57;
    uint8_t BufferReadOpcode = 0x54;

    /// The last status poll ran out without the chip reporting ready.
    bool TimedOut() const { return timedOut_; }
    /// Every status poll of the last page read ran out: the chip does not answer.
    bool PageNotReady() const { return pageNotReady_; }
    bool PortFailed() const { return port_.Failed(); }

private:
    bool ExtraClock() const { return FlashChipType < 2; }
    void Select();
    void Deselect();
    uint8_t StatusOnce();

    ParallelPort& port_;
    bool timedOut_ = false;
    bool pageNotReady_ = false;
};
