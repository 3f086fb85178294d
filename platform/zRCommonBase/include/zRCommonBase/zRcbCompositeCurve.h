// zRcbCompositeCurve (type 7): trimmed curves joined end to start into one curve, and the
// grouping of loose curves into such chains. Joining answers false for a piece that does not
// meet the chain; queries never throw.
#pragma once

#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRcbCurve.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <memory>
#include <vector>

// The composite parameter runs over [0, sum of the pieces' interval spans]; each piece takes its
// span in turn, a reversed piece running from its interval's end to its start. Tolerances are
// squared distances: two ends meet when their squared distance is at most the tolerance.
class zRcbCompositeCurve : public zRcbCurve {
public:
    explicit zRcbCompositeCurve(double toleranceSquared = zRcbGeoAccuracy::LengthAccuracySquared)
        : tolerance_(toleranceSquared) {}
    zRcbCompositeCurve(const zRcbCompositeCurve& other);
    zRcbCompositeCurve& operator=(const zRcbCompositeCurve& other);
    ~zRcbCompositeCurve() override;

    // Chains of the curves, in a stable order: each chain starts with the first curve (in input
    // order) not yet used and grows at its end, then at its start, each time by the first unused
    // curve (in input order) whose start or end meets it, reversed where needed; so every group
    // of connected curves becomes one chain whatever the input order, an open chain running from
    // one free end to the other. Null entries are skipped. The chains refer to the given curves
    // (see TrimmedCurves2), which must outlive them. ordered is accepted for callers that ask
    // for chains in path order; chains always are, so both values give the same chains.
    static std::vector<zRPtrWrapper<zRcbCompositeCurve*>> Create(
        const std::vector<const zRcbTrimmedCurve*>& curves, double toleranceSquared, bool ordered);

    // Appends a copy of the curve when it is the first or its start meets the chain's end; with
    // allowReverse also when its end meets (then reversed). reversed, when given, says which.
    bool AddCurve(const zRcbTrimmedCurve* curve, bool* reversed, bool allowReverse);

    int GetType() const override { return zRcbCurveComposite; }
    zRcbCompositeCurve* Clone() const override { return new zRcbCompositeCurve(*this); }
    void Transform(const zRXform& xform) override;
    zRcbInterval Interval() const override;
    bool IsPeriodic(double* period = nullptr) const override;
    // The last piece ends where the first starts (within the tolerance).
    bool IsClosed() const override;
    void EvaluateDerivatives(double t, int order,
                             std::vector<zRVector3<double>>& derivatives) const override;
    using zRcbCurve::ProjectPoint;
    int ProjectPoint(const zRPoint3<double>& p, const zRcbInterval& range,
                     double& t) const override;
    bool Tessellate(const zRcbInterval& interval, double distanceTolerance, double angleDegrees,
                    int minimumSegments, std::vector<double>& parameters,
                    std::vector<zRPoint3<double>>& points) const override;
    using zRcbCurve::GetBoundingBox;
    zRBox3<double> GetBoundingBox(const zRcbInterval& interval) const override;
    zRcbError GetLength(const zRcbInterval& interval, double& length) const override;
    bool GetPlane(zRcbPlane& plane) const override;

    int PieceCount() const { return static_cast<int>(pieces_.size()); }
    double Tolerance() const { return tolerance_; }
    zRPoint3<double> StartPoint() const { return Evaluate(Interval().Start()); }
    zRPoint3<double> EndPoint() const { return Evaluate(Interval().End()); }

    // The pieces in chain order with their reversed flags. For chains made by Create these are
    // the curves given to it; for pieces added with AddCurve, the composite's own copies.
    void TrimmedCurves(std::vector<const zRcbTrimmedCurve*>& curves,
                       std::vector<bool>& reversed) const;
    std::vector<const zRcbTrimmedCurve*> TrimmedCurves2() const;
    // New trimmed curves of the pieces' underlying curves for the part of each piece within the
    // composite interval, in chain order (a reversed piece keeps its curve's direction).
    std::vector<zRPtrWrapper<zRcbTrimmedCurve*>> GetExpandedCurves(
        const zRcbInterval& interval) const;

private:
    struct Piece {
        std::unique_ptr<zRcbTrimmedCurve> curve;
        bool reversed = false;
        const zRcbTrimmedCurve* source = nullptr;
        double start = 0.0;  // composite parameter where the piece begins
    };
    void Append(const zRcbTrimmedCurve& curve, bool reversed, const zRcbTrimmedCurve* source);
    void Prepend(const zRcbTrimmedCurve& curve, bool reversed, const zRcbTrimmedCurve* source);
    void Renumber();
    // The piece holding composite parameter t and the piece's own parameter there.
    int Locate(double t, double& pieceParameter) const;
    bool Meets(const zRPoint3<double>& a, const zRPoint3<double>& b) const;

    double tolerance_;
    std::vector<Piece> pieces_;
};
