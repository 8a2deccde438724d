// A record with missing samples, opened, exported to COMTRADE with the prefilled parameters and
// read back, at rates whose sample times the export's grid computes another way than the
// reader: every sample comes back with its own value (within the data field's step) on its own
// line, every gap as a gap, the digital channels unshifted; read by the program's reader and by
// an independent one (comtrade_readback.py).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/DataComtrade.h"
#include "oscillograph/FileHeadCom.h"
#include "oscillograph/PoleCom.h"
#include "oscillograph/RecordFormats.h"
#include "oscillograph/readers/ComtradeReader.h"
#include "platform/MessageService.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kSamples = 241;
constexpr int kAnalog = 3, kDigital = 2;
constexpr double kA = 0.01;  // the record's multiplier

/// Which samples of analog channel c are missing.
enum class TGaps {
    EveryThird,    // every third sample, a channel's phase apart
    RunsAndEdges,  // runs of 1 to 5 samples, the first and the last sample
};

bool Missing(TGaps gaps, int c, int k) {
    if (gaps == TGaps::EveryThird) return (k + c) % 3 == 1;
    const int inRun = (k + 11 * c) % 37;
    return k == 0 || k == kSamples - 1 || inRun < 1 + c + (k / 37) % 3;
}

/// The number a channel holds at sample k (the record's values are these times kA).
int Code(int c, int k) {
    return static_cast<int>(std::lround(20000 * std::sin(0.07 * k + c) + 300 * c + 37 * (k % 5)));
}

/// Digital channel 0 changes every seven samples; channel 1 is 1 on single samples only.
int Bit(int d, int k) {
    return d == 0 ? (k / 7) % 2 : k % 13 == 5 || k % 29 == 0;
}

/// An ASCII record of the revision 1999 starting at startUs [us]: kAnalog channels with gaps
/// (99999), kDigital channels.
void WriteRecord(const std::string& base, double rate, int64_t startUs, TGaps gaps) {
    std::ofstream cfg(base + ".cfg", std::ios::binary);
    cfg << "Station,1,1999\r\n"
        << kAnalog + kDigital << "," << kAnalog << "A," << kDigital << "D\r\n";
    for (int c = 0; c < kAnalog; ++c)
        cfg << c + 1 << ",U" << c + 1 << ",,,kV," << kA << ",0,0,-32767,32767,1,1,P\r\n";
    for (int d = 0; d < kDigital; ++d) cfg << d + 1 << ",K" << d + 1 << ",,,0\r\n";
    cfg << "50\r\n1\r\n"
        << rate << "," << kSamples
        << "\r\n01/02/2021,10:00:00.000000\r\n01/02/2021,10:00:00.000000\r\nASCII\r\n1\r\n";
    std::ofstream dat(base + ".dat", std::ios::binary);
    for (int k = 0; k < kSamples; ++k) {
        dat << k + 1 << "," << startUs + std::llround(k * 1e6 / rate);
        for (int c = 0; c < kAnalog; ++c) dat << "," << (Missing(gaps, c, k) ? 99999 : Code(c, k));
        for (int d = 0; d < kDigital; ++d) dat << "," << Bit(d, k);
        dat << "\r\n";
    }
}

/// The samples the record holds, as comtrade_readback.py takes them.
void WriteExpected(const std::string& path, int64_t startUs, TGaps gaps) {
    std::ofstream out(path);
    out << kSamples << " " << kAnalog << " " << kDigital << " " << startUs << "\n";
    out.precision(17);
    for (int k = 0; k < kSamples; ++k) {
        for (int c = 0; c < kAnalog; ++c) {
            if (Missing(gaps, c, k))
                out << "nan ";
            else
                out << Code(c, k) * kA << " ";
        }
        for (int d = 0; d < kDigital; ++d) out << Bit(d, k) << (d + 1 < kDigital ? " " : "\n");
    }
}

class ComtradeExportReadBack : public ::testing::Test {
protected:
    void SetUp() override {
        InitConfigGraphUnit(kAnalysisRecordFormat);
        InitRecordFormats();
    }
    void TearDown() override { InitConfigGraphUnit(kTestSystemRecordFormat); }

    ScriptedMessages messages;
    TempDir dir;
};

}  // namespace

TEST_F(ComtradeExportReadBack, EverySampleAtItsOwnTimeEveryGapAGap) {
    const std::string reader = TEST_SOURCE_DIR "/tests/oscillograph/record/comtrade_readback.py";
    std::string pairs;  // the exported files and what they should hold, for that reader
    for (const double rate : {600.0, 1000.0, 1200.0, 4800.0, 10000.0})
        for (const int64_t startUs :
             {int64_t{0}, int64_t{-100000}, int64_t{37123}, int64_t{1234567891}})
            for (const TGaps gaps : {TGaps::EveryThird, TGaps::RunsAndEdges}) {
                const std::string name = "r" + std::to_string(static_cast<int>(rate)) + "_" +
                                         std::to_string(startUs) + "_" +
                                         std::to_string(static_cast<int>(gaps));
                SCOPED_TRACE(name);
                WriteRecord(dir.File(name), rate, startUs, gaps);
                TFileHeadCom& h = *FileHeadCom;
                h.Clear();
                h.Folder = dir.Path();
                h.FileName = name + ".cfg";
                h.ReadHead();
                for (TData& c : h.Channels) c.Selected = 1;
                TPoleCom pole(nullptr);
                pole.LoadData();
                TDataComtrade d;
                d.FillFromPole(pole);
                ASSERT_EQ(CheckComtradeExport(pole, d), "");
                // The export's two files as ExportComtrade writes them (without its flushes to
                // the disk, which would take most of the test's time).
                std::ofstream(dir.File(name + "x.cfg"), std::ios::binary)
                    << ComtradeConfigText(pole, d);
                std::ofstream(dir.File(name + "x.dat"), std::ios::binary)
                    << ComtradeDataText(pole, d);

                // The program's reader: the same times, values, gaps and digital samples.
                const TReadResult back = TComtradeReader().Read(dir.File(name + "x.cfg"), {});
                ASSERT_TRUE(back.Ok()) << back.Error;
                const TRecord& r = back.Record;
                ASSERT_EQ(r.Times.size(), static_cast<size_t>(kSamples));
                EXPECT_NEAR(r.Times.front(), startUs * 1e-6, 1e-9);
                EXPECT_NEAR(r.Times.back(), startUs * 1e-6 + (kSamples - 1) / rate, 1e-9);
                int wrong = 0;
                for (int c = 0; c < kAnalog + kDigital; ++c) {
                    const TRecordChannel& ch = r.Channels[static_cast<size_t>(c)];
                    const MasReal v = r.Columns[static_cast<size_t>(c)].Values(ch.A, ch.B);
                    ASSERT_EQ(v.size(), static_cast<size_t>(kSamples));
                    for (int k = 0; k < kSamples; ++k) {
                        const bool ok = c >= kAnalog          ? v[k] == Bit(c - kAnalog, k)
                                        : Missing(gaps, c, k) ? std::isnan(v[k])
                                                              : std::fabs(v[k] - Code(c, k) * kA) <=
                                                                    ch.A / 2 * (1 + 1e-9);
                        if (!ok && ++wrong <= 5)
                            ADD_FAILURE()
                                << "channel " << c + 1 << ", sample " << k + 1 << ": " << v[k];
                    }
                }
                EXPECT_EQ(wrong, 0);

                if (HasFailure()) return;  // one case told in full is enough
                WriteExpected(dir.File(name + ".txt"), startUs, gaps);
                pairs += " '" + dir.File(name + "x.cfg") + "' '" + dir.File(name + ".txt") + "'";
            }
    // The independent reader, over every case at once.
    EXPECT_EQ(CommandOutput("python3 '" + reader + "'" + pairs + " 2>&1"), "ok\n");
}
