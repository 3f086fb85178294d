// Blend and chamfer definitions and their fixing. Each operation runs under its own partition
// mark, so that a refused definition or a failed fix leaves no definition waiting on the edges
// and the body exactly as it was.
#include "kernel/QzBlends.h"

#include "kernel/PkMarkGuard.h"
#include "kernel/pkMemory.h"

#include "QzModel/PK_blend.h"

#include "zRCommonBase/zRcbGeoAccuracy.h"

namespace {

constexpr int kFixBlendsToken = 21771;

PK_BODY_fix_blends_o_t FixBlendsOptions() {
    PK_BODY_fix_blends_o_t options;
    options.option56 = kFixBlendsToken;
    options.option64 = PK_LOGICAL_false;
    options.option128 = PK_LOGICAL_true;
    return options;
}

// The fix's answer arrays, freed unread on every way out; each underlying face array owns its
// own block as well.
struct FixBlendsAnswers {
    int blendCount = 0;
    pkMemory<PK_FACE_t> blends;
    PK_FACE_array_t* underlying = nullptr;
    pkMemory<PK_TOPOL_t> topols;

    ~FixBlendsAnswers() {
        if (underlying == nullptr)
            return;
        for (int i = 0; i < blendCount; ++i)
            if (underlying[i].array != nullptr)
                PK_MEMORY_free(underlying[i].array);
        PK_MEMORY_free(underlying);
    }
};

// The definition, then the fix, under one mark: any refusal rolls back both.
template <class SetDefinitions>
bool DefineAndFix(int body, SetDefinitions setDefinitions) {
    return RunUnderPMark([&] {
        cvEntArray<cvEdge> blendEdges;
        if (setDefinitions(blendEdges.CountOut(), blendEdges.DataOut()) != PK_ERROR_no_errors)
            return false;
        return FixBlends(body);
    });
}

}  // namespace

bool MakeEdgeBlend(int body, int count, const int* edges, double radius) {
    const PK_EDGE_set_blend_constant_o_t options;
    return DefineAndFix(body, [&](int* answeredCount, PK_EDGE_t** answered) {
        return PK_EDGE_set_blend_constant(count, edges, radius, &options, answeredCount, answered);
    });
}

bool MakeEdgeChamfer(int body, int count, const int* edges, double range1, double range2) {
    if (zRcbGeoAccuracy::LengthIsZero(range2, zRcbGeoAccuracy::LengthAccuracy))
        range2 = range1;
    const PK_EDGE_set_blend_chamfer_o_t options;
    return DefineAndFix(body, [&](int* answeredCount, PK_EDGE_t** answered) {
        return PK_EDGE_set_blend_chamfer(count, edges, range1, range2, nullptr, &options,
                                         answeredCount, answered);
    });
}

bool FixBlends(int body) {
    return RunUnderPMark([&] {
        const PK_BODY_fix_blends_o_t options = FixBlendsOptions();
        FixBlendsAnswers answers;
        PK_blend_fault_t fault = PK_blend_fault_no_fault_c;
        PK_EDGE_t faultEdge = 0;
        PK_TOPOL_t faultTopol = 0;
        const PK_ERROR_code_t code = PK_BODY_fix_blends(
            body, &options, &answers.blendCount, answers.blends.DataOut(), &answers.underlying,
            answers.topols.DataOut(), &fault, &faultEdge, &faultTopol);
        return code == PK_ERROR_no_errors;
    });
}
