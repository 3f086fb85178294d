// Damped Gauss-Newton / Levenberg-Marquardt in its minimum-norm form: the step is
// -J^T (J J^T + lambda I)^-1 r, so redundant rows and free directions need no special case and
// an under-constrained geometry moves as little as possible. It ends without converging at a
// stationary point, at the iteration cap or past the deadline.
#include "ComponentProblem.h"

#include "zRCommonBase/zRTimer.h"

#include <Eigen/SparseCholesky>

#include <algorithm>
#include <cmath>

namespace QzAsmSolver::detail {
namespace {

// Solves (J J^T + lambda I) y = r, dense or sparse; the sparse pattern is analysed once.
class NormalSolver {
public:
    explicit NormalSolver(bool dense) : dense_(dense) {}

    // J J^T for a new Jacobian; answers its largest diagonal entry.
    double SetJacobian(const SparseRows& jacobian) {
        if (dense_) {
            const Eigen::MatrixXd j(jacobian);
            gram_.resize(j.rows(), j.rows());
            gram_.setZero();
            gram_.selfadjointView<Eigen::Lower>().rankUpdate(j);
            gram_ = gram_.selfadjointView<Eigen::Lower>();
            return gram_.rows() ? gram_.diagonal().maxCoeff() : 0.0;
        }
        colGram_ = jacobian * jacobian.transpose();
        if (identity_.rows() != colGram_.rows()) {
            identity_.resize(colGram_.rows(), colGram_.cols());
            identity_.setIdentity();
        }
        return colGram_.rows() ? Eigen::VectorXd(colGram_.diagonal()).maxCoeff() : 0.0;
    }

    bool Solve(double lambda, const Eigen::VectorXd& r, Eigen::VectorXd& y) {
        if (dense_) {
            Eigen::MatrixXd a = gram_;
            a.diagonal().array() += lambda;
            ldlt_.compute(a);
            if (ldlt_.info() != Eigen::Success)
                return false;
            y = ldlt_.solve(r);
            return y.allFinite();
        }
        const Eigen::SparseMatrix<double> a = colGram_ + lambda * identity_;
        if (!analysed_) {
            sparseLdlt_.analyzePattern(a);
            analysed_ = true;
        }
        sparseLdlt_.factorize(a);
        if (sparseLdlt_.info() != Eigen::Success)
            return false;
        y = sparseLdlt_.solve(r);
        return y.allFinite();
    }

private:
    bool dense_;
    Eigen::MatrixXd gram_;
    Eigen::LDLT<Eigen::MatrixXd> ldlt_;
    Eigen::SparseMatrix<double> colGram_, identity_;
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> sparseLdlt_;
    bool analysed_ = false;
};

double MaxAbs(const Eigen::VectorXd& r) {
    return r.size() ? r.cwiseAbs().maxCoeff() : 0.0;
}

void Step(const ComponentProblem& problem, const std::vector<double>& from,
          const Eigen::VectorXd& delta, std::vector<double>& to) {
    to = from;
    for (size_t i = 0; i < problem.unknowns.size(); ++i)
        to[problem.unknowns[i]] += problem.scales[i] * delta[i];
}

}  // namespace

IterationResult Iterate(const ComponentProblem& problem, std::vector<double>& values,
                        const SolveOptions& options, const zRTimer& clock, double deadline) {
    IterationResult result;
    Eigen::VectorXd r, trialR, y;
    SparseRows jacobian;
    problem.Linearise(values.data(), r, jacobian);
    result.maxResidual = MaxAbs(r);
    if (result.maxResidual <= options.residualTolerance || problem.unknowns.empty()) {
        result.converged = result.maxResidual <= options.residualTolerance;
        return result;
    }
    NormalSolver normal(problem.rows <= options.denseRowLimit);
    const double size = std::max(normal.SetJacobian(jacobian), 1e-300);
    const double lambdaMin = 1e-12 * size, lambdaMax = 1e8 * size;
    double lambda = 1e-10 * size;
    double cost = r.squaredNorm();
    int slowSteps = 0;
    std::vector<double> trial;
    while (result.iterations < options.iterationCap && clock.ElapsedSeconds() < deadline) {
        ++result.iterations;
        if (!normal.Solve(lambda, r, y)) {
            lambda *= 10.0;
            if (lambda > lambdaMax)
                break;
            continue;
        }
        const Eigen::VectorXd delta = -(jacobian.transpose() * y);
        Step(problem, values, delta, trial);
        problem.Residuals(trial.data(), trialR);
        const double trialCost = trialR.squaredNorm();
        if (!(trialCost < cost)) {
            lambda *= 10.0;
            if (lambda > lambdaMax)
                break;
            continue;
        }
        // A step that barely lowers the cost, again and again, is a stationary point.
        slowSteps = trialCost > cost * (1.0 - 1e-10) ? slowSteps + 1 : 0;
        values.swap(trial);
        cost = trialCost;
        lambda = std::max(lambda * 0.1, lambdaMin);
        problem.Linearise(values.data(), r, jacobian);
        result.maxResidual = MaxAbs(r);
        if (result.maxResidual <= options.residualTolerance) {
            result.converged = true;
            break;
        }
        if (slowSteps >= 4)
            break;
        normal.SetJacobian(jacobian);
    }
    return result;
}

}  // namespace QzAsmSolver::detail
