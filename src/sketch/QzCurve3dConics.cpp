// Circles, arcs, ellipses and elliptical arcs of a 3D sketch on their frames: key positions,
// the moves of their key points, their base-library curves (clockwise arcs on the frame with Y
// reversed) and automatic constraints. Radius setters refuse values they cannot hold; nothing
// throws.
#include "sketch/QzCurve3d.h"

#include "sketch/QzArcAngles.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzSketchBase.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Brings an angle into the single turn that begins at 0, so that -pi/2 becomes 3 pi/2. The
// elliptical arc's setters rely on this when they are handed plain differences of parameters.
double ClampAngle(double angle) {
    return zRcbInterval::AngleClampMin(angle, 0.0, kTwoPi);
}

// The base library hands the parameter back through its second argument; t starts at 0 so that
// there is a defined answer whatever the projection does.
double ProjectOnto(const zRcbCurve& curve, const zRPoint3<double>& p) {
    double t = 0.0;
    curve.ProjectPoint(p, t);
    return t;
}

// The frame with its Y (and so its Z) reversed, on which a clockwise curve runs forwards: the
// parameter t of the frame is 2 pi - t there.
zRcbFrame ReversedY(const zRcbFrame& frame) {
    // Origin and X stay, so angle 0 points the same way on both frames; a point at pi/2 on the
    // given frame lies at 3 pi/2 on this one.
    return zRcbFrame(frame.Origin(), frame.DirX(), -frame.DirY(), true);
}

}  // namespace

// ---- Shared frame ----

zRPoint3<double> QzFramedCurve3d::FullCurvePosition(QzPoint3dType_e kind) const {
    // For curves that run a full turn: start and end are the same place, reached at 0 and 2 pi,
    // and the middle lies opposite them at pi. The centre is not on the curve and comes from the
    // frame.
    switch (kind) {
        case QzPoint2d_CurveMid:
            return Evaluate(kPi);
        case QzPoint2d_CurveEnd:
            return Evaluate(kTwoPi);
        case QzPoint2d_CurveCenter:
            return getFrame().Origin();
        default:
            return Evaluate(0.0);
    }
}

// Fallback for the setPosition methods of the arcs: any key point other than the centre is refused
// with false and leaves the curve as it was.
bool QzFramedCurve3d::MoveCentre(const QzPoint3d& keyPoint) {
    if (keyPoint.getRefType() != QzPoint2d_CurveCenter) {
        return false;
    }
    // Only the origin is replaced, so axes, radii and angles survive the move. The result goes
    // back through setFrame, since altering the local frame alone would not reach the curve.
    zRcbFrame frame = getFrame();
    frame.SetOrigin(keyPoint.getPosition(true));
    setFrame(frame);
    return true;
}

// Shared by the framed curves, which pass the key points they want snapped. A curve that is in no
// sketch is left alone, because both snapping and the radius constraint need one.
void QzFramedCurve3d::SnapAndDimension(double tolerance,
                                       std::initializer_list<QzPoint3dType_e> kinds) {
    QzSketch3d* sketch = getOwningSketch3d();
    if (sketch == nullptr) {
        return;
    }
    SnapKeyPoints(*sketch, kinds, tolerance);
    AddAutoConstraint(*sketch, QzConstraint3d_Radius, {this});
}

// ---- Circle form ----

QzCircleForm3d::QzCircleForm3d(const zRcbFrame& frame, double radius)
    : QzFramedCurve3d(frame), radius_(this, std::abs(radius)) {}

// The sign is dropped rather than refused: -5 is stored as 5, the same as in the constructor.
void QzCircleForm3d::setRadius(double radius) {
    radius_.SetValue(std::abs(radius));
}

// The parameter is ignored because a circle bends equally everywhere; a radius of 4 gives 0.25.
double QzCircleForm3d::Curvature(double) const {
    return 1.0 / std::abs(getRadius());
}

double QzCircleForm3d::ProjectPoint(const zRPoint3<double>& p) const {
    return ProjectOnto(Circle(), p);
}

// ---- QzArc3d ----

QzArc3d::QzArc3d(const zRcbFrame& frame, double radius, double startAngle, double endAngle,
                 bool counterClockwise)
    : QzArcCurve3d(frame, radius),
      startAngle_(this, startAngle),
      endAngle_(this, endAngle),
      counterClockwise_(this, counterClockwise) {}

// Frame and range must be picked by the same flag. A clockwise arc from pi/2 down to 0, for
// example, covers 3 pi/2 up to 2 pi on the reversed frame; mixing one sense's range with the
// other's frame would give a different piece of the circle.
zRPtrWrapper<zRcbTrimmedCurve*> QzArc3d::Get3DCurve() const {
    const bool counterClockwise = isCouterClockwise();
    const zRcbInterval range = QzArcFrameInterval(getStartAngle(), getEndAngle(), counterClockwise);
    const zRcbFrame frame = counterClockwise ? getFrame() : ReversedY(getFrame());
    return zRPtrWrapper<zRcbTrimmedCurve*>(
        new zRcbArc(zRcbCircle(frame, getRadius()), range.Start(), range.End()));
}

// The angles are used on the arc's own frame here, not on the reversed one that Get3DCurve builds
// for clockwise arcs.
zRPoint3<double> QzArc3d::getPosition(QzPoint3dType_e kind) const {
    switch (kind) {
        case QzPoint2d_CurveMid:
            // Half the sum of the angles is not enough, because the sense decides which of two
            // arcs is meant: from 0 to pi/2 the middle is pi/4 counterclockwise but 5 pi/4
            // clockwise.
            return Evaluate(QzArcMiddleAngle(getStartAngle(), getEndAngle(), isCouterClockwise()));
        case QzPoint2d_CurveEnd:
            return Evaluate(getEndAngle());
        case QzPoint2d_CurveCenter:
            return getFrame().Origin();
        default:
            return Evaluate(getStartAngle());
    }
}

// Only the angle of the key point about the centre is taken, so dragging an end off the circle
// turns that end and keeps the radius. Both angles are stored separately, so the other end stays
// put. The middle key point ends in MoveCentre, which refuses it.
bool QzArc3d::setPosition(const QzPoint3d& keyPoint) {
    const zRPoint3<double> position = keyPoint.getPosition(true);
    switch (keyPoint.getRefType()) {
        case QzPoint2d_CurveStart:
            setStartAngle(AngleOnArc3d(getFrame().Origin(), position, getFrame()));
            return true;
        case QzPoint2d_CurveEnd:
            setEndAngle(AngleOnArc3d(getFrame().Origin(), position, getFrame()));
            return true;
        default:
            return MoveCentre(keyPoint);
    }
}

// ---- Ellipse form ----

QzEllipseForm3d::QzEllipseForm3d(const zRcbFrame& frame, double axisAngle, double primaryRadius,
                                 double secondaryRadius)
    : QzFramedCurve3d(frame),
      primaryRadius_(this, primaryRadius),
      secondaryRadius_(this, secondaryRadius),
      axisAngle_(this, axisAngle) {
    // The major and minor directions are derived, not passed in, so they have to be worked out
    // once here before Ellipse or the radius queries read them.
    updateMajorMinorAxisInfo();
}

// Zero, negative and vanishingly small radii are refused and the old value stays. The primary
// radius may drop below the secondary one; the two then swap the roles of major and minor.
bool QzEllipseForm3d::setPrimaryRadius(double radius) {
    if (radius < std::numeric_limits<double>::epsilon()) {
        return false;
    }
    primaryRadius_.SetValue(radius);
    return true;
}

bool QzEllipseForm3d::setSecondaryRadius(double radius) {
    if (radius < std::numeric_limits<double>::epsilon()) {
        return false;
    }
    secondaryRadius_.SetValue(radius);
    return true;
}

// Every change of the frame, a radius or the axis angle, an undo or redo included, comes
// through here, so the axes never lag behind what they are derived from.
void QzEllipseForm3d::onChangedProperty(const QzProperty* property) {
    // The comparison is by address, so a new property that the axes depend on must be added to
    // this condition, or the stored directions go stale when it changes.
    if (IsFrame(property) || property == &primaryRadius_ || property == &secondaryRadius_ ||
        property == &axisAngle_) {
        updateMajorMinorAxisInfo();
    }
}

// Primary and secondary are what the user sets; major and minor are the same two axes sorted by
// length. With primary 2, secondary 5 and axis angle 0, the major direction becomes the frame's Y
// and the minor one its X.
void QzEllipseForm3d::updateMajorMinorAxisInfo() {
    // Written as "not smaller" so that equal radii count the primary axis as major.
    primaryIsMajor_ = !(getPrimaryRadius() < getSecondaryRadius());
    const zRcbFrame frame = getFrame();
    // Turns an angle measured from the frame's X towards its Y into a direction in 3D.
    auto inPlane = [&frame](double angle) {
        return zRUnitVector3<double>(frame.DirX() * std::cos(angle) +
                                     frame.DirY() * std::sin(angle));
    };
    const double a = getPrimiaryAxisAngle();
    const zRUnitVector3<double> primary = inPlane(a);
    const zRUnitVector3<double> secondary = inPlane(a + kPi / 2);
    majorDir_ = primaryIsMajor_ ? primary : secondary;
    minorDir_ = primaryIsMajor_ ? secondary : primary;
}

double QzEllipseForm3d::getMajorRadius() const {
    return primaryIsMajor_ ? getPrimaryRadius() : getSecondaryRadius();
}

double QzEllipseForm3d::getMinorRadius() const {
    return primaryIsMajor_ ? getSecondaryRadius() : getPrimaryRadius();
}

// The ellipse's X runs along the major axis, so its parameter 0 lies at the major end and not on
// the X of the sketch curve's frame. The start angle of an elliptical arc is a parameter on this
// ellipse.
zRcbEllipse QzEllipseForm3d::Ellipse() const {
    const zRcbFrame frame(getFrame().Origin(), majorDir_, minorDir_, true);
    return zRcbEllipse(frame, getMajorRadius(), getMinorRadius());
}

double QzEllipseForm3d::ProjectPoint(const zRPoint3<double>& p) const {
    return ProjectOnto(Ellipse(), p);
}

// ---- QzEllipticalArc3d ----

QzEllipticalArc3d::QzEllipticalArc3d(const zRcbFrame& frame, double primaryAxisAngle,
                                     double primaryRadius, double secondaryRadius,
                                     double startAngle, double arcAngle, bool counterClockwise)
    : QzArcCurve3d(frame, primaryAxisAngle, std::abs(primaryRadius), std::abs(secondaryRadius)),
      startAngle_(this, startAngle),
      angle_(this, std::abs(arcAngle)),
      counterClockwise_(this, counterClockwise) {}

void QzEllipticalArc3d::setStartAngle(double angle) {
    startAngle_.SetValue(ClampAngle(angle));
}

void QzEllipticalArc3d::setAngle(double angle) {
    angle_.SetValue(ClampAngle(angle));
}

// On the ellipse with its minor direction reversed the parameter t becomes 2 pi - t, so the
// clockwise sweep from s down to s - a runs forwards there from 2 pi - s to 2 pi - s + a.
zRPtrWrapper<zRcbTrimmedCurve*> QzEllipticalArc3d::Get3DCurve() const {
    const bool counterClockwise = isCouterClockwise();
    const zRcbEllipse ellipse = Ellipse();
    // Since the start is mirrored here already, the interval below is asked for as a forward one
    // in both cases. A clockwise arc with start pi/2 and sweep pi/2 gives 3 pi/2 to 2 pi.
    const double start = counterClockwise ? getStartAngle() : kTwoPi - getStartAngle();
    const zRcbInterval range = QzArcFrameInterval(start, start + getAngle(), true);
    const zRcbEllipse runs = counterClockwise ? ellipse
                                              : zRcbEllipse(ReversedY(ellipse.Frame()),
                                                            getMajorRadius(), getMinorRadius());
    return zRPtrWrapper<zRcbTrimmedCurve*>(new zRcbTrimmedCurve(runs, range));
}

zRPoint3<double> QzEllipticalArc3d::getPosition(QzPoint3dType_e kind) const {
    const double s = getStartAngle();
    // With the sweep signed, one formula serves both senses: clockwise from pi/2 with a sweep of
    // pi/2, the middle is at pi/4 and the end at 0.
    const double sweep = isCouterClockwise() ? getAngle() : -getAngle();
    switch (kind) {
        case QzPoint2d_CurveMid:
            return Evaluate(s + sweep / 2);
        case QzPoint2d_CurveEnd:
            return Evaluate(s + sweep);
        case QzPoint2d_CurveCenter:
            return getFrame().Origin();
        default:
            return Evaluate(s);
    }
}

// The dot products give the offsets along the two axes, and any height above the ellipse's plane
// drops out. The directions must be the ones Ellipse uses, or the parameter would not fit
// Evaluate.
double QzEllipticalArc3d::EllipseParameterOf(const zRPoint3<double>& p) const {
    const zRVector3<double> d = p - getFrame().Origin();
    return QzEllipseParameter(d.Dot(getMajorAxisDir()), d.Dot(getMinorAxisDir()), getMajorRadius(),
                              getMinorRadius());
}

bool QzEllipticalArc3d::setPosition(const QzPoint3d& keyPoint) {
    const zRPoint3<double> position = keyPoint.getPosition(true);
    switch (keyPoint.getRefType()) {
        case QzPoint2d_CurveStart:
            // The sweep is stored as a size and not as an end angle, so a new start carries the
            // end round with it.
            setStartAngle(EllipseParameterOf(position));
            return true;
        case QzPoint2d_CurveEnd: {
            // Measured in the arc's own sense, so that the end lands on the key point either way.
            const double t = EllipseParameterOf(position);
            const double s = getStartAngle();
            // The difference may be negative, and setAngle wraps it: counterclockwise with s = 3
            // pi/2 and t = pi/2 gives -pi, stored as a sweep of pi.
            setAngle(isCouterClockwise() ? t - s : s - t);
            return true;
        }
        default:
            return MoveCentre(keyPoint);
    }
}
