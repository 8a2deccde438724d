#pragma once
// Which request a frame on the relay line answers.
//
// A Modbus RTU answer names no request, and a line may hold an answer for a long time and let
// later ones pass it. So no order of frames and no quiet line proves whose a frame is: a try
// that got nothing may still get its answer, at any moment, until kOwedMs after it went. All the
// link knows of an answer is its look (the bytes every answer to a request begins with, and its
// length), and that every try gets one frame at most. The rules:
//   - every try that went is owed a frame, and stays owed across requests and commands until a
//     frame of its look is counted against it, or until kOwedMs after it went;
//   - the request outstanding takes a frame of its look only when frames of that content
//     outnumber the tries owed to other requests that have its look: then at least one of them
//     is its own. With nothing else owed of its look (a clean line) that is its first frame, at
//     once. A read that went again after a try that got nothing within its time-out takes,
//     besides, only what two of its own tries gave (that try's late answer may carry an older
//     value); a write's echo proves the write whichever of its tries it answers;
//   - short of that, the link listens until the line is quiet (a second frame of the look often
//     comes at once: the own answer beside a held one) and the request goes once more (a check),
//     until its frames prove one content, or the checks run out (Differ);
//   - a frame of another look is the held answer of a try owed of that look: dropped, and that
//     try counted. A frame that no owed try explains, and spoilt bytes, are never taken; the
//     request goes again after a quiet line (Void), and the frames it took in count for one
//     less from then on.
// The link keeps reads out of that doubt: a read whose answer would have the look of a try owed
// to another request asks its registers in pieces whose answers have looks nothing is owed
// (ModbusLink.h).
// The quiet wait follows the answers of now: the slowest of the last few answer times, at least
// the line's own time for the frames, never more than the try's time-out.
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
/// The look of the answers to `request`: address and function, then the byte count of a read
/// (as long as that says), or the register of a write and the value a write of one register puts
/// (its echo carries it), `length` bytes.
TModbusAnswerLook ModbusAnswerLook(const TModbusRequest& request, size_t length);

/// What the link does with the request outstanding after a frame or a quiet line.
enum class ModbusAnswerStep {
    Take,    ///< Answer() is the request's answer
    Listen,  ///< listen on and call Quiet() once the line has been quiet for QuietMs(); Doubt()
             ///< says why
    Void,    ///< the frame is not trusted (a failed attempt): listen on, Quiet() then asks for a
             ///< try after the quiet line
    Check,   ///< (from Quiet) the request goes once more, after the quiet line
    Differ,  ///< (from Quiet) the frames never proved one content: the request ends unanswered
};

/// Why the link listens on instead of taking a frame.
enum class ModbusDoubt {
    None,
    Try,      ///< the frame may be the late answer of an earlier try of the request
    Held,     ///< the frame may be a held answer of an earlier request of the same look
    Differ,   ///< the frames of the request's tries differ
    Spoilt,   ///< the bytes are no good frame
    Foreign,  ///< a frame that no owed try explains
};

class TModbusAnswerOrder {
public:
    /// The answer to bytes that may still become an owed frame (Stray).
    static constexpr size_t kUndecided = static_cast<size_t>(-1);
    /// How long a try stays owed: far beyond any lateness of an answer the program survives.
    static constexpr int64_t kOwedMs = 60000;
    /// Beyond the slowest answer and the line's time: the loop's turn and the port's buffering.
    static constexpr int kQuietMarginMs = 20;
    /// Answer times that make the answers of now.
    static constexpr size_t kRecentAnswers = 4;
    /// Checks of one request beyond those its owed look needs, before it ends unanswered.
    static constexpr int kMaxChecks = 2;

    /// The line starts afresh (a port opened): no request out, no answer time known. The tries
    /// owed stay owed: a line may hold their answers while the port was closed.
    void Reset();

    /// `request` becomes the one outstanding, its answers `answerLength` bytes (the one before
    /// it ends first).
    void Begin(const TModbusRequest& request, size_t answerLength, int64_t nowMs);
    /// A try of the request outstanding went at `nowMs`: the first, a repeat, or (after Quiet
    /// asked for it) a check.
    void Sent(int64_t nowMs);
    /// A frame of the request's size came at `nowMs`; `good`: it passed the reply check.
    ModbusAnswerStep Frame(std::span<const uint8_t> frame, bool good, int64_t nowMs);
    /// The line has been quiet for QuietMs() since the last frame (`quiet` false: the wait
    /// reached its bound with bytes still coming).
    ModbusAnswerStep Quiet(bool quiet = true);
    /// The latest try got nothing within its time-out (a repeat follows, or the end).
    void TimedOut() { lost_ = true; }
    /// The request ends, taken or not; its tries without a frame stay owed.
    void End();

    /// Given the bytes at the front of what came for the request outstanding: how many are the
    /// held answer of an owed try of another look (dropped, and the try counted), 0 when they
    /// are none, kUndecided while more bytes are needed to tell.
    size_t Stray(std::span<const uint8_t> front, int64_t nowMs);
    /// Bytes that came while no request was out: the held answers among them are counted.
    void Unheard(std::span<const uint8_t> bytes, int64_t nowMs);

    /// The answer taken (Take).
    const std::vector<uint8_t>& Answer() const { return answer_; }
    /// How long the line must be quiet before a check goes: longer than the slowest of the last
    /// answers and than `lineMs`, the line's own time for the request and its answer; at most
    /// `timeOutMs` (when above 0).
    int QuietMs(int lineMs, int timeOutMs) const;
    bool Out() const { return out_; }
    ModbusDoubt Doubt() const { return doubt_; }
    /// Frames of the request's tries differ.
    bool Differing() const;
    /// Tries owed a frame of `look` at `nowMs`.
    int Owed(const TModbusAnswerLook& look, int64_t nowMs);
    /// Tries owed a frame of the request's look that are not its own.
    int OwedElsewhere() const { return OthersOwed(); }

private:
    struct TOwed {
        TModbusAnswerLook Look;
        int64_t SentMs = 0;
        uint64_t Request = 0;  // the serial of the request it was a try of
    };
    void Expire(int64_t nowMs);
    /// Tries owed of the request's look that are not its own.
    int OthersOwed() const;
    /// Counts a frame of `look` against the earliest try owed of it.
    void Count(const TModbusAnswerLook& look);
    /// Like Stray, over the owed tries whose look is not `except` (null: all).
    size_t OwedFront(std::span<const uint8_t> front, const TModbusAnswerLook* except);
    void NoteAnswer(int64_t ms);
    ModbusAnswerStep Void(ModbusDoubt why);
    ModbusAnswerStep Listen(ModbusDoubt why);

    std::deque<TOwed> owed_;        // in the order they went
    std::deque<int64_t> recent_;    // the last answer times
    std::vector<uint8_t> unheard_;  // bytes of a held answer still coming while none is out
    uint64_t serial_ = 0;           // of the request outstanding or last

    // The request outstanding.
    bool out_ = false;
    TModbusAnswerLook look_;
    bool echo_ = false;  // its answers echo a write
    int tries_ = 0;
    bool lost_ = false;  // a try got nothing before the next went
    int64_t lastTryMs_ = 0;
    std::vector<std::vector<uint8_t>> frames_;  // good frames of its look, trusted
    int heard_ = 0;                             // good frames of its look, all
    int distrust_ = 0;       // frames no owed try explains came: they may have more
    bool checkDue_ = false;  // the next try goes after a quiet line
    int checks_ = 0;
    ModbusDoubt doubt_ = ModbusDoubt::None;
    std::vector<uint8_t> answer_;
};
