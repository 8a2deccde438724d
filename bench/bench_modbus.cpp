// The relay link's own cost: CRC of the longest MRZS reply, and a whole MRZS-05L read (eleven
// replies, 758 registers checked and stored, chained) with a relay that answers at once.
// Floors, measured in the same iteration; "ratio" is the figure's time over its floor's:
// - the CRC: every byte read once and folded into a sum, which any check of the bytes must do;
// - the read: the CRC of every reply the read takes in (the check the link must make of each)
//   and its registers stored, the least the link does with what it receives.
//
// And what a lost or late answer costs a user: an MRZS-05L read on virtual time against a
// relay that answers after the line's time for the frames (115200 baud) and its own answer
// time, one answer of it (or every third) lost or held longer, beside a clean read of the same
// relay in the same iteration. The iteration's time is the read's (manual time, virtual
// seconds): the faulty read, the read right after it on the same line (again=1: a try whose
// answer never came is still owed one, and a read of its look goes in two pieces), or the read
// a minute later (again=2: nothing owed any more). "ratio" is it over the clean read, and
// "floor_ratio" over the least the fault must cost: the clean read and, for each answer lost or
// held, its lateness up to the request's time-out (past it the repeat's answer is as early as
// any); a read after the faulty one, the clean read. late_ms -2: the answer is held past the
// read and delivered just as the next read's block 1600 goes (again=1), which the read must
// not take; its figure is that read's.
//
// And the same for the first pass of an MRZS-05L write, which clears eight lists through their
// first registers (64 writes of 0, eight to each): one echo lost, the pass right after, and a
// minute later.

#include <benchmark/benchmark.h>

#include <list>
#include <memory>
#include <vector>

#include "bench/Floors.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "testsys/shell/modbus/ModbusLink.h"

namespace {

// A relay's register array (every register r holds 7 r) and the answers it gives to reads.
class RegisterRelay : public TModbusTransport {
public:
    RegisterRelay() : registers_(65536) {
        for (size_t r = 0; r < registers_.size(); ++r) registers_[r] = static_cast<uint16_t>(r * 7);
    }
    void SetReceiver(Receiver r) override { receiver_ = std::move(r); }
    bool IsOpen() const override { return true; }
    size_t OutFree() const override { return 4096; }
    void FlushInput() override {}
    void Close() override {}

protected:
    /// The answer to the read request `q`.
    std::vector<uint8_t> Answer(const uint8_t* q) const {
        const unsigned start = q[2] << 8 | q[3], count = q[4] << 8 | q[5];
        std::vector<uint8_t> reply = {q[0], q[1], static_cast<uint8_t>(2 * count)};
        for (unsigned i = 0; i < count; ++i) {
            reply.push_back(static_cast<uint8_t>(registers_[start + i] >> 8));
            reply.push_back(static_cast<uint8_t>(registers_[start + i]));
        }
        const uint16_t crc = ModbusCRC(reply.data(), reply.size());
        reply.push_back(static_cast<uint8_t>(crc));
        reply.push_back(static_cast<uint8_t>(crc >> 8));
        return reply;
    }
    Receiver receiver_;

private:
    std::vector<uint16_t> registers_;
};

// Answers every read request at once.
class InstantRelay : public RegisterRelay {
public:
    /// The replies sent so far, each as it went out.
    std::vector<std::vector<uint8_t>> Sent;
    bool Keep = false;

    bool Write(const uint8_t* q, size_t) override {
        const std::vector<uint8_t> reply = Answer(q);
        if (Keep) Sent.push_back(reply);
        receiver_(reply.data(), reply.size());
        return true;
    }
};

void BM_ModbusCRC_LongestReply(benchmark::State& state) {
    std::vector<uint8_t> bytes(245);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31);
    double floor = 0, cost = 0;
    for (auto _ : state) {
        const auto t0 = floors::Clock::now();
        unsigned sum = 0;
        for (const uint8_t b : bytes) sum = (sum << 1 | sum >> 31) ^ b;
        benchmark::DoNotOptimize(sum);
        const auto t1 = floors::Clock::now();
        benchmark::DoNotOptimize(ModbusCRC(bytes.data(), bytes.size()));
        const auto t2 = floors::Clock::now();
        floor += floors::Seconds(t0, t1);
        cost += floors::Seconds(t1, t2);
        state.SetIterationTime(floors::Seconds(t1, t2));
    }
    floors::SetRatio(state, floor, cost);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ModbusCRC_LongestReply)->UseManualTime();

void BM_Mrzs05LReadChain(benchmark::State& state) {
    VirtualEventLoop loop;
    ScriptedMessages messages;
    InstantRelay relay;
    TModbusLink link(&loop);
    link.SetRelayPort(&relay);
    // The replies of one read, kept for the floor.
    relay.Keep = true;
    link.ModbusRequest = {.Address = 1, .Function = 3, .Start = 0, .Count = 11, .Variant = 1};
    link.waitData.PacketSize = 27;
    link.waitData.SetEnabled(true);
    link.SendModbusRequest(link.ModbusRequest);
    relay.Keep = false;
    const std::vector<std::vector<uint8_t>> replies = relay.Sent;
    std::vector<uint16_t> stored(65536);
    double floor = 0, cost = 0;
    for (auto _ : state) {
        const auto t0 = floors::Clock::now();
        size_t at = 0;
        for (const std::vector<uint8_t>& r : replies) {
            benchmark::DoNotOptimize(ModbusCRC(r.data(), r.size() - 2));
            for (size_t i = 3; i + 3 < r.size(); i += 2)
                stored[at++ & 0xFFFF] = static_cast<uint16_t>(r[i] << 8 | r[i + 1]);
        }
        benchmark::DoNotOptimize(stored.data());
        const auto t1 = floors::Clock::now();
        messages.Clear();
        link.ModbusRequest = {.Address = 1, .Function = 3, .Start = 0, .Count = 11, .Variant = 1};
        link.waitData.PacketSize = 27;
        link.waitData.SetEnabled(true);
        link.SendModbusRequest(link.ModbusRequest);
        const auto t2 = floors::Clock::now();
        if (messages.Count() != 1) state.SkipWithError("the read did not end");
        floor += floors::Seconds(t0, t1);
        cost += floors::Seconds(t1, t2);
        state.SetIterationTime(floors::Seconds(t1, t2));
    }
    benchmark::DoNotOptimize(link.RegisterImage.data());
    floors::SetRatio(state, floor, cost);
}
BENCHMARK(BM_Mrzs05LReadChain)->UseManualTime();

// Answers reads and echoes writes of one register on virtual time: after the line's time for
// the request and the answer, and the relay's own; the n-th request's answer (or every n-th)
// lost, held longer, or held until released.
class TimedRelay : public RegisterRelay {
public:
    TimedRelay(VirtualEventLoop& loop, int answerMs) : loop_(loop), answerMs_(answerMs) {}
    static constexpr int kLost = -1;
    static constexpr int kUntilReleased = -2;
    /// The request (from 1) whose answer is lost, held LateMs more, or held until a request to
    /// ReleaseAt goes while Armed.
    int FaultAt = 0;
    bool Every = false;  ///< every FaultAt-th request, not only the first
    int LateMs = 0;
    uint16_t ReleaseAt = 0;
    bool Armed = false;
    int Requests = 0;
    int Faults = 0;  ///< answers lost or held so far

    bool Write(const uint8_t* q, size_t size) override {
        const bool write = q[1] == 6;
        const std::vector<uint8_t> reply =
            write ? std::vector<uint8_t>(q, q + 8) : Answer(q);  // an echo of function 6
        int ms = ModbusLineTimeMs(size + reply.size(), RelayPortDefaultBaud) + answerMs_;
        ++Requests;
        if (Armed && !held_.empty() && (q[2] << 8 | q[3]) == ReleaseAt) {
            Send(held_, 0);
            held_.clear();
        }
        if (FaultAt > 0 && (Every ? Requests % FaultAt == 0 : Requests == FaultAt)) {
            ++Faults;
            if (LateMs == kLost) return true;
            if (LateMs == kUntilReleased) {
                held_ = reply;
                return true;
            }
            ms += LateMs;
        }
        Send(reply, ms);
        return true;
    }
    bool Pending() const {
        for (const auto& t : timers_)
            if (t->Enabled()) return true;
        return false;
    }
    bool Holds() const { return !held_.empty(); }

private:
    void Send(const std::vector<uint8_t>& reply, int ms) {
        timers_.remove_if([](const std::unique_ptr<Timer>& t) { return !t->Enabled(); });
        auto timer = std::make_unique<Timer>(std::max(ms, 0), nullptr, &loop_);
        Timer* raw = timer.get();
        raw->OnTimer = [this, raw, reply] {
            raw->SetEnabled(false);
            receiver_(reply.data(), reply.size());
        };
        raw->SetEnabled(true);
        timers_.push_back(std::move(timer));
    }

    VirtualEventLoop& loop_;
    int answerMs_;
    std::list<std::unique_ptr<Timer>> timers_;
    std::vector<uint8_t> held_;
};

/// Virtual seconds of one MRZS-05L read against `relay`, and whether it ended well.
double TimedRead(VirtualEventLoop& loop, TModbusLink& link, TimedRelay& relay,
                 ScriptedMessages& messages, bool& done) {
    messages.Clear();
    relay.Requests = 0;
    relay.Faults = 0;
    const int64_t t0 = loop.NowMs();
    link.ModbusRetries = 0;
    link.ModbusRequest = {.Address = 1, .Function = 3, .Start = 0, .Count = 11, .Variant = 1};
    link.waitData.PacketSize = 27;
    link.waitData.TimeOut = 100;
    link.waitData.SetEnabled(true);
    link.SendModbusRequest(link.ModbusRequest);
    done = loop.AdvanceUntil([&] { return messages.Count() > 0; }, 600000) &&
           messages.Texts() == std::vector<std::string>{ModbusReadDoneText};
    const double s = static_cast<double>(loop.NowMs() - t0) / 1000;
    loop.AdvanceUntil([&] { return !relay.Pending(); }, 600000);  // what the line held
    return s;
}

// Arguments: the relay's answer time [ms]; the request whose first try is answered late or
// never (4: block 550, 11 registers, of the first block's look; 8: block 1480, followed by 1600
// of the same size; 0: every third request's answer lost); how late [ms beyond its usual
// time], -1 never, -2 until the next read's block 1600 goes; again: 0 the faulty read is
// measured, 1 the read right after it, 2 the read a minute later.
void BM_Mrzs05LReadWithALostOrLateAnswer(benchmark::State& state) {
    constexpr int kTimeOutMs = 50 * TModbusDataPacket::TickMs;
    const int answerMs = static_cast<int>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    const int late = static_cast<int>(state.range(2));
    const int again = static_cast<int>(state.range(3));
    VirtualEventLoop loop;
    ScriptedMessages messages;
    double clean = 0, measured = 0, floor = 0;
    for (auto _ : state) {
        TimedRelay relay(loop, answerMs);
        TModbusLink link(&loop);  // a fresh line: nothing owed, no answer time known
        link.SetRelayPort(&relay);
        bool ok = false;
        const double c = TimedRead(loop, link, relay, messages, ok);
        relay.FaultAt = block > 0 ? block : 3;
        relay.Every = block == 0;
        relay.LateMs = block == 0 ? TimedRelay::kLost : late;
        relay.ReleaseAt = 1600;
        double m = ok ? TimedRead(loop, link, relay, messages, ok) : 0;
        const int faults = relay.Faults;
        relay.FaultAt = 0;
        if (ok && again) {
            if (again == 2) loop.Advance(TModbusAnswerOrder::kOwedMs);
            relay.Armed = true;
            link.RegisterImage.fill(0);
            m = TimedRead(loop, link, relay, messages, ok);
            if (relay.Holds()) ok = false;  // the held answer was to go during this read
            for (size_t r = 0; r < link.RegisterImage.size(); ++r)
                if (link.RegisterImage[r] != 0 && link.RegisterImage[r] != uint16_t(7 * r))
                    ok = false;  // a block holds another's registers
        }
        if (!ok) {
            state.SkipWithError("a read did not end well");
            break;
        }
        const int lateness = late < 0 || block == 0 ? kTimeOutMs : std::min(late, kTimeOutMs);
        clean += c;
        measured += m;
        floor += again ? c : c + faults * lateness / 1000.0;
        state.SetIterationTime(m);
    }
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["clean_s"] = clean / n;
    state.counters["read_s"] = measured / n;
    state.counters["ratio"] = clean > 0 ? measured / clean : 0;
    state.counters["floor_ratio"] = floor > 0 ? measured / floor : 0;
}
BENCHMARK(BM_Mrzs05LReadWithALostOrLateAnswer)
    ->ArgNames({"answer_ms", "block", "late_ms", "again"})
    ->Args({20, 4, -1, 0})
    ->Args({20, 8, -1, 0})
    ->Args({20, 8, 1000, 0})
    ->Args({20, 8, 2800, 0})
    ->Args({20, 8, 5750, 0})
    ->Args({20, 0, -1, 0})
    ->Args({700, 4, -1, 0})
    ->Args({700, 8, -1, 0})
    ->Args({700, 8, 1000, 0})
    ->Args({700, 8, 2800, 0})
    ->Args({700, 8, 5750, 0})
    ->Args({700, 0, -1, 0})
    ->Args({20, 4, -1, 1})
    ->Args({20, 8, -1, 1})
    ->Args({20, 8, -2, 1})
    ->Args({20, 0, -1, 1})
    ->Args({700, 4, -1, 1})
    ->Args({700, 8, -1, 1})
    ->Args({700, 8, -2, 1})
    ->Args({700, 8, 5750, 1})
    ->Args({700, 0, -1, 1})
    ->Args({20, 8, -1, 2})
    ->Args({20, 0, -1, 2})
    ->Args({700, 8, -2, 2})
    ->Args({700, 0, -1, 2})
    ->Iterations(3)
    ->UseManualTime();

/// Virtual seconds of the first pass of an MRZS-05L write over eight lists of eight registers,
/// each cleared through its first register, against `relay`, and whether it ended well.
double TimedClearingPass(VirtualEventLoop& loop, TModbusLink& link, TimedRelay& relay,
                         ScriptedMessages& messages, bool& done) {
    messages.Clear();
    relay.Requests = 0;
    relay.Faults = 0;
    link.WriteQueue.clear();
    for (uint16_t r = 1000; r < 1064; ++r) link.AddRegister(r);
    link.OnModbusEncode = [&link](uint16_t reg) {
        link.ModbusRequest.Value = 0;
        link.ModbusRequest.ReplacementRegister = static_cast<uint16_t>(reg - (reg - 1000) % 8);
    };
    link.WriteIndex = 1;
    link.WritePending = true;
    link.ShowWrittenMessage = true;
    link.ModbusRetries = 0;
    link.ModbusRequest = {
        .Address = 1, .Function = 6, .Start = 1000, .Count = 0, .Value = 0, .Variant = 1};
    link.waitData.PacketSize = 8;
    link.waitData.TimeOut = 50;
    link.waitData.SetEnabled(true);
    const int64_t t0 = loop.NowMs();
    link.SendModbusRequest(link.ModbusRequest);
    done = loop.AdvanceUntil([&] { return messages.Count() > 0; }, 600000) &&
           messages.Texts() == std::vector<std::string>{ModbusWrittenText};
    const double s = static_cast<double>(loop.NowMs() - t0) / 1000;
    loop.AdvanceUntil([&] { return !relay.Pending(); }, 600000);
    return s;
}

// Arguments: the relay's answer time [ms]; again: 0 the pass that loses the echo of its second
// write (list 1's first register cleared the second time) is measured, 1 the pass right after
// it, 2 the pass a minute later. "ratio" is it over the clean pass, "floor_ratio" over the
// clean pass and, for the faulty one, the lost echo's time-out.
void BM_Mrzs05LListClearingWithALostEcho(benchmark::State& state) {
    constexpr int kTimeOutMs = 50 * TModbusDataPacket::TickMs;
    const int answerMs = static_cast<int>(state.range(0));
    const int again = static_cast<int>(state.range(1));
    VirtualEventLoop loop;
    ScriptedMessages messages;
    double clean = 0, measured = 0, floor = 0;
    for (auto _ : state) {
        TimedRelay relay(loop, answerMs);
        TModbusLink link(&loop);
        link.SetRelayPort(&relay);
        bool ok = false;
        const double c = TimedClearingPass(loop, link, relay, messages, ok);
        relay.FaultAt = 2;
        relay.LateMs = TimedRelay::kLost;
        double m = ok ? TimedClearingPass(loop, link, relay, messages, ok) : 0;
        relay.FaultAt = 0;
        if (ok && again) {
            if (again == 2) loop.Advance(TModbusAnswerOrder::kOwedMs);
            m = TimedClearingPass(loop, link, relay, messages, ok);
        }
        if (!ok) {
            state.SkipWithError("a pass did not end well");
            break;
        }
        clean += c;
        measured += m;
        floor += again ? c : c + kTimeOutMs / 1000.0;
        state.SetIterationTime(m);
    }
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["clean_s"] = clean / n;
    state.counters["pass_s"] = measured / n;
    state.counters["ratio"] = clean > 0 ? measured / clean : 0;
    state.counters["floor_ratio"] = floor > 0 ? measured / floor : 0;
}
BENCHMARK(BM_Mrzs05LListClearingWithALostEcho)
    ->ArgNames({"answer_ms", "again"})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Args({20, 2})
    ->Args({700, 0})
    ->Args({700, 1})
    ->Args({700, 2})
    ->Iterations(3)
    ->UseManualTime();

}  // namespace
