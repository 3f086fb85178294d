// The sparse factorisation of the normal equations: solves of positive definite matrices, the
// dropped pivot of a free direction, the fallback past a non-positive pivot, a changed pattern.
#include "SparseCholesky.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using QzAsmSolver::detail::SparseCholesky;
using Matrix = Eigen::SparseMatrix<double>;

// The graph Laplacian of a side x side x side lattice plus shift on the diagonal: positive
// semi-definite with the constant vector as its one free direction when shift is zero, and
// large enough that the supernodal factorisation finds real supernodes.
Matrix LatticeLaplacian(int side, double shift) {
    const int n = side * side * side;
    auto index = [side](int x, int y, int z) {
        return (z * side + y) * side + x;
    };
    std::vector<Eigen::Triplet<double>> entries;
    auto link = [&entries](int a, int b) {
        entries.emplace_back(a, a, 1.0);
        entries.emplace_back(b, b, 1.0);
        entries.emplace_back(a, b, -1.0);
        entries.emplace_back(b, a, -1.0);
    };
    for (int z = 0; z < side; ++z)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                if (x + 1 < side)
                    link(index(x, y, z), index(x + 1, y, z));
                if (y + 1 < side)
                    link(index(x, y, z), index(x, y + 1, z));
                if (z + 1 < side)
                    link(index(x, y, z), index(x, y, z + 1));
                entries.emplace_back(index(x, y, z), index(x, y, z), shift);
            }
    Matrix a(n, n);
    a.setFromTriplets(entries.begin(), entries.end());
    a.makeCompressed();
    return a;
}

constexpr double kNoCut = std::numeric_limits<double>::lowest();

// a with its rows and columns renumbered: the same size and entry count, another pattern.
Matrix Renumbered(const Matrix& a, int stride) {
    Eigen::VectorXi to(a.rows());
    for (Eigen::Index k = 0; k < a.rows(); ++k)
        to[k] = static_cast<int>((k * stride) % a.rows());
    const Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> p(to);
    Matrix b = p * a * p.transpose();
    b.makeCompressed();
    return b;
}

TEST(SparseCholeskyTest, AnalysesAgainAPatternOfTheSameSizeAndCount) {
    const Matrix lattice = LatticeLaplacian(12, 0.5);
    const Matrix renumbered = Renumbered(lattice, 7919);
    ASSERT_EQ(renumbered.nonZeros(), lattice.nonZeros());
    SparseCholesky cholesky;
    for (const Matrix* a : {&lattice, &renumbered, &lattice}) {
        const Eigen::VectorXd rhs = Eigen::VectorXd::LinSpaced(a->rows(), -1.0, 2.0);
        ASSERT_TRUE(cholesky.Factorise(*a));
        Eigen::VectorXd y;
        cholesky.Solve(rhs, kNoCut, y);
        EXPECT_LT((*a * y - rhs).norm(), 1e-10 * rhs.norm());
    }
}

TEST(SparseCholeskyTest, DropsThePivotOfAFreeDirection) {
    // One unknown meets no equation: J^T J has a zero row and column there, so the shifted
    // matrix has the pivot lambda, at whatever place the ordering eliminates it. A large
    // lattice gets a supernodal factor, a small one a simplicial one.
    for (int side : {12, 4}) {
        const double lambda = 1e-12 * 6.0, cut = lambda + 1e-11 * 6.0;
        Matrix a = LatticeLaplacian(side, 0.5);
        const Eigen::Index free = a.rows() / 2;
        Eigen::VectorXd mask = Eigen::VectorXd::Ones(a.rows());
        mask[free] = 0.0;
        a = mask.asDiagonal() * a * mask.asDiagonal();
        a.coeffRef(free, free) = lambda;
        SparseCholesky cholesky;
        ASSERT_TRUE(cholesky.Factorise(a)) << side;
        // Its pivot is found under its own index.
        EXPECT_NEAR(cholesky.PivotAt(free), lambda, 1e-9 * lambda) << side;
        EXPECT_GT(cholesky.PivotAt(free + 1), 0.1) << side;

        // The free unknown gets no step instead of one of size 1/lambda; the others are solved.
        const Eigen::VectorXd rhs = Eigen::VectorXd::LinSpaced(a.rows(), -1.0, 2.0);
        Eigen::VectorXd y;
        cholesky.Solve(rhs, cut, y);
        EXPECT_EQ(y[free], 0.0) << side;
        Eigen::VectorXd expected = rhs;
        expected[free] = 0.0;
        EXPECT_LT((a * y - expected).norm(), 1e-10 * rhs.norm()) << side;
    }
}

TEST(SparseCholeskyTest, FallsBackPastANonPositivePivot) {
    Matrix a = LatticeLaplacian(8, 0.5);
    a.coeffRef(17, 17) = -3.0;  // indefinite: no Cholesky factor exists
    SparseCholesky cholesky;
    ASSERT_TRUE(cholesky.Factorise(a));
    const Eigen::VectorXd rhs = Eigen::VectorXd::LinSpaced(a.rows(), 1.0, 3.0);
    Eigen::VectorXd y;
    cholesky.Solve(rhs, kNoCut, y);
    EXPECT_LT((a * y - rhs).norm(), 1e-10 * rhs.norm());

    // The next positive definite matrix of the same pattern is factorised and solved again.
    a.coeffRef(17, 17) = 7.0;
    ASSERT_TRUE(cholesky.Factorise(a));
    cholesky.Solve(rhs, kNoCut, y);
    EXPECT_LT((a * y - rhs).norm(), 1e-10 * rhs.norm());
}

}  // namespace
