/*
 * Bit-banged driver that reads pages of a DataFlash chip through the parallel port registers.
 * Every command brackets its bytes between Select and Deselect, and the byte routines rest on
 * LptWriteData and LptClock. FlashDetect has to run before the other commands, since it chooses
 * the opcodes and the extra clock they use. A page read copies the page into the chip's buffer,
 * waits for ready, fetches the buffer and checks its sum; FlashPageNumber and FlashPageBuffer are
 * shared by all these steps.
 */
#include "oscillograph/flash/DataFlashLink.h"

#include "platform/MessageService.h"

namespace {

constexpr uint8_t kDataLines = 0xBE;  // bits 1-5 and 7 always 1
constexpr uint8_t kSelected = 0xBE;   // chip select 0, data 0
constexpr uint8_t kDeselected = 0xFE;
constexpr uint8_t kIdentify = 0x9F;
constexpr uint8_t kPageToBuffer = 0x53;
constexpr uint8_t kBufferWrite = 0x84;

}  // namespace

uint16_t FlashPageSum(const TFlashPage& page) {
    uint16_t sum = 0;
    // The sum wraps at 16 bits: 256 words of 0xFFFF give 0xFF00.
    for (size_t i = 0; i < kFlashDataWords; ++i) sum = static_cast<uint16_t>(sum + page[i]);
    return sum;
}

bool FlashPageSumOk(const TFlashPage& page) {
    return FlashPageSum(page) == page[kFlashPageWords - 1];
}

bool OpenPortDriver(ParallelPort& port) {
    std::string error;
    if (port.Open(error) && port.Active()) return true;
    ShowMessageBox(
        error.empty() ? std::string(kPortDriverText) : std::string(kPortDriverText) + "\n" + error,
        MsgKind::Error, mbOK);
    return false;
}

void ClosePortDriver(ParallelPort& port) {
    port.Close();
}

// --- Registers -----------------------------------------------------------------------------------

void TDataFlashLink::LptWriteData(uint8_t value) {
    // The OR leaves only bits 0 and 6 to the caller. A plain data bit of 0 or 1 has bit 6 clear,
    // so sending bits keeps the chip selected.
    port_.Write(LptRegister::Data, value | kDataLines);
}

void TDataFlashLink::LptWriteControl(uint8_t value) {
    port_.Write(LptRegister::Control, value);
}

void TDataFlashLink::LptWriteStatus(uint8_t value) {
    port_.Write(LptRegister::Status, value);
}

uint8_t TDataFlashLink::LptReadStatus() {
    return port_.Read(LptRegister::Status);
}

void TDataFlashLink::LptClock() {
    LptWriteControl(1);
    LptWriteControl(0);
}

// --- Bits and bytes ------------------------------------------------------------------------------

void TDataFlashLink::FlashSendByte(uint8_t value) {
    for (int bit = 7; bit >= 0; --bit) {
        LptWriteData((value >> bit) & 1);
        LptClock();
    }
}

uint8_t TDataFlashLink::FlashReceiveByte() {
    uint8_t value = 0;
    for (int i = 0; i < 8; ++i) {
        LptClock();
        // The serial input is bit 7 of the status register; the shift drops the other lines. The
        // first bit received ends up as the highest.
        value = static_cast<uint8_t>((value << 1) | (LptReadStatus() >> 7));
    }
    return value;
}

void TDataFlashLink::FlashSendAddress() {
    auto sendBit = [this](unsigned bit) {
        LptWriteData(static_cast<uint8_t>(bit & 1));
        LptClock();
    };
    sendBit(0);
    // Only 13 bits are sent, so page numbers must stay within 0..8191. Page 5 goes out as 0,
    // 0000000000101, 00 and eight zeros.
    for (int bit = 12; bit >= 0; --bit) sendBit(FlashPageNumber >> bit);
    sendBit(0);
    sendBit(0);
    for (int bit = 0; bit < 8; ++bit) sendBit(0);  // byte address 0 in the page
}

void TDataFlashLink::Select() {
    LptWriteData(kSelected);
}

void TDataFlashLink::Deselect() {
    LptWriteControl(1);
    LptWriteData(kDeselected);
}

// --- Commands ------------------------------------------------------------------------------------

void TDataFlashLink::FlashInitPort() {
    LptWriteStatus(0xFF);
    LptWriteData(kDeselected);
    LptWriteControl(1);
}

void TDataFlashLink::FlashDetect() {
    Select();
    FlashSendByte(kIdentify);
    const uint8_t manufacturer = FlashReceiveByte();
    const uint8_t device = FlashReceiveByte();
    Deselect();
    // The older type and its opcode are set first because the status read in the last branch
    // already depends on both, also when an earlier detection had found a newer chip.
    FlashChipType = 0;
    StatusOpcode = 0x57;
    if (manufacturer == 0x1F && device == 0x26) {
        FlashChipType = 2;
    } else if (manufacturer == 0x1F && device == 0x27) {
        FlashChipType = 3;
    } else {
        // Bits 2-5 carry the density. A poll that ran out returns 0xFF, which masks to 0x3C and so
        // leaves the type at 0.
        const uint8_t density = FlashReadStatus() & 0x3C;
        if (density == 0x34) FlashChipType = 1;
    }
    const bool newer = FlashChipType >= 2;
    StatusOpcode = newer ? 0xD7 : 0x57;
    BufferReadOpcode = newer ? 0xD4 : 0x54;
}

uint8_t TDataFlashLink::StatusOnce() {
    Select();
    FlashSendByte(StatusOpcode);
    if (ExtraClock()) LptClock();
    const uint8_t status = FlashReceiveByte();
    Deselect();
    return status;
}

uint8_t TDataFlashLink::FlashReadStatus() {
    // The flag describes the latest poll alone, so callers must look at it before polling again.
    // The 0xFF returned on failure has the ready bit set and cannot serve as the test.
    timedOut_ = false;
    for (int i = 0; i < kStatusPolls && !port_.Failed(); ++i) {
        const uint8_t status = StatusOnce();
        if (status & 0x80) return status;
    }
    timedOut_ = true;
    return 0xFF;
}

void TDataFlashLink::FlashPageToBuffer() {
    Select();
    FlashSendByte(kPageToBuffer);
    FlashSendAddress();
    Deselect();
}

void TDataFlashLink::FlashReadBuffer() {
    Select();
    FlashSendByte(BufferReadOpcode);
    FlashSendAddress();
    for (int i = 0; i < 8; ++i) LptClock();  // a byte the chip does not use
    if (ExtraClock()) LptClock();
    for (uint16_t& word : FlashPageBuffer) {
        const uint8_t high = FlashReceiveByte();
        // The high byte is received in a statement of its own because the order of two calls
        // within one sum is not fixed. Bytes 0x12 and 0x34 give 0x1234.
        word = static_cast<uint16_t>(high * 256 + FlashReceiveByte());
    }
    Deselect();
}

void TDataFlashLink::FlashWriteBuffer() {
    Select();
    FlashSendByte(kBufferWrite);
    FlashSendAddress();
    for (uint16_t word : FlashPageBuffer) {
        FlashSendByte(static_cast<uint8_t>(word >> 8));
        FlashSendByte(static_cast<uint8_t>(word & 0xFF));
    }
    Deselect();
}

// Overwrites FlashPageBuffer, so a page read earlier is lost. Lines that read as zeros pass word 0
// and fail at word 1.
bool TDataFlashLink::FlashTestBuffer() {
    FlashReadStatus();
    for (size_t i = 0; i < kFlashPageWords; ++i) FlashPageBuffer[i] = static_cast<uint16_t>(i);
    FlashWriteBuffer();
    FlashReadBuffer();
    for (size_t i = 0; i < kFlashPageWords; ++i)
        if (FlashPageBuffer[i] != i) return true;
    return false;
}

bool TDataFlashLink::FlashReadPage() {
    bool everReady = false;
    for (int attempt = 0; attempt < kPageTries && !port_.Failed(); ++attempt) {
        FlashReadStatus();
        // Collects the outcome of both polls over all tries, which separates a chip that never
        // answers from one that answers but delivers a wrong sum.
        everReady |= !timedOut_;
        FlashPageToBuffer();
        FlashReadStatus();
        // A chip that never reported the page in its buffer gives no page, whatever its sum
        // says: a card that is not there reads as zeros, and zeros sum up well.
        const bool transferred = !timedOut_;
        everReady |= transferred;
        // The buffer is fetched even after a timeout, so that it holds the last try when the
        // function fails.
        FlashReadBuffer();
        if (transferred && FlashPageSumOk(FlashPageBuffer)) {
            pageNotReady_ = false;
            return false;
        }
    }
    // If the port had already failed on entry, no try is made and the page counts as not ready.
    pageNotReady_ = !everReady;
    return true;
}
