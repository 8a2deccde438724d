#pragma once
// Which request, and which of its tries, a frame on the relay line answers.
//
// A Modbus RTU answer names no request. The relay takes its requests in turn and the line
// keeps their order, so answers come in the order the tries went, however long the relay or
// the line holds one. The link sends one request at a time, a try of it again after a try that
// got nothing within its time-out; the frames that come are counted against the tries that
// went, by their look (the bytes every answer to a request begins with, and its length), each
// frame given to the earliest open try it may answer:
//   - a frame may answer only an open try of its look; every open try before the earliest it
//     may answer is settled: in order, nothing more can come for it. A frame of another look
//     than the request outstanding's, that an open try has, is that try's late answer: dropped;
//   - a frame is taken when the order proves it the answer to the request's latest try: no
//     other open try of its look may have it (a clean line; or every earlier try had its frame);
//   - a frame that may be the late answer of an earlier try (one given up at its time-out, or
//     one of an earlier request that asked something else) is not taken on trust: once the line
//     has been quiet for QuietMs() the request goes once more (a check). A check goes after a
//     quiet line, so every try before it is settled and the frame that follows is the check's;
//   - a check's frame that differs from the frame of an earlier try of the request (the value
//     changed meanwhile, or a line let a later answer overtake a held one) is checked once more
//     and taken when it agrees with one; otherwise the request ends (Differ);
//   - where a check settled tries of the request's look that asked something else (block 1480
//     before block 1600 of the same size), or the request met a frame no order explains, a
//     frame is taken only once the line has been quiet after it: a frame more in that time
//     shows a line that holds answers, and nothing of it is taken;
//   - a frame that no order explains (a look with no open try; spoilt bytes) is never taken:
//     the request goes again after a quiet line (Void, a failed attempt for the link);
//   - a request whose tries all got nothing, each waited out in silence, ends with every try
//     settled: the line held nothing for longer than an answer takes.
// The quiet wait follows the answers of now: the slowest of the last few answer times (from the
// try a frame answers, or the latest it may answer), at least the line's own time for the
// frames, never more than the try's time-out.
// The unit holds these rules; the link sends the tries, keeps the timers and acts on the steps.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "testsys/shell/modbus/ModbusRequest.h"

/// What every answer to a request looks like.
struct TModbusAnswerLook {
    std::vector<uint8_t> Head;  ///< the bytes every answer begins with
    size_t Length = 0;          ///< bytes of an answer
    bool operator==(const TModbusAnswerLook&) const = default;
};
/// The look of the answers to `request`, `length` bytes each: address and function, then the
/// byte count of a read, or the register of a write and the value a write of one register puts
/// (its echo carries it).
TModbusAnswerLook ModbusAnswerLook(const TModbusRequest& request, size_t length);
/// What a request asks, field by field: two requests with the same key ask the same thing, and
/// an answer to either is an answer to both.
std::vector<uint8_t> ModbusRequestKey(const TModbusRequest& request);

/// What the link does with the request outstanding after a frame or a quiet line.
enum class ModbusAnswerStep {
    Take,    ///< Answer() is the request's answer
    Listen,  ///< listen on and call Quiet() once the line has been quiet for QuietMs(); Doubt()
             ///< says why
    Void,    ///< the frame is not trusted (a failed attempt): listen on, Quiet() then asks for a
             ///< try after the quiet line
    Check,   ///< (from Quiet) the request goes once more, after the quiet line
    Differ,  ///< (from Quiet) the checks' answers never agreed: the request ends unanswered
};

/// Why the link listens on instead of taking a frame.
enum class ModbusDoubt {
    None,
    Try,      ///< the frame may be the late answer of a try given up before
    Owner,    ///< the frame may be the late answer of an earlier request of the same look
    Differ,   ///< the check's answer differs from an earlier try's
    Held,     ///< the frame is taken once the line has been quiet after it
    Spoilt,   ///< the bytes are no good frame
    Foreign,  ///< a frame that no order of answers explains
};

class TModbusAnswerOrder {
public:
    /// The answer to bytes that may still become an owed frame (Stray).
    static constexpr size_t kUndecided = static_cast<size_t>(-1);
    /// Beyond the slowest answer and the line's time: the loop's turn and the port's buffering.
    static constexpr int kQuietMarginMs = 20;
    /// Answer times that make the answers of now.
    static constexpr size_t kRecentAnswers = 4;
    /// Checks of one request whose answers differ before it ends unanswered.
    static constexpr int kMaxChecks = 2;

    /// The line starts afresh (a port opened): nothing open, no answer time known.
    void Reset();
    /// The line lost whatever it held (a port that went away): every try settled.
    void ForgetOwed();

    /// `request` becomes the one outstanding, its answers `answerLength` bytes (the one before
    /// it ends first).
    void Begin(const TModbusRequest& request, size_t answerLength);
    /// A try of the request outstanding went at `nowMs`: the first, a repeat, or (after Quiet
    /// asked for it) a check.
    void Sent(int64_t nowMs);
    /// Bytes came from the line.
    void Heard() {
        heardSinceTry_ = true;
        heardInHold_ = holding_;
    }
    /// A frame of the request's size came at `nowMs`; `good`: it passed the reply check.
    ModbusAnswerStep Frame(std::span<const uint8_t> frame, bool good, int64_t nowMs);
    /// The line has been quiet for QuietMs() since the last frame (`quiet` false: the wait
    /// reached its bound with bytes still coming).
    ModbusAnswerStep Quiet(bool quiet = true);
    /// The latest try got nothing within its time-out (a repeat follows, or the end).
    void TimedOut();
    /// The request ends (taken or dropped); its tries without a frame stay open.
    void End();
    /// The request ends unanswered. When its last try was waited out in silence, the line holds
    /// nothing: every try is settled.
    void Fail();

    /// Given the bytes at the front of what came for the request outstanding: how many are the
    /// late answer of an open try of another look (dropped), 0 when they are none, kUndecided
    /// while more bytes are needed to tell.
    size_t Stray(std::span<const uint8_t> front);
    /// Bytes that came while no request was out: the late answers among them are dropped.
    void Unheard(std::span<const uint8_t> bytes);

    /// The answer taken (Take).
    const std::vector<uint8_t>& Answer() const { return answer_; }
    /// How long the line must be quiet before a check goes, or a held frame is taken: longer
    /// than the slowest of the last answers and than `lineMs`, the line's own time for the
    /// request and its answer; at most `timeOutMs` (when above 0).
    int QuietMs(int lineMs, int timeOutMs) const;
    bool Out() const { return out_; }
    ModbusDoubt Doubt() const { return doubt_; }
    /// Frames of the request's own tries differ.
    bool Differing() const { return differed_; }
    /// Open tries of `look`: sent, without a frame, not settled.
    int Open(const TModbusAnswerLook& look) const;

private:
    struct TTry {
        TModbusAnswerLook Look;
        std::vector<uint8_t> Key;
        int64_t SentMs = 0;
        bool Check = false;  // it went after a quiet line
    };
    struct TSettled {  // a try settled by a quiet line rather than by a frame after it
        TModbusAnswerLook Look;
        std::vector<uint8_t> Key;
        bool operator==(const TSettled&) const = default;
    };
    /// Like Stray, over the open tries whose look is not `except` (null: all).
    size_t OpenFront(std::span<const uint8_t> front, const TModbusAnswerLook* except);
    void NoteAnswer(int64_t ms);
    ModbusAnswerStep Void(ModbusDoubt why);
    ModbusAnswerStep Listen(ModbusDoubt why);
    /// A frame of the request's look may be a held answer of a try that asked something else.
    bool MustHold() const;

    std::deque<TTry> open_;          // in the order they went
    std::vector<TSettled> quieted_;  // settled by a quiet line: their answers may still be held
    std::deque<int64_t> recent_;     // the last answer times
    std::vector<uint8_t> unheard_;   // bytes of a late answer still coming while none is out

    // The request outstanding.
    bool out_ = false;
    TModbusAnswerLook look_;
    std::vector<uint8_t> key_;
    std::vector<std::vector<uint8_t>> mine_;  // frames of its tries before the latest
    std::vector<TSettled> doubted_;           // tries of other requests its frames were given to
    std::vector<uint8_t> held_;               // a frame taken once the line is quiet
    bool holding_ = false;
    bool heardInHold_ = false;  // bytes came after the frame held
    bool voided_ = false;       // a frame that no order explains came for it
    bool checkDue_ = false;     // the next try goes after a quiet line
    int checks_ = 0;
    bool differed_ = false;
    bool heardSinceTry_ = false;
    bool silentTimeOut_ = false;  // its latest try was waited out with nothing heard
    ModbusDoubt doubt_ = ModbusDoubt::None;
    std::vector<uint8_t> answer_;
};
