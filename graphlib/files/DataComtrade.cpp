#include "graphlib/files/DataComtrade.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "graphlib/record/PoleGraph.h"

void TDataComtrade::FillFromPole(const TPoleGraph& Display) {
    LineFrequency = 50.0;
    StartStamp.clear();
    TriggerStamp.clear();
    const double x = Display.GetMinMeanStep();
    if (x > 0) SampleRate = 1 / x;
    int analog = 0, discrete = 0;
    Display.CountCurveKinds(analog, discrete);
    AnalogCount = analog;
    DigitalCount = discrete;
    Analogs.clear();
    Digitals.clear();
    Analogs.reserve(static_cast<size_t>(analog));
    Digitals.reserve(static_cast<size_t>(discrete));
    for (const auto& window : Display.Windows)
        for (const auto& curve : window->Curves) {
            if (curve->Kind == 1) {
                Digitals.push_back({curve->Name, 0});
            } else {
                TAnalog a;
                a.Name = curve->Name;
                Analogs.push_back(std::move(a));
            }
        }
}

namespace {

std::string StampText(const std::string& stamp) {
    return stamp.empty() ? kDefaultComtradeStamp : stamp;
}

void TakeFloat(const std::string& text, double& value) {
    double v = 0;
    if (TryStrToFloat(text, v)) value = v;
}

void TakeInt(const std::string& text, int32_t& value) {
    int32_t v = 0;
    if (TryStrToInt(text, v)) value = v;
}

}  // namespace

TComtradeDialogTexts ComtradeDialogTexts(const TDataComtrade& Data) {
    TComtradeDialogTexts t;
    t.StationName = Data.StationName;
    t.DeviceNumber = std::to_string(Data.DeviceNumber);
    t.LineFrequency = FormatFixed(Data.LineFrequency, 2);
    t.SampleRate = FormatFixed(Data.SampleRate, 2);
    t.StartStamp = StampText(Data.StartStamp);
    t.TriggerStamp = StampText(Data.TriggerStamp);
    for (const TAnalog& a : Data.Analogs)
        t.Analogs.push_back({a.Name, a.Phase, a.Units, a.Component, FormatFixed(a.Skew, 2),
                             FormatFixed(a.A, 8), FormatFixed(a.B, 8), std::to_string(a.Min),
                             std::to_string(a.Max)});
    for (const TDyscret& d : Data.Digitals) t.Digitals.push_back({d.Name, std::to_string(d.State)});
    return t;
}

TComtradeDialogCheck TakeComtradeDialogTexts(const TComtradeDialogTexts& Texts,
                                             TDataComtrade& Data) {
    TDataComtrade d = Data;
    d.StationName = RemoveCommas(Texts.StationName);
    TakeInt(Texts.DeviceNumber, d.DeviceNumber);
    TakeFloat(Texts.LineFrequency, d.LineFrequency);
    TakeFloat(Texts.SampleRate, d.SampleRate);
    d.StartStamp = Texts.StartStamp;
    d.TriggerStamp = Texts.TriggerStamp;
    const size_t na = std::min(Texts.Analogs.size(), d.Analogs.size());
    for (size_t i = 0; i < na; ++i) {
        const auto& row = Texts.Analogs[i];
        TAnalog& a = d.Analogs[i];
        a.Name = RemoveCommas(row[acName]);
        a.Phase = RemoveCommas(row[acPhase]);
        a.Units = RemoveCommas(row[acUnits]);
        a.Component = RemoveCommas(row[acComponent]);
        TakeFloat(row[acSkew], a.Skew);
        TakeFloat(row[acA], a.A);
        TakeFloat(row[acB], a.B);
        TakeInt(row[acMin], a.Min);
        TakeInt(row[acMax], a.Max);
    }
    const size_t nd = std::min(Texts.Digitals.size(), d.Digitals.size());
    for (size_t i = 0; i < nd; ++i) {
        d.Digitals[i].Name = RemoveCommas(Texts.Digitals[i][dcName]);
        TakeInt(Texts.Digitals[i][dcState], d.Digitals[i].State);
    }

    // The export divides by both.
    TComtradeDialogCheck check;
    if (!(d.SampleRate > 0)) {
        check.Fault = TComtradeDialogCheck::SampleRate;
        check.Message = kComtradeRateText;
        return check;
    }
    for (size_t i = 0; i < d.Analogs.size(); ++i)
        if (d.Analogs[i].A == 0) {
            check.Fault = TComtradeDialogCheck::AnalogA;
            check.Row = static_cast<int>(i);
            check.Message = kComtradeZeroAText;
            return check;
        }
    Data = std::move(d);
    return check;
}
