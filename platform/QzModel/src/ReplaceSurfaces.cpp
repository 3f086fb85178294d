// Replacement of face surfaces through BRepTools_Modifier and a modification of our own: every
// new curve, point, parameter and pcurve is worked out and checked against the tolerance before
// the shape is rebuilt, so a change that cannot be made within it is refused with nothing
// built. Refusals throw PkFailure; a result that fails the check answers 21452, unchanged.
#include "QzModel/PK_replace_surfs.h"

#include "GeometryForms.h"
#include "ModellingResult.h"
#include "TopologyBinding.h"

#include <BRepTools.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <NCollection_DataMap.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

using namespace qzmodel;

namespace {

// Callers fill this struct in themselves, so each offset used here is pinned at compile time: a
// member added, dropped or repacked stops the build instead of letting the code read a count or a
// pointer from the wrong bytes.
static_assert(offsetof(PK_FACE_replace_surfs_o_t, option4) == 4);
static_assert(offsetof(PK_FACE_replace_surfs_o_t, n_replace_edges) == 8);
static_assert(offsetof(PK_FACE_replace_surfs_o_t, replace_edges) == 16);
static_assert(offsetof(PK_FACE_replace_surfs_o_t, replace_curves) == 24);
static_assert(offsetof(PK_FACE_replace_surfs_o_t, edge_tolerances) == 32);
static_assert(offsetof(PK_FACE_replace_surfs_o_t, option40) == 40);
static_assert(offsetof(PK_FACE_replace_surfs_o_t, n_replace_vertices) == 48);
static_assert(offsetof(PK_FACE_replace_surfs_o_t, replace_vertices) == 56);
static_assert(offsetof(PK_FACE_replace_surfs_o_t, replace_points) == 64);
static_assert(offsetof(PK_FACE_replace_surfs_o_t, vertex_precisions) == 72);
static_assert(offsetof(PK_FACE_replace_surfs_o_t, option128) == 128);
static_assert(offsetof(PK_FACE_replace_surfs_o_t, option144) == 144);

// Stands for "no nearest point found". No finite tolerance reaches it, so a projection without a
// result fails the distance checks, and any measured distance beats it when the nearest candidate
// is sought.
constexpr double kFar = std::numeric_limits<double>::infinity();
// With 5, Bound measures at sixths of the range without the ends (k = 1 to 5), while Follows also
// takes both ends (k = 0 to 6), seven points in all.
constexpr int kSamples = 5;  // interior points at which a rebuilt curve or pcurve is checked

// revWires and revFace are separate answers for the modifier: the first comes from comparing the
// two surfaces' normals, the second from the caller's sense and the old face's orientation.
struct NewFace {
    Handle(Geom_Surface) surface;
    bool revWires = false, revFace = false;
    double tolerance = 0;
};
// Filled by position in brace initialisers, so the order of the members matters. first and last
// stay 0 until Planner::Bound sets them, which must wait until the vertices at both ends have
// their final points.
struct NewEdge {
    Handle(Geom_Curve) curve;  // model space
    bool newCurve = false;     // false: the old curve, between moved vertices
    double first = 0, last = 0, tolerance = 0;
    bool onFaces = false;  // made where the faces' surfaces meet: no need to check it there
};
struct NewVertex {
    gp_Pnt point;
    double tolerance = 0;
};
// The hasher compares with IsSame, which ignores orientation. An edge met FORWARD in one face and
// REVERSED in its neighbour therefore finds the same entry.
template <class T>
using ShapeMap = NCollection_DataMap<TopoDS_Shape, T, TopTools_ShapeMapHasher>;

// Everything rebuilt, keyed by the old sub-shapes.
struct Plan {
    ShapeMap<NewFace> faces;
    ShapeMap<NewEdge> edges;
    ShapeMap<NewVertex> vertices;
    // The call's tolerance, used where an edge or vertex was given none of its own.
    double tolerance = 0;
};

// Infinity and NaN are refused as well as zero and negatives; an infinite tolerance would let
// every distance check pass.
bool Positive(double value) {
    return std::isfinite(value) && value > 0;
}

// Planes and lines, the common case, are measured in closed form.
double DistanceToSurface(const gp_Pnt& point, const Handle(Geom_Surface) & surface) {
    // The cast succeeds only for a plain Geom_Plane, which is unbounded. A trimmed plane is
    // another class and goes through the general projection, where having no foot gives kFar.
    if (Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface); !plane.IsNull())
        return plane->Pln().Distance(point);
    GeomAPI_ProjectPointOnSurf projection(point, surface);
    return projection.NbPoints() > 0 ? projection.LowerDistance() : kFar;
}

double DistanceToCurve(const gp_Pnt& point, const Handle(Geom_Curve) & curve) {
    if (Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(curve); !line.IsNull())
        return line->Lin().Distance(point);
    GeomAPI_ProjectPointOnCurve projection(point, curve);
    return projection.NbPoints() > 0 ? projection.LowerDistance() : kFar;
}

// The faces on either side of an edge, each once.
std::vector<TopoDS_Face> FacesOf(const BodyData& body, const TopoDS_Shape& edge) {
    // A seam edge bounds the same face twice, so the list may name that face twice. Returning it
    // once is what keeps AddNewCurve from intersecting a surface with itself. The result is empty
    // when the edge is not in the map.
    std::vector<TopoDS_Face> faces;
    const TopTools_ListOfShape* found = body.FacesOfEdge().Seek(edge);
    if (found)
        for (const TopoDS_Shape& face : *found)
            if (std::none_of(faces.begin(), faces.end(),
                             [&](const TopoDS_Face& f) { return f.IsSame(face); }))
                faces.push_back(TopoDS::Face(face));
    return faces;
}

// The edges at a vertex, each once although a closed edge meets its vertex at both ends. The order
// is that of the body's map, and it matters: Place leads with the first of them that has a new
// curve.
std::vector<TopoDS_Edge> EdgesAt(const BodyData& body, const TopoDS_Shape& vertex) {
    std::vector<TopoDS_Edge> edges;
    const TopTools_ListOfShape* found = body.EdgesOfVertex().Seek(vertex);
    if (found)
        for (const TopoDS_Shape& edge : *found)
            if (std::none_of(edges.begin(), edges.end(),
                             [&](const TopoDS_Edge& e) { return e.IsSame(edge); }))
                edges.push_back(TopoDS::Edge(edge));
    return edges;
}

// The parameter of the curve's point nearest `point`; a line's in closed form.
bool NearestParameter(const gp_Pnt& point, const Handle(Geom_Curve) & curve, double& parameter) {
    if (Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(curve); !line.IsNull()) {
        parameter = ElCLib::Parameter(line->Lin(), point);
        return true;
    }
    GeomAPI_ProjectPointOnCurve projection(point, curve);
    // On failure the parameter is left as the caller had it, so the result must be tested before
    // it is used.
    if (projection.NbPoints() == 0)
        return false;
    parameter = projection.LowerDistanceParameter();
    return true;
}

// The parameters of the surface's point nearest `point`; a plane's in closed form.
bool NearestParameters(const gp_Pnt& point, const Handle(Geom_Surface) & surface, double& u,
                       double& v) {
    if (Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface); !plane.IsNull()) {
        ElSLib::Parameters(plane->Pln(), point, u, v);
        return true;
    }
    GeomAPI_ProjectPointOnSurf projection(point, surface);
    if (projection.NbPoints() == 0)
        return false;
    projection.LowerDistanceParameters(u, v);
    return true;
}

// Hands each point where the curve meets the surface to `consider`; a line and a plane meet
// in closed form.
template <class Consider>
void MeetSurface(const Handle(Geom_Curve) & curve, const Handle(Geom_Surface) & surface,
                 Consider&& consider) {
    Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(curve);
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface);
    if (!line.IsNull() && !plane.IsNull()) {
        const gp_Lin l = line->Lin();
        const gp_Pln p = plane->Pln();
        const double along = l.Direction().Dot(p.Axis().Direction());
        // The step along the line is the offset to the plane measured along its normal, divided by
        // the cosine between line and normal. With the plane 5 away and a cosine of 0.5 the step
        // is 10. A line parallel to the plane, or lying in it, would divide by nearly zero and
        // hands over no point.
        if (std::abs(along) > Precision::Angular())
            consider(l.Location().Translated(
                gp_Vec(l.Direction()) *
                (gp_Vec(l.Location(), p.Location()).Dot(p.Axis().Direction()) / along)));
        return;
    }
    // The general case may hand over several points, as when a line passes through a cylinder, so
    // `consider` has to choose among them. None are handed over when the intersection fails.
    GeomAPI_IntCS meeting(curve, surface);
    if (meeting.IsDone())
        for (int i = 1; i <= meeting.NbPoints(); ++i)
            consider(meeting.Point(i));
}

// Works out the whole Plan before any shape is built. ReplaceSurface, GiveCurve and GivePoint
// record what the caller asked for, and Build then derives the rest: new edge curves from the
// surfaces, vertex points from the curves, and edge ranges from the points. The ...Now helpers
// answer with planned geometry where there is some and the old geometry elsewhere, so each stage
// sees the results of the one before. The body is held by reference and must outlive the planner.
class Planner {
public:
    Planner(const BodyData& body, double tolerance) : body_(body) { plan_.tolerance = tolerance; }

    // NewFaceOf runs at once, so a surface whose normal cannot be compared with the old one is
    // refused here and not in Build. It reads the plan's tolerance, which the constructor has
    // already set.
    void ReplaceSurface(PK_FACE_t tag, const TopoDS_Face& face,
                        const Handle(Geom_Surface) & surface, bool sense) {
        plan_.faces.Bind(face, NewFaceOf(tag, face, surface, sense));
    }
    // Kept apart from plan_.edges until Build, where AddNewCurve prefers it to an intersection.
    // onFaces stays false, so Bound still measures a given curve against the faces beside it.
    void GiveCurve(const TopoDS_Edge& edge, const Handle(Geom_Curve) & curve, double tolerance) {
        given_.Bind(edge, NewEdge{curve, true, 0, 0, tolerance});
    }
    // Goes straight into the plan, so PlaceVertex finds the vertex bound and does not look for a
    // point, though it still checks the given one against the faces and edges there.
    void GivePoint(const TopoDS_Vertex& vertex, const gp_Pnt& point, double tolerance) {
        plan_.vertices.Bind(vertex, NewVertex{point, tolerance});
    }

    // The order of the stages is fixed by what each one reads: vertices are placed on the new
    // curves, and ranges are measured between the placed vertices. Call it once, after the
    // requests are recorded.
    Plan Build() {
        // Indexed maps hold each shape once, so an edge shared by two replaced faces gets a single
        // curve, and a vertex shared by several edges a single point.
        TopTools_IndexedMapOfShape edges, vertices;
        for (ShapeMap<NewFace>::Iterator face(plan_.faces); face.More(); face.Next())
            TopExp::MapShapes(face.Key(), TopAbs_EDGE, edges);
        // A given edge need not lie on a replaced face, so the edges collected from the faces may
        // not include it.
        for (ShapeMap<NewEdge>::Iterator edge(given_); edge.More(); edge.Next())
            edges.Add(edge.Key());
        for (int i = 1; i <= edges.Extent(); ++i)
            AddNewCurve(TopoDS::Edge(edges(i)));
        for (int i = 1; i <= edges.Extent(); ++i)
            TopExp::MapShapes(edges(i), TopAbs_VERTEX, vertices);
        for (ShapeMap<NewVertex>::Iterator vertex(plan_.vertices); vertex.More(); vertex.Next())
            vertices.Add(vertex.Key());
        for (int i = 1; i <= vertices.Extent(); ++i)
            PlaceVertex(TopoDS::Vertex(vertices(i)));
        // Unchanged edges that end at a handled vertex keep their curve but need a new range. If
        // the top of a box is raised from 10 to 12, its upright edges keep their lines while their
        // ends on them move from 10 to 12. Degenerate edges have no curve in space and would be
        // refused by Bound.
        for (int i = 1; i <= vertices.Extent(); ++i)
            for (const TopoDS_Edge& edge : EdgesAt(body_, vertices(i)))
                if (!plan_.edges.IsBound(edge) && !BRep_Tool::Degenerated(edge))
                    plan_.edges.Bind(edge, OldCurveOf(edge));
        // Bound writes into the entry it is given and adds none, so the map can be walked while
        // its values change.
        for (ShapeMap<NewEdge>::Iterator edge(plan_.edges); edge.More(); edge.Next())
            Bound(TopoDS::Edge(edge.Key()), edge.ChangeValue());
        return plan_;
    }

private:
    PK_ENTITY_t TagOf(const TopoDS_Shape& shape) const { return body_.TagOf(shape); }

    NewFace NewFaceOf(PK_FACE_t tag, const TopoDS_Face& face, const Handle(Geom_Surface) & surface,
                      bool sense) const {
        // Which way the new surface faces at the point of the old face's middle decides whether
        // the wires must turn; the sense decides which way the face must look out.
        double u0, u1, v0, v1;
        // The middle of the parameter box serves only to compare the surfaces' normals, so it does
        // not matter if it falls in a hole of the face.
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        Handle(Geom_Surface) old = BRep_Tool::Surface(face);
        GeomLProp_SLProps oldProps(old, (u0 + u1) / 2, (v0 + v1) / 2, 1, Precision::Confusion());
        double u = 0, v = 0;
        Require(oldProps.IsNormalDefined() && NearestParameters(oldProps.Value(), surface, u, v),
                PK_ERROR_modelling_failed, tag);
        GeomLProp_SLProps newProps(surface, u, v, 1, Precision::Confusion());
        Require(newProps.IsNormalDefined(), PK_ERROR_modelling_failed, tag);
        NewFace result;
        result.surface = surface;
        // Both normals are those of the bare surfaces, without the face's orientation. Normals
        // (0,0,1) and (0,0,-1) give -1, so the wires turn.
        result.revWires = oldProps.Normal().Dot(newProps.Normal()) < 0;
        // The face is flipped only where the sense and the old orientation disagree: true with
        // FORWARD or false with REVERSED leaves it alone, and the other two pairs flip it.
        result.revFace = sense != (face.Orientation() == TopAbs_FORWARD);
        result.tolerance = std::max(plan_.tolerance, BRep_Tool::Tolerance(face));
        return result;
    }

    // This overload of BRep_Tool::Surface applies the face's location, so old and new surfaces
    // both come back in model space and can be intersected or measured together.
    Handle(Geom_Surface) SurfaceNow(const TopoDS_Face& face) const {
        const NewFace* changed = plan_.faces.Seek(face);
        return changed ? changed->surface : BRep_Tool::Surface(face);
    }

    // The old range is read only because the call requires it. It is dropped, since Bound measures
    // the range again from the vertices. The curve is null for a degenerate edge.
    NewEdge OldCurveOf(const TopoDS_Edge& edge) const {
        double first, last;
        return NewEdge{BRep_Tool::Curve(edge, first, last), false, 0, 0,
                       BRep_Tool::Tolerance(edge)};
    }

    Handle(Geom_Curve) CurveNow(const TopoDS_Edge& edge) const {
        const NewEdge* planned = plan_.edges.Seek(edge);
        return planned ? planned->curve : OldCurveOf(edge).curve;
    }

    // An edge with one moved end still has its other vertex outside the plan, and that end keeps
    // its old point.
    gp_Pnt PointNow(const TopoDS_Vertex& vertex) const {
        const NewVertex* planned = plan_.vertices.Seek(vertex);
        return planned ? planned->point : BRep_Tool::Pnt(vertex);
    }

    // The edge's new curve: given, or where its two faces' surfaces meet (the piece nearest
    // the old edge), or the old curve projected onto its changed face.
    void AddNewCurve(const TopoDS_Edge& edge) {
        if (const NewEdge* given = given_.Seek(edge)) {
            plan_.edges.Bind(edge, *given);
            return;
        }
        // Leaving it out of the plan is also a signal: NewCurve2d takes an edge without an entry
        // on a changed face to be degenerate and keeps its old pcurve.
        if (BRep_Tool::Degenerated(edge))
            return;
        double first, last;
        Handle(Geom_Curve) old = BRep_Tool::Curve(edge, first, last);
        Require(!old.IsNull(), PK_ERROR_modelling_failed, TagOf(edge));
        // Two surfaces may meet in several branches; the middle of the old edge tells which of
        // them this edge belongs to.
        gp_Pnt middle = old->Value((first + last) / 2);
        std::vector<TopoDS_Face> faces = FacesOf(body_, edge);
        Handle(Geom_Curve) curve;
        // An edge with one face, such as a seam, or with more than two has no single pair of
        // surfaces to intersect and goes on to the projection.
        if (faces.size() == 2)
            curve = Intersection(SurfaceNow(faces[0]), SurfaceNow(faces[1]), middle);
        // Must be noted before the fallback below fills the curve: a projected curve lies on the
        // one changed face only, so Bound has to measure it against the others.
        const bool onFaces = !curve.IsNull();
        // The first changed face that yields a curve wins. The old curve is trimmed first so that
        // only the edge's own piece is projected, not the rest of a line or circle.
        if (curve.IsNull())
            for (const TopoDS_Face& face : faces)
                if (const NewFace* changed = plan_.faces.Seek(face); changed && curve.IsNull())
                    curve = GeomProjLib::Project(new Geom_TrimmedCurve(old, first, last),
                                                 changed->surface);
        Require(!curve.IsNull(), PK_ERROR_modelling_failed, TagOf(edge));
        plan_.edges.Bind(edge, NewEdge{curve, true, 0, 0, plan_.tolerance, onFaces});
    }

    // Returns null when the intersection fails or the surfaces have no line in common, which sends
    // AddNewCurve to the projection.
    Handle(Geom_Curve) Intersection(const Handle(Geom_Surface) & a, const Handle(Geom_Surface) & b,
                                    const gp_Pnt& near) const {
        GeomAPI_IntSS meeting(a, b, plan_.tolerance);
        Handle(Geom_Curve) best;
        if (!meeting.IsDone())
            return best;
        double nearest = kFar;
        // A plane parallel to a cylinder's axis can cut it in two lines, and the one closer to the
        // old edge is kept. A line with no nearest point measures kFar and is never chosen, since
        // the comparison is strict; the first also wins a tie.
        for (int i = 1; i <= meeting.NbLines(); ++i) {
            double distance = DistanceToCurve(near, meeting.Line(i));
            if (distance < nearest) {
                nearest = distance;
                best = meeting.Line(i);
            }
        }
        return best;
    }

    // A vertex not given goes where a new edge curve at it meets the surface of a face beside
    // it that the edge does not bound, or else where two new curves meet, or else to the
    // nearest point of the one new curve. It must then lie within tolerance of every face and
    // edge at it.
    void PlaceVertex(const TopoDS_Vertex& vertex) {
        const PK_VERTEX_t tag = TagOf(vertex);
        std::vector<TopoDS_Edge> edges = EdgesAt(body_, vertex);
        // The faces are gathered through the edges, so unchanged faces that touch the vertex are
        // included and checked below with the replaced ones.
        std::vector<TopoDS_Face> faces;
        for (const TopoDS_Edge& edge : edges)
            for (const TopoDS_Face& face : FacesOf(body_, edge))
                if (std::none_of(faces.begin(), faces.end(),
                                 [&](const TopoDS_Face& f) { return f.IsSame(face); }))
                    faces.push_back(face);
        if (!plan_.vertices.IsBound(vertex)) {
            gp_Pnt placed;
            Require(Place(vertex, edges, faces, placed), PK_ERROR_modelling_failed, tag);
            plan_.vertices.Bind(vertex, NewVertex{placed, plan_.tolerance});
        }
        NewVertex& planned = plan_.vertices.ChangeFind(vertex);
        // The old vertex may be looser than what was asked; its tolerance is never tightened, and
        // the checks below use the larger value.
        planned.tolerance = std::max(planned.tolerance, BRep_Tool::Tolerance(vertex));
        for (const TopoDS_Face& face : faces)
            Require(DistanceToSurface(planned.point, SurfaceNow(face)) <= planned.tolerance,
                    PK_ERROR_modelling_failed, tag);
        // Either tolerance may cover the gap between vertex and edge: with 0.01 on the vertex and
        // 0.05 on the edge, 0.05 is allowed. Edges not in the plan add nothing of their own, and a
        // degenerate edge has no curve to measure.
        for (const TopoDS_Edge& edge : edges) {
            Handle(Geom_Curve) curve = CurveNow(edge);
            const NewEdge* planEdge = plan_.edges.Seek(edge);
            double allowed = std::max(planned.tolerance, planEdge ? planEdge->tolerance : 0.0);
            Require(curve.IsNull() || DistanceToCurve(planned.point, curve) <= allowed,
                    PK_ERROR_modelling_failed, tag);
        }
    }

    bool Place(const TopoDS_Vertex& vertex, const std::vector<TopoDS_Edge>& edges,
               const std::vector<TopoDS_Face>& faces, gp_Pnt& placed) const {
        const gp_Pnt old = BRep_Tool::Pnt(vertex);
        std::vector<std::pair<TopoDS_Edge, Handle(Geom_Curve)>> curves;
        for (const TopoDS_Edge& edge : edges)
            if (const NewEdge* planned = plan_.edges.Seek(edge); planned && planned->newCurve)
                curves.emplace_back(edge, planned->curve);
        // The vertex was then reached through degenerate edges only, which have no curve to move
        // it along.
        if (curves.empty()) {
            placed = old;
            return true;
        }
        double nearest = kFar;
        // Keeps the candidate closest to the old vertex, so where a curve leaves a round face at
        // two points the vertex stays on its own side.
        auto consider = [&](const gp_Pnt& candidate) {
            if (candidate.Distance(old) < nearest) {
                nearest = candidate.Distance(old);
                placed = candidate;
            }
        };
        // Only the first new curve is tried against the faces. That the point also lies on the
        // other curves is established afterwards in PlaceVertex.
        const auto& [edge, curve] = curves.front();
        std::vector<TopoDS_Face> beside = FacesOf(body_, edge);
        for (const TopoDS_Face& face : faces) {
            // The curve runs along the surfaces of its own faces, so meeting them would not give a
            // definite point. At a box corner, the edge between top and front is met with the side
            // face.
            if (std::any_of(beside.begin(), beside.end(),
                            [&](const TopoDS_Face& f) { return f.IsSame(face); }))
                continue;
            MeetSurface(curve, SurfaceNow(face), consider);
        }
        if (nearest < kFar)
            return true;
        // Reached when no other face gave a point. Where the two curves cross, the midpoint is the
        // crossing; where they only pass close by, it splits the gap, and PlaceVertex decides
        // whether the gap is small enough.
        if (curves.size() > 1) {
            GeomAPI_ExtremaCurveCurve closest(curve, curves[1].second);
            if (closest.NbExtrema() > 0) {
                gp_Pnt a, b;
                closest.NearestPoints(a, b);
                consider(gp_Pnt((a.XYZ() + b.XYZ()) / 2));
                return true;
            }
        }
        GeomAPI_ProjectPointOnCurve projection(old, curve);
        if (projection.NbPoints() == 0)
            return false;
        placed = projection.NearestPoint();
        return true;
    }

    // The edge's range on its curve between its vertices' new points; a new curve running
    // against the edge is reversed first. A new curve must stay within tolerance of its faces.
    void Bound(const TopoDS_Edge& edge, NewEdge& planned) const {
        const PK_EDGE_t tag = TagOf(edge);
        // Taken FORWARD, the edge runs the way its curve does, so start belongs to the lower
        // parameter however the edge was oriented when it entered the map.
        TopoDS_Edge forward = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
        TopoDS_Vertex start = TopExp::FirstVertex(forward), end = TopExp::LastVertex(forward);
        Require(!start.IsNull() && !end.IsNull() && !planned.curve.IsNull(),
                PK_ERROR_modelling_failed, tag);
        const gp_Pnt from = PointNow(start), to = PointNow(end);
        // Must come before the parameters are measured, since reversing a curve changes the
        // parameter of its points. Old curves already run with their edge.
        if (planned.newCurve)
            AlignWithEdge(forward, start, from, planned.curve);
        planned.first = ParameterOf(from, planned.curve, tag);
        planned.last = ParameterOf(to, planned.curve, tag);
        // Both ends are the same point here, so both parameters came out equal and the range would
        // be empty.
        if (start.IsSame(end) && !planned.curve->IsPeriodic()) {
            // A closed curve that is not periodic (a trimmed or approximated circle) is the
            // whole edge.
            planned.first = planned.curve->FirstParameter();
            planned.last = planned.curve->LastParameter();
        } else if (planned.curve->IsPeriodic()) {
            // The nearest parameter falls within one period, so an arc across the start of the
            // circle ends below where it begins. From 5.5 to 0.5 on a circle, last becomes 0.5 +
            // 6.283 = 6.783. A closed edge takes exactly one turn.
            const double period = planned.curve->Period();
            if (start.IsSame(end))
                planned.last = planned.first + period;
            while (planned.last <= planned.first + Precision::PConfusion())
                planned.last += period;
        }
        // On a curve that is not periodic this refuses ends that have met or changed places, as
        // when a neighbouring face has moved past the whole edge.
        Require(planned.last > planned.first, PK_ERROR_modelling_failed, tag);
        if (!planned.newCurve || planned.onFaces)
            return;
        std::vector<TopoDS_Face> faces = FacesOf(body_, edge);
        // For a range from 0 to 12 the points are 2, 4, 6, 8 and 10. The ends are left out because
        // PlaceVertex has already measured the vertices against these faces.
        for (int k = 1; k <= kSamples; ++k) {
            double t = planned.first + (planned.last - planned.first) * k / (kSamples + 1);
            gp_Pnt point = planned.curve->Value(t);
            for (const TopoDS_Face& face : faces)
                Require(DistanceToSurface(point, SurfaceNow(face)) <= planned.tolerance,
                        PK_ERROR_modelling_failed, tag);
        }
    }

    static void AlignWithEdge(const TopoDS_Edge& forward, const TopoDS_Vertex& start,
                              const gp_Pnt& from, Handle(Geom_Curve) & curve) {
        double first, last;
        Handle(Geom_Curve) old = BRep_Tool::Curve(forward, first, last);
        if (old.IsNull())
            return;
        gp_Pnt at;
        gp_Vec oldTangent, newTangent;
        // The directions are compared at the start vertex: the old tangent at its old place and
        // the new one at the parameter nearest its new point.
        old->D1(BRep_Tool::Parameter(start, forward), at, oldTangent);
        double parameter = 0;
        // The curve is left as it is, and Bound then refuses the edge, because ParameterOf makes
        // the same search and fails on it.
        if (!NearestParameter(from, curve, parameter))
            return;
        curve->D1(parameter, at, newTangent);
        // Reversed makes a new curve, and the reference puts it in the plan in place of the old
        // one.
        if (oldTangent.Dot(newTangent) < 0)
            curve = curve->Reversed();
    }

    static double ParameterOf(const gp_Pnt& point, const Handle(Geom_Curve) & curve,
                              PK_EDGE_t tag) {
        double parameter = 0;
        Require(NearestParameter(point, curve, parameter), PK_ERROR_modelling_failed, tag);
        return parameter;
    }

    // A reference, not a copy: the maps and tags are read from the caller's body throughout
    // planning.
    const BodyData& body_;
    Plan plan_;
    ShapeMap<NewEdge> given_;
};

// ---------------------------------------------------------------- the modification
// Answers the plan to BRepTools_Modifier, and works out the pcurves it asks for: the old one
// when it still follows the edge's curve, else a projection moved by whole periods next to the
// old one. A pcurve that cannot be made within tolerance is remembered, as the modifier cannot
// be stopped from here.
class SurfaceReplacement : public BRepTools_Modification {
public:
    explicit SurfaceReplacement(Plan plan) : plan_(std::move(plan)) {}

    // Means something only once the modifier has run, since the flag is set while it asks for
    // pcurves.
    bool Failed() const { return failed_; }

    Standard_Boolean NewSurface(const TopoDS_Face& face, Handle(Geom_Surface) & surface,
                                TopLoc_Location& location, Standard_Real& tolerance,
                                Standard_Boolean& revWires, Standard_Boolean& revFace) override {
        const NewFace* planned = plan_.faces.Seek(face);
        if (!planned)
            return Standard_False;
        surface = planned->surface;
        // Planned surfaces are in model space, so they carry no location of their own.
        location = TopLoc_Location();
        tolerance = planned->tolerance;
        revWires = planned->revWires;
        revFace = planned->revFace;
        return Standard_True;
    }

    Standard_Boolean NewCurve(const TopoDS_Edge& edge, Handle(Geom_Curve) & curve,
                              TopLoc_Location& location, Standard_Real& tolerance) override {
        const NewEdge* planned = plan_.edges.Seek(edge);
        // False keeps the old curve. An edge that merely has moved ends still gets its new range
        // through NewParameter.
        if (!planned || !planned->newCurve)
            return Standard_False;
        curve = planned->curve;
        location = TopLoc_Location();
        tolerance = std::max(planned->tolerance, BRep_Tool::Tolerance(edge));
        return Standard_True;
    }

    Standard_Boolean NewPoint(const TopoDS_Vertex& vertex, gp_Pnt& point,
                              Standard_Real& tolerance) override {
        const NewVertex* planned = plan_.vertices.Seek(vertex);
        if (!planned)
            return Standard_False;
        point = planned->point;
        tolerance = planned->tolerance;
        return Standard_True;
    }

    Standard_Boolean NewParameter(const TopoDS_Vertex& vertex, const TopoDS_Edge& edge,
                                  Standard_Real& parameter, Standard_Real& tolerance) override {
        const NewEdge* planned = plan_.edges.Seek(edge);
        if (!planned)
            return Standard_False;
        // The vertex arrives with the edge's orientation applied to it, and reversing undoes that.
        // The start of a REVERSED edge comes in as REVERSED, turns back to FORWARD and gets first.
        // On a closed edge this orientation alone tells the two ends apart, as the vertex is the
        // same.
        TopAbs_Orientation along = vertex.Orientation();
        if (edge.Orientation() == TopAbs_REVERSED)
            along = TopAbs::Reverse(along);
        // INTERNAL and EXTERNAL vertices are not ends of the range, so the plan has no parameter
        // for them.
        if (along != TopAbs_FORWARD && along != TopAbs_REVERSED)
            return Standard_False;
        parameter = along == TopAbs_FORWARD ? planned->first : planned->last;
        const NewVertex* point = plan_.vertices.Seek(vertex);
        tolerance = point ? point->tolerance : BRep_Tool::Tolerance(vertex);
        return Standard_True;
    }

    Standard_Boolean NewCurve2d(const TopoDS_Edge& edge, const TopoDS_Face& face,
                                const TopoDS_Edge&, const TopoDS_Face&,
                                Handle(Geom2d_Curve) & pcurve, Standard_Real& tolerance) override {
        const NewFace* changedFace = plan_.faces.Seek(face);
        const NewEdge* planned = plan_.edges.Seek(edge);
        // A pcurve depends on the face's surface and the edge's curve; when neither is new, the
        // old one stands.
        if (!changedFace && (!planned || !planned->newCurve))
            return Standard_False;
        double oldFirst, oldLast;
        Handle(Geom2d_Curve) old = BRep_Tool::CurveOnSurface(edge, face, oldFirst, oldLast);
        tolerance = planned ? planned->tolerance : plan_.tolerance;
        if (!planned) {  // a degenerate edge keeps its place in the parameters
            if (old.IsNull())
                failed_ = true;
            pcurve = old.IsNull() ? old : Handle(Geom2d_Curve)::DownCast(old->Copy());
            return !old.IsNull();
        }
        TopLoc_Location location;
        // A changed face's surface is in model space and leaves the location as identity. For an
        // unchanged face this overload returns the surface in its own frame, with the location set
        // apart.
        Handle(Geom_Surface) surface =
            changedFace ? changedFace->surface : BRep_Tool::Surface(face, location);
        Handle(Geom_Curve) curve = planned->curve;
        // Brings the curve into the surface's frame before the two are compared. For a face placed
        // 5 up in z, a curve point at z = 5 becomes z = 0.
        if (!location.IsIdentity())
            curve = Handle(Geom_Curve)::DownCast(
                curve->Transformed(location.Transformation().Inverted()));
        // Tested over the new range, so a pcurve that no longer fits a longer edge is not kept.
        // Reusing it also keeps the edge on its side of a seam.
        if (!old.IsNull() && Follows(old, curve, surface, *planned)) {
            pcurve = Handle(Geom2d_Curve)::DownCast(old->Copy());
            return Standard_True;
        }
        // The projection takes this as the tolerance to work to and may change it. The value that
        // comes back is not relied on: Follows measures the result itself.
        double reached = plan_.tolerance;
        pcurve = GeomProjLib::Curve2d(curve, planned->first, planned->last, surface, reached);
        if (pcurve.IsNull()) {
            failed_ = true;
            return Standard_False;
        }
        if (!old.IsNull())
            MoveNextTo(pcurve, old->Value((oldFirst + oldLast) / 2), surface,
                       (planned->first + planned->last) / 2);
        // The pcurve is still handed over so that the modifier can finish its run; the flag makes
        // the call refuse the result afterwards.
        if (!Follows(pcurve, curve, surface, *planned))
            failed_ = true;
        return Standard_True;
    }

    GeomAbs_Shape Continuity(const TopoDS_Edge& edge, const TopoDS_Face& a, const TopoDS_Face& b,
                             const TopoDS_Edge&, const TopoDS_Face&, const TopoDS_Face&) override {
        // The old continuity described the old surfaces. Beside a replaced one nothing smoother
        // than C0 has been worked out, so nothing more is claimed.
        if (plan_.faces.IsBound(a) || plan_.faces.IsBound(b) ||
            !BRep_Tool::HasContinuity(edge, a, b))
            return GeomAbs_C0;
        return BRep_Tool::Continuity(edge, a, b);
    }

private:
    // The surface along the pcurve lies on the curve within the edge's tolerance.
    static bool Follows(const Handle(Geom2d_Curve) & pcurve, const Handle(Geom_Curve) & curve,
                        const Handle(Geom_Surface) & surface, const NewEdge& planned) {
        // Both curves are taken at the same t, so a pcurve that traces the right path at a
        // different pace fails too. The ends are included, unlike in Bound.
        for (int k = 0; k <= kSamples + 1; ++k) {
            double t = planned.first + (planned.last - planned.first) * k / (kSamples + 1);
            gp_Pnt2d uv = pcurve->Value(t);
            if (surface->Value(uv.X(), uv.Y()).Distance(curve->Value(t)) > planned.tolerance)
                return false;
        }
        return true;
    }

    // A projection onto a periodic surface may land a whole period away from the old pcurve
    // (the other side of a seam): moved back by whole periods.
    static void MoveNextTo(Handle(Geom2d_Curve) & pcurve, const gp_Pnt2d& old,
                           const Handle(Geom_Surface) & surface, double middle) {
        gp_Pnt2d now = pcurve->Value(middle);
        gp_Vec2d shift(0, 0);
        // With a period of 6.283, an old u of 6.5 and a new one of 0.2, the difference is 1.003
        // periods, which rounds to 1 and moves the pcurve to 6.483. Differences under half a
        // period are real movement and round to 0.
        if (surface->IsUPeriodic())
            shift.SetX(std::round((old.X() - now.X()) / surface->UPeriod()) * surface->UPeriod());
        if (surface->IsVPeriodic())
            shift.SetY(std::round((old.Y() - now.Y()) / surface->VPeriod()) * surface->VPeriod());
        if (shift.SquareMagnitude() > 0)
            pcurve->Translate(shift);
    }

    Plan plan_;
    // Never reset: one pcurve that could not be made condemns the whole rebuild.
    bool failed_ = false;
};

// ---------------------------------------------------------------- the call's arguments
void RequireEntityOf(PK_BODY_t body, PK_ENTITY_t tag, PK_CLASS_t cls) {
    // Keeps a tag of another body out of the plan, whose lookups all go through the maps of the
    // one body.
    Require(RecordOfClass(tag, cls).body == body, PK_ERROR_bad_value, tag);
}

template <class T>
void RequireDistinct(int n, const T* tags) {
    // Sorts a copy, leaving the caller's array alone. For 7, 3, 7 the sorted copy has the two 7s
    // side by side and 7 is reported. Without this check a later entry would silently replace the
    // earlier one in the planner's maps. The caller must have checked the count and the pointer.
    std::vector<T> sorted(tags, tags + n);
    std::sort(sorted.begin(), sorted.end());
    auto repeated = std::adjacent_find(sorted.begin(), sorted.end());
    Require(repeated == sorted.end(), PK_ERROR_bad_value, repeated == sorted.end() ? 0 : *repeated);
}

// A null array means the call's tolerance throughout. Once an array is given, each entry read must
// be positive; zero does not stand for the default.
double ToleranceAt(const double* tolerances, int i, double otherwise) {
    if (!tolerances)
        return otherwise;
    Require(Positive(tolerances[i]), PK_ERROR_bad_value);
    return tolerances[i];
}

// The copy keeps the rebuilt body from sharing geometry with the surface entity, so a change to
// one cannot reach the other. CurveEntity does the same for curves.
Handle(Geom_Surface) SurfaceEntity(PK_SURF_t tag) {
    Require(IsSurfaceClass(RecordOf(tag).cls), PK_ERROR_wrong_class, tag);
    return Handle(Geom_Surface)::DownCast(SurfaceOf(tag)->Copy());
}

Handle(Geom_Curve) CurveEntity(PK_CURVE_t tag) {
    Require(IsCurveClass(RecordOf(tag).cls), PK_ERROR_wrong_class, tag);
    return Handle(Geom_Curve)::DownCast(CurveOf(tag)->Copy());
}

void AddGivenEdges(Planner& planner, PK_BODY_t body, const PK_FACE_replace_surfs_o_t& o,
                   double tolerance) {
    Require(o.n_replace_edges >= 0, PK_ERROR_bad_value);
    // With a count of zero the arrays are not looked at and may be null.
    if (o.n_replace_edges == 0)
        return;
    RequireArgument(o.replace_edges);
    RequireArgument(o.replace_curves);
    // Runs only after the pointer checks, since it reads the array.
    RequireDistinct(o.n_replace_edges, o.replace_edges);
    for (int i = 0; i < o.n_replace_edges; ++i) {
        RequireEntityOf(body, o.replace_edges[i], PK_CLASS_edge);
        planner.GiveCurve(TopoDS::Edge(TopolOf(o.replace_edges[i]).shape),
                          CurveEntity(o.replace_curves[i]),
                          ToleranceAt(o.edge_tolerances, i, tolerance));
    }
}

void AddGivenVertices(Planner& planner, PK_BODY_t body, const PK_FACE_replace_surfs_o_t& o,
                      double tolerance) {
    Require(o.n_replace_vertices >= 0, PK_ERROR_bad_value);
    if (o.n_replace_vertices == 0)
        return;
    RequireArgument(o.replace_vertices);
    RequireArgument(o.replace_points);
    RequireDistinct(o.n_replace_vertices, o.replace_vertices);
    for (int i = 0; i < o.n_replace_vertices; ++i) {
        RequireEntityOf(body, o.replace_vertices[i], PK_CLASS_vertex);
        // A coordinate that is not finite is refused as a bad argument here, before it can enter
        // the distance checks and come out as a modelling failure.
        for (double c : o.replace_points[i].coord)
            Require(std::isfinite(c), PK_ERROR_bad_value);
        planner.GivePoint(TopoDS::Vertex(TopolOf(o.replace_vertices[i]).shape),
                          PntOf(o.replace_points[i]),
                          ToleranceAt(o.vertex_precisions, i, tolerance));
    }
}

// Every old face, edge and vertex to its rebuilt image.
Handle(BRepTools_History) HistoryOf(const BodyData& body, const BRepTools_Modifier& modifier) {
    Handle(BRepTools_History) history = new BRepTools_History;
    for (const auto* list : {&body.faces, &body.edges, &body.vertices})
        for (PK_ENTITY_t tag : *list) {
            const TopoDS_Shape& old = TopolOf(tag).shape;
            const TopoDS_Shape& image = modifier.ModifiedShape(old);
            if (!image.IsSame(old))
                history->AddModified(old, image);
        }
    return history;
}

const PK_FACE_replace_surfs_o_t kDefaultReplace;

}  // namespace

extern "C" {

PK_ERROR_code_t PK_FACE_replace_surfs_3(int n_faces, const PK_FACE_t* faces,
                                        const PK_SURF_t* surfaces, const PK_LOGICAL_t* senses,
                                        double tolerance, const PK_FACE_replace_surfs_o_t* options,
                                        PK_TOPOL_track_r_t* tracking, PK_TOPOL_local_r_t* local) {
    // Both outputs are given a definite value before Guarded, so a refusal leaves an empty
    // tracking record and a failed status instead of whatever the caller's memory held.
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    OutputLocal(local, PK_local_status_failed_c);
    return Guarded(
        "PK_FACE_replace_surfs_3",
        [&] {
            const PK_FACE_replace_surfs_o_t& o = OptionsOf(options, kDefaultReplace);
            // The count and the pointers are checked before faces[0] is read. The first face names
            // the body, and the loop below holds the others to it.
            Require(n_faces > 0, PK_ERROR_bad_value);
            RequireArgument(faces);
            RequireArgument(surfaces);
            RequireArgument(senses);
            Require(Positive(tolerance), PK_ERROR_bad_value);
            const PK_BODY_t body = RecordOfClass(faces[0], PK_CLASS_face).body;
            RequireDistinct(n_faces, faces);
            const BodyData& data = BodyOf(body);
            Planner planner(data, tolerance);
            for (int i = 0; i < n_faces; ++i)
                RequireEntityOf(body, faces[i], PK_CLASS_face);
            AddGivenEdges(planner, body, o, tolerance);
            AddGivenVertices(planner, body, o, tolerance);
            for (int i = 0; i < n_faces; ++i)
                planner.ReplaceSurface(faces[i], TopoDS::Face(TopolOf(faces[i]).shape),
                                       SurfaceEntity(surfaces[i]), senses[i] != PK_LOGICAL_false);
            // Build throws if a curve, point or range cannot be had within tolerance, so the
            // modifier starts only from a complete plan.
            Handle(SurfaceReplacement) replacement = new SurfaceReplacement(planner.Build());
            BRepTools_Modifier modifier(data.shape, replacement);
            // Both answers are needed: the modifier may finish its run even though a pcurve it was
            // handed does not follow its edge.
            Require(modifier.IsDone() && !replacement->Failed(), PK_ERROR_modelling_failed,
                    faces[0]);
            TopoDS_Shape rebuilt = modifier.ModifiedShape(data.shape);
            // The history is an argument, so it is complete before CommitInPlace starts to change
            // the body. The status written here replaces the failed one set at the start.
            OutputLocal(local, LocalStatusOf(CommitInPlace(body, rebuilt,
                                                           {HistoryOf(data, modifier)}, tracking)));
        },
        n_faces, faces, surfaces, senses, tolerance, options);
}

}  // extern "C"
