// 2D sketch geometry: point projection onto an ellipse and a spline, and the drag of a spline's
// defining point (which re-interpolates the curve), beside OpenCASCADE's 2D projection and its
// cubic interpolation of the same points.
#include "sketch/QzGeom2d.h"

#include "kernel/QzModeler.h"

#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Ellipse.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include "BenchProbes.h"

#include "BenchEngineObject.h"

#include <benchmark/benchmark.h>
#include <gp_Ax22d.hxx>

#include <cmath>
#include <vector>

namespace {

// The points lie 0.05 apart in x on y = sin(3x), so the count sets the length of the curve and not
// its density: 20 points end at x = 0.95, 200 at x = 9.95.
std::vector<zRPoint2<double>> WavePoints(int count) {
    std::vector<zRPoint2<double>> points;
    for (int i = 0; i < count; ++i) {
        const double s = 0.05 * i;
        points.emplace_back(s, std::sin(3 * s));
    }
    return points;
}

// Points spread round the ellipse's centre at several distances.
std::vector<zRPoint2<double>> Probes() {
    // The angle runs from 0 to 6.3, just over one turn, while r climbs from 0.5 to 1.95 and starts
    // again every 30 probes. At i = 10, r is 1 and a is 1. The 4 by 2 outline scaled here is
    // axis-aligned, whereas the benchmarked ellipse is turned by 0.3, so r = 1 does not put a
    // probe exactly on that ellipse.
    std::vector<zRPoint2<double>> probes;
    for (int i = 0; i < 64; ++i) {
        const double a = 0.1 * i;
        const double r = 0.5 + 0.05 * (i % 30);
        probes.emplace_back(1 + 4 * r * std::cos(a), 2 + 2 * r * std::sin(a));
    }
    return probes;
}

void EllipseProjectPoint(benchmark::State& state) {
    NeedEngineObject();
    const QzEllipse2d ellipse(zRPoint2<double>(1, 2), 0.3, 4.0, 2.0);
    const auto probes = Probes();
    bench::TimeEachProbe(state, probes,
                         [&](const auto& p) { benchmark::DoNotOptimize(ellipse.ProjectPoint(p)); });
}
BENCHMARK(EllipseProjectPoint)->Unit(benchmark::kMicrosecond);

void OcctEllipseProjectPoint(benchmark::State& state) {
    // The axis direction is the unit vector at 0.3 radians, which gives the same centre, turn and
    // radii as the engine's ellipse above.
    const gp_Ax22d axes(gp_Pnt2d(1, 2), gp_Dir2d(std::cos(0.3), std::sin(0.3)));
    Handle(Geom2d_Ellipse) ellipse = new Geom2d_Ellipse(axes, 4.0, 2.0);
    const auto probes = Probes();
    bench::TimeEachProbe(state, probes, [&](const auto& p) {
        Geom2dAPI_ProjectPointOnCurve projection(gp_Pnt2d(p.X(), p.Y()), ellipse);
        // LowerDistanceParameter raises an exception when the projection found no point, so the
        // count is tested first and 0.0 stands in.
        benchmark::DoNotOptimize(projection.NbPoints() > 0 ? projection.LowerDistanceParameter()
                                                           : 0.0);
    });
}
BENCHMARK(OcctEllipseProjectPoint)->Unit(benchmark::kMicrosecond);

void SplineProjectPoint(benchmark::State& state) {
    NeedEngineObject();
    const QzBSpline2d spline(WavePoints(static_cast<int>(state.range(0))), 3, false, nullptr);
    // These 64 probes reach x = 3.15. Against the 20-point spline, those from index 20 on lie past
    // its end at 0.95; against the 200-point one they all fall within its first third.
    const auto probes = WavePoints(64);
    bench::TimeEachProbe(state, probes, [&](const auto& p) {
        // The lift of 0.1 takes the probes off the defining points, which they would otherwise
        // coincide with.
        benchmark::DoNotOptimize(spline.ProjectPoint(p + zRVector2<double>(0, 0.1)));
    });
}
BENCHMARK(SplineProjectPoint)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

Handle(Geom2d_BSplineCurve) OcctCubic(const std::vector<zRPoint2<double>>& points) {
    // The array holds points to pass through, not control points, and it is 1-based: points[0]
    // goes to index 1.
    Handle(TColgp_HArray1OfPnt2d) poles =
        new TColgp_HArray1OfPnt2d(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        poles->SetValue(static_cast<int>(i) + 1, gp_Pnt2d(points[i].X(), points[i].Y()));
    }
    // The curve is not periodic. The tolerance of 1e-9 is the least distance allowed between
    // neighbouring points; the spacing of 0.05 in x keeps well clear of it, even when a drag moves
    // one point in y.
    Geom2dAPI_Interpolate interpolation(poles, false, 1e-9);
    interpolation.Perform();
    return interpolation.Curve();
}

void OcctSplineProjectPoint(benchmark::State& state) {
    Handle(Geom2d_BSplineCurve) curve = OcctCubic(WavePoints(static_cast<int>(state.range(0))));
    const auto probes = WavePoints(64);
    bench::TimeEachProbe(state, probes, [&](const auto& p) {
        Geom2dAPI_ProjectPointOnCurve projection(gp_Pnt2d(p.X(), p.Y() + 0.1), curve);
        benchmark::DoNotOptimize(projection.NbPoints() > 0 ? projection.LowerDistanceParameter()
                                                           : 0.0);
    });
}
BENCHMARK(OcctSplineProjectPoint)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// One solver step on one defining point: the point moves and the curve is interpolated anew.
void SplineDragDefiningPoint(benchmark::State& state) {
    NeedEngineObject();
    const auto points = WavePoints(static_cast<int>(state.range(0)));
    QzBSpline2d spline(points, 3, false, nullptr);
    // The same index is used for the key point and the defining point, so this relies on
    // getKeyPoints() listing the defining points first and in order. For 20 points it is index 10.
    QzPoint2d* keyPoint = spline.getKeyPoints()[points.size() / 2];
    const zRPoint2<double> home = points[points.size() / 2];
    double lift = 0.0;
    for (auto _ : state) {
        // The lift climbs by 0.01 until it has passed 0.5, then drops to 0. Successive positions
        // therefore always differ, and since each is measured from home, the point does not drift.
        lift = lift > 0.5 ? 0.0 : lift + 0.01;
        keyPoint->setPosition(home + zRVector2<double>(0, lift));
        // Asking for the curve inside the loop keeps the interpolation in the timing, whether the
        // move or this call triggers it.
        benchmark::DoNotOptimize(spline.getBCurve());
    }
}
BENCHMARK(SplineDragDefiningPoint)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void OcctInterpolateAfterDrag(benchmark::State& state) {
    auto points = WavePoints(static_cast<int>(state.range(0)));
    const zRPoint2<double> home = points[points.size() / 2];
    double lift = 0.0;
    for (auto _ : state) {
        lift = lift > 0.5 ? 0.0 : lift + 0.01;
        points[points.size() / 2] = home + zRVector2<double>(0, lift);
        benchmark::DoNotOptimize(OcctCubic(points).get());
    }
}
BENCHMARK(OcctInterpolateAfterDrag)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
