// The sparse factorisation of a symmetric positive semi-definite matrix plus a positive shift, and
// the solve that drops its pivots at or below a cut. CHOLMOD does the work; Eigen's simplicial
// LDL^T serves when CHOLMOD meets a pivot it cannot take or fails.
#pragma once

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <memory>
#include <vector>

namespace QzAsmSolver::detail {

class SparseCholesky {
public:
    SparseCholesky();
    ~SparseCholesky();
    SparseCholesky(const SparseCholesky&) = delete;
    SparseCholesky& operator=(const SparseCholesky&) = delete;

    // Factorises a, symmetric with both triangles stored (compressed, sorted); the ordering and
    // the symbolic analysis are made once per pattern and kept while a's pattern is the same,
    // entry for entry. False when neither factorisation succeeds.
    bool Factorise(const Eigen::SparseMatrix<double>& a);

    // y = A^-1 rhs through the factors A = P^T L D L^T P, with every pivot of D no larger than cut
    // taken as zero: its component of y is dropped instead of blown up.
    void Solve(const Eigen::VectorXd& rhs, double cut, Eigen::VectorXd& y) const;

    // The pivot of D that row and column i of a (in a's own order) was eliminated with: how
    // much of it is left once every row eliminated before it is taken out.
    double PivotAt(Eigen::Index i) const;

private:
    struct Cholmod;
    bool SamePattern(const Eigen::SparseMatrix<double>& a) const;
    bool FactoriseSimplicial(const Eigen::SparseMatrix<double>& a);

    std::unique_ptr<Cholmod> cholmod_;
    bool useCholmod_ = false;
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> simplicial_;
    bool simplicialAnalysed_ = false;
    std::vector<int> outer_, inner_;  // the pattern the analyses were made for
};

}  // namespace QzAsmSolver::detail
