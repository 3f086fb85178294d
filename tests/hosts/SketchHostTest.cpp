// A host sketching through the public header alone: it begins a sketch on a plane, draws
// points, lines and circles, reads the key points back, ends the sketch with a view refresh, and
// begins and aborts a second one.
#include <Varnholt/QzWeb.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class SketchHostTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QzWeb_StartModeler(1, nullptr)); }
    void TearDown() override { QzWeb_StopModeler(0, nullptr); }

    // The key points of the sketch as the edit request counts them.
    static std::vector<double> KeyPoints(int64_t sketch) {
        const std::string id = std::to_string(sketch);
        int count = -1;
        EXPECT_TRUE(QzWeb_BeginEditSketch(1, nullptr, id.c_str(), &count, nullptr, nullptr));
        EXPECT_TRUE(QzWeb_EndSketch(1, nullptr, sketch, nullptr));
        std::vector<double> points(3 * static_cast<std::size_t>(count > 0 ? count : 0));
        EXPECT_TRUE(QzWeb_GetSketchKeyPoints(1, nullptr, id.c_str(),
                                             static_cast<int>(points.size()), points.data()));
        return points;
    }
};

TEST_F(SketchHostTest, AHostDrawsASketchReadsItBackAndAbortsAnother) {
    // The plane z = 10 (millimetres, the default unit), its u along +X.
    const double plane[9] = {0, 0, 10, 0, 0, 1, 1, 0, 0};
    int64_t sketch = 0;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(QzWeb_BeginSketch2dOnPlane(1, nullptr, plane, "Plate", &sketch));
    ASSERT_NE(sketch, 0);

    const double point[3] = {5, 5, 99};  // off the plane: drawn at its foot
    const double start[3] = {0, 0, 10};
    const double end[3] = {40, 0, 10};
    const double centre[3] = {20, 20, 10};
    const double uvStart[2] = {40, 0};
    const double uvEnd[2] = {40, 30};
    const double uvCentre[2] = {-30, 0};
    EXPECT_NE(QzWeb_CreatePoint2d(1, nullptr, sketch, point), 0);
    EXPECT_NE(QzWeb_CreateLine2d(1, nullptr, sketch, start, end), 0);
    EXPECT_NE(QzWeb_CreateLine2d_2d(1, nullptr, uvStart, uvEnd), 0);
    EXPECT_NE(QzWeb_CreateCircle2dByCenterPoint(1, nullptr, sketch, centre, 8), 0);
    EXPECT_NE(QzWeb_CreateCircle2d_2d(1, nullptr, uvCentre, 4), 0);

    char pattern[] = "/tmp/varnholt-host-sketch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path views = pattern;
    EXPECT_TRUE(QzWeb_EndSketch(1, nullptr, sketch, views.c_str()));
    EXPECT_TRUE(std::filesystem::is_regular_file(views / "0" / "model.js"));
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("QzWeb_BeginSketch2dOnPlane\nQzWeb_CreatePoint2d\n"), std::string::npos);

    // Axis lines (3 key points each), two lines (3 each), two circles (their centres).
    const std::vector<double> points = KeyPoints(sketch);
    ASSERT_EQ(points.size(), 3u * (6 + 6 + 2));
    auto at = [&](std::size_t index) {
        return std::vector<double>(points.begin() + 3 * index, points.begin() + 3 * index + 3);
    };
    EXPECT_EQ(at(6), (std::vector<double>{0, 0, 10}));     // the first line's start
    EXPECT_EQ(at(8), (std::vector<double>{40, 0, 10}));    // and its end
    EXPECT_EQ(at(11), (std::vector<double>{40, 30, 10}));  // the second line's end
    EXPECT_EQ(at(12), (std::vector<double>{20, 20, 10}));  // the first circle's centre
    EXPECT_EQ(at(13), (std::vector<double>{-30, 0, 10}));

    // A second sketch, begun and aborted, leaves nothing; drawing afterwards finds no sketch.
    int64_t second = 0;
    ASSERT_TRUE(QzWeb_BeginSketch2dOnPlane(1, nullptr, plane, nullptr, &second));
    EXPECT_NE(QzWeb_CreateCircle2d_2d(1, nullptr, uvCentre, 1), 0);
    EXPECT_TRUE(QzWeb_AbortSketch(1, nullptr, second));
    const std::string secondId = std::to_string(second);
    double unused[3] = {};
    EXPECT_FALSE(QzWeb_GetSketchKeyPoints(1, nullptr, secondId.c_str(), 3, unused));
    EXPECT_EQ(QzWeb_CreateCircle2d_2d(1, nullptr, uvCentre, 1), 0);
    EXPECT_EQ(KeyPoints(sketch), points);

    std::error_code ignored;
    std::filesystem::remove_all(views, ignored);
}

}  // namespace
