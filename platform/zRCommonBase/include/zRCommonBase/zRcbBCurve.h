// zRcbBCurve (type 6), the B-spline curve, with its data record zRBSplineData and interpolation
// through points of degree 2 to 10. Makers answer an empty wrapper for data or points they cannot
// use; the other operations answer zRcbError or bool. Nothing throws.
#pragma once

#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRcbCurve.h"

#include <vector>

// The exchange form of a B-spline curve.
//   knots and knotMultiplicities: the distinct knots, increasing, and how often each repeats;
//     the multiplicities add up to (number of control points) + degree + 1, and the curve runs
//     from the knot at flat index degree to the knot at flat index (number of control points).
//   vertexDimension: values per control point, 2 (z = 0) or 3; vertexCoords holds them point
//     after point, Cartesian (not multiplied by the weights).
//   weights: one positive weight per control point, or empty for a polynomial curve.
//   closed: the curve ends where it starts. periodic: besides, it is smooth across that point;
//     it is then held unwrapped: the first degree control points repeat as the last ones and the
//     knot gaps repeat with the period.
struct zRBSplineData {
    int degree = 0;
    bool closed = false;
    bool periodic = false;
    std::vector<double> knots;
    std::vector<int> knotMultiplicities;
    int vertexDimension = 3;
    std::vector<double> vertexCoords;
    std::vector<double> weights;
};

class zRcbBCurve : public zRcbCurve {
public:
    static constexpr int MinimumInterpolationDegree = 2;
    static constexpr int MaximumInterpolationDegree = 10;

    // A curve from the data; empty when the data does not describe one (see zRBSplineData).
    static zRPtrWrapper<zRcbBCurve*> MakeBCurve(const zRBSplineData& data);

    // The curve through the points, parametrised by chord length. Degrees 2 to 10; a degree above
    // what the points allow is lowered to it. Closed: a periodic curve (smooth at the first
    // point) unless periodic is false, which closes the open curve through the points and the
    // first point again. A last point on the first is dropped. Empty for fewer than two distinct
    // points (three for a closed curve), coincident neighbours or a degree outside 2 to 10.
    static zRPtrWrapper<zRcbBCurve*> s_MakeBcurveByInterpolatingPoints(
        const std::vector<zRPoint3<double>>& points, int degree, bool closed, bool periodic = true);
    static zRPtrWrapper<zRcbBCurve*> MakeBcurveByInterpolatingPoints(
        const std::vector<zRPoint3<double>>& points, int degree, bool closed,
        bool periodic = true) {
        return s_MakeBcurveByInterpolatingPoints(points, degree, closed, periodic);
    }
    // The same with the first derivatives at both ends prescribed (with respect to a parameter
    // running over [0, 1]). Closed: the curve returns to the first point (not periodic).
    static zRPtrWrapper<zRcbBCurve*> s_MakeBcurveByInterpolatingPointsAndEndDerivatives(
        const std::vector<zRPoint3<double>>& points, int degree,
        const zRVector3<double>& startDerivative, const zRVector3<double>& endDerivative,
        bool closed);

    int GetType() const override { return zRcbCurveBCurve; }
    zRcbBCurve* Clone() const override { return new zRcbBCurve(*this); }
    // Moves the control points; weights and knots stay.
    void Transform(const zRXform& xform) override;
    zRcbInterval Interval() const override;
    bool IsPeriodic(double* period = nullptr) const override;
    bool IsClosed() const override { return closed_; }
    void EvaluateDerivatives(double t, int order,
                             std::vector<zRVector3<double>>& derivatives) const override;
    zRcbError GetLength(const zRcbInterval& interval, double& length) const override;
    zRcbError GetLength(double& length) const { return GetLength(Interval(), length); }
    bool GetPlane(zRcbPlane& plane) const override;

    bool GetBSplineData(zRBSplineData& data) const;
    int Degree() const { return degree_; }
    bool IsRational() const { return !weights_.empty(); }
    const std::vector<zRPoint3<double>>& ControlPoints() const { return points_; }
    const std::vector<double>& Weights() const { return weights_; }
    // The knots with every knot repeated by its multiplicity.
    const std::vector<double>& FlatKnots() const { return knots_; }
    // The degree + 1 polynomial basis functions that are non-zero at t (a periodic curve's t
    // brought into its period, any other clamped into the interval): values[j] belongs to
    // control point first + j. Weights are not applied.
    void BasisFunctions(double t, int& first, std::vector<double>& values) const;

    // Replaces the curve by one of about constant speed over [0, 1] that stays within the fit
    // tolerance of it (a fit through points at equal arc length). Keeps the curve as it was and
    // answers an error when the length is zero or no fit within tolerance is found.
    zRcbError ReparameterizeByArcLength();
    // Multiplies every knot by factor (not positive: nothing happens), so that the parameter
    // range [a, b] becomes [a factor, b factor].
    void ScaleKnots(double factor);
    // The part over [start, end] within the interval as a new curve, or empty.
    zRPtrWrapper<zRcbBCurve*> SubCurve(double start, double end) const;

private:
    zRcbBCurve() = default;
    static zRPtrWrapper<zRcbBCurve*> FromFlat(int degree, std::vector<double> knots,
                                              std::vector<zRPoint3<double>> points,
                                              std::vector<double> weights, bool closed,
                                              bool periodic);

    int degree_ = 0;
    bool closed_ = false;
    bool periodic_ = false;
    std::vector<double> knots_;
    std::vector<zRPoint3<double>> points_;
    std::vector<double> weights_;
};
