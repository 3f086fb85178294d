// The elements of 3D profiles and 3D constraints: a profile with its curves and points in full,
// a constraint with its values and its geometries as references, filled in full for key points.
// Mate entities and motion expressions cannot be written or read yet: such a constraint is
// refused whole with a line (a read also marks its record). Anything a reader drops is logged
// with its tag word and saved id; a reader that fails deletes what it made and answers null.
#include "sketch/QzSketchXml.h"

#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeomXml.h"
#include "sketch/QzGeomXmlShared.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/QzSketchXmlShared.h"

#include "document/QzXmlElements.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace QzGeomXml;
using namespace QzSketchXml;

namespace {

constexpr const char* kMotionTag = "Motion-param";

// A point of another kind than Simple stands for a point of its curve, which holds it.
bool IsKeyPoint(QzGeom3d& geometry) {
    const QzPoint3d* point = QzCurve3d::AsPoint3d(&geometry);
    return point != nullptr && point->getRefType() != QzPoint2d_Simple;
}

QzGeom3d* AsGeom3d(QzEntity* entity) {
    return entity != nullptr && entity->IsKindOf(QzEntityType_Geom3d)
               ? dynamic_cast<QzGeom3d*>(entity)
               : nullptr;
}

// A geometry the profile reader made is added and given the sketch; a key point found on a
// curve read earlier belongs to that curve and is only forgotten, anything else refused is
// deleted with its map entry.
QzCurve3d* AddCurve(const QzXmlNode* child, QzProfile3d& profile, QzSketch3d* sketch,
                    QzModelDocReadOptions& record) {
    QzGeom3d* geometry = ReadGeom3dElement(child, record);
    if (geometry == nullptr) {
        return nullptr;
    }
    const std::int64_t savedId = SavedIdOf(child);
    if (IsKeyPoint(*geometry)) {
        ForgetSavedId(record.entities, savedId, geometry);
        return nullptr;
    }
    QzCurve3d* curve = QzCurve3d::AsCurve3d(geometry);
    if (curve == nullptr || !profile.addElement(curve)) {
        ForgetSavedId(record.entities, savedId, geometry);
        delete geometry;
        return nullptr;
    }
    curve->setOwner(sketch);
    return curve;
}

// The geometry's element inside a constraint: a bare reference, filled in full for a key point
// and for a geometry the constraint owns. A mate entity goes to the geometry writer, which
// refuses it and marks the record.
void AppendGeometry(QzXmlDocument& xml, QzXmlNode* container, const QzConstraint3d& constraint,
                    QzGeom3d* geometry, QzModelDocSaveOptions& record) {
    if (geometry->GetEntityType() == QzEntityType_MateEntity || IsKeyPoint(*geometry) ||
        geometry->getOwner() == &constraint) {
        QzXmlNode* element = nullptr;
        WriteGeom3dElement(xml, container, geometry, element, record);
        return;
    }
    WriteEntityElement(geometry, xml, container);
}

struct Constraint3dRead {
    ConstraintValues<QzConstraint3dType_e, QzConstraint3dParam, QzGeom3d> values;
    // The visibility each geometry's reference gives, applied once the constraint is made.
    std::vector<std::pair<QzGeom3d*, const QzXmlAttribute*>> visibilities;
    // The key points this read entered in the map, taken out again when nothing is made.
    std::vector<std::pair<std::int64_t, QzGeom3d*>> entered;
};

// One child of the constraint's "geom3d": a geometry read earlier, or a key point of a curve read
// earlier, which is then entered under the child's saved id. A sketch's constraint owns no
// geometry: one written in full that is no key point is dropped.
QzGeom3d* ResolveReference(const QzXmlNode* child, QzModelDocReadOptions& record,
                           Constraint3dRead& read) {
    std::int64_t savedId = 0;
    QzXmlAttribute* visible = nullptr;
    if (!ReadEntityAttributes(child, &savedId, nullptr, nullptr, &visible)) {
        return nullptr;
    }
    QzGeom3d* geometry = nullptr;
    if (const auto entry = record.entities.find(savedId); entry != record.entities.end()) {
        geometry = AsGeom3d(entry->second);
    } else if ((geometry = ReadGeom3dElement(child, record)) != nullptr) {
        if (!IsKeyPoint(*geometry)) {
            ForgetSavedId(record.entities, savedId, geometry);
            delete geometry;
            return nullptr;
        }
        read.entered.emplace_back(savedId, geometry);
    }
    if (geometry != nullptr) {
        read.visibilities.emplace_back(geometry, visible);
    }
    return geometry;
}

void ReadConstraintChild(const QzXmlNode* child, std::int64_t savedId,
                         QzModelDocReadOptions& record, Constraint3dRead& read) {
    const std::string name(child->name(), child->name_size());
    if (ReadConstraintValue<QzConstraint3d>(name, XmlTextOf(child), read.values)) {
        return;
    }
    if (name == kMotionTag) {
        RefuseRead(kMotionTag, savedId, record);
        return;
    }
    if (name != "geom3d") {
        return;
    }
    for (const QzXmlNode* reference = FirstXmlElement(child); reference != nullptr;
         reference = NextXmlElement(reference)) {
        if (QzGeom3d* geometry = ResolveReference(reference, record, read)) {
            read.values.geometries.push_back(geometry);
        } else {
            LogDropped(reference);
        }
    }
}

QzConstraint3d* MakeReadConstraint(const QzXmlNode* element, QzSketch3d* sketch,
                                   QzModelDocReadOptions& record, Constraint3dRead& read) {
    std::int64_t savedId = 0;
    QzXmlAttribute* visible = nullptr;
    if (!ReadEntityAttributesOfType(QzEntityType_Constraint3d, element, &savedId, nullptr,
                                    &visible)) {
        return nullptr;
    }
    for (const QzXmlNode* child = FirstXmlElement(element); child != nullptr;
         child = NextXmlElement(child)) {
        ReadConstraintChild(child, savedId, record, read);
    }
    // Once something could not be read yet, nothing more is made.
    if (record.refusal.Refused()) {
        return nullptr;
    }
    std::unique_ptr<QzConstraint3d> constraint(QzConstraint3d::MakeConstraint3d(
        sketch, read.values.kind, read.values.geometries, &read.values.param));
    if (constraint == nullptr) {
        return nullptr;
    }
    ApplyConstraintValues(*constraint, read.values, visible, savedId, record.entities);
    constraint->savedUuid = savedId;
    for (const auto& [geometry, geometryVisible] : read.visibilities) {
        ApplyVisibility(geometryVisible, *geometry);
    }
    return constraint.release();
}

}  // namespace

QzXmlNode* WriteProfile3dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                 const QzProfile3d* profile) {
    QzModelDocSaveOptions record;
    return WriteProfileElement(xml, parent, profile, "geom3d",
                               [&](QzXmlNode* curves, QzCurve3d* curve) {
                                   QzXmlNode* element = nullptr;
                                   WriteGeom3dElement(xml, curves, curve, element, record);
                               });
}

QzProfile3d* ReadProfile3dElement(const QzXmlNode* element, QzSketch3d* sketch,
                                  QzModelDocReadOptions& record) {
    return ReadProfileElement<QzProfile3d>(
        element, sketch != nullptr, "geom3d", record.entities,
        [&](const QzXmlNode* child, QzProfile3d& profile) -> QzEntity* {
            return AddCurve(child, profile, sketch, record);
        });
}

QzProfile3d* ReadProfile3dElement(const QzXmlNode* element, QzSketch3d* sketch,
                                  QzSavedIdMap& savedIds) {
    return ReadOverMap(savedIds, [&](QzModelDocReadOptions& record) {
        return ReadProfile3dElement(element, sketch, record);
    });
}

QzXmlNode* WriteConstraint3dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                    const QzConstraint3d* constraint) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        if (!QzModeler::ValidEntity(const_cast<QzConstraint3d*>(constraint), false)) {
            return nullptr;
        }
        if (!constraint->getMotionParams().GetExpressions().empty()) {
            LogLine("XML error. The motion expressions of the 3D constraint " +
                    XmlIntegerText(constraint->UUID()) + " cannot be written yet.");
            return nullptr;
        }
        QzXmlNode* element = WriteValidEntityElement(xml, parent, constraint);
        if (element == nullptr) {
            return nullptr;
        }
        AppendConstraintValues(xml, element, *constraint);
        QzXmlNode* container = AppendXmlElement(xml, element, "geom3d");
        QzModelDocSaveOptions record;
        for (QzGeom3d* geometry : constraint->ValidGeometries()) {
            AppendGeometry(xml, container, *constraint, geometry, record);
        }
        if (record.refusal.Refused()) {
            // Nothing half-written stays in the text.
            if (element->parent() != nullptr) {
                element->parent()->remove_node(element);
            }
            return nullptr;
        }
        return element;
    });
}

QzConstraint3d* ReadConstraint3dElement(const QzXmlNode* element, QzSketch3d* sketch,
                                        QzModelDocReadOptions& record) {
    Constraint3dRead read;
    QzConstraint3d* made = QzXmlGuarded(static_cast<QzConstraint3d*>(nullptr), [&] {
        return MakeReadConstraint(element, sketch, record, read);
    });
    if (made == nullptr) {
        for (const auto& [savedId, geometry] : read.entered) {
            ForgetSavedId(record.entities, savedId, geometry);
        }
        if (element != nullptr) {
            LogDropped(element);
        }
    }
    return made;
}

QzConstraint3d* ReadConstraint3dElement(const QzXmlNode* element, QzSketch3d* sketch,
                                        QzSavedIdMap& savedIds) {
    return ReadOverMap(savedIds, [&](QzModelDocReadOptions& record) {
        return ReadConstraint3dElement(element, sketch, record);
    });
}
