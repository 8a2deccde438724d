#pragma once
// The single-regime library's entry of a recorded-waveform regime: its name and whether it was
// deleted. The waveforms live in the regime's data files beside the test object (Digram.h); a
// composite regime reads them from there and packs them into output frames.

#include <array>
#include <cstdint>
#include <string>

#include "graphlib/core/Arrays.h"
#include "platform/ByteStream.h"
#include "testsys/regimes/Digram.h"

class TConfigGeneral;

/// The six sample arrays Ua, Ub, Uc, Ia, Ib, Ic of a stored recorded-waveform regime.
using TDigramSamples = std::array<MasReal, kDigramChannelCount>;

/// A recorded-waveform entry of the single-regime library; its name is the file-name text of
/// the TGeneral part.
class TNameDigram : public TGeneral {
public:
    int32_t Deleted = 0;  ///< 1: its data files go at the next library save

    /// Reads the data file `path` as six sample arrays of equal length and their times
    /// startTime + k x the sample period. forDownload keeps the stored secondary values; a
    /// preview in primary mode gets primary values and primary limits. Every value is limited
    /// to its output's peak. A missing file or a foreign header gives empty arrays; a damaged
    /// file throws ReadError with the message to show.
    static void ReadSamples(const std::string& path, const TConfigGeneral& config, bool forDownload,
                            TDigramSamples& samples, MasReal& times, double startTime);
    /// The same from a data file already read.
    static void SamplesOf(TDigramFile file, const TConfigGeneral& config, bool forDownload,
                          TDigramSamples& samples, MasReal& times, double startTime);
    /// The output frames of the samples: 12 bytes per sample, the six values negated.
    static void PackFrames(Bytes& data, const TDigramSamples& samples);
};
