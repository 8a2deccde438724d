#pragma once
// A DataFlash chip on a parallel-port adapter, simulated at the level of the port's registers:
// it watches the writes to the data and control registers as the adapter's lines (data bit 6
// chip select, low active; data bit 0 serial data in; control bit 0 the clock) and answers on
// status bit 7, from a card image.
//
// Timing of the lines: a clock pulse is control 1 then 0. The chip takes the data-in bit when
// the control register goes from 1 to 0 (the end of a pulse) and puts out its next bit when it
// goes from 0 to 1 (the start of the next pulse), so that a bit is read after its pulse. A
// command's opcode and address take so many pulses before the first output bit:
//   0x9F identification       8    (types 2, 3: 0x1F and the device byte 0x26 / 0x27)
//   0xD7 status               8    (types 2, 3; the status byte repeats while clocked)
//   0x57 status               9    (types 0, 1 and the tap-changer chip: one pulse more)
//   0xD4 buffer 1 read       40    (types 2, 3: address and one byte not used)
//   0x54 buffer 1 read       41    (types 0, 1)
//   0x52 main memory read    65    (every type: address, 32 bits not used, one pulse more)
//   0x53 page to buffer 1     -    (done when the chip is deselected; busy meanwhile)
//   0x84 buffer 1 write       -    (the bytes after the address)
// Any other opcode, or one the chip's type does not know, gives 0 bits. The address is 24 bits:
// the page in bits 10 and up, the byte in bits 0-9; pages wrap at the card's size.
//
// Faults are injected through TFlashCardFaults; the port counts what it was asked.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ParallelPort.h"

/// The memory of a chip: page after page, each byte as the chip sends it.
struct TFlashCardImage {
    int ChipType = 2;  // 0..3 as the link detects them
    size_t PageBytes = 528;
    std::vector<uint8_t> Memory;

    size_t Pages() const { return PageBytes ? Memory.size() / PageBytes : 0; }
};

struct TFlashCardFaults {
    bool Missing = false;       // no such device on this machine
    bool Refused = false;       // the driver cannot be opened
    bool Absent = false;        // nothing on the cable: every bit from the card reads 0
    bool NeverReady = false;    // the chip stays busy; page transfers never complete
    bool BrokenBuffer = false;  // buffer 1 loses bit 0 of every byte written to it
    int BusyPolls = 2;          // status polls the chip stays busy after a page transfer
    /// Page -> how many of its next transfers (0x53 or 0x52) come out with one bit wrong;
    /// -1: every one.
    std::map<uint32_t, int> BadTransfers;
    /// The device goes away after so many register accesses (-1: never).
    int64_t FailAfterAccesses = -1;
};

class TSimulatedFlashPort : public ParallelPort {
public:
    explicit TSimulatedFlashPort(TFlashCardImage card, TFlashCardFaults faults = {});

    std::string Name() const override { return "/dev/parport0"; }
    bool Exists() const override { return !Faults.Missing; }
    bool Open(std::string& error) override;
    bool Active() const override { return open_ && !failed_; }
    void Write(LptRegister reg, uint8_t value) override;
    uint8_t Read(LptRegister reg) override;
    void Close() override { open_ = false; }
    bool Failed() const override { return failed_; }

    TFlashCardFaults Faults;
    /// Called at every transfer of a page out of the main memory (tests act from it: a picture
    /// of the progress window, a click on Cancel).
    std::function<void(uint32_t page)> OnTransfer;

    bool IsOpen() const { return open_; }
    int64_t Accesses() const { return accesses_; }
    /// Transfers of each page out of the main memory (0x53 and 0x52).
    int TransfersOf(uint32_t page) const;
    int64_t StatusPolls() const { return statusPolls_; }
    int OpenCount() const { return openCount_; }
    const TFlashCardImage& Card() const { return card_; }

private:
    enum class Command {
        None,
        Identify,
        Status,
        BufferRead,
        MemoryRead,
        PageToBuffer,
        BufferWrite
    };

    void Begin();
    void End();
    void SampleEdge(int bit);
    void ShiftEdge();
    void Decide();
    uint8_t StatusByte();
    uint8_t OutputByte(size_t index);
    uint32_t Page() const;
    uint32_t ByteAddress() const { return address_ & 0x3FF; }
    void Damage(std::vector<uint8_t>& bytes, uint32_t page);
    bool Legacy() const { return card_.ChipType < 2; }

    TFlashCardImage card_;
    std::vector<uint8_t> buffer_;
    bool open_ = false, failed_ = false;
    bool selected_ = false;
    int dataIn_ = 0, clock_ = 1, out_ = 0;
    int64_t pulses_ = 0;  // completed pulses of the current command
    uint8_t opcode_ = 0;
    uint32_t address_ = 0;
    Command command_ = Command::None;
    int64_t header_ = 0;  // pulses before the first output bit
    uint8_t status_ = 0;  // the status byte of the current status command
    uint8_t inByte_ = 0;  // bits of a byte being written
    size_t bytesIn_ = 0;
    bool pending_ = false;  // a page transfer not yet done
    uint32_t pendingPage_ = 0;
    int busy_ = 0;
    std::vector<uint8_t> readPage_;  // the page a main memory read sends
    std::map<uint32_t, int> transfers_;
    int64_t accesses_ = 0, statusPolls_ = 0;
    int openCount_ = 0;
};

/// A port that passes everything on to `port`, which the caller keeps (and looks at): for code
/// that owns the port it is handed.
std::unique_ptr<ParallelPort> BorrowedPort(ParallelPort& port);
