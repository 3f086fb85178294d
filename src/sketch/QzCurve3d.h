// The 3D sketch curve family: QzCurve3d with its lazily made key points and optional dimension
// plane, and the kinds QzPoint3d, QzLine3d, QzCircle3d, QzArc3d, QzEllipse3d, QzEllipticalArc3d
// and QzBSpline3d in model space, with QzBSpline3dData. Setters that cannot take a value answer
// false and change nothing; lookups that find nothing answer null; nothing here throws.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzGeom3d.h"
#include "sketch/QzPointOf.h"
#include "sketch/QzSplineOf.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbEllipse.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbInterval.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The key-point kinds are shared with the 2D family (and stored in document files).
using QzPoint3dType_e = QzPoint2dType_e;

class QzPoint3d;
class QzCircle3d;
class QzArc3d;
class QzEllipse3d;
class QzEllipticalArc3d;

// The angle of point about centre in the frame's plane, from its X towards its Y, in [0, 2 pi).
VARNHOLT_API double AngleOnArc3d(const zRPoint3<double>& centre, const zRPoint3<double>& point,
                                 const zRcbFrame& frame);

class VARNHOLT_API QzCurve3d : public QzGeom3d {
public:
    explicit QzCurve3d(QzEntity* owner = nullptr) : QzGeom3d(owner) {}
    // Deletes the key points and the dimension plane with the curve.
    ~QzCurve3d() override;

    QZ_ENTITY_TYPE(QzEntityType_Curve3d)
    // The codes of QzCurve3d and its kinds.
    static bool IsCurve3dType(QzEntityType_e type) {
        return type >= QzEntityType_Curve3d && type <= QzEntityType_BSpline3d;
    }

    zRPtrWrapper<zRPoint3<double>*> Get3DPoint(bool) const override { return {}; }
    zRPtrWrapper<zRcbBoundedSurface*> Get3DSurface() const override { return {}; }
    // The 1-based place of a key point among the valid key points, with "point3d#n" in text;
    // 0 (text cleared) for anything else.
    int IndexOfChild(const QzEntity* child, std::string* text) const override;

    // Point, derivative of the order, curvature and nearest parameter in the kind's
    // parametrisation.
    virtual zRPoint3<double> Evaluate(double t) const = 0;
    virtual zRVector3<double> Derivatives(double t, int order) const = 0;
    virtual double Curvature(double t) const = 0;
    virtual double ProjectPoint(const zRPoint3<double>& p) const = 0;
    // Where the key point of that kind lies on this curve.
    virtual zRPoint3<double> getPosition(QzPoint3dType_e kind) const = 0;
    // Moves the part of the curve the key point stands for to the key point's stored position;
    // false, nothing changed, for a kind this curve cannot be driven by.
    virtual bool setPosition(const QzPoint3d& keyPoint) = 0;

    // The plane the viewer lays the curve's dimensions in: the set one, else a default plane.
    virtual zRcbPlane getDimPlane() const;
    // Replaces the owned plane with a copy; true.
    virtual bool setDimPlane(const zRcbPlane& plane);
    bool hasSetDimPlane() const { return dimPlane_ != nullptr; }

    // The key points, made on first use.
    const std::vector<QzPoint3d*>& getKeyPoints();
    // The first key point of that kind (made on first use) whose index is the given one, any
    // index when it is negative; null when none matches.
    QzPoint3d* getKeyPoint(QzPoint3dType_e kind, int index = -1);

    // Type 40 as QzGeom3d; types 0 and 30: the key points made so far.
    bool EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                           QzEntity* parent) const override;

    // A new, unowned sketch curve equal to the base-library curve: a line, circle or arc,
    // ellipse or elliptical arc, or a B-spline holding the curve's data; null for missing
    // input and other kinds.
    static QzCurve3d* MakeCurve3d(const zRcbTrimmedCurve* curve);

    // The entity as the kind, or null when it is not of that kind.
    static QzCurve3d* AsCurve3d(QzEntity* entity);
    static QzPoint3d* AsPoint3d(QzEntity* entity);
    static QzCircle3d* AsCircle3d(QzEntity* entity);
    static QzEllipse3d* AsEllipse3d(QzEntity* entity);
    static QzArc3d* AsArc3d(QzEntity* entity);
    static QzEllipticalArc3d* AsEllipticalArc3d(QzEntity* entity);

protected:
    // Deletes every key point and makes one of each kind, in order, referring to this curve.
    void ReplaceKeyPoints(const std::vector<QzPoint3dType_e>& kinds);
    void DeleteKeyPoints();
    // The key points as they are, none made.
    std::vector<QzPoint3d*>& KeyPointsAsMade() { return keyPoints_; }
    // The common automatic constraints: each key point of the kinds offered to the sketch's
    // coincidence snapping with this curve excluded; nothing outside a 3D sketch.
    void SnapKeyPoints(QzSketch3d& sketch, std::initializer_list<QzPoint3dType_e> kinds,
                       double tolerance);
    // Makes a constraint of the type on the geometries and hands it to the sketch.
    void AddAutoConstraint(QzSketch3d& sketch, int type, const std::vector<QzGeom3d*>& geometries);

private:
    // Deletes the existing key points and makes the kind's set anew.
    virtual void CreateKeyPoints3d() = 0;

    std::vector<QzPoint3d*> keyPoints_;
    std::unique_ptr<zRcbPlane> dimPlane_;
};

// A free point of a 3D sketch, or a key point of a curve: the curve is the truth for the start,
// middle, end and centre kinds, the stored position for the others.
class VARNHOLT_API QzPoint3d
    : public QzPointOf<QzPoint3d, QzCurve3d, QzCurve3d, zRPoint3<double>, QzPoint3dType_e> {
public:
    QzPoint3d() = default;
    // A key point of the curve (which owns it).
    QzPoint3d(QzPoint3dType_e kind, QzCurve3d* refCurve) : QzPointOf(kind, refCurve) {}
    explicit QzPoint3d(const zRPoint3<double>& position) : QzPointOf(position) {}
    QzPoint3d(double x, double y, double z) : QzPoint3d(zRPoint3<double>(x, y, z)) {}

    QZ_ENTITY_TYPE(QzEntityType_Point3d)

    QzCurve3d* getRefGeom3d() const { return RefCurve(); }
    const char* GetRefTypeString() const { return QzPointKindText(getRefType()); }
    static QzPoint3dType_e GetRefTypeFromString(const char* text) {
        return static_cast<QzPoint3dType_e>(QzPointKindFromText(text));
    }

    using QzPointOf::getPosition;
    using QzPointOf::setPosition;

    zRPtrWrapper<zRPoint3<double>*> Get3DPoint(bool) const override;
    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve() const override { return {}; }
    // A key point belongs to its curve's owner.
    QzEntity* getOwner() const override;
    bool setOwner(QzEntity* owner) override;
    void AutoConstraintOnSketching(double tolerance) override;

    zRPoint3<double> Evaluate(double) const override { return getPosition(false); }
    zRVector3<double> Derivatives(double, int) const override { return {}; }
    double Curvature(double) const override { return 0.0; }
    double ProjectPoint(const zRPoint3<double>&) const override { return 0.0; }
    zRPoint3<double> getPosition(QzPoint3dType_e) const override { return getPosition(false); }
    // Takes the other point's effective position as its own.
    bool setPosition(const QzPoint3d& other) override;
    // A key point's plane is its curve's, moved to the point.
    zRcbPlane getDimPlane() const override;
    // Keeps the plane's directions, moved to the point.
    bool setDimPlane(const zRcbPlane& plane) override;

private:
    void CreateKeyPoints3d() override { DeleteKeyPoints(); }
    // The plane with the given directions through the point's effective position.
    zRcbPlane PlaneThroughPoint(const zRcbPlane& directions) const;
};

// A straight segment; its parameter is the distance from the start towards the end.
class VARNHOLT_API QzLine3d : public QzCurve3d {
public:
    QzLine3d() = default;
    QzLine3d(const zRPoint3<double>& start, const zRPoint3<double>& end)
        : start_(this, start), end_(this, end) {}

    QZ_ENTITY_TYPE(QzEntityType_Line3d)

    zRPoint3<double> getStartPoint() const { return start_.Value(); }
    zRPoint3<double> getEndPoint() const { return end_.Value(); }
    void setStartPoint(const zRPoint3<double>& point);
    void setEndPoint(const zRPoint3<double>& point);
    // Set by every change of the ends (trimming included); kept for the document's readers.
    bool isGeometryChanged() const { return geometryChanged_; }
    void setGeometryChanged(bool changed) { geometryChanged_ = changed; }
    // The unbounded base-library line from the start along the unit direction.
    zRcbLine Line() const { return zRcbLine(start_.Value(), Direction()); }

    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve() const override;
    void AutoConstraintOnSketching(double tolerance) override;
    zRPoint3<double> Evaluate(double t) const override { return start_.Value() + Direction() * t; }
    zRVector3<double> Derivatives(double t, int order) const override;
    double Curvature(double) const override { return 0.0; }
    double ProjectPoint(const zRPoint3<double>& p) const override;
    zRPoint3<double> getPosition(QzPoint3dType_e kind) const override;
    bool setPosition(const QzPoint3d& keyPoint) override;
    // The set plane, else the plane through the midpoint along the line (none for a line of no
    // length).
    zRcbPlane getDimPlane() const override;

private:
    void CreateKeyPoints3d() override;
    // The unit direction; zero for a line of no length.
    zRVector3<double> Direction() const;

    QzSimpleProperty<zRPoint3<double>> start_{this};
    QzSimpleProperty<zRPoint3<double>> end_{this};
    bool geometryChanged_ = true;
};

// The frame circles, arcs, ellipses and elliptical arcs lie on; its plane is their dimension
// plane whatever was set. Not a kind of its own.
class VARNHOLT_API QzFramedCurve3d : public QzCurve3d {
public:
    zRcbFrame getFrame() const { return frame_.Value(); }
    void setFrame(const zRcbFrame& frame) { frame_.SetValue(frame); }
    zRcbPlane getDimPlane() const override { return zRcbPlane(frame_.Value()); }

protected:
    explicit QzFramedCurve3d(const zRcbFrame& frame) : frame_(this, frame) {}
    // Full circles and ellipses: the start at parameter 0, the middle at pi, the end a turn on;
    // only the centre key point drives them.
    zRPoint3<double> FullCurvePosition(QzPoint3dType_e kind) const;
    bool MoveCentre(const QzPoint3d& keyPoint);
    bool IsFrame(const QzProperty* property) const { return property == &frame_; }
    // Snaps the key points of the kinds and dimensions the curve with a Radius constraint.
    void SnapAndDimension(double tolerance, std::initializer_list<QzPoint3dType_e> kinds);

private:
    QzSimpleProperty<zRcbFrame> frame_;
};

// The behaviour full circles and full ellipses share on top of their form: the centre key point
// and the Radius dimension.
template <class Form>
class QzFullCurve3d : public Form {
public:
    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve() const override {
        const auto curve = this->BaseCurve();
        return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbTrimmedCurve(curve, curve.Interval()));
    }
    zRPoint3<double> getPosition(QzPoint3dType_e kind) const override {
        return this->FullCurvePosition(kind);
    }
    void AutoConstraintOnSketching(double tolerance) override {
        this->SnapAndDimension(tolerance, {QzPoint2d_CurveCenter});
    }

protected:
    using Form::Form;

private:
    void CreateKeyPoints3d() override { this->ReplaceKeyPoints({QzPoint2d_CurveCenter}); }
};

// The behaviour circular and elliptical arcs share on top of their form: centre, start, middle
// and end key points, the ends and the centre snapped, and the Radius dimension.
template <class Form>
class QzArcCurve3d : public Form {
public:
    void AutoConstraintOnSketching(double tolerance) override {
        this->SnapAndDimension(tolerance,
                               {QzPoint2d_CurveStart, QzPoint2d_CurveEnd, QzPoint2d_CurveCenter});
    }

protected:
    using Form::Form;

private:
    void CreateKeyPoints3d() override {
        this->ReplaceKeyPoints(
            {QzPoint2d_CurveCenter, QzPoint2d_CurveStart, QzPoint2d_CurveMid, QzPoint2d_CurveEnd});
    }
};

// What circles and arcs share: the radius and the circle on the frame with its derivatives,
// curvature and projection; the parameter is the angle from the frame's X.
class VARNHOLT_API QzCircleForm3d : public QzFramedCurve3d {
public:
    double getRadius() const { return radius_.Value(); }
    // Stores the absolute value.
    void setRadius(double radius);
    zRcbCircle Circle() const { return zRcbCircle(getFrame(), getRadius()); }

    zRPoint3<double> Evaluate(double t) const override { return Circle().Evaluate(t); }
    zRVector3<double> Derivatives(double t, int order) const override {
        return Circle().Derivative(t, order);
    }
    // 1 / |r|: infinite for a circle of no radius.
    double Curvature(double) const override;
    double ProjectPoint(const zRPoint3<double>& p) const override;

protected:
    QzCircleForm3d(const zRcbFrame& frame, double radius);
    zRcbCircle BaseCurve() const { return Circle(); }

private:
    QzSimpleProperty<double> radius_;
};

class VARNHOLT_API QzCircle3d : public QzFullCurve3d<QzCircleForm3d> {
public:
    QzCircle3d() : QzCircle3d(zRcbFrame(), 0.0) {}
    // Keeps the absolute value of the radius.
    QzCircle3d(const zRcbFrame& frame, double radius) : QzFullCurve3d(frame, radius) {}

    QZ_ENTITY_TYPE(QzEntityType_Circle3d)

    bool setPosition(const QzPoint3d& keyPoint) override { return MoveCentre(keyPoint); }
};

// A circular arc from the start angle to the end angle, counter-clockwise or clockwise about the
// frame's Z; the angles are kept as stored.
class VARNHOLT_API QzArc3d : public QzArcCurve3d<QzCircleForm3d> {
public:
    QzArc3d() : QzArc3d(zRcbFrame(), 0.0, 0.0, 0.0, true) {}
    // Keeps the absolute value of the radius and the other values as given.
    QzArc3d(const zRcbFrame& frame, double radius, double startAngle, double endAngle,
            bool counterClockwise);

    QZ_ENTITY_TYPE(QzEntityType_Arc3d)

    double getStartAngle() const { return startAngle_.Value(); }
    void setStartAngle(double angle) { startAngle_.SetValue(angle); }
    double getEndAngle() const { return endAngle_.Value(); }
    void setEndAngle(double angle) { endAngle_.SetValue(angle); }
    bool isCouterClockwise() const { return counterClockwise_.Value(); }
    void setCounterClockwise(bool counterClockwise) {
        counterClockwise_.SetValue(counterClockwise);
    }

    // A clockwise arc runs counter-clockwise on the frame with its Y reversed.
    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve() const override;
    zRPoint3<double> getPosition(QzPoint3dType_e kind) const override;
    bool setPosition(const QzPoint3d& keyPoint) override;

private:
    QzSimpleProperty<double> startAngle_;
    QzSimpleProperty<double> endAngle_;
    QzSimpleProperty<bool> counterClockwise_;
};

// What ellipses and elliptical arcs share: the two radii, the primary axis angle, the cached
// major and minor directions (recomputed whenever the frame, a radius or the angle changes, an
// undo or redo included) and the ellipse on them with its derivatives, curvature and projection.
class VARNHOLT_API QzEllipseForm3d : public QzFramedCurve3d {
public:
    double getPrimaryRadius() const { return primaryRadius_.Value(); }
    double getSecondaryRadius() const { return secondaryRadius_.Value(); }
    double getPrimiaryAxisAngle() const { return axisAngle_.Value(); }
    // False, nothing changed, below the double epsilon (negative values included).
    bool setPrimaryRadius(double radius);
    bool setSecondaryRadius(double radius);
    void setPrimaryAxisAngle(double angle) { axisAngle_.SetValue(angle); }

    double getMajorRadius() const;
    double getMinorRadius() const;
    zRUnitVector3<double> getMajorAxisDir() const { return majorDir_; }
    zRUnitVector3<double> getMinorAxisDir() const { return minorDir_; }
    // On the frame's origin with the major direction as X and the minor one as Y.
    zRcbEllipse Ellipse() const;

    zRPoint3<double> Evaluate(double t) const override { return Ellipse().Evaluate(t); }
    zRVector3<double> Derivatives(double t, int order) const override {
        return Ellipse().Derivative(t, order);
    }
    double Curvature(double t) const override { return Ellipse().Curvature(t); }
    double ProjectPoint(const zRPoint3<double>& p) const override;

protected:
    QzEllipseForm3d(const zRcbFrame& frame, double axisAngle, double primaryRadius,
                    double secondaryRadius);
    zRcbEllipse BaseCurve() const { return Ellipse(); }
    void onChangedProperty(const QzProperty* property) override;

private:
    void updateMajorMinorAxisInfo();

    QzSimpleProperty<double> primaryRadius_;
    QzSimpleProperty<double> secondaryRadius_;
    QzSimpleProperty<double> axisAngle_;
    bool primaryIsMajor_ = true;
    zRUnitVector3<double> majorDir_;
    zRUnitVector3<double> minorDir_;
};

class VARNHOLT_API QzEllipse3d : public QzFullCurve3d<QzEllipseForm3d> {
public:
    QzEllipse3d() : QzEllipse3d(zRcbFrame(), 0.0, 0.01, 0.005) {}
    // Keeps the values as given.
    QzEllipse3d(const zRcbFrame& frame, double primaryAxisAngle, double primaryRadius,
                double secondaryRadius)
        : QzFullCurve3d(frame, primaryAxisAngle, primaryRadius, secondaryRadius) {}

    QZ_ENTITY_TYPE(QzEntityType_Ellipse3d)

    // Moving the centre keeps the axes where the frame and axis angle put them.
    bool setPosition(const QzPoint3d& keyPoint) override { return MoveCentre(keyPoint); }
};

// An arc of an ellipse from the start parameter by the sweep angle, counter-clockwise or
// clockwise; both angles are kept in [0, 2 pi).
class VARNHOLT_API QzEllipticalArc3d : public QzArcCurve3d<QzEllipseForm3d> {
public:
    QzEllipticalArc3d()
        : QzEllipticalArc3d(zRcbFrame(), 0.0, 0.01, 0.005, 0.0, 3.141592653589793, true) {}
    // Keeps both radii and the sweep as absolute values, the other values as given.
    QzEllipticalArc3d(const zRcbFrame& frame, double primaryAxisAngle, double primaryRadius,
                      double secondaryRadius, double startAngle, double arcAngle,
                      bool counterClockwise);

    QZ_ENTITY_TYPE(QzEntityType_EllipticalArc3d)

    double getStartAngle() const { return startAngle_.Value(); }
    double getAngle() const { return angle_.Value(); }
    bool isCouterClockwise() const { return counterClockwise_.Value(); }
    // Store the value brought into [0, 2 pi).
    void setStartAngle(double angle);
    void setAngle(double angle);
    void setCounterClockwise(bool counterClockwise) {
        counterClockwise_.SetValue(counterClockwise);
    }

    // A clockwise arc runs counter-clockwise on the ellipse with its minor direction reversed.
    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve() const override;
    zRPoint3<double> getPosition(QzPoint3dType_e kind) const override;
    bool setPosition(const QzPoint3d& keyPoint) override;
    // The ellipse parameter of the point (its direction from the centre scaled by the radii),
    // in [0, 2 pi).
    double EllipseParameterOf(const zRPoint3<double>& p) const;

private:
    QzSimpleProperty<double> startAngle_;
    QzSimpleProperty<double> angle_;
    QzSimpleProperty<bool> counterClockwise_;
};

// The plain record of a 3D spline's B-spline data: the layout of QzBSpline2dData with x, y, z
// per control point, and the same knot forms.
struct VARNHOLT_API QzBSpline3dData {
    int degree = 3;
    // x, y, z of each control point, one after the other.
    std::vector<double> controlPoints;
    // One per control point; empty for a polynomial curve.
    std::vector<double> weights;
    // Every knot repeated by its multiplicity.
    std::vector<double> knots;
    bool closed = false;

    static QzBSpline3dData FromZrBSplineData(const zRBSplineData& data);
    static zRBSplineData ToZrBSplineData(const QzBSpline3dData& data);
};

// The free-form curve: interpolated through its defining points, or taken over from B-spline
// data, and trimmed to an interval (the common part, QzSplineOf).
class VARNHOLT_API QzBSpline3d : public QzSplineOf<QzCurve3d, zRPoint3<double>> {
public:
    QzBSpline3d() = default;
    // A degree outside 2 to 10 becomes 3. With more than two points the curve is interpolated,
    // then replaced by the data when given.
    QzBSpline3d(const std::vector<zRPoint3<double>>& points, int degree, bool closed,
                const zRBSplineData* data)
        : QzSplineOf(points, degree, closed, data) {}
    ~QzBSpline3d() override;

    QZ_ENTITY_TYPE(QzEntityType_BSpline3d)

    // False without a curve.
    bool GetBSpline3dData(zRBSplineData& data) const { return GetData(data); }
    // False, nothing changed, when the data makes no curve.
    bool SetBSpline3dData(const zRBSplineData& data) { return SetData(data); }

    // Over the trim; a trim across the seam of a closed spline joins its two pieces.
    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve() const override;
    void AutoConstraintOnSketching(double tolerance) override;
    zRPoint3<double> Evaluate(double t) const override;
    zRVector3<double> Derivatives(double t, int order) const override;
    double Curvature(double t) const override;
    double ProjectPoint(const zRPoint3<double>& p) const override;
    zRPoint3<double> getPosition(QzPoint3dType_e kind) const override;
    // Only a defining-point key point (on, start, end) with an index among the points: the
    // point moves there and the curve follows.
    bool setPosition(const QzPoint3d& keyPoint) override;
    // The set plane, else the plane through the start, middle and end.
    zRcbPlane getDimPlane() const override;

private:
    void CreateKeyPoints3d() override;
    bool MoveKeyPoints() override;
    void FitKeyPoints() override;
    void TakeHeldKeyPoints(const QzHeldKeyPoints<QzPoint3d>& held) override;
};
