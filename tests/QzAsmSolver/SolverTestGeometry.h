// Small builders of geometry on a QzAsmSolver::System for the solver's tests: points, lines,
// circles, ellipses and splines as plain parameters, each its own group.
#pragma once

#include "QzAsmSolver/Equations.h"
#include "QzAsmSolver/System.h"

#include <random>
#include <vector>

namespace vt {

// Adds parameters to a solver system it holds by reference, so the system must outlive the
// builder. The coordinates of a point share one group number and a scalar gets its own; the
// numbers come from a counter in the builder that starts at 1, so two builders on one system would
// hand out the same groups. RandomGeometry wraps one builder and feeds it values from a seeded
// engine, composing its curves from the same point and scalar calls.
class SolverGeometry {
public:
    explicit SolverGeometry(QzAsmSolver::System& system) : s_(system) {}

    QzAsmSolver::PointRef Point(double x, double y, bool fixed = false) {
        const auto g = nextGroup_++;
        const auto px = s_.AddParameter(x, g, fixed);
        return QzAsmSolver::PointRef::Of(px, s_.AddParameter(y, g, fixed));
    }
    // A double as third argument selects this overload and a bool the planar one; an int there is
    // ambiguous and does not compile.
    QzAsmSolver::PointRef Point(double x, double y, double z, bool fixed = false) {
        const auto g = nextGroup_++;
        const auto px = s_.AddParameter(x, g, fixed);
        const auto py = s_.AddParameter(y, g, fixed);
        return QzAsmSolver::PointRef::Of(px, py, s_.AddParameter(z, g, fixed));
    }
    QzAsmSolver::ParameterId Scalar(double value, bool fixed = false, double scale = 1.0) {
        return s_.AddParameter(value, nextGroup_++, fixed, scale);
    }
    // Zero until the first point or scalar is made.
    QzAsmSolver::GroupId LastGroup() const { return nextGroup_ - 1; }

private:
    QzAsmSolver::System& s_;
    QzAsmSolver::GroupId nextGroup_ = 1;
};

// Group of a point made by SolverGeometry: its parameters carry it.
struct RandomGeometry {
    explicit RandomGeometry(QzAsmSolver::System& system, unsigned seed)
        : make(system), random(seed) {}

    double Uniform(double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(random);
    }
    QzAsmSolver::PointRef Point(int dim) {
        return dim == 2 ? make.Point(Uniform(-2, 2), Uniform(-2, 2))
                        : make.Point(Uniform(-2, 2), Uniform(-2, 2), Uniform(-2, 2));
    }
    QzAsmSolver::LineRef Line(int dim) { return {Point(dim), Point(dim)}; }
    QzAsmSolver::CurveRef Circle(int dim) {
        if (dim == 2)
            return QzAsmSolver::CurveRef::Circle(Point(2), make.Scalar(Uniform(0.5, 2)));
        return QzAsmSolver::CurveRef::Circle(Point(3), Point(3), make.Scalar(Uniform(0.5, 2)));
    }
    // The first size is at least 1.5 and the second at most 1.2, so the ellipse never degenerates
    // into a circle.
    QzAsmSolver::CurveRef Ellipse(int dim) {
        if (dim == 2)
            return QzAsmSolver::CurveRef::Ellipse(Point(2), make.Scalar(Uniform(1.5, 3)),
                                                  make.Scalar(Uniform(0.5, 1.2)),
                                                  make.Scalar(Uniform(-1, 1)));
        return QzAsmSolver::CurveRef::Ellipse(Point(3), Point(3), Point(3),
                                              make.Scalar(Uniform(1.5, 3)),
                                              make.Scalar(Uniform(0.5, 1.2)));
    }
    QzAsmSolver::CurveRef Spline(int dim) {
        std::vector<QzAsmSolver::PointRef> poles;
        for (int i = 0; i < 5; ++i)
            poles.push_back(Point(dim));
        // Five poles of degree 3 need 5 + 3 + 1 = 9 knots: four equal ones at each end clamp the
        // curve, and 0.5 splits it into two spans.
        return QzAsmSolver::CurveRef::Spline(poles, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    }

    SolverGeometry make;
    std::mt19937 random;
};

}  // namespace vt
