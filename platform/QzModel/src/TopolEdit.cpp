// Topology edits through ShapeUpgrade_UnifySameDomain, BRepTools_ReShape, BRepAlgoAPI_Splitter,
// BRepLib_FindSurface and BRepFill_Filling, each on new shapes or copies. Everything is built and
// checked before one Edit commits it; refusals throw PkFailure and change nothing.
#include "QzModel/PK_topol_edit.h"

#include "ModellingResult.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFill_Filling.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Precision.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cstddef>
#include <map>
#include <numeric>
#include <set>

using namespace qzmodel;

namespace {

// Callers fill these option structs themselves, so the byte offsets are pinned at compile time: a
// field inserted or widened in the header stops the build instead of silently shifting what the
// later fields mean.
static_assert(offsetof(PK_FACE_make_sheet_bodies_o_t, connected) == 4);
static_assert(offsetof(PK_FACE_make_sheet_bodies_o_t, option8) == 8);
static_assert(offsetof(PK_FACE_make_sheet_bodies_o_t, option12) == 12);
static_assert(offsetof(PK_FACE_make_sheet_bodies_o_t, option16) == 16);
static_assert(offsetof(PK_FACE_make_sheet_bodies_o_t, option20) == 20);
static_assert(offsetof(PK_FACE_make_sheet_bodies_o_t, option24) == 24);
static_assert(offsetof(PK_FACE_delete_from_sheet_o_t, allow_disjoint) == 4);

// These are constants without an initialiser, which compiles only because the option types give
// their own members default values. The entry points hand them to OptionsOf together with the
// caller's pointer.
const PK_BODY_set_type_o_t kDefaultSetType;
const PK_FACE_make_sheet_bodies_o_t kDefaultSheets;
const PK_FACE_delete_from_sheet_o_t kDefaultDeleteFromSheet;

// Distinct entities of one class and one body; answers that body.
PK_BODY_t OwnerOfAll(int n, const PK_ENTITY_t* tags, PK_CLASS_t cls) {
    // The count is checked before the first tag is read, so an empty list is refused rather than
    // read past its end.
    Require(n > 0, PK_ERROR_bad_value);
    RequireArgument(tags);
    PK_BODY_t body = RecordOfClass(tags[0], cls).body;
    // The loop starts at 0 again because the first tag needs the duplicate test too. With tags {5,
    // 7, 5} the call throws at i = 0, since 5 is counted twice. The count makes this quadratic in
    // n.
    for (int i = 0; i < n; ++i) {
        Require(RecordOfClass(tags[i], cls).body == body, PK_ERROR_bad_value, tags[i]);
        Require(std::count(tags, tags + n, tags[i]) == 1, PK_ERROR_bad_value, tags[i]);
    }
    return body;
}

// Gives the body the shape through one Edit, tags following the history.
void Replace(PK_BODY_t body, const TopoDS_Shape& shape, const Handle(BRepTools_History) & history,
             PK_BODY_type_t type = 0) {
    // Callers pass a null history when the new shape is made of the same sub-shapes as the old
    // one, and leave the type at 0 when they name none. Checks belong before this call, since the
    // commit follows at once.
    Edit edit(RecordOf(body).partition);
    ReplaceBodyShape(edit, body, shape, history, {}, type);
    edit.Commit();
}

// ---------------------------------------------------------------- faces into new bodies
// Sets of faces joined through edges; with `manifoldOnly` only through edges exactly two of
// them share.
std::vector<std::vector<TopoDS_Face>> ConnectedSets(const std::vector<TopoDS_Face>& faces,
                                                    bool manifoldOnly) {
    // A union-find over face indices: each face starts as its own root, and each shared edge
    // merges the sets of its faces. With faces 0, 1, 2 and one edge shared by 0 and 1, the result
    // is {0, 1} and {2}.
    std::vector<int> set(faces.size());
    std::iota(set.begin(), set.end(), 0);
    auto root = [&](int i) {
        // The path is shortened while climbing. For the chain 3 to 2 to 1 to 0, root(3) first
        // points 3 at 1, moves to 1, then reaches 0, so later lookups from 3 take fewer steps.
        while (set[i] != i)
            i = set[i] = set[set[i]];
        return i;
    };
    // Serves here only to number the edges. Its keys ignore orientation, so an edge that two faces
    // use in opposite directions gets one index.
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    for (const TopoDS_Face& face : faces)
        TopExp::MapShapesAndUniqueAncestors(face, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    // MapShapes lists an edge once per face, so a seam that a face uses twice adds that face once
    // and doesn't look like an edge shared by two faces.
    std::map<int, std::vector<int>> users;  // edge index to face indices
    for (size_t i = 0; i < faces.size(); ++i) {
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(faces[i], TopAbs_EDGE, edges);
        for (int e = 1; e <= edges.Extent(); ++e)
            users[facesOfEdge.FindIndex(edges(e))].push_back(static_cast<int>(i));
    }
    for (const auto& [edge, using_] : users) {
        // An edge with one user joins nothing. Where three faces meet at an edge, the size is 3:
        // with `manifoldOnly` the edge is passed over, without it all three faces fall into one
        // set.
        if (using_.size() < 2 || (manifoldOnly && using_.size() != 2))
            continue;
        // The roots are merged, not the faces themselves, so sets already joined through earlier
        // edges come along whole.
        for (int other : using_)
            set[root(other)] = root(using_.front());
    }
    // Roots are final only after all edges are handled, so grouping waits until here. The map
    // orders the sets by root index, and faces inside a set keep their input order.
    std::map<int, std::vector<TopoDS_Face>> grouped;
    for (size_t i = 0; i < faces.size(); ++i)
        grouped[root(static_cast<int>(i))].push_back(faces[i]);
    std::vector<std::vector<TopoDS_Face>> sets;
    for (auto& [first, group] : grouped)
        sets.push_back(std::move(group));
    return sets;
}

// A face copied into a new body: the source face's tag and the copy's shape.
struct FaceCopy {
    PK_FACE_t source;
    PK_BODY_t body;
    // Kept as a shape because the tag is looked up later, from the new body, once the Edit is
    // committed.
    TopoDS_Shape copy;
};

// A new body of copies of the faces of `source` (shared edges stay shared), its entities
// carrying copies of the attributes of the ones they copy; `copies` learns which face became
// which.
PK_BODY_t AddCopyOfFaces(Edit& edit, PK_BODY_t source, const std::vector<TopoDS_Face>& faces,
                         PK_BODY_type_t type, std::vector<FaceCopy>* copies = nullptr) {
    // The caller owns the Edit and commits it, so several bodies can be added in one step. The
    // faces go into a single holder first: a sheet gets a shell, any other type a compound.
    BRep_Builder builder;
    TopoDS_Shape holder;
    if (type == PK_BODY_type_sheet_c) {
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        holder = shell;
    } else {
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        holder = compound;
    }
    for (const TopoDS_Face& face : faces)
        builder.Add(holder, face);
    // Copying the holder in one go is what keeps an edge shared by two faces shared in the copy;
    // copying face by face would split it in two. The flags copy the geometry as well, so no curve
    // or surface is shared with the source, and leave out any mesh.
    BRepBuilderAPI_Copy copier(holder, Standard_True, Standard_False);
    // Only the faces and what they hold were copied; the copier throws for anything else.
    TopTools_IndexedMapOfShape copied;
    // The loop variable hides the body type parameter only inside this loop; CopyBody below still
    // receives the body type.
    for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
        TopExp::MapShapes(holder, type, copied);
    // Answers a null shape for anything outside the copied faces, such as the other faces of the
    // source body, so the copier is never asked about a shape it doesn't know.
    auto imageOf = [&](const TopoDS_Shape& shape) {
        if (!copied.Contains(shape))
            return TopoDS_Shape();
        const TopTools_ListOfShape& images = copier.Modified(shape);
        return images.IsEmpty() ? TopoDS_Shape() : images.First();
    };
    // The source body is only read here. Its shape stays as it is, and the new body is built from
    // the copier's result.
    PK_BODY_t body = CopyBody(edit, source, copier.Shape(), imageOf, type);
    if (copies)
        for (const TopoDS_Face& face : faces)
            copies->push_back({BodyOf(source).TagOf(face), body, imageOf(face)});
    return body;
}

// The order of the tags is kept. Callers have made sure the tags are faces, through OwnerOfAll, a
// class check or a body's own face list.
std::vector<TopoDS_Face> FaceShapes(int n, const PK_FACE_t* faces) {
    std::vector<TopoDS_Face> shapes;
    for (int i = 0; i < n; ++i)
        shapes.push_back(TopoDS::Face(TopolOf(faces[i]).shape));
    return shapes;
}

// One create record per copied face, the face it copies as original.
void OutputCopyTracking(const std::vector<FaceCopy>& copies, PK_TOPOL_track_r_t* tracking) {
    // Must run after the Edit is committed, because the tags of the copies are read from the new
    // bodies' records.
    std::vector<TrackEntry> entries;
    for (const FaceCopy& copy : copies)
        entries.push_back(
            {PK_TOPOL_track_create_c, {copy.source}, {BodyOf(copy.body).TagOf(copy.copy)}});
    OutputTrackEntries(entries, tracking);
}

// ---------------------------------------------------------------- face and edge deletion
TopoDS_Compound CompoundOf(const TopoDS_Shape& first, const std::vector<TopoDS_Shape>& more) {
    // An empty first shape is left out instead of added. With nothing to add at all the answer is
    // a valid compound without children, not a null shape, which PK_EDGE_delete_wireframe relies
    // on.
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    if (!IsEmpty(first))
        builder.Add(compound, first);
    for (const TopoDS_Shape& shape : more)
        builder.Add(compound, shape);
    return compound;
}

// The edges of `shape` outside every face of `kept`; with `laminarOnly` only those that one
// face of `shape` used (the boundary of a sheet).
std::vector<TopoDS_Shape> EdgesLeftBare(const TopoDS_Shape& shape, const TopoDS_Shape& kept,
                                        bool laminarOnly) {
    // Both maps ignore orientation, so an edge is found again in `kept` whichever way the
    // remaining face uses it.
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge, keptFacesOfEdge;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    TopExp::MapShapesAndUniqueAncestors(kept, TopAbs_EDGE, TopAbs_FACE, keptFacesOfEdge);
    std::vector<TopoDS_Shape> edges;
    for (int i = 1; i <= facesOfEdge.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(facesOfEdge.FindKey(i));
        const TopTools_ListOfShape* keptFaces = keptFacesOfEdge.Seek(edge);
        // An edge that a remaining face still uses isn't bare. Degenerated edges, such as the one
        // at a sphere's pole, have no curve in space and would mean nothing as wireframe.
        if ((keptFaces && !keptFaces->IsEmpty()) || BRep_Tool::Degenerated(edge))
            continue;
        int users = facesOfEdge(i).Extent();
        // No users means the edge was wireframe already; it is still part of the remaining shape
        // and would be added twice. For two squares joined at one edge, `laminarOnly` drops the
        // shared edge with its 2 users and answers the other 6 edges.
        if (users == 0 || (laminarOnly && users != 1))
            continue;
        edges.push_back(edge);
    }
    return edges;
}

// Removes the faces from the body. A general body keeps the edges left bare as wireframe; a
// sheet keeps only its remaining faces, and when none remains becomes the wire of its boundary.
void DeleteFaces(PK_BODY_t body, const std::vector<TopoDS_Face>& faces, bool allowDisjoint) {
    // The three outcomes are settled before the body is touched: a general body, a smaller sheet,
    // or a wire when a sheet loses its last face. Refusals come before the Replace at the end.
    const BodyData& data = BodyOf(body);
    bool general = data.type == PK_BODY_type_general_c;
    Require(general || data.type == PK_BODY_type_sheet_c, PK_ERROR_bad_value, body);
    BRepTools_ReShape reshape;
    for (const TopoDS_Face& face : faces)
        reshape.Remove(face);
    // Remove only notes the request; Apply builds the new shape and leaves the body's own shape
    // alone. Edges of a removed face survive here only where something else still uses them.
    TopoDS_Shape rest = reshape.Apply(data.shape);
    bool facesRemain = TopExp_Explorer(rest, TopAbs_FACE).More();
    TopoDS_Shape result;
    PK_BODY_type_t type = PK_BODY_type_general_c;
    if (general) {
        // Taking a face out takes along the edges that it alone held, so they are collected from
        // the old shape and put back beside what remains.
        result = CompoundOf(rest, EdgesLeftBare(data.shape, rest, false));
    } else if (facesRemain) {
        std::vector<TopoDS_Face> left;
        for (TopExp_Explorer face(rest, TopAbs_FACE); face.More(); face.Next())
            left.push_back(TopoDS::Face(face.Current()));
        // Faces count as connected through any shared edge, also one where more than two meet,
        // hence `false`. A strip of three faces losing its middle one yields two sets and is
        // refused unless disjoint sheets are allowed.
        Require(allowDisjoint || ConnectedSets(left, false).size() == 1, PK_ERROR_bad_value, body);
        result = rest;
        type = PK_BODY_type_sheet_c;
    } else {
        BRep_Builder builder;
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        // The old boundary edges are added as found, without being chained. A sheet with a hole
        // therefore gives one wire that holds both the outer loop and the loop of the hole.
        for (const TopoDS_Shape& edge : EdgesLeftBare(data.shape, rest, true))
            builder.Add(wire, edge);
        result = wire;
        type = PK_BODY_type_wire_c;
    }
    Replace(body, result, reshape.History(), type);
}

// ---------------------------------------------------------------- wire edges
void RequireWireEdge(PK_EDGE_t edge) {
    // An edge missing from the map and an edge with an empty face list both count as wireframe.
    // Only an edge that some face uses is refused.
    const Record& record = RecordOfClass(edge, PK_CLASS_edge);
    const TopTools_ListOfShape* faces = BodyOf(record.body).FacesOfEdge().Seek(TopolOf(edge).shape);
    Require(!faces || faces->IsEmpty(), PK_ERROR_bad_value, edge);
}

// The shape with the listed edges replaced (each replacement used as it is oriented);
// containers are new, since a shape a record holds never changes.
TopoDS_Shape WithEdgesReplaced(const TopoDS_Shape& shape,
                               const TopTools_DataMapOfShapeShape& replacementOf) {
    // The lookup ignores orientation, so the edge is found however the wire uses it. The
    // replacement is returned with its own orientation, which overrides the one in the old wire.
    // Edges not listed pass through unchanged.
    if (shape.ShapeType() == TopAbs_EDGE) {
        const TopoDS_Shape* replacement = replacementOf.Seek(shape);
        return replacement ? *replacement : shape;
    }
    // Only compounds and wires are opened. Faces, shells and loose vertices go into the new
    // container as they are, so edges inside a face are never exchanged.
    if (shape.ShapeType() != TopAbs_COMPOUND && shape.ShapeType() != TopAbs_WIRE)
        return shape;
    TopoDS_Shape rebuilt = shape.EmptyCopied();
    BRep_Builder builder;
    // The iterator yields each child with the container's placement and orientation applied, and
    // Add takes them off again relative to `rebuilt`, which has the same ones. The child ends up
    // where it was.
    for (TopoDS_Iterator child(shape); child.More(); child.Next())
        builder.Add(rebuilt, WithEdgesReplaced(child.Value(), replacementOf));
    // An empty copy starts without the closed flag, so it is carried over by hand.
    rebuilt.Closed(shape.Closed());
    return rebuilt;
}

// A new edge on the reversed curve between the same vertices: it runs the other way. Built
// without touching the vertices, which records hold.
TopoDS_Edge ReversedEdge(const TopoDS_Edge& edge) {
    // Working on the forward edge makes start, end and parameter range agree with the direction of
    // the curve, whatever orientation the caller passed.
    TopoDS_Edge forward = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
    double first = 0, last = 0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(forward, first, last);
    // An edge may lack a curve in space, and then there is nothing to reverse.
    Require(!curve.IsNull(), PK_ERROR_bad_value);
    Handle(Geom_Curve) reversed = curve->Reversed();
    TopoDS_Vertex start, end;
    TopExp::Vertices(forward, start, end);
    BRep_Builder builder;
    TopoDS_Edge made;
    builder.MakeEdge(made, reversed, BRep_Tool::Tolerance(forward));
    // The old end vertex becomes the new start and the other way round. In an edge the FORWARD
    // vertex marks the start and the REVERSED one the end.
    builder.Add(made, end.Oriented(TopAbs_FORWARD));
    builder.Add(made, start.Oriented(TopAbs_REVERSED));
    // The bounds swap places because reversal flips their order. On a line, where the reversed
    // parameter of u is -u, the range 2 to 5 becomes -5 to -2.
    builder.Range(made, reversed->ReversedParameter(last), reversed->ReversedParameter(first));
    return made;
}

// Gives the wire body the edges as oriented: an edge to run the other way is replaced by its
// reversed copy, which keeps its tag.
void Reorient(PK_BODY_t body, const std::vector<TopoDS_Edge>& edges) {
    // The orientation of each listed edge is the request: FORWARD means run along the existing
    // curve, anything else means run against it. Edges of the body that aren't listed stay as they
    // are.
    TopTools_DataMapOfShapeShape replacementOf;
    Handle(BRepTools_History) history = new BRepTools_History;
    for (const TopoDS_Edge& edge : edges) {
        if (edge.Orientation() == TopAbs_FORWARD) {
            // Binding an edge to itself still has an effect: if the wire held it reversed, the
            // rebuilt wire uses it forward. It is the same edge, so the history needs no entry.
            replacementOf.Bind(edge, edge);
            continue;
        }
        TopoDS_Edge reversed = ReversedEdge(edge);
        replacementOf.Bind(edge, reversed);
        // Without this entry the old edge would look unrelated to its reversed copy, and the tag
        // could not follow.
        history->AddModified(edge, reversed);
    }
    Replace(body, WithEdgesReplaced(BodyOf(body).shape, replacementOf), history);
}

// The wire's edges in chain order from `start` (as it runs) onwards, then back from its start,
// each oriented to follow it, up to a vertex where the wire branches or the loop closes.
struct Chain {
    std::vector<TopoDS_Edge> edges;  // oriented to follow the start edge
    // Set when the forward walk comes back to the start edge, or when that edge is a loop by
    // itself. The backward walk never sets it.
    bool closed = false;
};
Chain ChainFrom(const BodyData& data, const TopoDS_Edge& start) {
    const TopTools_IndexedDataMapOfShapeListOfShape& edgesOfVertex = data.EdgesOfVertex();
    Chain chain;
    chain.edges.push_back(start);
    // A full circle, for example, begins and ends at one vertex. It is a complete loop by itself
    // and there is no neighbour to walk to.
    if (BRep_Tool::IsClosed(start)) {
        chain.closed = true;
        return chain;
    }
    TopTools_IndexedMapOfShape seen;
    seen.Add(start);
    // Steps over a vertex to the other edge there. The walk goes on only if exactly two distinct
    // edges meet: one means the wire ends, three or more mean it branches, and both answer a null
    // edge.
    auto next = [&](const TopoDS_Vertex& at, const TopoDS_Shape& from) -> TopoDS_Edge {
        const TopTools_ListOfShape* edges = edgesOfVertex.Seek(at);
        if (!edges)
            return {};
        // The map folds repeated entries of the same edge, so the count below is one of edges and
        // not of uses.
        TopTools_IndexedMapOfShape distinct;
        for (const TopoDS_Shape& edge : *edges)
            distinct.Add(edge);
        if (distinct.Extent() != 2)
            return {};
        return TopoDS::Edge(distinct(1).IsSame(from) ? distinct(2) : distinct(1));
    };
    // Forwards: each next edge starts where the last one ends.
    TopoDS_Edge last = start;
    for (;;) {
        // Here the orientation counts, so this is the end in walking direction. For an edge turned
        // to REVERSED it is the vertex where its curve starts.
        TopoDS_Vertex end = TopExp::LastVertex(last, Standard_True);
        TopoDS_Edge edge = next(end, last);
        if (edge.IsNull())
            break;
        if (edge.IsSame(start)) {
            chain.closed = true;
            return chain;
        }
        // Each pass adds an edge not seen before, so the walk must end.
        if (seen.Contains(edge))
            break;
        // Here the orientation is ignored, to ask which way the curve itself runs. Arriving at B,
        // an edge drawn from C to B has C as its first vertex, so it is used REVERSED and leads
        // from B to C.
        bool along = TopExp::FirstVertex(edge, Standard_False).IsSame(end);
        TopoDS_Edge oriented =
            TopoDS::Edge(edge.Oriented(along ? TopAbs_FORWARD : TopAbs_REVERSED));
        chain.edges.push_back(oriented);
        seen.Add(edge);
        last = oriented;
    }
    // Backwards: each earlier edge ends where the first one starts.
    TopoDS_Edge first = start;
    // Reached only when the forward walk found an open end. For a wire e1, e2, e3 started at e2,
    // the forward walk gives e2, e3 and this one puts e1 in front.
    for (;;) {
        TopoDS_Vertex begin = TopExp::FirstVertex(first, Standard_True);
        TopoDS_Edge edge = next(begin, first);
        if (edge.IsNull() || seen.Contains(edge))
            break;
        // The mirror of the forward test: the earlier edge must end at `begin`, so it stays
        // forward if its own curve ends there.
        bool along = TopExp::LastVertex(edge, Standard_False).IsSame(begin);
        TopoDS_Edge oriented =
            TopoDS::Edge(edge.Oriented(along ? TopAbs_FORWARD : TopAbs_REVERSED));
        chain.edges.insert(chain.edges.begin(), oriented);
        seen.Add(edge);
        first = oriented;
    }
    return chain;
}

// ---------------------------------------------------------------- faces from wires
// A face on the surface the wire lies on, else on a surface fitted to it; built on a copy of
// the wire, since pcurves are added to its edges.
struct FilledWire {
    TopoDS_Face face;
    // Leads from the edges of the wire passed in to the edges the face really has, so that their
    // tags can be carried on.
    Handle(BRepTools_History) history;
};
FilledWire FaceFilling(const std::vector<TopoDS_Edge>& loop, PK_ENTITY_t blame) {
    // Expects the edges in chain order and forming a loop, which the caller has checked. The
    // builder doesn't test this, and the closed flag is set by hand because adding edges doesn't
    // set it.
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (const TopoDS_Edge& edge : loop)
        builder.Add(wire, edge);
    wire.Closed(Standard_True);
    ShapeCopy copy = CopyForAlgorithm(wire);
    TopoDS_Wire copied = TopoDS::Wire(copy.shape);
    Handle(Geom_Surface) surface;
    // The search isn't limited to planes: any surface found to carry the edges within the
    // tolerance will do. The last flag asks for a closed wire.
    BRepLib_FindSurface finder(copied, Precision::Confusion(), Standard_False, Standard_True);
    if (finder.Found()) {
        surface = finder.Surface();
        // The finder reports the surface and its placement apart, while the face maker below takes
        // a bare surface. The placement is therefore worked into a transformed copy.
        if (!finder.Location().IsIdentity())
            surface = Handle(Geom_Surface)::DownCast(
                surface->Transformed(finder.Location().Transformation()));
    } else {
        BRepFill_Filling filling;
        // GeomAbs_C0 asks only that the surface pass through the edges, with no condition on
        // tangency.
        for (TopoDS_Iterator edge(copied); edge.More(); edge.Next())
            filling.Add(TopoDS::Edge(edge.Value()), GeomAbs_C0);
        filling.Build();
        Require(filling.IsDone(), PK_ERROR_modelling_failed, blame);
        // Only the fitted surface is taken. The face is made anew on the copied wire, so its edges
        // are ones the copy's history knows.
        surface = BRep_Tool::Surface(filling.Face());
    }
    // The last flag has the maker turn the face if the wire would otherwise bound the infinite
    // side of the surface.
    BRepBuilderAPI_MakeFace maker(surface, copied, Standard_True);
    Require(maker.IsDone(), PK_ERROR_modelling_failed, blame);
    ShapeFix_Face fixer(maker.Face());
    // The context records what the fixer replaces, so it has to be set before Perform; without it
    // those changes couldn't be followed.
    Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape;
    fixer.SetContext(context);
    fixer.FixOrientationMode() = 1;
    fixer.Perform();
    TopoDS_Face face = fixer.Face();
    // The fixer may have replaced edges; what it changed is followed like the copy.
    Handle(BRepTools_History) fixing = context->History();
    // The order of the histories matters: original edge to copied edge first, then copied edge to
    // fixed edge.
    return {face, ChainedHistory({wire}, {copy.history, fixing})};
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_TOPOL_delete_redundant(PK_TOPOL_t topol) {
    return Guarded(
        "PK_TOPOL_delete_redundant",
        [&] {
            const Record& record = RecordOf(topol);
            Require(record.cls == PK_CLASS_body || record.cls == PK_CLASS_edge,
                    PK_ERROR_wrong_class, topol);
            PK_BODY_t body = record.cls == PK_CLASS_body ? topol : record.body;
            const BodyData& data = BodyOf(body);
            // The flags ask to merge edges and faces that share the same geometry, but not to join
            // B-spline pieces into one curve.
            ShapeUpgrade_UnifySameDomain unify(data.shape, Standard_True, Standard_True,
                                               Standard_False);
            if (record.cls == PK_CLASS_edge) {
                // Only the edge itself and the vertices at its ends may go.
                const TopoDS_Shape& edge = TopolOf(topol).shape;
                // The tool takes a list of what must stay, so the list is everything except the
                // edge and its end vertices. It has to be given before Build.
                TopTools_MapOfShape keep;
                TopTools_IndexedMapOfShape all;
                TopExp::MapShapes(data.shape, TopAbs_EDGE, all);
                TopExp::MapShapes(data.shape, TopAbs_VERTEX, all);
                for (int i = 1; i <= all.Extent(); ++i) {
                    bool ofEdge = all(i).IsSame(edge);
                    for (TopoDS_Iterator v(edge); v.More() && !ofEdge; v.Next())
                        ofEdge = all(i).IsSame(v.Value());
                    if (!ofEdge)
                        keep.Add(all(i));
                }
                unify.KeepShapes(keep);
            }
            unify.Build();
            TopoDS_Shape merged = unify.Shape();
            Require(!IsEmpty(merged), PK_ERROR_modelling_failed, topol);
            // A merge that fails the check is refused here, before Replace, so the body keeps its
            // old shape.
            CheckedShape checked = CheckAndMend(merged);
            Require(checked.check != ResultCheck::failed, PK_ERROR_modelling_failed, topol);
            // The check may have mended the shape, so its history is chained after that of the
            // merge. The body keeps the type it had, even if its shape would suggest another.
            Replace(body, checked.shape,
                    ChainedHistory({data.shape}, {unify.History(), checked.mending}), data.type);
        },
        topol);
}

PK_ERROR_code_t PK_BODY_set_type(PK_BODY_t body, PK_BODY_type_t type,
                                 const PK_BODY_set_type_o_t* options) {
    return Guarded(
        "PK_BODY_set_type",
        [&] {
            OptionsOf(options, kDefaultSetType);
            RecordOfClass(body, PK_CLASS_body);
            const BodyData& data = BodyOf(body);
            PK_BODY_type_t own = BodyTypeOfShape(data.shape);
            // Any body may be made general, and a general one may return to the type its shape
            // has. A sheet can go to general and back to sheet, but not to wire.
            Require(type == PK_BODY_type_general_c || type == own, PK_ERROR_bad_value, body);
            if (type != data.type)
                Replace(body, data.shape, nullptr, type);
        },
        body, type);
}

PK_ERROR_code_t PK_FACE_make_sheet_bodies(int n_faces, const PK_FACE_t* faces,
                                          const PK_FACE_make_sheet_bodies_o_t* options,
                                          int* n_bodies, PK_BODY_t** bodies,
                                          PK_TOPOL_track_r_t* tracking) {
    // Cleared before any check, so a refused call leaves an empty tracking result and not whatever
    // the caller had there.
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    return Guarded(
        "PK_FACE_make_sheet_bodies",
        [&] {
            const PK_FACE_make_sheet_bodies_o_t& o = OptionsOf(options, kDefaultSheets);
            RequireArgument(n_bodies);
            RequireArgument(bodies);
            PK_BODY_t source = OwnerOfAll(n_faces, faces, PK_CLASS_face);
            std::vector<TopoDS_Face> shapes = FaceShapes(n_faces, faces);
            std::vector<std::vector<TopoDS_Face>> sets;
            // With `connected`, faces that share an edge go into one sheet; otherwise each face
            // becomes a sheet of its own. Three faces of which two touch give two bodies or three.
            if (o.connected)
                sets = ConnectedSets(shapes, false);
            else
                for (const TopoDS_Face& face : shapes)
                    sets.push_back({face});
            // One Edit takes all the new bodies, so they are committed together.
            Edit edit(RecordOf(source).partition);
            std::vector<PK_BODY_t> made;
            std::vector<FaceCopy> copies;
            for (const auto& set : sets)
                made.push_back(AddCopyOfFaces(edit, source, set, PK_BODY_type_sheet_c, &copies));
            edit.Commit();
            // Tracking and output come after the commit, as the tags of the copied faces are read
            // from the new bodies.
            OutputCopyTracking(copies, tracking);
            OutputArray(made, n_bodies, bodies);
        },
        n_faces, n_faces > 0 && faces ? faces[0] : 0);
}

PK_ERROR_code_t PK_TOPOL_make_general_body(int n_topols, const PK_TOPOL_t* topols, PK_BODY_t* body,
                                           int* n_statuses, int** statuses) {
    return Guarded(
        "PK_TOPOL_make_general_body",
        [&] {
            RequireArgument(body);
            // Despite the general parameter type only faces are accepted, all distinct and from
            // one body. They are copied, so the source body keeps them.
            PK_BODY_t source = OwnerOfAll(n_topols, topols, PK_CLASS_face);
            Edit edit(RecordOf(source).partition);
            *body =
                AddCopyOfFaces(edit, source, FaceShapes(n_topols, topols), PK_BODY_type_general_c);
            edit.Commit();
            // The statuses are optional and hold a 0 for each input, since any unfit input has
            // already refused the whole call.
            if (n_statuses && statuses)
                OutputArray(std::vector<int>(static_cast<size_t>(n_topols), 0), n_statuses,
                            statuses);
        },
        n_topols, n_topols > 0 && topols ? topols[0] : 0);
}

PK_ERROR_code_t PK_BODY_make_manifold_bodies(PK_BODY_t body, int* n_bodies, PK_BODY_t** bodies) {
    return Guarded(
        "PK_BODY_make_manifold_bodies",
        [&] {
            RequireArgument(n_bodies);
            RequireArgument(bodies);
            RecordOfClass(body, PK_CLASS_body);
            const BodyData& data = BodyOf(body);
            // A body without faces, such as a wire, has nothing to make a sheet from.
            Require(!data.faces.empty(), PK_ERROR_bad_value, body);
            std::vector<TopoDS_Face> faces =
                FaceShapes(static_cast<int>(data.faces.size()), data.faces.data());
            Edit edit(RecordOf(body).partition);
            std::vector<PK_BODY_t> made;
            // Sets are joined only across edges with exactly two faces. Three faces that meet at a
            // single common edge and touch nowhere else give three bodies. The original body stays
            // beside the new ones.
            for (const auto& set : ConnectedSets(faces, true))
                made.push_back(AddCopyOfFaces(edit, body, set, PK_BODY_type_sheet_c));
            edit.Commit();
            OutputArray(made, n_bodies, bodies);
        },
        body);
}

PK_ERROR_code_t PK_FACE_delete_from_sheet(int n_faces, const PK_FACE_t* faces,
                                          const PK_FACE_delete_from_sheet_o_t* options,
                                          int* n_bodies, PK_BODY_t** bodies) {
    return Guarded(
        "PK_FACE_delete_from_sheet",
        [&] {
            const PK_FACE_delete_from_sheet_o_t& o = OptionsOf(options, kDefaultDeleteFromSheet);
            PK_BODY_t body = OwnerOfAll(n_faces, faces, PK_CLASS_face);
            // The body is changed in place and keeps its tag, also when the remaining faces fall
            // apart. It isn't split, so at most this one body is answered below.
            DeleteFaces(body, FaceShapes(n_faces, faces), o.allow_disjoint);
            if (n_bodies && bodies)
                OutputArray(std::vector<PK_BODY_t>{body}, n_bodies, bodies);
        },
        n_faces, n_faces > 0 && faces ? faces[0] : 0);
}

PK_ERROR_code_t PK_FACE_delete_from_gen_body(int n_faces, const PK_FACE_t* faces) {
    return Guarded(
        "PK_FACE_delete_from_gen_body",
        [&] {
            PK_BODY_t body = OwnerOfAll(n_faces, faces, PK_CLASS_face);
            // DeleteFaces would take a sheet as well, so the narrower rule is enforced here. The
            // `true` below has no effect on a general body, whose faces need not be connected.
            Require(BodyOf(body).type == PK_BODY_type_general_c, PK_ERROR_bad_value, body);
            DeleteFaces(body, FaceShapes(n_faces, faces), true);
        },
        n_faces, n_faces > 0 && faces ? faces[0] : 0);
}

PK_ERROR_code_t PK_FACE_delete_from_sheet_body(PK_FACE_t face) {
    return Guarded(
        "PK_FACE_delete_from_sheet_body",
        [&] {
            PK_BODY_t body = RecordOfClass(face, PK_CLASS_face).body;
            Require(BodyOf(body).type == PK_BODY_type_sheet_c, PK_ERROR_bad_value, body);
            // Disjoint remains are always accepted here. Removing the last face leaves the body as
            // the wire of its boundary.
            DeleteFaces(body, FaceShapes(1, &face), true);
        },
        face);
}

PK_ERROR_code_t PK_EDGE_delete_wireframe(int n_edges, const PK_EDGE_t* edges) {
    return Guarded(
        "PK_EDGE_delete_wireframe",
        [&] {
            PK_BODY_t body = OwnerOfAll(n_edges, edges, PK_CLASS_edge);
            BRepTools_ReShape reshape;
            // Each edge is checked as it is noted for removal. Nothing is applied until the loop
            // ends, so one edge used by a face refuses the call with the body unchanged.
            for (int i = 0; i < n_edges; ++i) {
                RequireWireEdge(edges[i]);
                reshape.Remove(TopolOf(edges[i]).shape);
            }
            const BodyData& data = BodyOf(body);
            TopoDS_Shape rest = reshape.Apply(data.shape);
            // With every edge removed there may be no shape left at all; the body then gets an
            // empty compound in place of a null shape.
            if (rest.IsNull())
                rest = CompoundOf(TopoDS_Shape(), {});
            // Vertices the edges alone used go with them (BodyTypeOfShape sees none loose).
            Replace(body, rest, reshape.History(),
                    data.type == PK_BODY_type_general_c ? data.type : PK_BODY_type_t(0));
        },
        n_edges, n_edges > 0 && edges ? edges[0] : 0);
}

PK_ERROR_code_t PK_EDGE_reverse(PK_EDGE_t edge) {
    return Guarded(
        "PK_EDGE_reverse",
        [&] {
            RequireWireEdge(edge);
            PK_BODY_t body = RecordOf(edge).body;
            // Marking the edge REVERSED is the request to Reorient to put the reversed copy in its
            // place. The other edges of the wire keep their direction.
            Reorient(body, {TopoDS::Edge(TopolOf(edge).shape.Oriented(TopAbs_REVERSED))});
        },
        edge);
}

PK_ERROR_code_t PK_EDGE_propagate_orientation(PK_EDGE_t edge) {
    return Guarded(
        "PK_EDGE_propagate_orientation",
        [&] {
            RequireWireEdge(edge);
            PK_BODY_t body = RecordOf(edge).body;
            // Set to forward whatever way the wire holds it, because this edge sets the direction
            // for the others. The chain stops at a branch, so edges beyond it are left alone.
            TopoDS_Edge start = TopoDS::Edge(TopolOf(edge).shape.Oriented(TopAbs_FORWARD));
            Reorient(body, ChainFrom(BodyOf(body), start).edges);
        },
        edge);
}

PK_ERROR_code_t PK_EDGE_imprint_point(PK_EDGE_t edge, PK_POINT_t point, PK_VERTEX_t* new_vertex,
                                      PK_EDGE_t* new_edge) {
    return Guarded(
        "PK_EDGE_imprint_point",
        [&] {
            RequireArgument(new_vertex);
            RequireArgument(new_edge);
            PK_BODY_t body = RecordOfClass(edge, PK_CLASS_edge).body;
            gp_Pnt at = PointOf(point);
            const TopoDS_Edge& shape = TopoDS::Edge(TopolOf(edge).shape);
            // Never below Precision::Confusion(), so a point that differs from the edge only by
            // rounding still counts as lying on it.
            double tolerance = std::max(BRep_Tool::Tolerance(shape), Precision::Confusion());
            const BodyData& data = BodyOf(body);
            // A point at an existing end vertex answers that vertex and no new edge, without an
            // Edit. Splitting there would leave a piece shorter than the tolerance.
            for (TopoDS_Iterator vertex(shape); vertex.More(); vertex.Next())
                if (BRep_Tool::Pnt(TopoDS::Vertex(vertex.Value())).Distance(at) <=
                    std::max(tolerance, BRep_Tool::Tolerance(TopoDS::Vertex(vertex.Value())))) {
                    *new_vertex = data.TagOf(vertex.Value());
                    *new_edge = 0;
                    return;
                }
            double first = 0, last = 0;
            Handle(Geom_Curve) curve = BRep_Tool::Curve(shape, first, last);
            Require(!curve.IsNull(), PK_ERROR_bad_value, edge);
            // The projection is kept to the edge's own range, so a point on the extended curve
            // beyond its ends doesn't count. The number of solutions is tested first because
            // asking for a distance without one throws.
            GeomAPI_ProjectPointOnCurve projection(at, curve, first, last);
            Require(projection.NbPoints() > 0 && projection.LowerDistance() <= tolerance,
                    PK_ERROR_bad_value, edge);
            // The vertex is placed at the foot on the curve, not at the point given, which may be
            // off by up to the tolerance.
            TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(projection.NearestPoint()).Vertex();
            BRepAlgoAPI_Splitter splitter;
            TopTools_ListOfShape arguments, tools;
            // The whole body is split and not just the edge, so the faces around it take up the
            // same new vertex.
            arguments.Append(Unshared(data.shape));
            tools.Append(vertex);
            splitter.SetArguments(arguments);
            splitter.SetTools(tools);
            splitter.SetNonDestructive(Standard_True);  // the inputs are shared with marks
            splitter.Build();
            Require(splitter.IsDone() && !splitter.HasErrors(), PK_ERROR_modelling_failed, edge);
            // The tags are copied into a set before the commit, because they can be told from the
            // new ones only by comparison afterwards.
            std::set<PK_ENTITY_t> before(data.edges.begin(), data.edges.end());
            before.insert(data.vertices.begin(), data.vertices.end());
            Require(CommitInPlace(body, splitter.Shape(), {splitter.History()}, nullptr) !=
                        ResultCheck::failed,
                    PK_ERROR_modelling_failed, edge);
            *new_vertex = *new_edge = 0;
            // The record is fetched again after the commit. With edges {3, 4} before and {3, 4, 9}
            // after, 9 is the new edge; the piece that kept its old tag isn't reported.
            const BodyData& after = BodyOf(body);
            for (PK_EDGE_t made : after.edges)
                if (!before.count(made))
                    *new_edge = made;
            for (PK_VERTEX_t made : after.vertices)
                if (!before.count(made))
                    *new_vertex = made;
        },
        edge, point);
}

PK_ERROR_code_t PK_EDGE_make_faces_from_wire(int n_edges, const PK_EDGE_t* edges,
                                             const PK_LOGICAL_t* senses, const int* shared_loop,
                                             int* n_faces, PK_FACE_t** faces) {
    (void)senses;
    (void)shared_loop;
    return Guarded(
        "PK_EDGE_make_faces_from_wire",
        [&] {
            RequireArgument(n_faces);
            RequireArgument(faces);
            PK_BODY_t body = OwnerOfAll(n_edges, edges, PK_CLASS_edge);
            RequireWireEdge(edges[0]);
            const BodyData& data = BodyOf(body);
            // The loop is traced from the first edge, taken forward, which also sets the direction
            // in which the boundary runs.
            Chain loop =
                ChainFrom(data, TopoDS::Edge(TopolOf(edges[0]).shape.Oriented(TopAbs_FORWARD)));
            // FaceFilling marks its wire as closed without testing it, so an open chain has to be
            // refused here.
            Require(loop.closed, PK_ERROR_bad_value, edges[0]);
            FilledWire filled = FaceFilling(loop.edges, edges[0]);
            // Wire edges outside the loop stay as wireframe of a general body.
            std::vector<TopoDS_Shape> others;
            // Compared by identity without orientation, since the chain may hold an edge turned
            // round.
            for (PK_EDGE_t other : data.edges) {
                const TopoDS_Shape& shape = TopolOf(other).shape;
                bool inLoop = std::any_of(loop.edges.begin(), loop.edges.end(),
                                          [&](const TopoDS_Edge& e) { return e.IsSame(shape); });
                if (!inLoop)
                    others.push_back(shape);
            }
            TopoDS_Shape result = filled.face;
            if (!others.empty())
                result = CompoundOf(filled.face, others);
            CheckedShape checked = CheckAndMend(result);
            Require(checked.check != ResultCheck::failed, PK_ERROR_modelling_failed, edges[0]);
            std::set<PK_FACE_t> before(data.faces.begin(), data.faces.end());
            // The histories run from the wire's edges to those of the face and then through the
            // mending. No type is named, unlike where a body must keep its own.
            Replace(body, checked.shape,
                    ChainedHistory({data.shape}, {filled.history, checked.mending}));
            // The new faces are found by leaving out the tags noted before the change.
            std::vector<PK_FACE_t> made;
            for (PK_FACE_t face : BodyOf(body).faces)
                if (!before.count(face))
                    made.push_back(face);
            OutputArray(made, n_faces, faces);
        },
        n_edges, n_edges > 0 && edges ? edges[0] : 0);
}

PK_ERROR_code_t PK_FACE_attach_surf_fitting(PK_FACE_t face, PK_LOGICAL_t local_check,
                                            int* check_result) {
    return Guarded(
        "PK_FACE_attach_surf_fitting",
        [&] {
            RequireArgument(check_result);
            const Record& record = RecordOfClass(face, PK_CLASS_face);
            // Nothing is attached or changed: the call only runs BRepCheck_Analyzer, on the face
            // alone with `local_check` and on the whole body otherwise. An invalid shape is
            // reported through `check_result`, not as an error.
            TopoDS_Shape checked = local_check ? TopolOf(face).shape : BodyOf(record.body).shape;
            *check_result =
                BRepCheck_Analyzer(checked).IsValid() ? PK_check_passed_c : PK_check_failed_c;
        },
        face, local_check);
}

PK_ERROR_code_t PK_BODY_reverse_orientation(PK_BODY_t body) {
    return Guarded(
        "PK_BODY_reverse_orientation",
        [&] {
            RecordOfClass(body, PK_CLASS_body);
            const BodyData& data = BodyOf(body);
            // A new top-level shape, reversed: its faces are the same faces used the other way.
            TopoDS_Shape reversed = Unshared(data.shape).Reversed();
            // No history is needed because the faces inside are the same ones. The type is passed
            // on so that a body set to general stays general.
            Replace(body, reversed, nullptr, data.type);
        },
        body);
}

}  // extern "C"
