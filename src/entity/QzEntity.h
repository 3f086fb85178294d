// The entity base: type codes with their kind rule, change versions and QzEntity itself.
// Nothing here fails: an entity made while no engine object exists is simply never registered.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <cstdint>

// The type code of every entity class (and of the three kernel entity kinds that entity
// addresses name). The values are stored in files and request records: never renumber them.
enum QzEntityType_e : std::int32_t {
    QzEntityType_Entity = 0,
    QzEntityType_ModelDoc = 1,
    QzEntityType_Part = 2,
    QzEntityType_Assembly = 3,
    QzEntityType_HasSubDocRefProxies = 4,
    QzEntityType_DocReference = 5,
    QzEntityType_DocRefProxy = 6,
    QzEntityType_RefPoint = 7,
    QzEntityType_RefAxis = 8,
    QzEntityType_RefPlane = 9,
    QzEntityType_RefFrame = 10,
    QzEntityType_Body = 11,
    QzEntityType_Face = 12,
    QzEntityType_Edge = 13,
    QzEntityType_Geom2d = 14,
    QzEntityType_Point2d = 15,
    QzEntityType_Line2d = 16,
    QzEntityType_Circle2d = 17,
    QzEntityType_Ellipse2d = 18,
    QzEntityType_Arc2d = 19,
    QzEntityType_EllipticalArc2d = 20,
    QzEntityType_BSpline2d = 21,
    QzEntityType_SketchBase = 22,
    QzEntityType_Sketch2d = 23,
    QzEntityType_Profile2d = 24,
    QzEntityType_Constraint2d = 25,
    QzEntityType_TransactionalEntity = 26,
    QzEntityType_TransactionDoc = 27,
    QzEntityType_Geom3d = 28,
    QzEntityType_Curve3d = 29,
    QzEntityType_Point3d = 30,
    QzEntityType_Line3d = 31,
    QzEntityType_Circle3d = 32,
    QzEntityType_Ellipse3d = 33,
    QzEntityType_EllipticalArc3d = 34,
    QzEntityType_Arc3d = 35,
    QzEntityType_BSpline3d = 36,
    QzEntityType_MateEntity = 37,
    QzEntityType_Sketch3d = 38,
    QzEntityType_Profile3d = 39,
    QzEntityType_Constraint3d = 40,
    QzEntityType_Folder = 41,
    QzEntityType_Feature = 42,
};

inline constexpr int kQzEntityTypeCount = 43;

// The code of the next entity base class on the main chain of the class with code `type`,
// or QzEntityType_Entity when the chain ends there. Mix-in bases have no codes.
constexpr QzEntityType_e QzMainChainBaseType(QzEntityType_e type) {
    switch (type) {
        case QzEntityType_ModelDoc:
            return QzEntityType_TransactionDoc;
        case QzEntityType_Part:
        case QzEntityType_Assembly:
            return QzEntityType_ModelDoc;
        case QzEntityType_DocReference:
        case QzEntityType_DocRefProxy:
            return QzEntityType_HasSubDocRefProxies;
        case QzEntityType_Point2d:
        case QzEntityType_Line2d:
        case QzEntityType_Circle2d:
        case QzEntityType_Ellipse2d:
        case QzEntityType_Arc2d:
        case QzEntityType_EllipticalArc2d:
        case QzEntityType_BSpline2d:
            return QzEntityType_Geom2d;
        case QzEntityType_Sketch2d:
        case QzEntityType_Sketch3d:
            return QzEntityType_SketchBase;
        case QzEntityType_Curve3d:
        case QzEntityType_MateEntity:
            return QzEntityType_Geom3d;
        case QzEntityType_Point3d:
        case QzEntityType_Line3d:
        case QzEntityType_Circle3d:
        case QzEntityType_Ellipse3d:
        case QzEntityType_EllipticalArc3d:
        case QzEntityType_Arc3d:
        case QzEntityType_BSpline3d:
            return QzEntityType_Curve3d;
        case QzEntityType_HasSubDocRefProxies:
        case QzEntityType_RefPoint:
        case QzEntityType_RefAxis:
        case QzEntityType_RefPlane:
        case QzEntityType_RefFrame:
        case QzEntityType_Geom2d:
        case QzEntityType_SketchBase:
        case QzEntityType_Profile2d:
        case QzEntityType_Constraint2d:
        case QzEntityType_Geom3d:
        case QzEntityType_Profile3d:
        case QzEntityType_Constraint3d:
        case QzEntityType_Feature:
            return QzEntityType_TransactionalEntity;
        default:
            return QzEntityType_Entity;
    }
}

// The kind rule every entity class answers through IsKindOf: true for the class's own code,
// for each code on its main chain, and for 0.
constexpr bool QzTypeIsKindOf(QzEntityType_e classType, QzEntityType_e type) {
    if (type == QzEntityType_Entity) {
        return true;
    }
    for (QzEntityType_e t = classType; t != QzEntityType_Entity; t = QzMainChainBaseType(t)) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

// The type members of an entity class, written once in its public section: the static
// ClassType() with the class's own code, GetEntityType() answering it, and IsKindOf by the kind
// rule above.
#define QZ_ENTITY_TYPE(code)                            \
    QzEntityType_e GetEntityType() const override {     \
        return ClassType();                             \
    }                                                   \
    bool IsKindOf(QzEntityType_e type) const override { \
        return QzTypeIsKindOf(ClassType(), type);       \
    }                                                   \
    static QzEntityType_e ClassType() {                 \
        return code;                                    \
    }

// A change version of three signed 16-bit parts, ordered lexicographically (major first).
class VARNHOLT_API QzEntityVersion {
public:
    QzEntityVersion() = default;
    QzEntityVersion(std::int16_t major, std::int16_t middle, std::int16_t minor)
        : major_(major), middle_(middle), minor_(minor) {}
    QzEntityVersion(const QzEntityVersion&) = default;
    QzEntityVersion& operator=(const QzEntityVersion&) = default;
    virtual ~QzEntityVersion() = default;

    std::int16_t MajorVersion() const { return major_; }
    std::int16_t MiddleVersion() const { return middle_; }
    std::int16_t MinorVersion() const { return minor_; }

    // Counts up with carry; answers false (leaving 32767.0.0) when every part is exhausted.
    bool Increase();

    bool operator<(const QzEntityVersion& other) const;
    bool operator>(const QzEntityVersion& other) const { return other < *this; }
    bool operator==(const QzEntityVersion& other) const;
    bool Earlier(const QzEntityVersion& other) const { return *this < other; }
    bool Later(const QzEntityVersion& other) const { return *this > other; }
    bool Equal(const QzEntityVersion& other) const { return *this == other; }

private:
    std::int16_t major_ = 0;
    std::int16_t middle_ = 0;
    std::int16_t minor_ = 0;
};

// Mix-in: the entity's change version, 0.0.1 for a new object.
class VARNHOLT_API QzHasVersion {
public:
    QzHasVersion() { version_.Increase(); }

    const QzEntityVersion& Version() const { return version_; }
    bool IncreaseVersion() { return version_.Increase(); }

private:
    QzEntityVersion version_;
};

// Base of every model object. The constructor enters the object in the engine's registry of
// live entities (when an engine object exists) and gives it the next process-wide id; the
// destructor removes it again, so a stored pointer can be checked together with its id.
class VARNHOLT_API QzEntity : public QzHasVersion {
public:
    QzEntity();
    virtual ~QzEntity();
    // A copy carries its source's id but is never registered, so it never counts as valid.
    QzEntity(const QzEntity& other);
    // Takes the version and the modified flag. The id stays: two live entities never share
    // one, since documents, files and lookups tell entities apart by it.
    QzEntity& operator=(const QzEntity& other);

    virtual QzEntityType_e GetEntityType() const { return ClassType(); }
    virtual bool IsKindOf(QzEntityType_e type) const { return QzTypeIsKindOf(ClassType(), type); }
    virtual std::int64_t UUID() const { return id_; }
    static QzEntityType_e ClassType() { return QzEntityType_Entity; }

    bool Modified() const { return modified_; }
    bool SetModified(bool modified) {
        modified_ = modified;
        return true;
    }

private:
    std::int64_t id_ = 0;
    bool modified_ = false;
};
