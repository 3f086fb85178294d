// The 2D sketch geometry family: QzGeom2d with its undoable flags, owning sketch and key points,
// and the kinds QzPoint2d, QzLine2d, QzCircle2d, QzArc2d, QzEllipse2d, QzEllipticalArc2d and
// QzBSpline2d in the (u, v) coordinates of their sketch's plane, with the 2D vector helpers.
// Setters that cannot take a value answer false and change nothing; nothing here throws.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzProperty.h"
#include "entity/QzTransactionalEntity.h"
#include "sketch/QzPointOf.h"
#include "sketch/QzSplineOf.h"

#include "zRCommonBase/zRPoint.h"
#include "zRCommonBase/zRPtrWrapper.h"
#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbEllipse.h"
#include "zRCommonBase/zRcbInterval.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QzSketch2d;
class QzPoint2d;
class QzCircle2d;
class QzArc2d;
class QzEllipse2d;
class QzEllipticalArc2d;

enum QzGeom2d_CS_Status : std::int32_t {
    QzGeom2d_CS_Unknown = 0,
};

// Which point of a curve a key point stands for; the values are stored in document files and
// shared by the 3D family.
enum QzPoint2dType_e : std::int32_t {
    QzPoint2d_Simple = 0,
    QzPoint2d_CurveOn = 1,
    QzPoint2d_CurveStart = 2,
    QzPoint2d_CurveMid = 3,
    QzPoint2d_CurveEnd = 4,
    QzPoint2d_CurveCenter = 5,
    QzPoint2d_CurveFeature = 6,
};

// The texts of the key-point kinds: "Simple" ... "CurveFeature", "" for other values, and the
// kind of a text (Simple when none matches exactly).
VARNHOLT_API const char* QzPointKindText(std::int32_t kind);
VARNHOLT_API std::int32_t QzPointKindFromText(const char* text);

// The vector divided by its length; the zero vector when its squared length is below 1e-16.
VARNHOLT_API zRVector2<double> UnitVector2d(const zRVector2<double>& v);
// The counter-clockwise angle from a to b in [0, 2 pi); 0 when either is shorter than 1e-7.
VARNHOLT_API double AngleBetween2d(const zRVector2<double>& a, const zRVector2<double>& b);
// The polar angle of p about centre in [0, 2 pi), counted from the sketch's u axis.
VARNHOLT_API double AngleOnArc2d(const zRPoint2<double>& centre, const zRPoint2<double>& p);
// Same or opposite directions; a vector not longer than 1e-7 is parallel to nothing.
VARNHOLT_API bool IsParallelDir(const zRVector3<double>& a, const zRVector3<double>& b);

class VARNHOLT_API QzGeom2d : public QzTransactionalEntity,
                              public QzHasVisibility,
                              public QzHasChildren,
                              public QzHasSavedUuid {
public:
    QzGeom2d() = default;
    QzGeom2d(const QzGeom2d&) = delete;
    QzGeom2d& operator=(const QzGeom2d&) = delete;
    // Deletes the key points with the geometry.
    ~QzGeom2d() override;

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Geom2d; }
    static bool IsGeom2dType(QzEntityType_e type) {
        return type >= QzEntityType_Geom2d && type < QzEntityType_SketchBase;
    }

    // The geometry mapped through the sketch plane as a new base-library curve; empty for a
    // point (and for a spline without a curve).
    virtual zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve(const zRcbPlane& plane) const = 0;
    // The 1-based index of a key point among the valid key points, with "Point2d#n" in text;
    // 0 (text cleared) for anything else.
    virtual int IndexOfChild(const QzEntity* child, std::string* text) const;
    // Point, n-th derivative, curvature and nearest parameter in the kind's parametrisation.
    virtual zRPoint2<double> Evaluate(double t) const = 0;
    virtual zRVector2<double> Derivatives(double t, int n) const = 0;
    virtual double Curvature(double t) const = 0;
    virtual double ProjectPoint(const zRPoint2<double>& p) const = 0;
    // Where the key point of that kind lies on this geometry.
    virtual zRPoint2<double> getPosition(QzPoint2dType_e kind) const = 0;
    // Moves the part of the geometry the key point stands for to the key point's stored
    // position; false, nothing changed, for a kind this geometry cannot be driven by.
    virtual bool setPosition(const QzPoint2d& keyPoint) = 0;

    // The sketch the geometry belongs to while it is alive; null otherwise.
    virtual QzSketch2d* getOwningSketch2d() const;
    // False, nothing changed, when the geometry already belongs to another sketch; null
    // detaches.
    virtual bool setOwningSketch2d(QzSketch2d* sketch);

    virtual bool getIsConstruction() const { return isConstruction_.Value(); }
    virtual void setIsConstruction(bool value) { isConstruction_.SetValue(value); }
    virtual bool getIsFixed() const { return isFixed_.Value(); }
    virtual void setIsFixed(bool value) { isFixed_.SetValue(value); }
    virtual bool getIsSysDefined() const { return isSysDefined_.Value(); }
    virtual void setIsSysDefined(bool value) { isSysDefined_.SetValue(value); }
    virtual QzGeom2d_CS_Status get_cs_Status() const { return csStatus_.Value(); }
    virtual void set_cs_Status(QzGeom2d_CS_Status status) { csStatus_.SetValue(status); }

    // Snaps the key points of a newly drawn geometry to the sketch's other key points and adds
    // the kind's own dimension; nothing without an owning sketch.
    virtual void AutoConstraintOnSketching(double tolerance) = 0;

    // The key points, made on first use.
    const std::vector<QzPoint2d*>& getKeyPoints();
    // The first key point of that kind (made on first use), or null.
    QzPoint2d* getKeyPoint(QzPoint2dType_e kind);

    // Types 0 and 15: the key points made so far; type 25: the owning sketch's constraints.
    bool EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                           QzEntity* parent) const override;

    // A new, unowned sketch curve for a 3D curve lying in the plane, or null (missing input,
    // a conic not parallel to the plane, a kind with no sketch form).
    static QzGeom2d* MakeCurve2d(const zRcbPlane* plane, const zRcbTrimmedCurve* curve);

    // The entity as the kind, or null when it is not of that kind.
    static QzPoint2d* AsPoint2d(QzEntity* entity);
    static QzCircle2d* AsCircle2d(QzEntity* entity);
    static QzEllipse2d* AsEllipse2d(QzEntity* entity);
    static QzArc2d* AsArc2d(QzEntity* entity);
    static QzEllipticalArc2d* AsEllipticalArc2d(QzEntity* entity);

protected:
    // Deletes every key point and makes one of each kind, in order, referring to this geometry.
    void ReplaceKeyPoints(const std::vector<QzPoint2dType_e>& kinds);
    void DeleteKeyPoints();
    // The key points as they are, none made.
    std::vector<QzPoint2d*>& KeyPointsAsMade() { return keyPoints_; }
    // The common automatic constraints: each key point of the kinds offered to the sketch's
    // coincidence snapping with this geometry excluded, then a Radius dimension on this
    // geometry when asked.
    void SnapKeyPoints(double tolerance, std::initializer_list<QzPoint2dType_e> kinds,
                       bool addRadius);
    // Makes a constraint of the type on the geometries and hands it to the sketch.
    void AddAutoConstraint(QzSketch2d* sketch, int type, const std::vector<QzGeom2d*>& geometries);

private:
    // Deletes the existing key points and makes the kind's set anew.
    virtual void CreateKeyPoints2d() = 0;

    QzEntityRecord<QzSketch2d> owningSketch_;
    QzSimpleProperty<bool> isConstruction_{this, false};
    QzSimpleProperty<bool> isFixed_{this, false};
    QzSimpleProperty<bool> isSysDefined_{this, false};
    QzSimpleProperty<QzGeom2d_CS_Status> csStatus_{this, QzGeom2d_CS_Unknown};
    std::vector<QzPoint2d*> keyPoints_;
};

// A free sketch point, or a key point of a curve: the curve is the truth for the start,
// middle, end and centre kinds, the stored position for the others.
class VARNHOLT_API QzPoint2d
    : public QzPointOf<QzPoint2d, QzGeom2d, QzGeom2d, zRPoint2<double>, QzPoint2dType_e> {
public:
    QzPoint2d() = default;
    // A key point of the curve (which owns it).
    QzPoint2d(QzPoint2dType_e kind, QzGeom2d* refCurve) : QzPointOf(kind, refCurve) {}
    explicit QzPoint2d(const zRPoint2<double>& position) : QzPointOf(position) {}
    QzPoint2d(double x, double y) : QzPoint2d(zRPoint2<double>(x, y)) {}

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Point2d; }

    QzGeom2d* getRefGeom2d() const { return RefCurve(); }
    const char* GetRefTypeString() const { return QzPointKindText(getRefType()); }
    static QzPoint2dType_e GetRefTypeFromString(const char* text) {
        return static_cast<QzPoint2dType_e>(QzPointKindFromText(text));
    }

    using QzPointOf::getPosition;
    using QzPointOf::setPosition;
    zRPoint3<double> get3dPosition(const zRcbPlane& plane) const;

    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve(const zRcbPlane&) const override { return {}; }
    zRPoint2<double> Evaluate(double) const override { return getPosition(false); }
    zRVector2<double> Derivatives(double, int) const override { return {}; }
    double Curvature(double) const override { return 0.0; }
    double ProjectPoint(const zRPoint2<double>&) const override { return 0.0; }
    zRPoint2<double> getPosition(QzPoint2dType_e) const override { return getPosition(false); }
    // Takes the other point's effective position as its own.
    bool setPosition(const QzPoint2d& other) override;

    // A key point belongs to its curve's sketch.
    QzSketch2d* getOwningSketch2d() const override;
    bool setOwningSketch2d(QzSketch2d* sketch) override;

    void AutoConstraintOnSketching(double tolerance) override;

private:
    void CreateKeyPoints2d() override { DeleteKeyPoints(); }
};

// A straight segment; its parameter is the distance from the start towards the end.
class VARNHOLT_API QzLine2d : public QzGeom2d {
public:
    QzLine2d() = default;
    QzLine2d(const zRPoint2<double>& start, const zRPoint2<double>& end)
        : start_(this, start), end_(this, end) {}

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Line2d; }

    zRPoint2<double> getStartPoint() const { return start_.Value(); }
    zRPoint2<double> getEndPoint() const { return end_.Value(); }
    void setStartPoint(const zRPoint2<double>& point) { start_.SetValue(point); }
    void setEndPoint(const zRPoint2<double>& point) { end_.SetValue(point); }
    // The unbounded base-library line from the start along the unit direction, at z = 0.
    zRcbLine Line_in_XOY() const;

    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve(const zRcbPlane& plane) const override;
    zRPoint2<double> Evaluate(double t) const override;
    zRVector2<double> Derivatives(double t, int n) const override;
    double Curvature(double) const override { return 0.0; }
    double ProjectPoint(const zRPoint2<double>& p) const override;
    zRPoint2<double> getPosition(QzPoint2dType_e kind) const override;
    bool setPosition(const QzPoint2d& keyPoint) override;
    void AutoConstraintOnSketching(double tolerance) override;

private:
    void CreateKeyPoints2d() override;
    zRVector2<double> Direction() const { return UnitVector2d(end_.Value() - start_.Value()); }

    QzSimpleProperty<zRPoint2<double>> start_{this};
    QzSimpleProperty<zRPoint2<double>> end_{this};
};

// The centre and the (primary) radius, held alike by circles, arcs, ellipses and elliptical
// arcs. Not a kind of its own.
class VARNHOLT_API QzCentredCurve2d : public QzGeom2d {
public:
    zRPoint2<double> getCenter() const { return centre_.Value(); }
    void getCenter(double& x, double& y) const;
    void setCenter(const zRPoint2<double>& centre) { centre_.SetValue(centre); }
    void setCenter(double x, double y) { setCenter(zRPoint2<double>(x, y)); }
    double getRadius() const { return radius_.Value(); }

protected:
    QzCentredCurve2d(const zRPoint2<double>& centre, double radius)
        : centre_(this, centre), radius_(this, radius) {}
    // Full circles and ellipses: the start at parameter 0, the middle at pi, the end a turn on;
    // only the centre key point drives them.
    zRPoint2<double> FullCurvePosition(QzPoint2dType_e kind) const;
    bool MoveCentre(const QzPoint2d& keyPoint);
    void StoreRadius(double radius) { radius_.SetValue(radius); }
    bool IsRadius(const QzProperty* property) const { return property == &radius_; }

private:
    QzSimpleProperty<zRPoint2<double>> centre_;
    QzSimpleProperty<double> radius_;
};

// The behaviour full circles and full ellipses share on top of their form: the centre key point
// and the Radius dimension.
template <class Form>
class QzFullCurve2d : public Form {
public:
    zRPoint2<double> getPosition(QzPoint2dType_e kind) const override {
        return this->FullCurvePosition(kind);
    }
    bool setPosition(const QzPoint2d& keyPoint) override { return this->MoveCentre(keyPoint); }
    void AutoConstraintOnSketching(double tolerance) override {
        this->SnapKeyPoints(tolerance, {QzPoint2d_CurveCenter}, true);
    }

protected:
    using Form::Form;

private:
    void CreateKeyPoints2d() override { this->ReplaceKeyPoints({QzPoint2d_CurveCenter}); }
};

// The behaviour circular and elliptical arcs share on top of their form: centre, start, middle
// and end key points, the ends and the centre snapped, and the Radius dimension.
template <class Form>
class QzArcCurve2d : public Form {
public:
    void AutoConstraintOnSketching(double tolerance) override {
        this->SnapKeyPoints(
            tolerance, {QzPoint2d_CurveStart, QzPoint2d_CurveEnd, QzPoint2d_CurveCenter}, true);
    }

protected:
    using Form::Form;

private:
    void CreateKeyPoints2d() override {
        this->ReplaceKeyPoints(
            {QzPoint2d_CurveCenter, QzPoint2d_CurveStart, QzPoint2d_CurveMid, QzPoint2d_CurveEnd});
    }
};

// What circles and arcs share: the circle at z = 0 and its derivatives, curvature and
// projection; the parameter is the angle from u.
class VARNHOLT_API QzCircleForm2d : public QzCentredCurve2d {
public:
    // Stores the absolute value.
    void setRadius(double radius);
    zRcbCircle Circle_in_XOY() const;

    zRPoint2<double> Evaluate(double t) const override;
    zRVector2<double> Derivatives(double t, int n) const override;
    double Curvature(double t) const override;
    double ProjectPoint(const zRPoint2<double>& p) const override;

protected:
    QzCircleForm2d(const zRPoint2<double>& centre, double radius);
    // The circle of radius r about the plane image of the centre, on (U, V) or (U, -V).
    zRcbCircle PlaneCircle(const zRcbPlane& plane, bool reversed) const;
};

class VARNHOLT_API QzCircle2d : public QzFullCurve2d<QzCircleForm2d> {
public:
    QzCircle2d() : QzCircle2d(zRPoint2<double>(), 0.0) {}
    // Keeps the absolute value of the radius.
    QzCircle2d(const zRPoint2<double>& centre, double radius) : QzFullCurve2d(centre, radius) {}
    QzCircle2d(double x, double y, double radius) : QzCircle2d(zRPoint2<double>(x, y), radius) {}

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Circle2d; }

    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve(const zRcbPlane& plane) const override;
};

// A circular arc from the start angle to the end angle, counter-clockwise or clockwise; the
// angles are kept as stored.
class VARNHOLT_API QzArc2d : public QzArcCurve2d<QzCircleForm2d> {
public:
    QzArc2d() : QzArc2d(zRPoint2<double>(), 0.0, 0.0, 0.0, true) {}
    // Keeps the absolute value of the radius and the other values as given.
    QzArc2d(const zRPoint2<double>& centre, double radius, double startAngle, double endAngle,
            bool counterClockwise);
    QzArc2d(double x, double y, double radius, double startAngle, double endAngle,
            bool counterClockwise)
        : QzArc2d(zRPoint2<double>(x, y), radius, startAngle, endAngle, counterClockwise) {}

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Arc2d; }

    double getStartAngle() const { return startAngle_.Value(); }
    void setStartAngle(double angle) { startAngle_.SetValue(angle); }
    double getEndAngle() const { return endAngle_.Value(); }
    void setEndAngle(double angle) { endAngle_.SetValue(angle); }
    bool isCouterClockwise() const { return counterClockwise_.Value(); }
    void setCounterClockwise(bool counterClockwise) {
        counterClockwise_.SetValue(counterClockwise);
    }

    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve(const zRcbPlane& plane) const override;
    zRPoint2<double> getPosition(QzPoint2dType_e kind) const override;
    bool setPosition(const QzPoint2d& keyPoint) override;

private:
    QzSimpleProperty<double> startAngle_;
    QzSimpleProperty<double> endAngle_;
    QzSimpleProperty<bool> counterClockwise_;
};

// What ellipses and elliptical arcs share: the secondary radius, the primary axis angle, the
// cached major and minor axes (recomputed whenever a radius or the angle changes, an undo or
// redo included) and the ellipse at z = 0 with its derivatives, curvature and projection.
class VARNHOLT_API QzEllipseForm2d : public QzCentredCurve2d {
public:
    double getPrimaryRadius() const { return getRadius(); }
    double getSecondaryRadius() const { return secondaryRadius_.Value(); }
    double getPrimiaryAxisAngle() const { return axisAngle_.Value(); }
    // False, nothing changed, below the double epsilon (negative values included).
    bool setPrimaryRadius(double radius);
    bool setSecondaryRadius(double radius);
    void setPrimaryAxisAngle(double angle) { axisAngle_.SetValue(angle); }

    double getMajorRadius() const;
    double getMinorRadius() const;
    zRUnitVector2<double> getMajorAxisDir() const { return majorDir_; }
    zRUnitVector2<double> getMinorAxisDir() const { return minorDir_; }
    zRcbEllipse Ellipse_in_XOY() const;

    zRPoint2<double> Evaluate(double t) const override;
    zRVector2<double> Derivatives(double t, int n) const override;
    double Curvature(double t) const override;
    double ProjectPoint(const zRPoint2<double>& p) const override;

protected:
    // Keeps the absolute values of the radii.
    QzEllipseForm2d(const zRPoint2<double>& centre, double axisAngle, double primaryRadius,
                    double secondaryRadius);
    // The ellipse about the plane image of the centre on the images of M and N (or -N).
    zRcbEllipse PlaneEllipse(const zRcbPlane& plane, bool reversed) const;
    void onChangedProperty(const QzProperty* property) override;

private:
    void updateMajorMinorAxisInfo();

    QzSimpleProperty<double> secondaryRadius_;
    QzSimpleProperty<double> axisAngle_;
    bool primaryIsMajor_ = true;
    zRUnitVector2<double> majorDir_;
    zRUnitVector2<double> minorDir_;
};

class VARNHOLT_API QzEllipse2d : public QzFullCurve2d<QzEllipseForm2d> {
public:
    QzEllipse2d() : QzEllipse2d(zRPoint2<double>(), 0.0, 0.01, 0.005) {}
    // Keeps the absolute values of the radii.
    QzEllipse2d(const zRPoint2<double>& centre, double primaryAxisAngle, double primaryRadius,
                double secondaryRadius)
        : QzFullCurve2d(centre, primaryAxisAngle, primaryRadius, secondaryRadius) {}
    QzEllipse2d(double x, double y, double primaryAxisAngle, double primaryRadius,
                double secondaryRadius)
        : QzEllipse2d(zRPoint2<double>(x, y), primaryAxisAngle, primaryRadius, secondaryRadius) {}

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_Ellipse2d; }

    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve(const zRcbPlane& plane) const override;
};

// An arc of an ellipse from the start parameter by the sweep angle, counter-clockwise or
// clockwise; both are kept in [0, 2 pi).
class VARNHOLT_API QzEllipticalArc2d : public QzArcCurve2d<QzEllipseForm2d> {
public:
    QzEllipticalArc2d()
        : QzEllipticalArc2d(zRPoint2<double>(), 0.0, 0.01, 0.005, 0.0, 3.141592653589793, true) {}
    // Keeps the absolute values of both radii and of the sweep, the start angle as given.
    QzEllipticalArc2d(const zRPoint2<double>& centre, double primaryAxisAngle, double primaryRadius,
                      double secondaryRadius, double startAngle, double angle,
                      bool counterClockwise);
    QzEllipticalArc2d(double x, double y, double primaryAxisAngle, double primaryRadius,
                      double secondaryRadius, double startAngle, double angle,
                      bool counterClockwise)
        : QzEllipticalArc2d(zRPoint2<double>(x, y), primaryAxisAngle, primaryRadius,
                            secondaryRadius, startAngle, angle, counterClockwise) {}

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_EllipticalArc2d; }

    double getStartAngle() const { return startAngle_.Value(); }
    double getAngle() const { return angle_.Value(); }
    bool isCouterClockwise() const { return counterClockwise_.Value(); }
    // Store the value brought into [0, 2 pi).
    void setStartAngle(double angle);
    void setAngle(double angle);
    void setCounterClockwise(bool counterClockwise) {
        counterClockwise_.SetValue(counterClockwise);
    }

    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve(const zRcbPlane& plane) const override;
    zRPoint2<double> getPosition(QzPoint2dType_e kind) const override;
    bool setPosition(const QzPoint2d& keyPoint) override;
    // The parameter of the ellipse's point on the ray from the centre through p, in [0, 2 pi).
    double EllipseParameterOf(const zRPoint2<double>& p) const;

private:
    QzSimpleProperty<double> startAngle_;
    QzSimpleProperty<double> angle_;
    QzSimpleProperty<bool> counterClockwise_;
};

// The plain record of a spline's B-spline data with the conversions between knot forms.
struct VARNHOLT_API QzBSpline2dData {
    int degree = 2;
    // x, y of each control point, one pair after the other.
    std::vector<double> controlPoints;
    // One per control point; empty for a polynomial curve.
    std::vector<double> weights;
    // Every knot repeated by its multiplicity.
    std::vector<double> knots;
    bool closed = false;

    // False, output empty, when the lists differ in length.
    static bool ToMultipleKnots(const std::vector<double>& uniqueKnots,
                                const std::vector<int>& multiplicities, std::vector<double>& knots);
    // Runs of knots equal to their run's first within the length accuracy; false for none.
    static bool ToUniqueKnots(const std::vector<double>& knots, std::vector<double>& uniqueKnots,
                              std::vector<int>& multiplicities);
    static QzBSpline2dData FromZrBSplineData(const zRBSplineData& data);
    static zRBSplineData ToZrBSplineData(const QzBSpline2dData& data);
};

// The free-form curve: interpolated through its defining points, or taken over from B-spline
// data, and trimmed to an interval (the common part, QzSplineOf).
class VARNHOLT_API QzBSpline2d : public QzSplineOf<QzGeom2d, zRPoint2<double>> {
public:
    QzBSpline2d() = default;
    // A degree outside 2 to 10 becomes 3. With more than two points the curve is interpolated,
    // then replaced by the data when given.
    QzBSpline2d(const std::vector<zRPoint2<double>>& points, int degree, bool closed,
                const zRBSplineData* data)
        : QzSplineOf(points, degree, closed, data) {}
    ~QzBSpline2d() override;

    QzEntityType_e GetEntityType() const override { return ClassType(); }
    bool IsKindOf(QzEntityType_e type) const override { return QzTypeIsKindOf(ClassType(), type); }
    static QzEntityType_e ClassType() { return QzEntityType_BSpline2d; }

    // False without a curve.
    bool GetBSpline2dData(zRBSplineData& data) const { return GetData(data); }
    // False, nothing changed, when the data makes no curve; the intervals stay.
    bool SetBSpline2dData(const zRBSplineData& data) { return SetData(data); }

    zRPtrWrapper<zRcbTrimmedCurve*> Get3DCurve(const zRcbPlane& plane) const override;
    zRPoint2<double> Evaluate(double t) const override;
    zRVector2<double> Derivatives(double t, int n) const override;
    double Curvature(double t) const override;
    double ProjectPoint(const zRPoint2<double>& p) const override;
    zRPoint2<double> getPosition(QzPoint2dType_e kind) const override;
    // Only a defining-point key point (on, start, end) with an index among the points: the
    // point moves there and the curve follows.
    bool setPosition(const QzPoint2d& keyPoint) override;
    void AutoConstraintOnSketching(double tolerance) override;

private:
    void CreateKeyPoints2d() override;
    bool MoveKeyPoints() override;
    void FitKeyPoints() override;
    void TakeHeldKeyPoints(const QzHeldKeyPoints<QzPoint2d>& held) override;
};
