// Binding a body's sub-shapes to tags, and moving tags and attributes through an operation's
// history. Seam and degenerate edges are no entities. Failures throw PkFailure.
#include "TopologyBinding.h"

#include "SessionState.h"

#include <BRep_Tool.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <functional>
#include <set>

namespace qzmodel {

// Concatenates the per-kind lists in a fixed order. Each list is ascending by tag
// (BodyDataFromBindings sorts them), but the result as a whole is not, and the body's own tag is
// not in it.
std::vector<PK_ENTITY_t> BodyData::AllTopology() const {
    std::vector<PK_ENTITY_t> all;
    for (const auto* list : {&regions, &shells, &faces, &loops, &fins, &edges, &vertices})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

// The map compares shapes by TShape and location and ignores orientation, so a reversed use of an
// edge finds the same tag. The answer is 0 for a null shape and for edges that are no entities.
PK_ENTITY_t BodyData::TagOf(const TopoDS_Shape& shape) const {
    const int* tag = shape.IsNull() ? nullptr : tagOfShape.Seek(shape);
    return tag ? *tag : 0;
}

namespace {

// Trims are peeled off in a loop so that two edges cut from one curve at different parameters end
// at the same handle. An edge without a 3D curve gives a null handle.
Handle(Geom_Curve) BasisCurveOf(const TopoDS_Edge& edge) {
    double first = 0, last = 0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve))
        curve = trimmed->BasisCurve();
    return curve;
}

Handle(Geom_Surface) BasisSurfaceOf(const TopoDS_Face& face) {
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
        surface = trimmed->BasisSurface();
    return surface;
}

// Whether two versions of one face, edge or vertex lie on the same surface, curve or point.
bool SameGeometry(const TopoDS_Shape& before, const TopoDS_Shape& after) {
    if (before.IsNull() || after.IsNull() || before.ShapeType() != after.ShapeType())
        return false;
    switch (before.ShapeType()) {
        case TopAbs_EDGE: {
            // Curves and surfaces are compared by handle, so an equal curve that was built
            // separately counts as different. Null is tested first because two missing curves
            // would otherwise match each other.
            Handle(Geom_Curve) curve = BasisCurveOf(TopoDS::Edge(before));
            return !curve.IsNull() && curve == BasisCurveOf(TopoDS::Edge(after));
        }
        case TopAbs_FACE: {
            Handle(Geom_Surface) surface = BasisSurfaceOf(TopoDS::Face(before));
            return !surface.IsNull() && surface == BasisSurfaceOf(TopoDS::Face(after));
        }
        case TopAbs_VERTEX:
            // The tolerance of 0.0 demands identical coordinates: a vertex moved by any amount no
            // longer lies on its old point.
            return BRep_Tool::Pnt(TopoDS::Vertex(before))
                .IsEqual(BRep_Tool::Pnt(TopoDS::Vertex(after)), 0.0);
        default:
            return false;
    }
}
// Supplies the third part of a FinKey, which tells apart two uses of one edge by one face in
// opposite directions.
int FinOrientation(const TopoDS_Shape& fin) {
    return fin.Orientation() == TopAbs_REVERSED ? 1 : 0;
}
}  // namespace

const std::map<BodyData::FinKey, PK_FIN_t>& BodyData::FinOfUse() const {
    // Built on the first call and kept from then on, so the bindings must be complete before
    // anyone asks. A key has the form {edge tag, face tag, orientation}: edge 12 used reversed by
    // face 5 is {12, 5, 1}.
    if (!finsMapped_) {
        for (const Binding& binding : bindings)
            if (binding.cls == PK_CLASS_fin)
                finOfUse_[{TagOf(binding.shape), TagOf(binding.face),
                           FinOrientation(binding.shape)}] = binding.tag;
        finsMapped_ = true;
    }
    return finOfUse_;
}

const TopTools_IndexedDataMapOfShapeListOfShape& BodyData::FacesOfEdge() const {
    // MapShapesAndAncestors appends to the map without clearing it, so the flag also prevents a
    // second run from listing every face twice. An edge outside all faces is present with an empty
    // list.
    if (!facesMapped_) {
        TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge_);
        facesMapped_ = true;
    }
    return facesOfEdge_;
}

const TopTools_IndexedDataMapOfShapeListOfShape& BodyData::EdgesOfVertex() const {
    // Built once on demand, under the same rule as FacesOfEdge. A vertex that belongs to no edge
    // has an empty list.
    if (!edgesMapped_) {
        TopExp::MapShapesAndAncestors(shape, TopAbs_VERTEX, TopAbs_EDGE, edgesOfVertex_);
        edgesMapped_ = true;
    }
    return edgesOfVertex_;
}

const Binding* BodyData::BindingOf(PK_ENTITY_t tag) const {
    // The sorted (tag, position) index is rebuilt only when its size differs from the bindings.
    // Changing a tag in place would therefore go unnoticed; bindings should be treated as fixed
    // once they have been looked up.
    if (bindingOfTag_.size() != bindings.size()) {
        bindingOfTag_.clear();
        bindingOfTag_.reserve(bindings.size());
        for (size_t i = 0; i < bindings.size(); ++i)
            bindingOfTag_.emplace_back(bindings[i].tag, i);
        std::sort(bindingOfTag_.begin(), bindingOfTag_.end());
    }
    // Position 0 is the smallest possible partner, so the search lands on the first entry with
    // this tag. With bindings tagged 7 and 3 the index is (3,1), (7,0); looking for 3 finds (3,1)
    // and returns bindings[1].
    auto found = std::lower_bound(bindingOfTag_.begin(), bindingOfTag_.end(),
                                  std::make_pair(tag, size_t{0}));
    if (found == bindingOfTag_.end() || found->first != tag)
        return nullptr;
    // The pointer leads into the bindings vector, so it is good only while this BodyData lives and
    // that vector is unchanged.
    return &bindings[found->second];
}

const std::shared_ptr<const TopolData>& PlainTopolData() {
    static const std::shared_ptr<const TopolData> plain = std::make_shared<const TopolData>();
    return plain;
}

std::shared_ptr<const TopolData> SharedTopolData(TopolData&& data) {
    // Entities with nothing of their own to store share one immutable object instead of allocating
    // one each; loops and fins without an identifier are the usual case. A field added to
    // TopolData has to join this test, or its value would be lost here whenever the others are at
    // their defaults.
    if (data.shape.IsNull() && data.face.IsNull() && data.geometry == 0 &&
        data.blend.kind == PendingBlend::none && data.identifier == 0)
        return PlainTopolData();
    return std::make_shared<const TopolData>(std::move(data));
}

// Loops and fins keep their shape and face only in the body's bindings. CommitBody leaves those
// fields empty in their records, and ShapeOf goes through BindingOfTopol for them.
bool RecordHoldsShapes(PK_CLASS_t cls) {
    return cls != PK_CLASS_loop && cls != PK_CLASS_fin;
}

// Goes from the entity's record to its body and looks the tag up there. A record whose body has no
// binding for it is an inconsistent model, hence the internal error.
const Binding& BindingOfTopol(PK_ENTITY_t tag, const Record& record) {
    const Binding* binding = BodyOf(record.body).BindingOf(tag);
    if (!binding)
        Fail(PK_ERROR_internal, tag);
    return *binding;
}

namespace {

// One sub-shape of the new body on its way to a tag. Tag 0 means not yet matched to an old entity,
// and the matching steps rely on this until AssignNewTags fills the rest.
struct Slot {
    PK_CLASS_t cls = PK_CLASS_null;
    TopoDS_Shape shape;
    TopoDS_Shape face;    // loops and fins: their face
    PK_ENTITY_t tag = 0;  // kept tag, or the new tag once assigned
    long order = 0;       // new tags are handed out in this order
    // The entity whose attributes are copied onto this slot. In ReplaceBodyShape it also marks the
    // slot as claimed by a split, although its tag is still 0.
    PK_ENTITY_t attribSource = 0;
    PK_ENTITY_t keptFromBody = 0;
};

struct Enumeration {
    std::vector<Slot> regions, shells, faces, loops, edges, vertices, fins;
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopTools_MapOfShape skippedEdges;  // seams and degenerate edges: no entity, no fins
    // Fins are left out because their keys need the tags of edges and faces, which must be
    // assigned first. The order here is also the order in which the kinds receive new tags. The
    // pointers lead into this object, so it must outlive them.
    std::vector<std::vector<Slot>*> Kinds() {
        return {&regions, &shells, &faces, &loops, &edges, &vertices};
    }
};

bool IsSeamOrDegenerate(const TopoDS_Edge& edge,
                        const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdge) {
    if (BRep_Tool::Degenerated(edge))
        return true;
    // An edge with no faces, as in a wire body, cannot be a seam and stays an entity.
    const TopTools_ListOfShape* faces = facesOfEdge.Seek(edge);
    if (!faces)
        return false;
    // IsClosed on a face holds when the edge carries two parameter curves there, as the joining
    // line of a full cylinder does. One such face is enough to rule the edge out.
    for (const TopoDS_Shape& face : *faces)
        if (BRep_Tool::IsClosed(edge, TopoDS::Face(face)))
            return true;
    return false;
}

void AddSlots(std::vector<Slot>& slots, PK_CLASS_t cls, const TopoDS_Shape& shape,
              TopAbs_ShapeEnum type) {
    // The indexed map yields each sub-shape once, whatever its orientation, in the order it is
    // first met. The slot's position becomes its default order: 0, 1, 2 and so on.
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    for (int i = 1; i <= map.Extent(); ++i)
        slots.push_back({cls, map(i), {}, 0, static_cast<long>(slots.size())});
}

Enumeration Enumerate(const TopoDS_Shape& shape) {
    Enumeration e;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, e.facesOfEdge);
    AddSlots(e.regions, PK_CLASS_region, shape, TopAbs_SOLID);
    AddSlots(e.shells, PK_CLASS_shell, shape, TopAbs_SHELL);
    AddSlots(e.faces, PK_CLASS_face, shape, TopAbs_FACE);
    // A body without solids, such as a sheet or a wire, still gets one region, which stands for
    // the whole shape. A null shape gets none.
    if (e.regions.empty() && !shape.IsNull())
        e.regions.push_back({PK_CLASS_region, shape, {}, 0, 0});
    // The face is remembered with each wire because a loop's key and its fins' keys both need it.
    // Only direct children of the face that are wires count; a vertex placed directly in a face is
    // passed over.
    for (const Slot& face : e.faces)
        for (TopoDS_Iterator wire(face.shape); wire.More(); wire.Next())
            if (wire.Value().ShapeType() == TopAbs_WIRE)
                e.loops.push_back({PK_CLASS_loop, wire.Value(), face.shape, 0,
                                   static_cast<long>(e.loops.size())});
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopTools_IndexedMapOfShape usedVertices;
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        // Skipped edges do not contribute their vertices either. A full sphere, with one seam and
        // two degenerate edges at the poles, ends with no edges and no vertices, while a cylinder
        // keeps its two circles and the vertex on each.
        if (IsSeamOrDegenerate(edge, e.facesOfEdge)) {
            e.skippedEdges.Add(edge);
            continue;
        }
        e.edges.push_back({PK_CLASS_edge, edge, {}, 0, static_cast<long>(e.edges.size())});
        for (TopoDS_Iterator vertex(edge); vertex.More(); vertex.Next())
            usedVertices.Add(vertex.Value());
    }
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    // In a body with no edges at all, every vertex is an entity. As soon as there is any edge, a
    // vertex counts only if an edge that was kept uses it.
    for (int i = 1; i <= vertices.Extent(); ++i)
        if (edges.IsEmpty() || usedVertices.Contains(vertices(i)))
            e.vertices.push_back(
                {PK_CLASS_vertex, vertices(i), {}, 0, static_cast<long>(e.vertices.size())});
    return e;
}

// Fins: the uses of entity edges by the loops, in loop order.
void EnumerateFins(Enumeration& e) {
    // An edge between two faces gives two fins, one for each loop that passes along it. A wire
    // body has no loops and therefore no fins.
    for (const Slot& loop : e.loops)
        for (TopoDS_Iterator edge(loop.shape); edge.More(); edge.Next()) {
            if (edge.Value().ShapeType() != TopAbs_EDGE)
                continue;
            if (e.skippedEdges.Contains(edge.Value()))
                continue;
            e.fins.push_back(
                {PK_CLASS_fin, edge.Value(), loop.face, 0, static_cast<long>(e.fins.size())});
        }
}

void AssignNewTags(std::vector<Slot>& slots) {
    std::vector<Slot*> fresh;
    for (Slot& slot : slots)
        if (slot.tag == 0)
            fresh.push_back(&slot);
    // Order decides who is served first: fresh slots with orders 31, 12 and 20 receive tags in the
    // sequence 12, 20, 31. The stable sort leaves equal orders as they were enumerated. Slots that
    // already have a tag are untouched.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const Slot* a, const Slot* b) { return a->order < b->order; });
    for (Slot* slot : fresh)
        slot->tag = NewTag();
}

using FinKey = BodyData::FinKey;

// A loop as the uses of its entity edges by its face, sorted; empty when an entity edge or the
// face has no tag (yet), or the loop has no entity edges. skip(edge) tells seams and
// degenerate edges, which are no entities.
using LoopKey = std::vector<FinKey>;
template <class TagOf, class Skip>
LoopKey KeyOfLoop(const TopoDS_Shape& wire, const TopoDS_Shape& face, TagOf tagOf, Skip skip) {
    LoopKey key;
    const PK_FACE_t faceTag = tagOf(face);
    for (TopoDS_Iterator edge(wire); edge.More(); edge.Next()) {
        if (edge.Value().ShapeType() != TopAbs_EDGE || skip(edge.Value()))
            continue;
        PK_EDGE_t edgeTag = tagOf(edge.Value());
        // One untagged edge voids the whole key. A key made of only the known edges could match a
        // different loop.
        if (edgeTag == 0 || faceTag == 0)
            return {};
        key.emplace_back(edgeTag, faceTag, FinOrientation(edge.Value()));
    }
    // Sorting makes the key independent of the edge at which the wire starts. Face 5 using edge 14
    // forward and edge 11 reversed gives {(11,5,1), (14,5,0)} from either starting point.
    std::sort(key.begin(), key.end());
    return key;
}

// The loops of the bodies an operation started from, by their uses of edges.
struct OldLoops {
    std::map<LoopKey, PK_LOOP_t> byKey;
    void Add(const BodyData& body) {
        for (PK_LOOP_t loop : body.loops)
            if (const Binding* binding = body.BindingOf(loop)) {
                auto tagOf = [&](const TopoDS_Shape& s) {
                    return body.TagOf(s);
                };
                // In a finished body every entity edge has a tag, so an edge without one must be a
                // seam or degenerate edge and can be skipped.
                auto noEntity = [&](const TopoDS_Shape& edge) {
                    return tagOf(edge) == 0;
                };
                LoopKey key = KeyOfLoop(binding->shape, binding->face, tagOf, noEntity);
                // An empty key says nothing about the loop's use of edges, so it is not stored.
                // For equal keys emplace keeps the first loop, which favours the body added first.
                if (!key.empty())
                    byKey.emplace(std::move(key), loop);
            }
    }
};

// Kept edges and vertices keep the orientation they were bound with: which orientation the
// enumeration meets first depends on the order of the faces, and a flip alone changes nothing.
void KeepBoundOrientations(const Edit& edit, Enumeration& e) {
    // IsSame ignores orientation, so only a shape that is otherwise unchanged gets its old
    // orientation back. This has to happen before CommitBody compares shapes with IsEqual, which
    // does see orientation: a mere flip would otherwise cost an edge its pending blend.
    for (auto* kind : {&e.edges, &e.vertices})
        for (Slot& slot : *kind)
            if (slot.tag != 0)
                if (const Record* old = edit.Find(slot.tag))
                    if (const TopolData* topol = old->As<TopolData>())
                        if (topol->shape.IsSame(slot.shape))
                            slot.shape = topol->shape;
}

// A loop not kept by its shape keeps the tag of the old loop that used the same edges of the
// same face the same way (a face rebuilt around its untouched holes).
void KeepLoopsByUse(const Edit& edit, Enumeration& e, const OldLoops& oldLoops) {
    if (oldLoops.byKey.empty())
        return;
    TopTools_DataMapOfShapeInteger tagOf;
    std::set<PK_ENTITY_t> taken;
    // Only faces and edges that kept an old tag are entered. A loop touching a new edge thus gets
    // an empty key and is not matched, which is right because no old loop can have used that edge.
    for (auto* kind : {&e.faces, &e.edges})
        for (const Slot& slot : *kind)
            if (slot.tag != 0)
                tagOf.Bind(slot.shape, slot.tag);
    // Tags of loops already matched by shape are reserved, so that no two loops end up with the
    // same tag.
    for (const Slot& loop : e.loops)
        if (loop.tag != 0)
            taken.insert(loop.tag);
    auto tagOfShape = [&](const TopoDS_Shape& s) {
        const int* tag = tagOf.Seek(s);
        return tag ? *tag : 0;
    };
    for (Slot& loop : e.loops) {
        if (loop.tag != 0)
            continue;
        LoopKey key = KeyOfLoop(loop.shape, loop.face, tagOfShape, [&](const TopoDS_Shape& edge) {
            return e.skippedEdges.Contains(edge);
        });
        auto old = key.empty() ? oldLoops.byKey.end() : oldLoops.byKey.find(key);
        // The old loop must still have a record in the edit, and the insert succeeds only for the
        // first loop that asks for its tag.
        if (old != oldLoops.byKey.end() && edit.Find(old->second) &&
            taken.insert(old->second).second)
            loop.tag = old->second;
    }
}

// Writes the body and its entities into the edit. Slots with a tag keep it (and its
// attributes); the others get new tags. Loops are matched to `oldLoops` and fins to `oldFins`
// by their uses of edges.
void CommitBody(Edit& edit, PK_BODY_t bodyTag, const TopoDS_Shape& shape, PK_BODY_type_t type,
                Enumeration& e, const std::map<FinKey, PK_FIN_t>& oldFins, const OldLoops& oldLoops,
                Record bodyRecord) {
    // Both steps recognise old entities by a nonzero tag, so they must run before AssignNewTags
    // gives every slot one.
    KeepBoundOrientations(edit, e);
    KeepLoopsByUse(edit, e, oldLoops);
    for (auto* kind : e.Kinds())
        AssignNewTags(*kind);
    // Now that every slot has a tag, this map can translate the edge and face of each fin into its
    // key.
    TopTools_DataMapOfShapeInteger tagOf;
    for (auto* kind : e.Kinds())
        for (const Slot& slot : *kind)
            tagOf.Bind(slot.shape, slot.tag);
    auto tagOfShape = [&](const TopoDS_Shape& s) {
        const int* tag = tagOf.Seek(s);
        return tag ? *tag : 0;
    };
    EnumerateFins(e);
    for (Slot& fin : e.fins) {
        FinKey key{tagOfShape(fin.shape), tagOfShape(fin.face), FinOrientation(fin.shape)};
        auto old = oldFins.find(key);
        // A fin keeps its tag when the same edge is used by the same face in the same direction.
        // If the edge or face received a new tag, the key matches nothing and the fin becomes new.
        if (old != oldFins.end() && edit.Find(old->second))
            fin.tag = old->second;
    }
    AssignNewTags(e.fins);
    std::vector<Binding> bindings;
    for (auto* kind : e.Kinds())
        for (const Slot& slot : *kind)
            bindings.push_back({slot.tag, slot.cls, slot.shape, slot.face});
    for (const Slot& fin : e.fins)
        bindings.push_back({fin.tag, fin.cls, fin.shape, fin.face});
    // A zero type asks for the type to be derived from the shape.
    std::shared_ptr<BodyData> data =
        BodyDataFromBindings(shape, type ? type : BodyTypeOfShape(shape), std::move(bindings));

    std::vector<std::vector<Slot>*> kinds = e.Kinds();
    kinds.push_back(&e.fins);
    for (auto* kind : kinds)
        for (const Slot& slot : *kind) {
            // Every record is written afresh, so whatever an old entity should keep has to be
            // carried over explicitly below: attributes, identifier, geometry and pending blend.
            Record record;
            record.cls = slot.cls;
            record.body = bodyTag;
            TopolData topol;
            if (RecordHoldsShapes(slot.cls)) {
                topol.shape = slot.shape;
                topol.face = slot.face;
            }
            if (const Record* old = edit.Find(slot.tag)) {
                record.attribs = old->attribs;
                const TopolData* oldTopol = old->As<TopolData>();
                // The entity stays itself, so it keeps the identifier a part file gave it.
                if (oldTopol)
                    topol.identifier = oldTopol->identifier;
                // IsEqual compares TShape, location and orientation. Loops and fins have empty
                // shapes in both records, which also compare equal, so they take this branch too.
                if (oldTopol && oldTopol->shape.IsEqual(topol.shape)) {
                    topol.geometry = oldTopol->geometry;
                    topol.blend = oldTopol->blend;  // an untouched edge keeps its pending blend
                } else if (oldTopol && oldTopol->geometry) {
                    // A changed entity keeps its geometry entity while it still lies on that
                    // geometry; otherwise the entity would be left alive with no owner.
                    if (SameGeometry(oldTopol->shape, slot.shape))
                        topol.geometry = oldTopol->geometry;
                    else
                        edit.Remove(oldTopol->geometry);
                }
            }
            record.payload = SharedTopolData(std::move(topol));
            // Applies to copies and to the extra pieces of a split, whose attributes come from
            // another entity.
            if (slot.attribSource && slot.attribSource != slot.tag) {
                if (const Record* source = edit.Find(slot.attribSource)) {
                    // CopyAttributes adds records to the edit while it reads the source, so it is
                    // given a copy and does not depend on a pointer into the edit.
                    Record sourceCopy = *source;
                    CopyAttributes(edit, sourceCopy, slot.tag, record);
                }
            }
            edit.Put(slot.tag, std::move(record));
        }
    // The incoming record brings the body's own attributes; only class, owner and payload are set
    // here. The body field is 0 because a body belongs to no other body.
    bodyRecord.cls = PK_CLASS_body;
    bodyRecord.body = 0;
    bodyRecord.payload = std::shared_ptr<const BodyData>(std::move(data));
    edit.Put(bodyTag, std::move(bodyRecord));
}

// Reads the body as it stands in the edit, where BodyOf goes through RecordOf. An unknown tag and
// a tag of some other class fail with different errors.
const BodyData& BodyInEdit(const Edit& edit, PK_BODY_t body) {
    const Record* record = edit.Find(body);
    if (!record)
        Fail(PK_ERROR_bad_tag, body);
    const BodyData* data = record->As<BodyData>();
    if (!data)
        Fail(PK_ERROR_wrong_class, body);
    return *data;
}

// Removes an entity's records that are not kept, with their attributes and geometry.
void RemoveEntity(Edit& edit, PK_ENTITY_t tag) {
    // A tag that is already gone is ignored. For a body this removes only its attributes and its
    // own record, so its entities have to be removed separately.
    const Record* record = edit.Find(tag);
    if (!record)
        return;
    for (PK_ATTRIB_t attrib : record->attribs)
        edit.Remove(attrib);
    if (const TopolData* topol = record->As<TopolData>())
        if (topol->geometry)
            edit.Remove(topol->geometry);
    edit.Remove(tag);
}

}  // namespace

std::shared_ptr<BodyData> BodyDataFromBindings(const TopoDS_Shape& shape, PK_BODY_type_t type,
                                               std::vector<Binding> bindings) {
    auto data = std::make_shared<BodyData>();
    data->shape = shape;
    data->type = type;
    data->bindings = std::move(bindings);
    data->tagOfShape.ReSize(static_cast<int>(data->bindings.size()));
    // A fin's shape is its edge, apart from orientation, so binding it would overwrite the edge's
    // tag and TagOf would answer with a fin.
    for (const Binding& binding : data->bindings)
        if (binding.cls != PK_CLASS_fin)
            data->tagOfShape.Bind(binding.shape, binding.tag);
    std::map<PK_CLASS_t, std::vector<PK_ENTITY_t>*> lists{
        {PK_CLASS_region, &data->regions}, {PK_CLASS_shell, &data->shells},
        {PK_CLASS_face, &data->faces},     {PK_CLASS_loop, &data->loops},
        {PK_CLASS_fin, &data->fins},       {PK_CLASS_edge, &data->edges},
        {PK_CLASS_vertex, &data->vertices}};
    for (const Binding& binding : data->bindings) {
        // A class outside these seven, such as a body, cannot be a sub-shape, so it is reported as
        // corrupt data.
        auto list = lists.find(binding.cls);
        if (list == lists.end())
            Fail(PK_ERROR_corrupt_file, binding.tag);
        list->second->push_back(binding.tag);
    }
    // Ascending order is relied on elsewhere: ReplaceBodyShape lets older tags claim shapes first
    // and matches regions and shells by position in these lists.
    for (auto& [cls, list] : lists)
        std::sort(list->begin(), list->end());
    return data;
}

void MapSubShapes(const TopoDS_Shape& shape, TopTools_IndexedMapOfShape& index) {
    // A sub-shape already numbered (the same TShape and accumulated location) had its whole
    // subtree numbered then, under the same locations, so its walk would add nothing.
    const int before = index.Extent();
    // Add returns the existing index for a known shape and the next free one otherwise. With 9
    // shapes numbered, a new one gets 10 and the walk goes on, while a known one returns at most 9
    // and stops it. A parent is numbered before its children.
    if (index.Add(shape) <= before)
        return;
    for (TopoDS_Iterator child(shape); child.More(); child.Next())
        MapSubShapes(child.Value(), index);
}

PK_BODY_type_t BodyTypeOfShape(const TopoDS_Shape& shape) {
    if (shape.IsNull())
        return PK_BODY_type_empty_c;
    // The third Explorer argument skips anything inside that type, so each test finds only parts
    // not owned by a higher kind. A box counts as solids alone (1 kind), while a box with a
    // separate wire counts as 2 and is general.
    bool solids = TopExp_Explorer(shape, TopAbs_SOLID).More();
    bool looseFaces = TopExp_Explorer(shape, TopAbs_FACE, TopAbs_SOLID).More();
    bool looseEdges = TopExp_Explorer(shape, TopAbs_EDGE, TopAbs_FACE).More();
    bool looseVertices = TopExp_Explorer(shape, TopAbs_VERTEX, TopAbs_EDGE).More();
    int kinds = int(solids) + int(looseFaces) + int(looseEdges) + int(looseVertices);
    if (kinds == 0)
        return PK_BODY_type_empty_c;
    if (kinds > 1)
        return PK_BODY_type_general_c;
    if (solids)
        return PK_BODY_type_solid_c;
    if (looseFaces)
        return PK_BODY_type_sheet_c;
    if (looseEdges)
        return PK_BODY_type_wire_c;
    // Exactly one kind is present and the other three are ruled out, so only loose vertices
    // remain.
    return PK_BODY_type_acorn_c;
}

// Adds the body to the caller's edit without committing. No old fins or loops are passed, so every
// entity gets a new tag.
PK_BODY_t AddBody(Edit& edit, const TopoDS_Shape& shape, PK_BODY_type_t type) {
    PK_BODY_t body = NewTag();
    Enumeration e = Enumerate(shape);
    CommitBody(edit, body, shape, type, e, {}, {}, Record{});
    return body;
}

// The variant of AddBody with an edit of its own. A failure leaves before Commit is reached.
PK_BODY_t CreateBodyFromShape(const TopoDS_Shape& shape, PK_BODY_type_t type,
                              PK_PARTITION_t partition) {
    Edit edit(partition);
    PK_BODY_t body = AddBody(edit, shape, type);
    edit.Commit();
    return body;
}

PK_BODY_t CopyBody(Edit& edit, PK_BODY_t source, const TopoDS_Shape& copy,
                   const std::function<TopoDS_Shape(const TopoDS_Shape&)>& imageOf,
                   PK_BODY_type_t type) {
    // The source must be a body present in this edit. Holding the shared pointer keeps its data
    // alive while the edit is being changed.
    auto old = std::get<std::shared_ptr<const BodyData>>(edit.Find(source)->payload);
    PK_BODY_t body = NewTag();
    Enumeration e = Enumerate(copy);
    // New tags follow the original's tag order, so the copy answers its entities in the same order.
    TopTools_DataMapOfShapeInteger sourceOfImage;
    for (PK_ENTITY_t tag : old->AllTopology()) {
        const Record* record = edit.Find(tag);
        const Binding* binding = old->BindingOf(tag);
        // Fins are passed over because their shape is their edge, and binding it would replace the
        // edge's tag. They are matched by key further down.
        if (!record || !binding || record->cls == PK_CLASS_fin)
            continue;
        TopoDS_Shape image = imageOf(binding->shape);
        if (!image.IsNull())
            sourceOfImage.Bind(image, tag);
    }
    for (auto* kind : e.Kinds())
        for (Slot& slot : *kind)
            if (const int* tag = sourceOfImage.Seek(slot.shape)) {
                // Using the old tag as the order hands out new tags in the original's sequence:
                // copies of edges 12 and 20 are numbered in that order even if the enumeration
                // meets 20 first.
                slot.order = *tag;
                slot.attribSource = *tag;
            }
    Record bodyRecord;
    CopyAttributes(edit, *edit.Find(source), body, bodyRecord);
    CommitBody(edit, body, copy, type ? type : old->type, e, {}, {}, std::move(bodyRecord));
    // Fins are matched by their use: the copies of the same edge and face.
    std::map<PK_ENTITY_t, PK_ENTITY_t> copyOf;
    for (auto* kind : e.Kinds())
        for (const Slot& slot : *kind)
            if (slot.attribSource)
                copyOf[slot.attribSource] = slot.tag;
    const BodyData& made = BodyInEdit(edit, body);
    // Only fins with attributes need work, as all fins of the copy already exist. With edge 12
    // copied to 40 and face 5 to 33, old key {12,5,1} is looked up as {40,33,1}.
    for (const auto& [key, oldFin] : old->FinOfUse()) {
        const Record* oldRecord = edit.Find(oldFin);
        if (!oldRecord || oldRecord->attribs.empty())
            continue;
        // An edge or face without a copy yields 0 from the map. No fin of the new body has a 0 in
        // its key, so the lookup fails and the fin is passed over.
        auto fin = made.FinOfUse().find(
            {copyOf[std::get<0>(key)], copyOf[std::get<1>(key)], std::get<2>(key)});
        if (fin == made.FinOfUse().end())
            continue;
        Record finRecord = *edit.Find(fin->second);
        CopyAttributes(edit, *oldRecord, fin->second, finRecord);
        edit.Put(fin->second, std::move(finRecord));
    }
    return body;
}

void ReplaceBodyShape(Edit& edit, PK_BODY_t body, const TopoDS_Shape& shape,
                      const Handle(BRepTools_History) & history,
                      const std::vector<PK_BODY_t>& consumed, PK_BODY_type_t type) {
    // The target comes first, and this order settles conflicts: its entities claim shapes before
    // those of the consumed bodies do.
    std::vector<PK_BODY_t> sources{body};
    sources.insert(sources.end(), consumed.begin(), consumed.end());
    std::vector<std::shared_ptr<const BodyData>> olds;
    for (PK_BODY_t source : sources) {
        const Record* record = edit.Find(source);
        if (!record)
            Fail(PK_ERROR_bad_tag, source);
        auto held = std::get_if<std::shared_ptr<const BodyData>>(&record->payload);
        if (!held)
            Fail(PK_ERROR_wrong_class, source);
        // The old data is held here because CommitBody replaces the target's record, while its
        // bindings and lists are still needed afterwards.
        olds.push_back(*held);
    }
    Enumeration e = Enumerate(shape);
    // Where each new sub-shape sits among the slots.
    TopTools_DataMapOfShapeInteger slotOf;
    // These pointers lead into the vectors of e, which must not grow from here on. CommitBody
    // appends only to the fins, which are not among them.
    std::vector<Slot*> all;
    for (auto* kind : e.Kinds())
        for (Slot& slot : *kind) {
            slotOf.Bind(slot.shape, static_cast<int>(all.size()));
            all.push_back(&slot);
        }
    std::set<PK_ENTITY_t> kept;
    // Finds what became of one old entity. A shape still present in the result matches directly;
    // otherwise the history names its successors. An entity with no free successor places its tag
    // nowhere and is removed at the end.
    auto claim = [&](PK_ENTITY_t tag, const TopoDS_Shape& oldShape) {
        std::vector<Slot*> pieces;
        if (const int* index = slotOf.Seek(oldShape)) {
            // History is asked only about types it supports, since loops and shells are not
            // tracked there.
            pieces.push_back(all[*index]);
        } else if (!history.IsNull() && BRepTools_History::IsSupportedType(oldShape) &&
                   !history->IsRemoved(oldShape)) {
            // Successors of another type are ignored, so an edge's tag cannot move to a vertex or
            // a face.
            for (const TopoDS_Shape& piece : history->Modified(oldShape))
                if (const int* index = slotOf.Seek(piece))
                    if (all[*index]->shape.ShapeType() == oldShape.ShapeType())
                        pieces.push_back(all[*index]);
        }
        bool tagPlaced = false;
        for (Slot* piece : pieces) {
            // This settles merges: if faces 20 and 25 become one, 20 claims first and keeps its
            // tag, and 25 finds nothing free.
            if (piece->tag != 0 || piece->attribSource != 0)
                continue;  // claimed by an earlier entity
            // For a split the first free piece keeps the tag. Face 20 cut in three stays 20 on one
            // piece, and the other two get new tags with copies of its attributes.
            if (!tagPlaced) {
                piece->tag = tag;
                kept.insert(tag);
                tagPlaced = true;
            } else {
                piece->attribSource = tag;  // a split: a new tag with copies of the attributes
            }
        }
    };
    // Faces, edges and vertices in ascending tag order (the target's first), then the rest by
    // identity.
    for (const auto& old : olds)
        for (const auto* list :
             {&old->faces, &old->edges, &old->vertices, &old->regions, &old->shells, &old->loops})
            for (PK_ENTITY_t tag : *list)
                if (const Record* record = edit.Find(tag))
                    if (const Binding* binding = old->BindingOf(tag);
                        binding && record->As<TopolData>())
                        claim(tag, binding->shape);
    // A region or shell that changed keeps the tag of the one in the same position of the target.
    auto byPosition = [&](std::vector<Slot>& slots, const std::vector<PK_ENTITY_t>& oldTags) {
        // Walks the old tags once, passing those already kept. With old shells 3, 4, 5 and 4
        // already kept, the first two unclaimed slots receive 3 and 5; further slots get new tags.
        size_t next = 0;
        for (Slot& slot : slots) {
            if (slot.tag != 0)
                continue;
            while (next < oldTags.size() && kept.count(oldTags[next]))
                ++next;
            if (next == oldTags.size())
                break;
            slot.tag = oldTags[next];
            kept.insert(oldTags[next++]);
        }
    };
    // Only the target's regions and shells are matched by position; those of consumed bodies
    // survive only through a claim. Loops are left to KeepLoopsByUse.
    byPosition(e.regions, olds.front()->regions);
    byPosition(e.shells, olds.front()->shells);
    std::map<FinKey, PK_FIN_t> oldFins;
    OldLoops oldLoops;
    for (const auto& old : olds) {
        // insert does not replace existing keys, so an earlier body, the target first, wins over a
        // later one.
        oldFins.insert(old->FinOfUse().begin(), old->FinOfUse().end());
        oldLoops.Add(*old);
    }
    // Starting from a copy of the old record is what keeps the body's own attributes.
    Record bodyRecord = *edit.Find(body);
    CommitBody(edit, body, shape, type, e, oldFins, oldLoops, std::move(bodyRecord));
    const BodyData& made = BodyInEdit(edit, body);
    std::set<PK_ENTITY_t> alive(made.fins.begin(), made.fins.end());
    for (PK_ENTITY_t tag : made.AllTopology())
        alive.insert(tag);
    // Surviving tags now have records that point to the target body. Everything else from the old
    // bodies goes, with its attributes and geometry.
    for (const auto& old : olds)
        for (PK_ENTITY_t tag : old->AllTopology())
            if (!alive.count(tag))
                RemoveEntity(edit, tag);
    // The entities of the consumed bodies have been taken over or removed by now, so only the body
    // records and their attributes are left.
    for (PK_BODY_t tool : consumed)
        RemoveEntity(edit, tool);
}

const BodyData& BodyOf(PK_ENTITY_t body) {
    const BodyData* data = RecordOf(body).As<BodyData>();
    if (!data)
        Fail(PK_ERROR_wrong_class, body);
    return *data;
}

// For loops and fins the result has no shape or face; ShapeOf is the way to get at those.
const TopolData& TopolOf(PK_ENTITY_t topol) {
    const TopolData* data = RecordOf(topol).As<TopolData>();
    if (!data)
        Fail(PK_ERROR_wrong_class, topol);
    return *data;
}

// Answers for bodies and for their entities alike: a body gives its whole shape, loops and fins
// are looked up in their body's bindings, and the rest have the shape in their record.
TopoDS_Shape ShapeOf(PK_ENTITY_t topol) {
    const Record& record = RecordOf(topol);
    if (const BodyData* body = record.As<BodyData>())
        return body->shape;
    if (const TopolData* data = record.As<TopolData>())
        return RecordHoldsShapes(record.cls) ? data->shape : BindingOfTopol(topol, record).shape;
    Fail(PK_ERROR_wrong_class, topol);
}

// Leaves the record itself and its geometry in place, and its list still names the removed
// attributes, so the caller has to replace or remove the record.
void RemoveAttributesOf(Edit& edit, const Record& record) {
    for (PK_ATTRIB_t attrib : record.attribs)
        edit.Remove(attrib);
}

void RemoveBody(Edit& edit, PK_BODY_t body) {
    const BodyData& data = BodyInEdit(edit, body);
    // The entities go first because their list comes out of the body's own record.
    for (PK_ENTITY_t tag : data.AllTopology())
        RemoveEntity(edit, tag);
    RemoveEntity(edit, body);
}

// Gives the target attributes of its own rather than sharing them. The new tags are appended to
// toRecord, which is not stored here: the caller must put it into the edit. It must not be the
// same record as from, whose list is being walked.
void CopyAttributes(Edit& edit, const Record& from, PK_ENTITY_t to, Record& toRecord) {
    for (PK_ATTRIB_t attrib : from.attribs) {
        const Record* source = edit.Find(attrib);
        if (!source)
            continue;
        const AttribData* data = source->As<AttribData>();
        if (!data)
            continue;
        auto copy = std::make_shared<AttribData>(*data);
        // The copy starts with the source's owner, so it has to be pointed at its new entity
        // before it is stored.
        copy->owner = to;
        Record record;
        record.cls = PK_CLASS_attrib;
        record.payload = std::shared_ptr<const AttribData>(std::move(copy));
        toRecord.attribs.push_back(edit.Add(std::move(record)));
    }
}

}  // namespace qzmodel
