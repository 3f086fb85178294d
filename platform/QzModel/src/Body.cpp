// Bodies: primitive solids, minimum bodies, moving between partitions, transforms, and the
// assembly and instance records. Bad arguments are refused before anything is made.
#include "QzModel/PK_body.h"

#include "EntityTable.h"
#include "GeometryForms.h"
#include "SessionState.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Precision.hxx>

#include <algorithm>
#include <cmath>

using namespace qzmodel;

namespace {

// The basis as an OpenCASCADE frame; no basis is the global frame. A non-finite coordinate or
// a reference direction along the axis is refused, since it gives no frame.
gp_Ax2 BasisFrameOf(const PK_AXIS2_sf_t* basis) {
    if (!basis)
        return gp_Ax2();
    gp_Vec axis = VecOf(basis->axis);
    gp_Vec reference = VecOf(basis->ref_direction);
    // A zero vector has no direction, and gp_Dir would throw on it. A NaN length fails the
    // comparison and is refused as well.
    Require(axis.Magnitude() > Precision::Confusion(), PK_ERROR_bad_value);
    Require(reference.Magnitude() > Precision::Confusion(), PK_ERROR_bad_value);
    // The cross product's length is the product of both lengths and the sine of the angle, so
    // scaling the limit leaves a test of the angle alone. For axis (0,0,2) and reference (3,0,0)
    // it is 6 against 6e-7, which passes; parallel vectors give 0 and are refused.
    Require(axis.Crossed(reference).Magnitude() >
                Precision::Confusion() * axis.Magnitude() * reference.Magnitude(),
            PK_ERROR_bad_value);
    // The reference need not be perpendicular to the axis, as gp_Ax2 uses only its part across the
    // axis. Axis (0,0,1) with reference (1,0,1) gives the X direction (1,0,0).
    return gp_Ax2(PntOf(basis->location), gp_Dir(axis), gp_Dir(reference));
}

// The lower limit is OpenCASCADE's confusion distance of 1e-7, not zero, because points closer
// than that count as one and the solid would collapse. Infinity needs the separate finiteness
// test.
void RequireSize(double value) {
    Require(std::isfinite(value) && value > Precision::Confusion(), PK_ERROR_bad_value);
}

// Shared frame of the primitive constructors. The callback checks its own arguments and builds the
// shape inside Guarded, so its refusals become error codes like the others. The answer is zeroed
// before it runs, so a failed call leaves 0 and not an old tag.
PK_ERROR_code_t MakeBody(const char* function, PK_BODY_t* body,
                         const std::function<TopoDS_Shape()>& make) {
    return Guarded(function, [&] {
        RequireArgument(body);
        *body = 0;
        TopoDS_Shape shape = make();
        Require(!shape.IsNull(), PK_ERROR_modelling_failed);
        *body = CreateBodyFromShape(shape);
    });
}

// The class check comes first because the payload is read as AssemblyData. The reference points
// into the record's payload, so it is meant for immediate use.
const AssemblyData& AssemblyOf(PK_ASSEMBLY_t assembly) {
    return *RecordOfClass(assembly, PK_CLASS_assembly).As<AssemblyData>();
}

}  // namespace

extern "C" {

// The basis location is the centre of the bottom face, not a corner or the middle of the block.
// With sizes 10, 20 and 30 in the global frame, the block runs from (-5,-10,0) to (5,10,30).
PK_ERROR_code_t PK_BODY_create_solid_block(double x, double y, double z, const PK_AXIS2_sf_t* basis,
                                           PK_BODY_t* body) {
    return MakeBody("PK_BODY_create_solid_block", body, [&] {
        RequireSize(x);
        RequireSize(y);
        RequireSize(z);
        gp_Ax2 frame = BasisFrameOf(basis);
        // MakeBox grows from a corner along the positive axes, so the start is moved back by half
        // of x and y. The shift follows the frame's own directions, which keeps a tilted block
        // centred too.
        gp_Pnt corner = frame.Location().Translated(gp_Vec(frame.XDirection()) * (-x / 2) +
                                                    gp_Vec(frame.YDirection()) * (-y / 2));
        frame.SetLocation(corner);
        BRepPrimAPI_MakeBox box(frame, x, y, z);
        return box.Solid();
    });
}

// The basis location is the centre of the base circle, and the height is laid off along the axis.
// Radius 2 and height 5 in the global frame reach from z = 0 to z = 5.
PK_ERROR_code_t PK_BODY_create_solid_cyl(double radius, double height, const PK_AXIS2_sf_t* basis,
                                         PK_BODY_t* body) {
    return MakeBody("PK_BODY_create_solid_cyl", body, [&] {
        RequireSize(radius);
        RequireSize(height);
        BRepPrimAPI_MakeCylinder cylinder(BasisFrameOf(basis), radius, height);
        return cylinder.Solid();
    });
}

// The basis location is the centre of the sphere; the axes only decide where its poles and seam
// lie.
PK_ERROR_code_t PK_BODY_create_solid_sphere(double radius, const PK_AXIS2_sf_t* basis,
                                            PK_BODY_t* body) {
    return MakeBody("PK_BODY_create_solid_sphere", body, [&] {
        RequireSize(radius);
        BRepPrimAPI_MakeSphere sphere(BasisFrameOf(basis), radius);
        return sphere.Solid();
    });
}

PK_ERROR_code_t PK_SPHERE_make_solid_body(PK_SPHERE_t sphere, PK_BODY_t* body) {
    return MakeBody("PK_SPHERE_make_solid_body", body, [&] {
        // DownCast answers null for a surface of another kind, which is then refused as the wrong
        // class.
        auto surface = Handle(Geom_SphericalSurface)::DownCast(SurfaceOf(sphere));
        Require(!surface.IsNull(), PK_ERROR_wrong_class, sphere);
        // The solid is built anew from the surface's centre, axes and radius.
        BRepPrimAPI_MakeSphere made(surface->Position().Ax2(), surface->Radius());
        return made.Solid();
    });
}

// The body consists of a single vertex, so the minimum type is passed explicitly, unlike in
// MakeBody. The answer is zeroed before the point is read, so a bad point leaves 0.
PK_ERROR_code_t PK_POINT_make_minimum_body(PK_POINT_t point, PK_BODY_t* body) {
    return Guarded(
        "PK_POINT_make_minimum_body",
        [&] {
            RequireArgument(body);
            *body = 0;
            gp_Pnt at = PointOf(point);
            *body =
                CreateBodyFromShape(BRepBuilderAPI_MakeVertex(at).Vertex(), PK_BODY_type_minimum_c);
        },
        point);
}

PK_ERROR_code_t PK_BODY_change_partition(PK_BODY_t body, PK_PARTITION_t partition) {
    return Guarded(
        "PK_BODY_change_partition",
        [&] {
            const Record& record = RecordOfClass(body, PK_CLASS_body);
            PartitionOf(partition);
            // Moving a body to where it already is succeeds without opening an Edit.
            if (record.partition == partition)
                return;
            Edit from(record.partition), to(partition);
            // This is a work list: it starts with the body and its topology and grows by what
            // those entities refer to, so attributes and geometry move along with their owners.
            std::vector<PK_ENTITY_t> moving{body};
            for (PK_ENTITY_t tag : record.As<BodyData>()->AllTopology())
                moving.push_back(tag);
            // The loop runs by index because it appends to the vector it walks; iterators would
            // become invalid when it grows. Appended entries are visited as well, so attributes
            // held by an attribute or by geometry are also reached.
            for (size_t i = 0; i < moving.size(); ++i) {
                const Record* held = from.Find(moving[i]);
                // A tag that the source partition does not hold has nothing to move or to follow.
                if (!held)
                    continue;
                for (PK_ATTRIB_t attrib : held->attribs)
                    moving.push_back(attrib);
                if (const TopolData* topol = held->As<TopolData>())
                    if (topol->geometry)
                        moving.push_back(topol->geometry);
            }
            // Shared geometry can stand in the list more than once, so the record is looked up
            // afresh for each entry.
            for (PK_ENTITY_t tag : moving)
                if (const Record* held = from.Find(tag)) {
                    // The record is copied to the target before it is removed, since the pointer
                    // refers to the source's entry.
                    to.Put(tag, *held);
                    from.Remove(tag);
                }
            to.Commit();
            from.Commit();
        },
        body, partition);
}

PK_ERROR_code_t PK_BODY_transform_2(PK_BODY_t body, PK_TRANSF_t transf, double tolerance,
                                    const PK_BODY_transform_o_t* options,
                                    PK_TOPOL_track_r_t* tracking, PK_TOPOL_local_r_t* local) {
    return Guarded(
        "PK_BODY_transform_2",
        [&] {
            // Null options are accepted; a given block must carry version 2.
            Require(!options || options->o_t_version == 2, PK_ERROR_bad_option_version);
            const Record& record = RecordOfClass(body, PK_CLASS_body);
            gp_Trsf trsf = TransformOf(transf);
            TopoDS_Shape shape = record.As<BodyData>()->shape;
            // The last argument asks for copied geometry, so the transformation goes into new
            // curves and surfaces and the shape of the stored record is not altered.
            BRepBuilderAPI_Transform moved(shape, trsf, Standard_True);
            Require(moved.IsDone(), PK_ERROR_modelling_failed, body);
            TopTools_ListOfShape arguments;
            arguments.Append(shape);
            // The history is gathered from the transformation for the old shape and its
            // sub-shapes. ReplaceBodyShape needs it to connect the existing entities with their
            // moved images.
            Handle(BRepTools_History) history = new BRepTools_History(arguments, moved);
            Edit edit(record.partition);
            ReplaceBodyShape(edit, body, moved.Shape(), history);
            edit.Commit();
            // Both reports are written only after the commit, so a refused transform leaves the
            // caller's structures untouched.
            if (tracking)
                *tracking = PK_TOPOL_track_r_t{};
            if (local) {
                *local = PK_TOPOL_local_r_t{};
                local->status = PK_local_status_ok_c;
            }
        },
        body, transf, tolerance);
}

PK_ERROR_code_t PK_ASSEMBLY_create_empty(PK_ASSEMBLY_t* assembly) {
    return Guarded("PK_ASSEMBLY_create_empty", [&] {
        RequireArgument(assembly);
        Edit edit;
        Record record;
        record.cls = PK_CLASS_assembly;
        // The empty payload has to be there from the start: AssemblyOf dereferences it and
        // PK_INSTANCE_create copies it to extend its list.
        record.payload = std::make_shared<const AssemblyData>();
        *assembly = edit.Add(std::move(record));
        edit.Commit();
    });
}

PK_ERROR_code_t PK_ASSEMBLY_ask_instances(PK_ASSEMBLY_t assembly, int* n_instances,
                                          PK_INSTANCE_t** instances) {
    return Guarded(
        "PK_ASSEMBLY_ask_instances",
        [&] { OutputArray(AssemblyOf(assembly).instances, n_instances, instances); }, assembly);
}

PK_ERROR_code_t PK_INSTANCE_create(const PK_INSTANCE_sf_t* instance_sf, PK_INSTANCE_t* instance) {
    return Guarded(
        "PK_INSTANCE_create",
        [&] {
            RequireArgument(instance_sf);
            RequireArgument(instance);
            const Record& assembly = RecordOfClass(instance_sf->assembly, PK_CLASS_assembly);
            PK_CLASS_t partClass = RecordOf(instance_sf->part).cls;
            // A part is a body or another assembly; anything else is refused before an entity is
            // made.
            Require(partClass == PK_CLASS_body || partClass == PK_CLASS_assembly,
                    PK_ERROR_wrong_class, instance_sf->part);
            Require(instance_sf->part != instance_sf->assembly, PK_ERROR_bad_value,
                    instance_sf->part);
            auto data = std::make_shared<InstanceData>();
            data->assembly = instance_sf->assembly;
            data->part = instance_sf->part;
            Edit edit(assembly.partition);
            // With no transform given, the instance keeps the default values and its transform tag
            // is not set.
            if (instance_sf->transf) {
                data->transform = TransformOf(instance_sf->transf);
                GeometryData own;
                own.transform = data->transform;
                // The instance gets a transform entity of its own in the assembly's partition,
                // holding the same values, and does not refer to the caller's entity.
                data->transf = AddGeometry(edit, PK_CLASS_transf, std::move(own));
            }
            Record record;
            record.cls = PK_CLASS_instance;
            record.payload = std::shared_ptr<const InstanceData>(std::move(data));
            PK_INSTANCE_t made = edit.Add(std::move(record));
            // The assembly's payload is const and may be shared, so the list is extended in a copy
            // that then replaces it.
            auto instances = std::make_shared<AssemblyData>(*assembly.As<AssemblyData>());
            instances->instances.push_back(made);
            Record updated = assembly;
            updated.payload = std::shared_ptr<const AssemblyData>(std::move(instances));
            // The new instance and the longer list go through the same Edit, so neither is
            // committed without the other.
            edit.Put(instance_sf->assembly, std::move(updated));
            edit.Commit();
            *instance = made;
        },
        instance_sf ? instance_sf->assembly : 0, instance_sf ? instance_sf->part : 0);
}

PK_ERROR_code_t PK_INSTANCE_ask(PK_INSTANCE_t instance, PK_INSTANCE_sf_t* instance_sf) {
    return Guarded(
        "PK_INSTANCE_ask",
        [&] {
            RequireArgument(instance_sf);
            const InstanceData* data =
                RecordOfClass(instance, PK_CLASS_instance).As<InstanceData>();
            instance_sf->assembly = data->assembly;
            instance_sf->part = data->part;
            // The tag is reported only while its entity still exists. After the transform has been
            // deleted the answer is 0, though the instance keeps its own copy of the values.
            instance_sf->transf = data->transf && FindRecord(data->transf) ? data->transf : 0;
        },
        instance);
}

}  // extern "C"
