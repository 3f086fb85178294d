// The inputs of the sweeps along a path, as copies the algorithms may change: the path's wire
// from its start vertex and the profile's section. Bad inputs throw PkFailure.
#pragma once

#include "EntityTable.h"

#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>

namespace qzmodel {

// A copy of the path body's one wire, running from the start vertex when one is given (0: the
// wire's first vertex). Refuses a body that is no wire and a start vertex off the path or inside
// an open path.
TopoDS_Wire PathWire(PK_BODY_t path, PK_VERTEX_t start);
// A copy of the profile's section: the outer boundary of a sheet's one face, the wire otherwise.
TopoDS_Shape SectionOf(const BodyData& profile, PK_BODY_t tag);

}  // namespace qzmodel
