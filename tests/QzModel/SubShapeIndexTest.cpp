// The sub-shape numbering the records' bindings are written in: the quick walk numbers every
// body exactly as TopExp::MapShapes does, moved and mirrored copies (shared sub-shapes under
// other locations) included.
#include "PKHelpers.h"

#include "TopologyBinding.h"

#include "support/ShapeChecks.h"

#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

using namespace vt;

namespace {

class SubShapeIndexTest : public LayerSessionTest {};

void ExpectSameNumbering(const TopoDS_Shape& shape) {
    TopTools_IndexedMapOfShape expected, walked;
    TopExp::MapShapes(shape, expected);
    qzmodel::MapSubShapes(shape, walked);
    ASSERT_EQ(walked.Extent(), expected.Extent());
    for (int i = 1; i <= expected.Extent(); ++i)
        ASSERT_TRUE(walked(i).IsSame(expected(i))) << "sub-shape " << i;
}

TEST_F(SubShapeIndexTest, TheQuickWalkNumbersAsMapShapes) {
    for (const KnownBody& known : KnownBodies()) {
        SCOPED_TRACE(known.name);
        const TopoDS_Shape shape = ShapeOfBody(known.make());
        ExpectSameNumbering(shape);
        // The shape beside a moved and a mirrored instance of itself: the same TShapes under
        // three locations.
        gp_Trsf move, mirror;
        move.SetTranslation(gp_Vec(20, 0, 0));
        mirror.SetMirror(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)));
        TopoDS_Compound three;
        BRep_Builder builder;
        builder.MakeCompound(three);
        builder.Add(three, shape);
        builder.Add(three, shape.Moved(TopLoc_Location(move)));
        builder.Add(three, shape.Moved(TopLoc_Location(mirror)));
        ExpectSameNumbering(three);
    }
}

}  // namespace
