/*
 * Drives the tap-changer flash bit by bit through the port's data, control and status registers.
 * Each command is framed by Select and Deselect, and a page read starts by polling the status.
 * RpnPageNumber must be set before RpnReadPage, which overwrites RpnPageBuffer.
 */
#include "oscillograph/flash/RpnLink.h"

namespace {

constexpr uint8_t kDataLines = 0xBE;
constexpr uint8_t kSelected = 0xBE;
constexpr uint8_t kDeselected = 0xFE;
constexpr uint8_t kStatusOpcode = 0x57;
constexpr uint8_t kPageReadOpcode = 0x52;

}  // namespace

void TRpnLink::RpnWriteData(uint8_t value) {
    // Bit 6 of 0xBE is clear, so sending 0 or 1 (0xBE or 0xBF) keeps the chip selected; 0xFE sets
    // it.
    port_.Write(LptRegister::Data, value | kDataLines);
}

void TRpnLink::RpnWriteControl(uint8_t value) {
    port_.Write(LptRegister::Control, value);
}

uint8_t TRpnLink::RpnReadStatusPort() {
    return port_.Read(LptRegister::Status);
}

void TRpnLink::RpnClock() {
    RpnWriteControl(1);
    RpnWriteControl(0);
}

void TRpnLink::Select() {
    RpnWriteData(kSelected);
    RpnWriteData(kSelected);
}

void TRpnLink::Deselect() {
    RpnWriteControl(1);
    RpnWriteData(kDeselected);
    RpnWriteData(kDeselected);
}

void TRpnLink::RpnSendByte(uint8_t value) {
    for (int bit = 7; bit >= 0; --bit) {
        RpnWriteData((value >> bit) & 1);
        RpnClock();
    }
}

uint8_t TRpnLink::RpnReceiveByte() {
    uint8_t value = 0;
    for (int i = 0; i < 8; ++i) {
        RpnClock();
        RpnReadStatusPort();
        // Shifting left each time puts the first bit received in bit 7 of the result.
        value = static_cast<uint8_t>((value << 1) | (RpnReadStatusPort() >> 7));
    }
    return value;
}

void TRpnLink::RpnSendAddress() {
    for (int bit = 13; bit >= 0; --bit) {
        RpnWriteData((RpnPageNumber >> bit) & 1);
        RpnClock();
    }
    for (int bit = 0; bit < 10; ++bit) {
        RpnWriteData(0);
        RpnClock();
    }
    for (int i = 0; i < 33; ++i) RpnClock();
}

uint8_t TRpnLink::RpnReadStatus() {
    uint8_t status = 0;
    int reads = 0;
    do {
        Select();
        RpnSendByte(kStatusOpcode);
        RpnClock();
        RpnReceiveByte();
        status = RpnReceiveByte();
        Deselect();
        ++reads;
    } while (!(status & 0x80) && reads <= kStatusPolls && !port_.Failed());
    // A failed port gives the same 0xFF as a timeout, so callers must ask PortFailed for the
    // cause.
    return reads > kStatusPolls || port_.Failed() ? 0xFF : status;
}

void TRpnLink::RpnReadPage() {
    RpnReadStatus();
    Select();
    RpnSendByte(kPageReadOpcode);
    RpnSendAddress();
    for (uint16_t& word : RpnPageBuffer) {
        const uint8_t high = RpnReceiveByte();
        // The high byte has its own statement because C++ does not fix the evaluation order of the
        // operands of +.
        word = static_cast<uint16_t>(high * 256 + RpnReceiveByte());
    }
    Deselect();
}

bool TRpnLink::RpnCheckReady() {
    return RpnReadStatus() != 0xFF;
}
