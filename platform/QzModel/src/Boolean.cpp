// Booleans through BRepAlgoAPI: the target keeps its tag, the tools are consumed, and faces,
// edges and vertices move through the operation's history. A refused boolean changes nothing.
#include "QzModel/PK_boolean.h"

#include "EntityTable.h"
#include "ModellingResult.h"
#include "SessionState.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <memory>

using namespace qzmodel;

namespace {

// Callers may count bytes in the option block; the named members sit where they expect them.
static_assert(offsetof(PK_BODY_boolean_o_t, function) == 4);
// These checks tie the named members to fixed byte positions, so inserting or resizing a member
// stops the build instead of moving the later ones.
static_assert(offsetof(PK_BODY_boolean_o_t, flag32) == 32);
static_assert(offsetof(PK_BODY_boolean_o_t, flag33) == 33);
static_assert(offsetof(PK_BODY_boolean_o_t, flag34) == 34);
static_assert(offsetof(PK_BODY_boolean_o_t, flag40) == 40);
static_assert(offsetof(PK_BODY_boolean_o_t, tolerance) == 48);
static_assert(offsetof(PK_BODY_boolean_o_t, target_side) == 76);
static_assert(offsetof(PK_BODY_boolean_o_t, tool_side) == 80);
static_assert(offsetof(PK_BODY_boolean_o_t, option84) == 84);

// The operation is returned through its base class, so BooleanOfShapes can set it up in the same
// way for all three functions. This is also where an unknown function number is refused.
std::unique_ptr<BRepAlgoAPI_BooleanOperation> OperationFor(int function) {
    switch (function) {
        case PK_boolean_unite_c:
            return std::make_unique<BRepAlgoAPI_Fuse>();
        case PK_boolean_subtract_c:
            return std::make_unique<BRepAlgoAPI_Cut>();
        case PK_boolean_intersect_c:
            return std::make_unique<BRepAlgoAPI_Common>();
        default:
            Fail(PK_ERROR_bad_value);
    }
}

// Runs the boolean and commits it; answers the result bodies.
std::vector<PK_BODY_t> RunBoolean(PK_BODY_t target, int n_tools, const PK_BODY_t* tools,
                                  int function, double fuzzy, PK_TOPOL_track_r_t* tracking) {
    Require(n_tools > 0, PK_ERROR_bad_value);
    RequireArgument(tools);
    const Record& targetRecord = RecordOfClass(target, PK_CLASS_body);
    // The tags are copied so that they can be counted here and later handed on as the bodies to
    // consume.
    std::vector<PK_BODY_t> toolTags(tools, tools + n_tools);
    TopTools_ListOfShape arguments, toolShapes;
    arguments.Append(targetRecord.As<BodyData>()->shape);
    for (PK_BODY_t tool : toolTags) {
        const Record& record = RecordOfClass(tool, PK_CLASS_body);
        Require(tool != target, PK_ERROR_bad_value, tool);
        // A tool may be given once only, as it can be consumed only once. For tools 7, 9 and 7,
        // the first 7 already counts two and the call is refused.
        Require(std::count(toolTags.begin(), toolTags.end(), tool) == 1, PK_ERROR_bad_value, tool);
        // The single Edit below works in the target's partition, so the tools must live there too.
        Require(record.partition == targetRecord.partition, PK_ERROR_bad_value, tool);
        toolShapes.Append(record.As<BodyData>()->shape);
    }
    // The modelling is finished before an Edit is opened, so a failure here throws while the
    // records are still as they were.
    ShapeBoolean made = BooleanOfShapes(function, arguments, toolShapes, fuzzy, target);
    std::vector<PK_BODY_t> inputs{target};
    inputs.insert(inputs.end(), toolTags.begin(), toolTags.end());
    // The topology of target and tools has to be recorded now, because the tools are gone after
    // the commit and OutputTracking compares against this state.
    TopologyImage before = TopologyOfBodies(inputs);
    Edit edit(targetRecord.partition);
    ReplaceBodyShape(edit, target, made.shape, made.history, toolTags);
    edit.Commit();
    OutputTracking(before, {target}, tracking);
    // The answer is one tag however many pieces the shape has: a cut that splits the target keeps
    // both pieces in the target body.
    return {target};
}

// Common path of the three plain calls: no extra tolerance and no tracking. The first tool is
// passed on for the call record only when the count is positive and the array is given, since it
// is read outside the guarded part.
PK_ERROR_code_t SimpleBoolean(const char* function, int kind, PK_BODY_t target, int n_tools,
                              const PK_BODY_t* tools, int* n_bodies, PK_BODY_t** bodies) {
    return Guarded(
        function,
        [&] {
            std::vector<PK_BODY_t> result = RunBoolean(target, n_tools, tools, kind, 0.0, nullptr);
            OutputArray(result, n_bodies, bodies);
        },
        target, n_tools, n_tools > 0 && tools ? tools[0] : 0);
}

}  // namespace

namespace qzmodel {

// Works on shapes alone and touches no record, so a caller can run it before deciding to change a
// body. The blamed entity serves only to name the culprit when a requirement fails.
ShapeBoolean BooleanOfShapes(int function, const TopTools_ListOfShape& arguments,
                             const TopTools_ListOfShape& tools, double fuzzy, PK_ENTITY_t blame) {
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> operation = OperationFor(function);
    TopTools_ListOfShape ownArguments, ownTools;
    for (const TopoDS_Shape& shape : arguments)
        ownArguments.Append(Unshared(shape));
    for (const TopoDS_Shape& shape : tools)
        ownTools.Append(Unshared(shape));
    // The two lists are not interchangeable: in a subtraction the tools are taken away from the
    // arguments.
    operation->SetArguments(ownArguments);
    operation->SetTools(ownTools);
    operation->SetNonDestructive(Standard_True);  // the inputs are shared with marks
    operation->SetRunParallel(Standard_False);
    // Zero leaves the operation's tolerance at its default instead of setting one.
    if (fuzzy > 0)
        operation->SetFuzzyValue(fuzzy);
    operation->Build();
    Require(operation->IsDone() && !operation->HasErrors(), PK_ERROR_boolean_failed, blame);
    // Coplanar pieces of one face are merged again, so a unite leaves no redundant faces;
    // the history follows the merge.
    operation->SimplifyResult(Standard_True, Standard_True);
    // The merge can report errors of its own, so the state is checked a second time.
    Require(!operation->HasErrors(), PK_ERROR_boolean_failed, blame);
    TopoDS_Shape result = Unwrapped(operation->Shape());
    // Intersecting bodies that do not meet, or subtracting a tool that covers the whole target,
    // leaves nothing. That counts as a failure, as the target would otherwise be left without a
    // shape.
    Require(!IsEmpty(result), PK_ERROR_boolean_failed, blame);
    return {result, operation->History()};
}

}  // namespace qzmodel

extern "C" {

PK_ERROR_code_t PK_BODY_boolean_2(PK_BODY_t target, int n_tools, const PK_BODY_t* tools,
                                  const PK_BODY_boolean_o_t* options, PK_TOPOL_track_r_t* tracking,
                                  PK_boolean_r_t* results) {
    // Both answers are cleared before anything is checked, so a refused call leaves them empty.
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    if (results)
        *results = PK_boolean_r_t{};
    const PK_BODY_boolean_o_t defaults;
    // The reference points to the caller's block or to the local defaults, so the code below need
    // not ask again whether options were given.
    const PK_BODY_boolean_o_t& o = options ? *options : defaults;
    // The journal line names the function, both sides and the flags, so a failed boolean of
    // the program's driver can be told apart from its other attempts.
    return Guarded(
        "PK_BODY_boolean_2",
        [&] {
            // The defaults pass through the same test, so their version has to be changed together
            // with this number.
            Require(o.o_t_version == 19, PK_ERROR_bad_option_version);
            // NaN, infinity and negative values are refused. Zero is allowed and means that no
            // extra tolerance is set.
            Require(std::isfinite(o.tolerance) && o.tolerance >= 0, PK_ERROR_bad_value);
            std::vector<PK_BODY_t> made =
                RunBoolean(target, n_tools, tools, o.function, o.tolerance, tracking);
            // The result is filled only after the boolean has been committed; after a failure it
            // stays in its cleared state.
            if (results) {
                results->result = PK_boolean_result_success_c;
                OutputArray(made, &results->bodies.length, &results->bodies.array);
            }
        },
        target, n_tools, n_tools > 0 && tools ? tools[0] : 0, o.function, o.target_side,
        o.tool_side, int(o.flag32), int(o.flag33), int(o.flag40));
}

PK_ERROR_code_t PK_BODY_unite_bodies(PK_BODY_t target, int n_tools, const PK_BODY_t* tools,
                                     int* n_bodies, PK_BODY_t** bodies) {
    return SimpleBoolean("PK_BODY_unite_bodies", PK_boolean_unite_c, target, n_tools, tools,
                         n_bodies, bodies);
}

// The target is what remains: the volume of each tool is removed from it, and the tools are
// consumed.
PK_ERROR_code_t PK_BODY_subtract_bodies(PK_BODY_t target, int n_tools, const PK_BODY_t* tools,
                                        int* n_bodies, PK_BODY_t** bodies) {
    return SimpleBoolean("PK_BODY_subtract_bodies", PK_boolean_subtract_c, target, n_tools, tools,
                         n_bodies, bodies);
}

PK_ERROR_code_t PK_BODY_intersect_bodies(PK_BODY_t target, int n_tools, const PK_BODY_t* tools,
                                         int* n_bodies, PK_BODY_t** bodies) {
    return SimpleBoolean("PK_BODY_intersect_bodies", PK_boolean_intersect_c, target, n_tools, tools,
                         n_bodies, bodies);
}

// Puts the other body's shapes into the body that owns the region, side by side and without any
// boolean, so overlapping parts are not merged. The other body is consumed, and the owner keeps
// its tag.
PK_ERROR_code_t PK_REGION_combine_bodies(PK_REGION_t region, PK_BODY_t other) {
    return Guarded(
        "PK_REGION_combine_bodies",
        [&] {
            PK_BODY_t body = RecordOfClass(region, PK_CLASS_region).body;
            const Record& target = RecordOfClass(body, PK_CLASS_body);
            const Record& added = RecordOfClass(other, PK_CLASS_body);
            // The region's own body cannot be added to itself, as it would be both the receiver
            // and the body consumed.
            Require(other != body, PK_ERROR_bad_value, other);
            Require(added.partition == target.partition, PK_ERROR_bad_value, other);
            TopoDS_Compound combined;
            BRep_Builder builder;
            builder.MakeCompound(combined);
            for (const TopoDS_Shape& shape :
                 {target.As<BodyData>()->shape, added.As<BodyData>()->shape}) {
                // A compound is opened and its children are added one by one, which keeps the
                // result flat. A target of two solids and another body of one give a compound of
                // three solids, not one nested in another.
                if (shape.ShapeType() == TopAbs_COMPOUND)
                    for (TopoDS_Iterator child(shape); child.More(); child.Next())
                        builder.Add(combined, child.Value());
                else
                    builder.Add(combined, shape);
            }
            Edit edit(target.partition);
            // The sub-shapes are the same objects, so every entity is found again without a
            // history.
            ReplaceBodyShape(edit, body, combined, nullptr, {other});
            edit.Commit();
        },
        region, other);
}

// Frees the arrays of a boolean result and empties the structure, so a second call on it finds no
// old pointers. A null result is ignored.
void PK_boolean_r_f(PK_boolean_r_t* result) {
    if (!result)
        return;
    // This function does not run through Guarded, so it takes the API lock itself.
    std::lock_guard<RecursiveApiLock> lock(ApiLock());
    // The function has no error code to answer with, and an exception must not leave it for a C
    // caller, so failures while freeing are swallowed and the structure is still reset.
    try {
        FreeKernel(result->bodies.array);
        FreeKernel(result->fault_topols);
    } catch (...) {
    }
    *result = PK_boolean_r_t{};
}

}  // extern "C"
