// The 3D curve family: dimension planes, key-point flags and the kinds' value rules.
// Nothing fails.
#include "sketch/QzCurve3d.h"

#include <cmath>

bool QzCurve3d::setDimPlane(const zRcbPlane& plane) {
    dimPlane_ = std::make_unique<zRcbPlane>(plane);
    return true;
}

bool QzPoint3d::getIsConstruction() const {
    const QzCurve3d* curve = RefCurve();
    return curve != nullptr ? curve->getIsConstruction() : QzCurve3d::getIsConstruction();
}

bool QzPoint3d::getIsFixed() const {
    const QzCurve3d* curve = RefCurve();
    return curve != nullptr ? curve->getIsFixed() : QzCurve3d::getIsFixed();
}

QzCircle3d::QzCircle3d(const zRcbFrame& frame, double radius)
    : QzFramedCurve3d(frame), radius_(std::abs(radius)) {}

QzArc3d::QzArc3d(const zRcbFrame& frame, double radius, double startAngle, double endAngle,
                 bool counterClockwise)
    : QzFramedCurve3d(frame),
      radius_(std::abs(radius)),
      startAngle_(startAngle),
      endAngle_(endAngle),
      counterClockwise_(counterClockwise) {}

QzEllipticalArc3d::QzEllipticalArc3d(const zRcbFrame& frame, double primaryAxisAngle,
                                     double primaryRadius, double secondaryRadius,
                                     double startAngle, double arcAngle, bool counterClockwise)
    : QzFramedCurve3d(frame),
      primaryAxisAngle_(primaryAxisAngle),
      primaryRadius_(std::abs(primaryRadius)),
      secondaryRadius_(std::abs(secondaryRadius)),
      startAngle_(startAngle),
      arcAngle_(std::abs(arcAngle)),
      counterClockwise_(counterClockwise) {}
