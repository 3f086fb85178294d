// Bodies made from the sketches of a part: closed rectangles as one sheet with both sketches
// marked used and hidden, open curves dropped beside a closed group or made a wire on their
// own, a non-planar 3D chain, edge SIDs from the element ids, ids that name no sketch; and the
// curves chained with a given sketch curve.
#include "document/QzPart.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "kernel/QzMonikerAttribute.h"
#include "kernel/pkMemory.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"

#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/ShapeChecks.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using P2 = zRPoint2<double>;
using P3 = zRPoint3<double>;

// Builds bodies from sketches through QzModeler::CreateBodyFromSketches and asks
// QzModeler::GetLoopedSketchCurves for curve chains. The fixture gives each test a part whose
// partition is current. AddSketch, AddLine and AddRectangle fill the part, and Make passes sketch
// ids as decimal text, which is what IdOf produces. Results are read back through kernel queries,
// the sketches' used and visible flags, and the log lines written since a cursor was set.
std::string IdOf(const QzEntity* entity) {
    return std::to_string(entity->UUID());
}
// A detail line of the log: a tab, then the pieces.
std::string Detail(std::initializer_list<std::string> pieces) {
    // Parentheses make this one tab; braces would build a two-character string from the values 1
    // and tab.
    std::string line(1, '\t');
    for (const std::string& piece : pieces)
        line.append(piece);
    return line;
}
// Keeps the low 32 bits, so 0x100000005 gives 5. Looped curve ids are ints and edge SIDs are
// 32-bit, so a full UUID could not be compared with either.
int LowId(const QzEntity* entity) {
    return static_cast<int>(entity->UUID() & 0xffffffff);
}

class SketchBodiesTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        OpenLogger(nullptr);
        part_ = std::make_unique<QzPart>();
        current_.emplace(part_->Partition().MakeCurrent());
    }
    // Undoes SetUp in reverse: the partition switch ends while its part still exists, and the part
    // goes before the engine session.
    void TearDown() override {
        current_.reset();
        part_.reset();
        EngineSessionTest::TearDown();
    }

    QzSketch2d* AddSketch(double z = 0) {
        auto* sketch = new QzSketch2d(zRcbPlane(P3(0, 0, z), zRVector3<double>(0, 0, 1)));
        EXPECT_TRUE(part_->addSketch(sketch));
        auto* profile = new QzProfile2d();
        EXPECT_TRUE(sketch->addProfile(profile));
        return sketch;
    }
    // The line goes into the sketch's last valid profile, so the sketch must already have one;
    // AddSketch sees to that.
    QzLine2d* AddLine(QzSketch2d* sketch, P2 from, P2 to) {
        auto* line = new QzLine2d(from, to);
        EXPECT_TRUE(sketch->getValidProfiles().back()->addElement(line));
        line->setOwningSketch2d(sketch);
        return line;
    }
    // The four sides of the rectangle from (x0, y0) to (x1, y1), in order round it.
    std::vector<QzLine2d*> AddRectangle(QzSketch2d* sketch, double x0, double y0, double x1,
                                        double y1) {
        // A braced list is evaluated left to right, so the sides are added in this order, each
        // starting exactly where the one before ends.
        return {AddLine(sketch, P2(x0, y0), P2(x1, y0)), AddLine(sketch, P2(x1, y0), P2(x1, y1)),
                AddLine(sketch, P2(x1, y1), P2(x0, y1)), AddLine(sketch, P2(x0, y1), P2(x0, y0))};
    }

    // The C strings point into ids, which outlives the call, so nothing is copied.
    cvBody Make(const std::vector<std::string>& ids) {
        std::vector<const char*> texts;
        for (const std::string& id : ids)
            texts.push_back(id.c_str());
        return QzModeler::CreateBodyFromSketches(part_.get(), static_cast<int>(texts.size()),
                                                 texts.data(), 1e-6);
    }
    // The query runs inside the macro, which compares the part around it: looking up a chain must
    // not alter the document.
    std::set<int> Looped(const QzEntity* curve) {
        std::set<int> ids;
        EXPECT_DOCUMENT_UNCHANGED(*part_, ids = QzModeler::GetLoopedSketchCurves(
                                              part_.get(), static_cast<int>(curve->UUID())));
        return ids;
    }

    std::unique_ptr<QzPart> part_;
    std::optional<PartitionSwitch> current_;
};

TEST_F(SketchBodiesTest, TwoRectanglesGiveOneSheetAndBothSketchesAreUsedAndHidden) {
    QzSketch2d* first = AddSketch();
    AddRectangle(first, 0, 0, 2, 1);
    QzSketch2d* second = AddSketch();
    AddRectangle(second, 5, 0, 8, 1);
    vt::LogCursor cursor;
    const cvBody body = Make({IdOf(first), IdOf(second)});
    ASSERT_NE(body, 0);
    // One live body means that both rectangles ended up in the same sheet and that no helper body
    // was left behind.
    EXPECT_EQ(part_->AliveBodies(), std::vector<cvBody>{body});
    // 2 x 1 plus 3 x 1 gives 5.
    EXPECT_TRUE(vt::HasArea(body, 5));
    for (const QzSketch2d* sketch : {first, second}) {
        EXPECT_TRUE(sketch->IsUsed());
        EXPECT_FALSE(sketch->Visible());
    }
    // Curves are grouped sketch by sketch: each sketch reports one group, so the line appears
    // twice.
    EXPECT_EQ(cursor.Count("\t1 number of connected groups found."), 2);
    EXPECT_EQ(cursor.Count("\t1 number of closed groups found."), 2);
    EXPECT_TRUE(vt::InOrder(
        cursor.NewLines(),
        {"CreateBodyFromSketches",
         Detail({"Check the input sketches: n = 2: ", IdOf(first), ", ", IdOf(second), ", "}),
         Detail({IdOf(first), " name: ", first->Name()})}));
}

TEST_F(SketchBodiesTest, OpenLineBesideARectangleIsDroppedAndOpenLinesAloneMakeAWire) {
    QzSketch2d* mixed = AddSketch();
    const std::vector<QzLine2d*> sides = AddRectangle(mixed, 0, 0, 2, 2);
    AddLine(mixed, P2(5, 0), P2(6, 0));
    const cvBody sheet = Make({IdOf(mixed)});
    ASSERT_NE(sheet, 0);
    // The area is the 2 x 2 rectangle alone; the loose line adds nothing.
    EXPECT_TRUE(vt::HasArea(sheet, 4));
    // Each edge of the sheet carries the id of the side it came from.
    cvEntArray<cvEdge> edges;
    ASSERT_EQ(PK_BODY_ask_edges(sheet, edges.CountOut(), edges.DataOut()), PK_ERROR_no_errors);
    EXPECT_EQ(edges.Size(), 4);
    std::set<std::uint32_t> sids;
    for (const cvEdge edge : edges) {
        int count = 0;
        std::uint32_t* own = nullptr;
        // The call allocates the array, and the caller frees it with delete[] once the ids are
        // copied out.
        ASSERT_TRUE(QzMonikerAttribute::GetAllMonikerSIDAttributeSids(edge, &count, &own));
        sids.insert(own, own + count);
        delete[] own;
    }
    std::set<std::uint32_t> expected;
    for (const QzLine2d* side : sides)
        expected.insert(static_cast<std::uint32_t>(LowId(side)));
    // Equality also shows that the dropped line's id is on no edge.
    EXPECT_EQ(sids, expected);

    QzSketch2d* open = AddSketch();
    AddLine(open, P2(0, 0), P2(1, 0));
    // Shares the point (1, 0) with the first line, so the two form one open chain.
    AddLine(open, P2(1, 0), P2(1, 3));
    const cvBody wire = Make({IdOf(open)});
    ASSERT_NE(wire, 0);
    PK_BODY_type_t type = 0;
    ASSERT_EQ(PK_BODY_ask_type(wire, &type), PK_ERROR_no_errors);
    EXPECT_EQ(type, PK_BODY_type_wire_c);
    EXPECT_TRUE(open->IsUsed());
}

TEST_F(SketchBodiesTest, NonPlanarClosedSpaceChainIsMadeWithoutASurface) {
    auto* sketch = new QzSketch3d();
    ASSERT_TRUE(part_->addSketch(sketch));
    auto* profile = new QzProfile3d();
    ASSERT_TRUE(sketch->addProfile(profile));
    // Three corners lie at z = 0 and (2, 2, 1) does not, so no plane holds all four.
    const std::vector<P3> corners{P3(0, 0, 0), P3(2, 0, 0), P3(2, 2, 1), P3(0, 2, 0)};
    // The index wraps at 4, so the last line runs back to the first corner and closes the chain.
    for (std::size_t i = 0; i < corners.size(); ++i)
        ASSERT_TRUE(profile->addElement(new QzLine3d(corners[i], corners[(i + 1) % 4])));
    vt::LogCursor cursor;
    const cvBody body = Make({IdOf(sketch)});
    EXPECT_TRUE(cursor.Saw("\tThey are not planar 3d-sketch curves."));
    EXPECT_TRUE(cursor.Saw("\t1 number of closed groups found."));
    ASSERT_NE(body, 0);
    EXPECT_TRUE(sketch->IsUsed());
}

TEST_F(SketchBodiesTest, IdsThatNameNoSketchAreLoggedAndChangeNothing) {
    QzSketch2d* sketch = AddSketch();
    QzLine2d* line = AddLine(sketch, P2(0, 0), P2(1, 0));
    // A sketch whose only curve is a construction line gives no body.
    QzSketch2d* empty = AddSketch();
    AddLine(empty, P2(0, 0), P2(1, 0))->setIsConstruction(true);
    // The ids are those of the part itself and of a curve, and a number that must not resolve to a
    // sketch.
    for (const std::string& id : {IdOf(part_.get()), IdOf(line), std::string("999999999")}) {
        SCOPED_TRACE(id);
        vt::LogCursor cursor;
        EXPECT_DOCUMENT_UNCHANGED(*part_, EXPECT_EQ(Make({id}), 0));
        EXPECT_TRUE(cursor.Saw(Detail({id, ": is not a valid sketch."})));
    }
    vt::LogCursor cursor;
    EXPECT_DOCUMENT_UNCHANGED(*part_, EXPECT_EQ(Make({IdOf(empty)}), 0));
    EXPECT_TRUE(cursor.Saw(Detail({IdOf(empty), ": failed to create body from sketch curves."})));
    // Only a sketch that yields a body is marked used and hidden; a failed one keeps both flags.
    EXPECT_FALSE(empty->IsUsed());
    EXPECT_TRUE(empty->Visible());
}

TEST_F(SketchBodiesTest, LoopedCurvesAreTheChainOfTheGivenCurve) {
    QzSketch2d* sketch = AddSketch();
    const std::vector<QzLine2d*> sides = AddRectangle(sketch, 0, 0, 2, 1);
    QzLine2d* isolated = AddLine(sketch, P2(5, 5), P2(6, 5));
    // This diagonal touches two corners of the rectangle, yet must neither join its chain nor
    // start one.
    QzLine2d* construction = AddLine(sketch, P2(0, 0), P2(2, 1));
    construction->setIsConstruction(true);

    std::set<int> rectangle;
    for (const QzLine2d* side : sides)
        rectangle.insert(LowId(side));
    EXPECT_EQ(Looped(sides[2]), rectangle);
    EXPECT_EQ(Looped(isolated), std::set<int>{LowId(isolated)});
    EXPECT_TRUE(Looped(construction).empty());
    EXPECT_TRUE(Looped(sketch).empty());
}

}  // namespace
