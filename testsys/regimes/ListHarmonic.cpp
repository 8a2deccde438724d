/*
 * Previews a sum of decaying sines in a box. The lowest fractional order decides how many periods
 * are shown, and drawing then evaluates the components twice: once to build the sum and the common
 * vertical range, once to plot them, so one array of points serves all the curves.
 */
#include "testsys/regimes/ListHarmonic.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/drawing/DrawTransform.h"
#include "testsys/shell/settings/Settings.h"

// Orders of zero or below are ignored, which also keeps the division defined. Orders 0.25 and 3
// give m = 0.25 and 4 periods; orders 1 and 5 leave m at 1 and give one.
int PreviewPeriods(const std::vector<THarmonic>& components) {
    double m = 1;
    for (const THarmonic& c : components)
        if (c.N > 0 && c.N < m) m = c.N;
    const double periods = std::nearbyint(1 / m);
    return static_cast<int>(std::clamp(periods, 1.0, static_cast<double>(kMaxPreviewPeriods)));
}

void TListHarmonic::Assign(const TListHarmonic& other) {
    if (&other == this) return;
    Name = other.Name;
    Components = other.Components;
}

namespace {

/// Most component values one preview evaluates; a signal of very many components is previewed
/// on fewer points rather than hanging the window.
constexpr size_t kPreviewBudget = 20'000'000;

double ComponentValue(const THarmonic& c, double t) {
    return c.A / 100 * std::sqrt(2.0) * std::sin(c.Phi * M_PI / 180 + c.N * 100 * M_PI * t) *
           std::exp(-c.k * t);
}

}  // namespace

void TListHarmonic::DrawPreview(Canvas& canvas, int width, int height) const {
    if (Components.empty()) return;
    const int p = PreviewPeriods(Components);
    // 100 points a period, cut to the budget: 1000 periods ask for 100,000 points, but 400
    // components allow 50,000. At least two points keep h - 1 from being zero.
    const size_t h = std::max<size_t>(
        2, std::min<size_t>(100 * static_cast<size_t>(p), kPreviewBudget / Components.size()));
    const double span = 0.03 * p;
    auto time = [&](size_t j) { return j * span / (h - 1) - 0.005 * p; };

    // The sum is kept; the components are evaluated again when they are drawn.
    std::vector<double> sum(h, 0.0);
    // Starting both limits at 0 keeps the zero line inside the box even when all values have one
    // sign.
    double ymax = 0, ymin = 0;
    auto extend = [&](double v) {
        if (v > ymax) ymax = v;
        if (v < ymin) ymin = v;
    };
    for (const THarmonic& c : Components)
        for (size_t j = 0; j < h; ++j) {
            const double y = ComponentValue(c, time(j));
            sum[j] += y;
            extend(y);
        }
    for (double v : sum) extend(v);

    const double sx = width / span;
    const double sy = ymax != ymin ? (height - 30) / (ymax - ymin) : 0.0;
    auto px = [&](double t) { return RoundToPixel((0.005 * p + t) * sx); };
    auto py = [&](double v) { return height - 15 - RoundToPixel((v - ymin) * sy); };

    const TConfigGraph& graph = Settings.StoredConfigGraph;
    canvas.pen = Pen{graph.AxesColor, 1, PenStyle::Solid, PenMode::Copy};
    const int zero = height - 15 - RoundToPixel(-ymin * sy);
    canvas.DrawLine({0, zero}, {width, zero});
    const int x0 = px(0), x1 = px(0.02 * p);
    canvas.DrawLine({x0, 0}, {x0, height});
    canvas.DrawLine({x1, 0}, {x1, height});

    canvas.brush.style = BrushStyle::Clear;
    canvas.font.name = SystemValue.FontName;
    canvas.font.size = SystemValue.FontSize;
    canvas.font.height = 0;
    canvas.font.color = graph.TextColor;
    canvas.TextOut(x0 + 3, height - 14, "0");
    canvas.TextOut(x1 + 3, height - 14, "T = " + FormatFixed(0.02 * p, 2) + " c");

    std::vector<TPoint> points(h);
    canvas.pen = Pen{clLime, 1, PenStyle::Solid, PenMode::Copy};
    for (const THarmonic& c : Components) {
        for (size_t j = 0; j < h; ++j) points[j] = {px(time(j)), py(ComponentValue(c, time(j)))};
        canvas.Polyline(points);
    }
    canvas.pen.color = graph.BackgroundColor == clBlack ? clYellow : clRed;
    for (size_t j = 0; j < h; ++j) points[j] = {px(time(j)), py(sum[j])};
    canvas.Polyline(points);
}
