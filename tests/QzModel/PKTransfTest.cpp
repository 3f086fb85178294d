// Points and transforms of the modelling layer: matrices round trip, reflections mirror,
// refused matrices (perspective, shear, zero scale) create nothing.
#include "GeometryHelpers.h"
#include "support/NothingChanged.h"

#include "EntityTable.h"

using namespace vt;

namespace {

// Adds nothing to the session fixture. Its tests build a matrix with Matrix, create a transform
// from it, and judge the result by where Apply sends known points, so a matrix that is stored well
// but applied wrongly still fails.
class PKTransfTest : public LayerSessionTest {};

// Fills the form row by row, so the fourth value lands in matrix[0][3], the x translation, and the
// sixteenth in matrix[3][3]. The list must hold 16 values, since the loop steps through it without
// checking its end.
PK_TRANSF_sf_t Matrix(std::initializer_list<double> values) {
    PK_TRANSF_sf_t form{};
    auto it = values.begin();
    for (auto& row : form.matrix)
        for (double& value : row)
            value = *it++;
    return form;
}

// Moves the point with the Open CASCADE transform behind the tag, which is what makes the test
// independent of the matrix answered by PK_TRANSF_ask.
gp_Pnt Apply(PK_TRANSF_t transf, const gp_Pnt& point) {
    return point.Transformed(qzmodel::TransformOf(transf));
}

}  // namespace

TEST_F(PKTransfTest, MatricesComeBackAsCreatedAndMovePointsAsWritten) {
    double c = std::cos(0.3), s = std::sin(0.3);
    struct Case {
        const char* name;
        PK_TRANSF_sf_t form;
        gp_Pnt image;  // of the point (1, 2, 3)
    };
    // The matrix multiplies a column vector, with the translation in the last column, and the
    // result is divided by the bottom right element. In the scale case (1 + 1, 2 + 1, 3 + 1) / 0.5
    // gives (4, 6, 8), so 0.5 there means twice as large, translation included.
    const Case cases[] = {
        {"identity", Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), gp_Pnt(1, 2, 3)},
        {"translation", Matrix({1, 0, 0, 5, 0, 1, 0, -1, 0, 0, 1, 2, 0, 0, 0, 1}), gp_Pnt(6, 1, 5)},
        {"rotation about z", Matrix({c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
         gp_Pnt(c - 2 * s, s + 2 * c, 3)},
        {"scale 2 with translation", Matrix({1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0.5}),
         gp_Pnt(4, 6, 8)},
        {"mirror in x = 0", Matrix({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
         gp_Pnt(-1, 2, 3)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PK_TRANSF_t transf = 0;
        ASSERT_EQ(PK_TRANSF_create(&k.form, &transf), PK_ERROR_no_errors);
        PK_CLASS_t cls = 0;
        PK_ENTITY_ask_class(transf, &cls);
        EXPECT_EQ(cls, PK_CLASS_transf);
        EXPECT_LT(Apply(transf, gp_Pnt(1, 2, 3)).Distance(k.image), 1e-12);
        // For the scale case the answer must again hold 0.5 at the bottom right and 1 in the last
        // column. The equal map with 2 on the diagonal and a translation of 2 would move points
        // alike but fail this comparison.
        PK_TRANSF_sf_t back{};
        ASSERT_EQ(PK_TRANSF_ask(transf, &back), PK_ERROR_no_errors);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(back.matrix[i][j], k.form.matrix[i][j], 1e-12) << i << "," << j;
    }
}

TEST_F(PKTransfTest, ReflectionMirrorsInThePlane) {
    PK_TRANSF_t mirror = 0;
    // The plane passes through (0, 0, 1), and its normal is given with length 3 to show that it
    // needn't be a unit vector. A height z goes to 2 * 1 - z, so 3 becomes -1.
    ASSERT_EQ(PK_TRANSF_create_reflection(Vec(0, 0, 1), Vec(0, 0, 3), &mirror), PK_ERROR_no_errors);
    EXPECT_LT(Apply(mirror, gp_Pnt(4, 5, 3)).Distance(gp_Pnt(4, 5, -1)), 1e-12);
    EXPECT_LT(Apply(mirror, gp_Pnt(4, 5, 1)).Distance(gp_Pnt(4, 5, 1)), 1e-12);

    PK_TRANSF_sf_t form{};
    ASSERT_EQ(PK_TRANSF_ask(mirror, &form), PK_ERROR_no_errors);
    auto& m = form.matrix;
    // The determinant of the upper left 3 by 3 block. -1 says that lengths are kept and handedness
    // is reversed; a rotation would give +1.
    double determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    EXPECT_NEAR(determinant, -1.0, 1e-12);
    // The z translation is twice the plane's height, which is what takes z = 3 to 2 - 3 = -1.
    EXPECT_NEAR(m[2][3], 2.0, 1e-12);
    EXPECT_NEAR(m[3][3], 1.0, 1e-12);

    // Asked back and made again, it is the same mirror.
    PK_TRANSF_t again = 0;
    ASSERT_EQ(PK_TRANSF_create(&form, &again), PK_ERROR_no_errors);
    EXPECT_LT(Apply(again, gp_Pnt(4, 5, 3)).Distance(gp_Pnt(4, 5, -1)), 1e-12);
    PK_TRANSF_t none = 0;
    // A zero normal names no plane, so there is nothing to mirror in.
    EXPECT_EQ(PK_TRANSF_create_reflection(Vec(0, 0, 0), Vec(0, 0, 0), &none), PK_ERROR_bad_value);
}

TEST_F(PKTransfTest, OlderCallingFormMakesTheSameTransform) {
    // The flat array is read row by row: a quarter turn about z followed by a move of (1, 2, 3).
    // The point (1, 0, 0) turns to (0, 1, 0) and then moves to (1, 3, 3).
    const double matrix[16] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    // Both outputs start at -1, so the checks prove that the call wrote them, also when it
    // succeeds.
    PK_TRANSF_t transf = -1;
    int ifail = -1;
    CRETFM(matrix, &transf, &ifail);
    ASSERT_EQ(ifail, PK_ERROR_no_errors);
    EXPECT_LT(Apply(transf, gp_Pnt(1, 0, 0)).Distance(gp_Pnt(1, 3, 3)), 1e-12);
    const double shear[16] = {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // transf still holds the tag of the first transform here. The refusal must overwrite it with
    // 0, or a caller reusing the variable would go on with the old transform.
    CRETFM(shear, &transf, &ifail);
    EXPECT_EQ(ifail, PK_ERROR_bad_value);
    EXPECT_EQ(transf, 0);
}

TEST_F(PKTransfTest, MatricesOutsideRotationTimesScaleAreRefused) {
    struct Case {
        const char* name;
        PK_TRANSF_sf_t form;
    };
    // Each matrix breaks one rule: a nonzero bottom row, unequal axis lengths, axes that aren't at
    // right angles, a divisor of 0, no axes at all. NaN needs its own case because comparisons
    // with it are false, so a test of the form "error above tolerance" wouldn't catch it.
    const Case cases[] = {
        {"perspective row", Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1, 0, 0, 1})},
        {"non-uniform scale", Matrix({2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"shear", Matrix({1, 0.5, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"zero w", Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0})},
        {"singular", Matrix({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
        {"not a number", Matrix({NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PK_TRANSF_t transf = 0;
        EXPECT_PARTITION_UNCHANGED(
            partition_, EXPECT_EQ(PK_TRANSF_create(&k.form, &transf), PK_ERROR_bad_value));
        EXPECT_EQ(transf, 0);
    }
}

TEST_F(PKTransfTest, PointsRoundTripAndRangeToThemselves) {
    // The large z coordinate would expose a position that had been stored or passed on in single
    // precision.
    PK_POINT_sf_t form{Vec(1.5, -2, 1e6)};
    PK_POINT_t point = 0;
    ASSERT_EQ(PK_POINT_create(&form, &point), PK_ERROR_no_errors);
    PK_POINT_sf_t back{};
    ASSERT_EQ(PK_POINT_ask(point, &back), PK_ERROR_no_errors);
    EXPECT_TRUE(SameVector(back.position, form.position));
    PK_CLASS_t cls = 0;
    PK_ENTITY_ask_class(point, &cls);
    EXPECT_EQ(cls, PK_CLASS_point);

    int result = 0;
    PK_range_vector_r_t range{};
    // Differs from the stored point only in y, 2 against -2, so the distance is 4.
    ASSERT_EQ(PK_GEOM_range_vector(point, Vec(1.5, 2, 1e6), nullptr, &result, &range),
              PK_ERROR_no_errors);
    EXPECT_EQ(result, PK_range_result_found_c);
    EXPECT_NEAR(range.distance, 4.0, 1e-9);
    // A missing form has its own error code, apart from the one for bad values.
    EXPECT_EQ(PK_POINT_create(nullptr, &point), PK_ERROR_null_argument);
}
