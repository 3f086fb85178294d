// The tag words, the entity element, the value elements and the reference-plane element. Every
// writer and reader runs inside the XML frame's guard: a failure answers null or false.
#include "document/QzXmlElements.h"

#include "document/QzRefGeometry.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzParam.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include "zRCommonBase/zRVector.h"
#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbPlane.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Translates entities and their values to XML elements and back. One table of words serves both
// directions of the type attribute, and the entity element built on it carries the type, id, name
// and visibility. Vectors, intervals, number lists and planes have their own writer and reader
// pairs, which the reference-plane functions combine with the entity element. Readers report a
// missing or malformed part by their result, and a reference plane that is read also enters the
// saved id map, so that later references to its old id can be resolved.
struct TagWord {
    QzEntityType_e type;
    const char* word;
};

// Every type with a word of its own; the three documents come first.
constexpr TagWord kTagWords[] = {
    {QzEntityType_ModelDoc, "ent"},
    {QzEntityType_Part, "part"},
    {QzEntityType_Assembly, "assembly"},
    {QzEntityType_DocReference, "component"},
    {QzEntityType_DocRefProxy, "compProxy"},
    {QzEntityType_RefPlane, "ref_plane"},
    {QzEntityType_Point2d, "point2d"},
    {QzEntityType_Line2d, "lineSeg2d"},
    {QzEntityType_Circle2d, "circle2d"},
    {QzEntityType_Ellipse2d, "ellipse2d"},
    {QzEntityType_Arc2d, "arc2d"},
    {QzEntityType_EllipticalArc2d, "ellipticalArc2d"},
    {QzEntityType_BSpline2d, "bspline2d"},
    {QzEntityType_Sketch2d, "sketch2d"},
    {QzEntityType_Profile2d, "profile2d"},
    {QzEntityType_Constraint2d, "constraint2d"},
    {QzEntityType_Point3d, "point3d"},
    {QzEntityType_Line3d, "lineSeg3d"},
    {QzEntityType_Circle3d, "circle3d"},
    {QzEntityType_Ellipse3d, "ellipse3d"},
    {QzEntityType_EllipticalArc3d, "ellipticalArc3d"},
    {QzEntityType_Arc3d, "arc3d"},
    {QzEntityType_BSpline3d, "bspline3d"},
    {QzEntityType_MateEntity, "mateEntity"},
    {QzEntityType_Sketch3d, "sketch3d"},
    {QzEntityType_Profile3d, "profile3d"},
    {QzEntityType_Constraint3d, "constraint3d"},
    {QzEntityType_Feature, "feature"},
};

// The same word as the model document's row, so the way back is not unique: a model document is
// written as "ent" and read as `QzEntityType_Entity`.
constexpr const char* kOtherTag = "ent";
// Used for writing only; `ReadVectorElements` goes by position and does not compare these names.
constexpr const char* kVectorNames[3] = {"x", "y", "z"};

bool IsDocumentType(QzEntityType_e type) {
    return type == QzEntityType_ModelDoc || type == QzEntityType_Part ||
           type == QzEntityType_Assembly;
}

bool NameIs(const QzXmlNode* node, const char* name) {
    return std::strcmp(node->name(), name) == 0;
}

// Room for the "count" of a list, never more than `text` can hold when each entry takes at least
// `bytesPerEntry` bytes of it; false for a missing or negative count.
bool BoundedReserveCount(const QzXmlNode* element, std::size_t bytesPerEntry,
                         std::size_t& reserve) {
    const QzXmlAttribute* count = element->first_attribute("count");
    if (count == nullptr) {
        return false;
    }
    const int declared = XmlReadInt(count->value());
    // Tested before the cast, because a negative number converted to `std::size_t` would become a
    // huge one.
    if (declared < 0) {
        return false;
    }
    // The last entry has no separator after it, hence the added 1: "1 2 3 4" has 7 characters, and
    // (7 + 1) / 4 gives room for 2 points. A declared count of a million on that text still
    // reserves only 2. The result is a capacity, not the number of entries that will be read.
    const std::size_t fits = (element->value_size() + 1) / bytesPerEntry;
    reserve = std::min(static_cast<std::size_t>(declared), fits);
    return true;
}

// The pieces of the text between runs of the separator; empty pieces vanish.
std::vector<std::string> PiecesOf(const char* text, char separator) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char* at = text;; ++at) {
        // The terminator also closes a piece, so the last one is kept without a separator behind
        // it. For example "1  2" gives "1" and "2", and an empty text gives no pieces.
        if (*at == separator || *at == '\0') {
            if (!piece.empty()) {
                pieces.push_back(piece);
            }
            piece.clear();
            if (*at == '\0') {
                return pieces;
            }
        } else {
            piece += *at;
        }
    }
}

// The result tells whether the child was consumed, not whether its vector was good; that goes into
// `read`. Once a vector is complete, later children of the same name are turned away, whereas an
// incomplete one leaves `read` false and a later child may still supply it.
bool ReadNamedVector(const QzXmlNode* child, const char* name, bool& read, double* values) {
    if (read || !NameIs(child, name)) {
        return false;
    }
    read = ReadVectorElements(child, values, 3);
    return true;
}

// Whether the directions span a plane: neither is too short to have a direction and they are
// not parallel. A file's plane that does not would be completed into some other plane.
bool SpansPlane(const zRVector3<double>& x, const zRVector3<double>& y) {
    const zRUnitVector3<double> unitX(x);
    const zRUnitVector3<double> unitY(y);
    // For unit vectors the length of the cross product is the sine of the angle between them, so
    // the test does not depend on how long the file's vectors are: (2,0,0) with (0,5,0) gives 1,
    // and (1,0,0) with (3,0,0) gives 0 and is refused.
    return !unitX.IsZero() && !unitY.IsZero() &&
           unitX.Cross(unitY).Length() > zRcbGeoAccuracy::AngleAccuracy;
}

}  // namespace

// `isDocument` is only ever set to true, never cleared, so the caller must initialise it to false.
const char* EntityTypeToXmlTag(QzEntityType_e type, bool* isDocument) {
    if (isDocument != nullptr && IsDocumentType(type)) {
        *isDocument = true;
    }
    for (const TagWord& tag : kTagWords) {
        if (tag.type == type) {
            return tag.word;
        }
    }
    return kOtherTag;
}

// Null, an unknown word and "ent" all answer `QzEntityType_Entity`, so that value does not tell a
// generic entity from an unreadable type.
QzEntityType_e XmlTagToEntityType(const char* tag) {
    if (tag == nullptr) {
        return QzEntityType_Entity;
    }
    // The model document's row shares "ent" with every type without a word, so it is skipped.
    for (const TagWord& word : kTagWords) {
        if (word.type != QzEntityType_ModelDoc && std::strcmp(word.word, tag) == 0) {
            return word.type;
        }
    }
    return QzEntityType_Entity;
}

QzXmlNode* WriteEntityElement(QzEntity* entity, QzXmlDocument& xml, QzXmlNode* parent) {
    // The return type is spelled out because the body returns both `nullptr` and a node pointer,
    // from which it could not be deduced.
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        if (entity == nullptr) {
            return nullptr;
        }
        bool isDocument = false;
        const char* tag = EntityTypeToXmlTag(entity->GetEntityType(), &isDocument);
        const std::string id = XmlIntegerText(entity->UUID());
        // A part with id 42 becomes "doc_42" and a sketch with the same id "ent_42". The reader
        // takes the id from the "uuid" attribute, not from this tag.
        const std::string name = std::string(isDocument ? "doc_" : "ent_").append(id);
        QzXmlNode* element = AppendXmlElement(xml, parent, XmlString(xml, name));
        element->append_attribute(xml.allocate_attribute("type", tag));
        AppendXmlAttribute(xml, element, "uuid", id);
        // An entity without the name mixin gets no attribute at all, rather than an empty one;
        // visibility below works the same way. Readers therefore have to expect a null attribute
        // for either.
        if (const auto* named = dynamic_cast<const QzHasName*>(entity)) {
            AppendXmlAttribute(xml, element, "name", named->Name());
        }
        if (const auto* shown = dynamic_cast<const QzHasVisibility*>(entity)) {
            element->append_attribute(
                xml.allocate_attribute("visible", XmlFlagText(shown->Visible())));
        }
        return element;
    });
}

// Each output pointer may be null when the caller has no use for that value. The attributes handed
// out belong to the XML document and are null where the element lacks them.
bool ReadEntityAttributes(const QzXmlNode* element, std::int64_t* savedId, QzEntityType_e* type,
                          QzXmlAttribute** nameAttribute, QzXmlAttribute** visibleAttribute) {
    return QzXmlGuarded(false, [&] {
        // Cleared before anything can fail, so that `LogDroppedElement` can print an id of 0 for
        // an element that has none.
        if (savedId != nullptr) {
            *savedId = 0;
        }
        if (element == nullptr) {
            return false;
        }
        if (nameAttribute != nullptr) {
            *nameAttribute = element->first_attribute("name");
        }
        if (visibleAttribute != nullptr) {
            *visibleAttribute = element->first_attribute("visible");
        }
        const QzXmlAttribute* typeAttribute = element->first_attribute("type");
        const QzXmlAttribute* uuidAttribute = element->first_attribute("uuid");
        // Only type and uuid are required. The name and visibility outputs are already filled at
        // this point, even when the answer is false, while `type` keeps the caller's value.
        if (typeAttribute == nullptr || uuidAttribute == nullptr) {
            return false;
        }
        if (type != nullptr) {
            *type = XmlTagToEntityType(typeAttribute->value());
        }
        if (savedId != nullptr) {
            *savedId = XmlReadInt64(uuidAttribute->value());
        }
        return true;
    });
}

bool ReadEntityAttributesOfType(QzEntityType_e expected, const QzXmlNode* element,
                                std::int64_t* savedId, QzXmlAttribute** nameAttribute,
                                QzXmlAttribute** visibleAttribute) {
    QzEntityType_e type = QzEntityType_Entity;
    // When only the type differs, the other outputs have been filled all the same, so the caller
    // must go by the result. An expected `QzEntityType_Entity` would match every unknown word.
    return ReadEntityAttributes(element, savedId, &type, nameAttribute, visibleAttribute) &&
           type == expected;
}

void LogDroppedElement(const QzXmlNode* element) {
    std::int64_t savedId = 0;
    // The result is ignored on purpose: a broken element is the usual case here, and the id then
    // stays 0.
    ReadEntityAttributes(element, &savedId, nullptr, nullptr, nullptr);
    // The word is taken raw from the file, so that a type the table does not know still shows up
    // in the log.
    const QzXmlAttribute* type = element != nullptr ? element->first_attribute("type") : nullptr;
    LogLine(std::string("XML error. The \"") + (type != nullptr ? type->value() : "") +
            "\" element of saved id " + XmlIntegerText(savedId) + " could not be read.");
}

bool WriteVectorElements(QzXmlDocument& xml, QzXmlNode* parent, const double* values, int count) {
    return QzXmlGuarded(false, [&] {
        // At most three components have names, so a larger count is cut to 3; a count of 2 writes
        // "x" and "y" only.
        for (int i = 0; i < std::min(count, 3); ++i) {
            AppendXmlElement(xml, parent, kVectorNames[i], XmlString(xml, DoubleToText(values[i])));
        }
        return true;
    });
}

bool ReadVectorElements(const QzXmlNode* element, double* values, int count) {
    return QzXmlGuarded(false, [&] {
        if (element == nullptr) {
            return false;
        }
        int read = 0;
        for (const QzXmlNode* child = element->first_node();
             child != nullptr && read < std::min(count, 3); child = child->next_sibling()) {
            values[read++] = XmlReadDouble(child->value());
        }
        // Too few children fail, though the values read up to then have already been overwritten.
        // Surplus children are ignored: a count of 2 succeeds on an element with three. A count
        // above 3 can never succeed, as the loop stops at 3.
        return read == count;
    });
}

QzXmlNode* WriteIntervalElement(QzXmlDocument& xml, QzXmlNode* parent, double start, double end) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&] {
        QzXmlNode* element = AppendXmlElement(xml, parent, "interval");
        AppendXmlAttribute(xml, element, "start", DoubleToText(start));
        AppendXmlAttribute(xml, element, "end", DoubleToText(end));
        return element;
    });
}

bool ReadIntervalElement(const QzXmlNode* element, double* start, double* end) {
    return QzXmlGuarded(false, [&] {
        if (element == nullptr) {
            return false;
        }
        const QzXmlAttribute* first = element->first_attribute("start");
        const QzXmlAttribute* last = element->first_attribute("end");
        // Both ends are looked up before either output is written, so a missing one leaves `start`
        // and `end` as they were.
        if (first == nullptr || last == nullptr) {
            return false;
        }
        *start = XmlReadDouble(first->value());
        *end = XmlReadDouble(last->value());
        return true;
    });
}

QzXmlNode* WritePoint2dList(QzXmlDocument& xml, QzXmlNode* parent,
                            const std::vector<zRPoint2<double>>& points) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&] {
        std::string text;
        for (const zRPoint2<double>& point : points) {
            // The separator goes before each point but the first, so the text has none at its end:
            // (1,2) and (3,4) become "1 2 3 4".
            if (!text.empty()) {
                text += ' ';
            }
            text.append(DoubleToText(point.X())).append(" ").append(DoubleToText(point.Y()));
        }
        QzXmlNode* element = AppendXmlElement(xml, parent, "points", XmlString(xml, text));
        // Counts points, not numbers: the four numbers of two points are written with a count of
        // 2. An empty list still gets its element, with a count of 0.
        AppendXmlAttribute(xml, element, "count", XmlIntegerText(points.size()));
        return element;
    });
}

bool ReadPoint2dList(const QzXmlNode* element, std::vector<zRPoint2<double>>& points) {
    return QzXmlGuarded(false, [&] {
        std::size_t reserve = 0;
        // The shortest point is "1 2" and a space before the next one.
        if (element == nullptr || !BoundedReserveCount(element, 4, reserve)) {
            return false;
        }
        // Cleared only once the count has been accepted, so a refused element leaves the caller's
        // points alone.
        points.clear();
        points.reserve(reserve);
        const std::vector<std::string> tokens = PiecesOf(element->value(), ' ');
        // Tokens are taken in pairs and a last one without a partner is dropped, so five numbers
        // give two points. The length of the result follows from the text and is not compared with
        // the declared count.
        for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
            points.emplace_back(XmlReadDouble(tokens[i].c_str()),
                                XmlReadDouble(tokens[i + 1].c_str()));
        }
        return true;
    });
}

QzXmlNode* WriteDoubleList(QzXmlDocument& xml, QzXmlNode* parent, const std::vector<double>& values,
                           const char* elementName) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        // An empty list leaves no element behind, so null from here need not mean a failure.
        if (values.empty()) {
            return nullptr;
        }
        std::string text;
        for (double value : values) {
            if (!text.empty()) {
                text += ',';
            }
            text += DoubleToText(value);
        }
        QzXmlNode* element = AppendXmlElement(xml, parent, elementName, XmlString(xml, text));
        AppendXmlAttribute(xml, element, "count", XmlIntegerText(values.size()));
        return element;
    });
}

bool ReadDoubleList(const QzXmlNode* element, std::vector<double>& values) {
    return QzXmlGuarded(false, [&] {
        std::size_t reserve = 0;
        // The shortest value is one digit and a comma.
        if (element == nullptr || !BoundedReserveCount(element, 2, reserve)) {
            return false;
        }
        values.clear();
        values.reserve(reserve);
        for (const std::string& piece : PiecesOf(element->value(), ',')) {
            values.push_back(XmlReadDouble(piece.c_str()));
        }
        return true;
    });
}

// The normal is not stored: origin and the two directions are what `ReadPlaneElement` needs to
// build the plane again.
QzXmlNode* WritePlaneElement(QzXmlDocument& xml, QzXmlNode* parent, const zRcbPlane& plane) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&] {
        QzXmlNode* element = AppendXmlElement(xml, parent, "cbPlane");
        const zRPoint3<double>& origin = plane.Origin();
        const double pos[3] = {origin.X(), origin.Y(), origin.Z()};
        const double dirX[3] = {plane.DirX().X(), plane.DirX().Y(), plane.DirX().Z()};
        const double dirY[3] = {plane.DirY().X(), plane.DirY().Y(), plane.DirY().Z()};
        WriteVectorElements(xml, AppendXmlElement(xml, element, "pos"), pos, 3);
        WriteVectorElements(xml, AppendXmlElement(xml, element, "dirX"), dirX, 3);
        WriteVectorElements(xml, AppendXmlElement(xml, element, "dirY"), dirY, 3);
        return element;
    });
}

bool ReadPlaneElement(const QzXmlNode* element, zRcbPlane& plane) {
    return QzXmlGuarded(false, [&] {
        if (element == nullptr || !NameIs(element, "cbPlane")) {
            return false;
        }
        double pos[3], dirX[3], dirY[3];
        bool hasPos = false, hasDirX = false, hasDirY = false;
        for (const QzXmlNode* child = FirstXmlElement(element); child != nullptr;
             child = NextXmlElement(child)) {
            // The short-circuit chain stops at the first name that takes the child, and its
            // overall value is not needed. Children with other names fall through all three and
            // are ignored, and the three vectors may come in any order.
            ReadNamedVector(child, "pos", hasPos, pos) ||
                ReadNamedVector(child, "dirX", hasDirX, dirX) ||
                ReadNamedVector(child, "dirY", hasDirY, dirY);
        }
        // The arrays have no initial values, so they may be used only after all three flags are
        // set.
        if (!hasPos || !hasDirX || !hasDirY) {
            return false;
        }
        const zRVector3<double> x(dirX[0], dirX[1], dirX[2]);
        const zRVector3<double> y(dirY[0], dirY[1], dirY[2]);
        if (!SpansPlane(x, y)) {
            return false;
        }
        // The output is assigned as the last step, so a refused element leaves `plane` unchanged.
        // `ReadRefPlaneElement` relies on this when an element has several "cbPlane" children.
        plane = zRcbPlane(zRPoint3<double>(pos[0], pos[1], pos[2]), x, y);
        return true;
    });
}

QzXmlNode* WriteRefPlaneElement(QzXmlDocument& xml, QzXmlNode* parent, QzRefPlane* plane) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        // Tested before anything is appended, so an entity that is refused leaves no half-written
        // element under the parent.
        if (!QzModeler::ValidEntity(plane, false)) {
            return nullptr;
        }
        QzXmlNode* element = WriteEntityElement(plane, xml, parent);
        if (element == nullptr) {
            return nullptr;
        }
        WritePlaneElement(xml, element, plane->getGeometry());
        AppendXmlElement(xml, element, "IsBaseRefPlane", XmlFlagText(plane->isBaseRefPlane()));
        return element;
    });
}

// The caller takes over the returned plane, while the map keeps a plain pointer to it. Whoever
// deletes the plane must also remove its entry from the map, as is done for a refused feature.
QzRefPlane* ReadRefPlaneElement(const QzXmlNode* element, QzSavedIdMap& savedIdMap) {
    return QzXmlGuarded(static_cast<QzRefPlane*>(nullptr), [&]() -> QzRefPlane* {
        std::int64_t savedId = 0;
        QzXmlAttribute* nameAttribute = nullptr;
        QzXmlAttribute* visibleAttribute = nullptr;
        if (!ReadEntityAttributesOfType(QzEntityType_RefPlane, element, &savedId, &nameAttribute,
                                        &visibleAttribute)) {
            return nullptr;
        }
        // The attribute gives the starting value; a "name" child, if there is one, replaces it in
        // the loop below.
        std::string name = XmlNameText(XmlTextOf(nameAttribute));
        zRcbPlane geometry;
        bool geometryRead = false;
        // A file without the "IsBaseRefPlane" element yields a base plane.
        bool isBase = true;
        for (const QzXmlNode* child = FirstXmlElement(element); child != nullptr;
             child = NextXmlElement(child)) {
            if (NameIs(child, "name")) {
                name = XmlNameText(child->value());
            } else if (NameIs(child, "cbPlane")) {
                // A later good plane replaces an earlier one, and a later bad one changes neither
                // the geometry nor the flag. The read stands first in the expression because the
                // other order would skip it once the flag is set.
                geometryRead = ReadPlaneElement(child, geometry) || geometryRead;
            } else if (NameIs(child, "IsBaseRefPlane")) {
                isBase = XmlReadInt(child->value()) != 0;
            }
        }
        if (!geometryRead) {
            return nullptr;
        }
        // Held by a `unique_ptr` until the end, so that an exception in one of the steps below
        // frees the plane before the guard answers null.
        auto plane = std::make_unique<QzRefPlane>(geometry, name, isBase);
        // Without the attribute the plane keeps the visibility its constructor gave it.
        if (visibleAttribute != nullptr) {
            plane->SetVisible(XmlReadInt(visibleAttribute->value()) != 0);
        }
        plane->savedUuid = savedId;
        // If a saved id occurs twice in the file, later lookups find the plane read last.
        savedIdMap.insert_or_assign(savedId, plane.get());
        return plane.release();
    });
}
