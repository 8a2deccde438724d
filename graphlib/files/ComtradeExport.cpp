#include "graphlib/files/ComtradeExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/record/PoleGraph.h"
#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

namespace {

/// The curves of a display in display order (window by window), analog and discrete apart.
struct TExportCurves {
    std::vector<const TGraph*> Analog;
    std::vector<const TGraph*> Discrete;
};

TExportCurves CollectCurves(const TPoleGraph& d) {
    TExportCurves c;
    for (const auto& window : d.Windows)
        for (const auto& curve : window->Curves)
            (curve->Kind == 1 ? c.Discrete : c.Analog).push_back(curve.get());
    return c;
}

/// Nearest integer, halves to the even one; what is no number gives 0 and what lies beyond
/// the 64-bit range its limit.
int64_t RoundToInt(long double x) {
    if (std::isnan(x)) return 0;
    constexpr long double kLimit = 9.2e18L;
    if (x >= kLimit) return static_cast<int64_t>(kLimit);
    if (x <= -kLimit) return -static_cast<int64_t>(kLimit);
    // The default rounding (to nearest, ties to even) in one step; beyond 2^62 every value is
    // an integer already.
    if (std::fabs(x) < 0x1p62L) return std::llrint(x);
    return static_cast<int64_t>(x);
}

/// Writes v right-aligned in `width` characters (never cut) at p; returns the end.
char* PutRight(char* p, int64_t v, int width) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    const int n = static_cast<int>(end - buf);
    if (n < width) {
        std::memset(p, ' ', static_cast<size_t>(width - n));
        p += width - n;
    }
    std::memcpy(p, buf, static_cast<size_t>(n));
    return p + n;
}

/// The first sample whose time plus shift is at or after t, of ascending times.
int FirstAtOrAfter(const double* times, int n, double shift, double t) {
    return static_cast<int>(
        std::partition_point(times, times + n, [&](double x) { return x + shift < t; }) - times);
}

/// The value of an analog curve at ascending grid times: linear between the samples around
/// the time, the end value outside the samples.
class TLinearSampler {
public:
    explicit TLinearSampler(const TGraph& c)
        : times_(c.Times.data()),
          values_(c.Values.data()),
          n_(c.SampleCount()),
          shift_(c.TimeShift),
          scale_(c.GetScale()) {}

    /// Starts at grid time t (for times that ascend; At would walk there from the first).
    void Seek(double t) { j_ = FirstAtOrAfter(times_, n_, shift_, t); }

    double At(double t) {
        while (j_ < n_ && times_[j_] + shift_ < t) ++j_;  // the first sample at or after t
        return HeldValueAt(times_, values_, static_cast<size_t>(std::max(n_, 0)),
                           static_cast<size_t>(j_), shift_, scale_, t);
    }

private:
    const double* times_;
    const double* values_;
    int n_;
    double shift_, scale_;
    int j_ = 0;
};

/// The value of a discrete curve at ascending grid times: the sample before the time (one
/// exactly at the time still gives the one before it); before the first sample the initial
/// state, or the first sample when it lies exactly on the grid start; after the last sample
/// the last one.
class THoldSampler {
public:
    THoldSampler(const TGraph& c, double start, double initial)
        : times_(c.Times.data()),
          values_(c.Values.data()),
          n_(c.SampleCount()),
          shift_(c.TimeShift),
          scale_(c.GetScale()),
          before_(n_ > 0 && c.Times[0] + c.TimeShift == start ? c.Values[0] : initial) {}

    void Seek(double t) { j_ = FirstAtOrAfter(times_, n_, shift_, t); }

    double At(double t) {
        while (j_ < n_ && times_[j_] + shift_ < t) ++j_;
        return (j_ == 0 ? before_ : values_[j_ - 1]) * scale_;
    }

private:
    const double* times_;
    const double* values_;
    int n_;
    double shift_, scale_;
    double before_;
    int j_ = 0;
};

void Line(std::string& out, const std::string& text) {
    out += text;
    out += "\r\n";
}

/// Bytes of a data line with the narrowest values.
double MinLineBytes(const TDataComtrade& d) {
    return 10 + 1 + 10 + 7.0 * d.Analogs.size() + 2.0 * d.Digitals.size() + 2;
}

}  // namespace

std::string FormatComtradeReal(double x) {
    if (std::isnan(x)) return std::string(20, ' ') + "Nan";
    if (std::isinf(x)) return std::string(19, ' ') + (x > 0 ? "+Inf" : "-Inf");
    if (x == 0) x = 0;  // no sign for a negative zero
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.14e", x);  // "-1.00000000000000e-03"
    const char* e = std::strchr(buf, 'e');
    const std::string mantissa(buf, static_cast<size_t>(e - buf));
    const int exponent = std::atoi(e + 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return (x < 0 ? "" : " ") + mantissa + tail;
}

long double ComtradeGridCount(double MinX, double MaxX, double Rate) {
    const long double span = static_cast<long double>(MaxX) + 0.000001L - MinX;
    const long double n = std::truncl(span / (1.0L / Rate)) + 1;
    return n < 0 ? 0 : n;
}

std::string CheckComtradeExport(const TPoleGraph& Display, const TDataComtrade& Data) {
    if (!(Data.SampleRate > 0) || !std::isfinite(Data.SampleRate)) return kComtradeRateText;
    for (const TAnalog& a : Data.Analogs)
        if (a.A == 0) return kComtradeZeroAText;
    const TExportCurves curves = CollectCurves(Display);
    if (Data.AnalogCount < 0 || Data.DigitalCount < 0 ||
        static_cast<size_t>(Data.AnalogCount) != Data.Analogs.size() ||
        static_cast<size_t>(Data.DigitalCount) != Data.Digitals.size() ||
        Data.Analogs.size() != curves.Analog.size() ||
        Data.Digitals.size() != curves.Discrete.size())
        return kComtradeChannelsText;
    const long double n = ComtradeGridCount(Display.GetMinX(), Display.GetMaxX(), Data.SampleRate);
    if (!std::isfinite(n) || n * MinLineBytes(Data) > kMaxComtradeDataBytes)
        return kComtradeTooLongText;
    return {};
}

bool ComtradeExportHoldsGaps(const TPoleGraph& Display) {
    for (const TGraph* c : CollectCurves(Display).Analog) {
        const double* v = c->Values.data();
        if (std::any_of(v, v + c->SampleCount(), [](double x) { return std::isnan(x); }))
            return true;
    }
    return false;
}

std::string ComtradeConfigText(const TPoleGraph& Display, const TDataComtrade& Data) {
    const auto n = static_cast<int64_t>(
        ComtradeGridCount(Display.GetMinX(), Display.GetMaxX(), Data.SampleRate));
    const auto I = [](int64_t v) { return std::to_string(v); };
    const auto R = FormatComtradeReal;
    std::string s;
    // The revision year tells a reader that 99999 marks a missing sample.
    Line(s, Data.StationName + "," + I(Data.DeviceNumber) +
                (ComtradeExportHoldsGaps(Display) ? ",1999" : ""));
    Line(s, I(int64_t{Data.AnalogCount} + Data.DigitalCount) + "," + I(Data.AnalogCount) + "A," +
                I(Data.DigitalCount) + "D");
    for (size_t i = 0; i < Data.Analogs.size(); ++i) {
        const TAnalog& a = Data.Analogs[i];
        Line(s, I(static_cast<int64_t>(i) + 1) + "," + a.Name + "," + a.Phase + "," + a.Component +
                    "," + a.Units + "," + R(a.A) + "," + R(a.B) + "," + R(a.Skew) + "," + I(a.Min) +
                    "," + I(a.Max));
    }
    for (size_t i = 0; i < Data.Digitals.size(); ++i)
        Line(s, I(static_cast<int64_t>(i) + 1) + "," + Data.Digitals[i].Name + "," +
                    I(Data.Digitals[i].State));
    Line(s, R(Data.LineFrequency));
    Line(s, "1");
    Line(s, R(Data.SampleRate) + "," + I(n));
    Line(s, Data.StartStamp);
    Line(s, Data.TriggerStamp);
    Line(s, "ASCII");
    return ToCp1251(s);
}

namespace {

/// What every line of the data file is made of.
struct TDataGrid {
    const TDataComtrade* Data = nullptr;
    TExportCurves Curves;
    double MinX = 0, Rate = 0;
    long double MinMicro = 0;
    size_t LineMax = 0;    // characters a line takes at most
    bool Seekable = true;  // every curve's times ascend: a block of lines may start anywhere

    double Time(int64_t k) const { return MinX + static_cast<double>(k) / Rate; }
};

struct TSamplers {
    std::vector<TLinearSampler> Analog;
    std::vector<THoldSampler> Discrete;
};

TSamplers MakeSamplers(const TDataGrid& g) {
    TSamplers s;
    for (const TGraph* c : g.Curves.Analog) s.Analog.emplace_back(*c);
    for (size_t i = 0; i < g.Curves.Discrete.size(); ++i)
        s.Discrete.emplace_back(*g.Curves.Discrete[i], g.MinX, g.Data->Digitals[i].State);
    return s;
}

/// Lines first..last - 1 at the start of out (grown when it is too short); returns them.
std::string_view FormatLines(const TDataGrid& g, TSamplers& s, int64_t first, int64_t last,
                             std::string& out) {
    const size_t room = static_cast<size_t>(last - first) * g.LineMax;
    if (out.size() < room) out.resize(room);
    char* const begin = out.data();
    char* p = begin;
    for (int64_t k = first; k < last; ++k) {
        const double t = g.Time(k);
        p = PutRight(p, k + 1, 10);
        *p++ = ',';
        p = PutRight(p, RoundToInt(static_cast<long double>(k) / g.Rate * 1000000 + g.MinMicro),
                     10);
        for (size_t i = 0; i < s.Analog.size(); ++i) {
            const TAnalog& a = g.Data->Analogs[i];
            const long double v = s.Analog[i].At(t);
            *p++ = ',';
            p = PutRight(p, std::isnan(v) ? kComtradeMissingValue : RoundToInt((v - a.B) / a.A), 6);
        }
        for (THoldSampler& d : s.Discrete) {
            *p++ = ',';
            p = PutRight(p, RoundToInt(d.At(t)), 1);
        }
        *p++ = '\r';
        *p++ = '\n';
    }
    return {begin, static_cast<size_t>(p - begin)};
}

/// Blocks of lines made by worker threads and handed on in order by the calling thread as they
/// become ready, so that writing goes on while the next blocks are made; at most two blocks a
/// worker are held at a time.
class TBlockPipeline {
public:
    TBlockPipeline(const TDataGrid& g, int64_t lines, int64_t blocks, int64_t blockLines,
                   int workers)
        : g_(g),
          lines_(lines),
          blocks_(blocks),
          blockLines_(blockLines),
          workers_(workers),
          slots_(static_cast<size_t>(2 * workers)) {}

    /// Hands every block to the sink in order; rethrows what a worker or the sink threw.
    void Run(const std::function<void(std::string_view)>& sink) {
        struct Stop {
            TBlockPipeline& p;
            ~Stop() {
                {
                    std::lock_guard<std::mutex> lock(p.mutex_);
                    p.stop_ = true;
                }
                p.changed_.notify_all();
                for (std::thread& t : p.threads_) t.join();
            }
        } stop{*this};
        for (int i = 0; i < workers_; ++i) threads_.emplace_back([this] { Work(); });
        const int64_t held = static_cast<int64_t>(slots_.size());
        for (int64_t b = 0; b < blocks_; ++b) {
            Slot& slot = slots_[static_cast<size_t>(b % held)];
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return slot.block == b; });
            }
            if (slot.error) std::rethrow_exception(slot.error);
            sink(slot.lines);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slot.block = -1;
                ++consumed_;
            }
            changed_.notify_all();
        }
    }

private:
    struct Slot {
        std::string text;
        std::string_view lines;
        std::exception_ptr error;
        int64_t block = -1;  // the block held, ready to be handed on; -1 free
    };

    void Work() {
        const int64_t held = static_cast<int64_t>(slots_.size());
        for (;;) {
            int64_t b = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(
                    lock, [&] { return stop_ || next_ >= blocks_ || next_ < consumed_ + held; });
                if (stop_ || next_ >= blocks_) return;
                b = next_++;
            }
            Slot& slot = slots_[static_cast<size_t>(b % held)];
            try {
                const int64_t first = b * blockLines_;
                TSamplers s = MakeSamplers(g_);
                const double t = g_.Time(first);
                for (TLinearSampler& a : s.Analog) a.Seek(t);
                for (THoldSampler& d : s.Discrete) d.Seek(t);
                slot.lines =
                    FormatLines(g_, s, first, std::min(lines_, first + blockLines_), slot.text);
            } catch (...) {
                slot.error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slot.block = b;
            }
            changed_.notify_all();
        }
    }

    const TDataGrid& g_;
    const int64_t lines_, blocks_, blockLines_;
    const int workers_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t next_ = 0;      // the next block a worker takes
    int64_t consumed_ = 0;  // blocks handed on
    bool stop_ = false;
};

}  // namespace

void WriteComtradeData(const TPoleGraph& Display, const TDataComtrade& Data,
                       const std::function<void(std::string_view)>& Sink) {
    TDataGrid g;
    g.Data = &Data;
    g.MinX = Display.GetMinX();
    g.Rate = Data.SampleRate;
    g.MinMicro = static_cast<long double>(g.MinX) * 1000000;
    g.Curves = CollectCurves(Display);
    // A field takes its width or, for a larger number, at most 20 characters and a comma.
    g.LineMax = 2 * 21 + 21 * (g.Curves.Analog.size() + g.Curves.Discrete.size()) + 2;
    for (const auto* list : {&g.Curves.Analog, &g.Curves.Discrete})
        for (const TGraph* c : *list) g.Seekable = g.Seekable && c->TimesAscending();
    const auto n = static_cast<int64_t>(ComtradeGridCount(g.MinX, Display.GetMaxX(), g.Rate));

    // Blocks of lines handed on in order. Where every curve's times ascend, a block can start
    // anywhere, and the blocks of a long file are made side by side on the processor's cores
    // while the ones before are written.
    constexpr int64_t kBlockLines = 8192;
    const int64_t blocks = (n + kBlockLines - 1) / kBlockLines;
    const int64_t cores = std::clamp<int64_t>(std::thread::hardware_concurrency(), 1, 4);
    const int64_t workers = g.Seekable ? std::min(cores, blocks) : 1;
    std::vector<std::string> texts(static_cast<size_t>(std::max<int64_t>(workers, 1)));
    if (workers <= 1) {
        TSamplers s = MakeSamplers(g);
        for (int64_t b = 0; b < blocks; ++b)
            Sink(FormatLines(g, s, b * kBlockLines, std::min(n, (b + 1) * kBlockLines), texts[0]));
        return;
    }
    TBlockPipeline(g, n, blocks, kBlockLines, static_cast<int>(workers)).Run(Sink);
}

std::string ComtradeDataText(const TPoleGraph& Display, const TDataComtrade& Data) {
    std::string text;
    const long double n = ComtradeGridCount(Display.GetMinX(), Display.GetMaxX(), Data.SampleRate);
    if (std::isfinite(n) && n * MinLineBytes(Data) <= kMaxComtradeDataBytes)
        text.reserve(static_cast<size_t>(n * MinLineBytes(Data)));
    WriteComtradeData(Display, Data, [&text](std::string_view piece) { text.append(piece); });
    return text;
}

bool ExportComtrade(const TPoleGraph& Display, const TDataComtrade& Data,
                    const std::string& FileName) {
    if (FileName.empty()) {
        ShowError(kNoFileNameText);
        return false;
    }
    const std::string problem = CheckComtradeExport(Display, Data);
    if (!problem.empty()) {
        ShowError(problem);
        return false;
    }
    const std::string cfg = ChangeFileExt(FileName, ".CFG");
    const std::string dat = ChangeFileExt(FileName, ".DAT");
    if (FileExists(cfg) && AskQuestion(kOverwriteQuestionText, mbYesNo) != mrYes) return false;
    std::string path = dat;
    try {
        AtomicFileWriter file(dat);
        WriteComtradeData(Display, Data, [&file](std::string_view piece) { file.Write(piece); });
        file.Commit();
        path = cfg;
        WriteFileAtomic(cfg, ComtradeConfigText(Display, Data));
    } catch (const WriteError& e) {
        ShowError(FileWriteErrorText(kPrvWriteErrorText, path, e));
        return false;
    }
    return true;
}
