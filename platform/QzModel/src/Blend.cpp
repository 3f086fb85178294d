// Blend and chamfer definitions held in the edge records, and their fixing through
// BRepFilletAPI_MakeFillet then BRepFilletAPI_MakeChamfer on a copy of the body. Refusals throw
// PkFailure; a failed fix answers its fault and modelling_failed with nothing changed.
#include "QzModel/PK_blend.h"

#include "ModellingResult.h"

#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepFilletAPI_LocalOperation.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

using namespace qzmodel;

namespace {

// Blends are handled in two stages: the set calls store a radius or a pair of ranges in edge
// records, and the fix call later turns those definitions into geometry. SetBlends is the shared
// first stage, and a definition waits in its TopolData until PendingOf collects it. MakeBlends
// works on a copied shape and keeps a growing list of histories, through which shapes of the
// original body are found again in the current one. The body itself changes only after MakeBlends
// succeeds, in one Edit, and the new faces' tags are read after that commit.
static_assert(offsetof(PK_BODY_fix_blends_o_t, option56) == 56);
// A member added or resized ahead of these would shift them; the asserts turn such a shift into a
// build error.
static_assert(offsetof(PK_BODY_fix_blends_o_t, option64) == 64);
static_assert(offsetof(PK_BODY_fix_blends_o_t, option128) == 128);

const PK_EDGE_set_blend_constant_o_t kDefaultConstant;
const PK_EDGE_set_blend_chamfer_o_t kDefaultChamfer;
const PK_BODY_fix_blends_o_t kDefaultFix;

// Infinity would pass the comparison alone, so finiteness is tested too. Zero is refused along
// with negative lengths.
void RequireLength(double length) {
    Require(std::isfinite(length) && length > 0, PK_ERROR_bad_value);
}

// The faces of the body at the edge, in ascending tag order.
std::vector<PK_FACE_t> FacesAtEdge(const BodyData& data, const TopoDS_Shape& edge) {
    std::vector<PK_FACE_t> faces;
    // Seek answers null for an edge the map does not hold, and the result is then empty.
    if (const TopTools_ListOfShape* shapes = data.FacesOfEdge().Seek(edge))
        for (const TopoDS_Shape& face : *shapes) {
            PK_FACE_t tag = data.TagOf(face);
            // A face may be listed twice for an edge that lies on it twice, such as the seam of a
            // cylinder. Taking each tag once leaves such an edge with one face, which SetBlends
            // refuses.
            if (tag && std::find(faces.begin(), faces.end(), tag) == faces.end())
                faces.push_back(tag);
        }
    // The order matters to SetBlends, whose default reference face is the first one; sorting makes
    // that the lowest tag, whatever order the map lists the faces in.
    std::sort(faces.begin(), faces.end());
    return faces;
}

// Puts the definition on each edge (each between two faces of its body) in one Edit.
void SetBlends(int n_edges, const PK_EDGE_t* edges, const PendingBlend& blend,
               const PK_FACE_t* references, int* n_blend_edges, PK_EDGE_t** blend_edges) {
    Require(n_edges >= 0, PK_ERROR_bad_value);
    RequireArgument(n_blend_edges);
    RequireArgument(blend_edges);
    if (n_edges > 0)
        RequireArgument(edges);
    // One Edit serves one partition, taken from the first edge. With no edges there is nothing to
    // take it from, so the current partition stands in and an empty commit follows.
    Edit edit(n_edges > 0 ? RecordOfClass(edges[0], PK_CLASS_edge).partition : CurrentPartition());
    std::vector<PK_EDGE_t> taken;
    for (int i = 0; i < n_edges; ++i) {
        const Record& record = RecordOfClass(edges[i], PK_CLASS_edge);
        const TopolData& topol = TopolOf(edges[i]);
        std::vector<PK_FACE_t> faces = FacesAtEdge(BodyOf(record.body), topol.shape);
        // A free edge with one face and an edge where three faces meet are both refused, since a
        // blend here runs between exactly two faces.
        Require(faces.size() == 2, PK_ERROR_bad_value, edges[i]);
        // The stored payload is shared and const, so the definition goes into a copy, which then
        // replaces the payload in a copied record.
        auto data = std::make_shared<TopolData>(topol);
        // The whole definition is replaced, so a chamfer set on an edge that held a constant blend
        // leaves nothing of the radius behind.
        data->blend = blend;
        if (blend.kind == PendingBlend::chamfer) {
            // A null array or a zero entry selects the lowest face tag. For an edge between faces
            // 41 and 57, no reference gives 41, a reference of 57 is kept, and 60 is refused by
            // the count below.
            data->blend.reference = references && references[i] ? references[i] : faces.front();
            Require(std::count(faces.begin(), faces.end(), data->blend.reference) == 1,
                    PK_ERROR_bad_value, data->blend.reference);
        }
        Record changed = record;
        changed.payload = std::shared_ptr<const TopolData>(std::move(data));
        // Edges of another partition than the first edge's cannot go into this Edit.
        if (edit.partition() != record.partition)
            Fail(PK_ERROR_bad_value, edges[i]);
        edit.Put(edges[i], std::move(changed));
        // An edge listed twice is reported once, at its first position.
        if (std::find(taken.begin(), taken.end(), edges[i]) == taken.end())
            taken.push_back(edges[i]);
    }
    // Reached only when every edge has passed its checks, so a refusal midway commits none of the
    // definitions.
    edit.Commit();
    OutputArray(taken, n_blend_edges, blend_edges);
}

// One edge's definition with the shapes it needs, copied out of the records. The shapes belong to
// the body as it was before fixing, so MakeBlends has to map them forward before use. The
// reference stays null for a constant blend.
struct Pending {
    PK_EDGE_t edge;
    PendingBlend blend;
    TopoDS_Edge shape;
    TopoDS_Face reference;
};

// The order follows the body's edge list, and a position in this vector is the index used for
// Blended::facesOf and for the answers of PK_BODY_fix_blends.
std::vector<Pending> PendingOf(const BodyData& data) {
    std::vector<Pending> pending;
    for (PK_EDGE_t edge : data.edges) {
        const TopolData& topol = TopolOf(edge);
        if (topol.blend.kind == PendingBlend::none)
            continue;
        TopoDS_Face reference;
        if (topol.blend.reference)
            reference = TopoDS::Face(TopolOf(topol.blend.reference).shape);
        pending.push_back({edge, topol.blend, TopoDS::Edge(topol.shape), reference});
    }
    return pending;
}

// The first image of a shape after the steps, or the shape when they leave it as it is.
TopoDS_Shape ImageAfter(const TopoDS_Shape& shape,
                        const std::vector<Handle(BRepTools_History)>& steps) {
    // Folding the steps into one history lets a shape of the original body be looked up once,
    // instead of being carried through each step in turn.
    Handle(BRepTools_History) chained = ChainedHistory({shape}, steps);
    const TopTools_ListOfShape& images = chained->Modified(shape);
    return images.IsEmpty() ? shape : images.First();
}

// What the blends made: the shape, the steps from the body's shape to it and each pending
// edge's blend faces in it.
struct Blended {
    TopoDS_Shape shape;
    std::vector<Handle(BRepTools_History)> steps;
    std::vector<std::vector<TopoDS_Shape>> facesOf;  // per pending edge
};

void AddGenerated(Blended& made, size_t index, const TopTools_ListOfShape& generated) {
    for (const TopoDS_Shape& face : generated)
        if (face.ShapeType() == TopAbs_FACE)
            made.facesOf[index].push_back(face);
}

// Makes the constant blends, then the chamfers, on a copy; false when OpenCASCADE fails or the
// result fails the check.
bool MakeBlends(const TopoDS_Shape& bodyShape, const std::vector<Pending>& pending, Blended& made) {
    // Clears what an earlier call left, since FaultEdge passes the same object to several trials.
    made = Blended{};
    // Each pending edge gets a slot whatever its kind, so the same index holds in both passes
    // below.
    made.facesOf.resize(pending.size());
    try {
        ShapeCopy copy = CopyForAlgorithm(bodyShape);
        // The copy is the first step: without its history, the body's own edges could not be
        // matched to those of the copied shape.
        made.steps.push_back(copy.history);
        TopoDS_Shape current = copy.shape;
        // The chamfer pass starts from the shape the constant pass left, so the two kinds never
        // share one operation.
        for (int kind : {int(PendingBlend::constant), int(PendingBlend::chamfer)}) {
            bool any = std::any_of(pending.begin(), pending.end(),
                                   [&](const Pending& p) { return p.blend.kind == kind; });
            if (!any)
                continue;
            // Build, Generated and Shape are reached through the common base class; Add takes
            // different arguments for each kind, hence the casts below.
            std::unique_ptr<BRepFilletAPI_LocalOperation> operation;
            if (kind == PendingBlend::constant)
                operation = std::make_unique<BRepFilletAPI_MakeFillet>(current);
            else
                operation = std::make_unique<BRepFilletAPI_MakeChamfer>(current);
            std::vector<std::pair<size_t, TopoDS_Edge>> added;
            for (size_t i = 0; i < pending.size(); ++i) {
                const Pending& p = pending[i];
                if (p.blend.kind != kind)
                    continue;
                // The operation accepts edges of its own input shape only, so the original edge is
                // followed through the steps so far. With one fillet and one chamfer pending, the
                // fillet edge passes through the copy, and the chamfer edge through the copy and
                // the fillet step.
                TopoDS_Edge edge = TopoDS::Edge(ImageAfter(p.shape, made.steps));
                if (kind == PendingBlend::constant) {
                    static_cast<BRepFilletAPI_MakeFillet&>(*operation).Add(p.blend.r1, edge);
                } else {
                    TopoDS_Face face = TopoDS::Face(ImageAfter(p.reference, made.steps));
                    // The first range is measured on the given face and the second on the other
                    // one. With ranges 2 and 5, the reference face is cut back by 2 and its
                    // neighbour by 5.
                    static_cast<BRepFilletAPI_MakeChamfer&>(*operation)
                        .Add(p.blend.r1, p.blend.r2, edge, face);
                }
                added.emplace_back(i, edge);
            }
            operation->Build();
            if (!operation->IsDone())
                return false;
            Handle(BRepTools_History) step = ModificationHistory(current, *operation);
            for (auto& faces : made.facesOf)  // earlier blend faces follow this step
                for (TopoDS_Shape& face : faces)
                    face = ImageAfter(face, {step});
            // The new faces are added after the loop above because they already belong to this
            // operation's result and need no mapping. Generated is asked with the edges given to
            // Add, not with the body's original ones.
            for (const auto& [index, edge] : added)
                AddGenerated(made, index, operation->Generated(edge));
            // From here on ImageAfter sees this step, so the next pass finds edges that this one
            // trimmed.
            made.steps.push_back(step);
            current = operation->Shape();
        }
        CheckedShape checked = CheckAndMend(Unwrapped(current));
        if (checked.check == ResultCheck::failed)
            return false;
        // A null mending history means there is nothing to follow, and the recorded faces stand as
        // they are.
        if (!checked.mending.IsNull())
            for (auto& faces : made.facesOf)
                for (TopoDS_Shape& face : faces)
                    face = ImageAfter(face, {checked.mending});
        // The entry is appended even when null, so ChainedHistory may be handed a null step by
        // PK_BODY_fix_blends.
        made.steps.push_back(checked.mending);
        made.shape = checked.shape;
        return true;
    } catch (const Standard_Failure&) {
        // Standard_Failure is the base of OpenCASCADE's exceptions; others pass through to the
        // caller. After a false answer the output may be partly filled and must not be used.
        return false;
    }
}

// The first pending edge whose blend fails alone, else the first pending edge.
PK_EDGE_t FaultEdge(const TopoDS_Shape& bodyShape, const std::vector<Pending>& pending) {
    // Each trial starts again from the body's shape with a single edge. When every edge works
    // alone, the failure lies in their combination and the first edge is named. The list must not
    // be empty, which the caller has checked.
    Blended trial;
    for (const Pending& p : pending)
        if (!MakeBlends(bodyShape, {p}, trial))
            return p.edge;
    return pending.front().edge;
}

// Three parallel lists with one entry per blend face: its tag, the faces that met at its edge
// before the fix, and that edge.
struct FixAnswers {
    std::vector<PK_FACE_t> blends;
    std::vector<std::vector<PK_FACE_t>> underlying;
    std::vector<PK_TOPOL_t> topols;
};

void Output(const FixAnswers& answers, int* n_blends, PK_FACE_t** blends,
            PK_FACE_array_t** underlying, PK_TOPOL_t** topols) {
    if (n_blends && blends)
        OutputArray(answers.blends, n_blends, blends);
    if (topols)
        OutputArray(answers.topols, nullptr, topols);
    if (underlying) {
        // At least one element is requested, so a result without blends does not ask for zero
        // bytes. Each element then gets an array of its own.
        auto* arrays = static_cast<PK_FACE_array_t*>(
            AllocateKernel(sizeof(PK_FACE_array_t) * std::max<size_t>(1, answers.blends.size())));
        for (size_t i = 0; i < answers.underlying.size(); ++i) {
            arrays[i] = PK_FACE_array_t{};
            OutputArray(answers.underlying[i], &arrays[i].length, &arrays[i].array);
        }
        *underlying = arrays;
    }
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_EDGE_set_blend_constant(int n_edges, const PK_EDGE_t* edges, double radius,
                                           const PK_EDGE_set_blend_constant_o_t* options,
                                           int* n_blend_edges, PK_EDGE_t** blend_edges) {
    return Guarded(
        "PK_EDGE_set_blend_constant",
        [&] {
            OptionsOf(options, kDefaultConstant);
            RequireLength(radius);
            // The radius fills both lengths, though MakeBlends reads only the first for this kind.
            // No reference face is needed.
            SetBlends(n_edges, edges, PendingBlend{PendingBlend::constant, radius, radius, 0},
                      nullptr, n_blend_edges, blend_edges);
        },
        n_edges, n_edges > 0 && edges ? edges[0] : 0, radius);
}

PK_ERROR_code_t PK_EDGE_set_blend_chamfer(int n_edges, const PK_EDGE_t* edges, double range1,
                                          double range2, const PK_FACE_t* ref_faces,
                                          const PK_EDGE_set_blend_chamfer_o_t* options,
                                          int* n_blend_edges, PK_EDGE_t** blend_edges) {
    return Guarded(
        "PK_EDGE_set_blend_chamfer",
        [&] {
            OptionsOf(options, kDefaultChamfer);
            RequireLength(range1);
            RequireLength(range2);
            // The order of the ranges counts: the first belongs to the reference face that
            // SetBlends settles for each edge.
            SetBlends(n_edges, edges, PendingBlend{PendingBlend::chamfer, range1, range2, 0},
                      ref_faces, n_blend_edges, blend_edges);
        },
        n_edges, n_edges > 0 && edges ? edges[0] : 0, range1, range2);
}

PK_ERROR_code_t PK_BODY_fix_blends(PK_BODY_t body, const PK_BODY_fix_blends_o_t* options,
                                   int* n_blends, PK_FACE_t** blends, PK_FACE_array_t** underlying,
                                   PK_TOPOL_t** topols, PK_blend_fault_t* fault,
                                   PK_EDGE_t* fault_edge, PK_TOPOL_t* fault_topol) {
    // The answers are cleared ahead of Guarded, so they hold defined values even when the first
    // check inside refuses the call.
    if (n_blends)
        *n_blends = 0;
    if (blends)
        *blends = nullptr;
    if (underlying)
        *underlying = nullptr;
    if (topols)
        *topols = nullptr;
    if (fault)
        *fault = PK_blend_fault_no_fault_c;
    if (fault_edge)
        *fault_edge = 0;
    if (fault_topol)
        *fault_topol = 0;
    return Guarded(
        "PK_BODY_fix_blends",
        [&] {
            OptionsOf(options, kDefaultFix);
            RecordOfClass(body, PK_CLASS_body);
            const BodyData& data = BodyOf(body);
            std::vector<Pending> pending = PendingOf(data);
            // A body without definitions is no error: the call succeeds with the cleared answers
            // and opens no Edit.
            if (pending.empty())
                return;
            Blended made;
            if (!MakeBlends(data.shape, pending, made)) {
                // The edge by edge search repeats the modelling, so it runs only after the
                // combined attempt has failed.
                PK_EDGE_t edge = FaultEdge(data.shape, pending);
                if (fault)
                    *fault = PK_blend_fault_failed_c;
                if (fault_edge)
                    *fault_edge = edge;
                if (fault_topol)
                    *fault_topol = edge;
                // Fail throws, so the fault answers have to be written before it.
                Fail(PK_ERROR_modelling_failed, edge);
            }
            FixAnswers answers;
            std::vector<std::vector<PK_FACE_t>> besides;
            // The neighbours are collected before the shape is replaced, while the pending edges
            // can still be looked up in the body.
            for (const Pending& p : pending)
                besides.push_back(FacesAtEdge(data, p.shape));
            TopoDS_Shape before = data.shape;
            Edit edit(RecordOf(body).partition);
            ReplaceBodyShape(edit, body, made.shape, ChainedHistory({before}, made.steps));
            edit.Commit();
            // The body is read again because the earlier reference describes it as it was before
            // the commit.
            const BodyData& after = BodyOf(body);
            // An edge may give several blend faces. If the first edge gives two and the second
            // one, there are three entries, the first two repeating the same edge and neighbours.
            // A face without a tag in the new body is left out.
            for (size_t i = 0; i < pending.size(); ++i)
                for (const TopoDS_Shape& face : made.facesOf[i])
                    if (PK_FACE_t tag = after.TagOf(face)) {
                        answers.blends.push_back(tag);
                        answers.underlying.push_back(besides[i]);
                        answers.topols.push_back(pending[i].edge);
                    }
            Output(answers, n_blends, blends, underlying, topols);
        },
        body);
}

}  // extern "C"
