// Cost of converting geometry between the base library and the kernel: a B-curve of degree 5
// through 40 points made in the kernel and read back, and a circle the same way. Beside each, the
// OpenCASCADE part of that work alone; the difference is the conversion layer's own cost (entity
// registration, copies, checks of the lengths), not an overhead ratio of the same work.
#include "kernel/QzGeometryConversion.h"

#include "QzModel/PK.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include "BenchSession.h"

#include <benchmark/benchmark.h>
#include <gp_Ax2.hxx>

#include <cmath>
#include <vector>

namespace {

zRPtrWrapper<zRcbBCurve*> WavyCurve() {
    std::vector<zRPoint3<double>> points;
    for (int i = 0; i < 40; ++i) {
        const double a = 0.2 * i;
        points.emplace_back(a, std::sin(a), 0.1 * a * a);
    }
    return zRcbBCurve::s_MakeBcurveByInterpolatingPoints(points, 5, false);
}

void DeleteEntity(int tag) {
    PK_ENTITY_delete(1, &tag);
}

void BM_BCurveRoundTripThroughConversion(benchmark::State& state) {
    BenchSession session;
    const zRPtrWrapper<zRcbBCurve*> curve = WavyCurve();
    for (auto _ : state) {
        const int kernel = CurveToPkCurve(curve.Get());
        zRPtrWrapper<zRcbCurve*> back = PkCurveToCurve(kernel);
        benchmark::DoNotOptimize(back.Get());
        DeleteEntity(kernel);
    }
}
BENCHMARK(BM_BCurveRoundTripThroughConversion);

// The least OpenCASCADE work of the same round trip: the curve made from the poles and knots,
// and its poles and knots read back.
void BM_BCurveRoundTripOpenCascadePart(benchmark::State& state) {
    const zRPtrWrapper<zRcbBCurve*> curve = WavyCurve();
    zRBSplineData data;
    curve->GetBSplineData(data);
    const int n = static_cast<int>(data.vertexCoords.size() / 3);
    const int k = static_cast<int>(data.knots.size());
    for (auto _ : state) {
        TColgp_Array1OfPnt poles(1, n);
        for (int i = 0; i < n; ++i) {
            poles.SetValue(i + 1, gp_Pnt(data.vertexCoords[3 * i], data.vertexCoords[3 * i + 1],
                                         data.vertexCoords[3 * i + 2]));
        }
        TColStd_Array1OfReal knots(1, k);
        TColStd_Array1OfInteger multiplicities(1, k);
        for (int i = 0; i < k; ++i) {
            knots.SetValue(i + 1, data.knots[i]);
            multiplicities.SetValue(i + 1, data.knotMultiplicities[i]);
        }
        Handle(Geom_BSplineCurve) made =
            new Geom_BSplineCurve(poles, knots, multiplicities, data.degree);
        TColgp_Array1OfPnt readPoles(1, made->NbPoles());
        made->Poles(readPoles);
        TColStd_Array1OfReal readKnots(1, made->NbKnots());
        made->Knots(readKnots);
        zRBSplineData copy = data;
        zRPtrWrapper<zRcbBCurve*> back = zRcbBCurve::MakeBCurve(copy);
        benchmark::DoNotOptimize(back.Get());
        benchmark::DoNotOptimize(readPoles.Value(1));
    }
}
BENCHMARK(BM_BCurveRoundTripOpenCascadePart);

void BM_CircleRoundTripThroughConversion(benchmark::State& state) {
    BenchSession session;
    const zRcbCircle circle(zRcbFrame(), 2.0);
    for (auto _ : state) {
        const int kernel = CurveToPkCurve(&circle);
        zRPtrWrapper<zRcbCurve*> back = PkCurveToCurve(kernel);
        benchmark::DoNotOptimize(back.Get());
        DeleteEntity(kernel);
    }
}
BENCHMARK(BM_CircleRoundTripThroughConversion);

void BM_CircleRoundTripOpenCascadePart(benchmark::State& state) {
    for (auto _ : state) {
        Handle(Geom_Circle) made = new Geom_Circle(gp_Ax2(), 2.0);
        zRPtrWrapper<zRcbCurve*> back(new zRcbCircle(zRcbFrame(), made->Radius()));
        benchmark::DoNotOptimize(back.Get());
    }
}
BENCHMARK(BM_CircleRoundTripOpenCascadePart);

}  // namespace
