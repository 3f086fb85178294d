// Conversion between kernel geometry and base-library geometry: round trips of curves, B-curves
// of every interpolation degree, surfaces and transforms, and the refusals of unusable input.
#include "kernel/QzGeometryConversion.h"

#include "kernel/QzEngineConfig.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/pkMemory.h"
#include "support/KernelSession.h"
#include "support/ShapeFactory.h"
#include "support/EngineHome.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using vt::KernelSessionTest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The derivative count is 0, so the kernel writes just the position and an array of one vector is
// enough. EXPECT is used because a function that returns a value cannot contain ASSERT; a failed
// evaluation is reported and the caller carries on.
zRPoint3<double> KernelCurvePoint(int curve, double t) {
    PK_VECTOR_t p[1];
    EXPECT_EQ(PK_CURVE_eval(curve, t, 0, p), PK_ERROR_no_errors);
    return zRPoint3<double>(p[0].coord);
}

// Asks for no u or v derivatives. The call also delivers the surface normal, which needs somewhere
// to go but is not used here.
zRPoint3<double> KernelSurfacePoint(int surface, double u, double v) {
    PK_UV_t uv{{u, v}};
    PK_VECTOR_t p{};
    PK_VECTOR_t normal{};
    EXPECT_EQ(PK_SURF_eval_with_normal(surface, uv, 0, 0, PK_LOGICAL_false, &p, &normal),
              PK_ERROR_no_errors);
    return zRPoint3<double>(p.coord);
}

// Distance from the point to the nearest point of the kernel curve or surface.
double DistanceToKernelGeometry(int geometry, const zRPoint3<double>& p) {
    PK_GEOM_range_vector_o_t options;
    int result = 0;
    PK_range_vector_r_t range{};
    PK_VECTOR_t v{{p.X(), p.Y(), p.Z()}};
    // Both the error code and the result are checked. range starts zeroed, so a search that found
    // nothing could otherwise hand back a distance of 0 and satisfy every "less than" test built
    // on it.
    EXPECT_EQ(PK_GEOM_range_vector(geometry, v, &options, &result, &range), PK_ERROR_no_errors);
    EXPECT_EQ(result, PK_range_result_found_c);
    return range.distance;
}

// The largest distance between the base-library curve and the kernel curve at equal parameters
// over the interval.
double CurveDeviation(const zRcbCurve& curve, int kernelCurve, double start, double end) {
    // Comparing at equal parameters tests more than shape: two curves tracing the same path at
    // different speeds or in opposite directions still give a large result.
    double worst = 0.0;
    for (int i = 0; i <= 40; ++i) {
        // Forty steps give 41 samples with both ends included: over 0 to 6 they fall at 0, 0.15,
        // 0.3 and so on up to 6.
        const double t = start + (end - start) * i / 40.0;
        worst = std::max(worst, curve.Evaluate(t).DistanceTo(KernelCurvePoint(kernelCurve, t)));
    }
    return worst;
}

// The same measure between two base-library curves, used to compare a converted-back curve with
// its original without passing through the kernel evaluator again.
double CurveDeviation(const zRcbCurve& a, const zRcbCurve& b, double start, double end) {
    double worst = 0.0;
    for (int i = 0; i <= 40; ++i) {
        const double t = start + (end - start) * i / 40.0;
        worst = std::max(worst, a.Evaluate(t).DistanceTo(b.Evaluate(t)));
    }
    return worst;
}

// Samples a 7 by 7 grid with the borders included. For the box 0 to 6 by -2 to 2 the steps are 1
// in u and 2/3 in v. Like the curve version it compares equal parameters, so swapped or reversed
// directions show up as distance.
double SurfaceDeviation(const zRcbSurface& surface, int kernelSurface, const zRcbBoxUV& box) {
    double worst = 0.0;
    for (int i = 0; i <= 6; ++i) {
        for (int j = 0; j <= 6; ++j) {
            const double u = box.ULow() + (box.UHigh() - box.ULow()) * i / 6.0;
            const double v = box.VLow() + (box.VHigh() - box.VLow()) * j / 6.0;
            worst = std::max(
                worst, surface.Evaluate(u, v).DistanceTo(KernelSurfacePoint(kernelSurface, u, v)));
        }
    }
    return worst;
}

// Compares two base-library surfaces over the same grid, for the return leg of a round trip.
double SurfaceDeviation(const zRcbSurface& a, const zRcbSurface& b, const zRcbBoxUV& box) {
    double worst = 0.0;
    for (int i = 0; i <= 6; ++i) {
        for (int j = 0; j <= 6; ++j) {
            const double u = box.ULow() + (box.UHigh() - box.ULow()) * i / 6.0;
            const double v = box.VLow() + (box.VHigh() - box.VLow()) * j / 6.0;
            worst = std::max(worst, a.Evaluate(u, v).DistanceTo(b.Evaluate(u, v)));
        }
    }
    return worst;
}

// A frame away from the origin and tilted, so that mixed-up directions show.
zRcbFrame TiltedFrame() {
    // With s = sqrt(0.5) the second direction (0, s, -s) has length 1, since 0.5 + 0.5 = 1, and is
    // perpendicular to the first. Their cross product is (0, s, s), so two of the three directions
    // lie along no world axis.
    const double s = std::sqrt(0.5);
    return zRcbFrame(zRPoint3<double>(1, -2, 3), zRVector3<double>(1, 0, 0),
                     zRVector3<double>(0, s, -s), true);
}

// Points of a wavy space curve; closed ones go round a loop.
std::vector<zRPoint3<double>> WavyPoints(bool closed) {
    std::vector<zRPoint3<double>> points;
    const int count = 14;
    for (int i = 0; i < count; ++i) {
        // i stops at 13, so the parameter never reaches its full span. A closed set therefore ends
        // at 13/14 of a turn and does not repeat its first point; joining the end to the start is
        // left to the closed flag of the interpolation. The open set ends near 2.79, not at 3.
        const double a = (closed ? 2 * kPi : 3.0) * i / count;
        if (closed) {
            points.emplace_back(3 * std::cos(a), 2 * std::sin(a), 0.5 * std::sin(3 * a));
        } else {
            points.emplace_back(a, std::sin(2 * a), 0.3 * a * a);
        }
    }
    return points;
}

}  // namespace

TEST(GeometryFrameRule, FrameTakesXFromReferenceAndYFromAxisCrossX) {
    // The axis has length 2 and the reference direction length 3, so the unit directions expected
    // below also prove that the frame is normalised. Z is (0, 0, 1), X is (0, 1, 0), and Z cross X
    // gives Y = (-1, 0, 0).
    PK_AXIS2_sf_t basis{{{1, 2, 3}}, {{0, 0, 2}}, {{0, 3, 0}}};
    const zRcbFrame frame = FrameFromPkBasis(basis);
    EXPECT_TRUE(frame.Origin() == zRPoint3<double>(1, 2, 3));
    EXPECT_TRUE(frame.DirX() == zRVector3<double>(0, 1, 0));
    EXPECT_TRUE(frame.DirY() == zRVector3<double>(-1, 0, 0));
    EXPECT_TRUE(frame.DirZ() == zRVector3<double>(0, 0, 1));
}

TEST_F(KernelSessionTest, LinesCirclesAndEllipsesRoundTripThroughTheKernel) {
    const zRcbFrame frame = TiltedFrame();
    std::vector<std::unique_ptr<zRcbCurve>> curves;
    // This direction has length sqrt(6), not 1. The comparison at equal parameters would therefore
    // catch a conversion that changed the speed along the line, which a check of shape alone would
    // miss.
    curves.emplace_back(new zRcbLine(zRPoint3<double>(1, 2, 3), zRVector3<double>(1, -1, 2)));
    curves.emplace_back(new zRcbCircle(frame, 2.5));
    curves.emplace_back(new zRcbEllipse(frame, 4.0, 1.5));
    for (const auto& original : curves) {
        SCOPED_TRACE(original->GetType());
        const int kernel = CurveToPkCurve(original.get());
        ASSERT_NE(kernel, 0);
        // The range 0 to 6 stays just short of a full turn of 2 pi for the circle and the ellipse,
        // so one range serves all three kinds of curve.
        EXPECT_LT(CurveDeviation(*original, kernel, 0.0, 6.0), 1e-9);
        zRPtrWrapper<zRcbCurve*> back = PkCurveToCurve(kernel);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetType(), original->GetType());
        EXPECT_TRUE(back->CoincidentForms(*original));
        EXPECT_LT(CurveDeviation(*back, *original, 0.0, 6.0), 1e-9);
    }
}

TEST_F(KernelSessionTest, AsCbCastsAnswerOnlyTheirOwnKind) {
    zRcbLine line;
    zRcbCircle circle;
    zRcbEllipse ellipse;
    EXPECT_EQ(AsCbLine(&line), &line);
    EXPECT_EQ(AsCbCircle(&circle), &circle);
    EXPECT_EQ(AsCbEllipse(&ellipse), &ellipse);
    // A curve of another kind must give null and not a pointer of the wrong type, so callers can
    // use the cast itself as the test of kind.
    EXPECT_EQ(AsCbLine(&circle), nullptr);
    EXPECT_EQ(AsCbCircle(&ellipse), nullptr);
    EXPECT_EQ(AsCbEllipse(&line), nullptr);
    EXPECT_EQ(AsCbLine(nullptr), nullptr);
}

TEST_F(KernelSessionTest, InterpolatedBCurvesOfEveryDegreeRoundTripOpenAndClosed) {
    for (bool closed : {false, true}) {
        const std::vector<zRPoint3<double>> points = WavyPoints(closed);
        for (int degree = zRcbBCurve::MinimumInterpolationDegree;
             degree <= zRcbBCurve::MaximumInterpolationDegree; ++degree) {
            SCOPED_TRACE(testing::Message()
                         << "degree " << degree << (closed ? " closed" : " open"));
            zRPtrWrapper<zRcbBCurve*> original =
                zRcbBCurve::s_MakeBcurveByInterpolatingPoints(points, degree, closed);
            ASSERT_TRUE(original);
            // The interval is taken from the curve because the interpolation chooses it. Both the
            // kernel curve and the returned curve are compared over exactly this range, and the
            // returned one must report the same ends.
            const zRcbInterval range = original->Interval();

            const int kernel = CurveToPkCurve(original.Get());
            ASSERT_NE(kernel, 0);
            PK_CLASS_t cls = 0;
            ASSERT_EQ(PK_ENTITY_ask_class(kernel, &cls), PK_ERROR_no_errors);
            EXPECT_EQ(cls, PK_CLASS_bcurve);
            // A closed interpolation is periodic, and the kernel keeps it so.
            PK_PARAM_sf_t param{};
            ASSERT_EQ(PK_CURVE_ask_param(kernel, &param), PK_ERROR_no_errors);
            // Comparing with the flag checks both ways: closed curves must be periodic in the
            // kernel and open ones must not be.
            EXPECT_EQ(param.is_periodic == PK_LOGICAL_true, closed);
            EXPECT_LT(CurveDeviation(*original, kernel, range.Start(), range.End()), 1e-9);
            // The kernel curve passes through every interpolated point.
            for (const auto& p : points) {
                // Measures the nearest distance, since the parameter at which the curve passes
                // through a given input point is not known here.
                EXPECT_LT(DistanceToKernelGeometry(kernel, p), 1e-7);
            }

            zRPtrWrapper<zRcbCurve*> back = PkCurveToCurve(kernel);
            ASSERT_TRUE(back);
            ASSERT_EQ(back->GetType(), zRcbCurveBCurve);
            // The cast relies on the type assertion just above, which leaves the test before a
            // curve of another kind could be treated as a B-curve.
            const auto& curve = static_cast<const zRcbBCurve&>(*back);
            EXPECT_EQ(curve.Degree(), original->Degree());
            EXPECT_EQ(curve.IsClosed(), closed);
            EXPECT_EQ(curve.IsPeriodic(), closed);
            EXPECT_NEAR(curve.Interval().Start(), range.Start(), 1e-12);
            EXPECT_NEAR(curve.Interval().End(), range.End(), 1e-12);
            EXPECT_LT(CurveDeviation(curve, *original, range.Start(), range.End()), 1e-9);
        }
    }
}

TEST_F(KernelSessionTest, PeriodicKernelBCurvesBecomeUnwrappedBaseLibraryCurves) {
    struct Case {
        const char* name;
        int degree;
        std::vector<double> knots;
        std::vector<int> multiplicities;
        int poles;
    };
    // For a periodic curve the last knot is the first one again after a full period, so the pole
    // count is the sum of all multiplicities but the last. The second case gives 2 + 1 + 1 + 1 = 5
    // poles and the quintic, with eight single knots, gives 7. A new case must keep this balance.
    const Case cases[] = {
        {"uniform cubic", 3, {0, 1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1, 1}, 6},
        {"cubic with double end knots", 3, {0, 1, 2.5, 3, 4}, {2, 1, 1, 1, 2}, 5},
        {"uneven quintic", 5, {0, 0.5, 2, 3, 3.5, 5, 6, 7}, {1, 1, 1, 1, 1, 1, 1, 1}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> vertices;
        for (int i = 0; i < c.poles; ++i) {
            const double a = 2 * kPi * i / c.poles;
            // The poles go once round an ellipse, and the 0.1 * i term makes the height uneven. No
            // two poles coincide, so a conversion that wrapped them round starting from the wrong
            // one would visibly move the curve.
            vertices.insert(vertices.end(),
                            {3 * std::cos(a), 2 * std::sin(a), 0.4 * std::cos(2 * a) + 0.1 * i});
        }
        // Local copies, because the cases are const while sf takes plain pointers. They and the
        // vertices must stay alive and unresized until PK_BCURVE_create returns.
        std::vector<double> knots = c.knots;
        std::vector<int> multiplicities = c.multiplicities;
        PK_BCURVE_sf_t sf{};
        sf.degree = c.degree;
        sf.n_vertices = c.poles;
        sf.vertex_dim = 3;
        sf.is_rational = PK_LOGICAL_false;
        sf.vertex = vertices.data();
        sf.form = PK_BCURVE_form_unset_c;
        sf.n_knots = static_cast<int>(knots.size());
        sf.knot_mult = multiplicities.data();
        sf.knot = knots.data();
        sf.knot_type = PK_knot_unset_c;
        sf.is_periodic = PK_LOGICAL_true;
        sf.is_closed = PK_LOGICAL_true;
        sf.self_intersecting = PK_self_intersect_unset_c;
        PK_BCURVE_t kernel = 0;
        ASSERT_EQ(PK_BCURVE_create(&sf, &kernel), PK_ERROR_no_errors);

        zRPtrWrapper<zRcbCurve*> converted = PkCurveToCurve(kernel);
        ASSERT_TRUE(converted);
        EXPECT_TRUE(converted->IsClosed());
        const zRcbInterval range = converted->Interval();
        // Unwrapping may repeat poles and knots, but the usable range must remain the one period
        // that was given: 0 to 4 for the case with double end knots, not a wider span.
        EXPECT_NEAR(range.Start(), c.knots.front(), 1e-12);
        EXPECT_NEAR(range.End(), c.knots.back(), 1e-12);
        EXPECT_LT(CurveDeviation(*converted, kernel, range.Start(), range.End()), 1e-9);
        // And back again: the kernel's new curve traces the same points.
        const int again = CurveToPkCurve(converted.Get());
        ASSERT_NE(again, 0);
        EXPECT_LT(CurveDeviation(*converted, again, range.Start(), range.End()), 1e-9);
    }
}

TEST_F(KernelSessionTest, RationalFormOfACircleKeepsItsShapeThroughTheData) {
    PK_CIRCLE_sf_t sf{{{{1, 2, 3}}, {{0, 0, 1}}, {{1, 0, 0}}}, 2.0};
    PK_CIRCLE_t circle = 0;
    ASSERT_EQ(PK_CIRCLE_create(&sf, &circle), PK_ERROR_no_errors);

    zRBSplineData data;
    ASSERT_TRUE(PkCurveToBSplineData(circle, data));
    // A polynomial B-curve cannot represent a circle exactly, so weights must be present. They are
    // held apart from the coordinates: three coordinates for each weight, with no fourth component
    // in the points.
    EXPECT_FALSE(data.weights.empty());
    EXPECT_EQ(data.vertexDimension, 3);
    EXPECT_EQ(data.weights.size() * 3, data.vertexCoords.size());
    // Weights are divided out: every control point of the form lies on the circle's plane.
    for (std::size_t i = 2; i < data.vertexCoords.size(); i += 3) {
        // Index 2 and every third one after it is a z coordinate. If a weight were still
        // multiplied in, a point with weight w would show 3w here and not 3.
        EXPECT_NEAR(data.vertexCoords[i], 3.0, 1e-12);
    }

    const int bcurve = BSplineDataToPkCurve(data);
    ASSERT_NE(bcurve, 0);
    zRPtrWrapper<zRcbCurve*> back = PkCurveToCurve(bcurve);
    ASSERT_TRUE(back);
    const zRcbInterval range = back->Interval();
    for (int i = 0; i <= 20; ++i) {
        // The rational form need not run at the speed of the angle, so points are not compared
        // with the circle at equal parameters. Lying 2 from the centre and at height 3 together
        // puts each point on the original circle.
        const zRPoint3<double> p = back->Evaluate(range.Start() + range.Length() * i / 20.0);
        EXPECT_NEAR(p.DistanceTo(zRPoint3<double>(1, 2, 3)), 2.0, 1e-9);
        EXPECT_NEAR(p.Z(), 3.0, 1e-12);
        EXPECT_LT(DistanceToKernelGeometry(bcurve, p), 1e-9);
    }
}

TEST_F(KernelSessionTest, UnusableBSplineDataAndUnknownKindsGiveNoCurve) {
    zRBSplineData empty;
    EXPECT_EQ(BSplineDataToPkCurve(empty), 0);
    // The knots alone would suit a quadratic, with end multiplicity 3 = degree + 1. Five
    // coordinates, however, divide evenly into neither plane nor space points, and that is what
    // must cause the refusal.
    zRBSplineData ragged;
    ragged.degree = 2;
    ragged.vertexCoords = {0, 0, 0, 1, 1};  // not a whole number of points
    ragged.knots = {0, 1};
    ragged.knotMultiplicities = {3, 3};
    EXPECT_EQ(BSplineDataToPkCurve(ragged), 0);
    EXPECT_EQ(CurveToPkCurve(nullptr), 0);
    EXPECT_FALSE(PkCurveToCurve(0));
    zRBSplineData data;
    EXPECT_FALSE(PkCurveToBSplineData(0, data));
}

TEST_F(KernelSessionTest, PlaneBSplineDataBecomesASpaceCurveAtZeroHeight) {
    zRBSplineData data;
    data.degree = 2;
    data.vertexDimension = 2;
    data.vertexCoords = {0, 0, 1, 2, 3, 0};
    // Two knots of multiplicity 3 make six in all, which matches three poles plus degree 2 plus 1.
    // The curve is therefore clamped and starts and ends on its outer poles.
    data.knots = {0, 1};
    data.knotMultiplicities = {3, 3};
    const int kernel = BSplineDataToPkCurve(data);
    ASSERT_NE(kernel, 0);
    EXPECT_TRUE(KernelCurvePoint(kernel, 0.0) == zRPoint3<double>(0, 0, 0));
    // Halfway along a quadratic the poles (0, 0), (1, 2) and (3, 0) count 1/4, 1/2 and 1/4. That
    // gives x = 0.5 + 0.75 = 1.25 and y = 1; the third coordinate is filled in as 0.
    EXPECT_TRUE(KernelCurvePoint(kernel, 0.5) == zRPoint3<double>(1.25, 1, 0));
    EXPECT_TRUE(KernelCurvePoint(kernel, 1.0) == zRPoint3<double>(3, 0, 0));
}

TEST(BSplineKnotMapping, KnotsOfAnApproximationMapOntoTheCurvesInterval) {
    struct Case {
        const char* name;
        int degree;
        int pointCount;
        std::vector<double> knots;
        std::vector<int> multiplicities;
        bool mapped;
        std::vector<double> expected;
    };
    // The domain, not the outermost knots, is mapped onto 5 to 9. In the unclamped quadratic with
    // four points it runs from knot 2 to knot 4, so the scale is 2 and the knots outside land
    // beyond the interval: 0 becomes 5 + 2 * (0 - 2) = 1 and 6 becomes 13. Multiplicities must add
    // up to points + degree + 1, which is 9 for the clamped cubic; the fourth case has 2 where 8
    // are needed.
    const Case cases[] = {
        {"clamped cubic", 3, 5, {0, 1, 2}, {4, 1, 4}, true, {5, 7, 9}},
        {"unclamped quadratic",
         2,
         4,
         {0, 1, 2, 3, 4, 5, 6},
         {1, 1, 1, 1, 1, 1, 1},
         true,
         {1, 3, 5, 7, 9, 11, 13}},
        // The range would map from a zero-length span: refused instead of dividing by zero.
        {"repeated knot value", 3, 4, {0, 0}, {4, 4}, false, {0, 0}},
        {"too few multiplicities", 3, 4, {0, 1}, {1, 1}, false, {0, 1}},
        {"no knots", 3, 4, {}, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zRBSplineData data;
        data.degree = c.degree;
        data.knots = c.knots;
        data.knotMultiplicities = c.multiplicities;
        EXPECT_EQ(MapBSplineKnotsOntoInterval(data, c.pointCount, 5.0, 9.0), c.mapped);
        // The knots are compared for refused cases too: a refusal must leave them as they were,
        // not half mapped.
        ASSERT_EQ(data.knots.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_DOUBLE_EQ(data.knots[i], c.expected[i]);
        }
    }
}

TEST_F(KernelSessionTest, AnalyticSurfacesRoundTripThroughTheKernel) {
    const zRcbFrame frame = TiltedFrame();
    struct Case {
        const char* name;
        std::shared_ptr<zRcbSurface> surface;
        zRcbBoxUV box;
    };
    // A unit circle in the x-z plane centred 5 from the z axis. Revolved about that axis it has
    // the shape of a torus, yet the type check below requires it to come back as a surface of
    // revolution. It spans x from 4 to 6 and so never touches the axis.
    const zRcbCircle profile(zRcbFrame(zRPoint3<double>(5, 0, 0), zRVector3<double>(1, 0, 0),
                                       zRVector3<double>(0, 0, 1), true),
                             1.0);
    // The boxes keep to regular parts of the surfaces: angles stop at 6, short of 2 pi, and the
    // sphere's latitude stops at 1.5, short of the poles at about 1.571.
    const Case cases[] = {
        {"plane", std::make_shared<zRcbPlane>(frame), {-3, 3, -2, 2}},
        {"cylinder", std::make_shared<zRcbCylinder>(frame, 2.0), {0, 6, -2, 2}},
        {"cone", std::make_shared<zRcbCone>(frame, 0.4, 1.5), {0, 6, -1, 2}},
        {"sphere", std::make_shared<zRcbSphere>(frame, 3.0), {0, 6, -1.5, 1.5}},
        {"torus", std::make_shared<zRcbTorus>(frame, 5.0, 1.0), {0, 6, 0, 6}},
        {"offset",
         std::make_shared<zRcbOffsetSurface>(zRcbCylinder(frame, 2.0), 0.5),
         {0, 6, -2, 2}},
        {"extrusion",
         std::make_shared<zRcbExtrusionSurface>(profile, zRVector3<double>(0, 1, 1)),
         {0, 6, -2, 2}},
        {"revolution",
         std::make_shared<zRcbRevolutionSurface>(profile, zRcbAxis({0, 0, 0}, {0, 0, 1})),
         {0, 6, 0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int kernel = SurfaceToPkSurface(c.surface.get());
        ASSERT_NE(kernel, 0);
        EXPECT_LT(SurfaceDeviation(*c.surface, kernel, c.box), 1e-9);
        zRPtrWrapper<zRcbSurface*> back = PkSurfaceToSurface(kernel);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetType(), c.surface->GetType());
        EXPECT_LT(SurfaceDeviation(*back, *c.surface, c.box), 1e-9);
    }
}

TEST_F(KernelSessionTest, ConeWithNegativeSemiAngleBecomesTheSameConeOnTheReversedAxis) {
    // A negative semi-angle makes the radius shrink along the axis. Reversing the axis and using
    // +0.3 describes the same cone, and the radius of 2 is kept because the basis point does not
    // move. At height 2 on the original axis both forms have radius 2 - 2 tan 0.3, about 1.38.
    const zRcbCone narrowing(zRcbFrame(), -0.3, 2.0);
    const int kernel = SurfaceToPkSurface(&narrowing);
    ASSERT_NE(kernel, 0);
    PK_CONE_sf_t sf{};
    ASSERT_EQ(PK_CONE_ask(kernel, &sf), PK_ERROR_no_errors);
    EXPECT_NEAR(sf.semi_angle, 0.3, 1e-12);
    EXPECT_NEAR(sf.radius, 2.0, 1e-12);
    EXPECT_NEAR(sf.basis_set.axis.coord[2], -1.0, 1e-12);
    for (double u : {0.0, 1.0, 4.0}) {
        for (double v : {-1.0, 0.0, 2.0}) {
            // Measured as distance to the surface and not at equal parameters, because reversing
            // the axis also changes which point a given u and v denote.
            EXPECT_LT(DistanceToKernelGeometry(kernel, narrowing.Evaluate(u, v)), 1e-9);
        }
    }
}

TEST_F(KernelSessionTest, ConeWithoutRadiusAtItsBasisGetsTheFloorRadiusAndALogLine) {
    vt::EngineHome home;
    // Radius 0 with semi-angle 0.5 puts the basis point at the apex. The conversion keeps the
    // angle but substitutes a radius of 0.01, so the result is deliberately not an exact copy and
    // the log has to say so.
    PK_CONE_sf_t sf{{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}, 0.0, 0.5};
    PK_CONE_t cone = 0;
    ASSERT_EQ(PK_CONE_create(&sf, &cone), PK_ERROR_no_errors);
    zRPtrWrapper<zRcbSurface*> converted = PkSurfaceToSurface(cone);
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->GetType(), zRcbSurfaceCone);
    const auto& result = static_cast<const zRcbCone&>(*converted);
    EXPECT_DOUBLE_EQ(result.Radius(), 0.01);
    EXPECT_DOUBLE_EQ(result.SemiAngle(), 0.5);
    EXPECT_NE(home.logText().find("taken as 0.01"), std::string::npos);
}

TEST_F(KernelSessionTest, SurfacesWithoutABaseLibraryFormGiveNothing) {
    EXPECT_FALSE(PkSurfaceToSurface(0));
    EXPECT_EQ(SurfaceToPkSurface(nullptr), 0);
    // A curve is no surface.
    PK_LINE_sf_t line{{{{0, 0, 0}}, {{1, 0, 0}}}};
    PK_LINE_t tag = 0;
    ASSERT_EQ(PK_LINE_create(&line, &tag), PK_ERROR_no_errors);
    EXPECT_FALSE(PkSurfaceToSurface(tag));
}

TEST_F(KernelSessionTest, TransformsRoundTripWithRotationTranslationAndScale) {
    struct Case {
        const char* name;
        zRXform xform;
    };
    const zRXform rotation = zRXform::RotateAboutAxis(0.7, zRVector3<double>(1, 2, 3));
    // The cases include a uniform scale of 2.5 and a reflection, whose matrix has determinant -1,
    // so neither may be lost or taken for a plain rotation.
    const Case cases[] = {
        {"identity", zRXform()},
        {"translation", zRXform::TranslateXform(zRVector3<double>(1, -2, 3))},
        {"rotation and translation", zRXform(rotation.GetRotation(), zRVector3<double>(4, 5, -6))},
        {"scaled", zRXform(rotation.GetRotation(), zRVector3<double>(1, 0, 2), 2.5)},
        {"reflection",
         zRXform::PlaneReflection(zRPoint3<double>(1, 1, 1), zRVector3<double>(0, 1, 1))},
    };
    // The origin shows the translation alone; the other two points also bring in rotation, scale
    // and handedness.
    const zRPoint3<double> probes[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int transf = -1;
        ASSERT_TRUE(XformToPkTransform(c.xform, &transf));
        ASSERT_NE(transf, 0);
        zRXform back;
        ASSERT_TRUE(PkTransformToXform(transf, back));
        EXPECT_NEAR(back.GetScale(), c.xform.GetScale(), 1e-12);
        for (const auto& p : probes) {
            EXPECT_LT((back * p).DistanceTo(c.xform * p), 1e-9);
        }
    }
}

TEST_F(KernelSessionTest, TransformsTheKernelCannotTakeAnswerFalseWithTagZero) {
    // Starting from -1 proves that a refusal really writes 0 to the output and does not merely
    // leave it untouched. The value is set again before the shear for the same reason.
    int transf = -1;
    EXPECT_FALSE(
        XformToPkTransform(zRXform(zRMatrix3(), zRVector3<double>(1, 0, 0), 1e-9), &transf));
    EXPECT_EQ(transf, 0);
    // A shear is no rotation: the kernel refuses it, and so does the conversion.
    zRMatrix3 shear;
    // With 0.5 off the diagonal two columns have a dot product of 0.5, so the matrix is no longer
    // orthogonal.
    shear(0, 1) = 0.5;
    transf = -1;
    EXPECT_FALSE(XformToPkTransform(zRXform(shear, zRVector3<double>(0, 0, 0)), &transf));
    EXPECT_EQ(transf, 0);
    EXPECT_FALSE(XformToPkTransform(zRXform(), nullptr));
    zRXform xform;
    EXPECT_FALSE(PkTransformToXform(0, xform));
}

namespace {

// The kernel function named by the last refusal the handler saw.
std::string lastRefusedFunction;

// The kernel calls this with nothing but the error, so the name is passed on through a file-level
// variable. It returns the code unchanged, so the failing kernel call still reports its error and
// the conversion can answer false.
PK_ERROR_code_t RecordRefusedFunction(PK_ERROR_sf_t* error) {
    lastRefusedFunction = error->function;
    return error->code;
}

}  // namespace

TEST_F(KernelSessionTest, TransformsComeFromTheRoutineOfTheConfiguredModeller) {
    struct Case {
        QzEngineConfig::QZ_GM_EngineType modeller;
        const char* routine;
    };
    const Case cases[] = {{QzEngineConfig::QZ_GM_Parasolid, "CRETFM"},
                          {QzEngineConfig::QZ_GM_Corvid, "PK_TRANSF_create"},
                          {QzEngineConfig::QZ_GM_CorvidCloud, "PK_TRANSF_create"}};
    // The modeller setting and the registered handler are shared by the whole process, so both are
    // put back at the end. The loop uses EXPECT and not ASSERT, because an early return would skip
    // that.
    const QzEngineConfig::QZ_GM_EngineType saved = QzEngineConfig::gsGMEngineTye;
    PK_ERROR_frustrum_t recording;
    recording.handler_fn = RecordRefusedFunction;
    ASSERT_EQ(PK_ERROR_register_callbacks(recording), PK_ERROR_no_errors);
    zRMatrix3 shear;
    shear(0, 1) = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        QzEngineConfig::gsGMEngineTye = c.modeller;
        int transf = -1;
        EXPECT_TRUE(XformToPkTransform(zRXform(), &transf));
        EXPECT_NE(transf, 0);
        // Cleared for each case so that a name left by the previous one cannot satisfy the check.
        lastRefusedFunction.clear();
        // A successful call never reaches the handler, so a shear is used to provoke a refusal
        // that names the routine chosen. transf still holds the nonzero tag from the call above,
        // so a 0 shows it was overwritten.
        EXPECT_FALSE(XformToPkTransform(zRXform(shear, zRVector3<double>(0, 0, 0)), &transf));
        EXPECT_EQ(transf, 0);
        EXPECT_EQ(lastRefusedFunction, c.routine);
    }
    QzEngineConfig::gsGMEngineTye = saved;
    PK_ERROR_frustrum_t program;
    program.handler_fn = PkErrorHandler;
    PK_ERROR_register_callbacks(program);
}

TEST_F(KernelSessionTest, EdgesBecomeTrimmedCurvesAndFacesBoundedSurfaces) {
    const cvBody block = vt::MakeBlock(2, 2, 2);
    cvEntArray<cvEdge> edges;
    ASSERT_EQ(PK_BODY_ask_edges(block, edges.CountOut(), edges.DataOut()), PK_ERROR_no_errors);
    ASSERT_EQ(edges.Size(), 12);
    for (cvEdge edge : edges) {
        zRPtrWrapper<zRcbTrimmedCurve*> trimmed = EdgeToTrimmedCurve(edge);
        ASSERT_TRUE(trimmed);
        ASSERT_NE(trimmed->Curve(), nullptr);
        EXPECT_EQ(trimmed->Curve()->GetType(), zRcbCurveLine);
        double length = 0.0;
        ASSERT_EQ(trimmed->GetLength(length), zRcbNoError);
        EXPECT_NEAR(length, 2.0, 1e-9);
        PK_VECTOR_t ends[2];
        ASSERT_EQ(
            PK_EDGE_ask_geometry(edge, PK_LOGICAL_false, nullptr, nullptr, ends, nullptr, nullptr),
            PK_ERROR_no_errors);
        // The order of the ends matters: a trimmed curve running the other way would start 2 away
        // from ends[0], although its length would still be right.
        EXPECT_LT(trimmed->StartPoint().DistanceTo(zRPoint3<double>(ends[0].coord)), 1e-9);
        EXPECT_LT(trimmed->EndPoint().DistanceTo(zRPoint3<double>(ends[1].coord)), 1e-9);
    }

    cvEntArray<cvFace> faces;
    ASSERT_EQ(PK_BODY_ask_faces(block, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    ASSERT_EQ(faces.Size(), 6);
    for (cvFace face : faces) {
        zRPtrWrapper<zRcbBoundedSurface*> bounded = FaceToBoundedSurface(face);
        ASSERT_TRUE(bounded);
        ASSERT_NE(bounded->Surface(), nullptr);
        EXPECT_EQ(bounded->Surface()->GetType(), zRcbSurfacePlane);
        const zRcbBoxUV& box = bounded->Box();
        // A plane's parameters measure length, so the box of a 2 by 2 face must span 2 both ways,
        // wherever the plane's origin lies.
        EXPECT_NEAR(box.UHigh() - box.ULow(), 2.0, 1e-9);
        EXPECT_NEAR(box.VHigh() - box.VLow(), 2.0, 1e-9);
        // The face normal points out of the block, whichever way its plane faces.
        const zRPoint3<double> middle = bounded->MidPoint();
        // The point (0, 0, 1) is the centre of the block, which stands on z = 0. A face's middle
        // lies 1 away from it, so the dot product below is about 1 for an outward normal and about
        // -1 for an inward one.
        const zRVector3<double> outward = middle - zRPoint3<double>(0, 0, 1);
        EXPECT_GT(bounded->Normal(box.UMiddle(), box.VMiddle()).Dot(outward), 0.9);
    }
    // A body is a live entity of the wrong class, and 0 is no entity at all; both must give an
    // empty result.
    EXPECT_FALSE(EdgeToTrimmedCurve(block));
    EXPECT_FALSE(FaceToBoundedSurface(0));
}
