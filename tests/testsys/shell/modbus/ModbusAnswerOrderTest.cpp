// Which request a frame on the relay line answers: orders of tries, frames and quiet lines over
// requests of one look, and what the link is told to do after each; the held answers of owed
// tries of another look, dropped wherever they come; the quiet wait that follows the answers of
// now.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsys/shell/modbus/ModbusAnswerOrder.h"

namespace {

/// A read of 120 registers at address 1: its answers are 245 bytes.
const TModbusRequest kRead = {.Address = 1, .Function = 3, .Start = 1480, .Count = 120};
/// A read of another look (21 bytes answers).
const TModbusRequest kName = {.Address = 1, .Function = 1, .Start = 512, .Count = 8};
/// A write clearing a list through its head: its echoes are 8 bytes, all alike.
const TModbusRequest kClear = {.Address = 1, .Function = 6, .Start = 1000, .Value = 0};

/// A frame of the look of `r` (`length` bytes) whose content is told by one letter.
std::vector<uint8_t> Frame(char content, const TModbusRequest& r = kRead, size_t length = 245) {
    std::vector<uint8_t> f(length, static_cast<uint8_t>(content));
    const TModbusAnswerLook look = ModbusAnswerLook(r, length);
    std::copy(look.Head.begin(), look.Head.end(), f.begin());
    return f;
}

char StepLetter(ModbusAnswerStep s, ModbusDoubt why) {
    switch (s) {
        case ModbusAnswerStep::Take:
            return 'T';
        case ModbusAnswerStep::Void:
            return 'V';
        case ModbusAnswerStep::Check:
            return 'C';
        case ModbusAnswerStep::Differ:
            return 'D';
        case ModbusAnswerStep::Listen:
            break;
    }
    switch (why) {
        case ModbusDoubt::Try:
            return 'L';
        case ModbusDoubt::Differ:
            return 'F';
        case ModbusDoubt::Held:
            return 'H';
        default:
            return '?';
    }
}

}  // namespace

TEST(ModbusAnswerOrder, FrameOrders) {
    // Events, 100 ms apart. 's' a try of the request outstanding goes (the first, a repeat, or
    // the check a 'C' asked for), 't' its latest try got nothing within its time-out, 'q' the
    // line has been quiet, 'Q' the wait for it reached its bound with bytes still coming, 'x' a
    // spoilt frame, 'w' a minute passes, '!' the request ends
    // unanswered; any other small letter a good frame of the request's look with that content.
    // '|' the request ends and the next of the same look begins (a read: block 1600 after block
    // 1480; a write: the same register and value again, as the list-clearing pass writes them);
    // '#' a request of another look goes between them and is answered.
    // Steps, a letter for each frame and quiet line: Take, Void, Check, Differ, or why it
    // listens on: L an earlier try of the request may have sent it, H a held answer of an
    // earlier request may be it, F the request's frames differ.
    struct Row {
        const char* name;
        bool write;
        const char* events;
        const char* steps;
        const char* taken;  // the contents taken, in order
    };
    const Row rows[] = {
        {"answered", false, "sa", "T", "a"},
        // The first try's answer may come late with an older value: two of the request's own
        // frames must agree.
        {"a lost answer: one check", false, "stsaqsa", "LCT", "a"},
        {"the check's answer lost too", false, "stsaqstsa", "LCT", "a"},
        {"a late first answer, then the repeat's", false, "stsabqsb", "LFCT", "b"},
        {"spoilt, then the repeat", false, "sxqsa", "VCT", "a"},
        {"the register changes on every try", false, "stsaqsbqscq", "LCFCFD", ""},
        // Item: a try settled by a quiet line stays owed across requests, whatever comes
        // between: block 1480's held answer comes right after block 1600's request.
        {"held, then the own answer at once", false, "stsaqsa#|spbqsb", "LCTHHCT", "ab"},
        {"held, the own answer lost", false, "stsaqsa#|spqsbqsb", "LCTHCHCT", "ab"},
        {"owed, never comes", false, "stsaqsa#|sbqsb", "LCTHCT", "ab"},
        {"owed a minute ago", false, "stsaqsa#w|sb", "LCTT", "ab"},
        {"the relay off, then the next request", false, "ststst!|sa", "H", ""},
        {"the relay off a minute ago", false, "ststst!w|sa", "T", "a"},
        // A write's echo proves it whichever try it answers; an echo held from an earlier
        // write of the same register and value is taken only with one more.
        {"a write's lost echo", true, "stse", "T", "e"},
        {"an echo owed to the write before", true, "stse|seqse", "THCT", "ee"},
        {"the held echo and the own at once", true, "stse|see", "THT", "ee"},
        // More frames of the look than tries that may have sent them: none of them is trusted
        // alone any more.
        {"three frames for two tries", false, "s|sabcqsc", "HHVCH", ""},
        // Bytes that nothing explains on every wait: the checks end all the same.
        {"a line that never falls quiet", false, "stsaQsaQsaQsaQ", "LCHCHCHD", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TModbusAnswerOrder order;
        TModbusRequest request = row.write ? kClear : kRead;
        const size_t length = row.write ? 8 : 245;
        int64_t now = 1000;
        order.Begin(request, length, now);
        std::string steps, taken;
        for (const char* e = row.events; *e; ++e, now += 100) {
            ModbusAnswerStep step;
            switch (*e) {
                case 's':
                    order.Sent(now);
                    continue;
                case 't':
                    order.TimedOut();
                    continue;
                case '!':
                    order.End();
                    continue;
                case 'w':
                    now += TModbusAnswerOrder::kOwedMs;
                    continue;
                case '|':
                    if (!row.write) request.Start = static_cast<uint16_t>(request.Start + 120);
                    order.Begin(request, length, now);
                    continue;
                case '#':
                    order.Begin(kName, 21, now);
                    order.Sent(now);
                    ASSERT_EQ(order.Frame(Frame('n', kName, 21), true, now + 10),
                              ModbusAnswerStep::Take);
                    order.End();
                    continue;
                case 'q':
                case 'Q':
                    step = order.Quiet(*e == 'q');
                    break;
                default:
                    step = order.Frame(Frame(*e, request, length), *e != 'x', now);
                    break;
            }
            steps += StepLetter(step, order.Doubt());
            if (step == ModbusAnswerStep::Take) {
                taken += static_cast<char>(order.Answer().back());
                order.End();
            }
        }
        EXPECT_EQ(steps, row.steps);
        EXPECT_EQ(taken, row.taken);
    }
}

TEST(ModbusAnswerOrder, AHeldAnswerOfAnotherLookIsDroppedWhereverItComesAndCountsOnlyItsTry) {
    TModbusAnswerOrder order;
    const TModbusAnswerLook block = ModbusAnswerLook(kRead, 245);
    const TModbusAnswerLook name = ModbusAnswerLook(kName, 21);
    // Block 1480 got nothing; the name's first try neither.
    order.Begin(kRead, 245, 0);
    order.Sent(0);
    order.End();
    order.Begin(kName, 21, 100);
    order.Sent(100);
    order.TimedOut();
    order.Sent(2900);
    ASSERT_EQ(order.Owed(block, 2900), 1);
    ASSERT_EQ(order.Owed(name, 2900), 2);

    // The block's held answer at the front of what comes for the name: dropped whole, once;
    // its first bytes alone do not yet tell. It tells nothing of the name's tries.
    const std::vector<uint8_t> held = Frame('o');
    EXPECT_EQ(order.Stray(std::span(held).first(100), 3000), TModbusAnswerOrder::kUndecided);
    EXPECT_EQ(order.Stray(held, 3000), 245u);
    EXPECT_EQ(order.Owed(block, 3000), 0);
    EXPECT_EQ(order.Owed(name, 3000), 2);
    EXPECT_EQ(order.Stray(held, 3000), 0u);  // owed no more: not an answer to anything asked
    // The name's own answer then may be either try's.
    EXPECT_EQ(order.Frame(Frame('n', kName, 21), true, 3000), ModbusAnswerStep::Listen);
    EXPECT_EQ(order.Doubt(), ModbusDoubt::Try);
    order.End();
    EXPECT_EQ(order.Owed(name, 3000), 1);

    // One that comes while nothing is out, after noise, in pieces.
    std::vector<uint8_t> bytes = {0xFF, 0x00};
    const std::vector<uint8_t> nameHeld = Frame('m', kName, 21);
    bytes.insert(bytes.end(), nameHeld.begin(), nameHeld.end());
    order.Unheard(std::span(bytes).first(10), 3100);
    EXPECT_EQ(order.Owed(name, 3100), 1);
    order.Unheard(std::span(bytes).subspan(10), 3100);
    EXPECT_EQ(order.Owed(name, 3100), 0);

    // A port opened again keeps what is owed; a minute after a try went it is owed no more.
    order.Begin(kRead, 245, 4000);
    order.Sent(4000);
    order.Reset();
    EXPECT_EQ(order.Owed(block, 4000 + TModbusAnswerOrder::kOwedMs - 1), 1);
    EXPECT_EQ(order.Owed(block, 4000 + TModbusAnswerOrder::kOwedMs), 0);

    // A write's echo carries the value written: another value's echo is not the same look.
    const TModbusRequest code = {.Address = 1, .Function = 6, .Start = 1000, .Value = 60002};
    EXPECT_FALSE(ModbusAnswerLook(kClear, 8) == ModbusAnswerLook(code, 8));
    EXPECT_EQ(ModbusAnswerLook(kClear, 8).Head, (std::vector<uint8_t>{1, 6, 0x03, 0xE8, 0, 0}));
}

TEST(ModbusAnswerOrder, TheQuietWaitFollowsTheLastAnswersAndNeverExceedsTheTimeOut) {
    TModbusAnswerOrder order;
    constexpr int kLineMs = 23, kTimeOutMs = 2750;
    EXPECT_EQ(order.QuietMs(kLineMs, kTimeOutMs), kLineMs + TModbusAnswerOrder::kQuietMarginMs);
    int64_t now = 0;
    const auto answered = [&](int ms) {
        order.Begin(kRead, 245, now);
        order.Sent(now);
        now += ms;
        ASSERT_EQ(order.Frame(Frame('a'), true, now), ModbusAnswerStep::Take);
        order.End();
    };
    // A slow spell: answers in 700 ms, then one past the time-out.
    answered(700);
    EXPECT_EQ(order.QuietMs(kLineMs, kTimeOutMs), 700 + TModbusAnswerOrder::kQuietMarginMs);
    answered(3000);
    EXPECT_EQ(order.QuietMs(kLineMs, kTimeOutMs), kTimeOutMs);
    // Then fast answers: the wait comes down once the slow ones are no longer among the last.
    std::vector<int> waits;
    for (size_t k = 0; k < TModbusAnswerOrder::kRecentAnswers; ++k) {
        answered(15);
        waits.push_back(order.QuietMs(kLineMs, kTimeOutMs));
    }
    const int fast = kLineMs + TModbusAnswerOrder::kQuietMarginMs;
    EXPECT_EQ(waits, (std::vector<int>{kTimeOutMs, kTimeOutMs, kTimeOutMs, fast}));
    // A frame after a repeat counts from the repeat.
    order.Begin(kRead, 245, now);
    order.Sent(now);
    order.TimedOut();
    order.Sent(now + 2750);
    ASSERT_EQ(order.Frame(Frame('a'), true, now + 2750 + 400), ModbusAnswerStep::Listen);
    EXPECT_EQ(order.QuietMs(kLineMs, kTimeOutMs), 400 + TModbusAnswerOrder::kQuietMarginMs);
    order.Reset();
    EXPECT_EQ(order.QuietMs(kLineMs, kTimeOutMs), fast);
}
