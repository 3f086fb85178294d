// Sweeps and spins of faces (prisms and revolutions united with or cut from their body) and of
// whole bodies in place. Everything is built and checked before one Edit commits it; a refusal
// throws PkFailure and a result that fails the check answers the failed status, unchanged.
#include "QzModel/PK_sweep.h"

#include "GeometryForms.h"
#include "ModellingResult.h"
#include "QzModel/PK_boolean.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>

using namespace qzmodel;

namespace {

// A swept result this small against its box (volume to size cubed, area to size squared) has
// swept nothing.
constexpr double kDegenerateFraction = 1e-9;

// A linear motion along path, or a turn about axis by angle.
struct Motion {
    bool spin = false;
    gp_Vec path;
    gp_Ax1 axis;
    double angle = 0;

    bool FullTurn() const { return spin && std::abs(angle) >= 2 * M_PI - Precision::Angular(); }
};

Motion LinearMotion(const PK_VECTOR_t& path) {
    for (double c : path.coord)
        Require(std::isfinite(c), PK_ERROR_bad_value);
    Motion motion;
    motion.path = VecOf(path);
    Require(motion.path.Magnitude() > Precision::Confusion(), PK_ERROR_bad_value);
    return motion;
}

Motion TurnMotion(const PK_AXIS1_sf_t& axis, double angle) {
    for (const PK_VECTOR_t* v : {&axis.location, &axis.axis})
        for (double c : v->coord)
            Require(std::isfinite(c), PK_ERROR_bad_value);
    Require(std::isfinite(angle) && std::abs(angle) > Precision::Angular() &&
                std::abs(angle) <= 2 * M_PI + Precision::Angular(),
            PK_ERROR_bad_value);
    Motion motion;
    motion.spin = true;
    motion.axis = AxisOf(axis);
    // A turn the other way is the same turn about the reversed axis.
    if (angle < 0)
        motion.axis.Reverse();
    motion.angle = std::min(std::abs(angle), 2 * M_PI);
    return motion;
}

// The prism or revolution of a shape. It is built on a copy, since the sweep gives the edges
// it starts from new parameter curves; the copy's history leads the shape's sub-shapes to the
// base of the result, so they keep their entities there.
class Sweeper {
public:
    Sweeper(const TopoDS_Shape& generatrix, const Motion& motion)
        : copy_(CopyForAlgorithm(generatrix)) {
        if (motion.spin)
            revol_ = std::make_unique<BRepPrimAPI_MakeRevol>(copy_.shape, motion.axis, motion.angle,
                                                             Standard_False);
        else
            prism_ = std::make_unique<BRepPrimAPI_MakePrism>(copy_.shape, motion.path,
                                                             Standard_False, Standard_True);
        Require(Algorithm().IsDone(), PK_ERROR_modelling_failed);
    }
    BRepBuilderAPI_MakeShape& Algorithm() {
        return prism_ ? static_cast<BRepBuilderAPI_MakeShape&>(*prism_) : *revol_;
    }
    TopoDS_Shape Shape() { return Algorithm().Shape(); }
    // The image at the end of the motion of a sub-shape of the generatrix.
    TopoDS_Shape LastOf(const TopoDS_Shape& shape) {
        TopoDS_Shape base = BaseOf(shape);
        return prism_ ? prism_->LastShape(base) : revol_->LastShape(base);
    }
    const TopTools_ListOfShape& Generated(const TopoDS_Shape& shape) {
        return Algorithm().Generated(BaseOf(shape));
    }
    // From the generatrix's sub-shapes to the base of the result.
    Handle(BRepTools_History) History() const { return copy_.history; }

private:
    TopoDS_Shape BaseOf(const TopoDS_Shape& shape) const {
        const TopTools_ListOfShape& images = copy_.history->Modified(shape);
        return images.IsEmpty() ? shape : images.First();
    }
    ShapeCopy copy_;
    std::unique_ptr<BRepPrimAPI_MakePrism> prism_;
    std::unique_ptr<BRepPrimAPI_MakeRevol> revol_;
};

void RefuseLocal(PK_LOGICAL_t local) {
    Require(local == PK_LOGICAL_false, PK_ERROR_unsupported);
}

// ---------------------------------------------------------------- faces

// The outward normal at a point in the middle of the face's parameter box.
std::pair<gp_Pnt, gp_Dir> PointAndNormal(const TopoDS_Face& face) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    BRepAdaptor_Surface surface(face);
    gp_Pnt point;
    gp_Vec du, dv;
    surface.D1((u0 + u1) / 2, (v0 + v1) / 2, point, du, dv);
    gp_Vec normal = du.Crossed(dv);
    Require(normal.Magnitude() > Precision::Confusion(), PK_ERROR_modelling_failed);
    if (face.Orientation() == TopAbs_REVERSED)
        normal.Reverse();
    return {point, gp_Dir(normal)};
}

// True when the motion carries the face out of its body, so its sweep adds material.
bool MotionLeaves(const TopoDS_Face& face, const Motion& motion, PK_FACE_t tag) {
    auto [point, normal] = PointAndNormal(face);
    gp_Vec along = motion.path;
    if (motion.spin) {
        gp_Vec radial(motion.axis.Location(), point);
        along = gp_Vec(motion.axis.Direction()).Crossed(radial);
        // A face whose point lies on the axis does not move there.
        Require(along.Magnitude() > Precision::Confusion(), PK_ERROR_bad_value, tag);
    }
    return along.Dot(gp_Vec(normal)) > 0;
}

struct FaceGroup {
    std::vector<TopoDS_Face> faces;
    TopoDS_Compound Compound() const {
        TopoDS_Compound compound;
        BRep_Builder builder;
        builder.MakeCompound(compound);
        for (const TopoDS_Face& face : faces)
            builder.Add(compound, face);
        return compound;
    }
};

PK_BODY_t BodyOfFaces(int n_faces, const PK_FACE_t* faces) {
    Require(n_faces > 0, PK_ERROR_bad_value);
    RequireArgument(faces);
    std::vector<PK_FACE_t> tags(faces, faces + n_faces);
    PK_BODY_t body = RecordOfClass(tags[0], PK_CLASS_face).body;
    for (PK_FACE_t face : tags) {
        Require(RecordOfClass(face, PK_CLASS_face).body == body, PK_ERROR_bad_value, face);
        Require(std::count(tags.begin(), tags.end(), face) == 1, PK_ERROR_bad_value, face);
    }
    return body;
}

// Moves the faces' sub-shapes onto their images at the end of the motion.
void AddMovedImages(BRepTools_History& moved, Sweeper& sweeper, const TopoDS_Face& face) {
    TopTools_IndexedMapOfShape parts;
    TopExp::MapShapes(face, parts);
    for (int i = 1; i <= parts.Extent(); ++i) {
        if (!BRepTools_History::IsSupportedType(parts(i)))
            continue;
        TopoDS_Shape last = sweeper.LastOf(parts(i));
        if (!last.IsNull() && !last.IsSame(parts(i)) && last.ShapeType() == parts(i).ShapeType())
            moved.AddModified(parts(i), last);
    }
}

int CountLaterals(Sweeper& sweeper, const TopoDS_Face& face) {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(face, TopAbs_EDGE, edges);
    int count = 0;
    for (int i = 1; i <= edges.Extent(); ++i)
        for (const TopoDS_Shape& made : sweeper.Generated(edges(i)))
            count += made.ShapeType() == TopAbs_FACE;
    return count;
}

// Each group's sweep is united with (leaving) or cut from (entering) the body in turn; the
// faces' tags go to their moved images, unless a full turn leaves none.
PK_ERROR_code_t SweepFaces(const char* function, int n_faces, const PK_FACE_t* faces,
                           const std::function<Motion()>& motionOf, PK_LOGICAL_t local,
                           int* n_laterals, PK_sweep_status_t* status) {
    if (n_laterals)
        *n_laterals = 0;
    if (status)
        *status = PK_sweep_status_failed_c;
    return Guarded(
        function,
        [&] {
            RefuseLocal(local);
            Motion motion = motionOf();
            PK_BODY_t body = BodyOfFaces(n_faces, faces);
            FaceGroup leaving, entering;
            for (int i = 0; i < n_faces; ++i) {
                TopoDS_Face face = TopoDS::Face(TopolOf(faces[i]).shape);
                (MotionLeaves(face, motion, faces[i]) ? leaving : entering).faces.push_back(face);
            }
            Handle(BRepTools_History) moved = new BRepTools_History;
            std::vector<Handle(BRepTools_History)> steps{moved};
            TopoDS_Shape shape = BodyOf(body).shape;
            int laterals = 0;
            for (auto [group, kind] : {std::pair{&leaving, int(PK_boolean_unite_c)},
                                       std::pair{&entering, int(PK_boolean_subtract_c)}}) {
                if (group->faces.empty())
                    continue;
                Sweeper sweeper(group->Compound(), motion);
                for (const TopoDS_Face& face : group->faces) {
                    if (!motion.FullTurn())
                        AddMovedImages(*moved, sweeper, face);
                    laterals += CountLaterals(sweeper, face);
                }
                TopTools_ListOfShape arguments, tools;
                arguments.Append(shape);
                tools.Append(sweeper.Shape());
                ShapeBoolean made = BooleanOfShapes(kind, arguments, tools, 0.0, body);
                shape = made.shape;
                steps.push_back(made.history);
            }
            ResultCheck check = CommitInPlace(body, shape, steps, nullptr);
            if (status)
                *status = SweepStatusOf(check);
            if (n_laterals && check != ResultCheck::failed)
                *n_laterals = laterals;
        },
        n_faces, n_faces > 0 && faces ? faces[0] : 0, int(local));
}

// ---------------------------------------------------------------- bodies

// A motion that stays within the plane of a sheet or along the line of a wire sweeps nothing:
// the prism or revolution would enclose no volume (a sheet) or no area (a wire).
bool SweepsNothing(const TopoDS_Shape& made, PK_BODY_type_t type) {
    if (type != PK_BODY_type_sheet_c && type != PK_BODY_type_wire_c)
        return false;
    Bnd_Box box;
    BRepBndLib::Add(made, box);
    if (box.IsVoid())
        return true;
    const double size = std::sqrt(box.SquareExtent());
    GProp_GProps props;
    if (type == PK_BODY_type_sheet_c) {
        BRepGProp::VolumeProperties(made, props);
        return std::abs(props.Mass()) <= kDegenerateFraction * size * size * size;
    }
    BRepGProp::SurfaceProperties(made, props);
    return std::abs(props.Mass()) <= kDegenerateFraction * size * size;
}

struct SweptParts {
    std::vector<PK_TOPOL_t> laterals, bases;
};

// The base is the old faces of a sheet, the edges of a wire or the vertex of an acorn, kept
// with their tags; laterals are the other entities of that class except the base's images at
// the end of the motion.
SweptParts PartsAfterSweep(PK_BODY_t body, PK_BODY_type_t typeBefore,
                           const std::vector<PK_ENTITY_t>& oldBase,
                           const std::vector<TopoDS_Shape>& ends) {
    const BodyData& made = BodyOf(body);
    std::set<PK_ENTITY_t> excluded(oldBase.begin(), oldBase.end());
    for (const TopoDS_Shape& end : ends)
        excluded.insert(made.TagOf(end));
    SweptParts parts;
    const std::vector<PK_ENTITY_t>& now =
        typeBefore == PK_BODY_type_sheet_c                                           ? made.faces
        : typeBefore == PK_BODY_type_acorn_c || typeBefore == PK_BODY_type_minimum_c ? made.edges
                                                                                     : made.faces;
    for (PK_ENTITY_t tag : now)
        if (!excluded.count(tag))
            parts.laterals.push_back(tag);
    const std::vector<PK_ENTITY_t>& kept = typeBefore == PK_BODY_type_sheet_c  ? made.faces
                                           : typeBefore == PK_BODY_type_wire_c ? made.edges
                                                                               : made.vertices;
    for (PK_ENTITY_t tag : oldBase)
        if (std::binary_search(kept.begin(), kept.end(), tag))
            parts.bases.push_back(tag);
    return parts;
}

PK_ERROR_code_t SweepBody(const char* function, PK_BODY_t body,
                          const std::function<Motion()>& motionOf, PK_LOGICAL_t local,
                          int* n_laterals, PK_TOPOL_t** laterals, int* n_bases, PK_TOPOL_t** bases,
                          PK_sweep_status_t* status) {
    for (int* n : {n_laterals, n_bases})
        if (n)
            *n = 0;
    for (PK_TOPOL_t** out : {laterals, bases})
        if (out)
            *out = nullptr;
    if (status)
        *status = PK_sweep_status_failed_c;
    return Guarded(
        function,
        [&] {
            RefuseLocal(local);
            Motion motion = motionOf();
            RecordOfClass(body, PK_CLASS_body);
            const BodyData& data = BodyOf(body);
            PK_BODY_type_t type = data.type;
            Require(type == PK_BODY_type_sheet_c || type == PK_BODY_type_wire_c ||
                        type == PK_BODY_type_acorn_c || type == PK_BODY_type_minimum_c,
                    PK_ERROR_bad_value, body);
            std::vector<PK_ENTITY_t> oldBase = type == PK_BODY_type_sheet_c  ? data.faces
                                               : type == PK_BODY_type_wire_c ? data.edges
                                                                             : data.vertices;
            TopoDS_Shape generatrix = data.shape;
            Sweeper sweeper(generatrix, motion);
            if (SweepsNothing(sweeper.Shape(), type))
                return;  // the failed status, nothing changed
            std::vector<TopoDS_Shape> ends;
            if (!motion.FullTurn())
                for (PK_ENTITY_t tag : oldBase)
                    ends.push_back(sweeper.LastOf(TopolOf(tag).shape));
            ResultCheck check = CommitInPlace(body, sweeper.Shape(), {sweeper.History()}, nullptr);
            if (status)
                *status = SweepStatusOf(check);
            if (check == ResultCheck::failed)
                return;
            SweptParts parts = PartsAfterSweep(body, type, oldBase, ends);
            OutputArray(parts.laterals, n_laterals, laterals);
            OutputArray(parts.bases, n_bases, bases);
        },
        body, int(local));
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_FACE_sweep(int n_faces, const PK_FACE_t* faces, PK_VECTOR_t path,
                              PK_LOGICAL_t local, int* n_laterals, PK_sweep_status_t* status) {
    return SweepFaces(
        "PK_FACE_sweep", n_faces, faces, [&] { return LinearMotion(path); }, local, n_laterals,
        status);
}

PK_ERROR_code_t PK_FACE_spin(int n_faces, const PK_FACE_t* faces, PK_AXIS1_sf_t axis, double angle,
                             PK_LOGICAL_t local, int* n_laterals, PK_sweep_status_t* status) {
    return SweepFaces(
        "PK_FACE_spin", n_faces, faces, [&] { return TurnMotion(axis, angle); }, local, n_laterals,
        status);
}

PK_ERROR_code_t PK_BODY_sweep(PK_BODY_t body, PK_VECTOR_t path, PK_LOGICAL_t local, int* n_laterals,
                              PK_TOPOL_t** laterals, int* n_bases, PK_TOPOL_t** bases,
                              PK_sweep_status_t* status) {
    return SweepBody(
        "PK_BODY_sweep", body, [&] { return LinearMotion(path); }, local, n_laterals, laterals,
        n_bases, bases, status);
}

PK_ERROR_code_t PK_BODY_spin(PK_BODY_t body, PK_AXIS1_sf_t axis, double angle, PK_LOGICAL_t local,
                             int* n_laterals, PK_TOPOL_t** laterals, int* n_bases,
                             PK_TOPOL_t** bases, PK_sweep_status_t* status) {
    return SweepBody(
        "PK_BODY_spin", body, [&] { return TurnMotion(axis, angle); }, local, n_laterals, laterals,
        n_bases, bases, status);
}

}  // extern "C"
