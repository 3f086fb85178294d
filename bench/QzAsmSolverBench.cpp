// The solver core on a connected grid of point pairs joined by coincidences, with horizontal
// and vertical rows and distances, started from a seeded perturbation of every point; beside
// it the same equations from the same start solved by Eigen's dense Levenberg-Marquardt. Also
// the re-solve of one component among a hundred, by a new system that takes over the records
// and by one system kept between solves, a failing grid, and a long, nearly straight chain held
// only by its link lengths (beside Eigen's Levenberg-Marquardt on it).
#include "QzAsmSolver/Equations.h"
#include "QzAsmSolver/System.h"

#include <benchmark/benchmark.h>
#include <unsupported/Eigen/LevenbergMarquardt>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace QzAsmSolver;

// A grid of nx by ny nodes a unit apart; every edge is a pair of points of its own.
struct GridLayout {
    int nx, ny;
    unsigned seed;
    double offsetX = 0.0;
    bool conflicting = false;
    // Start values by parameter id in place of the perturbation (a model written back).
    const std::vector<double>* values = nullptr;
};

// Adds a grid to system (parameter ids follow those already there); answers its constraint
// count. Group ids and constraint ids start at firstId.
int AddGrid(System& system, const GridLayout& layout, std::int64_t firstId) {
    std::mt19937 random(layout.seed);
    std::uniform_real_distribution<double> jitter(-0.05, 0.05);
    std::int64_t id = firstId;
    auto coordinate = [&](double exact, bool fixed, GroupId group) {
        const double moved = exact + jitter(random);
        const ParameterId next = system.ParameterCount();
        // A fixed point sits exactly on the grid.
        const double value = layout.values ? (*layout.values)[next] : fixed ? exact : moved;
        return system.AddParameter(value, group, fixed);
    };
    auto point = [&](double x, double y, bool fixed) {
        const GroupId group = id++;
        const ParameterId px = coordinate(x, fixed, group);
        return PointRef::Of(px, coordinate(y, fixed, group));
    };
    std::vector<std::vector<PointRef>> atNode(layout.nx * layout.ny);
    int count = 0;
    auto add = [&](EquationPtr e) {
        count += system.AddConstraint(id++, std::move(e)) >= 0;
    };
    for (int j = 0; j < layout.ny; ++j)
        for (int i = 0; i < layout.nx; ++i)
            for (int dir = 0; dir < 2; ++dir) {
                const int i2 = i + (dir == 0), j2 = j + (dir == 1);
                if (i2 >= layout.nx || j2 >= layout.ny)
                    continue;
                const bool anchor = i == 0 && j == 0 && dir == 0;
                const PointRef a = point(layout.offsetX + i, j, anchor);
                const PointRef b = point(layout.offsetX + i2, j2, false);
                add(MakeSameCoordinate(a, b, dir == 0 ? 1 : 0));
                add(MakeDistance(a, b, 1.0));
                atNode[j * layout.nx + i].push_back(a);
                atNode[j2 * layout.nx + i2].push_back(b);
            }
    for (const auto& ends : atNode)
        for (size_t k = 1; k < ends.size(); ++k)
            add(MakeCoincident(ends[0], ends[k]));
    if (layout.conflicting)
        add(MakeDistance(atNode[0][0], atNode[layout.nx - 1][0], layout.nx + 0.5));
    return count;
}

// nx = ny = n nodes make 7 n^2 - 8 n constraints.
GridLayout LayoutFor(int constraints, unsigned seed) {
    int n = 2;
    while (7 * n * n - 8 * n < constraints)
        ++n;
    return {n, n, seed};
}

void SolveGrid(benchmark::State& state) {
    const GridLayout layout = LayoutFor(static_cast<int>(state.range(0)), 17);
    double analysis = 0.0, total = 0.0;
    int count = 0, iterations = 0;
    for (auto _ : state) {
        System system;
        count = AddGrid(system, layout, 1);
        const SolveReport report = system.Solve();
        if (!report.success)
            state.SkipWithError("grid did not solve");
        analysis += report.analysisSeconds;
        total += report.seconds;
        iterations = report.components.front().iterations;
    }
    state.counters["constraints"] = count;
    state.counters["iterations"] = iterations;
    state.counters["analysis_share"] = total > 0 ? analysis / total : 0.0;
}
BENCHMARK(SolveGrid)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same equations for Eigen's Levenberg-Marquardt: unknowns are the free parameters, rows
// the equations' rows padded with zero rows up to the number of unknowns.
struct GridFunctor : Eigen::DenseFunctor<double> {
    GridFunctor(const System& system, std::vector<ParameterId> unknowns, int rows)
        : DenseFunctor<double>(static_cast<int>(unknowns.size()),
                               std::max(rows, static_cast<int>(unknowns.size()))),
          system(system),
          unknowns(std::move(unknowns)),
          current(system.Values()) {}

    void Load(const InputType& x) const {
        for (size_t i = 0; i < unknowns.size(); ++i)
            current[unknowns[i]] = x[i];
    }
    int operator()(const InputType& x, ValueType& f) const {
        Load(x);
        f.setZero();
        int row = 0;
        for (int k = 0; k < system.ConstraintCount(); ++k) {
            system.EquationAt(k).Evaluate(current.data(), f.data() + row, nullptr);
            row += system.EquationAt(k).Rows();
        }
        return 0;
    }
    int df(const InputType& x, JacobianType& jac) const {
        Load(x);
        jac.setZero();
        int row = 0;
        std::vector<double> r, block;
        for (int k = 0; k < system.ConstraintCount(); ++k) {
            const Equation& e = system.EquationAt(k);
            const auto& ids = e.Parameters();
            r.resize(e.Rows());
            block.resize(e.Rows() * ids.size());
            e.Evaluate(current.data(), r.data(), block.data());
            for (int i = 0; i < e.Rows(); ++i)
                for (size_t c = 0; c < ids.size(); ++c)
                    if (column[ids[c]] >= 0)
                        jac(row + i, column[ids[c]]) += block[i * ids.size() + c];
            row += e.Rows();
        }
        return 0;
    }

    const System& system;
    std::vector<ParameterId> unknowns;
    std::vector<int> column;
    mutable std::vector<double> current;
};

// Solves the system's equations from its values with Eigen's Levenberg-Marquardt, the
// parameters fixed[p] held; answers the largest residual left.
double SolveWithEigenLM(const System& system, const std::vector<char>& fixed) {
    std::vector<ParameterId> unknowns;
    int rows = 0;
    for (int k = 0; k < system.ConstraintCount(); ++k)
        rows += system.EquationAt(k).Rows();
    std::vector<int> column(system.ParameterCount(), -1);
    for (ParameterId p = 0; p < system.ParameterCount(); ++p)
        if (!fixed[p]) {
            column[p] = static_cast<int>(unknowns.size());
            unknowns.push_back(p);
        }
    GridFunctor functor(system, unknowns, rows);
    functor.column = column;
    Eigen::VectorXd x(unknowns.size());
    for (size_t i = 0; i < unknowns.size(); ++i)
        x[i] = system.Value(unknowns[i]);
    Eigen::LevenbergMarquardt<GridFunctor> lm(functor);
    lm.setXtol(1e-14);
    lm.setFtol(1e-20);
    lm.setGtol(0.0);
    lm.setMaxfev(200);
    lm.minimize(x);
    Eigen::VectorXd f(functor.values());
    functor(x, f);
    return f.cwiseAbs().maxCoeff();
}

// Eigen's solve timed with every parameter free but the first point's (the anchor), and the
// largest residual it left.
void TimeEigenLMFromFirstPoint(benchmark::State& state, const System& system) {
    std::vector<char> fixed(system.ParameterCount(), 0);
    fixed[0] = fixed[1] = 1;
    double residual = 0.0;
    for (auto _ : state)
        residual = SolveWithEigenLM(system, fixed);
    state.counters["max_residual"] = residual;
}

void SolveGridEigenLM(benchmark::State& state) {
    const GridLayout layout = LayoutFor(static_cast<int>(state.range(0)), 17);
    System system;
    const int count = AddGrid(system, layout, 1);
    TimeEigenLMFromFirstPoint(state, system);
    state.counters["constraints"] = count;
}
BENCHMARK(SolveGridEigenLM)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// 100 grids of about 100 constraints each; every run moves one point of one grid in the
// model and solves a new system with the records of the previous solve.
void ResolveOneComponentOfHundred(benchmark::State& state) {
    auto build = [](System& system, const std::vector<double>* values) {
        int count = 0;
        for (int g = 0; g < 100; ++g) {
            GridLayout layout{4, 5, 100u + g, 10.0 * g};
            layout.values = values;
            count += AddGrid(system, layout, 1000000LL * (g + 1));
        }
        return count;
    };
    System previous;
    const int count = build(previous, nullptr);
    previous.Solve();
    std::vector<double> model = previous.Values();
    int iterated = 0, round = 0;
    double share = 0.0;
    for (auto _ : state) {
        // Parameter 4 of each grid is its first free point's x; grids hold 2 * 2 * 31 values.
        model[(round++ % 100) * 124 + 4] += 0.01;
        System next;
        build(next, &model);
        next.TakeOverRecords(previous);
        const SolveReport report = next.Solve();
        if (!report.success)
            state.SkipWithError("re-solve failed");
        iterated = report.componentsIterated;
        share = report.seconds > 0 ? report.analysisSeconds / report.seconds : 0.0;
        model = next.Values();
        previous = std::move(next);
    }
    state.counters["constraints"] = count;
    state.counters["iterated"] = iterated;
    state.counters["analysis_share"] = share;
}
BENCHMARK(ResolveOneComponentOfHundred)->Unit(benchmark::kMillisecond);

// The same 100 grids in one system kept between solves, as the sketches keep theirs: every run
// moves one free point of one grid and solves again, so only that grid is iterated.
void ResolveOneComponentOfHundredKept(benchmark::State& state) {
    System system;
    int count = 0;
    for (int g = 0; g < 100; ++g)
        count += AddGrid(system, GridLayout{4, 5, 100u + g, 10.0 * g}, 1000000LL * (g + 1));
    system.Solve();
    int iterated = 0, round = 0;
    for (auto _ : state) {
        const ParameterId moved = (round++ % 100) * 124 + 4;
        system.SetValue(moved, system.Value(moved) + 0.01);
        const SolveReport report = system.Solve();
        if (!report.success)
            state.SkipWithError("re-solve failed");
        iterated = report.componentsIterated;
    }
    state.counters["constraints"] = count;
    state.counters["iterated"] = iterated;
}
BENCHMARK(ResolveOneComponentOfHundredKept)->Unit(benchmark::kMillisecond);

void SolveFailingGrid(benchmark::State& state) {
    GridLayout layout = LayoutFor(static_cast<int>(state.range(0)), 23);
    layout.conflicting = true;
    double seconds = 0.0;
    int conflicting = 0, count = 0;
    for (auto _ : state) {
        System system;
        count = AddGrid(system, layout, 1);
        const SolveReport report = system.Solve();
        if (report.success)
            state.SkipWithError("failing grid solved");
        seconds = report.seconds;
        conflicting = static_cast<int>(report.conflicting.size());
    }
    state.counters["constraints"] = count;
    state.counters["seconds"] = seconds;
    state.counters["conflicting"] = conflicting;
}
BENCHMARK(SolveFailingGrid)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A polyline of n points a unit apart drawn 3% long and a little off the line, its first point
// fixed, held only by the lengths of its links: the minimum-norm step finds sideways moves
// cheap, where the lengths change only to second order.
void AddNearlyStraightChain(System& system, int points) {
    std::vector<PointRef> chain;
    for (int i = 0; i < points; ++i) {
        const GroupId group = i + 1;
        const ParameterId x = system.AddParameter(1.03 * i, group, i == 0);
        chain.push_back(PointRef::Of(x, system.AddParameter(0.02 * (i % 3), group, i == 0)));
    }
    for (int i = 0; i + 1 < points; ++i)
        system.AddConstraint(1 + i, MakeDistance(chain[i], chain[i + 1], 1.0));
}

void SolveNearlyStraightChain(benchmark::State& state) {
    int iterations = 0;
    double residual = 0.0;
    for (auto _ : state) {
        System system;
        AddNearlyStraightChain(system, static_cast<int>(state.range(0)));
        const SolveReport report = system.Solve();
        if (!report.success)
            state.SkipWithError("chain did not solve");
        iterations = report.components.front().iterations;
        residual = report.components.front().residual;
    }
    state.counters["iterations"] = iterations;
    state.counters["max_residual"] = residual;
}
BENCHMARK(SolveNearlyStraightChain)
    ->Arg(40)
    ->Arg(130)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);

void SolveNearlyStraightChainEigenLM(benchmark::State& state) {
    System system;
    AddNearlyStraightChain(system, static_cast<int>(state.range(0)));
    TimeEigenLMFromFirstPoint(state, system);
}
BENCHMARK(SolveNearlyStraightChainEigenLM)->Arg(40)->Arg(130)->Unit(benchmark::kMillisecond);

}  // namespace
