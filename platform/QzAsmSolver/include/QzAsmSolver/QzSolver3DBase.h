// The base of the 3D solvers: holds the system of the last solve, whose records let the next
// solve skip what did not change, and the flag that asks for a full calculation instead.
// Solving fails as System::Solve does.
#pragma once

#include "QzAsmSolver/System.h"

namespace QzAsmSolver {

class QzSolver3DBase {
public:
    QzSolver3DBase() = default;
    virtual ~QzSolver3DBase() = default;

    // The next solve iterates and analyses every component, whatever the records say.
    void SetNeedFullCalculate(bool need) { needFullCalculate_ = need; }
    bool NeedFullCalculate() const { return needFullCalculate_; }

protected:
    // Solves system with the records of the previous solve (unless a full calculation was
    // asked for), then keeps it as the previous solve; the flag is cleared after a solve.
    SolveReport SolveSystem(System&& system, SolveOptions options = {});
    const System& LastSystem() const { return last_; }

private:
    System last_;
    bool needFullCalculate_ = false;
};

}  // namespace QzAsmSolver
