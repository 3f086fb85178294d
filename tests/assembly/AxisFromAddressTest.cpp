// Axes and path curves named by entity addresses in a part: circular and B-curve edges, planar,
// cylindrical and spherical faces, reference geometry, sketches and sketch lines, each decision
// read back from the log, and every lookup leaving the part as it was.
#include "assembly/QzEntityReference.h"
#include "document/QzPart.h"
#include "document/QzRefGeometry.h"
#include "kernel/QzAxisResolution.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "kernel/QzTopologyQueries.h"
#include "kernel/pkMemory.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchAxis.h"
#include "sketch/QzSketchBase.h"

#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/ShapeFactory.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

// Looks up axes and curves in a new part by address text and compares the geometry, the returned
// reference and the log lines with what is expected. A test makes a body or sketch, adds it to the
// part, picks an edge, face or entity, turns it into an address here and passes that to one of the
// two checked lookups. A kernel item's address is its negated tag, so tag 42 gives "-42". Bodies
// must have had their geometry asked for before a lookup, or the comparison of the part before and
// after would show that change.
std::string AddressOf(int tag) {
    return std::to_string(-static_cast<long long>(tag));
}
// An entity's UUID is written as it is, with no change of sign, unlike a kernel tag.
std::string AddressOf(const QzEntity* entity) {
    return std::to_string(entity->UUID());
}

// The modelling layer makes an edge's curve or a face's surface the first time it is asked for;
// asking once up front leaves the images of the lookups only what they could change themselves.
void AskGeometryOfAll(cvBody body) {
    // One holder serves both queries: it is refilled with faces once the loop over the edges is
    // done. A query that fails only skips its loop and does not fail the test.
    cvEntArray<cvEnt> items;
    if (PK_BODY_ask_edges(body, items.CountOut(), items.DataOut()) == PK_ERROR_no_errors)
        for (const cvEnt edge : items) {
            // The curve is thrown away, as is the surface below; the calls are made only for their
            // effect on the body.
            PK_CURVE_t curve = 0;
            PK_EDGE_ask_geometry(edge, PK_LOGICAL_false, &curve, nullptr, nullptr, nullptr,
                                 nullptr);
        }
    if (PK_BODY_ask_faces(body, items.CountOut(), items.DataOut()) == PK_ERROR_no_errors)
        for (const cvEnt face : items) {
            PK_SURF_t surface = 0;
            PK_FACE_ask_surf(face, &surface);
        }
}

// Both parts are compared as whole vectors, so the origin must be the same point and not merely
// lie on the same line. The sense of the direction counts too: an opposite unit vector differs by
// a length of 2.
void ExpectAxis(const zRcbAxis& axis, const P3& origin, const V3& direction) {
    EXPECT_NEAR((axis.Origin() - origin).Length(), 0, 1e-9)
        << axis.Origin()[0] << "," << axis.Origin()[1] << "," << axis.Origin()[2];
    EXPECT_NEAR((V3(axis.Direction()) - direction).Length(), 0, 1e-9);
}

// Gives each test its own part inside an engine session and keeps that part's partition current
// while the test makes its bodies. The checked lookups live here so that every test calling them
// also checks that the part is unchanged.
class AxisFromAddressTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        OpenLogger(nullptr);
        part_ = std::make_unique<QzPart>();
        // The switch is kept in an optional so that it can begin after the part exists and be
        // ended at a chosen moment in the teardown.
        current_.emplace(part_->Partition().MakeCurrent());
    }
    void TearDown() override {
        // Undoes the setup in reverse: the switch came from the part's partition, so it ends
        // before the part goes, and the part goes while the session is still up.
        current_.reset();
        part_.reset();
        EngineSessionTest::TearDown();
    }

    // Adds the body to the part and wakes its geometry before any lookup is compared. It returns
    // the tag it was given, so a call that makes a body can be wrapped in it directly.
    int Listed(int body) {
        EXPECT_TRUE(part_->AddBody(body));
        AskGeometryOfAll(body);
        return body;
    }
    // The flag chooses faces or edges. The tags are copied into a vector, so the result does not
    // depend on the kernel array, which ends with this method. The kernel's order is kept.
    std::vector<cvEnt> Topology(cvBody body, bool faces) const {
        cvEntArray<cvEnt> items;
        EXPECT_EQ(faces ? PK_BODY_ask_faces(body, items.CountOut(), items.DataOut())
                        : PK_BODY_ask_edges(body, items.CountOut(), items.DataOut()),
                  PK_ERROR_no_errors);
        return std::vector<cvEnt>(items.begin(), items.end());
    }
    // The face whose outward normal at its middle is the direction.
    cvFace FaceFacing(cvBody body, const V3& direction) const {
        for (const cvEnt face : Topology(body, true)) {
            P3 point;
            V3 normal;
            // Both vectors have unit length, so the opposite face of a block differs by 2 and is
            // passed over.
            if (GetFacePointAndNormal(face, point, normal) && (normal - direction).Length() < 1e-9)
                return face;
        }
        // 0 is the kernel's null tag; the caller asserts on it before using the face.
        return 0;
    }
    QzSketch2d* AddSketch(const zRcbPlane& plane) {
        // The raw pointer is handed to the part and is not deleted here; the caller keeps it only
        // to add to the sketch and to name it.
        auto* sketch = new QzSketch2d(plane);
        EXPECT_TRUE(part_->addSketch(sketch));
        return sketch;
    }
    // The ends are given in the sketch's own plane coordinates. The line goes into a new profile
    // of the sketch and is then told its sketch by a separate call.
    QzLine2d* AddLine(QzSketch2d* sketch, double x0, double y0, double x1, double y1) {
        auto* profile = new QzProfile2d();
        EXPECT_TRUE(sketch->addProfile(profile));
        auto* line = new QzLine2d(zRPoint2<double>(x0, y0), zRPoint2<double>(x1, y1));
        EXPECT_TRUE(profile->addElement(line));
        line->setOwningSketch2d(sketch);
        return line;
    }

    // The axis lookup, checked to leave the part as it was.
    zRPtrWrapper<QzEntityReference*> Axis(const std::string& address, zRcbAxis& axis,
                                          bool placeOnEntity) {
        // Declared outside the macro so that the assignment made within it can still be returned.
        // The lookup is itself a macro argument, which lets the part be compared around it. An
        // empty result means that the address gave no axis.
        zRPtrWrapper<QzEntityReference*> reference;
        EXPECT_DOCUMENT_UNCHANGED(*part_, reference = QzModeler::GetAxisFromObject(
                                              part_.get(), address.c_str(), axis, placeOnEntity));
        return reference;
    }
    // The reference is optional: a caller that wants only the curve passes null. The curve and the
    // reference are separate answers, and one may be empty while the other is set.
    zRPtrWrapper<zRcbTrimmedCurve*> Curve(const std::string& address,
                                          zRPtrWrapper<QzEntityReference*>* reference) {
        zRPtrWrapper<zRcbTrimmedCurve*> curve;
        EXPECT_DOCUMENT_UNCHANGED(
            *part_, curve = QzModeler::GetCurveFromObject(part_.get(), address.c_str(), reference));
        return curve;
    }

    std::unique_ptr<QzPart> part_;
    // Declared after the part, so plain destruction, which runs in reverse order, would also end
    // the switch first.
    std::optional<PartitionSwitch> current_;
};

TEST_F(AxisFromAddressTest, CircularEdgeGivesTheCircleAxisAndLogsEachStep) {
    // Radius 1 and height 2 standing on (3, 0, 0), so the two rims lie at z = 0 and z = 2.
    const cvBody cylinder = Listed(vt::MakeCylinder(1, 2, vt::Basis(3, 0, 0)));
    cvEdge circle = 0;
    for (const cvEnt edge : Topology(cylinder, false)) {
        P3 middle;
        // The middle of a rim edge lies on the circle, so its height alone tells the top rim from
        // the bottom one.
        if (GetEdgeMidPoint(edge, middle) && std::abs(middle[2] - 2) < 1e-9)
            circle = edge;
    }
    ASSERT_NE(circle, 0);
    const std::vector<cvEnt> edges = Topology(cylinder, false);
    // The log counts edges from 1 in the kernel's order, hence the added one: the first edge in
    // the list has index 1.
    const long index = std::find(edges.begin(), edges.end(), circle) - edges.begin() + 1;

    // Taken just before the lookup, so the lines examined afterwards are those the lookup wrote.
    vt::LogCursor cursor;
    zRcbAxis axis;
    const zRPtrWrapper<QzEntityReference*> reference = Axis(AddressOf(circle), axis, false);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->getRefType(), QzEntityRef_cvEdge);
    EXPECT_EQ(reference->RefItem(), circle);
    EXPECT_NEAR(axis.Origin()[0], 3, 1e-9);
    // The origin is the centre of the circle itself, (3, 0, 2), and not the foot of the cylinder.
    EXPECT_NEAR(axis.Origin()[2], 2, 1e-9);
    // A circle's axis may point either way along z, so only its size is checked.
    EXPECT_NEAR(std::abs(axis.Direction()[2]), 1, 1e-9);
    EXPECT_TRUE(vt::InOrder(cursor.NewLines(),
                            {"Try to get position/direction from the axis: " + AddressOf(circle),
                             "\tIt's an edge.", "\tEdges' index: " + std::to_string(index),
                             "\tGot edge's curve.", "\tGot zr-curve.", "\tThe axis is circular."}));
    EXPECT_FALSE(cursor.Saw("\tInput invlid axis: " + AddressOf(circle)));
}

TEST_F(AxisFromAddressTest, LinearEdgePointsAlongTheEdgeAndIsPlacedAtItsMiddle) {
    const cvBody block = Listed(vt::MakeBlock(4, 2, 2));
    for (const cvEnt edge : Topology(block, false)) {
        P3 middle;
        ASSERT_TRUE(GetEdgeMidPoint(edge, middle));
        zRcbAxis axis;
        ASSERT_TRUE(Axis(AddressOf(edge), axis, true));
        EXPECT_NEAR((axis.Origin() - middle).Length(), 0, 1e-9);
        // Along the edge from its start vertex to its end.
        const zRPtrWrapper<zRcbTrimmedCurve*> curve = EdgeToTrimmedCurve(edge);
        ASSERT_TRUE(curve);
        const V3 run = curve->EndPoint() - curve->StartPoint();
        // The dot product equals the full length only when the unit direction is parallel to the
        // edge and has the same sense. For an edge of length 4, a reversed axis would give -4.
        EXPECT_NEAR(run.Dot(V3(axis.Direction())), run.Length(), 1e-9);
    }
}

TEST_F(AxisFromAddressTest, BCurveEdgeIsRefusedWithoutTryingOtherReadings) {
    // The four points do not lie on a line or a circle, so the edge has a curve but no axis to
    // offer.
    zRPtrWrapper<zRcbBCurve*> spline = zRcbBCurve::MakeBcurveByInterpolatingPoints(
        {P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 1), P3(3, 1, 1)}, 3, false);
    ASSERT_TRUE(spline);
    const zRcbTrimmedCurve trimmed(spline.Get(), spline->Interval());
    const cvBody wire = Listed(QzModeler::CreateWireFromSketch({&trimmed}, false, 0.0));
    ASSERT_NE(wire, 0);
    // The wire is made from one curve, so its first edge is the one wanted; a body without edges
    // would throw here.
    const cvEdge edge = Topology(wire, false).at(0);

    vt::LogCursor cursor;
    zRcbAxis axis;
    EXPECT_FALSE(Axis(AddressOf(edge), axis, true));
    EXPECT_TRUE(vt::InOrder(cursor.NewLines(), {"\tIt's an edge.", "\tGot zr-curve.",
                                                "\tInput invlid axis: " + AddressOf(edge)}));
    // Once the address is known to be an edge, a refusal is final: the lookup does not go on to
    // try it as a face.
    EXPECT_FALSE(cursor.Saw("\tIt's a face."));
}

TEST_F(AxisFromAddressTest, PlanarFaceGivesItsOutwardNormalPlacedOrAtThePlaneOrigin) {
    // The basis point is the middle of the bottom face, so the block spans x from -1 to 3, y from
    // 0 to 2 and z from 1 to 7. That gives the middles below, such as (3, 1, 4) for the face
    // towards +x.
    const cvBody block = Listed(vt::MakeBlock(4, 2, 6, vt::Basis(1, 1, 1)));
    struct Row {
        V3 outward;
        P3 middle;
    };
    for (const Row& row : {Row{V3(0, 0, 1), P3(1, 1, 7)}, Row{V3(0, 0, -1), P3(1, 1, 1)},
                           Row{V3(1, 0, 0), P3(3, 1, 4)}, Row{V3(0, -1, 0), P3(1, 0, 4)}}) {
        // The weights 1, 2 and 4 give each row its own number, here 4, -4, 1 and -2, so a failure
        // shows which face it came from.
        SCOPED_TRACE(row.outward[0] + 2 * row.outward[1] + 4 * row.outward[2]);
        const cvFace face = FaceFacing(block, row.outward);
        ASSERT_NE(face, 0);
        zRcbAxis placed;
        vt::LogCursor cursor;
        const zRPtrWrapper<QzEntityReference*> reference = Axis(AddressOf(face), placed, true);
        ASSERT_TRUE(reference);
        EXPECT_EQ(reference->getRefType(), QzEntityRef_cvFace);
        ExpectAxis(placed, row.middle, row.outward);
        EXPECT_TRUE(
            vt::InOrder(cursor.NewLines(), {"\tIt's a face.", "\tGot face's surface.",
                                            "\tGot zr-surface.", "\tThe axis is a planar face."}));

        zRcbAxis unplaced;
        // Without placement the direction is still the outward normal, but the origin is no longer
        // the middle of the face.
        ASSERT_TRUE(Axis(AddressOf(face), unplaced, false));
        EXPECT_NEAR((V3(unplaced.Direction()) - row.outward).Length(), 0, 1e-9);
        // The expected origin is read straight from the kernel's plane. Only its location is used,
        // since the plane's own normal can point opposite to the face's outward one.
        PK_SURF_t surface = 0;
        ASSERT_EQ(PK_FACE_ask_surf(face, &surface), PK_ERROR_no_errors);
        PK_PLANE_sf_t plane{};
        ASSERT_EQ(PK_PLANE_ask(surface, &plane), PK_ERROR_no_errors);
        ExpectAxis(unplaced, P3(plane.basis_set.location.coord), row.outward);
    }
}

TEST_F(AxisFromAddressTest, CylindricalFaceGivesItsAxisAndASphereNone) {
    const cvBody cylinder = Listed(vt::MakeCylinder(1, 4, vt::Basis(2, 3, 0)));
    cvFace side = 0;
    // The cylinder's two end caps are planar, so the class name singles out the side face.
    for (const cvEnt face : Topology(cylinder, true))
        if (std::string(PkClassName(GetFaceSurface(face))) == "cyl")
            side = face;
    ASSERT_NE(side, 0);
    vt::LogCursor cursor;
    zRcbAxis axis;
    ASSERT_TRUE(Axis(AddressOf(side), axis, true));
    EXPECT_TRUE(cursor.Saw("\tThe axis is a cylindrical face."));
    // Only x and y are checked, because any point along the axis is a valid origin; z is left open
    // and so is the sense of the direction.
    EXPECT_NEAR(axis.Origin()[0], 2, 1e-9);
    EXPECT_NEAR(axis.Origin()[1], 3, 1e-9);
    EXPECT_NEAR(std::abs(axis.Direction()[2]), 1, 1e-9);

    PK_BODY_t sphere = 0;
    const PK_AXIS2_sf_t basis = vt::Basis();
    ASSERT_EQ(PK_BODY_create_solid_sphere(2, &basis, &sphere), PK_ERROR_no_errors);
    Listed(sphere);
    // A solid sphere has a single face. All lines through its centre are alike, so there is no one
    // axis to give and the lookup refuses it.
    const cvFace round = Topology(sphere, true).at(0);
    // A second cursor keeps the lines of the cylinder lookup out of this check.
    vt::LogCursor sphereCursor;
    EXPECT_FALSE(Axis(AddressOf(round), axis, true));
    EXPECT_TRUE(sphereCursor.Saw("\tInput invlid axis: " + AddressOf(round)));
}

TEST_F(AxisFromAddressTest, SketchLinePlacedOnItselfGivesAnAxisAtItsMiddle) {
    const zRcbPlane lifted(P3(0, 0, 5), V3(0, 0, 1));
    QzSketch2d* sketch = AddSketch(lifted);
    QzLine2d* line = AddLine(sketch, 0, 0, 4, 0);
    vt::LogCursor cursor;
    zRcbAxis axis;
    const zRPtrWrapper<QzEntityReference*> reference = Axis(AddressOf(line), axis, true);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->getRefType(), QzEntityRef_qzEntity);
    // The reference must lead to the very same line object, not to an equal copy.
    EXPECT_EQ(reference->RefEntityPointer(), line);
    // The line runs from 0 to 4 along the sketch's x direction, so its middle is 2 along it from
    // the origin. The direction is taken from the frame, so the test does not assume how a plane
    // chooses its x axis from its normal.
    const P3 middle = lifted.Frame().Origin() + V3(lifted.Frame().DirX()) * 2.0;
    ExpectAxis(axis, middle, lifted.Frame().DirX());
    EXPECT_TRUE(vt::InOrder(cursor.NewLines(),
                            {"\tThe axis is a 2d sketch curve.", "\tThe axis is linear."}));
}

TEST_F(AxisFromAddressTest, ReferenceGeometryAndSketchesGiveTheirAxes) {
    const zRcbPlane tilted(P3(1, 2, 3), V3(0, 1, 1));
    QzRefPlane* refPlane = new QzRefPlane(tilted);
    ASSERT_TRUE(part_->AddRefPlane(refPlane));
    QzSketch2d* sketch = AddSketch(zRcbPlane(P3(0, 0, 7), V3(1, 0, 0)));
    // One row holds for both lookups: the axis that is expected, and the log line each lookup must
    // write for the same entity.
    struct Row {
        QzEntity* entity;
        zRcbAxis expected;
        const char* axisLine;
        const char* curveLine;
    };
    for (const Row& row : {Row{refPlane, tilted.Frame().Axis(), "\tThe axis is a RefPlane.",
                               "\tThe curveId is a RefPlane."},
                           Row{sketch, sketch->getPlane().Frame().Axis(),
                               "\tThe axis is a Sketch2d.", "\tThe curveId is a Sketch2d."}}) {
        SCOPED_TRACE(row.axisLine);
        vt::LogCursor cursor;
        zRcbAxis axis;
        // Placement is asked for, yet the expected axis is the plane frame's own, so it moves
        // nothing for a plane or a whole sketch.
        const zRPtrWrapper<QzEntityReference*> reference = Axis(AddressOf(row.entity), axis, true);
        ASSERT_TRUE(reference);
        EXPECT_EQ(reference->getRefType(), QzEntityRef_qzEntity);
        EXPECT_EQ(reference->RefEntityPointer(), row.entity);
        ExpectAxis(axis, row.expected.Origin(), row.expected.Direction());
        EXPECT_TRUE(cursor.Saw(row.axisLine));

        zRPtrWrapper<QzEntityReference*> curveReference;
        // No curve comes back for a plane or a whole sketch, but the reference is still filled in.
        // A caller must therefore not take a set reference as proof that there is a curve.
        EXPECT_FALSE(Curve(AddressOf(row.entity), &curveReference));
        ASSERT_TRUE(curveReference);
        EXPECT_EQ(curveReference->RefEntityPointer(), row.entity);
        EXPECT_TRUE(cursor.Saw(row.curveLine));
    }

    // A reference axis needs no document: its own axis, as the mate entities use it.
    QzRefAxis refAxis(zRcbAxis(P3(1, 1, 1), V3(0, 1, 0)));
    zRcbAxis axis;
    ASSERT_TRUE(AxisFromSketchEntity(&refAxis, axis, false));
    ExpectAxis(axis, P3(1, 1, 1), V3(0, 1, 0));
    // A line that was never put into a sketch gives no axis, and a null entity is answered with
    // false as well.
    QzLine2d loose(zRPoint2<double>(0, 0), zRPoint2<double>(1, 0));
    EXPECT_FALSE(AxisFromSketchEntity(&loose, axis, false));
    EXPECT_FALSE(AxisFromSketchEntity(nullptr, axis, false));
}

TEST_F(AxisFromAddressTest, CurveLookupAnswersEdgesAndSketchCurvesAndOnlyAReferenceForAFace) {
    const cvBody block = Listed(vt::MakeBlock(1, 1, 1));
    const cvFace face = Topology(block, true).at(0);
    const cvEdge edge = Topology(block, false).at(0);
    QzLine2d* line = AddLine(AddSketch(zRcbPlane()), 0, 0, 3, 0);

    vt::LogCursor cursor;
    // Starts out naming the block, so the checks below show that the lookup replaces an old
    // reference rather than only filling an empty one.
    zRPtrWrapper<QzEntityReference*> reference(new QzEntityReference(QzEntityRef_cvBody, block));
    EXPECT_FALSE(Curve(AddressOf(face), &reference));
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->getRefType(), QzEntityRef_cvFace);
    EXPECT_EQ(reference->RefItem(), face);
    EXPECT_TRUE(cursor.Saw("\tThe curveId is a face."));

    const zRPtrWrapper<zRcbTrimmedCurve*> edgeCurve = Curve(AddressOf(edge), &reference);
    ASSERT_TRUE(edgeCurve);
    // Every edge of the unit block has length 1, so it does not matter which one came first.
    EXPECT_NEAR((edgeCurve->StartPoint() - edgeCurve->EndPoint()).Length(), 1, 1e-9);
    EXPECT_EQ(reference->getRefType(), QzEntityRef_cvEdge);
    EXPECT_TRUE(cursor.Saw("\tThe curveId is an edge."));

    // Null is passed for the reference, which the lookup must accept when only the curve is
    // wanted.
    const zRPtrWrapper<zRcbTrimmedCurve*> lineCurve = Curve(AddressOf(line), nullptr);
    ASSERT_TRUE(lineCurve);
    // The default plane maps sketch coordinates straight to space, so the end (3, 0) becomes (3,
    // 0, 0).
    EXPECT_NEAR((lineCurve->EndPoint() - P3(3, 0, 0)).Length(), 0, 1e-9);
    EXPECT_TRUE(cursor.Saw("\tThe curveId is a 2d sketch curve."));

    EXPECT_FALSE(Curve("999999999", &reference));
    // The reference still named the edge from the lookup above; an unknown address must empty it,
    // so that no stale answer is left behind.
    EXPECT_FALSE(reference);
    EXPECT_TRUE(cursor.Saw("\tInput invlid curveId: 999999999"));
    zRcbAxis axis;
    EXPECT_FALSE(Axis("999999999", axis, false));
    EXPECT_TRUE(cursor.Saw("\tInput invlid axis: 999999999"));
}

}  // namespace
