// The view files of a part with one 2D sketch against golden view folders: a rectangle, a
// circle and a construction line with the folder, the sketch node, its four groups and their
// marks; and a small constrained sketch with its symbols and dimension texts.
#include "document/QzPart.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"
#include "support/Golden.h"
#include "support/SketchConstraints.h"
#include "viewdata/QzWeb3DViewData.h"
#include "viewdata/ViewDataFixture.h"
#include "viewdata/ViewGolden.h"

#include <fstream>

namespace {

using P2 = zRPoint2<double>;

// Sketch records carry the low bits of engine ids: renumbered in order of appearance, as is the
// default sketch name's number.
std::string RenumberRecordIds(const std::string& scene) {
    std::map<std::string, std::string> ids;
    const std::string out =
        vt::RewriteAfter(scene, {"\"id\": "}, vt::DigitsAt, [&](const std::string& id) {
            return ids.try_emplace(id, std::to_string(ids.size() + 1)).first->second;
        });
    return vt::RewriteAfter(out, {"2d草图_"}, vt::DigitsAt, [](const std::string&) { return "1"; });
}

class QzWeb3DSketchesGoldenTest : public vt::ViewDataTest {
protected:
    // A new sketch of the part with one profile.
    QzSketch2d* AddSketch() {
        auto* sketch = new QzSketch2d();
        EXPECT_TRUE(dynamic_cast<QzPart*>(Document())->addSketch(sketch));
        EXPECT_TRUE(sketch->addProfile(new QzProfile2d()));
        return sketch;
    }
    template <class Geom>
    static Geom* Add(QzSketch2d* sketch, Geom* geom) {
        EXPECT_TRUE(sketch->getValidProfiles().back()->addElement(geom));
        geom->setOwningSketch2d(sketch);
        return geom;
    }
    // Four lines from corner to corner of 40 by 20 millimetres.
    static std::vector<QzLine2d*> AddRectangle(QzSketch2d* sketch) {
        const P2 corners[] = {P2(0, 0), P2(0.04, 0), P2(0.04, 0.02), P2(0, 0.02)};
        std::vector<QzLine2d*> sides;
        for (int side = 0; side < 4; ++side)
            sides.push_back(Add(sketch, new QzLine2d(corners[side], corners[(side + 1) % 4])));
        return sides;
    }
    // Writes the document's view files and compares them with the golden folder's.
    void ExpectViewMatchesGolden(const std::string& folder) {
        ASSERT_TRUE(CreateWeb3DViewData(Document(), views_.path().c_str(), false));
        const std::string scene = vt::TempDirectory::readFile(views_.path() / "0" / "model.js");
        const std::string buffer = vt::TempDirectory::readFile(views_.path() / "0" / "geom.bin");
        vt::ExpectMatchesGolden("viewfiles/" + folder + "/0/model.js",
                                RenumberRecordIds(vt::RenumberIds(scene)));
        const std::filesystem::path goldenBuffer =
            vt::GoldenPath("viewfiles/" + folder + "/0/geom.bin");
        if (vt::AcceptingGolden()) {
            std::filesystem::create_directories(goldenBuffer.parent_path());
            std::ofstream(goldenBuffer, std::ios::binary | std::ios::trunc) << buffer;
            return;
        }
        vt::ExpectSameBuffer(buffer, vt::TempDirectory::readFile(goldenBuffer));
    }
};

TEST_F(QzWeb3DSketchesGoldenTest, PartWithOneSketchMatchesGoldenViewFolder) {
    QzSketch2d* sketch = AddSketch();
    AddRectangle(sketch);
    Add(sketch, new QzCircle2d(0.02, 0.01, 0.005));
    auto* construction = Add(sketch, new QzLine2d(P2(0, 0), P2(0.04, 0.02)));
    construction->setIsConstruction(true);
    ExpectViewMatchesGolden("part_with_sketch");
}

// A rectangle held by coincident corners, horizontal and vertical sides and two distances, and
// a circle with its radius: every symbol in the constraint group and a text per dimension. The
// radius leader is stored, so the view does not depend on how many leaders the process drew.
TEST_F(QzWeb3DSketchesGoldenTest, PartWithConstrainedSketchMatchesGoldenViewFolder) {
    QzSketch2d* sketch = AddSketch();
    const std::vector<QzLine2d*> sides = AddRectangle(sketch);
    auto* circle = Add(sketch, new QzCircle2d(0.02, 0.01, 0.005));
    auto constrain = [&](QzConstraint2dType_e kind, std::vector<QzGeom2d*> geometries) {
        return vt::ExpectAddConstraint2d(sketch, kind, geometries);
    };
    for (std::size_t side = 0; side < 4; ++side)
        constrain(QzConstraint2d_Coincident,
                  {sides[side]->getKeyPoint(QzPoint2d_CurveEnd),
                   sides[(side + 1) % 4]->getKeyPoint(QzPoint2d_CurveStart)});
    constrain(QzConstraint2d_Horizontal, {sides[0]});
    constrain(QzConstraint2d_Vertical, {sides[1]});
    constrain(QzConstraint2d_Horizontal, {sides[2]});
    constrain(QzConstraint2d_Vertical, {sides[3]});
    constrain(QzConstraint2d_Distance, {sides[0]->getKeyPoint(QzPoint2d_CurveStart),
                                        sides[0]->getKeyPoint(QzPoint2d_CurveEnd)});
    constrain(QzConstraint2d_Distance, {sides[1]->getKeyPoint(QzPoint2d_CurveStart),
                                        sides[1]->getKeyPoint(QzPoint2d_CurveEnd)});
    QzConstraint2d* radius = constrain(QzConstraint2d_Radius, {circle});
    ASSERT_NE(radius, nullptr);
    QzConstraint2dParam leader = radius->Params();
    leader.SetIValue(1, 0);
    radius->SetParams(leader);
    ExpectViewMatchesGolden("part_with_constrained_sketch");
}

}  // namespace
