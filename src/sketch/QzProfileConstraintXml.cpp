// The elements of 2D profiles and 2D constraints: written from valid entities, read back into
// new ones whose geometry resolves through the saved-id map. Anything a reader drops is logged
// with its tag word and saved id; a failure inside a reader deletes what it made and answers null.
#include "sketch/QzSketchXml.h"

#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeomXml.h"
#include "sketch/QzGeomXmlShared.h"
#include "sketch/QzKeyPoints.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/QzSketchXmlShared.h"

#include "document/QzXmlElements.h"

#include <memory>
#include <string>
#include <vector>

using namespace QzGeomXml;
using namespace QzSketchXml;

namespace {

// A null entity and one of another kind both give null, so a map entry can be passed in unchecked.
QzGeom2d* AsGeom2d(QzEntity* entity) {
    return entity != nullptr && entity->IsKindOf(QzEntityType_Geom2d)
               ? dynamic_cast<QzGeom2d*>(entity)
               : nullptr;
}

// Null has two meanings here: the id is not in the map, or its entry is no 2D geometry. A caller
// that must tell them apart has to look in the map first, as ResolveReference does.
QzGeom2d* FoundGeom2d(const QzSavedIdMap& savedIds, std::int64_t savedId) {
    const auto entry = savedIds.find(savedId);
    return entry != savedIds.end() ? AsGeom2d(entry->second) : nullptr;
}

// Curves get a bare reference. A point also gets the kind, curve id and index that FindKeyPoint
// needs to find it again on its curve.
void AppendGeometryReference(QzXmlDocument& xml, QzXmlNode* container, QzGeom2d* geometry) {
    QzXmlNode* reference = WriteEntityElement(geometry, xml, container);
    auto* point = dynamic_cast<QzPoint2d*>(geometry);
    if (reference == nullptr || point == nullptr) {
        return;
    }
    AppendXmlElement(xml, reference, "ref_type", point->GetRefTypeString());
    const QzGeom2d* curve = point->getRefGeom2d();
    // The id is the curve's own UUID, so reading works only if the curve was entered in the map
    // under that number. A point without a curve writes 0.
    AppendInteger(xml, reference, "ref_uuid", curve != nullptr ? curve->UUID() : 0);
    // The kind alone names only the first key point of that kind on the curve.
    if (curve != nullptr && point->Index() >= 0) {
        // A negative index is left out, and the reader's starting value of -1 then stands for it.
        AppendInteger(xml, reference, "ref_index", point->Index());
    }
}

// The key point of a curve read earlier, by kind and, when the element gives one, index.
QzPoint2d* FindKeyPoint(const QzXmlNode* element, const QzSavedIdMap& savedIds) {
    const QzPoint2dType_e kind =
        QzPoint2d::GetRefTypeFromString(XmlTextOf(Child(element, "ref_type")));
    const QzXmlNode* curveId = Child(element, "ref_uuid");
    // The curve must already be in the map, so the profiles have to be read before the constraints
    // and with the same map.
    QzGeom2d* curve =
        curveId != nullptr ? FoundGeom2d(savedIds, XmlReadInt64(curveId->value())) : nullptr;
    if (curve == nullptr) {
        return nullptr;
    }
    // Stays -1 when the element has no "ref_index", which selects the lookup by kind alone. With
    // an index of 2, say, both the kind and the 2 go to the search through the curve's key points.
    int index = -1;
    ReadInt(element, "ref_index", index);
    return index < 0 ? curve->getKeyPoint(kind)
                     : QzKeyPoints::Find(curve->getKeyPoints(), kind, index);
}

// One child of a constraint's "geom2d": an entity read earlier, or a key point of a curve read
// earlier, which is then entered under the child's saved id.
QzGeom2d* ResolveReference(const QzXmlNode* child, QzSavedIdMap& savedIds) {
    std::int64_t savedId = 0;
    QzEntityType_e type = QzEntityType_Entity;
    QzXmlAttribute* visible = nullptr;
    if (!ReadEntityAttributes(child, &savedId, &type, nullptr, &visible)) {
        return nullptr;
    }
    // An id already in the map settles the answer, even when its entry is no 2D geometry: no key
    // point is then looked for, and the reference's visibility is not applied.
    if (savedIds.count(savedId) != 0) {
        return FoundGeom2d(savedIds, savedId);
    }
    QzPoint2d* point = type == QzEntityType_Point2d ? FindKeyPoint(child, savedIds) : nullptr;
    if (point == nullptr) {
        return nullptr;
    }
    ApplyVisibility(visible, *point);
    // Later references with this saved id, in this constraint or another one read with the same
    // map, now end at the count check above and get the same point.
    savedIds.insert_or_assign(savedId, point);
    return point;
}

using Constraint2dValues = ConstraintValues<QzConstraint2dType_e, QzConstraint2dParam, QzGeom2d>;

// The name is first offered to the shared value reader; of the rest only "geom2d" is used, and
// other names are passed over without a log line.
void ReadConstraintChild(const QzXmlNode* child, Constraint2dValues& values,
                         QzSavedIdMap& savedIds) {
    const std::string name(child->name(), child->name_size());
    if (ReadConstraintValue<QzConstraint2d>(name, XmlTextOf(child), values) || name != "geom2d") {
        return;
    }
    for (const QzXmlNode* reference = FirstXmlElement(child); reference != nullptr;
         reference = NextXmlElement(reference)) {
        if (QzGeom2d* geometry = ResolveReference(reference, savedIds)) {
            // The order of the references becomes the order of the geometries given to
            // MakeConstraint2d. An unresolved one leaves no gap: from A, B, C with B dropped, the
            // list is A, C.
            values.geometries.push_back(geometry);
        } else {
            LogDropped(reference);
        }
    }
}

}  // namespace

QzXmlNode* WriteProfile2dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                 const QzProfile2d* profile) {
    return WriteProfileElement(
        xml, parent, profile, "geom2d",
        [&](QzXmlNode* curves, QzGeom2d* curve) { WriteGeom2dElement(xml, curves, curve); });
}

QzProfile2d* ReadProfile2dElement(const QzXmlNode* element, QzSketch2d* sketch,
                                  QzSavedIdMap& savedIds) {
    return ReadProfileElement<QzProfile2d>(
        element, sketch != nullptr, "geom2d", savedIds,
        [&](const QzXmlNode* child, QzProfile2d& profile) -> QzEntity* {
            QzGeom2d* geometry = ReadGeom2dElement(child, savedIds);
            if (geometry != nullptr) {
                profile.addElement(geometry);
                // AxisFromSketchEntity needs this link, because it takes the plane of a 2D curve
                // from the owning sketch.
                geometry->setOwningSketch2d(sketch);
            }
            return geometry;
        });
}

QzXmlNode* WriteConstraint2dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                    const QzConstraint2d* constraint) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        QzXmlNode* element = WriteValidEntityElement(xml, parent, constraint);
        if (element == nullptr) {
            return nullptr;
        }
        AppendConstraintValues(xml, element, *constraint);
        QzXmlNode* container = AppendXmlElement(xml, element, "geom2d");
        // Only valid geometries are written, in list order, which the reader keeps. The container
        // is there even when none is valid.
        for (QzGeom2d* geometry : constraint->ValidGeometries()) {
            AppendGeometryReference(xml, container, geometry);
        }
        return element;
    });
}

QzConstraint2d* ReadConstraint2dElement(const QzXmlNode* element, QzSketch2d* sketch,
                                        QzSavedIdMap& savedIds) {
    // Declared outside the guarded body so that it outlives it: a constraint made but not released
    // is deleted when this function returns.
    std::unique_ptr<QzConstraint2d> constraint;
    QzConstraint2d* read =
        QzXmlGuarded(static_cast<QzConstraint2d*>(nullptr), [&]() -> QzConstraint2d* {
            std::int64_t savedId = 0;
            QzXmlAttribute* visible = nullptr;
            if (!ReadEntityAttributesOfType(QzEntityType_Constraint2d, element, &savedId, nullptr,
                                            &visible)) {
                return nullptr;
            }
            Constraint2dValues values;
            // All children are read before anything is made, so the values and the geometries may
            // come in any order in the element.
            for (const QzXmlNode* child = FirstXmlElement(element); child != nullptr;
                 child = NextXmlElement(child)) {
                ReadConstraintChild(child, values, savedIds);
            }
            constraint.reset(QzConstraint2d::MakeConstraint2d(sketch, values.kind,
                                                              values.geometries, &values.param));
            if (constraint == nullptr) {
                return nullptr;
            }
            // Needs the finished constraint, and runs while the unique_ptr still owns it, so a
            // failure here does not leak it.
            ApplyConstraintValues(*constraint, values, visible, savedId, savedIds);
            // From here on the caller owns the constraint.
            return constraint.release();
        });
    // Every null result with an element ends here, whether the attributes, the factory or a later
    // step failed, so the drop is logged in one place.
    if (read == nullptr && element != nullptr) {
        LogDropped(element);
    }
    return read;
}
