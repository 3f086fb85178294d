// The Gram matrix of a sparse matrix's columns (M^T M) or rows (M M^T), both triangles and every
// diagonal entry stored, its pattern found once and refilled in place while M keeps its pattern.
// Nothing fails: an empty column or row has a zero diagonal entry.
#pragma once

#include <Eigen/SparseCore>

#include <vector>

namespace QzAsmSolver::detail {

class GramMatrix {
public:
    // M^T M by columns, M M^T by rows, for m's current values; the pattern is made again only
    // when m's pattern or the form differs from the last.
    const Eigen::SparseMatrix<double>& Of(const Eigen::SparseMatrix<double, Eigen::RowMajor>& m,
                                          bool byColumns);

    // The matrix the last Of made.
    const Eigen::SparseMatrix<double>& Matrix() const { return gram_; }
    // Where column k's diagonal entry lies among the matrix's values.
    const std::vector<int>& Diagonal() const { return diagonal_; }

private:
    bool SamePattern(const Eigen::SparseMatrix<double, Eigen::RowMajor>& m) const;
    void MakePattern(const Eigen::SparseMatrix<double, Eigen::RowMajor>& m);

    bool byColumns_ = false;
    Eigen::SparseMatrix<double, Eigen::RowMajor> compressed_;  // of an input that was not
    Eigen::SparseMatrix<double> gram_;
    std::vector<int> diagonal_;
    // The pattern M had when the Gram pattern was made.
    Eigen::Index rows_ = -1, cols_ = -1;
    std::vector<int> outer_, inner_;
    // Each Gram entry is a sum of products of two of M's entries that share a row (by columns)
    // or a column (by rows): a group. The fill runs over every coordinate k, every group that
    // holds k (its entry of M in memberEntry_), and every entry of that group, adding the
    // product at the next of positions_.
    std::vector<int> groupStart_, groupEntry_;  // the entries of M each group holds
    std::vector<int> memberStart_, memberGroup_, memberEntry_;
    std::vector<int> positions_;
};

}  // namespace QzAsmSolver::detail
