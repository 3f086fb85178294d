// Hollow, offset and taper of kernel solids, each under its own mark. Kernel refusals roll back
// and answer false; a serious kernel error tidies the session, rolls back and answers false.
#include "kernel/QzHollowOffset.h"

#include "kernel/PkMarkGuard.h"
#include "kernel/QzEngineConfig.h"

#include "QzModel/PK_topol.h"

namespace {

// Runs three local operations on a body through one pattern: build an option block, call the
// kernel inside RunUnderPMark, and let the lambda's answer decide whether the change stays.
// Options, arrays and answer records live inside the lambda, so they last through the kernel call
// and are gone before the mark is settled. The option builders only store the pointers they are
// given, so the caller's arrays must outlive the block.
constexpr double kOffsetTolerance = 1e-6;

// The records every local operation answers, freed on every way out.
struct LocalAnswers {
    PK_TOPOL_track_r_t tracking;
    PK_TOPOL_local_r_t local;
    // The guards must come after the records they refer to: members are destroyed in reverse
    // order, so each record is freed while it still exists.
    PkResultGuard<PK_TOPOL_track_r_t, PK_TOPOL_track_r_f> freeTracking{tracking};
    PkResultGuard<PK_TOPOL_local_r_t, PK_TOPOL_local_r_f> freeLocal{local};
};

// Reads the shared engine setting at every call, so a changed setting applies to the next option
// block built.
bool CorvidHollow() {
    return QzEngineConfig::gsGMEngineTye == QzEngineConfig::QZ_GM_Corvid ||
           QzEngineConfig::gsGMEngineTye == QzEngineConfig::QZ_GM_CorvidCloud;
}

}  // namespace

PK_BODY_hollow_o_t MakeHollowOptions(int pierceCount, const int* pierceFaces) {
    PK_BODY_hollow_o_t options;
    options.n_pierce_faces = pierceCount;
    options.pierce_faces = pierceFaces;
    // Only this branch changes option96; for other modellers it keeps the default from the block's
    // constructor.
    if (CorvidHollow()) {
        options.option60 = 22310;
        options.option96 = 24122;
    } else {
        options.option60 = 22312;
    }
    return options;
}

// Offsets pair with faces by index: faces {4, 9} with offsets {0.5, -0.2} assign -0.2 to face 9.
PK_BODY_offset_o_t MakeOffsetOptions(int count, const int* faces, const double* offsets) {
    PK_BODY_offset_o_t options;
    options.n_offset_faces = count;
    options.offset_faces = faces;
    options.offsets = offsets;
    return options;
}

PK_BODY_taper_o_t MakeTaperOptions() {
    PK_BODY_taper_o_t options;
    options.option16 = PK_LOGICAL_false;
    options.option96 = 22861;
    return options;
}

bool HollowBody(int body, double thickness, int pierceCount, const int* pierceFaces,
                double tolerance) {
    return RunUnderPMark([&] {
        const PK_BODY_hollow_o_t options = MakeHollowOptions(pierceCount, pierceFaces);
        LocalAnswers answers;
        // A call without an error is not enough here: the local status must also be ok or
        // repaired, otherwise the hollow is rolled back. The status is read only after the call
        // has succeeded.
        return PK_BODY_hollow_2(body, thickness, tolerance, &options, &answers.tracking,
                                &answers.local) == PK_ERROR_no_errors &&
               (answers.local.status == PK_local_status_ok_c ||
                answers.local.status == PK_local_status_repaired_c);
    });
}

bool OffsetFaces(int body, int count, const int* faces, double offset) {
    // A refused offset is rolled back like the other local operations, so that a failure never
    // leaves the body half changed.
    return RunUnderPMark([&] {
        // Holds one entry per listed face, all the same distance, and must stay alive until the
        // kernel call returns because the options point at it.
        pkMemory<double> offsets;
        offsets.Allocate(count);
        for (double& each : offsets)
            each = offset;
        const PK_BODY_offset_o_t options = MakeOffsetOptions(count, faces, offsets.Data());
        LocalAnswers answers;
        return PK_BODY_offset_2(body, offset, kOffsetTolerance, &options, &answers.tracking,
                                &answers.local) == PK_ERROR_no_errors;
    });
}

bool TaperFaces(int body, int parting, const double drawDirection[3], int aboveCount,
                const int* aboveFaces, double aboveAngle, int belowCount, const int* belowFaces,
                double belowAngle) {
    // Checked before the mark is taken, because the lambda reads all three components.
    if (drawDirection == nullptr)
        return false;
    return RunUnderPMark([&] {
        const PK_BODY_taper_o_t options = MakeTaperOptions();
        const PK_VECTOR_t direction{{drawDirection[0], drawDirection[1], drawDirection[2]}};
        LocalAnswers answers;
        // The kernel takes the parting entity after both face lists and the two angles together at
        // the end, unlike this function's own parameter order.
        return PK_BODY_taper(body, aboveCount, aboveFaces, belowCount, belowFaces, parting,
                             direction, aboveAngle, belowAngle, &options, &answers.tracking,
                             &answers.local) == PK_ERROR_no_errors;
    });
}
