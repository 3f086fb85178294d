// Rank analysis at the solution: a rank-revealing factorisation (dense: ColPivHouseholderQR of
// J^T; sparse: the pivots of LDL^T of J J^T) gives the rank, the independent rows (so the
// redundant equations) and the null space of J (so which unknowns keep some freedom). For a
// component that did not converge, the unsatisfied rows are narrowed to the smallest dependent set.
#include "ComponentProblem.h"

#include <Eigen/SparseCholesky>

#include <algorithm>
#include <cmath>
#include <random>

namespace QzAsmSolver::detail {
namespace {

constexpr double kRankThreshold = 1e-9;
constexpr double kFreedomThreshold = 1e-7;
// Pivots of J J^T below kPivotRank times its largest diagonal mark dependent rows; the shift
// keeps the factorisation defined on them.
constexpr double kPivotRank = 1e-11;
constexpr double kPivotShift = 1e-14;
// A failing solve ends near, not at, its least-squares point (Gauss-Newton converges slowly on
// large residuals), so the rows of a conflict are dependent only to about this share.
constexpr double kConflictRankThreshold = 1e-4;
// Beyond this many unsatisfied equations the set is reported as found, not narrowed.
constexpr int kConflictNarrowLimit = 64;

// Two fixed random probes: the projection of a random vector onto the null space of J is
// non-zero exactly on the unknowns that some free direction moves.
Eigen::MatrixXd Probes(int n) {
    std::mt19937 generator(20261227u);
    std::uniform_real_distribution<double> magnitude(0.5, 1.0);
    Eigen::MatrixXd z(n, 2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            z(i, c) = (generator() & 1u ? 1.0 : -1.0) * magnitude(generator);
    return z;
}

struct RankFacts {
    int rank = 0;
    std::vector<int> independentRows;
    Eigen::MatrixXd nullProjection;  // n x 2
};

RankFacts DenseFacts(const SparseRows& jacobian) {
    const Eigen::MatrixXd jt = Eigen::MatrixXd(jacobian).transpose();
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(jt.rows(), jt.cols());
    qr.setThreshold(kRankThreshold);
    qr.compute(jt);
    RankFacts facts;
    facts.rank = static_cast<int>(qr.rank());
    const auto& perm = qr.colsPermutation().indices();
    facts.independentRows.assign(perm.data(), perm.data() + facts.rank);
    Eigen::MatrixXd w = qr.householderQ().adjoint() * Probes(static_cast<int>(jt.rows()));
    w.topRows(facts.rank).setZero();
    facts.nullProjection = qr.householderQ() * w;
    return facts;
}

// Large components: the LDL^T factorisation of J J^T + delta I that the iteration uses, with a
// fill-reducing ordering and no pivoting. A row that depends on rows eliminated before it
// leaves a zero Schur complement, so its pivot falls to delta: the pivots reveal the rank in
// elimination order. (SparseQR of J^T with COLAMD answered the same facts but took 0.3 s for
// 1,000 constraints and minutes for 10,000.)
RankFacts PivotFacts(const SparseRows& jacobian) {
    Eigen::SparseMatrix<double> gram = jacobian * jacobian.transpose();
    double largest = 0.0;
    for (int k = 0; k < gram.outerSize(); ++k)
        largest = std::max(largest, gram.coeff(k, k));
    largest = std::max(largest, 1e-300);
    Eigen::SparseMatrix<double> shift(gram.rows(), gram.cols());
    shift.setIdentity();
    const double delta = kPivotShift * largest;
    gram += delta * shift;
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(gram);
    RankFacts facts;
    const Eigen::VectorXd pivots = ldlt.vectorD();
    const auto& perm = ldlt.permutationP().indices();
    for (int row = 0; row < gram.rows(); ++row)
        if (pivots[perm[row]] > kPivotRank * largest)
            facts.independentRows.push_back(row);
    // Rows that depend on the others only nearly (a Jacobian close to losing rank) can keep, by
    // rounding, pivots above the cut: more independent rows than J has columns. The rank cannot
    // exceed the unknowns, so the rows with the smallest pivots beyond that count are dependent.
    auto& rows = facts.independentRows;
    if (rows.size() > static_cast<size_t>(jacobian.cols())) {
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return pivots[perm[a]] > pivots[perm[b]]; });
        rows.resize(jacobian.cols());
        std::sort(rows.begin(), rows.end());
    }
    facts.rank = static_cast<int>(rows.size());
    const Eigen::MatrixXd z = Probes(static_cast<int>(jacobian.cols()));
    facts.nullProjection.resize(z.rows(), z.cols());
    for (int c = 0; c < z.cols(); ++c) {
        const Eigen::VectorXd probe = z.col(c);
        const Eigen::VectorXd y = ldlt.solve(jacobian * probe);
        facts.nullProjection.col(c) = probe - jacobian.transpose() * y;
    }
    return facts;
}

// Whether rows of the Jacobian cannot absorb their residuals (a linearised inconsistency).
bool Inconsistent(const SparseRows& jacobian, const Eigen::VectorXd& r,
                  const std::vector<int>& rows, double tolerance) {
    // Only the columns these rows touch.
    std::vector<int> columns;
    for (int row : rows)
        for (SparseRows::InnerIterator it(jacobian, row); it; ++it)
            columns.push_back(static_cast<int>(it.col()));
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    Eigen::MatrixXd j = Eigen::MatrixXd::Zero(rows.size(), columns.size());
    Eigen::VectorXd rr(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        for (SparseRows::InnerIterator it(jacobian, rows[i]); it; ++it) {
            const auto at = std::lower_bound(columns.begin(), columns.end(), int(it.col()));
            j(i, at - columns.begin()) = it.value();
        }
        rr[i] = r[rows[i]];
    }
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(j.rows(), j.cols());
    qr.setThreshold(kConflictRankThreshold);
    qr.compute(j);
    // The part of the residuals outside the span of the rank-revealed columns (solve() would
    // ignore the threshold).
    const Eigen::VectorXd outside = qr.householderQ().adjoint() * rr;
    const double miss = outside.tail(outside.size() - qr.rank()).norm();
    return miss > std::max(tolerance, 1e-6 * rr.norm());
}

std::vector<int> RowsOf(const ComponentProblem& problem, const std::vector<int>& equations) {
    std::vector<int> rows;
    for (int k : equations)
        for (int row = 0; row < problem.equations[k]->Rows(); ++row)
            rows.push_back(problem.rowOffset[k] + row);
    return rows;
}

// Unsatisfied equations, then a deletion filter: an equation whose removal leaves the rest
// still inconsistent is not needed to explain the conflict.
std::vector<int> ConflictingSet(const ComponentProblem& problem, const SparseRows& jacobian,
                                const Eigen::VectorXd& r, double tolerance) {
    std::vector<int> set;
    for (size_t k = 0; k < problem.equations.size(); ++k) {
        const int rows = problem.equations[k]->Rows();
        if (r.segment(problem.rowOffset[k], rows).cwiseAbs().maxCoeff() > tolerance)
            set.push_back(static_cast<int>(k));
    }
    if (static_cast<int>(set.size()) > kConflictNarrowLimit)
        return set;
    for (int i = static_cast<int>(set.size()) - 1; i >= 0 && set.size() > 1; --i) {
        std::vector<int> without = set;
        without.erase(without.begin() + i);
        if (Inconsistent(jacobian, r, RowsOf(problem, without), tolerance))
            set = std::move(without);
    }
    return set;
}

}  // namespace

AnalysisResult Analyse(const ComponentProblem& problem, const IterationResult& iteration,
                       const SolveOptions& options) {
    AnalysisResult result;
    const int n = static_cast<int>(problem.unknowns.size());
    const Eigen::VectorXd& r = iteration.residuals;
    const SparseRows& jacobian = iteration.jacobian;
    const bool converged = iteration.converged;
    RankFacts facts;
    const bool finite =
        r.allFinite() && Eigen::VectorXd::Map(jacobian.valuePtr(), jacobian.nonZeros()).allFinite();
    if (n > 0 && problem.rows > 0 && finite)
        facts = problem.rows <= options.denseRowLimit ? DenseFacts(jacobian) : PivotFacts(jacobian);
    result.rank = facts.rank;
    result.degreesOfFreedom = n - facts.rank;
    if (!finite) {
        // Nothing can be said of a linearisation that is not a number; its equations are
        // what failed.
        result.unknownFree.assign(n, 1);
        for (size_t k = 0; k < problem.equations.size(); ++k)
            result.conflicting.push_back(static_cast<int>(k));
        return result;
    }
    result.unknownFree.assign(n, problem.rows == 0 ? 1 : 0);
    if (facts.nullProjection.rows() == n)
        for (int i = 0; i < n; ++i)
            result.unknownFree[i] =
                facts.nullProjection.row(i).cwiseAbs().maxCoeff() > kFreedomThreshold;
    std::vector<int> independent(problem.rows, 0);
    for (int row : facts.independentRows)
        independent[row] = 1;
    for (size_t k = 0; k < problem.equations.size(); ++k) {
        const Equation& e = *problem.equations[k];
        int count = 0;
        for (int row = 0; row < e.Rows(); ++row)
            count += independent[problem.rowOffset[k] + row];
        if (count < e.NominalRank())
            result.redundant.push_back(static_cast<int>(k));
    }
    if (!converged)
        result.conflicting = ConflictingSet(problem, jacobian, r, options.residualTolerance * 10);
    return result;
}

}  // namespace QzAsmSolver::detail
