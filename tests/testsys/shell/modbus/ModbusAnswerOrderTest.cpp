// Which request and which try a frame on the relay line answers: orders of tries, frames and
// quiet lines, and what the link is told to do after each; the answers owed to requests that
// ended, dropped wherever they come.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsys/shell/modbus/ModbusAnswerOrder.h"

namespace {

/// A read of 120 registers at address 1: its answers are 245 bytes.
const TModbusRequest kRead = {.Address = 1, .Function = 3, .Start = 1480, .Count = 120};
/// A frame of that look whose content is told by one letter.
std::vector<uint8_t> Frame(char content) {
    std::vector<uint8_t> f(245, static_cast<uint8_t>(content));
    f[0] = 1;
    f[1] = 3;
    f[2] = 240;
    return f;
}

char StepLetter(ModbusAnswerStep s) {
    switch (s) {
        case ModbusAnswerStep::Take:
            return 'T';
        case ModbusAnswerStep::Listen:
            return 'L';
        case ModbusAnswerStep::Check:
            return 'C';
        case ModbusAnswerStep::Wait:
            return 'W';
        case ModbusAnswerStep::Repeat:
            return 'R';
        case ModbusAnswerStep::Differ:
            return 'D';
    }
    return '?';
}

}  // namespace

TEST(ModbusAnswerOrder, FrameOrders) {
    // Events, 100 ms apart: 's' a try goes (the first, a repeat, or the check asked for), 'q'
    // the line has been quiet, 'x' a spoilt frame, any other letter a good frame of that
    // content. Steps: one letter for each frame and quiet line: Take, Listen, Check, Wait,
    // Repeat, Differ.
    struct Row {
        const char* name;
        int owedBefore;  // answers of the same look owed to an earlier request
        const char* events;
        const char* steps;
        char answer;    // the content taken, 0: none
        int owedAfter;  // what the request leaves owed once it ended
    };
    const Row rows[] = {
        {"answered", 0, "sa", "T", 'a', 0},
        {"spoilt, then the repeat answered", 0, "sxsa", "RT", 'a', 0},
        // The first try late, after its repeat went: the repeat's answer follows it.
        {"both tries answered alike", 0, "ssaa", "LT", 'a', 0},
        {"both tries answered, the register changed between", 0, "ssabqsb", "LLCT", 'b', 0},
        // Which try the one answer came for is not known: checked once the line is quiet.
        {"one answer for two tries", 0, "ssaqsa", "LCT", 'a', 1},
        // The line held the first try's answer past the check's; the check agrees with the
        // repeat's.
        {"the first answer after the check", 0, "ssbqsab", "LCWT", 'b', 0},
        {"the check agrees with neither", 0, "ssabqsc", "LLCD", 0, 0},
        {"the check's answer spoilt, then checked again", 0, "ssaqsxsa", "LCWT", 'a', 1},
        // The last try's answer is the spoilt one: the good one may be the first try's.
        {"the repeat's answer spoilt", 0, "ssaxqsa", "LLCT", 'a', 0},
        {"an owed answer first, then its own alike", 1, "saa", "LT", 'a', 0},
        {"an owed answer of other values first", 1, "sobqsb", "LLCT", 'b', 0},
        {"the owed answer never comes", 1, "saqsa", "LCT", 'a', 1},
        {"the owed answer comes after the check", 1, "saqsoa", "LCWT", 'a', 0},
        {"a spoilt answer for two tries", 0, "ssx", "R", 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TModbusAnswerOrder order;
        const TModbusAnswerLook look = ModbusAnswerLook(kRead, 245);
        if (row.owedBefore) {  // an earlier request of the same look, its tries unanswered
            order.Begin(look);
            for (int k = 0; k < row.owedBefore; ++k) order.Sent(0);
            order.End();
        }
        ASSERT_EQ(order.Owed(look), row.owedBefore);
        order.Begin(look);
        std::string steps;
        char taken = 0;
        int64_t now = 1000;
        for (const char* e = row.events; *e; ++e, now += 100) {
            ModbusAnswerStep step;
            if (*e == 's') {
                order.Sent(now);
                continue;
            }
            if (*e == 'q')
                step = order.Quiet();
            else
                step = order.Frame(Frame(*e), *e != 'x', now);
            steps += StepLetter(step);
            if (step == ModbusAnswerStep::Take) taken = static_cast<char>(order.Answer().back());
        }
        EXPECT_EQ(steps, row.steps);
        EXPECT_EQ(taken, row.answer);
        order.End();
        EXPECT_EQ(order.Owed(look), row.owedAfter);
    }
}

TEST(ModbusAnswerOrder, AnOwedAnswerIsDroppedWheneverItComesAndOnlyOnce) {
    TModbusAnswerOrder order;
    const TModbusAnswerLook block = ModbusAnswerLook(kRead, 245);
    order.Begin(block);
    order.Sent(0);
    order.Sent(2750);
    ASSERT_EQ(order.Frame(Frame('a'), true, 2800), ModbusAnswerStep::Listen);
    ASSERT_EQ(order.Quiet(), ModbusAnswerStep::Check);
    order.Sent(2900);
    ASSERT_EQ(order.Frame(Frame('a'), true, 2950), ModbusAnswerStep::Take);
    order.End();
    ASSERT_EQ(order.Owed(block), 1);

    // A request of another look: the owed frame at the front of what comes is dropped whole,
    // once; its first bytes alone do not yet tell.
    TModbusRequest name = {.Address = 1, .Function = 1, .Start = 512, .Count = 8};
    order.Begin(ModbusAnswerLook(name, 21));
    const std::vector<uint8_t> owed = Frame('o');
    EXPECT_EQ(order.Stray(std::span(owed).first(100)), TModbusAnswerOrder::kUndecided);
    EXPECT_EQ(order.Stray(owed), 245u);
    EXPECT_EQ(order.Owed(block), 0);
    EXPECT_EQ(order.Stray(owed), 0u);  // owed no more: not an answer of anything asked
    order.End();

    // One that comes while nothing is out, after noise, in pieces.
    order.Begin(block);
    order.Sent(10000);
    order.End();
    ASSERT_EQ(order.Owed(block), 1);
    std::vector<uint8_t> bytes = {0xFF, 0x00};
    bytes.insert(bytes.end(), owed.begin(), owed.end());
    order.Unheard(std::span(bytes).first(50));
    EXPECT_EQ(order.Owed(block), 1);
    order.Unheard(std::span(bytes).subspan(50));
    EXPECT_EQ(order.Owed(block), 0);

    // A write's echo carries the value written: another value's echo is not owed for it.
    const TModbusRequest clear = {.Address = 1, .Function = 6, .Start = 1000, .Value = 0};
    const TModbusRequest code = {.Address = 1, .Function = 6, .Start = 1000, .Value = 60002};
    EXPECT_FALSE(ModbusAnswerLook(clear, 8) == ModbusAnswerLook(code, 8));
    EXPECT_EQ(ModbusAnswerLook(clear, 8).Head, (std::vector<uint8_t>{1, 6, 0x03, 0xE8, 0, 0}));
}

TEST(ModbusAnswerOrder, TheQuietLineLastsLongerThanTheSlowestAnswerTaken) {
    TModbusAnswerOrder order;
    const TModbusAnswerLook look = ModbusAnswerLook(kRead, 245);
    EXPECT_EQ(order.QuietMs(23), 23 + TModbusAnswerOrder::kQuietMarginMs);
    order.Begin(look);
    order.Sent(0);
    ASSERT_EQ(order.Frame(Frame('a'), true, 700), ModbusAnswerStep::Take);
    // A late answer is measured from the latest try it may answer, the check.
    order.Begin(look);
    order.Sent(1000);
    order.Sent(3750);
    ASSERT_EQ(order.Frame(Frame('a'), true, 3800), ModbusAnswerStep::Listen);
    ASSERT_EQ(order.Quiet(), ModbusAnswerStep::Check);
    order.Sent(4600);
    ASSERT_EQ(order.Frame(Frame('a'), true, 5200), ModbusAnswerStep::Take);
    EXPECT_EQ(order.QuietMs(23), 700 + TModbusAnswerOrder::kQuietMarginMs);
    order.Reset();
    EXPECT_EQ(order.QuietMs(23), 23 + TModbusAnswerOrder::kQuietMarginMs);
    EXPECT_EQ(order.Owed(look), 0);
}
