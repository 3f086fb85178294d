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

#include "document/QzPart.h"
#include "document/QzXmlElements.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include "zRCommonBase/zRcbPlane.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace QzGeomXml;

namespace {

// The sectors an angle between two lines can lie in; any other number keeps the default.
constexpr int kFirstSector = 1;
constexpr int kLastSector = 4;

void LogDropped(const QzXmlNode* element, std::int64_t savedId) {
    const QzXmlAttribute* type = element != nullptr ? element->first_attribute("type") : nullptr;
    LogLine(std::string("XML error. The \"") + (type != nullptr ? type->value() : "") +
            "\" element of saved id " + XmlIntegerText(savedId) + " could not be read.");
}

std::int64_t SavedIdOf(const QzXmlNode* element) {
    std::int64_t savedId = 0;
    ReadEntityAttributes(element, &savedId, nullptr, nullptr, nullptr);
    return savedId;
}

QzGeom2d* AsGeom2d(QzEntity* entity) {
    return entity != nullptr && entity->IsKindOf(QzEntityType_Geom2d)
               ? dynamic_cast<QzGeom2d*>(entity)
               : nullptr;
}

QzGeom2d* FoundGeom2d(const QzSavedIdMap& savedIds, std::int64_t savedId) {
    const auto entry = savedIds.find(savedId);
    return entry != savedIds.end() ? AsGeom2d(entry->second) : nullptr;
}

// Removes the map entries that point at any of the entities, before those are deleted.
void ForgetSavedIds(QzSavedIdMap& savedIds, const std::vector<QzEntity*>& made) {
    std::erase_if(savedIds, [&](const auto& entry) {
        return std::find(made.begin(), made.end(), entry.second) != made.end();
    });
}

void AppendGeometryReference(QzXmlDocument& xml, QzXmlNode* container, QzGeom2d* geometry) {
    QzXmlNode* reference = WriteEntityElement(geometry, xml, container);
    auto* point = dynamic_cast<QzPoint2d*>(geometry);
    if (reference == nullptr || point == nullptr) {
        return;
    }
    AppendXmlElement(xml, reference, "ref_type", point->GetRefTypeString());
    const QzGeom2d* curve = point->getRefGeom2d();
    AppendInteger(xml, reference, "ref_uuid", curve != nullptr ? curve->UUID() : 0);
    // The kind alone names only the first key point of that kind on the curve.
    if (curve != nullptr && point->Index() >= 0) {
        AppendInteger(xml, reference, "ref_index", point->Index());
    }
}

// The key point of a curve read earlier, by kind and, when the element gives one, index.
QzPoint2d* FindKeyPoint(const QzXmlNode* element, const QzSavedIdMap& savedIds) {
    const QzPoint2dType_e kind =
        QzPoint2d::GetRefTypeFromString(XmlTextOf(Child(element, "ref_type")));
    const QzXmlNode* curveId = Child(element, "ref_uuid");
    QzGeom2d* curve =
        curveId != nullptr ? FoundGeom2d(savedIds, XmlReadInt64(curveId->value())) : nullptr;
    if (curve == nullptr) {
        return nullptr;
    }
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
    if (savedIds.count(savedId) != 0) {
        return FoundGeom2d(savedIds, savedId);
    }
    QzPoint2d* point = type == QzEntityType_Point2d ? FindKeyPoint(child, savedIds) : nullptr;
    if (point == nullptr) {
        return nullptr;
    }
    ApplyVisibility(visible, *point);
    savedIds.insert_or_assign(savedId, point);
    return point;
}

struct Constraint2dValues {
    QzConstraint2dType_e kind = static_cast<QzConstraint2dType_e>(0);
    QzConstraint2dParam param;
    QzParam resultData;
    bool resultParsed = false;
    int sector = 0;
    std::vector<QzGeom2d*> geometries;
};

void ReadConstraintChild(const QzXmlNode* child, Constraint2dValues& values,
                         QzSavedIdMap& savedIds) {
    const std::string name(child->name(), child->name_size());
    const char* text = XmlTextOf(child);
    if (name == "type") {
        values.kind = QzConstraint2d::GetTypeFromString(text);
    } else if (name == "value") {
        values.param = QzConstraint2dParam::FromString(text);
    } else if (name == "SolveResultData") {
        QzParam parsed;
        values.resultParsed = parsed.ParseString(text);
        values.resultData = parsed;
    } else if (name == "AngleSector") {
        values.sector = XmlReadInt(text);
    } else if (name == "geom2d") {
        for (const QzXmlNode* reference = FirstXmlElement(child); reference != nullptr;
             reference = NextXmlElement(reference)) {
            if (QzGeom2d* geometry = ResolveReference(reference, savedIds)) {
                values.geometries.push_back(geometry);
            } else {
                LogDropped(reference, SavedIdOf(reference));
            }
        }
    }
}

}  // namespace

QzXmlNode* WriteProfile2dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                 const QzProfile2d* profile) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        auto* entity = const_cast<QzProfile2d*>(profile);
        if (!QzModeler::ValidEntity(entity, false)) {
            return nullptr;
        }
        QzXmlNode* element = WriteEntityElement(entity, xml, parent);
        if (element == nullptr) {
            return nullptr;
        }
        QzXmlNode* container = AppendXmlElement(xml, element, "geom2d");
        for (QzGeom2d* geometry : profile->getValidElements()) {
            WriteGeom2dElement(xml, container, geometry);
        }
        return element;
    });
}

QzProfile2d* ReadProfile2dElement(const QzXmlNode* element, QzSketch2d* sketch,
                                  QzSavedIdMap& savedIds) {
    std::vector<QzEntity*> made;
    std::unique_ptr<QzProfile2d> profile;
    QzProfile2d* read = QzXmlGuarded(static_cast<QzProfile2d*>(nullptr), [&]() -> QzProfile2d* {
        std::int64_t savedId = 0;
        if (sketch == nullptr || !ReadEntityAttributesOfType(QzEntityType_Profile2d, element,
                                                             &savedId, nullptr, nullptr)) {
            return nullptr;
        }
        profile = std::make_unique<QzProfile2d>();
        for (const QzXmlNode* child = FirstXmlElement(Child(element, "geom2d")); child != nullptr;
             child = NextXmlElement(child)) {
            QzGeom2d* geometry = ReadGeom2dElement(child, savedIds);
            if (geometry == nullptr) {
                LogDropped(child, SavedIdOf(child));
                continue;
            }
            made.push_back(geometry);
            profile->addElement(geometry);
            geometry->setOwningSketch2d(sketch);
        }
        made.push_back(profile.get());
        savedIds.insert_or_assign(savedId, profile.get());
        return profile.release();
    });
    if (read == nullptr) {
        ForgetSavedIds(savedIds, made);
    }
    return read;
}

QzXmlNode* WriteConstraint2dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                    const QzConstraint2d* constraint) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        auto* entity = const_cast<QzConstraint2d*>(constraint);
        if (!QzModeler::ValidEntity(entity, false)) {
            return nullptr;
        }
        QzXmlNode* element = WriteEntityElement(entity, xml, parent);
        if (element == nullptr) {
            return nullptr;
        }
        AppendXmlElement(xml, element, "type", constraint->GetTypeString());
        AppendXmlElement(xml, element, "value", XmlString(xml, constraint->Params().ToString()));
        AppendXmlElement(xml, element, "SolveResultData",
                         XmlString(xml, constraint->ResultData().ToString()));
        AppendInteger(xml, element, "AngleSector", constraint->getAngleSector());
        QzXmlNode* container = AppendXmlElement(xml, element, "geom2d");
        for (QzGeom2d* geometry : constraint->ValidGeometries()) {
            AppendGeometryReference(xml, container, geometry);
        }
        return element;
    });
}

QzConstraint2d* ReadConstraint2dElement(const QzXmlNode* element, QzSketch2d* sketch,
                                        QzSavedIdMap& savedIds) {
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
            for (const QzXmlNode* child = FirstXmlElement(element); child != nullptr;
                 child = NextXmlElement(child)) {
                ReadConstraintChild(child, values, savedIds);
            }
            constraint.reset(QzConstraint2d::MakeConstraint2d(sketch, values.kind,
                                                              values.geometries, &values.param));
            if (constraint == nullptr) {
                return nullptr;
            }
            ApplyVisibility(visible, *constraint);
            if (values.resultParsed) {
                constraint->SetResultData(values.resultData);
            }
            if (values.sector >= kFirstSector && values.sector <= kLastSector) {
                constraint->setAngleSector(values.sector);
            }
            savedIds.insert_or_assign(savedId, constraint.get());
            return constraint.release();
        });
    if (read == nullptr && element != nullptr) {
        LogDropped(element, SavedIdOf(element));
    }
    return read;
}

namespace {

void ReadSketchChild(const QzXmlNode* child, QzSketch2d& sketch, QzSavedIdMap& savedIds,
                     bool& hasPlane) {
    const std::string name(child->name(), child->name_size());
    if (name == "name") {
        sketch.SetName(XmlNameText(XmlTextOf(child)));
    } else if (name == "isUsed") {
        sketch.SetIsUsed(XmlReadInt(XmlTextOf(child)) != 0);
    } else if (name == "cbPlane") {
        zRcbPlane plane;
        if (ReadPlaneElement(child, plane)) {
            sketch.setPlane(plane);
            hasPlane = true;
        }
    } else if (name == "profile2d") {
        for (const QzXmlNode* item = FirstXmlElement(child); item; item = NextXmlElement(item)) {
            if (QzProfile2d* profile = ReadProfile2dElement(item, &sketch, savedIds);
                profile != nullptr && !sketch.addProfile(profile)) {
                std::vector<QzEntity*> made{profile};
                for (QzGeom2d* curve : profile->getValidElements()) {
                    made.push_back(curve);
                }
                ForgetSavedIds(savedIds, made);
                delete profile;
            }
        }
    } else if (name == "constraint2d") {
        for (const QzXmlNode* item = FirstXmlElement(child); item; item = NextXmlElement(item)) {
            QzConstraint2d* constraint = ReadConstraint2dElement(item, &sketch, savedIds);
            if (constraint != nullptr && !sketch.addConstraint(constraint, true)) {
                ForgetSavedIds(savedIds, {constraint});
                delete constraint;
            }
        }
    }
}

// Every entity the sketch holds: its profiles with their curves and those curves' key points,
// and its constraints, so that a dropped sketch leaves no map entry behind.
std::vector<QzEntity*> EntitiesOf(QzSketch2d& sketch) {
    std::vector<QzEntity*> held{&sketch};
    for (QzProfile2d* profile : sketch.getValidProfiles()) {
        held.push_back(profile);
        for (QzGeom2d* curve : profile->getValidElements()) {
            held.push_back(curve);
            for (QzPoint2d* point : curve->getKeyPoints()) {
                held.push_back(point);
            }
        }
    }
    for (QzConstraint2d* constraint : sketch.getValidConstraints()) {
        held.push_back(constraint);
    }
    return held;
}

}  // namespace

QzXmlNode* WriteSketch2dElement(QzXmlDocument& xml, QzXmlNode* parent, const QzSketch2d* sketch) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        auto* entity = const_cast<QzSketch2d*>(sketch);
        if (!QzModeler::ValidEntity(entity, false)) {
            return nullptr;
        }
        QzXmlNode* element = WriteEntityElement(entity, xml, parent);
        if (element == nullptr) {
            return nullptr;
        }
        AppendFlag(xml, element, "isUsed", sketch->IsUsed());
        WritePlaneElement(xml, element, sketch->getPlane());
        QzXmlNode* profiles = AppendXmlElement(xml, element, "profile2d");
        for (QzProfile2d* profile : sketch->getValidProfiles()) {
            WriteProfile2dElement(xml, profiles, profile);
        }
        QzXmlNode* constraints = AppendXmlElement(xml, element, "constraint2d");
        for (QzConstraint2d* constraint : sketch->getValidConstraints()) {
            WriteConstraint2dElement(xml, constraints, constraint);
        }
        return element;
    });
}

QzSketch2d* ReadSketch2dElement(const QzXmlNode* element, QzSavedIdMap& savedIds, QzPart* part) {
    std::unique_ptr<QzSketch2d> sketch;
    QzSketch2d* read = QzXmlGuarded(static_cast<QzSketch2d*>(nullptr), [&]() -> QzSketch2d* {
        std::int64_t savedId = 0;
        QzXmlAttribute* name = nullptr;
        QzXmlAttribute* visible = nullptr;
        if (!ReadEntityAttributesOfType(QzEntityType_Sketch2d, element, &savedId, &name,
                                        &visible)) {
            return nullptr;
        }
        sketch = std::make_unique<QzSketch2d>();
        sketch->SetOwnerDoc(part);
        bool hasPlane = false;
        for (const QzXmlNode* child = FirstXmlElement(element); child != nullptr;
             child = NextXmlElement(child)) {
            ReadSketchChild(child, *sketch, savedIds, hasPlane);
        }
        if (!hasPlane) {
            return nullptr;
        }
        // The attribute wins over a "name" child.
        if (name != nullptr) {
            sketch->SetName(XmlNameText(name->value()));
        }
        ApplyVisibility(visible, *sketch);
        if (sketch->IsUsed() && part != nullptr && part->SavedVersion().empty()) {
            sketch->SetVisible(false);
        }
        savedIds.insert_or_assign(savedId, sketch.get());
        return sketch.release();
    });
    if (read == nullptr && sketch != nullptr) {
        ForgetSavedIds(savedIds, EntitiesOf(*sketch));
        LogDropped(element, SavedIdOf(element));
    }
    return read;
}

QzXmlNode* WriteSketchElement(QzXmlDocument& xml, QzXmlNode* parent, const QzSketchBase* sketch) {
    if (sketch != nullptr && sketch->IsKindOf(QzEntityType_Sketch2d)) {
        return WriteSketch2dElement(xml, parent, static_cast<const QzSketch2d*>(sketch));
    }
    return nullptr;
}

QzSketchBase* ReadSketchElement(const QzXmlNode* element, QzSavedIdMap& savedIds, QzPart* part) {
    return ReadSketch2dElement(element, savedIds, part);
}

bool SketchCanBeWritten(const QzSketchBase* sketch) {
    return sketch != nullptr && sketch->IsKindOf(QzEntityType_Sketch2d);
}
