// The element vocabulary of a document file's XML text: the tag word of each entity type, the
// entity element that opens every entity, the small value elements and the reference plane.
// Writers answer null (or false) and readers null (or false) on failure; nothing throws.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzXmlFrame.h"
#include "entity/QzEntity.h"

#include "zRCommonBase/zRPoint.h"

#include <cstdint>
#include <vector>

class QzRefPlane;
class zRcbPlane;

// The tag word of the type; *isDocument becomes true for the three document types (and is left
// untouched otherwise) when the pointer is not null. Types without a word of their own give
// "ent".
VARNHOLT_API const char* EntityTypeToXmlTag(QzEntityType_e type, bool* isDocument);
// The type of an exact, case-sensitive tag word; 0 for "ent" and any other text.
VARNHOLT_API QzEntityType_e XmlTagToEntityType(const char* tag);

// The element "doc_<id>" (documents) or "ent_<id>" with "type", "uuid" and, for entities with
// those aspects, "name" and "visible"; under the parent, or at the top level when it is null.
VARNHOLT_API QzXmlNode* WriteEntityElement(QzEntity* entity, QzXmlDocument& xml, QzXmlNode* parent);
// False when "type" or "uuid" is missing; the name and visible attributes (or null) are handed
// back either way, and *savedId is 0 unless read.
VARNHOLT_API bool ReadEntityAttributes(const QzXmlNode* element, std::int64_t* savedId,
                                       QzEntityType_e* type, QzXmlAttribute** nameAttribute,
                                       QzXmlAttribute** visibleAttribute);
VARNHOLT_API bool ReadEntityAttributesOfType(QzEntityType_e expected, const QzXmlNode* element,
                                             std::int64_t* savedId, QzXmlAttribute** nameAttribute,
                                             QzXmlAttribute** visibleAttribute);
// Logs that the element was left out of what is read, naming its tag word and saved id, so that
// nothing a file holds is dropped without a word.
VARNHOLT_API void LogDroppedElement(const QzXmlNode* element);

// "x", "y", "z" children holding min(count, 3) values.
VARNHOLT_API bool WriteVectorElements(QzXmlDocument& xml, QzXmlNode* parent, const double* values,
                                      int count);
// Takes the first children by position, whatever their names; true when `count` (at most 3)
// values were read.
VARNHOLT_API bool ReadVectorElements(const QzXmlNode* element, double* values, int count);

VARNHOLT_API QzXmlNode* WriteIntervalElement(QzXmlDocument& xml, QzXmlNode* parent, double start,
                                             double end);
VARNHOLT_API bool ReadIntervalElement(const QzXmlNode* element, double* start, double* end);

// "points": the coordinates separated by single spaces, with "count".
VARNHOLT_API QzXmlNode* WritePoint2dList(QzXmlDocument& xml, QzXmlNode* parent,
                                         const std::vector<zRPoint2<double>>& points);
// Pairs of space-separated numbers; a last number without its partner is dropped. "count" only
// reserves room, never more than the text can hold; a negative one fails the read.
VARNHOLT_API bool ReadPoint2dList(const QzXmlNode* element, std::vector<zRPoint2<double>>& points);

// The numbers separated by commas, with "count"; nothing is written for an empty list.
VARNHOLT_API QzXmlNode* WriteDoubleList(QzXmlDocument& xml, QzXmlNode* parent,
                                        const std::vector<double>& values, const char* elementName);
// Runs of commas separate as one. "count" is bounded as for the point list.
VARNHOLT_API bool ReadDoubleList(const QzXmlNode* element, std::vector<double>& values);

// "cbPlane" with the vectors "pos", "dirX" and "dirY".
VARNHOLT_API QzXmlNode* WritePlaneElement(QzXmlDocument& xml, QzXmlNode* parent,
                                          const zRcbPlane& plane);
// True, with the plane replaced, when all three vectors were read and the directions span a
// plane; the plane is left unchanged otherwise (a zero or parallel X and Y included).
VARNHOLT_API bool ReadPlaneElement(const QzXmlNode* element, zRcbPlane& plane);

// The entity element of a valid plane with its "cbPlane" and "IsBaseRefPlane"; null, and
// nothing written, for a plane that is not valid.
VARNHOLT_API QzXmlNode* WriteRefPlaneElement(QzXmlDocument& xml, QzXmlNode* parent,
                                             QzRefPlane* plane);
// A new plane entered in the map under its saved id; null without a readable "cbPlane". A plane
// without "IsBaseRefPlane" is a base plane. The caller adds it to its document.
VARNHOLT_API QzRefPlane* ReadRefPlaneElement(const QzXmlNode* element, QzSavedIdMap& savedIdMap);
