// The content block every document element carries (saved path, length unit, saved version and
// the containers of proxies, connectors, 3D constraints and features) and the placement element
// "transform". Writers answer false or null on failure; the content reader says how it ended.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzXmlFrame.h"

class QzModelDoc;
class zRXform;

// What a document holds that its XML cannot describe yet: a text naming it for the log, or null.
VARNHOLT_API const char* UnwritableDocContent(const QzModelDoc* document);

// Appends "file_name", "length_unit", "saved_version" and, when the document has valid features,
// the "feature" container in history order; false, with a log line and nothing appended, for a
// document whose content UnwritableDocContent names, and false when a feature cannot be written.
VARNHOLT_API bool WriteDocContent(QzModelDoc* document, QzXmlDocument& xml, QzXmlNode* element);

enum class QzDocContentRead {
    // Every content child was applied.
    Read,
    // A parser error stopped the reading part-way; what was applied stays.
    Interrupted,
    // A container this build cannot read held entities: the document must not be taken as read.
    Refused,
};

// Applies the first child of each content kind to the document; an assembly leaves
// "constraint3d" to its own reader. The features are added in the order of the file, each one
// that cannot be read left out with its line. A container with children that this build cannot
// read yet is refused with a log line.
VARNHOLT_API QzDocContentRead ReadDocContent(QzModelDoc* document, const QzXmlNode* element,
                                             QzSavedIdMap& savedIdMap);

// "transform" with "m1" to "m16", the matrix in row-major order.
VARNHOLT_API QzXmlNode* WriteTransformElement(QzXmlDocument& xml, QzXmlNode* parent,
                                              const zRXform& transform);
// Reads the first "transform" child by position, missing entries 0; false without one.
VARNHOLT_API bool ReadTransformElement(const QzXmlNode* element, zRXform* out);
