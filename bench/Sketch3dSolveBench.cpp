// SolveSketch on a connected 3D grid of sketch lines: lines along x, y and z between the nodes of
// an n-by-n-by-n lattice, their end key points joined at the nodes by Coincident constraints,
// each line's length held by a Distance (Euclidean, or along its own axis by the per-axis mode,
// in turn), every two lines leaving one node Perpendicular, one corner line fixed; every free line
// moved by a seeded perturbation before each solve, write-back and cs status included. Beside it
// the solver core on the same equations alone, so the glue's share shows, and the drag of one
// corner in a sketch of 100 separate grids against its full solve. Then a spline of n defining
// points whose start follows a fixed point, solved and written back (re-interpolated), beside
// the re-interpolation alone.
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/Sketch3DSolver.h"

#include "BenchEngineObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using P3 = zRPoint3<double>;

// A 3D sketch of `grids` separate lattices of unit lines, each lattice's first line fixed.
struct LatticeSketch {
    std::unique_ptr<QzSketch3d> sketch = std::make_unique<QzSketch3d>();
    QzProfile3d* profile = new QzProfile3d();
    std::vector<QzLine3d*> lines;
    std::vector<P3> exact;  // start, end of each line
    int constraints = 0;

    LatticeSketch(int n, int grids) {
        sketch->addProfile(profile);
        for (int g = 0; g < grids; ++g) {
            AddLattice(n, 10.0 * n * g);
        }
    }

    void Add(QzConstraint3dType_e type, const std::vector<QzGeom3d*>& geometries,
             const QzConstraint3dParam* param = nullptr) {
        QzConstraint3d* made =
            QzConstraint3d::MakeConstraint3d(sketch.get(), type, geometries, param);
        constraints += made != nullptr && sketch->addConstraint(made, true);
    }

    void AddLattice(int n, double offset) {
        auto node = [n](int i, int j, int k) {
            return (k * n + j) * n + i;
        };
        std::vector<std::vector<QzPoint3d*>> atNode(n * n * n);
        std::vector<std::array<QzLine3d*, 3>> leaving(n * n * n, {nullptr, nullptr, nullptr});
        bool first = true;
        for (int k = 0; k < n; ++k) {
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    for (int axis = 0; axis < 3; ++axis) {
                        const int i2 = i + (axis == 0), j2 = j + (axis == 1), k2 = k + (axis == 2);
                        if (i2 >= n || j2 >= n || k2 >= n) {
                            continue;
                        }
                        auto* line = new QzLine3d(P3(offset + i, j, k), P3(offset + i2, j2, k2));
                        profile->addElement(line);
                        line->setOwner(sketch.get());
                        line->setIsFixed(first);
                        first = false;
                        lines.push_back(line);
                        exact.push_back(line->getStartPoint());
                        exact.push_back(line->getEndPoint());
                        QzPoint3d* s = line->getKeyPoint(QzPoint2d_CurveStart);
                        QzPoint3d* e = line->getKeyPoint(QzPoint2d_CurveEnd);
                        // Euclidean and per-axis lengths in turn.
                        QzConstraint3dParam length;
                        length.SetIValue(lines.size() % 2 == 0 ? 0 : axis + 1, 0);
                        length.SetDValue(1.0, 0);
                        Add(QzConstraint3d_Distance, {s, e}, &length);
                        atNode[node(i, j, k)].push_back(s);
                        atNode[node(i2, j2, k2)].push_back(e);
                        leaving[node(i, j, k)][axis] = line;
                    }
                }
            }
        }
        for (const auto& points : atNode) {
            for (std::size_t p = 1; p < points.size(); ++p) {
                Add(QzConstraint3d_Coincident, {points[0], points[p]});
            }
        }
        // Each pair of the lines leaving a node square to each other, so every node keeps a frame.
        static const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
        for (const auto& out : leaving) {
            for (const auto& pair : pairs) {
                if (out[pair[0]] != nullptr && out[pair[1]] != nullptr) {
                    Add(QzConstraint3d_Perpendicular, {out[pair[0]], out[pair[1]]});
                }
            }
        }
    }

    // Every free line's ends moved off the lattice, the same way for the same seed.
    void Perturb(unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> jitter(-0.05, 0.05);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (lines[k]->getIsFixed()) {
                continue;
            }
            const P3 s = exact[2 * k], e = exact[2 * k + 1];
            lines[k]->setStartPoint(
                P3(s.X() + jitter(random), s.Y() + jitter(random), s.Z() + jitter(random)));
            lines[k]->setEndPoint(
                P3(e.X() + jitter(random), e.Y() + jitter(random), e.Z() + jitter(random)));
        }
    }
};

// The constraints of an n lattice: 3 n^2 (n - 1) lines with a Distance each, two Coincident per
// line less one per node, and a Perpendicular for each pair of lines leaving a node.
int LatticeConstraints(int n) {
    const int lines = 3 * n * n * (n - 1);
    const int nodes = n * n * n;
    const int perpendicular = 3 * n * (n - 1) * (n - 1);
    return lines + 2 * lines - nodes + perpendicular;
}

// The side whose lattices come nearest the wanted number of constraints.
int SideFor(int constraints, int grids) {
    int n = 2;
    while (std::abs(grids * LatticeConstraints(n + 1) - constraints) <
           std::abs(grids * LatticeConstraints(n) - constraints)) {
        ++n;
    }
    return n;
}

// Splits each timed solve into the solver core's part (its own clock in the report) and the
// rest, the glue's: reading the sketch, handing the constraints over and writing back.
struct GlueShare {
    double total = 0.0;
    double core = 0.0;

    template <class Solve>
    bool Time(QzSketch3d& sketch, Solve solve) {
        const auto start = std::chrono::steady_clock::now();
        const bool solved = solve();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        core += sketch.Solver()->LastReport().seconds;
        return solved;
    }

    void Report(benchmark::State& state) const {
        const double n = std::max<double>(1.0, static_cast<double>(state.iterations()));
        state.counters["core_ms"] = 1e3 * core / n;
        state.counters["glue_ms"] = 1e3 * (total - core) / n;
    }
};

void BM_SolveSketch3dLattice(benchmark::State& state) {
    NeedEngineObject();
    LatticeSketch lattice(SideFor(static_cast<int>(state.range(0)), 1), 1);
    // The first solve makes every equation (the core benchmark's hand-over shows its cost): each
    // timed solve then finds the constraints as it took them, with every value moved.
    lattice.sketch->SolveSketch();
    GlueShare share;
    for (auto _ : state) {
        state.PauseTiming();
        lattice.Perturb(17);
        lattice.sketch->SetFullCalculate(true);
        state.ResumeTiming();
        // A new sketch solver each time, as a request's solve makes: no result is taken over
        // from a previous solve whose values were all moved, only what the same component's
        // patterns gave (its sparse patterns, orderings and symbolic factorisations); the core
        // benchmark below starts without those.
        if (!share.Time(*lattice.sketch, [&] { return lattice.sketch->SolveSketch(); })) {
            state.SkipWithError("lattice did not solve");
        }
    }
    state.counters["constraints"] = lattice.constraints;
    share.Report(state);
}
BENCHMARK(BM_SolveSketch3dLattice)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same lattice's equations handed to the solver core directly, from the same perturbation.
void BM_SolveCore3dLattice(benchmark::State& state) {
    NeedEngineObject();
    LatticeSketch lattice(SideFor(static_cast<int>(state.range(0)), 1), 1);
    int iterations = 0, components = 0;
    double analysis = 0.0, total = 0.0, handOver = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        lattice.Perturb(17);
        QzAsmSolver::Sketch3DSolver solver;
        // Untimed, but counted: what a first solve spends making every equation.
        const auto start = std::chrono::steady_clock::now();
        for (QzConstraint3d* constraint : lattice.sketch->getValidConstraints()) {
            solver.addConstraintToSolver(constraint);
        }
        handOver += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        if (!solver.Solve()) {
            state.SkipWithError("lattice did not solve");
        }
        const QzAsmSolver::SolveReport& report = solver.LastReport();
        for (const auto& component : report.components) {
            iterations = std::max(iterations, component.iterations);
        }
        components = static_cast<int>(report.components.size());
        analysis += report.analysisSeconds;
        total += report.seconds;
    }
    state.counters["constraints"] = lattice.constraints;
    state.counters["iterations"] = iterations;
    state.counters["components"] = components;
    state.counters["analysis_share"] = total > 0 ? analysis / total : 0.0;
    state.counters["first_handover_ms"] =
        1e3 * handOver / std::max<double>(1.0, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SolveCore3dLattice)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// 100 separate lattices of about 100 constraints: the full solve, then the drag of one line's
// end solved again with the previous solve's records.
void BM_SolveSketch3dHundredLattices(benchmark::State& state) {
    NeedEngineObject();
    LatticeSketch lattice(SideFor(10000, 100), 100);
    for (auto _ : state) {
        state.PauseTiming();
        lattice.Perturb(17);
        state.ResumeTiming();
        lattice.sketch->SolveSketch();
    }
    state.counters["constraints"] = lattice.constraints;
}
BENCHMARK(BM_SolveSketch3dHundredLattices)->Unit(benchmark::kMillisecond);

void BM_DragOneCornerOfHundredLattices(benchmark::State& state) {
    NeedEngineObject();
    LatticeSketch lattice(SideFor(10000, 100), 100);
    lattice.sketch->SolveSketch();
    QzLine3d* dragged = lattice.lines[lattice.lines.size() / 2 + 1];
    double shift = 0.0;
    GlueShare share;
    for (auto _ : state) {
        state.PauseTiming();
        shift = shift > 0.0 ? -0.01 : 0.01;
        const P3 end = dragged->getEndPoint();
        dragged->setEndPoint(P3(end.X() + shift, end.Y(), end.Z()));
        state.ResumeTiming();
        if (!share.Time(*lattice.sketch, [&] { return lattice.sketch->SolveSketch(); })) {
            state.SkipWithError("drag did not solve");
        }
    }
    state.counters["iterated"] = lattice.sketch->Solver()->LastReport().componentsIterated;
    state.counters["constraints"] = lattice.constraints;
    share.Report(state);
}
BENCHMARK(BM_DragOneCornerOfHundredLattices)->Unit(benchmark::kMillisecond);

// A 3D sketch spline through n points of a helix, its start joined to a fixed point.
struct SplineSketch {
    std::unique_ptr<QzSketch3d> sketch = std::make_unique<QzSketch3d>();
    QzProfile3d* profile = new QzProfile3d();
    QzBSpline3d* spline = nullptr;
    QzPoint3d* anchor = nullptr;
    std::vector<P3> points;

    explicit SplineSketch(int n) {
        sketch->addProfile(profile);
        for (int i = 0; i < n; ++i) {
            const double a = 0.3 * i;
            points.emplace_back(std::cos(a), std::sin(a), 0.05 * i);
        }
        spline = new QzBSpline3d(points, 3, false, nullptr);
        anchor = new QzPoint3d(0, 0, 0);
        anchor->setIsFixed(true);
        for (QzCurve3d* curve :
             {static_cast<QzCurve3d*>(spline), static_cast<QzCurve3d*>(anchor)}) {
            profile->addElement(curve);
            curve->setOwner(sketch.get());
        }
        QzConstraint3d* join = QzConstraint3d::MakeConstraint3d(
            sketch.get(), QzConstraint3d_Coincident,
            {anchor, spline->getKeyPoint(QzPoint2d_CurveStart)}, nullptr);
        sketch->addConstraint(join, true);
    }
};

void BM_SolveSketch3dSpline(benchmark::State& state) {
    NeedEngineObject();
    SplineSketch drawn(static_cast<int>(state.range(0)));
    double shift = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        shift = shift > 0.0 ? -0.01 : 0.01;
        drawn.anchor->setPosition(P3(1.0 + shift, 0.0, 0.0));
        state.ResumeTiming();
        if (!drawn.sketch->SolveSketch()) {
            state.SkipWithError("spline did not solve");
        }
    }
}
BENCHMARK(BM_SolveSketch3dSpline)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The re-interpolation through the same points that the write-back does.
void BM_RebuildSpline3d(benchmark::State& state) {
    NeedEngineObject();
    SplineSketch drawn(static_cast<int>(state.range(0)));
    std::vector<P3> points = drawn.points;
    double shift = 0.0;
    for (auto _ : state) {
        shift = shift > 0.0 ? -0.01 : 0.01;
        points.front() = P3(1.0 + shift, 0.0, 0.0);
        drawn.spline->setPoints(points, true);
    }
}
BENCHMARK(BM_RebuildSpline3d)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
