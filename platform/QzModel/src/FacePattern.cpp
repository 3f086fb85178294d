// Face patterns: the feature volume (the body less the body without the faces, or the other way
// round for a pocket) is moved by each transform and united with or cut from the body in turn.
// Refusals throw PkFailure; an instance that cannot be made answers the failed status and the
// partition stays as it was.
#include "QzModel/PK_pattern.h"

#include "ModellingResult.h"
#include "QzModel/PK_boolean.h"

#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <algorithm>
#include <cstddef>
#include <optional>

using namespace qzmodel;

namespace {

// The options struct crosses the C interface, so its layout is pinned here: a member that moves
// stops the build instead of letting a caller's value be read from another offset.
static_assert(offsetof(PK_FACE_pattern_o_t, method) == 4);
static_assert(offsetof(PK_FACE_pattern_o_t, check) == 8);
static_assert(offsetof(PK_FACE_pattern_o_t, faces) == 12);
static_assert(offsetof(PK_FACE_pattern_o_t, instances) == 16);
static_assert(offsetof(PK_FACE_pattern_o_t, update) == 20);
static_assert(offsetof(PK_FACE_pattern_o_t, tracking) == 32);

const PK_FACE_pattern_o_t kDefaultPattern;

// Throws on the first token outside its accepted list. It runs before any tag is looked up or
// geometry is built.
void CheckTokens(const PK_FACE_pattern_o_t& o) {
    auto oneOf = [](int value, std::initializer_list<int> allowed) {
        Require(std::find(allowed.begin(), allowed.end(), value) != allowed.end(),
                PK_ERROR_bad_value);
    };
    oneOf(o.method, {PK_pattern_method_default_c, PK_pattern_method_boolean_c});
    oneOf(o.check, {PK_pattern_check_default_c});
    oneOf(o.faces, {PK_pattern_faces_default_c, PK_pattern_faces_grouped_c});
    oneOf(o.instances, {PK_pattern_instances_default_c, PK_pattern_instances_separate_c});
    oneOf(o.update, {PK_pattern_update_default_c});
    oneOf(o.tracking, {PK_pattern_tracking_default_c, PK_pattern_tracking_instances_c});
}

double VolumeOf(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// Counts solids at any depth, so one inside a compound counts too. PatternOf compares this number
// before and after each boolean to see whether the body is still in one piece.
int SolidCount(const TopoDS_Shape& shape) {
    int count = 0;
    for (TopExp_Explorer solid(shape, TopAbs_SOLID); solid.More(); solid.Next())
        ++count;
    return count;
}

// The one solid body that owns every face.
PK_BODY_t BodyOfFaces(const std::vector<PK_FACE_t>& faces) {
    // The list must not be empty; PK_FACE_pattern makes sure of that before calling Pattern.
    PK_BODY_t body = RecordOfClass(faces[0], PK_CLASS_face).body;
    for (PK_FACE_t face : faces)
        Require(RecordOfClass(face, PK_CLASS_face).body == body, PK_ERROR_bad_value, face);
    const BodyData& data = BodyOf(body);
    Require(data.type == PK_BODY_type_solid_c, PK_ERROR_bad_value, body);
    // At least one face must be left over, as the neighbours have to close the gap once the
    // feature is taken away. For a six-sided block, five faces pass this test and six are refused.
    Require(faces.size() < data.faces.size(), PK_ERROR_bad_value, faces[0]);
    return body;
}

// The volume lies where the original feature is, so each transform is applied to that position and
// not to the origin. The flag picks the boolean for every instance: unite for a boss, subtract for
// a pocket.
struct Feature {
    TopoDS_Shape volume;
    bool boss = true;
};

// The solid the faces bound together with the body's other faces: what the body gains (a boss)
// or lacks (a pocket) over the body without them.
Feature FeatureOf(const TopoDS_Shape& body, const std::vector<PK_FACE_t>& faces) {
    BRepAlgoAPI_Defeaturing defeaturing;
    defeaturing.SetShape(body);
    for (PK_FACE_t face : faces)
        defeaturing.AddFaceToRemove(TopolOf(face).shape);
    defeaturing.SetRunParallel(Standard_False);
    // Only the resulting shape is used, so no history is collected.
    defeaturing.SetToFillHistory(Standard_False);
    defeaturing.Build();
    Require(defeaturing.IsDone() && !defeaturing.HasErrors(), PK_ERROR_modelling_failed, faces[0]);
    TopoDS_Shape without = Unwrapped(defeaturing.Shape());
    Require(!IsEmpty(without), PK_ERROR_modelling_failed, faces[0]);
    Feature feature;
    // If the body measures 1050 and the body without the faces 1000, the faces made a boss of 50;
    // at 950 against 1000 they made a pocket of 50. Equal volumes are treated as a pocket.
    feature.boss = VolumeOf(body) > VolumeOf(without);
    TopTools_ListOfShape whole, less;
    whole.Append(body);
    less.Append(without);
    // The larger shape has to be the one cut into, or nothing of the feature would be left; hence
    // the operands swap for a pocket.
    ShapeBoolean difference =
        feature.boss ? BooleanOfShapes(PK_boolean_subtract_c, whole, less, 0, faces[0])
                     : BooleanOfShapes(PK_boolean_subtract_c, less, whole, 0, faces[0]);
    Require(SolidCount(difference.shape) > 0, PK_ERROR_modelling_failed, faces[0]);
    feature.volume = difference.shape;
    return feature;
}

// Where a face of an earlier shape is after a step: its images, or itself when it stayed.
void MoveThrough(const Handle(BRepTools_History) & step, const TopTools_IndexedMapOfShape& present,
                 std::vector<TopoDS_Shape>& faces) {
    // Collected separately because one face may turn into several images or into none, so the list
    // can grow or shrink.
    std::vector<TopoDS_Shape> moved;
    for (const TopoDS_Shape& face : faces) {
        if (step->IsRemoved(face))
            continue;
        const TopTools_ListOfShape& images = step->Modified(face);
        // The history gives no images for a face it did not change, so this alone does not prove
        // that the face survived; the map of the result's faces decides.
        if (images.IsEmpty()) {
            if (present.Contains(face))
                moved.push_back(face);
            continue;
        }
        for (const TopoDS_Shape& image : images)
            if (image.ShapeType() == TopAbs_FACE && present.Contains(image))
                moved.push_back(image);
    }
    faces = std::move(moved);
}

std::vector<TopoDS_Shape> FacesOf(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Shape> faces;
    TopTools_IndexedMapOfShape map;
    // The map holds a face shared by two solids once, and its indices start at 1.
    TopExp::MapShapes(shape, TopAbs_FACE, map);
    for (int i = 1; i <= map.Extent(); ++i)
        faces.push_back(map(i));
    return faces;
}

// The steps and the face lists both run parallel to the transforms: entry i of each belongs to
// transform i.
struct Patterned {
    TopoDS_Shape shape;
    std::vector<Handle(BRepTools_History)> steps;
    std::vector<std::vector<TopoDS_Shape>> instanceFaces;  // in the shape above
};

// One boolean per transform, in order. Empty when an instance cannot be made: its boolean is
// refused, none of its faces is left (a pocket cutting nothing, a boss inside the body) or the
// body falls apart (a boss touching nothing, a pocket cutting it in two).
std::optional<Patterned> PatternOf(const TopoDS_Shape& body, const Feature& feature,
                                   const std::vector<gp_Trsf>& transforms, PK_ENTITY_t blame) {
    Patterned patterned;
    patterned.shape = body;
    const int solids = SolidCount(body);
    for (const gp_Trsf& transform : transforms) {
        // The last argument asks for copied geometry, so each instance has faces of its own rather
        // than a relocated reference to the feature's.
        BRepBuilderAPI_Transform moved(feature.volume, transform, Standard_True);
        TopoDS_Shape copy = moved.Shape();
        TopTools_ListOfShape arguments, tools;
        // Each step works on the result of the one before, so instances that overlap or touch
        // build on each other and the order of the transforms matters.
        arguments.Append(patterned.shape);
        tools.Append(copy);
        ShapeBoolean step;
        try {
            step = BooleanOfShapes(feature.boss ? PK_boolean_unite_c : PK_boolean_subtract_c,
                                   arguments, tools, 0, blame);
        } catch (const PkFailure&) {
            return std::nullopt;
        }
        // With one solid at the start, a boss that floats free gives two and a pocket that slices
        // right through gives two; both end the whole pattern, not just this instance.
        if (SolidCount(step.shape) != solids)
            return std::nullopt;
        TopTools_IndexedMapOfShape present;
        TopExp::MapShapes(step.shape, TopAbs_FACE, present);
        // Starts from all faces of the moved volume, including the one that closed it against the
        // body. Those swallowed or cut away by the boolean drop out in MoveThrough.
        std::vector<TopoDS_Shape> added = FacesOf(copy);
        MoveThrough(step.history, present, added);
        if (added.empty())
            return std::nullopt;
        // A later instance can trim or split the faces of earlier ones, so their lists are carried
        // through this step too. The new list is appended afterwards, as it has already been moved
        // through the same history.
        for (std::vector<TopoDS_Shape>& faces : patterned.instanceFaces)
            MoveThrough(step.history, present, faces);
        patterned.instanceFaces.push_back(std::move(added));
        patterned.steps.push_back(step.history);
        patterned.shape = step.shape;
    }
    return patterned;
}

// The tags the committed body gives each instance's faces, ascending.
std::vector<std::vector<PK_FACE_t>> InstanceTags(
    const BodyData& data, const std::vector<std::vector<TopoDS_Shape>>& instanceFaces) {
    // One list per instance is kept even if it ends up empty, so positions still match the
    // transforms.
    std::vector<std::vector<PK_FACE_t>> tags;
    for (const std::vector<TopoDS_Shape>& faces : instanceFaces) {
        std::vector<PK_FACE_t> list;
        for (const TopoDS_Shape& face : faces)
            if (PK_ENTITY_t tag = data.TagOf(face))
                list.push_back(tag);
        // Sorting also brings equal tags together, which the removal of duplicates below relies
        // on.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        tags.push_back(std::move(list));
    }
    return tags;
}

void OutputInstances(const std::vector<std::vector<PK_FACE_t>>& tags, PK_FACE_pattern_r_t* result) {
    auto* records = static_cast<PK_FACE_pattern_instance_t*>(
        AllocateKernel(sizeof(PK_FACE_pattern_instance_t) * tags.size()));
    // Attached to the result at once, so that PK_FACE_pattern_r_f can release it if a later
    // allocation throws.
    result->instances = records;
    for (size_t i = 0; i < tags.size(); ++i) {
        records[i] = PK_FACE_pattern_instance_t{};
        // The count grows only after the record is cleared. If the third face array fails, the
        // count is 3 and the release reads records 0 to 2, never the uninitialised ones behind
        // them.
        result->n_instances = static_cast<int>(i + 1);
        OutputArray(tags[i], &records[i].n_faces, &records[i].faces);
    }
}

// Runs the whole operation: feature, booleans, check, then the edit. The modelling is finished
// before the edit is opened, so a pattern that cannot be made returns without touching the
// partition.
void Pattern(const std::vector<PK_FACE_t>& faces, const std::vector<gp_Trsf>& transforms,
             PK_FACE_pattern_r_t* result) {
    PK_BODY_t body = BodyOfFaces(faces);
    const PK_PARTITION_t partition = RecordOf(body).partition;
    // Held by value because the history chain below still needs the old shape as its starting
    // point.
    const TopoDS_Shape bodyShape = BodyOf(body).shape;
    Feature feature = FeatureOf(bodyShape, faces);
    std::optional<Patterned> patterned = PatternOf(bodyShape, feature, transforms, faces[0]);
    if (!patterned)
        return;
    CheckedShape checked = CheckAndMend(patterned->shape);
    if (checked.check == ResultCheck::failed)
        return;
    // Mending may replace faces, so the instance lists must follow it too, or their faces would
    // not be found in the final body.
    if (!checked.mending.IsNull()) {
        TopTools_IndexedMapOfShape present;
        TopExp::MapShapes(checked.shape, TopAbs_FACE, present);
        for (std::vector<TopoDS_Shape>& list : patterned->instanceFaces)
            MoveThrough(checked.mending, present, list);
    }
    std::vector<Handle(BRepTools_History)> steps = patterned->steps;
    // Mending ran after the booleans, so it goes last in the chain from the old body to the new.
    steps.push_back(checked.mending);
    Edit edit(partition);
    ReplaceBodyShape(edit, body, checked.shape, ChainedHistory({bodyShape}, steps));
    // Tags are read from the staged body, since the edit is not committed yet.
    const BodyData* staged = edit.Find(body)->As<BodyData>();
    // The records are handed out before the commit, so a refused allocation keeps nothing.
    OutputInstances(InstanceTags(*staged, patterned->instanceFaces), result);
    edit.Commit();
    // Success is reported only after the commit has returned.
    result->status = checked.check == ResultCheck::mended ? PK_pattern_status_repaired_c
                                                          : PK_pattern_status_ok_c;
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_FACE_pattern(int n_faces, const PK_FACE_t* faces, int n_transfs,
                                const PK_TRANSF_t* transfs, const PK_FACE_pattern_o_t* options,
                                PK_FACE_pattern_r_t* result) {
    // Cleared outside the guarded part, so a refused call also leaves a defined result; a null
    // pointer is passed over here and refused inside.
    if (result)
        *result = PK_FACE_pattern_r_t{};
    return Guarded(
        "PK_FACE_pattern",
        [&] {
            RequireArgument(result);
            CheckTokens(OptionsOf(options, kDefaultPattern));
            // The counts are checked before the arrays are read, and BodyOfFaces depends on there
            // being a first face.
            Require(n_faces > 0 && n_transfs > 0, PK_ERROR_bad_value);
            RequireArgument(faces);
            RequireArgument(transfs);
            std::vector<gp_Trsf> transforms;
            // All transforms are converted first, so a bad one is refused before any modelling
            // starts.
            for (int i = 0; i < n_transfs; ++i)
                transforms.push_back(TransformOf(transfs[i]));
            try {
                Pattern(std::vector<PK_FACE_t>(faces, faces + n_faces), transforms, result);
            } catch (...) {
                // Face arrays may already have been handed out when the failure comes; they are
                // released and the result is cleared before the error travels on.
                PK_FACE_pattern_r_f(result);
                throw;
            }
        },
        n_faces, n_faces > 0 && faces ? faces[0] : 0, n_transfs);
}

void PK_FACE_pattern_r_f(PK_FACE_pattern_r_t* result) {
    if (!result)
        return;
    // This function also runs on the error path of PK_FACE_pattern, so the lock has to be one the
    // same thread can take again.
    std::lock_guard<qzmodel::RecursiveApiLock> lock(ApiLock());
    try {
        // The face arrays go first, because their pointers live in the record array freed after
        // the loop.
        for (int i = 0; i < result->n_instances && result->instances; ++i)
            FreeKernel(result->instances[i].faces);
        FreeKernel(result->instances);
    } catch (...) {
    }
    *result = PK_FACE_pattern_r_t{};
}

}  // extern "C"
