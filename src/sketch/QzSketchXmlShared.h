// What the profile, constraint and sketch elements of both families share: the line naming an
// element a reader dropped, the value children of a constraint and their rules, the writer of a
// profile's curve container and a read record lent a caller's saved-id map. Nothing here throws
// but the XML document's allocation, which the writers' guard catches.
#pragma once

#include "document/QzModelDocOptions.h"
#include "document/QzXmlElements.h"
#include "document/QzXmlFrame.h"
#include "entity/QzParam.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "sketch/QzGeomXmlShared.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace QzSketchXml {

// The sectors an angle between two lines can lie in; any other number keeps the default.
inline constexpr int kFirstSector = 1;
inline constexpr int kLastSector = 4;

inline std::int64_t SavedIdOf(const QzXmlNode* element) {
    std::int64_t savedId = 0;
    ReadEntityAttributes(element, &savedId, nullptr, nullptr, nullptr);
    return savedId;
}

// "XML error. The "<type>" element of saved id N could not be read."
inline void LogDropped(const QzXmlNode* element) {
    LogDroppedElement(element);
}

// Takes the entry of the saved id out when it still names the entity.
inline void ForgetSavedId(QzSavedIdMap& savedIds, std::int64_t savedId, const QzEntity* entity) {
    const auto entry = savedIds.find(savedId);
    if (entry != savedIds.end() && entry->second == entity) {
        savedIds.erase(entry);
    }
}

// Runs read(record) over a read record that holds the caller's map for the call, so that the
// readers taking a map alone share the readers taking a whole record. What the record would
// refuse is logged by the reader that refuses it and answers null there.
template <class Read>
auto ReadOverMap(QzSavedIdMap& savedIds, Read&& read) {
    struct Lent {
        QzSavedIdMap& owner;
        QzModelDocReadOptions record;
        explicit Lent(QzSavedIdMap& map) : owner(map) { record.entities.swap(owner); }
        ~Lent() { record.entities.swap(owner); }
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;
    } lent(savedIds);
    return std::forward<Read>(read)(lent.record);
}

// The working values of a constraint element, as both families read them.
template <class Kind, class Param, class Geometry>
struct ConstraintValues {
    Kind kind = static_cast<Kind>(0);
    Param param;
    QzParam resultData;
    bool resultParsed = false;
    int sector = 0;
    std::vector<Geometry*> geometries;
};

// "type", "value", "SolveResultData" and "AngleSector"; false for any other child. A repeated
// child overrides the one before it.
template <class Constraint, class Values>
bool ReadConstraintValue(const std::string& name, const char* text, Values& values) {
    if (name == "type") {
        values.kind = Constraint::GetTypeFromString(text);
    } else if (name == "value") {
        values.param = decltype(values.param)::FromString(text);
    } else if (name == "SolveResultData") {
        QzParam parsed;
        values.resultParsed = parsed.ParseString(text);
        values.resultData = parsed;
    } else if (name == "AngleSector") {
        values.sector = XmlReadInt(text);
    } else {
        return false;
    }
    return true;
}

// What the file says of a constraint its factory made, each through the constraint's undoable
// setters: visibility, result data when it parsed, and a sector of 1 to 4 (others keep the
// default); then its map entry.
template <class Constraint, class Values>
void ApplyConstraintValues(Constraint& constraint, const Values& values,
                           const QzXmlAttribute* visible, std::int64_t savedId,
                           QzSavedIdMap& savedIds) {
    QzGeomXml::ApplyVisibility(visible, constraint);
    if (values.resultParsed) {
        constraint.SetResultData(values.resultData);
    }
    if (values.sector >= kFirstSector && values.sector <= kLastSector) {
        constraint.setAngleSector(values.sector);
    }
    savedIds.insert_or_assign(savedId, &constraint);
}

// "type", "value", "SolveResultData" and "AngleSector" of a constraint.
template <class Constraint>
void AppendConstraintValues(QzXmlDocument& xml, QzXmlNode* element, const Constraint& constraint) {
    AppendXmlElement(xml, element, "type", constraint.GetTypeString());
    AppendXmlElement(xml, element, "value", XmlString(xml, constraint.Params().ToString()));
    AppendXmlElement(xml, element, "SolveResultData",
                     XmlString(xml, constraint.ResultData().ToString()));
    QzGeomXml::AppendInteger(xml, element, "AngleSector", constraint.getAngleSector());
}

// The entity element of a valid entity under the parent; null, nothing written, otherwise.
template <class Entity>
QzXmlNode* WriteValidEntityElement(QzXmlDocument& xml, QzXmlNode* parent, const Entity* entity) {
    auto* writable = const_cast<Entity*>(entity);
    if (!QzModeler::ValidEntity(writable, false)) {
        return nullptr;
    }
    return WriteEntityElement(writable, xml, parent);
}

// A profile's element with its valid curves in full inside the container, in order.
template <class Profile, class WriteCurve>
QzXmlNode* WriteProfileElement(QzXmlDocument& xml, QzXmlNode* parent, const Profile* profile,
                               const char* container, WriteCurve&& writeCurve) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        QzXmlNode* element = WriteValidEntityElement(xml, parent, profile);
        if (element == nullptr) {
            return nullptr;
        }
        QzXmlNode* curves = AppendXmlElement(xml, element, container);
        for (auto* curve : profile->getValidElements()) {
            writeCurve(curves, curve);
        }
        return element;
    });
}

// A new profile, not yet in its sketch, with the container's curves that readCurve reads and
// adds (answering the curve, or null when it dropped the child, which is then logged); null
// without a sketch or readable attributes, with the map entries of what it made taken out.
template <class Profile, class ReadCurve>
Profile* ReadProfileElement(const QzXmlNode* element, bool hasSketch, const char* container,
                            QzSavedIdMap& savedIds, ReadCurve&& readCurve) {
    std::unordered_set<const QzEntity*> made;
    std::unique_ptr<Profile> profile;
    Profile* read = QzXmlGuarded(static_cast<Profile*>(nullptr), [&]() -> Profile* {
        std::int64_t savedId = 0;
        if (!hasSketch || !ReadEntityAttributesOfType(Profile::ClassType(), element, &savedId,
                                                      nullptr, nullptr)) {
            return nullptr;
        }
        profile = std::make_unique<Profile>();
        for (const QzXmlNode* child = FirstXmlElement(QzGeomXml::Child(element, container));
             child != nullptr; child = NextXmlElement(child)) {
            if (const QzEntity* curve = readCurve(child, *profile)) {
                made.insert(curve);
            } else {
                LogDropped(child);
            }
        }
        made.insert(profile.get());
        savedIds.insert_or_assign(savedId, profile.get());
        return profile.release();
    });
    if (read == nullptr && element != nullptr) {
        ForgetSavedIdEntries(savedIds, made);
        LogDropped(element);
    }
    return read;
}

// Every entity a sketch holds: its profiles with their curves and those curves' key points, and
// its constraints, so that a dropped sketch leaves no map entry behind.
template <class Sketch>
std::unordered_set<const QzEntity*> EntitiesOf(Sketch& sketch) {
    std::unordered_set<const QzEntity*> held{&sketch};
    for (auto* profile : sketch.getValidProfiles()) {
        held.insert(profile);
        for (auto* curve : profile->getValidElements()) {
            held.insert(curve);
            for (auto* point : curve->getKeyPoints()) {
                held.insert(point);
            }
        }
    }
    for (auto* constraint : sketch.getValidConstraints()) {
        held.insert(constraint);
    }
    return held;
}

}  // namespace QzSketchXml
