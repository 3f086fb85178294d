// A planar face moved along its normal by rebuilding only what the move touches: the face, its
// edges and vertices translated, each wall's curves on it shifted along the wall's surface and
// the walls' edges along the move given new ends. Every other face, inner wire and edge is
// reused as it stands. Any precondition failing, or OpenCASCADE failing, answers none.
#include "PlanarFaceMove.h"

#include <BRepBndLib.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom2d_Curve.hxx>
#include <NCollection_DataMap.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS.hxx>
#include <gp_Lin.hxx>
#include <gp_Vec2d.hxx>

namespace qzmodel {

namespace {

// A vector of the model as the geometry behind `location` sees it.
gp_Vec LocalVector(const gp_Vec& vector, const TopLoc_Location& location) {
    return vector.Transformed(location.Transformation().Inverted());
}

Handle(Geom_Line) LineOf(const TopoDS_Edge& edge, TopLoc_Location& location) {
    double first = 0, last = 0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, first, last);
    while (!curve.IsNull() && curve->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        curve = Handle(Geom_TrimmedCurve)::DownCast(curve)->BasisCurve();
    return Handle(Geom_Line)::DownCast(curve);
}

// Where a curve on the wall's surface goes in the surface's parameters when the curve moves by
// `move`; none unless the surface is a plane or a cylinder that holds the move.
std::optional<gp_Vec2d> ShiftOnWall(const TopoDS_Face& wall, const gp_Vec& move) {
    TopLoc_Location location;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(wall, location);
    const gp_Vec local = LocalVector(move, location);
    const double angular = Precision::Angular();
    if (Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface)) {
        const gp_Ax3& frame = plane->Position();
        if (!local.IsNormal(gp_Vec(frame.Direction()), angular))
            return std::nullopt;
        return gp_Vec2d(local.Dot(gp_Vec(frame.XDirection())),
                        local.Dot(gp_Vec(frame.YDirection())));
    }
    if (Handle(Geom_CylindricalSurface) cylinder =
            Handle(Geom_CylindricalSurface)::DownCast(surface)) {
        const gp_Dir axis = cylinder->Position().Direction();
        if (!local.IsParallel(gp_Vec(axis), angular))
            return std::nullopt;
        return gp_Vec2d(0, local.Dot(gp_Vec(axis)));
    }
    return std::nullopt;
}

// What the move changes, found and checked before anything is built.
struct MovePlan {
    TopoDS_Face face;
    gp_Vec move;
    TopTools_IndexedMapOfShape edges, vertices;  // the face's own
    TopTools_IndexedMapOfShape walls;            // the faces across its edges
    TopTools_IndexedMapOfShape stretched;        // the one other edge at each of its vertices
    TopTools_IndexedMapOfShape farEnds;          // the stretched edges' other vertices
    TopTools_IndexedMapOfShape rebuilt;          // every face at a vertex of the face or a far end
};

// The walls: each edge of the face has one other face, a plane or cylinder holding the move.
bool FindWalls(MovePlan& plan, const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdges) {
    for (int i = 1; i <= plan.edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(plan.edges(i));
        const TopTools_ListOfShape* faces = facesOfEdges.Seek(edge);
        if (faces == nullptr || faces->Extent() != 2 || faces->First().IsSame(faces->Last()) ||
            BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, plan.face))
            return false;
        const TopoDS_Face& wall =
            TopoDS::Face(faces->First().IsSame(plan.face) ? faces->Last() : faces->First());
        if (!ShiftOnWall(wall, plan.move))
            return false;
        plan.walls.Add(wall);
    }
    return true;
}

// Whether the edge is a line along the move from `vertex` to a vertex off the face, between two
// walls or on the seam of one, and stays longer than its ends' tolerances once the vertex has
// moved.
bool StretchesAlongMove(const MovePlan& plan, const TopoDS_Edge& edge, const TopoDS_Vertex& vertex,
                        const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdges) {
    TopLoc_Location location;
    Handle(Geom_Line) line = LineOf(edge, location);
    if (line.IsNull() || BRep_Tool::Degenerated(edge))
        return false;
    const gp_Vec along = LocalVector(plan.move, location);
    if (!along.IsParallel(gp_Vec(line->Lin().Direction()), Precision::Angular()))
        return false;
    TopoDS_Vertex first, last;
    TopExp::Vertices(edge, first, last);
    if (first.IsNull() || last.IsNull() || first.IsSame(last))
        return false;
    const TopoDS_Vertex& far = first.IsSame(vertex) ? last : first;
    if (plan.vertices.Contains(far))
        return false;
    // Two walls meet along it, or it is the seam of one.
    const TopTools_ListOfShape* faces = facesOfEdges.Seek(edge);
    if (faces == nullptr || faces->Extent() > 2 ||
        (faces->Extent() == 1 && !BRep_Tool::IsClosed(edge, TopoDS::Face(faces->First()))))
        return false;
    for (const TopoDS_Shape& face : *faces)
        if (!plan.walls.Contains(face))
            return false;
    const gp_Vec span(BRep_Tool::Pnt(vertex), BRep_Tool::Pnt(far));
    const double towards = span.Dot(plan.move) / span.Magnitude();
    const double margin = 10 * (BRep_Tool::Tolerance(vertex) + BRep_Tool::Tolerance(far));
    return towards <= 0 || span.Magnitude() - towards > margin;
}

// The stretched edges: at each vertex of the face exactly one edge of another face.
bool FindStretchedEdges(MovePlan& plan,
                        const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdges) {
    NCollection_DataMap<TopoDS_Shape, TopoDS_Edge, TopTools_ShapeMapHasher> otherEdgeAt;
    for (int i = 1; i <= facesOfEdges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(facesOfEdges.FindKey(i));
        if (plan.edges.Contains(edge))
            continue;
        for (TopoDS_Iterator v(edge); v.More(); v.Next()) {
            if (!plan.vertices.Contains(v.Value()))
                continue;
            const TopoDS_Edge* known = otherEdgeAt.Seek(v.Value());
            if (known != nullptr && !known->IsSame(edge))
                return false;
            otherEdgeAt.Bind(v.Value(), edge);
        }
    }
    for (int i = 1; i <= plan.vertices.Extent(); ++i) {
        const TopoDS_Vertex& vertex = TopoDS::Vertex(plan.vertices(i));
        const TopoDS_Edge* other = otherEdgeAt.Seek(vertex);
        if (other == nullptr || !StretchesAlongMove(plan, *other, vertex, facesOfEdges))
            return false;
        plan.stretched.Add(*other);
        TopoDS_Vertex first, last;
        TopExp::Vertices(*other, first, last);
        plan.farEnds.Add(first.IsSame(vertex) ? last : first);
    }
    return true;
}

// The faces the modifier rebuilds: besides the face and its walls, it copies the far ends (it
// does not change shared input) and so every edge and face at them.
void FindRebuiltFaces(MovePlan& plan,
                      const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdges) {
    plan.rebuilt.Add(plan.face);
    for (int i = 1; i <= plan.walls.Extent(); ++i)
        plan.rebuilt.Add(plan.walls(i));
    for (int i = 1; i <= facesOfEdges.Extent(); ++i)
        for (TopoDS_Iterator v(facesOfEdges.FindKey(i)); v.More(); v.Next())
            if (plan.farEnds.Contains(v.Value()))
                for (const TopoDS_Shape& face : facesOfEdges(i))
                    plan.rebuilt.Add(face);
}

// Whether some face other than the moved one and its walls reaches the box the face sweeps:
// the move would run into it (or the box test cannot tell), which the general path handles.
bool SweepMeetsOtherFaces(const MovePlan& plan, const TopoDS_Shape& solid) {
    Bnd_Box swept;
    BRepBndLib::Add(plan.face, swept, Standard_False);
    gp_Trsf translation;
    translation.SetTranslation(plan.move);
    swept.Add(swept.Transformed(translation));
    for (TopExp_Explorer faces(solid, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Shape& face = faces.Current();
        if (face.IsSame(plan.face) || plan.walls.Contains(face))
            continue;
        Bnd_Box box;
        BRepBndLib::Add(face, box, Standard_False);
        if (!swept.IsOut(box))
            return true;
    }
    return false;
}

// The move as BRepTools_Modifier applies it: new geometry for the face, its edges and vertices,
// shifted 2D curves on the walls, new end parameters on the stretched edges. Every other shape
// keeps its geometry; the modifier reuses it whole unless a sub-shape changed.
class FaceMoveModification : public BRepTools_Modification {
public:
    explicit FaceMoveModification(const MovePlan& plan) : plan_(plan) {}

    Standard_Boolean NewSurface(const TopoDS_Face& face, Handle(Geom_Surface) & surface,
                                TopLoc_Location& location, Standard_Real& tolerance,
                                Standard_Boolean& reverseWires,
                                Standard_Boolean& reverseFace) override {
        if (!face.IsSame(plan_.face))
            return Standard_False;
        const Handle(Geom_Surface)& old = BRep_Tool::Surface(face, location);
        surface =
            Handle(Geom_Surface)::DownCast(old->Translated(LocalVector(plan_.move, location)));
        tolerance = BRep_Tool::Tolerance(face);
        reverseWires = reverseFace = Standard_False;
        return Standard_True;
    }

    Standard_Boolean NewCurve(const TopoDS_Edge& edge, Handle(Geom_Curve) & curve,
                              TopLoc_Location& location, Standard_Real& tolerance) override {
        if (!plan_.edges.Contains(edge))
            return Standard_False;
        double first = 0, last = 0;
        const Handle(Geom_Curve)& old = BRep_Tool::Curve(edge, location, first, last);
        curve = Handle(Geom_Curve)::DownCast(old->Translated(LocalVector(plan_.move, location)));
        tolerance = BRep_Tool::Tolerance(edge);
        return Standard_True;
    }

    Standard_Boolean NewPoint(const TopoDS_Vertex& vertex, gp_Pnt& point,
                              Standard_Real& tolerance) override {
        if (!plan_.vertices.Contains(vertex))
            return Standard_False;
        point = BRep_Tool::Pnt(vertex).Translated(plan_.move);
        tolerance = BRep_Tool::Tolerance(vertex);
        return Standard_True;
    }

    Standard_Boolean NewCurve2d(const TopoDS_Edge& edge, const TopoDS_Face& face,
                                const TopoDS_Edge&, const TopoDS_Face&,
                                Handle(Geom2d_Curve) & curve, Standard_Real& tolerance) override {
        const bool moved = plan_.edges.Contains(edge);
        if (!moved && !plan_.stretched.Contains(edge))
            return Standard_False;
        // A plane may hold no stored 2D curve: it is computed when asked, for the new edge too.
        double first = 0, last = 0;
        Handle(Geom2d_Curve) old = BRep_Tool::CurveOnSurface(edge, face, first, last);
        if (old.IsNull())
            return Standard_False;
        tolerance = BRep_Tool::Tolerance(edge);
        // The moved face's surface moved with it, and a stretched edge stays where it was on its
        // walls: both keep their 2D curves, given again so that their ranges follow the ends.
        curve = old;
        if (moved && !face.IsSame(plan_.face))
            curve = Handle(Geom2d_Curve)::DownCast(old->Translated(*ShiftOnWall(face, plan_.move)));
        return Standard_True;
    }

    Standard_Boolean NewParameter(const TopoDS_Vertex& vertex, const TopoDS_Edge& edge,
                                  Standard_Real& parameter, Standard_Real& tolerance) override {
        if (!plan_.vertices.Contains(vertex) || !plan_.stretched.Contains(edge))
            return Standard_False;
        TopLoc_Location location;
        Handle(Geom_Line) line = LineOf(edge, location);
        parameter = BRep_Tool::Parameter(vertex, edge) +
                    LocalVector(plan_.move, location).Dot(gp_Vec(line->Lin().Direction()));
        tolerance = BRep_Tool::Tolerance(vertex);
        return Standard_True;
    }

    GeomAbs_Shape Continuity(const TopoDS_Edge& edge, const TopoDS_Face& face1,
                             const TopoDS_Face& face2, const TopoDS_Edge&, const TopoDS_Face&,
                             const TopoDS_Face&) override {
        return BRep_Tool::Continuity(edge, face1, face2);
    }

private:
    const MovePlan& plan_;
};

Handle(BRepTools_History)
    HistoryOfModifier(const TopoDS_Shape& input, const BRepTools_Modifier& modifier) {
    Handle(BRepTools_History) history = new BRepTools_History;
    TopTools_IndexedMapOfShape parts;
    for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
        TopExp::MapShapes(input, type, parts);
    for (int i = 1; i <= parts.Extent(); ++i) {
        const TopoDS_Shape& image = modifier.ModifiedShape(parts(i));
        if (!image.IsSame(parts(i)))
            history->AddModified(parts(i), image);
    }
    return history;
}

// The faces the move rebuilds, as the solid's shells hold them.
TopoDS_Compound ChangedFaces(const MovePlan& plan, const TopoDS_Shape& solid) {
    BRep_Builder builder;
    TopoDS_Compound changed;
    builder.MakeCompound(changed);
    for (TopoDS_Iterator shell(solid, Standard_False, Standard_False); shell.More(); shell.Next())
        for (TopoDS_Iterator f(shell.Value(), Standard_False, Standard_False); f.More(); f.Next())
            if (plan.rebuilt.Contains(f.Value()))
                builder.Add(changed, f.Value());
    return changed;
}

// An empty copy of a container filled by `fill` with children as they stand relative to it: the
// builder composes what it adds with the container's own orientation and place, so those are
// given back only once it is full.
template <class Fill>
TopoDS_Shape Refilled(const TopoDS_Shape& container, Fill fill) {
    TopoDS_Shape copy = container.EmptyCopied();
    copy.Orientation(TopAbs_FORWARD);
    copy.Location(TopLoc_Location());
    fill(copy);
    copy.Closed(container.Closed());
    copy.Orientation(container.Orientation());
    copy.Location(container.Location());
    return copy;
}

// A new solid of new shells holding the solid's faces, the rebuilt ones replaced by their images.
TopoDS_Shape SolidWithImages(const TopoDS_Shape& solid, const TopoDS_Compound& changed,
                             const BRepTools_Modifier& modifier) {
    TopTools_IndexedMapOfShape rebuiltFaces;
    TopExp::MapShapes(changed, TopAbs_FACE, rebuiltFaces);
    BRep_Builder builder;
    auto imageOf = [&](const TopoDS_Shape& face) {
        // The modifier answers its images forward.
        return rebuiltFaces.Contains(face)
                   ? modifier.ModifiedShape(face).Oriented(face.Orientation())
                   : face;
    };
    return Refilled(solid, [&](TopoDS_Shape& newSolid) {
        for (TopoDS_Iterator shell(solid, Standard_False, Standard_False); shell.More();
             shell.Next())
            builder.Add(newSolid, Refilled(shell.Value(), [&](TopoDS_Shape& newShell) {
                            for (TopoDS_Iterator f(shell.Value(), Standard_False, Standard_False);
                                 f.More(); f.Next())
                                builder.Add(newShell, imageOf(f.Value()));
                        }));
    });
}

// Whether the solid is shells of faces placed where the shells are: the rebuilt faces are then
// found and placed as the whole solid shows them.
bool ShellsOfFacesUnplaced(const TopoDS_Shape& solid) {
    if (!solid.Location().IsIdentity())
        return false;
    for (TopoDS_Iterator shell(solid, Standard_False, Standard_False); shell.More(); shell.Next())
        if (shell.Value().ShapeType() != TopAbs_SHELL || !shell.Value().Location().IsIdentity())
            return false;
    return true;
}

}  // namespace

std::optional<MovedFaceShape> MoveFaceAlongWalls(
    const TopoDS_Shape& solid, const TopoDS_Face& face, const gp_Vec& move,
    const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdges) {
    try {
        MovePlan plan{face, move, {}, {}, {}, {}, {}, {}};
        TopLoc_Location location;
        if (Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face, location)).IsNull())
            return std::nullopt;
        TopExp::MapShapes(face, TopAbs_EDGE, plan.edges);
        TopExp::MapShapes(face, TopAbs_VERTEX, plan.vertices);
        if (!ShellsOfFacesUnplaced(solid) || !FindWalls(plan, facesOfEdges) ||
            !FindStretchedEdges(plan, facesOfEdges) || SweepMeetsOtherFaces(plan, solid))
            return std::nullopt;
        // Only the faces it changes go through the modifier: the others keep their shapes, and
        // the edges they share with the rebuilt ones are not modified.
        FindRebuiltFaces(plan, facesOfEdges);
        const TopoDS_Compound changed = ChangedFaces(plan, solid);
        BRepTools_Modifier modifier(changed);
        modifier.Perform(new FaceMoveModification(plan));
        if (!modifier.IsDone())
            return std::nullopt;
        const TopoDS_Shape moved = SolidWithImages(solid, changed, modifier);
        Handle(BRepTools_History) history = HistoryOfModifier(changed, modifier);
        history->AddModified(solid, moved);
        return MovedFaceShape{moved, history};
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

}  // namespace qzmodel
