#include "graphlib/files/ComtradeExport.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    // Adding and taking away 1.5 * 2^63 leaves x rounded to an integer by the default rounding
    // (to nearest, ties to even), as nearbyintl would, without a library call. Beyond 2^62
    // every value is an integer already.
    constexpr long double kShift = 0x1.8p63L;
    if (std::fabs(x) < 0x1p62L) x = (x + kShift) - kShift;
    return static_cast<int64_t>(x);
}

/// Appends v right-aligned in `width` characters (never cut).
void AppendRight(std::string& out, int64_t v, int width) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    const int n = static_cast<int>(end - buf);
    if (n < width) out.append(static_cast<size_t>(width - n), ' ');
    out.append(buf, end);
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

    double At(double t) {
        if (n_ == 0) return 0;
        while (j_ < n_ && times_[j_] + shift_ < t) ++j_;  // the first sample at or after t
        if (j_ == 0) return values_[0] * scale_;
        if (j_ == n_) return values_[n_ - 1] * scale_;
        return InterpolateY(times_[j_ - 1] + shift_, values_[j_ - 1] * scale_, times_[j_] + shift_,
                            values_[j_] * scale_, t);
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

std::string ComtradeConfigText(const TPoleGraph& Display, const TDataComtrade& Data) {
    const auto n = static_cast<int64_t>(
        ComtradeGridCount(Display.GetMinX(), Display.GetMaxX(), Data.SampleRate));
    const auto I = [](int64_t v) { return std::to_string(v); };
    const auto R = FormatComtradeReal;
    std::string s;
    Line(s, Data.StationName + "," + I(Data.DeviceNumber));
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

std::string ComtradeDataText(const TPoleGraph& Display, const TDataComtrade& Data) {
    const double minX = Display.GetMinX();
    const double rate = Data.SampleRate;
    const auto n = static_cast<int64_t>(ComtradeGridCount(minX, Display.GetMaxX(), rate));
    const TExportCurves curves = CollectCurves(Display);
    std::vector<TLinearSampler> analog;
    for (const TGraph* c : curves.Analog) analog.emplace_back(*c);
    std::vector<THoldSampler> discrete;
    for (size_t i = 0; i < curves.Discrete.size(); ++i)
        discrete.emplace_back(*curves.Discrete[i], minX, Data.Digitals[i].State);

    std::string out;
    out.reserve(static_cast<size_t>(static_cast<double>(n) * MinLineBytes(Data)));
    const long double minMicro = static_cast<long double>(minX) * 1000000;
    for (int64_t k = 0; k < n; ++k) {
        const double t = minX + static_cast<double>(k) / rate;
        AppendRight(out, k + 1, 10);
        out += ',';
        AppendRight(out, RoundToInt(static_cast<long double>(k) / rate * 1000000 + minMicro), 10);
        for (size_t i = 0; i < analog.size(); ++i) {
            const TAnalog& a = Data.Analogs[i];
            const long double v = analog[i].At(t);
            out += ',';
            AppendRight(out, RoundToInt((v - a.B) / a.A), 6);
        }
        for (THoldSampler& d : discrete) {
            out += ',';
            AppendRight(out, RoundToInt(d.At(t)), 1);
        }
        out += "\r\n";
    }
    return out;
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
        WriteFileAtomic(dat, ComtradeDataText(Display, Data));
        path = cfg;
        WriteFileAtomic(cfg, ComtradeConfigText(Display, Data));
    } catch (const WriteError&) {
        ShowError(FileErrorText(kPrvWriteErrorText, path));
        return false;
    }
    return true;
}
