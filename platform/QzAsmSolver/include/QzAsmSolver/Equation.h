// One constraint's residual rows over plain parameters, with their analytic Jacobian as a dense
// block over the parameters the rows read. Evaluation cannot fail: degenerate configurations
// (a zero-length line) answer finite rows with a chosen gradient.
#pragma once

#include "QzAsmSolver/SolverTypes.h"

#include <vector>

namespace QzAsmSolver {

enum class EquationKind {
    Coincident = 1,
    PointOnLine,
    PointOnCircle,
    PointOnCurve,
    Distance,
    AxisDistance,
    SameCoordinate,
    Parallel,
    Perpendicular,
    Angle,
    TangentLineCircle,
    TangentCircleCircle,
    TangentCurves,
    EqualLength,
    EqualRadius,
    Symmetric,
    Radius,
    CurvatureAt,
    CurvatureEqual,
    DerivativeAt,
    DerivativeEqual,
    NormalAt,
    NormalEqual,
    GeometrySet,
    LinearCombination,
    UnitLength,
    EllipticArcMiddle
};

class Equation {
public:
    virtual ~Equation() = default;

    EquationKind Kind() const { return kind_; }
    int Rows() const { return rows_; }
    // Rows the equation removes when its geometry is in general position; below Rows() when
    // its rows are dependent by construction (a 3D cross product).
    int NominalRank() const { return nominalRank_; }
    // The parameters the rows read, each once; the equation's own unknowns come last.
    const std::vector<ParameterId>& Parameters() const { return params_; }
    // The values it keeps (a distance, an angle, a reference shape).
    const std::vector<double>& Constants() const { return constants_; }
    // What it chose from the configuration it was made in and keeps across solves (the side
    // of a tangency, the orientation of an angle).
    const std::vector<double>& KeptState() const { return kept_; }
    void RestoreKeptState(const std::vector<double>& kept) { kept_ = kept; }
    // Unknowns only this equation uses (contact parameters, the scale of a point set).
    int InternalCount() const { return internalCount_; }

    // Chooses the kept state from the current values and guesses the first values of the
    // internal unknowns (internal has InternalCount() entries).
    virtual void Prepare(const double* values, double* internal) = 0;
    // A length that one unit of the internal unknown i moves the geometry by.
    virtual double InternalScale(int i, const double* values) const { return 1.0; }
    // Appends the internal unknowns, which the System numbers from first.
    void BindInternal(ParameterId first);

    // values is indexed by ParameterId. residuals has Rows() entries; jacobian, when not null,
    // Rows() x Parameters().size() entries, row-major.
    virtual void Evaluate(const double* values, double* residuals, double* jacobian) const = 0;

protected:
    Equation(EquationKind kind, int rows, int nominalRank, std::vector<ParameterId> params,
             std::vector<double> constants, int internalCount);

    // The parameters the rows read, gathered after construction by the maker.
    void AdoptParameters(std::vector<ParameterId> params);
    // Local index of the first internal unknown inside Parameters().
    int InternalBase() const { return internalBase_; }
    std::vector<double> kept_;

private:
    EquationKind kind_;
    int rows_;
    int nominalRank_;
    std::vector<ParameterId> params_;
    std::vector<double> constants_;
    int internalCount_;
    int internalBase_;
};

}  // namespace QzAsmSolver
