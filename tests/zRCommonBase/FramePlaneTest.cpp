// Frames, axes and planes: the X-direction rule for a normal, the default plane, completion of
// degenerate input, and the plane queries.
#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

::testing::AssertionResult IsRightHandedOrthonormal(const zRcbFrame& f) {
    // Absolute, not relative: the components are of unit size, so rounding stays near 1e-16 and
    // 1e-12 leaves ample room without hiding a real error.
    const double tolerance = 1e-12;
    const V3 x = f.DirX(), y = f.DirY(), z = f.DirZ();
    if (std::abs(x.Length() - 1) > tolerance || std::abs(y.Length() - 1) > tolerance ||
        std::abs(z.Length() - 1) > tolerance)
        return ::testing::AssertionFailure() << "a direction is not of unit length";
    if (std::abs(x.Dot(y)) > tolerance || std::abs(y.Dot(z)) > tolerance ||
        std::abs(z.Dot(x)) > tolerance)
        return ::testing::AssertionFailure() << "directions are not perpendicular";
    // Length and perpendicularity hold for a left-handed frame as well. There X x Y equals -Z, so
    // the difference has length 2 and is caught here.
    if ((x.Cross(y) - z).Length() > tolerance)
        return ::testing::AssertionFailure() << "X x Y is not Z";
    return ::testing::AssertionSuccess();
}

// The rule that saved sketch planes depend on; changing it moves the (u, v) axes of every plane
// made from a normal.
TEST(zRcbFrameTest, XDirectionFromANormalFollowsTheFixedRule) {
    struct Case {
        const char* name;
        V3 normal;
        V3 x;
        V3 y;
    };
    // About 0.7071, so that (s, 0, s) has unit length and can stand directly as an expected
    // direction.
    const double s = std::sqrt(0.5);
    // X is the global X projected into the plane, or the global Y when the normal runs along X; Y
    // is then normal x X. For the tilted row, (1, 0, 0) - s * (s, 0, s) = (0.5, 0, -0.5), which
    // normalises to (s, 0, -s), and (s, 0, s) x (s, 0, -s) = (0, 1, 0). The -Z row has length 3,
    // so a normal need not be a unit vector.
    const Case cases[] = {
        {"+Z (XY plane)", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"+X (YZ plane)", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"+Y (XZ plane)", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"-Z", {0, 0, -3}, {1, 0, 0}, {0, -1, 0}},
        {"-X", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"tilted about Y", {s, 0, s}, {s, 0, -s}, {0, 1, 0}},
        {"zero normal taken as +Z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same rule is reached three ways: this constructor, DefaultDirX and the plane's
        // constructor. They have to agree, or a plane's (u, v) axes would depend on how it was
        // built. The origins differ because position must have no influence.
        const zRcbFrame frame(P3(1, 2, 3), c.normal, true);
        EXPECT_TRUE(frame.DirX() == c.x);
        EXPECT_TRUE(frame.DirY() == c.y);
        EXPECT_TRUE(IsRightHandedOrthonormal(frame));
        EXPECT_TRUE(zRcbFrame::DefaultDirX(c.normal) == c.x);
        const zRcbPlane plane(P3(0, 0, 0), c.normal);
        EXPECT_TRUE(plane.DirX() == c.x);
        EXPECT_TRUE(plane.DirY() == c.y);
    }
}

TEST(zRcbFrameTest, NearlyAlongXSwitchesToTheGlobalY) {
    // Just outside the switch the projected global X is still used; just inside, global Y.
    const zRcbFrame outside(P3(), V3(1, 0.0011, 0), true);
    // Projecting X along (1, 0.0011, 0) leaves about (1.2e-6, -0.0011, 0), which normalises to
    // roughly (0.0011, -1, 0). With 0.0009 the projected global Y gives roughly (-0.0009, 1, 0).
    // Crossing the switch thus turns DirX by almost half a turn, so moving the threshold flips the
    // axes of planes whose normals lie in between.
    EXPECT_GT(std::abs(outside.DirX().X()), 0.0);
    EXPECT_NEAR(outside.DirX().Y(), -1.0, 1e-5);
    const zRcbFrame inside(P3(), V3(1, 0.0009, 0), true);
    EXPECT_NEAR(inside.DirX().Y(), 1.0, 1e-5);
    EXPECT_TRUE(IsRightHandedOrthonormal(outside));
    EXPECT_TRUE(IsRightHandedOrthonormal(inside));
}

TEST(zRcbFrameTest, NormalFramesAreOrthonormalForEveryDirection) {
    // A sweep over the sphere, including the poles and directions next to the global X axis.
    for (int i = 0; i <= 24; ++i) {
        for (int j = 0; j < 48; ++j) {
            // 25 polar steps by 48 azimuths give 1200 normals. At i = 12 the normal lies on the
            // equator, where j = 0 and j = 24 point along +X and -X. The 1e-9 * j added to z then
            // tilts it slightly, as with 2.4e-8 at j = 24, to exercise the branch close to the X
            // axis.
            const double polar = 3.141592653589793 * i / 24, azimuth = 6.283185307179586 * j / 48;
            const V3 normal(std::sin(polar) * std::cos(azimuth),
                            std::sin(polar) * std::sin(azimuth), std::cos(polar) + 1e-9 * j);
            SCOPED_TRACE(testing::Message() << i << ", " << j);
            // The factor 7 makes the normal far from unit length, while DirZ is compared with the
            // unscaled direction, so length must not leak into the frame.
            const zRcbFrame frame(P3(), normal * 7.0, true);
            ASSERT_TRUE(IsRightHandedOrthonormal(frame));
            ASSERT_TRUE(frame.DirZ() == zRUnitVector3<double>(normal));
        }
    }
}

TEST(zRcbFrameTest, DefaultFrameAndDefaultPlaneAreGlobal) {
    const zRcbFrame frame;
    EXPECT_TRUE(frame.Origin() == P3(0, 0, 0));
    EXPECT_TRUE(frame.DirX() == V3(1, 0, 0));
    EXPECT_TRUE(frame.DirY() == V3(0, 1, 0));
    EXPECT_TRUE(frame.DirZ() == V3(0, 0, 1));
    const zRcbPlane plane;
    EXPECT_TRUE(plane.Origin() == P3(0, 0, 0));
    EXPECT_TRUE(plane.DirX() == V3(1, 0, 0));
    EXPECT_TRUE(plane.DirY() == V3(0, 1, 0));
    EXPECT_TRUE(plane.Direction() == V3(0, 0, 1));
    // Ties the two default constructors together: a default plane must carry the default frame,
    // not merely similar directions.
    EXPECT_TRUE(plane.Frame() == frame);
    const zRcbAxis axis;
    EXPECT_TRUE(axis.Direction() == V3(0, 0, 1));
}

TEST(zRcbFrameTest, PointFrameIsCompletedFromXAndY) {
    struct Case {
        const char* name;
        V3 x;
        V3 y;
        V3 expectedX;
        V3 expectedY;
    };
    // X has priority and Y gives up its component along X: (5, 3, 0) loses (5, 0, 0) and becomes
    // (0, 1, 0). A Y that is zero or parallel to X leaves nothing to normalise, so DefaultDirX of
    // X supplies a perpendicular. A zero X becomes the global X here. Degenerate input therefore
    // still yields a full frame.
    const Case cases[] = {
        {"already orthonormal", {0, 1, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}},
        {"scaled and skewed", {2, 0, 0}, {5, 3, 0}, {1, 0, 0}, {0, 1, 0}},
        {"Y parallel to X", {0, 0, 1}, {0, 0, -2}, {0, 0, 1}, zRcbFrame::DefaultDirX({0, 0, 1})},
        {"zero Y", {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, zRcbFrame::DefaultDirX({1, 0, 0})},
        {"zero X", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zRcbFrame frame(P3(4, 5, 6), c.x, c.y, true);
        EXPECT_TRUE(frame.DirX() == c.expectedX);
        EXPECT_TRUE(frame.DirY() == c.expectedY);
        EXPECT_TRUE(IsRightHandedOrthonormal(frame));
        EXPECT_TRUE(frame.Origin() == P3(4, 5, 6));
    }
}

// A tilted frame's directions printed with 16 decimals and read back are unit and perpendicular
// only up to rounding; the frame made from them keeps them, so they print the same again.
TEST(zRcbFrameTest, DirectionsReadBackFromTheirDigitsAreKeptAsTheyAre) {
    const auto printedAndRead = [](const V3& v) {
        const auto digits = [](double value) {
            // A unit vector's component needs at most 19 characters in this format, as in
            // -0.7071067811865475, so 64 leaves plenty of room.
            char text[64];
            std::snprintf(text, sizeof text, "%0.16lf", value);
            return std::atof(text);
        };
        return V3(digits(v.X()), digits(v.Y()), digits(v.Z()));
    };
    const V3 tilts[][2] = {
        {{1, 1, 0.5}, {-1, 1, 0.3}}, {{0.3, -0.7, 0.2}, {0.9, 0.1, 0.4}}, {{1, 2, 3}, {-3, 0, 1}}};
    for (const auto& tilt : tilts) {
        // The first two pairs are not perpendicular, with dot products 0.15 and 0.28, so the
        // constructor has to straighten them before there are clean directions to print.
        const zRcbFrame original(P3(1, -2, 3), tilt[0], tilt[1], true);
        const V3 x = printedAndRead(original.DirX());
        const V3 y = printedAndRead(original.DirY());
        const zRcbPlane plane(original.Origin(), x, y);
        EXPECT_TRUE(plane.DirX() == x);
        EXPECT_TRUE(plane.DirY() == y);
        // A second pass, through the plane's own frame, must not disturb the directions either;
        // otherwise repeated saving and loading could make a plane drift.
        EXPECT_TRUE(zRcbPlane(plane.Frame()).DirX() == x);
    }
}

TEST(zRcbFrameTest, FrameOnAnAxisKeepsTheAxisAsZ) {
    const zRcbAxis axis(P3(1, 1, 1), V3(0, 0, 2));
    // The axis fixes Z and the vector is just a hint for X. Its part along the axis is dropped:
    // (1, 1, 5) becomes (1, 1, 0) before normalising.
    const zRcbFrame frame(axis, V3(1, 1, 5), true);
    EXPECT_TRUE(frame.DirZ() == V3(0, 0, 1));
    EXPECT_TRUE(frame.DirX() == zRUnitVector3<double>(1, 1, 0));
    EXPECT_TRUE(IsRightHandedOrthonormal(frame));
    // A hint parallel to the axis has nothing left after that projection, so X falls back to the
    // default for a +Z normal, (1, 0, 0).
    const zRcbFrame alongZ(axis, V3(0, 0, 1), true);
    EXPECT_TRUE(alongZ.DirX() == V3(1, 0, 0));
}

TEST(zRcbFrameTest, ReverseAndTransformStayRightHanded) {
    zRcbFrame frame(P3(1, 0, 0), V3(1, 0, 0), V3(0, 1, 0), true);
    // Reversing keeps X and flips Z, so Y must flip too: (0, 0, -1) x (1, 0, 0) = (0, -1, 0).
    // Flipping Z alone would leave a left-handed frame.
    frame.Reverse();
    EXPECT_TRUE(frame.DirX() == V3(1, 0, 0));
    EXPECT_TRUE(frame.DirZ() == V3(0, 0, -1));
    EXPECT_TRUE(IsRightHandedOrthonormal(frame));

    // Reflection in z = 1 sends the origin to z = 2. Mapping all three directions would give X, Y
    // and -Z, which is left-handed, so a transformed frame cannot simply take over the three
    // images.
    const zRcbFrame mirrored =
        zRcbFrame().Transformed(zRXform::PlaneReflection(P3(0, 0, 1), V3(0, 0, 1)));
    EXPECT_TRUE(mirrored.Origin() == P3(0, 0, 2));
    EXPECT_TRUE(IsRightHandedOrthonormal(mirrored));

    // A quarter turn about Z and a shift along Z commute, so the expected values hold whichever
    // factor is applied first.
    const zRXform move = zRXform::TranslateXform({0, 0, 5}) *
                         zRXform::RotateAboutAxis(1.5707963267948966, {0, 0, 1});
    const zRcbFrame moved = zRcbFrame().Transformed(move);
    EXPECT_TRUE(moved.Origin() == P3(0, 0, 5));
    EXPECT_TRUE(moved.DirX() == V3(0, 1, 0));
    EXPECT_TRUE(moved.LocalCoordinates(moved.PointAt(1, 2, 3)) == P3(1, 2, 3));

    // The origin takes both parts, (1, 0, 0) to (0, 1, 0) to (0, 1, 5), while the direction is
    // turned but not shifted.
    zRcbAxis axis(P3(1, 0, 0), V3(1, 0, 0));
    axis.Transform(move);
    EXPECT_TRUE(axis.Origin() == P3(0, 1, 5));
    EXPECT_TRUE(axis.Direction() == V3(0, 1, 0));
    axis.ReverseDirection();
    EXPECT_TRUE(axis.Direction() == V3(0, -1, 0));
}

TEST(zRcbPlaneTest, EvaluateAndProjectAreInverse) {
    const zRcbPlane plane(P3(1, 2, 3), V3(0, 1, 0), V3(0, 0, 1));  // normal +X
    EXPECT_TRUE(plane.Direction() == V3(1, 0, 0));
    EXPECT_TRUE(plane.Evaluate(2, 3) == P3(1, 4, 6));
    zRPoint2<double> uv;
    // The offset from the origin is (6, 2, 3). Its parts along DirX and DirY give uv = (2, 3), and
    // the 6 along the normal is the signed distance. A return of 0 means success.
    ASSERT_EQ(plane.ProjectPoint(P3(7, 4, 6), uv), 0);
    EXPECT_TRUE(uv == zRPoint2<double>(2, 3));
    EXPECT_TRUE(plane.ClosestPoint(P3(7, 4, 6)) == P3(1, 4, 6));
    EXPECT_DOUBLE_EQ(plane.SignedDistance(P3(7, 4, 6)), 6.0);
    // The default tolerance lies between 0.5e-8 and 2e-8 and applies to the distance from the
    // plane; being 100 away within it does not matter.
    EXPECT_TRUE(plane.Contains(P3(1 + 0.5e-8, 100, -3)));
    EXPECT_FALSE(plane.Contains(P3(1 + 2e-8, 100, -3)));
    // X - Y without the origin and without normalising, so the result has length sqrt(2).
    EXPECT_TRUE(plane.EvaluateDirection(1, -1) == V3(0, 1, -1));
    // On a NaN point the call returns 1 and leaves the output alone, so callers keep their earlier
    // value.
    zRPoint2<double> untouched(9, 9);
    EXPECT_EQ(plane.ProjectPoint(P3(NAN, 0, 0), untouched), 1);
    EXPECT_TRUE(untouched == zRPoint2<double>(9, 9));
}

TEST(zRcbPlaneTest, PlaneThroughThreePoints) {
    zRcbPlane plane;
    // The first point becomes the origin, the second sets X, and the order sets the normal: (2, 0,
    // 0) x (0, 4, 0) points along +Z. The next call has its third point on the other side and gets
    // -Z.
    ASSERT_TRUE(zRcbPlane::FromThreePoints(P3(1, 1, 0), P3(3, 1, 0), P3(1, 5, 0), plane));
    EXPECT_TRUE(plane.Origin() == P3(1, 1, 0));
    EXPECT_TRUE(plane.DirX() == V3(1, 0, 0));
    EXPECT_TRUE(plane.Direction() == V3(0, 0, 1));
    ASSERT_TRUE(zRcbPlane::FromThreePoints(P3(0, 0, 0), P3(1, 0, 0), P3(0, -1, 0), plane));
    EXPECT_TRUE(plane.Direction() == V3(0, 0, -1));

    const zRcbPlane before = plane;
    EXPECT_FALSE(zRcbPlane::FromThreePoints(P3(0, 0, 0), P3(1, 1, 1), P3(2, 2, 2), plane));
    EXPECT_FALSE(zRcbPlane::FromThreePoints(P3(0, 0, 0), P3(0, 0, 0), P3(0, 1, 0), plane));
    EXPECT_FALSE(zRcbPlane::FromThreePoints(P3(0, 0, 0), P3(100, 0, 0), P3(50, 1e-9, 0), plane));
    EXPECT_TRUE(plane == before);
}

TEST(zRcbPlaneTest, IntersectionOfTwoPlanes) {
    const zRcbPlane xy(P3(0, 0, 2), V3(0, 0, 1));
    const zRcbPlane yz(P3(3, 0, 0), V3(1, 0, 0));
    zRcbAxis line;
    ASSERT_TRUE(xy.Intersect(yz, line));
    // The direction is the first normal x the second, (0, 0, 1) x (1, 0, 0) = (0, 1, 0), so
    // swapping the planes reverses the line.
    EXPECT_TRUE(line.Direction() == V3(0, 1, 0));
    EXPECT_TRUE(xy.Contains(line.Origin()) && yz.Contains(line.Origin()));
    EXPECT_TRUE(line.Origin() == P3(3, 0, 2));  // foot of xy's origin
    EXPECT_TRUE(xy.Contains(line.PointAt(10)) && yz.Contains(line.PointAt(10)));

    const zRcbPlane oblique(P3(1, 1, 1), V3(1, 2, 3));
    ASSERT_TRUE(oblique.Intersect(xy, line));
    EXPECT_TRUE(oblique.Contains(line.PointAt(-4), 1e-12) && xy.Contains(line.PointAt(-4), 1e-12));

    // Opposite normals still mean parallel planes, and there is no line to return.
    EXPECT_FALSE(xy.Intersect(zRcbPlane(P3(0, 0, 9), V3(0, 0, -1)), line));
}

TEST(zRcbPlaneTest, TransformAndMoveKeepTheParametrisation) {
    zRcbPlane plane(P3(0, 0, 0), V3(0, 1, 0));
    const zRcbPlane moved = plane.Transformed(zRXform::TranslateXform({0, 4, 0}));
    EXPECT_TRUE(moved.Origin() == P3(0, 4, 0));
    EXPECT_TRUE(moved.DirX() == plane.DirX());
    // Moving the origin must equal translating the plane: DirX is kept, not derived again, so (u,
    // v) coordinates keep their meaning.
    plane.SetOrigin(P3(0, 4, 0));
    EXPECT_TRUE(plane == moved);
}

}  // namespace
