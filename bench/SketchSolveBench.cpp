// SolveSketch on a connected grid of sketch lines: each line horizontal or vertical with its
// Distance, the lines' end key points joined at the grid nodes by Coincident constraints, one
// corner line fixed, every line moved by a seeded perturbation before each solve; write-back and
// cs status included. Beside it the solver core on the same equations alone, so the glue's share
// shows, and the drag of one corner in a sketch of 100 separate grids against its full solve.
// Then rows of closed slots of two elliptical arcs, their middles joined by a vertical line,
// against the same slots of circular arcs, so that the elliptical arcs' share shows.
#include "QzAsmSolver/Equations.h"
#include "QzAsmSolver/System.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/Sketch2DSolver.h"

#include "BenchEngineObject.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

using P2 = zRPoint2<double>;

// 1 when the factory made the constraint and the sketch took it, else 0.
int AddConstraint(QzSketch2d* sketch, QzConstraint2dType_e type,
                  const std::vector<QzGeom2d*>& geometries, const QzConstraint2dParam* param) {
    QzConstraint2d* made = QzConstraint2d::MakeConstraint2d(sketch, type, geometries, param);
    return made != nullptr && sketch->addConstraint(made, true) ? 1 : 0;
}

// A sketch of `grids` separate n-by-n grids of unit lines, each grid's first line fixed.
struct GridSketch {
    std::unique_ptr<QzSketch2d> sketch = std::make_unique<QzSketch2d>();
    QzProfile2d* profile = new QzProfile2d();
    std::vector<QzLine2d*> lines;
    std::vector<P2> exact;  // start, end of each line
    int constraints = 0;

    GridSketch(int n, int grids) {
        sketch->addProfile(profile);
        for (int g = 0; g < grids; ++g) {
            AddGrid(n, 10.0 * n * g);
        }
    }

    void Add(QzConstraint2dType_e type, const std::vector<QzGeom2d*>& geometries,
             const QzConstraint2dParam* param = nullptr) {
        constraints += AddConstraint(sketch.get(), type, geometries, param);
    }

    void AddGrid(int n, double offset) {
        std::vector<std::vector<QzPoint2d*>> atNode(n * n);
        const QzConstraint2dParam unit(1.0);
        bool first = true;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                for (int dir = 0; dir < 2; ++dir) {
                    const int i2 = i + (dir == 0), j2 = j + (dir == 1);
                    if (i2 >= n || j2 >= n) {
                        continue;
                    }
                    auto* line = new QzLine2d(P2(offset + i, j), P2(offset + i2, j2));
                    profile->addElement(line);
                    line->setOwningSketch2d(sketch.get());
                    line->setIsFixed(first);
                    first = false;
                    lines.push_back(line);
                    exact.push_back(line->getStartPoint());
                    exact.push_back(line->getEndPoint());
                    QzPoint2d* s = line->getKeyPoint(QzPoint2d_CurveStart);
                    QzPoint2d* e = line->getKeyPoint(QzPoint2d_CurveEnd);
                    Add(dir == 0 ? QzConstraint2d_Horizontal : QzConstraint2d_Vertical, {line});
                    Add(QzConstraint2d_Distance, {s, e}, &unit);
                    atNode[j * n + i].push_back(s);
                    atNode[j2 * n + i2].push_back(e);
                }
            }
        }
        for (const auto& points : atNode) {
            for (std::size_t k = 1; k < points.size(); ++k) {
                Add(QzConstraint2d_Coincident, {points[0], points[k]});
            }
        }
    }

    // Every free line's ends moved off the grid, the same way for the same seed.
    void Perturb(unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> jitter(-0.05, 0.05);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (lines[k]->getIsFixed()) {
                continue;
            }
            const P2 s = exact[2 * k], e = exact[2 * k + 1];
            lines[k]->setStartPoint(P2(s.X() + jitter(random), s.Y() + jitter(random)));
            lines[k]->setEndPoint(P2(e.X() + jitter(random), e.Y() + jitter(random)));
        }
    }
};

// n-by-n nodes give 2 n (n - 1) lines with 2 constraints each and 3 n^2 - 4 n coincidences.
int SideFor(int constraints, int grids) {
    int n = 2;
    while (grids * (7 * n * n - 8 * n) < constraints) {
        ++n;
    }
    return n;
}

// Each time the drawn sketch (a `sketch`, `constraints` and `Perturb(seed)`) is perturbed the same
// way and solved by a new sketch solver, as a request's solve makes; it takes over the previous
// one's equations, but every value moved, so every component is iterated and written.
template <class Drawn>
void SolveWhole(benchmark::State& state, Drawn& drawn) {
    for (auto _ : state) {
        state.PauseTiming();
        drawn.Perturb(17);
        drawn.sketch->SetFullCalculate(true);
        state.ResumeTiming();
        if (!drawn.sketch->SolveSketch()) {
            state.SkipWithError("the sketch did not solve");
            break;
        }
    }
    state.counters["constraints"] = drawn.constraints;
}

// The same equations handed to a new solver core each time, from the same perturbation: no
// records taken over, no write-back.
template <class Drawn>
void SolveCore(benchmark::State& state, Drawn& drawn) {
    for (auto _ : state) {
        state.PauseTiming();
        drawn.Perturb(17);
        QzAsmSolver::Sketch2DSolver solver;
        for (QzConstraint2d* constraint : drawn.sketch->getValidConstraints()) {
            solver.addConstraintToSolver(constraint);
        }
        state.ResumeTiming();
        if (!solver.Solve()) {
            state.SkipWithError("the sketch did not solve");
            break;
        }
    }
    state.counters["constraints"] = drawn.constraints;
}

void BM_SolveSketchGrid(benchmark::State& state) {
    NeedEngineObject();
    GridSketch grid(SideFor(static_cast<int>(state.range(0)), 1), 1);
    SolveWhole(state, grid);
}
BENCHMARK(BM_SolveSketchGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SolveCoreGrid(benchmark::State& state) {
    NeedEngineObject();
    GridSketch grid(SideFor(static_cast<int>(state.range(0)), 1), 1);
    SolveCore(state, grid);
}
BENCHMARK(BM_SolveCoreGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// 100 separate grids of about 100 constraints: the full solve, then the drag of one line's end
// solved again with the previous solve's records.
void BM_SolveSketchHundredGrids(benchmark::State& state) {
    NeedEngineObject();
    GridSketch grid(SideFor(10000, 100), 100);
    for (auto _ : state) {
        state.PauseTiming();
        grid.Perturb(17);
        state.ResumeTiming();
        grid.sketch->SolveSketch();
    }
    state.counters["constraints"] = grid.constraints;
}
BENCHMARK(BM_SolveSketchHundredGrids)->Unit(benchmark::kMillisecond);

void BM_DragOneCornerOfHundredGrids(benchmark::State& state) {
    NeedEngineObject();
    GridSketch grid(SideFor(10000, 100), 100);
    grid.sketch->SolveSketch();
    QzLine2d* dragged = grid.lines[grid.lines.size() / 2 + 1];
    double shift = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        shift = shift > 0.0 ? -0.01 : 0.01;
        const P2 end = dragged->getEndPoint();
        dragged->setEndPoint(P2(end.X() + shift, end.Y()));
        state.ResumeTiming();
        if (!grid.sketch->SolveSketch()) {
            state.SkipWithError("drag did not solve");
        }
    }
    state.counters["iterated"] = grid.sketch->Solver()->LastReport().componentsIterated;
    state.counters["constraints"] = grid.constraints;
}
BENCHMARK(BM_DragOneCornerOfHundredGrids)->Unit(benchmark::kMillisecond);

// How a slot's arcs are drawn and put back: a half turn counter-clockwise about a centre from a
// start angle, its other values as drawn.
struct ArcKind {
    std::function<QzGeom2d*(const P2& centre, double start)> make;
    std::function<void(QzGeom2d* arc, const P2& centre, double start)> reset;
};

// A row of `slots` closed slots about (10 k, 0): an upper arc over the top and a lower one under
// it, end to start both ways, concentric, the upper's ends 4 apart, its centre on a fixed point,
// a vertical line from the upper's middle to the lower's.
struct SlotSketch {
    std::unique_ptr<QzSketch2d> sketch = std::make_unique<QzSketch2d>();
    QzProfile2d* profile = new QzProfile2d();
    ArcKind kind;
    std::vector<QzGeom2d*> arcs;  // upper, lower of each slot
    std::vector<QzLine2d*> lines;
    int constraints = 0;

    SlotSketch(int slots, ArcKind arcKind) : kind(std::move(arcKind)) {
        sketch->addProfile(profile);
        for (int k = 0; k < slots; ++k) {
            const P2 centre(10.0 * k, 0.0);
            QzGeom2d* upper = Draw(kind.make(centre, 0.0));
            QzGeom2d* lower = Draw(kind.make(centre, std::numbers::pi));
            auto* line = static_cast<QzLine2d*>(Draw(new QzLine2d(
                upper->getPosition(QzPoint2d_CurveMid), lower->getPosition(QzPoint2d_CurveMid))));
            auto* anchor = static_cast<QzPoint2d*>(Draw(new QzPoint2d(centre.X(), centre.Y())));
            anchor->setIsFixed(true);
            auto key = [](QzGeom2d* g, QzPoint2dType_e point) {
                return g->getKeyPoint(point);
            };
            const QzConstraint2dParam four(4.0);
            Add(QzConstraint2d_Coincident,
                {key(upper, QzPoint2d_CurveEnd), key(lower, QzPoint2d_CurveStart)});
            Add(QzConstraint2d_Coincident,
                {key(lower, QzPoint2d_CurveEnd), key(upper, QzPoint2d_CurveStart)});
            Add(QzConstraint2d_Concentric, {upper, lower});
            Add(QzConstraint2d_Coincident, {anchor, key(upper, QzPoint2d_CurveCenter)});
            Add(QzConstraint2d_Distance,
                {key(upper, QzPoint2d_CurveStart), key(upper, QzPoint2d_CurveEnd)}, &four);
            Add(QzConstraint2d_Coincident,
                {key(line, QzPoint2d_CurveStart), key(upper, QzPoint2d_CurveMid)});
            Add(QzConstraint2d_Coincident,
                {key(line, QzPoint2d_CurveEnd), key(lower, QzPoint2d_CurveMid)});
            Add(QzConstraint2d_Vertical, {line});
            arcs.insert(arcs.end(), {upper, lower});
            lines.push_back(line);
        }
    }

    QzGeom2d* Draw(QzGeom2d* g) {
        profile->addElement(g);
        g->setOwningSketch2d(sketch.get());
        return g;
    }

    void Add(QzConstraint2dType_e type, const std::vector<QzGeom2d*>& geometries,
             const QzConstraint2dParam* param = nullptr) {
        constraints += AddConstraint(sketch.get(), type, geometries, param);
    }

    // Every arc put back as drawn about a centre moved off its slot's, the same way for the same
    // seed, and every line back between the middles.
    void Perturb(unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> jitter(-0.05, 0.05);
        for (std::size_t k = 0; k < arcs.size(); ++k) {
            const P2 centre(10.0 * static_cast<double>(k / 2) + jitter(random), jitter(random));
            kind.reset(arcs[k], centre, k % 2 == 0 ? 0.0 : std::numbers::pi);
        }
        for (std::size_t k = 0; k < lines.size(); ++k) {
            lines[k]->setStartPoint(P2(10.0 * static_cast<double>(k), 1.0));
            lines[k]->setEndPoint(P2(10.0 * static_cast<double>(k), -1.0));
        }
    }
};

const ArcKind kEllipticHalf{[](const P2& centre, double start) -> QzGeom2d* {
                                return new QzEllipticalArc2d(centre, 0.0, 2.0, 1.0, start,
                                                             std::numbers::pi, true);
                            },
                            [](QzGeom2d* g, const P2& centre, double start) {
                                auto* arc = static_cast<QzEllipticalArc2d*>(g);
                                arc->setCenter(centre);
                                arc->setPrimaryRadius(2.0);
                                arc->setSecondaryRadius(1.0);
                                arc->setPrimaryAxisAngle(0.0);
                                arc->setStartAngle(start);
                                arc->setAngle(std::numbers::pi);
                                arc->setCounterClockwise(true);
                            }};

const ArcKind kCircularHalf{[](const P2& centre, double start) -> QzGeom2d* {
                                return new QzArc2d(centre, 2.0, start, start + std::numbers::pi,
                                                   true);
                            },
                            [](QzGeom2d* g, const P2& centre, double start) {
                                auto* arc = static_cast<QzArc2d*>(g);
                                arc->setCenter(centre);
                                arc->setRadius(2.0);
                                arc->setStartAngle(start);
                                arc->setEndAngle(start + std::numbers::pi);
                            }};

void BM_SolveEllipticArcSlots(benchmark::State& state) {
    NeedEngineObject();
    SlotSketch slots(static_cast<int>(state.range(0)), kEllipticHalf);
    SolveWhole(state, slots);
}
BENCHMARK(BM_SolveEllipticArcSlots)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SolveCoreEllipticArcSlots(benchmark::State& state) {
    NeedEngineObject();
    SlotSketch slots(static_cast<int>(state.range(0)), kEllipticHalf);
    SolveCore(state, slots);
}
BENCHMARK(BM_SolveCoreEllipticArcSlots)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SolveCircularArcSlots(benchmark::State& state) {
    NeedEngineObject();
    SlotSketch slots(static_cast<int>(state.range(0)), kCircularHalf);
    SolveWhole(state, slots);
}
BENCHMARK(BM_SolveCircularArcSlots)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
