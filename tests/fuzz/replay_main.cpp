// Runs a fuzz target over its seed inputs and over inputs derived from them: each seed cut at
// up to 256 lengths, then random byte flips, insertions and deletions from a fixed random
// sequence until the target's time share is used (FUZZ_REPLAY_SECONDS, 8 s by default, split
// among the seeds), so that every target replays in seconds on any machine. The sanitizers of the
// test build catch what the target trips over.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Run(const std::vector<uint8_t>& input) {
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

std::vector<uint8_t> Mutate(std::vector<uint8_t> v, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        const unsigned kind = rng() % 4;
        if (kind == 0 && !v.empty()) {
            v[rng() % v.size()] = static_cast<uint8_t>(rng());
        } else if (kind == 1) {
            v.insert(v.begin() + (v.empty() ? 0 : rng() % (v.size() + 1)),
                     static_cast<uint8_t>(rng()));
        } else if (kind == 2 && !v.empty()) {
            v.erase(v.begin() + rng() % v.size());
        } else if (!v.empty()) {
            // Overwrite four bytes with an extreme 32-bit value (lengths and counts).
            static const uint32_t extremes[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00010000u,
                                                0};
            const size_t at = rng() % v.size();
            const uint32_t x = extremes[rng() % 5];
            for (size_t k = 0; k < 4 && at + k < v.size(); ++k)
                v[at + k] = static_cast<uint8_t>(x >> (8 * k));
        }
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::vector<uint8_t>> seeds;
    // A target without seeds would replay almost nothing and pass: that is a fault of the build.
    if (argc > 1 && !std::filesystem::is_directory(argv[1])) {
        std::fprintf(stderr, "no seed folder %s\n", argv[1]);
        return 1;
    }
    if (argc > 1) {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
            paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());  // the same order on every machine
        for (const auto& path : paths) {
            std::ifstream in(path, std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    seeds.emplace_back();
    std::mt19937 rng(12345);
    size_t runs = 0;
    const char* budgetText = std::getenv("FUZZ_REPLAY_SECONDS");
    const double budget = budgetText ? std::atof(budgetText) : 8.0;
    const auto perSeed = std::chrono::duration<double>(budget / static_cast<double>(seeds.size()));
    for (const auto& seed : seeds) {
        const size_t cuts = std::min<size_t>(seed.size(), 256);
        for (size_t k = 0; k <= cuts; ++k) {
            const size_t len = cuts == 0 ? 0 : seed.size() * k / cuts;
            Run(std::vector<uint8_t>(seed.begin(), seed.begin() + static_cast<long>(len)));
            ++runs;
        }
        const size_t mutations = std::clamp<size_t>(4'000'000 / (seed.size() + 1), 200, 3000);
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < mutations; ++i) {
            if (i % 16 == 0 && std::chrono::steady_clock::now() - start > perSeed) break;
            Run(Mutate(seed, rng));
            ++runs;
        }
    }
    std::printf("%zu inputs from %zu seeds\n", runs, seeds.size());
    return 0;
}
