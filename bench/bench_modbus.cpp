// The relay link's own cost: CRC of the longest MRZS reply, and a whole MRZS-05L read (eleven
// replies, 758 registers checked and stored, chained) with a relay that answers at once.
// Floors, measured in the same iteration; "ratio" is the figure's time over its floor's:
// - the CRC: every byte read once and folded into a sum, which any check of the bytes must do;
// - the read: the CRC of every reply the read takes in (the check the link must make of each)
//   and its registers stored, the least the link does with what it receives.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Floors.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "testsys/shell/modbus/ModbusLink.h"

namespace {

// Answers every read request at once from a register array.
class InstantRelay : public TModbusTransport {
public:
    InstantRelay() : registers_(65536) {
        for (size_t r = 0; r < registers_.size(); ++r) registers_[r] = static_cast<uint16_t>(r * 7);
    }
    void SetReceiver(Receiver r) override { receiver_ = std::move(r); }
    bool IsOpen() const override { return true; }
    size_t OutFree() const override { return 4096; }
    void FlushInput() override {}
    void Close() override {}
    /// The replies sent so far, each as it went out.
    std::vector<std::vector<uint8_t>> Sent;
    bool Keep = false;

    bool Write(const uint8_t* q, size_t) override {
        const unsigned start = q[2] << 8 | q[3], count = q[4] << 8 | q[5];
        std::vector<uint8_t> reply = {q[0], q[1], static_cast<uint8_t>(2 * count)};
        for (unsigned i = 0; i < count; ++i) {
            reply.push_back(static_cast<uint8_t>(registers_[start + i] >> 8));
            reply.push_back(static_cast<uint8_t>(registers_[start + i]));
        }
        const uint16_t crc = ModbusCRC(reply.data(), reply.size());
        reply.push_back(static_cast<uint8_t>(crc));
        reply.push_back(static_cast<uint8_t>(crc >> 8));
        if (Keep) Sent.push_back(reply);
        receiver_(reply.data(), reply.size());
        return true;
    }

private:
    std::vector<uint16_t> registers_;
    Receiver receiver_;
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

}  // namespace
