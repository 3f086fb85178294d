// Bodies swept along a path wire: BRepOffsetAPI_MakePipeShell with the profile's boundary as the
// section (a vertex traces an edge of a swept segment). The new body is checked before one Edit
// adds it; refusals throw PkFailure, a result failing the check answers the failed status and no
// body.
#include "QzModel/PK_sweep.h"

#include "ModellingResult.h"
#include "SweepInputs.h"

#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cstddef>

using namespace qzmodel;

namespace {

static_assert(offsetof(PK_BODY_make_swept_body_2_o_t, output) == 4);
static_assert(offsetof(PK_BODY_make_swept_body_2_o_t, alignment) == 8);
static_assert(offsetof(PK_BODY_make_swept_body_2_o_t, profile) == 12);

const PK_BODY_make_swept_body_2_o_t kDefaultSweptBody;

TopoDS_Shape Sweep(const BodyData& profile, PK_BODY_t tag, const TopoDS_Wire& path,
                   const PK_BODY_make_swept_body_2_o_t& o) {
    bool vertex = profile.type == PK_BODY_type_acorn_c || profile.type == PK_BODY_type_minimum_c;
    if (vertex) {
        // A vertex at the start of the path traces the path itself, which the pipe cannot make.
        TopoDS_Vertex first, last;
        TopExp::Vertices(path, first, last);
        gp_Pnt at =
            BRep_Tool::Pnt(TopoDS::Vertex(TopExp_Explorer(profile.shape, TopAbs_VERTEX).Current()));
        if (!first.IsNull() && at.Distance(BRep_Tool::Pnt(first)) <= BRep_Tool::Tolerance(first))
            return path;  // already a copy of the path body's wire
        // Elsewhere it traces the far edge of a segment from the path's start swept with it.
        TopoDS_Vertex tip = BRepBuilderAPI_MakeVertex(at).Vertex();
        BRepOffsetAPI_MakePipeShell pipe(path);
        pipe.SetMode(Standard_False);
        pipe.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(first, tip)).Wire());
        pipe.Build();
        Require(pipe.IsDone(), PK_ERROR_modelling_failed, tag);
        BRepBuilderAPI_MakeWire trace;
        for (const TopoDS_Shape& edge : pipe.Generated(tip))
            if (edge.ShapeType() == TopAbs_EDGE)
                trace.Add(TopoDS::Edge(edge));
        Require(trace.IsDone(), PK_ERROR_modelling_failed, tag);
        return trace.Wire();
    }
    BRepOffsetAPI_MakePipeShell pipe(path);
    pipe.SetMode(Standard_False);  // corrected Frenet: the profile keeps its angle to the path
    pipe.Add(SectionOf(profile, tag));
    pipe.Build();
    Require(pipe.IsDone(), PK_ERROR_modelling_failed, tag);
    if (profile.type == PK_BODY_type_sheet_c && o.output == PK_sweep_output_c)
        Require(pipe.MakeSolid(), PK_ERROR_modelling_failed, tag);
    return pipe.Shape();
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_BODY_make_swept_body_2(int n_profiles, const PK_BODY_t* profiles, PK_BODY_t path,
                                          const PK_VERTEX_t* start_vertices,
                                          const PK_BODY_make_swept_body_2_o_t* options,
                                          PK_BODY_tracked_sweep_2_r_t* result) {
    if (result)
        *result = PK_BODY_tracked_sweep_2_r_t{};
    const PK_BODY_make_swept_body_2_o_t& o = options ? *options : kDefaultSweptBody;
    return Guarded(
        "PK_BODY_make_swept_body_2",
        [&] {
            RequireArgument(result);
            Require(o.o_t_version == kDefaultSweptBody.o_t_version, PK_ERROR_bad_option_version);
            Require(o.output == PK_sweep_output_c || o.output == PK_sweep_output_sheet_c,
                    PK_ERROR_bad_value);
            Require(n_profiles == 1, PK_ERROR_bad_value);
            RequireArgument(profiles);
            const Record& record = RecordOfClass(profiles[0], PK_CLASS_body);
            RecordOfClass(path, PK_CLASS_body);
            Require(profiles[0] != path, PK_ERROR_bad_value, path);
            const BodyData& profile = BodyOf(profiles[0]);
            Require(profile.type == PK_BODY_type_sheet_c || profile.type == PK_BODY_type_wire_c ||
                        profile.type == PK_BODY_type_acorn_c ||
                        profile.type == PK_BODY_type_minimum_c,
                    PK_ERROR_bad_value, profiles[0]);
            TopoDS_Wire wire = PathWire(path, start_vertices ? start_vertices[0] : 0);
            CheckedShape checked = CheckAndMend(Unwrapped(Sweep(profile, profiles[0], wire, o)));
            result->status = PK_sweep_status_failed_c;
            if (checked.check == ResultCheck::failed)
                return;
            PK_BODY_t made = CreateBodyFromShape(checked.shape, 0, record.partition);
            result->body = made;
            result->status = 0;
            OutputTracking({}, {made}, &result->tracking);
        },
        n_profiles, n_profiles > 0 && profiles ? profiles[0] : 0, path,
        start_vertices ? start_vertices[0] : 0);
}

void PK_BODY_tracked_sweep_2_r_f(PK_BODY_tracked_sweep_2_r_t* result) {
    if (!result)
        return;
    PK_TOPOL_track_r_f(&result->tracking);
    *result = PK_BODY_tracked_sweep_2_r_t{};
}

}  // extern "C"
