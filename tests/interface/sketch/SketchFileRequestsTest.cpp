// A sketch drawn by the sketch requests and saved by the save request: opened from the file it
// is the same sketch, solving it leaves every point where solving the drawn one did, and an
// import of the file moves it into another part.
#include "SketchRequestFixture.h"

#include "support/TempDirectory.h"

#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzProfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using P2 = zRPoint2<double>;

std::vector<P2> KeyPositions(const QzSketch2d& sketch) {
    std::vector<P2> positions;
    for (QzProfile2d* profile : sketch.getValidProfiles())
        for (QzGeom2d* curve : profile->getValidElements())
            for (QzPoint2d* point : curve->getKeyPoints())
                positions.push_back(point->getPosition(false));
    return positions;
}

struct ConstraintFacts {
    QzConstraint2dType_e type;
    QzConstraint2dParam param;
    bool operator==(const ConstraintFacts&) const = default;
};

std::vector<ConstraintFacts> ConstraintsOf(const QzSketch2d& sketch) {
    std::vector<ConstraintFacts> facts;
    for (const QzConstraint2d* constraint : sketch.getValidConstraints())
        facts.push_back({constraint->Type(), constraint->Params()});
    return facts;
}

const QzSketch2d* OnlySketch(const QzPart& part) {
    const std::vector<const QzSketchBase*> sketches = part.getValidSketches();
    return sketches.size() == 1 ? dynamic_cast<const QzSketch2d*>(sketches.front()) : nullptr;
}

void ExpectSamePositions(const std::vector<P2>& actual, const std::vector<P2>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i][0], expected[i][0], 1e-9) << i;
        EXPECT_NEAR(actual[i][1], expected[i][1], 1e-9) << i;
    }
}

int MoveEvery(const char*) {
    return 1;
}

class SketchFileRequestsTest : public vt::SketchRequestTest {
protected:
    // A rectangle from two corners, with the constraints the request gives it, and a circle.
    std::int64_t DrawSketch() {
        const std::int64_t id = BeginOnPlane(0);
        const double corner[3] = {0, 0, 0}, opposite[3] = {40, 30, 0}, centre[3] = {12, 9, 0};
        EXPECT_TRUE(QzWeb_CreateRectangle2dBy2Points(1, nullptr, id, corner, opposite));
        EXPECT_NE(QzWeb_CreateCircle2dByCenterPoint(1, nullptr, id, centre, 4), 0);
        EXPECT_TRUE(QzWeb_EndSketch(1, nullptr, id, nullptr));
        return id;
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }

    vt::TempDirectory folder;
};

TEST_F(SketchFileRequestsTest, ADrawnSketchOpensAndImportsWhole) {
    const std::int64_t id = DrawSketch();
    QzSketch2d* drawn = Sketch2d(id);
    ASSERT_NE(drawn, nullptr);
    ASSERT_FALSE(drawn->getValidConstraints().empty());
    const std::vector<P2> drawnPositions = KeyPositions(*drawn);
    const std::vector<ConstraintFacts> drawnConstraints = ConstraintsOf(*drawn);
    const std::string name = drawn->Name();
    ASSERT_TRUE(drawn->SolveSketch());
    const std::vector<P2> solvedDrawn = KeyPositions(*drawn);

    const std::string path = Path("drawn.qzdoc");
    ASSERT_TRUE(QzWeb_SaveFile(1, nullptr, path.c_str()));
    // A fresh engine, as the saved part would otherwise be the document already open.
    QzModeler::StopEngine(0);
    ASSERT_TRUE(vt::StartEngineAndSettle(1));
    ASSERT_EQ(QzWeb_OpenFile(1, nullptr, path.c_str(), nullptr, nullptr), 1);
    const QzPart* opened = Part();
    const QzSketch2d* sketch = OnlySketch(*opened);
    ASSERT_NE(sketch, nullptr);
    EXPECT_EQ(sketch->Name(), name);
    ExpectSamePositions(KeyPositions(*sketch), drawnPositions);
    EXPECT_EQ(ConstraintsOf(*sketch), drawnConstraints);
    EXPECT_EQ(opened->NumberOfUndoTransactions(), 0u);
    ASSERT_TRUE(const_cast<QzSketch2d*>(sketch)->SolveSketch());
    ExpectSamePositions(KeyPositions(*sketch), solvedDrawn);

    // The import opens the file on its own and moves its sketch into the target.
    QzPart target;
    std::string error;
    ASSERT_TRUE(target.ImportDocument(path, error, MoveEvery));
    EXPECT_FALSE(QzModelDoc::InOpeningDocument);
    const QzSketch2d* moved = OnlySketch(target);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->OwnerDoc(), &target);
    EXPECT_EQ(moved->Name(), name);
    ExpectSamePositions(KeyPositions(*moved), drawnPositions);
    EXPECT_EQ(ConstraintsOf(*moved), drawnConstraints);
}

}  // namespace
