// Records exported to COMTRADE with the prefilled parameters and read back, by the program's
// reader and by an independent one (comtrade_readback.py): every sample comes back with its own
// value (within the data field's step) on its own line, every gap as a gap, the digital
// channels unshifted. Records timed by a rate line, at rates whose sample times the export's grid
// computes another way than the reader; records timed by their own times (COMTRADE stamps that
// are rounded, run fast or jitter, single-precision RE times, text times of six decimals), whose
// times lie off any uniform grid by up to their grain; and a record of several rates.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/DataComtrade.h"
#include "oscillograph/FileHeadCom.h"
#include "oscillograph/PoleCom.h"
#include "oscillograph/PoleFormats.h"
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

bool Missing(TGaps gaps, int c, int k, int samples = kSamples) {
    if (gaps == TGaps::EveryThird) return (k + c) % 3 == 1;
    const int inRun = (k + 11 * c) % 37;
    return k == 0 || k == samples - 1 || inRun < 1 + c + (k / 37) % 3;
}

/// The number a channel holds at sample k (the record's values are these times kA).
int Code(int c, int k) {
    return static_cast<int>(std::lround(20000 * std::sin(0.07 * k + c) + 300 * c + 37 * (k % 5)));
}

/// Digital channel 0 changes every seven samples; channel 1 is 1 on single samples only.
int Bit(int d, int k) {
    return d == 0 ? (k / 7) % 2 : k % 13 == 5 || k % 29 == 0;
}

/// An ASCII record of the revision 1999 of one sample a stamp [us]: kAnalog channels with gaps
/// (99999), kDigital channels; `rates` the lines from the number of rates to the last rate line.
void WriteComtrade(const std::string& base, const std::string& rates,
                   const std::vector<int64_t>& stamps, TGaps gaps) {
    const int n = static_cast<int>(stamps.size());
    std::ofstream cfg(base + ".cfg", std::ios::binary);
    cfg << "Station,1,1999\r\n"
        << kAnalog + kDigital << "," << kAnalog << "A," << kDigital << "D\r\n";
    for (int c = 0; c < kAnalog; ++c)
        cfg << c + 1 << ",U" << c + 1 << ",,,kV," << kA << ",0,0,-32767,32767,1,1,P\r\n";
    for (int d = 0; d < kDigital; ++d) cfg << d + 1 << ",K" << d + 1 << ",,,0\r\n";
    cfg << "50\r\n"
        << rates
        << "\r\n01/02/2021,10:00:00.000000\r\n01/02/2021,10:00:00.000000\r\nASCII\r\n1\r\n";
    std::ofstream dat(base + ".dat", std::ios::binary);
    for (int k = 0; k < n; ++k) {
        dat << k + 1 << "," << stamps[static_cast<size_t>(k)];
        for (int c = 0; c < kAnalog; ++c)
            dat << "," << (Missing(gaps, c, k, n) ? 99999 : Code(c, k));
        for (int d = 0; d < kDigital; ++d) dat << "," << Bit(d, k);
        dat << "\r\n";
    }
}

/// A record of kSamples samples at `rate` starting at startUs [us], timed by its rate line.
void WriteRecord(const std::string& base, double rate, int64_t startUs, TGaps gaps) {
    std::vector<int64_t> stamps;
    for (int k = 0; k < kSamples; ++k) stamps.push_back(startUs + std::llround(k * 1e6 / rate));
    std::ostringstream rates;
    rates << "1\r\n" << rate << "," << kSamples;
    WriteComtrade(base, rates.str(), stamps, gaps);
}

/// What an exported record must hold: its number of lines and, on the lines of the record's
/// samples, each sample's analog values (NaN for a gap) and digital ones.
struct TExpected {
    struct TLine {
        int64_t Line = 0;  // from 0
        std::vector<double> Analog;
        std::vector<int> Digital;
    };
    int64_t Lines = 0;
    int Analog = 0, Digital = 0;
    int64_t FirstUs = 0;
    std::vector<TLine> Samples;
};

/// What a record of WriteComtrade holds, samples samples from startUs on: each sample on the
/// line of its own number.
TExpected RecordSamples(int64_t startUs, TGaps gaps, int samples = kSamples) {
    TExpected e{samples, kAnalog, kDigital, startUs, {}};
    for (int k = 0; k < samples; ++k) {
        TExpected::TLine l{k, {}, {}};
        for (int c = 0; c < kAnalog; ++c)
            l.Analog.push_back(Missing(gaps, c, k, samples) ? NAN : Code(c, k) * kA);
        for (int d = 0; d < kDigital; ++d) l.Digital.push_back(Bit(d, k));
        e.Samples.push_back(std::move(l));
    }
    return e;
}

/// The expected samples as comtrade_readback.py takes them.
void WriteExpected(const std::string& path, const TExpected& e) {
    std::ofstream out(path);
    out << e.Lines << " " << e.Analog << " " << e.Digital << " " << e.FirstUs << "\n";
    out.precision(17);
    for (const TExpected::TLine& l : e.Samples) {
        out << l.Line + 1;
        for (const double v : l.Analog) {
            if (std::isnan(v))
                out << " nan";
            else
                out << " " << v;
        }
        for (const int b : l.Digital) out << " " << b;
        out << "\n";
    }
}

/// The lines of the exported record `cfg`, read by the program's reader, that do not hold
/// what `e` says (told, the first few); -1 when the record cannot be read or has another shape.
int WrongLines(const std::string& cfg, const TExpected& e) {
    const TReadResult back = TComtradeReader().Read(cfg, {});
    if (!back.Ok()) {
        ADD_FAILURE() << back.Error;
        return -1;
    }
    const TRecord& r = back.Record;
    if (r.Times.size() != static_cast<size_t>(e.Lines) || r.AnalogCount != e.Analog ||
        r.DiscreteCount != e.Digital) {
        ADD_FAILURE() << r.Times.size() << " lines, " << r.AnalogCount << "A " << r.DiscreteCount
                      << "D; expected " << e.Lines << " lines";
        return -1;
    }
    EXPECT_NEAR(r.Times.front(), e.FirstUs * 1e-6, 1e-9);
    std::vector<MasReal> columns;
    for (size_t c = 0; c < r.Channels.size(); ++c)
        columns.push_back(r.Columns[c].Values(r.Channels[c].A, r.Channels[c].B));
    int wrong = 0;
    for (const TExpected::TLine& l : e.Samples) {
        const auto k = static_cast<size_t>(l.Line);
        std::ostringstream what;
        for (size_t c = 0; c < l.Analog.size(); ++c) {
            const double got = columns[c][k], want = l.Analog[c];
            if (std::isnan(want) != std::isnan(got) ||
                (!std::isnan(want) && !(std::fabs(got - want) <= r.Channels[c].A / 2 * (1 + 1e-9))))
                what << " analog " << c + 1 << " = " << got << ", expected " << want << ";";
        }
        for (size_t d = 0; d < l.Digital.size(); ++d)
            if (columns[l.Analog.size() + d][k] != l.Digital[d])
                what << " digital " << d + 1 << " = " << columns[l.Analog.size() + d][k]
                     << ", expected " << l.Digital[d] << ";";
        if (!what.str().empty() && ++wrong <= 3)
            ADD_FAILURE() << "line " << k + 1 << ":" << what.str();
    }
    return wrong;
}

class ComtradeExportReadBack : public ::testing::Test {
protected:
    void SetUp() override {
        InitConfigGraphUnit(kAnalysisRecordFormat);
        InitRecordFormats();
    }
    void TearDown() override { InitConfigGraphUnit(kTestSystemRecordFormat); }

    /// Exports the display to name + "x.cfg" with the prefilled parameters (the rate `rate`
    /// where given), and holds what the program's reader reads back against `e`; the case is
    /// kept for the independent reader. The lines that are wrong, told as "name: n of lines".
    std::string ExportAndReadBack(const TPoleGraph& pole, const std::string& name,
                                  const TExpected& e, double rate = 0) {
        TDataComtrade d;
        d.FillFromPole(pole);
        if (rate > 0) d.SampleRate = rate;
        EXPECT_EQ(CheckComtradeExport(pole, d), "") << name;
        // The export's two files as ExportComtrade writes them (without its flushes to the
        // disk, which would take most of the test's time).
        std::ofstream(dir.File(name + "x.cfg"), std::ios::binary) << ComtradeConfigText(pole, d);
        std::ofstream(dir.File(name + "x.dat"), std::ios::binary) << ComtradeDataText(pole, d);
        const int wrong = WrongLines(dir.File(name + "x.cfg"), e);
        WriteExpected(dir.File(name + ".txt"), e);
        pairs += " '" + dir.File(name + "x.cfg") + "' '" + dir.File(name + ".txt") + "'";
        return wrong == 0 ? ""
                          : name + ": " + std::to_string(wrong) + " of " + std::to_string(e.Lines) +
                                " lines wrong\n";
    }
    /// What the independent reader says of every case kept.
    std::string IndependentReader() const {
        const std::string reader =
            TEST_SOURCE_DIR "/tests/oscillograph/record/comtrade_readback.py";
        return CommandOutput("python3 '" + reader + "'" + pairs + " 2>&1");
    }

    /// Opens the record `file` of the folder with every channel through the format's header
    /// and display.
    template <class Pole, class Head>
    std::unique_ptr<Pole> Open(Head& h, const std::string& file) {
        h.Clear();
        h.Folder = dir.Path();
        h.FileName = file;
        h.ReadHead();
        for (TData& c : h.Channels) c.Selected = 1;
        auto pole = std::make_unique<Pole>(nullptr);
        pole->LoadData();
        return pole;
    }

    ScriptedMessages messages;
    TempDir dir;
    std::string pairs;  // the exported files and what they should hold, for the other reader
};

/// How a recorder's clock stamps its samples.
enum class TClock {
    Rounded,  // the instant of each sample at its rate, rounded to the microsecond
    Fast,     // a clock 100 ppm fast
    Jitter,   // a microsecond early or late on most samples
};

/// Stamps [us] of n samples at `rate` from startUs on, as `clock` stamps them.
std::vector<int64_t> Stamps(double rate, int64_t startUs, TClock clock, int n) {
    std::vector<int64_t> stamps;
    for (int k = 0; k < n; ++k) {
        const double t = k * 1e6 / rate * (clock == TClock::Fast ? 1.0001 : 1.0);
        const int jitter =
            clock == TClock::Jitter ? static_cast<int>((k * 2654435761u >> 13) % 3) - 1 : 0;
        stamps.push_back(startUs + std::llround(t) + jitter);
    }
    return stamps;
}

/// An RE record of three channels of one group (U1 .. U3), n samples at `rate` from t0 [s] on,
/// with single-precision times and values; the expected export, each sample on its own line.
TExpected WriteReRecord(const std::string& base, double rate, double t0, int n) {
    std::ofstream(base + ".fg", std::ios::binary)
        << "RE record\r\nN4\r\nG 1\r\n1 0 3 1 " << n << "\r\n0 2 1\r\n0 3 2\r\n0 4 3\r\nE\r\n";
    std::ofstream rec(base + ".rec", std::ios::binary);
    const auto first = static_cast<float>(t0);
    TExpected e{n, kAnalog, 0, std::llround(static_cast<double>(first) * 1e6), {}};
    for (int k = 0; k < n; ++k) {
        float words[4] = {static_cast<float>(t0 + k / rate)};
        TExpected::TLine l{k, {}, {}};
        for (int c = 0; c < kAnalog; ++c) {
            words[c + 1] = static_cast<float>(Code(c, k) * 0.0123);
            l.Analog.push_back(words[c + 1]);
        }
        rec.write(reinterpret_cast<const char*>(words), sizeof words);
        e.Samples.push_back(std::move(l));
    }
    return e;
}

/// A text record of three channels, n samples at `rate` from t0 [s] on, its times written with
/// six decimals; the expected export, each sample on its own line.
TExpected WriteTextRecord(const std::string& path, double rate, double t0, int n) {
    std::ofstream tgr(path, std::ios::binary);
    tgr << "TGR\r\nt U1 U2 U3\r\n";
    TExpected e{n, kAnalog, 0, std::llround(t0 * 1e6), {}};
    for (int k = 0; k < n; ++k) {
        char line[128];
        std::snprintf(line, sizeof line, "%.6f %.3f %.3f %.3f", t0 + k / rate, Code(0, k) * 0.01,
                      Code(1, k) * 0.01, Code(2, k) * 0.01);
        tgr << line << "\r\n";
        std::istringstream values(std::strchr(line, ' '));
        TExpected::TLine l{k, {}, {}};
        for (double v = 0; values >> v;) l.Analog.push_back(v);
        e.Samples.push_back(std::move(l));
    }
    return e;
}

}  // namespace

TEST_F(ComtradeExportReadBack, EverySampleAtItsOwnTimeEveryGapAGap) {
    std::string wrong;
    for (const double rate : {600.0, 1000.0, 1200.0, 4800.0, 10000.0})
        for (const int64_t startUs :
             {int64_t{0}, int64_t{-100000}, int64_t{37123}, int64_t{1234567891}})
            for (const TGaps gaps : {TGaps::EveryThird, TGaps::RunsAndEdges}) {
                const std::string name = "r" + std::to_string(static_cast<int>(rate)) + "_" +
                                         std::to_string(startUs) + "_" +
                                         std::to_string(static_cast<int>(gaps));
                SCOPED_TRACE(name);
                WriteRecord(dir.File(name), rate, startUs, gaps);
                const auto pole = Open<TPoleCom>(*FileHeadCom, name + ".cfg");
                // The program's reader: the same times, values, gaps and digital samples.
                wrong += ExportAndReadBack(*pole, name, RecordSamples(startUs, gaps));
                const TReadResult back = TComtradeReader().Read(dir.File(name + "x.cfg"), {});
                ASSERT_TRUE(back.Ok()) << back.Error;
                EXPECT_NEAR(back.Record.Times.back(), startUs * 1e-6 + (kSamples - 1) / rate, 1e-9);
                if (HasFailure()) return;  // one case told in full is enough
            }
    EXPECT_EQ(wrong, "");
    // The independent reader, over every case at once.
    EXPECT_EQ(IndependentReader(), "ok\n");
}

TEST_F(ComtradeExportReadBack, RecordsTimedByTheirOwnTimesKeepEverySampleOnItsLine) {
    // 300 samples each, exported at the proposed rate (and a stamped record also at its nominal
    // rate): every sample on the line of its own number, with its own value.
    constexpr int n = 300;
    std::string wrong;
    for (const double rate : {600.0, 1200.0, 1800.0, 3000.0, 4800.0, 6400.0}) {
        const std::string r = std::to_string(static_cast<int>(rate));
        // COMTRADE timed by its stamps (no rate): rounded to the microsecond, from a clock
        // 100 ppm fast, and a microsecond early or late; gaps and digital channels.
        for (const TClock clock : {TClock::Rounded, TClock::Fast, TClock::Jitter}) {
            const std::string name = "s" + r + "_" + std::to_string(static_cast<int>(clock));
            const int64_t startUs = clock == TClock::Fast ? -100000 : 37123;
            const TGaps gaps = clock == TClock::Jitter ? TGaps::EveryThird : TGaps::RunsAndEdges;
            const std::vector<int64_t> stamps = Stamps(rate, startUs, clock, n);
            WriteComtrade(dir.File(name), "0\r\n0," + std::to_string(n), stamps, gaps);
            const auto pole = Open<TPoleCom>(*FileHeadCom, name + ".cfg");
            const TExpected e = RecordSamples(stamps[0], gaps, n);
            wrong += ExportAndReadBack(*pole, name, e);
            if (clock == TClock::Rounded) wrong += ExportAndReadBack(*pole, name + "n", e, rate);
        }
        // An RE record of single-precision times, near 0 s and far from it.
        for (const double t0 : {0.0, 3.7, 100.0}) {
            const std::string name = "re" + r + "_" + std::to_string(static_cast<int>(t0));
            const TExpected e = WriteReRecord(dir.File(name), rate, t0, n);
            wrong += ExportAndReadBack(*Open<TPoleRE>(*FileHeadRE, name + ".fg"), name, e);
        }
        // A text record of times with six decimals.
        for (const double t0 : {0.0, -0.1, 12.345}) {
            const std::string name = "t" + r + "_" + std::to_string(static_cast<int>(t0 * 1000));
            const TExpected e = WriteTextRecord(dir.File(name + ".tgr"), rate, t0, n);
            wrong += ExportAndReadBack(*Open<TPoleTxt>(*FileHeadTxt, name + ".tgr"), name, e);
        }
    }
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(IndependentReader(), "ok\n");
}

TEST_F(ComtradeExportReadBack, ARecordOfSeveralRatesIsProposedItsFastestRate) {
    // Sections of 1200, 600 and 1200 Hz: the proposed 1200 Hz gives every sample a line of its
    // own (two lines a sample in the slow section); the mean rate would drop most of them.
    WriteComtrade(dir.File("m"), "3\r\n1200,100\r\n600,200\r\n1200,300",
                  std::vector<int64_t>(300, 0), TGaps::RunsAndEdges);
    const auto pole = Open<TPoleCom>(*FileHeadCom, "m.cfg");
    TDataComtrade d;
    d.FillFromPole(*pole);
    EXPECT_DOUBLE_EQ(d.SampleRate, 1200);
    TExpected e = RecordSamples(0, TGaps::RunsAndEdges, 300);
    e.Lines = 400;
    for (TExpected::TLine& l : e.Samples)
        l.Line = l.Line < 100 ? l.Line : l.Line < 200 ? 2 * l.Line - 99 : l.Line + 100;
    EXPECT_EQ(ExportAndReadBack(*pole, "m", e), "");
    EXPECT_EQ(IndependentReader(), "ok\n");
}
