#include "testsys/shell/results/DataResult.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/record/PoleCreate.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr int kSignalCount = 6;
constexpr int kInputColorBase = 6;  // DisplayColors: Ua..Ic, inputs 1..8, outputs 1..8
constexpr int kOutputColorBase = 14;
/// A pulse is kept when it is at least this much shorter than the relay's own time, ms.
constexpr double kPulseMargin = 0.8;
/// The picture goes on this long after the last sample, s.
constexpr double kEndMargin = 0.01;

std::string ChannelName(int n, const std::string& contactName) {
    return std::to_string(n) + ": " + contactName;
}

TBinarInOut InputChannel(const TConfigGeneral& config, int i, const TTripContact* trips) {
    const TContact& in = config.BinaryIn[i];
    TBinarInOut ch;
    ch.Name = ChannelName(i + 1, in.Name);
    ch.Color = Settings.DisplayColors[kInputColorBase + i];
    ch.StartState = in.State;
    ch.Action = in.Action;
    if (trips)
        for (const TTrip& t : trips->TripsIn[i]) ch.Steps.push_back({t.Time, t.State});
    return ch;
}

TBinarInOut OutputChannel(const TConfigGeneral& config, int j, const TTripContact* trips) {
    const TContact& out = config.BinaryOut[j];
    TBinarInOut ch;
    ch.Name = ChannelName(j + 1, out.Name);
    ch.Color = Settings.DisplayColors[kOutputColorBase + j];
    ch.StartState = out.State;
    ch.Action = 0;
    if (!trips) return ch;
    const double operate = Calibration.TimeTripOut[j];
    const double release = Calibration.TimeReturnOut[j];
    // The trips are commands; a pulse shorter than the relay can follow never reached the
    // contact. Filter a copy: the run's trip lists stay as recorded.
    TTripContact filtered;
    filtered.TripsOut[j] = trips->TripsOut[j];
    filtered.RemoveShortPulses(j, operate - kPulseMargin, release - kPulseMargin);
    for (const TTrip& t : filtered.TripsOut[j])
        ch.Steps.push_back({t.Time + (t.State != 0 ? operate : release) / 1000, t.State});
    if (!ch.Steps.empty() && ch.Steps.front().State == ch.StartState)
        ch.StartState = ch.StartState != 0 ? 0 : 1;
    return ch;
}

/// The times of an analog channel: the curve's, then its last time again and E.
bool SameTimes(const TSharedReal& shared, const TMasCoord& curve, double E) {
    const MasReal& times = shared.Array();
    const size_t n = curve.size();
    if (times.size() != n + 2 || times[n + 1] != E) return false;
    for (size_t i = 0; i < n; ++i)
        if (times[i] != curve[i].X) return false;
    return times[n] == (n == 0 ? 0 : curve.back().X);
}

/// Analog channel k of the display: the curve, then down to 0 at its last time and on to E.
/// Channels on the same times share one array of times (`bases`, those built so far), as the
/// curves of one time base do.
void FillAnalogChannel(TData& d, const TMasCoord& curve, double E,
                       std::vector<TSharedReal>& bases) {
    // Built here and handed over whole: the channel's arrays are shared ones, each of whose
    // changes would first make sure of being its only holder.
    MasReal values;
    values.reserve(curve.size() + 2);
    for (const TCoord& p : curve) values.push_back(p.Y);
    values.insert(values.end(), {0, 0});
    d.Values = TSharedReal(std::move(values));
    for (const TSharedReal& base : bases)
        if (SameTimes(base, curve, E)) {
            d.Times = base;
            return;
        }
    MasReal times;
    times.reserve(curve.size() + 2);
    for (const TCoord& p : curve) times.push_back(p.X);
    times.insert(times.end(), {curve.empty() ? 0 : curve.back().X, E});
    d.Times = TSharedReal(std::move(times));
    bases.push_back(d.Times);
}

void FillBinaryChannel(TData& d, const TBinarInOut& ch, double E) {
    d.Name = ch.Name;
    d.Colour = ch.Color;
    // Built here and handed over whole, as the analog channels' arrays are.
    MasReal times, values;
    times.reserve(ch.Steps.size() + 2);
    values.reserve(ch.Steps.size() + 2);
    const double first = ch.Steps.empty() ? ch.StartState : (ch.Steps.front().State == 0 ? 1 : 0);
    times.push_back(0);
    values.push_back(first);
    for (const TTimeTrip& s : ch.Steps) {
        times.push_back(s.Time);
        values.push_back(s.State);
    }
    times.push_back(E);
    values.push_back(ch.Steps.empty() ? ch.StartState : ch.Steps.back().State);
    d.Times = TSharedReal(std::move(times));
    d.Values = TSharedReal(std::move(values));
}

}  // namespace

void TDataResult::Clear() {
    Name.clear();
    for (TMasCoord& c : Coords) c.clear();
    Channels.clear();
}

void TDataResult::CalcEffectiveValues() {
    for (int i = 0; i < kSignalCount; ++i) {
        Coords[i + kSignalCount].clear();
        CalcEffectiveCurve(Coords[i], kEffectiveFrequency, Coords[i + kSignalCount]);
    }
}

void TDataResult::BuildBinaryResults(const TConfigGeneral& Config, const TTripContact* Trips) {
    Channels.clear();
    for (int i = 0; i < 8; ++i)
        if (Config.BinaryIn[i].Enabled) Channels.push_back(InputChannel(Config, i, Trips));
    for (int j = 0; j < 8; ++j)
        if (Config.BinaryOut[j].Enabled) Channels.push_back(OutputChannel(Config, j, Trips));
}

double TDataResult::GetEndTime() const {
    double e = 0;
    bool any = false;
    for (int i = 0; i < kSignalCount; ++i) {
        if (Coords[i].empty()) continue;
        e = any ? std::max(e, Coords[i].back().X) : Coords[i].back().X;
        any = true;
    }
    return any ? e : 0;
}

bool TDataResult::GetStopTime(double& T) const {
    bool found = false;
    T = 0;
    for (const TBinarInOut& ch : Channels) {
        if (ch.Action != InputActionStopDevice || ch.Steps.empty()) continue;
        found = true;
        T = std::max(T, ch.Steps.front().Time);
    }
    return found;
}

void TDataResult::CutAt(double T) {
    for (TMasCoord& c : Coords) {
        auto later = std::find_if(c.begin(), c.end(), [T](const TCoord& p) { return p.X > T; });
        c.erase(later, c.end());
    }
}

void TDataResult::ShowResultGraph(bool FullRange, bool WithEffective) {
    if (!Display || !Display->Head) return;
    const int analog = WithEffective ? kCurveCount : kSignalCount;
    InitResultHead(analog, static_cast<int>(Channels.size()));
    TFileHeadGraph& head = *Display->Head;
    head.Assign(CreateHead());

    double E = GetEndTime();
    double T = 0;
    const double elapsed = DataModuleCom ? DataModuleCom->ElapsedTime : 0;
    if (elapsed > 0 && GetStopTime(T) && T > 0 && T < E) {
        // The picture ends where a binary input stopped the device.
        E = T;
        CutAt(T);
    }

    if (E > 0) {
        E += kEndMargin;
        std::vector<TSharedReal> bases;
        for (int k = 0; k < analog; ++k) FillAnalogChannel(head.Channels[k], Coords[k], E, bases);
        for (size_t j = 0; j < Channels.size(); ++j)
            FillBinaryChannel(head.Channels[analog + j], Channels[j], E);
    } else {
        for (size_t j = 0; j < Channels.size(); ++j) {
            head.Channels[analog + j].Name = Channels[j].Name;
            head.Channels[analog + j].Colour = Channels[j].Color;
        }
        // NameResultChannels gave every channel the two points (0, 0), (0, 0).
    }

    const double xStart = Display->XStart, xEnd = Display->XEnd;
    Display->ClearWindows();
    Display->LoadData();
    Display->SetFullXRange();
    if (!FullRange && !(xStart == 0 && xEnd == 0)) {
        Display->SetXStart(xStart);
        Display->SetXEnd(xEnd);
        Display->ApplyXRange();
    }
    Display->Arrange();
    Display->Repaint();
}
