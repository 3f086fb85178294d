// Cost of the modelling layer's geometry calls against the same OpenCASCADE work done directly:
// curve and surface evaluation, a curve intersection and a wire body from four lines.
#include "QzModel/PK.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <IntTools_EdgeEdge.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>
#include "BenchSession.h"

#include <benchmark/benchmark.h>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <vector>

namespace {

// The circle of radius 2 lies in the xy plane round the origin, with its reference direction along
// x. Callers open a BenchSession before calling this.
PK_CURVE_t LayerCircle() {
    PK_CIRCLE_sf_t form{PK_AXIS2_sf_t{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, 2.0};
    PK_CIRCLE_t circle = 0;
    PK_CIRCLE_create(&form, &circle);
    return circle;
}

// The direction is handed on as given. The callers pass unit vectors, so a parameter on the line
// is a distance from (x, y).
PK_CURVE_t LayerLine(double x, double y, double dx, double dy) {
    PK_LINE_sf_t form{PK_AXIS1_sf_t{{{x, y, 0}}, {{dx, dy, 0}}}};
    PK_LINE_t line = 0;
    PK_LINE_create(&form, &line);
    return line;
}

void BM_CurveEvalThroughLayer(benchmark::State& state) {
    BenchSession session;
    PK_CURVE_t circle = LayerCircle();
    // One derivative is asked for below, so the call fills two vectors: the position and the first
    // derivative. A higher order needs a longer array.
    PK_VECTOR_t p[2];
    double t = 0.0;
    for (auto _ : state) {
        PK_CURVE_eval(circle, t, 1, p);
        t += 1e-3;
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_CurveEvalThroughLayer);

void BM_CurveEvalDirect(benchmark::State& state) {
    // The default gp_Ax2 has its origin at 0, its normal along z and its X direction along x, the
    // same placement as LayerCircle.
    Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(), 2.0);
    gp_Pnt p;
    gp_Vec d;
    double t = 0.0;
    for (auto _ : state) {
        circle->D1(t, p, d);
        // The parameter moves each time so that no evaluation repeats the last one. It passes 2 pi
        // after about 6,284 iterations, which a circle evaluated by sine and cosine accepts.
        t += 1e-3;
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_CurveEvalDirect);

PK_SURF_t LayerCylinder() {
    PK_CYL_sf_t form{PK_AXIS2_sf_t{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, 2.0};
    PK_CYL_t cylinder = 0;
    PK_CYL_create(&form, &cylinder);
    return cylinder;
}

// The position, the first u derivative and the normal.
void BM_SurfEvalThroughLayer(benchmark::State& state) {
    BenchSession session;
    PK_SURF_t cylinder = LayerCylinder();
    PK_VECTOR_t p[2], normal;
    double u = 0.0;
    for (auto _ : state) {
        // One u derivative and no v derivative, in rectangular form, give (1 + 1) * (0 + 1) = 2
        // vectors, which is the size of p.
        PK_SURF_eval_with_normal(cylinder, PK_UV_t{{u, 0.5}}, 1, 0, PK_LOGICAL_false, p, &normal);
        u += 1e-3;
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(normal);
    }
}
BENCHMARK(BM_SurfEvalThroughLayer);

void BM_SurfEvalDirect(benchmark::State& state) {
    Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(gp_Ax2()), 2.0);
    gp_Pnt p;
    gp_Vec du, dv;
    double u = 0.0;
    for (auto _ : state) {
        cylinder->D1(u, 0.5, p, du, dv);
        // D1 yields no normal, so it is formed from both derivatives. At u = 0 they are (0, 2, 0)
        // and (0, 0, 1), whose product (2, 0, 0) is scaled to (1, 0, 0), pointing outwards. The
        // product has length 2 all round the cylinder, so gp_Dir never meets a zero vector.
        gp_Dir normal(du.Crossed(dv));
        u += 1e-3;
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(du);
        benchmark::DoNotOptimize(normal);
    }
}
BENCHMARK(BM_SurfEvalDirect);

void BM_LineCircleIntersectionThroughLayer(benchmark::State& state) {
    BenchSession session;
    PK_CURVE_t circle = LayerCircle();
    // The interval 0 to 6 covers x from -3 to 3 at y = 0.5. The line meets the circle at x =
    // +-sqrt(4 - 0.25), about +-1.936, that is at parameters near 1.064 and 4.936.
    PK_CURVE_t line = LayerLine(-3, 0.5, 1, 0);
    for (auto _ : state) {
        int n = 0;
        double *t1 = nullptr, *t2 = nullptr;
        PK_CURVE_intersect_curve(line, PK_INTERVAL_t{{0, 6}}, circle, PK_INTERVAL_t{{0, 2 * M_PI}},
                                 nullptr, &n, nullptr, &t1, &t2, nullptr);
        // The call allocates the parameter arrays and the caller owns them, so they are released
        // in every iteration, inside the timing.
        PK_MEMORY_free(t1);
        PK_MEMORY_free(t2);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_LineCircleIntersectionThroughLayer);

void BM_LineCircleIntersectionDirect(benchmark::State& state) {
    Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(), 2.0);
    Handle(Geom_Line) line = new Geom_Line(gp_Pnt(-3, 0.5, 0), gp_Dir(1, 0, 0));
    for (auto _ : state) {
        // The edges are made inside the loop, so the time covers building them from the curves as
        // well as intersecting them.
        IntTools_EdgeEdge intersector(BRepBuilderAPI_MakeEdge(line, 0, 6).Edge(),
                                      BRepBuilderAPI_MakeEdge(circle, 0, 2 * M_PI).Edge());
        intersector.Perform();
        benchmark::DoNotOptimize(intersector.CommonParts().Length());
    }
}
BENCHMARK(BM_LineCircleIntersectionDirect);

void BM_SquareWireThroughLayer(benchmark::State& state) {
    BenchSession session;
    // Each line starts where the one before ends at parameter 1, and the fourth returns to (0, 0),
    // so the intervals 0 to 1 close the square.
    std::vector<PK_CURVE_t> lines = {LayerLine(0, 0, 1, 0), LayerLine(1, 0, 0, 1),
                                     LayerLine(1, 1, -1, 0), LayerLine(0, 1, 0, -1)};
    std::vector<PK_INTERVAL_t> intervals(4, PK_INTERVAL_t{{0, 1}});
    PK_CURVE_make_wire_body_o_t options;
    for (auto _ : state) {
        PK_BODY_t body = 0;
        PK_CURVE_make_wire_body_2(4, lines.data(), intervals.data(), &options, &body, nullptr,
                                  nullptr, nullptr);
        // The body is deleted with the clock stopped, so the session does not fill with wires and
        // the deletion is not measured.
        state.PauseTiming();
        PK_ENTITY_delete(1, &body);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SquareWireThroughLayer);

// The same wire from the same four lines and intervals; the layer adds the checks of the curves,
// the body's entities and their registration.
void BM_SquareWireDirect(benchmark::State& state) {
    Handle(Geom_Line) lines[4] = {new Geom_Line(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)),
                                  new Geom_Line(gp_Pnt(1, 0, 0), gp_Dir(0, 1, 0)),
                                  new Geom_Line(gp_Pnt(1, 1, 0), gp_Dir(-1, 0, 0)),
                                  new Geom_Line(gp_Pnt(0, 1, 0), gp_Dir(0, -1, 0))};
    for (auto _ : state) {
        BRepBuilderAPI_MakeWire wire;
        // The order matters: MakeWire accepts an edge only if it touches the wire built so far,
        // and Wire() raises an exception if the last addition failed.
        for (int i = 0; i < 4; ++i)
            wire.Add(BRepBuilderAPI_MakeEdge(lines[i], 0, 1).Edge());
        TopoDS_Wire made = wire.Wire();
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_SquareWireDirect);

}  // namespace
