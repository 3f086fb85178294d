// Face patterns: bosses and pockets repeated along a plate, each instance's new faces listed in
// transform order while the original faces keep their tags; an instance that cannot be made,
// and every refused call, changes nothing.
#include "ModellingFixture.h"

#include <cmath>

using namespace vt;

namespace {

// Builds a plate with one round feature, repeats the feature's faces by translations, and checks
// the body and the listed instances. Failure shows in two ways: an instance that cannot be made
// leaves the call without an error but with a failed status, while bad arguments are refused with
// an error code. In both cases the tests require that the model stays as it was.
class FacePatternTest : public ModellingTest {};

PK_TRANSF_t Translation(double x, double y, double z) {
    // The matrix is written by rows, with the translation in the last column. The check below is
    // an EXPECT, since an ASSERT cannot be used in a function that returns a value.
    PK_TRANSF_sf_t form{{{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}, {0, 0, 0, 1}}};
    PK_TRANSF_t transf = 0;
    EXPECT_EQ(PK_TRANSF_create(&form, &transf), PK_ERROR_no_errors);
    return transf;
}

// The result stays under the target's tag, which is why the target is returned and the list of
// bodies is only freed.
PK_BODY_t Combined(PK_BODY_t target, PK_BODY_t tool, bool unite) {
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    EXPECT_EQ(unite ? PK_BODY_unite_bodies(target, 1, &tool, &n, &bodies)
                    : PK_BODY_subtract_bodies(target, 1, &tool, &n, &bodies),
              PK_ERROR_no_errors);
    PK_MEMORY_free(bodies);
    return target;
}

// A 20 x 10 x 2 plate (top at z = 2) with one round feature of radius 1 and height 1 at x = -6:
// a boss standing on the top, or a pocket sunk into it. Its faces are its wall and its end.
struct PlateWithFeature {
    PK_BODY_t body;
    // The end face comes first and the wall second.
    std::vector<PK_FACE_t> feature;
};
PlateWithFeature MakePlateWithFeature(bool boss) {
    PK_BODY_t plate = MakeBlock(20, 10, 2);
    // A boss fills z = 2 to 3 and stands on the top. A pocket's tool fills z = 1 to 2, flush with
    // the top, and leaves a floor at z = 1.
    PK_BODY_t round = MakeCylinder(1, 1, Basis(-6, 0, boss ? 2 : 1));
    PK_BODY_t body = Combined(plate, round, boss);
    double end = boss ? 3 : 1;
    // The wall is looked up by its centre, which lies on the axis at half height: z = 2.5 for a
    // boss, 1.5 for a pocket.
    return {body, {FaceNear(body, -6, 0, end), FaceNear(body, -6, 0, 2 + (boss ? 0.5 : -0.5))}};
}

// The caller owns the result and must release it with PK_FACE_pattern_r_f.
PK_FACE_pattern_r_t Pattern(const std::vector<PK_FACE_t>& faces,
                            const std::vector<PK_TRANSF_t>& transfs) {
    PK_FACE_pattern_o_t options;
    options.method = PK_pattern_method_boolean_c;
    options.faces = PK_pattern_faces_grouped_c;
    options.instances = PK_pattern_instances_separate_c;
    options.tracking = PK_pattern_tracking_instances_c;
    PK_FACE_pattern_r_t result;
    EXPECT_EQ(PK_FACE_pattern(int(faces.size()), faces.data(), int(transfs.size()), transfs.data(),
                              &options, &result),
              PK_ERROR_no_errors);
    return result;
}

TEST_F(FacePatternTest, FeaturesRepeatedAlongAPlate) {
    struct Case {
        const char* name;
        bool boss;
        // The plate is 20 x 10 x 2 = 400, and each feature adds or removes pi, the original
        // included.
        double volume;  // of the plate with three features
    } cases[] = {
        {"three bosses", true, 400 + 3 * M_PI},
        {"three pockets", false, 400 - 3 * M_PI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlateWithFeature plate = MakePlateWithFeature(c.boss);
        // The translations are measured from the original at x = -6, so the instances land at x =
        // 0 and x = 6, both well inside the plate.
        PK_FACE_pattern_r_t result =
            Pattern(plate.feature, {Translation(6, 0, 0), Translation(12, 0, 0)});
        EXPECT_EQ(result.status, PK_pattern_status_ok_c);
        EXPECT_TRUE(IsValidBody(plate.body));
        EXPECT_TRUE(HasVolume(plate.body, c.volume));
        for (PK_FACE_t face : plate.feature)
            EXPECT_TRUE(Contains(AskList(PK_BODY_ask_faces, plate.body), face));
        // Each instance lists its own wall and end, new faces of the body, in transform order.
        ASSERT_EQ(result.n_instances, 2);
        for (int i = 0; i < 2; ++i) {
            double x = 6.0 * i;
            Tags listed(result.instances[i].faces,
                        result.instances[i].faces + result.instances[i].n_faces);
            Tags expected{FaceNear(plate.body, x, 0, c.boss ? 3 : 1),
                          FaceNear(plate.body, x, 0, c.boss ? 2.5 : 1.5)};
            // Sorted because each instance is expected to list its faces in ascending tag order.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(listed, expected) << "instance " << i;
            for (PK_FACE_t face : listed)
                EXPECT_FALSE(Contains(plate.feature, face));
        }
        // Freeing also resets the count and the pointer, so nothing may be read from the instances
        // afterwards.
        PK_FACE_pattern_r_f(&result);
        EXPECT_EQ(result.n_instances, 0);
        EXPECT_EQ(result.instances, nullptr);
    }
}

TEST_F(FacePatternTest, AnInstanceThatCannotBeMadeKeepsNothing) {
    struct Case {
        const char* name;
        bool boss;
        // A function and not a tag, so each transform is created only when its case runs.
        PK_TRANSF_t (*last)();
    } cases[] = {
        {"a boss off the plate", true,
         [] {
             // Lifted by 10, the boss would span z = 12 to 13, clear of the top at z = 2.
             return Translation(0, 0, 10);
         }},
        {"a pocket off the plate", false,
         [] {
             return Translation(0, 0, 10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlateWithFeature plate = MakePlateWithFeature(c.boss);
        // The first translation is a good one, so the failure of the last must also leave no trace
        // of the instance before it. The transforms are created ahead of the comparison, since new
        // entities inside it would count as a change.
        std::vector<PK_TRANSF_t> transfs{Translation(6, 0, 0), c.last()};
        PK_FACE_pattern_r_t result;
        EXPECT_PARTITION_UNCHANGED(
            partition_,
            EXPECT_EQ(PK_FACE_pattern(2, plate.feature.data(), 2, transfs.data(), nullptr, &result),
                      PK_ERROR_no_errors));
        EXPECT_EQ(result.status, PK_pattern_status_failed_c);
        EXPECT_EQ(result.n_instances, 0);
        PK_FACE_pattern_r_f(&result);
    }
}

TEST_F(FacePatternTest, RefusedPatternsChangeNothing) {
    PlateWithFeature plate = MakePlateWithFeature(true);
    PK_BODY_t other = MakeBlock(1, 1, 1, Basis(40, 0, 0));
    // Faces of two different bodies in one call.
    PK_FACE_t mixed[] = {plate.feature[0], AskList(PK_BODY_ask_faces, other)[0]};
    // The whole body's faces, which leave no plate to carry the pattern.
    Tags all = AskList(PK_BODY_ask_faces, plate.body);
    PK_BODY_t sheet = SquareSheet(1, 20);
    PK_FACE_t sheetFace = AskList(PK_BODY_ask_faces, sheet)[0];
    PK_TRANSF_t move = Translation(6, 0, 0);
    // A live tag of the wrong class, unlike the 999999 below, which names no entity.
    PK_TRANSF_t notTransform = plate.body;
    PK_FACE_pattern_o_t old, badToken;
    old.o_t_version = 5;
    badToken.method = 21311;
    PK_FACE_pattern_r_t result;
    const char* pattern = "PK_FACE_pattern";
    const PK_FACE_t* feature = plate.feature.data();
    EXPECT_REFUSED(PK_ERROR_null_argument, pattern,
                   PK_FACE_pattern(2, feature, 1, &move, nullptr, nullptr));
    EXPECT_REFUSED(PK_ERROR_bad_option_version, pattern,
                   PK_FACE_pattern(2, feature, 1, &move, &old, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, pattern,
                   PK_FACE_pattern(2, feature, 1, &move, &badToken, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, pattern,
                   PK_FACE_pattern(0, feature, 1, &move, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, pattern,
                   PK_FACE_pattern(2, feature, 0, &move, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, pattern,
                   PK_FACE_pattern(2, mixed, 1, &move, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, pattern,
                   PK_FACE_pattern(int(all.size()), all.data(), 1, &move, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_bad_value, pattern,
                   PK_FACE_pattern(1, &sheetFace, 1, &move, nullptr, &result));
    EXPECT_REFUSED(PK_ERROR_wrong_class, pattern,
                   PK_FACE_pattern(2, feature, 1, &notTransform, nullptr, &result));
    // The temporary vector lives until the end of the full expression, so its data stays valid
    // throughout the call.
    EXPECT_REFUSED(
        PK_ERROR_bad_tag, pattern,
        PK_FACE_pattern(1, std::vector<PK_FACE_t>{999999}.data(), 1, &move, nullptr, &result));
    EXPECT_EQ(result.n_instances, 0);
}

}  // namespace
