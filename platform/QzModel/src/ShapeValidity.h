// One validity check for the shapes the layer builds and receives: it answers what
// BRepCheck_Analyzer(shape).IsValid() answers, with the faces' wire checks pruned by boxes so that
// a face with many holes costs near linear time. It never throws; a null shape is invalid.
#pragma once

class TopoDS_Shape;

namespace qzmodel {

bool IsValidShape(const TopoDS_Shape& shape);

// The same answer always by the layer's own walk. IsValidShape hands shapes whose faces all have
// few wires to the analyzer itself, which is cheaper there; the tests hold both to its verdict.
bool IsValidShapeByOwnWalk(const TopoDS_Shape& shape);

// Whether a solid made from `before` by rebuilding some of its faces is valid, `before` having
// been valid: only what is new is checked (the faces it does not share with `before`, in them
// the wires, edges and vertices no old face on the same surface held, the wire layout of each,
// and the new shells and solid). Unchanged parts are taken as checked. False answers nothing
// more: the caller checks the whole shape.
bool IsValidChange(const TopoDS_Shape& shape, const TopoDS_Shape& before);

}  // namespace qzmodel
