// The dimensions and parameter labels of a shown sketch's constraints: angle, radius and
// distance dimensions with their value texts (2D and 3D), and the letter marks and labels of 2D
// curve-property and geometry-set constraints. A constraint whose geometry does not fit its kind
// draws nothing and writes nothing back.
#pragma once

#include "sketch/QzConstraint2d.h"
#include "sketch/QzConstraint3d.h"
#include "viewdata/QzWeb3DBuilder.h"
#include "viewdata/QzWeb3DSketchAccess.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QzSketchView {

// One 2D constraint of kind Angle to GeometrySet into the sketch's constraint group, its texts
// under the sketch's PMI node; false when nothing was drawn. A dimension appends its text to
// log and its text position to anchors (where the solver's result is shown). The angle's sides
// and a full circle's radius leader are written into the constraint's parameters when it has
// none yet, as an undoable change.
bool DrawDimension(QzWeb3DBuilder& builder, QzWeb3DBuilder::SketchDisplay& display,
                   QzConstraint2d& constraint, ModelTransfer::JVREdgeInfo& record,
                   const Access2d& access, std::vector<Point>& anchors, std::string& log);
// The same for a 3D constraint of kind Angle, Radius or Distance.
bool DrawDimension(QzWeb3DBuilder& builder, QzWeb3DBuilder::SketchDisplay& display,
                   QzConstraint3d& constraint, ModelTransfer::JVREdgeInfo& record,
                   const Access3d& access, std::string& log);

}  // namespace QzSketchView
