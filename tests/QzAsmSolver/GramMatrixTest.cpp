// The Gram matrix of a sparse matrix against the plain products: by columns and by rows, with
// an empty row and column, refilled for new values, made again for a new pattern or form.
#include "GramMatrix.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using QzAsmSolver::detail::GramMatrix;
using Rows = Eigen::SparseMatrix<double, Eigen::RowMajor>;

// A rows x cols matrix with about `perRow` entries a row; row `emptyRow` and column
// `emptyColumn` hold none.
Rows RandomSparse(int rows, int cols, int perRow, int emptyRow, int emptyColumn, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> column(0, cols - 1);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    std::vector<Eigen::Triplet<double>> entries;
    for (int row = 0; row < rows; ++row)
        for (int k = 0; k < perRow && row != emptyRow; ++k) {
            const int c = column(random);
            if (c != emptyColumn)
                entries.emplace_back(row, c, value(random));
        }
    Rows m(rows, cols);
    m.setFromTriplets(entries.begin(), entries.end());
    return m;
}

void ExpectGramOf(GramMatrix& gram, bool byColumns, const Rows& m) {
    const Eigen::MatrixXd expected =
        byColumns ? Eigen::MatrixXd(Eigen::MatrixXd(m).transpose() * Eigen::MatrixXd(m))
                  : Eigen::MatrixXd(Eigen::MatrixXd(m) * Eigen::MatrixXd(m).transpose());
    const Eigen::SparseMatrix<double>& made = gram.Of(m, byColumns);
    ASSERT_EQ(made.rows(), expected.rows());
    EXPECT_LT((Eigen::MatrixXd(made) - expected).cwiseAbs().maxCoeff(), 1e-12);
    // Every diagonal entry is stored, an empty row's or column's too.
    ASSERT_EQ(gram.Diagonal().size(), static_cast<size_t>(made.cols()));
    for (Eigen::Index k = 0; k < made.cols(); ++k) {
        const int at = gram.Diagonal()[static_cast<size_t>(k)];
        EXPECT_EQ(made.innerIndexPtr()[at], k);
        EXPECT_GE(at, made.outerIndexPtr()[k]);
        EXPECT_LT(at, made.outerIndexPtr()[k + 1]);
    }
}

TEST(GramMatrixTest, MatchesTheSparseProductThroughRefillsAndNewPatterns) {
    // One Gram matrix serves both forms in turn: a change of form makes the pattern again.
    GramMatrix gram;
    for (bool byColumns : {true, false}) {
        Rows m = RandomSparse(40, 25, 4, 7, 11, 1);
        ExpectGramOf(gram, byColumns, m);
        // New values in the same pattern are refilled.
        for (Eigen::Index k = 0; k < m.nonZeros(); ++k)
            m.valuePtr()[k] = 0.5 * m.valuePtr()[k] - 1.0;
        ExpectGramOf(gram, byColumns, m);
        // A new pattern, then one that is not compressed.
        ExpectGramOf(gram, byColumns, RandomSparse(30, 35, 6, 0, 34, 2));
        Rows loose = RandomSparse(30, 35, 6, 3, 2, 3);
        loose.coeffRef(3, 2) = 1.5;
        ASSERT_FALSE(loose.isCompressed());
        ExpectGramOf(gram, byColumns, loose);
    }
}

}  // namespace
