// The Gram matrix of a sparse matrix, its pattern made from the groups of entries that share a
// row or a column, and its values refilled through the positions found once.
#include "GramMatrix.h"

#include <algorithm>
#include <cstring>

namespace QzAsmSolver::detail {

const Eigen::SparseMatrix<double>& GramMatrix::Of(
    const Eigen::SparseMatrix<double, Eigen::RowMajor>& m, bool byColumns) {
    if (!m.isCompressed()) {
        compressed_ = m;
        compressed_.makeCompressed();
        return Of(compressed_, byColumns);
    }
    if (byColumns != byColumns_ || !SamePattern(m)) {
        byColumns_ = byColumns;
        MakePattern(m);
    }
    const double* v = m.valuePtr();
    double* g = gram_.valuePtr();
    std::fill(g, g + gram_.nonZeros(), 0.0);
    const int* at = positions_.data();
    const int coordinates = static_cast<int>(memberStart_.size()) - 1;
    for (int k = 0; k < coordinates; ++k)
        for (int member = memberStart_[k]; member < memberStart_[k + 1]; ++member) {
            const double vk = v[memberEntry_[member]];
            const int group = memberGroup_[member];
            for (int e = groupStart_[group]; e < groupStart_[group + 1]; ++e)
                g[*at++] += vk * v[groupEntry_[e]];
        }
    return gram_;
}

bool GramMatrix::SamePattern(const Eigen::SparseMatrix<double, Eigen::RowMajor>& m) const {
    const auto nonZeros = static_cast<size_t>(m.nonZeros());
    return m.rows() == rows_ && m.cols() == cols_ && inner_.size() == nonZeros &&
           std::memcmp(outer_.data(), m.outerIndexPtr(), outer_.size() * sizeof(int)) == 0 &&
           std::memcmp(inner_.data(), m.innerIndexPtr(), nonZeros * sizeof(int)) == 0;
}

void GramMatrix::MakePattern(const Eigen::SparseMatrix<double, Eigen::RowMajor>& m) {
    rows_ = m.rows();
    cols_ = m.cols();
    const int* outer = m.outerIndexPtr();
    const int* inner = m.innerIndexPtr();
    outer_.assign(outer, outer + m.rows() + 1);
    inner_.assign(inner, inner + m.nonZeros());
    const int rows = static_cast<int>(m.rows()), cols = static_cast<int>(m.cols());
    // By columns a group is a row of M and its coordinates are column indices; by rows a group
    // is a column and its coordinates are row indices. Each entry of M is one membership.
    const int groups = byColumns_ ? rows : cols, coordinates = byColumns_ ? cols : rows;
    std::vector<int> coordinateOf(inner_.size()), groupOf(inner_.size());
    for (int row = 0; row < rows; ++row)
        for (int k = outer[row]; k < outer[row + 1]; ++k) {
            coordinateOf[k] = byColumns_ ? inner[k] : row;
            groupOf[k] = byColumns_ ? row : inner[k];
        }
    auto bucket = [&](const std::vector<int>& key, int buckets, std::vector<int>& start,
                      std::vector<int>& entries) {
        start.assign(buckets + 1, 0);
        for (int k : key)
            ++start[k + 1];
        for (int b = 0; b < buckets; ++b)
            start[b + 1] += start[b];
        entries.resize(key.size());
        std::vector<int> next(start.begin(), start.end() - 1);
        for (size_t k = 0; k < key.size(); ++k)
            entries[next[key[k]]++] = static_cast<int>(k);
    };
    bucket(groupOf, groups, groupStart_, groupEntry_);
    bucket(coordinateOf, coordinates, memberStart_, memberEntry_);
    memberGroup_.resize(memberEntry_.size());
    for (size_t member = 0; member < memberEntry_.size(); ++member)
        memberGroup_[member] = groupOf[memberEntry_[member]];
    // Every coordinate that shares a group with k, once for each shared entry, in fill order.
    auto forEachPartner = [&](int k, auto&& visit) {
        for (int member = memberStart_[k]; member < memberStart_[k + 1]; ++member) {
            const int group = memberGroup_[member];
            for (int e = groupStart_[group]; e < groupStart_[group + 1]; ++e)
                visit(coordinateOf[groupEntry_[e]]);
        }
    };

    // Column k of the Gram matrix: k itself and every coordinate that shares a group with it.
    std::vector<int> gramOuter(coordinates + 1, 0), unsorted, mark(coordinates, -1);
    for (int k = 0; k < coordinates; ++k) {
        unsorted.push_back(k);
        mark[k] = k;
        forEachPartner(k, [&](int other) {
            if (mark[other] != k) {
                mark[other] = k;
                unsorted.push_back(other);
            }
        });
        gramOuter[k + 1] = static_cast<int>(unsorted.size());
    }
    // The pattern is symmetric, so its transpose has the same column counts, and writing each
    // column's entries into the transpose in column order leaves every column sorted.
    std::vector<int> gramInner(unsorted.size()), next(gramOuter.begin(), gramOuter.end() - 1);
    for (int k = 0; k < coordinates; ++k)
        for (int i = gramOuter[k]; i < gramOuter[k + 1]; ++i)
            gramInner[next[unsorted[i]]++] = k;
    // The position of each product of the fill order.
    std::vector<int>& slot = mark;
    positions_.clear();
    positions_.reserve(memberEntry_.size() * 4);
    diagonal_.resize(coordinates);
    for (int k = 0; k < coordinates; ++k) {
        for (int i = gramOuter[k]; i < gramOuter[k + 1]; ++i)
            slot[gramInner[i]] = i;
        diagonal_[k] = slot[k];
        forEachPartner(k, [&](int other) { positions_.push_back(slot[other]); });
    }
    gram_.resize(coordinates, coordinates);
    gram_.resizeNonZeros(static_cast<Eigen::Index>(gramInner.size()));
    std::copy(gramOuter.begin(), gramOuter.end(), gram_.outerIndexPtr());
    std::copy(gramInner.begin(), gramInner.end(), gram_.innerIndexPtr());
}

}  // namespace QzAsmSolver::detail
