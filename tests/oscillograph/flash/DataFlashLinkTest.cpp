// The DataFlash link over the simulated card: the bits of an address, the page sum, chip
// detection, the status poll of a card that never answers, page retries and the buffer test;
// the tap-changer variant's address and status.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oscillograph/flash/DataFlashLink.h"
#include "oscillograph/flash/RpnLink.h"
#include "platform/MessageService.h"
#include "tests/emulators/dataflash/RecorderCards.h"
#include "tests/emulators/dataflash/SimulatedFlashPort.h"

namespace {

/// A port that keeps the data bit of every clock pulse (control 1 -> 0) while the chip is
/// selected, and what the link wrote to each register.
class BitRecorder : public ParallelPort {
public:
    std::string Name() const override { return "bits"; }
    bool Exists() const override { return true; }
    bool Open(std::string&) override { return true; }
    bool Active() const override { return true; }
    void Write(LptRegister reg, uint8_t value) override {
        Writes.push_back({reg, value});
        // The data register is kept because the bit is sampled later, when the control register
        // makes the clock fall.
        if (reg == LptRegister::Data) data_ = value;
        if (reg != LptRegister::Control) return;
        // Bit 0 of the control register is the clock, and a bit counts only on its change from 1
        // to 0. Bit 6 of the data register is low while the chip is selected, and bit 0 is the bit
        // sent: 0xBE sends 0 and 0xBF sends 1.
        if (clock_ == 1 && (value & 1) == 0 && !(data_ & 0x40)) Bits += char('0' + (data_ & 1));
        clock_ = value & 1;
    }
    uint8_t Read(LptRegister) override { return 0x80; }  // always ready
    void Close() override {}
    bool Failed() const override { return false; }

    std::string Bits;
    std::vector<std::pair<LptRegister, uint8_t>> Writes;

private:
    // Bit 6 is set, so the chip starts deselected and pulses before a selecting write leave no
    // bits.
    uint8_t data_ = 0xFE;
    int clock_ = 1;
};

/// A card of `type` whose page p holds p in word 0 and a valid sum.
TFlashCardImage NumberedCard(int type) {
    // Channel 0 holds the page number at every 64th sample, for example 2 at sample 128. The other
    // values are a filler that varies with channel and sample.
    TFlashCardImage card = flashcard::MiniCardImage(type, [](size_t c, size_t k) {
        return static_cast<int16_t>(c == 0 && k % 64 == 0 ? k / 64 : c * 7 + k % 13);
    });
    return card;
}

/// A simulated card on an opened port whose chip the link has detected.
struct DetectedCard {
    explicit DetectedCard(TFlashCardImage image, TFlashCardFaults faults = {})
        : port(std::move(image), std::move(faults)) {
        std::string error;
        opened = port.Open(error);
        if (!opened) return;
        // The port is brought to its idle state before detection. If the port did not open,
        // neither step is run, and the tests check opened before using the link.
        link.FlashInitPort();
        link.FlashDetect();
    }
    // Must be declared before link, which is constructed with a reference to it and must not
    // outlive it.
    TSimulatedFlashPort port;
    TDataFlashLink link{port};
    bool opened = false;
};

}  // namespace

TEST(FlashSendAddress, SendsAZeroThirteenPageBitsAndTenZeros) {
    struct Case {
        uint16_t page;
        const char* bits;
    };
    // The page bits go out highest first: 4095 has twelve ones and therefore starts with a 0 in a
    // field of thirteen. 8191 is the largest page number that fits.
    for (const Case& c : {Case{4095,
                               "0"
                               "0111111111111"
                               "0000000000"},
                          Case{0,
                               "0"
                               "0000000000000"
                               "0000000000"},
                          Case{8191,
                               "0"
                               "1111111111111"
                               "0000000000"},
                          Case{0x1555,
                               "0"
                               "1010101010101"
                               "0000000000"}}) {
        BitRecorder port;
        TDataFlashLink link(port);
        // The recorder ignores clock pulses while the chip is deselected, so without this write it
        // would record nothing.
        link.LptWriteData(0xBE);  // selected
        link.FlashPageNumber = c.page;
        link.FlashSendAddress();
        EXPECT_EQ(port.Bits, c.bits) << c.page;
        // While the address is sent, only the data bit may change. Any other value could deselect
        // the chip in the middle of the command.
        for (const auto& [reg, value] : port.Writes) {
            if (reg == LptRegister::Data) {
                EXPECT_TRUE(value == 0xBE || value == 0xBF);
            }
        }
    }
}

TEST(FlashPageSum, IsTheWrappingSumOfTheDataWords) {
    TFlashPage page{};
    // 0xFFFF + 0x2346 is 0x12345, of which the low 16 bits, 0x2345, are compared with the sum kept
    // in the last word, 263.
    page[0] = 0xFFFF;
    page[1] = 0x2346;  // 0x12345 in all
    page[263] = 0x2345;
    EXPECT_TRUE(FlashPageSumOk(page));
    // The sum covers words 0 to 255, so a change at 256 leaves it valid.
    page[256] = 0x1111;  // words of the page's user do not count
    EXPECT_TRUE(FlashPageSumOk(page));
    page[263] = 0x2345 ^ 1;
    EXPECT_FALSE(FlashPageSumOk(page));
}

TEST(FlashDetect, TellsTheFourChipsApartAndTakesTheirOpcodes) {
    struct Case {
        int type;
        uint8_t status, bufferRead;
    };
    for (const Case& c :
         {Case{0, 0x57, 0x54}, Case{1, 0x57, 0x54}, Case{2, 0xD7, 0xD4}, Case{3, 0xD7, 0xD4}}) {
        DetectedCard card(NumberedCard(c.type));
        ASSERT_TRUE(card.opened);
        TSimulatedFlashPort& port = card.port;
        TDataFlashLink& link = card.link;
        EXPECT_EQ(link.FlashChipType, c.type);
        EXPECT_EQ(link.StatusOpcode, c.status);
        EXPECT_EQ(link.BufferReadOpcode, c.bufferRead);
        // The page comes back whole only with the opcodes and clock pulses of that chip.
        link.FlashPageNumber = 1234;
        // FlashReadPage returns true for a page that could not be read, so false is the good
        // result.
        EXPECT_FALSE(link.FlashReadPage()) << c.type;
        EXPECT_EQ(link.FlashPageBuffer[0], 1234) << c.type;
        // A single transfer shows that the page was right at the first try and not only after a
        // retry.
        EXPECT_EQ(port.TransfersOf(1234), 1);
    }
}

TEST(FlashReadPage, RetriesADamagedTransferAndFlagsThePageAfterThreeTries) {
    struct Case {
        int badTransfers;
        bool failed;
    };
    // One and two damaged transfers are made good by the second and third try. With three, or with
    // -1, all three tries fail and the page is flagged.
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{-1, true}}) {
        TFlashCardFaults faults;
        faults.BadTransfers[77] = c.badTransfers;
        DetectedCard card(NumberedCard(2), faults);
        ASSERT_TRUE(card.opened);
        TSimulatedFlashPort& port = card.port;
        TDataFlashLink& link = card.link;
        link.FlashPageNumber = 77;
        EXPECT_EQ(link.FlashReadPage(), c.failed) << c.badTransfers;
        EXPECT_EQ(port.TransfersOf(77), c.failed ? 3 : (c.badTransfers + 1));
        EXPECT_EQ(link.FlashPageBuffer[0], 77);  // the last try is kept
        // A wrong sum and a chip that does not get ready are separate faults: here the chip
        // answered each time, so only the return value tells of the damage.
        EXPECT_FALSE(link.PageNotReady());
    }
}

TEST(FlashReadPage, WaitsWhileTheChipIsBusy) {
    TFlashCardFaults faults;
    faults.BusyPolls = 40;  // a read of the buffer before the transfer ends gives the old page
    DetectedCard card(NumberedCard(0), faults);
    ASSERT_TRUE(card.opened);
    TDataFlashLink& link = card.link;
    // Successive pages differ, so a buffer read too early would show the number of the page
    // before, for example 5 instead of 6.
    for (uint16_t page : {5, 6, 4000}) {
        link.FlashPageNumber = page;
        EXPECT_FALSE(link.FlashReadPage());
        EXPECT_EQ(link.FlashPageBuffer[0], page);
    }
}

TEST(FlashReadStatus, NoChipPollsTenThousandTimesAndEveryPageIsFlagged) {
    TFlashCardFaults faults;
    faults.Absent = true;
    DetectedCard card(NumberedCard(0), faults);
    ASSERT_TRUE(card.opened);
    TSimulatedFlashPort& port = card.port;
    TDataFlashLink& link = card.link;
    EXPECT_EQ(link.FlashChipType, 0);  // nothing answered: the older chip and its opcodes
    // Detection has already polled the status, so only the difference belongs to the call below.
    const int64_t before = port.StatusPolls();
    // 0xFF is returned once the polls are used up. TimedOut tells this apart from a status that
    // was really read.
    EXPECT_EQ(link.FlashReadStatus(), 0xFF);
    EXPECT_TRUE(link.TimedOut());
    EXPECT_EQ(port.StatusPolls() - before, TDataFlashLink::kStatusPolls);
    link.FlashPageNumber = 9;
    // After the timeout the page is flagged as bad and also as not ready, which a page with a
    // wrong sum is not.
    EXPECT_TRUE(link.FlashReadPage());
    EXPECT_TRUE(link.PageNotReady());
    EXPECT_TRUE(link.FlashTestBuffer());
}

TEST(FlashTestBuffer, FindsABufferThatDoesNotKeepItsBytes) {
    for (bool broken : {false, true}) {
        TFlashCardFaults faults;
        faults.BrokenBuffer = broken;
        DetectedCard card(NumberedCard(3), faults);
        ASSERT_TRUE(card.opened);
        TDataFlashLink& link = card.link;
        // As with FlashReadPage, true means a fault.
        EXPECT_EQ(link.FlashTestBuffer(), broken);
    }
}

TEST(OpenPortDriver, ADriverThatCannotBeOpenedIsToldWithItsReason) {
    // Created before the call so that it receives the message, which the test then reads.
    ScriptedMessages messages;
    TFlashCardFaults faults;
    faults.Refused = true;
    TSimulatedFlashPort port(NumberedCard(2), faults);
    EXPECT_FALSE(OpenPortDriver(port));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
    // The message is the general driver text followed, on a new line, by the reason the port gave
    // when it refused to open.
    EXPECT_EQ(messages.All()[0].text,
              std::string(kPortDriverText) + "\n/dev/parport0: Permission denied");
}

TEST(RpnSendAddress, SendsFourteenPageBitsTenZerosAndThirtyThreePulses) {
    BitRecorder port;
    TRpnLink link(port);
    link.RpnWriteData(0xBE);
    // 1920 is 1024 + 512 + 256 + 128, four ones in the middle of the fourteen bits, so a field one
    // bit too short or too long would move them.
    link.RpnPageNumber = 1920;
    link.RpnSendAddress();
    EXPECT_EQ(port.Bits.substr(0, 24),
              "00011110000000"
              "0000000000");
    // Only the number of the 33 further pulses is checked, not the data bit sent with them.
    EXPECT_EQ(port.Bits.size(), 24u + 33u);
}

TEST(RpnReadStatus, ARecorderThatNeverAnswersGivesFFAfterTenThousandAndOneReads) {
    TFlashCardFaults faults;
    faults.NeverReady = true;
    TSimulatedFlashPort port(flashcard::TapChangerImage({}), faults);
    std::string error;
    ASSERT_TRUE(port.Open(error));
    TRpnLink link(port);
    EXPECT_FALSE(link.RpnCheckReady());
    // Nothing has polled the port before, so the total belongs to this one call: one read more
    // than the limit.
    EXPECT_EQ(port.StatusPolls(), TRpnLink::kStatusPolls + 1);
}
