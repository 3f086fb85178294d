// The sparse matrices and factorisations a large component's solve builds on its patterns. A
// component's records keep them, so the next solve of the same component (a drag, an edited
// value) refills and refactorises them without finding patterns and orderings anew; each checks
// the pattern it is given and makes its own again when it differs, so a stale one costs time,
// never a wrong answer.
#pragma once

#include "GramMatrix.h"
#include "SparseCholesky.h"

namespace QzAsmSolver::detail {

struct SparseWorkspace {
    GramMatrix normalGram;  // the iteration's J^T J or J J^T
    SparseCholesky normalFactor;
    GramMatrix rankGram;  // the rank analysis's Gram matrix of its matched rows
    SparseCholesky rankFactor;
};

}  // namespace QzAsmSolver::detail
