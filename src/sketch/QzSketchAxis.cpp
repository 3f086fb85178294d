// The axes of reference geometry, sketches and sketch curves. A null entity, a curve without an
// owning sketch or without a curve in space, and any other kind answer false.
#include "sketch/QzSketchAxis.h"

#include "document/QzRefGeometry.h"
#include "kernel/QzAxisResolution.h"
#include "kernel/QzLog.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzGeom3d.h"
#include "sketch/QzSketchBase.h"

#include "zRCommonBase/zRcbTrimmedCurve.h"

namespace {

// Shared end of both curve cases: the untrimmed curve goes to AxisFromCurve together with the
// middle of its trimmed part. An empty wrapper answers false before anything is logged.
bool AxisFromSketchCurve(const zRPtrWrapper<zRcbTrimmedCurve*>& curve, const char* logLine,
                         zRcbAxis& axis, bool placeOnEntity) {
    if (!curve)
        return false;
    // Logged before AxisFromCurve decides, so the line can also precede a false answer.
    LogDetail(logLine);
    zRPoint3<double> middle = curve->MidPoint();
    return AxisFromCurve(curve->Curve(), axis, placeOnEntity, false, &middle);
}

}  // namespace

// Exact types are tried first, then the curve families. placeOnEntity matters only for curves; the
// other cases copy a stored axis and ignore it.
bool AxisFromSketchEntity(QzEntity* entity, zRcbAxis& axis, bool placeOnEntity) {
    if (entity == nullptr)
        return false;
    switch (entity->GetEntityType()) {
        case QzEntityType_RefAxis:
            axis = static_cast<QzRefAxis*>(entity)->Axis();
            LogDetail("The axis is a RefAxis.");
            return true;
        case QzEntityType_RefPlane:
            axis = static_cast<QzRefPlane*>(entity)->getGeometry().Frame().Axis();
            LogDetail("The axis is a RefPlane.");
            return true;
        case QzEntityType_Sketch2d:
            axis = static_cast<QzSketch2d*>(entity)->getPlane().Frame().Axis();
            LogDetail("The axis is a Sketch2d.");
            return true;
        default:
            break;
    }
    // The switch compares exact type codes, so the different kinds of curve are caught here by
    // family.
    if (entity->IsKindOf(QzEntityType_Geom2d)) {
        const auto* geometry = static_cast<QzGeom2d*>(entity);
        const QzSketch2d* sketch = geometry->getOwningSketch2d();
        if (sketch == nullptr)
            return false;
        // A 2D curve has coordinates only within its sketch, so the sketch's plane is needed to
        // put it in space. A 3D curve below needs no sketch.
        return AxisFromSketchCurve(geometry->Get3DCurve(sketch->getPlane()),
                                   "The axis is a 2d sketch curve.", axis, placeOnEntity);
    }
    if (entity->IsKindOf(QzEntityType_Geom3d))
        return AxisFromSketchCurve(static_cast<QzGeom3d*>(entity)->Get3DCurve(),
                                   "The axis is a 3d sketch curve.", axis, placeOnEntity);
    return false;
}
