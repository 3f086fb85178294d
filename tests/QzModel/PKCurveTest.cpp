// Curves of the modelling layer: standard forms round trip, refusals, evaluation against closed
// forms, B-curves of every degree with their periodic retry, length, intersection, projection.
#include "GeometryHelpers.h"
#include "support/NothingChanged.h"

#include "EntityTable.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <vector>

using namespace vt;

namespace {

// Checks curve entities by making them through the PK calls and comparing the answers with values
// known beforehand. BCurveArrays holds the arrays of a B-curve, its Form gives a record that
// points into them, and FreedArrays takes the arrays an ask hands back and frees them at the end
// of its scope. Expected points come from formulas, from numbers worked by hand or from a
// Geom_BSplineCurve built beside the entity. Creates that must be refused are also checked for
// leaving the partition unchanged.
class PKCurveTest : public LayerSessionTest {};

PK_CURVE_t MakeLine(PK_VECTOR_t location, PK_VECTOR_t axis) {
    PK_LINE_sf_t form{Axis1(location, axis)};
    PK_LINE_t line = 0;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. A failed create is reported and the caller goes on with whatever tag is there.
    EXPECT_EQ(PK_LINE_create(&form, &line), PK_ERROR_no_errors);
    return line;
}

PK_CURVE_t MakeCircle(PK_AXIS2_sf_t basis, double radius) {
    PK_CIRCLE_sf_t form{basis, radius};
    PK_CIRCLE_t circle = 0;
    EXPECT_EQ(PK_CIRCLE_create(&form, &circle), PK_ERROR_no_errors);
    return circle;
}

// A B-curve form over caller-owned arrays.
struct BCurveArrays {
    int degree = 3;
    bool rational = false;
    bool periodic = false;
    std::vector<double> vertices;
    std::vector<int> multiplicities;
    std::vector<double> knots;
    // The record borrows the vectors and copies their sizes. This object must outlive its use, and
    // after a vector is replaced or resized the record has to be made again.
    PK_BCURVE_sf_t Form() {
        PK_BCURVE_sf_t form{};
        form.degree = degree;
        form.vertex_dim = rational ? 4 : 3;
        // Counts vertices, not numbers: 12 values are 4 plain vertices, but 3 rational ones, which
        // carry a weight as a fourth value.
        form.n_vertices = static_cast<int>(vertices.size()) / form.vertex_dim;
        form.is_rational = rational;
        form.vertex = vertices.data();
        form.form = PK_BCURVE_form_unset_c;
        form.n_knots = static_cast<int>(knots.size());
        form.knot_mult = multiplicities.data();
        form.knot = knots.data();
        form.knot_type = PK_knot_unset_c;
        form.is_periodic = periodic;
        form.is_closed = PK_LOGICAL_false;
        form.self_intersecting = PK_self_intersect_unset_c;
        return form;
    }
};

// Reads poles, knots and multiplicities with OCCT's indices, which start at 1. Weights are not
// carried over, so the result stands for the curve only if it is not rational.
BCurveArrays ArraysOf(const Geom_BSplineCurve& curve) {
    BCurveArrays arrays;
    arrays.degree = curve.Degree();
    arrays.periodic = curve.IsPeriodic();
    for (int i = 1; i <= curve.NbPoles(); ++i) {
        gp_Pnt p = curve.Pole(i);
        arrays.vertices.insert(arrays.vertices.end(), {p.X(), p.Y(), p.Z()});
    }
    for (int i = 1; i <= curve.NbKnots(); ++i) {
        arrays.knots.push_back(curve.Knot(i));
        arrays.multiplicities.push_back(curve.Multiplicity(i));
    }
    return arrays;
}

// A smooth closed cubic: periodic over eight poles round the unit circle, squashed in y.
Handle(Geom_BSplineCurve) PeriodicCubic() {
    TColgp_Array1OfPnt poles(1, 8);
    for (int i = 0; i < 8; ++i)
        poles.SetValue(i + 1, gp_Pnt(std::cos(i * M_PI / 4), 0.5 * std::sin(i * M_PI / 4), 0));
    // Nine simple knots 0 to 8 give a period of 8. A periodic curve needs as many poles as the
    // multiplicities add up to without the last knot, which is 8 here.
    TColStd_Array1OfReal knots(1, 9);
    TColStd_Array1OfInteger mults(1, 9);
    for (int i = 0; i < 9; ++i)
        knots.SetValue(i + 1, i), mults.SetValue(i + 1, 1);
    return new Geom_BSplineCurve(poles, knots, mults, 3, true);
}

// Multiplying before dividing keeps each step a whole number. For n = 4 and k = 2 the value goes
// 1, then 1 * 3 / 1 = 3, then 3 * 4 / 2 = 6.
double Binomial(int n, int k) {
    double value = 1.0;
    for (int i = 1; i <= k; ++i)
        value = value * (n - k + i) / i;
    return value;
}

// Owns the arrays a B-curve ask fills in. Use one object per ask, since a second ask into the same
// form would lose the first arrays, and do not copy it, since both copies would free them.
struct FreedArrays {
    PK_BCURVE_sf_t form{};
    ~FreedArrays() {
        PK_MEMORY_free(form.vertex);
        PK_MEMORY_free(form.knot);
        PK_MEMORY_free(form.knot_mult);
    }
};

}  // namespace

// ---------------------------------------------------------------- standard forms
TEST_F(PKCurveTest, StandardFormsComeBackAsCreated) {
    for (PK_AXIS2_sf_t basis : {WorldBasis(), TiltedBasis()}) {
        SCOPED_TRACE(basis.location.coord[0]);
        // A line has a location and an axis but no reference direction, so those two are compared
        // one by one below, while the circle and the ellipse compare a whole basis.
        PK_LINE_sf_t line{Axis1(basis.location, basis.axis)}, lineBack{};
        PK_CIRCLE_sf_t circle{basis, 2.5}, circleBack{};
        PK_ELLIPSE_sf_t ellipse{basis, 3.0, 1.25}, ellipseBack{};
        PK_LINE_t l = 0;
        PK_CIRCLE_t c = 0;
        PK_ELLIPSE_t e = 0;
        ASSERT_EQ(PK_LINE_create(&line, &l), PK_ERROR_no_errors);
        ASSERT_EQ(PK_CIRCLE_create(&circle, &c), PK_ERROR_no_errors);
        ASSERT_EQ(PK_ELLIPSE_create(&ellipse, &e), PK_ERROR_no_errors);
        ASSERT_EQ(PK_LINE_ask(l, &lineBack), PK_ERROR_no_errors);
        ASSERT_EQ(PK_CIRCLE_ask(c, &circleBack), PK_ERROR_no_errors);
        ASSERT_EQ(PK_ELLIPSE_ask(e, &ellipseBack), PK_ERROR_no_errors);
        EXPECT_TRUE(SameVector(lineBack.basis_set.location, line.basis_set.location));
        EXPECT_TRUE(SameVector(lineBack.basis_set.axis, line.basis_set.axis));
        EXPECT_TRUE(SameBasis(circleBack.basis_set, basis));
        EXPECT_DOUBLE_EQ(circleBack.radius, 2.5);
        EXPECT_TRUE(SameBasis(ellipseBack.basis_set, basis));
        EXPECT_DOUBLE_EQ(ellipseBack.R1, 3.0);
        EXPECT_DOUBLE_EQ(ellipseBack.R2, 1.25);

        PK_CLASS_t classes[3] = {};
        PK_ENTITY_ask_class(l, &classes[0]);
        PK_ENTITY_ask_class(c, &classes[1]);
        PK_ENTITY_ask_class(e, &classes[2]);
        EXPECT_EQ(classes[0], PK_CLASS_line);
        EXPECT_EQ(classes[1], PK_CLASS_circle);
        EXPECT_EQ(classes[2], PK_CLASS_ellipse);
    }
}

TEST_F(PKCurveTest, ANonUnitAxisIsNormalised) {
    // The length 7 carries no meaning for a line. The axis has to come back as (0, 0, 7) / 7 = (0,
    // 0, 1).
    PK_LINE_t line = MakeLine(Vec(0, 0, 0), Vec(0, 0, 7));
    PK_LINE_sf_t back{};
    ASSERT_EQ(PK_LINE_ask(line, &back), PK_ERROR_no_errors);
    EXPECT_TRUE(SameVector(back.basis_set.axis, Vec(0, 0, 1)));
}

TEST_F(PKCurveTest, InvalidFormsAreRefusedWithoutAnEntity) {
    struct Case {
        const char* name;
        // Each row makes its own record and calls its own create function, so that lines and
        // circles fit into one table. The pointer form works because the lambdas capture nothing.
        PK_ERROR_code_t (*create)(PK_CURVE_t*);
        PK_ERROR_code_t expected;
    };
    static const Case cases[] = {
        {"zero line axis",
         [](PK_CURVE_t* t) {
             PK_LINE_sf_t f{Axis1(Vec(0, 0, 0), Vec(0, 0, 0))};
             return PK_LINE_create(&f, t);
         },
         PK_ERROR_bad_value},
        {"tiny line axis",
         [](PK_CURVE_t* t) {
             // The axis is not zero but too short to give a reliable direction, so a test against
             // exactly zero would not be enough to refuse it.
             PK_LINE_sf_t f{Axis1(Vec(0, 0, 0), Vec(1e-13, 0, 0))};
             return PK_LINE_create(&f, t);
         },
         PK_ERROR_bad_value},
        {"nan location",
         [](PK_CURVE_t* t) {
             PK_LINE_sf_t f{Axis1(Vec(NAN, 0, 0), Vec(1, 0, 0))};
             return PK_LINE_create(&f, t);
         },
         PK_ERROR_bad_value},
        {"circle radius 0",
         [](PK_CURVE_t* t) {
             PK_CIRCLE_sf_t f{WorldBasis(), 0.0};
             return PK_CIRCLE_create(&f, t);
         },
         PK_ERROR_bad_value},
        {"negative circle radius",
         [](PK_CURVE_t* t) {
             PK_CIRCLE_sf_t f{WorldBasis(), -1.0};
             return PK_CIRCLE_create(&f, t);
         },
         PK_ERROR_bad_value},
        {"ref not perpendicular",
         [](PK_CURVE_t* t) {
             // The product of axis and reference direction is 0.1 and not 0, so the two do not
             // span a proper frame.
             PK_CIRCLE_sf_t f{Axis2(Vec(0, 0, 0), Vec(0, 0, 1), Vec(1, 0, 0.1)), 1.0};
             return PK_CIRCLE_create(&f, t);
         },
         PK_ERROR_bad_value},
        {"null form", [](PK_CURVE_t* t) { return PK_LINE_create(nullptr, t); },
         PK_ERROR_null_argument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_CURVE_t curve = 0;
        EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(c.create(&curve), c.expected));
        // A refused create must not hand out a tag, so the variable keeps the 0 it was given
        // above.
        EXPECT_EQ(curve, 0);
    }
}

TEST_F(PKCurveTest, AskingTheWrongFamilyOrADeadTagFails) {
    PK_CURVE_t line = MakeLine(Vec(0, 0, 0), Vec(1, 0, 0));
    PK_CIRCLE_sf_t circle{};
    EXPECT_EQ(PK_CIRCLE_ask(line, &circle), PK_ERROR_wrong_class);
    ASSERT_EQ(PK_ENTITY_delete(1, &line), PK_ERROR_no_errors);
    PK_LINE_sf_t form{};
    // The entity is gone by now, so the answer must be bad_tag. Before the delete the same tag got
    // wrong_class from the circle's ask.
    EXPECT_EQ(PK_LINE_ask(line, &form), PK_ERROR_bad_tag);
    PK_VECTOR_t p[1];
    EXPECT_EQ(PK_CURVE_eval(line, 0.0, 0, p), PK_ERROR_bad_tag);
}

// ---------------------------------------------------------------- evaluation
TEST_F(PKCurveTest, CircleAndEllipseEvaluateToTheirClosedForms) {
    PK_AXIS2_sf_t basis = TiltedBasis();
    gp_Pnt centre = Pnt(basis.location);
    gp_Vec x(Pnt(Vec(0, 0, 0)), Pnt(basis.ref_direction));
    // The second direction of the plane is axis cross reference direction. Swapping the factors
    // would turn the expected curves the other way round.
    gp_Vec y = gp_Vec(Pnt(Vec(0, 0, 0)), Pnt(basis.axis)).Crossed(x);
    PK_CURVE_t circle = MakeCircle(basis, 2.0);
    PK_ELLIPSE_sf_t ellipseForm{basis, 3.0, 1.0};
    PK_ELLIPSE_t ellipse = 0;
    ASSERT_EQ(PK_ELLIPSE_create(&ellipseForm, &ellipse), PK_ERROR_no_errors);

    for (double t : {0.0, 0.3, M_PI / 2, 2.0, 5.5}) {
        SCOPED_TRACE(t);
        PK_VECTOR_t p[3];
        // Asking for 2 derivatives fills three vectors: the point, the first derivative and the
        // second.
        ASSERT_EQ(PK_CURVE_eval(circle, t, 2, p), PK_ERROR_no_errors);
        EXPECT_TRUE(SameVector(
            p[0], VectorOfPoint(centre.Translated(2 * std::cos(t) * x + 2 * std::sin(t) * y))));
        EXPECT_TRUE(SameVector(p[1], VectorOfVec(-2 * std::sin(t) * x + 2 * std::cos(t) * y)));
        EXPECT_TRUE(SameVector(p[2], VectorOfVec(-2 * std::cos(t) * x - 2 * std::sin(t) * y)));
        ASSERT_EQ(PK_CURVE_eval(ellipse, t, 1, p), PK_ERROR_no_errors);
        EXPECT_TRUE(SameVector(
            p[0], VectorOfPoint(centre.Translated(3 * std::cos(t) * x + std::sin(t) * y))));
        EXPECT_TRUE(SameVector(p[1], VectorOfVec(-3 * std::sin(t) * x + std::cos(t) * y)));

        PK_VECTOR_t tangent;
        ASSERT_EQ(PK_CURVE_eval_with_tangent(circle, t, 0, p, &tangent), PK_ERROR_no_errors);
        // The tangent has length 1, so the radius 2 that scales the first derivative is missing
        // from this formula.
        EXPECT_TRUE(SameVector(tangent, VectorOfVec(-std::sin(t) * x + std::cos(t) * y)));
    }
    // Twelve vectors would hold a point and 11 derivatives, so the array is large enough even if
    // the call below were to accept the order it should refuse.
    PK_VECTOR_t p[12];
    EXPECT_EQ(PK_CURVE_eval(circle, 0.0, 11, p), PK_ERROR_bad_value);
    EXPECT_EQ(PK_CURVE_eval(circle, 0.0, -1, p), PK_ERROR_bad_value);
}

// ---------------------------------------------------------------- B-curves
class PKBCurveDegreeTest : public LayerSessionTest, public ::testing::WithParamInterface<int> {};

// One Bezier span of each degree against its Bernstein sum, then asked back unchanged.
TEST_P(PKBCurveDegreeTest, BezierSpanMatchesBernsteinSumAndRoundTrips) {
    int degree = GetParam();
    BCurveArrays arrays;
    arrays.degree = degree;
    for (int i = 0; i <= degree; ++i)
        arrays.vertices.insert(arrays.vertices.end(), {double(i), std::sin(i), i * i * 0.1});
    arrays.knots = {0.0, 2.0};
    // End multiplicities of degree + 1 clamp the curve to its first and last vertex and leave a
    // single span. For degree 3 they add up to 8, which is 4 vertices + 3 + 1 as a B-spline
    // requires.
    arrays.multiplicities = {degree + 1, degree + 1};
    PK_BCURVE_sf_t form = arrays.Form();
    PK_BCURVE_t curve = 0;
    ASSERT_EQ(PK_BCURVE_create(&form, &curve), PK_ERROR_no_errors);

    for (double t : {0.0, 0.37, 1.0, 1.9, 2.0}) {
        // Maps the knot range 0 to 2 onto the 0 to 1 of the Bernstein polynomials, so t = 0.37
        // becomes s = 0.185.
        double s = t / 2.0;
        gp_XYZ expected(0, 0, 0);
        // At the two ends std::pow(0, 0) occurs and gives 1, so the sum there comes down to the
        // first or the last vertex.
        for (int i = 0; i <= degree; ++i)
            expected += Binomial(degree, i) * std::pow(s, i) * std::pow(1 - s, degree - i) *
                        gp_XYZ(arrays.vertices[3 * i], arrays.vertices[3 * i + 1],
                               arrays.vertices[3 * i + 2]);
        PK_VECTOR_t p[1];
        ASSERT_EQ(PK_CURVE_eval(curve, t, 0, p), PK_ERROR_no_errors);
        EXPECT_TRUE(SameVector(p[0], PK_VECTOR_t{{expected.X(), expected.Y(), expected.Z()}}, 1e-9))
            << "t " << t;
    }

    FreedArrays back;
    ASSERT_EQ(PK_BCURVE_ask(curve, &back.form), PK_ERROR_no_errors);
    EXPECT_EQ(back.form.degree, degree);
    ASSERT_EQ(back.form.n_vertices, degree + 1);
    EXPECT_EQ(back.form.vertex_dim, 3);
    EXPECT_FALSE(back.form.is_rational);
    EXPECT_FALSE(back.form.is_periodic);
    for (int i = 0; i < 3 * (degree + 1); ++i)
        EXPECT_DOUBLE_EQ(back.form.vertex[i], arrays.vertices[i]);
    ASSERT_EQ(back.form.n_knots, 2);
    EXPECT_EQ(back.form.knot_mult[0], degree + 1);
    EXPECT_DOUBLE_EQ(back.form.knot[1], 2.0);
}

// Range leaves out its upper end, so the degrees run from 2 to 10.
INSTANTIATE_TEST_SUITE_P(Degrees2To10, PKBCurveDegreeTest, ::testing::Range(2, 11));

TEST_F(PKCurveTest, RationalBCurveKeepsWeightedVerticesAndTracesACircle) {
    // The weight is cos 45°, which turns a quadratic with its middle vertex at (1, 1) into a
    // quarter of the unit circle. Stored weighted, that vertex reads (w, w, 0, w).
    double w = std::sqrt(0.5);
    BCurveArrays arrays;
    arrays.degree = 2;
    arrays.rational = true;
    arrays.vertices = {1, 0, 0, 1, /**/ w, w, 0, w, /**/ 0, 1, 0, 1};  // x*w, y*w, z*w, w
    arrays.knots = {0, 1};
    arrays.multiplicities = {3, 3};
    PK_BCURVE_sf_t form = arrays.Form();
    PK_BCURVE_t curve = 0;
    ASSERT_EQ(PK_BCURVE_create(&form, &curve), PK_ERROR_no_errors);
    for (double t : {0.1, 0.5, 0.8}) {
        PK_VECTOR_t p[1];
        ASSERT_EQ(PK_CURVE_eval(curve, t, 0, p), PK_ERROR_no_errors);
        // At t = 0.5 the weighted sum is about 0.6036 in x and y and the weight about 0.8536. The
        // point is thus (0.7071, 0.7071), at distance 1 from the origin.
        EXPECT_NEAR(Pnt(p[0]).Distance(gp::Origin()), 1.0, 1e-12);
    }
    FreedArrays back;
    ASSERT_EQ(PK_BCURVE_ask(curve, &back.form), PK_ERROR_no_errors);
    ASSERT_TRUE(back.form.is_rational);
    ASSERT_EQ(back.form.vertex_dim, 4);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(back.form.vertex[i], arrays.vertices[i], 1e-15);
}

TEST_F(PKCurveTest, BadBCurveRecordsAreRefused) {
    struct Case {
        const char* name;
        // Spoils one thing in a record that is otherwise accepted, so a refusal can be put down to
        // that one thing.
        void (*spoil)(BCurveArrays&);
    };
    static const Case cases[] = {
        {"knots not increasing",
         [](BCurveArrays& a) {
             a.knots = {1.0, 0.0};
         }},
        {"multiplicity sum wrong",
         [](BCurveArrays& a) {
             // Four vertices of degree 3 need multiplicities that add up to 4 + 3 + 1 = 8, and
             // these give 6.
             a.multiplicities = {3, 3};
         }},
        {"zero weight",
         [](BCurveArrays& a) {
             a.rational = true;
             // Rational vertices take four numbers, so these are still 4 vertices. The second one
             // has the weight 0, which would mean a division by zero.
             a.vertices = {0, 0, 0, 1, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 1};
         }},
        {"degree 0",
         [](BCurveArrays& a) {
             a.degree = 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BCurveArrays arrays;
        arrays.degree = 3;
        arrays.vertices = {0, 0, 0, 1, 1, 0, 2, -1, 0, 3, 0, 0};
        arrays.knots = {0.0, 1.0};
        arrays.multiplicities = {4, 4};
        c.spoil(arrays);
        // The record has to be made after the spoiling, since a row may replace a vector, and with
        // it the memory and the size the record takes over.
        PK_BCURVE_sf_t form = arrays.Form();
        PK_BCURVE_t curve = 0;
        EXPECT_PARTITION_UNCHANGED(partition_,
                                   EXPECT_EQ(PK_BCURVE_create(&form, &curve), PK_ERROR_bad_value));
        EXPECT_EQ(curve, 0);
    }
}

TEST_F(PKCurveTest, PeriodicBCurvesComeBackPeriodic) {
    // Given in the periodic layout, and given clamped but closed and smooth.
    Handle(Geom_BSplineCurve) periodic = PeriodicCubic();
    // A copy, because SetNotPeriodic changes the curve in place and the periodic original is still
    // needed as the reference.
    Handle(Geom_BSplineCurve) clamped = Handle(Geom_BSplineCurve)::DownCast(periodic->Copy());
    clamped->SetNotPeriodic();
    for (auto [name, source] :
         {std::pair{"periodic layout", periodic}, std::pair{"closed clamped", clamped}}) {
        SCOPED_TRACE(name);
        BCurveArrays arrays = ArraysOf(*source);
        // ArraysOf reports the clamped curve as not periodic. The flag is raised here so that both
        // layouts ask for a periodic entity.
        arrays.periodic = true;
        PK_BCURVE_sf_t form = arrays.Form();
        PK_BCURVE_t curve = 0;
        ASSERT_EQ(PK_BCURVE_create(&form, &curve), PK_ERROR_no_errors);
        FreedArrays back;
        ASSERT_EQ(PK_BCURVE_ask(curve, &back.form), PK_ERROR_no_errors);
        EXPECT_TRUE(back.form.is_periodic);
        EXPECT_TRUE(back.form.is_closed);
        // Answered unwrapped: as a plain B-spline over the same knots it traces the same curve.
        const PK_BCURVE_sf_t& f = back.form;
        TColgp_Array1OfPnt poles(1, f.n_vertices);
        for (int i = 0; i < f.n_vertices; ++i)
            poles.SetValue(i + 1,
                           gp_Pnt(f.vertex[3 * i], f.vertex[3 * i + 1], f.vertex[3 * i + 2]));
        TColStd_Array1OfReal knots(1, f.n_knots);
        TColStd_Array1OfInteger mults(1, f.n_knots);
        for (int i = 0; i < f.n_knots; ++i)
            knots.SetValue(i + 1, f.knot[i]), mults.SetValue(i + 1, f.knot_mult[i]);
        // Built as not periodic on purpose: this works only if the answered vertices and knots are
        // complete by themselves, with nothing left to be wrapped round.
        Geom_BSplineCurve unwrapped(poles, knots, mults, f.degree, false);
        for (double t : {0.0, 1.3, 4.0, 7.9})
            EXPECT_LT(unwrapped.Value(t).Distance(periodic->Value(t)), 1e-9) << t;
        // The entity itself is checked at the same parameters, which shows that the knots kept
        // their place and did not shift along the period. The last value lies just before the seam
        // at 8.
        for (double t : {0.0, 1.3, 4.0, 7.9}) {
            PK_VECTOR_t p[1];
            ASSERT_EQ(PK_CURVE_eval(curve, t, 0, p), PK_ERROR_no_errors);
            EXPECT_LT(Pnt(p[0]).Distance(periodic->Value(t)), 1e-9) << t;
        }
    }
}

// The unwrapped periodic form other libraries hand over: the last degree vertices repeat the
// first ones over a uniform, unclamped knot vector.
TEST_F(PKCurveTest, UnwrappedPeriodicFormBecomesPeriodic) {
    // Eight different vertices and 3 repeated ones make 11, and 11 + 3 + 1 = 15 simple knots go
    // with them.
    const int degree = 3, unique = 8;
    BCurveArrays arrays;
    arrays.degree = degree;
    arrays.periodic = true;
    TColgp_Array1OfPnt poles(1, unique + degree);
    for (int i = 0; i < unique + degree; ++i) {
        // The remainder makes vertices 8, 9 and 10 repeat 0, 1 and 2.
        double angle = (i % unique) * M_PI / 4;
        poles.SetValue(i + 1,
                       gp_Pnt(std::cos(angle), 0.5 * std::sin(angle), 0.1 * (i % unique == 2)));
        gp_Pnt p = poles.Value(i + 1);
        arrays.vertices.insert(arrays.vertices.end(), {p.X(), p.Y(), p.Z()});
    }
    TColStd_Array1OfReal knots(1, unique + 2 * degree + 1);
    TColStd_Array1OfInteger mults(1, unique + 2 * degree + 1);
    for (int i = 0; i < knots.Length(); ++i) {
        knots.SetValue(i + 1, i);
        mults.SetValue(i + 1, 1);
        arrays.knots.push_back(i);
        arrays.multiplicities.push_back(1);
    }
    Handle(Geom_BSplineCurve) expected = new Geom_BSplineCurve(poles, knots, mults, degree, false);
    PK_BCURVE_sf_t form = arrays.Form();
    PK_BCURVE_t curve = 0;
    ASSERT_EQ(PK_BCURVE_create(&form, &curve), PK_ERROR_no_errors);
    FreedArrays back;
    ASSERT_EQ(PK_BCURVE_ask(curve, &back.form), PK_ERROR_no_errors);
    EXPECT_TRUE(back.form.is_periodic);
    ASSERT_EQ(back.form.n_vertices, unique + degree);
    // The answer comes back in the layout that was given, with the repeated vertices included.
    for (size_t i = 0; i < arrays.vertices.size(); ++i)
        EXPECT_NEAR(back.form.vertex[i], arrays.vertices[i], 1e-12);
    // With unclamped knots 0 to 14 the curve is defined from knot 3 to knot 11 only, a length of 8
    // that matches the 8 different vertices.
    for (double t = expected->FirstParameter(); t <= expected->LastParameter(); t += 0.37) {
        PK_VECTOR_t p[1];
        ASSERT_EQ(PK_CURVE_eval(curve, t, 0, p), PK_ERROR_no_errors);
        EXPECT_LT(Pnt(p[0]).Distance(expected->Value(t)), 1e-9) << t;
    }
}

// A closed curve with a corner where it closes cannot run on periodically: the create answers
// cant_be_periodic, and the caller's retry as non-periodic gives the closed curve.
TEST_F(PKCurveTest, ClosedCurveWithACornerIsRefusedAsPeriodicThenAcceptedClamped) {
    BCurveArrays arrays;
    arrays.degree = 2;
    // The curve leaves the origin along +x and comes back to it along -y, so there is a right
    // angle where it closes.
    arrays.vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
    arrays.knots = {0, 1, 2, 3};
    arrays.multiplicities = {3, 1, 1, 3};
    arrays.periodic = true;
    PK_BCURVE_sf_t form = arrays.Form();
    // Form always fills in false here, so a closed curve has to be declared on the record itself.
    form.is_closed = PK_LOGICAL_true;
    PK_BCURVE_t curve = 0;
    EXPECT_PARTITION_UNCHANGED(
        partition_, EXPECT_EQ(PK_BCURVE_create(&form, &curve), PK_ERROR_cant_be_periodic));
    EXPECT_EQ(curve, 0);

    // Only the flag in the record changes. The arrays and the rest of the record are the ones just
    // refused.
    form.is_periodic = PK_LOGICAL_false;
    ASSERT_EQ(PK_BCURVE_create(&form, &curve), PK_ERROR_no_errors);
    FreedArrays back;
    ASSERT_EQ(PK_BCURVE_ask(curve, &back.form), PK_ERROR_no_errors);
    EXPECT_FALSE(back.form.is_periodic);
    EXPECT_TRUE(back.form.is_closed);

    // An open curve asked to be periodic is refused the same way.
    arrays.vertices[12] = 0.5;
    // Making the record again brings back is_periodic from the arrays, where it is still true. The
    // changed number is the x of the last vertex, so the curve now ends at (0.5, 0, 0) and not at
    // its start.
    form = arrays.Form();
    EXPECT_PARTITION_UNCHANGED(
        partition_, EXPECT_EQ(PK_BCURVE_create(&form, &curve), PK_ERROR_cant_be_periodic));
}

TEST_F(PKCurveTest, CircleAsBCurveReparameterisedToItsOwnInterval) {
    PK_CURVE_t circle = MakeCircle(WorldBasis(), 2.0);
    PK_INTERVAL_t half{{0.0, M_PI}};
    PK_BCURVE_t bcurve = 0;
    PK_LOGICAL_t exact = PK_LOGICAL_false;
    ASSERT_EQ(PK_CURVE_make_bcurve(circle, half, PK_LOGICAL_false, PK_LOGICAL_false, 1e-6, &bcurve,
                                   &exact),
              PK_ERROR_no_errors);
    // A rational B-curve can represent a circular arc without error, and the call has to say so.
    EXPECT_TRUE(exact);
    PK_CLASS_t cls = 0;
    PK_ENTITY_ask_class(bcurve, &cls);
    EXPECT_EQ(cls, PK_CLASS_bcurve);
    // The conversion may choose its own parameter range. After this call the curve must run over 0
    // to pi exactly, which the interval read back confirms.
    ASSERT_EQ(PK_BCURVE_reparameterise(bcurve, half, nullptr), PK_ERROR_no_errors);
    PK_INTERVAL_t interval{};
    ASSERT_EQ(PK_CURVE_ask_interval(bcurve, &interval), PK_ERROR_no_errors);
    EXPECT_DOUBLE_EQ(interval.value[0], 0.0);
    EXPECT_DOUBLE_EQ(interval.value[1], M_PI);
    for (double t : {0.0, 1.0, 2.5, M_PI}) {
        PK_VECTOR_t p[1];
        ASSERT_EQ(PK_CURVE_eval(bcurve, t, 0, p), PK_ERROR_no_errors);
        // Only the distance from the centre is checked, because the parameter of a rational arc is
        // in general not the angle, and the points need not sit where the circle's own would.
        EXPECT_NEAR(Pnt(p[0]).Distance(gp::Origin()), 2.0, 1e-9);
    }
    // Forced polynomial: an approximation within the tolerance.
    PK_BCURVE_t cubic = 0;
    ASSERT_EQ(
        PK_CURVE_make_bcurve(circle, half, PK_LOGICAL_true, PK_LOGICAL_true, 1e-6, &cubic, &exact),
        PK_ERROR_no_errors);
    // No polynomial traces a circular arc exactly, so this result can only be close to it, and the
    // flag set by the first conversion must be cleared.
    EXPECT_FALSE(exact);
    FreedArrays back;
    ASSERT_EQ(PK_BCURVE_ask(cubic, &back.form), PK_ERROR_no_errors);
    EXPECT_EQ(back.form.degree, 3);
    EXPECT_FALSE(back.form.is_rational);
}

// ---------------------------------------------------------------- measures
TEST_F(PKCurveTest, LengthsBoxesAndRadii) {
    PK_CURVE_t circle = MakeCircle(WorldBasis(), 2.0);
    PK_CURVE_t line = MakeLine(Vec(1, 1, 1), Vec(1, 0, 0));
    PK_ELLIPSE_sf_t ellipseForm{WorldBasis(), 3.0, 1.0};
    PK_ELLIPSE_t ellipse = 0;
    ASSERT_EQ(PK_ELLIPSE_create(&ellipseForm, &ellipse), PK_ERROR_no_errors);

    double length = 0.0;
    ASSERT_EQ(PK_CURVE_find_length(circle, PK_INTERVAL_t{{0, 2 * M_PI}}, &length),
              PK_ERROR_no_errors);
    // Radius times angle: 2 * 2 pi = 4 pi for the whole circle, and 2 * pi / 2 = pi for the
    // quarter below.
    EXPECT_NEAR(length, 4 * M_PI, 1e-9);
    ASSERT_EQ(PK_CURVE_find_length(circle, PK_INTERVAL_t{{0, M_PI / 2}}, &length),
              PK_ERROR_no_errors);
    EXPECT_NEAR(length, M_PI, 1e-9);
    // The axis has length 1, so a line's parameter measures length and -1 to 4 gives 5. The same
    // interval turned round is refused, not measured as negative.
    ASSERT_EQ(PK_CURVE_find_length(line, PK_INTERVAL_t{{-1, 4}}, &length), PK_ERROR_no_errors);
    EXPECT_NEAR(length, 5.0, 1e-12);
    EXPECT_EQ(PK_CURVE_find_length(line, PK_INTERVAL_t{{4, -1}}, &length), PK_ERROR_bad_value);

    PK_BOX_t box{};
    PK_CURVE_find_box_o_t tight;
    tight.tight = PK_LOGICAL_true;
    ASSERT_EQ(PK_CURVE_find_box(circle, PK_INTERVAL_t{{0, 2 * M_PI}}, &tight, &box),
              PK_ERROR_no_errors);
    // The three smallest coordinates come first, then the three largest. The circle lies in z = 0,
    // so the box has no thickness there.
    const double expected[6] = {-2, -2, 0, 2, 2, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(box.coord[i], expected[i], 1e-6) << i;

    int n = -1;
    double radius = 0.0, where = 0.0;
    ASSERT_EQ(PK_CURVE_find_min_radius(line, PK_INTERVAL_t{{0, 1}}, &n, &radius, nullptr, nullptr),
              PK_ERROR_no_errors);
    // A straight line has no smallest radius of curvature, so the call succeeds and reports none
    // found.
    EXPECT_EQ(n, 0);
    ASSERT_EQ(
        PK_CURVE_find_min_radius(circle, PK_INTERVAL_t{{0, 1}}, &n, &radius, nullptr, nullptr),
        PK_ERROR_no_errors);
    EXPECT_EQ(n, 1);
    EXPECT_NEAR(radius, 2.0, 1e-9);
    ASSERT_EQ(PK_CURVE_find_min_radius(ellipse, PK_INTERVAL_t{{0, 2 * M_PI}}, &n, &radius, &where,
                                       nullptr),
              PK_ERROR_no_errors);
    EXPECT_NEAR(radius, 1.0 / 3.0, 1e-7);  // b^2 / a at the ends of the major axis
    // Both ends of the major axis have the same radius. The sine is 0 at 0, pi and 2 pi, so any of
    // these answers is accepted.
    EXPECT_NEAR(std::sin(where), 0.0, 1e-4);
}

// ---------------------------------------------------------------- intersection and projection
TEST_F(PKCurveTest, IntersectionsOfLinesAndCircles) {
    PK_CURVE_t xLine = MakeLine(Vec(0, 0, 0), Vec(1, 0, 0));
    PK_CURVE_t yLine = MakeLine(Vec(1, -1, 0), Vec(0, 1, 0));
    PK_CURVE_t circle = MakeCircle(WorldBasis(), 2.0);
    PK_CURVE_t touching = MakeLine(Vec(-5, 2, 0), Vec(1, 0, 0));
    PK_CURVE_t far = MakeLine(Vec(0, 0, 5), Vec(0, 1, 0));
    // Runs against the x axis, with x = 3 - t. Its interval 0 to 2 covers x from 3 down to 1 and
    // shares 1 to 2 with the other segment, so t1 = 1 goes with t2 = 2 and t1 = 2 with t2 = 1.
    PK_CURVE_t overlapping = MakeLine(Vec(3, 0, 0), Vec(-1, 0, 0));
    // Two circles of radius 2 with centres 2 apart cross at x = 1, y = ±sqrt(3). That is the angle
    // pi / 3 on the first and 2 pi / 3 on the second for the upper point.
    PK_CURVE_t beside = MakeCircle(Axis2(Vec(2, 0, 0), Vec(0, 0, 1), Vec(1, 0, 0)), 2.0);
    double h = std::sqrt(3.0);

    struct Expected {
        double t1, t2;
        PK_VECTOR_t point;
        PK_intersect_vector_t type;
    };
    struct Case {
        const char* name;
        PK_CURVE_t c1;
        PK_INTERVAL_t i1;
        PK_CURVE_t c2;
        PK_INTERVAL_t i2;
        // Must be listed by increasing t1, because the results are compared one after another by
        // index.
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"crossing lines",
         xLine,
         {{-3, 3}},
         yLine,
         {{0, 5}},
         {{1, 1, Vec(1, 0, 0), PK_intersect_vector_simple_c}}},
        {"lines outside the intervals", xLine, {{2, 3}}, yLine, {{0, 5}}, {}},
        {"line through circle",
         xLine,
         {{-3, 3}},
         circle,
         {{0, 2 * M_PI}},
         {{-2, M_PI, Vec(-2, 0, 0), PK_intersect_vector_simple_c},
          {2, 0, Vec(2, 0, 0), PK_intersect_vector_simple_c}}},
        {"tangent line",
         touching,
         {{0, 10}},
         circle,
         {{0, 2 * M_PI}},
         {{5, M_PI / 2, Vec(0, 2, 0), PK_intersect_vector_tangent_c}}},
        {"skew lines", xLine, {{-3, 3}}, far, {{-3, 3}}, {}},
        {"overlapping segments",
         xLine,
         {{0, 2}},
         overlapping,
         {{0, 2}},
         {{1, 2, Vec(1, 0, 0), PK_intersect_vector_start_c},
          {2, 1, Vec(2, 0, 0), PK_intersect_vector_end_c}}},
        {"two circles",
         circle,
         {{0, 2 * M_PI}},
         beside,
         {{0, 2 * M_PI}},
         {{M_PI / 3, 2 * M_PI / 3, Vec(1, h, 0), PK_intersect_vector_simple_c},
          {5 * M_PI / 3, 4 * M_PI / 3, Vec(1, -h, 0), PK_intersect_vector_simple_c}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int n = -1;
        PK_VECTOR_t* points = nullptr;
        double *t1 = nullptr, *t2 = nullptr;
        PK_intersect_vector_t* types = nullptr;
        ASSERT_EQ(PK_CURVE_intersect_curve(c.c1, c.i1, c.c2, c.i2, nullptr, &n, &points, &t1, &t2,
                                           &types),
                  PK_ERROR_no_errors);
        // Has to end the test when the counts differ, since the loop uses n to index the expected
        // list.
        ASSERT_EQ(n, static_cast<int>(c.expected.size()));
        for (int i = 0; i < n; ++i) {
            const Expected& e = c.expected[i];
            double t2Expected = e.t2;
            EXPECT_NEAR(t1[i], e.t1, 1e-6);
            // A circle's parameter may come in any period.
            bool periodic = c.c2 == circle || c.c2 == beside;
            // The remainder drops whole periods, so 2 pi is taken for the expected 0. For a line
            // the period 1e300 is so large that the plain difference is left.
            EXPECT_NEAR(std::remainder(t2[i] - t2Expected, periodic ? 2 * M_PI : 1e300), 0.0, 1e-6);
            EXPECT_TRUE(SameVector(points[i], e.point, 1e-6));
            EXPECT_EQ(types[i], e.type);
        }
        // The points, the two parameter lists and the types are separate blocks, and the caller
        // has to free each of them.
        for (void* block : {static_cast<void*>(points), static_cast<void*>(t1),
                            static_cast<void*>(t2), static_cast<void*>(types)})
            PK_MEMORY_free(block);
    }
}

TEST_F(PKCurveTest, ParameterOfTheNearestPoint) {
    PK_CURVE_t circle = MakeCircle(WorldBasis(), 2.0);
    PK_CURVE_t line = MakeLine(Vec(0, 0, 0), Vec(0, 0, 1));
    BCurveArrays arrays;
    arrays.degree = 1;
    arrays.vertices = {0, 0, 0, 1, 0, 0};
    // With knots 0 and 1 and degree 1 the segment's parameter equals x, so the expected values can
    // be read from the positions.
    arrays.knots = {0, 1};
    arrays.multiplicities = {2, 2};
    PK_BCURVE_sf_t form = arrays.Form();
    PK_BCURVE_t segment = 0;
    ASSERT_EQ(PK_BCURVE_create(&form, &segment), PK_ERROR_no_errors);

    struct Case {
        PK_CURVE_t curve;
        PK_VECTOR_t position;
        double expected;
    };
    const Case cases[] = {
        {circle, Vec(0, 5, 1), M_PI / 2}, {circle, Vec(-1, -1, 0), 5 * M_PI / 4},
        {line, Vec(3, 3, -4), -4},        {segment, Vec(0.25, 1, 0), 0.25},
        {segment, Vec(3, 1, 0), 1.0},  // beyond the end: the end is nearest
    };
    for (const Case& c : cases) {
        double t = 0.0;
        ASSERT_EQ(PK_CURVE_parameterise_vector(c.curve, c.position, &t), PK_ERROR_no_errors);
        EXPECT_NEAR(t, c.expected, 1e-7);
    }

    int result = 0;
    PK_range_vector_r_t range{};
    ASSERT_EQ(PK_GEOM_range_vector(line, Vec(3, 4, 7), nullptr, &result, &range),
              PK_ERROR_no_errors);
    EXPECT_EQ(result, PK_range_result_found_c);
    EXPECT_NEAR(range.distance, 5.0, 1e-9);
    EXPECT_NEAR(range.parameters[0], 7.0, 1e-9);
    // The vector is the nearest point on the line and not the way to it. From (3, 4, 7) the z axis
    // is nearest at (0, 0, 7), at distance sqrt(9 + 16) = 5.
    EXPECT_TRUE(SameVector(range.vector, Vec(0, 0, 7)));
}

// Shapes made elsewhere may carry Bezier curves; they answer as B-curves.
TEST_F(PKCurveTest, BezierCurveAnswersItsBCurveForm) {
    TColgp_Array1OfPnt poles(1, 3);
    poles.SetValue(1, gp_Pnt(0, 0, 0));
    poles.SetValue(2, gp_Pnt(1, 2, 0));
    poles.SetValue(3, gp_Pnt(2, 0, 0));
    // The entity is made straight from an OCCT curve, past the create functions, which is how a
    // Bezier curve gets in here.
    PK_CURVE_t bezier = qzmodel::CreateCurveEntity(new Geom_BezierCurve(poles));
    FreedArrays back;
    ASSERT_EQ(PK_BCURVE_ask(bezier, &back.form), PK_ERROR_no_errors);
    EXPECT_EQ(back.form.degree, 2);
    EXPECT_EQ(back.form.n_vertices, 3);
    // Vertices lie one after another in threes, so index 4 is the y of the second pole.
    EXPECT_DOUBLE_EQ(back.form.vertex[4], 2.0);
    PK_VECTOR_t p[1];
    ASSERT_EQ(PK_CURVE_eval(bezier, 0.5, 0, p), PK_ERROR_no_errors);
    // At the middle the poles count 1/4, 1/2 and 1/4, which gives x = 0.5 + 0.5 = 1 and y = 0.5 *
    // 2 = 1.
    EXPECT_TRUE(SameVector(p[0], Vec(1, 1, 0)));
}

TEST_F(PKCurveTest, ParameterisationOfPeriodicAndBoundedCurves) {
    PK_CURVE_t circle = MakeCircle(WorldBasis(), 1.0);
    BCurveArrays arrays;
    arrays.degree = 1;
    arrays.vertices = {0, 0, 0, 1, 0, 0};
    // The range starts below 0 and is not of length 1, so an answer that assumed 0 to 1 would be
    // noticed.
    arrays.knots = {-1, 2};
    arrays.multiplicities = {2, 2};
    PK_BCURVE_sf_t form = arrays.Form();
    PK_BCURVE_t segment = 0;
    ASSERT_EQ(PK_BCURVE_create(&form, &segment), PK_ERROR_no_errors);

    PK_PARAM_sf_t param{};
    ASSERT_EQ(PK_CURVE_ask_param(circle, &param), PK_ERROR_no_errors);
    EXPECT_TRUE(param.is_periodic);
    EXPECT_TRUE(param.is_closed);
    EXPECT_NEAR(param.period, 2 * M_PI, 1e-15);
    EXPECT_NEAR(param.range.value[1] - param.range.value[0], 2 * M_PI, 1e-15);
    ASSERT_EQ(PK_CURVE_ask_param(segment, &param), PK_ERROR_no_errors);
    EXPECT_FALSE(param.is_periodic);
    EXPECT_FALSE(param.is_closed);
    // A curve that is not periodic reports the period 0, and its range is given by the first and
    // the last knot.
    EXPECT_EQ(param.period, 0.0);
    EXPECT_EQ(param.range.value[0], -1.0);
    EXPECT_EQ(param.range.value[1], 2.0);
    // Intervals outside a bounded curve's range are refused; a periodic curve takes any period.
    PK_BCURVE_t bcurve = 0;
    // The interval starts at -2, before the segment's range of -1 to 2. That it ends inside the
    // range does not help.
    EXPECT_EQ(PK_CURVE_make_bcurve(segment, PK_INTERVAL_t{{-2, 1}}, 0, 0, 1e-6, &bcurve, nullptr),
              PK_ERROR_bad_value);
    // The interval 5 to 7 runs across the circle's seam at 2 pi, about 6.28, and must be accepted
    // as one piece.
    EXPECT_EQ(PK_CURVE_make_bcurve(circle, PK_INTERVAL_t{{5, 7}}, 0, 0, 1e-6, &bcurve, nullptr),
              PK_ERROR_no_errors);
}
