// Hollow, face offset and taper of solids through BRepOffsetAPI_MakeThickSolid,
// BRepOffset_MakeOffset and BRepOffsetAPI_DraftAngle, each on a copy (they change their input);
// a planar face moved along its normal between walls that contain that direction is a boolean
// with the face's prism instead. Everything is built and checked before one Edit commits it;
// refusals throw PkFailure, a result failing the check answers 21452 unchanged.
#include "QzModel/PK_boolean.h"
#include "QzModel/PK_offset.h"

#include "GeometryForms.h"
#include "ModellingResult.h"
#include "PlanarFaceMove.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

using namespace qzmodel;

namespace {

static_assert(offsetof(PK_BODY_hollow_o_t, n_pierce_faces) == 4);
static_assert(offsetof(PK_BODY_hollow_o_t, pierce_faces) == 8);
static_assert(offsetof(PK_BODY_hollow_o_t, option60) == 60);
static_assert(offsetof(PK_BODY_hollow_o_t, option96) == 96);
static_assert(offsetof(PK_BODY_offset_o_t, n_offset_faces) == 12);
static_assert(offsetof(PK_BODY_offset_o_t, offset_faces) == 16);
static_assert(offsetof(PK_BODY_offset_o_t, offsets) == 24);
static_assert(offsetof(PK_BODY_taper_o_t, option16) == 16);
static_assert(offsetof(PK_BODY_taper_o_t, option96) == 96);

const BodyData& SolidOf(PK_BODY_t body) {
    RecordOfClass(body, PK_CLASS_body);
    const BodyData& data = BodyOf(body);
    Require(data.type == PK_BODY_type_solid_c, PK_ERROR_bad_value, body);
    return data;
}

void RequireFinite(double value) {
    Require(std::isfinite(value), PK_ERROR_bad_value);
}

// The faces as shapes; each must be a distinct face of the body.
std::vector<TopoDS_Face> FacesOfBody(PK_BODY_t body, int n_faces, const PK_FACE_t* faces) {
    Require(n_faces >= 0, PK_ERROR_bad_value);
    if (n_faces > 0)
        RequireArgument(faces);
    std::vector<PK_FACE_t> tags(faces, faces + n_faces);
    std::vector<TopoDS_Face> shapes;
    for (PK_FACE_t face : tags) {
        Require(RecordOfClass(face, PK_CLASS_face).body == body, PK_ERROR_bad_value, face);
        Require(std::count(tags.begin(), tags.end(), face) == 1, PK_ERROR_bad_value, face);
        shapes.push_back(TopoDS::Face(TopolOf(face).shape));
    }
    return shapes;
}

// The copy of one of the shape's faces.
TopoDS_Face CopyOf(const ShapeCopy& copy, const TopoDS_Face& face) {
    const TopTools_ListOfShape& images = copy.history->Modified(face);
    Require(!images.IsEmpty(), PK_ERROR_internal);
    return TopoDS::Face(images.First());
}

// What a local operation built, the steps of its history, and the body's shape when the result
// only rebuilt some of its faces (the check then looks at those first).
struct BuiltShape {
    TopoDS_Shape shape;
    std::vector<Handle(BRepTools_History)> steps;
    TopoDS_Shape rebuiltFrom;
};

// Runs one local operation: the body is checked and built by `build`, which answers the shape
// and the steps of its history; the result is checked and committed in place.
template <class Build>
PK_ERROR_code_t LocalOperation(const char* function, PK_BODY_t body, PK_TOPOL_track_r_t* tracking,
                               PK_TOPOL_local_r_t* local, Build build) {
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    OutputLocal(local, PK_local_status_failed_c);
    return Guarded(
        function,
        [&] {
            BuiltShape built = build();
            OutputLocal(local, LocalStatusOf(CommitInPlace(body, built.shape, built.steps, tracking,
                                                           {}, built.rebuiltFrom)));
        },
        body);
}

// The parting entity as the neutral plane: a planar face or a plane.
gp_Pln NeutralPlaneOf(PK_ENTITY_t parting) {
    const Record& record = RecordOf(parting);
    if (record.cls == PK_CLASS_face) {
        BRepAdaptor_Surface surface(TopoDS::Face(TopolOf(parting).shape));
        Require(surface.GetType() == GeomAbs_Plane, PK_ERROR_bad_value, parting);
        return surface.Plane();
    }
    Require(record.cls == PK_CLASS_plane, PK_ERROR_wrong_class, parting);
    return Handle(Geom_Plane)::DownCast(SurfaceOf(parting))->Pln();
}

// The face's outward normal when it is planar, else none.
std::optional<gp_Dir> OutwardPlaneNormal(const TopoDS_Face& face) {
    BRepAdaptor_Surface surface(face, Standard_False);
    if (surface.GetType() != GeomAbs_Plane)
        return std::nullopt;
    gp_Dir normal = surface.Plane().Axis().Direction();
    return face.Orientation() == TopAbs_REVERSED ? normal.Reversed() : normal;
}

// Whether a face holds every line along the direction through its points: a plane parallel
// to it or a cylinder about it. Such a face only grows or shrinks along the direction when its
// neighbour moves that way, so the move needs no new surfaces.
bool ContainsDirection(const TopoDS_Face& face, const gp_Dir& direction) {
    BRepAdaptor_Surface surface(face, Standard_False);
    const double angular = Precision::Angular();
    if (surface.GetType() == GeomAbs_Plane)
        return surface.Plane().Axis().Direction().IsNormal(direction, angular);
    if (surface.GetType() == GeomAbs_Cylinder)
        return surface.Cylinder().Axis().Direction().IsParallel(direction, angular);
    return false;
}

// Whether each edge of the face joins it to one other face, and that face contains the
// direction.
bool WallsContain(const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdges,
                  const TopoDS_Face& face, const gp_Dir& direction) {
    for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next()) {
        const TopTools_ListOfShape* faces = facesOfEdges.Seek(edges.Current());
        // A seam or a free edge has one face, a non-manifold edge more than two.
        if (faces == nullptr || faces->Extent() != 2 || faces->First().IsSame(faces->Last()))
            return false;
        const TopoDS_Shape& neighbour =
            faces->First().IsSame(face) ? faces->Last() : faces->First();
        if (!ContainsDirection(TopoDS::Face(neighbour), direction))
            return false;
    }
    return true;
}

int FaceCount(const TopoDS_Shape& shape) {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    return faces.Extent();
}

// The solid with one planar face moved by `offset` along its outward normal, when all its
// walls contain the normal. Built directly when the move only stretches the walls (see
// MoveFaceAlongWalls); else the solid united with the face's prism (or cut by it, inwards),
// coplanar pieces merged again, the face and its edges and vertices becoming the prism's far
// ones. None when the preconditions fail or the answer is not the same solid with the same
// faces (the prism met other faces, or went through the solid): the general offset decides.
std::optional<BuiltShape> MovedPlanarFace(const TopoDS_Shape& solid, const TopoDS_Face& face,
                                          double offset) {
    const std::optional<gp_Dir> normal = OutwardPlaneNormal(face);
    if (!normal || std::abs(offset) <= Precision::Confusion())
        return std::nullopt;
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdges;
    TopExp::MapShapesAndUniqueAncestors(solid, TopAbs_EDGE, TopAbs_FACE, facesOfEdges);
    if (!WallsContain(facesOfEdges, face, *normal))
        return std::nullopt;
    if (std::optional<MovedFaceShape> moved =
            MoveFaceAlongWalls(solid, face, gp_Vec(*normal) * offset, facesOfEdges))
        return BuiltShape{moved->shape, {moved->history}, solid};
    try {
        BRepBuilderAPI_Copy copier(face, Standard_True, Standard_False);
        BRepPrimAPI_MakePrism prism(copier.Shape(), gp_Vec(*normal) * offset, Standard_False);
        if (!prism.IsDone())
            return std::nullopt;
        Handle(BRepTools_History) moved = new BRepTools_History;
        TopTools_IndexedMapOfShape parts;
        for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
            TopExp::MapShapes(face, type, parts);
        for (int i = 1; i <= parts.Extent(); ++i)
            moved->AddModified(parts(i), prism.LastShape(copier.ModifiedShape(parts(i))));
        TopTools_ListOfShape arguments, tools;
        arguments.Append(solid);
        tools.Append(prism.Shape());
        ShapeBoolean combined = BooleanOfShapes(
            offset > 0 ? PK_boolean_unite_c : PK_boolean_subtract_c, arguments, tools, 0, 0);
        if (combined.shape.ShapeType() != TopAbs_SOLID ||
            FaceCount(combined.shape) != FaceCount(solid))
            return std::nullopt;
        return BuiltShape{combined.shape, {moved, combined.history}, {}};
    } catch (const PkFailure&) {
        return std::nullopt;
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

const PK_BODY_hollow_o_t kDefaultHollow;
const PK_BODY_offset_o_t kDefaultOffset;
const PK_BODY_taper_o_t kDefaultTaper;

}  // namespace

extern "C" {

PK_ERROR_code_t PK_BODY_hollow_2(PK_BODY_t body, double thickness, double tolerance,
                                 const PK_BODY_hollow_o_t* options, PK_TOPOL_track_r_t* tracking,
                                 PK_TOPOL_local_r_t* local) {
    return LocalOperation("PK_BODY_hollow_2", body, tracking, local, [&] {
        const PK_BODY_hollow_o_t& o = OptionsOf(options, kDefaultHollow);
        const BodyData& data = SolidOf(body);
        RequireFinite(thickness);
        Require(std::abs(thickness) > Precision::Confusion(), PK_ERROR_bad_value);
        RequireFinite(tolerance);
        Require(tolerance > 0, PK_ERROR_bad_value);
        std::vector<TopoDS_Face> faces = FacesOfBody(body, o.n_pierce_faces, o.pierce_faces);
        ShapeCopy copy = CopyForAlgorithm(data.shape);
        TopTools_ListOfShape pierced;
        // The algorithm answers a pierced face modified into the rim; it goes instead.
        Handle(BRepTools_History) piercing = new BRepTools_History;
        for (const TopoDS_Face& face : faces) {
            pierced.Append(CopyOf(copy, face));
            piercing->Remove(face);
        }
        BRepOffsetAPI_MakeThickSolid thick;
        // OpenCASCADE offsets outwards for a positive value: a wall inside the faces is the
        // negative offset.
        thick.MakeThickSolidByJoin(copy.shape, pierced, -thickness, tolerance);
        Require(thick.IsDone(), PK_ERROR_modelling_failed, body);
        return BuiltShape{
            thick.Shape(), {piercing, copy.history, ModificationHistory(copy.shape, thick)}, {}};
    });
}

PK_ERROR_code_t PK_BODY_offset_2(PK_BODY_t body, double offset, double tolerance,
                                 const PK_BODY_offset_o_t* options, PK_TOPOL_track_r_t* tracking,
                                 PK_TOPOL_local_r_t* local) {
    return LocalOperation("PK_BODY_offset_2", body, tracking, local, [&] {
        const PK_BODY_offset_o_t& o = OptionsOf(options, kDefaultOffset);
        const BodyData& data = SolidOf(body);
        RequireFinite(offset);
        RequireFinite(tolerance);
        Require(tolerance > 0, PK_ERROR_bad_value);
        std::vector<TopoDS_Face> faces = FacesOfBody(body, o.n_offset_faces, o.offset_faces);
        if (!faces.empty())
            RequireArgument(o.offsets);
        for (size_t i = 0; i < faces.size(); ++i)
            RequireFinite(o.offsets[i]);
        if (faces.size() == 1)
            if (std::optional<BuiltShape> moved =
                    MovedPlanarFace(data.shape, faces.front(), o.offsets[0]))
                return *moved;
        ShapeCopy copy = CopyForAlgorithm(data.shape);
        BRepOffset_MakeOffset maker;
        maker.Initialize(copy.shape, faces.empty() ? offset : 0.0, tolerance, BRepOffset_Skin,
                         Standard_False, Standard_False, GeomAbs_Intersection);
        for (size_t i = 0; i < faces.size(); ++i)
            maker.SetOffsetOnFace(CopyOf(copy, faces[i]), o.offsets[i]);
        maker.MakeOffsetShape();
        // A face moved through the opposite side can report done with an error and no shape,
        // and its history must not be asked then.
        Require(maker.IsDone() && maker.Error() == BRepOffset_NoError && !IsEmpty(maker.Shape()),
                PK_ERROR_modelling_failed, body);
        return BuiltShape{
            maker.Shape(), {copy.history, ModificationHistory(copy.shape, maker, true)}, {}};
    });
}

PK_ERROR_code_t PK_BODY_taper(PK_BODY_t body, int n_above, const PK_FACE_t* above, int n_below,
                              const PK_FACE_t* below, PK_ENTITY_t parting,
                              PK_VECTOR_t draw_direction, double above_angle, double below_angle,
                              const PK_BODY_taper_o_t* options, PK_TOPOL_track_r_t* tracking,
                              PK_TOPOL_local_r_t* local) {
    return LocalOperation("PK_BODY_taper", body, tracking, local, [&] {
        OptionsOf(options, kDefaultTaper);
        const BodyData& data = SolidOf(body);
        for (double value : {draw_direction.coord[0], draw_direction.coord[1],
                             draw_direction.coord[2], above_angle, below_angle})
            RequireFinite(value);
        gp_Dir direction = DirectionOf(draw_direction);
        gp_Pln neutral = NeutralPlaneOf(parting);
        std::vector<TopoDS_Face> aboveFaces = FacesOfBody(body, n_above, above);
        std::vector<TopoDS_Face> belowFaces = FacesOfBody(body, n_below, below);
        ShapeCopy copy = CopyForAlgorithm(data.shape);
        BRepOffsetAPI_DraftAngle draft(copy.shape);
        for (const auto& [faces, along, angle] :
             {std::tuple{&aboveFaces, direction, above_angle},
              std::tuple{&belowFaces, direction.Reversed(), below_angle}})
            for (const TopoDS_Face& face : *faces) {
                draft.Add(CopyOf(copy, face), along, angle, neutral);
                Require(draft.AddDone(), PK_ERROR_modelling_failed, body);
            }
        draft.Build();
        Require(draft.IsDone(), PK_ERROR_modelling_failed, body);
        return BuiltShape{
            draft.Shape(), {copy.history, ModificationHistory(copy.shape, draft, true)}, {}};
    });
}

}  // extern "C"
