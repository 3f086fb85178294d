// One connected component as a least-squares problem: its equations, its unknowns (free
// parameters, scaled) and the fixed sparsity of its Jacobian; the damped Gauss-Newton
// iteration and the rank analysis that run on it. Nothing here throws; a failure to converge
// is the iteration's answer, not an error.
#pragma once

#include "QzAsmSolver/Equation.h"
#include "QzAsmSolver/SolverTypes.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>

#include <vector>

class zRTimer;

namespace QzAsmSolver::detail {

struct SparseWorkspace;

using SparseRows = Eigen::SparseMatrix<double, Eigen::RowMajor>;

struct ComponentProblem {
    std::vector<const Equation*> equations;  // ascending constraint id
    std::vector<int> rowOffset;              // first row of each equation
    int rows = 0;
    std::vector<ParameterId> unknowns;  // by first use in the equations
    std::vector<double> scales;         // per unknown
    // Per equation, per local parameter: the position of its Jacobian entries in the value
    // array of the fixed pattern, row by row (-1 for a fixed parameter).
    std::vector<std::vector<int>> slots;
    SparseRows pattern;  // rows x unknowns
    // Parameters merged into another by a coincidence: (follower, representative). A follower
    // reads its representative's column and takes its value after every step.
    std::vector<std::pair<ParameterId, ParameterId>> followers;

    // Gives every follower its representative's value.
    void Sync(std::vector<double>& values) const {
        for (const auto& [follower, representative] : followers)
            values[follower] = values[representative];
    }

    // Builds the pattern; column maps ParameterId to the unknown's index or -1.
    void Build(const std::vector<int>& column);
    // Residuals at values (indexed by ParameterId).
    void Residuals(const double* values, Eigen::VectorXd& r) const;
    // Residuals and the Jacobian in scaled unknowns (columns times their scales).
    void Linearise(const double* values, Eigen::VectorXd& r, SparseRows& jacobian) const;
};

struct IterationResult {
    bool converged = false;
    int iterations = 0;
    double maxResidual = 0.0;
    // Residuals and scaled Jacobian at the values the iteration ended on.
    Eigen::VectorXd residuals;
    SparseRows jacobian;
};

// Damped Gauss-Newton with minimum-norm steps (J^T (J J^T + lambda I)^-1 r), turning to a
// step with the residuals' curvature where the linear model misjudges one, dense or sparse
// by size, on values in place; stops at the tolerance, at a stationary point, at the iteration
// cap or when the clock passes deadline seconds.
// A large component's sparse matrices and factorisations are made in, or refilled from,
// workspace.
IterationResult Iterate(const ComponentProblem& problem, std::vector<double>& values,
                        const SolveOptions& options, const zRTimer& clock, double deadline,
                        SparseWorkspace& workspace);

struct AnalysisResult {
    int rank = 0;
    int degreesOfFreedom = 0;
    std::vector<char> unknownFree;  // per unknown: some freedom is left
    std::vector<int> redundant;     // equation indices inside the problem
    std::vector<int> conflicting;   // equation indices; only for an unconverged problem
};

// Rank analysis of the linearisation the iteration ended on: rank, freedom per unknown,
// redundant equations, and for an unconverged problem the smallest dependent set of
// unsatisfied equations.
AnalysisResult Analyse(const ComponentProblem& problem, const IterationResult& iteration,
                       const SolveOptions& options, SparseWorkspace& workspace);

}  // namespace QzAsmSolver::detail
