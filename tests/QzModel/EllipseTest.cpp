// Ellipses whose second radius is the larger: they come back as created and are parameterised as
// created, in every curve query and in the edges of wires made from them.
#include "ModellingFixture.h"

#include "QzModel/PK_curve.h"
#include "RecordCodec.h"

#include <cmath>

using namespace vt;

namespace {

// Creates one ellipse with R1 = 1 and R2 = 3 and follows its parameterisation through the layer:
// curve queries, a return to a mark, a record encoded and decoded, and a wire's edge. Callers
// count t from the R1 axis, while the stored curve starts at the longer R2 axis, and the record's
// parameterShift joins the two. Each test therefore compares with points worked out by hand from
// the created form, such as (1, 5, 3) at pi/2.
class EllipseTest : public ModellingTest {};

// Centre (1, 2, 3), parameter 0 along x; R1 = 1 along x, R2 = 3 along y.
PK_ELLIPSE_sf_t TallEllipse() {
    // Y is the axis crossed with the reference direction, (0, 1, 0), so R2 reaches from y = -1 to
    // y = 5.
    return PK_ELLIPSE_sf_t{{{{1, 2, 3}}, {{0, 0, 1}}, {{1, 0, 0}}}, 1.0, 3.0};
}

void ExpectNear(const PK_VECTOR_t& v, double x, double y, double z) {
    EXPECT_NEAR(v.coord[0], x, 1e-9);
    EXPECT_NEAR(v.coord[1], y, 1e-9);
    EXPECT_NEAR(v.coord[2], z, 1e-9);
}

TEST_F(EllipseTest, ComesBackAsCreatedAndEvaluatesAsCreated) {
    PK_ELLIPSE_sf_t form = TallEllipse();
    PK_ELLIPSE_t ellipse = 0;
    ASSERT_EQ(PK_ELLIPSE_create(&form, &ellipse), PK_ERROR_no_errors);
    PK_ELLIPSE_sf_t back{};
    ASSERT_EQ(PK_ELLIPSE_ask(ellipse, &back), PK_ERROR_no_errors);
    EXPECT_DOUBLE_EQ(back.R1, 1.0);
    EXPECT_DOUBLE_EQ(back.R2, 3.0);
    ExpectNear(back.basis_set.location, 1, 2, 3);
    ExpectNear(back.basis_set.axis, 0, 0, 1);
    ExpectNear(back.basis_set.ref_direction, 1, 0, 0);

    // P(t) = C + R1 cos t X + R2 sin t Y.
    struct Row {
        double t, x, y;
    } rows[] = {{0, 2, 2}, {M_PI / 2, 1, 5}, {M_PI, 0, 2}, {3 * M_PI / 2, 1, -1}};
    // With one derivative asked for, p[0] is the point and p[1] the first derivative, (-R1 sin t,
    // R2 cos t). At pi/2 that is (-1, 0), and a curve traversed backwards would fail on the sign.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        PK_VECTOR_t p[2];
        ASSERT_EQ(PK_CURVE_eval(ellipse, row.t, 1, p), PK_ERROR_no_errors);
        ExpectNear(p[0], row.x, row.y, 3);
        ExpectNear(p[1], -std::sin(row.t), 3 * std::cos(row.t), 0);
        double t = -1;
        ASSERT_EQ(PK_CURVE_parameterise_vector(ellipse, p[0], &t), PK_ERROR_no_errors);
        // Compared modulo a full turn, so 2 pi is as good an answer as 0 for the first row.
        EXPECT_NEAR(std::remainder(t - row.t, 2 * M_PI), 0, 1e-9);
    }
    PK_INTERVAL_t interval;
    ASSERT_EQ(PK_CURVE_ask_interval(ellipse, &interval), PK_ERROR_no_errors);
    // Only the length of the interval is fixed here, not where it starts.
    EXPECT_NEAR(interval.value[1] - interval.value[0], 2 * M_PI, 1e-12);
    PK_BOX_t box;
    ASSERT_EQ(PK_CURVE_find_box(ellipse, PK_INTERVAL_t{{0, M_PI / 2}}, nullptr, &box),
              PK_ERROR_no_errors);
    // The box holds the low corner in coord[0..2] and the high one in coord[3..5]. The whole
    // ellipse reaches down to x = 0, so a low x of 1 shows that only the quarter was measured.
    EXPECT_NEAR(box.coord[0], 1, 1e-6);  // the quarter from (2, 2) to (1, 5)
    EXPECT_NEAR(box.coord[4], 5, 1e-6);

    // A mark goes back to an ellipse with the same parameterisation.
    PK_PMARK_t mark = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(partition_, &mark), PK_ERROR_no_errors);
    ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              PK_ERROR_no_errors);
    PK_VECTOR_t p;
    ASSERT_EQ(PK_CURVE_eval(ellipse, M_PI / 2, 0, &p), PK_ERROR_no_errors);
    ExpectNear(p, 1, 5, 3);
}

TEST_F(EllipseTest, RecordsWrittenAndReadKeepTheParameterShift) {
    PK_ELLIPSE_sf_t form = TallEllipse();
    PK_ELLIPSE_t ellipse = 0;
    ASSERT_EQ(PK_ELLIPSE_create(&form, &ellipse), PK_ERROR_no_errors);
    // Held to the end of the test, as the record functions below are called directly and not
    // through a PK call.
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    // Encoder and decoder must be given the same form, so each pass uses one flag for both.
    for (bool text : {false, true}) {
        SCOPED_TRACE(text);
        qzmodel::Encoder out(text);
        qzmodel::EncodeRecord(out, ellipse, qzmodel::RecordOf(ellipse),
                              [](PK_ENTITY_t t) { return qzmodel::FindRecord(t); });
        qzmodel::Decoder in(out.bytes(), text);
        qzmodel::DecodedRecord back = qzmodel::DecodeRecord(in);
        const qzmodel::GeometryData* data = back.record.As<qzmodel::GeometryData>();
        ASSERT_NE(data, nullptr);
        EXPECT_DOUBLE_EQ(data->parameterShift, M_PI / 2);
        // The curve's own parameter is the created one less the shift: pi/2 - pi/2 = 0, the end of
        // the long axis, at y = 2 + 3 = 5.
        gp_Pnt top = data->curve->Value(M_PI / 2 - data->parameterShift);
        EXPECT_NEAR(top.Distance(gp_Pnt(1, 5, 3)), 0, 1e-9);
    }
}

TEST_F(EllipseTest, QuarterWireRunsBetweenTheCreatedEnds) {
    PK_ELLIPSE_sf_t form = TallEllipse();
    PK_ELLIPSE_t ellipse = 0;
    ASSERT_EQ(PK_ELLIPSE_create(&form, &ellipse), PK_ERROR_no_errors);
    PK_INTERVAL_t quarter{{0, M_PI / 2}};
    PK_CURVE_make_wire_body_o_t options;
    PK_BODY_t wire = 0;
    ASSERT_EQ(PK_CURVE_make_wire_body_2(1, &ellipse, &quarter, &options, &wire, nullptr, nullptr,
                                        nullptr),
              PK_ERROR_no_errors);
    double length = 0;
    ASSERT_EQ(PK_CURVE_find_length(ellipse, quarter, &length), PK_ERROR_no_errors);
    // The chord from (2, 2) to (1, 5) is already about 3.16 long, so a true arc length must exceed
    // 3.
    EXPECT_GT(length, 3.0);
    EXPECT_NEAR(Amount(wire), length, 1e-6);
    Tags edges = AskList(PK_BODY_ask_edges, wire);
    ASSERT_EQ(edges.size(), 1u);
    PK_CURVE_t curve = 0;
    PK_CLASS_t cls = 0;
    PK_VECTOR_t ends[2];
    PK_INTERVAL_t interval;
    PK_LOGICAL_t sense = PK_LOGICAL_false;
    ASSERT_EQ(
        PK_EDGE_ask_geometry(edges[0], PK_LOGICAL_true, &curve, &cls, ends, &interval, &sense),
        PK_ERROR_no_errors);
    EXPECT_EQ(cls, PK_CLASS_ellipse);
    // The ends at the created parameters 0 and pi/2, in the edge's direction.
    ExpectNear(ends[sense ? 0 : 1], 2, 2, 3);
    ExpectNear(ends[sense ? 1 : 0], 1, 5, 3);
    // The edge's curve and interval describe the same quarter.
    double edgeLength = 0;
    ASSERT_EQ(PK_CURVE_find_length(curve, interval, &edgeLength), PK_ERROR_no_errors);
    EXPECT_NEAR(edgeLength, length, 1e-6);
    // The edge may answer another curve than the one created, so its interval is evaluated on that
    // curve. Either end is accepted for either bound, and the length compared above rules out an
    // interval that closes on one point.
    for (double t : {interval.value[0], interval.value[1]}) {
        PK_VECTOR_t p;
        ASSERT_EQ(PK_CURVE_eval(curve, t, 0, &p), PK_ERROR_no_errors);
        bool atAnEnd = std::hypot(p.coord[0] - 2, p.coord[1] - 2) < 1e-6 ||
                       std::hypot(p.coord[0] - 1, p.coord[1] - 5) < 1e-6;
        EXPECT_TRUE(atAnEnd) << t;
    }
}

}  // namespace
