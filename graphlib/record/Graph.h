#pragma once
// A curve of a record display: one signal as a sub-window shows it.
//
// The curve holds its samples (times in seconds, values), the scale and time shift of its
// channel, its pen, whether it is analog or discrete, which samples fall into the visible time
// range, and a second pair of arrays so that the display can switch between instantaneous and
// effective values without recomputing. The display computes its screen points (Points, one
// per visible sample, or the min/max envelope of each pixel column on long records); the curve
// draws whatever points it is given.
//
// The arrays are shared (SharedReal.h, CurveValues.h): a curve built from a record holds the
// record's own samples in the width the reader keeps them, and the curves of one time base hold
// one array of times. Whoever changes Times or Values in place (through Edit()) calls
// DataChanged() afterwards, so that the min/max pyramid used for ranges and envelopes is
// rebuilt.
//
// The effective values of a record's curve are computed when they are first shown (the
// display's effective view, a marker's read-out): until then EffectiveFrequency says that the
// curve has them to give.

#include <cstdint>
#include <string>

#include "graphlib/core/Arrays.h"
#include "graphlib/drawing/Line.h"
#include "graphlib/record/CurveValues.h"
#include "graphlib/record/MinMaxPyramid.h"
#include "graphlib/record/RecordLabels.h"
#include "graphlib/record/SharedReal.h"
#include "platform/ByteStream.h"

class TWindowGraph;

/// The uniform grid the filter resamples curves onto, when it must.
struct TFilterGrid {
    bool resample = false;                // false: the curves already share one even time base
    double start = 0, end = 0, step = 0;  // [s]
};

/// Processing never makes a curve longer than this many samples (a spline of a long record at
/// a high division, or a filter grid at a tiny step, would exhaust the memory); a curve that
/// would exceed it keeps its samples.
inline constexpr double kMaxProcessedSamples = 32.0 * 1024 * 1024;

/// One curve of a sub-window.
class TGraph : public TLine {
public:
    explicit TGraph(TWindowGraph* window);
    ~TGraph() override;

    TWindowGraph* Window = nullptr;  // the sub-window holding the curve (not owned)
    std::string Name;                // signal name
    int32_t Kind = 0;                // 0 analog; any other value discrete
    int32_t FirstVisible = -1;       // first visible sample; -1 none
    int32_t LastVisible = -2;        // last visible sample; -2 none
    double Scale = 1.0;              // display factor of the values
    int32_t Count = 0;               // samples in Times and Values
    TSharedReal Times;               // [s] ascending
    TCurveValues Values;
    TSharedReal AltTimes;  // [s] the pair not shown; empty when there is none
    TCurveValues AltValues;
    double TimeShift = 0;        // [s] added to every time
    bool EffectiveView = false;  // the shown pair holds effective values
    /// [Hz] > 0 while the effective pair is still to be computed, over one period of this
    /// frequency, from the instantaneous one (TPoleGraph::MakeEffectiveValues); 0 otherwise.
    double EffectiveFrequency = 0;
    /// What the record says of the curve's channel (for an export); not kept in graph files.
    TChannelLabels Labels;

    void Draw(Canvas& canvas, const TDrawTransform& transform) override;

    /// |Scale| in effective view, else Scale: the factor from a stored to a shown value.
    double GetScale() const { return EffectiveView ? (Scale < 0 ? -Scale : Scale) : Scale; }
    /// Time of the first (last) visible sample plus the time shift; 0 when none is visible.
    /// A hodograph curve gives the time of its first (last) visible point.
    virtual double GetFirstVisibleX() const;
    virtual double GetLastVisibleX() const;
    /// The times of the samples (Times); a hodograph curve's own point times, its Times
    /// holding X coordinates.
    virtual const MasReal& SampleTimes() const { return Times.Array(); }
    /// A curve that places its screen points itself (a hodograph: both coordinates from its
    /// value arrays) computes them for the window's current ranges and returns true; the
    /// default returns false and the display computes them.
    virtual bool CalcOwnPoints(int OriginX, int OriginY) {
        (void)OriginX;
        (void)OriginY;
        return false;
    }
    /// Marks the samples visible in TStart..TEnd (shifted times): the sample at or before
    /// TStart and the one at or after TEnd are included; -1 / -2 when nothing is visible.
    void FindVisibleRange(double TStart, double TEnd);

    /// Samples usable for reading: Count bounded by both arrays.
    int SampleCount() const;
    /// Replaces the shown pair (Count follows the times). The curve shares the arrays it is
    /// given; an array passed as a MasReal is taken over (moved) or copied.
    void SetSamples(TSharedReal times, TCurveValues values);
    /// Swaps the shown pair with the alternate pair (Count follows).
    void SwapAlternate();
    /// Call after Times or Values were changed in place.
    void DataChanged();
    /// Min/max of the stored values (unscaled) over samples first..last; rebuilt when stale.
    TMinMax ValueRange(int first, int last) const;
    /// True when the times never decrease (searches may then bisect).
    bool TimesAscending() const;
    /// The smallest positive difference of consecutive times; 0 when there is none.
    double MinTimeStep() const;

    // Processing of the shown samples; each returns false when the curve keeps its samples.
    /// Replaces the samples by their uniform cubic B-spline, `division` points per segment.
    virtual bool ApplySpline(int division);
    /// Wavelet smoothing (order, level), on the grid when it resamples.
    virtual bool ApplyFilter(const TFilterGrid& grid, int order, int level);
    /// Subtracts the arithmetic mean of the values.
    virtual void SubtractMean();

    /// The curve record of the own graph file.
    virtual void Write(ByteWriter& w) const;
    /// Reads a curve record; the sample count is checked against the bytes left.
    virtual void Read(ByteReader& r);

private:
    std::vector<TPoint> pixels_;  // Draw's points in pixels, kept for the next repaint
};

/// The curve of a harmonic-spectrum window: harmonic amplitudes drawn as bars with their value
/// and their share of the fundamental.
class TGraphGar : public TGraph {
public:
    using TGraph::TGraph;

    double Fundamental = 0;       // amplitude of harmonic 1, the 100 % of the bars
    double FundamentalPhase = 0;  // [rad] phase of harmonic 1

    void Draw(Canvas& canvas, const TDrawTransform& transform) override;
    /// Reads the curve; a stored spectrum takes its fundamental from the value at order 1.
    void Read(ByteReader& r) override;
};
