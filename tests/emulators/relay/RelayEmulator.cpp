/*
 * Incoming bytes gather in a buffer until a whole request with a matching CRC stands at its head;
 * Receive then logs it, counts it and turns it into a reply. Answer does the register work and
 * builds the correct reply, and Spoil damages that reply afterwards when the armed faults apply.
 * Counting comes before both, because Active judges by the current count. Nothing here waits: a
 * delay is only noted in the reply for the caller to keep.
 */
#include "RelayEmulator.h"

namespace {

uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

void Put(std::vector<uint8_t>& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w >> 8));
    out.push_back(static_cast<uint8_t>(w));
}

// The CRC goes low byte first, unlike the register words, which Put writes high byte first.
void AppendCrc(std::vector<uint8_t>& frame) {
    const uint16_t crc = TRelayEmulator::Crc(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
}

// The top bit of the function marks a refusal: a refused 3 goes back as 0x83. With its CRC the
// reply is five bytes long, which Spoil uses to tell it apart.
std::vector<uint8_t> Exception(uint8_t address, uint8_t function, uint8_t code) {
    std::vector<uint8_t> out{address, static_cast<uint8_t>(function | 0x80), code};
    AppendCrc(out);
    return out;
}

bool IsRead(uint8_t f) {
    return f == 1 || f == 3 || f == 4 || f == 30;
}

}  // namespace

TRelayEmulator::TRelayEmulator(uint8_t address) : Address(address), Registers(65536, 0) {}

uint16_t TRelayEmulator::Crc(const uint8_t* data, size_t size) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

void TRelayEmulator::Arm(const TRelayFaults& faults) {
    Faults = faults;
    // Receive counts a request before asking Active, so from zero AtRequest 1 means the next one
    // taken.
    counted_ = 0;
}

long TRelayEmulator::FrameLength() const {
    if (buffer_.size() < 2) return 0;
    switch (buffer_[1]) {
        case 1:
        case 3:
        case 4:
        case 6:
        case 30:
            return 8;
        case 31:
            return 10;
        case 16:
            // The data byte count is at index 6, so seven bytes must be in first. Two registers
            // carry 4 data bytes, 13 in all.
            return buffer_.size() < 7 ? 0 : 9 + long{buffer_[6]};
        default:
            return -1;
    }
}

std::vector<TRelayReply> TRelayEmulator::Receive(const uint8_t* data, size_t size) {
    std::vector<TRelayReply> replies;
    buffer_.insert(buffer_.end(), data, data + size);
    for (;;) {
        const long n = FrameLength();
        if (n == 0 || static_cast<long>(buffer_.size()) < n) break;
        // A stray 00 before 01 03 looks like a function 1 request of 8 bytes; its CRC fails, and
        // one step on the real request is found.
        if (n < 0 || Crc(buffer_.data(), static_cast<size_t>(n) - 2) !=
                         (buffer_[n - 2] | buffer_[n - 1] << 8)) {
            buffer_.erase(buffer_.begin());  // not a frame here: slide on by one byte
            continue;
        }
        const std::vector<uint8_t> request(buffer_.begin(), buffer_.begin() + n);
        buffer_.erase(buffer_.begin(), buffer_.begin() + n);
        if (request[0] != Address) continue;  // another device's request
        Log.push_back({request[1], Word(request, 2), Word(request, 4)});
        // A lost request is logged but not counted, so it does not bring AtRequest any nearer.
        if (Lose && Lose(Log.back())) {
            Lose = {};
            continue;
        }
        ++counted_;
        // Raised before Answer runs, so a read of this register already returns the new value.
        if (CountingRegister >= 0 && CountingRegister < static_cast<int>(Registers.size()))
            ++Registers[static_cast<size_t>(CountingRegister)];
        const bool write = request[1] == 6 || request[1] == 16 || request[1] == 31;
        // Refusing here, before Answer runs, keeps the registers and Generation unchanged. It also
        // skips Spoil, so of the other faults only LateMs has an effect.
        TRelayReply reply = write && Faults.RefuseWrites && Active()
                                ? TRelayReply{Exception(Address, request[1], 4),
                                              Faults.LateMs ? Faults.LateMs : AnswerMs}
                                : Spoil(Answer(request), request[1]);
        reply.Request = Log.size() - 1;
        if (!reply.Bytes.empty()) replies.push_back(std::move(reply));
    }
    return replies;
}

std::vector<uint8_t> TRelayEmulator::Answer(const std::vector<uint8_t>& q) {
    const uint8_t f = q[1];
    const uint16_t start = Word(q, 2);
    const uint16_t count = Word(q, 4);
    std::vector<uint8_t> out{Address, f};
    if (IsRead(f)) {
        // The sum is taken as int and cannot wrap at 65536. With 125 registers and the access word
        // the byte count is 252, which still fits its byte.
        if (count < 1 || count > 125 || start + count > 65536) return Exception(Address, f, 3);
        out.push_back(static_cast<uint8_t>(2 * count + (f == 30 ? 2 : 0)));
        for (unsigned i = 0; i < count; ++i) Put(out, Registers[start + i]);
        if (f == 30) Put(out, AccessWord);
    } else if (f == 6) {
        Registers[start] = count;
        ++Generation;
        out = q;
        out.resize(6);
    } else if (f == 31) {
        if (Word(q, 6) != AccessWord) return Exception(Address, f, 4);
        Registers[start] = count;
        ++Generation;
        out = q;
        out.resize(8);
    } else if (f == 16) {
        // FrameLength sized the request by q[6], so demanding 2 * count keeps the loop below
        // inside it.
        if (count < 1 || q[6] != 2 * count || start + count > 65536)
            return Exception(Address, f, 3);
        for (unsigned i = 0; i < count; ++i) Registers[start + i] = Word(q, 7 + 2 * i);
        ++Generation;
        out = q;
        out.resize(6);
    } else {
        return Exception(Address, f, 1);
    }
    AppendCrc(out);
    return out;
}

bool TRelayEmulator::Active() const {
    if (Faults.AtRequest == 0) return true;
    if (counted_ < Faults.AtRequest) return false;
    const int since = counted_ - Faults.AtRequest;
    // With AtRequest 3, Repeat 2 and Every 5, requests 3, 4, 8, 9, 13 and 14 are hit: since % 5 is
    // 0 or 1 for them.
    return (Faults.Every > 0 ? since % Faults.Every : since) < Faults.Repeat;
}

TRelayReply TRelayEmulator::Spoil(std::vector<uint8_t> reply, uint8_t function) {
    if (!Active()) return {std::move(reply), AnswerMs};
    // Answer has already run, so a silent write is still stored; Receive drops the empty reply.
    if (Faults.Silent) return {};
    bool recrc = false;
    if (Faults.ForeignAddress) {
        reply[0] = static_cast<uint8_t>(reply[0] + 1);
        recrc = true;
    }
    // Five-byte exceptions are left alone, having neither a byte count nor a register to falsify.
    if (Faults.WrongCount && reply.size() >= 6) {
        if (IsRead(function))
            reply[2] = static_cast<uint8_t>(reply[2] - 2);
        else
            reply[3] = static_cast<uint8_t>(reply[3] + 1);
        recrc = true;
    }
    if (recrc) {
        reply.resize(reply.size() - 2);
        AppendCrc(reply);
    }
    // This comes last, since AppendCrc above would put a right CRC back.
    if (Faults.WrongCrc) reply.back() = static_cast<uint8_t>(~reply.back());
    return {std::move(reply), Faults.LateMs ? Faults.LateMs : AnswerMs};
}
