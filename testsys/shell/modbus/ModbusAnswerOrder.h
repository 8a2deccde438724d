#pragma once
// Which request, and which of its tries, a frame on the relay line answers.
//
// A Modbus RTU answer names no request; the relay answers the requests in the order they came,
// but a try that got no answer within its time-out may still be answered later, and a line may
// hold an answer past later ones. The link sends one request at a time and a try of it again
// after a try that got nothing; the frames that come are counted against the tries that went,
// by their look (the bytes every answer to a request begins with, and its length):
//   - a try of a request that ended without a frame for it is owed: a frame of its look that
//     comes while no request of that look is out is that answer, dropped, however late it
//     comes (until the port is opened again);
//   - a frame of the look of the request outstanding is its answer at once only when that is
//     known: the request went once and no answer of its look is owed;
//   - when every try of the request and every answer of its look still owed has had its frame,
//     the frames answer the tries in the order they came: all alike, the last is taken;
//   - otherwise (one frame for two tries, a frame that may be an owed one, answers that differ)
//     its values are not taken on trust: once the line has been quiet for longer than the
//     slowest answer seen, the request goes once more (a check), and a frame that comes then
//     is taken when it agrees with another answer of the request. When every frame has come and
//     none agrees, the answers differ (the relay's values changed meanwhile, or the line held an
//     answer): nothing of it is taken.
// The unit holds these rules; the link sends the tries, keeps the timers and acts on the steps.

#include <cstddef>
#include <cstdint>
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

/// What the link does with the request outstanding after a frame or a quiet line.
enum class ModbusAnswerStep {
    Take,    ///< Answer() is the request's answer
    Listen,  ///< more frames may come: listen on, and call Quiet() once the line has been quiet
             ///< for QuietMs()
    Check,   ///< (from Quiet) the request goes once more, to check the answer
    Wait,    ///< a check is out: wait on for its answer while its time-out runs
    Repeat,  ///< nothing good came for the tries: the failure path (a repeat while attempts
             ///< remain)
    Differ,  ///< every frame came and no two agree: the request ends without an answer
};

class TModbusAnswerOrder {
public:
    /// The answer to bytes that may still become an owed frame (Stray).
    static constexpr size_t kUndecided = static_cast<size_t>(-1);

    /// The line starts afresh (a port opened): nothing owed, no answer time seen.
    void Reset();
    /// The line lost what it owed (a port that went away).
    void ForgetOwed();

    /// A request of `look` becomes the one outstanding (the one before it ends first).
    void Begin(const TModbusAnswerLook& look);
    /// A try of the request outstanding went at `nowMs`: the first, a repeat, or the check that
    /// Quiet() asked for.
    void Sent(int64_t nowMs);
    /// A frame of the request's size came at `nowMs`; `good`: it passed the reply check.
    ModbusAnswerStep Frame(std::span<const uint8_t> frame, bool good, int64_t nowMs);
    /// The line has been quiet for QuietMs() since the last frame: Check (Repeat when nothing
    /// good came).
    ModbusAnswerStep Quiet();
    /// The request ends (taken, failed or dropped): its tries that got no frame are owed.
    void End();

    /// Given the bytes at the front of what came for the request outstanding: how many are a
    /// frame owed to an earlier request of another look (dropped, and owed no more), 0 when
    /// they are none, kUndecided while more bytes are needed to tell.
    size_t Stray(std::span<const uint8_t> front);
    /// Bytes that came while no request was out: the owed frames among them are owed no more.
    void Unheard(std::span<const uint8_t> bytes);

    /// The answer taken (Take).
    const std::vector<uint8_t>& Answer() const { return answer_; }
    /// How long the line must be quiet before a check goes: longer than the slowest answer seen
    /// (the time from a try to the end of the frame taken for it) and than `lineMs`, the line's
    /// own time for the request and its answer.
    int QuietMs(int lineMs) const;
    bool Out() const { return out_; }
    /// A check of the request outstanding went (or is about to go).
    bool Checking() const { return checking_; }
    /// Two good answers of the request outstanding differ.
    bool Differing() const;
    /// Answers of `look` still owed to requests that ended.
    int Owed(const TModbusAnswerLook& look) const;
    int SlowestMs() const { return static_cast<int>(slowestMs_); }

    /// Beyond the slowest answer and the line's time: the loop's turn and the port's buffering.
    static constexpr int kQuietMarginMs = 20;

private:
    struct TOwed {
        TModbusAnswerLook Look;
        int Count = 0;
    };
    /// Like Stray, over the owed looks other than `except` (null: all).
    size_t OwedFront(std::span<const uint8_t> front, const TModbusAnswerLook* except);
    void Took(const std::vector<uint8_t>& frame, int64_t nowMs);

    std::vector<TOwed> owed_;
    int64_t slowestMs_ = 0;
    std::vector<uint8_t> unheard_;  // bytes of an owed frame still coming while none is out

    // The request outstanding.
    bool out_ = false;
    TModbusAnswerLook look_;
    int owedBefore_ = 0;          // answers of its look owed when it began
    std::vector<int64_t> tries_;  // when each of its tries went
    int answered_ = 0;            // frames that came for it, good or spoilt
    std::vector<std::vector<uint8_t>> good_;
    bool checking_ = false;
    std::vector<uint8_t> answer_;
};
