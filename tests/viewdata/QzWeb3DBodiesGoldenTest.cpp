// The view files of a small part (a block less a through cylinder) against the golden view
// folder that the viewer checks load: ids and uuids renumbered in order of appearance, floats to
// 1e-6 in the scene and the buffer.
#include "document/QzModelDoc.h"
#include "support/Golden.h"
#include "support/ShapeFactory.h"
#include "viewdata/QzWeb3DViewData.h"
#include "viewdata/ViewDataFixture.h"
#include "viewdata/ViewGolden.h"

#include <fstream>

namespace {

class QzWeb3DBodiesGoldenTest : public vt::ViewDataTest {};

TEST_F(QzWeb3DBodiesGoldenTest, BlockLessCylinderPartMatchesGoldenViewFolder) {
    ASSERT_TRUE(Document()->AddBody(vt::MakeBlockMinusCylinder()));
    ASSERT_TRUE(CreateWeb3DViewData(Document(), views_.path().c_str(), false));
    const std::string scene = vt::TempDirectory::readFile(views_.path() / "0" / "model.js");
    const std::string buffer = vt::TempDirectory::readFile(views_.path() / "0" / "geom.bin");
    vt::ExpectMatchesGolden("viewfiles/block_minus_cylinder/0/model.js", vt::RenumberIds(scene));
    const std::filesystem::path goldenBuffer =
        vt::GoldenPath("viewfiles/block_minus_cylinder/0/geom.bin");
    if (vt::AcceptingGolden()) {
        std::ofstream(goldenBuffer, std::ios::binary | std::ios::trunc) << buffer;
        return;
    }
    vt::ExpectSameBuffer(buffer, vt::TempDirectory::readFile(goldenBuffer));
}

}  // namespace
