// The axis or path curve named by an entity address: a kernel edge, then a kernel face, then
// any model entity, the first kind found deciding. A miss answers a null result after the log
// line that names the address; nothing in the model changes.
#include "assembly/QzEntityReference.h"
#include "document/QzEntityParser.h"
#include "kernel/QzAxisResolution.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzGeom3d.h"
#include "sketch/QzSketchAxis.h"
#include "sketch/QzSketchBase.h"

#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <string>

namespace {

// Turns a text address into an axis or a curve, together with a reference to the object it names.
// Both lookups log the request and then try the edge, face and entity parsers in turn, going on
// only when a parser finds nothing. They differ in what counts as success: the axis lookup needs
// an axis from the object, while the curve lookup also accepts objects that give only a reference.
// A miss logs the address and leaves the reference empty.
void LogRequest(const char* opening, const std::string& address) {
    gWriteLogLine("", false, true);
    LogLine(opening + address);
}

// The log line of an entity kind that names no curve of its own; null for other kinds.
const char* CurvelessEntityLine(QzEntityType_e type) {
    switch (type) {
        case QzEntityType_RefAxis:
            return "\tThe curveId is a RefAxis.";
        case QzEntityType_RefPlane:
            return "\tThe curveId is a RefPlane.";
        case QzEntityType_Sketch2d:
            return "\tThe curveId is a Sketch2d.";
        case QzEntityType_Sketch3d:
            return "\tThe curveId is a Sketch3d.";
        default:
            // Null tells GetCurveFromObject to go on and try the entity as a sketch curve.
            return nullptr;
    }
}

// The curve of a sketch curve in space; false (with no curve) for any other entity.
bool SketchCurveOf(QzEntity* entity, zRPtrWrapper<zRcbTrimmedCurve*>& curve) {
    if (entity->IsKindOf(QzEntityType_Geom2d)) {
        const auto* geometry = static_cast<QzGeom2d*>(entity);
        // A 2d curve has no place in space by itself; the plane of its sketch supplies it. Without
        // a sketch the address counts as a miss.
        const QzSketch2d* sketch = geometry->getOwningSketch2d();
        if (sketch == nullptr)
            return false;
        LogDetail("The curveId is a 2d sketch curve.");
        curve = geometry->Get3DCurve(sketch->getPlane());
        // True says that the entity is a sketch curve; the caller still has to look at the curve
        // itself.
        return true;
    }
    if (entity->IsKindOf(QzEntityType_Geom3d)) {
        LogDetail("The curveId is a 3d sketch curve.");
        curve = static_cast<QzGeom3d*>(entity)->Get3DCurve();
        return true;
    }
    return false;
}

}  // namespace

zRPtrWrapper<QzEntityReference*> QzModeler::GetAxisFromObject(QzModelDoc* doc, const char* id,
                                                              zRcbAxis& axis, bool placeOnEntity) {
    // A null id becomes an empty address, since a std::string must not be built from a null
    // pointer.
    const std::string address = id != nullptr ? id : "";
    LogRequest("Try to get position/direction from the axis: ", address);
    zRPtrWrapper<QzEntityReference*> reference;
    bool found = false;
    // A zero handle means that the address names no edge, and only then is the face parser tried.
    // Once an edge is found the choice is final: if it yields no axis, the lookup fails rather
    // than trying the address as a face.
    if (const cvEdge edge = QzEntityParser::ParseEdge(address, doc); edge != 0) {
        reference.Reset(new QzEntityReference(QzEntityRef_cvEdge, edge));
        found = AxisFromEdge(edge, axis, placeOnEntity);
    } else if (const cvFace face = QzEntityParser::ParseFace(address, doc); face != 0) {
        reference.Reset(new QzEntityReference(QzEntityRef_cvFace, face));
        found = AxisFromFace(face, axis, placeOnEntity);
    } else if (QzEntity* entity = QzEntityParser::ParseEntity(QzEntityType_Entity, address, doc);
               entity != nullptr) {
        reference.Reset(new QzEntityReference(entity));
        found = AxisFromSketchEntity(entity, axis, placeOnEntity);
    }
    // The reference was made before the axis was known, so it is handed out only on success;
    // otherwise the wrapper drops it on return.
    if (found)
        return reference;
    LogLine("\tInput invlid axis: " + address);
    return {};
}

zRPtrWrapper<zRcbTrimmedCurve*> QzModeler::GetCurveFromObject(
    QzModelDoc* doc, const char* id, zRPtrWrapper<QzEntityReference*>* reference) {
    const std::string address = id != nullptr ? id : "";
    LogRequest("Try to get curve from the Id: ", address);
    zRPtrWrapper<QzEntityReference*> named;
    zRPtrWrapper<zRcbTrimmedCurve*> curve;
    bool found = false;
    if (const cvEdge edge = QzEntityParser::ParseEdge(address, doc); edge != 0) {
        named.Reset(new QzEntityReference(QzEntityRef_cvEdge, edge));
        LogDetail("The curveId is an edge.");
        curve = EdgeToTrimmedCurve(edge);
        // Naming an edge is enough for success, whatever curve came back, so callers must check
        // the returned curve as well as the reference.
        found = true;
    } else if (const cvFace face = QzEntityParser::ParseFace(address, doc); face != 0) {
        named.Reset(new QzEntityReference(QzEntityRef_cvFace, face));
        LogDetail("The curveId is a face.");
        // A face gives a reference but no curve, and no miss is logged. Callers after a curve must
        // treat the empty result as an answer of its own.
        found = true;
    } else if (QzEntity* entity = QzEntityParser::ParseEntity(QzEntityType_Entity, address, doc);
               entity != nullptr) {
        named.Reset(new QzEntityReference(entity));
        // Axes, planes and whole sketches succeed like a face, with a reference and no curve.
        // Other kinds must turn out to be sketch curves.
        if (const char* line = CurvelessEntityLine(entity->GetEntityType())) {
            LogLine(line);
            found = true;
        } else {
            found = SketchCurveOf(entity, curve);
        }
    }
    if (!found) {
        LogLine("\tInput invlid curveId: " + address);
        // Cleared so that the caller does not receive a reference to an entity that was refused.
        named.Reset();
    }
    // The caller's reference is replaced on a miss too, by an empty one, so no earlier value
    // survives. Null means that the caller does not want it.
    if (reference != nullptr)
        *reference = std::move(named);
    return curve;
}
