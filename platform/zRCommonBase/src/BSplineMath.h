// B-spline arithmetic shared by the curve classes: knot spans, basis functions and their
// derivatives, evaluation of (rational) curves, and global interpolation. Failures are results.
#pragma once

#include "zRCommonBase/zRPoint.h"

#include <array>
#include <optional>
#include <vector>

namespace zRcbBSplineMath {

using Point = zRPoint3<double>;
using Vector = zRVector3<double>;

// A curve in flat form: sum of multiplicities = control points + degree + 1; the curve runs over
// [knots[degree], knots[controlPoints]]. Weights are empty for a polynomial curve.
struct FlatCurve {
    int degree = 0;
    std::vector<double> knots;
    std::vector<Point> points;
    std::vector<double> weights;

    double First() const { return knots[degree]; }
    double Last() const { return knots[points.size()]; }
};

// Index of the knot span holding u, clamped into the range of a curve with n control points.
int FindSpan(int degree, const std::vector<double>& knots, int n, double u);
inline int FindSpan(const FlatCurve& curve, double u) {
    return FindSpan(curve.degree, curve.knots, static_cast<int>(curve.points.size()), u);
}

// The highest degree handled (OpenCASCADE's limit too); tables are sized by it.
inline constexpr int kMaxDegree = 25;
using BasisTable = std::array<std::array<double, kMaxDegree + 1>, kMaxDegree + 1>;

// The degree + 1 basis functions that are non-zero on the span and their derivatives up to
// order (at most the degree; higher ones vanish): table[k][j] is the k-th derivative of basis
// function span - degree + j.
void BasisDerivatives(int span, double u, int degree, int order, const std::vector<double>& knots,
                      BasisTable& table);

// The point (result[0]) and the derivatives up to order n at u; orders above the degree of a
// polynomial curve are zero.
std::vector<Vector> Derivatives(int degree, const std::vector<double>& knots,
                                const std::vector<Point>& points,
                                const std::vector<double>& weights, double u, int order);
inline std::vector<Vector> Derivatives(const FlatCurve& curve, double u, int order) {
    return Derivatives(curve.degree, curve.knots, curve.points, curve.weights, u, order);
}

// The plane through a set of points: origin the first point, normal from the first point, the
// point farthest from it and the point farthest from their line. False when the points lie on
// one line or stray farther than tolerance from that plane.
bool PlaneOfPoints(const std::vector<Point>& points, double tolerance, Point& origin,
                   Vector& normal);

// Expands distinct knots with multiplicities into a flat knot vector.
std::vector<double> FlattenKnots(const std::vector<double>& knots,
                                 const std::vector<int>& multiplicities);
// The inverse: distinct knots (equal within tolerance) and their multiplicities.
void CompressKnots(const std::vector<double>& flat, double tolerance, std::vector<double>& knots,
                   std::vector<int>& multiplicities);

// Parameters for interpolation: cumulative chord lengths scaled to [0, 1]; with closing set the
// chord back to the first point is included, so the result has one more entry (ending at 1).
// Empty when all points coincide.
std::vector<double> ChordParameters(const std::vector<Point>& points, bool closing);

// Open curve of the degree through the points at the parameters, optionally with prescribed
// first derivatives at both ends (with respect to the curve parameter). Empty on a singular system.
std::optional<FlatCurve> InterpolateOpen(const std::vector<Point>& points,
                                         const std::vector<double>& parameters, int degree,
                                         const Vector* startDerivative,
                                         const Vector* endDerivative);

// Closed curve, smooth across its seam, through the points (the first point is not repeated at
// the end). The curve's range is [0, 1]; parameterOut receives the parameter of every point.
std::optional<FlatCurve> InterpolatePeriodic(const std::vector<Point>& points, int degree,
                                             std::vector<double>* parameterOut);

}  // namespace zRcbBSplineMath
