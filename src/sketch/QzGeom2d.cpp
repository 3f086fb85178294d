// The 2D geometry family: owning sketch, key-point flags, constraint walk and the kinds'
// value rules. Nothing fails.
#include "sketch/QzGeom2d.h"

#include "sketch/QzSketchBase.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {
constexpr std::array<const char*, 7> kPointKindTexts{
    "Simple", "CurveOn", "CurveStart", "CurveMid", "CurveEnd", "CurveCenter", "CurveFeature"};
}  // namespace

const char* QzPointKindText(std::int32_t kind) {
    return kind >= 0 && kind < static_cast<std::int32_t>(kPointKindTexts.size())
               ? kPointKindTexts[kind]
               : "";
}

std::int32_t QzPointKindFromText(const char* text) {
    if (text == nullptr) {
        return QzPoint2d_Simple;
    }
    for (std::size_t kind = 0; kind < kPointKindTexts.size(); ++kind) {
        if (std::strcmp(kPointKindTexts[kind], text) == 0) {
            return static_cast<std::int32_t>(kind);
        }
    }
    return QzPoint2d_Simple;
}

QzSketch2d* QzGeom2d::getOwningSketch2d() const {
    return owningSketch_.LiveOrNull();
}

void QzGeom2d::setOwningSketch2d(QzSketch2d* sketch) {
    owningSketch_ = QzEntityRecord<QzSketch2d>(sketch);
}

bool QzGeom2d::EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                                 QzEntity*) const {
    if (type != QzEntityType_Constraint2d) {
        return false;
    }
    const QzSketch2d* sketch = getOwningSketch2d();
    return sketch != nullptr &&
           sketch->EnumerateChildren(QzEntityType_Constraint2d, callback, nullptr);
}

bool QzPoint2d::getIsConstruction() const {
    const QzGeom2d* curve = RefCurve();
    return curve != nullptr ? curve->getIsConstruction() : QzGeom2d::getIsConstruction();
}

bool QzPoint2d::getIsFixed() const {
    const QzGeom2d* curve = RefCurve();
    return curve != nullptr ? curve->getIsFixed() : QzGeom2d::getIsFixed();
}

QzCircle2d::QzCircle2d(const zRPoint2<double>& centre, double radius)
    : centre_(centre), radius_(std::abs(radius)) {}

QzArc2d::QzArc2d(const zRPoint2<double>& centre, double radius, double startAngle, double endAngle,
                 bool counterClockwise)
    : centre_(centre),
      radius_(std::abs(radius)),
      startAngle_(startAngle),
      endAngle_(endAngle),
      counterClockwise_(counterClockwise) {}

QzEllipticalArc2d::QzEllipticalArc2d(const zRPoint2<double>& centre, double primaryAxisAngle,
                                     double primaryRadius, double secondaryRadius,
                                     double startAngle, double arcAngle, bool counterClockwise)
    : centre_(centre),
      primaryAxisAngle_(primaryAxisAngle),
      primaryRadius_(std::abs(primaryRadius)),
      secondaryRadius_(std::abs(secondaryRadius)),
      startAngle_(startAngle),
      arcAngle_(std::abs(arcAngle)),
      counterClockwise_(counterClockwise) {}
