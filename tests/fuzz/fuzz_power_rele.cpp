// The power-relay object file (.pwr) on hostile bytes: a file is read whole or not at all; what
// was read is written again and reads back to the same bytes, and steps the outputs of every
// test kind, draws and prints without a fault. An input whose first byte is odd edits a valid file
// with a result of every kind instead (pairs of a position and a byte follow), so that the
// fields deep inside are reached from any seed.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/CountingCanvas.h"
#include "testsys/modules/relays/DataPowerRele.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/report/ReportLayout.h"

namespace {

Bytes FileOf(const TDataPowerRele& r) {
    ByteWriter w;
    const auto& header = TDataPowerRele::Header();
    w.Raw(header.Bytes.data(), header.Bytes.size());
    r.WriteBody(w);
    return w.Take();
}

/// A valid file of an object with a result of every kind.
const Bytes& Base() {
    static const Bytes base = [] {
        TDataPowerRele r;
        for (int32_t kind = 0; kind < 30; ++kind) r.AddResult(kind);
        return FileOf(r);
    }();
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Bytes bytes;
    if (data[0] & 1) {
        bytes = Base();
        for (size_t k = 1; k + 2 < size; k += 3) {
            const size_t at = (size_t(data[k]) << 8 | data[k + 1]) % bytes.size();
            bytes[at] = data[k + 2];
        }
    } else {
        bytes.assign(data + 1, data + size);
    }
    TDataPowerRele r;
    r.FileName = "fuzz.pwr";
    if (!r.LoadFromData(bytes)) {
        if (!r.FileName.empty() || !r.Results.empty()) __builtin_trap();
        return 0;
    }
    const Bytes written = FileOf(r);
    TDataPowerRele again;
    again.FileName = "again.pwr";
    if (!again.LoadFromData(written) || FileOf(again) != written) __builtin_trap();

    for (int32_t kind = 0; kind < kPowerTestKindsWithSteps; ++kind) {
        again.TestKind = kind;
        for (int32_t mode : {1, 5, 5, 6, 2}) {
            again.CalcStep(mode == 1, mode, 0.055);
            [[maybe_unused]] const TPowerOutputs out = again.DistributeOutputs(true);
        }
        Bytes block;
        again.PackOutputs(block, false);
        if (block.size() != ACOutputBlockSize) __builtin_trap();
    }
    CountingCanvas canvas;
    again.DrawZone(canvas, 300, 200, true);
    again.DrawZoneMessages(canvas, 300, 200);
    for (int32_t kind : {7, 8, 9, 20, 21, 22})
        again.DrawCharacteristic(canvas, 300, 200, true, kind);
    TReportPages pages;
    again.AddReport(nullptr, pages);
    return 0;
}
