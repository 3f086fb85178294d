// What every modelling operation does with what it built: unwrap it, check it (mending a copy
// when it is invalid), follow the entities through the chain of steps, commit it and hand back
// tracking and status records. Failures throw PkFailure; a failed check commits nothing.
#pragma once

#include "EntityTable.h"
#include "QzModel/PK_topol.h"

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

#include <utility>
#include <vector>

namespace qzmodel {

// The algorithms answer a compound; a compound of one shape is that shape.
TopoDS_Shape Unwrapped(const TopoDS_Shape& shape);
bool IsEmpty(const TopoDS_Shape& shape);

// A new top-level shape (compound, solid, shell or wire) holding the same children: algorithms
// add their inputs to compounds, which marks the added shape as no longer free, and a shape a
// record holds must not change. Faces, edges and vertices are answered as they are.
TopoDS_Shape Unshared(const TopoDS_Shape& shape);
// A deep copy for the algorithms that change their input (tolerances raised in place), with the
// history from the shape's sub-shapes to the copy's.
struct ShapeCopy {
    TopoDS_Shape shape;
    Handle(BRepTools_History) history;
};
ShapeCopy CopyForAlgorithm(const TopoDS_Shape& shape);

// The centre of mass of a shape's solids, else its faces, else its edges.
gp_Pnt CentreOfMass(const TopoDS_Shape& shape);

// Where the faces, edges, vertices and solids of `inputs` end up after the steps in order (a
// null step changes nothing): each is removed, kept as itself or modified into its final images.
Handle(BRepTools_History) ChainedHistory(const std::vector<TopoDS_Shape>& inputs,
                                         const std::vector<Handle(BRepTools_History)>& steps);

// The modifications and removals an algorithm reports for the sub-shapes of `input`, for
// entities to follow. Some algorithms (BRepOffset_MakeOffset) answer a moved face as generated
// from the old one: `generatedAsModified` takes such images of the same type as modified.
template <class Algorithm>
Handle(BRepTools_History) ModificationHistory(const TopoDS_Shape& input, Algorithm& algorithm,
                                              bool generatedAsModified = false) {
    Handle(BRepTools_History) history = new BRepTools_History;
    TopTools_IndexedMapOfShape seen;
    for (TopAbs_ShapeEnum type : {TopAbs_SOLID, TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
        TopExp::MapShapes(input, type, seen);
    for (int i = 1; i <= seen.Extent(); ++i) {
        const TopoDS_Shape& shape = seen(i);
        // Copied first: some algorithms answer from a list that the next query refills.
        TopTools_ListOfShape modified = algorithm.Modified(shape);
        if (modified.IsEmpty() && generatedAsModified)
            modified = algorithm.Generated(shape);
        if (modified.IsEmpty() && algorithm.IsDeleted(shape)) {
            history->Remove(shape);
            continue;
        }
        for (const TopoDS_Shape& image : modified)
            if (!image.IsSame(shape) && image.ShapeType() == shape.ShapeType())
                history->AddModified(shape, image);
    }
    return history;
}

enum class ResultCheck {
    valid,
    mended,
    failed
};
struct CheckedShape {
    TopoDS_Shape shape;
    ResultCheck check = ResultCheck::failed;
    Handle(BRepTools_History) mending;  // from the built shape to the mended copy, or null
};
// Runs IsValidShape (the analyzer's verdict); an invalid shape is mended by ShapeFix on a copy (the
// built shape may share sub-shapes with records) and checked again. A shape built by rebuilding
// only some faces of the valid `rebuiltFrom` is first checked in what it rebuilt alone
// (IsValidChange); the whole check follows only when that finds a fault.
CheckedShape CheckAndMend(const TopoDS_Shape& built, const TopoDS_Shape& rebuiltFrom = {});

// The statuses answered for each outcome: local operations 21450/21451/21452, sweeps and spins
// 18100/18101/18102.
int LocalStatusOf(ResultCheck check);
int SweepStatusOf(ResultCheck check);
void OutputLocal(PK_TOPOL_local_r_t* local, int status);

// An option block of the version the function reads, or the defaults when none is given;
// another version is refused with bad_option_version.
template <class Options>
const Options& OptionsOf(const Options* given, const Options& defaults) {
    const Options& options = given ? *given : defaults;
    Require(options.o_t_version == defaults.o_t_version, PK_ERROR_bad_option_version);
    return options;
}

// One tracking record to hand back: its kind, the entities before and the entities after.
struct TrackEntry {
    int track;
    std::vector<PK_TOPOL_t> originals, products;
};
// Fills the tracking result (may be null) with the entries, in kernel memory.
void OutputTrackEntries(const std::vector<TrackEntry>& entries, PK_TOPOL_track_r_t* tracking);

// The faces, edges and vertices of bodies with their shapes, as they stood before an operation.
using TopologyImage = std::vector<std::pair<PK_ENTITY_t, TopoDS_Shape>>;
TopologyImage TopologyOfBodies(const std::vector<PK_BODY_t>& bodies);
// Tracking records from what the bodies hold now against `before`: deleted, modified (same tag,
// other shape) and created entities. The caller frees them with PK_TOPOL_track_r_f.
void OutputTracking(const TopologyImage& before, const std::vector<PK_BODY_t>& after,
                    PK_TOPOL_track_r_t* tracking);

// Gives the body the checked shape through one Edit, its entities following `steps` (the
// algorithm's history first) and the mending; answers the outcome and changes nothing when
// the check fails. `consumed` bodies are absorbed as a boolean's tools are; `rebuiltFrom` is
// as CheckAndMend takes it.
ResultCheck CommitInPlace(PK_BODY_t body, const TopoDS_Shape& built,
                          std::vector<Handle(BRepTools_History)> steps,
                          PK_TOPOL_track_r_t* tracking, const std::vector<PK_BODY_t>& consumed = {},
                          const TopoDS_Shape& rebuiltFrom = {});

// A boolean of shapes on the boolean's path (non-destructive, coplanar pieces merged again);
// throws boolean_failed, naming `blame`, when OpenCASCADE gives no result.
struct ShapeBoolean {
    TopoDS_Shape shape;
    Handle(BRepTools_History) history;
};
ShapeBoolean BooleanOfShapes(int function, const TopTools_ListOfShape& arguments,
                             const TopTools_ListOfShape& tools, double fuzzy, PK_ENTITY_t blame);

}  // namespace qzmodel
