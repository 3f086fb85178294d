// Rank analysis at the solution: a rank-revealing QR of J^T (dense ColPivHouseholderQR, sparse
// SparseQR with COLAMD ordering) gives the rank, the independent rows (so the redundant
// equations) and the null space of J (so which unknowns keep some freedom). For a component
// that did not converge, the unsatisfied rows are narrowed to the smallest dependent set.
#include "ComponentProblem.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseQR>

#include <algorithm>
#include <cmath>
#include <random>

namespace QzAsmSolver::detail {
namespace {

constexpr double kRankThreshold = 1e-9;
constexpr double kFreedomThreshold = 1e-7;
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

RankFacts SparseFacts(const SparseRows& jacobian) {
    Eigen::SparseMatrix<double> jt = jacobian.transpose();
    jt.makeCompressed();
    Eigen::SparseQR<Eigen::SparseMatrix<double>, Eigen::COLAMDOrdering<int>> qr;
    double largest = 0.0;
    for (int c = 0; c < jt.outerSize(); ++c)
        largest = std::max(largest, jt.col(c).norm());
    qr.setPivotThreshold(kRankThreshold * std::max(largest, 1e-300));
    qr.compute(jt);
    RankFacts facts;
    facts.rank = static_cast<int>(qr.rank());
    const auto& perm = qr.colsPermutation().indices();
    facts.independentRows.assign(perm.data(), perm.data() + facts.rank);
    const Eigen::MatrixXd z = Probes(static_cast<int>(jt.rows()));
    facts.nullProjection.resize(z.rows(), z.cols());
    for (int c = 0; c < z.cols(); ++c) {
        const Eigen::VectorXd probe = z.col(c);
        Eigen::VectorXd w = qr.matrixQ().transpose() * probe;
        w.head(facts.rank).setZero();
        const Eigen::VectorXd projected = qr.matrixQ() * w;
        facts.nullProjection.col(c) = projected;
    }
    return facts;
}

// Whether rows of the Jacobian cannot absorb their residuals (a linearised inconsistency).
bool Inconsistent(const SparseRows& jacobian, const Eigen::VectorXd& r,
                  const std::vector<int>& rows, double tolerance) {
    Eigen::MatrixXd j(rows.size(), jacobian.cols());
    Eigen::VectorXd rr(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        j.row(i) = Eigen::RowVectorXd(jacobian.row(rows[i]));
        rr[i] = r[rows[i]];
    }
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(j);
    qr.setThreshold(kRankThreshold);
    const Eigen::VectorXd delta = qr.solve(rr);
    return (j * delta - rr).norm() > std::max(tolerance, 1e-6 * rr.norm());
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

AnalysisResult Analyse(const ComponentProblem& problem, const std::vector<double>& values,
                       bool converged, const SolveOptions& options) {
    AnalysisResult result;
    const int n = static_cast<int>(problem.unknowns.size());
    Eigen::VectorXd r;
    SparseRows jacobian;
    problem.Linearise(values.data(), r, jacobian);
    RankFacts facts;
    if (n > 0 && problem.rows > 0)
        facts =
            problem.rows <= options.denseRowLimit ? DenseFacts(jacobian) : SparseFacts(jacobian);
    result.rank = facts.rank;
    result.degreesOfFreedom = n - facts.rank;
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
