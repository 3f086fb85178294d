// B-spline interpolation through 100 and 1000 points (degrees 3 and 7) and point projection onto
// the result, beside OpenCASCADE's own cubic interpolation and projection of the same points.
#include "zRCommonBase/zRcbBCurve.h"

#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Times curve interpolation and point projection, with OpenCASCADE counterparts for the cubic open
// case. Each benchmark prepares its points, and the projection ones their curve, before the timing
// loop, so that set-up stays out of the measurement. Both libraries take their open-curve samples
// from the same generator, which keeps their rows comparable. The registered arguments arrive
// through state.range: index 0 is the point count and index 1, where given, the degree.
std::vector<zRPoint3<double>> Points(int count) {
    std::vector<zRPoint3<double>> points;
    for (int i = 0; i < count; ++i) {
        // The step is fixed, so a larger count lengthens the curve instead of sampling it more
        // densely: 100 points end at s = 4.95, 1000 at s = 49.95.
        const double s = 0.05 * i;
        points.emplace_back(s, std::sin(3 * s), 0.3 * std::cos(2 * s));
    }
    return points;
}

void Interpolate(benchmark::State& state) {
    const auto points = Points(static_cast<int>(state.range(0)));
    const int degree = static_cast<int>(state.range(1));
    for (auto _ : state) {
        // The wrapper lives inside the loop, so its destruction is timed along with the
        // construction.
        zRPtrWrapper<zRcbBCurve*> curve =
            zRcbBCurve::s_MakeBcurveByInterpolatingPoints(points, degree, false);
        benchmark::DoNotOptimize(curve.Get());
    }
}
BENCHMARK(Interpolate)
    ->Args({100, 3})
    ->Args({100, 7})
    ->Args({1000, 3})
    ->Args({1000, 7})
    ->Unit(benchmark::kMicrosecond);

void InterpolatePeriodic(benchmark::State& state) {
    std::vector<zRPoint3<double>> points;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        // Dividing by count, not count - 1, keeps the start point from being repeated: with 100
        // points the last angle is 0.99 of a full turn.
        const double a = 2 * M_PI * i / count;
        points.emplace_back(std::cos(a), std::sin(a), 0.1 * std::sin(5 * a));
    }
    const int degree = static_cast<int>(state.range(1));
    for (auto _ : state) {
        zRPtrWrapper<zRcbBCurve*> curve =
            zRcbBCurve::s_MakeBcurveByInterpolatingPoints(points, degree, true);
        benchmark::DoNotOptimize(curve.Get());
    }
}
BENCHMARK(InterpolatePeriodic)->Args({100, 3})->Args({1000, 7})->Unit(benchmark::kMicrosecond);

void OcctInterpolateCubic(benchmark::State& state) {
    const auto points = Points(static_cast<int>(state.range(0)));
    // The array is indexed from 1, hence the i + 1 below.
    Handle(TColgp_HArray1OfPnt) poles = new TColgp_HArray1OfPnt(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        poles->SetValue(static_cast<int>(i) + 1,
                        gp_Pnt(points[i].X(), points[i].Y(), points[i].Z()));
    for (auto _ : state) {
        GeomAPI_Interpolate interpolate(poles, false, 1e-9);
        interpolate.Perform();
        benchmark::DoNotOptimize(interpolate.Curve().get());
    }
}
// No degree argument, since this interpolation is cubic; compare with the degree 3 rows of
// Interpolate.
BENCHMARK(OcctInterpolateCubic)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void ProjectPoint(benchmark::State& state) {
    const auto points = Points(static_cast<int>(state.range(0)));
    zRPtrWrapper<zRcbBCurve*> curve =
        zRcbBCurve::s_MakeBcurveByInterpolatingPoints(points, 3, false);
    // Lies off the curve and between samples 40 (s = 2.0) and 41 (s = 2.05); at s = 2.01 the
    // sampled function gives about (2.01, -0.25, -0.19).
    const zRPoint3<double> probe(2.01, 0.2, 0.5);
    for (auto _ : state) {
        double t = 0.0;
        benchmark::DoNotOptimize(curve->ProjectPoint(probe, t));
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(ProjectPoint)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void OcctProjectPoint(benchmark::State& state) {
    const auto points = Points(static_cast<int>(state.range(0)));
    Handle(TColgp_HArray1OfPnt) poles = new TColgp_HArray1OfPnt(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        poles->SetValue(static_cast<int>(i) + 1,
                        gp_Pnt(points[i].X(), points[i].Y(), points[i].Z()));
    GeomAPI_Interpolate interpolate(poles, false, 1e-9);
    interpolate.Perform();
    Handle(Geom_BSplineCurve) curve = interpolate.Curve();
    const gp_Pnt probe(2.01, 0.2, 0.5);
    for (auto _ : state) {
        // The constructor itself does the projection, so a new projector is needed for each
        // iteration.
        GeomAPI_ProjectPointOnCurve projector(probe, curve);
        benchmark::DoNotOptimize(projector.NbPoints());
    }
}
BENCHMARK(OcctProjectPoint)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
