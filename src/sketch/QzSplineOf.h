// QzSplineOf, what 2D and 3D sketch splines share on top of their family's base: the defining
// points, degree, closed flag and both intervals as undoable properties, and the owned curve
// built from them, which follows their edits and their restores by undo and redo unless it came
// from B-spline data. Refusals answer false and change nothing; nothing throws.
#pragma once

#include "entity/QzProperty.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbInterval.h"

#include <utility>
#include <vector>

namespace QzSplineShared {

inline bool IsInterpolationDegree(int degree) {
    return degree >= zRcbBCurve::MinimumInterpolationDegree &&
           degree <= zRcbBCurve::MaximumInterpolationDegree;
}

inline zRcbInterval WithLengthAccuracy(double start, double end) {
    return {start, end, zRcbGeoAccuracy::LengthAccuracy};
}

// Sets a flag for the life of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = previous_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

// The points in space that the base library interpolates, and the sketch's points of control
// points: 2D points lie at z = 0.
inline std::vector<zRPoint3<double>> InSpace(const std::vector<zRPoint3<double>>& points) {
    return points;
}
inline std::vector<zRPoint3<double>> InSpace(const std::vector<zRPoint2<double>>& points) {
    std::vector<zRPoint3<double>> lifted;
    lifted.reserve(points.size());
    for (const zRPoint2<double>& p : points) {
        lifted.emplace_back(p.X(), p.Y(), 0.0);
    }
    return lifted;
}
inline void FromSpace(const std::vector<zRPoint3<double>>& in, std::vector<zRPoint3<double>>& out) {
    out = in;
}
inline void FromSpace(const std::vector<zRPoint3<double>>& in, std::vector<zRPoint2<double>>& out) {
    out.clear();
    for (const zRPoint3<double>& p : in) {
        out.emplace_back(p.X(), p.Y());
    }
}

}  // namespace QzSplineShared

// Base is QzGeom2d or QzCurve3d, Position the family's point. The kinds provide MoveKeyPoints,
// which puts their key points on the points and control points and answers false when their
// numbers no longer fit.
template <class Base, class Position>
class QzSplineOf : public Base {
public:
    static constexpr int MinimumDegree = zRcbBCurve::MinimumInterpolationDegree;
    static constexpr int MaximumDegree = zRcbBCurve::MaximumInterpolationDegree;
    static constexpr int DefaultDegree = 3;

    std::vector<Position> getPoints() const { return points_.Value(); }
    // Stores the points (rebuilding the curve with rebuild) and keeps the key points on them:
    // moved when their number still fits, dropped to be made anew otherwise. True.
    bool setPoints(const std::vector<Position>& points, bool rebuild) {
        {
            QzSplineShared::FlagScope editing(editing_);
            points_.SetValue(points);
        }
        if (rebuild) {
            Build();
        }
        if (!MoveKeyPoints()) {
            this->DeleteKeyPoints();
        }
        return true;
    }
    int getDegree() const { return degree_.Value(); }
    // Ignores a value outside 2 to 10 and the current one.
    void setDegree(int degree) {
        if (degree != getDegree() && QzSplineShared::IsInterpolationDegree(degree)) {
            StoreAndBuild(degree_, degree);
        }
    }
    bool isClosed() const { return closed_.Value(); }
    void setClosed(bool closed) {
        if (closed != isClosed()) {
            StoreAndBuild(closed_, closed);
        }
    }
    // The trim of the curve the sketch uses.
    zRcbInterval getInterval() const { return interval_.Value(); }
    zRcbInterval getFullInterval() const { return fullInterval_.Value(); }
    // False, nothing changed, for an open spline whose start is past its end.
    bool setInterval(const zRcbInterval& interval) {
        return setInterval(interval.Start(), interval.End());
    }
    bool setInterval(double start, double end) {
        if (!isClosed() && start > end) {
            return false;
        }
        interval_.SetValue(QzSplineShared::WithLengthAccuracy(start, end));
        return true;
    }
    bool isPeriodic() const { return curve_ && curve_->IsPeriodic(); }
    // Closed, built, and not trimmed.
    bool isReallyClosed() const {
        return isClosed() && curve_ && getInterval() == getFullInterval();
    }
    bool ModifiedFromInterpolating() const { return modifiedFromInterpolating_; }
    const zRcbBCurve* getBCurve() const { return curve_.Get(); }

protected:
    QzSplineOf() = default;
    // A degree outside 2 to 10 becomes 3. With more than two points the curve is interpolated,
    // then replaced by the data when given; a new spline spans the curve it was given.
    QzSplineOf(const std::vector<Position>& points, int degree, bool closed,
               const zRBSplineData* data)
        : closed_(this, closed),
          degree_(this, QzSplineShared::IsInterpolationDegree(degree) ? degree : DefaultDegree),
          points_(this, points) {
        QzSplineShared::FlagScope editing(editing_);
        if (points.size() > 2) {
            Build();
        }
        if (data != nullptr && SetData(*data)) {
            StoreIntervals();
        }
    }

    // Interpolates the points (three at least) and takes the new curve's interval as both
    // intervals; false, curve and intervals unchanged, when no curve can be made.
    bool Build() {
        zRPtrWrapper<zRcbBCurve*> built = Interpolate();
        if (!built) {
            return false;
        }
        curve_ = std::move(built);
        StoreIntervals();
        return true;
    }
    bool GetData(zRBSplineData& data) const { return curve_ && curve_->GetBSplineData(data); }
    // False, nothing changed, when the data makes no curve.
    bool SetData(const zRBSplineData& data) {
        zRPtrWrapper<zRcbBCurve*> made = zRcbBCurve::MakeBCurve(data);
        if (!made) {
            return false;
        }
        curve_ = std::move(made);
        modifiedFromInterpolating_ = true;
        return true;
    }
    std::vector<Position> ControlPositions() const {
        std::vector<Position> controls;
        if (curve_) {
            QzSplineShared::FromSpace(curve_->ControlPoints(), controls);
        }
        return controls;
    }
    // A defining-point key point of the index moves its point; the curve follows, and the
    // control-point key points follow the curve. False for other kinds and indices.
    bool MoveDefiningPoint(bool definingKind, int index, const Position& position) {
        std::vector<Position> points = points_.Value();
        if (!definingKind || index < 0 || index >= static_cast<int>(points.size())) {
            return false;
        }
        // The key point stored its position while the spline placed it: nothing to hand on.
        if (editing_) {
            return true;
        }
        points[index] = position;
        {
            QzSplineShared::FlagScope editing(editing_);
            points_.SetValue(points);
        }
        // The key point being moved is one of the points, so their number stays and none of the
        // key points is dropped here.
        if (!modifiedFromInterpolating_) {
            Build();
        }
        MoveKeyPoints();
        return true;
    }
    // Key points store their own positions while this is set, with nothing handed on.
    bool& Editing() { return editing_; }

    // Changes by the spline's own setters pass while editing_ is set; any other change of the
    // points, degree or closed flag is a restore by undo or redo, after which the curve is the
    // one the restored values define (none when they are too few), with no property stored: the
    // intervals are restored alongside.
    void onChangedProperty(const QzProperty* property) override {
        Base::onChangedProperty(property);
        if (editing_ || modifiedFromInterpolating_) {
            return;
        }
        if (property == &points_ || property == &degree_ || property == &closed_) {
            curve_ = Interpolate();
        }
    }

    virtual bool MoveKeyPoints() = 0;

private:
    zRPtrWrapper<zRcbBCurve*> Interpolate() const {
        const std::vector<Position>& points = points_.Value();
        if (points.size() < 3) {
            return {};
        }
        return zRcbBCurve::s_MakeBcurveByInterpolatingPoints(QzSplineShared::InSpace(points),
                                                             getDegree(), isClosed());
    }
    void StoreIntervals() {
        const zRcbInterval range = curve_->Interval();
        QzSplineShared::FlagScope editing(editing_);
        fullInterval_.SetValue(QzSplineShared::WithLengthAccuracy(range.Start(), range.End()));
        interval_.SetValue(fullInterval_.Value());
    }
    template <class T>
    void StoreAndBuild(QzSimpleProperty<T>& property, const T& value) {
        {
            QzSplineShared::FlagScope editing(editing_);
            property.SetValue(value);
        }
        Build();
    }

    QzSimpleProperty<bool> closed_{this, false};
    QzSimpleProperty<int> degree_{this, DefaultDegree};
    QzSimpleProperty<std::vector<Position>> points_{this};
    QzSimpleProperty<zRcbInterval> fullInterval_{this};
    QzSimpleProperty<zRcbInterval> interval_{this};
    bool modifiedFromInterpolating_ = false;
    zRPtrWrapper<zRcbBCurve*> curve_;
    bool editing_ = false;
};
