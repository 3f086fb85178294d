// Checks, history chains, commits and tracking shared by the modelling operations. A result
// that fails the check is answered as a failed status with nothing kept, never as success.
#include "ModellingResult.h"

#include "QzModel/PK_sweep.h"
#include "ShapeValidity.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <BRep_Builder.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Iterator.hxx>

#include <set>

namespace qzmodel {

// Recursion peels nested wrappers: a compound holding only a compound holding only a solid gives
// the solid. It stops at the first compound with two or more children, which comes back as it is,
// and an empty compound gives a null shape.
TopoDS_Shape Unwrapped(const TopoDS_Shape& shape) {
    if (shape.IsNull() || shape.ShapeType() != TopAbs_COMPOUND)
        return shape;
    TopoDS_Iterator child(shape);
    if (!child.More())
        return TopoDS_Shape();
    TopoDS_Shape only = child.Value();
    child.Next();
    return child.More() ? shape : Unwrapped(only);
}

// Looks at direct children only, so a compound whose one child is an empty compound is not empty
// here. CheckAndMend therefore calls Unwrapped's result, not the raw one, when it comes through
// CommitInPlace.
bool IsEmpty(const TopoDS_Shape& shape) {
    return shape.IsNull() || !TopoDS_Iterator(shape).More();
}

TopoDS_Shape Unshared(const TopoDS_Shape& shape) {
    // Faces, edges and vertices are entities themselves: they stay what they are.
    if (shape.IsNull() || shape.ShapeType() >= TopAbs_FACE)
        return shape;
    // The empty copy keeps orientation and location, and BRep_Builder::Add compensates for both by
    // applying their inverse to each child. They are cleared while children are added and put back
    // at the end.
    TopoDS_Shape wrapper = shape.EmptyCopied();
    wrapper.Orientation(TopAbs_FORWARD);
    wrapper.Location(TopLoc_Location());
    BRep_Builder builder;
    // The two false flags read children in the shape's own frame. With a shape moved by 10, a
    // child at 0 is stored at 0 and lands at 10 once the wrapper is placed; cumulated children
    // would land at 20.
    for (TopoDS_Iterator child(shape, Standard_False, Standard_False); child.More(); child.Next())
        builder.Add(wrapper, child.Value());
    // Adding children does not set the closed flag, so without this line a closed shell would come
    // out marked open.
    wrapper.Closed(shape.Closed());
    wrapper.Orientation(shape.Orientation());
    wrapper.Location(shape.Location());
    return wrapper;
}

gp_Pnt CentreOfMass(const TopoDS_Shape& shape) {
    GProp_GProps props;
    // The first kind found decides the weighting: volume, then area, then length.
    if (TopExp_Explorer(shape, TopAbs_SOLID).More())
        BRepGProp::VolumeProperties(shape, props);
    else if (TopExp_Explorer(shape, TopAbs_FACE).More())
        BRepGProp::SurfaceProperties(shape, props);
    else
        BRepGProp::LinearProperties(shape, props);
    return props.CentreOfMass();
}

ShapeCopy CopyForAlgorithm(const TopoDS_Shape& shape) {
    // Copying a wire, shell or compound marks it as no longer free; a solid stays as it is (and
    // the offset algorithms refuse a re-wrapped one).
    bool wrap = !shape.IsNull() && shape.ShapeType() != TopAbs_SOLID;
    // The flags ask for copied geometry but no copied triangulation. The history can still be
    // queried with the sub-shapes of `shape` itself, because the wrapper holds the very same
    // children.
    BRepBuilderAPI_Copy copier(wrap ? Unshared(shape) : shape, Standard_True, Standard_False);
    return {copier.Shape(), ModificationHistory(shape, copier)};
}

namespace {

// Follows one shape through one step. An empty answer means the step removed it; a shape the step
// does not mention, or whose type a history cannot hold, answers itself.
TopTools_ListOfShape ImagesAfter(const Handle(BRepTools_History) & step,
                                 const TopoDS_Shape& shape) {
    TopTools_ListOfShape images;
    if (step.IsNull() || !BRepTools_History::IsSupportedType(shape)) {
        images.Append(shape);
    } else if (!step->IsRemoved(shape)) {
        const TopTools_ListOfShape& modified = step->Modified(shape);
        if (modified.IsEmpty())
            images.Append(shape);
        else
            images = modified;
    }
    return images;
}

// Carries a growing or shrinking set of images through the steps. If step one splits face F into A
// and B, and step two removes B and turns A into C, the set goes {F}, {A, B}, {C}, and F is
// recorded as modified into C.
void Follow(BRepTools_History& chained, const TopoDS_Shape& input,
            const std::vector<Handle(BRepTools_History)>& steps) {
    TopTools_ListOfShape images;
    images.Append(input);
    for (const Handle(BRepTools_History) & step : steps) {
        TopTools_ListOfShape next;
        for (const TopoDS_Shape& image : images) {
            TopTools_ListOfShape after = ImagesAfter(step, image);
            // Appending a list moves its nodes and empties the source, so the images need a
            // modifiable list of their own.
            next.Append(after);
        }
        images = next;
    }
    // Removal is recorded only when no image survives; losing some pieces of a split is still a
    // modification.
    if (images.IsEmpty()) {
        chained.Remove(input);
        return;
    }
    for (const TopoDS_Shape& image : images)
        if (!image.IsSame(input) && image.ShapeType() == input.ShapeType())
            chained.AddModified(input, image);
}

}  // namespace

Handle(BRepTools_History) ChainedHistory(const std::vector<TopoDS_Shape>& inputs,
                                         const std::vector<Handle(BRepTools_History)>& steps) {
    Handle(BRepTools_History) chained = new BRepTools_History;
    // The map keeps one entry per shape whatever its orientation, so an edge shared by two faces
    // or two inputs is followed once. Its indices start at 1.
    TopTools_IndexedMapOfShape seen;
    for (const TopoDS_Shape& input : inputs)
        for (TopAbs_ShapeEnum type : {TopAbs_SOLID, TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
            TopExp::MapShapes(input, type, seen);
    for (int i = 1; i <= seen.Extent(); ++i)
        Follow(*chained, seen(i), steps);
    return chained;
}

// Every early return without a verdict relies on CheckedShape starting as failed with a null
// shape. A valid result leaves `mending` null, which the chain passes through unchanged.
CheckedShape CheckAndMend(const TopoDS_Shape& built, const TopoDS_Shape& rebuiltFrom) {
    CheckedShape checked;
    if (IsEmpty(built))
        return checked;
    if ((!rebuiltFrom.IsNull() && IsValidChange(built, rebuiltFrom)) || IsValidShape(built)) {
        checked.shape = built;
        checked.check = ResultCheck::valid;
        return checked;
    }
    BRepBuilderAPI_Copy copier(built, Standard_True, Standard_False);
    TopTools_ListOfShape arguments;
    arguments.Append(built);
    // The fixer knows only the copy's sub-shapes. This history links the built ones to them, and
    // without it the chain below would find nothing to follow.
    Handle(BRepTools_History) copied = new BRepTools_History(arguments, copier);
    ShapeFix_Shape fixer(copier.Shape());
    fixer.Perform();
    TopoDS_Shape mended = fixer.Shape();
    if (IsEmpty(mended) || !IsValidShape(mended))
        return checked;
    checked.shape = mended;
    checked.check = ResultCheck::mended;
    checked.mending = ChainedHistory({built}, {copied, fixer.Context()->History()});
    return checked;
}

// Any outcome without a case of its own is answered as failed, here and in SweepStatusOf.
int LocalStatusOf(ResultCheck check) {
    switch (check) {
        case ResultCheck::valid:
            return PK_local_status_ok_c;
        case ResultCheck::mended:
            return PK_local_status_repaired_c;
        default:
            return PK_local_status_failed_c;
    }
}

int SweepStatusOf(ResultCheck check) {
    switch (check) {
        case ResultCheck::valid:
            return PK_sweep_status_ok_c;
        case ResultCheck::mended:
            return PK_sweep_status_repaired_c;
        default:
            return PK_sweep_status_failed_c;
    }
}

void OutputLocal(PK_TOPOL_local_r_t* local, int status) {
    if (!local)
        return;
    *local = PK_TOPOL_local_r_t{};
    local->status = status;
}

// Must be taken before the edit, since it reads the live records. The shapes are held by handle,
// so they remain comparable after the records change.
TopologyImage TopologyOfBodies(const std::vector<PK_BODY_t>& bodies) {
    TopologyImage image;
    for (PK_BODY_t body : bodies) {
        const BodyData& data = BodyOf(body);
        for (const auto* list : {&data.faces, &data.edges, &data.vertices})
            for (PK_ENTITY_t tag : *list)
                image.emplace_back(tag, TopolOf(tag).shape);
    }
    return image;
}

namespace {

// With 10, 11 and 12 before, and afterwards 10 untouched, 11 reshaped, 12 gone and 13 new, the
// entries are modify 11, delete 12, create 13; 10 gives none. An entity taken over from a consumed
// body keeps its tag in `old`, so it is not reported as created.
std::vector<TrackEntry> Track(const TopologyImage& before, const std::vector<PK_BODY_t>& after) {
    std::vector<TrackEntry> entries;
    std::set<PK_ENTITY_t> old;
    for (const auto& [tag, shape] : before) {
        old.insert(tag);
        const Record* now = FindRecord(tag);
        // A record that still exists but belongs to no body counts as deleted too.
        if (!now || now->body == 0)
            entries.push_back({PK_TOPOL_track_delete_c, {tag}, {}});
        else if (!now->As<TopolData>()->shape.IsEqual(shape))
            entries.push_back({PK_TOPOL_track_modify_c, {tag}, {tag}});
    }
    for (PK_BODY_t body : after) {
        const BodyData& data = BodyOf(body);
        for (const auto* list : {&data.faces, &data.edges, &data.vertices})
            for (PK_ENTITY_t tag : *list)
                if (!old.count(tag))
                    entries.push_back({PK_TOPOL_track_create_c, {}, {tag}});
    }
    return entries;
}

}  // namespace

void OutputTracking(const TopologyImage& before, const std::vector<PK_BODY_t>& after,
                    PK_TOPOL_track_r_t* tracking) {
    if (tracking)
        OutputTrackEntries(Track(before, after), tracking);
}

void OutputTrackEntries(const std::vector<TrackEntry>& entries, PK_TOPOL_track_r_t* tracking) {
    if (!tracking)
        return;
    *tracking = PK_TOPOL_track_r_t{};
    // No entries leaves a zero count and a null array.
    if (entries.empty())
        return;
    auto* records = static_cast<PK_TOPOL_track_record_t*>(
        AllocateKernel(sizeof(PK_TOPOL_track_record_t) * entries.size()));
    tracking->track_records = records;
    for (size_t i = 0; i < entries.size(); ++i) {
        records[i] = PK_TOPOL_track_record_t{entries[i].track, 0, nullptr, 0, nullptr};
        // The count grows one record at a time, after that record is initialised, so it never
        // covers raw memory even if a later array allocation throws.
        tracking->n_track_records = static_cast<int>(i + 1);
        OutputArray(entries[i].originals, &records[i].n_original_topols,
                    &records[i].original_topols);
        OutputArray(entries[i].products, &records[i].n_product_topols, &records[i].product_topols);
    }
}

namespace {

// One step, with no tools absorbed, is followed as it stands: the body's replacement reads only
// what it says of the old sub-shapes, as it would read the chain.
Handle(BRepTools_History) HistoryOfSteps(const std::vector<TopoDS_Shape>& inputs,
                                         const std::vector<Handle(BRepTools_History)>& steps,
                                         const std::vector<PK_BODY_t>& consumed) {
    // Points into `steps`, so it is good only while that vector lives. CommitInPlace appends the
    // mending last: {H, null} counts one step and returns H itself, while {H, M} is chained.
    const Handle(BRepTools_History)* only = nullptr;
    int given = 0;
    for (const Handle(BRepTools_History) & step : steps)
        if (!step.IsNull()) {
            only = &step;
            ++given;
        }
    if (given == 1 && consumed.empty())
        return *only;
    return ChainedHistory(inputs, steps);
}

}  // namespace

ResultCheck CommitInPlace(PK_BODY_t body, const TopoDS_Shape& built,
                          std::vector<Handle(BRepTools_History)> steps,
                          PK_TOPOL_track_r_t* tracking, const std::vector<PK_BODY_t>& consumed,
                          const TopoDS_Shape& rebuiltFrom) {
    CheckedShape checked = CheckAndMend(Unwrapped(built), rebuiltFrom);
    if (checked.check == ResultCheck::failed)
        return checked.check;
    // The mending starts from the built shape, so it has to follow the algorithm's own steps.
    steps.push_back(checked.mending);
    std::vector<PK_BODY_t> inputs{body};
    inputs.insert(inputs.end(), consumed.begin(), consumed.end());
    std::vector<TopoDS_Shape> shapes;
    // The old shapes are collected before ReplaceBodyShape, as the history must be keyed on the
    // sub-shapes the bodies held before the change.
    for (PK_BODY_t input : inputs)
        shapes.push_back(BodyOf(input).shape);
    // The image before is only needed for tracking records.
    TopologyImage before = tracking ? TopologyOfBodies(inputs) : TopologyImage{};
    Edit edit(RecordOf(body).partition);
    ReplaceBodyShape(edit, body, checked.shape, HistoryOfSteps(shapes, steps, consumed), consumed);
    edit.Commit();
    // Compared after the commit, and against `body` alone: entities of consumed bodies that did
    // not pass into it show up as deleted.
    OutputTracking(before, {body}, tracking);
    return checked.check;
}

}  // namespace qzmodel
