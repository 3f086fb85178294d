// The elements of 2D and 3D sketch geometry in a document file's XML text: one element per point
// or curve with its values, flags, B-spline data and dimension plane, and the readers that make
// the geometry again and enter it in the saved-id map. Writers answer null and readers null
// when they write or make nothing; a refused mate entity also marks the save or read record.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzModelDocOptions.h"
#include "document/QzXmlFrame.h"

class QzEntity;
class QzGeom2d;
class QzGeom3d;
struct zRBSplineData;

// The element of a valid 2D point or curve (types 15 to 21) appended under the parent; null,
// and nothing written, for anything else.
VARNHOLT_API QzXmlNode* WriteGeom2dElement(QzXmlDocument& xml, QzXmlNode* parent, QzEntity* entity);
// A new, unowned 2D geometry entered in the map under its saved id; null, map untouched, when
// a required child is missing or unusable.
VARNHOLT_API QzGeom2d* ReadGeom2dElement(const QzXmlNode* element, QzSavedIdMap& savedIds);

// Fills `element` (made under the parent when it is null) with the children of a valid 3D
// point or curve (types 30 to 36) and answers it. Null, a handed-in element unchanged, for an
// entity that is not valid; a handed-in element as it is for other kinds. A mate entity cannot
// be written yet: nothing is written, a line is logged, the save is marked refused and the
// answer is null.
VARNHOLT_API QzXmlNode* WriteGeom3dElement(QzXmlDocument& xml, QzXmlNode* parent, QzEntity* entity,
                                           QzXmlNode*& element, QzModelDocSaveOptions& options);
// A new, unowned 3D geometry, or the key point of a curve read earlier, entered in the record's
// map under its saved id; null, map untouched, when nothing could be made. A "mateEntity"
// element makes nothing, logs a line and marks the read refused.
VARNHOLT_API QzGeom3d* ReadGeom3dElement(const QzXmlNode* element, QzModelDocReadOptions& options);

// The flag children every 3D kind shares, then the dimension plane when one is set; false for
// a null element or geometry.
VARNHOLT_API bool WriteCurve3dFlags(QzXmlDocument& xml, QzXmlNode* element, QzGeom3d* geometry);
// Applies the flag children that are present and the dimension plane; a conic (whose first
// "cbPlane" is its frame) takes a dimension plane only from a second one. False for a null
// geometry.
VARNHOLT_API bool ReadCurve3dFlags(const QzXmlNode* element, QzGeom3d* geometry);

// The "bSplineData" child of a spline. Reading answers false, the record unspecified, when a
// required part is missing: the spline is then made from its points alone.
VARNHOLT_API QzXmlNode* WriteBSplineDataElement(QzXmlDocument& xml, QzXmlNode* parent,
                                                const zRBSplineData& data);
VARNHOLT_API bool ReadBSplineDataElement(const QzXmlNode* element, zRBSplineData& data);
