// Curves imprinted on faces through BRepAlgoAPI_Splitter (after BRepOffsetAPI_NormalProjection
// for the normal imprint), each new edge tracked to its curves, and the edge type query.
// Everything is built and checked before one Edit commits it; refusals throw PkFailure.
#include "QzModel/PK_imprint.h"

#include "GeometryForms.h"
#include "ModellingResult.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepOffsetAPI_NormalProjection.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom2d_Curve.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>

using namespace qzmodel;

namespace {

// These checks pin the byte offsets of the options structure, so a reordered or resized field
// stops the build instead of making the library read a caller's options from the wrong place.
static_assert(offsetof(PK_FACE_imprint_cus_normal_o_t, option4) == 4);
static_assert(offsetof(PK_FACE_imprint_cus_normal_o_t, option8) == 8);
static_assert(offsetof(PK_FACE_imprint_cus_normal_o_t, option12) == 12);
static_assert(offsetof(PK_FACE_imprint_cus_normal_o_t, option16) == 16);
static_assert(offsetof(PK_FACE_imprint_cus_normal_o_t, option24) == 24);
static_assert(offsetof(PK_FACE_imprint_cus_normal_o_t, option28) == 28);

const PK_FACE_imprint_curves_2_o_t kDefaultImprint;
const PK_FACE_imprint_cus_normal_o_t kDefaultNormalImprint;

// An edge along the curve entity over its interval (in the entity's own parameters).
TopoDS_Edge EdgeOfCurve(PK_CURVE_t curve, const PK_INTERVAL_t& interval) {
    Handle(Geom_Curve) held = CurveOf(curve);
    // The interval is given in the entity's parameters, and subtracting the shift moves it to
    // those of the held curve. With a shift of 2, an interval of 2 to 5 becomes 0 to 3.
    double shift = CurveShiftOf(curve);
    double start = interval.value[0] - shift, end = interval.value[1] - shift;
    // The infinity and NaN tests come first. A reversed interval, or one no longer than the
    // parametric confusion, is refused too, because it would give no usable edge.
    Require(std::isfinite(start) && std::isfinite(end) && end > start + Precision::PConfusion(),
            PK_ERROR_bad_value, curve);
    BRepBuilderAPI_MakeEdge maker(held, start, end);
    // The maker can still refuse finite, ordered bounds, for example when they run past the ends
    // of a bounded curve.
    Require(maker.IsDone(), PK_ERROR_bad_value, curve);
    return maker.Edge();
}

// Whether the edge lies on the surface within the tolerance, judged at points along it.
bool LiesOn(const TopoDS_Edge& edge, const Handle(Geom_Surface) & surface, double tolerance) {
    double first = 0, last = 0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    // Eight steps give nine points, both ends included: a range of 0 to 4 is tested at 0, 0.5, 1
    // and so on up to 4. The surface is untrimmed, so passing does not mean that the edge falls
    // inside a face's boundary.
    constexpr int kSamples = 8;
    for (int i = 0; i <= kSamples; ++i) {
        gp_Pnt point = curve->Value(first + (last - first) * i / kSamples);
        GeomAPI_ProjectPointOnSurf projection(point, surface);
        // The count is tested first because LowerDistance throws when the projection found no
        // point; no point at all counts as off the surface.
        if (projection.NbPoints() == 0 || projection.LowerDistance() > tolerance)
            return false;
    }
    return true;
}

// The body split along the edges and committed; answers each edge's new entity edges.
std::vector<std::vector<PK_EDGE_t>> ImprintEdges(PK_BODY_t body,
                                                 const std::vector<TopoDS_Edge>& edges,
                                                 PK_ENTITY_t blame) {
    const BodyData& data = BodyOf(body);
    TopoDS_Shape before = data.shape;
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape arguments, tools;
    // The whole body is the argument, not just the face asked for, so a neighbouring face that an
    // edge also meets can be split as well.
    arguments.Append(Unshared(before));
    std::vector<TopoDS_Shape> toolShapes;
    for (const TopoDS_Edge& edge : edges) {
        tools.Append(edge);
        // The same edges are kept as a vector because ChainedHistory takes its starting shapes in
        // that form, while the splitter wants a list.
        toolShapes.push_back(edge);
    }
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.SetNonDestructive(Standard_True);  // the inputs are shared with marks
    splitter.SetRunParallel(Standard_False);
    splitter.Build();
    Require(splitter.IsDone() && !splitter.HasErrors(), PK_ERROR_modelling_failed, blame);
    CheckedShape checked = CheckAndMend(Unwrapped(splitter.Shape()));
    Require(checked.check != ResultCheck::failed, PK_ERROR_modelling_failed, blame);
    // The order matters: the splitter's images are the shapes that mending then works on, so
    // chaining the two leads from an original shape to its final image.
    std::vector<Handle(BRepTools_History)> steps{splitter.History(), checked.mending};
    // The tags are copied before the edit because data refers to the body's live record.
    // Afterwards this set is what tells an imprinted edge from one the body already had.
    std::set<PK_EDGE_t> old(data.edges.begin(), data.edges.end());
    Edit edit(RecordOf(body).partition);
    ReplaceBodyShape(edit, body, checked.shape, ChainedHistory({before}, steps));
    edit.Commit();
    // The body is looked up again after the commit, since the images must be matched against the
    // tags of the new shape.
    const BodyData& after = BodyOf(body);
    // The history given to ReplaceBodyShape starts from the old body. This one runs through the
    // same steps but starts from the tool edges, to find what each of them became.
    Handle(BRepTools_History) toolImages = ChainedHistory(toolShapes, steps);
    std::vector<std::vector<PK_EDGE_t>> made(edges.size());
    for (size_t i = 0; i < edges.size(); ++i) {
        // An empty list has two meanings: the edge was removed, or it went through unchanged. In
        // the second case the edge is its own image and is added by hand.
        TopTools_ListOfShape images = toolImages->Modified(edges[i]);
        if (images.IsEmpty() && !toolImages->IsRemoved(edges[i]))
            images.Append(edges[i]);
        // An image is passed over if it has no tag in the body, if its tag was there before, or if
        // it is already listed. If a tool edge has images tagged 41, 57 and 58, and 41 is an old
        // edge, the answer is 57 and 58.
        for (const TopoDS_Shape& image : images)
            if (PK_EDGE_t tag = after.TagOf(image);
                tag && !old.count(tag) &&
                std::find(made[i].begin(), made[i].end(), tag) == made[i].end())
                made[i].push_back(tag);
    }
    // The answer has one list per input edge, in the same order. A list is empty when its edge
    // made nothing new, so callers must allow for that.
    return made;
}

// Writes one record per pair, with the sources as originals and the single edge as product. With
// nothing to report it leaves the structure untouched, so the caller must have cleared it
// beforehand.
void OutputEntityTracking(const std::vector<std::pair<std::vector<PK_ENTITY_t>, PK_EDGE_t>>& made,
                          PK_ENTITY_track_r_t* tracking) {
    if (!tracking || made.empty())
        return;
    auto* records = static_cast<PK_ENTITY_track_record_t*>(
        AllocateKernel(sizeof(PK_ENTITY_track_record_t) * made.size()));
    tracking->track_records = records;
    for (size_t i = 0; i < made.size(); ++i) {
        // The record is cleared and counted before its arrays are allocated, because either
        // allocation may throw. If the third record fails, the count is 3 and its unfilled
        // pointers are null, so PK_ENTITY_track_r_f can still release what was made.
        records[i] = PK_ENTITY_track_record_t{PK_ENTITY_track_product_c, 0, nullptr, 0, nullptr};
        tracking->n_track_records = static_cast<int>(i + 1);
        OutputArray(made[i].first, &records[i].n_original_entities, &records[i].original_entities);
        OutputArray(std::vector<PK_ENTITY_t>{made[i].second}, &records[i].n_product_entities,
                    &records[i].product_entities);
    }
}

// The face's normal at the middle of the edge, as the face is used.
gp_Dir NormalAtEdge(const TopoDS_Face& face, const TopoDS_Edge& edge) {
    double first = 0, last = 0;
    // The edge's curve in the face's parameter space gives the surface parameters directly, with
    // no projection of a point. An edge without such a curve on this face is a modelling failure.
    Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    Require(!pcurve.IsNull(), PK_ERROR_modelling_failed);
    gp_Pnt2d uv = pcurve->Value((first + last) / 2);
    // Unrestricted: the face's parameter box is not needed for one evaluation, and working it
    // out walks every edge of the face, which made asking each edge of a large face quadratic.
    BRepAdaptor_Surface surface(face, Standard_False);
    gp_Pnt point;
    gp_Vec du, dv;
    surface.D1(uv.X(), uv.Y(), point, du, dv);
    gp_Vec normal = du.Crossed(dv);
    // The derivatives' cross product vanishes at a singular point such as a cone's apex, and
    // gp_Dir would throw on a zero vector.
    Require(normal.Magnitude() > gp::Resolution(), PK_ERROR_modelling_failed);
    gp_Dir direction(normal);
    // The adaptor evaluates the surface without regard to the face's orientation, so a reversed
    // face needs its normal turned here.
    return face.Orientation() == TopAbs_REVERSED ? direction.Reversed() : direction;
}

}  // namespace

extern "C" {

void PK_ENTITY_track_r_f(PK_ENTITY_track_r_t* tracking) {
    if (!tracking)
        return;
    // This function does not go through Guarded, so it takes the API lock itself. It has no code
    // to return either, so a refusal thrown by FreeKernel is swallowed below and the structure is
    // still cleared, which makes a second call harmless.
    std::lock_guard<RecursiveApiLock> lock(ApiLock());
    try {
        for (int i = 0; i < tracking->n_track_records && tracking->track_records; ++i) {
            FreeKernel(tracking->track_records[i].original_entities);
            FreeKernel(tracking->track_records[i].product_entities);
        }
        // The record array goes last because the loop reads the inner pointers out of it.
        FreeKernel(tracking->track_records);
    } catch (...) {
    }
    *tracking = PK_ENTITY_track_r_t{};
}

PK_ERROR_code_t PK_FACE_imprint_curves_2(PK_FACE_t face, int n_curves, const PK_CURVE_t* curves,
                                         const PK_INTERVAL_t* intervals,
                                         const PK_FACE_imprint_curves_2_o_t* options,
                                         PK_ENTITY_track_r_t* tracking) {
    // Cleared outside the guarded body, so that even a call refused because no session is running
    // leaves an empty result that can be passed to PK_ENTITY_track_r_f.
    if (tracking)
        *tracking = PK_ENTITY_track_r_t{};
    return Guarded(
        "PK_FACE_imprint_curves_2",
        [&] {
            OptionsOf(options, kDefaultImprint);
            PK_BODY_t body = RecordOfClass(face, PK_CLASS_face).body;
            Require(n_curves > 0, PK_ERROR_bad_value);
            RequireArgument(curves);
            RequireArgument(intervals);
            const TopoDS_Face& shape = TopoDS::Face(TopolOf(face).shape);
            Handle(Geom_Surface) surface = BRep_Tool::Surface(shape);
            // The face's own tolerance applies, but never less than 1e-6: a face at 1e-7 is tested
            // at 1e-6, one at 1e-4 at 1e-4.
            double tolerance = std::max(BRep_Tool::Tolerance(shape), 1e-6);
            std::vector<TopoDS_Edge> edges;
            // Each curve is built and tested before the body is split, so one bad curve refuses
            // the whole call with the body unchanged, and the failure names that curve.
            for (int i = 0; i < n_curves; ++i) {
                edges.push_back(EdgeOfCurve(curves[i], intervals[i]));
                Require(LiesOn(edges.back(), surface, tolerance), PK_ERROR_bad_value, curves[i]);
            }
            std::vector<std::vector<PK_EDGE_t>> made = ImprintEdges(body, edges, face);
            // One record per new edge: the curves whose images it is.
            std::map<PK_EDGE_t, std::vector<PK_ENTITY_t>> sourcesOf;
            // Turns the lists round, from edges per curve to curves per edge. If curves 11 and 12
            // overlap and both yield edge 57, there is one record for 57 with both as originals.
            // The map also puts the records in order of edge tag.
            for (size_t i = 0; i < made.size(); ++i)
                for (PK_EDGE_t edge : made[i])
                    sourcesOf[edge].push_back(curves[i]);
            std::vector<std::pair<std::vector<PK_ENTITY_t>, PK_EDGE_t>> records;
            for (const auto& [edge, sources] : sourcesOf)
                records.emplace_back(sources, edge);
            // Curves that only follow existing edges leave no records; the call then succeeds with
            // empty tracking.
            OutputEntityTracking(records, tracking);
        },
        face, n_curves, n_curves > 0 && curves ? curves[0] : 0);
}

PK_ERROR_code_t PK_FACE_imprint_cus_normal(int n_faces, const PK_FACE_t* faces, int n_curves,
                                           const PK_CURVE_t* curves, const PK_INTERVAL_t* intervals,
                                           double tolerance,
                                           const PK_FACE_imprint_cus_normal_o_t* options,
                                           PK_TOPOL_track_r_t* tracking) {
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    return Guarded(
        "PK_FACE_imprint_cus_normal",
        [&] {
            OptionsOf(options, kDefaultNormalImprint);
            Require(n_faces > 0 && n_curves > 0, PK_ERROR_bad_value);
            RequireArgument(faces);
            RequireArgument(curves);
            RequireArgument(intervals);
            Require(std::isfinite(tolerance) && tolerance > 0, PK_ERROR_bad_value);
            // The first face decides the body, and the loop below holds the others to it, because
            // ImprintEdges splits and commits a single body.
            PK_BODY_t body = RecordOfClass(faces[0], PK_CLASS_face).body;
            BRep_Builder builder;
            TopoDS_Compound targets;
            builder.MakeCompound(targets);
            for (int i = 0; i < n_faces; ++i) {
                Require(RecordOfClass(faces[i], PK_CLASS_face).body == body, PK_ERROR_bad_value,
                        faces[i]);
                builder.Add(targets, TopolOf(faces[i]).shape);
            }
            BRepOffsetAPI_NormalProjection projection(targets);
            for (int i = 0; i < n_curves; ++i)
                projection.Add(EdgeOfCurve(curves[i], intervals[i]));
            // The same tolerance serves in space and in parameters, but the second is kept at or
            // above the parametric confusion. The last two numbers limit the degree and the
            // segments of the approximated curves.
            projection.SetParams(tolerance, std::max(tolerance, Precision::PConfusion()),
                                 GeomAbs_C2, 14, 16);
            projection.Build();
            Require(projection.IsDone(), PK_ERROR_modelling_failed, faces[0]);
            // One curve may project to several edges, so positions in this list, and in the lists
            // ImprintEdges answers, do not correspond to positions in curves.
            std::vector<TopoDS_Edge> projected;
            for (TopExp_Explorer edge(projection.Projection(), TopAbs_EDGE); edge.More();
                 edge.Next())
                projected.push_back(TopoDS::Edge(edge.Current()));
            Require(!projected.empty(), PK_ERROR_modelling_failed, faces[0]);
            std::vector<std::vector<PK_EDGE_t>> made = ImprintEdges(body, projected, faces[0]);
            std::vector<TrackEntry> entries;
            // ImprintEdges drops repeats only within one projected edge's list. This set drops
            // them across lists, so a new edge shared by two projected edges gets one create
            // entry.
            std::set<PK_EDGE_t> listed;
            for (const auto& edges : made)
                for (PK_EDGE_t edge : edges)
                    if (listed.insert(edge).second)
                        entries.push_back({PK_TOPOL_track_create_c, {faces[0]}, {edge}});
            Require(!entries.empty(), PK_ERROR_modelling_failed, faces[0]);
            // This runs after the commit, so a face that no longer has a record gets no modify
            // entry.
            for (int i = 0; i < n_faces; ++i)
                if (FindRecord(faces[i]))
                    entries.push_back({PK_TOPOL_track_modify_c, {faces[i]}, {faces[i]}});
            OutputTrackEntries(entries, tracking);
        },
        n_faces > 0 && faces ? faces[0] : 0, n_curves > 0 && curves ? curves[0] : 0, tolerance);
}

PK_ERROR_code_t PK_EDGE_ask_type(PK_EDGE_t edge, PK_EDGE_type_t* type) {
    return ValueQuery("PK_EDGE_ask_type", edge, type, [&] {
        const Record& record = RecordOfClass(edge, PK_CLASS_edge);
        const TopoDS_Edge& shape = TopoDS::Edge(TopolOf(edge).shape);
        std::vector<TopoDS_Face> faces;
        // Seek answers null for an edge that no face uses, which leaves the list empty and leads
        // to the wireframe answer. IsSame ignores orientation, so a face met twice in opposite
        // directions counts once.
        if (const TopTools_ListOfShape* users = BodyOf(record.body).FacesOfEdge().Seek(shape))
            for (const TopoDS_Shape& face : *users)
                if (std::none_of(faces.begin(), faces.end(),
                                 [&](const TopoDS_Face& f) { return f.IsSame(face); }))
                    faces.push_back(TopoDS::Face(face));
        // These starting values stand as they are for an edge with three or more faces; the cases
        // below change only what differs.
        PK_EDGE_type_t answer{PK_EDGE_fins_general_c, PK_EDGE_smooth_none_c,
                              PK_EDGE_curve_intersect_c};
        if (faces.empty())
            answer.fins = PK_EDGE_fins_wireframe_c;
        else if (faces.size() == 1)
            answer.fins = PK_EDGE_fins_laminar_c;
        else if (faces.size() == 2)
            answer.fins = PK_EDGE_fins_manifold_c;
        if (faces.size() == 2) {
            gp_Dir first = NormalAtEdge(faces[0], shape), second = NormalAtEdge(faces[1], shape);
            // Both normals have unit length, so the cross product's magnitude is the sine of the
            // angle between them: 1 for faces at a right angle, which is sharp, and 0 for faces
            // that run on smoothly. Only the middle of the edge is judged.
            bool tangent = gp_Vec(first).Crossed(gp_Vec(second)).Magnitude() < 1e-6;
            answer.smoothness = tangent ? PK_EDGE_smooth_tangent_c : PK_EDGE_smooth_sharp_c;
            if (tangent)
                answer.curve = PK_EDGE_curve_project_c;
        }
        // A single face has no second surface to intersect with, so the curve is reported as
        // projected, as it is for tangent faces.
        if (faces.size() == 1)
            answer.curve = PK_EDGE_curve_project_c;
        return answer;
    });
}

}  // extern "C"
