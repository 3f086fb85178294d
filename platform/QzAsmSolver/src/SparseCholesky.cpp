// The Cholesky factorisation of the sparse normal equations through CHOLMOD (supernodal L L^T
// where its analysis finds dense blocks worth it, else simplicial L D L^T), with Eigen's
// simplicial L D L^T behind it. A non-positive supernodal pivot, a zero simplicial one, a failed
// allocation or any CHOLMOD error makes Eigen's serve instead; only when that fails too does
// Factorise answer false.
#include "SparseCholesky.h"

#include <suitesparse/cholmod.h>

#include <cstring>
#include <limits>
#include <mutex>

// OpenBLAS, when it is the BLAS behind CHOLMOD, runs its kernels on a pool of threads; one thread
// keeps the factorisation's sums in one order, so every run gives the same answers.
extern "C" void openblas_set_num_threads(int) __attribute__((weak));
// CHOLMOD's own loops may run under OpenMP (up to a thread count fixed when it was built). With no
// active parallel level they run on the calling thread alone: no gain was measured from the
// threads, and they would spin on cores that other work needs.
extern "C" int omp_get_max_active_levels() __attribute__((weak));
extern "C" void omp_set_max_active_levels(int) __attribute__((weak));

namespace QzAsmSolver::detail {
namespace {

void KeepBlasSingleThreaded() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (openblas_set_num_threads)
            openblas_set_num_threads(1);
    });
}

// Keeps the calling thread's OpenMP regions serial while it lives, and restores the setting.
class SerialOpenMp {
public:
    SerialOpenMp() {
        if (omp_get_max_active_levels && omp_set_max_active_levels) {
            saved_ = omp_get_max_active_levels();
            omp_set_max_active_levels(0);
        }
    }
    ~SerialOpenMp() {
        if (saved_ >= 0)
            omp_set_max_active_levels(saved_);
    }
    SerialOpenMp(const SerialOpenMp&) = delete;
    SerialOpenMp& operator=(const SerialOpenMp&) = delete;

private:
    int saved_ = -1;
};

// a holds both triangles; the upper one is read, which is what the supernodal factorisation
// works from, so it needs one permuted transpose of a instead of two.
cholmod_sparse SymmetricView(const Eigen::SparseMatrix<double>& a) {
    cholmod_sparse view{};
    view.nrow = static_cast<size_t>(a.rows());
    view.ncol = static_cast<size_t>(a.cols());
    view.nzmax = static_cast<size_t>(a.nonZeros());
    view.p = const_cast<int*>(a.outerIndexPtr());
    view.i = const_cast<int*>(a.innerIndexPtr());
    view.x = const_cast<double*>(a.valuePtr());
    view.stype = 1;
    view.itype = CHOLMOD_INT;
    view.xtype = CHOLMOD_REAL;
    view.dtype = CHOLMOD_DOUBLE;
    view.sorted = 1;
    view.packed = 1;
    return view;
}

cholmod_dense DenseView(Eigen::VectorXd& v) {
    cholmod_dense view{};
    view.nrow = static_cast<size_t>(v.size());
    view.ncol = 1;
    view.nzmax = static_cast<size_t>(v.size());
    view.d = static_cast<size_t>(v.size());
    view.x = v.data();
    view.xtype = CHOLMOD_REAL;
    view.dtype = CHOLMOD_DOUBLE;
    return view;
}

}  // namespace

struct SparseCholesky::Cholmod {
    cholmod_common common{};
    cholmod_factor* factor = nullptr;
    // D of L D L^T in the factor's order: the squared diagonal of a supernodal L L^T, the
    // diagonal a simplicial L D L^T stores in place of its unit diagonal.
    Eigen::VectorXd pivots;
    Eigen::VectorXi positions;   // the factor's row k is a's row positions[k]
    Eigen::VectorXi positionOf;  // a's row i is the factor's row positionOf[i]
    Eigen::VectorXd permuted;
    cholmod_dense *forward = nullptr, *back = nullptr, *workY = nullptr, *workE = nullptr;

    Cholmod() {
        KeepBlasSingleThreaded();
        cholmod_start(&common);
        common.print = 0;  // failures are answered, never printed
        // Supernodal where the analysis finds enough work per entry of L for dense kernels to
        // pay; a sparser factor is a simplicial LDL^T on the same analysis.
        common.supernodal = CHOLMOD_AUTO;
        common.nmethods = 1;  // AMD alone: the same ordering on every run, found fast
        common.method[0].ordering = CHOLMOD_AMD;
        common.postorder = 1;
    }
    ~Cholmod() {
        for (cholmod_dense** d : {&forward, &back, &workY, &workE})
            cholmod_free_dense(d, &common);
        cholmod_free_factor(&factor, &common);
        cholmod_finish(&common);
    }

    // newPattern: a's pattern differs from the one the kept analysis was made for.
    bool Factorise(const Eigen::SparseMatrix<double>& a, bool newPattern) {
        const SerialOpenMp serial;
        cholmod_sparse view = SymmetricView(a);
        if (!factor || newPattern) {
            cholmod_free_factor(&factor, &common);
            factor = cholmod_analyze(&view, &common);
            if (!factor || common.status != CHOLMOD_OK)
                return Forget();
            ReadPositions();
        }
        if (!cholmod_factorize(&view, factor, &common) || common.status != CHOLMOD_OK ||
            factor->minor < factor->n)
            return false;
        ReadPivots();
        return true;
    }

    bool Forget() {
        cholmod_free_factor(&factor, &common);
        return false;
    }

    // The factor's k-th row is a's row positions[k].
    void ReadPositions() {
        const int* given = static_cast<const int*>(factor->Perm);
        const auto n = static_cast<Eigen::Index>(factor->n);
        positions.resize(n);
        positionOf.resize(n);
        for (Eigen::Index k = 0; k < n; ++k) {
            positions[k] = given ? given[k] : static_cast<int>(k);
            positionOf[positions[k]] = static_cast<int>(k);
        }
    }

    void ReadPivots() {
        pivots.resize(static_cast<Eigen::Index>(factor->n));
        const double* x = static_cast<const double*>(factor->x);
        if (!factor->is_super) {
            const int* p = static_cast<const int*>(factor->p);
            for (size_t k = 0; k < factor->n; ++k)
                pivots[static_cast<Eigen::Index>(k)] = x[p[k]];
            return;
        }
        const int* super = static_cast<const int*>(factor->super);
        const int* pi = static_cast<const int*>(factor->pi);
        const int* px = static_cast<const int*>(factor->px);
        for (size_t s = 0; s < factor->nsuper; ++s) {
            const int rowsOfSupernode = pi[s + 1] - pi[s];
            for (int k = super[s]; k < super[s + 1]; ++k) {
                const int j = k - super[s];
                const double diagonal = x[px[s] + j * rowsOfSupernode + j];
                pivots[k] = diagonal * diagonal;
            }
        }
    }

    // With L = L1 sqrt(D) for the unit factor L1, forward and back substitution through L with
    // the dropped components zeroed between them is the pivot-dropping solve through L1 and D;
    // a simplicial factor is L1 and D, and D divides between the substitutions.
    // The permutations are applied here and the substitutions' results and workspace kept, so
    // a solve allocates nothing once the first has run.
    bool Solve(const Eigen::VectorXd& rhs, double cut, Eigen::VectorXd& y) {
        const Eigen::Index n = rhs.size();
        permuted.resize(n);
        for (Eigen::Index k = 0; k < n; ++k)
            permuted[k] = rhs[positions[k]];
        cholmod_dense view = DenseView(permuted);
        if (!cholmod_solve2(CHOLMOD_L, factor, &view, nullptr, &forward, nullptr, &workY, &workE,
                            &common))
            return false;
        double* t = static_cast<double*>(forward->x);
        const bool divide = !factor->is_super;
        for (Eigen::Index k = 0; k < n; ++k)
            if (!(pivots[k] > cut))
                t[k] = 0.0;
            else if (divide)
                t[k] /= pivots[k];
        if (!cholmod_solve2(CHOLMOD_Lt, factor, forward, nullptr, &back, nullptr, &workY, &workE,
                            &common))
            return false;
        const double* x = static_cast<const double*>(back->x);
        y.resize(n);
        for (Eigen::Index k = 0; k < n; ++k)
            y[positions[k]] = x[k];
        return true;
    }
};

SparseCholesky::SparseCholesky() = default;
SparseCholesky::~SparseCholesky() = default;

bool SparseCholesky::SamePattern(const Eigen::SparseMatrix<double>& a) const {
    const auto nonZeros = static_cast<size_t>(a.nonZeros());
    return outer_.size() == static_cast<size_t>(a.outerSize() + 1) && inner_.size() == nonZeros &&
           std::memcmp(outer_.data(), a.outerIndexPtr(), outer_.size() * sizeof(int)) == 0 &&
           std::memcmp(inner_.data(), a.innerIndexPtr(), nonZeros * sizeof(int)) == 0;
}

bool SparseCholesky::Factorise(const Eigen::SparseMatrix<double>& a) {
    const bool newPattern = !SamePattern(a);
    if (newPattern) {
        outer_.assign(a.outerIndexPtr(), a.outerIndexPtr() + a.outerSize() + 1);
        inner_.assign(a.innerIndexPtr(), a.innerIndexPtr() + a.nonZeros());
        simplicialAnalysed_ = false;
    }
    if (!cholmod_)
        cholmod_ = std::make_unique<Cholmod>();
    useCholmod_ = cholmod_->Factorise(a, newPattern);
    return useCholmod_ || FactoriseSimplicial(a);
}

bool SparseCholesky::FactoriseSimplicial(const Eigen::SparseMatrix<double>& a) {
    if (!simplicialAnalysed_) {
        simplicial_.analyzePattern(a);
        simplicialAnalysed_ = true;
    }
    simplicial_.factorize(a);
    return simplicial_.info() == Eigen::Success;
}

void SparseCholesky::Solve(const Eigen::VectorXd& rhs, double cut, Eigen::VectorXd& y) const {
    if (useCholmod_) {
        // A solve that cannot allocate answers a step that is not finite, which the caller refuses.
        if (!cholmod_->Solve(rhs, cut, y))
            y.setConstant(rhs.size(), std::numeric_limits<double>::quiet_NaN());
        return;
    }
    Eigen::VectorXd t = simplicial_.permutationP() * rhs;
    simplicial_.matrixL().solveInPlace(t);
    const Eigen::VectorXd& pivots = simplicial_.vectorD();
    for (Eigen::Index k = 0; k < t.size(); ++k)
        t[k] = pivots[k] > cut ? t[k] / pivots[k] : 0.0;
    simplicial_.matrixU().solveInPlace(t);
    y = simplicial_.permutationPinv() * t;
}

double SparseCholesky::PivotAt(Eigen::Index i) const {
    if (useCholmod_)
        return cholmod_->pivots[cholmod_->positionOf[i]];
    return simplicial_.vectorD()[simplicial_.permutationP().indices()[i]];
}

}  // namespace QzAsmSolver::detail
