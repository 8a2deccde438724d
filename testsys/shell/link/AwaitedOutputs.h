#pragma once
// The outputs (F5, F6) sent to the test set and still awaiting its report that it applied them
// (0A), and the line's loop time those reports measure.
//
// The test set reports each output it takes once, in order, and names it by the check of its
// data bytes: the outputs sent before the one a report names that are still awaited never
// reached it whole (lost on the line, or garbled into something else). A report that names no
// output awaited is the late report of one whose wait ended (dropped, abandoned), or, when its
// check is none of those either, of an output the program never sent.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

/// An output sent and awaiting the test set's report that it applied it.
struct AwaitedOutput {
    uint64_t Number = 0;      ///< the outputs sent before it and it
    uint16_t Check = 0;       ///< OutputCheck of its data bytes
    int64_t SentMs = 0;       ///< loop time it went out
    uint64_t Generation = 0;  ///< the step lists as they were then
    size_t Index = 0;         ///< its step in its list then
};

class TAwaitedOutputs {
public:
    /// An output of list `list` (0 AC, 1 DC) went out and awaits its report.
    void Add(int list, const AwaitedOutput& output) { awaited_[list].push_back(output); }

    /// What a report of an applied output of list `list` with check `check` names.
    struct Match {
        enum class Kind {
            Awaited,  ///< an output awaited: Output; PassedOver were sent before it, never taken
            Late,     ///< the late report of an output whose wait ended
            Stray,    ///< no output the program sent
        } What = Kind::Stray;
        AwaitedOutput Output;
        std::vector<AwaitedOutput> PassedOver;
    };
    /// Takes the report in: the output it names and those it passes over wait no more; the
    /// time from sending the output to `nowMs` is a loop time of the line.
    Match Take(int list, uint16_t check, int64_t nowMs);

    /// No report is awaited any more for the outputs still awaited; their checks are kept for
    /// their late reports. Returns them.
    std::vector<AwaitedOutput> Retire();

    /// Whether an output of either list still awaits its report.
    bool Any() const { return !awaited_[0].empty() || !awaited_[1].empty(); }

    /// The line's loop time: the longest of the last outputs' from sending to their reports;
    /// 0 before any report.
    int64_t LineLoopMs() const;

private:
    // The outputs still awaiting their reports, in the order sent (AC, DC), those a new output
    // dropped from the step lists included.
    std::array<std::deque<AwaitedOutput>, 2> awaited_;
    // Checks of outputs whose wait ended without their report: a report of one of them that
    // still comes is late, not a stray output.
    std::deque<uint16_t> retiredChecks_;
    std::deque<int64_t> loopTimesMs_;
};
