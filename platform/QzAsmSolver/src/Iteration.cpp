// Damped Gauss-Newton / Levenberg-Marquardt in its minimum-norm form: the step is
// -J^T (J J^T + lambda I)^-1 r (or the same step from J^T J), so redundant rows and free directions
// need no special case and an under-constrained geometry moves as little as possible; the
// damping follows how well each step's linear model predicted its gain, and a step the model
// misjudged turns an under-constrained iteration to a step that adds the residuals' rising
// curvature; a large component reuses its last factorisation while that still cuts the cost
// fast. It ends without converging at a stationary point, at the iteration cap or past the
// deadline.
#include "ComponentProblem.h"
#include "SparseWorkspace.h"

#include "zRCommonBase/zRTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace QzAsmSolver::detail {
namespace {

// Pivots of J J^T + lambda I within this share of its largest diagonal above lambda belong to
// rows that depend on rows eliminated before them.
constexpr double kDependentPivot = 1e-11;

// The damped normal equations of the step, in the smaller of their two forms: by rows,
// (J J^T + lambda I) y = r and the step -J^T y; by columns, (J^T J + lambda I) d = J^T r and
// the step -d. They are the same step for every lambda > 0, so the form is chosen by size
// alone. Dense or sparse; the sparse Gram pattern and the factorisation's analysis come from the
// component's workspace and are made again only when the pattern differs.
class NormalSolver {
public:
    NormalSolver(bool dense, bool byColumns, SparseWorkspace& workspace)
        : dense_(dense),
          byColumns_(byColumns),
          sparseGram_(workspace.normalGram),
          sparseCholesky_(workspace.normalFactor) {}

    // The Gram matrix of a new Jacobian; answers its largest diagonal entry.
    double SetJacobian(const SparseRows& jacobian) {
        hasCurvature_ = false;
        size_ = std::max(dense_ ? DenseGram(jacobian) : SparseGram(jacobian), 1e-300);
        return size_;
    }

    // By columns only: J^T J plus the residuals' curvature (symmetric, within the pattern of
    // J^T J: it couples only unknowns that share an equation), the matrix of the second-order
    // step.
    void SetJacobian(const SparseRows& jacobian, const Eigen::SparseMatrix<double>& curvature) {
        SetJacobian(jacobian);
        if (dense_) {
            gram_ += Eigen::MatrixXd(curvature);
            return;
        }
        curved_ = sparseGram_.Matrix();
        AddWithinPattern(curvature, curved_);
        hasCurvature_ = true;
    }

    // The step at damping lambda. Pivots no larger than lambda plus rounding belong to
    // dependent rows (or, by columns, to free directions); they are dropped, so that neither
    // blows the step up nor leaks rounding into it.
    bool Step(double lambda, const SparseRows& jacobian, const Eigen::VectorXd& r,
              Eigen::VectorXd& delta) {
        cut_ = lambda + kDependentPivot * size_;
        factorised_ = dense_ ? DenseFactorise(lambda) : SparseFactorise(lambda);
        return factorised_ && Reuse(jacobian, r, delta);
    }

    // The step for a new Jacobian and residuals through the last factorisation, made for an
    // earlier Jacobian: a chord step, which costs two triangular solves instead of a
    // factorisation.
    bool Reuse(const SparseRows& jacobian, const Eigen::VectorXd& r, Eigen::VectorXd& delta) {
        if (!factorised_)
            return false;
        const Eigen::VectorXd rhs = byColumns_ ? Eigen::VectorXd(jacobian.transpose() * r) : r;
        Eigen::VectorXd y;
        if (dense_)
            DenseSolve(rhs, y);
        else
            SparseSolve(rhs, y);
        delta = byColumns_ ? Eigen::VectorXd(-y) : Eigen::VectorXd(-(jacobian.transpose() * y));
        return delta.allFinite();
    }

    bool Dense() const { return dense_; }

private:
    static void DividePivots(const Eigen::VectorXd& pivots, double cut, Eigen::VectorXd& t) {
        for (Eigen::Index k = 0; k < t.size(); ++k)
            t[k] = pivots[k] > cut ? t[k] / pivots[k] : 0.0;
    }

    double DenseGram(const SparseRows& jacobian) {
        const Eigen::MatrixXd j(jacobian);
        const Eigen::Index size = byColumns_ ? j.cols() : j.rows();
        gram_.setZero(size, size);
        if (byColumns_)
            gram_.selfadjointView<Eigen::Lower>().rankUpdate(j.transpose());
        else
            gram_.selfadjointView<Eigen::Lower>().rankUpdate(j);
        gram_ = gram_.selfadjointView<Eigen::Lower>();
        return size ? gram_.diagonal().maxCoeff() : 0.0;
    }

    // Every diagonal entry of the Gram matrix is stored, so each damping is added in place.
    double SparseGram(const SparseRows& jacobian) {
        const Eigen::SparseMatrix<double>& gram = sparseGram_.Of(jacobian, byColumns_);
        double largest = 0.0;
        for (int at : sparseGram_.Diagonal())
            largest = std::max(largest, gram.valuePtr()[at]);
        return largest;
    }

    bool DenseFactorise(double lambda) {
        Eigen::MatrixXd a = gram_;
        a.diagonal().array() += lambda;
        ldlt_.compute(a);
        return ldlt_.info() == Eigen::Success;
    }

    void DenseSolve(const Eigen::VectorXd& rhs, Eigen::VectorXd& y) const {
        Eigen::VectorXd t = ldlt_.transpositionsP() * rhs;
        ldlt_.matrixL().solveInPlace(t);
        DividePivots(ldlt_.vectorD(), cut_, t);
        ldlt_.matrixU().solveInPlace(t);
        y = ldlt_.transpositionsP().transpose() * t;
    }

    // Adds a's entries to b's at the same places. a's pattern lies within b's but for the
    // rounding-level entries the split of an equation's curvature can leave outside it; those
    // are left out rather than let them change b's pattern and the places of its diagonal.
    static void AddWithinPattern(const Eigen::SparseMatrix<double>& a,
                                 Eigen::SparseMatrix<double>& b) {
        for (int col = 0; col < a.outerSize(); ++col) {
            const int* begin = b.innerIndexPtr() + b.outerIndexPtr()[col];
            const int* end = b.innerIndexPtr() + b.outerIndexPtr()[col + 1];
            for (Eigen::SparseMatrix<double>::InnerIterator it(a, col); it; ++it) {
                const int* at = std::lower_bound(begin, end, static_cast<int>(it.row()));
                if (at != end && *at == it.row())
                    b.valuePtr()[at - b.innerIndexPtr()] += it.value();
            }
        }
    }

    bool SparseFactorise(double lambda) {
        damped_ = hasCurvature_ ? curved_ : sparseGram_.Matrix();
        for (int at : sparseGram_.Diagonal())
            damped_.valuePtr()[at] += lambda;
        return sparseCholesky_.Factorise(damped_);
    }

    void SparseSolve(const Eigen::VectorXd& rhs, Eigen::VectorXd& y) const {
        sparseCholesky_.Solve(rhs, cut_, y);
    }

    bool dense_;
    bool byColumns_;
    double size_ = 0.0;
    Eigen::MatrixXd gram_;
    Eigen::LDLT<Eigen::MatrixXd> ldlt_;
    GramMatrix& sparseGram_;
    Eigen::SparseMatrix<double> curved_;  // the Gram matrix plus the curvature
    bool hasCurvature_ = false;
    Eigen::SparseMatrix<double> damped_;
    SparseCholesky& sparseCholesky_;
    bool factorised_ = false;
    double cut_ = 0.0;
};

double MaxAbs(const Eigen::VectorXd& r) {
    return r.size() ? r.cwiseAbs().maxCoeff() : 0.0;
}

// to = from + delta on the problem's unknowns. A step writes only the unknowns and their
// followers, so a buffer that has held values of this iteration agrees with from everywhere else
// and is not copied whole again: a small component of a large system steps at its own cost.
void Step(const ComponentProblem& problem, const std::vector<double>& from,
          const Eigen::VectorXd& delta, std::vector<double>& to) {
    if (to.size() != from.size())
        to = from;
    for (size_t i = 0; i < problem.unknowns.size(); ++i)
        to[problem.unknowns[i]] = from[problem.unknowns[i]] + problem.scales[i] * delta[i];
    problem.Sync(to);
}

// Near a solution where the Jacobian loses rank (rows that meet a direction only to second
// order, as a length along an axis meets a turn about a fixed line), Gauss-Newton halves the
// error along that direction at every step: the cost falls by about 16 per step instead of
// squaring. The doubled step then lands near the solution along it; it is taken when it lowers
// the cost further than the plain step, at the price of one more evaluation of the residuals.
constexpr double kLinearTailRatio = 1e-2;

void TryDoubledStep(const ComponentProblem& problem, const std::vector<double>& values,
                    const Eigen::VectorXd& delta, std::vector<double>& trial,
                    Eigen::VectorXd& trialR, double& trialCost, std::vector<double>& doubled,
                    Eigen::VectorXd& doubledR) {
    Step(problem, values, 2.0 * delta, doubled);
    problem.Residuals(doubled.data(), doubledR);
    const double doubledCost = doubledR.squaredNorm();
    if (doubledCost < trialCost) {
        trial.swap(doubled);
        trialR.swap(doubledR);
        trialCost = doubledCost;
    }
}

// The gradient J^T r vanishes against the sizes of J and r: a least-squares point that is not
// a solution.
bool Stationary(const SparseRows& jacobian, const Eigen::VectorXd& r) {
    const double gradient = (jacobian.transpose() * r).norm();
    return gradient <= 1e-12 * jacobian.norm() * r.norm();
}

// A chord step is kept when it cuts the cost by this factor at least; a smaller gain is not
// worth more steps on a stale factorisation.
constexpr double kChordGain = 0.25;

bool TryChordStep(const ComponentProblem& problem, NormalSolver& normal, const SparseRows& jacobian,
                  const Eigen::VectorXd& r, std::vector<double>& values, double& cost,
                  Eigen::VectorXd& delta, std::vector<double>& trial, Eigen::VectorXd& trialR) {
    if (!normal.Reuse(jacobian, r, delta))
        return false;
    Step(problem, values, delta, trial);
    problem.Residuals(trial.data(), trialR);
    const double trialCost = trialR.squaredNorm();
    if (!(trialCost < kChordGain * cost))
        return false;
    values.swap(trial);
    cost = trialCost;
    return true;
}

// The gain ratio of a step: the cost it removed against the cost its model promised to
// remove, ||r||^2 - ||r + J delta||^2 less what the model's curvature adds (curvatureCost).
// Near one the model holds; near zero or below, the step went where the residuals are far from
// its model (a nearly straight chain of lengths moved sideways, where each length changes only
// to second order).
double GainRatio(const SparseRows& jacobian, const Eigen::VectorXd& r, double cost,
                 const Eigen::VectorXd& delta, double trialCost, double curvatureCost) {
    const double predicted = cost - (r + jacobian * delta).squaredNorm() - curvatureCost;
    return predicted > 0.0 ? (cost - trialCost) / predicted : 0.0;
}

// A step at or above this gain lowers the damping tenfold, so a well-conditioned system keeps
// taking the plain Gauss-Newton step; between the two gains the damping eases off smoothly;
// below the poor gain it rises, turning the next step from the minimum-norm step toward the
// gradient, whose moves the linear model does predict.
constexpr double kGoodGain = 0.9;
constexpr double kPoorGain = 0.25;
// The damping that a poor or rejected step raises to at once, against the largest Gram
// diagonal: of the order of the small singular values squared that such steps come from, so
// that no iterations are spent climbing to it tenfold at a time.
constexpr double kPoorStepDamping = 1e-3;

double DampingAfterStep(double lambda, double gain, double size, double lambdaMin) {
    if (gain >= kGoodGain)
        return std::max(lambda * 0.1, lambdaMin);
    if (gain >= kPoorGain) {
        const double ease = std::max(1.0 / 3.0, 1.0 - std::pow(2.0 * gain - 1.0, 3));
        return std::max(lambda * ease, lambdaMin);
    }
    return std::max(lambda * 4.0, kPoorStepDamping * size);
}

double DampingAfterRejection(double lambda, double size) {
    return std::max(lambda * 10.0, kPoorStepDamping * size);
}

// The second-order step. Where the residuals curve along a step, the linear model misjudges
// it: the links of a nearly straight chain, moved sideways, lengthen by the square of the move,
// and the minimum-norm step, which finds sideways moves cheap, takes them far. Newton's model
// of the cost adds sum r_i H_i (H_i the Hessian of row i) to J^T J; its part that raises the
// cost (positive semi-definite, equation by equation) damps exactly those moves and leaves
// the directions where the linear model holds alone, so the chain shortens along itself. The
// rows' Hessians come from differences of the analytic Jacobians; an equation already
// satisfied adds nothing, so near a solution the step is Gauss-Newton's again.
constexpr double kCurvatureProbe = 1e-6;  // in scaled unknowns
constexpr double kCurvatureNoise = 1e-5;  // of an equation's largest curvature

// One equation's weighted Hessian sum r_i H_i over its local parameters, in scaled unknowns,
// from differences of its Jacobian; column gives each local parameter's unknown (-1 for a
// fixed one), whose row and column stay zero. values is moved one parameter at a time and
// restored exactly.
Eigen::MatrixXd WeightedHessian(const ComponentProblem& problem, const Equation& e,
                                const std::vector<int>& column, const double* r,
                                std::vector<double>& values) {
    const auto& ids = e.Parameters();
    const int rows = e.Rows();
    const int m = static_cast<int>(ids.size());
    std::vector<double> rowsAt(rows), base(rows * m), moved(rows * m);
    e.Evaluate(values.data(), rowsAt.data(), base.data());
    Eigen::MatrixXd w = Eigen::MatrixXd::Zero(m, m);
    for (int i = 0; i < m; ++i) {
        if (column[i] < 0)
            continue;
        const double scale = problem.scales[column[i]];
        const double h = kCurvatureProbe * scale;
        const double kept = values[ids[i]];
        values[ids[i]] = kept + h;
        e.Evaluate(values.data(), rowsAt.data(), moved.data());
        values[ids[i]] = kept;
        for (int row = 0; row < rows; ++row)
            for (int j = 0; j < m; ++j)
                if (column[j] >= 0)
                    w(i, j) += r[row] * (moved[row * m + j] - base[row * m + j]) / h * scale *
                               problem.scales[column[j]];
    }
    return 0.5 * (w + w.transpose());
}

// Equation k's weighted Hessian cut to its positive part, added as entries at the unknowns'
// columns.
void AddEquationCurvature(const ComponentProblem& problem, size_t k, const double* r,
                          std::vector<double>& values,
                          std::vector<Eigen::Triplet<double>>& entries) {
    const Equation& e = *problem.equations[k];
    const int m = static_cast<int>(e.Parameters().size());
    // The unknown of each local parameter, read off the pattern's first row of the equation.
    std::vector<int> column(m, -1);
    for (int i = 0; i < m; ++i) {
        const int slot = problem.slots[k][i];
        column[i] = slot >= 0 ? problem.pattern.innerIndexPtr()[slot] : -1;
    }
    const Eigen::MatrixXd w = WeightedHessian(problem, e, column, r, values);
    // Values where an equation stops being a number leave its curvature out.
    if (m == 0 || !w.allFinite())
        return;
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(w);
    if (eigen.info() != Eigen::Success)
        return;
    // Eigenvalues within the differences' error of zero are dropped with the falling ones.
    const Eigen::VectorXd& curvatures = eigen.eigenvalues();
    const double noise = kCurvatureNoise * curvatures.cwiseAbs().maxCoeff();
    if (!(curvatures.maxCoeff() > noise))
        return;
    const Eigen::VectorXd rising = (curvatures.array() > noise).select(curvatures, 0.0);
    const Eigen::MatrixXd part =
        eigen.eigenvectors() * rising.asDiagonal() * eigen.eigenvectors().transpose();
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            if (column[i] >= 0 && column[j] >= 0 && part(i, j) != 0.0)
                entries.emplace_back(column[i], column[j], part(i, j));
}

// The rising part of the residuals' curvature over the component, from the equations whose
// rows are not yet within tolerance.
void Curvature(const ComponentProblem& problem, const Eigen::VectorXd& r, double tolerance,
               std::vector<double>& values, Eigen::SparseMatrix<double>& curvature) {
    std::vector<Eigen::Triplet<double>> entries;
    for (size_t k = 0; k < problem.equations.size(); ++k) {
        const double* rows = r.data() + problem.rowOffset[k];
        const int count = problem.equations[k]->Rows();
        if (std::any_of(rows, rows + count, [&](double x) { return std::abs(x) > tolerance; }))
            AddEquationCurvature(problem, k, rows, values, entries);
    }
    const int n = static_cast<int>(problem.unknowns.size());
    curvature.resize(n, n);
    curvature.setFromTriplets(entries.begin(), entries.end());
}

// The step rule in force: the minimum-norm Gauss-Newton step, until a step its linear model
// misjudged (rejected, or of poor gain) turns it to the second-order step for the rest of the
// iteration. Only a minimum-norm step turns: where there are more rows than unknowns, no free
// direction invites moves the linear model cannot see. The second-order step is by columns,
// dense while the unknowns are few enough.
class StepRule {
public:
    // The minimum-norm step works in the component's kept workspace; the second-order one,
    // seldom needed, in its own, made when the rule turns.
    StepRule(const ComponentProblem& problem, const SolveOptions& options,
             SparseWorkspace& workspace)
        : problem_(problem),
          tolerance_(options.residualTolerance),
          secondOrderDense_(problem.unknowns.size() <= static_cast<size_t>(options.denseRowLimit)),
          byColumns_(problem.unknowns.size() < static_cast<size_t>(problem.rows)),
          plain_(problem.rows <= options.denseRowLimit, byColumns_, workspace) {}

    NormalSolver& Solver() { return secondOrder_ ? secondOrder_->solver : plain_; }

    // Forms the first matrix, of the minimum-norm step; answers the largest diagonal entry of
    // its Gram matrix, the measure of the damping.
    double Start(const SparseRows& jacobian) { return plain_.SetJacobian(jacobian); }

    // Forms the matrix of the step in force at the values of jacobian and r.
    void SetJacobian(const SparseRows& jacobian, const Eigen::VectorXd& r,
                     std::vector<double>& values) {
        if (!secondOrder_) {
            plain_.SetJacobian(jacobian);
            return;
        }
        if (!curvatureFresh_)
            Curvature(problem_, r, tolerance_, values, curvature_);
        curvatureFresh_ = false;
        secondOrder_->solver.SetJacobian(jacobian, curvature_);
    }

    // Turns to the second-order step at the values of jacobian and r, unless the residuals
    // there have no rising curvature (links too short only lengthen when moved sideways, which
    // the linear model errs on the safe side of); true when this call turned the rule. The
    // caller forms the new matrix.
    bool TurnToSecondOrder(const Eigen::VectorXd& r, std::vector<double>& values) {
        if (secondOrder_ || byColumns_)
            return false;
        Curvature(problem_, r, tolerance_, values, curvature_);
        if (curvature_.nonZeros() == 0)
            return false;
        secondOrder_ = std::make_unique<SecondOrder>(secondOrderDense_);
        curvatureFresh_ = true;
        return true;
    }

    // What the curvature adds to the cost the model predicts after delta.
    double CurvatureCost(const Eigen::VectorXd& delta) const {
        return secondOrder_ ? delta.dot(curvature_ * delta) : 0.0;
    }

private:
    struct SecondOrder {
        explicit SecondOrder(bool dense) : solver(dense, true, workspace) {}
        SparseWorkspace workspace;  // before the solver, which holds references into it
        NormalSolver solver;
    };

    const ComponentProblem& problem_;
    double tolerance_;
    bool secondOrderDense_;
    bool byColumns_;
    NormalSolver plain_;
    std::unique_ptr<SecondOrder> secondOrder_;
    bool curvatureFresh_ = false;  // curvature_ is of the values the rule turned at
    Eigen::SparseMatrix<double> curvature_;
};

}  // namespace

IterationResult Iterate(const ComponentProblem& problem, std::vector<double>& values,
                        const SolveOptions& options, const zRTimer& clock, double deadline,
                        SparseWorkspace& workspace) {
    IterationResult result;
    Eigen::VectorXd& r = result.residuals;
    SparseRows& jacobian = result.jacobian;
    Eigen::VectorXd trialR;
    problem.Linearise(values.data(), r, jacobian);
    result.maxResidual = MaxAbs(r);
    // Values that are not numbers cannot be solved from.
    if (!r.allFinite() ||
        !Eigen::VectorXd::Map(jacobian.valuePtr(), jacobian.nonZeros()).allFinite()) {
        result.maxResidual = std::numeric_limits<double>::infinity();
        return result;
    }
    if (result.maxResidual <= options.residualTolerance || problem.unknowns.empty()) {
        result.converged = result.maxResidual <= options.residualTolerance;
        return result;
    }
    StepRule rule(problem, options, workspace);
    const double size = rule.Start(jacobian);
    const double lambdaMin = 1e-12 * size, lambdaMax = 1e8 * size;
    double lambda = 1e-10 * size;
    double cost = r.squaredNorm();
    int slowSteps = 0;
    bool linearTail = false;
    std::vector<double> trial, doubled;
    Eigen::VectorXd doubledR;
    Eigen::VectorXd delta;
    // A sparse factorisation costs far more than an evaluation: after a step that was accepted
    // the next one first tries the last factorisation (a chord step), and the Gram matrix of
    // the new Jacobian is formed and factorised only when that step does not gain enough.
    bool chordReady = false;
    // Linearises at the values a step was accepted to; true when the iteration ends there,
    // converged or at a stationary point.
    auto linearisedEnds = [&] {
        problem.Linearise(values.data(), r, jacobian);
        result.maxResidual = MaxAbs(r);
        result.converged = result.maxResidual <= options.residualTolerance;
        return result.converged || Stationary(jacobian, r);
    };
    while (result.iterations < options.iterationCap && clock.ElapsedSeconds() < deadline) {
        ++result.iterations;
        if (chordReady) {
            chordReady = false;
            if (TryChordStep(problem, rule.Solver(), jacobian, r, values, cost, delta, trial,
                             trialR)) {
                if (linearisedEnds())
                    break;
                chordReady = true;
                continue;
            }
            rule.SetJacobian(jacobian, r, values);
        }
        if (!rule.Solver().Step(lambda, jacobian, r, delta)) {
            lambda *= 10.0;
            if (lambda > lambdaMax)
                break;
            continue;
        }
        Step(problem, values, delta, trial);
        problem.Residuals(trial.data(), trialR);
        double trialCost = trialR.squaredNorm();
        const double gain =
            GainRatio(jacobian, r, cost, delta, trialCost, rule.CurvatureCost(delta));
        if (linearTail && trialCost < cost) {
            TryDoubledStep(problem, values, delta, trial, trialR, trialCost, doubled, doubledR);
        }
        if (!(trialCost < cost)) {
            // The damping stays where it was: the curvature now damps the moves that misled
            // the model.
            if (rule.TurnToSecondOrder(r, values)) {
                rule.SetJacobian(jacobian, r, values);
                continue;
            }
            lambda = DampingAfterRejection(lambda, size);
            if (lambda > lambdaMax)
                break;
            continue;
        }
        // A step that barely lowers the cost, again and again, is a stationary point.
        slowSteps = trialCost > cost * (1.0 - 1e-10) ? slowSteps + 1 : 0;
        linearTail = trialCost > kLinearTailRatio * cost;
        values.swap(trial);
        cost = trialCost;
        if (linearisedEnds() || slowSteps >= 4)
            break;
        if (gain >= kPoorGain || !rule.TurnToSecondOrder(r, values))
            lambda = DampingAfterStep(lambda, gain, size, lambdaMin);
        if (!rule.Solver().Dense())
            chordReady = true;
        else
            rule.SetJacobian(jacobian, r, values);
    }
    return result;
}

}  // namespace QzAsmSolver::detail
