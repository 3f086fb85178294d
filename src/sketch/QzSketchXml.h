// The elements of 2D profiles and 2D constraints in a document file's XML text: a profile with
// its curves in full, a constraint with its kind, values and references to geometry read
// earlier. Writers answer null, writing nothing, for an entity that is not valid; readers answer
// null, having made nothing and logged a line, when the element cannot be made again.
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

class QzPart;

// A 2D sketch's element: its name and visibility, "isUsed", its plane, then its profiles before
// its constraints, which name the profiles' curves. Null for a sketch that is not valid.
VARNHOLT_API QzXmlNode* WriteSketch2dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                             const QzSketch2d* sketch);
// A new 2D sketch naming the part as its document, with what could be read of its profiles and
// constraints; not yet in the part. Null, with everything read into it deleted and taken out of
// the map, when its plane cannot be read.
VARNHOLT_API QzSketch2d* ReadSketch2dElement(const QzXmlNode* element, QzSavedIdMap& savedIds,
                                             QzPart* part);

class QzConstraint3d;
class QzProfile3d;
class QzSketch3d;
class QzSketchBase;

// The 3D profile's element with a "geom3d" container holding its valid curves and points.
VARNHOLT_API QzXmlNode* WriteProfile3dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                              const QzProfile3d* profile);
// A new profile, not yet in the sketch, whose curves belong to the sketch.
VARNHOLT_API QzProfile3d* ReadProfile3dElement(const QzXmlNode* element, QzSketch3d* sketch,
                                               QzSavedIdMap& savedIds);
VARNHOLT_API QzXmlNode* WriteConstraint3dElement(QzXmlDocument& xml, QzXmlNode* parent,
                                                 const QzConstraint3d* constraint);
// A new constraint made by the 3D factory, not yet added; null when it cannot be made again.
VARNHOLT_API QzConstraint3d* ReadConstraint3dElement(const QzXmlNode* element, QzSketch3d* sketch,
                                                     QzSavedIdMap& savedIds);

// A 2D or 3D sketch's element ("sketch2d" or "sketch3d").
VARNHOLT_API QzXmlNode* WriteSketchElement(QzXmlDocument& xml, QzXmlNode* parent,
                                           const QzSketchBase* sketch);
// A new 2D or 3D sketch naming the part as its document, not yet in the part; null when it
// cannot be made again.
VARNHOLT_API QzSketchBase* ReadSketchElement(const QzXmlNode* element, QzSavedIdMap& savedIds,
                                             QzPart* part);
// False, with a log line naming what, when the sketch holds something a document file cannot
// keep yet; a save checks every sketch before writing anything.
VARNHOLT_API bool SketchCanBeWritten(const QzSketchBase* sketch);
