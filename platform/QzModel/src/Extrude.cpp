// Extrusion between bounds: a prism of a copy of the profile between two signed distances, or
// prisms long enough to pass entity bounds, cut there with BRepAlgoAPI_Splitter. Built and checked
// before one Edit adds the body; refusals throw PkFailure, a miss answers the failed status.
#include "QzModel/PK_extrude.h"

#include "GeometryForms.h"
#include "ModellingResult.h"
#include "QzModel/PK_boolean.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_IntCS.hxx>
#include <Geom_Line.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

using namespace qzmodel;

namespace {

static_assert(offsetof(PK_bound_def_t, forward) == 4);
static_assert(offsetof(PK_bound_def_t, distance) == 8);
static_assert(offsetof(PK_bound_def_t, entity) == 16);
static_assert(offsetof(PK_bound_def_t, nearest) == 20);
static_assert(offsetof(PK_bound_def_t, nth_division) == 24);
static_assert(offsetof(PK_bound_def_t, option28) == 28);
static_assert(offsetof(PK_BODY_extrude_o_t, start_bound) == 8);
static_assert(offsetof(PK_BODY_extrude_o_t, end_bound) == 40);
static_assert(offsetof(PK_BODY_extrude_o_t, option72) == 72);
static_assert(offsetof(PK_BODY_extrude_o_t, option76) == 76);
static_assert(offsetof(PK_BODY_extrude_o_t, option80) == 80);
static_assert(offsetof(PK_BODY_extrude_o_t, option84) == 84);
static_assert(offsetof(PK_BODY_extrude_o_t, option88) == 88);
static_assert(offsetof(PK_BODY_extrude_o_t, option96) == 96);

const PK_BODY_extrude_o_t kDefaultExtrude;

double SignedDistance(const PK_bound_def_t& bound) {
    Require(std::isfinite(bound.distance), PK_ERROR_bad_value);
    return bound.forward ? bound.distance : -bound.distance;
}

bool IsEntityBound(const PK_bound_def_t& bound) {
    switch (bound.bound) {
        case PK_bound_distance_c:
            return false;
        case PK_bound_surf_c:
        case PK_bound_face_c:
        case PK_bound_body_c:
            return true;
        default:
            Fail(PK_ERROR_bad_value);
    }
}

// The prism of the profile moved to `from` along `along` (whose length is the prism's).
TopoDS_Shape PrismOf(const TopoDS_Shape& profile, const gp_Dir& direction, double from,
                     const gp_Vec& along) {
    gp_Trsf move;
    move.SetTranslation(gp_Vec(direction) * from);
    BRepBuilderAPI_Transform base(profile, move, Standard_True);
    Require(base.IsDone(), PK_ERROR_modelling_failed);
    BRepPrimAPI_MakePrism prism(base.Shape(), along, Standard_False, Standard_True);
    Require(prism.IsDone(), PK_ERROR_modelling_failed);
    return prism.Shape();
}

double Diagonal(const TopoDS_Shape& shape) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
}

// What the extrusion runs into, and how far a prism must go from the profile to pass it.
struct Obstacle {
    TopoDS_Shape shape;
    bool solid = false;  // a solid body: kept pieces are classified inside or outside it
    double reach = 0;
};

Obstacle ObstacleOf(const PK_bound_def_t& bound, const TopoDS_Shape& profile,
                    const gp_Dir& direction, double from) {
    Obstacle obstacle;
    double size = Diagonal(profile) + std::abs(from) + 1.0;
    if (bound.bound == PK_bound_surf_c) {
        PK_CLASS_t cls = RecordOf(bound.entity).cls;
        Require(IsSurfaceClass(cls), PK_ERROR_wrong_class, bound.entity);
        Handle(Geom_Surface) surface = SurfaceOf(bound.entity);
        // How far along the direction the surface lies from the profile's centre.
        gp_Pnt centre = CentreOfMass(profile).Translated(gp_Vec(direction) * from);
        GeomAPI_IntCS crossing(new Geom_Line(centre, direction), surface);
        double far = 0;
        if (crossing.IsDone())
            for (int i = 1; i <= crossing.NbPoints(); ++i)
                far = std::max(far, crossing.Point(i).Distance(centre));
        size += far;
        // An untrimmed sheet of the surface, cut down to what the prism can meet.
        double u0, u1, v0, v1;
        surface->Bounds(u0, u1, v0, v1);
        double limit = 4 * size;
        BRepBuilderAPI_MakeFace sheet(surface, std::max(u0, -limit), std::min(u1, limit),
                                      std::max(v0, -limit), std::min(v1, limit),
                                      Precision::Confusion());
        Require(sheet.IsDone(), PK_ERROR_modelling_failed, bound.entity);
        obstacle.shape = sheet.Shape();
    } else if (bound.bound == PK_bound_face_c) {
        RecordOfClass(bound.entity, PK_CLASS_face);
        obstacle.shape = TopolOf(bound.entity).shape;
    } else {
        RecordOfClass(bound.entity, PK_CLASS_body);
        const BodyData& data = BodyOf(bound.entity);
        obstacle.shape = data.shape;
        obstacle.solid = data.type == PK_BODY_type_solid_c;
    }
    Bnd_Box box;
    BRepBndLib::Add(obstacle.shape, box);
    BRepBndLib::Add(profile, box);
    obstacle.reach = 2 * (size + (box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent())));
    return obstacle;
}

// The pieces of the long prism to keep: up to the first crossing of the obstacle, or up to the
// last one when nearest is false. None when the prism never crosses it.
std::vector<TopoDS_Shape> KeptPieces(std::vector<TopoDS_Shape> pieces, const Obstacle& obstacle,
                                     bool nearest) {
    if (!obstacle.solid) {
        if (pieces.size() < 2)
            return {};
        pieces.resize(nearest ? 1 : pieces.size() - 1);
        return pieces;
    }
    std::vector<bool> inside;
    for (const TopoDS_Shape& piece : pieces) {
        BRepClass3d_SolidClassifier classifier(obstacle.shape, CentreOfMass(piece),
                                               Precision::Confusion());
        inside.push_back(classifier.State() == TopAbs_IN);
    }
    auto first = std::find(inside.begin(), inside.end(), true);
    if (first == inside.end() || first == inside.begin())
        return {};
    size_t last = inside.rend() - std::find(inside.rbegin(), inside.rend(), true);
    pieces.resize(nearest ? size_t(first - inside.begin()) : last);
    return pieces;
}

// From a distance bound at `from` towards the entity bound (sense +1 ahead, -1 behind).
std::optional<TopoDS_Shape> ExtrudeToEntity(const TopoDS_Shape& profile, const gp_Dir& direction,
                                            double from, const PK_bound_def_t& bound, int sense,
                                            PK_BODY_t blame) {
    Obstacle obstacle = ObstacleOf(bound, profile, direction, from);
    gp_Vec along = gp_Vec(direction) * (sense * obstacle.reach);
    TopoDS_Shape prism = PrismOf(profile, direction, from, along);
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(prism);
    tools.Append(Unshared(obstacle.shape));
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.SetNonDestructive(Standard_True);  // the bound's shape is shared with marks
    splitter.SetRunParallel(Standard_False);
    splitter.Build();
    Require(splitter.IsDone() && !splitter.HasErrors(), PK_ERROR_boolean_failed, blame);
    TopAbs_ShapeEnum pieceType = TopExp_Explorer(prism, TopAbs_SOLID).More()  ? TopAbs_SOLID
                                 : TopExp_Explorer(prism, TopAbs_FACE).More() ? TopAbs_FACE
                                                                              : TopAbs_EDGE;
    std::vector<std::pair<double, TopoDS_Shape>> ordered;
    for (TopExp_Explorer piece(splitter.Shape(), pieceType); piece.More(); piece.Next())
        ordered.emplace_back(
            sense * gp_Vec(CentreOfMass(piece.Current()).XYZ()).Dot(gp_Vec(direction)),
            piece.Current());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TopoDS_Shape> pieces;
    for (const auto& [position, piece] : ordered)
        pieces.push_back(piece);
    std::vector<TopoDS_Shape> kept = KeptPieces(pieces, obstacle, bound.nearest != 0);
    if (kept.empty())
        return std::nullopt;
    if (kept.size() == 1)
        return kept.front();
    TopTools_ListOfShape first, rest;
    first.Append(kept.front());
    for (size_t i = 1; i < kept.size(); ++i)
        rest.Append(kept[i]);
    return BooleanOfShapes(PK_boolean_unite_c, first, rest, 0.0, blame).shape;
}

// How far a shape reaches from the profile's plane in the sense given (+1 ahead, -1 behind).
double ReachAlong(const TopoDS_Shape& shape, const gp_Dir& direction, int sense) {
    double reach = -Precision::Infinite();
    for (TopExp_Explorer vertex(shape, TopAbs_VERTEX); vertex.More(); vertex.Next())
        reach =
            std::max(reach, sense * gp_Vec(BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current())).XYZ())
                                        .Dot(gp_Vec(direction)));
    return reach;
}

// Both bounds on entities: each is sought from the profile, ahead of it when its forward flag
// is set and behind it otherwise. The prisms from the profile to the two crossings make the
// piece between them: united when the profile lies between, the nearer cut from the farther
// when both lie on one side. A start ahead of the end is refused; a start past the end on the
// same side leaves nothing between, like a miss.
std::optional<TopoDS_Shape> ExtrudeBetweenEntities(const TopoDS_Shape& profile,
                                                   const gp_Dir& direction,
                                                   const PK_BODY_extrude_o_t& o, PK_BODY_t blame) {
    int startSense = o.start_bound.forward ? 1 : -1, endSense = o.end_bound.forward ? 1 : -1;
    Require(startSense <= endSense, PK_ERROR_bad_value);
    std::optional<TopoDS_Shape> toStart =
        ExtrudeToEntity(profile, direction, 0.0, o.start_bound, startSense, blame);
    std::optional<TopoDS_Shape> toEnd =
        ExtrudeToEntity(profile, direction, 0.0, o.end_bound, endSense, blame);
    if (!toStart || !toEnd)
        return std::nullopt;
    TopTools_ListOfShape arguments, tools;
    if (startSense != endSense) {
        arguments.Append(*toStart);
        tools.Append(*toEnd);
        return BooleanOfShapes(PK_boolean_unite_c, arguments, tools, 0.0, blame).shape;
    }
    const TopoDS_Shape& farther = startSense > 0 ? *toEnd : *toStart;
    const TopoDS_Shape& nearer = startSense > 0 ? *toStart : *toEnd;
    if (ReachAlong(nearer, direction, startSense) >=
        ReachAlong(farther, direction, startSense) - Precision::Confusion())
        return std::nullopt;
    arguments.Append(farther);
    tools.Append(nearer);
    return BooleanOfShapes(PK_boolean_subtract_c, arguments, tools, 0.0, blame).shape;
}

std::optional<TopoDS_Shape> Extrusion(const TopoDS_Shape& profile, const gp_Dir& direction,
                                      const PK_BODY_extrude_o_t& o, PK_BODY_t blame) {
    bool startEntity = IsEntityBound(o.start_bound), endEntity = IsEntityBound(o.end_bound);
    if (startEntity && endEntity)
        return ExtrudeBetweenEntities(profile, direction, o, blame);
    if (endEntity)
        return ExtrudeToEntity(profile, direction, SignedDistance(o.start_bound), o.end_bound, 1,
                               blame);
    if (startEntity)
        return ExtrudeToEntity(profile, direction, SignedDistance(o.end_bound), o.start_bound, -1,
                               blame);
    double from = SignedDistance(o.start_bound), to = SignedDistance(o.end_bound);
    Require(to - from > Precision::Confusion(), PK_ERROR_bad_value);
    return PrismOf(profile, direction, from, gp_Vec(direction) * (to - from));
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_BODY_extrude(PK_BODY_t profile, PK_VECTOR_t direction,
                                const PK_BODY_extrude_o_t* options, PK_BODY_t* body,
                                PK_TOPOL_track_r_t* tracking, PK_TOPOL_local_r_t* local) {
    if (body)
        *body = 0;
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    OutputLocal(local, PK_local_status_failed_c);
    const PK_BODY_extrude_o_t& o = options ? *options : kDefaultExtrude;
    return Guarded(
        "PK_BODY_extrude",
        [&] {
            RequireArgument(body);
            Require(o.o_t_version == kDefaultExtrude.o_t_version, PK_ERROR_bad_option_version);
            for (double c : direction.coord)
                Require(std::isfinite(c), PK_ERROR_bad_value);
            gp_Dir along = DirectionOf(direction);
            const Record& record = RecordOfClass(profile, PK_CLASS_body);
            const BodyData& data = BodyOf(profile);
            Require(data.type != PK_BODY_type_solid_c && data.type != PK_BODY_type_general_c &&
                        data.type != PK_BODY_type_empty_c,
                    PK_ERROR_bad_value, profile);
            std::optional<TopoDS_Shape> built = Extrusion(data.shape, along, o, profile);
            if (!built)
                return;  // the extrusion never meets its bound
            CheckedShape checked = CheckAndMend(Unwrapped(*built));
            if (checked.check == ResultCheck::failed)
                return;
            PK_BODY_t made = CreateBodyFromShape(checked.shape, 0, record.partition);
            *body = made;
            OutputLocal(local, LocalStatusOf(checked.check));
            OutputTracking({}, {made}, tracking);
        },
        profile, o.start_bound.bound, o.end_bound.bound);
}

}  // extern "C"
