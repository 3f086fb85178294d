// The point and dimension forms written by hand: they carry the large sketches (coincidences,
// horizontal and vertical rows, distances), so they skip the jets. Makers answer null for
// references of mixed or unknown dimension.
#include "QzAsmSolver/Equations.h"

#include "LocalLayout.h"

#include <cmath>
#include <cstring>

namespace QzAsmSolver {
namespace {

using detail::LocalLayout;
using detail::LocalPoint;

// Evaluates hand-derived residuals and Jacobians for constraints on points and scalars. A maker
// checks its arguments and calls Build, where the equation's constructor registers its parameters
// in a LocalLayout and stores the local indices it gets back. Adopt then hands the layout's id
// list to the equation, and Prepare and Evaluate may run only after that, because they turn local
// indices into system-wide ids through that list. Evaluate clears the Jacobian, writes the
// residuals and adds the derivatives entry by entry.
bool SameDim(const PointRef& p, const PointRef& q) {
    return (p.dim == 2 || p.dim == 3) && p.dim == q.dim;
}

// Shared plumbing for the equations below: they work in local indices, and the Jacobian has one
// column per local parameter, not per system parameter.
class HandEquation : public Equation {
public:
    using Equation::Equation;
    // Most forms here have no state to choose from the starting values; AxisDistance overrides
    // this to pick its side.
    void Prepare(const double*, double*) override {}
    void Adopt(const LocalLayout& layout) { AdoptParameters(layout.Ids()); }

protected:
    double X(const double* values, int local) const { return values[Parameters()[local]]; }
    void Clear(double* jacobian) const {
        // A null jacobian asks for residuals alone, so Clear and Add both let it pass.
        if (jacobian)
            std::memset(jacobian, 0, sizeof(double) * Rows() * Parameters().size());
    }
    // Entries are stored row by row: with 4 parameters, row 1 and local 2 land at index 6. Adding
    // instead of assigning lets two terms on the same parameter sum, which is why Clear must run
    // first.
    void Add(double* jacobian, int row, int local, double value) const {
        if (jacobian)
            jacobian[row * Parameters().size() + local] += value;
    }
};

class Coincident final : public HandEquation {
public:
    Coincident(LocalLayout& layout, const PointRef& p, const PointRef& q)
        : HandEquation(EquationKind::Coincident, p.dim, p.dim, {}, {}, 0) {
        // p goes in before q: MergeCoincidences in System.cpp pairs ids[i] with ids[dim + i] when
        // it solves a coincidence by substitution.
        p_ = layout.Point(p);
        q_ = layout.Point(q);
    }
    void Evaluate(const double* values, double* r, double* j) const override {
        Clear(j);
        for (int i = 0; i < p_.dim; ++i) {
            r[i] = X(values, p_.c[i]) - X(values, q_.c[i]);
            Add(j, i, p_.c[i], 1.0);
            Add(j, i, q_.c[i], -1.0);
        }
    }
    LocalPoint p_, q_;
};

class Distance final : public HandEquation {
public:
    Distance(LocalLayout& layout, const PointRef& p, const PointRef& q, double d)
        : HandEquation(EquationKind::Distance, 1, 1, {}, {d}, 0) {
        p_ = layout.Point(p);
        q_ = layout.Point(q);
    }
    // The gradient is the unit vector from q to p, negated for q. With p = (3, 4), q = (0, 0) and
    // distance 2, length is 5, the residual 3 and u = (0.6, 0.8).
    void Evaluate(const double* values, double* r, double* j) const override {
        Clear(j);
        double delta[3] = {0, 0, 0};
        double length2 = 0.0;
        for (int i = 0; i < p_.dim; ++i) {
            delta[i] = X(values, p_.c[i]) - X(values, q_.c[i]);
            length2 += delta[i] * delta[i];
        }
        const double length = std::sqrt(length2);
        r[0] = length - Constants()[0];
        for (int i = 0; i < p_.dim; ++i) {
            // Coincident points have no direction; the first axis serves as one.
            const double u = length > 0.0 ? delta[i] / length : (i == 0 ? 1.0 : 0.0);
            Add(j, 0, p_.c[i], u);
            Add(j, 0, q_.c[i], -u);
        }
    }
    LocalPoint p_, q_;
};

class AxisDistance final : public HandEquation {
public:
    // The axis is stored among the constants as well as in axis_, so that component signatures
    // tell apart two rows on the same points that differ only in axis.
    AxisDistance(LocalLayout& layout, const PointRef& p, const PointRef& q, int axis, double d)
        : HandEquation(EquationKind::AxisDistance, 1, 1, {}, {double(axis), d}, 0), axis_(axis) {
        p_ = layout.Point(p);
        q_ = layout.Point(q);
        kept_ = {1.0};
    }
    // Fixes the sign from the values at the time of the call, so the residual stays linear and the
    // points keep their order along the axis. With p at 10, q at 4 and distance 6, delta is -6,
    // side is -1 and the residual is 6 - 6 = 0. A delta of zero takes the positive side.
    void Prepare(const double* values, double*) override {
        const double delta = values[Parameters()[q_.c[axis_]]] - values[Parameters()[p_.c[axis_]]];
        kept_ = {delta < 0.0 ? -1.0 : 1.0};
    }
    void Evaluate(const double* values, double* r, double* j) const override {
        Clear(j);
        // An empty kept state counts as the positive side.
        const double side = kept_.empty() ? 1.0 : kept_[0];
        // Constants()[0] holds the axis, so the distance is at index 1.
        r[0] = side * (X(values, q_.c[axis_]) - X(values, p_.c[axis_])) - Constants()[1];
        Add(j, 0, q_.c[axis_], side);
        Add(j, 0, p_.c[axis_], -side);
    }
    int axis_;
    LocalPoint p_, q_;
};

class SameCoordinate final : public HandEquation {
public:
    SameCoordinate(LocalLayout& layout, const PointRef& p, const PointRef& q, int axis)
        : HandEquation(EquationKind::SameCoordinate, 1, 1, {}, {double(axis)}, 0), axis_(axis) {
        p_ = layout.Point(p);
        q_ = layout.Point(q);
    }
    void Evaluate(const double* values, double* r, double* j) const override {
        Clear(j);
        // Only the chosen axis enters the row; the columns of the points' other coordinates stay
        // zero.
        r[0] = X(values, p_.c[axis_]) - X(values, q_.c[axis_]);
        Add(j, 0, p_.c[axis_], 1.0);
        Add(j, 0, q_.c[axis_], -1.0);
    }
    int axis_;
    LocalPoint p_, q_;
};

// a - b - value = 0 on two scalars (b absent for a radius).
class ScalarDifference final : public HandEquation {
public:
    ScalarDifference(LocalLayout& layout, EquationKind kind, ParameterId a, ParameterId b,
                     double value)
        : HandEquation(kind, 1, 1, {}, {value}, 0) {
        a_ = layout.Add(a);
        // A negative id means there is no second scalar; b_ = -1 records that, and Evaluate tests
        // it before using it as an index.
        b_ = b >= 0 ? layout.Add(b) : -1;
    }
    void Evaluate(const double* values, double* r, double* j) const override {
        Clear(j);
        r[0] = X(values, a_) - (b_ >= 0 ? X(values, b_) : 0.0) - Constants()[0];
        Add(j, 0, a_, 1.0);
        if (b_ >= 0)
            Add(j, 0, b_, -1.0);
    }
    int a_, b_;
};

class LinearCombination final : public HandEquation {
public:
    // The weights become the equation's constants, in the order of points, so w[k] belongs to
    // points_[k].
    LinearCombination(LocalLayout& layout, const PointRef& p, const std::vector<PointRef>& points,
                      const std::vector<double>& weights)
        : HandEquation(EquationKind::LinearCombination, p.dim, p.dim, {}, weights, 0) {
        p_ = layout.Point(p);
        for (const PointRef& q : points)
            points_.push_back(layout.Point(q));
    }
    void Evaluate(const double* values, double* r, double* j) const override {
        Clear(j);
        const auto& w = Constants();
        // Each coordinate gets its own row, p minus the weighted sum. With weights 0.5 and 0.5 on
        // points at 2 and 6, and p at 5, the residual is 5 - 1 - 3 = 1.
        for (int i = 0; i < p_.dim; ++i) {
            r[i] = X(values, p_.c[i]);
            Add(j, i, p_.c[i], 1.0);
            for (size_t k = 0; k < points_.size(); ++k) {
                r[i] -= w[k] * X(values, points_[k].c[i]);
                Add(j, i, points_[k].c[i], -w[k]);
            }
        }
    }
    LocalPoint p_;
    std::vector<LocalPoint> points_;
};

// Moves the layout's parameter list into the equation built on it; null when the layout is bad.
template <class E, class... Args>
EquationPtr Build(Args&&... args) {
    LocalLayout layout;
    // The constructor fills the layout, so Valid can be judged only afterwards; on failure the
    // half-made equation is destroyed here.
    auto e = std::make_unique<E>(layout, std::forward<Args>(args)...);
    if (!layout.Valid())
        return nullptr;
    e->Adopt(layout);
    return e;
}

}  // namespace

EquationPtr MakeCoincident(const PointRef& p, const PointRef& q) {
    return SameDim(p, q) ? Build<Coincident>(p, q) : nullptr;
}

EquationPtr MakeDistance(const PointRef& p, const PointRef& q, double distance) {
    return SameDim(p, q) ? Build<Distance>(p, q, distance) : nullptr;
}

// The axis must index an existing coordinate: 2 is accepted for 3D points and refused for 2D ones.
EquationPtr MakeAxisDistance(const PointRef& p, const PointRef& q, int axis, double distance) {
    if (!SameDim(p, q) || axis < 0 || axis >= p.dim)
        return nullptr;
    return Build<AxisDistance>(p, q, axis, distance);
}

EquationPtr MakeSameCoordinate(const PointRef& p, const PointRef& q, int axis) {
    if (!SameDim(p, q) || axis < 0 || axis >= p.dim)
        return nullptr;
    return Build<SameCoordinate>(p, q, axis);
}

// Horizontal means equal second coordinates, hence axis 1. Only the start's dimension is tested
// here; MakeSameCoordinate refuses an end that differs.
EquationPtr MakeHorizontal(const LineRef& line) {
    return line.start.dim == 2 ? MakeSameCoordinate(line.start, line.end, 1) : nullptr;
}

EquationPtr MakeVertical(const LineRef& line) {
    return line.start.dim == 2 ? MakeSameCoordinate(line.start, line.end, 0) : nullptr;
}

EquationPtr MakeEqualRadius(ParameterId a, ParameterId b) {
    return Build<ScalarDifference>(EquationKind::EqualRadius, a, b, 0.0);
}

// The -1 id leaves out the second scalar, so the residual is radius - value.
EquationPtr MakeRadius(ParameterId radius, double value) {
    return Build<ScalarDifference>(EquationKind::Radius, radius, ParameterId(-1), value);
}

EquationPtr MakeLinearCombination(const PointRef& p, const std::vector<PointRef>& points,
                                  const std::vector<double>& weights) {
    // Refusing an empty list also ensures the loop below runs at least once, and so checks p's own
    // dimension.
    if (points.empty() || points.size() != weights.size())
        return nullptr;
    for (const PointRef& q : points)
        if (!SameDim(p, q))
            return nullptr;
    return Build<LinearCombination>(p, points, weights);
}

}  // namespace QzAsmSolver
