// Entity records and the staged edits that change them: tags, the immutable records of every
// class, lookups in the current partitions and geometry entities. Lookups throw PkFailure.
#pragma once

#include "Guarded.h"
#include "QzModel/PK_types.h"

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace qzmodel {

// ---------------------------------------------------------------- records
struct AttribField {
    std::vector<int> ints;
    std::vector<double> doubles;
    std::string text;
    bool hasText = false;
};

struct AttribData {
    PK_ATTDEF_t definition = 0;
    PK_ENTITY_t owner = 0;
    std::vector<AttribField> fields;
};

struct AttdefData {
    std::string name;
    int attribClass = 0;
    std::vector<PK_CLASS_t> ownerClasses;
    std::vector<int> fieldTypes;
};

struct BodyData;  // TopologyBinding.h
struct TopolData;

struct GeometryData {
    Handle(Geom_Curve) curve;      // curves (classes 3001-3009)
    Handle(Geom_Surface) surface;  // surfaces (4001-4011)
    Handle(Geom2d_Curve) curve2d;  // parameter-space curves, when a family needs them
    gp_Pnt point;                  // points (2501)
    gp_Trsf transform;             // transforms (2004)
    // A curve's PK parameter minus its OpenCASCADE parameter: pi/2 for an ellipse whose second
    // radius is the larger, held with its axes swapped (OpenCASCADE puts the major radius first).
    double parameterShift = 0.0;
};

struct AssemblyData {
    std::vector<PK_INSTANCE_t> instances;
};

struct InstanceData {
    PK_ASSEMBLY_t assembly = 0;
    PK_PART_t part = 0;
    gp_Trsf transform;
    PK_TRANSF_t transf = 0;  // the instance's own transform entity, 0 for the identity
};

using Payload = std::variant<std::monostate, std::shared_ptr<const GeometryData>,
                             std::shared_ptr<const BodyData>, std::shared_ptr<const TopolData>,
                             std::shared_ptr<const AttribData>, std::shared_ptr<const AssemblyData>,
                             std::shared_ptr<const InstanceData>>;

struct Record {
    PK_CLASS_t cls = PK_CLASS_null;
    PK_PARTITION_t partition = 0;
    PK_BODY_t body = 0;                // owning body of a topological entity
    std::vector<PK_ATTRIB_t> attribs;  // in creation order
    Payload payload;

    template <class T>
    const T* As() const {
        auto* held = std::get_if<std::shared_ptr<const T>>(&payload);
        return held ? held->get() : nullptr;
    }
};
using RecordPtr = std::shared_ptr<const Record>;

// ---------------------------------------------------------------- lookups and edits
// Session-wide state. Access only inside Guarded(); the API lock is held there.
struct Session;
Session& CurrentSession();
PK_ENTITY_t NewTag();  // never reuses a tag in the process
// Later tags are drawn above `tag`, so that no new entity takes an identifier a received one
// keeps.
void ReserveTagsThrough(PK_ENTITY_t tag);

// Every change of a partition's state, and every partition made or gone, moves the generation
// on; the last record found is answered again only within the generation it was found in, so
// that a query asking the same entity over and over skips the table walk.
struct LastFoundRecord {
    PK_ENTITY_t tag = 0;
    unsigned long generation = 0;
    const Record* record = nullptr;
};
inline LastFoundRecord g_lastFound;
inline unsigned long g_recordsGeneration = 1;
inline void RecordsChanged() {
    ++g_recordsGeneration;
}

// Looks an entity up in every partition's current state; null when it is not alive.
const Record* FindRecordInPartitions(PK_ENTITY_t tag);
inline const Record* FindRecord(PK_ENTITY_t tag) {
    if (tag == g_lastFound.tag && g_lastFound.generation == g_recordsGeneration)
        return g_lastFound.record;
    return FindRecordInPartitions(tag);
}
inline const Record& RecordOf(PK_ENTITY_t tag) {  // throws bad_tag
    const Record* record = FindRecord(tag);
    if (!record)
        Fail(PK_ERROR_bad_tag, tag);
    return *record;
}
const Record& RecordOfClass(PK_ENTITY_t tag, PK_CLASS_t);  // throws bad_tag / wrong_class
PK_PARTITION_t CurrentPartition();

// Staged changes to one partition; Commit() makes them visible at once.
class Edit {
public:
    explicit Edit(PK_PARTITION_t partition = CurrentPartition());
    PK_PARTITION_t partition() const { return partition_; }
    PK_ENTITY_t Add(Record record);  // a new tag; record.partition is filled in
    void Put(PK_ENTITY_t tag, Record record);
    void Remove(PK_ENTITY_t tag);
    const Record* Find(PK_ENTITY_t tag) const;  // staged state first, then the partition
    void Reserve(size_t changes) { changes_.reserve(changes); }
    void Commit();

private:
    PK_PARTITION_t partition_;
    std::unordered_map<PK_ENTITY_t, RecordPtr> changes_;  // null: removed
};

// ---------------------------------------------------------------- geometry entities
PK_CLASS_t ClassOfCurve(const Handle(Geom_Curve) & curve);
PK_CLASS_t ClassOfSurface(const Handle(Geom_Surface) & surface);
PK_CURVE_t CreateCurveEntity(const Handle(Geom_Curve) & curve);
PK_SURF_t CreateSurfaceEntity(const Handle(Geom_Surface) & surface);
PK_POINT_t CreatePointEntity(const gp_Pnt& point);
PK_TRANSF_t CreateTransformEntity(const gp_Trsf& transform);
PK_ENTITY_t AddGeometry(Edit& edit, PK_CLASS_t cls, GeometryData data);
// Inline, as evaluations ask it at every call: throws bad_tag / wrong_class.
inline const GeometryData& GeometryOf(PK_ENTITY_t tag) {
    const GeometryData* data = RecordOf(tag).As<GeometryData>();
    if (!data)
        Fail(PK_ERROR_wrong_class, tag);
    return *data;
}
Handle(Geom_Curve) CurveOf(PK_ENTITY_t tag);
Handle(Geom_Surface) SurfaceOf(PK_ENTITY_t tag);
gp_Pnt PointOf(PK_ENTITY_t tag);
gp_Trsf TransformOf(PK_ENTITY_t tag);
bool IsCurveClass(PK_CLASS_t cls);
bool IsSurfaceClass(PK_CLASS_t cls);

}  // namespace qzmodel
