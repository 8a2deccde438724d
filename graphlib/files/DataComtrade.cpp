/*
 * Prepares the parameters of a COMTRADE export and carries them through the dialog as text.
 * FillFromPole derives them from a display, ComtradeDialogTexts formats them for editing, and
 * TakeComtradeDialogTexts reads the edited texts back. The last one formats the same data again to
 * tell edited fields from untouched ones, so the data must not change between showing the texts
 * and taking them back. Edits go into a copy, which replaces the caller's data only once all
 * checks pass.
 */
#include "graphlib/files/DataComtrade.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "graphlib/core/CivilDate.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/files/ComtradeExport.h"
#include "graphlib/record/PoleGraph.h"

namespace {

/// The stamp `seconds` after a record's stamp as "mm/dd/yy,hh:mm:ss.ssssss" (to the
/// microsecond); empty for an unknown stamp or one that cannot be moved so far.
std::string StampText(const TRecordStamp& stamp, double seconds) {
    constexpr int64_t kDay = 86400000000;  // [us]
    // The limit of 1e9 seconds keeps the microsecond count near 1e15, well inside 64 bits, so
    // llround below cannot overflow.
    if (!stamp.Known || !std::isfinite(seconds) || std::fabs(seconds) > 1e9) return {};
    const int64_t us = (stamp.Nanoseconds + 500) / 1000 + std::llround(seconds * 1e6);
    // Days are rounded down, also for negative times, so that the time of day stays within 0 to
    // kDay - 1. One microsecond before midnight, us = -1, gives the previous day and time =
    // 86399999999, printed as 23:59:59.999999.
    const int64_t days = stamp.Day + (us >= 0 ? us / kDay : -((-us + kDay - 1) / kDay));
    const int64_t time = us - (days - stamp.Day) * kDay;
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    const int64_t second = time / 1000000;
    char buf[48];
    // The double remainder keeps the two-digit year non-negative even for a negative year, where a
    // plain % would give a minus sign.
    std::snprintf(buf, sizeof buf, "%02u/%02u/%02d,%02d:%02d:%02d.%06d", month, day,
                  static_cast<int>(((year % 100) + 100) % 100), static_cast<int>(second / 3600),
                  static_cast<int>(second / 60 % 60), static_cast<int>(second % 60),
                  static_cast<int>(time % 1000000));
    return buf;
}

}  // namespace

void TDataComtrade::FillFromPole(const TPoleGraph& Display) {
    constexpr double kDefaultLineFrequency = 50.0;  // [Hz]
    StationName.clear();
    DeviceNumber = "0";
    LineFrequency = kDefaultLineFrequency;
    if (Display.Head) {
        const TRecordOrigin& o = Display.Head->Origin;
        StationName = RemoveCommas(o.Station);
        if (!o.Device.empty()) DeviceNumber = RemoveCommas(o.Device);
        // A record that gives 0 or an implausible frequency leaves the default of 50 Hz in place.
        if (o.LineFrequency > 0 && PlausibleLineFrequency(o.LineFrequency))
            LineFrequency = o.LineFrequency;
    }
    StartStamp.clear();
    TriggerStamp.clear();
    // The fastest curve's rate, on whose grid every one of its samples has a line of its own
    // (the fastest part's rate where a record changes its rate).
    const double x = Display.GetSampleGridStep();
    if (x > 0) SampleRate = 1 / x;
    int analog = 0, discrete = 0;
    Display.CountCurveKinds(analog, discrete);
    AnalogCount = analog;
    DigitalCount = discrete;
    Analogs.clear();
    Digitals.clear();
    Analogs.reserve(static_cast<size_t>(analog));
    Digitals.reserve(static_cast<size_t>(discrete));
    // Later decides the highest number a channel may use: 99998 where gaps are marked, 99999
    // otherwise.
    MarksGaps = ComtradeExportHoldsGaps(Display);
    // The record's stamps: its first sample lies at the earliest time of its curves, the
    // export starts at the display's data start (which time shifts may move).
    double first = 0;
    bool any = false;
    for (const auto& window : Display.Windows)
        for (const auto& curve : window->Curves) {
            if (curve->SampleCount() > 0) {
                // The flag lets the first curve with samples set the start. Without it the initial
                // 0 would win the minimum for a record whose times begin at, say, 5 s.
                first = any ? std::min(first, curve->Times[0]) : curve->Times[0];
                any = true;
            }
            const TChannelLabels& l = curve->Labels;
            const std::string& name = l.Id.empty() ? curve->Name : l.Id;
            if (curve->Kind == 1) {
                Digitals.push_back({name, 0});
                continue;
            }
            TAnalog a;
            a.Name = name;
            a.Phase = l.Phase;
            a.Component = l.Component;
            a.Units = l.Units;
            // The range must be known before the fit, which reads Lowest and Highest. Values from
            // -10 to 30 give B = 10, A = 20 / 99998, Min = -99998 and Max = 99998.
            ComtradeValueRange(*curve, a.Lowest, a.Highest);
            FitComtradeChannel(a);
            Analogs.push_back(std::move(a));
        }
    if (Display.Head) {
        // If the earliest sample lies at 0.2 s and the display's data start at 0.5 s, the start
        // stamp moves 0.3 s later. The trigger stamp is not moved.
        StartStamp = StampText(Display.Head->StartStamp, Display.GetMinX() - first);
        TriggerStamp = StampText(Display.Head->TriggerStamp, 0);
    }
}

std::string ComtradeLineFrequencyText() {
    return "Частота сети должна быть от 0 до " + FormatFloatGeneral(kMaxPlausibleLineFrequency) +
           " Гц!";
}

namespace {

std::string StampText(const std::string& stamp) {
    return stamp.empty() ? kDefaultComtradeStamp : stamp;
}

/// A coefficient with 8 decimals, or with its significant digits where 8 decimals would show
/// a small one inexactly (or as 0).
std::string CoefficientText(double x) {
    const std::string fixed = FormatFixed(x, 8);
    double shown = 0;
    // 0.001 reads back exactly from "0.00100000" and stays fixed, while 0.00012345678 would be cut
    // to 0.00012346 and takes the general form. From 0.01 up the fixed form is used even if it
    // rounds, as TakeFloat keeps the exact value of an untouched text.
    if (std::fabs(x) >= 0.01 || (TryStrToFloat(fixed, shown) && shown == x)) return fixed;
    return FormatFloatGeneral(x);
}

/// A number taken back from its text: kept exact while the text is the one shown, kept too
/// when it does not convert.
void TakeFloat(const std::string& text, const std::string& shown, double& value) {
    double v = 0;
    // A rate of 1000 / 3 is shown as 333.33; left untouched, it keeps its full precision instead
    // of becoming 333.33.
    if (text != shown && TryStrToFloat(text, v)) value = v;
}

void TakeInt(const std::string& text, const std::string& shown, int32_t& value) {
    int32_t v = 0;
    if (text != shown && TryStrToInt(text, v)) value = v;
}

}  // namespace

TComtradeDialogTexts ComtradeDialogTexts(const TDataComtrade& Data) {
    TComtradeDialogTexts t;
    t.StationName = Data.StationName;
    t.DeviceNumber = Data.DeviceNumber;
    t.LineFrequency = FormatFixed(Data.LineFrequency, 2);
    t.SampleRate = FormatFixed(Data.SampleRate, 2);
    t.StartStamp = StampText(Data.StartStamp);
    t.TriggerStamp = StampText(Data.TriggerStamp);
    for (const TAnalog& a : Data.Analogs)
        t.Analogs.push_back({a.Name, a.Phase, a.Units, a.Component, FormatFixed(a.Skew, 2),
                             CoefficientText(a.A), CoefficientText(a.B), std::to_string(a.Min),
                             std::to_string(a.Max)});
    for (const TDyscret& d : Data.Digitals) t.Digitals.push_back({d.Name, std::to_string(d.State)});
    return t;
}

TComtradeDialogCheck TakeComtradeDialogTexts(const TComtradeDialogTexts& Texts,
                                             TDataComtrade& Data) {
    const TComtradeDialogTexts shown = ComtradeDialogTexts(Data);
    TDataComtrade d = Data;
    d.StationName = RemoveCommas(Texts.StationName);
    d.DeviceNumber = RemoveCommas(Texts.DeviceNumber);
    TakeFloat(Texts.LineFrequency, shown.LineFrequency, d.LineFrequency);
    TakeFloat(Texts.SampleRate, shown.SampleRate, d.SampleRate);
    // Stamps are not compared with the shown text, so an empty one that was shown as the default
    // comes back as that default.
    d.StartStamp = Texts.StartStamp;
    d.TriggerStamp = Texts.TriggerStamp;
    // Channels without a row keep their parameters, and surplus rows are ignored.
    const size_t na = std::min(Texts.Analogs.size(), d.Analogs.size());
    for (size_t i = 0; i < na; ++i) {
        const auto& row = Texts.Analogs[i];
        const auto& was = shown.Analogs[i];
        TAnalog& a = d.Analogs[i];
        a.Name = RemoveCommas(row[acName]);
        a.Phase = RemoveCommas(row[acPhase]);
        a.Units = RemoveCommas(row[acUnits]);
        a.Component = RemoveCommas(row[acComponent]);
        TakeFloat(row[acSkew], was[acSkew], a.Skew);
        TakeFloat(row[acA], was[acA], a.A);
        TakeFloat(row[acB], was[acB], a.B);
        TakeInt(row[acMin], was[acMin], a.Min);
        TakeInt(row[acMax], was[acMax], a.Max);
        // New coefficients with the range left as it was: the range of the values under them.
        const bool coefficients = a.A != Data.Analogs[i].A || a.B != Data.Analogs[i].B;
        const bool range = row[acMin] != was[acMin] || row[acMax] != was[acMax];
        // Both ends are no number for a channel without values, and an A of 0 would divide by
        // zero; such channels keep their Min and Max.
        if (coefficients && !range && a.A != 0 && std::isfinite(a.Lowest) &&
            std::isfinite(a.Highest)) {
            const int64_t lo = ComtradeAnalogCode(a.Lowest, a),
                          hi = ComtradeAnalogCode(a.Highest, a);
            // A negative A reverses the order of the ends: values -10 to 30 with A = -0.01 and B =
            // 0 give 1000 and -3000, hence Min = -3000 and Max = 1000. Clamping prevents
            // wrap-around in 32 bits; numbers beyond the data field are refused by the check
            // below.
            a.Min =
                static_cast<int32_t>(std::clamp<int64_t>(std::min(lo, hi), INT32_MIN, INT32_MAX));
            a.Max =
                static_cast<int32_t>(std::clamp<int64_t>(std::max(lo, hi), INT32_MIN, INT32_MAX));
        }
    }
    const size_t nd = std::min(Texts.Digitals.size(), d.Digitals.size());
    for (size_t i = 0; i < nd; ++i) {
        d.Digitals[i].Name = RemoveCommas(Texts.Digitals[i][dcName]);
        TakeInt(Texts.Digitals[i][dcState], shown.Digitals[i][dcState], d.Digitals[i].State);
    }

    // The export divides by both, and writes no value that its header does not describe.
    TComtradeDialogCheck check;
    if (!PlausibleLineFrequency(d.LineFrequency)) {
        check.Fault = TComtradeDialogCheck::LineFrequency;
        check.Message = ComtradeLineFrequencyText();
        return check;
    }
    // Written as a negation so that a rate that is no number is refused too.
    if (!(d.SampleRate > 0)) {
        check.Fault = TComtradeDialogCheck::SampleRate;
        check.Message = kComtradeRateText;
        return check;
    }
    // Checks every channel, edited or not, and stops at the first fault, whose index is returned
    // as the row.
    for (size_t i = 0; i < d.Analogs.size(); ++i) {
        const TAnalog& a = d.Analogs[i];
        if (a.A == 0) {
            check.Fault = TComtradeDialogCheck::AnalogA;
            check.Message = kComtradeZeroAText;
        } else {
            check.Message = ComtradeChannelProblem(a, a.Lowest, a.Highest, d.MarksGaps);
            if (!check.Message.empty()) check.Fault = TComtradeDialogCheck::AnalogRange;
        }
        if (!check.Ok()) {
            check.Row = static_cast<int>(i);
            return check;
        }
    }
    // Reached only without a fault; the earlier returns leave the caller's data untouched.
    Data = std::move(d);
    return check;
}
