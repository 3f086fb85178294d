// Surfaces of the modelling layer: standard forms round trip, refusals, swept, spun and offset
// surfaces, evaluation with normals against closed forms, parameters of a point, uv boxes.
#include "GeometryHelpers.h"
#include "support/NothingChanged.h"

#include "EntityTable.h"

#include <Geom_ConicalSurface.hxx>
#include <Geom_Plane.hxx>
#include <gp_Ax3.hxx>

using namespace vt;

namespace {

// Adds nothing to the session fixture it derives from. The tests share no surfaces: each makes its
// own through the PK create calls, reads them back through the matching ask or evaluation calls,
// and compares the answer with numbers worked out by hand. The base supplies partition_, which the
// refusal test needs to show that a failed create leaves the model as it was.
class PKSurfaceTest : public LayerSessionTest {};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and so can't
// stand in a function that returns one. If the create fails the test is marked failed and the
// caller carries on with whatever tag was left, 0 at the start.
PK_SURF_t MakeSphere(PK_AXIS2_sf_t basis, double radius) {
    PK_SPHERE_sf_t form{basis, radius};
    PK_SPHERE_t sphere = 0;
    EXPECT_EQ(PK_SPHERE_create(&form, &sphere), PK_ERROR_no_errors);
    return sphere;
}

}  // namespace

TEST_F(PKSurfaceTest, AnalyticFormsComeBackAsCreated) {
    // The tilted basis matters as much as the world one: a create or ask that dropped the location
    // or the axes could still look right in world position.
    for (PK_AXIS2_sf_t basis : {WorldBasis(), TiltedBasis()}) {
        SCOPED_TRACE(basis.location.coord[0]);
        // Each form has a second, zeroed copy for the answer, so a matching value can only have
        // been written by the ask call.
        PK_PLANE_sf_t plane{basis}, planeBack{};
        PK_CYL_sf_t cyl{basis, 1.5}, cylBack{};
        PK_CONE_sf_t cone{basis, 0.75, 0.4}, coneBack{};
        PK_SPHERE_sf_t sphere{basis, 2.0}, sphereBack{};
        PK_TORUS_sf_t torus{basis, 5.0, 1.0}, torusBack{};
        // The order of the tags (plane, cylinder, cone, sphere, torus) is also the order of the
        // expected classes further down; a new surface type has to be added at the same place in
        // both.
        PK_SURF_t tags[5] = {};
        ASSERT_EQ(PK_PLANE_create(&plane, &tags[0]), PK_ERROR_no_errors);
        ASSERT_EQ(PK_CYL_create(&cyl, &tags[1]), PK_ERROR_no_errors);
        ASSERT_EQ(PK_CONE_create(&cone, &tags[2]), PK_ERROR_no_errors);
        ASSERT_EQ(PK_SPHERE_create(&sphere, &tags[3]), PK_ERROR_no_errors);
        ASSERT_EQ(PK_TORUS_create(&torus, &tags[4]), PK_ERROR_no_errors);
        ASSERT_EQ(PK_PLANE_ask(tags[0], &planeBack), PK_ERROR_no_errors);
        ASSERT_EQ(PK_CYL_ask(tags[1], &cylBack), PK_ERROR_no_errors);
        ASSERT_EQ(PK_CONE_ask(tags[2], &coneBack), PK_ERROR_no_errors);
        ASSERT_EQ(PK_SPHERE_ask(tags[3], &sphereBack), PK_ERROR_no_errors);
        ASSERT_EQ(PK_TORUS_ask(tags[4], &torusBack), PK_ERROR_no_errors);
        EXPECT_TRUE(SameBasis(planeBack.basis_set, basis));
        EXPECT_TRUE(SameBasis(cylBack.basis_set, basis));
        // Sizes are compared to within a few units in the last place, which EXPECT_DOUBLE_EQ
        // allows, so a radius must not pass through lossy arithmetic between create and ask.
        EXPECT_DOUBLE_EQ(cylBack.radius, 1.5);
        EXPECT_TRUE(SameBasis(coneBack.basis_set, basis));
        EXPECT_DOUBLE_EQ(coneBack.radius, 0.75);
        EXPECT_DOUBLE_EQ(coneBack.semi_angle, 0.4);
        EXPECT_TRUE(SameBasis(sphereBack.basis_set, basis));
        EXPECT_DOUBLE_EQ(sphereBack.radius, 2.0);
        EXPECT_TRUE(SameBasis(torusBack.basis_set, basis));
        EXPECT_DOUBLE_EQ(torusBack.major_radius, 5.0);
        EXPECT_DOUBLE_EQ(torusBack.minor_radius, 1.0);

        const PK_CLASS_t expected[5] = {PK_CLASS_plane, PK_CLASS_cyl, PK_CLASS_cone,
                                        PK_CLASS_sphere, PK_CLASS_torus};
        for (int i = 0; i < 5; ++i) {
            PK_CLASS_t cls = 0;
            PK_ENTITY_ask_class(tags[i], &cls);
            EXPECT_EQ(cls, expected[i]);
        }
        // tags[1] is the cylinder. Asking it for a sphere form has to be answered with an error
        // about the class, even though both forms hold a basis and a radius and could be mistaken
        // for each other.
        PK_SPHERE_sf_t wrong{};
        EXPECT_EQ(PK_SPHERE_ask(tags[1], &wrong), PK_ERROR_wrong_class);
    }
}

// Global because the case lambdas below must convert to plain function pointers, which only
// lambdas without captures do. The test sets it before it runs the cases.
PK_LINE_t g_profile = 0;

TEST_F(PKSurfaceTest, InvalidFormsAreRefused) {
    struct Case {
        const char* name;
        // Writes the new tag through its argument and returns the PK code, so the loop can check
        // both for each case.
        PK_ERROR_code_t (*create)(PK_SURF_t*);
    };
    // The lambdas read g_profile when they are called, not when the table is built, so the table
    // may stand before the line that creates the profile.
    static const Case cases[] = {
        {"cylinder radius 0",
         [](PK_SURF_t* t) {
             PK_CYL_sf_t f{WorldBasis(), 0};
             return PK_CYL_create(&f, t);
         }},
        {"cone angle 0",
         [](PK_SURF_t* t) {
             // With no opening angle the sides would be parallel, which is a cylinder and not a
             // cone.
             PK_CONE_sf_t f{WorldBasis(), 1, 0};
             return PK_CONE_create(&f, t);
         }},
        {"cone angle negative",
         [](PK_SURF_t* t) {
             // The create call takes no negative angle, although a cone that narrows along its
             // axis can exist in the layer. The last test of these surfaces shows how such a cone
             // is answered with a positive angle.
             PK_CONE_sf_t f{WorldBasis(), 1, -0.3};
             return PK_CONE_create(&f, t);
         }},
        {"cone angle right",
         [](PK_SURF_t* t) {
             // At a right angle the cone would open out flat into a plane, and the tangent of the
             // angle has no finite value.
             PK_CONE_sf_t f{WorldBasis(), 1, M_PI / 2};
             return PK_CONE_create(&f, t);
         }},
        {"cone radius negative",
         [](PK_SURF_t* t) {
             PK_CONE_sf_t f{WorldBasis(), -1, 0.3};
             return PK_CONE_create(&f, t);
         }},
        {"sphere radius negative",
         [](PK_SURF_t* t) {
             PK_SPHERE_sf_t f{WorldBasis(), -2};
             return PK_SPHERE_create(&f, t);
         }},
        {"torus minor 0",
         [](PK_SURF_t* t) {
             PK_TORUS_sf_t f{WorldBasis(), 3, 0};
             return PK_TORUS_create(&f, t);
         }},
        {"plane axis zero",
         [](PK_SURF_t* t) {
             // The reference direction (1, 0, 0) is good here, so the refusal must come from the
             // zero axis alone.
             PK_PLANE_sf_t f{Axis2(Vec(0, 0, 0), Vec(0, 0, 0), Vec(1, 0, 0))};
             return PK_PLANE_create(&f, t);
         }},
        {"swept direction zero",
         [](PK_SURF_t* t) {
             // The length is 5e-14 and not exactly 0, so the case also shows that the direction is
             // judged against a tolerance. A plain comparison with zero would let it through.
             PK_SWEPT_sf_t f{g_profile, Vec(0, 0, 5e-14)};
             return PK_SWEPT_create(&f, t);
         }},
    };
    // The swept case's profile, made before the refusals so that it is no change of theirs.
    PK_LINE_sf_t profile{Axis1(Vec(0, 0, 0), Vec(1, 0, 0))};
    ASSERT_EQ(PK_LINE_create(&profile, &g_profile), PK_ERROR_no_errors);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_SURF_t surface = 0;
        // Two promises are checked for each refusal: the partition is the same before and after,
        // and the output tag keeps its 0, so a caller can't pick up a half-made surface.
        EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(c.create(&surface), PK_ERROR_bad_value));
        EXPECT_EQ(surface, 0);
    }
    // A cone of radius 0 at its basis point (its apex) is a valid cone.
    PK_CONE_sf_t apex{WorldBasis(), 0.0, 0.5};
    // Marks the edge of the radius rule: -1 is refused in the table above while exactly 0 is
    // accepted, because the angle alone still defines the cone.
    PK_CONE_t cone = 0;
    EXPECT_EQ(PK_CONE_create(&apex, &cone), PK_ERROR_no_errors);
}

TEST_F(PKSurfaceTest, SweptSpunAndOffsetSurfacesAnswerTheirParts) {
    // The circle has its centre at (3, 0, 0), its axis along y and radius 1, so it lies in the xz
    // plane and runs from x = 2 to x = 4. Its start point, in the reference direction, is (4, 0,
    // 0).
    PK_CIRCLE_sf_t circleForm{Axis2(Vec(3, 0, 0), Vec(0, 1, 0), Vec(1, 0, 0)), 1.0};
    PK_CIRCLE_t circle = 0;
    ASSERT_EQ(PK_CIRCLE_create(&circleForm, &circle), PK_ERROR_no_errors);

    PK_SWEPT_sf_t swept{circle, Vec(0, 0, 2)};
    PK_SWEPT_t sweptTag = 0;
    ASSERT_EQ(PK_SWEPT_create(&swept, &sweptTag), PK_ERROR_no_errors);
    PK_SWEPT_sf_t sweptBack{};
    ASSERT_EQ(PK_SWEPT_ask(sweptTag, &sweptBack), PK_ERROR_no_errors);
    // The sweep was given as (0, 0, 2) and is answered as (0, 0, 1): only the direction is kept,
    // normalised. Code that needs the length of the sweep has to keep it itself.
    EXPECT_TRUE(SameVector(sweptBack.direction, Vec(0, 0, 1)));
    PK_CIRCLE_sf_t sweptCurve{};
    // The profile is compared by asking the returned curve for its form, not by comparing its tag
    // with the circle's, so the test doesn't depend on whether the layer hands back the same
    // entity.
    ASSERT_EQ(PK_CIRCLE_ask(sweptBack.curve, &sweptCurve), PK_ERROR_no_errors);
    EXPECT_TRUE(SameBasis(sweptCurve.basis_set, circleForm.basis_set));

    // Turning the circle about the z axis, which it doesn't touch, gives a ring whose tube has
    // radius 1 and whose centre line has radius 3.
    PK_SPUN_sf_t spun{circle, Axis1(Vec(0, 0, 0), Vec(0, 0, 1))};
    PK_SPUN_t spunTag = 0;
    ASSERT_EQ(PK_SPUN_create(&spun, &spunTag), PK_ERROR_no_errors);
    PK_SPUN_sf_t spunBack{};
    ASSERT_EQ(PK_SPUN_ask(spunTag, &spunBack), PK_ERROR_no_errors);
    EXPECT_TRUE(SameVector(spunBack.axis.axis, Vec(0, 0, 1)));
    EXPECT_TRUE(SameVector(spunBack.axis.location, Vec(0, 0, 0)));
    PK_CLASS_t cls = 0;
    PK_ENTITY_ask_class(spunBack.curve, &cls);
    EXPECT_EQ(cls, PK_CLASS_circle);

    PK_SURF_t sphere = MakeSphere(WorldBasis(), 2.0);
    PK_OFFSET_sf_t offset{sphere, 0.5};
    PK_OFFSET_t offsetTag = 0;
    ASSERT_EQ(PK_OFFSET_create(&offset, &offsetTag), PK_ERROR_no_errors);
    PK_OFFSET_sf_t offsetBack{};
    ASSERT_EQ(PK_OFFSET_ask(offsetTag, &offsetBack), PK_ERROR_no_errors);
    EXPECT_DOUBLE_EQ(offsetBack.offset_distance, 0.5);
    PK_SPHERE_sf_t underlying{};
    // The answered underlying surface must still be the sphere of radius 2, with the distance
    // reported apart from it. Folding the two into a sphere of radius 2.5 would give the same
    // points but fail here.
    ASSERT_EQ(PK_SPHERE_ask(offsetBack.underlying_surface, &underlying), PK_ERROR_no_errors);
    EXPECT_DOUBLE_EQ(underlying.radius, 2.0);

    // The offset sphere lies 2.5 from the centre; the spun circle makes a torus of radii 3 and 1.
    PK_VECTOR_t p[1], normal;
    // The parameters are arbitrary, since each point of the offset sphere has the same distance
    // from the centre. With both derivative orders 0 only the position is written, so one element
    // is enough.
    ASSERT_EQ(PK_SURF_eval_with_normal(offsetTag, PK_UV_t{{0.7, 0.2}}, 0, 0, PK_LOGICAL_false, p,
                                       &normal),
              PK_ERROR_no_errors);
    EXPECT_NEAR(Pnt(p[0]).Distance(gp::Origin()), 2.5, 1e-12);
    // u is the angle turned about the axis and v the parameter on the circle. v = 0 is the
    // circle's start (4, 0, 0), and a quarter turn about z takes it to (0, 4, 0).
    ASSERT_EQ(PK_SURF_eval_with_normal(spunTag, PK_UV_t{{M_PI / 2, 0.0}}, 0, 0, PK_LOGICAL_false, p,
                                       &normal),
              PK_ERROR_no_errors);
    EXPECT_TRUE(SameVector(p[0], Vec(0, 4, 0)));
}

TEST_F(PKSurfaceTest, EvaluationMatchesClosedFormsWithOutwardNormals) {
    PK_SURF_t sphere = MakeSphere(WorldBasis(), 2.0);
    PK_CYL_sf_t cylForm{WorldBasis(), 3.0};
    PK_CYL_t cyl = 0;
    ASSERT_EQ(PK_CYL_create(&cylForm, &cyl), PK_ERROR_no_errors);
    PK_PLANE_sf_t planeForm{TiltedBasis()};
    PK_PLANE_t plane = 0;
    ASSERT_EQ(PK_PLANE_create(&planeForm, &plane), PK_ERROR_no_errors);

    // The first pair is the start of both parameters. The last has u = 4.0, past half a turn, and
    // a negative v, so a wrong sign in sine or cosine that cancels in the first quadrant shows up.
    for (auto [u, v] : {std::pair{0.0, 0.0}, std::pair{1.0, 0.5}, std::pair{4.0, -1.2}}) {
        SCOPED_TRACE(u);
        // Four vectors are needed for orders 1 and 1: (1 + 1) * (1 + 1). Raising either order in
        // the call below means enlarging this array as well.
        PK_VECTOR_t p[4], normal;
        ASSERT_EQ(
            PK_SURF_eval_with_normal(sphere, PK_UV_t{{u, v}}, 1, 1, PK_LOGICAL_false, p, &normal),
            PK_ERROR_no_errors);
        // The unit vector from the centre to the point. Scaled by the radius 2 it is the expected
        // position, and unscaled it is the expected normal, which is how the test fixes the normal
        // as pointing outwards.
        PK_VECTOR_t radial = Vec(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v));
        EXPECT_TRUE(
            SameVector(p[0], Vec(2 * radial.coord[0], 2 * radial.coord[1], 2 * radial.coord[2])));
        EXPECT_TRUE(SameVector(normal, radial));
        // p[1] is d/du, p[2] d/dv, p[3] d2/dudv.
        EXPECT_TRUE(SameVector(
            p[1], Vec(-2 * std::cos(v) * std::sin(u), 2 * std::cos(v) * std::cos(u), 0)));
        // The derivatives are those of the closed form 2 * (cos v cos u, cos v sin u, sin v). At u
        // = v = 0 that gives d/du = (0, 2, 0), d/dv = (0, 0, 2) and a mixed derivative of zero.
        EXPECT_TRUE(SameVector(p[2], Vec(-2 * std::sin(v) * std::cos(u),
                                         -2 * std::sin(v) * std::sin(u), 2 * std::cos(v))));
        EXPECT_TRUE(SameVector(
            p[3], Vec(2 * std::sin(v) * std::sin(u), -2 * std::sin(v) * std::cos(u), 0)));

        ASSERT_EQ(
            PK_SURF_eval_with_normal(cyl, PK_UV_t{{u, v}}, 0, 0, PK_LOGICAL_false, p, &normal),
            PK_ERROR_no_errors);
        // v is the height along the axis in model units and isn't scaled by the radius, while u is
        // the angle.
        EXPECT_TRUE(SameVector(p[0], Vec(3 * std::cos(u), 3 * std::sin(u), v)));
        EXPECT_TRUE(SameVector(normal, Vec(std::cos(u), std::sin(u), 0)));

        ASSERT_EQ(
            PK_SURF_eval_with_normal(plane, PK_UV_t{{u, v}}, 0, 0, PK_LOGICAL_false, p, &normal),
            PK_ERROR_no_errors);
        // Compares with the axis of the tilted form for each pair, so the normal must neither vary
        // over the plane nor fall back to the world z axis.
        EXPECT_TRUE(SameVector(normal, planeForm.basis_set.axis));
    }
    // At the poles the normal is the limit: along the axis.
    PK_VECTOR_t p[1], normal;
    // At v = pi / 2 the derivative in u vanishes, because cos v is 0, so the cross product of the
    // two derivatives gives no direction. The tolerance is wider here than in the other
    // comparisons for that reason.
    ASSERT_EQ(PK_SURF_eval_with_normal(sphere, PK_UV_t{{0.3, M_PI / 2}}, 0, 0, PK_LOGICAL_false, p,
                                       &normal),
              PK_ERROR_no_errors);
    EXPECT_TRUE(SameVector(normal, Vec(0, 0, 1), 1e-6));
    // A true flag is refused as unsupported and not quietly ignored, so a caller who sets it
    // learns that the derivatives weren't laid out as asked.
    EXPECT_EQ(PK_SURF_eval_with_normal(sphere, PK_UV_t{{0, 0}}, 0, 0, PK_LOGICAL_true, p, &normal),
              PK_ERROR_unsupported);
    // Order 5 in u is above what the evaluator takes. It is refused as a bad value, which differs
    // from the unsupported answer for the flag.
    EXPECT_EQ(PK_SURF_eval_with_normal(sphere, PK_UV_t{{0, 0}}, 5, 0, PK_LOGICAL_false, p, &normal),
              PK_ERROR_bad_value);
}

TEST_F(PKSurfaceTest, ParametersOfAPointAndParameterRanges) {
    // The tilted basis makes sure the point is brought into the sphere's own frame before its
    // angles are worked out.
    PK_SURF_t sphere = MakeSphere(TiltedBasis(), 2.0);
    PK_VECTOR_t p[1], normal;
    ASSERT_EQ(
        PK_SURF_eval_with_normal(sphere, PK_UV_t{{1.1, 0.4}}, 0, 0, PK_LOGICAL_false, p, &normal),
        PK_ERROR_no_errors);
    // A point off the surface along the normal projects back to the same parameters.
    PK_VECTOR_t off = Vec(p[0].coord[0] + normal.coord[0], p[0].coord[1] + normal.coord[1],
                          p[0].coord[2] + normal.coord[2]);
    PK_UV_t uv{};
    // The point is 3 from the centre, the radius 2 plus the unit normal. Moving along the normal
    // changes only that distance and not the two angles, so the answer must be 1.1 and 0.4 again.
    ASSERT_EQ(PK_SURF_parameterise_vector(sphere, off, &uv), PK_ERROR_no_errors);
    EXPECT_NEAR(uv.param[0], 1.1, 1e-7);
    EXPECT_NEAR(uv.param[1], 0.4, 1e-7);

    int result = 0;
    PK_range_vector_r_t range{};
    // The same point asked for its distance: 3 from the centre less the radius 2 gives 1.
    ASSERT_EQ(PK_GEOM_range_vector(sphere, off, nullptr, &result, &range), PK_ERROR_no_errors);
    EXPECT_EQ(result, PK_range_result_found_c);
    EXPECT_NEAR(range.distance, 1.0, 1e-9);

    PK_UVBOX_t box{};
    ASSERT_EQ(PK_SURF_ask_uvbox(sphere, &box), PK_ERROR_no_errors);
    // The box is ordered low u, low v, high u, high v: u makes a full turn from 0 while v runs
    // from pole to pole.
    const double expected[4] = {0, -M_PI / 2, 2 * M_PI, M_PI / 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(box.param[i], expected[i], 1e-12);
    PK_PARAM_sf_t params[2];
    ASSERT_EQ(PK_SURF_ask_params(sphere, params), PK_ERROR_no_errors);
    // params[0] describes u and params[1] describes v. Only u closes on itself; v ends at the
    // poles.
    EXPECT_TRUE(params[0].is_periodic);
    EXPECT_NEAR(params[0].period, 2 * M_PI, 1e-12);
    EXPECT_FALSE(params[1].is_periodic);

    PK_PLANE_sf_t planeForm{WorldBasis()};
    PK_PLANE_t plane = 0;
    ASSERT_EQ(PK_PLANE_create(&planeForm, &plane), PK_ERROR_no_errors);
    // A caller that loops over surfaces of mixed types must be ready for this error, because a
    // plane has no finite box to answer.
    EXPECT_EQ(PK_SURF_ask_uvbox(plane, &box), PK_ERROR_bad_value);  // unbounded
}

// Surfaces left by modelling operations may narrow along their axis or run left-handed; their
// forms are answered so that evaluation still agrees with them.
TEST_F(PKSurfaceTest, SurfacesFromOperationsAnswerConsistentForms) {
    gp_Ax3 frame(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    // The surface is put into the layer straight from Open CASCADE, since PK_CONE_create refuses a
    // negative angle. With -0.3 the radius shrinks from 2 at z = 1 as the surface goes up.
    PK_SURF_t narrowing = qzmodel::CreateSurfaceEntity(new Geom_ConicalSurface(frame, -0.3, 2.0));
    PK_CONE_sf_t cone{};
    ASSERT_EQ(PK_CONE_ask(narrowing, &cone), PK_ERROR_no_errors);
    EXPECT_DOUBLE_EQ(cone.semi_angle, 0.3);
    // A cone narrowing upwards is the same surface as one widening downwards, so the answer turns
    // the axis over and makes the angle positive. The radius stays 2 because the basis point
    // hasn't moved.
    EXPECT_TRUE(SameVector(cone.basis_set.axis, Vec(0, 0, -1)));
    EXPECT_DOUBLE_EQ(cone.radius, 2.0);
    // The asked form makes the same cone: a point of the original lies on the remade one.
    PK_CONE_t remade = 0;
    ASSERT_EQ(PK_CONE_create(&cone, &remade), PK_ERROR_no_errors);
    PK_VECTOR_t p[1], normal;
    // At v = 1.5 the radius is 2 - 1.5 * sin 0.3, about 1.557, at height 1 + 1.5 * cos 0.3, about
    // 2.433. The check below uses distance and not parameters, because turning the axis over also
    // changes what u and v mean.
    ASSERT_EQ(PK_SURF_eval_with_normal(narrowing, PK_UV_t{{0.8, 1.5}}, 0, 0, PK_LOGICAL_false, p,
                                       &normal),
              PK_ERROR_no_errors);
    int result = 0;
    PK_range_vector_r_t range{};
    ASSERT_EQ(PK_GEOM_range_vector(remade, p[0], nullptr, &result, &range), PK_ERROR_no_errors);
    EXPECT_NEAR(range.distance, 0.0, 1e-9);

    gp_Ax3 leftHanded(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    // Reversing y leaves the frame's z direction at (0, 0, 1) but makes x cross y point to (0, 0,
    // -1), and that product is the normal the surface evaluates to.
    leftHanded.YReverse();
    PK_SURF_t mirrored = qzmodel::CreateSurfaceEntity(new Geom_Plane(leftHanded));
    PK_PLANE_sf_t plane{};
    ASSERT_EQ(PK_PLANE_ask(mirrored, &plane), PK_ERROR_no_errors);
    ASSERT_EQ(
        PK_SURF_eval_with_normal(mirrored, PK_UV_t{{0, 0}}, 0, 0, PK_LOGICAL_false, p, &normal),
        PK_ERROR_no_errors);
    // Answering the frame's own z direction would contradict the evaluated normal. The form has to
    // follow the evaluation, so the axis comes back as (0, 0, -1).
    EXPECT_TRUE(SameVector(plane.basis_set.axis, normal));
    EXPECT_TRUE(SameVector(plane.basis_set.axis, Vec(0, 0, -1)));
}
