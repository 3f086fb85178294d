// The elements of sketches, profiles and constraints of both families in a document file's XML
// text: a profile with its curves in full, a constraint with its kind, values and references to
// geometry read earlier, a sketch with its profiles before its constraints. Writers answer null,
// writing nothing, for an entity that is not valid; readers answer null, having made nothing and
// logged a line, when the element cannot be made again.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzModelDocOptions.h"
#include "document/QzXmlFrame.h"

class QzConstraint2d;
class QzProfile2d;
class QzSketch2d;

// The profile's element with a "geom2d" container holding its valid curves, in order.
VARNHOLT_API QzXmlNode* WriteProfile2dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                              const QzProfile2d* profile);
// A new profile, not yet in the sketch, whose curves belong to the sketch; curves that cannot be
// read are left out with a line each. Null without a sketch or readable attributes.
VARNHOLT_API QzProfile2d* ReadProfile2dElement(const QzXmlNode* element, QzSketch2d* sketch,
                                               QzSavedIdMap& savedIds);

// "type", "value", "SolveResultData", "AngleSector", then references to the valid geometries.
VARNHOLT_API QzXmlNode* WriteConstraint2dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                                 const QzConstraint2d* constraint);
// A new constraint made by the sketch's factory, not yet added; null when the factory refuses
// the geometries found.
VARNHOLT_API QzConstraint2d* ReadConstraint2dElement(const QzXmlNode* element, QzSketch2d* sketch,
                                                     QzSavedIdMap& savedIds);

class QzConstraint3d;
class QzPart;
class QzProfile3d;
class QzSketch3d;
class QzSketchBase;

// The 3D profile's element with a "geom3d" container holding its valid curves and points.
VARNHOLT_API QzXmlNode* WriteProfile3dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                              const QzProfile3d* profile);
// A new profile, not yet in the sketch, whose curves and points belong to the sketch; what
// cannot be read, or is no new curve, is left out with a line each. Null without a sketch or
// readable attributes. The record's form marks it refused for a mate entity among the curves.
VARNHOLT_API QzProfile3d* ReadProfile3dElement(const QzXmlNode* element, QzSketch3d* sketch,
                                               QzSavedIdMap& savedIds);
VARNHOLT_API QzProfile3d* ReadProfile3dElement(const QzXmlNode* element, QzSketch3d* sketch,
                                               QzModelDocReadOptions& record);

// "type", "value", "SolveResultData", "AngleSector", then the valid geometries as references,
// key points in full. Null, nothing written and a line logged, for a constraint with motion
// expressions or a mate entity among its geometries, which cannot be written yet.
VARNHOLT_API QzXmlNode* WriteConstraint3dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                                 const QzConstraint3d* constraint);
// A new constraint made by the 3D factory, not yet added; null, with the key points it entered
// taken out of the map and a line logged, when it cannot be made again. A "Motion-param" child
// or a mate entity among its geometries cannot be read yet: null, and the record's form marks
// the record refused.
VARNHOLT_API QzConstraint3d* ReadConstraint3dElement(const QzXmlNode* element, QzSketch3d* sketch,
                                                     QzSavedIdMap& savedIds);
VARNHOLT_API QzConstraint3d* ReadConstraint3dElement(const QzXmlNode* element, QzSketch3d* sketch,
                                                     QzModelDocReadOptions& record);

// A 2D sketch's element ("sketch2d": name and visibility, "isUsed", its plane, then its profiles
// before its constraints) or a 3D sketch's ("sketch3d": "isUsed", profiles, constraints). Null
// for a sketch that is not valid or that SketchCanBeWritten refuses.
VARNHOLT_API QzXmlNode* WriteSketchElement(QzXmlDocument& xml, QzXmlNode* parent,
                                           const QzSketchBase* sketch);
// A new 2D or 3D sketch naming the part as its document, with what could be read of its
// profiles and constraints; not yet in the part. Null, with everything read into it deleted and
// taken out of the map and a line logged, when it cannot be made again: a 2D sketch without a
// readable plane, or a sketch holding what cannot be read yet, which the record's form also
// marks refused so that the part fails with it.
VARNHOLT_API QzSketchBase* ReadSketchElement(const QzXmlNode* element, QzSavedIdMap& savedIds,
                                             QzPart* part);
VARNHOLT_API QzSketchBase* ReadSketchElement(const QzXmlNode* element,
                                             QzModelDocReadOptions& record, QzPart* part);
// False, with a log line naming the sketch, for a 3D sketch whose constraints carry motion
// expressions or have a mate entity among their geometries, which a document file cannot keep
// yet; a save checks every sketch before writing anything.
VARNHOLT_API bool SketchCanBeWritten(const QzSketchBase* sketch);
