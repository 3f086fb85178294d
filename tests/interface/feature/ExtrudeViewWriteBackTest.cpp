// An extrusion whose view refresh shows its sketch for the first time: the radius leader the
// display stores goes into the extrusion's transaction, and undoing the extrusion takes it back
// with the body, the feature and the sketch's use.
#include "document/QzPart.h"
#include "interface/sketch/SketchRequestFixture.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzSketchBase.h"
#include "support/DocumentImage.h"
#include "support/TempDirectory.h"

#include <Varnholt/QzWeb.h>

#include <string>

namespace {

class ExtrudeViewWriteBackTest : public vt::SketchRequestTest {};

TEST_F(ExtrudeViewWriteBackTest, UndoingTheExtrusionUndoesTheLeaderItsViewStored) {
    const std::int64_t sketch = BeginOnPlane(0);
    const double centre[2] = {0, 0};
    ASSERT_NE(QzWeb_CreateCircle2d_2d(1, nullptr, centre, 5.0), 0);
    ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, sketch, nullptr));
    const auto* shown = dynamic_cast<const QzSketch2d*>(Part()->getValidSketches().at(0));
    ASSERT_NE(shown, nullptr);
    QzConstraint2d* radius = nullptr;
    for (QzConstraint2d* constraint : shown->getValidConstraints())
        if (constraint->Type() == QzConstraint2d_Radius)
            radius = constraint;
    ASSERT_NE(radius, nullptr);
    ASSERT_TRUE(radius->Params().IntValues().empty()) << "no view has shown the sketch yet";
    // The folders the display adds outside any transaction are there already.
    Part()->AddFolder("草图绘制");
    Part()->AddFolder("使用的草图");
    // What undo keeps for a redo is left out: the document's own entry (its undo and redo lists
    // and listed bodies) and the undone entities the extrusion made. Every entity there before,
    // the sketch's constraints among them, and the kernel partition must be as they were.
    auto image = [&] {
        vt::DocumentImage taken = vt::TakeDocumentImage(*Part());
        std::erase_if(taken.entries, [](const vt::ImageEntry& entry) {
            return entry.name == "document" || (entry.name.rfind("entity ", 0) == 0 &&
                                                entry.text.find(", undone 1") != std::string::npos);
        });
        return taken;
    };
    const vt::DocumentImage before = image();
    vt::TempDirectory views;
    const std::string sketchId = std::to_string(sketch);
    const double path[3] = {0, 0, 10};
    ASSERT_TRUE(
        QzWeb_Extrude(1, nullptr, sketchId.c_str(), 0, nullptr, path, views.path().c_str()));
    EXPECT_EQ(radius->Params().IntValues().size(), 1u);
    int counts[2] = {0, 0};
    ASSERT_TRUE(QzWeb_UndoRedo(1, nullptr, 1, counts, nullptr));
    EXPECT_TRUE(radius->Params().IntValues().empty());
    EXPECT_TRUE(vt::SameImage(before, image(), "the part after undoing the extrusion"));
}

}  // namespace
