// A planar face of a solid moved along its normal between walls that hold that direction, built
// by moving the face with its edges and vertices and stretching the walls along it. It answers
// none whenever a precondition fails, so that the caller takes a general path; it never throws.
#pragma once

#include <BRepTools_History.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Vec.hxx>

#include <optional>

namespace qzmodel {

struct MovedFaceShape {
    TopoDS_Shape shape;
    Handle(BRepTools_History) history;  // the moved and stretched sub-shapes to their images
};

// The solid with `face` translated by `move` (along the face's normal), when every wall the face
// meets is a plane or cylinder holding the direction, each of the face's vertices has one more
// edge, a line along the move that stays longer than nothing, and no other face lies in the swept
// region's box. `facesOfEdges` is the solid's map of edges to their faces.
std::optional<MovedFaceShape> MoveFaceAlongWalls(
    const TopoDS_Shape& solid, const TopoDS_Face& face, const gp_Vec& move,
    const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdges);

}  // namespace qzmodel
