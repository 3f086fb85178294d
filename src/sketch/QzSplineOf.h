// QzSplineOf, what 2D and 3D sketch splines share on top of their family's base: the defining
// points, degree, closed flag, both intervals, the curve (interpolated or taken from B-spline
// data), whether it came from data and the list of key points, all undoable properties, so that
// undo and redo give back the very curve and key points of each state. Refusals answer false and
// change nothing; nothing throws.
#pragma once

#include "entity/QzProperty.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbInterval.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// A spline's curve as its undoable states hold it: shared by the states, changed by none.
using QzSharedBCurve = std::shared_ptr<const zRcbBCurve>;

// The curve's B-spline data, so that two states compare by their curves, not their addresses.
template <>
struct QzValueText<QzSharedBCurve> {
    static std::string Of(const QzSharedBCurve& curve) {
        zRBSplineData data;
        if (!curve || !curve->GetBSplineData(data)) {
            return "none";
        }
        std::string text = "degree " + QzValueText<int>::Of(data.degree);
        text += data.closed ? " closed" : "";
        text += data.periodic ? " periodic" : "";
        text += ", knots " + QzValueText<std::vector<double>>::Of(data.knots);
        text += " x " + QzValueText<std::vector<int>>::Of(data.knotMultiplicities);
        text += ", poles " + QzValueText<int>::Of(data.vertexDimension) + " ";
        text += QzValueText<std::vector<double>>::Of(data.vertexCoords);
        return text += ", weights " + QzValueText<std::vector<double>>::Of(data.weights);
    }
};

// A spline's key points as its undoable states hold them, each with its id, so that a point that
// died since is never followed.
template <class Point>
struct QzHeldKeyPoints {
    std::vector<Point*> points;
    std::vector<std::int64_t> ids;
};

template <class Point>
struct QzValueText<QzHeldKeyPoints<Point>> {
    static std::string Of(const QzHeldKeyPoints<Point>& held) {
        return "key points " + QzValueText<std::vector<std::int64_t>>::Of(held.ids);
    }
};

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
// numbers no longer fit, FitKeyPoints, which fits them to new numbers, and TakeHeldKeyPoints,
// which takes back the key points an undo or redo gave back; their key-point lists are held
// by an undoable property too, so that undo gives back the very key points of each state.
template <class Base, class Position>
class QzSplineOf : public Base {
public:
    using KeyPoint = std::remove_pointer_t<
        typename std::remove_cvref_t<decltype(std::declval<Base&>().getKeyPoints())>::value_type>;

    static constexpr int MinimumDegree = zRcbBCurve::MinimumInterpolationDegree;
    static constexpr int MaximumDegree = zRcbBCurve::MaximumInterpolationDegree;
    static constexpr int DefaultDegree = 3;

    std::vector<Position> getPoints() const { return points_.Value(); }
    // Stores the points (rebuilding the curve with rebuild) and keeps the key points on them:
    // moved when their number still fits, fitted to the new numbers otherwise (see
    // KeepKeyPointsOnCurve). True.
    bool setPoints(const std::vector<Position>& points, bool rebuild) {
        points_.SetValue(points);
        if (rebuild) {
            Build();
        }
        KeepKeyPointsOnCurve();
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
    bool isPeriodic() const { return getBCurve() && getBCurve()->IsPeriodic(); }
    // Closed, built, and not trimmed.
    bool isReallyClosed() const {
        return isClosed() && getBCurve() && getInterval() == getFullInterval();
    }
    // The curve was given as B-spline data; it stays set through later rebuilds, whose curves
    // are then kept as data too.
    bool ModifiedFromInterpolating() const { return fromData_.Value(); }
    const zRcbBCurve* getBCurve() const { return curve_.Value().get(); }

protected:
    QzSplineOf() = default;
    // A degree outside 2 to 10 becomes 3. With more than two points the curve is interpolated,
    // then replaced by the data when given; a new spline spans the curve it was given.
    QzSplineOf(const std::vector<Position>& points, int degree, bool closed,
               const zRBSplineData* data)
        : closed_(this, closed),
          degree_(this, QzSplineShared::IsInterpolationDegree(degree) ? degree : DefaultDegree),
          points_(this, points) {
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
        if (points_.Value().size() < 3) {
            return false;
        }
        zRPtrWrapper<zRcbBCurve*> built = zRcbBCurve::s_MakeBcurveByInterpolatingPoints(
            QzSplineShared::InSpace(points_.Value()), getDegree(), isClosed());
        if (!built) {
            return false;
        }
        curve_.SetValue(QzSharedBCurve(built.Release()));
        StoreIntervals();
        return true;
    }
    bool GetData(zRBSplineData& data) const {
        return getBCurve() && getBCurve()->GetBSplineData(data);
    }
    // False, nothing changed, when the data makes no curve.
    bool SetData(const zRBSplineData& data) {
        zRPtrWrapper<zRcbBCurve*> made = zRcbBCurve::MakeBCurve(data);
        if (!made) {
            return false;
        }
        curve_.SetValue(QzSharedBCurve(made.Release()));
        if (!fromData_.Value()) {
            fromData_.SetValue(true);
        }
        return true;
    }
    std::vector<Position> ControlPositions() const {
        std::vector<Position> controls;
        if (getBCurve()) {
            QzSplineShared::FromSpace(getBCurve()->ControlPoints(), controls);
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
        points_.SetValue(points);
        // The key point being moved is one of the points, so their number stays and none of the
        // key points is dropped here.
        if (!ModifiedFromInterpolating()) {
            Build();
        }
        MoveKeyPoints();
        return true;
    }
    // Key points store their own positions while this is set, with nothing handed on.
    bool& Editing() { return editing_; }

    virtual bool MoveKeyPoints() = 0;
    virtual void FitKeyPoints() = 0;
    virtual void TakeHeldKeyPoints(const QzHeldKeyPoints<KeyPoint>& held) = 0;

    // The key points follow the points and control points: moved while their numbers fit;
    // otherwise those whose kind and index remain stay, with the constraints on them, and the
    // others are removed or made, undoably in the document's open transaction.
    void KeepKeyPointsOnCurve() {
        if (!MoveKeyPoints()) {
            FitKeyPoints();
        }
    }
    // Records the key points as they are now in the held list, so that undo and redo give
    // them back.
    void HoldKeyPoints(const std::vector<KeyPoint*>& keyPoints) {
        QzHeldKeyPoints<KeyPoint> held;
        held.points = keyPoints;
        for (const KeyPoint* point : keyPoints) {
            held.ids.push_back(point->UUID());
        }
        QzSplineShared::FlagScope holding(holding_);
        heldKeyPoints_.SetValue(held);
    }
    // Undo and redo paste the held list: the key points follow it.
    void onChangedProperty(const QzProperty* property) override {
        Base::onChangedProperty(property);
        if (property == &heldKeyPoints_ && !holding_) {
            TakeHeldKeyPoints(heldKeyPoints_.Value());
        }
    }

private:
    void StoreIntervals() {
        const zRcbInterval range = getBCurve()->Interval();
        fullInterval_.SetValue(QzSplineShared::WithLengthAccuracy(range.Start(), range.End()));
        interval_.SetValue(fullInterval_.Value());
    }
    template <class T>
    void StoreAndBuild(QzSimpleProperty<T>& property, const T& value) {
        property.SetValue(value);
        Build();
        KeepKeyPointsOnCurve();
    }

    QzSimpleProperty<bool> closed_{this, false};
    QzSimpleProperty<int> degree_{this, DefaultDegree};
    QzSimpleProperty<std::vector<Position>> points_{this};
    QzSimpleProperty<zRcbInterval> fullInterval_{this};
    QzSimpleProperty<zRcbInterval> interval_{this};
    QzSimpleProperty<bool> fromData_{this, false};
    QzSimpleProperty<QzSharedBCurve> curve_{this};
    QzSimpleProperty<QzHeldKeyPoints<KeyPoint>> heldKeyPoints_{this};
    // Set while the spline places its own key points, whose stores then hand nothing on.
    bool editing_ = false;
    // Set while the spline records its own key points in the held list.
    bool holding_ = false;
};
