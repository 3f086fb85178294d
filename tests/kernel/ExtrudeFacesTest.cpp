// Extrusion and spin of faces into a part: a solid's face offset out or in by the direction of
// motion, a sheet swept in place or a face of it made into a new body of the document, a side
// face spun about an outside axis adding or removing material, a wire swept whole, and refusals
// that leave the part and its partition as they were.
#include "kernel/QzModeler.h"

#include "BodyQueries.h"
#include "document/QzPart.h"
#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

using V3 = zRVector3<double>;
using P3 = zRPoint3<double>;

const zRcbAxis kNoAxis;

class ExtrudeFacesTest : public vt::EngineSessionTest {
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

    // A body of the part.
    int Listed(int body) {
        EXPECT_TRUE(part_->AddBody(body));
        return body;
    }

    bool Extrude(int& body, const std::vector<int>& faces, const V3& vector) {
        return QzModeler::ExtrudeOrSpinFaces(part_.get(), &body, static_cast<int>(faces.size()),
                                             faces.empty() ? nullptr : faces.data(), true, vector,
                                             kNoAxis, 0);
    }
    bool Spin(int& body, const std::vector<int>& faces, const zRcbAxis& axis, double angle) {
        return QzModeler::ExtrudeOrSpinFaces(part_.get(), &body, static_cast<int>(faces.size()),
                                             faces.data(), false, V3(0, 0, 0), axis, angle);
    }

    std::unique_ptr<QzPart> part_;
    std::optional<PartitionSwitch> current_;
};

TEST_F(ExtrudeFacesTest, BlockTopFaceIsOffsetOutOrInByTheDirection) {
    struct Row {
        double dz;
        double volume;
    };
    for (const Row row : {Row{5, 1500}, Row{-5, 500}}) {
        SCOPED_TRACE(row.dz);
        int block = Listed(vt::MakeBlock(10, 10, 10));
        ASSERT_TRUE(Extrude(block, {vt::FaceFacing(block, 0, 0, 1)}, V3(0, 0, row.dz)));
        EXPECT_TRUE(vt::HasVolume(block, row.volume));
        EXPECT_TRUE(vt::IsValidBody(block));
    }
    EXPECT_EQ(part_->AliveBodies().size(), 2u);
}

TEST_F(ExtrudeFacesTest, WholeSheetIsSweptInPlaceAndOneOfTwoFacesBecomesANewBody) {
    int sheet = Listed(vt::MakeSquareSheet(2));
    ASSERT_TRUE(Extrude(sheet, {}, V3(0, 0, 3)));
    EXPECT_TRUE(vt::HasVolume(sheet, 12));
    EXPECT_EQ(part_->AliveBodies(), std::vector<cvBody>{sheet});

    int halves = Listed(vt::MakeTwoFaceSheet(2));
    const std::vector<PK_FACE_t> faces = vt::FacesOf(halves);
    ASSERT_TRUE(Extrude(halves, {faces[0]}, V3(0, 0, 3)));
    EXPECT_EQ(vt::FacesOf(halves), std::vector<PK_FACE_t>{faces[1]});
    EXPECT_TRUE(vt::HasArea(halves, 2));
    const std::vector<cvBody> bodies = part_->AliveBodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_TRUE(vt::HasVolume(bodies.back(), 6));
    EXPECT_TRUE(vt::IsValidBody(bodies.back()));
}

TEST_F(ExtrudeFacesTest, SideFaceSpunAboutAnOutsideAxisAddsOrRemovesMaterial) {
    // A 40 x 10 x 10 block; its +y face spun by 0.1 about a vertical axis in the face's plane,
    // 5 beyond the block's end. About +z the face turns into the block and cuts an annular
    // sector (radii 5 to 45) less the sliver beyond the block's end; about -z it turns away.
    const double angle = 0.1;
    const double sector = angle / 2 * (45 * 45 - 5 * 5) * 10;
    const double sliver = 12.5 * (std::tan(angle) - angle) * 10;
    struct Row {
        const char* name;
        V3 axisDirection;
        double volume;
    };
    const Row rows[] = {
        {"into the block removes", V3(0, 0, 1), 4000 - (sector - sliver)},
        {"away from the block adds", V3(0, 0, -1), 4000 + sector},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int block = Listed(vt::MakeBlock(40, 10, 10));
        const zRcbAxis axis(P3(25, 5, 0), row.axisDirection);
        ASSERT_TRUE(Spin(block, {vt::FaceFacing(block, 0, 1, 0)}, axis, angle));
        EXPECT_TRUE(vt::HasVolume(block, row.volume, 1e-5));
        EXPECT_TRUE(vt::IsValidBody(block));
    }
}

TEST_F(ExtrudeFacesTest, WireIsSweptWhole) {
    int wire = Listed(vt::MakeSegmentWire(P3(0, 0, 0), P3(4, 0, 0)));
    ASSERT_TRUE(Extrude(wire, {}, V3(0, 0, 2)));
    EXPECT_TRUE(vt::HasArea(wire, 8));
    EXPECT_EQ(part_->AliveBodies(), std::vector<cvBody>{wire});
}

TEST_F(ExtrudeFacesTest, FaceOnTheSpinAxisFailsBeforeAnyModellingCall) {
    int block = Listed(vt::MakeBlock(10, 10, 10));
    const int side = vt::FaceFacing(block, 1, 0, 0);
    // The side face's middle (5, 0, 5) lies on this axis.
    const zRcbAxis throughSide(P3(5, 0, 0), V3(0, 0, 1));
    vt::JournalRecorder journal;
    EXPECT_DOCUMENT_UNCHANGED(*part_, EXPECT_FALSE(Spin(block, {side}, throughSide, 1)));
    EXPECT_FALSE(journal.Lines("PK_").empty());  // the face was asked about
    for (const char* call : {"PK_BODY_ask_type", "PK_FACE_spin", "PK_BODY_spin",
                             "PK_FACE_make_sheet_bodies", "PK_BODY_boolean"})
        EXPECT_TRUE(journal.Lines(call).empty()) << call;
}

TEST_F(ExtrudeFacesTest, RefusedMotionLeavesThePartAsItWas) {
    int block = Listed(vt::MakeBlock(10, 10, 10));
    int halves = Listed(vt::MakeTwoFaceSheet(2));
    int sheet = Listed(vt::MakeSquareSheet(2));
    const int top = vt::FaceFacing(block, 0, 0, 1);
    int none = 0;
    EXPECT_DOCUMENT_UNCHANGED(*part_, EXPECT_FALSE(Extrude(block, {top}, V3(0, 0, -15))));
    EXPECT_DOCUMENT_UNCHANGED(*part_, EXPECT_FALSE(Extrude(sheet, {}, V3(0, 0, 0))));
    EXPECT_DOCUMENT_UNCHANGED(*part_,
                              EXPECT_FALSE(Extrude(halves, {vt::FacesOf(halves)[0]}, V3(0, 0, 0))));
    EXPECT_DOCUMENT_UNCHANGED(*part_, EXPECT_FALSE(Extrude(none, {}, V3(0, 0, 1))));
    EXPECT_FALSE(QzModeler::ExtrudeOrSpinFaces(part_.get(), nullptr, 0, nullptr, true, V3(0, 0, 1),
                                               kNoAxis, 0));
    EXPECT_FALSE(
        QzModeler::ExtrudeOrSpinFaces(nullptr, &block, 0, nullptr, true, V3(0, 0, 1), kNoAxis, 0));
}

}  // namespace
