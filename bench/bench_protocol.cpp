// The protocol: laying out a long protocol on sheets, writing and reading its archive, and
// drawing a sheet with a recorded oscillogram. Floors, measured in the same iteration
// (bench/Floors.h):
// - the layout: every operation of the laid-out sheets made and every text measured once
//   (bench/ReportFloor.h);
// - the archive (written as the save writes it, through a small buffer): its bytes copied into
//   fresh memory for the write and once more for the read;
// - the sheet: its drawing calls made once more on the same canvas (bench/PaintFloor.h).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "bench/Floors.h"
#include "bench/PaintFloor.h"
#include "bench/ReportFloor.h"
#include "platform/RecordingCanvas.h"
#include "testsys/shell/report/CalibrationReport.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ReportArchive.h"
#include "testsys/shell/report/ReportConfig.h"
#include "testsys/shell/report/ReportRender.h"

namespace {

/// `pages` pages: configuration pages, and every fourth a page with a picture of six curves of
/// `points` points each.
TReportPages LongProtocol(int pages, int points) {
    TReportPages out;
    TConfigGeneral config;
    const std::vector<std::string> comment = FitCommentLines({"Проверка", "после ремонта"});
    for (int i = 0; i < pages; ++i) {
        if (i % 4 != 3) {
            AddConfigReport(config, &comment, "(Независимый источник)", out, true);
            continue;
        }
        auto page = std::make_unique<TFormReport>();
        auto meta = std::make_shared<TReportMetafile>();
        {
            TMetafileCanvas c(*meta, 665, 824);
            for (int k = 0; k < 6; ++k) {
                std::vector<TPoint> curve;
                for (int p = 0; p < points; ++p)
                    curve.push_back(
                        {p * 665 / points, 400 + static_cast<int>(300 * std::sin(p * 0.01 + k))});
                c.Polyline(curve);
            }
        }
        page->rbandDetail->AddImage("img", 5, 5, 170, 210).Picture = meta;
        out.push_back(std::move(page));
    }
    return out;
}

void BM_PrepareProtocol(benchmark::State& state) {
    const TReportPages pages = LongProtocol(static_cast<int>(state.range(0)), 2000);
    const TPreparedReport laidOut = PrepareProtocol(pages);
    floors::MeasureBeside(
        state, [&] { floors::LayoutFloor(laidOut); },
        [&] { benchmark::DoNotOptimize(PrepareProtocol(pages)); });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrepareProtocol)->Arg(20)->Arg(200)->UseManualTime();

void BM_ArchiveWriteRead(benchmark::State& state) {
    const TPreparedReport report =
        PrepareProtocol(LongProtocol(100, static_cast<int>(state.range(0))));
    ByteWriter once;
    WriteArchiveBody(once, report);
    const Bytes archive = once.Take();
    floors::MeasureBeside(
        state, [&] { floors::TwiceFresh(archive.data(), archive.size()); },
        [&] {
            // As the save streams it into the file: through a small buffer, here into memory
            // of the archive's size.
            std::unique_ptr<uint8_t[]> file(new uint8_t[archive.size()]);
            size_t at = 0;
            ByteWriter w([&](const uint8_t* data, size_t n) {
                std::memcpy(file.get() + at, data, std::min(n, archive.size() - at));
                at += n;
            });
            WriteArchiveBody(w, report);
            w.Flush();
            ByteReader r(file.get(), at);
            benchmark::DoNotOptimize(ReadArchiveBody(r));
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(BM_ArchiveWriteRead)->Arg(2000)->Arg(20000)->UseManualTime();

void BM_DrawSheetWithPicture(benchmark::State& state) {
    const TPreparedReport report =
        PrepareProtocol(LongProtocol(4, static_cast<int>(state.range(0))));
    const TPreparedPage* sheet = &report.Pages.front();
    for (const TPreparedPage& p : report.Pages)
        for (const TPreparedOp& op : p.Ops)
            if (op.kind == TPreparedOp::OpPicture) sheet = &p;
    RecordingCanvas target(10000, 14000);
    floors::TeeCanvas calls(target);
    DrawPreparedPage(*sheet, calls, 47.24);
    floors::MeasureBeside(
        state,
        [&] {
            RecordingCanvas canvas(10000, 14000);
            floors::Replay(calls, canvas);
            benchmark::DoNotOptimize(canvas.Ops().size());
        },
        [&] {
            RecordingCanvas canvas(10000, 14000);
            DrawPreparedPage(*sheet, canvas, 47.24);  // 1200 dpi
            benchmark::DoNotOptimize(canvas.Ops().size());
        });
}
BENCHMARK(BM_DrawSheetWithPicture)->Arg(2000)->Arg(20000)->UseManualTime();

}  // namespace
