// Protection zones: a search of a list of points builds each zone's outline and tolerance
// outlines once, every paint rebuilds them. Measured: the expected zones of a full list of
// impedance test points, and a repaint of the R-X diagram with zones, test points and a
// power-swing trajectory.
// Floors, measured in the same iteration (bench/Floors.h), the least each must do:
// - the search: each zone's outline built once for the list, then each point tested against
//   each zone's outline (and its band where it lies inside);
// - the repaint: its drawing calls made once more on the same picture (bench/PaintFloor.h).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>

#include "bench/BenchApp.h"
#include "bench/Floors.h"
#include "bench/PaintFloor.h"
#include "graphlib/drawing/DrawGeometry.h"
#include "graphlib/zones/RioZones.h"
#include "graphlib/zones/ZonaData.h"
#include "platform/qt/QtCanvas.h"

namespace {

/// Ten zones of a distance relay: five mho circles of growing reach and five polylines (a
/// quadrilateral with an arc for its reach, or a lens), tolerances shown.
void TenZones(TZonaData& set) {
    for (int i = 0; i < 5; ++i) {
        auto e = std::make_unique<TZonaEllipse>();
        e->Reach = 5 + 5 * i;
        e->Angle = 75;
        e->Offset = 10;
        e->TripTime = 0.3 * i;
        set.Ellipses.push_back(std::move(e));
        auto p = std::make_unique<TZonaPolyLine>();
        const double r = 4 + 4 * i;
        if (i % 2 == 0)
            p->Elements = {TLinePoint{-1, -1}, TLinePoint{r, -1},
                           TArcPoint{r * 1.1, r / 2, r * 0.5, r}, TLinePoint{-2, r}};
        else
            BuildLensElements(75, r, 2, r / 2, 0, p->Elements);
        p->TripTime = 0.1 + 0.3 * i;
        set.PolyLines.push_back(std::move(p));
    }
    set.ShowTolerance = true;
    set.ApplyShowTolerance();
    set.ApplyDefaultTolerances();
}

// The distance test's point list: the expected zones of 500 test points.
void BM_FindZoneFor500Points(benchmark::State& state) {
    TZonaData set;
    TenZones(set);
    const auto point = [](int i) {
        return std::pair<double, double>{-5 + (i % 25), -5 + i / 20.0};
    };
    floors::MeasureBeside(
        state,
        [&] {
            std::vector<TZonaGeneral*> zones;
            for (auto& e : set.Ellipses) zones.push_back(e.get());
            for (auto& p : set.PolyLines) zones.push_back(p.get());
            for (TZonaGeneral* z : zones) z->BuildOutline(1, 75);
            int inside = 0;
            for (int i = 0; i < 500; ++i) {
                const auto [r, x] = point(i);
                for (const TZonaGeneral* z : zones) {
                    const TDrawPoints& outline =
                        z->OuterOutline.empty() ? z->Points : z->OuterOutline;
                    if (IsPointInPolygon(outline, r, x)) inside += z->IsInBand(r, x) ? 2 : 1;
                }
            }
            benchmark::DoNotOptimize(inside);
        },
        [&] {
            // As the distance test finds the expected zones of its list.
            set.BuildSearchOutlines(-1, 1, 75);
            for (int i = 0; i < 500; ++i) {
                const auto [r, x] = point(i);
                TNZona z1, z2;
                set.FindZoneOnOutlines(-1, r, x, z1, z2);
                benchmark::DoNotOptimize(z1.Index);
            }
        });
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_FindZoneFor500Points)->UseManualTime()->Unit(benchmark::kMillisecond);

// A repaint of the impedance plane: ten zones with tolerance outlines, 500 test points and a
// 2000-point trajectory, automatic scale and grid, onto an 800 x 600 bitmap.
void BM_ZoneDiagramRepaint(benchmark::State& state) {
    BenchApp();
    TZonaData set;
    TenZones(set);
    set.ShowPoints = true;
    set.ShowTrajectory = true;
    for (int i = 0; i < 500; ++i)
        set.Points.push_back({-5.0 + (i % 25), -5 + i / 20.0, clGreen, i % 7 == 0});
    for (int i = 0; i < 2000; ++i)
        set.Trajectory.push_back({30 - 0.03 * i, 5 + 8 * std::sin(i * 0.003), i * 0.001, true});
    set.TimeTo = 2;
    TZonaPaintStyle style;
    style.ShowGrid = true;
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QtCanvas canvas(painter, &image);
    const auto paint = [&](Canvas& c) {
        set.Paint(c, TZonaPaintTarget::Screen, 800, 600, style, 1, 75, {3, 2}, 1);
    };
    floors::TeeCanvas calls(canvas);
    paint(calls);
    floors::MeasureBeside(
        state, [&] { floors::Replay(calls, canvas); }, [&] { paint(canvas); });
}
BENCHMARK(BM_ZoneDiagramRepaint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
