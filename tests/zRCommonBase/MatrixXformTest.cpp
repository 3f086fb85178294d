// Matrices and transforms: the two 16-value orders, composition order, inversion, rotation sense,
// reflection and the well-formedness repair.
#include "zRCommonBase/zRMatrix.h"
#include "zRCommonBase/zRXform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

// The cosine of this double is about 6e-17, not 0, so a quarter turn leaves tiny residues. Rotated
// points are therefore compared through SamePoint and not bit by bit.
constexpr double kHalfPi = 1.5707963267948966;

::testing::AssertionResult SamePoint(const P3& a, const P3& b, double tolerance = 1e-12) {
    // A NaN distance makes this comparison false, so a point that is not finite counts as a
    // mismatch instead of slipping through.
    if (a.DistanceTo(b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.X() << ", " << a.Y() << ", " << a.Z() << ") vs (" << b.X() << ", " << b.Y()
           << ", " << b.Z() << ")";
}

// The translation is column 3 of the matrix. Element (r, c) sits at c*4 + r in column-major order
// and at r*4 + c in row-major order, so the x part (0, 3) is value 12 in the first and value 3 in
// the second.
TEST(zRMatrix4Test, TheTwoOrdersPlaceTheTranslation) {
    const zRXform move = zRXform::TranslateXform({1, 2, 3});
    const auto columnMajor = move.GetMatrix(false);
    EXPECT_EQ(columnMajor[12], 1.0);
    EXPECT_EQ(columnMajor[13], 2.0);
    EXPECT_EQ(columnMajor[14], 3.0);
    EXPECT_EQ(columnMajor[15], 1.0);
    const auto rowMajor = move.GetMatrix(true);
    EXPECT_EQ(rowMajor[3], 1.0);
    EXPECT_EQ(rowMajor[7], 2.0);
    EXPECT_EQ(rowMajor[11], 3.0);
    // In row-major order value 12 is element (3, 0) of the bottom row, which is 0 here. A 1 would
    // mean that the column-major layout had been returned.
    EXPECT_EQ(rowMajor[12], 0.0);
}

TEST(zRMatrix4Test, SetDataAndGetMatrixRoundTripInEitherOrder) {
    // Rotation and translation together make the matrix asymmetric, so a mix-up of the two orders
    // cannot go unnoticed.
    const zRXform x =
        zRXform::TranslateXform({0.5, -2, 7}) * zRXform::RotateAboutAxis(0.3, {1, 2, 3});
    for (bool rowMajor : {false, true}) {
        SCOPED_TRACE(rowMajor);
        const auto values = x.GetMatrix(rowMajor);
        zRMatrix4 m(true);
        m.SetData(values.data(), rowMajor);
        const zRXform back(m);
        EXPECT_TRUE(back.IsEqual(x, 1e-15));
        // The values are compared exactly: storing and reading back may reorder them but must not
        // do arithmetic on them.
        EXPECT_EQ(back.GetMatrix(rowMajor), values);
    }
    // Reading values in the other order gives the transpose.
    const auto values = x.GetMatrix(true);
    zRMatrix4 transposed(true);
    transposed.SetData(values.data(), false);
    EXPECT_EQ(transposed(0, 1), x.GetMatrix4()(1, 0));
    EXPECT_TRUE(zRMatrix4(true).IsIdentity());
    // The flag decides whether the new matrix starts as the identity; with false, the caller has
    // to fill it before use.
    EXPECT_FALSE(zRMatrix4(false).IsIdentity());
}

TEST(zRXformTest, RotationFollowsTheRightHandRule) {
    // The axis has length 2 on purpose. The rotation must depend on its direction alone, or the
    // result would be scaled or sheared.
    const zRXform quarter = zRXform::RotateAboutAxis(kHalfPi, {0, 0, 2});
    EXPECT_TRUE((quarter * V3(1, 0, 0)) == V3(0, 1, 0));
    EXPECT_TRUE((quarter * V3(0, 1, 0)) == V3(-1, 0, 0));
    const zRXform aboutX = zRXform::RotateAboutAxis(kHalfPi, {1, 0, 0});
    EXPECT_TRUE((aboutX * V3(0, 1, 0)) == V3(0, 0, 1));
    // A zero axis has no direction to normalise. The expected answer is the identity, not a matrix
    // of NaNs.
    EXPECT_TRUE(zRXform::RotateAboutAxis(1.0, {0, 0, 0}).IsIdentity());
    EXPECT_TRUE(quarter.IsWellFormed());
}

TEST(zRXformTest, ProductsComposeRightToLeft) {
    const zRXform t = zRXform::TranslateXform({10, 0, 0});
    const zRXform r = zRXform::RotateAboutAxis(kHalfPi, {0, 0, 1});
    const P3 p(1, 0, 0);
    EXPECT_TRUE(SamePoint((t * r) * p, t * (r * p)));
    // The right factor acts first: r turns (1, 0, 0) into (0, 1, 0), then t shifts it to (10, 1,
    // 0). Swapped, t gives (11, 0, 0) and r turns that into (0, 11, 0).
    EXPECT_TRUE(SamePoint((t * r) * p, P3(10, 1, 0)));
    EXPECT_TRUE(SamePoint((r * t) * p, P3(0, 11, 0)));
    // Rotation about a line through P: T(P) R T(-P) keeps P fixed.
    const P3 centre(3, 4, 5);
    const zRXform aboutCentre = zRXform::TranslateXform(centre.AsVector()) * r *
                                zRXform::TranslateXform(-centre.AsVector());
    EXPECT_TRUE(SamePoint(aboutCentre * centre, centre));
}

TEST(zRXformTest, InverseUndoesScaleRotationAndTranslation) {
    // With a scale of 2.5 the inverse cannot be a mere transpose of the 3x3 part; it also has to
    // divide by the scale and carry the translation back.
    const zRXform x = zRXform::TranslateXform({1, -2, 3}) *
                      zRXform::RotateAboutAxis(0.7, {1, 1, 0}) * zRXform::Scaling(2.5);
    bool ok = false;
    const zRXform inverse = x.GetInversed(&ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE((x * inverse).IsIdentity(1e-12));
    EXPECT_TRUE((inverse * x).IsIdentity(1e-12));
    const P3 p(0.3, 8, -1);
    EXPECT_TRUE(SamePoint(inverse * (x * p), p));
    EXPECT_DOUBLE_EQ(x.GetScale(), 2.5);
    // GetRotation must come without the scale. Scaling takes (1, 0, 0) to (2.5, 0, 0) before the
    // turn, and a rotation that still held the factor would stretch it to 6.25.
    EXPECT_TRUE(SamePoint(x * P3(1, 0, 0), P3(1, -2, 3) + x.GetRotation() * V3(2.5, 0, 0)));
}

TEST(zRXformTest, SingularTransformIsReportedAndGivesTheIdentity) {
    const zRXform flat = zRXform::Scaling(0.0);
    // The flag starts as true, so the check below proves that the failing call really writes
    // false.
    bool ok = true;
    EXPECT_TRUE(flat.GetInversed(&ok).IsIdentity());
    EXPECT_FALSE(ok);
    zRXform untouched = zRXform::TranslateXform({1, 0, 0});
    // On failure this form leaves its output argument alone, unlike GetInversed, which hands back
    // the identity.
    EXPECT_FALSE(flat.Inverse(untouched));
    EXPECT_TRUE(untouched.IsEqual(zRXform::TranslateXform({1, 0, 0})));
    EXPECT_FALSE(flat.IsWellFormed());
}

TEST(zRXformTest, PlaneReflectionMirrorsThroughTheGivenPlane) {
    const zRXform mirror = zRXform::PlaneReflection({0, 0, 2}, {0, 0, 3});
    // The normal has length 3 and must be normalised. The point at z = 5 is 3 above the plane z =
    // 2 and lands 3 below it, at z = -1.
    EXPECT_TRUE(SamePoint(mirror * P3(1, 1, 5), P3(1, 1, -1)));
    EXPECT_TRUE(SamePoint(mirror * P3(4, 5, 2), P3(4, 5, 2)));
    EXPECT_TRUE((mirror * mirror).IsIdentity(1e-12));
    EXPECT_TRUE(mirror.IsWellFormed());
    // A reflection counts as well formed although its determinant is negative, so IsWellFormed
    // does not tell whether a transform keeps handedness.
    EXPECT_LT(mirror.GetRotation().Determinant(), 0.0);
}

TEST(zRXformTest, MakeRotationWellFormedRepairsNearRotations) {
    zRMatrix3 nearRotation = zRXform::RotateAboutAxis(0.4, {0, 1, 1}).GetRotation();
    // Both changes are small, yet together large enough for IsWellFormed to reject the matrix
    // while it still has a clear nearest rotation.
    nearRotation(0, 1) += 1e-4;
    nearRotation(2, 2) *= 1.001;
    zRXform x(nearRotation, {1, 2, 3});
    EXPECT_FALSE(x.IsWellFormed());
    EXPECT_TRUE(x.MakeRotationWellFormed());
    EXPECT_TRUE(x.IsWellFormed());
    EXPECT_GT(x.GetRotation().Determinant(), 0.0);
    EXPECT_TRUE(x.GetTranslation() == V3(1, 2, 3));

    // The second column is twice the first, so the columns span just a plane and the repair has no
    // third direction to work from. It must report false.
    zRXform dependent(zRMatrix3({1, 0, 0}, {2, 0, 0}, {0, 0, 1}, true), {});
    EXPECT_FALSE(dependent.MakeRotationWellFormed());
    zRXform notFinite(zRMatrix3({NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}, true), {});
    EXPECT_FALSE(notFinite.IsWellFormed());
}

TEST(zRXformTest, FramePlacementMapsLocalAxes) {
    // The arguments are the origin and the images of the local x and y axes. The local z axis
    // follows as their cross product, (0, 1, 0) x (-1, 0, 0) = (0, 0, 1).
    const zRXform placement(P3(1, 2, 3), V3(0, 1, 0), V3(-1, 0, 0));
    EXPECT_TRUE(SamePoint(placement * P3(0, 0, 0), P3(1, 2, 3)));
    EXPECT_TRUE(SamePoint(placement * P3(1, 0, 0), P3(1, 3, 3)));
    EXPECT_TRUE(SamePoint(placement * P3(0, 1, 0), P3(0, 2, 3)));
    EXPECT_TRUE(SamePoint(placement * P3(0, 0, 1), P3(1, 2, 4)));
}

TEST(zRMatrix3Test, ColumnsOrRowsAndInverse) {
    // The last entry is 10 and not 9 because 9 would make the determinant 0. With 10 it is -3 and
    // the inverse exists.
    const zRMatrix3 byColumns({1, 2, 3}, {4, 5, 6}, {7, 8, 10}, true);
    const zRMatrix3 byRows({1, 2, 3}, {4, 5, 6}, {7, 8, 10}, false);
    EXPECT_EQ(byColumns(1, 0), 2.0);
    EXPECT_EQ(byRows(1, 0), 4.0);
    EXPECT_TRUE(byColumns.Transposed().IsEqual(byRows, 0.0));
    zRMatrix3 inverse;
    ASSERT_TRUE(byColumns.Inverse(inverse));
    EXPECT_TRUE((byColumns * inverse).IsIdentity(1e-12));
    EXPECT_FALSE(zRMatrix3({1, 2, 3}, {2, 4, 6}, {0, 0, 1}, true).Inverse(inverse));
}

}  // namespace
