// Face and whole-body patterns. Both run under a partition mark: a kernel refusal, a failed
// status, no instance made or a failed merge rolls the session back and answers false. Every
// kernel transform made here is deleted on every way out.
#include "kernel/QzFacePatterns.h"

#include "kernel/PkMarkGuard.h"
#include "kernel/QzBodyCopies.h"
#include "kernel/QzBooleans.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzTopologyQueries.h"

#include "QzModel/PK.h"
#include "QzModel/PK_pattern.h"

namespace {

// Kernel transforms owned until the scope ends.
class PkTransforms {
public:
    PkTransforms() = default;
    PkTransforms(const PkTransforms&) = delete;
    PkTransforms& operator=(const PkTransforms&) = delete;
    ~PkTransforms() {
        if (!tags_.empty())
            PK_ENTITY_delete(static_cast<int>(tags_.size()), tags_.data());
    }

    // The kernel transform of the xform, kept here; 0 when it does not convert.
    int Add(const zRXform& xform) {
        int transf = 0;
        if (!XformToPkTransform(xform, &transf) || transf == 0)
            return 0;
        tags_.push_back(transf);
        return transf;
    }
    const std::vector<int>& Tags() const { return tags_; }

private:
    std::vector<int> tags_;
};

// Each non-base transform taken relative to the base one, in instance order.
std::vector<zRXform> RelativeTransforms(const std::vector<zRXform>& transforms, int baseIndex) {
    const zRXform inverse = transforms[baseIndex].GetInversed();
    std::vector<zRXform> relative;
    for (int i = 0; i < static_cast<int>(transforms.size()); ++i)
        if (i != baseIndex)
            relative.push_back(transforms[i] * inverse);
    return relative;
}

PK_FACE_pattern_o_t PatternOptions() {
    PK_FACE_pattern_o_t options;
    options.method = PK_pattern_method_boolean_c;
    options.faces = PK_pattern_faces_grouped_c;
    options.instances = PK_pattern_instances_separate_c;
    options.tracking = PK_pattern_tracking_instances_c;
    return options;
}

// One list per instance: the input faces for the base, the faces of its record for each
// instance whose transform converted (records follow those instances in order), none for the
// instances left out.
void AppendInstanceFaces(const PK_FACE_pattern_r_t& result, int count, const int* faces,
                         const std::vector<int>& patterned, int instances, int baseIndex,
                         std::vector<std::vector<std::int64_t>>& instanceFaces) {
    std::vector<std::vector<std::int64_t>> lists(instances);
    lists[baseIndex].assign(faces, faces + count);
    for (int record = 0; record < result.n_instances && record < static_cast<int>(patterned.size());
         ++record) {
        const PK_FACE_pattern_instance_t& made = result.instances[record];
        lists[patterned[record]].assign(made.faces, made.faces + made.n_faces);
    }
    for (std::vector<std::int64_t>& list : lists)
        instanceFaces.push_back(std::move(list));
}

bool PatternSomeFaces(int count, const int* faces, const std::vector<zRXform>& relative,
                      int baseIndex, std::vector<std::vector<std::int64_t>>* instanceFaces) {
    PkTransforms transforms;
    // The instance index of each converted transform.
    std::vector<int> patterned;
    for (int i = 0; i < static_cast<int>(relative.size()); ++i)
        if (transforms.Add(relative[i]) != 0)
            patterned.push_back(i < baseIndex ? i : i + 1);
    if (transforms.Tags().empty())
        return false;
    const PK_FACE_pattern_o_t options = PatternOptions();
    PK_FACE_pattern_r_t result;
    PkResultGuard<PK_FACE_pattern_r_t, PK_FACE_pattern_r_f> freeResult(result);
    if (PK_FACE_pattern(count, faces, static_cast<int>(transforms.Tags().size()),
                        transforms.Tags().data(), &options, &result) != PK_ERROR_no_errors)
        return false;
    if (result.status != PK_pattern_status_ok_c && result.status != PK_pattern_status_repaired_c)
        return false;
    if (instanceFaces != nullptr)
        AppendInstanceFaces(result, count, faces, patterned, static_cast<int>(relative.size()) + 1,
                            baseIndex, *instanceFaces);
    return true;
}

// Transformed copies of the whole body merged into it. A transform that does not convert, a
// copy the kernel refuses and a copy that does not move skip their instance.
bool PatternWholeBody(int body, const std::vector<zRXform>& relative) {
    PkTransforms transforms;
    std::vector<int> copies;
    for (const zRXform& xform : relative) {
        const int transf = transforms.Add(xform);
        if (transf == 0)
            continue;
        const int copy = CopyBodyWithoutIdAttributes(body);
        if (copy == 0)
            continue;
        if (!TransformBody(copy, transf)) {
            DeletePkEntity(copy);
            continue;
        }
        copies.push_back(copy);
    }
    if (copies.empty())
        return false;
    return CombineBodyRegions(body, static_cast<int>(copies.size()), copies.data());
}

bool FacesBelongTo(int body, int count, const int* faces) {
    for (int i = 0; i < count; ++i) {
        PK_BODY_t owner = 0;
        if (PK_FACE_ask_body(faces[i], &owner) != PK_ERROR_no_errors || owner != body)
            return false;
    }
    return true;
}

int BodyFaceCount(int body) {
    int faceCount = 0;
    if (PK_BODY_ask_faces(body, &faceCount, nullptr) != PK_ERROR_no_errors)
        return -1;
    return faceCount;
}

}  // namespace

bool PatternFaces(int body, int count, const int* faces, const std::vector<zRXform>& transforms,
                  int baseIndex, std::vector<std::vector<std::int64_t>>* instanceFaces) {
    const int instances = static_cast<int>(transforms.size());
    if (instances < 2 || count < 1 || faces == nullptr || baseIndex < 0 || baseIndex >= instances)
        return false;
    if (!FacesBelongTo(body, count, faces))
        return false;
    return RunUnderPMark([&] {
        const std::vector<zRXform> relative = RelativeTransforms(transforms, baseIndex);
        if (count != BodyFaceCount(body))
            return PatternSomeFaces(count, faces, relative, baseIndex, instanceFaces);
        return PatternWholeBody(body, relative);
    });
}
