// The object files of the simple-relay modules (.smr, .vtr, .crr, .frr) on hostile bytes. The
// first input byte chooses the object. What an object loads is saved and loaded again to the
// same bytes, run through the change law (which never gives NaN) and the output packing, and
// shown in the windows' grids, the law preview and the protocol pages.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "tests/fuzz/CountingCanvas.h"
#include "testsys/modules/relays/DataCurrentRele.h"
#include "testsys/modules/relays/DataFreqRele.h"
#include "testsys/modules/relays/DataSimpleRele.h"
#include "testsys/modules/relays/DataVoltageRele.h"
#include "testsys/modules/relays/SimpleReleGrids.h"
#include "testsys/modules/relays/SimpleReleLaw.h"
#include "testsys/shell/report/ReportLayout.h"

namespace {

std::unique_ptr<TDataSimpleRele> Make(uint8_t which) {
    switch (which % 4) {
        case 1:
            return std::make_unique<TDataVoltageRele>();
        case 2:
            return std::make_unique<TDataCurrentRele>();
        case 3:
            return std::make_unique<TDataFreqRele>();
        default:
            return std::make_unique<TDataSimpleRele>();
    }
}

void Exercise(TDataSimpleRele& r) {
    for (int c = rcPickup; c <= rcDropoutTime; ++c) {
        r.Characteristic = c;
        r.StepValue(TValueStep::vsInitial);
        for (int i = 0; i < 5; ++i) r.StepValue(TValueStep::vsRamp, 0.055, 0.055 * i);
        if (std::isnan(r.Value)) __builtin_trap();
        Bytes data;
        r.PackOutput(data, c % 2 == 0);
        if (data.size() != (r.IsAC == 1 ? 49u : 12u)) __builtin_trap();
    }
    r.PhaseIndex = 1;
    r.SelectCharacteristic();
    auto e = std::make_unique<TResultControl>();
    *e = {r.ValueBegin, r.ValueEnd, 0.9, r.RampTime, r.PauseTime};
    r.Experiments.push_back(std::move(e));
    r.Summaries.push_back(r.MakeSummary());
    PromReleResultGrid(r);
    PromReleAllResultGrid(r);
    UIFReleResultGrid(r);
    UIFReleAllResultGrid(r, r.Kind == skFrequency);
    CountingCanvas canvas;
    PaintLawPreview(canvas, 320, 160, r, clWhite);
    TReportPages pages;
    r.AddReport(nullptr, pages);
    if (auto* u = dynamic_cast<TDataVoltageRele*>(&r))
        u->AddReport(r.Kind, nullptr, pages, r.FixedVoltage);
    std::vector<const TReport*> reports;
    for (const auto& p : pages) reports.push_back(p.get());
    PrepareReports(reports);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Bytes bytes(data + 1, data + size);
    auto r = Make(data[0]);
    if (!r->LoadFromData(bytes)) return 0;
    const Bytes saved = r->SaveToData();
    auto again = Make(data[0]);
    if (!again->LoadFromData(saved) || again->SaveToData() != saved) __builtin_trap();
    Exercise(*r);
    return 0;
}
