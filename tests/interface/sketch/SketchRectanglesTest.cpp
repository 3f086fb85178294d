// The rectangle requests: the four sides and where they run, the constraints that hold their
// shape and size, snapping to other geometry, the refusals, and a rectangle that stays one when
// a dimension is edited.
#include "interface/sketch/SketchRequestFixture.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzProfile.h"
#include "support/DocumentImage.h"

#include "entity/QzUnit.h"
#include "interface/QzInterfaceHelpers.h"

#include <cmath>
#include <map>
#include <string>

namespace {

using P2 = zRPoint2<double>;

// The tests draw rectangles through the exported requests and then read the result back from the
// sketch itself. NewSketch gives SetUp a fresh part and sketch, and the tests that draw one
// rectangle per table row call it again, so sides and constraints of an earlier row are not
// counted. It replaces sketchId_ and sketch_ together: requests take the id, while the readers go
// through the pointer. Sides, Counts and Distances return what the sketch holds at the moment of
// the call, so they are called after the request under test.
class SketchRectanglesTest : public vt::SketchRequestTest {
protected:
    // A metre part, active, with a sketch on its XY plane (u = x, v = y).
    void SetUp() override {
        // NewSketch switches the engine's active document, so the base fixture has to be up first.
        vt::SketchRequestTest::SetUp();
        NewSketch();
    }

    void NewSketch() {
        auto* part = new QzPart();
        // With metres as the length unit, coordinates and dimension values are compared with the
        // very numbers passed to the requests, without conversion.
        part->SetLengthUnit(QzUnit::MetricM);
        Activate(part);
        sketchId_ = BeginOnPlane(0);
        sketch_ = Sketch2d(sketchId_);
    }

    // Reads the first valid profile and skips system-defined elements and anything that is not a
    // line. The order of the profile is kept, and the tests rely on it: side 0 is the first one
    // drawn.
    std::vector<QzLine2d*> Sides() const {
        std::vector<QzLine2d*> sides;
        for (QzGeom2d* element : sketch_->getValidProfiles().at(0)->getValidElements())
            if (!element->getIsSysDefined() && element->IsKindOf(QzEntityType_Line2d))
                sides.push_back(static_cast<QzLine2d*>(element));
        return sides;
    }

    // A type that does not occur has no entry, so comparing the whole map also catches a
    // constraint of an unexpected type.
    std::map<QzConstraint2dType_e, int> Counts() const {
        std::map<QzConstraint2dType_e, int> counts;
        for (QzConstraint2d* constraint : sketch_->getValidConstraints())
            ++counts[constraint->Type()];
        return counts;
    }

    // The Distance values, in the order made.
    std::vector<double> Distances() const {
        std::vector<double> values;
        for (QzConstraint2d* constraint : sketch_->getValidConstraints()) {
            double value = 0;
            // A Distance whose value cannot be read is left out, which then shows as a missing
            // entry in the comparisons.
            if (constraint->Type() == QzConstraint2d_Distance &&
                constraint->Params().GetDValue(value, 0))
                values.push_back(value);
        }
        return values;
    }

    // Direction counts: a side with the right ends but running the other way fails.
    static void ExpectSide(const QzLine2d* side, P2 start, P2 end) {
        EXPECT_NEAR(side->getStartPoint().X(), start.X(), 1e-12);
        EXPECT_NEAR(side->getStartPoint().Y(), start.Y(), 1e-12);
        EXPECT_NEAR(side->getEndPoint().X(), end.X(), 1e-12);
        EXPECT_NEAR(side->getEndPoint().Y(), end.Y(), 1e-12);
    }

    std::int64_t sketchId_ = 0;
    // Not owned. Null if sketchId_ names no 2D sketch.
    QzSketch2d* sketch_ = nullptr;
};

// The corners are listed in drawing order, so side i runs from corners[i] to the next one.
struct TwoCornerRow {
    const char* what;
    double start[3];
    double end[3];
    std::array<P2, 4> corners;
};

// The second corner takes x from the start and y from the end: (1, 1) to (5, 3) goes by way of (1,
// 3), and the reverse by way of (5, 1). The first side is therefore vertical in both rows.
TEST_F(SketchRectanglesTest, TwoCornersGiveSidesAlongTheAxes) {
    const TwoCornerRow rows[] = {
        {"forward", {1, 1, 0}, {5, 3, 0}, {P2(1, 1), P2(1, 3), P2(5, 3), P2(5, 1)}},
        {"backward", {5, 3, 0}, {1, 1, 0}, {P2(5, 3), P2(5, 1), P2(1, 1), P2(1, 3)}},
    };
    for (const TwoCornerRow& row : rows) {
        SCOPED_TRACE(row.what);
        NewSketch();
        ASSERT_TRUE(QzWeb_CreateRectangle2dBy2Points(1, nullptr, sketchId_, row.start, row.end));
        const std::vector<QzLine2d*> sides = Sides();
        ASSERT_EQ(sides.size(), 4u);
        // The modulo closes the loop: side 3 ends at corner 0.
        for (int i = 0; i < 4; ++i)
            ExpectSide(sides[i], row.corners[i], row.corners[(i + 1) % 4]);
        const std::map<QzConstraint2dType_e, int> expected = {{QzConstraint2d_Coincident, 4},
                                                              {QzConstraint2d_Horizontal, 2},
                                                              {QzConstraint2d_Vertical, 2},
                                                              {QzConstraint2d_Distance, 2}};
        EXPECT_EQ(Counts(), expected);
        // The vertical side comes first, |3 - 1| = 2, then |5 - 1| = 4. Both rows expect the same
        // values, so a backward drag must not give negative dimensions.
        EXPECT_EQ(Distances(), (std::vector<double>{2, 4}));
        // One step, drawn whole.
        EXPECT_NE(Part()->UndoTransNames().back().find("Create Rectangle"), std::string::npos);
    }
}

// The first side runs along y = 1 from (1, 1) to (5, 1). The third point (6, 4) lies 3 above that
// line, so only this height is used: the third corner is (5, 4) and the fourth (1, 4).
TEST_F(SketchRectanglesTest, ThreePointsAreSquaredAtTheSecond) {
    const double p1[3] = {1, 1, 0};
    const double p2[3] = {5, 1, 0};
    const double p3[3] = {6, 4, 0};
    vt::LogCursor cursor;
    ASSERT_TRUE(QzWeb_CreateRectangle2dBy3Points(1, nullptr, sketchId_, p1, p2, p3));
    const std::vector<QzLine2d*> sides = Sides();
    ASSERT_EQ(sides.size(), 4u);
    const std::array<P2, 4> corners = {P2(1, 1), P2(5, 1), P2(5, 4), P2(1, 4)};
    for (int i = 0; i < 4; ++i)
        ExpectSide(sides[i], corners[i], corners[(i + 1) % 4]);
    // Three right angles in a closed four-sided loop force the fourth. Horizontal and Vertical are
    // absent, because a rectangle from three points may be slanted.
    const std::map<QzConstraint2dType_e, int> expected = {{QzConstraint2d_Coincident, 4},
                                                          {QzConstraint2d_Perpendicular, 3},
                                                          {QzConstraint2d_Distance, 2}};
    EXPECT_EQ(Counts(), expected);
    const std::vector<double> distances = Distances();
    ASSERT_EQ(distances.size(), 2u);
    EXPECT_NEAR(distances[0], 4, 1e-12);
    EXPECT_NEAR(distances[1], 3, 1e-12);
    const std::vector<std::string> lines = vt::RequestLines(cursor);
    EXPECT_TRUE(vt::Has(lines, "\t[Info] Created Rectangle2d!"));
    // The log must give the squared corner, not the (6, 4) that was passed in.
    EXPECT_TRUE(vt::Has(lines, "\t[Info] point 3 = (5.000000, 4.000000)"));
    EXPECT_TRUE(vt::Has(lines, "\t[Info] line4 UUID = " + std::to_string(sides[3]->UUID())));
}

// A row for two corners fills two points; the third stays zero and is not passed on. The error is
// stored without the log prefix.
struct RefusalRow {
    const char* what;
    bool threePoints;
    double points[3][3];
    const char* error;
};

// Two equal points among three also lie on one line, so the second row fixes which message wins:
// the coincident one.
TEST_F(SketchRectanglesTest, CornersThatMakeNoRectangleAreRefused) {
    const RefusalRow rows[] = {
        {"two corners in one",
         false,
         {{1, 1, 0}, {1, 1, 0}},
         "Start point and end point are TOO CLOSE!"},
        {"two of three in one",
         true,
         {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}},
         "The input 3 points are coincident!"},
        {"third on the first side's line",
         true,
         {{0, 0, 0}, {4, 0, 0}, {6, 0, 0}},
         "The input 3 points cannot form 2 perpendicular lines!"},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.what);
        vt::LogCursor cursor;
        EXPECT_DOCUMENT_UNCHANGED(
            *Part(), EXPECT_FALSE(row.threePoints
                                      ? QzWeb_CreateRectangle2dBy3Points(
                                            1, nullptr, sketchId_, row.points[0], row.points[1],
                                            row.points[2])
                                      : QzWeb_CreateRectangle2dBy2Points(
                                            1, nullptr, sketchId_, row.points[0], row.points[1])));
        const std::vector<std::string> lines = vt::RequestLines(cursor);
        EXPECT_EQ(lines.back(), std::string("\t[Error] ") + row.error);
    }
}

// The two corners would make a proper unit square, so the refusal is due to the sketch and not to
// the points.
TEST_F(SketchRectanglesTest, WithoutAnActiveSketchNothingIsDrawn) {
    ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, sketchId_, nullptr));
    const double a[3] = {0, 0, 0};
    const double b[3] = {1, 1, 0};
    EXPECT_DOCUMENT_UNCHANGED(*Part(),
                              EXPECT_FALSE(QzWeb_CreateRectangle2dBy2Points(1, nullptr, 0, a, b)));
}

// Corners P1, P2 and P4 snap to another line's end; P3 is left free.
TEST_F(SketchRectanglesTest, CornersOtherThanTheThirdSnapToNearbyKeyPoints) {
    // The count is the four coincidences that join the sides plus one for each snap, so 4 means
    // that nothing snapped.
    struct Row {
        const char* what;
        double point[3];
        int coincidences;
    };
    // P1 is offered twice, as the start of L1 and the end of L4.
    const Row rows[] = {{"near P1", {5, 5, 0}, 6},
                        {"near P2", {5, 7, 0}, 5},
                        {"near P3", {9, 7, 0}, 4},
                        {"near P4", {9, 5, 0}, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NewSketch();
        // About 2.8e-5 away from the corner: close enough to snap, yet not equal to it. The line's
        // other end is far from the rectangle, so one end at most can snap.
        const double offset[3] = {row.point[0] + 2e-5, row.point[1] - 2e-5, 0};
        const double far[3] = {20, 30, 0};
        ASSERT_NE(QzWeb_CreateLine2d(1, nullptr, sketchId_, offset, far), 0);
        const double start[3] = {5, 5, 0};
        const double end[3] = {9, 7, 0};
        ASSERT_TRUE(QzWeb_CreateRectangle2dBy2Points(1, nullptr, sketchId_, start, end));
        EXPECT_EQ(Counts()[QzConstraint2d_Coincident], row.coincidences);
    }
}

// The sides start along (4, 1) and (-1, 4), whose dot product is 0, so the third point needs no
// squaring. The rectangle is slanted, and its shape has to be held by the perpendicular
// constraints alone.
TEST_F(SketchRectanglesTest, AnEditedDimensionKeepsTheRectangle) {
    const double p1[3] = {1, 1, 0};
    const double p2[3] = {5, 2, 0};
    const double p3[3] = {4, 6, 0};
    ASSERT_TRUE(QzWeb_CreateRectangle2dBy3Points(1, nullptr, sketchId_, p1, p2, p3));
    // Keeps the id of the first Distance, which belongs to the side from p1 to p2.
    std::string firstSide;
    for (QzConstraint2d* constraint : sketch_->getValidConstraints())
        if (constraint->Type() == QzConstraint2d_Distance && firstSide.empty())
            firstSide = std::to_string(constraint->UUID());
    ASSERT_EQ(QzWeb_EditConstraint2d(1, nullptr, firstSide.c_str(), 7, nullptr), 1);
    const std::vector<QzLine2d*> sides = Sides();
    ASSERT_EQ(sides.size(), 4u);
    auto direction = [](const QzLine2d* side) {
        return side->getEndPoint() - side->getStartPoint();
    };
    auto length = [&](const QzLine2d* side) {
        const zRVector2<double> d = direction(side);
        return std::hypot(d.X(), d.Y());
    };
    EXPECT_NEAR(length(sides[0]), 7, 1e-9);
    EXPECT_NEAR(length(sides[2]), 7, 1e-9);
    // This pair is compared with itself and not with its old length, since the test is about
    // shape.
    EXPECT_NEAR(length(sides[1]), length(sides[3]), 1e-9);
    for (int i = 0; i < 4; ++i) {
        const zRVector2<double> a = direction(sides[i]);
        const zRVector2<double> b = direction(sides[(i + 1) % 4]);
        // Sides 0 and 1 meet at the second corner, hence i + 2; the last pass prints 5 for the
        // first corner.
        EXPECT_NEAR(a.X() * b.X() + a.Y() * b.Y(), 0, 1e-9) << "corner " << i + 2;
        const P2 end = sides[i]->getEndPoint();
        const P2 next = sides[(i + 1) % 4]->getStartPoint();
        EXPECT_NEAR(end.X(), next.X(), 1e-9);
        EXPECT_NEAR(end.Y(), next.Y(), 1e-9);
    }
}

}  // namespace
