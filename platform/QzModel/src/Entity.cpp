// Operations on any entity: class, liveness, partition, copy and delete.
// A list with one bad entry is refused whole; nothing is deleted then.
#include "QzModel/PK_entity.h"

#include "EntityTable.h"
#include "SessionState.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <Geom2d_Curve.hxx>

#include <algorithm>
#include <set>

using namespace qzmodel;

namespace {

// Answers questions about entities and stages their copying and deletion. Queries read the live
// records, and some also accept partitions, partition marks and attribute definitions, which live
// in session tables of their own. Copy and delete work through Edit objects: changes are collected
// there and become visible at Commit, so a failure before the commit leaves the partitions as they
// were. Delete checks its whole list before it stages the first removal.
PK_CLASS_t ClassOf(PK_ENTITY_t entity) {
    Session& session = CurrentSession();
    if (const Record* record = FindRecord(entity))
        return record->cls;
    if (session.partitions.count(entity))
        return PK_CLASS_partition;
    if (session.pmarks.count(entity))
        return PK_CLASS_pmark;
    if (session.attdefs.count(entity))
        return PK_CLASS_attdef;
    Fail(PK_ERROR_bad_tag, entity);
}

// The record copy made first shares its curve and surface handles with the source, so each handle
// present is replaced by a deep copy. Point, transform and parameterShift are plain values and are
// copied with the struct.
PK_ENTITY_t CopyGeometry(Edit& edit, const Record& record) {
    GeometryData data = *record.As<GeometryData>();
    if (!data.curve.IsNull())
        data.curve = Handle(Geom_Curve)::DownCast(data.curve->Copy());
    if (!data.surface.IsNull())
        data.surface = Handle(Geom_Surface)::DownCast(data.surface->Copy());
    if (!data.curve2d.IsNull())
        data.curve2d = Handle(Geom2d_Curve)::DownCast(data.curve2d->Copy());
    PK_ENTITY_t copy = AddGeometry(edit, record.cls, std::move(data));
    // AddGeometry stages a record without attributes, and staged records are const. So the record
    // is copied out, completed and put back under the same tag.
    Record copied = *edit.Find(copy);
    CopyAttributes(edit, record, copy, copied);
    edit.Put(copy, std::move(copied));
    return copy;
}

// The copy is made in the current partition, even when the source lives in another one. Only
// bodies and entities with a geometry payload can be copied; others fail with unsupported.
PK_ENTITY_t CopyEntity(PK_ENTITY_t entity) {
    const Record& record = RecordOf(entity);
    Edit edit(CurrentPartition());
    PK_ENTITY_t copy = 0;
    if (record.cls == PK_CLASS_body) {
        // The two flags ask for the geometry to be copied too, and for any triangulation to be
        // left behind.
        BRepBuilderAPI_Copy copier(record.As<BodyData>()->shape, Standard_True, Standard_False);
        Require(copier.IsDone(), PK_ERROR_modelling_failed, entity);
        // The callback leads CopyBody from a sub-shape of the source to its image in the copy. A
        // sub-shape without an image gives a null shape.
        copy = CopyBody(edit, entity, copier.Shape(), [&](const TopoDS_Shape& s) {
            const TopTools_ListOfShape& images = copier.Modified(s);
            return images.IsEmpty() ? TopoDS_Shape() : images.First();
        });
    } else if (record.As<GeometryData>()) {
        copy = CopyGeometry(edit, record);
    } else {
        Fail(PK_ERROR_unsupported, entity);
    }
    edit.Commit();
    return copy;
}

// Removes one entity and what it owns: a body's topology, an assembly's instances.
void RemoveOwned(Edit& edit, PK_ENTITY_t entity) {
    // Find sees staged removals, so an entity already taken out in this edit is skipped. With the
    // list {assembly, its instance}, the first call removes both and the second returns here.
    const Record* record = edit.Find(entity);
    if (!record)
        return;
    switch (record->cls) {
        case PK_CLASS_body:
            RemoveBody(edit, entity);
            return;
        case PK_CLASS_attrib: {
            const AttribData* data = record->As<AttribData>();
            // The owner lists its attributes, so the tag must leave that list as well. An owner
            // already removed in this edit is not found and needs no update.
            if (const Record* owner = edit.Find(data->owner)) {
                Record updated = *owner;
                updated.attribs.erase(
                    std::remove(updated.attribs.begin(), updated.attribs.end(), entity),
                    updated.attribs.end());
                edit.Put(data->owner, std::move(updated));
            }
            edit.Remove(entity);
            return;
        }
        case PK_CLASS_assembly:
            // Instances go with their assembly, together with their attributes and own transform
            // entities. The parts they place are left alone.
            for (PK_INSTANCE_t instance : record->As<AssemblyData>()->instances) {
                if (const Record* held = edit.Find(instance)) {
                    RemoveAttributesOf(edit, *held);
                    if (held->As<InstanceData>()->transf)
                        edit.Remove(held->As<InstanceData>()->transf);
                }
                edit.Remove(instance);
            }
            break;
        case PK_CLASS_instance: {
            const InstanceData* data = record->As<InstanceData>();
            if (data->transf)
                edit.Remove(data->transf);
            if (const Record* assembly = edit.Find(data->assembly)) {
                // Payloads are shared and const, so the instance is taken out of a fresh
                // AssemblyData, which then replaces the old one in a copy of the assembly's
                // record.
                auto next = std::make_shared<AssemblyData>(*assembly->As<AssemblyData>());
                next->instances.erase(
                    std::remove(next->instances.begin(), next->instances.end(), entity),
                    next->instances.end());
                Record updated = *assembly;
                updated.payload = std::shared_ptr<const AssemblyData>(std::move(next));
                edit.Put(data->assembly, std::move(updated));
            }
            break;
        }
        default:
            break;
    }
    // Reached by geometry, assemblies and instances; bodies and attributes have returned above.
    RemoveAttributesOf(edit, *record);
    edit.Remove(entity);
}

// Topological entities below a body, such as faces, are not in this list and cannot be deleted
// singly.
bool IsDeletable(const Record& record) {
    return record.cls == PK_CLASS_body || record.cls == PK_CLASS_attrib ||
           record.cls == PK_CLASS_assembly || record.cls == PK_CLASS_instance ||
           record.As<GeometryData>() != nullptr;
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_ENTITY_ask_class(PK_ENTITY_t entity, PK_CLASS_t* cls) {
    return ValueQuery("PK_ENTITY_ask_class", entity, cls, [&] { return ClassOf(entity); });
}

// Looks in the same four places as ClassOf, but a tag found in none of them is answered with false
// instead of bad_tag.
PK_ERROR_code_t PK_ENTITY_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_entity) {
    return Guarded(
        "PK_ENTITY_is",
        [&] {
            RequireArgument(is_entity);
            Session& session = CurrentSession();
            bool alive = FindRecord(entity) || session.partitions.count(entity) ||
                         session.pmarks.count(entity) || session.attdefs.count(entity);
            *is_entity = alive ? PK_LOGICAL_true : PK_LOGICAL_false;
        },
        entity);
}

// A topological entity with a stored identifier answers that one, others their tag: a face with
// tag 57 answers 12 if 12 is stored, and 57 if the stored value is 0.
PK_ERROR_code_t PK_ENTITY_ask_identifier(PK_ENTITY_t entity, int* identifier) {
    return Guarded(
        "PK_ENTITY_ask_identifier",
        [&] {
            RequireArgument(identifier);
            ClassOf(entity);
            // Tags are never reused, so an entity's tag identifies it until a part file gives it
            // back the identifier it had when it was written.
            const TopolData* topol = RecordOf(entity).As<TopolData>();
            *identifier = topol != nullptr && topol->identifier != 0 ? topol->identifier : entity;
        },
        entity);
}

// Partitions, marks and attribute definitions have no record, so asking for their partition fails
// with bad_tag.
PK_ERROR_code_t PK_ENTITY_ask_partition(PK_ENTITY_t entity, PK_PARTITION_t* partition) {
    return ValueQuery("PK_ENTITY_ask_partition", entity, partition,
                      [&] { return RecordOf(entity).partition; });
}

// The result is set to 0 first, so a failed copy does not leave an old tag in it.
PK_ERROR_code_t PK_ENTITY_copy(PK_ENTITY_t entity, PK_ENTITY_t* copy) {
    return Guarded(
        "PK_ENTITY_copy",
        [&] {
            RequireArgument(copy);
            *copy = 0;
            *copy = CopyEntity(entity);
        },
        entity);
}

PK_ERROR_code_t PK_ENTITY_delete(int n_entities, const PK_ENTITY_t* entities) {
    return Guarded(
        "PK_ENTITY_delete",
        [&] {
            Require(n_entities >= 0, PK_ERROR_bad_value);
            Require(n_entities == 0 || entities, PK_ERROR_null_argument);
            // An Edit changes one partition only, so a list spanning several needs one for each.
            std::map<PK_PARTITION_t, Edit> edits;
            for (int i = 0; i < n_entities; ++i) {
                const Record& record = RecordOf(entities[i]);
                Require(IsDeletable(record), PK_ERROR_wrong_class, entities[i]);
                edits.try_emplace(record.partition, record.partition);
            }
            // RecordOf still finds every listed entity here because nothing is committed yet. A
            // tag listed twice therefore gets its edit both times, and the second RemoveOwned does
            // nothing.
            for (int i = 0; i < n_entities; ++i)
                RemoveOwned(edits.at(RecordOf(entities[i]).partition), entities[i]);
            for (auto& [partition, edit] : edits)
                edit.Commit();
        },
        n_entities, n_entities > 0 && entities ? entities[0] : 0);
}

PK_ERROR_code_t PK_CLASS_is_subclass(PK_CLASS_t may_be_subclass, PK_CLASS_t cls,
                                     PK_LOGICAL_t* is_subclass) {
    return GuardedNoSession(
        "PK_CLASS_is_subclass",
        [&] {
            RequireArgument(is_subclass);
            // Gives the direct parent of a class, or 0 at the top and for unknown classes; the
            // first matching test wins. A parent must never lead back to a class below it, or the
            // walk that follows would not end.
            auto parent = [](PK_CLASS_t c) -> PK_CLASS_t {
                if (c >= PK_CLASS_line && c <= PK_CLASS_trcurve)
                    return PK_CLASS_curve;
                if (c >= PK_CLASS_plane && c <= PK_CLASS_fsurf)
                    return PK_CLASS_surf;
                if (c == PK_CLASS_curve || c == PK_CLASS_surf || c == PK_CLASS_transf ||
                    c == PK_CLASS_point)
                    return PK_CLASS_geom;
                if (c == PK_CLASS_body || c == PK_CLASS_assembly)
                    return PK_CLASS_part;
                if ((c >= PK_CLASS_vertex && c <= PK_CLASS_instance) || c == PK_CLASS_fin ||
                    c == PK_CLASS_region || c == PK_CLASS_part)
                    return PK_CLASS_topol;
                if (c == PK_CLASS_geom || c == PK_CLASS_topol || c == PK_CLASS_attrib)
                    return PK_CLASS_entity;
                return 0;
            };
            bool answer = false;
            // The walk starts at the class itself, so a class counts as its own subclass.
            // PK_CLASS_line goes through curve, geom and entity before it stops at 0.
            for (PK_CLASS_t c = may_be_subclass; c != 0; c = parent(c))
                if (c == cls)
                    answer = true;
            *is_subclass = answer ? PK_LOGICAL_true : PK_LOGICAL_false;
        },
        may_be_subclass, cls);
}

}  // extern "C"
