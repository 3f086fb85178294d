// Booleans, splits, sections, the closure test and region merging on kernel bodies. Kernel
// refusals answer false; a serious kernel error tidies the session and rolls back to the mark.
#include "kernel/QzBooleans.h"

#include "kernel/PkMarkGuard.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzKernelErrors.h"

#include "QzModel/PK_entity.h"
#include "QzModel/PK_session.h"
#include "QzModel/PK_topol.h"

#include <initializer_list>
#include <optional>

namespace {

// Runs kernel booleans, splits, sections and region merges on bodies and turns kernel answers into
// true or false. Except for plain unite and subtract, each model-changing operation does its work
// in a RunUnderPMark lambda whose false answer undoes it, so nested operations undo their own step
// first and the outer one undoes the whole. BooleanBodiesDriver picks a mode from its options and
// reaches either BooleanWithOptions, perhaps several times with different sides, or
// SplitBodyWithTool. A split goes on to a solid or sheet variant depending on whether the tool is
// closed. The session's general-topology setting is shared state, which BooleanWithOptions
// switches and restores around its kernel call.
constexpr double kSectionTolerance = 1e-5;

// The result of the boolean is accepted: not the failed code and no faults reported.
bool BooleanResultAccepted(const PK_boolean_r_t& result) {
    // Both tests are needed because the kernel call can return without an error code and still
    // report a failed result or faulty topology.
    return result.result != PK_boolean_result_failed_c && result.n_fault_topols <= 0;
}

// Every edge has a fin and a second fin around it.
bool EveryEdgeHasTwoFins(int body) {
    // The fins of an edge form a ring, so a next fin equal to the first means the edge has one fin
    // and borders one face only. An edge without fins, as in a wire, also fails. A failed query
    // counts as not closed, while a body with no edges skips the loop and passes.
    cvEntArray<cvEdge> edges;
    if (PK_BODY_ask_edges(body, edges.CountOut(), edges.DataOut()) != PK_ERROR_no_errors)
        return false;
    for (cvEdge edge : edges) {
        PK_FIN_t first = 0, next = 0;
        if (PK_EDGE_ask_first_fin(edge, &first) != PK_ERROR_no_errors || first == 0)
            return false;
        if (PK_FIN_ask_next_of_edge(first, &next) != PK_ERROR_no_errors || next == 0 ||
            next == first)
            return false;
    }
    return true;
}

// The boolean of a split step: when it fails without general topology it is tried once more
// with general topology on.
bool SplitStep(int target, int tool, int kind, bool generalTopology, int targetSide, int toolSide,
               bool requireClosed, bool flag32, bool keepTolerance) {
    // With generalTopology false the loop tries false, then true; with generalTopology true the
    // first failure already ends it, so the same boolean is not repeated. A retry starts from
    // unchanged bodies because BooleanWithOptions has rolled its failed attempt back.
    for (bool general : {generalTopology, true}) {
        if (BooleanWithOptions(target, nullptr, &tool, kind, general, true, targetSide, toolSide,
                               requireClosed, flag32, keepTolerance, true))
            return true;
        if (general)
            return false;
    }
    return false;
}

// The closure-driven attempts of the driver (see BooleanBodiesDriver).
struct DriverAttempts {
    int target, tool, kind;
    bool generalTopology, flag40, requireClosed, flag32, keepTolerance;

    // The closure demand is a parameter here so that the relaxed last attempt can drop it while
    // keeping the other settings; the two-argument form uses the record's own requireClosed.
    bool Try(int targetSide, int toolSide, bool closed) const {
        return BooleanWithOptions(target, nullptr, &tool, kind, generalTopology, flag40, targetSide,
                                  toolSide, closed, flag32, keepTolerance, true);
    }
    bool Try(int targetSide, int toolSide) const {
        return Try(targetSide, toolSide, requireClosed);
    }

    // The fixed order, stopping at the first success.
    bool RunInOrder(bool targetClosed, bool toolClosed, bool allowRelaxed) const {
        if (Try(1, 1))
            return true;
        // Two closed bodies get the positive sides only, and allowRelaxed is not consulted for
        // them.
        if (targetClosed && toolClosed)
            return false;
        if (!targetClosed && !toolClosed && Try(-1, -1))
            return true;
        // A closed body keeps its positive side and only an open one is flipped. After (1, 1), an
        // open target with an open tool tries (-1, -1), (1, -1), (-1, 1); a closed target with an
        // open tool tries (1, -1); an open target with a closed tool tries (-1, 1).
        const bool onlyToolClosed = toolClosed && !targetClosed;
        const bool onlyTargetClosed = targetClosed && !toolClosed;
        if (!onlyToolClosed && Try(1, -1))
            return true;
        if (!onlyTargetClosed && Try(-1, 1))
            return true;
        return allowRelaxed && Try(0, 0, false);
    }
};

// The function pointer lets unite and subtract share one exception path. The tool count is fixed
// at 1, so tools must point to at least one tag and later entries are not read.
bool PlainBoolean(PK_ERROR_code_t (*boolean)(PK_BODY_t, int, const PK_BODY_t*, int*, PK_BODY_t**),
                  int target, const int* tools, int* nBodies, int** bodies) {
    try {
        return boolean(target, 1, tools, nBodies, bodies) == PK_ERROR_no_errors;
    } catch (...) {
        // Tidying the session may throw in turn; that exception is swallowed so the caller still
        // gets a plain false.
        try {
            SessionTidyOrAbort();
        } catch (...) {
        }
        return false;
    }
}

}  // namespace

int BooleanFunctionToken(int kind) {
    // Kinds outside the enum do not fail: 7, for example, gives the intersect token just as 2
    // does.
    switch (kind) {
        case QzBooleanUnite:
            return PK_boolean_unite_c;
        case QzBooleanSubtract:
            return PK_boolean_subtract_c;
        default:
            return PK_boolean_intersect_c;
    }
}

int BooleanSideToken(int side) {
    // Only the sign counts, so 5 and 1 give the same token.
    if (side == 0)
        return PK_boolean_side_none_c;
    return side > 0 ? PK_boolean_side_positive_c : PK_boolean_side_negative_c;
}

PK_BODY_boolean_o_t MakeBooleanOptions(int kind, bool generalTopology, bool flag40, int targetSide,
                                       int toolSide, bool flag32, bool keepTolerance, bool flag33) {
    // The option block starts from its defaults, and fields not assigned below keep them. Kind 1
    // with general topology off and sides 1 and -1, for example, gives subtract with a positive
    // target side and a negative tool side.
    PK_BODY_boolean_o_t options;
    options.function = BooleanFunctionToken(kind);
    options.flag32 = flag32 ? PK_LOGICAL_true : PK_LOGICAL_false;
    options.flag40 = flag40 ? PK_LOGICAL_true : PK_LOGICAL_false;
    // keepTolerance leaves the block's default tolerance in place; it sets no value of its own,
    // unlike in MakeSectionOptions.
    if (!keepTolerance)
        options.tolerance = 0.0;
    // The two branches exclude each other: with general topology on the side arguments are
    // ignored, and with it off flag33 is ignored.
    if (generalTopology) {
        options.flag33 = options.flag34 = flag33 ? PK_LOGICAL_true : PK_LOGICAL_false;
        options.option84 = 22922;
    } else {
        options.target_side = BooleanSideToken(targetSide);
        options.tool_side = BooleanSideToken(toolSide);
    }
    return options;
}

PK_BODY_section_o_t MakeSectionOptions(bool sectionFlag, bool keepTolerance) {
    PK_BODY_section_o_t options;
    options.option16 = options.option17 = sectionFlag ? PK_LOGICAL_true : PK_LOGICAL_false;
    options.option20 = 21810;
    // Here keepTolerance selects the fixed 1e-5, not the block's default.
    options.tolerance = keepTolerance ? kSectionTolerance : 0.0;
    return options;
}

BooleanDriverOptions BooleanRequestDriverOptions() {
    // Since splitMode, closureDriven and singleSubtract stay false, the driver makes one
    // BooleanWithOptions call with sides 1 and 1 and no closure demand.
    BooleanDriverOptions options;
    options.flag32 = true;
    options.keepTolerance = true;
    return options;
}

bool UniteBodies(int target, const void*, const int* tools, int* nBodies, int** bodies) {
    return PlainBoolean(PK_BODY_unite_bodies, target, tools, nBodies, bodies);
}

bool SubtractBodies(int target, const void*, const int* tools, int* nBodies, int** bodies) {
    return PlainBoolean(PK_BODY_subtract_bodies, target, tools, nBodies, bodies);
}

bool BooleanWithOptions(int target, const void*, const int* tools, int kind, bool generalTopology,
                        bool flag40, int targetSide, int toolSide, bool requireClosed, bool flag32,
                        bool keepTolerance, bool flag33) {
    return RunUnderPMark([&] {
        // When the setting cannot be read it is neither changed nor put back, so that it stays
        // what it was.
        PK_LOGICAL_t previous = PK_LOGICAL_false;
        std::optional<GeneralTopologyGuard> restore;
        // The guard is armed with the old value before the setting changes, so every way out of
        // the lambda, an exception included, puts it back. The set call is skipped when the
        // session already has the wanted value.
        if (PK_SESSION_ask_general_topology(&previous) == PK_ERROR_no_errors) {
            restore.emplace(previous == PK_LOGICAL_true);
            if ((previous == PK_LOGICAL_true) != generalTopology)
                PK_SESSION_set_general_topology(generalTopology ? PK_LOGICAL_true
                                                                : PK_LOGICAL_false);
        }
        const PK_BODY_boolean_o_t options = MakeBooleanOptions(
            kind, generalTopology, flag40, targetSide, toolSide, flag32, keepTolerance, flag33);
        // The guards are declared before the kernel call so that the early return frees the
        // results too, and after the structs so that they run while the structs still exist.
        PK_TOPOL_track_r_t tracking;
        PK_boolean_r_t result;
        PkResultGuard<PK_TOPOL_track_r_t, PK_TOPOL_track_r_f> freeTracking(tracking);
        PkResultGuard<PK_boolean_r_t, PK_boolean_r_f> freeResult(result);
        if (PK_BODY_boolean_2(target, 1, tools, &options, &tracking, &result) != PK_ERROR_no_errors)
            return false;
        // The closure test looks at the target because the boolean leaves its result there; it is
        // costlier than the flag tests and runs only for an accepted result.
        return BooleanResultAccepted(result) && (!requireClosed || IsBodyClosed(target));
    });
}

bool IsBodyClosed(int body) {
    // The two tests can disagree: a sheet body without laminar edges is closed by the fin test but
    // not by the solid test. Either way a failed query answers not closed.
    if (QzEngineConfig::gsGMEngineTye == QzEngineConfig::QZ_GM_CorvidCloud) {
        PK_BODY_type_t type = PK_BODY_type_empty_c;
        return PK_BODY_ask_type(body, &type) == PK_ERROR_no_errors && type == PK_BODY_type_solid_c;
    }
    return EveryEdgeHasTwoFins(body);
}

bool BooleanBodiesDriver(int target, int tool, int kind, const BooleanDriverOptions* options) {
    // A null tool or missing options is refused before any kernel call.
    if (tool == 0 || options == nullptr)
        return false;
    const BooleanDriverOptions& o = *options;
    const int side = o.sideZero ? 0 : 1;
    // Split mode is tested first and wins over the other modes; kind plays no part in it.
    if (o.splitMode)
        return SplitBodyWithTool(target, tool, o.generalTopology, nullptr, side, side,
                                 o.closureDriven, o.flag32, o.keepTolerance);
    // singleSubtract has effect only for a subtract; for another kind it is as if unset.
    const bool singleSubtract = o.singleSubtract && kind == QzBooleanSubtract;
    if (!o.closureDriven && !singleSubtract)
        return BooleanWithOptions(target, nullptr, &tool, kind, o.generalTopology, true, side, side,
                                  false, o.flag32, o.keepTolerance, true);
    const DriverAttempts attempts{target,
                                  tool,
                                  kind,
                                  o.generalTopology,
                                  kind != QzBooleanUnite || o.uniteFlag40,
                                  o.closureDriven,
                                  o.flag32,
                                  o.keepTolerance};
    // Closure is read once, before any attempt; failed attempts are rolled back, so the answers
    // stay valid for the later ones.
    const bool targetClosed = IsBodyClosed(target);
    const bool toolClosed = IsBodyClosed(tool);
    if (kind == QzBooleanIntersect)
        return attempts.Try(targetClosed ? 1 : 0, toolClosed ? 1 : 0);
    // An open body gets side 0 here. A closed target with a closed tool gives (1, -1), with an
    // open tool (1, 0).
    if (singleSubtract)
        return attempts.Try(targetClosed ? 1 : 0, toolClosed ? -1 : 0);
    return attempts.RunInOrder(targetClosed, toolClosed, o.allowRelaxed);
}

bool SplitBodyWithTool(int target, int tool, bool generalTopology, const void*, int targetSide,
                       int toolSide, bool requireClosed, bool flag32, bool keepTolerance) {
    return RunUnderPMark([&] {
        if (IsBodyClosed(tool))
            return SplitBodyWithSolid(target, tool, generalTopology, nullptr, targetSide, toolSide,
                                      requireClosed, flag32, keepTolerance);
        // The sheet route takes neither the sides nor generalTopology; flag32 becomes its
        // sectionFlag.
        return SplitBodyWithSheet(target, tool, nullptr, nullptr, requireClosed, flag32,
                                  keepTolerance);
    });
}

bool SplitBodyWithSolid(int target, int tool, bool generalTopology, const void*, int targetSide,
                        int toolSide, bool requireClosed, bool flag32, bool keepTolerance) {
    return RunUnderPMark([&] {
        // Both copies are taken before the first boolean, since that one cuts the target down to
        // the inside part and uses the tool; the outside part needs the original shapes.
        PK_ENTITY_t targetCopy = 0, toolCopy = 0;
        if (PK_ENTITY_copy(target, &targetCopy) != PK_ERROR_no_errors)
            targetCopy = 0;
        if (PK_ENTITY_copy(tool, &toolCopy) != PK_ERROR_no_errors)
            toolCopy = 0;
        if (!SplitStep(target, tool, QzBooleanIntersect, generalTopology, targetSide, toolSide,
                       requireClosed, flag32, keepTolerance))
            return false;
        // A failure here returns false to the outer mark, which also takes back the intersection
        // that had already succeeded.
        if (!SplitStep(targetCopy, toolCopy, QzBooleanSubtract, generalTopology, targetSide,
                       toolSide, requireClosed, flag32, keepTolerance))
            return false;
        // A subtract can succeed and leave nothing, as when the target lies wholly inside the
        // tool, so the split counts only if the outside body still exists.
        PK_LOGICAL_t exists = PK_LOGICAL_false;
        return targetCopy != 0 && PK_ENTITY_is(targetCopy, &exists) == PK_ERROR_no_errors &&
               exists == PK_LOGICAL_true;
    });
}

bool SplitBodyWithSheet(int target, int sheet, const void*, const void*, bool requireClosed,
                        bool sectionFlag, bool keepTolerance) {
    return RunUnderPMark([&] {
        std::vector<std::int64_t> pieces;
        if (SectionBodyWithSheet(target, sheet, nullptr, nullptr, sectionFlag, keepTolerance,
                                 &pieces))
            return true;
        // The failed section has already been rolled back, so the subtract meets the original
        // target. It runs with general topology on, so the sides 1 and 1 do not reach the option
        // block.
        return BooleanWithOptions(target, nullptr, &sheet, QzBooleanSubtract, true, true, 1, 1,
                                  requireClosed, sectionFlag, keepTolerance, false);
    });
}

bool SectionBodyWithSheet(int target, int sheet, const void*, const void*, bool sectionFlag,
                          bool keepTolerance, std::vector<std::int64_t>* pieces) {
    if (sheet == 0)
        return false;
    std::vector<std::int64_t> made;
    const bool sectioned = RunUnderPMark([&] {
        const PK_BODY_section_o_t options = MakeSectionOptions(sectionFlag, keepTolerance);
        // The face count must be read before the cut, which changes the target. When the query
        // fails, 0 makes a section without pieces count as failed.
        int faceCount = 0;
        if (PK_BODY_ask_faces(target, &faceCount, nullptr) != PK_ERROR_no_errors)
            faceCount = 0;
        PK_TOPOL_track_r_t tracking;
        PK_section_2_r_t result;
        PkResultGuard<PK_TOPOL_track_r_t, PK_TOPOL_track_r_f> freeTracking(tracking);
        PkResultGuard<PK_section_2_r_t, PK_section_2_r_f> freeResult(result);
        // A sheet that misses the target is no kernel error but a status of its own; it is refused
        // here so that SplitBodyWithSheet can go on to its subtract.
        if (PK_BODY_section_with_sheet_2(target, sheet, &options, &tracking, &result) !=
                PK_ERROR_no_errors ||
            result.status == PK_section_result_no_cut_c)
            return false;
        // The target itself may be listed on one side of the cut, so it is filtered out and only
        // the other bodies count as pieces.
        for (const PK_ENTITY_array_t* list : {&result.front, &result.back})
            for (int i = 0; list->array != nullptr && i < list->length; ++i)
                if (list->array[i] != target)
                    made.push_back(list->array[i]);
        // With no pieces, a target that had one face still succeeds, while one that had six fails
        // and is rolled back.
        return !made.empty() || faceCount == 1;
    });
    // Pieces of a section that was rolled back no longer exist: none are reported.
    if (sectioned && pieces != nullptr)
        pieces->insert(pieces->end(), made.begin(), made.end());
    return sectioned;
}

bool CombineBodyRegions(int body, int count, const int* others) {
    return RunUnderPMark([&] {
        // A null list or a count of 0 skips the loop and answers true.
        for (int i = 0; others != nullptr && i < count; ++i) {
            const int other = others[i];
            PK_CLASS_t cls = PK_CLASS_null;
            if (other == body || PK_ENTITY_ask_class(other, &cls) != PK_ERROR_no_errors ||
                cls != PK_CLASS_body)
                continue;
            // The regions are asked anew for each body because the previous merge has changed this
            // one, and an older region list might no longer hold.
            cvEntArray<PK_REGION_t> regions;
            if (PK_BODY_ask_regions(body, regions.CountOut(), regions.DataOut()) !=
                    PK_ERROR_no_errors ||
                regions.IsEmpty())
                return false;
            // A refusal at the third body, for example, also undoes the first two merges, as they
            // share one mark.
            if (PK_REGION_combine_bodies(regions[0], other) != PK_ERROR_no_errors)
                return false;
        }
        return true;
    });
}
