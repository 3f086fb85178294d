// Every equation form's analytic Jacobian against central differences, at random
// configurations, in 2D and 3D.
#include "SolverTestGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace QzAsmSolver;

// Checks derivatives numerically: a table of named equation makers is run through one generic
// comparison, so a new equation form needs only a new table entry. Each maker draws its operands
// from a random geometry bound to a fresh System, and the finished equation is moved into that
// System before JacobianError evaluates it there at the system's current values. A second test
// covers the opposite case, operands that the makers or the System must turn down.
struct Form {
    std::string name;
    int dim;
    std::function<EquationPtr(vt::RandomGeometry&)> make;
};

// Draws a new random line on each call, so two calls within one maker give two independent
// directions.
DirectionRef LineDirection(vt::RandomGeometry& g, int dim) {
    return DirectionRef::OfLine(g.Line(dim));
}

// Returns makers, not equations: nothing is drawn or built until a test calls make with the
// geometry of its own System, which lets one entry serve several seeds.
std::vector<Form> Forms() {
    std::vector<Form> forms;
    for (int dim : {2, 3}) {
        // This helper reads dim by reference and is called only within the current pass of the
        // loop. The makers it stores run after the loop has ended, so they must capture dim, axis,
        // sides, order and kind by value.
        auto add = [&](std::string name, std::function<EquationPtr(vt::RandomGeometry&)> f) {
            forms.push_back({name + (dim == 2 ? " 2D" : " 3D"), dim, std::move(f)});
        };
        add("coincident", [dim](auto& g) { return MakeCoincident(g.Point(dim), g.Point(dim)); });
        add("point on line", [dim](auto& g) { return MakePointOnLine(g.Point(dim), g.Line(dim)); });
        add("point on circle",
            [dim](auto& g) { return MakePointOnCircle(g.Point(dim), g.Circle(dim)); });
        add("point on ellipse",
            [dim](auto& g) { return MakePointOnCurve(g.Point(dim), g.Ellipse(dim)); });
        add("point on spline",
            [dim](auto& g) { return MakePointOnCurve(g.Point(dim), g.Spline(dim)); });
        add("distance", [dim](auto& g) { return MakeDistance(g.Point(dim), g.Point(dim), 1.5); });
        // One form per coordinate: axes 0 and 1 in 2D, and axis 2 as well in 3D.
        for (int axis = 0; axis < dim; ++axis)
            add("axis distance " + std::to_string(axis), [dim, axis](auto& g) {
                return MakeAxisDistance(g.Point(dim), g.Point(dim), axis, 0.7);
            });
        add("parallel",
            [dim](auto& g) { return MakeParallel(LineDirection(g, dim), LineDirection(g, dim)); });
        add("perpendicular", [dim](auto& g) {
            return MakePerpendicular(LineDirection(g, dim), DirectionRef::OfVector(g.Point(dim)));
        });
        // Two lines leaving one point: both directions' gradients land on its coordinates.
        add("perpendicular lines at a point", [dim](auto& g) {
            const PointRef corner = g.Point(dim);
            // The corner is the first point of one line and the second point of the other, so a
            // Jacobian that overwrote its entries instead of summing them would show up here.
            return MakePerpendicular(DirectionRef::OfLine({corner, g.Point(dim)}),
                                     DirectionRef::OfLine({g.Point(dim), corner}));
        });
        add("parallel to a vector", [dim](auto& g) {
            return MakeParallel(DirectionRef::OfVector(g.Point(dim)), LineDirection(g, dim));
        });
        for (int sides : {0, 1, 2, 3})
            add("angle sides " + std::to_string(sides), [dim, sides](auto& g) {
                // The two low bits of sides pick the signs: 0 gives (1, 1), 1 gives (-1, 1), 2
                // gives (1, -1) and 3 gives (-1, -1), which covers each combination once.
                return MakeAngle(LineDirection(g, dim), sides & 1 ? -1 : 1, LineDirection(g, dim),
                                 sides & 2 ? -1 : 1, 35.0);
            });
        add("tangent line circle",
            [dim](auto& g) { return MakeTangent(CurveRef::Line(g.Line(dim)), g.Circle(dim)); });
        add("tangent circle circle",
            [dim](auto& g) { return MakeTangent(g.Circle(dim), g.Circle(dim)); });
        add("tangent line ellipse",
            [dim](auto& g) { return MakeTangent(CurveRef::Line(g.Line(dim)), g.Ellipse(dim)); });
        add("tangent circle spline",
            [dim](auto& g) { return MakeTangent(g.Circle(dim), g.Spline(dim)); });
        add("equal length", [dim](auto& g) { return MakeEqualLength(g.Line(dim), g.Line(dim)); });
        add("symmetric",
            [dim](auto& g) { return MakeSymmetric(g.Point(dim), g.Point(dim), g.Line(dim)); });
        add("curvature at", [dim](auto& g) { return MakeCurvatureAt(g.Spline(dim), 0.3, 0.5); });
        add("curvature equal",
            [dim](auto& g) { return MakeCurvatureEqual(g.Ellipse(dim), 0.4, g.Spline(dim), 0.6); });
        for (int order : {1, 2})
            add("derivative at " + std::to_string(order), [dim, order](auto& g) {
                // The target derivative needs one component per dimension, hence a vector of dim
                // entries.
                return MakeDerivativeAt(g.Spline(dim), order, 0.7, std::vector<double>(dim, 0.3));
            });
        add("derivative equal", [dim](auto& g) {
            return MakeDerivativeEqual(g.Circle(dim), 0.4, g.Spline(dim), 0.2, 2);
        });
        add("normal at", [dim](auto& g) {
            return MakeNormalAt(g.Ellipse(dim), 0.9, std::vector<double>(dim, 1.0));
        });
        add("normal equal",
            [dim](auto& g) { return MakeNormalEqual(g.Spline(dim), 0.3, g.Ellipse(dim), 1.1); });
        for (SetKind kind : {SetKind::Rigid, SetKind::Similar, SetKind::Uniform, SetKind::PerAxis})
            add("geometry set " + std::to_string(int(kind)), [dim, kind](auto& g) {
                std::vector<PointRef> points{g.Point(dim), g.Point(dim), g.Point(dim)};
                std::vector<double> reference;
                // Three points need 3 * dim reference coordinates, 6 in 2D and 9 in 3D. They are
                // drawn separately from the points, so the Jacobian is tested at a configuration
                // that does not simply repeat the reference.
                for (int i = 0; i < 3 * dim; ++i)
                    reference.push_back(g.Uniform(-1, 1));
                return MakeGeometrySet(kind, points, reference);
            });
        add("linear combination", [dim](auto& g) {
            // One weight per source point; a differing number of weights is refused, as the second
            // test shows.
            return MakeLinearCombination(g.Point(dim), {g.Point(dim), g.Point(dim)}, {0.25, 0.75});
        });
        add("unit length", [dim](auto& g) { return MakeUnitLength(g.Point(dim)); });
    }
    // For forms listed once, without a dimension in the name: horizontal and vertical take 2D
    // lines, and the radius forms work on scalars, where a 3D pass would repeat the same case.
    auto add2 = [&](std::string name, std::function<EquationPtr(vt::RandomGeometry&)> f) {
        forms.push_back({name, 2, std::move(f)});
    };
    add2("horizontal", [](auto& g) { return MakeHorizontal(g.Line(2)); });
    add2("vertical", [](auto& g) { return MakeVertical(g.Line(2)); });
    add2("radius", [](auto& g) { return MakeRadius(g.make.Scalar(1.0), 2.0); });
    add2("equal radius",
         [](auto& g) { return MakeEqualRadius(g.make.Scalar(1.0), g.make.Scalar(3.0)); });
    return forms;
}

// Largest difference between the analytic Jacobian and central differences, relative to the
// Jacobian's size.
double JacobianError(System& system, const Equation& e) {
    // A copy, so the shifted values below never reach the system.
    std::vector<double> values = system.Values();
    const auto& ids = e.Parameters();
    const int rows = e.Rows(), n = static_cast<int>(ids.size());
    // The Jacobian is stored row by row: entry row * n + i is the derivative of residual row by
    // the i-th listed parameter. With n = 4, row 1 and parameter 2 are at index 6.
    std::vector<double> r(rows), analytic(rows * n), plus(rows), minus(rows);
    e.Evaluate(values.data(), r.data(), analytic.data());
    double error = 0.0, size = 0.0;
    for (int i = 0; i < n; ++i) {
        // The step grows with the value so that it is not lost in rounding: x = 50 gives h = 5e-5,
        // while x = 0.2 keeps the floor of 1e-6.
        const double x = values[ids[i]], h = 1e-6 * std::max(1.0, std::abs(x));
        values[ids[i]] = x + h;
        // A null Jacobian pointer asks for the residuals alone.
        e.Evaluate(values.data(), plus.data(), nullptr);
        values[ids[i]] = x - h;
        e.Evaluate(values.data(), minus.data(), nullptr);
        // Restored from the saved x rather than by adding h back, so no rounding error carries
        // into the next parameter's column.
        values[ids[i]] = x;
        for (int row = 0; row < rows; ++row) {
            const double numeric = (plus[row] - minus[row]) / (2 * h);
            error = std::max(error, std::abs(numeric - analytic[row * n + i]));
            size = std::max(size, std::abs(analytic[row * n + i]));
        }
    }
    // An equation with no parameters, or one whose analytic and numeric derivatives are both zero,
    // would otherwise pass without testing anything.
    EXPECT_GT(size, 0.0);
    EXPECT_TRUE(std::any_of(analytic.begin(), analytic.end(), [](double v) { return v != 0.0; }));
    // The error is relative only when the largest entry exceeds 1: an error of 1e-4 at size 200
    // counts as 5e-7, whereas at size 0.01 it stays 1e-4.
    return error / std::max(size, 1.0);
}

TEST(EquationJacobianTest, AnalyticMatchesCentralDifferences) {
    for (const Form& form : Forms()) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            // A new System for each case, because every case uses constraint id 1 and a System
            // refuses an id it already holds.
            System system;
            vt::RandomGeometry geometry(system, seed * 7919u);
            EquationPtr e = form.make(geometry);
            ASSERT_TRUE(e) << form.name;
            // The move leaves e empty, so the equation is read back through its index from here
            // on.
            const int index = system.AddConstraint(1, std::move(e));
            ASSERT_GE(index, 0) << form.name;
            EXPECT_LT(JacobianError(system, system.EquationAt(index)), 1e-6)
                << form.name << " seed " << seed;
        }
    }
}

// Each call breaks one requirement and expects an empty pointer; the maker must refuse by itself,
// before any System sees the equation.
TEST(EquationJacobianTest, MakersRefuseReferencesThatDoNotFit) {
    System system;
    vt::RandomGeometry g(system, 3);
    const PointRef p2 = g.Point(2), p3 = g.Point(3);
    EXPECT_FALSE(MakeCoincident(p2, p3));
    // A 2D point has axes 0 and 1 only, so axis 2 is out of range.
    EXPECT_FALSE(MakeAxisDistance(p2, g.Point(2), 2, 1.0));
    EXPECT_FALSE(MakeHorizontal(g.Line(3)));
    EXPECT_FALSE(MakeTangent(CurveRef::Line(g.Line(2)), CurveRef::Line(g.Line(2))));
    // The first side is 2, while the accepted forms above pass 1 or -1.
    EXPECT_FALSE(
        MakeAngle(DirectionRef::OfLine(g.Line(2)), 2, DirectionRef::OfLine(g.Line(2)), 1, 30.0));
    // Two poles cannot carry a cubic, and two knots are too few for one as well.
    EXPECT_FALSE(MakeCurvatureAt(CurveRef::Spline({p2, g.Point(2)}, 3, {0, 1}), 0.5, 1.0));
    // Two 2D points need four reference coordinates; three are given.
    EXPECT_FALSE(MakeGeometrySet(SetKind::Rigid, {p2, g.Point(2)}, {0, 0, 1}));
    EXPECT_FALSE(MakeLinearCombination(p2, {g.Point(2)}, {0.5, 0.5}));
    EXPECT_FALSE(MakeDerivativeAt(g.Circle(2), 3, 0.0, {1, 0}));
    // A spline with more poles than an equation can differentiate through is refused.
    std::vector<PointRef> poles;
    // With four zeros, 26 inner knots from 1/27 to 26/27 and four ones there are 34 knots, exactly
    // 30 poles + degree 3 + 1. The knot vector therefore fits, and the number of poles is the
    // reason for the refusal.
    std::vector<double> knots{0, 0, 0, 0};
    for (int i = 0; i < 30; ++i)
        poles.push_back(g.Point(3));
    for (int i = 1; i <= 26; ++i)
        knots.push_back(i / 27.0);
    knots.insert(knots.end(), {1, 1, 1, 1});
    EXPECT_FALSE(MakePointOnCurve(g.Point(3), CurveRef::Spline(poles, 3, knots)));
    // A null equation, an unknown parameter or a used id: the system refuses and keeps nothing.
    EXPECT_EQ(system.AddConstraint(1, nullptr), -1);
    EXPECT_EQ(system.AddConstraint(1, MakeRadius(system.ParameterCount() + 5, 1.0)), -1);
    // Index 0 and an accepted id 1 show that the two refused calls before it stored nothing and
    // did not use up the id.
    EXPECT_EQ(system.AddConstraint(1, MakeRadius(p2.c[0], 1.0)), 0);
    // The parameter differs from the one above, so only the repeated id can cause this refusal.
    EXPECT_EQ(system.AddConstraint(1, MakeRadius(p2.c[1], 1.0)), -1);
    EXPECT_EQ(system.ConstraintCount(), 1);
}

}  // namespace
