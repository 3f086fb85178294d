// Circles, arcs, ellipses and elliptical arcs of a 2D sketch: their key positions, the moves of
// their key points and their 3D curves (clockwise arcs on the plane's reversed frame). Radius
// setters refuse values they cannot hold; nothing throws.
#include "sketch/QzGeom2d.h"

#include "sketch/QzArcAngles.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Both setters of the elliptical arc go through here, so its start angle and its sweep are brought
// into range by one rule with the same 0 and two pi.
double ClampAngle(double angle) {
    return zRcbInterval::AngleClampMin(angle, 0.0, kTwoPi);
}

zRPoint3<double> AtZeroHeight(const zRPoint2<double>& p) {
    return {p.X(), p.Y(), 0.0};
}

zRVector2<double> FlatXY(const zRVector3<double>& v) {
    return {v.X(), v.Y()};
}

zRPoint2<double> FlatXY(const zRPoint3<double>& p) {
    return {p.X(), p.Y()};
}

// The curve is a 3D one lying in the XY plane, so the point is lifted to height zero before it is
// projected. The parameter starts at 0, which is the answer wherever the projection leaves it
// untouched.
double ProjectOnto(const zRcbCurve& curve, const zRPoint2<double>& p) {
    double t = 0.0;
    curve.ProjectPoint(AtZeroHeight(p), t);
    return t;
}

}  // namespace

// ---- Shared centre and radius ----

void QzCentredCurve2d::getCenter(double& x, double& y) const {
    x = centre_.Value().X();
    y = centre_.Value().Y();
}

// The parameter of a full curve runs from 0 to two pi, so its start and end are the same place up
// to rounding and its middle lies opposite. An ellipse about (0, 0) with major radius 5 along X
// starts at (5, 0) and has its middle at (-5, 0). A kind without a case of its own, the start
// included, answers the point at 0.
zRPoint2<double> QzCentredCurve2d::FullCurvePosition(QzPoint2dType_e kind) const {
    switch (kind) {
        case QzPoint2d_CurveMid:
            return Evaluate(kPi);
        case QzPoint2d_CurveEnd:
            return Evaluate(kTwoPi);
        case QzPoint2d_CurveCenter:
            return getCenter();
        default:
            return Evaluate(0.0);
    }
}

// Full curves can be moved by their centre alone: a start, middle or end key point answers false
// and the curve stays as it was.
bool QzCentredCurve2d::MoveCentre(const QzPoint2d& keyPoint) {
    if (keyPoint.getRefType() != QzPoint2d_CurveCenter) {
        return false;
    }
    setCenter(keyPoint.getPosition(true));
    return true;
}

// ---- Circle form ----

QzCircleForm2d::QzCircleForm2d(const zRPoint2<double>& centre, double radius)
    : QzCentredCurve2d(centre, std::abs(radius)) {}

// The sign is dropped as in the constructor, so -3 is stored as 3. The ellipse setters differ:
// they refuse a negative radius.
void QzCircleForm2d::setRadius(double radius) {
    StoreRadius(std::abs(radius));
}

// Built anew on each call from the current centre and radius, so there is no stored curve to keep
// in step with them. The frame's axes are those of the sketch, so parameter 0 points along its X
// axis.
zRcbCircle QzCircleForm2d::Circle_in_XOY() const {
    const zRcbFrame frame(AtZeroHeight(getCenter()), zRVector3<double>(1, 0, 0),
                          zRVector3<double>(0, 1, 0), true);
    return zRcbCircle(frame, getRadius());
}

// Reversing flips the second axis only. An angle on the reversed frame is then the point at the
// opposite angle on the plain one: 90 degrees there is the sketch's -90, or 270. The arc's range
// must be worked out for the same choice of frame.
zRcbCircle QzCircleForm2d::PlaneCircle(const zRcbPlane& plane, bool reversed) const {
    const zRVector3<double> v = reversed ? -plane.DirY() : plane.DirY();
    return zRcbCircle(zRcbFrame(plane.Evaluate(getCenter()), plane.DirX(), v, true), getRadius());
}

zRPoint2<double> QzCircleForm2d::Evaluate(double t) const {
    return FlatXY(Circle_in_XOY().Evaluate(t));
}

zRVector2<double> QzCircleForm2d::Derivatives(double t, int n) const {
    return FlatXY(Circle_in_XOY().Derivative(t, n));
}

// A circle bends equally everywhere, so the parameter is ignored: radius 4 gives 0.25 at any
// point.
double QzCircleForm2d::Curvature(double) const {
    return 1.0 / std::abs(getRadius());
}

double QzCircleForm2d::ProjectPoint(const zRPoint2<double>& p) const {
    return ProjectOnto(Circle_in_XOY(), p);
}

// ---- QzCircle2d ----

zRPtrWrapper<zRcbTrimmedCurve*> QzCircle2d::Get3DCurve(const zRcbPlane& plane) const {
    // A full circle has no direction flag, so it always uses the plain frame and the whole
    // interval of the circle.
    const zRcbCircle circle = PlaneCircle(plane, false);
    return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbTrimmedCurve(circle, circle.Interval()));
}

// ---- QzArc2d ----

QzArc2d::QzArc2d(const zRPoint2<double>& centre, double radius, double startAngle, double endAngle,
                 bool counterClockwise)
    : QzArcCurve2d(centre, radius),
      startAngle_(this, startAngle),
      endAngle_(this, endAngle),
      counterClockwise_(this, counterClockwise) {}

zRPtrWrapper<zRcbTrimmedCurve*> QzArc2d::Get3DCurve(const zRcbPlane& plane) const {
    // The direction is read once and decides both the interval and the frame. The two must agree:
    // an interval worked out for one direction and laid on the frame of the other would cover a
    // mirrored stretch of the circle.
    const bool counterClockwise = isCouterClockwise();
    const zRcbInterval range = QzArcFrameInterval(getStartAngle(), getEndAngle(), counterClockwise);
    return zRPtrWrapper<zRcbTrimmedCurve*>(
        new zRcbArc(PlaneCircle(plane, !counterClockwise), range.Start(), range.End()));
}

zRPoint2<double> QzArc2d::getPosition(QzPoint2dType_e kind) const {
    const double s = getStartAngle();
    const double e = getEndAngle();
    switch (kind) {
        case QzPoint2d_CurveEnd:
            return Evaluate(e);
        case QzPoint2d_CurveCenter:
            return getCenter();
        case QzPoint2d_CurveMid:
            // Two end angles bound two different arcs, so the middle depends on the direction.
            // Between 0 and 90 degrees it lies at 45 counterclockwise but at 225 clockwise, which
            // a plain average would miss.
            return Evaluate(QzArcMiddleAngle(s, e, isCouterClockwise()));
        default:
            return Evaluate(s);
    }
}

// Moving an end changes its angle and nothing else. The radius is neither passed to the angle
// helper nor set, so a key point dragged off the circle does not resize the arc. The middle is
// refused with false.
bool QzArc2d::setPosition(const QzPoint2d& keyPoint) {
    const zRPoint2<double> position = keyPoint.getPosition(true);
    switch (keyPoint.getRefType()) {
        case QzPoint2d_CurveStart:
            setStartAngle(AngleOnArc2d(getCenter(), position));
            return true;
        case QzPoint2d_CurveEnd:
            setEndAngle(AngleOnArc2d(getCenter(), position));
            return true;
        case QzPoint2d_CurveCenter:
            setCenter(position);
            return true;
        default:
            return false;
    }
}

// ---- Ellipse form ----

QzEllipseForm2d::QzEllipseForm2d(const zRPoint2<double>& centre, double axisAngle,
                                 double primaryRadius, double secondaryRadius)
    : QzCentredCurve2d(centre, std::abs(primaryRadius)),
      secondaryRadius_(this, std::abs(secondaryRadius)),
      axisAngle_(this, axisAngle) {
    // The major and minor fields are derived from the two radii and the axis angle, so they can be
    // filled only once the initialisers above have set all three.
    updateMajorMinorAxisInfo();
}

// Zero, negative and vanishingly small radii are refused and the old value stays. The constructor
// is more lenient with signs: it turns -3 into 3, where this answers false.
bool QzEllipseForm2d::setPrimaryRadius(double radius) {
    if (radius < std::numeric_limits<double>::epsilon()) {
        return false;
    }
    StoreRadius(radius);
    return true;
}

bool QzEllipseForm2d::setSecondaryRadius(double radius) {
    if (radius < std::numeric_limits<double>::epsilon()) {
        return false;
    }
    // No negative radius gets past the check above, so taking the absolute value changes nothing
    // here.
    secondaryRadius_.SetValue(std::abs(radius));
    return true;
}

// Every change of a radius or of the axis angle, an undo or redo included, comes through here.
void QzEllipseForm2d::onChangedProperty(const QzProperty* property) {
    // The other properties, the centre among them, affect neither which axis is longer nor where
    // the axes point, so they need no update.
    if (IsRadius(property) || property == &secondaryRadius_ || property == &axisAngle_) {
        updateMajorMinorAxisInfo();
    }
}

// Sorts the primary and secondary axes into major and minor. With axis angle 0, primary radius 2
// and secondary radius 5, the major direction becomes (0, 1) and the minor (1, 0). Equal radii
// keep the primary as major. The flag, both directions and the radius getters must agree, so they
// are all driven from here.
void QzEllipseForm2d::updateMajorMinorAxisInfo() {
    primaryIsMajor_ = !(getSecondaryRadius() > getPrimaryRadius());
    const double a = getPrimiaryAxisAngle();
    const zRUnitVector2<double> primary(std::cos(a), std::sin(a));
    const zRUnitVector2<double> secondary(std::cos(a + kPi / 2), std::sin(a + kPi / 2));
    majorDir_ = primaryIsMajor_ ? primary : secondary;
    minorDir_ = primaryIsMajor_ ? secondary : primary;
}

// Follows the same flag as the major direction, so that a radius is never paired with the other
// axis.
double QzEllipseForm2d::getMajorRadius() const {
    return primaryIsMajor_ ? getPrimaryRadius() : getSecondaryRadius();
}

double QzEllipseForm2d::getMinorRadius() const {
    return primaryIsMajor_ ? getSecondaryRadius() : getPrimaryRadius();
}

zRcbEllipse QzEllipseForm2d::Ellipse_in_XOY() const {
    const zRcbFrame frame(AtZeroHeight(getCenter()),
                          zRVector3<double>(majorDir_.X(), majorDir_.Y(), 0.0),
                          zRVector3<double>(minorDir_.X(), minorDir_.Y(), 0.0), true);
    return zRcbEllipse(frame, getMajorRadius(), getMinorRadius());
}

zRcbEllipse QzEllipseForm2d::PlaneEllipse(const zRcbPlane& plane, bool reversed) const {
    // The axes are mapped as directions, so the plane's origin has no part in them, while the
    // centre is mapped as a point. Reversing negates the minor axis, which makes parameter t on
    // the reversed frame the point at -t on the plain one.
    const zRVector3<double> major = plane.EvaluateDirection(majorDir_.X(), majorDir_.Y());
    const zRVector3<double> minor = plane.EvaluateDirection(minorDir_.X(), minorDir_.Y());
    const zRcbFrame frame(plane.Evaluate(getCenter()), zRUnitVector3<double>(major),
                          zRUnitVector3<double>(reversed ? -minor : minor), true);
    return zRcbEllipse(frame, getMajorRadius(), getMinorRadius());
}

// The parameter is not the polar angle unless the radii are equal. With radii 4 and 2 along X and
// Y, t at 45 degrees gives about (2.83, 1.41), which is seen from the centre at about 27 degrees.
zRPoint2<double> QzEllipseForm2d::Evaluate(double t) const {
    return getCenter() + majorDir_ * (getMajorRadius() * std::cos(t)) +
           minorDir_ * (getMinorRadius() * std::sin(t));
}

zRVector2<double> QzEllipseForm2d::Derivatives(double t, int n) const {
    return FlatXY(Ellipse_in_XOY().Derivative(t, n));
}

double QzEllipseForm2d::Curvature(double t) const {
    return Ellipse_in_XOY().Curvature(t);
}

double QzEllipseForm2d::ProjectPoint(const zRPoint2<double>& p) const {
    return ProjectOnto(Ellipse_in_XOY(), p);
}

// ---- QzEllipse2d ----

zRPtrWrapper<zRcbTrimmedCurve*> QzEllipse2d::Get3DCurve(const zRcbPlane& plane) const {
    const zRcbEllipse ellipse = PlaneEllipse(plane, false);
    return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbTrimmedCurve(ellipse, ellipse.Interval()));
}

// ---- QzEllipticalArc2d ----

QzEllipticalArc2d::QzEllipticalArc2d(const zRPoint2<double>& centre, double primaryAxisAngle,
                                     double primaryRadius, double secondaryRadius,
                                     double startAngle, double angle, bool counterClockwise)
    : QzArcCurve2d(centre, primaryAxisAngle, primaryRadius, secondaryRadius),
      startAngle_(this, startAngle),
      angle_(this, std::abs(angle)),
      counterClockwise_(this, counterClockwise) {}

void QzEllipticalArc2d::setStartAngle(double angle) {
    startAngle_.SetValue(ClampAngle(angle));
}

// Holds the size of the sweep only; its direction is kept apart in the counterclockwise flag,
// which getPosition turns into a sign.
void QzEllipticalArc2d::setAngle(double angle) {
    angle_.SetValue(ClampAngle(angle));
}

zRPtrWrapper<zRcbTrimmedCurve*> QzEllipticalArc2d::Get3DCurve(const zRcbPlane& plane) const {
    const bool counterClockwise = isCouterClockwise();
    // The reversed frame negates parameters, so a clockwise arc starts at two pi minus its start
    // angle and then runs forward. A start of 30 and a sweep of 60 degrees give 330 to 390, which
    // are the sketch's 30 and -30, the same ends getPosition finds. The direction is thus already
    // dealt with, and the interval is always asked for as counterclockwise.
    const double start = counterClockwise ? getStartAngle() : kTwoPi - getStartAngle();
    const zRcbInterval range = QzArcFrameInterval(start, start + getAngle(), true);
    return zRPtrWrapper<zRcbTrimmedCurve*>(
        new zRcbTrimmedCurve(PlaneEllipse(plane, !counterClockwise), range.Start(), range.End()));
}

zRPoint2<double> QzEllipticalArc2d::getPosition(QzPoint2dType_e kind) const {
    const double s = getStartAngle();
    // The signed sweep serves both middle and end. Clockwise from 30 degrees over 60, the middle
    // is at 0 and the end at -30; negative parameters are fine because Evaluate uses only sine and
    // cosine. The middle is halfway in parameter, not in length.
    const double sweep = isCouterClockwise() ? getAngle() : -getAngle();
    switch (kind) {
        case QzPoint2d_CurveMid:
            return Evaluate(s + sweep / 2);
        case QzPoint2d_CurveEnd:
            return Evaluate(s + sweep);
        case QzPoint2d_CurveCenter:
            return getCenter();
        default:
            return Evaluate(s);
    }
}

// Takes the offset from the centre apart along the two axes, then asks for the parameter that
// Evaluate uses. The radii are needed because that parameter differs from the polar angle.
double QzEllipticalArc2d::EllipseParameterOf(const zRPoint2<double>& p) const {
    const zRVector2<double> d = p - getCenter();
    return QzEllipseParameter(d.Dot(getMajorAxisDir()), d.Dot(getMinorAxisDir()), getMajorRadius(),
                              getMinorRadius());
}

bool QzEllipticalArc2d::setPosition(const QzPoint2d& keyPoint) {
    const zRPoint2<double> position = keyPoint.getPosition(true);
    switch (keyPoint.getRefType()) {
        case QzPoint2d_CurveStart:
            // Only the start angle changes. The sweep is kept, so the far end travels along with
            // the start.
            setStartAngle(EllipseParameterOf(position));
            return true;
        case QzPoint2d_CurveEnd: {
            const double t = EllipseParameterOf(position);
            const double s = getStartAngle();
            // The start stays and the sweep is measured from it in the arc's direction. The
            // difference can be negative: clockwise from 30 to 330 degrees it is -300, one full
            // turn short of the real 60, which is why setAngle clamps it.
            setAngle(isCouterClockwise() ? t - s : s - t);
            return true;
        }
        case QzPoint2d_CurveCenter:
            setCenter(position);
            return true;
        default:
            return false;
    }
}
