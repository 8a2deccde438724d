// The relay link's own cost: CRC of the longest MRZS reply, and a whole MRZS-05L read (eleven
// replies, 758 registers checked and stored, chained) with a relay that answers at once.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "testsys/shell/ModbusLink.h"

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
    for (auto _ : state) benchmark::DoNotOptimize(ModbusCRC(bytes.data(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ModbusCRC_LongestReply);

void BM_Mrzs05LReadChain(benchmark::State& state) {
    VirtualEventLoop loop;
    ScriptedMessages messages;
    InstantRelay relay;
    TModbusLink link(&loop);
    link.SetRelayPort(&relay);
    for (auto _ : state) {
        messages.Clear();
        link.ModbusRequest = {.Address = 1, .Function = 3, .Start = 0, .Count = 11, .Variant = 1};
        link.waitData.PacketSize = 27;
        link.waitData.SetEnabled(true);
        link.SendModbusRequest(link.ModbusRequest);
        if (messages.Count() != 1) state.SkipWithError("the read did not end");
    }
    benchmark::DoNotOptimize(link.RegisterImage.data());
}
BENCHMARK(BM_Mrzs05LReadChain);

}  // namespace
