// Reference planes (default names, fixed base planes) and reference frames with the point and
// axes they own. Nothing fails short of memory exhaustion.
#include "document/QzRefGeometry.h"

#include <utility>

namespace {
constexpr const char* kRefPlanePrefix = "RefPlane";
}  // namespace

QzRefPlane::QzRefPlane() : QzHasWeb3dObjId(kRefPlanePrefix) {}

QzRefPlane::QzRefPlane(const zRcbPlane& plane) : QzRefPlane(plane, std::string(), false) {}

QzRefPlane::QzRefPlane(const zRcbPlane& plane, const std::string& name, bool isBase)
    : QzHasWeb3dObjId(kRefPlanePrefix), plane_(plane), isBase_(isBase) {
    if (!name.empty()) {
        SetName(name);
    }
}

void QzRefPlane::setGeometry(const zRcbPlane& plane) {
    if (!isBase_) {
        plane_ = plane;
    }
}

const char* QzRefPlane::DefaultNamePrefix() {
    return "参考平面_";
}

std::string QzRefPlane::Name() const {
    std::string stored = QzHasName::Name();
    if (!stored.empty()) {
        return stored;
    }
    return DefaultNamePrefix() + std::to_string(getWeb3dObjId());
}

// The members are made in declaration order, so the point and the axes draw the ids after the
// frame's own, in the order point, X, Y, Z.
QzRefFrame::QzRefFrame(const zRcbFrame& frame)
    : frame_(frame),
      origin_(std::make_unique<QzRefPoint>(frame.Origin())),
      xAxis_(std::make_unique<QzRefAxis>(zRcbAxis(frame.Origin(), frame.DirX()))),
      yAxis_(std::make_unique<QzRefAxis>(zRcbAxis(frame.Origin(), frame.DirY()))),
      zAxis_(std::make_unique<QzRefAxis>(zRcbAxis(frame.Origin(), frame.DirZ()))) {}

QzRefFrame::QzRefFrame(const QzRefFrame& other)
    : QzTransactionalEntity(other),
      QzHasName(other),
      QzHasVisibility(other),
      frame_(other.frame_),
      origin_(std::make_unique<QzRefPoint>(*other.origin_)),
      xAxis_(std::make_unique<QzRefAxis>(*other.xAxis_)),
      yAxis_(std::make_unique<QzRefAxis>(*other.yAxis_)),
      zAxis_(std::make_unique<QzRefAxis>(*other.zAxis_)) {}

QzRefFrame& QzRefFrame::operator=(const QzRefFrame& other) {
    if (this != &other) {
        QzTransactionalEntity::operator=(other);
        QzHasName::operator=(other);
        QzHasVisibility::operator=(other);
        frame_ = other.frame_;
        // The owned point and axes keep their own registration; only their values follow.
        *origin_ = *other.origin_;
        *xAxis_ = *other.xAxis_;
        *yAxis_ = *other.yAxis_;
        *zAxis_ = *other.zAxis_;
    }
    return *this;
}
