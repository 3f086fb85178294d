// The equation catalogue, 2D and 3D, on plain parameters. Each maker answers null when its
// references do not fit the form (mixed dimensions, a curve kind the form does not take); the
// System refuses a null equation.
#pragma once

#include "QzAsmSolver/Equation.h"

#include <memory>
#include <vector>

namespace QzAsmSolver {

using EquationPtr = std::unique_ptr<Equation>;

EquationPtr MakeCoincident(const PointRef& p, const PointRef& q);
// 2D: signed distance to the line; 3D: the point at a line parameter of its own.
EquationPtr MakePointOnLine(const PointRef& p, const LineRef& line);
// 2D circles; 3D circles also keep the point in the circle's plane.
EquationPtr MakePointOnCircle(const PointRef& p, const CurveRef& circle);
// Any curve, through a curve parameter of the equation's own (ellipses, splines).
EquationPtr MakePointOnCurve(const PointRef& p, const CurveRef& curve);
EquationPtr MakeDistance(const PointRef& p, const PointRef& q, double distance);
// |q[axis] - p[axis]| = distance, on the side found.
EquationPtr MakeAxisDistance(const PointRef& p, const PointRef& q, int axis, double distance);
// p[axis] = q[axis]: a horizontal line is axis 1 of its end points, a vertical one axis 0.
EquationPtr MakeSameCoordinate(const PointRef& p, const PointRef& q, int axis);
EquationPtr MakeHorizontal(const LineRef& line);
EquationPtr MakeVertical(const LineRef& line);
EquationPtr MakeParallel(const DirectionRef& a, const DirectionRef& b);
EquationPtr MakePerpendicular(const DirectionRef& a, const DirectionRef& b);
// The angle between the half-lines sideA * a and sideB * b, in degrees (0 to 180). In 2D the
// turn from a to b keeps the sense found.
EquationPtr MakeAngle(const DirectionRef& a, int sideA, const DirectionRef& b, int sideB,
                      double degrees);
// A tangency of any two curves (not two lines). 2D line-circle and circle-circle are closed
// forms (side, inside or outside kept as found); every other pair meets at contact parameters
// of the equation's own with parallel tangents.
EquationPtr MakeTangent(const CurveRef& a, const CurveRef& b);
EquationPtr MakeEqualLength(const LineRef& a, const LineRef& b);
EquationPtr MakeEqualRadius(ParameterId a, ParameterId b);
// q is the mirror of p in the line: their midpoint lies on it and p - q is perpendicular to it.
// In 3D this is the half-turn about the line (the reflection through it).
EquationPtr MakeSymmetric(const PointRef& p, const PointRef& q, const LineRef& axis);
EquationPtr MakeRadius(ParameterId radius, double value);
// Curvature (signed in 2D, counter-clockwise positive) at a curve parameter.
EquationPtr MakeCurvatureAt(const CurveRef& curve, double t, double curvature);
EquationPtr MakeCurvatureEqual(const CurveRef& a, double ta, const CurveRef& b, double tb);
// The order-th derivative (1 or 2) of the curve at t equals a vector.
EquationPtr MakeDerivativeAt(const CurveRef& curve, int order, double t,
                             const std::vector<double>& vector);
EquationPtr MakeDerivativeEqual(const CurveRef& a, double ta, const CurveRef& b, double tb,
                                int order);
// The curve's normal at t (2D: the tangent turned left; 3D: the principal normal) is parallel
// to a direction / to the other curve's normal.
EquationPtr MakeNormalAt(const CurveRef& curve, double t, const std::vector<double>& direction);
EquationPtr MakeNormalEqual(const CurveRef& a, double ta, const CurveRef& b, double tb);
// Points kept to a reference shape (dim values a point) relative to the first point, through
// a rotation and / or scales of the equation's own.
EquationPtr MakeGeometrySet(SetKind kind, const std::vector<PointRef>& points,
                            const std::vector<double>& reference);
// p = sum of weights[i] * points[i] (a spline's control point in terms of its defining points).
EquationPtr MakeLinearCombination(const PointRef& p, const std::vector<PointRef>& points,
                                  const std::vector<double>& weights);
// |v| = 1, for vectors held as parameters (the normal of a 3D conic).
EquationPtr MakeUnitLength(const VectorRef& v);
// The middle of an elliptical arc: on the ellipse at the mean of its ends' parameters, taken in
// the arc's sense (+1 the way the ellipse's parameter runs from its major towards its minor
// direction, -1 the other way), so that it stays on the arc as drawn and never jumps to the rest
// of the ellipse.
EquationPtr MakeEllipticArcMiddle(const PointRef& middle, const PointRef& start,
                                  const PointRef& end, const CurveRef& ellipse, int sense);

}  // namespace QzAsmSolver
