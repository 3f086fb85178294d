// The rewrite of common selections into the form the 2D constraint model expects, used by the
// constraint requests before they make a dimension. It only reads the document; a selection it
// does not know is left as it is.
#pragma once

#include "sketch/QzConstraint2d.h"

#include <vector>

class QzModelDoc;
class QzGeom2d;

// Rewrites, in this order and each logged: a line's length into a distance of its end points,
// a distance on one curve into its Radius, a horizontal or vertical distance on one curve into
// one between its centre or nearest end and the origin point, and a distance between two
// geometries (not both points) into one between their nearest key points.
void AdjustConstraint2dInput(QzModelDoc* document, std::vector<QzGeom2d*>& geometries,
                             QzConstraint2dType_e& type);
