// Topology queries over a body's bound sub-shapes. Lists come in ascending tag order; a tag
// of the wrong class answers wrong_class, a dead tag bad_tag. Only on-demand geometry is added.
#include "QzModel/PK_topol.h"

#include "EntityTable.h"
#include "SessionState.h"

#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>

using namespace qzmodel;

namespace {

// Copies of the record and binding: making geometry on demand replaces the record. The shapes
// of loops and fins come from their body's bindings.
struct Topol {
    // The tag is kept beside the record so that the record can be put back under it after a
    // change, and so that a fin can be found again in its loop.
    PK_ENTITY_t tag;
    Record record;
    // A separate copy of the record's payload, so filling in shape and face from a binding leaves
    // the stored record as it was.
    TopolData data;
    // Held by reference, unlike the record. A Topol is therefore meant to live within one query
    // and not to be stored.
    const BodyData& body;
};

// Looking the record up by class comes first, so a tag of another class fails before its payload
// is read as TopolData. For the classes whose records don't hold shapes, the shape and face are
// then filled in from the body's binding, and callers can read topol.data the same way for each
// class.
Topol TopolOfClass(PK_ENTITY_t tag, PK_CLASS_t cls) {
    const Record& record = RecordOfClass(tag, cls);
    Topol topol{tag, record, *record.As<TopolData>(), BodyOf(record.body)};
    if (!RecordHoldsShapes(cls)) {
        const Binding& binding = BindingOfTopol(tag, record);
        topol.data.shape = binding.shape;
        topol.data.face = binding.face;
    }
    return topol;
}

// Accepts either a body's own tag or the tag of a topological entity in it, which lets
// PK_TOPOL_range take both. A record with neither payload, such as a curve or a point, fails with
// wrong_class.
const BodyData& OwningBody(PK_ENTITY_t tag) {
    const Record& record = RecordOf(tag);
    if (const BodyData* body = record.As<BodyData>())
        return *body;
    // This test has to come before record.body is used, because geometry records reach this point
    // too.
    if (!record.As<TopolData>())
        Fail(PK_ERROR_wrong_class, tag);
    return BodyOf(record.body);
}

// Sorts ascending and drops repeats, so {7, 3, 7} becomes {3, 7}. std::unique removes adjacent
// equals only, hence the sort before it.
std::vector<PK_ENTITY_t> Sorted(std::vector<PK_ENTITY_t> tags) {
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

// The entities of one kind inside a sub-shape of the body.
std::vector<PK_ENTITY_t> TagsWithin(const BodyData& body, const TopoDS_Shape& shape,
                                    TopAbs_ShapeEnum type) {
    // The indexed map treats shapes that differ only in orientation as the same, so a seam edge
    // used twice by a face goes in once. A shape that is itself of the wanted type is included
    // too: a region bound to a bare shell lists that shell.
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    std::vector<PK_ENTITY_t> tags;
    // Map indices run from 1 to Extent() inclusive. Sub-shapes for which TagOf gives 0 have no
    // entity in the body and are left out.
    for (int i = 1; i <= map.Extent(); ++i)
        if (PK_ENTITY_t tag = body.TagOf(map(i)))
            tags.push_back(tag);
    return Sorted(std::move(tags));
}

// Meant for the result of a map's Seek, which is null when the key is absent; that gives an empty
// list instead of an error. A neighbour listed twice comes out once, through Sorted.
std::vector<PK_ENTITY_t> TagsOfList(const BodyData& body, const TopTools_ListOfShape* shapes) {
    std::vector<PK_ENTITY_t> tags;
    if (shapes)
        for (const TopoDS_Shape& shape : *shapes)
            if (PK_ENTITY_t tag = body.TagOf(shape))
                tags.push_back(tag);
    return Sorted(std::move(tags));
}

// Third part of the key into FinOfUse. A seam edge is used by the same face once forward and once
// reversed, so edge and face alone would not tell its two fins apart. Any orientation other than
// reversed counts as 0.
int FinOrientation(const TopoDS_Shape& fin) {
    return fin.Orientation() == TopAbs_REVERSED ? 1 : 0;
}

// Fins of one loop in loop order.
std::vector<PK_FIN_t> FinsOfLoop(const BodyData& body, const TopoDS_Shape& wire,
                                 const TopoDS_Shape& face) {
    // The result must stay in the wire's own order and so is not passed through Sorted; LoopAround
    // and Neighbour read next and previous from these positions.
    std::vector<PK_FIN_t> fins;
    PK_FACE_t faceTag = body.TagOf(face);
    // The iterator composes the wire's orientation into each edge it yields. The wire must
    // therefore be passed as it is oriented in the body: a flipped one would turn every 0 in the
    // key into 1 and look up the wrong fins.
    for (TopoDS_Iterator edge(wire); edge.More(); edge.Next()) {
        auto fin =
            body.FinOfUse().find({body.TagOf(edge.Value()), faceTag, FinOrientation(edge.Value())});
        // Edge uses without a fin in the map are skipped, so the list can be shorter than the
        // wire.
        if (fin != body.FinOfUse().end())
            fins.push_back(fin->second);
    }
    return fins;
}

// Goes from the edge to its faces and tries both orientations on each, so a seam edge yields two
// fins from one face. An edge with no faces gives an empty list. The order is by tag, not by angle
// around the edge.
std::vector<PK_FIN_t> FinsOfEdge(const BodyData& body, PK_EDGE_t edge) {
    std::vector<PK_FIN_t> fins;
    for (PK_FACE_t face : TagsOfList(body, body.FacesOfEdge().Seek(ShapeOf(edge))))
        for (int orientation : {0, 1}) {
            auto fin = body.FinOfUse().find({edge, face, orientation});
            if (fin != body.FinOfUse().end())
                fins.push_back(fin->second);
        }
    return Sorted(std::move(fins));
}

// The loop holding a fin, and the fin's place in it.
std::vector<PK_FIN_t> LoopAround(const Topol& fin, PK_LOOP_t* loop) {
    // Rebuilds the fin list of each wire of the fin's face until one contains the fin. The full
    // list is returned, in loop order, so that the caller can step from the fin to its neighbours.
    for (TopoDS_Iterator wire(fin.data.face); wire.More(); wire.Next()) {
        // A face can hold vertices directly as well as wires, and those have no fins to search.
        if (wire.Value().ShapeType() != TopAbs_WIRE)
            continue;
        std::vector<PK_FIN_t> fins = FinsOfLoop(fin.body, wire.Value(), fin.data.face);
        if (std::find(fins.begin(), fins.end(), fin.tag) != fins.end()) {
            // The loop pointer is optional; the next and previous queries pass null because they
            // need only the ring.
            if (loop)
                *loop = fin.body.TagOf(wire.Value());
            return fins;
        }
    }
    // Each fin should lie in some wire of its face, so running out of wires means that the
    // bindings disagree with each other, not that the caller passed a bad argument.
    Fail(PK_ERROR_internal, fin.tag);
}

// Steps around the ring cyclically. A ring of one fin returns that same fin for either step.
PK_FIN_t Neighbour(const std::vector<PK_FIN_t>& ring, PK_FIN_t fin, int step) {
    auto at = std::find(ring.begin(), ring.end(), fin);
    if (at == ring.end())
        Fail(PK_ERROR_internal, fin);
    long n = static_cast<long>(ring.size());
    // Adding n keeps the left side from going negative, since % in C++ keeps the sign. With n = 4,
    // stepping -1 from index 0 gives (0 - 1 + 4) % 4 = 3, and stepping +1 from index 3 gives (3 +
    // 1 + 4) % 4 = 0.
    long index = ((at - ring.begin()) + step + n) % n;
    return ring[index];
}

// The curve of an edge, a face's surface or a vertex's point, made once as an entity.
PK_ENTITY_t GeometryOfTopol(const Topol& topol) {
    // The remembered tag is used only while its record still exists. If the geometry has since
    // gone, a new entity is made and its tag replaces the old one.
    if (topol.data.geometry && FindRecord(topol.data.geometry))
        return topol.data.geometry;
    GeometryData geometry;
    PK_CLASS_t cls = PK_CLASS_null;
    if (topol.record.cls == PK_CLASS_edge) {
        double first = 0, last = 0;
        // BRep_Tool applies the edge's location, so the curve is in the same space as the edge. An
        // edge without a 3D curve answers 0 and nothing is added to the session.
        Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(topol.data.shape), first, last);
        if (curve.IsNull())
            return 0;
        // Trimming is stripped in a loop because a basis curve may itself be trimmed. The class is
        // then taken from the underlying curve, for instance a line; the limits stay on the edge,
        // where PK_EDGE_ask_geometry reads them.
        while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve))
            curve = trimmed->BasisCurve();
        geometry.curve = curve;
        cls = ClassOfCurve(curve);
    } else if (topol.record.cls == PK_CLASS_face) {
        Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(topol.data.shape));
        if (surface.IsNull())
            return 0;
        // Same stripping as for curves: the entity stands for the whole surface, and the face's
        // own extent is answered by PK_FACE_find_uvbox.
        while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
            surface = trimmed->BasisSurface();
        geometry.surface = surface;
        cls = ClassOfSurface(surface);
    } else {
        // Callers pass edges, faces and vertices only. Any other class would end up here and fail
        // in the cast to a vertex.
        geometry.point = BRep_Tool::Pnt(TopoDS::Vertex(topol.data.shape));
        cls = PK_CLASS_point;
    }
    // The new geometry and the changed topology record go into one edit, committed together.
    // AddGeometry comes first because the record needs the new tag. The caller's Topol still holds
    // the old record afterwards, so its data.geometry is not the tag returned here.
    Edit edit(topol.record.partition);
    PK_ENTITY_t tag = AddGeometry(edit, cls, std::move(geometry));
    Record updated = topol.record;
    // The payload is shared as const, so it is copied, changed and swapped in instead of being
    // written in place.
    auto data = std::make_shared<TopolData>(topol.data);
    data->geometry = tag;
    updated.payload = std::shared_ptr<const TopolData>(std::move(data));
    edit.Put(topol.tag, std::move(updated));
    edit.Commit();
    return tag;
}

// The body callable runs inside the guarded lambda, so a failure while looking up the tag or
// building the list goes through Guarded, and OutputArray is not reached.
template <class Body>
PK_ERROR_code_t ListQuery(const char* function, PK_ENTITY_t tag, int* n, PK_ENTITY_t** out,
                          Body body) {
    return Guarded(
        function, [&] { OutputArray(body(), n, out); }, tag);
}

// RecordOfClass checks the class before the body tag is read from the record; no shape or binding
// is needed.
PK_ERROR_code_t BodyQuery(const char* function, PK_ENTITY_t tag, PK_CLASS_t cls, PK_BODY_t* body) {
    return ValueQuery(function, tag, body, [&] { return RecordOfClass(tag, cls).body; });
}

// The entities of one kind inside a topological entity of class cls.
std::vector<PK_ENTITY_t> TagsWithinTopol(PK_ENTITY_t tag, PK_CLASS_t cls, TopAbs_ShapeEnum type) {
    Topol topol = TopolOfClass(tag, cls);
    return TagsWithin(topol.body, topol.data.shape, type);
}

// An empty list answers 0, the null tag, which the caller sees as a successful query.
PK_ENTITY_t FirstOf(const std::vector<PK_ENTITY_t>& list) {
    return list.empty() ? 0 : list.front();
}

void ToVector(const gp_Pnt& point, PK_VECTOR_t& vector) {
    vector.coord[0] = point.X();
    vector.coord[1] = point.Y();
    vector.coord[2] = point.Z();
}

// The highest dimension present decides what Mass() means: volume if there is a solid, else area
// if there is a face, else length. A lone vertex matches no branch and yields empty properties
// with mass 0.
GProp_GProps PropertiesOf(const TopoDS_Shape& shape, double* periphery) {
    GProp_GProps props;
    if (TopExp_Explorer(shape, TopAbs_SOLID).More()) {
        BRepGProp::VolumeProperties(shape, props);
        // The surface area is added to periphery, not assigned, so one variable can collect the
        // total over several solids. It must be set to 0 by the caller first.
        if (periphery) {
            GProp_GProps area;
            BRepGProp::SurfaceProperties(shape, area);
            *periphery += area.Mass();
        }
    } else if (TopExp_Explorer(shape, TopAbs_FACE).More()) {
        BRepGProp::SurfaceProperties(shape, props);
    } else if (TopExp_Explorer(shape, TopAbs_EDGE).More()) {
        BRepGProp::LinearProperties(shape, props);
    }
    return props;
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- bodies
PK_ERROR_code_t PK_BODY_ask_type(PK_BODY_t body, PK_BODY_type_t* type) {
    return ValueQuery("PK_BODY_ask_type", body, type, [&] { return BodyOf(body).type; });
}

// The body lists are handed over as BodyData holds them, without a call to Sorted here, so their
// order is set where the body is bound.
PK_ERROR_code_t PK_BODY_ask_regions(PK_BODY_t body, int* n, PK_REGION_t** regions) {
    return ListQuery("PK_BODY_ask_regions", body, n, regions, [&] { return BodyOf(body).regions; });
}
PK_ERROR_code_t PK_BODY_ask_shells(PK_BODY_t body, int* n, PK_SHELL_t** shells) {
    return ListQuery("PK_BODY_ask_shells", body, n, shells, [&] { return BodyOf(body).shells; });
}
PK_ERROR_code_t PK_BODY_ask_faces(PK_BODY_t body, int* n, PK_FACE_t** faces) {
    return ListQuery("PK_BODY_ask_faces", body, n, faces, [&] { return BodyOf(body).faces; });
}
PK_ERROR_code_t PK_BODY_ask_loops(PK_BODY_t body, int* n, PK_LOOP_t** loops) {
    return ListQuery("PK_BODY_ask_loops", body, n, loops, [&] { return BodyOf(body).loops; });
}
PK_ERROR_code_t PK_BODY_ask_fins(PK_BODY_t body, int* n, PK_FIN_t** fins) {
    return ListQuery("PK_BODY_ask_fins", body, n, fins, [&] { return BodyOf(body).fins; });
}
PK_ERROR_code_t PK_BODY_ask_edges(PK_BODY_t body, int* n, PK_EDGE_t** edges) {
    return ListQuery("PK_BODY_ask_edges", body, n, edges, [&] { return BodyOf(body).edges; });
}
PK_ERROR_code_t PK_BODY_ask_vertices(PK_BODY_t body, int* n, PK_VERTEX_t** vertices) {
    return ListQuery("PK_BODY_ask_vertices", body, n, vertices,
                     [&] { return BodyOf(body).vertices; });
}

// The first entry of the same list that PK_BODY_ask_faces returns, or 0 for a body without faces.
PK_ERROR_code_t PK_BODY_ask_first_face(PK_BODY_t body, PK_FACE_t* face) {
    return ValueQuery("PK_BODY_ask_first_face", body, face,
                      [&] { return FirstOf(BodyOf(body).faces); });
}

PK_ERROR_code_t PK_BODY_ask_first_edge(PK_BODY_t body, PK_EDGE_t* edge) {
    return ValueQuery("PK_BODY_ask_first_edge", body, edge,
                      [&] { return FirstOf(BodyOf(body).edges); });
}

// ---------------------------------------------------------------- regions and shells
PK_ERROR_code_t PK_REGION_ask_body(PK_REGION_t region, PK_BODY_t* body) {
    return BodyQuery("PK_REGION_ask_body", region, PK_CLASS_region, body);
}

PK_ERROR_code_t PK_REGION_ask_shells(PK_REGION_t region, int* n, PK_SHELL_t** shells) {
    return ListQuery("PK_REGION_ask_shells", region, n, shells,
                     [&] { return TagsWithinTopol(region, PK_CLASS_region, TopAbs_SHELL); });
}

// Decided by the type of the region's bound shape: a solid answers true, while a region bound to
// anything else, such as a shell, answers false.
PK_ERROR_code_t PK_REGION_is_solid(PK_REGION_t region, PK_LOGICAL_t* is_solid) {
    return ValueQuery("PK_REGION_is_solid", region, is_solid, [&] {
        Topol topol = TopolOfClass(region, PK_CLASS_region);
        return topol.data.shape.ShapeType() == TopAbs_SOLID ? PK_LOGICAL_true : PK_LOGICAL_false;
    });
}

PK_ERROR_code_t PK_SHELL_ask_body(PK_SHELL_t shell, PK_BODY_t* body) {
    return BodyQuery("PK_SHELL_ask_body", shell, PK_CLASS_shell, body);
}

// A shell's record doesn't name its region, so each region of the body is searched for the shell
// and the first that contains it wins. If none does, the answer is 0 without an error.
PK_ERROR_code_t PK_SHELL_ask_region(PK_SHELL_t shell, PK_REGION_t* region) {
    return Guarded(
        "PK_SHELL_ask_region",
        [&] {
            RequireArgument(region);
            Topol topol = TopolOfClass(shell, PK_CLASS_shell);
            *region = 0;
            for (PK_REGION_t candidate : topol.body.regions) {
                std::vector<PK_ENTITY_t> shells =
                    TagsWithin(topol.body, ShapeOf(candidate), TopAbs_SHELL);
                if (std::find(shells.begin(), shells.end(), shell) != shells.end()) {
                    *region = candidate;
                    // Leaves the lambda only; Guarded still completes the call.
                    return;
                }
            }
        },
        shell);
}

PK_ERROR_code_t PK_SHELL_ask_faces(PK_SHELL_t shell, int* n, PK_FACE_t** faces) {
    return ListQuery("PK_SHELL_ask_faces", shell, n, faces,
                     [&] { return TagsWithinTopol(shell, PK_CLASS_shell, TopAbs_FACE); });
}

// ---------------------------------------------------------------- faces
PK_ERROR_code_t PK_FACE_ask_body(PK_FACE_t face, PK_BODY_t* body) {
    return BodyQuery("PK_FACE_ask_body", face, PK_CLASS_face, body);
}

// Searches every shell of the body and keeps all that contain the face, since a face may be shared
// by more than one. The result follows the order of the body's shell list.
PK_ERROR_code_t PK_FACE_ask_shells(PK_FACE_t face, int* n, PK_SHELL_t** shells) {
    return ListQuery("PK_FACE_ask_shells", face, n, shells, [&] {
        Topol topol = TopolOfClass(face, PK_CLASS_face);
        std::vector<PK_SHELL_t> found;
        for (PK_SHELL_t shell : topol.body.shells) {
            std::vector<PK_ENTITY_t> faces = TagsWithin(topol.body, ShapeOf(shell), TopAbs_FACE);
            if (std::find(faces.begin(), faces.end(), face) != faces.end())
                found.push_back(shell);
        }
        return found;
    });
}

// Loops come by tag, so the first one is not necessarily the outer boundary.
PK_ERROR_code_t PK_FACE_ask_loops(PK_FACE_t face, int* n, PK_LOOP_t** loops) {
    return ListQuery("PK_FACE_ask_loops", face, n, loops,
                     [&] { return TagsWithinTopol(face, PK_CLASS_face, TopAbs_WIRE); });
}

PK_ERROR_code_t PK_FACE_ask_edges(PK_FACE_t face, int* n, PK_EDGE_t** edges) {
    return ListQuery("PK_FACE_ask_edges", face, n, edges,
                     [&] { return TagsWithinTopol(face, PK_CLASS_face, TopAbs_EDGE); });
}

PK_ERROR_code_t PK_FACE_ask_vertices(PK_FACE_t face, int* n, PK_VERTEX_t** vertices) {
    return ListQuery("PK_FACE_ask_vertices", face, n, vertices,
                     [&] { return TagsWithinTopol(face, PK_CLASS_face, TopAbs_VERTEX); });
}

// The first call on a face may add a surface entity and replace the face's record; later calls
// return the same tag while that entity exists. A face without a surface answers 0.
PK_ERROR_code_t PK_FACE_ask_surf(PK_FACE_t face, PK_SURF_t* surf) {
    return ValueQuery("PK_FACE_ask_surf", face, surf,
                      [&] { return GeometryOfTopol(TopolOfClass(face, PK_CLASS_face)); });
}

PK_ERROR_code_t PK_FACE_ask_oriented_surf(PK_FACE_t face, PK_SURF_t* surf,
                                          PK_LOGICAL_t* orientation) {
    return Guarded(
        "PK_FACE_ask_oriented_surf",
        [&] {
            // Both pointers are checked before GeometryOfTopol runs, so a call with a null output
            // doesn't add an entity to the session.
            RequireArgument(surf);
            RequireArgument(orientation);
            Topol topol = TopolOfClass(face, PK_CLASS_face);
            *surf = GeometryOfTopol(topol);
            *orientation = topol.data.shape.Orientation() == TopAbs_REVERSED ? PK_LOGICAL_false
                                                                             : PK_LOGICAL_true;
        },
        face);
}

PK_ERROR_code_t PK_FACE_find_uvbox(PK_FACE_t face, PK_UVBOX_t* uvbox) {
    return Guarded(
        "PK_FACE_find_uvbox",
        [&] {
            RequireArgument(uvbox);
            Topol topol = TopolOfClass(face, PK_CLASS_face);
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            // The bounds come from the face's trimming edges in parameter space, not from the full
            // extent of its surface.
            BRepTools::UVBounds(TopoDS::Face(topol.data.shape), u0, u1, v0, v1);
            // Equal bounds pass, so a box of zero width is accepted. An inverted range or a NaN
            // fails the comparison, and uvbox is left unwritten.
            Require(u0 <= u1 && v0 <= v1, PK_ERROR_modelling_failed, face);
            *uvbox = PK_UVBOX_t{{u0, v0, u1, v1}};
        },
        face);
}

// ---------------------------------------------------------------- loops and fins
PK_ERROR_code_t PK_LOOP_ask_face(PK_LOOP_t loop, PK_FACE_t* face) {
    return ValueQuery("PK_LOOP_ask_face", loop, face, [&] {
        Topol topol = TopolOfClass(loop, PK_CLASS_loop);
        return topol.body.TagOf(topol.data.face);
    });
}

PK_ERROR_code_t PK_LOOP_ask_fins(PK_LOOP_t loop, int* n, PK_FIN_t** fins) {
    return ListQuery("PK_LOOP_ask_fins", loop, n, fins, [&] {
        Topol topol = TopolOfClass(loop, PK_CLASS_loop);
        return FinsOfLoop(topol.body, topol.data.shape, topol.data.face);  // in loop order
    });
}

// One edge per fin, in loop order. A seam edge appears twice here because the loop runs along it
// in both directions, whereas PK_FACE_ask_edges lists it once.
PK_ERROR_code_t PK_LOOP_ask_edges(PK_LOOP_t loop, int* n, PK_EDGE_t** edges) {
    return ListQuery("PK_LOOP_ask_edges", loop, n, edges, [&] {
        Topol topol = TopolOfClass(loop, PK_CLASS_loop);
        std::vector<PK_EDGE_t> result;
        for (PK_FIN_t fin : FinsOfLoop(topol.body, topol.data.shape, topol.data.face))
            result.push_back(topol.body.TagOf(ShapeOf(fin)));
        return result;
    });
}

// A fin is bound to the edge shape as its face uses it, so looking that shape up in the body gives
// the edge's tag.
PK_ERROR_code_t PK_FIN_ask_edge(PK_FIN_t fin, PK_EDGE_t* edge) {
    return ValueQuery("PK_FIN_ask_edge", fin, edge, [&] {
        Topol topol = TopolOfClass(fin, PK_CLASS_fin);
        return topol.body.TagOf(topol.data.shape);
    });
}

PK_ERROR_code_t PK_FIN_ask_face(PK_FIN_t fin, PK_FACE_t* face) {
    return ValueQuery("PK_FIN_ask_face", fin, face, [&] {
        Topol topol = TopolOfClass(fin, PK_CLASS_fin);
        return topol.body.TagOf(topol.data.face);
    });
}

PK_ERROR_code_t PK_FIN_ask_loop(PK_FIN_t fin, PK_LOOP_t* loop) {
    return Guarded(
        "PK_FIN_ask_loop",
        [&] {
            RequireArgument(loop);
            // The returned ring is not needed here; LoopAround fills in the loop tag and fails if
            // the fin is in no wire.
            LoopAround(TopolOfClass(fin, PK_CLASS_fin), loop);
        },
        fin);
}

// The ring is cyclic, so the last fin of a loop is followed by the first.
PK_ERROR_code_t PK_FIN_ask_next_in_loop(PK_FIN_t fin, PK_FIN_t* next) {
    return ValueQuery("PK_FIN_ask_next_in_loop", fin, next, [&] {
        return Neighbour(LoopAround(TopolOfClass(fin, PK_CLASS_fin), nullptr), fin, 1);
    });
}

PK_ERROR_code_t PK_FIN_ask_previous_in_loop(PK_FIN_t fin, PK_FIN_t* previous) {
    return ValueQuery("PK_FIN_ask_previous_in_loop", fin, previous, [&] {
        return Neighbour(LoopAround(TopolOfClass(fin, PK_CLASS_fin), nullptr), fin, -1);
    });
}

// The ring is the edge's fins in ascending tag order. With fins 40 and 52, the next of 40 is 52
// and the next of 52 is 40. An edge with a single fin returns that fin.
PK_ERROR_code_t PK_FIN_ask_next_of_edge(PK_FIN_t fin, PK_FIN_t* next) {
    return ValueQuery("PK_FIN_ask_next_of_edge", fin, next, [&] {
        Topol topol = TopolOfClass(fin, PK_CLASS_fin);
        return Neighbour(FinsOfEdge(topol.body, topol.body.TagOf(topol.data.shape)), fin, 1);
    });
}

// True when the face uses the edge in the edge's own direction, which here is also the direction
// of its curve.
PK_ERROR_code_t PK_FIN_is_positive(PK_FIN_t fin, PK_LOGICAL_t* is_positive) {
    return ValueQuery("PK_FIN_is_positive", fin, is_positive, [&] {
        Topol topol = TopolOfClass(fin, PK_CLASS_fin);
        return topol.data.shape.Orientation() == TopAbs_REVERSED ? PK_LOGICAL_false
                                                                 : PK_LOGICAL_true;
    });
}

// ---------------------------------------------------------------- edges
PK_ERROR_code_t PK_EDGE_ask_body(PK_EDGE_t edge, PK_BODY_t* body) {
    return BodyQuery("PK_EDGE_ask_body", edge, PK_CLASS_edge, body);
}

PK_ERROR_code_t PK_EDGE_ask_vertices(PK_EDGE_t edge, PK_VERTEX_t vertices[2]) {
    return Guarded(
        "PK_EDGE_ask_vertices",
        [&] {
            RequireArgument(vertices);
            Topol topol = TopolOfClass(edge, PK_CLASS_edge);
            TopoDS_Vertex first, last;
            // With the edge taken forward, the first vertex is the one at the start of the curve,
            // however the body orients the edge. On a closed edge both entries carry the same tag.
            TopExp::Vertices(TopoDS::Edge(topol.data.shape.Oriented(TopAbs_FORWARD)), first, last);
            vertices[0] = topol.body.TagOf(first);
            vertices[1] = topol.body.TagOf(last);
        },
        edge);
}

// A face that meets the edge twice, as at a seam, is listed once; PK_EDGE_ask_fins gives both
// uses.
PK_ERROR_code_t PK_EDGE_ask_faces(PK_EDGE_t edge, int* n, PK_FACE_t** faces) {
    return ListQuery("PK_EDGE_ask_faces", edge, n, faces, [&] {
        Topol topol = TopolOfClass(edge, PK_CLASS_edge);
        return TagsOfList(topol.body, topol.body.FacesOfEdge().Seek(topol.data.shape));
    });
}

PK_ERROR_code_t PK_EDGE_ask_fins(PK_EDGE_t edge, int* n, PK_FIN_t** fins) {
    return ListQuery("PK_EDGE_ask_fins", edge, n, fins,
                     [&] { return FinsOfEdge(TopolOfClass(edge, PK_CLASS_edge).body, edge); });
}

// The fin with the lowest tag, or 0 for an edge that bounds no face.
PK_ERROR_code_t PK_EDGE_ask_first_fin(PK_EDGE_t edge, PK_FIN_t* fin) {
    return ValueQuery("PK_EDGE_ask_first_fin", edge, fin, [&] {
        return FirstOf(FinsOfEdge(TopolOfClass(edge, PK_CLASS_edge).body, edge));
    });
}

PK_ERROR_code_t PK_EDGE_ask_curve(PK_EDGE_t edge, PK_CURVE_t* curve) {
    return ValueQuery("PK_EDGE_ask_curve", edge, curve,
                      [&] { return GeometryOfTopol(TopolOfClass(edge, PK_CLASS_edge)); });
}

// Edges always run along their curves in this layer, so the curve serves as it is.
PK_ERROR_code_t PK_EDGE_ask_curve_nmnl(PK_EDGE_t edge, PK_CURVE_t* curve) {
    return ValueQuery("PK_EDGE_ask_curve_nmnl", edge, curve,
                      [&] { return GeometryOfTopol(TopolOfClass(edge, PK_CLASS_edge)); });
}

// Answers several edge queries in one call, and each output pointer may be null. The interval
// needs both want_interval and a pointer.
PK_ERROR_code_t PK_EDGE_ask_geometry(PK_EDGE_t edge, PK_LOGICAL_t want_interval, PK_CURVE_t* curve,
                                     PK_CLASS_t* curve_class, PK_VECTOR_t ends[2],
                                     PK_INTERVAL_t* interval, PK_LOGICAL_t* sense) {
    return Guarded(
        "PK_EDGE_ask_geometry",
        [&] {
            Topol topol = TopolOfClass(edge, PK_CLASS_edge);
            const TopoDS_Edge forward = TopoDS::Edge(topol.data.shape.Oriented(TopAbs_FORWARD));
            // Runs whichever outputs were asked for, so even a call for the end points alone can
            // add the curve entity.
            PK_CURVE_t made = GeometryOfTopol(topol);
            if (curve)
                *curve = made;
            // With no curve the tag is 0, which has no record to read a class from, so the null
            // class is given instead.
            if (curve_class)
                *curve_class = made ? RecordOf(made).cls : PK_CLASS_null;
            if (ends) {
                TopoDS_Vertex first, last;
                TopExp::Vertices(forward, first, last);
                // An edge may lack a vertex at either end. The matching entry of ends is then left
                // as the caller had it.
                if (!first.IsNull())
                    ToVector(BRep_Tool::Pnt(first), ends[0]);
                if (!last.IsNull())
                    ToVector(BRep_Tool::Pnt(last), ends[1]);
            }
            if (want_interval && interval) {
                // The interval is read from the edge because the curve entity has lost its
                // trimming. An edge from 0 to 10 on an unbounded line answers {0, 10}.
                double start = 0, end = 0;
                BRep_Tool::Range(forward, start, end);
                *interval = PK_INTERVAL_t{{start, end}};
            }
            if (sense)
                *sense = PK_LOGICAL_true;
        },
        edge, int(want_interval));
}

PK_ERROR_code_t PK_EDGE_ask_precision(PK_EDGE_t edge, double* precision) {
    return ValueQuery("PK_EDGE_ask_precision", edge, precision, [&] {
        return BRep_Tool::Tolerance(TopoDS::Edge(TopolOfClass(edge, PK_CLASS_edge).data.shape));
    });
}

// ---------------------------------------------------------------- vertices
PK_ERROR_code_t PK_VERTEX_ask_body(PK_VERTEX_t vertex, PK_BODY_t* body) {
    return BodyQuery("PK_VERTEX_ask_body", vertex, PK_CLASS_vertex, body);
}

PK_ERROR_code_t PK_VERTEX_ask_point(PK_VERTEX_t vertex, PK_POINT_t* point) {
    return ValueQuery("PK_VERTEX_ask_point", vertex, point,
                      [&] { return GeometryOfTopol(TopolOfClass(vertex, PK_CLASS_vertex)); });
}

// Each edge is listed once, even a closed edge that both starts and ends at the vertex.
PK_ERROR_code_t PK_VERTEX_ask_edges(PK_VERTEX_t vertex, int* n, PK_EDGE_t** edges) {
    return ListQuery("PK_VERTEX_ask_edges", vertex, n, edges, [&] {
        Topol topol = TopolOfClass(vertex, PK_CLASS_vertex);
        return TagsOfList(topol.body, topol.body.EdgesOfVertex().Seek(topol.data.shape));
    });
}

PK_ERROR_code_t PK_VERTEX_ask_oriented_edges(PK_VERTEX_t vertex, int* n_edges, PK_EDGE_t** edges,
                                             PK_LOGICAL_t** senses) {
    return Guarded(
        "PK_VERTEX_ask_oriented_edges",
        [&] {
            Topol topol = TopolOfClass(vertex, PK_CLASS_vertex);
            std::vector<PK_EDGE_t> found =
                TagsOfList(topol.body, topol.body.EdgesOfVertex().Seek(topol.data.shape));
            // Parallel to found: entry i tells whether edge i starts at this vertex. It is filled
            // after the edges are sorted so that the two arrays line up.
            std::vector<PK_LOGICAL_t> starts;
            for (PK_EDGE_t edge : found) {
                TopoDS_Vertex first =
                    TopExp::FirstVertex(TopoDS::Edge(ShapeOf(edge).Oriented(TopAbs_FORWARD)));
                // IsSame ignores orientation, which matters because a vertex carries a different
                // orientation at the start of an edge than at its end. A closed edge starts here
                // as well as ending here, so it answers true.
                starts.push_back(first.IsSame(topol.data.shape) ? PK_LOGICAL_true
                                                                : PK_LOGICAL_false);
            }
            // Outputs are written once both arrays are complete. The second call passes no count,
            // because n_edges holds for both.
            OutputArray(found, n_edges, edges);
            OutputArray(starts, nullptr, senses);
        },
        vertex);
}

PK_ERROR_code_t PK_VERTEX_ask_precision(PK_VERTEX_t vertex, double* precision) {
    return ValueQuery("PK_VERTEX_ask_precision", vertex, precision, [&] {
        return BRep_Tool::Tolerance(
            TopoDS::Vertex(TopolOfClass(vertex, PK_CLASS_vertex).data.shape));
    });
}

// ---------------------------------------------------------------- whole topology
PK_ERROR_code_t PK_TOPOL_find_box(PK_TOPOL_t topol, PK_BOX_t* box) {
    return Guarded(
        "PK_TOPOL_find_box",
        [&] {
            RequireArgument(box);
            Bnd_Box bounds;
            // The two false flags make the box come from the exact geometry instead of a mesh, and
            // without widening it by the shapes' tolerances.
            BRepBndLib::AddOptimal(ShapeOf(topol), bounds, Standard_False, Standard_False);
            // Must precede Get, which throws on a void box. A shape with nothing to bound is
            // reported as modelling_failed.
            Require(!bounds.IsVoid(), PK_ERROR_modelling_failed, topol);
            double x0, y0, z0, x1, y1, z1;
            bounds.Get(x0, y0, z0, x1, y1, z1);
            *box = PK_BOX_t{{x0, y0, z0, x1, y1, z1}};
        },
        topol);
}

PK_ERROR_code_t PK_TOPOL_eval_mass_props(int n_topols, const PK_TOPOL_t* topols, double accuracy,
                                         const PK_TOPOL_eval_mass_props_o_t* options,
                                         double* amount, double* mass, PK_VECTOR_t* c_of_g,
                                         double* m_of_i, double* periphery) {
    // Guarded's trailing arguments are evaluated before the lambda's checks run, so the topols[0]
    // passed there needs its own test of count and pointer.
    return Guarded(
        "PK_TOPOL_eval_mass_props",
        [&] {
            Require(n_topols > 0, PK_ERROR_bad_value);
            RequireArgument(topols);
            Require(!options || options->o_t_version == 5, PK_ERROR_bad_option_version);
            // Add combines mass, centre and inertia, so the results describe all the entities as
            // one system, not the last one.
            GProp_GProps total;
            double outline = 0;
            for (int i = 0; i < n_topols; ++i)
                total.Add(PropertiesOf(ShapeOf(topols[i]), &outline));
            if (amount)
                *amount = total.Mass();
            if (mass)
                *mass = total.Mass();
            // A centre of mass is undefined without mass, so the origin is returned in that case.
            if (c_of_g)
                ToVector(total.Mass() > 0 ? total.CentreOfMass() : gp_Pnt(), *c_of_g);
            if (m_of_i) {
                // The matrix is taken about the centre of mass. gp_Mat counts rows and columns
                // from 1 and the output is row by row from 0: r = 1, c = 2 puts Value(2, 3) into
                // m_of_i[5].
                gp_Mat inertia = total.MatrixOfInertia();
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        m_of_i[3 * r + c] = inertia.Value(r + 1, c + 1);
            }
            if (periphery)
                *periphery = outline;
        },
        n_topols, n_topols > 0 && topols ? topols[0] : 0, accuracy);
}

PK_ERROR_code_t PK_TOPOL_range(PK_TOPOL_t topol, PK_TOPOL_t other,
                               const PK_TOPOL_range_o_t* options, int* result,
                               PK_range_r_t* range) {
    return Guarded(
        "PK_TOPOL_range",
        [&] {
            RequireArgument(result);
            RequireArgument(range);
            Require(!options || options->o_t_version == 3, PK_ERROR_bad_option_version);
            *result = PK_range_result_failed_c;
            // The constructor does the whole computation. If it finds no solution the call still
            // returns normally, with result left at failed and range unwritten, so callers must
            // test result before reading range.
            BRepExtrema_DistShapeShape distance(ShapeOf(topol), ShapeOf(other));
            if (!distance.IsDone() || distance.NbSolution() < 1)
                return;
            range->distance = distance.Value();
            // Fills one end of the answer. The support is the vertex, edge or face on which the
            // nearest point lies, looked up in the body that owns the entity the caller passed,
            // which may be the body itself.
            auto end = [&](int which, const TopoDS_Shape& support, const gp_Pnt& point,
                           PK_TOPOL_t owner) {
                PK_range_1_r_t& e = range->end[which];
                e.entity = owner;
                e.topology = OwningBody(owner).TagOf(support);
                ToVector(point, e.vector);
            };
            // Solutions are numbered from 1. Several pairs of points can share the least distance;
            // the first pair is reported.
            end(0, distance.SupportOnShape1(1), distance.PointOnShape1(1), topol);
            end(1, distance.SupportOnShape2(1), distance.PointOnShape2(1), other);
            *result = PK_range_result_found_c;
        },
        topol, other);
}

void PK_TOPOL_track_r_f(PK_TOPOL_track_r_t* tracking) {
    if (!tracking)
        return;
    // There is no error code to return here, so the lock is taken directly instead of through
    // Guarded, and exceptions from freeing are swallowed so that they don't cross the C interface.
    std::lock_guard<RecursiveApiLock> lock(ApiLock());
    try {
        // The arrays inside each record are freed before the array of records, since their
        // pointers would be lost with it. A null record array ends the loop at once, whatever the
        // count says.
        for (int i = 0; i < tracking->n_track_records && tracking->track_records; ++i) {
            FreeKernel(tracking->track_records[i].original_topols);
            FreeKernel(tracking->track_records[i].product_topols);
        }
        FreeKernel(tracking->track_records);
    } catch (...) {
    }
    // Clearing the fields means a second call on the same structure finds no records to walk. The
    // structure itself stays with the caller.
    tracking->n_track_records = 0;
    tracking->track_records = nullptr;
}

// Frees the one array the structure holds and then clears it, under the same lock and exception
// rules as PK_TOPOL_track_r_f.
void PK_TOPOL_local_r_f(PK_TOPOL_local_r_t* local) {
    if (!local)
        return;
    std::lock_guard<RecursiveApiLock> lock(ApiLock());
    try {
        FreeKernel(local->topols);
    } catch (...) {
    }
    local->n_topols = 0;
    local->topols = nullptr;
}

}  // extern "C"
