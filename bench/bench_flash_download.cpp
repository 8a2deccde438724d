// The recorder downloads over the simulated parallel port, each on a full card:
// - the main ZIRIZI recorder: one record of 31 blocks filling all 8192 pages of its chip, read
//   and written as an .fls (with the event log of 4095 entries merged);
// - the mini recorder: its 4096 pages into 32 .fa2 files;
// - the tap-changer recorder: its 1921 pages into an .EPK.
// The floor is the port accesses the protocol requires at the measured cost of one access: the
// register accesses the download made (counted by the port, whose chip is ready at the first
// status poll and holds every page's sum, so that no access is repeated; "accesses_per_page"
// shows them, 12,988 for a page of the main link) times the time of one access, measured in
// the same iteration as a buffer read clocked bit by bit through a fresh port of the same kind
// and card (a clock pulse and a status read a bit: the bulk of every download). Counters:
// "ratio" (the download's time over the floor's), "floor_ms", "access_ns", "pages_per_s". The
// downloads run on virtual time: their deliberate pauses (1.1 s for the main recorder) are not
// counted.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "oscillograph/flash/FlashCommands.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "platform/ParallelPort.h"
#include "tests/emulators/dataflash/RecorderCards.h"
#include "tests/support/RecorderFiles.h"
#include "tests/support/TempDir.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

int16_t Sine(size_t c, size_t k) {
    return static_cast<int16_t>(20000 * std::sin(0.0314 * static_cast<double>(k) + c));
}

/// A progress window that nobody looks at.
class NoProgress : public IFlashProgress {
public:
    void Show(const std::string&) override {}
    void SetCaption(const std::string&) override {}
    void SetMax(int64_t) override {}
    void SetPosition(int64_t p) override { position_ = p; }
    int64_t Position() const override { return position_; }
    bool Aborted() const override { return false; }
    void Close() override {}

private:
    int64_t position_ = 0;
};

/// The time of one register access [s]: a buffer read of `bits` bits clocked through a fresh
/// port holding the card, reached as a download reaches its port.
double AccessSeconds(const TFlashCardImage& image, int bits) {
    TSimulatedFlashPort simulated(image);
    simulated.Faults.BusyPolls = 0;
    const std::unique_ptr<ParallelPort> port = BorrowedPort(simulated);
    std::string error;
    port->Open(error);
    const bool legacy = image.ChipType < 2;
    const auto clock = [&] {
        port->Write(LptRegister::Control, 1);
        port->Write(LptRegister::Control, 0);
    };
    const auto t0 = std::chrono::steady_clock::now();
    port->Write(LptRegister::Data, 0xBE);  // selected
    const uint32_t opcode = legacy ? 0x54 : 0xD4;
    for (int bit = 31; bit >= 0; --bit) {  // the opcode and a 24-bit address of page 0
        port->Write(LptRegister::Data, static_cast<uint8_t>(0xBE | ((opcode << 24 >> bit) & 1)));
        clock();
    }
    for (int i = 0; i < (legacy ? 9 : 8); ++i) clock();
    uint8_t sum = 0;
    for (int bit = 0; bit < bits; ++bit) {
        clock();
        sum = static_cast<uint8_t>(sum + (port->Read(LptRegister::Status) >> 7));
    }
    port->Write(LptRegister::Control, 1);
    port->Write(LptRegister::Data, 0xFE);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sum);
    return Seconds(t0, t1) / static_cast<double>(simulated.Accesses());
}

/// Runs `download` on a fresh port holding the card, beside the floor (see above).
void Download(benchmark::State& state, const TFlashCardImage& image, size_t pages,
              void (*download)(TFlashCommandEnv&)) {
    VirtualEventLoop loop;  // the download's deliberate pauses take no time here
    ScriptedMessages messages;
    messages.SetDefaultAnswer(mrYes);
    double floor = 0, total = 0, access = 0;
    int64_t accesses = 0;
    for (auto _ : state) {
        TempDir dir;
        NoProgress progress, gauge;
        auto port = std::make_unique<TSimulatedFlashPort>(image);
        port->Faults.BusyPolls = 0;
        TFlashCommandEnv env;
        env.CreatePort = [&port] { return BorrowedPort(*port); };
        env.Progress = &progress;
        env.Gauge = &gauge;
        env.ProgramFolder = dir.Path();
        env.AskMiniFileName = [&dir] { return dir.File("mini.fa2"); };
        env.AskTapChangerFileName = [&dir] { return dir.File("rpn.epk"); };
        const double one = AccessSeconds(image, 528 * 8 * 64);
        const auto t1 = std::chrono::steady_clock::now();
        download(env);
        const auto t2 = std::chrono::steady_clock::now();
        accesses = port->Accesses();
        access += one;
        floor += one * static_cast<double>(accesses);
        total += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    for (const ScriptedMessages::Shown& m : messages.All())
        if (m.kind != MsgKind::Information) {
            state.SkipWithError(m.text.c_str());
            break;
        }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = 1000 * floor / n;
    state.counters["ratio"] = floor > 0 ? total / floor : 0;
    state.counters["access_ns"] = 1e9 * access / n;
    state.counters["pages_per_s"] = total > 0 ? static_cast<double>(pages) * n / total : 0;
    state.counters["accesses_per_page"] =
        static_cast<double>(accesses) / static_cast<double>(pages);
}

void BM_FlashDownloadTarvo(benchmark::State& state) {
    flashcard::MainCard card;
    card.ChipType = 3;
    card.Blocks = 31;
    card.Records.resize(1);
    card.Sample = [](size_t, size_t c, size_t k) { return Sine(c, k); };
    for (size_t e = 0; e < 4095; ++e)
        card.Log.push_back({static_cast<uint16_t>(0x1503 | (e % 8) << 5), 0x2110,
                            static_cast<uint16_t>(0x3000 | (e / 60 % 60)),
                            static_cast<uint16_t>(e % 1000 | (e % 60) << 10)});
    Download(state, card.Image(), 8192, DownloadTarvo);
}
BENCHMARK(BM_FlashDownloadTarvo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FlashDownloadMiniTarvo(benchmark::State& state) {
    Download(state, flashcard::MiniCardImage(2, Sine), 4096, DownloadMiniTarvo);
}
BENCHMARK(BM_FlashDownloadMiniTarvo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FlashDownloadTapChanger(benchmark::State& state) {
    std::string words = fixture::Epk(60, Sine);
    words.resize(flashcard::kTapChangerPages * 512, '\xFF');
    Download(state, flashcard::TapChangerImage(words), flashcard::kTapChangerPages,
             DownloadTapChanger);
}
BENCHMARK(BM_FlashDownloadTapChanger)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
