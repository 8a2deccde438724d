#pragma once
// The point under way, to which a contact change the test set reports belongs.
//
// A run says where a point (phase, test, step) begins: before its first output or launch. A
// change belongs to the point only when the test set had reported that output applied (its
// report, or the regime start or step time a launch or output mask brings) when the change's
// report came, and the change's own time is not before that start: what the test set saw before
// belongs to what went before, however late its report comes. With no point under way every
// change counts. The mark also counts what the point met: its outputs the test set never took,
// its reports the line lost, a restart of the test set in it.
//
// The unit holds the mark; the link fills it from what it sends and what the test set reports.

#include <cstddef>
#include <cstdint>
#include <functional>

class TPointCredit {
public:
    /// No point: every change counts.
    void End() { *this = {}; }
    /// A point begins with the next output (`stepTimeOnly`: with the next step time), at the
    /// link's loop time `nowMs`.
    void Begin(int64_t nowMs, bool stepTimeOnly);
    bool UnderWay() const { return mode_ != Mode::Everything; }

    /// An output went at `nowMs`, recorded at `index` of step list `list` (0 AC, 1 DC) of the
    /// lists' `generation`: the point's first, or a new steady output within it, begins it.
    void OutputSent(int list, size_t index, uint64_t generation, int64_t nowMs, bool live);
    /// The test set reported a regime start (or a step time) at its `time`: a point waiting for
    /// its output begins with it. `inputs` as its reports told them then.
    void StartReported(double time, bool stepTime, int64_t nowMs, int inputs, bool withoutStop);
    /// The test set reported applied the output recorded at `index` of `list` (`generation`).
    void OutputApplied(int list, size_t index, uint64_t generation, int64_t nowMs, int inputs,
                       bool withoutStop);

    /// The test set's time at which the point began; 0 with no point, below 0 while that is not
    /// reported. `stepStart` gives an output step's start as its list holds it, `generation` is
    /// the lists' now (another: the point's output left them, and will never start).
    double StartTime(const std::function<double(int list, size_t index)>& stepStart,
                     uint64_t generation, double awaited, double lost) const;
    /// Loop time from its output to the report of its start; 0 while not reported.
    int64_t LagMs() const;
    int64_t StartedMs() const { return startedMs_; }
    /// The loop time the point's output (or its mark) went.
    int64_t SentMs() const { return sentMs_; }
    int StartInputs() const { return startInputs_; }
    bool WithoutStop() const { return withoutStop_; }

    // What the point met.
    int Untaken = 0;         ///< its outputs found never taken
    int ReportsLost = 0;     ///< the test set's reports of it the line lost
    bool Restarted = false;  ///< the test set was switched off and on in it

private:
    enum class Mode { Everything, Pending, OutputStep, Reported };
    Mode mode_ = Mode::Everything;
    int list_ = 0;               // OutputStep: 0 AC, 1 DC
    size_t index_ = 0;           // OutputStep: the step in its list
    uint64_t generation_ = 0;    // OutputStep: the lists as they were then
    double startTime_ = 0;       // Reported
    int64_t sentMs_ = 0;         // loop time the point's output went out
    int64_t startedMs_ = -1;     // loop time its start was reported; -1 not yet
    bool stepTimeOnly_ = false;  // Pending: only a step time begins the point
    int startInputs_ = -1;       // the binary inputs when it began, as reported
    bool withoutStop_ = false;   // it began with a stop before it untaken
};
