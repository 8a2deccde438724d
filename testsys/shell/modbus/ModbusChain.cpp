/*
 * Answers one question for the relay link: given the start register of the request just answered,
 * what goes out next. Reads are looked up in a constant table per variant, each row carrying one
 * step for firmware "5.1" and one for the rest; the sequential settings write is worked out from
 * register ranges instead. The functions keep no state, so a sequence moves on because the link
 * feeds back the start of the request it last sent. A start that no row or range knows yields
 * Stop, which ends the chain.
 */
#include "testsys/shell/modbus/ModbusChain.h"

#include <iterator>

namespace {

// One link of a read chain, keyed by the start of the answered request. Rows whose action is not
// Next leave both steps empty.
struct ReadRow {
    uint16_t answered;
    ModbusReadAction action;
    TModbusChainStep step;    // firmware other than "5.1"
    TModbusChainStep step51;  // firmware "5.1"
};

// The reply size is two bytes a register plus five: address, function, byte count and two CRC
// bytes. 93 registers give 191 bytes.
constexpr TModbusChainStep Read3(uint16_t start, uint16_t count, int timeOut) {
    return {3, start, count, 2 * count + 5, timeOut};
}

// Rows shared by both variants: the state read before a write, the read-end rule, and the
// settings block after the feeder name.
constexpr ReadRow kStateRead = {
    4, ModbusReadAction::Next, {30, 256, 1, 9, 100}, {30, 256, 1, 9, 100}};
// The steps are empty because the link decides here from its own write queue and flags, not from
// the table.
constexpr ReadRow kReadEnd = {256, ModbusReadAction::ReadEnd, {}, {}};
// 35 registers from 64 end at 98, and 44 end at 107 for "5.1": the same last registers at which
// NextSequentialWrite leaves this block.
constexpr ReadRow kSettings = {512, ModbusReadAction::Next, Read3(64, 35, 500), Read3(64, 44, 500)};

// MRZS-05L: the register image in eleven blocks.
constexpr ReadRow kChain05L[] = {
    {0, ModbusReadAction::Next, Read3(300, 93, 50), Read3(300, 93, 50)},
    {300, ModbusReadAction::Next, Read3(428, 72, 50), Read3(428, 72, 50)},
    {428, ModbusReadAction::Next, Read3(550, 11, 50), Read3(550, 11, 50)},
    {550, ModbusReadAction::Next, Read3(1000, 40, 50), Read3(1000, 40, 50)},
    {1000, ModbusReadAction::Next, Read3(1128, 96, 50), Read3(1128, 96, 50)},
    {1128, ModbusReadAction::Next, Read3(1352, 48, 50), Read3(1352, 48, 50)},
    {1352, ModbusReadAction::Next, Read3(1480, 120, 50), Read3(1480, 120, 50)},
    {1480, ModbusReadAction::Next, Read3(1600, 120, 50), Read3(1600, 120, 50)},
    {1600, ModbusReadAction::Next, Read3(1864, 24, 50), Read3(1864, 24, 50)},
    {1864, ModbusReadAction::Next, Read3(2000, 68, 50), Read3(2000, 68, 50)},
    {2000, ModbusReadAction::ReadDone, {}, {}},
    kStateRead,
    kReadEnd,
    kSettings,
};

// MRZS-05M: name and version, feeder name, settings block, function masks.
constexpr ReadRow kChain05M[] = {
    {0, ModbusReadAction::Next, {1, 512, 8, 21, 100}, {1, 512, 8, 21, 100}},
    kStateRead,
    {64, ModbusReadAction::Next, {30, 256, 30, 67, 500}, {30, 256, 30, 67, 500}},
    kReadEnd,
    kSettings,
};

// The first row with the start wins, so a start may stand once in a chain. No match gives the
// default Stop.
template <size_t N>
TModbusReadChain Find(const ReadRow (&rows)[N], uint16_t answered, bool v51) {
    for (const ReadRow& row : rows)
        if (row.answered == answered) return {row.action, v51 ? row.step51 : row.step};
    return {};
}

bool In(uint16_t s, uint16_t lo, uint16_t hi) {
    return s >= lo && s <= hi;
}

}  // namespace

TModbusReadChain NextReadRequest(int variant, uint16_t answeredStart,
                                 const std::string& relayVersion) {
    const bool v51 = IsRelayVersion51(relayVersion);
    return variant == 1 ? Find(kChain05L, answeredStart, v51) : Find(kChain05M, answeredStart, v51);
}

TModbusWriteChain NextSequentialWrite(const std::string& relayVersion, uint16_t s) {
    using A = ModbusWriteAction;
    const auto next = [](uint16_t reg, uint8_t function = 0, int packetSize = 0) {
        return TModbusWriteChain{A::Next, reg, function, packetSize};
    };
    if (In(s, 256, 284) || In(s, 512, 518)) return next(s + 1);
    // Register 512 goes back to function 6 with its 8-byte echo, after the block from 256 that
    // used function 31 and 10 bytes.
    if (s == 285) return next(512, 6, 8);
    if (s == 519) return {A::Done};
    if (IsRelayVersion51(relayVersion)) {
        if (In(s, 64, 71) || In(s, 75, 78) || In(s, 81, 106)) return next(s + 1);
        if (s == 72) return next(75);
        if (s == 79) return next(81);
        if (s == 107) return next(256, 31, 10);
    } else {
        // Without "5.1" the block has no gaps: 64 to 98 one by one, then on to 256.
        if (In(s, 64, 97)) return next(s + 1);
        if (s == 98) return next(256, 31, 10);
    }
    return {A::Stop};
}
