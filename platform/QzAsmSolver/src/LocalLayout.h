// Gathers the parameters an equation reads, each once, and maps the caller's references to
// local indices; and the frame that evaluates a jet-written equation. A layout that reads more
// than kJetCapacity parameters is refused by its maker (Valid() is false).
#pragma once

#include "CurveMath.h"
#include "QzAsmSolver/Equation.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace QzAsmSolver::detail {

class LocalLayout {
public:
    int Add(ParameterId id) {
        const auto it = std::find(ids_.begin(), ids_.end(), id);
        if (it != ids_.end())
            return static_cast<int>(it - ids_.begin());
        if (id < 0)
            valid_ = false;
        ids_.push_back(id);
        return static_cast<int>(ids_.size()) - 1;
    }
    LocalPoint Point(const PointRef& p) {
        LocalPoint lp;
        lp.dim = p.dim;
        if (p.dim != 2 && p.dim != 3)
            valid_ = false;
        for (int i = 0; i < p.dim && i < 3; ++i)
            lp.c[i] = Add(p.c[i]);
        return lp;
    }
    LocalCurve Curve(const CurveRef& c);
    const std::vector<ParameterId>& Ids() const { return ids_; }
    // Room for internal unknowns counted in.
    bool Valid(int internal = 0) const {
        return valid_ && static_cast<int>(ids_.size()) + internal <= kJetCapacity;
    }

private:
    std::vector<ParameterId> ids_;
    bool valid_ = true;
};

// A direction as local points: head - tail, or head alone.
struct LocalDirection {
    LocalPoint head;
    LocalPoint tail;
    bool hasTail = false;
};
LocalDirection MakeLocalDirection(LocalLayout& layout, const DirectionRef& d);

template <class T>
Vec<T> ReadDirection(const LocalDirection& d, const T* x) {
    return d.hasTail ? Read(d.head, x) - Read(d.tail, x) : Read(d.head, x);
}

// Evaluates Derived::Compute<T>(x, r) on plain values for residuals and on jets for the
// Jacobian.
template <class Derived>
class JetEquation : public Equation {
public:
    using Equation::Equation;
    void Adopt(const LocalLayout& layout) { AdoptParameters(layout.Ids()); }

    void Evaluate(const double* values, double* residuals, double* jacobian) const override {
        const auto& ids = Parameters();
        const int n = static_cast<int>(ids.size());
        const auto& self = static_cast<const Derived&>(*this);
        if (!jacobian) {
            double x[kJetCapacity];
            for (int i = 0; i < n; ++i)
                x[i] = values[ids[i]];
            self.Compute(x, residuals);
            return;
        }
        Jet x[kJetCapacity];
        for (int i = 0; i < n; ++i)
            x[i] = Jet::Variable(values[ids[i]], i, n);
        Jet r[kMaxRows];
        self.Compute(x, r);
        for (int row = 0; row < Rows(); ++row) {
            residuals[row] = r[row].v;
            for (int i = 0; i < n; ++i)
                jacobian[row * n + i] = r[row].Slope(i);
        }
    }

    static constexpr int kMaxRows = kJetCapacity;
};

}  // namespace QzAsmSolver::detail
