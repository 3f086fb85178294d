// The layer's shape validity check against BRepCheck_Analyzer: on every row, valid or not, the
// two must agree. The faulty faces carry a grid of good holes too, so that their wire layout goes
// through the box-pruned checks rather than the analyzer's own face routine.
#include "support/KernelSession.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include "PlanarFaceMove.h"
#include "ShapeValidity.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pln.hxx>

#include <functional>
#include <string>

namespace {

// Builds a one-edge wire from a full circle at z = 0. The axis points down for a hole, so the
// circle runs clockwise seen from above, as a hole must in a face whose normal is +Z. Passing
// false for hole turns the axis up and gives the direction of an outer wire.
TopoDS_Wire Circle(double x, double y, double r, bool hole = true) {
    gp_Ax2 axis(gp_Pnt(x, y, 0), gp_Dir(0, 0, hole ? -1 : 1));
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(new Geom_Circle(axis, r)).Edge()).Wire();
}

// A 100 x 100 face with rows of good holes above and below its middle, and the extra wires given.
TopoDS_Face HoledFace(std::initializer_list<TopoDS_Wire> extra, int goodHoles = 8) {
    // The default plane is z = 0 with its normal up, so the bounds give the square from -50 to 50
    // in x and y.
    BRepBuilderAPI_MakeFace face(gp_Pln(), -50, 50, -50, 50);
    // Rows hold nine holes at a pitch of 10 and alternate between the bottom and the top edge,
    // each later pair one step further in. Hole 0 sits at (-40, -40), hole 9 at (-40, 40), hole 18
    // at (-40, -30) and hole 27 at (-40, 30). With the default of 8 only part of the lowest row
    // exists, which leaves the middle free for the extra wires.
    for (int i = 0; i < goodHoles; ++i)
        face.Add(Circle(-40 + 10 * (i % 9),
                        (i / 9 % 2 == 0 ? -40 : 40) + (i / 18) * (i / 9 % 2 == 0 ? 10 : -10), 2));
    // The face builder takes the wires as they are, without checking where they lie or how they
    // run, so a faulty layout reaches the validity checks intact.
    for (const TopoDS_Wire& w : extra)
        face.Add(w);
    return face.Face();
}

// Extrudes the face from z = 0 to z = 2. Each hole becomes a cylindrical wall and the moved copy
// of the face becomes the top, which ChangedPlate::Top looks for at that height.
TopoDS_Shape Slab(const TopoDS_Face& face) {
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 2)).Shape();
}

// A hole whose 3D circle lies away from its 2D curve on the face.
TopoDS_Shape FaceWithMovedEdge() {
    TopoDS_Face face = HoledFace({Circle(0, 0, 3)});
    TopoDS_Edge last;
    // The loop runs to the end on purpose: the extra hole was added after the grid, so the last
    // edge visited is its circle.
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        last = TopoDS::Edge(e.Current());
    // Same radius and direction as the hole's own circle, but centred 0.5 further along x, so
    // every point of the curve is shifted by far more than the 1e-7 tolerance.
    Handle(Geom_Circle) moved = new Geom_Circle(gp_Ax2(gp_Pnt(0.5, 0, 0), gp_Dir(0, 0, -1)), 3);
    // The edge handle shares its underlying data with the edge inside the face, so updating it
    // here also changes the face that is returned.
    BRep_Builder().UpdateEdge(last, moved, 1e-7);
    return face;
}

TopoDS_Wire FigureEight() {
    // The first side, (0, 0) to (6, 6), and the third, (6, 0) to (0, 6), cross at (3, 3), where
    // there is no vertex.
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(0, 0, 0), gp_Pnt(6, 6, 0), gp_Pnt(6, 0, 0),
                                       gp_Pnt(0, 6, 0), Standard_True);
    return polygon.Wire();
}

// Two triangular holes meeting at one vertex: the faces whose wires share sub-shapes.
TopoDS_Shape FaceWithHolesSharingAVertex() {
    BRep_Builder builder;
    // The vertices are made by hand because both polygons must use the very same vertex object.
    // Built from points, each polygon would get its own vertex at the origin and the wires would
    // share nothing.
    TopoDS_Vertex shared, a, b, c, d;
    builder.MakeVertex(shared, gp_Pnt(0, 0, 0), 1e-7);
    builder.MakeVertex(a, gp_Pnt(-5, 5, 0), 1e-7);
    builder.MakeVertex(b, gp_Pnt(-5, -5, 0), 1e-7);
    builder.MakeVertex(c, gp_Pnt(5, -5, 0), 1e-7);
    builder.MakeVertex(d, gp_Pnt(5, 5, 0), 1e-7);
    // Clockwise seen from above, as holes of a face facing up run.
    return HoledFace({BRepBuilderAPI_MakePolygon(shared, a, b, Standard_True).Wire(),
                      BRepBuilderAPI_MakePolygon(shared, c, d, Standard_True).Wire()});
}

// The edge of the hostile part files' "invalid shape" rows: its end vertex lies far from its
// line.
TopoDS_Shape EdgeWithAVertexOffItsLine() {
    BRep_Builder builder;
    TopoDS_Edge bad;
    builder.MakeEdge(bad, new Geom_Line(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 1e-7);
    TopoDS_Vertex start, end;
    // The orientations given below say which end each vertex bounds: forward for the start of the
    // range, reversed for its end.
    builder.MakeVertex(start, gp_Pnt(0, 0, 0), 1e-7);
    builder.MakeVertex(end, gp_Pnt(5, 5, 5), 1e-7);
    builder.Add(bad, start.Oriented(TopAbs_FORWARD));
    builder.Add(bad, end.Oriented(TopAbs_REVERSED));
    // At parameter 10 the line is at (10, 0, 0), while the end vertex is at (5, 5, 5), about 8.66
    // away and far outside the tolerance.
    builder.Range(bad, 0, 10);
    return bad;
}

// A shape with no edge, wire or face at all, so the checks must cope with a vertex as the top
// level.
TopoDS_Shape LoneVertex() {
    TopoDS_Vertex vertex;
    BRep_Builder().MakeVertex(vertex, gp_Pnt(1, 2, 3), 1e-7);
    return vertex;
}

// One shape and the answer expected for it. The shape is made by a function so that it is built
// inside the test rather than while the parameters are being listed. The name becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct ValidityRow {
    std::string name;
    std::function<TopoDS_Shape()> make;
    bool valid;
};

std::vector<ValidityRow> Rows() {
    return {
        {"PlateOfManyHoles", [] { return Slab(HoledFace({}, 40)); }, true},
        {"FaceOfManyHoles", [] { return TopoDS_Shape(HoledFace({}, 40)); }, true},
        {"TwoHolesCrossing",
         [] {
             // The centres are 4 apart and the radii add up to 6, so the circles cut each other at
             // x = 2.
             return Slab(HoledFace({Circle(0, 0, 3), Circle(4, 0, 3)}));
         },
         false},
        {"HoleOutsideTheFace", [] { return TopoDS_Shape(HoledFace({Circle(200, 0, 3)})); }, false},
        {"HoleInsideAHole",
         [] {
             // The circle of radius 2 lies wholly inside the one of radius 5: nothing crosses, and
             // only the nesting is wrong.
             return TopoDS_Shape(HoledFace({Circle(0, 0, 5), Circle(0, 0, 2)}));
         },
         false},
        {"HoleTurnedAsAnOuterWire",
         [] { return TopoDS_Shape(HoledFace({Circle(0, 0, 3, false)})); }, false},
        {"SelfCrossingWire", [] { return TopoDS_Shape(HoledFace({FigureEight()})); }, false},
        {"EdgeAwayFromItsCurveOnTheFace", FaceWithMovedEdge, false},
        {"FewWiresCrossing",
         [] {
             // The same crossing pair as in TwoHolesCrossing but without the grid, so the face has
             // just three wires.
             return TopoDS_Shape(HoledFace({Circle(0, 0, 3), Circle(4, 0, 3)}, 0));
         },
         false},
        {"HolesSharingAVertex", FaceWithHolesSharingAVertex, false},
        {"EdgeWithAVertexOffItsLine", EdgeWithAVertexOffItsLine, false},
        {"LoneVertex", LoneVertex, true},
        {"FewWiresValid", [] { return Slab(HoledFace({Circle(0, 0, 3)}, 1)); }, true},
    };
}

// Needs no modelling session, since its shapes come straight from the geometry library.
class ShapeValidityTest : public ::testing::TestWithParam<ValidityRow> {};

// The analyzer is first held to the row's flag, which catches a row whose shape is not built as
// intended. Both entry points of the layer are then compared with the analyzer's answer rather
// than with the flag, so a wrong row and a disagreement show up as separate failures.
TEST_P(ShapeValidityTest, AgreesWithTheAnalyzer) {
    const TopoDS_Shape shape = GetParam().make();
    const bool analyzer = BRepCheck_Analyzer(shape).IsValid();
    EXPECT_EQ(analyzer, GetParam().valid) << "the row's shape is not what it claims";
    EXPECT_EQ(qzmodel::IsValidShape(shape), analyzer);
    EXPECT_EQ(qzmodel::IsValidShapeByOwnWalk(shape), analyzer);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeValidityTest, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return info.param.name; });

// The bodies are made through the layer and need its session, so the fixture derives from
// LayerSessionTest. The parameter comes from WithParamInterface because TestWithParam would bring
// in a second Test base.
class FactoryBodyValidityTest : public vt::LayerSessionTest,
                                public ::testing::WithParamInterface<vt::KnownBody> {};

TEST_P(FactoryBodyValidityTest, AgreesWithTheAnalyzer) {
    const TopoDS_Shape shape = vt::ShapeOfBody(GetParam().make());
    // Stops here on a null shape, as the analyzer needs a real one.
    ASSERT_FALSE(shape.IsNull());
    EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
    EXPECT_TRUE(qzmodel::IsValidShape(shape));
    EXPECT_TRUE(qzmodel::IsValidShapeByOwnWalk(shape));
}

INSTANTIATE_TEST_SUITE_P(Factory, FactoryBodyValidityTest, ::testing::ValuesIn(vt::KnownBodies()),
                         [](const auto& info) { return std::string(info.param.name); });

// The analyzer is not consulted here: the layer's own rule is that a null shape is simply not
// valid.
TEST(ShapeValidity, ANullShapeIsInvalid) {
    EXPECT_FALSE(qzmodel::IsValidShape(TopoDS_Shape()));
    EXPECT_FALSE(qzmodel::IsValidShapeByOwnWalk(TopoDS_Shape()));
}

// ---- the check of what a change rebuilt -------------------------------------------------------

// A plate of many holes with one face changed: rebuilt as a face move makes it, or spoiled on
// purpose. The check of what changed must agree with the analyzer on the whole.
struct ChangedPlate {
    TopoDS_Shape before = Slab(HoledFace({}, 40));
    TopoDS_Face Side() const {  // the face at x = 50
        for (TopExp_Explorer f(before, TopAbs_FACE); f.More(); f.Next()) {
            Bnd_Box box;
            BRepBndLib::Add(f.Current(), box);
            // The walls of the holes reach x = 42 at most and the other large faces start at -50,
            // so just the side at x = 50 passes. The limit is 49 because the box is widened by the
            // tolerance and begins slightly below 50.
            if (box.CornerMin().X() > 49)
                return TopoDS::Face(f.Current());
        }
        return {};
    }
    TopoDS_Face Top() const {  // the face at z = 2
        for (TopExp_Explorer f(before, TopAbs_FACE); f.More(); f.Next()) {
            Bnd_Box box;
            BRepBndLib::Add(f.Current(), box);
            // The bottom, the sides and the hole walls all start at z = 0 and fail the first test.
            // The second asks for the full width of 100.
            if (box.CornerMin().Z() > 1 && box.CornerMax().X() - box.CornerMin().X() > 99)
                return TopoDS::Face(f.Current());
        }
        return {};
    }
    // Rebuilds what contains the face and leaves the plate itself as it was. Faces that are not
    // touched stay shared between the old shape and the new one.
    TopoDS_Shape Replaced(const TopoDS_Shape& face, const TopoDS_Shape& by) const {
        Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
        reshape->Replace(face, by);
        return reshape->Apply(before);
    }
};

// One change to the plate, and whether the whole is still valid after it.
struct ChangeRow {
    const char* name;
    std::function<TopoDS_Shape(const ChangedPlate&)> change;
    bool valid;
};

std::vector<ChangeRow> ChangeRows() {
    return {
        {"SideMovedWithItsWalls",
         [](const ChangedPlate& plate) {
             // Lists each face once per edge, so a cylinder wall that meets itself along its seam
             // is not entered twice.
             TopTools_IndexedDataMapOfShapeListOfShape facesOfEdges;
             TopExp::MapShapesAndUniqueAncestors(plate.before, TopAbs_EDGE, TopAbs_FACE,
                                                 facesOfEdges);
             return qzmodel::MoveFaceAlongWalls(plate.before, plate.Side(), gp_Vec(5, 0, 0),
                                                facesOfEdges)
                 ->shape;
         },
         true},
        {"SideMovedAloneLeavingAGap",
         [](const ChangedPlate& plate) {
             gp_Trsf move;
             move.SetTranslation(gp_Vec(5, 0, 0));
             // The copy brings its own edges to x = 55 while the neighbouring faces still end at x
             // = 50, so edges on both sides of the gap belong to one face only.
             return plate.Replaced(plate.Side(),
                                   BRepBuilderAPI_Transform(plate.Side(), move, true).Shape());
         },
         false},
        {"SideTurnedOver",
         [](const ChangedPlate& plate) {
             // A new shell of the same faces, the side the other way round.
             BRep_Builder builder;
             TopoDS_Shell shell;
             builder.MakeShell(shell);
             // IsSame ignores orientation, so the side is recognised however it is turned, and
             // just that one face is flipped. Its edges then run the same way in it as in its
             // neighbours, which a closed shell does not allow.
             for (TopExp_Explorer f(plate.before, TopAbs_FACE); f.More(); f.Next())
                 builder.Add(shell, f.Current().IsSame(plate.Side()) ? f.Current().Reversed()
                                                                     : f.Current());
             TopoDS_Solid solid;
             builder.MakeSolid(solid);
             builder.Add(solid, shell);
             return TopoDS_Shape(solid);
         },
         false},
        {"TopWithItsOuterWireTurned",
         [](const ChangedPlate& plate) {
             const TopoDS_Face top = plate.Top();
             // The empty copy keeps the surface and orientation but has no wires, so wires can be
             // added without altering the top that the original plate still uses.
             TopoDS_Shape turned = top.EmptyCopied();
             BRep_Builder builder;
             // Puts all 41 wires back and reverses the outer one alone, so the holes keep their
             // proper direction.
             for (TopoDS_Iterator w(top); w.More(); w.Next())
                 builder.Add(turned, w.Value().IsSame(BRepTools::OuterWire(top))
                                         ? w.Value().Reversed()
                                         : w.Value());
             return plate.Replaced(top, turned);
         },
         false},
        {"TopWithANewHoleAcrossAKeptOne",
         [](const ChangedPlate& plate) {
             const TopoDS_Face top = plate.Top();
             TopoDS_Shape holed = top.EmptyCopied();
             BRep_Builder builder;
             for (TopoDS_Iterator w(top); w.More(); w.Next())
                 builder.Add(holed, w.Value());
             gp_Trsf lift;
             // Lifts the circle from z = 0 onto the top plane and shifts it by 1, to (-39, -40,
             // 2). The kept hole at (-40, -40) has the same radius of 2, so the two circles cross.
             lift.SetTranslation(gp_Vec(1, 0, 2));
             builder.Add(holed, BRepBuilderAPI_Transform(Circle(-40, -40, 2), lift, true).Shape());
             return plate.Replaced(top, holed);
         },
         false},
    };
}

class ChangeValidityTest : public ::testing::TestWithParam<ChangeRow> {};

TEST_P(ChangeValidityTest, AgreesWithTheAnalyzerOnTheWhole) {
    const ChangedPlate plate;
    // The change check is given the shape before as its reference, so that shape has to be valid
    // for the row to mean anything.
    ASSERT_TRUE(BRepCheck_Analyzer(plate.before).IsValid());
    const TopoDS_Shape after = GetParam().change(plate);
    ASSERT_FALSE(after.IsNull());
    const bool analyzer = BRepCheck_Analyzer(after).IsValid();
    EXPECT_EQ(analyzer, GetParam().valid) << "the row's shape is not what it claims";
    EXPECT_EQ(qzmodel::IsValidChange(after, plate.before), analyzer);
    // Old and new shapes share sub-shapes, so a change that wrote into them would spoil the plate
    // too.
    EXPECT_TRUE(BRepCheck_Analyzer(plate.before).IsValid()) << "the shape before is kept";
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangeValidityTest, ::testing::ValuesIn(ChangeRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
