// The recorded-waveform data file (.OGR, .OGT) and the regime's object stream, on hostile
// bytes. The data file is loaded into a regime with its preview (drawn), written again and
// read back to the same contents, read as the six equal sample arrays of a composite step and
// packed into frames. The object stream is read (a damaged one throws and changes nothing),
// written again and read back to the same bytes.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "graphlib/record/PoleCreate.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"

namespace {

void DataFile(const Bytes& bytes, bool primary) {
    TConfigGeneral config;
    config.Primary = primary;
    config.KU = 1.1;
    config.KI = 0.2;
    InitResultHead(6, 0);
    auto preview = CreateResultPole(nullptr);
    TDigram digram;
    digram.Preview = preview.get();
    digram.FileName = "before";
    bool loaded = false;
    try {
        loaded = digram.LoadDataBytes(bytes, "fuzz.OGR", config);
    } catch (const ReadError&) {
        if (digram.FileName != "before") __builtin_trap();  // nothing changed
        return;
    }
    if (!loaded) return;
    for (int i = 0; i < kDigramChannelCount; ++i) {
        if (digram.Data.Times[i].size() != digram.Data.Values[i].size()) __builtin_trap();
        for (double v : digram.Data.Values[i])
            if (!std::isfinite(v)) __builtin_trap();
    }
    const Bytes again = TDigram(digram).DataFileBytes(config);
    const auto first = ParseDigramFile(bytes, "fuzz.OGR");
    const auto second = ParseDigramFile(again, "fuzz.OGR");
    if (!first || !second || first->Name != second->Name || first->Names != second->Names)
        __builtin_trap();
    if (!primary && first->Values != second->Values) __builtin_trap();

    TDigramSamples samples;
    MasReal times;
    TNameDigram::SamplesOf(*first, config, !primary, samples, times, 0);
    for (const MasReal& s : samples)
        if (s.size() != times.size()) __builtin_trap();
    Bytes frames;
    TNameDigram::PackFrames(frames, samples);
    if (frames.size() != times.size() * SampleSize) __builtin_trap();

    TDataResult result;
    digram.FillResult(config, result);
}

void ObjectStream(const Bytes& bytes) {
    InitResultHead(6, 0);
    auto preview = CreateResultPole(nullptr);
    TDigram digram;
    digram.Preview = preview.get();
    digram.FileName = "before";
    ByteReader r(bytes);
    try {
        digram.Read(r);
    } catch (const ReadError&) {
        if (digram.FileName != "before" || !digram.Data.IsEmpty(0)) __builtin_trap();
        return;
    }
    ByteWriter w;
    digram.Write(w);
    InitResultHead(6, 0);
    auto backPreview = CreateResultPole(nullptr);
    TDigram back;
    back.Preview = backPreview.get();
    ByteReader rb(w.Data());
    back.Read(rb);
    ByteWriter w2;
    back.Write(w2);
    if (w2.Data() != w.Data()) __builtin_trap();
    digram.UpdateGraph(TConfigGeneral(), false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const Bytes bytes(data + 1, data + size);
    switch (data[0] % 3) {
        case 0:
            DataFile(bytes, false);
            break;
        case 1:
            DataFile(bytes, true);
            break;
        default:
            ObjectStream(bytes);
            break;
    }
    return 0;
}
