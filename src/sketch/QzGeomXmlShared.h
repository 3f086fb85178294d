// What the 2D and 3D geometry elements share: the scalar children and their reading rules, the
// flag children with the constraint status, the trim of a spline, the saved-id entry of what
// a reader made and the refusal of an element that cannot be read yet. Readers of a child answer
// false when it is missing; nothing throws but the XML document's allocation, which the element
// writers' guard catches.
#pragma once

#include "document/QzModelDocOptions.h"
#include "document/QzXmlElements.h"
#include "document/QzXmlFrame.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzParam.h"
#include "kernel/QzLog.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbInterval.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QzGeomXml {

// The statuses a file may set; any other number leaves the status at 0.
inline constexpr int kHighestStatus = 3;

// The first child element of that name, or null.
inline const QzXmlNode* Child(const QzXmlNode* element, const char* name) {
    return element != nullptr ? element->first_node(name) : nullptr;
}

inline bool ReadDouble(const QzXmlNode* element, const char* name, double& value) {
    const QzXmlNode* child = Child(element, name);
    if (child == nullptr) {
        return false;
    }
    value = XmlReadDouble(child->value());
    return true;
}

// The child, or its older name when it is absent.
inline bool ReadDouble(const QzXmlNode* element, const char* name, const char* alias,
                       double& value) {
    return ReadDouble(element, name, value) || ReadDouble(element, alias, value);
}

// Present and longer than the length accuracy: a radius. "0", negative and non-numeric texts
// (which read as 0) fail.
inline bool ReadPositive(const QzXmlNode* element, const char* name, double& value) {
    return ReadDouble(element, name, value) && zRcbGeoAccuracy::LengthIsPositive(value);
}

inline bool ReadInt(const QzXmlNode* element, const char* name, int& value) {
    const QzXmlNode* child = Child(element, name);
    if (child == nullptr) {
        return false;
    }
    value = XmlReadInt(child->value());
    return true;
}

inline bool ReadFlag(const QzXmlNode* element, const char* name, bool& value) {
    int number = 0;
    if (!ReadInt(element, name, number)) {
        return false;
    }
    value = number != 0;
    return true;
}

// A vector child of `count` components, by position inside it.
inline bool ReadVector(const QzXmlNode* child, int count, double* values) {
    return child != nullptr && ReadVectorElements(child, values, count);
}

inline void AppendDouble(QzXmlDocument& xml, QzXmlNode* parent, const char* name, double value) {
    AppendXmlElement(xml, parent, name, XmlString(xml, DoubleToText(value)));
}

inline void AppendInteger(QzXmlDocument& xml, QzXmlNode* parent, const char* name,
                          std::int64_t value) {
    AppendXmlElement(xml, parent, name, XmlString(xml, XmlIntegerText(value)));
}

inline void AppendFlag(QzXmlDocument& xml, QzXmlNode* parent, const char* name, bool value) {
    AppendXmlElement(xml, parent, name, XmlFlagText(value));
}

inline void AppendVector(QzXmlDocument& xml, QzXmlNode* parent, const char* name,
                         const double* values, int count) {
    WriteVectorElements(xml, AppendXmlElement(xml, parent, name), values, count);
}

// A number list whose values are exactly as many as its "count" says.
inline bool ReadCountedList(const QzXmlNode* list, std::vector<double>& values) {
    if (list == nullptr || !ReadDoubleList(list, values)) {
        return false;
    }
    const QzXmlAttribute* count = list->first_attribute("count");
    return count != nullptr &&
           static_cast<std::int64_t>(values.size()) == XmlReadInt64(count->value());
}

// The values of each kind after its placement (a 2D centre or a 3D frame), written and read in
// the same order by both families.
template <class Ellipse>
void AppendEllipseShape(QzXmlDocument& xml, QzXmlNode* element, const Ellipse& ellipse) {
    AppendDouble(xml, element, "angle", ellipse.getPrimiaryAxisAngle());
    AppendDouble(xml, element, "radius1", ellipse.getPrimaryRadius());
    AppendDouble(xml, element, "radius2", ellipse.getSecondaryRadius());
}

template <class Arc>
void AppendEllipticalSpan(QzXmlDocument& xml, QzXmlNode* element, const Arc& arc) {
    AppendDouble(xml, element, "startAngle", arc.getStartAngle());
    AppendDouble(xml, element, "spanAngle", arc.getAngle());
    AppendFlag(xml, element, "IsCouterClockwise", arc.isCouterClockwise());
}

template <class Arc>
void AppendArcValues(QzXmlDocument& xml, QzXmlNode* element, const Arc& arc) {
    AppendDouble(xml, element, "radius", arc.getRadius());
    AppendDouble(xml, element, "startAngle", arc.getStartAngle());
    AppendDouble(xml, element, "endAngle", arc.getEndAngle());
    AppendFlag(xml, element, "IsCouterClockwise", arc.isCouterClockwise());
}

// "degree", "isClosed" and the trim "interval" that begin a spline.
template <class Spline>
void AppendSplineHead(QzXmlDocument& xml, QzXmlNode* element, const Spline& spline) {
    AppendInteger(xml, element, "degree", spline.getDegree());
    AppendFlag(xml, element, "isClosed", spline.isClosed());
    const zRcbInterval trim = spline.getInterval();
    WriteIntervalElement(xml, element, trim.Start(), trim.End());
}

struct SplineHead {
    int degree = 0;
    bool closed = false;
    double start = 0.0;
    double end = 0.0;
};

inline bool ReadSplineHead(const QzXmlNode* element, SplineHead& head) {
    return ReadInt(element, "degree", head.degree) && ReadFlag(element, "isClosed", head.closed) &&
           ReadIntervalElement(Child(element, "interval"), &head.start, &head.end);
}

// The readers of each kind's values after its placement; null when one is missing or unusable.
template <class Circle, class Placement>
std::unique_ptr<Circle> MakeCircle(const Placement& placement, const QzXmlNode* element) {
    double radius = 0.0;
    if (!ReadPositive(element, "radius", radius)) {
        return nullptr;
    }
    return std::make_unique<Circle>(placement, radius);
}

struct EllipseShape {
    double angle = 0.0;
    double primary = 0.0;
    double secondary = 0.0;
};

inline bool ReadEllipseShape(const QzXmlNode* element, EllipseShape& shape) {
    return ReadDouble(element, "angle", shape.angle) &&
           ReadPositive(element, "radius1", shape.primary) &&
           ReadPositive(element, "radius2", shape.secondary);
}

template <class Ellipse, class Placement>
std::unique_ptr<Ellipse> MakeEllipse(const Placement& placement, const QzXmlNode* element) {
    EllipseShape shape;
    if (!ReadEllipseShape(element, shape)) {
        return nullptr;
    }
    return std::make_unique<Ellipse>(placement, shape.angle, shape.primary, shape.secondary);
}

template <class Arc, class Placement>
std::unique_ptr<Arc> MakeEllipticalArc(const Placement& placement, const QzXmlNode* element) {
    EllipseShape shape;
    double start = 0.0, span = 0.0;
    bool counterClockwise = false;
    if (!ReadEllipseShape(element, shape) || !ReadDouble(element, "startAngle", start) ||
        !ReadDouble(element, "spanAngle", span) ||
        !ReadFlag(element, "IsCouterClockwise", counterClockwise)) {
        return nullptr;
    }
    return std::make_unique<Arc>(placement, shape.angle, shape.primary, shape.secondary, start,
                                 span, counterClockwise);
}

// Older files name the angles "angle1" and "angle2".
template <class Arc, class Placement>
std::unique_ptr<Arc> MakeArc(const Placement& placement, const QzXmlNode* element) {
    double radius = 0.0, start = 0.0, end = 0.0;
    bool counterClockwise = false;
    if (!ReadPositive(element, "radius", radius) ||
        !ReadDouble(element, "startAngle", "angle1", start) ||
        !ReadDouble(element, "endAngle", "angle2", end) ||
        !ReadFlag(element, "IsCouterClockwise", counterClockwise)) {
        return nullptr;
    }
    return std::make_unique<Arc>(placement, radius, start, end, counterClockwise);
}

// "IsConstruction", "IsFixed", "IsSysDefined", then "CS_Status" unless it is 0, from the
// geometry's own getters (a key point answers its curve's construction and fixed flags).
template <class Geometry>
void WriteFlags(QzXmlDocument& xml, QzXmlNode* element, const Geometry& geometry) {
    AppendFlag(xml, element, "IsConstruction", geometry.getIsConstruction());
    AppendFlag(xml, element, "IsFixed", geometry.getIsFixed());
    AppendFlag(xml, element, "IsSysDefined", geometry.getIsSysDefined());
    const int status = static_cast<int>(geometry.get_cs_Status());
    if (status != 0) {
        AppendInteger(xml, element, "CS_Status", status);
    }
}

// Each flag only when present; a status outside 0 to 3 is ignored.
template <class Geometry, class Status>
void ReadFlags(const QzXmlNode* element, Geometry& geometry) {
    bool flag = false;
    if (ReadFlag(element, "IsConstruction", flag)) {
        geometry.setIsConstruction(flag);
    }
    if (ReadFlag(element, "IsFixed", flag)) {
        geometry.setIsFixed(flag);
    }
    if (ReadFlag(element, "IsSysDefined", flag)) {
        geometry.setIsSysDefined(flag);
    }
    int status = 0;
    if (ReadInt(element, "CS_Status", status) && status >= 0 && status <= kHighestStatus) {
        geometry.set_cs_Status(static_cast<Status>(status));
    }
}

inline void ApplyVisibility(const QzXmlAttribute* visible, QzHasVisibility& entity) {
    if (visible != nullptr) {
        entity.SetVisible(XmlReadInt(visible->value()) != 0);
    }
}

// The part of the built curve the sketch uses, as the file gives it: only finite values inside
// the curve's range are taken, anything else leaves the curve's own trim.
template <class Spline>
void ApplyTrim(Spline& spline, double start, double end) {
    if (spline.getBCurve() == nullptr || !std::isfinite(start) || !std::isfinite(end)) {
        return;
    }
    const zRcbInterval range = spline.getFullInterval();
    const auto inside = [&](double value) {
        return value >= range.Start() - zRcbGeoAccuracy::LengthAccuracy &&
               value <= range.End() + zRcbGeoAccuracy::LengthAccuracy;
    };
    if (inside(start) && inside(end)) {
        spline.setInterval(start, end);
    }
}

// Enters what a reader made or found under its saved id, replacing an entry of that id.
template <class Entity>
void EnterSavedId(QzSavedIdMap& savedIds, std::int64_t savedId, Entity* entity) {
    savedIds.insert_or_assign(savedId, entity);
    entity->savedUuid = savedId;
}

// An element whose kind a document file cannot keep yet: "XML error. The "<tag>" element of saved
// id N cannot be read yet." is logged and the read record marked, so that nothing is dropped
// silently.
inline void RefuseRead(const char* tag, std::int64_t savedId, QzModelDocReadOptions& record) {
    const std::string line = std::string("XML error. The \"") + tag + "\" element of saved id " +
                             XmlIntegerText(savedId) + " cannot be read yet.";
    LogLine(line);
    record.refusal.Mark(tag, line);
}

}  // namespace QzGeomXml
