/*
 * Turns a stored six-channel recording into sample arrays and then into output frames. ReadSamples
 * fetches the file and hands it to SamplesOf, which evens out the channel lengths, scales and
 * limits the values and builds the time axis. PackFrames works on the finished arrays; it neither
 * scales nor limits, so that has to be done before it.
 */
#include "testsys/regimes/NameDigram.h"

#include <algorithm>

#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"

void TNameDigram::ReadSamples(const std::string& path, const TConfigGeneral& config,
                              bool forDownload, TDigramSamples& samples, MasReal& times,
                              double startTime) {
    std::optional<TDigramFile> file = ReadDigramFile(path);
    if (!file) {
        for (auto& s : samples) s.clear();
        times.clear();
        return;
    }
    SamplesOf(std::move(*file), config, forDownload, samples, times, startTime);
}

void TNameDigram::SamplesOf(TDigramFile file, const TConfigGeneral& config, bool forDownload,
                            TDigramSamples& samples, MasReal& times, double startTime) {
    const bool primary = config.Primary && !forDownload;
    const TOutputPeakLimits limits = OutputPeakLimits(config, !primary);
    // Saved files hold channels of one length; a shorter or empty channel is filled with
    // zeros up to the longest.
    size_t n = 0;
    for (const MasReal& v : file.Values) n = std::max(n, v.size());
    for (int i = 0; i < kDigramChannelCount; ++i) {
        const auto k = static_cast<size_t>(i);
        MasReal& v = samples[k];
        v = std::move(file.Values[k]);
        v.resize(n, 0.0);
        const double ratio = primary ? (i < 3 ? config.KU : config.KI) : 1.0;
        const double limit = limits.ForChannel(i);
        // The limit is applied after the ratio because both belong to the same side: with KU 100 a
        // stored 2 becomes 200 and is compared with the primary limit.
        for (double& x : v) x = LimitToPeak(x * ratio, limit);
    }
    times.resize(n);
    for (size_t k = 0; k < n; ++k)
        times[k] = startTime + static_cast<double>(k) * DeviceSamplePeriod;
}

void TNameDigram::PackFrames(Bytes& data, const TDigramSamples& samples) {
    data.clear();
    size_t n = samples[0].size();
    // The shortest channel sets the frame count, so no index runs past the end when the arrays
    // differ in length.
    for (const MasReal& v : samples) n = std::min(n, v.size());
    if (n == 0) return;
    data.resize(n * SampleSize);
    int pos = 0;
    for (size_t k = 0; k < n; ++k)
        PackSample(data, pos, -samples[0][k], -samples[1][k], -samples[2][k], -samples[3][k],
                   -samples[4][k], -samples[5][k]);
}
