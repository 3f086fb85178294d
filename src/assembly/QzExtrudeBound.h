// One bound of a bounded extrusion resolved from an entity address: a distance, or up to the
// surface, face or body the address names, with its distance replaced by where the bound lies
// along the extrusion line. Failures answer false; only a refused kernel allocation throws
// ("PKMemoryError").
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "kernel/QzExtrudeBounds.h"

#include "zRCommonBase/zRcbLine.h"

class QzModelDoc;

// Fills the bound: kind (0 distance, 1 up to a surface, 2 up to a face, 3 up to a body), the
// distance and the nearest flag; for kinds 1 to 3 the kernel tag of the bound entity and, as
// distance, the parameter on the line of the bound's reference point (the middle of its first
// edge, or the point of a reference surface nearest the line's origin). A kind above 3 is false
// and leaves the record untouched; an address that names no fitting entity, or a null line for
// kinds 1 to 3, is false.
VARNHOLT_API bool MakeExtrudeBound(ExtrudeBound* bound, QzModelDoc* doc, const zRcbLine* line,
                                   unsigned kind, double distance, bool nearest,
                                   const char* entityId);
