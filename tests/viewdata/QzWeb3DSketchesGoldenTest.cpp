// The view files of a part with one 2D sketch (a rectangle, a circle and a construction line)
// against the golden view folder: the folder, the sketch node, its four groups and their marks.
#include "document/QzPart.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"
#include "support/Golden.h"
#include "viewdata/QzWeb3DViewData.h"
#include "viewdata/ViewDataFixture.h"
#include "viewdata/ViewGolden.h"

#include <fstream>

namespace {

using P2 = zRPoint2<double>;

class QzWeb3DSketchesGoldenTest : public vt::ViewDataTest {};

// Sketch records carry the low bits of engine ids: renumbered in order of appearance, as is the
// default sketch name's number.
std::string RenumberRecordIds(const std::string& scene) {
    std::map<std::string, std::string> ids;
    const std::string out =
        vt::RewriteLastGroup(scene, std::regex(R"re("id": (\d+))re"), [&](const std::smatch& m) {
            return ids.try_emplace(m[1].str(), std::to_string(ids.size() + 1)).first->second;
        });
    return std::regex_replace(out, std::regex(R"(2d草图_\d+)"), "2d草图_1");
}

TEST_F(QzWeb3DSketchesGoldenTest, PartWithOneSketchMatchesGoldenViewFolder) {
    auto& part = *dynamic_cast<QzPart*>(Document());
    auto* sketch = new QzSketch2d();
    ASSERT_TRUE(part.addSketch(sketch));
    ASSERT_TRUE(sketch->addProfile(new QzProfile2d()));
    auto add = [&](QzGeom2d* geom) {
        ASSERT_TRUE(sketch->getValidProfiles().back()->addElement(geom));
        geom->setOwningSketch2d(sketch);
    };
    const P2 corners[] = {P2(0, 0), P2(0.04, 0), P2(0.04, 0.02), P2(0, 0.02)};
    for (int side = 0; side < 4; ++side)
        add(new QzLine2d(corners[side], corners[(side + 1) % 4]));
    add(new QzCircle2d(0.02, 0.01, 0.005));
    auto* construction = new QzLine2d(P2(0, 0), P2(0.04, 0.02));
    construction->setIsConstruction(true);
    add(construction);

    ASSERT_TRUE(CreateWeb3DViewData(Document(), views_.path().c_str(), false));
    const std::string scene = vt::TempDirectory::readFile(views_.path() / "0" / "model.js");
    const std::string buffer = vt::TempDirectory::readFile(views_.path() / "0" / "geom.bin");
    vt::ExpectMatchesGolden("viewfiles/part_with_sketch/0/model.js",
                            RenumberRecordIds(vt::RenumberIds(scene)));
    const std::filesystem::path goldenBuffer =
        vt::GoldenPath("viewfiles/part_with_sketch/0/geom.bin");
    if (vt::AcceptingGolden()) {
        std::filesystem::create_directories(goldenBuffer.parent_path());
        std::ofstream(goldenBuffer, std::ios::binary | std::ios::trunc) << buffer;
        return;
    }
    vt::ExpectSameBuffer(buffer, vt::TempDirectory::readFile(goldenBuffer));
}

}  // namespace
