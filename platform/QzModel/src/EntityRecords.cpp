// Entity records: tags, lookups in the partitions, staged edits and geometry entities.
// Lookups throw PkFailure (bad_tag, wrong_class); nothing here logs.
#include "EntityRecords.h"

#include "SessionState.h"
#include "TopologyBinding.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>

#include <climits>

namespace qzmodel {

namespace {
// Keeps entities as immutable records in the states of their partitions and hands out their tags.
// A lookup tries the current partition, then the partition noted as the tag's home, then all of
// them, and remembers the last hit for the current generation. Changes are staged in an Edit and
// published by Commit, which moves the generation on so that no remembered pointer outlives its
// record. The geometry functions wrap Open CASCADE objects in records by the same route.
PK_ENTITY_t g_lastTag = 0;  // process-wide so that a restarted session never reuses a tag
}  // namespace

// The first tag is 1, so 0 can stand for no entity. The limit is tested before the increment,
// since signed overflow is undefined. A tag drawn for an edit that is never committed stays used
// up.
PK_ENTITY_t NewTag() {
    if (g_lastTag == INT_MAX)
        throw PkFailure(PK_ERROR_memory_full, 0, PK_ERROR_serious);
    return ++g_lastTag;
}

// Only ever raises the counter: with the last tag at 40, reserving through 100 makes the next tag
// 101, while reserving through 20 changes nothing and the next is 41.
void ReserveTagsThrough(PK_ENTITY_t tag) {
    g_lastTag = std::max(g_lastTag, tag);
}

// ---------------------------------------------------------------- lookups
namespace {

const Record* FindUncached(PK_ENTITY_t tag) {
    Session& session = CurrentSession();
    if (session.currentPartition)
        if (const RecordPtr* found = session.currentPartition->state->records.Find(tag))
            return found->get();
    // homeOf is a hint, not proof: Commit leaves the entries of removed records in place, and the
    // partition named may be gone. A miss here therefore falls through to the full search.
    auto home = session.homeOf.find(tag);
    if (home != session.homeOf.end()) {
        auto partition = session.partitions.find(home->second);
        if (partition != session.partitions.end())
            if (const RecordPtr* found = partition->second.state->records.Find(tag))
                return found->get();
    }
    // The slow path walks every partition, and a tag that is not alive always gets this far.
    for (const auto& [partitionTag, partition] : session.partitions) {
        if (const RecordPtr* found = partition.state->records.Find(tag))
            return found->get();
    }
    return nullptr;
}

}  // namespace

const Record* FindRecordInPartitions(PK_ENTITY_t tag) {
    if (tag <= 0)
        return nullptr;
    const Record* record = FindUncached(tag);
    // Only hits are remembered. The pointer is a bare one into a partition's state, good for this
    // generation only.
    if (record)
        g_lastFound = {tag, g_recordsGeneration, record};
    return record;
}

// The class must match exactly; a parent class such as PK_CLASS_curve does not accept a line.
const Record& RecordOfClass(PK_ENTITY_t tag, PK_CLASS_t cls) {
    const Record& record = RecordOf(tag);
    if (record.cls != cls)
        Fail(PK_ERROR_wrong_class, tag);
    return record;
}

PK_PARTITION_t CurrentPartition() {
    return CurrentSession().current;
}

// ---------------------------------------------------------------- edits
namespace {

// IsEqual asks for the same underlying shape, location and orientation. A face that was reversed,
// or rebuilt with equal geometry, therefore counts as changed.
bool SameTopology(const TopolData& a, const TopolData& b) {
    return a.shape.IsEqual(b.shape) && a.face.IsEqual(b.face) && a.geometry == b.geometry &&
           a.blend.kind == b.blend.kind && a.blend.r1 == b.blend.r1 && a.blend.r2 == b.blend.r2 &&
           a.blend.reference == b.blend.reference;
}

// Fields are compared in order and doubles exactly, without a tolerance, so even the smallest
// change of value is kept.
bool SameAttribute(const AttribData& a, const AttribData& b) {
    if (a.definition != b.definition || a.owner != b.owner || a.fields.size() != b.fields.size())
        return false;
    for (size_t i = 0; i < a.fields.size(); ++i) {
        const AttribField &x = a.fields[i], &y = b.fields[i];
        if (x.ints != y.ints || x.doubles != y.doubles || x.hasText != y.hasText ||
            x.text != y.text)
            return false;
    }
    return true;
}

// Whether two records hold the same: the same payload object, or topology bound to the same
// sub-shapes, or equal attributes. Other payloads are compared by identity only.
bool SameRecord(const Record& held, const Record& next) {
    // Equal payload indexes mean that both variants hold the same type, which the dereferenced
    // next.As calls below rely on.
    if (held.cls != next.cls || held.partition != next.partition || held.body != next.body ||
        held.attribs != next.attribs || held.payload.index() != next.payload.index())
        return false;
    if (held.payload == next.payload)
        return true;
    if (const TopolData* a = held.As<TopolData>())
        return SameTopology(*a, *next.As<TopolData>());
    if (const AttribData* a = held.As<AttribData>())
        return SameAttribute(*a, *next.As<AttribData>());
    return false;
}

}  // namespace

Edit::Edit(PK_PARTITION_t partition) : partition_(partition) {
    PartitionOf(partition);
}

// The tag is known before the commit, so other staged records can already refer to it.
PK_ENTITY_t Edit::Add(Record record) {
    PK_ENTITY_t tag = NewTag();
    Put(tag, std::move(record));
    return tag;
}

// Replaces the whole staged record, so the last Put for a tag wins. The partition is overwritten,
// which lets a record copied from another partition land in this one.
void Edit::Put(PK_ENTITY_t tag, Record record) {
    record.partition = partition_;
    changes_[tag] = std::make_shared<const Record>(std::move(record));
}

// The null entry is needed: without it, Find would fall back to the partition and still see the
// old record.
void Edit::Remove(PK_ENTITY_t tag) {
    changes_[tag] = nullptr;
}

// A pointer to a staged record lasts only until that tag is put or removed again, so callers copy
// the record before changing it.
const Record* Edit::Find(PK_ENTITY_t tag) const {
    auto staged = changes_.find(tag);
    if (staged != changes_.end())
        return staged->second.get();
    if (const RecordPtr* found = PartitionOf(partition_).state->records.Find(tag))
        return found->get();
    return FindRecord(tag);  // a source in another partition (a copy between partitions)
}

void Edit::Commit() {
    if (changes_.empty())
        return;
    Partition& partition = PartitionOf(partition_);
    // A state shared with a mark is copied once; the copy is swapped in only when complete.
    RecordsChanged();  // a state held by no mark is changed in place
    std::shared_ptr<PartitionState> next;
    // After a mark, lastMarked holds the same state, so the count is at least 2 and the first
    // commit works on a copy. The partition then has a state of its own, and the next commit can
    // change it in place.
    if (partition.state.use_count() == 1)
        next = std::const_pointer_cast<PartitionState>(partition.state);
    else
        next = std::make_shared<PartitionState>(*partition.state);
    auto& homeOf = CurrentSession().homeOf;
    homeOf.reserve(homeOf.size() + changes_.size());  // one rehash for a whole received part
    // Done before the records are moved out of changes_ below, as a moved-from pointer would look
    // like a removal.
    for (auto& [tag, record] : changes_) {
        if (record)
            homeOf[tag] = partition_;
    }
    for (auto& [tag, record] : changes_) {
        if (!record) {
            next->records.Erase(tag);
            continue;
        }
        // An operation puts every record of a body it changed; the ones that came out the same
        // keep the record held, so marks and gotos see only what the operation changed.
        const RecordPtr* held = next->records.Find(tag);
        // WriteMarkDelta compares record pointers, not contents, so replacing an equal record
        // would write it into the next delta.
        if (!held || !SameRecord(**held, *record))
            next->records.Set(tag, std::move(record));
    }
    partition.state = std::move(next);
    // Moves the generation on again, so that nothing remembered during the commit survives the
    // swap.
    RecordsChanged();
    // Leaves the edit empty and ready for use again; another Commit without new changes returns at
    // once.
    changes_.clear();
}

// ---------------------------------------------------------------- geometry entities
PK_CLASS_t ClassOfCurve(const Handle(Geom_Curve) & curve) {
    if (curve.IsNull())
        return PK_CLASS_null;
    if (curve->IsKind(STANDARD_TYPE(Geom_Line)))
        return PK_CLASS_line;
    if (curve->IsKind(STANDARD_TYPE(Geom_Circle)))
        return PK_CLASS_circle;
    if (curve->IsKind(STANDARD_TYPE(Geom_Ellipse)))
        return PK_CLASS_ellipse;
    if (curve->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) ||
        curve->IsKind(STANDARD_TYPE(Geom_BezierCurve)))
        return PK_CLASS_bcurve;
    // A trimmed curve has a class of its own, whereas ClassOfSurface looks through the trimming to
    // the basis surface.
    if (curve->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        return PK_CLASS_trcurve;
    // Curves of the remaining kinds, such as parabolas and hyperbolas, end up here.
    return PK_CLASS_icurve;
}

PK_CLASS_t ClassOfSurface(const Handle(Geom_Surface) & surface) {
    if (surface.IsNull())
        return PK_CLASS_null;
    // Recursion also handles nested trimming. A trimmed plane is classed as a plane, though its
    // record keeps the trimmed surface.
    if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
        return ClassOfSurface(trimmed->BasisSurface());
    if (surface->IsKind(STANDARD_TYPE(Geom_Plane)))
        return PK_CLASS_plane;
    if (surface->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)))
        return PK_CLASS_cyl;
    if (surface->IsKind(STANDARD_TYPE(Geom_ConicalSurface)))
        return PK_CLASS_cone;
    if (surface->IsKind(STANDARD_TYPE(Geom_SphericalSurface)))
        return PK_CLASS_sphere;
    if (surface->IsKind(STANDARD_TYPE(Geom_ToroidalSurface)))
        return PK_CLASS_torus;
    if (surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) ||
        surface->IsKind(STANDARD_TYPE(Geom_BezierSurface)))
        return PK_CLASS_bsurf;
    if (surface->IsKind(STANDARD_TYPE(Geom_OffsetSurface)))
        return PK_CLASS_offset;
    if (surface->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion)))
        return PK_CLASS_swept;
    if (surface->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution)))
        return PK_CLASS_spun;
    return PK_CLASS_fsurf;
}

// Relies on the curve classes being numbered without a gap from line to trcurve; the general class
// PK_CLASS_curve is tested separately elsewhere.
bool IsCurveClass(PK_CLASS_t cls) {
    return cls >= PK_CLASS_line && cls <= PK_CLASS_trcurve;
}
bool IsSurfaceClass(PK_CLASS_t cls) {
    return cls >= PK_CLASS_plane && cls <= PK_CLASS_fsurf;
}

// Only stages the entity; the caller commits. The class is taken as given and not checked against
// the data.
PK_ENTITY_t AddGeometry(Edit& edit, PK_CLASS_t cls, GeometryData data) {
    Record record;
    record.cls = cls;
    record.payload = std::make_shared<const GeometryData>(std::move(data));
    return edit.Add(std::move(record));
}

namespace {
// Uses an edit of its own on the current partition, so each entity is visible as soon as this
// returns.
PK_ENTITY_t CreateGeometryEntity(PK_CLASS_t cls, GeometryData data) {
    Edit edit;
    PK_ENTITY_t tag = AddGeometry(edit, cls, std::move(data));
    edit.Commit();
    return tag;
}
}  // namespace

// The record shares the caller's curve object instead of copying it, so changing that object
// afterwards would change the entity too.
PK_CURVE_t CreateCurveEntity(const Handle(Geom_Curve) & curve) {
    Require(!curve.IsNull(), PK_ERROR_null_argument);
    GeometryData data;
    data.curve = curve;
    return CreateGeometryEntity(ClassOfCurve(curve), std::move(data));
}

PK_SURF_t CreateSurfaceEntity(const Handle(Geom_Surface) & surface) {
    Require(!surface.IsNull(), PK_ERROR_null_argument);
    GeometryData data;
    data.surface = surface;
    return CreateGeometryEntity(ClassOfSurface(surface), std::move(data));
}

PK_POINT_t CreatePointEntity(const gp_Pnt& point) {
    GeometryData data;
    data.point = point;
    return CreateGeometryEntity(PK_CLASS_point, std::move(data));
}

PK_TRANSF_t CreateTransformEntity(const gp_Trsf& transform) {
    GeometryData data;
    data.transform = transform;
    return CreateGeometryEntity(PK_CLASS_transf, std::move(data));
}

// Tests the handle rather than the class, so every curve class is accepted. The curve returned is
// the one in the record and must be treated as read-only.
Handle(Geom_Curve) CurveOf(PK_ENTITY_t tag) {
    const GeometryData& data = GeometryOf(tag);
    if (data.curve.IsNull())
        Fail(PK_ERROR_wrong_class, tag);
    return data.curve;
}

Handle(Geom_Surface) SurfaceOf(PK_ENTITY_t tag) {
    const GeometryData& data = GeometryOf(tag);
    if (data.surface.IsNull())
        Fail(PK_ERROR_wrong_class, tag);
    return data.surface;
}

// A point has no null state to test, so the class is checked first. Otherwise a line's tag would
// quietly give the default point, the origin.
gp_Pnt PointOf(PK_ENTITY_t tag) {
    if (RecordOf(tag).cls != PK_CLASS_point)
        Fail(PK_ERROR_wrong_class, tag);
    return GeometryOf(tag).point;
}

// Checked by class for the same reason: other geometry holds a default transform, which is the
// identity.
gp_Trsf TransformOf(PK_ENTITY_t tag) {
    if (RecordOf(tag).cls != PK_CLASS_transf)
        Fail(PK_ERROR_wrong_class, tag);
    return GeometryOf(tag).transform;
}

}  // namespace qzmodel
