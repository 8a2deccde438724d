/*
 * Turns register writes into chip behaviour one clock edge at a time. `Write` finds chip-select
 * and clock edges: selecting calls `Begin`, falling clock edges feed `SampleEdge`, rising ones let
 * `ShiftEdge` place the next output bit in `out_`, and `Read` returns that bit. After eight bits
 * `Decide` fixes the command and the pulse count at which output starts. A page-to-buffer transfer
 * is only registered by `End` at deselection; the copy itself happens in `StatusByte`, so the
 * buffer changes once the busy polls are used up.
 */
#include "tests/emulators/dataflash/SimulatedFlashPort.h"

#include <utility>

namespace {

constexpr uint8_t kDensity[4] = {0x2C, 0x34, 0x2C, 0x34};  // status bits 2-5 by type
constexpr uint8_t kDevice[4] = {0x00, 0x00, 0x26, 0x27};
constexpr uint8_t kStatusLowBits = 0x27;  // lines of the status register the link ignores

}  // namespace

// `card_` must stay declared before `buffer_`, because members are initialised in declaration
// order and the buffer takes its size from the moved-in card.
TSimulatedFlashPort::TSimulatedFlashPort(TFlashCardImage card, TFlashCardFaults faults)
    : Faults(std::move(faults)), card_(std::move(card)), buffer_(card_.PageBytes, 0xFF) {}

bool TSimulatedFlashPort::Open(std::string& error) {
    if (Faults.Missing) {
        error = Name() + ": No such file or directory";
        return false;
    }
    if (Faults.Refused) {
        error = Name() + ": Permission denied";
        return false;
    }
    open_ = true;
    // Reopening clears the failure but not `accesses_`, so a port past its `FailAfterAccesses`
    // limit fails again at the next access.
    failed_ = false;
    ++openCount_;
    return true;
}

int TSimulatedFlashPort::TransfersOf(uint32_t page) const {
    const auto it = transfers_.find(page);
    return it == transfers_.end() ? 0 : it->second;
}

void TSimulatedFlashPort::Write(LptRegister reg, uint8_t value) {
    if (!open_ || failed_) return;
    // Reads and writes share one counter: with a limit of 10, ten accesses work and the eleventh
    // marks the port failed.
    if (Faults.FailAfterAccesses >= 0 && accesses_ >= Faults.FailAfterAccesses) {
        failed_ = true;
        return;
    }
    ++accesses_;
    if (reg == LptRegister::Data) {
        const bool select = (value & 0x40) == 0;
        dataIn_ = value & 1;
        // Only a change of the select line starts or ends a command; data writes while selected
        // just set the bit that the next falling clock edge will take.
        if (select && !selected_) {
            selected_ = true;
            Begin();
        } else if (!select && selected_) {
            selected_ = false;
            End();
        }
    } else if (reg == LptRegister::Control) {
        const int clock = value & 1;
        // Both tests compare with the previous level, so writing the same level twice makes no
        // extra pulse. The level is also followed while deselected, which keeps an old edge from
        // counting in the next command.
        if (selected_ && clock_ == 1 && clock == 0) SampleEdge(dataIn_);
        if (selected_ && clock_ == 0 && clock == 1) ShiftEdge();
        clock_ = clock;
    }
}

uint8_t TSimulatedFlashPort::Read(LptRegister reg) {
    if (!open_ || failed_) return 0;
    if (Faults.FailAfterAccesses >= 0 && accesses_ >= Faults.FailAfterAccesses) {
        failed_ = true;
        return 0;
    }
    ++accesses_;
    if (reg != LptRegister::Status) return 0;
    const int bit = Faults.Absent ? 0 : out_;
    // A 1 bit reads as 0xA7 and a 0 bit as 0x27.
    return static_cast<uint8_t>((bit << 7) | kStatusLowBits);
}

void TSimulatedFlashPort::Begin() {
    pulses_ = 0;
    opcode_ = 0;
    address_ = 0;
    command_ = Command::None;
    header_ = 0;
    inByte_ = 0;
    bytesIn_ = 0;
}

void TSimulatedFlashPort::End() {
    // Deselecting before the full 32 opcode and address bits starts no transfer.
    if (command_ == Command::PageToBuffer && pulses_ >= 32) {
        pendingPage_ = Page();
        ++transfers_[pendingPage_];
        if (OnTransfer) OnTransfer(pendingPage_);
        pending_ = true;
        busy_ = Faults.BusyPolls;
        // The copy into the buffer is made by `StatusByte`, so without busy polls it is called
        // here; otherwise a buffer read with no status poll before it would return the old
        // contents.
        if (busy_ <= 0 && !Faults.NeverReady) StatusByte();  // done at once
    }
    command_ = Command::None;
}

void TSimulatedFlashPort::SampleEdge(int bit) {
    ++pulses_;
    if (pulses_ <= 8) {
        opcode_ = static_cast<uint8_t>((opcode_ << 1) | bit);
        if (pulses_ == 8) Decide();
        return;
    }
    if (pulses_ <= 32) {
        address_ = (address_ << 1) | static_cast<uint32_t>(bit);
        if (pulses_ == 32 && command_ == Command::MemoryRead) {
            const uint32_t page = Page();
            ++transfers_[page];
            if (OnTransfer) OnTransfer(page);
            // The page is copied as soon as the address is complete, well before output starts at
            // pulse 65, so `Damage` alters this copy and not the card.
            readPage_.assign(card_.Memory.begin() + page * card_.PageBytes,
                             card_.Memory.begin() + (page + 1) * card_.PageBytes);
            Damage(readPage_, page);
        }
        return;
    }
    if (command_ != Command::BufferWrite) return;
    inByte_ = static_cast<uint8_t>((inByte_ << 1) | bit);
    if ((pulses_ - 32) % 8 != 0) return;
    const uint8_t stored = Faults.BrokenBuffer ? static_cast<uint8_t>(inByte_ & 0xFE) : inByte_;
    // The first data byte is complete at pulse 40. Writing past the end of the page wraps to its
    // start.
    buffer_[(ByteAddress() + bytesIn_++) % card_.PageBytes] = stored;
    inByte_ = 0;
}

void TSimulatedFlashPort::ShiftEdge() {
    if (header_ <= 0 || pulses_ < header_) return;
    // Bits go out highest first: for an identification, 11 pulses after the header `bit` is 11,
    // which selects byte 1 and shifts it right by 4.
    const int64_t bit = pulses_ - header_;
    out_ = (OutputByte(static_cast<size_t>(bit / 8)) >> (7 - bit % 8)) & 1;
}

void TSimulatedFlashPort::Decide() {
    const bool legacy = Legacy();
    switch (opcode_) {
        case 0x9F:
            // The comma keeps both assignments under the `if`. An opcode the type does not know
            // leaves `header_` at 0, and `ShiftEdge` then puts out nothing.
            if (!legacy) command_ = Command::Identify, header_ = 8;
            break;
        case 0xD7:
            if (!legacy) command_ = Command::Status, header_ = 8;
            break;
        case 0x57:
            if (legacy) command_ = Command::Status, header_ = 9;
            break;
        case 0xD4:
            if (!legacy) command_ = Command::BufferRead, header_ = 40;
            break;
        case 0x54:
            if (legacy) command_ = Command::BufferRead, header_ = 41;
            break;
        case 0x52:
            command_ = Command::MemoryRead, header_ = 65;
            break;
        case 0x53:
            command_ = Command::PageToBuffer;
            break;
        case 0x84:
            command_ = Command::BufferWrite;
            break;
        default:
            break;
    }
    if (command_ == Command::Status) {
        ++statusPolls_;
        // Taken once per command, so clocking on repeats the same byte. A new status command is
        // needed to see the chip become ready, and each one uses up a single busy poll.
        status_ = StatusByte();
    }
    out_ = 0;
}

uint8_t TSimulatedFlashPort::StatusByte() {
    const uint8_t density = kDensity[card_.ChipType & 3];
    if (Faults.NeverReady) return density;
    // With `BusyPolls` at 2, the first two polls report busy and the third completes the copy and
    // reports ready.
    if (pending_ && busy_ > 0) {
        --busy_;
        return density;
    }
    if (pending_) {
        const size_t at = size_t(pendingPage_) * card_.PageBytes;
        buffer_.assign(card_.Memory.begin() + at, card_.Memory.begin() + at + card_.PageBytes);
        Damage(buffer_, pendingPage_);
        pending_ = false;
    }
    return static_cast<uint8_t>(0x80 | density);
}

uint8_t TSimulatedFlashPort::OutputByte(size_t index) {
    switch (command_) {
        case Command::Identify:
            return index == 0 ? 0x1F : index == 1 ? kDevice[card_.ChipType & 3] : 0;
        case Command::Status:
            return status_;
        case Command::BufferRead:
            return buffer_[(ByteAddress() + index) % card_.PageBytes];
        case Command::MemoryRead:
            return readPage_.empty() ? 0 : readPage_[(ByteAddress() + index) % card_.PageBytes];
        default:
            return 0;
    }
}

uint32_t TSimulatedFlashPort::Page() const {
    const size_t pages = card_.Pages();
    // The mask keeps the 14 page bits of the 24-bit address. On a 4096-page card, page 4097 reads
    // page 1.
    return pages ? static_cast<uint32_t>(((address_ >> 10) & 0x3FFF) % pages) : 0;
}

void TSimulatedFlashPort::Damage(std::vector<uint8_t>& bytes, uint32_t page) {
    auto it = Faults.BadTransfers.find(page);
    if (it == Faults.BadTransfers.end() || it->second == 0) return;
    // Byte 10 is the high byte of word 5, so the word changes by 0x0100 and no longer agrees with
    // a page sum. A count of -1 is not reduced and so never runs out.
    bytes[10] ^= 0x01;  // one bit of word 5
    if (it->second > 0) --it->second;
}

namespace {

class TBorrowedPort : public ParallelPort {
public:
    explicit TBorrowedPort(ParallelPort& port) : p_(port) {}
    std::string Name() const override { return p_.Name(); }
    bool Exists() const override { return p_.Exists(); }
    bool Open(std::string& error) override { return p_.Open(error); }
    bool Active() const override { return p_.Active(); }
    void Write(LptRegister reg, uint8_t value) override { p_.Write(reg, value); }
    uint8_t Read(LptRegister reg) override { return p_.Read(reg); }
    void Close() override { p_.Close(); }
    bool Failed() const override { return p_.Failed(); }

private:
    // Not owned: the port must outlive this wrapper, and destroying the wrapper does not close it.
    ParallelPort& p_;
};

}  // namespace

std::unique_ptr<ParallelPort> BorrowedPort(ParallelPort& port) {
    return std::make_unique<TBorrowedPort>(port);
}
