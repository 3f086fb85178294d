// The elements of 2D and 3D sketches: the sketch's name, visibility and used flag, a 2D sketch's
// plane, then its profiles before its constraints, which name the profiles' curves. A reader
// that fails deletes the sketch with all read into it, takes their map entries out and logs the
// element; a 3D sketch holding what cannot be written or read yet is refused whole.
#include "sketch/QzSketchXml.h"

#include "sketch/QzConstraint2d.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/QzSketchXmlShared.h"

#include "document/QzPart.h"
#include "document/QzXmlElements.h"

#include "zRCommonBase/zRcbPlane.h"

#include <memory>
#include <string>
#include <unordered_set>

using namespace QzGeomXml;
using namespace QzSketchXml;

namespace {

// Adds a profile a reader made; one the sketch refuses is deleted with its curves, and their map
// entries are taken out.
template <class Sketch, class Profile>
void AddReadProfile(Sketch& sketch, Profile* profile, QzSavedIdMap& savedIds) {
    if (profile == nullptr || sketch.addProfile(profile)) {
        return;
    }
    std::unordered_set<const QzEntity*> made{profile};
    for (const auto* curve : profile->getValidElements()) {
        made.insert(curve);
    }
    ForgetSavedIdEntries(savedIds, made);
    delete profile;
}

// Adds a constraint a reader made; one the sketch refuses (a duplicate) is deleted by the sketch,
// and its map entry taken out.
template <class Sketch, class Constraint>
void AddReadConstraint(Sketch& sketch, Constraint* constraint, QzSavedIdMap& savedIds) {
    const QzEntity* read = constraint;
    if (constraint != nullptr && !sketch.addConstraint(constraint, true)) {
        ForgetSavedIdEntries(savedIds, {read});
    }
}

// Each child element of the container, in order.
template <class Visit>
void ForEachChild(const QzXmlNode* container, Visit&& visit) {
    for (const QzXmlNode* item = FirstXmlElement(container); item; item = NextXmlElement(item)) {
        visit(item);
    }
}

void ReadSketch2dChild(const std::string& name, const QzXmlNode* child, QzSketch2d& sketch,
                       QzModelDocReadOptions& record, bool& complete) {
    QzSavedIdMap& savedIds = record.entities;
    if (name == "cbPlane") {
        zRcbPlane plane;
        if (ReadPlaneElement(child, plane)) {
            sketch.setPlane(plane);
            complete = true;
        }
    } else if (name == "profile2d") {
        ForEachChild(child, [&](const QzXmlNode* item) {
            AddReadProfile(sketch, ReadProfile2dElement(item, &sketch, savedIds), savedIds);
        });
    } else if (name == "constraint2d") {
        ForEachChild(child, [&](const QzXmlNode* item) {
            AddReadConstraint(sketch, ReadConstraint2dElement(item, &sketch, savedIds), savedIds);
        });
    }
}

void ReadSketch3dChild(const std::string& name, const QzXmlNode* child, QzSketch3d& sketch,
                       QzModelDocReadOptions& record, bool&) {
    if (name == "profile3d") {
        ForEachChild(child, [&](const QzXmlNode* item) {
            AddReadProfile(sketch, ReadProfile3dElement(item, &sketch, record), record.entities);
        });
    } else if (name == "constraint3d") {
        ForEachChild(child, [&](const QzXmlNode* item) {
            AddReadConstraint(sketch, ReadConstraint3dElement(item, &sketch, record),
                              record.entities);
        });
    }
}

// The steps both families share around their own children: the sketch names the part as its
// document before any child is read, the "name" attribute wins over a "name" child, and a used
// sketch from a file without a saved version ends hidden. A 2D sketch is complete once its
// plane is read, a 3D one from the start; an incomplete or refused sketch is dropped.
template <class Sketch, class ReadChild>
Sketch* ReadSketchOf(const QzXmlNode* element, QzModelDocReadOptions& record, QzPart* part,
                     bool complete, ReadChild&& readChild) {
    std::unique_ptr<Sketch> sketch;
    Sketch* read = QzXmlGuarded(static_cast<Sketch*>(nullptr), [&]() -> Sketch* {
        std::int64_t savedId = 0;
        QzXmlAttribute* name = nullptr;
        QzXmlAttribute* visible = nullptr;
        ReadEntityAttributes(element, &savedId, nullptr, &name, &visible);
        sketch = std::make_unique<Sketch>();
        sketch->SetOwnerDoc(part);
        for (const QzXmlNode* child = FirstXmlElement(element); child != nullptr;
             child = NextXmlElement(child)) {
            const std::string childName(child->name(), child->name_size());
            if (childName == "name") {
                sketch->SetName(XmlNameText(XmlTextOf(child)));
            } else if (childName == "isUsed") {
                sketch->SetIsUsed(XmlReadInt(XmlTextOf(child)) != 0);
            } else {
                readChild(childName, child, *sketch, record, complete);
            }
        }
        if (!complete || record.refusal.Refused()) {
            return nullptr;
        }
        if (name != nullptr) {
            sketch->SetName(XmlNameText(name->value()));
        }
        ApplyVisibility(visible, *sketch);
        if (sketch->IsUsed() && part != nullptr && part->SavedVersion().empty()) {
            sketch->SetVisible(false);
        }
        record.entities.insert_or_assign(savedId, sketch.get());
        return sketch.release();
    });
    if (read == nullptr && sketch != nullptr) {
        ForgetSavedIdEntries(record.entities, EntitiesOf(*sketch));
    }
    return read;
}

// The container, written even when empty, with one element per item.
template <class Items, class WriteItem>
void AppendContainer(QzXmlDocument& xml, QzXmlNode* element, const char* name, const Items& items,
                     WriteItem&& writeItem) {
    QzXmlNode* container = AppendXmlElement(xml, element, name);
    for (const auto* item : items) {
        writeItem(xml, container, item);
    }
}

// A 3D sketch that a document file cannot describe yet; its line names the sketch.
bool Sketch3dCanBeWritten(const QzSketch3d& sketch) {
    const auto refuse = [&](const QzConstraint3d& constraint, const char* what) {
        LogLine("XML error. The 3D sketch " + XmlIntegerText(sketch.UUID()) +
                " cannot be written yet: its constraint " + XmlIntegerText(constraint.UUID()) +
                " has " + what + ".");
        return false;
    };
    for (const QzConstraint3d* constraint : sketch.getValidConstraints()) {
        if (!constraint->getMotionParams().GetExpressions().empty()) {
            return refuse(*constraint, "motion expressions");
        }
        for (const QzGeom3d* geometry : constraint->ValidGeometries()) {
            if (geometry->GetEntityType() == QzEntityType_MateEntity) {
                return refuse(*constraint, "a mate entity among its geometries");
            }
        }
    }
    return true;
}

}  // namespace

QzXmlNode* WriteSketchElement(QzXmlDocument& xml, QzXmlNode* parent, const QzSketchBase* sketch) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        const auto* sketch3d = dynamic_cast<const QzSketch3d*>(sketch);
        if (sketch3d != nullptr && !Sketch3dCanBeWritten(*sketch3d)) {
            return nullptr;
        }
        QzXmlNode* element = WriteValidEntityElement(xml, parent, sketch);
        if (element == nullptr) {
            return nullptr;
        }
        AppendFlag(xml, element, "isUsed", sketch->IsUsed());
        if (const auto* sketch2d = dynamic_cast<const QzSketch2d*>(sketch)) {
            WritePlaneElement(xml, element, sketch2d->getPlane());
            AppendContainer(xml, element, "profile2d", sketch2d->getValidProfiles(),
                            WriteProfile2dElement);
            AppendContainer(xml, element, "constraint2d", sketch2d->getValidConstraints(),
                            WriteConstraint2dElement);
        } else if (sketch3d != nullptr) {
            AppendContainer(xml, element, "profile3d", sketch3d->getValidProfiles(),
                            WriteProfile3dElement);
            AppendContainer(xml, element, "constraint3d", sketch3d->getValidConstraints(),
                            WriteConstraint3dElement);
        }
        return element;
    });
}

QzSketchBase* ReadSketchElement(const QzXmlNode* element, QzModelDocReadOptions& record,
                                QzPart* part) {
    QzEntityType_e type = QzEntityType_Entity;
    QzSketchBase* read = nullptr;
    if (ReadEntityAttributes(element, nullptr, &type, nullptr, nullptr)) {
        if (type == QzEntityType_Sketch2d) {
            read = ReadSketchOf<QzSketch2d>(element, record, part, false, ReadSketch2dChild);
        } else if (type == QzEntityType_Sketch3d) {
            read = ReadSketchOf<QzSketch3d>(element, record, part, true, ReadSketch3dChild);
        }
    }
    if (read == nullptr && element != nullptr) {
        LogDropped(element);
    }
    return read;
}

QzSketchBase* ReadSketchElement(const QzXmlNode* element, QzSavedIdMap& savedIds, QzPart* part) {
    return ReadOverMap(savedIds, [&](QzModelDocReadOptions& record) {
        return ReadSketchElement(element, record, part);
    });
}

bool SketchCanBeWritten(const QzSketchBase* sketch) {
    if (const auto* sketch3d = dynamic_cast<const QzSketch3d*>(sketch)) {
        return Sketch3dCanBeWritten(*sketch3d);
    }
    return dynamic_cast<const QzSketch2d*>(sketch) != nullptr;
}
