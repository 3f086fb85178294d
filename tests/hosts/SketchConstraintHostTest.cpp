// A host constraining a sketch through the public header alone: constraints made, edited and
// solved again, a rectangle drawn from two corners and from three points, and undo and redo.
#include <Varnholt/QzWeb.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs constraint, rectangle and undo requests for user 1 against one open sketch. SetUp starts
// the engine and keeps the new sketch's id in sketch_, which the drawing requests and
// QzWeb_EndSketch take; line, circle and constraint ids go back to the library as decimal text.
// The first test steps through undo while the sketch is still open, the second only after ending
// it.
class SketchConstraintHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QzWeb_StartModeler(1, nullptr));
        // Origin, normal and u direction, three numbers each: the sketch lies in the world's XY
        // plane, so points with z = 0 are on it.
        const double plane[9] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
        ASSERT_TRUE(QzWeb_BeginSketch2dOnPlane(1, nullptr, plane, "Host", &sketch_));
    }
    void TearDown() override { QzWeb_StopModeler(0, nullptr); }

    int64_t sketch_ = 0;
};

TEST_F(SketchConstraintHostTest, AHostConstrainsEditsAndSolves) {
    const double a[3] = {10, 10, 0};
    const double b[3] = {40, 14, 0};
    const std::string line = std::to_string(QzWeb_CreateLine2d(1, nullptr, sketch_, a, b));
    // The line climbs from y = 10 to y = 14, so it is not level as drawn. Its id goes in the
    // second place here and in the first below, and the repeat is still refused.
    const int64_t horizontal =
        QzWeb_CreateConstraint2d(1, nullptr, "", line.c_str(), 6, nullptr, nullptr);
    EXPECT_NE(horizontal, 0);
    // Twice the same: refused.
    EXPECT_EQ(QzWeb_CreateConstraint2d(1, nullptr, line.c_str(), nullptr, 6, nullptr, nullptr), 0);
    const double centre[3] = {20, 30, 0};
    const std::string circle =
        std::to_string(QzWeb_CreateCircle2dByCenterPoint(1, nullptr, sketch_, centre, 5));
    const int64_t across =
        QzWeb_CreateConstraint2d(1, nullptr, circle.c_str(), nullptr, 11, "20", nullptr);
    ASSERT_NE(across, 0);
    const std::string acrossId = std::to_string(across);
    EXPECT_EQ(QzWeb_EditConstraint2d(1, nullptr, acrossId.c_str(), 35, nullptr), 1);
    // The value is 35 already, so the answer is 0; a negative value gets the same answer.
    EXPECT_EQ(QzWeb_EditConstraint2d(1, nullptr, acrossId.c_str(), 35, nullptr), 0);
    EXPECT_EQ(QzWeb_EditConstraint2d(1, nullptr, acrossId.c_str(), -1, nullptr), 0);
    EXPECT_EQ(QzWeb_ResolveSketchConstraint2ds(1, nullptr, nullptr), 1);
    // Not a type: nothing made.
    EXPECT_EQ(QzWeb_CreateConstraint2d(1, nullptr, line.c_str(), nullptr, 99, nullptr, nullptr), 0);
    // Undo the edit and the circle's dimension, then redo one step.
    int counts[2] = {0, 0};
    EXPECT_TRUE(QzWeb_UndoRedo(1, nullptr, 1, counts, nullptr));
    const int undos = counts[0];
    EXPECT_TRUE(QzWeb_UndoRedo(1, nullptr, 1, counts, nullptr));
    EXPECT_EQ(counts[0], undos - 1);
    EXPECT_TRUE(QzWeb_UndoRedo(1, nullptr, 2, counts, nullptr));
    // Two steps were undone before this redo, and counts[1] is that 2, not the 1 that remains
    // after it.
    EXPECT_EQ(counts[1], 2);
    EXPECT_FALSE(QzWeb_UndoRedo(1, nullptr, 0, nullptr, nullptr));
    EXPECT_TRUE(QzWeb_EndSketch(1, nullptr, sketch_, nullptr));
}

TEST_F(SketchConstraintHostTest, AHostDrawsRectanglesAndUndoesTheSketchAsOneStep) {
    const double p1[3] = {10, 10, 0};
    const double p2[3] = {50, 30, 0};
    EXPECT_TRUE(QzWeb_CreateRectangle2dBy2Points(1, nullptr, sketch_, p1, p2));
    EXPECT_FALSE(QzWeb_CreateRectangle2dBy2Points(1, nullptr, sketch_, p1, p1));
    const double q1[3] = {60, 0, 0};
    const double q2[3] = {80, 0, 0};
    const double q3[3] = {82, 10, 0};
    EXPECT_TRUE(QzWeb_CreateRectangle2dBy3Points(1, nullptr, sketch_, q1, q2, q3));
    const double q4[3] = {90, 0, 0};
    // q4 lies on the line through q1 and q2, so the three points span no area.
    EXPECT_FALSE(QzWeb_CreateRectangle2dBy3Points(1, nullptr, sketch_, q1, q2, q4));
    EXPECT_TRUE(QzWeb_EndSketch(1, nullptr, sketch_, nullptr));
    int counts[2] = {0, 0};
    EXPECT_TRUE(QzWeb_UndoRedo(1, nullptr, 1, counts, nullptr));
    EXPECT_GE(counts[0], 1);
    EXPECT_TRUE(QzWeb_UndoRedo(1, nullptr, 2, counts, nullptr));
    EXPECT_EQ(counts[1], 1);
}

}  // namespace
