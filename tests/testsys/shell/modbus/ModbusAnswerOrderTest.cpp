// Which request and which try a frame on the relay line answers: orders of tries, frames and
// quiet lines, and what the link is told to do after each; the late answers of tries still open,
// dropped wherever they come; the quiet wait that follows the answers of now.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsys/shell/modbus/ModbusAnswerOrder.h"

namespace {

/// A read of 120 registers at address 1: its answers are 245 bytes.
const TModbusRequest kRead = {.Address = 1, .Function = 3, .Start = 1480, .Count = 120};
/// A read of another look (21 bytes answers).
const TModbusRequest kName = {.Address = 1, .Function = 1, .Start = 512, .Count = 8};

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
        case ModbusDoubt::Owner:
            return 'O';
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
    // line has been quiet, 'x' a spoilt frame, '!' the request ends unanswered; any other small
    // letter a good frame of the request's look with that content. '|' the request ends and the
    // next begins: a read of the same size at another register (block 1600 after block 1480);
    // '=' the next asks the same; '#' a request of another look goes between them and is
    // answered.
    // Steps, a letter for each frame and quiet line: Take, Void, Check, Differ, or why it
    // listens on: L a try before may have it, O an earlier request may have it, F the check's
    // answer differs, H held until the line is quiet.
    struct Row {
        const char* name;
        const char* events;
        const char* steps;
        const char* taken;  // the contents taken, in order
    };
    const Row rows[] = {
        {"answered", "sa", "T", "a"},
        {"spoilt: the repeat goes after a quiet line", "sxqsa", "VCT", "a"},
        // The first try answered just past its time-out, the register changed before the
        // repeat: two frames for two tries, the second is the repeat's.
        {"a late first answer, then the repeat's", "stsab", "LT", "b"},
        {"two late answers in a row", "ststsabc", "LLT", "c"},
        // One frame for two tries: which try had it is not known; the check goes after a
        // quiet line and its answer is the check's.
        {"a lost answer: one check", "stsaqsa", "LCT", "a"},
        {"the check's answer lost too", "stsaqstsaqsa", "LCLCT", "a"},
        // A line that let the repeat's answer overtake the first try's held one: the held one
        // comes as the check's; the second check agrees with the repeat's.
        {"overtaken, the held answer comes in the check", "stsnqsoqsn", "LCFCT", "n"},
        {"overtaken, the check's own answer after the held one", "stsnqsonqsnq", "LCFVCHT", "n"},
        {"the register changes on every try", "stsaqsbqscq", "LCFCFD", ""},
        // An earlier request of the same look left its try open: a frame may be its.
        {"an earlier request's late answer first, then the own", "s|spa", "OT", "a"},
        {"an earlier request's answer may have come: a check, its answer held", "s|spqsaq", "OCHT",
         "a"},
        {"the same asked again: an answer is the request's either way", "s=saa", "LT", "a"},
        // After a check that settled block 1480's tries, block 1600's answer is taken once the
        // line is quiet after it: the held answers of 1480 come then.
        {"a check before; the next of the look held", "stsaqsa|sbq", "LCTHT", "ab"},
        {"item 4: held answers after the next request's answer", "ststsaqsa|sbaaqsbq", "LCTHVVCHT",
         "ab"},
        {"item 4: held answers inside the next request's check", "ststsaqsa|sbxqsaabqsbq",
         "LCTHVCHVVCHT", "ab"},
        {"a check before, then a frame of another look", "stsaqsa#|sb", "LCTT", "ab"},
        {"a check before, the next asks the same", "stsaqsa=sa", "LCTT", "aa"},
        // The relay stopped answering: each try waited out in silence; nothing is open.
        {"the relay off, then the next request", "ststst!|sa", "T", "a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TModbusAnswerOrder order;
        TModbusRequest request = kRead;
        order.Begin(request, 245);
        std::string steps, taken;
        int64_t now = 1000;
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
                    order.Fail();
                    continue;
                case '|':
                case '=':
                    if (*e == '|') request.Start = static_cast<uint16_t>(request.Start + 120);
                    order.Begin(request, 245);
                    continue;
                case '#':
                    order.End();
                    order.Begin(kName, 21);
                    order.Sent(now);
                    ASSERT_EQ(order.Frame(Frame('n', kName, 21), true, now + 10),
                              ModbusAnswerStep::Take);
                    order.End();
                    continue;
                case 'q':
                    step = order.Quiet();
                    break;
                default:
                    step = order.Frame(Frame(*e), *e != 'x', now);
                    break;
            }
            steps += StepLetter(step, order.Doubt());
            if (step == ModbusAnswerStep::Take) taken += static_cast<char>(order.Answer().back());
        }
        EXPECT_EQ(steps, row.steps);
        EXPECT_EQ(taken, row.taken);
    }
}

TEST(ModbusAnswerOrder, TheLateAnswerOfAnOpenTryIsDroppedWhereverItComesAndSettlesTheTriesBefore) {
    TModbusAnswerOrder order;
    const TModbusAnswerLook block = ModbusAnswerLook(kRead, 245);
    const TModbusAnswerLook name = ModbusAnswerLook(kName, 21);
    // Block 1480 stopped with its try open; the name's first try too.
    order.Begin(kRead, 245);
    order.Sent(0);
    order.Begin(kName, 21);
    order.Sent(100);
    order.TimedOut();
    order.Sent(2900);
    ASSERT_EQ(order.Open(block), 1);
    ASSERT_EQ(order.Open(name), 2);

    // The block's late answer at the front of what comes for the name: dropped whole, once;
    // its first bytes alone do not yet tell.
    const std::vector<uint8_t> late = Frame('o');
    EXPECT_EQ(order.Stray(std::span(late).first(100)), TModbusAnswerOrder::kUndecided);
    EXPECT_EQ(order.Stray(late), 245u);
    EXPECT_EQ(order.Open(block), 0);
    EXPECT_EQ(order.Stray(late), 0u);  // open no more: not an answer to anything asked
    // The name's own answer then answers one of its two tries.
    EXPECT_EQ(order.Frame(Frame('n', kName, 21), true, 3000), ModbusAnswerStep::Listen);
    EXPECT_EQ(order.Doubt(), ModbusDoubt::Try);
    order.End();
    EXPECT_EQ(order.Open(name), 1);

    // One that comes while nothing is out, after noise, in pieces.
    std::vector<uint8_t> bytes = {0xFF, 0x00};
    const std::vector<uint8_t> nameLate = Frame('m', kName, 21);
    bytes.insert(bytes.end(), nameLate.begin(), nameLate.end());
    order.Unheard(std::span(bytes).first(10));
    EXPECT_EQ(order.Open(name), 1);
    order.Unheard(std::span(bytes).subspan(10));
    EXPECT_EQ(order.Open(name), 0);

    // Bytes after an answer held for a quiet line: the line holds answers, the held one is not
    // taken and the request goes again.
    order.Begin(kRead, 245);  // block 1480, its answer lost: checked
    order.Sent(20000);
    order.TimedOut();
    order.Sent(22750);
    ASSERT_EQ(order.Frame(Frame('a'), true, 22800), ModbusAnswerStep::Listen);
    ASSERT_EQ(order.Quiet(), ModbusAnswerStep::Check);
    order.Sent(22900);
    ASSERT_EQ(order.Frame(Frame('a'), true, 22950), ModbusAnswerStep::Take);
    TModbusRequest next = kRead;
    next.Start = 1600;
    order.Begin(next, 245);
    order.Sent(23100);
    ASSERT_EQ(order.Frame(Frame('b'), true, 23150), ModbusAnswerStep::Listen);
    ASSERT_EQ(order.Doubt(), ModbusDoubt::Held);
    order.Heard();
    EXPECT_EQ(order.Quiet(), ModbusAnswerStep::Void);
    EXPECT_EQ(order.Quiet(), ModbusAnswerStep::Check);
    // Bytes all along the wait of a held answer: not taken either.
    order.Sent(24000);
    ASSERT_EQ(order.Frame(Frame('b'), true, 24050), ModbusAnswerStep::Listen);
    EXPECT_EQ(order.Quiet(false), ModbusAnswerStep::Void);
    order.End();

    // A write's echo carries the value written: another value's echo is not the same look.
    const TModbusRequest clear = {.Address = 1, .Function = 6, .Start = 1000, .Value = 0};
    const TModbusRequest code = {.Address = 1, .Function = 6, .Start = 1000, .Value = 60002};
    EXPECT_FALSE(ModbusAnswerLook(clear, 8) == ModbusAnswerLook(code, 8));
    EXPECT_EQ(ModbusAnswerLook(clear, 8).Head, (std::vector<uint8_t>{1, 6, 0x03, 0xE8, 0, 0}));
}

TEST(ModbusAnswerOrder, ARequestThatGotNothingSettlesItsTriesOnlyWhenTheLineWasSilent) {
    for (bool heard : {false, true}) {
        SCOPED_TRACE(heard ? "bytes after the last try" : "silence");
        TModbusAnswerOrder order;
        order.Begin(kRead, 245);
        for (int k = 0; k < 3; ++k) {
            order.Sent(k * 2750);
            if (heard && k == 2) order.Heard();
            order.TimedOut();
        }
        order.Fail();
        EXPECT_EQ(order.Open(ModbusAnswerLook(kRead, 245)), heard ? 3 : 0);
    }
}

TEST(ModbusAnswerOrder, TheQuietWaitFollowsTheLastAnswersAndNeverExceedsTheTimeOut) {
    TModbusAnswerOrder order;
    constexpr int kLineMs = 23, kTimeOutMs = 2750;
    EXPECT_EQ(order.QuietMs(kLineMs, kTimeOutMs), kLineMs + TModbusAnswerOrder::kQuietMarginMs);
    int64_t now = 0;
    const auto answered = [&](int ms) {
        order.Begin(kRead, 245);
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
    // A frame that may answer a later try counts from the latest it may answer.
    order.Begin(kRead, 245);
    order.Sent(now);
    order.TimedOut();
    order.Sent(now + 2750);
    ASSERT_EQ(order.Frame(Frame('a'), true, now + 2750 + 400), ModbusAnswerStep::Listen);
    EXPECT_EQ(order.QuietMs(kLineMs, kTimeOutMs), 400 + TModbusAnswerOrder::kQuietMarginMs);
    order.Reset();
    EXPECT_EQ(order.QuietMs(kLineMs, kTimeOutMs), fast);
}
