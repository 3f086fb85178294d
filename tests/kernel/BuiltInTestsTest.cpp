// The built-in tests on a part: the holed plate becomes a 1 x 1 x 2 block with a square hole
// through it, a holed face of a body is extruded out of it by a tenth of its last edge, and
// calls without a document or without a holed face change nothing.
#include "kernel/QzModeler.h"

#include "document/QzPart.h"
#include "kernel/QzTopologyQueries.h"
#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

namespace {

class BuiltInTestsTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        part_ = std::make_unique<QzPart>();
        current_.emplace(part_->Partition().MakeCurrent());
    }
    void TearDown() override {
        current_.reset();
        part_.reset();
        EngineSessionTest::TearDown();
    }

    std::vector<cvBody> Solids() const {
        std::vector<cvBody> solids;
        for (cvBody body : part_->AliveBodies()) {
            PK_BODY_type_t type = 0;
            if (PK_BODY_ask_type(body, &type) == PK_ERROR_no_errors && type == PK_BODY_type_solid_c)
                solids.push_back(body);
        }
        return solids;
    }

    std::unique_ptr<QzPart> part_;
    std::optional<PartitionSwitch> current_;
};

}  // namespace

TEST_F(BuiltInTestsTest, HoledPlateBecomesBlockWithSquareHole) {
    QzModeler::TestSketch(part_.get());
    const std::vector<cvBody> solids = Solids();
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_TRUE(vt::IsValidBody(solids[0]));
    EXPECT_TRUE(vt::HasVolume(solids[0], 2.0 - 0.16 * 2.0));
    cvEntArray<cvFace> faces;
    ASSERT_EQ(PK_BODY_ask_faces(solids[0], faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    EXPECT_EQ(faces.Size(), 10);
}

TEST_F(BuiltInTestsTest, HoledFaceIsExtrudedOutByATenthOfItsLastEdge) {
    const cvBody body = vt::MakeBlockMinusCylinder();
    ASSERT_TRUE(part_->AddBody(body));
    QzModeler::TestExtrudeFaceByCopyEdges(part_.get());
    const double faceArea = 100 - 4 * std::numbers::pi;
    const double volume = GetTopolAmount(body);
    // The last edge of the face is either a side of the square (10) or the hole's circle (4 pi).
    const double bySide = 1000 - 40 * std::numbers::pi + faceArea * 1.0;
    const double byCircle = 1000 - 40 * std::numbers::pi + faceArea * 0.4 * std::numbers::pi;
    EXPECT_TRUE(std::fabs(volume - bySide) < 1e-6 * bySide ||
                std::fabs(volume - byCircle) < 1e-6 * byCircle)
        << volume;
    EXPECT_TRUE(vt::IsValidBody(body));
}

TEST_F(BuiltInTestsTest, CallsWithNothingToWorkOnChangeNothing) {
    EXPECT_PARTITION_UNCHANGED(vt::CurrentPartition(), {
        QzModeler::TestSketch(nullptr);
        QzModeler::TestExtrudeFaceByCopyEdges(nullptr);
    });
    // A block has no face of two loops; a cylinder has one, its side, but no extrusion comes of
    // it and nothing is left behind.
    ASSERT_TRUE(part_->AddBody(vt::MakeBlock(1, 2, 3)));
    ASSERT_TRUE(part_->AddBody(vt::MakeCylinder(1, 2, vt::Basis(5, 0, 0))));
    EXPECT_DOCUMENT_UNCHANGED(*part_, QzModeler::TestExtrudeFaceByCopyEdges(part_.get()));
    EXPECT_PARTITION_UNCHANGED(vt::CurrentPartition(),
                               QzModeler::TestExtrudeFaceByCopyEdges(part_.get()));
}
