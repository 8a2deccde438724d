// Layout, painting and printing of a record display.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "graphlib/core/KeptArrays.h"
#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/WorkThreads.h"
#include "graphlib/record/PoleGraph.h"
#include "platform/ColorContrast.h"

namespace {

int Round(double v) {
    return RoundToPixel(v);
}

/// Pascal's div: truncation towards zero.
int Div(int a, int b) {
    // A zero divisor gives 0 instead of undefined behaviour. Negative results lose their fraction
    // towards zero: Div(-7, 2) is -3.
    return b == 0 ? 0 : a / b;
}

constexpr TColor kFrameGrey = RGB(128, 128, 128);
constexpr TColor kDragLineColour = RGB(192, 192, 192);

}  // namespace

// --- Screen layout ---------------------------------------------------------------------------

void TPoleGraph::LayoutHeights(int H) {
    // Shares the client height H among the windows according to HeightMode. The height shown is
    // Height + ExtraHeight: Height is the window's own, ExtraHeight the stretch that fills spare
    // room. PaintBoxHeight receives the total and may exceed H, in which case the host scrolls.
    const int n = WindowCount;
    const int top = Config.WindowTopOffset, bottom = Config.LastWindowAxisBand,
              g = Config.WindowAxisBand;
    const int m = ConfigGraph.MinWindowHeight;
    const int gaps = g * (n - 1);
    switch (Config.HeightMode) {
        case 0: {
            PaintBoxTop = 0;
            // Equal heights: with H = 600, top 10, bottom 40 and three windows 20 apart, (600 - 10
            // - 40 - 40) / 3 = 170. If the minimum were 200, the windows would take 200 and the
            // paint area would grow to 10 + 600 + 40 + 40 = 690.
            int h = Div(H - top - bottom - gaps, n);
            if (h < m) {
                PaintBoxHeight = top + n * m + bottom + gaps;
                h = m;
            } else {
                PaintBoxHeight = H;
            }
            for (auto& w : Windows) {
                w->ExtraHeight = 0;
                w->Height = h;
            }
            break;
        }
        case 1:
        case 2:
            if (Config.HeightMode == 1 || !UserResized) {
                // The sums are 64-bit so that the product of a height and the spare room below
                // does not overflow an int before the division.
                long long S = 0;
                for (auto& w : Windows) {
                    w->ExtraHeight = 0;
                    if (w->Height == 0) w->Height = Config.WindowHeight;
                    S += w->Height;
                }
                const long long T = S + top + bottom + gaps;
                // Spare room is shared in proportion to the windows' own heights. Heights 100 and
                // 200 with 60 for offsets and gaps make T = 360; in H = 480 the extras are 100 *
                // 120 / 300 = 40 and 80. Kept apart in ExtraHeight, the stretch does not pile up
                // over repeated layouts.
                if (S != 0 && T < H) {
                    for (auto& w : Windows)
                        w->ExtraHeight = static_cast<int>(w->Height * (H - T) / S);
                    PaintBoxHeight = H;
                } else {
                    PaintBoxHeight = static_cast<int>(T);
                }
            } else {
                // The layout right after a border drag: the active window keeps the height the
                // user gave it, and the others take up or give way to the difference.
                const int active = std::clamp(ActiveWindow, 0, n - 1);
                long long S = 0;
                for (int i = 0; i < n; ++i) {
                    TWindowGraph& w = *Windows[i];
                    if (i != active) {
                        // The stretch on show becomes part of the height, so the windows that were
                        // not dragged start from what the user sees. S sums these windows without
                        // the active one.
                        w.Height += w.ExtraHeight;
                        if (w.Height == 0) w.Height = Config.WindowHeight;
                        S += w.Height;
                    }
                    w.ExtraHeight = 0;
                }
                const long long T = S + top + bottom + gaps + Windows[active]->Height;
                // S is 0 when the dragged window is the only one. The test then prevents a
                // division by zero, and the paint area takes exactly the height T.
                if (S != 0 && T < H) {
                    for (int i = 0; i < n; ++i)
                        if (i != active)
                            Windows[i]->Height +=
                                static_cast<int>(Windows[i]->Height * (H - T) / S);
                    PaintBoxHeight = H;
                } else {
                    PaintBoxHeight = static_cast<int>(T);
                }
            }
            break;
        default:
            break;
    }
}

// Finds the room needed left of the plots: the widest ordinate labels and the widest legend. The
// caller must have placed the boxes first, since the ticks follow from the box height. Ranges come
// before scales and scales before ticks, because the tick calculation reads YMin, YMax and
// YPerPixel.
void TPoleGraph::MeasureWindows(Canvas& canvas, int& labelWidth, int& legendWidth) {
    labelWidth = 0;
    legendWidth = 0;
    for (auto& w : Windows) {
        w->CalcRanges();
        w->CalcScale();
        w->AxisY.FontName = fontName_;
        w->AxisY.FontSize = fontSize_;
        w->AxisY.SetPosition(w->BoxLeft - labelGap_, w->BoxTop, w->BoxHeight);
        CalcYTicks(canvas, *w);
        if (w->AxisY.Visible) labelWidth = std::max(labelWidth, w->AxisY.GetLabelSpace(canvas));
        w->Legend.Font.Name = fontName_;
        w->Legend.Font.Size = fontSize_;
        legendWidth = std::max(legendWidth, w->Legend.GetWidth(canvas, IdentityTransform()));
    }
}

void TPoleGraph::CalcYTicks(Canvas& canvas, TWindowGraph& w) {
    w.AxisY.Visible = true;
    // A discrete window passes its curve count for the ticks, and its value range goes unused as
    // tick times; a window with an analog curve is ticked by its value scale.
    if (w.DiscreteOnly == 1)
        w.AxisY.CalcTicks(canvas, false, w.CurveCount, true, 0, 0, {}, w.AxisSettings, w.YPerPixel,
                          w.YMax, w.YMin);
    else
        w.AxisY.CalcTicks(canvas, false, 0, false, 0, 0, {}, w.AxisSettings, w.YPerPixel, w.YMax,
                          w.YMin);
}

void TPoleGraph::PlaceWindow(TWindowGraph& w, int left, int top, int width, int height) {
    w.BoxLeft = left;
    w.BoxTop = top;
    w.BoxWidth = width;
    w.BoxHeight = height;
}

void TPoleGraph::SetupTitles(TColor text, TColor background) {
    for (auto& w : Windows) {
        w->TitleX.Text = Config.AxisX.Name;
        w->TitleY.Text = Config.AxisY.Name;
        for (TRectText* t : {&w->TitleX, &w->TitleY}) {
            t->Pen.Colour = text;
            t->Font.Colour = text;
            t->Font.Name = fontName_;
            t->Font.Size = fontSize_;
            t->Brush = MakeDrawBrush(background, BrushStyle::Solid);
        }
    }
}

// Lays out in two passes, because the width of the plots depends on labels that depend on the
// plots' height. The first pass uses the left margin of the last layout and measures; the second
// places the boxes for good, then computes ranges, scales, points and axes in that order.
void TPoleGraph::Arrange() {
    if (Windows.empty()) return;
    if (!ToolDragging()) Overlay.Clear();
    target_ = PaintTarget::Screen;
    fontName_ = SystemValue.FontName;
    fontSize_ = SystemValue.FontSize;
    labelGap_ = PoleGraphLayout::kScreenLabelGap;
    TimePanelVisible = Config.ShowTimeScroll;
    // The panel is switched before the client size is asked, so a host whose scrolling area
    // shrinks with the panel reports the room that is left.
    if (Host) Host->ShowTimePanel(TimePanelVisible);

    // Without a host the stored paint area serves as the client area, so its size must be set
    // before this call.
    const TSize client = Host ? Host->ClientSize() : TSize{PaintBoxWidth, PaintBoxHeight};
    const int H = client.cy;
    LayoutHeights(H);
    PaintBoxWidth = client.cx;
    if (Host) Host->SetPaintBoxSize(PaintBoxWidth, PaintBoxHeight);

    Canvas& canvas = LayoutCanvas();
    // Provisional boxes for measuring. The height is already final, while the width still rests on
    // the old left margin.
    for (auto& w : Windows)
        PlaceWindow(*w, Config.LeftMargin, w->BoxTop,
                    PaintBoxWidth - Config.LeftMargin - Config.RightMargin,
                    w->Height + w->ExtraHeight);
    int L = 0, G = 0;
    MeasureWindows(canvas, L, G);
    // Labels of 45 pixels and a legend of 80 give a margin of 145. In an area 1000 wide with a
    // right margin of 15, W is 1000 - 80 - 45 - 15 - 20 = 840, so the plot runs from 145 to 985.
    Config.LeftMargin = G + L + 20;
    const int W = PaintBoxWidth - G - L - Config.RightMargin - 20;
    const int m = ConfigGraph.MinWindowHeight;

    // Below the minimum size nothing is placed; LayoutValid = 0 makes Paint stop after the
    // background, and the marker table is hidden.
    if (W >= m && H >= m) {
        LayoutValid = 1;
        MarkerTableVisible = true;
        if (Host) Host->ShowMarkerTable(true);
        SetupTitles(Config.ContrastColor, Config.BackgroundColor);
        int y = 0;
        for (auto& w : Windows) {
            const int h = w->Height + w->ExtraHeight;
            PlaceWindow(*w, Config.LeftMargin, PaintBoxTop + Config.WindowTopOffset + y, W, h);
            w->Legend.SetPosition(
                MakeDrawPoint(PoleGraphLayout::kLegendX, Config.WindowTopOffset + y));
            w->Legend.HeightLimit = h;
            // Ranges and scales are computed again because the measuring pass worked with a box of
            // another width, and the points below are derived from the scales.
            w->CalcRanges();
            w->CalcScale();
            y += h + Config.WindowAxisBand;
        }
        CalcCurvePoints(false);
        ArrangeAxes(canvas, false);
        UpdateTimeScroll();
    } else {
        LayoutValid = 0;
        MarkerTableVisible = false;
        if (Host) Host->ShowMarkerTable(false);
    }
    // Invalidated after a failed layout too, so that the old picture is replaced by the plain
    // background.
    if (Host) Host->Invalidate();
}

void TPoleGraph::UpdateTimeScroll() {
    if (Host && TimePanelVisible)
        Host->SetTimeScrollRange(GetMinX(), GetMaxX(), XStart, XEnd, GetMinTimeStep(), 0);
}

// Keeps the boxes and the left margin of the last layout; new labels must do with the room
// measured then. Call Arrange instead when the sizes themselves have to change.
void TPoleGraph::Rescale() {
    UpdateTimeScroll();
    for (auto& w : Windows) {
        w->CalcRanges();
        w->CalcScale();
    }
    // Printer and vector layouts have one canvas for the whole display, so their points include
    // the window's origin; screen points are relative to the window.
    CalcCurvePoints(target_ != PaintTarget::Screen);
    UpdateAxes(LayoutCanvas());
}

void TPoleGraph::Repaint() {
    // A repaint draws the picture anew: the rubber bands drawn on the old one are gone, unless
    // a tool is being dragged, which removes its own bands when it ends.
    if (!ToolDragging()) Overlay.Clear();
    if (LayoutValid == 1 && Host) Host->Invalidate();
}

// --- Axes ------------------------------------------------------------------------------------

void TPoleGraph::ArrangeAxes(Canvas& canvas, bool Absolute) {
    for (auto& w : Windows) {
        w->AxisX.FontName = fontName_;
        w->AxisX.FontSize = fontSize_;
        w->AxisY.FontName = fontName_;
        w->AxisY.FontSize = fontSize_;
        w->AxisX.SetPosition(w->BoxLeft, w->BoxTop + w->BoxHeight + labelGap_, w->BoxWidth);
        w->AxisY.SetPosition(w->BoxLeft - labelGap_, w->BoxTop, w->BoxHeight);
        w->Grid.SetRect(w->BoxLeft, w->BoxTop, w->BoxWidth, w->BoxHeight);
        w->Grid.Visible = Config.GridVisible;
        w->Grid.PenStyle = Config.GridStyle;
        // On paper the grid turns black when colour printing is off, or when its colour resolves
        // to white and would vanish on the white page.
        const bool blackGrid = target_ == PaintTarget::Printer &&
                               (!Config.ColorPrint || ResolveColor(Config.GridColor) == clWhite);
        w->Grid.Colour = blackGrid ? clBlack : Config.GridColor;
    }
    UpdateAxes(canvas);
}

void TPoleGraph::UpdateAxes(Canvas& canvas) {
    const size_t n = Windows.size();
    for (size_t i = 0; i < n; ++i) {
        TWindowGraph& w = *Windows[i];
        CalcYTicks(canvas, w);
        // Tick times at the samples of the window's first curve (times plus its shift).
        static const MasReal kNone;
        // Points at an empty static array until a curve is found, so CalcTicks gets a valid
        // reference from a window without curves as well.
        const MasReal* values = &kNone;
        int first = 0, count = 0;
        double shift = 0;
        bool ascending = false;
        if (!w.Curves.empty()) {
            const TGraph& c = *w.Curves[0];
            values = &c.Times.Array();
            count = c.SampleCount();
            first = std::max(c.FirstVisible, 0);
            shift = c.TimeShift;
            ascending = c.TimesAscending();
        }
        w.AxisX.Visible = true;
        const bool time = w.TimeAbscissa();
        // When the abscissa is not time, a count of 0 is passed, so the sample times are not
        // offered as tick positions.
        w.AxisX.CalcTicks(canvas, time, 0, false, time ? count : 0, first, *values, Config.AxisX,
                          w.XPerPixel, w.XMax, w.XMin, shift, ascending);
        // Labels under every window, or only under the last one; the ticks stay for the grid.
        if (Config.AxisX.View != 1 && i + 1 != n)
            for (std::string& s : w.AxisX.TickLabels) s.clear();
    }
}

// --- Curve points ----------------------------------------------------------------------------

namespace {

/// The first index in [from, to) whose time is at or above `edge` (to when none). The search
/// starts at the index the mean step predicts and walks or gallops from there: on an even
/// time base it touches one or two samples.
int FirstAtOrAbove(const MasReal& T, int from, int to, double edge, double perStep) {
    // The times in [from, to) must ascend. An empty interval or a first time already at the edge
    // returns from itself.
    if (from >= to || T[from] >= edge) return from;
    int g = from + 1;
    if (perStep > 0) {
        // For times 0.01 apart, from = 10 (time 0.10), edge 0.255 and perStep 100, the guess is
        // ceil(15.5) = 16, so g = 26. T[26] = 0.26 reaches the edge and T[25] = 0.25 does not,
        // which settles it without a search.
        const double guess = std::ceil((edge - T[from]) * perStep);
        // The step is limited to the interval's length while still a double; converting a huge
        // guess to int first would be undefined.
        if (guess > 1) g = from + static_cast<int>(std::min(guess, static_cast<double>(to - from)));
    }
    // T[from] < edge; find the first index at or above it near g.
    for (int k = 0; k < 4 && g > from + 1 && T[g - 1] >= edge; ++k) --g;
    for (int k = 0; k < 4 && g < to && T[g] < edge; ++k) ++g;
    // Accepted when g is at the edge or beyond and its predecessor is below it. The test g == to
    // comes first, so T[to] is not read.
    const bool found = (g == to || T[g] >= edge) && (g == from + 1 || T[g - 1] < edge);
    if (found) return g;
    // A poor guess: bisect the whole interval.
    return static_cast<int>(std::lower_bound(T.begin() + from + 1, T.begin() + to, edge) -
                            T.begin());
}

/// Computes the screen points of one curve in a window.
class PointMaker {
public:
    PointMaker(const TWindowGraph& w, TGraph& c, int ox, int oy, int lane, int baseline)
        : w_(w),
          c_(c),
          ox_(ox),
          oy_(oy),
          lane_(lane),
          baseline_(baseline),
          discrete_(w.DiscreteOnly == 1 && c.Kind != 0),
          scale_(c.GetScale()) {
        // The level of a discrete curve is the largest magnitude over its whole record, not just
        // the visible part, so scrolling does not change what counts as high. A curve of gaps
        // alone gets 0.
        if (discrete_) {
            const TMinMax all = c.ValueRange(0, c.SampleCount() - 1);
            M_ = all.Empty ? 0 : std::max(std::fabs(all.Min), std::fabs(all.Max));
        }
    }

    double X(double t) const {
        // XPerPixel is time per pixel. When it is 0, times land on the left edge instead of being
        // divided by zero.
        return w_.XPerPixel == 0 ? ox_ : (t - w_.XMin) / w_.XPerPixel + ox_;
    }

    double Y(double v) const {
        if (std::isnan(v)) return v;  // a gap breaks the line
        if (discrete_) {
            if (w_.YPerPixel == 0) return baseline_;
            // Values are reduced to two levels: 1 when the magnitude reaches M_, otherwise 0. In a
            // lane of 40 with its baseline at 80, the high level is drawn at 80 - 20 = 60 and the
            // low one at 80. A curve whose M_ is practically 0 keeps its values.
            if (M_ > 0.0000001) v = std::fabs(v) >= M_ ? 1 : 0;
            return baseline_ - Round(lane_ * v / 2);
        }
        if (w_.YPerPixel == 0) return oy_ + w_.BoxHeight - 1;
        // Rows count downwards, so the scaled value is subtracted from the bottom edge. With
        // BoxHeight 200, YMin -10, 0.1 per pixel and a scaled value of 5, the row is 200 - 15 /
        // 0.1 = 50 below the origin.
        return oy_ + w_.BoxHeight - (scale_ * v - w_.YMin) / w_.YPerPixel;
    }

    void Add(double t, double v) {
        if (w_.XPerPixel == 0) {
            c_.Points.push_back({static_cast<double>(ox_), static_cast<double>(oy_)});
            return;
        }
        c_.Points.push_back({X(t), Y(v)});
    }

    // Replaces the curve's points: the first visible sample, the samples between, then the last
    // one. Dense curves send the middle through AddEnvelope; others add it sample by sample.
    // Points are cleared before the range is checked, so a curve with nothing visible keeps no old
    // line.
    void Make() {
        c_.Points.clear();
        const int n = c_.SampleCount();
        const int f = c_.FirstVisible, l = c_.LastVisible;
        if (f < 0 || f >= n || l < f) return;
        const int last = std::min(l, n - 1);
        const MasReal& T = c_.Times;
        const TCurveValues& V = c_.Values;
        const double s = c_.TimeShift;
        auto t = [&](int i) { return T[i] + s; };

        // The first visible sample, cut at the window's left edge.
        double t0 = t(f), v0 = V[f];
        // FirstVisible may lie left of the window, in which case the line starts on the edge. With
        // values 2 at 0.10 and 6 at 0.12 and XMin = 0.11, it starts at 4. A discrete curve keeps
        // the level of the earlier sample, as a value between two levels has no meaning for it.
        if (f + 1 < n && t(f) < w_.XMin && w_.XMin < t(f + 1)) {
            if (!discrete_) v0 = InterpolateY(t(f), V[f], t(f + 1), V[f + 1], w_.XMin);
            t0 = w_.XMin;
        }
        Add(t0, v0);
        if (last == f) return;

        // Counts the samples between the two ends. In a box 800 pixels wide the envelope is used
        // from 1601 of them on, and only for ascending times, because the column search depends on
        // their order.
        const int inner = last - f - 1;
        const bool dense =
            w_.XPerPixel > 0 && inner > 2 * std::max(w_.BoxWidth, 1) && c_.TimesAscending();
        if (dense) {
            // At most four points a column (first, both extremes, last) and the two ends.
            TKeptArrays<TDrawPoint>::Reserve(c_.Points,
                                             4 * static_cast<size_t>(w_.BoxWidth + 1) + 2);
            AddEnvelope(f + 1, last - 1);
        } else
            for (int i = f + 1; i < last; ++i) Add(t(i), V[i]);

        // The last visible sample, cut at the right edge.
        double t1 = t(last), v1 = V[last];
        // The mirror of the left cut. A discrete curve holds the level of the sample before the
        // edge, since the change at the last sample happens outside the window.
        if (last >= 1 && t(last - 1) < w_.XMax && w_.XMax < t(last)) {
            v1 = discrete_ ? V[last - 1]
                           : InterpolateY(t(last - 1), V[last - 1], t(last), V[last], w_.XMax);
            t1 = w_.XMax;
        }
        Add(t1, v1);
    }

private:
    /// The samples a..b drawn as one vertical run per pixel column (first, extremes, last),
    /// which covers the same pixels as a line through every sample.
    void AddEnvelope(int a, int b) {
        // Walks over the samples one pixel column at a time: i is the column's first sample, k its
        // last and j the first of the next. The curve's ends are not included; Make adds them, cut
        // at the window's edges.
        const MasReal& T = c_.Times;
        const TCurveValues& V = c_.Values;
        const double s = c_.TimeShift;
        // Steps per second, for the guess of where a column ends.
        const double perStep = b > a && T[b] > T[a] ? (b - a) / (T[b] - T[a]) : 0;
        // Values kept as doubles are read straight from their array, and a column of fewer
        // samples than a range query would take from the pyramid is scanned here as the query
        // would scan it.
        const double* direct = V.Doubles() ? V.Doubles()->data() : nullptr;
        auto value = [&](int q) { return direct ? direct[q] : V[q]; };
        auto range = [&](int first, int last) {
            // The count is inclusive, and the threshold is the one below which PrepareCurveRanges
            // does not bother to build a pyramid either.
            return direct && last - first + 1 < static_cast<int>(2 * TMinMaxPyramid::kFirstBlock)
                       ? TMinMaxPyramid::Extremes(direct + first,
                                                  static_cast<size_t>(last - first + 1))
                       : V.Range(static_cast<size_t>(first), static_cast<size_t>(last));
        };
        // Bits keep their level over long runs: a column inside a run is one point at that
        // level, and a run of such columns one horizontal line, drawn from its first point to
        // its last (the points between add no pixel).
        const bool runs = V.Storage() == TSampleColumn::TStorage::Bits;
        size_t runEnd = 0;  // the first sample after the run of the level of the current one
        std::optional<double> runY;         // the row of the line being drawn
        std::optional<TDrawPoint> runLast;  // its last point, not yet added
        // Ends the horizontal line being drawn by adding its remembered last point. A line one
        // column long has none, as its first point was added when it began.
        auto endRun = [&] {
            if (runLast) Put(runLast->X, runLast->Y);
            runLast.reset();
            runY.reset();
        };
        int i = a;
        while (i <= b) {
            const double x = X(T[i] + s);
            // Columns are centred on whole pixels, so a column ends half a pixel further on. With
            // XMin = 0, no shift and 0.001 s per pixel, a sample at 0.0123 falls in column 12,
            // whose edge is 12.5 * 0.001 = 0.0125. The shift is subtracted because the edge is
            // compared with unshifted times.
            const int col = Round(x - ox_);
            // First sample of the next column.
            const double edge = w_.XMin + (col + 0.5) * w_.XPerPixel - s;
            // At least i + 1, so the loop moves on even when rounding puts the sample itself on
            // the edge.
            const int j = std::max(FirstAtOrAbove(T, i, b + 1, edge, perStep), i + 1);
            const int k = j - 1;
            const double cx = col + ox_;
            if (runs) {
                // The bits are read in order; the times at the column borders are not.
                if (j + 2 * (j - i) <= b) __builtin_prefetch(T.data() + j + 2 * (j - i));
                // The next change of level is looked up when the current run is used up, not for
                // each column.
                if (static_cast<size_t>(i) >= runEnd)
                    runEnd = V.NextChange(static_cast<size_t>(i), static_cast<size_t>(b) + 1);
                if (static_cast<size_t>(k) < runEnd) {
                    const TDrawPoint p{cx, Y(V[i])};
                    // The line goes on at the same row: the column's point is merely remembered,
                    // replacing the one before. A different row closes the line and starts
                    // another.
                    if (runY == p.Y) {
                        runLast = p;
                    } else {
                        endRun();
                        Put(p.X, p.Y);
                        runY = p.Y;
                    }
                    i = j;
                    continue;
                }
                // This column holds a change of level, so the line before it must be closed first;
                // otherwise its last point would come after those of this column.
                endRun();
            } else if (!direct || j - i >= static_cast<int>(2 * TMinMaxPyramid::kFirstBlock)) {
                // Columns read whole need no help: the processor sees them read in order.
                Prefetch(j + 2 * (j - i), b);
            }
            // Up to three samples are added as they are, since first, extremes and last would take
            // as many points or more.
            if (k - i < 3) {
                for (int q = i; q <= k; ++q) Put(cx, Y(value(q)));
            } else {
                // A column of bits that a run does not cover holds both levels: those of the
                // samples on either side of the change.
                const TMinMax mm = runs ? V.Range(runEnd - 1, runEnd) : range(i, k);
                // Entering by the first value and leaving by the last joins the column to its
                // neighbours as the full line would. In a column of gaps this first point is
                // itself a gap and breaks the line.
                Put(cx, Y(value(i)));
                if (mm.Empty) {  // a column of gaps only
                    i = j;
                    continue;
                }
                // The row depends on whether a magnitude reaches M_, so plain extremes are not
                // enough: -1 and 1 do not tell whether a 0 lies between them. MinAbs answers that.
                if (discrete_ && M_ > 0.0000001) {
                    // The two levels a column may hold.
                    const bool high = std::max(std::fabs(mm.Min), std::fabs(mm.Max)) >= M_;
                    const bool low = mm.MinAbs < M_;
                    if (high) Put(cx, Y(M_));
                    if (low) Put(cx, Y(0));
                } else {
                    Put(cx, Y(mm.Min));
                    Put(cx, Y(mm.Max));
                }
                Put(cx, Y(value(k)));
            }
            i = j;
        }
        // A run that reaches the last column still has its final point pending.
        endRun();
    }

    /// Adds a point of the envelope; one equal to the last adds nothing to the line.
    void Put(double x, double y) {
        // Gap points have a NaN row, which is unequal to itself, so this test does not drop them
        // and the break in the line is kept.
        if (!c_.Points.empty() && c_.Points.back().X == x && c_.Points.back().Y == y) return;
        c_.Points.push_back({x, y});
    }

    /// Asks for the samples around a column border ahead of their use: a column reads single
    /// samples only in the blocks of the pyramid that its borders cut, spread over the record,
    /// which the processor would otherwise wait for one by one.
    void Prefetch(int border, int last) const {
        // A border beyond the last sample is left out, as its address could lie outside the
        // arrays.
        if (border > last) return;
        c_.Values.Prefetch(static_cast<size_t>(border));
        __builtin_prefetch(c_.Times.data() + border);
    }

    const TWindowGraph& w_;
    TGraph& c_;
    int ox_, oy_, lane_, baseline_;
    bool discrete_;
    double scale_;
    double M_ = 0;
};

}  // namespace

size_t CurvePointsTogetherSamples = 200000;

void TPoleGraph::CalcCurvePoints(bool Absolute) {
    // The curves whose points are made here, in the windows' order (a curve that makes its own
    // points makes them now), and the samples they show.
    struct TJob {
        const TWindowGraph* W;
        TGraph* C;
        int Lane, Baseline;
    };
    std::vector<TJob> jobs;
    size_t shown = 0;
    for (auto& wp : Windows) {
        TWindowGraph& w = *wp;
        // The origin is stored in the window before the curves are handled, because both the
        // curves that make their own points and PointMaker take it from there.
        w.PointsOriginX = Absolute ? w.BoxLeft : 0;
        w.PointsOriginY = Absolute ? w.BoxTop : 0;
        // Discrete curves get evenly spaced baselines with a free lane below the last one: a box
        // of 200 with four curves has lanes of 40 and baselines at 40, 80, 120 and 160 from the
        // origin.
        const int lane = Round(static_cast<double>(w.BoxHeight) / (w.CurveCount + 1));
        for (int k = 0; k < static_cast<int>(w.Curves.size()); ++k) {
            TGraph& c = *w.Curves[k];
            if (c.CalcOwnPoints(w.PointsOriginX, w.PointsOriginY)) continue;
            jobs.push_back({&w, &c, lane, w.PointsOriginY + (k + 1) * lane});
            if (c.FirstVisible >= 0 && c.LastVisible >= c.FirstVisible)
                shown += static_cast<size_t>(c.LastVisible - c.FirstVisible) + 1;
        }
    }
    const auto make = [](const TJob& j) {
        PointMaker(*j.W, *j.C, j.W->PointsOriginX, j.W->PointsOriginY, j.Lane, j.Baseline).Make();
    };
    // A single curve or a modest number of samples is handled on this thread alone.
    if (jobs.size() < 2 || shown < CurvePointsTogetherSamples) {
        for (const TJob& j : jobs) make(j);
        return;
    }
    // Many samples: on this thread and a few beside it. What curves share and build on first use
    // is built here first (the order of their times), or by one thread only (what is derived
    // from their values: the curves that share values are made one after the other).
    std::vector<std::vector<const TJob*>> groups;
    // The groups hold pointers into jobs, so that vector must not grow from here on.
    for (const TJob& j : jobs) {
        j.C->TimesAscending();
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
            return group.front()->C->Values.SharesWith(j.C->Values);
        });
        if (g == groups.end())
            groups.push_back({&j});
        else
            g->push_back(&j);
    }
    // Curves in different groups share no values, and a task writes the points of its own curves,
    // so the groups can run side by side without locks.
    OnWorkThreads(groups.size(), [&](size_t i) {
        for (const TJob* j : groups[i]) make(*j);
    });
}

// --- Painting --------------------------------------------------------------------------------

void TPoleGraph::DrawLegend(Canvas& canvas, TWindowGraph& w, PaintTarget target,
                            const TDrawTransform& transform) {
    TRectTexts& legend = w.Legend;
    // The lines, brush and pen are changed for this drawing alone and put back below. Without
    // that, colours adjusted for paper would carry over to the screen, and legibility would be
    // adjusted again from already altered colours.
    const MasTexts saved = legend.Lines;
    const TDrawBrush brush = legend.Brush;
    const TDrawPen pen = legend.Pen;
    // The box in the display's background as it is now (the window's settings may have changed
    // it since the window was made), the names in their curves' colours, each made legible on
    // it.
    const TColor back = target == PaintTarget::Printer ? clWhite : Config.BackgroundColor;
    for (TTexts& line : legend.Lines)
        line.Colour = LegibleOn(w.ShownColour(line.Colour, target), back, kTextContrast);
    if (target == PaintTarget::Printer) {
        legend.Pen.Colour = clBlack;
        legend.Brush = MakeDrawBrush(clWhite, BrushStyle::Solid);
    } else if (target == PaintTarget::Metafile || OutputPenWidth != 1) {
        legend.Brush.Style = BrushStyle::Clear;
    } else {
        legend.Pen.Colour = Config.ContrastColor;
        legend.Brush = MakeDrawBrush(back, BrushStyle::Solid);
    }
    legend.Draw(canvas, transform);
    legend.Lines = saved;
    legend.Brush = brush;
    legend.Pen = pen;
}

void TPoleGraph::DrawFrame(Canvas& canvas, const TWindowGraph& w, PaintTarget target) {
    // One pixel larger than the plot on each side, so the frame does not cover the curves'
    // outermost pixels.
    const TRect r{w.BoxLeft - 1, w.BoxTop - 1, w.BoxLeft + w.BoxWidth + 1,
                  w.BoxTop + w.BoxHeight + 1};
    canvas.brush.style = BrushStyle::Clear;
    if (target == PaintTarget::Screen && OutputPenWidth == 1) {
        // Grey on the left and top with white on the right and bottom makes the plot look sunken.
        // Other targets get a plain rectangle.
        canvas.pen = Pen{kFrameGrey, 1, PenStyle::Solid, PenMode::Copy};
        canvas.DrawLine({r.left, r.bottom - 1}, {r.left, r.top});
        canvas.DrawLine({r.left, r.top}, {r.right - 1, r.top});
        canvas.pen.color = clWhite;
        canvas.DrawLine({r.right - 1, r.top}, {r.right - 1, r.bottom - 1});
        canvas.DrawLine({r.right - 1, r.bottom - 1}, {r.left - 1, r.bottom - 1});
        return;
    }
    canvas.pen = Pen{target == PaintTarget::Metafile ? kFrameGrey : clBlack, 1, PenStyle::Solid,
                     PenMode::Copy};
    canvas.Rectangle(r);
}

void TPoleGraph::Paint(Canvas& canvas) {
    // The background is filled before LayoutValid is checked, so an area too small for a layout
    // shows an empty surface and no remains.
    canvas.brush = Brush{Host ? Host->OwnerColor() : clBtnFace, BrushStyle::Solid};
    canvas.FillRect({0, 0, PaintBoxWidth, PaintBoxHeight});
    if (LayoutValid != 1) return;
    for (auto& w : Windows) {
        DrawFrame(canvas, *w, PaintTarget::Screen);
        w->AxisX.Draw(canvas);
        w->AxisY.Draw(canvas);
        DrawLegend(canvas, *w, PaintTarget::Screen, IdentityTransform());
    }
    // A second pass over the windows: curves and marker values are drawn when the frames, axes and
    // legends of the whole stack are there, and so lie on top of them.
    for (size_t i = 0; i < Windows.size(); ++i) {
        TWindowGraph& w = *Windows[i];
        w.PaintScreen(canvas);
        DrawMarkerValues(static_cast<int>(i), w.BoxLeft, canvas, w.BoxTop);
    }
    // While a border is dragged the windows keep their heights; this line shows where it would go.
    // It is drawn last, across everything, and the pen's mode is put back so that later drawing on
    // the canvas does not invert.
    if (Dragging) {
        canvas.pen = Pen{kDragLineColour, 1, PenStyle::Dot, PenMode::Xor};
        canvas.DrawLine({0, DragLastY}, {PaintBoxWidth, DragLastY});
        canvas.pen.mode = PenMode::Copy;
    }
}

void TPoleGraph::DrawMarkerValues(int WindowIndex, int Left, Canvas& canvas, int Top) {
    if (Markers.empty() && Markers2.empty()) return;
    if (WindowIndex < 0 || WindowIndex >= static_cast<int>(Windows.size())) return;
    const TWindowGraph& w = *Windows[WindowIndex];
    // Without a positive time scale a marker has no column, and the division below would fail.
    if (w.XPerPixel <= 0) return;
    canvas.font.name = fontName_;
    canvas.font.size = fontSize_;
    canvas.font.height = 0;
    const TColor back = target_ == PaintTarget::Printer ? clWhite : Config.BackgroundColor;
    canvas.brush = Brush{back, BrushStyle::Solid};
    const int th = canvas.TextHeight("M");
    // The first window leaves two text lines free, the second of them for the marker time. With a
    // text height of 13, the time stands at Top + 13 and the curves' values at Top + 26, Top + 39
    // and so on; other windows start at Top.
    int row = WindowIndex == 0 ? 2 * th : 0;

    std::vector<double> times;
    for (const auto& m : Markers)
        if (m->Visible && m->ShowValues) times.push_back(m->Time);
    for (const auto& m : Markers2)
        if (m->ShowValues) {
            if (m->Visible1) times.push_back(m->Time1);
            if (m->Visible2) times.push_back(m->Time2);
        }
    auto column = [&](double t) { return Round((t - w.XMin) / w.XPerPixel); };
    for (size_t ci = 0; ci < w.Curves.size(); ++ci) {
        TGraph& c = *w.Curves[ci];
        for (double t : times) {
            const int x = column(t) + Left + 2;
            // The time is written once per marker, along with the first curve of the first window.
            if (WindowIndex == 0 && ci == 0) {
                canvas.font.color =
                    LegibleOn(w.ShownColour(Config.ContrastColor, target_), back, kTextContrast);
                canvas.TextOut(x, Top + th, "t=" + FormatFixed(t, 4));
            }
            double v = 0;
            if (!SampleValueAt(c.Times, c.Values, c.SampleCount(), c.TimeShift, TimeGrain, t, v))
                continue;
            std::string text = FormatFixed(v * c.GetScale(), 2);
            double alt = 0;
            // In the instantaneous view the effective value follows in brackets.
            // MakeEffectiveValues computes it at this point if the curve is marked for it but has
            // none yet, so painting may do that work once.
            if (ValueView == 0 && MakeEffectiveValues(c) &&
                SampleValueAt(c.AltTimes, c.AltValues,
                              static_cast<int>(std::min(c.AltTimes.size(), c.AltValues.size())),
                              c.TimeShift, TimeGrain, t, alt))
                text += " (" + FormatFixed(alt * c.GetScale(), 2) + ")";
            canvas.font.color =
                LegibleOn(w.ShownColour(c.Pen.Colour, target_), back, kTextContrast);
            canvas.TextOut(x, Top + row, text);
        }
        // The row advances even when a marker found no value on this curve, so a curve keeps its
        // row under every marker.
        row += th;
    }
}

bool SampleValueAt(const MasReal& T, const TCurveValues& V, int n, double shift,
                   const TTimeGrain& grain, double t, double& v) {
    // Gives the value at time t: that of the sample SampleAtTime assigns to t, else one
    // interpolated between the neighbours. The times must ascend. On false, v may already hold
    // NaN, so a caller must not use it.
    if (n < 1) return false;
    const auto count = static_cast<size_t>(n);
    const double* times = T.data();
    // The index of the first sample at or after t, with the shift included. For values 10 at 0.01
    // and 20 at 0.02 and t = 0.014, next is 1; if no sample counts as being at t, the result is
    // 14.
    const auto next = static_cast<size_t>(
        std::partition_point(times, times + n, [&](double x) { return x + shift < t; }) - times);
    const ptrdiff_t at = SampleAtTime(times, count, next, shift, t, kNoGridStep, grain);
    if (at >= 0)
        v = V[static_cast<size_t>(at)];
    else if (next == 0 || next >= count)
        return false;  // outside the samples
    else
        v = InterpolateY(times[next - 1] + shift, V[next - 1], times[next] + shift, V[next], t);
    return !std::isnan(v);  // a gap has no value
}

// --- Border drag -----------------------------------------------------------------------------

void TPoleGraph::BoxMouseMove(int x, int y) {
    if (!BorderDragEnabled) return;
    // During a drag the move just shifts the line; heights change at the release.
    if (Dragging) {
        DragLastY = y;
        if (Host) Host->Invalidate();
        return;
    }
    DragWindow = -1;
    for (size_t i = 0; i < Windows.size(); ++i) {
        const TWindowGraph& w = *Windows[i];
        const int bottom = w.BoxTop + w.BoxHeight;
        // The grip starts at the row below the plot and includes its last row: with a bottom at
        // 200 and a grip of 3, rows 200 to 203 take hold.
        if (x >= w.BoxLeft && x < w.BoxLeft + w.BoxWidth && y >= bottom &&
            y <= bottom + PoleGraphLayout::kBorderGrip) {
            DragWindow = static_cast<int32_t>(i);
            break;
        }
    }
    if (Host) Host->SetBoxCursor(DragWindow >= 0 ? 1 : 0);
}

void TPoleGraph::BoxMouseDown(int x, int y) {
    // The window to drag was found by the last BoxMouseMove, so a press without a move before it
    // does nothing.
    if (!BorderDragEnabled || DragWindow < 0 || DragWindow >= WindowCount) return;
    Dragging = true;
    // Mode 2 keeps individual heights. In mode 0 the next layout would make the windows equal
    // again and undo the drag.
    Config.HeightMode = 2;
    DragStartY = DragLastY = y;
    if (Host) Host->Invalidate();
}

void TPoleGraph::BoxMouseUp(int x, int y) {
    if (!Dragging) return;
    Dragging = false;
    // Checked again at the release, as the windows may have been rebuilt with fewer of them since
    // the press.
    if (DragWindow >= 0 && DragWindow < WindowCount) {
        TWindowGraph& w = *Windows[DragWindow];
        // The drag started from the height on show, so the stretch is included: 150 + 30 dragged
        // from 300 to 340 gives 220. The result is not allowed below the minimum height.
        w.Height = std::max(ConfigGraph.MinWindowHeight, w.Height + w.ExtraHeight + y - DragStartY);
        ActiveWindow = DragWindow;
        // Set just for this Arrange: it makes LayoutHeights keep the active window's height and
        // fit the others around it. Later layouts stretch the windows in proportion again.
        UserResized = true;
        Arrange();
        UserResized = false;
    }
    if (Host) Host->Invalidate();
}

// --- Printer ---------------------------------------------------------------------------------

int TPoleGraph::PrinterLineWidth() const {
    // Without a resolution of its own the canvas counts printer dots, and the width needs no
    // conversion.
    if (PrinterDotsPerInch <= 0 || SystemValue.PrinterPixelsX <= 0) return Config.PrintLineWidth;
    // A width of 4 dots on a 600 dpi printer, with a canvas of 300 units per inch, is 4 * 300 /
    // 600 = 2 units. Results that would round to 0 are raised to 1, so the line stays visible.
    const double units = static_cast<double>(Config.PrintLineWidth) * SystemValue.PrinterPixelsX /
                         PrinterDotsPerInch;
    return std::max(1, Round(units));
}

// Follows the two passes of Arrange, with sizes converted from millimetres and positions counted
// from the page's corner. It overwrites the boxes, scales and target of a screen layout, so
// Arrange has to run before the display is painted on the screen again.
void TPoleGraph::ArrangeForPrinter(Canvas& canvas, int pageWidth, int pageHeight) {
    if (Windows.empty()) return;
    target_ = PaintTarget::Printer;
    fontName_ = SystemValue.FontName;
    fontSize_ = SystemValue.PrintFontSize;
    labelGap_ = MmToPixelsX(1);

    const int n = WindowCount;
    const int left = MmToPixelsX(Config.PrintMarginLeft),
              right = MmToPixelsX(Config.PrintMarginRight);
    const int top = MmToPixelsY(Config.PrintMarginTop),
              bottom = MmToPixelsY(Config.PrintMarginBottom);
    const int printable = pageWidth - left - right;
    const int band = MmToPixelsY(10);
    // Windows stand further apart when time labels are written under each of them.
    const int gap = MmToPixelsY(Config.AxisX.View == 1 ? 6 : 3);
    // With a page height of 3000, margins of 100, bands of 100 and gaps of 60, three windows get
    // (3000 - 200 - 200 - 120) / 3 = 826; their tops are then at 200, 1086 and 1972.
    const int h = Div(pageHeight - top - bottom - 2 * band - gap * (n - 1), n);
    for (auto& w : Windows) PlaceWindow(*w, left, top, printable, h);

    int L = 0, G = 0;
    MeasureWindows(canvas, L, G);
    const int space = MmToPixelsX(2) + G + L;
    const int W = printable - space - MmToPixelsX(3);
    // Margins and labels can use up the page. The layout is then marked invalid, and PrintWindows
    // prints the caption alone.
    if (W < 1 || h < 1) {
        LayoutValid = 0;
        return;
    }
    LayoutValid = 1;
    SetupTitles(clBlack, clWhite);
    for (int i = 0; i < n; ++i) {
        TWindowGraph& w = *Windows[i];
        const int y = top + band + (h + gap) * i;
        PlaceWindow(w, left + space, y, W, h);
        w.Legend.SetPosition(MakeDrawPoint(left + 2, y));
        w.Legend.HeightLimit = h;
        w.CalcRanges();
        w.CalcScale();
    }
    CalcCurvePoints(true);
    ArrangeAxes(canvas, true);
}

void TPoleGraph::PrintWindows(Canvas& canvas, const std::function<bool()>& aborted) {
    canvas.font = Font{};
    canvas.font.name = "MS Sans Serif";
    canvas.font.size = 8;
    canvas.font.color = clBlack;
    canvas.brush.style = BrushStyle::Clear;
    if (!Windows.empty()) {
        const TWindowGraph& first = *Windows[0];
        const std::string caption = Host ? Host->OwnerCaption() : Name;
        const TSize ts = canvas.TextExtent(caption);
        const int x = first.BoxLeft + (first.BoxWidth - ts.cx) / 2;
        // A box without width has no usable position, so the caption takes the place the first
        // window would have on the page.
        const int top = first.BoxWidth > 0 ? first.BoxTop
                                           : MmToPixelsY(Config.PrintMarginTop) + MmToPixelsY(10);
        // The caption ends 3 mm above the plots. One wider than the plot would start left of it,
        // and is held at the paper's edge at the latest.
        canvas.TextOut(std::max(x, 0), top - MmToPixelsY(3) - ts.cy, caption);
    }
    if (LayoutValid != 1) return;
    for (size_t i = 0; i < Windows.size(); ++i) {
        // Asked before each window: those already drawn stay on the page, and the rest are left
        // out.
        if (aborted && aborted()) return;
        TWindowGraph& w = *Windows[i];
        DrawFrame(canvas, w, PaintTarget::Printer);
        w.PaintPrinter(canvas);
        DrawMarkerValues(static_cast<int>(i), w.BoxLeft, canvas, w.BoxTop);
        DrawLegend(canvas, w, PaintTarget::Printer, Config.PrintLegendTransform);
    }
}

// --- Vector pictures -------------------------------------------------------------------------

void TPoleGraph::ArrangeForSize(Canvas& canvas, int Width, int Height) {
    // Works like Arrange for a given size, without a host and without the minimum window height.
    // It changes the target, the paint area and the left margin, so a display that is also on the
    // screen needs Arrange afterwards.
    if (Windows.empty()) return;
    target_ = PaintTarget::Metafile;
    fontName_ = SystemValue.FontName;
    fontSize_ = SystemValue.FontSize;
    labelGap_ = PoleGraphLayout::kScreenLabelGap;
    PaintBoxTop = 0;
    PaintBoxWidth = Width;
    PaintBoxHeight = Height;
    const int n = WindowCount;
    const int band = Config.WindowAxisBand;
    const int h =
        Div(Height - Config.WindowTopOffset - Config.LastWindowAxisBand - band * (n - 1), n);
    for (auto& w : Windows)
        PlaceWindow(*w, Config.LeftMargin, 0, Width - Config.LeftMargin - Config.RightMargin, h);
    int L = 0, G = 0;
    MeasureWindows(canvas, L, G);
    Config.LeftMargin = G + L + 20;
    // The new left margin already includes labels and legend, so only the two margins are taken
    // off the width.
    const int W = Width - Config.LeftMargin - Config.RightMargin;
    if (W <= 0 || h <= 0) {
        LayoutValid = 0;
        return;
    }
    LayoutValid = 1;
    SetupTitles(Config.TextColor, Config.BackgroundColor);
    for (int i = 0; i < n; ++i) {
        TWindowGraph& w = *Windows[i];
        const int y = Config.WindowTopOffset + (band + h) * i;
        PlaceWindow(w, Config.LeftMargin, y, W, h);
        w.Legend.SetPosition(MakeDrawPoint(PoleGraphLayout::kLegendX, y));
        w.Legend.HeightLimit = h;
        w.CalcRanges();
        w.CalcScale();
    }
    // Absolute points, because the picture is one canvas for the whole stack of windows.
    CalcCurvePoints(true);
    ArrangeAxes(canvas, true);
}

void TPoleGraph::DrawToMetafile(Canvas& canvas) {
    // A failed layout leaves the canvas untouched, background included. The display must have been
    // laid out by ArrangeForSize, since DrawMarkerValues takes its colours from the target stored
    // there.
    if (LayoutValid != 1) return;
    for (auto& w : Windows) {
        DrawFrame(canvas, *w, PaintTarget::Metafile);
        w->AxisX.Draw(canvas);
        w->AxisY.Draw(canvas);
        DrawLegend(canvas, *w, PaintTarget::Metafile, IdentityTransform());
    }
    for (size_t i = 0; i < Windows.size(); ++i) {
        TWindowGraph& w = *Windows[i];
        w.DrawToMetafile(canvas);
        DrawMarkerValues(static_cast<int>(i), w.BoxLeft, canvas, w.BoxTop);
    }
}
