// Processing of a loaded record display: spline smoothing, the wavelet filter, zero
// correction, the check of the curves' time bases, and effective (RMS) values.
//
// Discrete curves are never processed. Each step works curve by curve through the curve's own
// operations, so that curves holding more than one value array process all of them.

#include <algorithm>
#include <cmath>
#include <exception>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/Wavelet.h"
#include "graphlib/drawing/DrawGeometry.h"
#include "graphlib/record/PoleGraph.h"
#include "platform/BusyCursor.h"

namespace {

constexpr double kTimeTolerance = 0.000001;  // [s]

}  // namespace

// --- Curve operations ------------------------------------------------------------------------

bool TGraph::ApplySpline(int division) {
    MasReal times, values;
    if (static_cast<double>(SampleCount()) * division > kMaxProcessedSamples) return false;
    MasReal t(Times.begin(), Times.begin() + SampleCount());
    MasReal v(Values.begin(), Values.begin() + SampleCount());
    CalcBSpline(division, t, v, times, values);
    if (times.empty()) return false;  // too few points for a spline: the samples stay
    SetSamples(std::move(times), std::move(values));
    return true;
}

bool TGraph::ApplyFilter(const TFilterGrid& grid, int order, int level) {
    // The wavelet would spread a gap of the record over the whole curve: such a curve keeps
    // its samples.
    if (std::any_of(Values.begin(), Values.begin() + SampleCount(),
                    [](double v) { return std::isnan(v); }))
        return false;
    MasReal times, values;
    if (grid.resample) {
        ResampleSignal(Times, Values, grid.start, grid.end, grid.step, 0, 1, times, values);
    } else {
        times.assign(Times.begin(), Times.begin() + SampleCount());
        values.assign(Values.begin(), Values.begin() + SampleCount());
    }
    MasReal filtered;
    try {
        WaveletSmooth(order, level, values, filtered);
    } catch (const std::exception&) {
        return false;  // a signal too short for the filter keeps its samples
    }
    if (filtered.size() != times.size()) return false;
    SetSamples(std::move(times), std::move(filtered));
    return true;
}

void TGraph::SubtractMean() {
    const int n = SampleCount();
    if (n == 0) return;
    double sum = 0;
    int counted = 0;  // gaps of the record take no part
    for (int i = 0; i < n; ++i)
        if (!std::isnan(Values[i])) {
            sum += Values[i];
            ++counted;
        }
    if (counted == 0) return;
    const double mean = sum / counted;
    MasReal& v = Values.Edit();
    for (int i = 0; i < n; ++i) v[i] -= mean;
    DataChanged();
}

// --- Display operations ----------------------------------------------------------------------

void TPoleGraph::ApplySpline() {
    if (!Config.SplineOn) return;
    const int division = std::max(Config.SplineDivision, 1);
    for (auto& w : Windows)
        for (auto& c : w->Curves)
            if (c->Kind == 0) c->ApplySpline(division);
}

void TPoleGraph::ApplyDigitalFilter() {
    if (!Config.FilterOn) return;
    bool sameTime = true, evenStep = true;
    CheckTimeArrays(sameTime, evenStep);
    TFilterGrid grid;
    grid.start = GetMinX();
    grid.end = GetMaxX();
    grid.step = GetMinTimeStep();
    grid.resample = Kind == 2 ? !evenStep : !(sameTime && evenStep);
    if (grid.resample) {
        // One close pair of samples must not make a grid the memory cannot hold.
        if (!(grid.step > 0) || (grid.end - grid.start) / grid.step > kMaxProcessedSamples) return;
    }
    for (auto& w : Windows)
        for (auto& c : w->Curves)
            if (c->Kind == 0) c->ApplyFilter(grid, Config.FilterOrder, Config.FilterLevel);
}

void TPoleGraph::ApplyZeroCorrection() {
    if (!Config.ZeroDrift) return;
    for (auto& w : Windows)
        for (auto& c : w->Curves)
            if (c->Kind == 0) c->SubtractMean();
}

void TPoleGraph::CheckTimeArrays(bool& SameTime, bool& EvenStep) const {
    SameTime = true;
    EvenStep = true;
    if (Windows.empty() || Windows[0]->Curves.empty()) return;
    const TGraph& ref = *Windows[0]->Curves[0];
    const int n = ref.SampleCount();
    const MasReal& T = ref.SampleTimes();  // a hodograph's own point times
    const int nt = std::min(n, static_cast<int>(T.size()));
    if (nt >= 2) {
        const double step = T[1] - T[0];
        for (int i = 1; i < nt; ++i) {
            const double d = T[i] - T[i - 1];
            if (d > 0 && std::fabs(d - step) > kTimeTolerance) {
                EvenStep = false;
                break;
            }
        }
    }
    if (Kind == 2) return;
    for (const auto& w : Windows)
        for (const auto& c : w->Curves) {
            if (c.get() == &ref || c->Kind != 0) continue;
            if (c->SampleCount() != n) {
                SameTime = false;
                return;
            }
            for (int i = 0; i < n; ++i)
                if (std::fabs(c->Times[i] + c->TimeShift - (ref.Times[i] + ref.TimeShift)) >
                    kTimeTolerance) {
                    SameTime = false;
                    return;
                }
        }
}

void TPoleGraph::CalcEffectiveValues() {
    if (Kind != 1 || SourceFormat >= 4 || Windows.empty()) return;
    ValueView = ConfigGraph.ViewEffective;
    if (SubKind != 1 || !(Config.MainFrequency > 0)) return;
    BusyCursor busy;
    // The times of an effective curve follow from the times alone: the curves of one time base
    // share one array of effective times.
    std::vector<std::pair<TSharedReal, TSharedReal>> timeBases;  // times, effective times
    for (auto& w : Windows)
        for (auto& c : w->Curves) {
            if (c->Kind != 0) continue;
            MasReal t, v;
            const size_t n = static_cast<size_t>(c->SampleCount());
            if (n == c->Times.size() && n == c->Values.size())
                CalcEffectiveCurve(c->Times, c->Values, Config.MainFrequency, t, v);
            else
                CalcEffectiveCurve(MasReal(c->Times.begin(), c->Times.begin() + n),
                                   MasReal(c->Values.begin(), c->Values.begin() + n),
                                   Config.MainFrequency, t, v);
            if (t.empty()) continue;
            TSharedReal times(std::move(t));
            bool shared = false;
            for (const auto& [base, effective] : timeBases)
                if (base.SharesWith(c->Times) && effective == times) {
                    times = effective;
                    shared = true;
                    break;
                }
            if (!shared) timeBases.emplace_back(c->Times, times);
            c->AltTimes = std::move(times);
            c->AltValues = std::move(v);
            c->EffectiveView = false;
            if (ValueView == 1) {
                c->SwapAlternate();
                c->EffectiveView = true;
            }
        }
}

void TPoleGraph::SetValueView(int View) {
    if (View == ValueView || Kind != 1 || SourceFormat >= 4 || Windows.empty()) return;
    ValueView = View;
    if (SubKind == 1)
        for (auto& w : Windows)
            for (auto& c : w->Curves) {
                if (c->Kind != 0 || c->AltTimes.empty()) continue;
                c->SwapAlternate();
                c->EffectiveView = View == 1;
            }
    UpdateMarkerTable();
}

void TPoleGraph::GetProcessingCaption(std::string& S) const {
    std::string items;
    auto add = [&](const std::string& s) {
        if (!items.empty()) items += ", ";
        items += s;
    };
    if (Config.ZeroDrift) add("коррекция нуля");
    if (Config.FilterOn)
        add("цифровой фильтр (" + std::to_string(Config.FilterOrder) + "," +
            std::to_string(Config.FilterLevel) + ")");
    if (Config.SplineOn) add("сплайн (" + std::to_string(Config.SplineDivision) + ")");
    S = items.empty() ? "" : " [" + items + "]";
}
