// 3D sketch geometry: point projection onto an ellipse on a tilted frame and onto a spline, and
// the drag of a spline's defining point (which re-interpolates the curve), beside OpenCASCADE's
// projection and its cubic interpolation of the same points.
#include "sketch/QzCurve3d.h"

#include "kernel/QzModeler.h"

#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Ellipse.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include "BenchProbes.h"

#include "BenchEngineObject.h"

#include <benchmark/benchmark.h>
#include <gp_Ax2.hxx>

#include <cmath>
#include <vector>

namespace {

using P3 = zRPoint3<double>;

// The two directions are neither unit length nor quite perpendicular: their dot product is -1 + 1
// + 0.15 = 0.15. Code that needs the axes must therefore read them back from the frame and not
// reuse these vectors.
const zRcbFrame kFrame(P3(1, -2, 3), zRVector3<double>(1, 1, 0.5), zRVector3<double>(-1, 1, 0.3),
                       true);

// The helix has radius 1 and turns 0.15 radians for every 0.05 it rises. 20 points stop at z =
// 0.95, under half a turn; 200 points reach z = 9.95 after about 4.75 turns.
std::vector<P3> HelixPoints(int count) {
    std::vector<P3> points;
    for (int i = 0; i < count; ++i) {
        const double s = 0.05 * i;
        points.emplace_back(std::cos(3 * s), std::sin(3 * s), s);
    }
    return points;
}

// Points spread round the ellipse's centre at several distances, off its plane.
std::vector<P3> Probes() {
    std::vector<P3> probes;
    for (int i = 0; i < 64; ++i) {
        const double a = 0.1 * i;
        const double r = 0.5 + 0.05 * (i % 30);
        // Placing the probes through kFrame tilts them together with the ellipse. At i = 10, r is
        // 1, so that probe stands 0.3 off the plane, over the outline itself.
        probes.push_back(kFrame.PointAt(4 * r * std::cos(a), 2 * r * std::sin(a), 0.3));
    }
    return probes;
}

void EllipseProjectPoint(benchmark::State& state) {
    NeedEngineObject();
    const QzEllipse3d ellipse(kFrame, 0.0, 4.0, 2.0);
    const auto probes = Probes();
    bench::TimeEachProbe(state, probes,
                         [&](const auto& p) { benchmark::DoNotOptimize(ellipse.ProjectPoint(p)); });
}
BENCHMARK(EllipseProjectPoint)->Unit(benchmark::kMicrosecond);

gp_Pnt Occt(const P3& p) {
    return gp_Pnt(p.X(), p.Y(), p.Z());
}

// gp_Dir scales its input to unit length and raises an exception on a zero vector, so v must have
// a length.
gp_Dir OcctDir(const zRVector3<double>& v) {
    return gp_Dir(v.X(), v.Y(), v.Z());
}

void OcctEllipseProjectPoint(benchmark::State& state) {
    // gp_Ax2 takes the normal first and the X direction second; swapped, they would put the
    // ellipse in another plane. Both come from the frame, so the axes match those the engine's
    // ellipse was given.
    const gp_Ax2 axes(Occt(kFrame.Origin()), OcctDir(kFrame.DirZ()), OcctDir(kFrame.DirX()));
    Handle(Geom_Ellipse) ellipse = new Geom_Ellipse(axes, 4.0, 2.0);
    const auto probes = Probes();
    bench::TimeEachProbe(state, probes, [&](const auto& p) {
        // The projection object is built anew for each probe, so its set-up on the curve counts in
        // the time as well as the search.
        GeomAPI_ProjectPointOnCurve projection(Occt(p), ellipse);
        // With no solution found, LowerDistanceParameter would raise an exception, hence the test
        // of the count.
        benchmark::DoNotOptimize(projection.NbPoints() > 0 ? projection.LowerDistanceParameter()
                                                           : 0.0);
    });
}
BENCHMARK(OcctEllipseProjectPoint)->Unit(benchmark::kMicrosecond);

void SplineProjectPoint(benchmark::State& state) {
    NeedEngineObject();
    const QzBSpline3d spline(HelixPoints(static_cast<int>(state.range(0))), 3, false, nullptr);
    // The probes are the first 64 points of the same helix, up to z = 3.15. The 20-point spline
    // ends at 0.95, so the later probes lie beyond it, while the 200-point spline runs past them
    // all.
    const auto probes = HelixPoints(64);
    bench::TimeEachProbe(state, probes, [&](const auto& p) {
        benchmark::DoNotOptimize(spline.ProjectPoint(p + zRVector3<double>(0, 0, 0.1)));
    });
}
BENCHMARK(SplineProjectPoint)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

Handle(Geom_BSplineCurve) OcctCubic(const std::vector<P3>& points) {
    Handle(TColgp_HArray1OfPnt) poles = new TColgp_HArray1OfPnt(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        // OpenCASCADE's array starts at 1, so each index is shifted by one.
        poles->SetValue(static_cast<int>(i) + 1, Occt(points[i]));
    }
    GeomAPI_Interpolate interpolation(poles, false, 1e-9);
    // Perform must come before Curve(), which raises an exception if the interpolation was not
    // done.
    interpolation.Perform();
    return interpolation.Curve();
}

void OcctSplineProjectPoint(benchmark::State& state) {
    Handle(Geom_BSplineCurve) curve = OcctCubic(HelixPoints(static_cast<int>(state.range(0))));
    const auto probes = HelixPoints(64);
    bench::TimeEachProbe(state, probes, [&](const auto& p) {
        // The probe gets the same shift of 0.1 along z as in SplineProjectPoint; change both
        // together to keep the inputs equal.
        GeomAPI_ProjectPointOnCurve projection(Occt(p + zRVector3<double>(0, 0, 0.1)), curve);
        benchmark::DoNotOptimize(projection.NbPoints() > 0 ? projection.LowerDistanceParameter()
                                                           : 0.0);
    });
}
BENCHMARK(OcctSplineProjectPoint)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// One solver step on one defining point: the point moves, the curve is interpolated anew and
// the control-point key points follow it.
void SplineDragDefiningPoint(benchmark::State& state) {
    NeedEngineObject();
    const auto points = HelixPoints(static_cast<int>(state.range(0)));
    QzBSpline3d spline(points, 3, false, nullptr);
    QzPoint3d* keyPoint = spline.getKeyPoints()[points.size() / 2];
    // Each step is measured from this fixed copy of the starting position, so rounding in earlier
    // moves does not build up in the point.
    const P3 home = points[points.size() / 2];
    double lift = 0.0;
    for (auto _ : state) {
        // The first timed position is already 0.01 above home. The lift returns to 0 once it has
        // passed 0.5, so no two successive iterations place the point at the same height.
        lift = lift > 0.5 ? 0.0 : lift + 0.01;
        keyPoint->setPosition(home + zRVector3<double>(0, 0, lift));
        benchmark::DoNotOptimize(spline.getBCurve());
    }
}
BENCHMARK(SplineDragDefiningPoint)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void OcctInterpolateAfterDrag(benchmark::State& state) {
    auto points = HelixPoints(static_cast<int>(state.range(0)));
    const P3 home = points[points.size() / 2];
    double lift = 0.0;
    for (auto _ : state) {
        lift = lift > 0.5 ? 0.0 : lift + 0.01;
        points[points.size() / 2] = home + zRVector3<double>(0, 0, lift);
        // The temporary handle lives until the end of this statement, so filling the array,
        // interpolating and releasing the curve are all timed.
        benchmark::DoNotOptimize(OcctCubic(points).get());
    }
}
BENCHMARK(OcctInterpolateAfterDrag)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
