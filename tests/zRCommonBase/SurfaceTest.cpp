// Surfaces: type codes, evaluation against the closed forms, normals, projection, boxes, sheet
// sizes, grids, transform copies (a reflection among them) and bounded surfaces.
#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbBoundedSurface.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbEllipse.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using P = zRPoint3<double>;
using V = zRVector3<double>;

// The origin lies away from zero and the first direction is tilted and not of unit length. A
// surface that ignored its frame, or failed to normalise it, would miss the closed forms.
const zRcbFrame kFrame(P(1, -2, 0.5), V(0, 1, 1), V(1, 0, 0), true);

// The comparison is strict, so a tolerance of 0 would fail even for equal points.
void ExpectNear(const P& a, const P& b, double tolerance) {
    EXPECT_LT(a.DistanceTo(b), tolerance)
        << "(" << a.X() << ", " << a.Y() << ", " << a.Z() << ") vs (" << b.X() << ", " << b.Y()
        << ", " << b.Z() << ")";
}

struct SurfaceCase {
    const char* name;
    // Shared ownership keeps the struct copyable, which the braced list in Cases needs: a vector
    // copies its elements out of such a list.
    std::shared_ptr<zRcbSurface> surface;
    int code;
    // The same surface written out as a formula, so that the library's evaluation is checked
    // against something independent of it.
    std::function<P(double, double)> closedForm;
    double u, v;  // a regular point used for projection
};

// Builds a fresh set on each call. Type codes, parameter meaning and formula of an entry belong
// together, so a new surface needs all of them.
std::vector<SurfaceCase> Cases() {
    const zRcbFrame& f = kFrame;
    const V X = f.DirX(), Y = f.DirY(), Z = f.DirZ();
    const P O = f.Origin();
    // X and Y are captured by value, as are the curves and numbers in the formulas below, because
    // the functions are called after Cases has returned and its locals are gone.
    const auto radial = [X, Y](double u) {
        return X * std::cos(u) + Y * std::sin(u);
    };
    const double a = 0.4;
    const zRcbCircle profile(zRcbFrame(P(3, 0, 0), V(1, 0, 0), V(0, 0, 1), true), 0.5);
    // Turned about the y axis, this line sweeps out a cylinder of radius 1, yet the surface must
    // still report code 9 and not the cylinder's 3.
    const zRcbLine generator(P(1, 0, 0), V(0, 1, 0));
    // First radius the smaller: OpenCASCADE holds it turned a quarter, which must not show.
    const zRcbEllipse tall(zRcbFrame(P(0, 0, 1), V(1, 0, 0), V(0, 1, 0), true), 0.5, 1.5);
    return {
        {"plane", std::make_shared<zRcbPlane>(f), 2,
         [=](double u, double v) { return O + X * u + Y * v; }, 0.3, -0.7},
        {"cylinder", std::make_shared<zRcbCylinder>(f, 2.0), 3,
         [=](double u, double v) { return O + radial(u) * 2.0 + Z * v; }, 1.1, 0.6},
        {"sphere", std::make_shared<zRcbSphere>(f, 1.5), 4,
         [=](double u, double v) {
             // v is the latitude: at 0 the point lies on the equator, at pi/2 on the pole, where u
             // no longer matters.
             return O + radial(u) * (1.5 * std::cos(v)) + Z * (1.5 * std::sin(v));
         },
         2.0, 0.4},
        {"cone", std::make_shared<zRcbCone>(f, a, 1.0), 5,
         [=](double u, double v) {
             // v runs along the slant, not along the axis: a step of v moves v*sin(a) outwards and
             // v*cos(a) upwards, which together have length v. The radius is 1 at v = 0.
             return O + radial(u) * (1.0 + v * std::sin(a)) + Z * (v * std::cos(a));
         },
         0.7, 0.8},
        {"torus", std::make_shared<zRcbTorus>(f, 3.0, 1.0), 6,
         [=](double u, double v) { return O + radial(u) * (3.0 + std::cos(v)) + Z * std::sin(v); },
         0.5, 1.0},
        {"extrusion", std::make_shared<zRcbExtrusionSurface>(profile, V(0, 2, 0)), 8,
         [=](double u, double v) { return profile.Evaluate(u) + V(0, 1, 0) * v; }, 1.0, 0.5},
        {"extruded tall ellipse", std::make_shared<zRcbExtrusionSurface>(tall, V(0, 0, 3)), 8,
         [=](double u, double v) { return tall.Evaluate(u) + V(0, 0, 1) * v; }, 2.0, 0.5},
        {"revolved tall ellipse",
         std::make_shared<zRcbRevolutionSurface>(tall, zRcbAxis(P(5, 0, 0), V(0, 1, 0))), 9,
         [=](double u, double v) {
             // The axis passes through (5, 0, 0), so the curve point is first taken relative to
             // it, then turned about +y by u, and 5 is added back to x. Here v is the parameter of
             // the curve and u the angle.
             const V g = tall.Evaluate(v) - P(5, 0, 0);
             return P(5 + g.X() * std::cos(u) + g.Z() * std::sin(u), g.Y(),
                      -g.X() * std::sin(u) + g.Z() * std::cos(u));
         },
         0.4, 0.8},
        {"revolution",
         std::make_shared<zRcbRevolutionSurface>(generator, zRcbAxis(P(), V(0, 1, 0))), 9,
         [=](double u, double v) {
             const P g = generator.Evaluate(v);
             return P(g.X() * std::cos(u) + g.Z() * std::sin(u), g.Y(),
                      -g.X() * std::sin(u) + g.Z() * std::cos(u));
         },
         0.9, 0.5},
        {"offset", std::make_shared<zRcbOffsetSurface>(zRcbSphere(f, 1.5), 0.25), 10,
         [=](double u, double v) {
             // An offset of 0.25 along the outward normal turns the radius 1.5 into 1.75. The
             // shape is again a sphere, but the code stays that of an offset surface.
             return O + radial(u) * (1.75 * std::cos(v)) + Z * (1.75 * std::sin(v));
         },
         2.0, 0.4},
    };
}

TEST(Surfaces, TypeCodesEvaluationNormalsAndProjection) {
    for (const SurfaceCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const zRcbSurface& s = *c.surface;
        EXPECT_EQ(s.GetType(), c.code);
        EXPECT_TRUE(s.IsKindOf(c.code));
        // Clone hands over a new object that the caller has to delete, hence the unique_ptr.
        std::unique_ptr<zRcbSurface> copy(s.Clone());
        EXPECT_EQ(copy->GetType(), c.code);
        for (double u : {0.0, 0.5, 2.5})
            for (double v : {-0.3, 0.2, 0.9})
                ExpectNear(s.Evaluate(u, v), c.closedForm(u, v), 1e-12);
        // Derivatives against central differences, the normal against their cross product.
        std::vector<V> d;
        ASSERT_TRUE(s.EvaluateDerivatives(c.u, c.v, 2, d));
        // Order 2 gives six vectors: the point, the two first derivatives at 1 and 2, and three
        // second derivatives.
        ASSERT_EQ(d.size(), 6u);
        // The error of a central difference shrinks with h squared, about 1e-10 here, and rounding
        // adds about 1e-11. Both stay well below the 1e-7 allowed.
        const double h = 1e-5;
        const V su = (c.closedForm(c.u + h, c.v) - c.closedForm(c.u - h, c.v)) / (2 * h);
        const V sv = (c.closedForm(c.u, c.v + h) - c.closedForm(c.u, c.v - h)) / (2 * h);
        EXPECT_LT((d[1] - su).Length(), 1e-7);
        EXPECT_LT((d[2] - sv).Length(), 1e-7);
        // The normal points along su x sv, so its side follows from the directions of the
        // parameters. Swapping u and v in a surface would flip it.
        EXPECT_LT((s.Normal(c.u, c.v) - zRUnitVector3<double>(su.Cross(sv))).Length(), 1e-7);
        // A point off the surface along the normal projects back to its foot.
        const P off = c.closedForm(c.u, c.v) + s.Normal(c.u, c.v) * 0.1;
        zRPoint2<double> uv;
        // A result of 0 means success, so a plain truth test would read it the wrong way round.
        ASSERT_EQ(s.ProjectPoint(off, uv), 0);
        // Points are compared and not parameters, because a periodic surface may return u or v
        // shifted by a whole period.
        ExpectNear(s.Evaluate(uv.X(), uv.Y()), c.closedForm(c.u, c.v), 1e-7);
    }
}

TEST(Surfaces, BoxesOverParameterRanges) {
    const zRcbCylinder cylinder(zRcbFrame(), 2.0);
    const zRBox3<double> box = cylinder.GetBoundingBox(zRcbBoxUV(0, 2 * M_PI, -1, 3));
    ExpectNear(box.Min(), P(-2, -2, -1), 1e-7);
    ExpectNear(box.Max(), P(2, 2, 3), 1e-7);
    const zRcbSphere sphere(zRcbFrame(P(1, 1, 1), V(1, 0, 0), V(0, 1, 0), true), 1.0);
    // v from 0 to pi/2 is the upper half of the sphere, so the box starts at the height of the
    // centre, z = 1, and not at the lowest point of the full sphere, z = 0.
    const zRBox3<double> upper = sphere.GetBoundingBox(zRcbBoxUV(0, 2 * M_PI, 0, M_PI / 2));
    ExpectNear(upper.Min(), P(0, 0, 1), 1e-7);
    ExpectNear(upper.Max(), P(2, 2, 2), 1e-7);
    // A plane without limits gives an empty box, so callers must test for that before they use the
    // corners.
    EXPECT_TRUE(zRcbPlane().GetBoundingBox(zRcbPlane().NaturalBox()).IsEmpty());
}

TEST(Surfaces, NaturalBoxesAndPeriods) {
    double period = 0;
    // The period is written through the pointer, which may be left out, as the next calls do.
    EXPECT_TRUE(zRcbCylinder().IsPeriodicU(&period));
    EXPECT_DOUBLE_EQ(period, 2 * M_PI);
    EXPECT_FALSE(zRcbCylinder().IsPeriodicV());
    EXPECT_TRUE(zRcbTorus().IsPeriodicV());
    const zRcbBoxUV sphere = zRcbSphere().NaturalBox();
    EXPECT_DOUBLE_EQ(sphere.VLow(), -M_PI / 2);
    EXPECT_DOUBLE_EQ(sphere.VHigh(), M_PI / 2);
    // A plane has no end, so its range stops at a huge finite number instead of infinity. Code
    // that samples a range has to check for this first.
    EXPECT_EQ(zRcbPlane().NaturalBox().UHigh(), 1e100);
}

TEST(Surfaces, SheetSizeHoldsTheBox) {
    const zRBox3<double> box(P(-1, 2, -3), P(4, 5, 1));
    const zRcbPlane plane(P(0, 0, 0), V(0, 0, 1));
    // The plane passes through the origin and the box reaches y = 5, so a sheet needs a half size
    // of at least 5 to cover it. The upper limit keeps the sheet from growing far beyond the box.
    const double d = plane.HalfExtendDistanceForSheet(box);
    EXPECT_GE(d, 5.0);
    EXPECT_LT(d, 10.0);
    const zRcbCylinder cylinder(zRcbFrame(P(0, 0, 0), V(0, 0, 1), true), 1.0);
    // Along the axis the box runs from z = -3 to z = 1. The distance is measured to both sides of
    // the origin, so the larger reach, 3, decides.
    const double h = cylinder.HalfExtendDistanceForSheet(box);
    EXPECT_GE(h, 3.0);
    EXPECT_LT(h, 6.0);
    EXPECT_EQ(plane.HalfExtendDistanceForSheet(zRBox3<double>()), 0.0);
}

TEST(Surfaces, TorusRangeAndConeApex) {
    // The tube does not reach the axis here, so v may run the full way to pi on either side.
    EXPECT_DOUBLE_EQ(zRcbTorus(kFrame, 3.0, 1.0).GetTorusType(), M_PI);
    // A tube of radius 2 round an axis 1 away crosses it where cos v = -1/2.
    EXPECT_NEAR(zRcbTorus(kFrame, 1.0, 2.0).GetTorusType(), 2 * M_PI / 3, 1e-12);
    const zRcbCone cone(kFrame, 0.4, 1.0);
    const P apex = cone.Apex();
    // The radius 1 + v*sin(0.4) is 0 at v = -1/sin(0.4), about -2.57. The circle shrinks to a
    // point there, so any u would do.
    ExpectNear(cone.Evaluate(0.3, -1.0 / std::sin(0.4)), apex, 1e-12);
}

TEST(Surfaces, GridTessellation) {
    const zRcbSphere sphere(kFrame, 2.0);
    std::vector<P> points;
    std::vector<zRUnitVector3<double>> normals;
    ASSERT_TRUE(sphere.Tessellate(zRcbBoxUV(0, 2 * M_PI, -1, 1), 8, 4, points, normals));
    // 8 by 4 steps have 9 by 5 grid points, which makes 45. Points and normals are parallel
    // arrays.
    ASSERT_EQ(points.size(), 45u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].DistanceTo(kFrame.Origin()), 2.0, 1e-12);
        // The vector from the centre has length 2, so half of it is the outward unit normal.
        EXPECT_LT((normals[i] - (points[i] - kFrame.Origin()) * 0.5).Length(), 1e-9);
    }
    EXPECT_FALSE(sphere.Tessellate(zRcbBoxUV(0, 1, 0, 1), 0, 4, points, normals));
    // Such a grid would need about ten thousand million points. It has to be refused before memory
    // is reserved.
    EXPECT_FALSE(sphere.Tessellate(zRcbBoxUV(0, 1, 0, 1), 100000, 100000, points, normals));
    EXPECT_FALSE(zRcbPlane().Tessellate(zRcbPlane().NaturalBox(), 2, 2, points, normals));
}

TEST(Surfaces, TransformCopiesKeepThePointSet) {
    const zRXform move =
        zRXform::TranslateXform(V(1, 2, 3)) * zRXform::RotateAboutAxis(1.1, V(0, 1, 1));
    const zRXform mirror = zRXform::PlaneReflection(P(0, 1, 0), V(1, 1, 0.5));
    const zRXform grow = zRXform::Scaling(1.5);
    // A rigid motion, a reflection and a uniform scale: the reflection changes handedness and the
    // scale changes radii and lengths.
    for (const zRXform* xform : {&move, &mirror, &grow}) {
        for (const SurfaceCase& c : Cases()) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<zRcbGeometry> copy(c.surface->TransformedCopy(*xform));
            const auto* moved = dynamic_cast<const zRcbSurface*>(copy.get());
            ASSERT_NE(moved, nullptr);
            EXPECT_EQ(moved->GetType(), c.code);
            for (double u : {0.2, 1.3})
                for (double v : {-0.2, 0.6}) {
                    // Equal parameters need not give equal points after the copy. Under the scale
                    // of 1.5, a cylinder point at height v = 0.6 moves to height 0.9. The image is
                    // therefore projected onto the copy, and it must lie on it.
                    const P image = *xform * c.surface->Evaluate(u, v);
                    zRPoint2<double> uv;
                    ASSERT_EQ(moved->ProjectPoint(image, uv), 0);
                    ExpectNear(moved->Evaluate(uv.X(), uv.Y()), image, 1e-8);
                }
        }
    }
}

TEST(Surfaces, CoincidentForms) {
    zRcbFrame flipped = kFrame;
    flipped.Reverse();
    // Reversing the frame turns the axis round but leaves the same set of points, and that is what
    // is compared, not the parameters or the side of the normal.
    EXPECT_TRUE(zRcbCylinder(kFrame, 2.0).CoincidentForms(zRcbCylinder(flipped, 2.0)));
    EXPECT_FALSE(zRcbCylinder(kFrame, 2.0).CoincidentForms(zRcbCylinder(kFrame, 2.1)));
    EXPECT_TRUE(zRcbPlane(kFrame).CoincidentForms(zRcbPlane(flipped)));
    EXPECT_FALSE(zRcbPlane(kFrame).CoincidentForms(zRcbCylinder(kFrame, 2.0)));
    const zRcbSphere sphere(kFrame, 1.0);
    // The turn is about a line through the world origin, while the sphere's centre is at (1, -2,
    // 0.5), so the centre moves away.
    std::unique_ptr<zRcbGeometry> moved(
        sphere.TransformedCopy(zRXform::RotateAboutAxis(0.5, V(1, 0, 0))));
    EXPECT_FALSE(sphere.CoincidentForms(*moved));
    // Here the same turn is made about the sphere's own centre, which stays put. The frame is
    // turned, but the points are the same.
    std::unique_ptr<zRcbGeometry> turned(
        sphere.TransformedCopy(zRXform::TranslateXform(kFrame.Origin().AsVector()) *
                               zRXform::RotateAboutAxis(0.5, V(1, 0, 0)) *
                               zRXform::TranslateXform(-kFrame.Origin().AsVector())));
    EXPECT_TRUE(sphere.CoincidentForms(*turned));
}

TEST(Surfaces, PlaneAnswersAsSurface) {
    const zRcbPlane plane(P(0, 0, 2), V(0, 0, 1));
    const zRcbSurface& surface = plane;
    EXPECT_EQ(surface.GetType(), 2);
    ExpectNear(surface.Evaluate(1, 2), P(1, 2, 2), 1e-12);
    zRPoint2<double> uv;
    // The point is 7 above the plane z = 2 and drops straight down, so u and v are simply its x
    // and y.
    ASSERT_EQ(surface.ProjectPoint(P(3, 4, 9), uv), 0);
    EXPECT_DOUBLE_EQ(uv.X(), 3.0);
    EXPECT_DOUBLE_EQ(uv.Y(), 4.0);
    EXPECT_LT((surface.Normal(0, 0) - V(0, 0, 1)).Length(), 1e-12);
    // The frame is reached from the surface reference by a cast at run time, which works because
    // the plane object also has zRcbHasFrame as a base.
    const auto* framed = dynamic_cast<const zRcbHasFrame*>(&surface);
    ASSERT_NE(framed, nullptr);
    EXPECT_LT((framed->Axis().Direction() - V(0, 0, 1)).Length(), 1e-12);
    EXPECT_NE(plane.Dump().find("zRcbPlane"), std::string::npos);
}

TEST(BoundedSurfaces, MidPointNormalAndCopies) {
    const zRcbCylinder cylinder(zRcbFrame(), 1.0);
    zRcbBoundedSurface face(cylinder, zRcbBoxUV(0, M_PI, 0, 2));
    // The middle of the box is u = pi/2 and v = 1, which is (0, 1, 1) on a cylinder of radius 1.
    ExpectNear(face.MidPoint(), P(0, 1, 1), 1e-12);
    EXPECT_LT((face.Normal(M_PI / 2, 1) - V(0, 1, 0)).Length(), 1e-12);
    face.SetReversed(true);
    // Reversal belongs to the face: its normal flips, while the surface and its parameters stay as
    // they were.
    EXPECT_LT((face.Normal(M_PI / 2, 1) - V(0, -1, 0)).Length(), 1e-12);
    face.SetTag(42);
    const zRcbBoundedSurface copy = face;
    EXPECT_TRUE(copy.IsReversed());
    EXPECT_EQ(copy.Tag(), 42);
    // The copy owns a surface of its own, so either face can be destroyed or changed without
    // touching the other.
    EXPECT_NE(copy.Surface(), face.Surface());
    EXPECT_EQ(copy.Surface()->GetType(), 3);
    EXPECT_EQ(copy.Box(), face.Box());
    const zRBox3<double> box = copy.GetBoundingBox();
    // u covers half a turn, so y runs from 0 to 1 and not from -1.
    ExpectNear(box.Min(), P(-1, 0, 0), 1e-7);
    ExpectNear(box.Max(), P(1, 1, 2), 1e-7);
    const zRcbBoundedSurface empty(static_cast<const zRcbSurface*>(nullptr), zRcbBoxUV());
    EXPECT_EQ(empty.Surface(), nullptr);
    // A face without a surface is allowed and answers with the origin, so the caller has to check
    // Surface() to tell this from a real point.
    ExpectNear(empty.MidPoint(), P(), 1e-12);
    EXPECT_NE(face.Dump().find("reversed"), std::string::npos);
}

}  // namespace
