// A record's display keeps the samples as the reader stored them (16-bit analog samples, one
// bit per digital sample) and shows, reads out, analyses and exports exactly what the same
// record widened into doubles showed; a curve that processing changes gets values of its own,
// the same as the processed doubles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/DataComtrade.h"
#include "oscillograph/FileHeadCom.h"
#include "oscillograph/PoleCom.h"
#include "oscillograph/RecordFormats.h"
#include "oscillograph/readers/ComtradeReader.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/graphlib/record/RecordFixtures.h"
#include "tests/support/TempDir.h"

namespace {

using TStorage = TSampleColumn::TStorage;

constexpr int kSamples = 3000;

/// A BINARY record of two analog channels (the second inverted by its multiplier and offset)
/// and two digital ones at 10 kHz.
void WriteRecord(const TempDir& dir) {
    std::ofstream(dir.File("r.cfg"), std::ios::binary)
        << "Station,1,1999\r\n4,2A,2D\r\n1,Ua,A,,kV,0.01,0,0,-32767,32767,1,1,P\r\n"
           "2,Ib,B,,A,-0.02,5,0,-32767,32767,1,1,P\r\n1,Q1,,,0\r\n2,Q2,,,0\r\n50\r\n1\r\n"
           "10000,3000\r\n01/02/2021,10:00:00.000000\r\n01/02/2021,10:00:00.050000\r\n"
           "BINARY\r\n1\r\n";
    std::ofstream out(dir.File("r.dat"), std::ios::binary);
    for (int k = 0; k < kSamples; ++k) {
        char rec[14];
        const uint32_t n = static_cast<uint32_t>(k + 1), t = static_cast<uint32_t>(k * 100);
        const auto a = static_cast<int16_t>(20000 * std::sin(k * 0.0314) + 37 * (k % 7));
        const auto b = static_cast<int16_t>(9000 * std::cos(k * 0.0314 + 1) - k);
        const uint16_t bits = static_cast<uint16_t>((k / 700) % 2 | ((k / 450) % 2) << 1);
        std::memcpy(rec, &n, 4);
        std::memcpy(rec + 4, &t, 4);
        std::memcpy(rec + 8, &a, 2);
        std::memcpy(rec + 10, &b, 2);
        std::memcpy(rec + 12, &bits, 2);
        out.write(rec, sizeof rec);
    }
}

/// The pixels a polyline sets, each segment with both its ends: a line drawn through fewer
/// points of the same pixels (a digital lane drawn from run to run) sets the same ones.
std::set<std::pair<int, int>> PolylinePixels(const std::vector<TPoint>& points) {
    std::set<std::pair<int, int>> pixels;
    for (size_t i = 0; i < points.size(); ++i) {
        const TPoint a = points[i], b = i + 1 < points.size() ? points[i + 1] : points[i];
        const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        for (int s = 0; s <= steps; ++s) {
            const double f = steps ? static_cast<double>(s) / steps : 0;
            pixels.emplace(static_cast<int>(std::lround(a.x + f * (b.x - a.x))),
                           static_cast<int>(std::lround(a.y + f * (b.y - a.y))));
        }
    }
    return pixels;
}

class StoredSamples : public ::testing::Test {
protected:
    void SetUp() override {
        InitConfigGraphUnit(kAnalysisRecordFormat);
        InitRecordFormats();
        WriteRecord(dir);
        TFileHeadCom& h = *FileHeadCom;
        h.Clear();
        h.Folder = dir.Path();
        h.FileName = "r.cfg";
        h.ReadHead();
        const int32_t windows[] = {1, 2, 3, 3};
        for (size_t i = 0; i < 4; ++i) {
            h.Channels[i].Selected = 1;
            h.Channels[i].Window = windows[i];
        }
        stored = std::make_unique<TPoleCom>(&storedHost);
        stored->LoadData();
        stored->ClearFixedMarkers();  // the trigger marker: the same on both

        // The same record as the display held it before: every channel widened into doubles.
        const TReadResult r = TComtradeReader().Read(dir.File("r.cfg"), {});
        MasData channels;
        for (size_t i = 0; i < 4; ++i) {
            channels.push_back(MemoryChannel(
                h.Channels[i].Name, windows[i], r.Record.Times,
                r.Record.Columns[i].Values(r.Record.Channels[i].A, r.Record.Channels[i].B),
                h.Channels[i].Kind, h.Channels[i].Colour));
            channels.back().Labels = h.Channels[i].Labels;
        }
        widened = MakeDisplay(channels, &widenedHost);
        widened->Head->StartStamp = h.StartStamp;
        widened->Head->TriggerStamp = h.TriggerStamp;
        widened->Head->Origin = h.Origin;
        widened->SourceFormat = 1;
        widened->CalcEffectiveValues();
        for (TPoleGraph* p : Both()) {
            p->ApplyXRange();
            p->Arrange();
        }
    }
    void TearDown() override { InitConfigGraphUnit(kTestSystemRecordFormat); }

    /// Both displays painted: the same operations in the same order, each polyline over the
    /// same pixels.
    void ExpectSamePictures(const char* what) {
        storedHost.canvas.Clear();
        widenedHost.canvas.Clear();
        stored->Rescale();
        widened->Rescale();
        stored->Paint(storedHost.canvas);
        widened->Paint(widenedHost.canvas);
        const auto& a = storedHost.canvas.Ops();
        const auto& b = widenedHost.canvas.Ops();
        ASSERT_EQ(a.size(), b.size()) << what;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].kind, b[i].kind) << what << " " << i;
            if (a[i].kind == RecordingCanvas::OpKind::Polyline)
                EXPECT_EQ(PolylinePixels(a[i].points), PolylinePixels(b[i].points))
                    << what << " " << i;
            else
                EXPECT_EQ(a[i].points, b[i].points) << what << " " << i;
            EXPECT_EQ(a[i].text, b[i].text) << what << " " << i;
        }
    }

    std::vector<TPoleGraph*> Both() const { return {stored.get(), widened.get()}; }
    TGraph& StoredCurve(size_t w, size_t k) { return *stored->Windows[w]->Curves[k]; }
    TGraph& WidenedCurve(size_t w, size_t k) { return *widened->Windows[w]->Curves[k]; }

    ScriptedMessages messages;
    TempDir dir;
    FakeHost storedHost{900, 600}, widenedHost{900, 600};
    std::unique_ptr<TPoleCom> stored;
    std::unique_ptr<TPoleCreate> widened;
};

const std::pair<size_t, size_t> kCurves[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}};

}  // namespace

TEST_F(StoredSamples, ShowReadOutAndExportWhatTheDoublesDid) {
    ASSERT_EQ(stored->Windows.size(), 3u);
    EXPECT_EQ(StoredCurve(0, 0).Values.Storage(), TStorage::Int16);
    EXPECT_EQ(StoredCurve(1, 0).Values.Storage(), TStorage::Int16);
    EXPECT_EQ(StoredCurve(2, 0).Values.Storage(), TStorage::Bits);
    EXPECT_EQ(StoredCurve(2, 1).Values.Storage(), TStorage::Bits);
    for (auto [w, k] : kCurves) {
        const TGraph& s = StoredCurve(w, k);
        const TGraph& d = WidenedCurve(w, k);
        EXPECT_EQ(s.Values, d.Values.Array()) << w << k;
        for (auto [first, last] : {std::pair{0, kSamples - 1}, {5, 70}, {130, 2500}, {64, 64}})
            EXPECT_EQ(s.ValueRange(first, last).Min, d.ValueRange(first, last).Min) << w << k;
    }

    // Pictures with marker read-outs (instantaneous and effective values), whole and zoomed.
    for (TPoleGraph* p : Both()) {
        for (double t : {0.0123, 0.2}) {
            auto m = std::make_unique<TDataMarker>(2);
            m->Time = t;
            m->ShowValues = 1;
            p->Markers.push_back(std::move(m));
        }
    }
    ExpectSamePictures("whole");
    for (TPoleGraph* p : Both()) {
        p->SetXStart(0.01);
        p->SetXEnd(0.0137);
        p->ApplyXRange();
    }
    ExpectSamePictures("zoomed");
    stored->SetValueView(1);
    widened->SetValueView(1);
    ExpectSamePictures("effective");
    EXPECT_EQ(StoredCurve(1, 0).Values, WidenedCurve(1, 0).Values.Array());
    stored->SetValueView(0);
    widened->SetValueView(0);
    EXPECT_EQ(StoredCurve(0, 0).Values.Storage(), TStorage::Int16);

    // The COMTRADE export writes the same files.
    for (auto [p, name] :
         {std::pair<TPoleGraph*, const char*>{stored.get(), "s"}, {widened.get(), "w"}}) {
        TDataComtrade data;
        data.FillFromPole(*p);
        ASSERT_TRUE(ExportComtrade(*p, data, dir.File(name)));
    }
    for (const char* ext : {".CFG", ".DAT"})
        EXPECT_EQ(ReadWholeFile(dir.File(std::string("s") + ext), 1 << 20),
                  ReadWholeFile(dir.File(std::string("w") + ext), 1 << 20))
            << ext;
}

TEST_F(StoredSamples, ProcessedCurvesGetValuesOfTheirOwn) {
    for (TPoleGraph* p : Both()) {
        p->Config.ZeroDrift = true;
        p->Config.FilterOn = true;
        p->Config.FilterOrder = 4;
        p->Config.FilterLevel = 2;
        p->ApplyZeroCorrection();
        p->ApplyDigitalFilter();
    }
    EXPECT_EQ(StoredCurve(0, 0).Values.Storage(), TStorage::Float64);
    EXPECT_EQ(StoredCurve(2, 0).Values.Storage(), TStorage::Bits);  // discrete: never processed
    for (auto [w, k] : kCurves)
        EXPECT_EQ(StoredCurve(w, k).Values, WidenedCurve(w, k).Values.Array()) << w << k;
    ExpectSamePictures("processed");
}
