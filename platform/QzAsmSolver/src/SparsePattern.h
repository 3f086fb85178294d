// The pattern of a compressed sparse matrix, kept so that a later matrix can be told to have the
// same one entry for entry: what lets a Gram pattern or a symbolic factorisation be reused.
// Nothing fails; a pattern never kept matches no matrix.
#pragma once

#include <Eigen/SparseCore>

#include <cstring>
#include <vector>

namespace QzAsmSolver::detail {

class SparsePattern {
public:
    template <class Matrix>
    bool Matches(const Matrix& m) const {
        const auto nonZeros = static_cast<size_t>(m.nonZeros());
        return m.rows() == rows_ && m.cols() == cols_ && inner_.size() == nonZeros &&
               std::memcmp(outer_.data(), m.outerIndexPtr(), outer_.size() * sizeof(int)) == 0 &&
               std::memcmp(inner_.data(), m.innerIndexPtr(), nonZeros * sizeof(int)) == 0;
    }

    template <class Matrix>
    void Keep(const Matrix& m) {
        rows_ = m.rows();
        cols_ = m.cols();
        outer_.assign(m.outerIndexPtr(), m.outerIndexPtr() + m.outerSize() + 1);
        inner_.assign(m.innerIndexPtr(), m.innerIndexPtr() + m.nonZeros());
    }

private:
    Eigen::Index rows_ = -1, cols_ = -1;
    std::vector<int> outer_, inner_;
};

}  // namespace QzAsmSolver::detail
