// Blends and chamfers on a 10 x 10 x 10 block: the volume of each result, the faces that keep
// their tags, symmetric and asymmetric chamfers, and refusals (bad lengths, a radius the block
// cannot hold, an edge list the kernel refuses) that leave the partition exactly as it was.
#include "kernel/QzBlends.h"

#include "BodyQueries.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using vt::KernelSessionTest;

namespace {

constexpr double kSide = 10;
constexpr double kBlockVolume = kSide * kSide * kSide;

class BlendsTest : public KernelSessionTest {
protected:
    void SetUp() override {
        KernelSessionTest::SetUp();
        block_ = vt::MakeBlock(kSide, kSide, kSide);
        top_ = vt::FaceFacing(block_, 0, 0, 1);
        front_ = vt::FaceFacing(block_, 0, -1, 0);
        edge_ = vt::SharedEdge(top_, front_);
        ASSERT_NE(edge_, 0);
    }

    int block_ = 0, top_ = 0, front_ = 0, edge_ = 0;
};

TEST_F(BlendsTest, BlendedEdgeTakesOffItsCornerAndTheNeighboursKeepTheirTags) {
    const std::vector<PK_FACE_t> facesBefore = vt::FacesOf(block_);
    ASSERT_TRUE(MakeEdgeBlend(block_, 1, &edge_, 1.0));

    const double corner = (1 - std::numbers::pi / 4) * kSide;
    EXPECT_TRUE(vt::HasVolume(block_, kBlockVolume - corner));
    EXPECT_TRUE(vt::IsValidBody(block_));
    const std::vector<PK_FACE_t> facesAfter = vt::FacesOf(block_);
    ASSERT_EQ(facesAfter.size(), facesBefore.size() + 1);
    for (int face : facesBefore)
        EXPECT_NE(std::find(facesAfter.begin(), facesAfter.end(), face), facesAfter.end())
            << "face " << face << " lost its tag";
    // The definitions are used up: fixing again makes nothing more.
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_TRUE(FixBlends(block_)));
}

TEST_F(BlendsTest, ChamferRangesGiveTheCutOfEachRow) {
    struct Row {
        const char* name;
        double range1, range2;
        double cutArea;  // the triangle cut off the edge's cross-section
    };
    const Row rows[] = {
        {"second range zero is symmetric", 1.0, 0.0, 0.5},
        {"second range within accuracy of zero is symmetric", 1.0, 1e-9, 0.5},
        {"two ranges", 1.0, 2.0, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int block = vt::MakeBlock(kSide, kSide, kSide);
        int edge = vt::SharedEdge(vt::FaceFacing(block, 0, 0, 1), vt::FaceFacing(block, 0, -1, 0));
        ASSERT_TRUE(MakeEdgeChamfer(block, 1, &edge, row.range1, row.range2));
        EXPECT_TRUE(vt::HasVolume(block, kBlockVolume - row.cutArea * kSide));
        EXPECT_TRUE(vt::IsValidBody(block));
    }
}

TEST_F(BlendsTest, RefusedDefinitionOrFixLeavesThePartitionAsItWas) {
    int edges[] = {edge_, top_};  // a face is no edge: the kernel refuses the whole list
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(MakeEdgeChamfer(block_, 1, &edge_, 1, -1)));
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(MakeEdgeChamfer(block_, 1, &edge_, 0, 1)));
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(MakeEdgeBlend(block_, 1, &edge_, -1)));
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(MakeEdgeBlend(block_, 1, &edge_, NAN)));
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(MakeEdgeBlend(block_, 2, edges, 1)));
    // Defined, then the fix fails: the definition goes with the rollback.
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(MakeEdgeBlend(block_, 1, &edge_, 20)));
    EXPECT_PARTITION_UNCHANGED(partition_,
                               EXPECT_FALSE(MakeEdgeChamfer(block_, 1, &edge_, 20, 20)));
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(FixBlends(top_)));
    EXPECT_TRUE(vt::HasVolume(block_, kBlockVolume));
}

TEST_F(BlendsTest, EmptyEdgeListIsDecidedByTheKernel) {
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_TRUE(MakeEdgeBlend(block_, 0, nullptr, 1)));
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(MakeEdgeBlend(block_, 0, nullptr, -1)));
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(MakeEdgeBlend(block_, -1, nullptr, 1)));
}

}  // namespace
