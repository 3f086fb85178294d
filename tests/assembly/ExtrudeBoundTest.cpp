// One bound of a bounded extrusion resolved from an address in a part: the kinds and what each
// takes from a face, an edge, a body or a reference plane, the distance along the extrusion
// line, the refusals, and a sheet extruded up to a reference plane through the resolved bounds.
#include "assembly/QzExtrudeBound.h"

#include "document/QzPart.h"
#include "document/QzRefGeometry.h"
#include "kernel/QzExtrudeBounds.h"
#include "kernel/QzModeler.h"
#include "kernel/QzTopologyQueries.h"
#include "kernel/pkMemory.h"

#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbPlane.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

// Starts at the origin and runs along +z, so the distance of a point along this line is its z
// coordinate, which is how the expected distances below can be read off.
const zRcbLine kUpLine(P3(0, 0, 0), V3(0, 0, 1));

// The tags are copied out because the kernel array is local to this call. A failed query records a
// test failure but does not stop the caller, which then gets whatever the array holds.
std::vector<cvEnt> Topology(cvBody body, bool faces) {
    cvEntArray<cvEnt> items;
    EXPECT_EQ(faces ? PK_BODY_ask_faces(body, items.CountOut(), items.DataOut())
                    : PK_BODY_ask_edges(body, items.CountOut(), items.DataOut()),
              PK_ERROR_no_errors);
    return std::vector<cvEnt>(items.begin(), items.end());
}

// The face of the body whose outward normal is +z.
cvFace TopFace(cvBody body) {
    for (cvEnt face : Topology(body, true)) {
        zRPoint3<double> point;
        zRVector3<double> normal;
        // The block is axis-aligned, so its face normals have a z of 1, 0 or -1 and the 0.99 limit
        // singles out the top; the bottom fails on the sign.
        if (GetFacePointAndNormal(face, point, normal) && normal.Z() > 0.99)
            return face;
    }
    return 0;
}

// The edge of the body that runs along z.
cvEdge VerticalEdge(cvBody body) {
    for (cvEnt edge : Topology(body, false)) {
        zRPoint3<double> middle;
        PK_INTERVAL_t interval;
        // Fits only the fixture's block: it spans z = 20 to 30, so an upright edge has its middle
        // at 25, while the horizontal ones have theirs at 20 or 30.
        if (GetEdgeMidPoint(edge, middle) && GetEdgeInterval(edge, interval) &&
            std::abs(middle.Z() - 25) < 1e-9)
            return edge;
    }
    return 0;
}

// The kernel's order decides which edge comes first, and on the block its middle may lie at 20, 25
// or 30, so the expected value is measured instead of written down. The body must have an edge, as
// front() needs a non-empty list.
double FirstEdgeMiddleZ(cvBody body) {
    zRPoint3<double> middle;
    EXPECT_TRUE(GetEdgeMidPoint(Topology(body, false).front(), middle));
    return middle.Z();
}

class ExtrudeBoundTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        part_ = std::make_unique<QzPart>();
        // The part's partition has to be current before the block is made, because the kernel
        // creates new bodies in the current partition.
        current_.emplace(part_->Partition().MakeCurrent());
        // A 10 x 10 x 10 block standing from z = 20 to 30 over the extrusion line.
        ASSERT_TRUE(part_->AddBody(vt::MakeBlock(10, 10, 10, vt::Basis(0, 0, 20))));
        block_ = part_->AliveBodies().front();
        top_ = TopFace(block_);
        edge_ = VerticalEdge(block_);
        ASSERT_NE(top_, 0);
        ASSERT_NE(edge_, 0);
        // The plane's point lies off the line: its distance along the line is 12, but its straight
        // distance from the origin is 13, so the two ways of measuring cannot be confused.
        plane_ = new QzRefPlane(zRcbPlane(P3(3, 4, 12), V3(0, 0, 1)));
        ASSERT_TRUE(part_->AddRefPlane(plane_));
    }
    void TearDown() override {
        // The partition switch goes first, while the part whose partition it made current still
        // exists, and the part goes before the session is torn down.
        current_.reset();
        part_.reset();
        EngineSessionTest::TearDown();
    }

    std::string BodyAddress() const { return std::to_string(QzModeler::UUID(block_)); }
    // Kernel tags are written negated, so tag 57 becomes "-57", while the body and the reference
    // plane are addressed by their UUID as it is.
    static std::string TagAddress(cvEnt item) { return std::to_string(-item); }
    std::string PlaneAddress() const { return std::to_string(plane_->UUID()); }

    std::unique_ptr<QzPart> part_;
    std::optional<PartitionSwitch> current_;
    cvBody block_ = 0;
    cvFace top_ = 0;
    cvEdge edge_ = 0;
    QzRefPlane* plane_ = nullptr;
};

// The distance passed in is 7.5 for all rows, so only kind 0 may give it back and the others must
// replace it. The edges of the top face all have their middle at z = 30, so the face rows do not
// depend on which edge the kernel lists first.
TEST_F(ExtrudeBoundTest, EachKindTakesItsEntityAndItsDistanceAlongTheLine) {
    PK_SURF_t topSurface = 0;
    ASSERT_EQ(PK_FACE_ask_surf(top_, &topSurface), PK_ERROR_no_errors);
    struct Row {
        const char* name;
        unsigned kind;
        std::string address;
        std::uint64_t tag;  // 0: a new kernel plane is expected
        double distance;
    };
    const Row rows[] = {
        {"kind 0 keeps the distance", 0, TagAddress(top_), 0, 7.5},
        {"kind 2 takes the face and its first edge's middle", 2, TagAddress(top_),
         static_cast<std::uint64_t>(top_), 30},
        {"kind 3 with an edge takes its body", 3, TagAddress(edge_),
         static_cast<std::uint64_t>(block_), 25},
        {"kind 3 with a face takes its body", 3, TagAddress(top_),
         static_cast<std::uint64_t>(block_), 30},
        {"kind 3 with a body takes it", 3, BodyAddress(), static_cast<std::uint64_t>(block_),
         FirstEdgeMiddleZ(block_)},
        {"kind 1 with a face takes its surface", 1, TagAddress(top_),
         static_cast<std::uint64_t>(topSurface), 30},
        {"kind 1 with a reference plane goes through its surface", 1, PlaneAddress(), 0, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExtrudeBound bound;
        ASSERT_TRUE(MakeExtrudeBound(&bound, part_.get(), &kUpLine, row.kind, 7.5, true,
                                     row.address.c_str()));
        EXPECT_EQ(bound.kind, row.kind);
        EXPECT_TRUE(bound.nearest);
        EXPECT_NEAR(bound.distance, row.distance, 1e-9);
        // A zero in the table has two meanings: for kind 0 it is the tag itself, while for the
        // reference plane it marks a tag that cannot be known beforehand, so only the class of the
        // resulting entity is compared.
        if (row.tag != 0 || row.kind == 0) {
            EXPECT_EQ(bound.tag, row.tag);
            continue;
        }
        PK_CLASS_t boundClass = 0;
        ASSERT_EQ(PK_ENTITY_ask_class(static_cast<PK_ENTITY_t>(bound.tag), &boundClass),
                  PK_ERROR_no_errors);
        EXPECT_EQ(boundClass, PK_CLASS_plane);
    }
}

TEST_F(ExtrudeBoundTest, AddressesThatNameNoFittingEntityAreFalse) {
    ExtrudeBound untouched;
    // Kind, distance and nearest differ from the arguments of the call below, so a write made
    // before the refusal would show. The address is one that kind 2 accepts, which leaves kind 4
    // as the reason for the refusal.
    untouched.kind = 2;
    untouched.distance = -3;
    untouched.nearest = true;
    untouched.tag = 99;
    ExtrudeBound bound = untouched;
    EXPECT_FALSE(
        MakeExtrudeBound(&bound, part_.get(), &kUpLine, 4, 1, false, TagAddress(top_).c_str()));
    EXPECT_EQ(bound.kind, untouched.kind);
    EXPECT_EQ(bound.distance, untouched.distance);
    EXPECT_EQ(bound.nearest, untouched.nearest);
    EXPECT_EQ(bound.tag, untouched.tag);

    struct Row {
        const char* name;
        unsigned kind;
        const char* address;
        const zRcbLine* line;
    };
    // These named strings must outlive the loop, because the rows store only their c_str()
    // pointers.
    const std::string edge = TagAddress(edge_), body = BodyAddress(), face = TagAddress(top_),
                      plane = PlaneAddress();
    const Row rows[] = {
        {"kind 2 with an edge", 2, edge.c_str(), &kUpLine},
        {"kind 2 with a body", 2, body.c_str(), &kUpLine},
        {"kind 1 with a body has no surface", 1, body.c_str(), &kUpLine},
        {"kind 3 with a reference plane", 3, plane.c_str(), &kUpLine},
        {"no address", 2, nullptr, &kUpLine},
        {"an address that names nothing", 3, "body#7", &kUpLine},
        {"no line", 2, face.c_str(), nullptr},
    };
    // The row without a line uses a kind and an address that succeed in the test above, so the
    // null line alone has to cause the refusal.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExtrudeBound refused;
        EXPECT_DOCUMENT_UNCHANGED(
            *part_, EXPECT_FALSE(MakeExtrudeBound(&refused, part_.get(), row.line, row.kind, 1,
                                                  false, row.address)));
    }
    // Kind 0 accepts a null address when there is a bound to fill, as the next test does, so here
    // it is the null output that is refused.
    EXPECT_FALSE(MakeExtrudeBound(nullptr, part_.get(), &kUpLine, 0, 1, false, nullptr));
}

TEST_F(ExtrudeBoundTest, SheetExtrudedUpToAReferencePlane) {
    PK_PLANE_sf_t sf{{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}}};
    PK_PLANE_t plane = 0;
    ASSERT_EQ(PK_PLANE_create(&sf, &plane), PK_ERROR_no_errors);
    PK_BODY_t sheet = 0;
    // The box lists low u, low v, high u, high v, which gives a 2 x 2 sheet of area 4 centred on
    // the line.
    ASSERT_EQ(PK_SURF_make_sheet_body(plane, PK_UVBOX_t{{-1, -1, 1, 1}}, &sheet),
              PK_ERROR_no_errors);
    ExtrudeBounds bounds;
    ASSERT_TRUE(MakeExtrudeBound(&bounds.first, part_.get(), &kUpLine, 0, 0, true, nullptr));
    // The distance passed is 0, so the far end at z = 12 can come only from the plane's address.
    ASSERT_TRUE(MakeExtrudeBound(&bounds.second, part_.get(), &kUpLine, 1, 0, true,
                                 PlaneAddress().c_str()));
    const double up[3] = {0, 0, 1};
    const int body = ExtrudeBodyWithBounds(sheet, up, bounds);
    ASSERT_NE(body, 0);
    // The sheet's area of 4 swept from z = 0 to 12 gives a volume of 48.
    EXPECT_TRUE(vt::HasVolume(body, 4 * 12));
}

}  // namespace
