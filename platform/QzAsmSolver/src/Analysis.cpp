// Rank analysis at the solution: a rank-revealing factorisation (dense: ColPivHouseholderQR of
// J^T; sparse: the pivots of LDL^T of the Gram matrix of the earliest structurally independent
// rows, or of J J^T where those numbers are not clear-cut) gives the rank, the independent rows
// (so the redundant equations) and the null space of J (so which unknowns keep some freedom). For
// a component that did not converge, the unsatisfied rows are narrowed to the smallest dependent
// set.
#include "ComponentProblem.h"
#include "SparseWorkspace.h"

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

// Random directions with entries of magnitude 0.5 to 1, the same for the same seed.
Eigen::MatrixXd RandomDirections(int n, int count, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> magnitude(0.5, 1.0);
    Eigen::MatrixXd z(n, count);
    for (int c = 0; c < count; ++c)
        for (int i = 0; i < n; ++i)
            z(i, c) = (generator() & 1u ? 1.0 : -1.0) * magnitude(generator);
    return z;
}

// Two fixed random probes: the projection of a random vector onto the null space of J is
// non-zero exactly on the unknowns that some free direction moves.
Eigen::MatrixXd Probes(int n) {
    return RandomDirections(n, 2, 20261227u);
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

// Entries below this share of their row's largest are left out of the structure the matching
// sees: rounding leaves such entries where a derivative vanishes at the solution.
constexpr double kStructuralEntry = 1e-8;
// The fast path decides only where the numbers leave no doubt: pivots of the matched rows' Gram
// matrix must stay this far above the rank cut, and every other row must lie in their span to
// this share of its size; anything less clear-cut goes to the full factorisation.
// For a row's part off a span, relative to the largest row, the same margins are the square
// roots.
constexpr double kClearPivot = 1e-8;
constexpr double kClearlyDependentPivot = 1e-12;
constexpr double kClearlyOutside = 1e-4;
constexpr double kClearlyInside = 1e-6;

// Rows of the Jacobian matched to distinct columns, earliest rows first. An augmenting-path
// matching that takes the rows in order never unmatches a row, so the matched rows are the
// earliest structurally independent set. A search that fails leaves every column it visited
// matched to rows that reach no other column, so later searches skip those columns for good.
std::vector<int> EarliestMatchedRows(const SparseRows& jacobian) {
    const int m = static_cast<int>(jacobian.rows()), n = static_cast<int>(jacobian.cols());
    const int* outer = jacobian.outerIndexPtr();
    const int* inner = jacobian.innerIndexPtr();
    const double* value = jacobian.valuePtr();
    std::vector<double> rowCut(m, 0.0);
    for (int row = 0; row < m; ++row) {
        for (int k = outer[row]; k < outer[row + 1]; ++k)
            rowCut[row] = std::max(rowCut[row], std::abs(value[k]));
        rowCut[row] *= kStructuralEntry;
    }
    auto present = [&](int row, int k) {
        return std::abs(value[k]) > rowCut[row];
    };
    std::vector<int> rowOfColumn(n, -1), visited(n, -1);
    std::vector<char> dead(n, 0);
    struct Frame {
        int row, next, through;
    };
    std::vector<Frame> path;
    std::vector<int> seen, matched;
    for (int start = 0; start < m; ++start) {
        bool found = false;
        for (int k = outer[start]; k < outer[start + 1] && !found; ++k)
            if (present(start, k) && rowOfColumn[inner[k]] < 0 && !dead[inner[k]]) {
                rowOfColumn[inner[k]] = start;
                found = true;
            }
        path.assign(1, {start, outer[start], -1});
        seen.clear();
        while (!found && !path.empty()) {
            Frame& top = path.back();
            if (top.next == outer[top.row + 1]) {
                path.pop_back();
                continue;
            }
            const int k = top.next++;
            const int c = inner[k];
            if (!present(top.row, k) || dead[c] || visited[c] == start)
                continue;
            visited[c] = start;
            seen.push_back(c);
            top.through = c;
            if (rowOfColumn[c] < 0) {
                for (const Frame& f : path)
                    rowOfColumn[f.through] = f.row;
                found = true;
            } else {
                path.push_back({rowOfColumn[c], outer[rowOfColumn[c]], -1});
            }
        }
        if (found)
            matched.push_back(start);
        else
            for (int c : seen)
                dead[c] = 1;
    }
    return matched;
}

// The rows a matching picked and the Cholesky factors of their Gram matrix (shifted, as for all
// rows): smaller and sparser than the Gram matrix of all rows, and the projection onto the null
// space of the picked rows.
class MatchedRows {
public:
    MatchedRows(const SparseRows& jacobian, std::vector<int> picked, double shift,
                SparseWorkspace& workspace)
        : picked_(std::move(picked)),
          rows_(static_cast<Eigen::Index>(picked_.size()), jacobian.cols()),
          shift_(shift),
          gram_(workspace.rankGram),
          cholesky_(workspace.rankFactor) {
        std::vector<Eigen::Triplet<double>> entries;
        for (size_t i = 0; i < picked_.size(); ++i)
            for (SparseRows::InnerIterator it(jacobian, picked_[i]); it; ++it)
                entries.emplace_back(static_cast<int>(i), static_cast<int>(it.col()), it.value());
        rows_.setFromTriplets(entries.begin(), entries.end());
        Factorise();
    }

    // Takes the i-th picked rows whose mark is set out of the span: their entries become zeros,
    // so the Gram matrix keeps its pattern (and its symbolic analysis) and those rows meet no
    // other, with the shift alone as their pivot and nothing of them in a projection.
    void Drop(const std::vector<char>& dropped) {
        for (Eigen::Index i = 0; i < rows_.outerSize(); ++i)
            if (dropped[static_cast<size_t>(i)])
                for (SparseRows::InnerIterator it(rows_, i); it; ++it)
                    it.valueRef() = 0.0;
        Factorise();
    }

    bool Factorised() const { return factorised_; }
    const std::vector<int>& Picked() const { return picked_; }
    // The pivot of the i-th picked row.
    double Pivot(size_t i) const { return cholesky_.PivotAt(static_cast<Eigen::Index>(i)); }
    // The part of v off the span of the picked rows; meaningful once no picked row depends on
    // the others.
    template <class Matrix>
    Eigen::MatrixXd Project(const Matrix& v) const {
        const Eigen::MatrixXd seen = rows_ * v;
        Eigen::MatrixXd y(seen.rows(), seen.cols());
        Eigen::VectorXd column;
        for (Eigen::Index c = 0; c < seen.cols(); ++c) {
            // Every pivot is at least the shift: nothing is dropped.
            cholesky_.Solve(seen.col(c), 0.0, column);
            y.col(c) = column;
        }
        return v - rows_.transpose() * y;
    }

private:
    void Factorise() {
        Eigen::SparseMatrix<double> gram = gram_.Of(rows_, false);
        for (int at : gram_.Diagonal())
            gram.valuePtr()[at] += shift_;
        factorised_ = cholesky_.Factorise(gram);
    }

    std::vector<int> picked_;
    SparseRows rows_;
    double shift_;
    GramMatrix& gram_;
    SparseCholesky& cholesky_;
    bool factorised_ = false;
};

// The rows outside the span of the kept matched rows that widen it, earliest first: their parts
// off that span, seen through random directions of its null space, chosen greedily. As many
// directions as the matching lost rows, plus two, see every part that matters; false when the
// choice fills them (more may be missing) or a row is neither clearly in nor clearly out.
bool WideningRows(const SparseRows& jacobian, const MatchedRows& matched,
                  const std::vector<char>& kept, int lost, double scale,
                  std::vector<int>& widening) {
    const int count = lost + 2;
    const Eigen::MatrixXd directions =
        matched.Project(RandomDirections(static_cast<int>(jacobian.cols()), count, 20261228u));
    const Eigen::MatrixXd seen = jacobian * directions;
    Eigen::MatrixXd basis(count, count);
    int size = 0;
    for (int row = 0; row < jacobian.rows(); ++row) {
        if (kept[row])
            continue;
        Eigen::VectorXd v = seen.row(row).transpose();
        for (int pass = 0; pass < 2; ++pass)
            for (int b = 0; b < size; ++b)
                v -= basis.col(b).dot(v) * basis.col(b);
        const double norm = v.norm();
        if (norm > kClearlyOutside * scale) {
            if (size + 1 == count)
                return false;
            basis.col(size++) = v / norm;
            widening.push_back(row);
        } else if (norm > kClearlyInside * scale) {
            return false;
        }
    }
    return true;
}

// The rank facts from the earliest matched rows: the pivots of their Gram matrix show which
// depend on others, the rows that widen the span of the rest take their place, and random probes
// of the null projection confirm that every row lies in the span found. False when the numbers
// are not clear-cut.
bool MatchedFacts(const SparseRows& jacobian, RankFacts& facts, SparseWorkspace& workspace) {
    const int m = static_cast<int>(jacobian.rows()), n = static_cast<int>(jacobian.cols());
    double largest = 1e-300;
    for (int row = 0; row < m; ++row)
        largest = std::max(largest, jacobian.row(row).squaredNorm());
    MatchedRows matched(jacobian, EarliestMatchedRows(jacobian), kPivotShift * largest, workspace);
    if (!matched.Factorised())
        return false;
    std::vector<char> kept(m, 0), dropped(matched.Picked().size(), 0);
    int lost = 0;
    for (size_t i = 0; i < matched.Picked().size(); ++i) {
        const double pivot = matched.Pivot(i);
        if (pivot > kClearPivot * largest)
            kept[matched.Picked()[i]] = 1;
        else if (pivot > kClearlyDependentPivot * largest)
            return false;
        else
            dropped[i] = 1, ++lost;
    }
    const double scale = std::sqrt(largest);
    // The span of the kept rows, factorised with the dependent ones dropped: a projection
    // through their vanishing pivots would carry the rounding of those pivots into every
    // widening row.
    std::vector<int> keptRows;
    for (int row = 0; row < m; ++row)
        if (kept[row])
            keptRows.push_back(row);
    if (lost)
        matched.Drop(dropped);
    const MatchedRows& independent = matched;
    if (!independent.Factorised())
        return false;
    std::vector<int> widening;
    if (!WideningRows(jacobian, independent, kept, lost, scale, widening))
        return false;
    facts.independentRows = keptRows;
    facts.independentRows.insert(facts.independentRows.end(), widening.begin(), widening.end());
    std::sort(facts.independentRows.begin(), facts.independentRows.end());
    facts.rank = static_cast<int>(facts.independentRows.size());
    // The null projection of all rows: that of the matched rows, less the parts the widening
    // rows add to their span.
    facts.nullProjection = independent.Project(Probes(n));
    if (!widening.empty()) {
        Eigen::MatrixXd parts(n, static_cast<Eigen::Index>(widening.size()));
        for (size_t i = 0; i < widening.size(); ++i)
            parts.col(static_cast<Eigen::Index>(i)) =
                independent.Project(Eigen::VectorXd(jacobian.row(widening[i]).transpose()));
        const Eigen::HouseholderQR<Eigen::MatrixXd> qr(parts);
        const Eigen::MatrixXd q = qr.householderQ() * Eigen::MatrixXd::Identity(n, parts.cols());
        facts.nullProjection -= q * (q.transpose() * facts.nullProjection);
    }
    const Eigen::MatrixXd outside = jacobian * facts.nullProjection;
    return outside.cwiseAbs().maxCoeff() <= kClearlyInside * scale;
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

RankFacts SparseFacts(const SparseRows& jacobian, SparseWorkspace& workspace) {
    RankFacts facts;
    if (MatchedFacts(jacobian, facts, workspace))
        return facts;
    return PivotFacts(jacobian);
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
                       const SolveOptions& options, SparseWorkspace& workspace) {
    AnalysisResult result;
    const int n = static_cast<int>(problem.unknowns.size());
    const Eigen::VectorXd& r = iteration.residuals;
    const SparseRows& jacobian = iteration.jacobian;
    const bool converged = iteration.converged;
    RankFacts facts;
    const bool finite =
        r.allFinite() && Eigen::VectorXd::Map(jacobian.valuePtr(), jacobian.nonZeros()).allFinite();
    if (n > 0 && problem.rows > 0 && finite)
        facts = problem.rows <= options.denseRowLimit ? DenseFacts(jacobian)
                                                      : SparseFacts(jacobian, workspace);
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
