// The 3D solvers' base: the records of the last solve and the full-calculation flag.
#include "QzAsmSolver/QzSolver3DBase.h"

#include <utility>

namespace QzAsmSolver {

SolveReport QzSolver3DBase::SolveSystem(System&& system, SolveOptions options) {
    options.fullCalculation = options.fullCalculation || needFullCalculate_;
    system.TakeOverRecords(last_);
    SolveReport report = system.Solve(options);
    needFullCalculate_ = false;
    last_ = std::move(system);
    return report;
}

}  // namespace QzAsmSolver
