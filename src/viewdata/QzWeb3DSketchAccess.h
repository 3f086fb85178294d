// What the constraint symbols and dimensions of a shown sketch need of its geometries, for a 2D
// sketch (on its plane) and a 3D sketch: curves, point positions, centres, mark frames and the
// planes dimensions lie in. Nothing here fails: a geometry without a curve answers none.
#pragma once

#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <optional>

namespace QzSketchView {

using Point = zRPoint3<double>;

// The point of the curve nearest to p; false when the curve cannot project it.
inline bool NearestOn(const zRcbTrimmedCurve& curve, const Point& p, Point& nearest) {
    double t = 0.0;
    if (curve.Curve() == nullptr || curve.Curve()->ProjectPoint(p, t) != 0)
        return false;
    nearest = curve.Curve()->Evaluate(t);
    return true;
}

// The geometries of a 2D sketch, mapped into model space through its plane.
struct Access2d {
    zRcbPlane plane;
    static constexpr bool kThreeD = false;
    zRPtrWrapper<zRcbTrimmedCurve*> Curve(const QzGeom2d& geom) const {
        return geom.Get3DCurve(plane);
    }
    const QzPoint2d* AsPoint(const QzGeom2d& geom) const {
        return dynamic_cast<const QzPoint2d*>(&geom);
    }
    Point Position(const QzPoint2d& point) const { return point.get3dPosition(plane); }
    bool Centre(const QzGeom2d& geom, Point& centre) const {
        if (const QzPoint2d* point = AsPoint(geom)) {
            centre = Position(*point);
            return true;
        }
        const auto* curve = dynamic_cast<const QzCentredCurve2d*>(&geom);
        if (curve == nullptr)
            return false;
        centre = plane.Evaluate(curve->getCenter());
        return true;
    }
    // Every dimension of a 2D sketch lies in the sketch's plane.
    const zRcbPlane& Plane(const QzGeom2d&) const { return plane; }
    zRcbFrame FrameAt(const QzGeom2d&, const Point& at) const {
        return zRcbFrame(at, plane.Frame().DirX(), plane.Frame().DirY(), true);
    }
    bool IsLine(const QzGeom2d& geom) const { return dynamic_cast<const QzLine2d*>(&geom); }
    bool IsFullCircle(const QzGeom2d& geom) const { return dynamic_cast<const QzCircle2d*>(&geom); }
};

// The geometries of a 3D sketch, each with the dimension plane it keeps.
struct Access3d {
    static constexpr bool kThreeD = true;
    zRPtrWrapper<zRcbTrimmedCurve*> Curve(const QzGeom3d& geom) const {
        const auto* curve = dynamic_cast<const QzCurve3d*>(&geom);
        return curve ? curve->Get3DCurve() : zRPtrWrapper<zRcbTrimmedCurve*>();
    }
    const QzPoint3d* AsPoint(const QzGeom3d& geom) const {
        return dynamic_cast<const QzPoint3d*>(&geom);
    }
    Point Position(const QzPoint3d& point) const { return point.getPosition(false); }
    bool Centre(const QzGeom3d& geom, Point& centre) const {
        if (const QzPoint3d* point = AsPoint(geom)) {
            centre = Position(*point);
            return true;
        }
        const auto* curve = dynamic_cast<const QzFramedCurve3d*>(&geom);
        if (curve == nullptr)
            return false;
        centre = curve->getFrame().Origin();
        return true;
    }
    zRcbPlane Plane(const QzGeom3d& geom) const {
        const auto* curve = dynamic_cast<const QzCurve3d*>(&geom);
        return curve ? curve->getDimPlane() : zRcbPlane();
    }
    zRcbFrame FrameAt(const QzGeom3d& geom, const Point& at) const {
        const zRcbPlane plane = Plane(geom);
        return zRcbFrame(at, plane.Frame().DirX(), plane.Frame().DirY(), true);
    }
    bool IsLine(const QzGeom3d& geom) const { return Curve(geom) ? true : false; }
    bool IsFullCircle(const QzGeom3d& geom) const { return dynamic_cast<const QzCircle3d*>(&geom); }
};

// The curves of a constraint's two geometries; none when it holds other than two or either has
// no curve.
struct CurvePair {
    zRPtrWrapper<zRcbTrimmedCurve*> first;
    zRPtrWrapper<zRcbTrimmedCurve*> second;
};

template <class Access, class Geoms>
std::optional<CurvePair> TwoCurves(const Access& access, const Geoms& geoms) {
    if (geoms.size() != 2)
        return std::nullopt;
    CurvePair curves{access.Curve(*geoms[0]), access.Curve(*geoms[1])};
    if (!curves.first || !curves.second)
        return std::nullopt;
    return curves;
}

}  // namespace QzSketchView
