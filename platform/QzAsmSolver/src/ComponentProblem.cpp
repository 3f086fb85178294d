// The component's fixed Jacobian pattern and its evaluation. Cannot fail once built.
#include "ComponentProblem.h"

#include <algorithm>

namespace QzAsmSolver::detail {

// Turns a component's equations into a Jacobian of fixed structure and refills it at given values.
// Build lays the equations' rows one after another, derives the sparsity from their parameters and
// stores in slots where each local derivative lands. Linearise then evaluates every equation into
// a dense block and adds the block through those slots, while Residuals takes the same row offsets
// without derivatives. Build must run first, and again after equations or unknowns change, since
// both evaluators rely on its offsets.
void ComponentProblem::Build(const std::vector<int>& column) {
    rowOffset.clear();
    rows = 0;
    for (const Equation* e : equations) {
        rowOffset.push_back(rows);
        rows += e->Rows();
    }
    std::vector<Eigen::Triplet<double>> entries;
    for (size_t k = 0; k < equations.size(); ++k) {
        const Equation& e = *equations[k];
        for (int row = 0; row < e.Rows(); ++row)
            for (ParameterId id : e.Parameters())
                if (column[id] >= 0)
                    entries.emplace_back(rowOffset[k] + row, column[id], 1.0);
    }
    pattern.resize(rows, static_cast<int>(unknowns.size()));
    // setFromTriplets sums duplicates, so parameters that share a column, such as a follower and
    // its representative, end in one stored entry.
    pattern.setFromTriplets(entries.begin(), entries.end());
    pattern.makeCompressed();
    // The position of each (row, column) inside the compressed value array.
    slots.assign(equations.size(), {});
    for (size_t k = 0; k < equations.size(); ++k) {
        const Equation& e = *equations[k];
        const auto& ids = e.Parameters();
        auto& slot = slots[k];
        slot.assign(e.Rows() * ids.size(), -1);
        for (int row = 0; row < e.Rows(); ++row) {
            const int r = rowOffset[k] + row;
            const int* begin = pattern.innerIndexPtr() + pattern.outerIndexPtr()[r];
            const int* end = pattern.innerIndexPtr() + pattern.outerIndexPtr()[r + 1];
            for (size_t i = 0; i < ids.size(); ++i) {
                const int c = column[ids[i]];
                if (c < 0)
                    continue;
                // The binary search needs the ascending column order within a row that
                // setFromTriplets leaves. The entry exists, because the same column test inserted
                // it above.
                const int* at = std::lower_bound(begin, end, c);
                slot[row * ids.size() + i] = static_cast<int>(at - pattern.innerIndexPtr());
            }
        }
    }
}

void ComponentProblem::Residuals(const double* values, Eigen::VectorXd& r) const {
    r.resize(rows);
    for (size_t k = 0; k < equations.size(); ++k)
        equations[k]->Evaluate(values, r.data() + rowOffset[k], nullptr);
}

void ComponentProblem::Linearise(const double* values, Eigen::VectorXd& r,
                                 SparseRows& jacobian) const {
    r.resize(rows);
    if (jacobian.rows() != rows || jacobian.nonZeros() != pattern.nonZeros())
        jacobian = pattern;
    double* out = jacobian.valuePtr();
    // Cleared first because the blocks are added, not assigned: two local parameters with one
    // column both contribute to its entry.
    std::fill(out, out + jacobian.nonZeros(), 0.0);
    std::vector<double> block;
    for (size_t k = 0; k < equations.size(); ++k) {
        const Equation& e = *equations[k];
        block.resize(e.Rows() * e.Parameters().size());
        e.Evaluate(values, r.data() + rowOffset[k], block.data());
        const auto& slot = slots[k];
        for (size_t i = 0; i < block.size(); ++i)
            if (slot[i] >= 0)
                out[slot[i]] += block[i];
    }
    // Scaled unknowns: each column times its scale.
    const int* inner = jacobian.innerIndexPtr();
    for (Eigen::Index i = 0; i < jacobian.nonZeros(); ++i)
        out[i] *= scales[inner[i]];
}

}  // namespace QzAsmSolver::detail
