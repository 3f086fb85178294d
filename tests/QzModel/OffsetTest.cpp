// Hollow, face offset and taper of solids: volumes, validity and which tags survive; refusals
// reach the error handler and leave the partitions as they were.
#include "ModellingFixture.h"
#include "ModellingResult.h"
#include "PlanarFaceMove.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>

#include <cmath>
#include <cstddef>

using namespace vt;

namespace {

// Checks the local operations on solids: hollowing, offsetting a face and tapering. Tests that
// expect success compare the body with a volume worked out by hand or with the solid a direct OCCT
// algorithm gives, and several also check which face tags live on. Faces are picked by the centre
// of their box, so the positions written in the tables must follow the move. The in-place face
// move is also called directly, below the PK calls, on shapes from the small builders in the
// middle. The last test goes through refusals with records that differ from an accepted one in one
// chosen point.
class OffsetTest : public ModellingTest {};

TEST_F(OffsetTest, PiercedCubeHollowedToAWallOfOne) {
    PK_BODY_t cube = MakeBlock(10, 10, 10);
    // Taken before the operation, so that the tags found afterwards can be sorted into old and
    // new.
    Tags faces = AskList(PK_BODY_ask_faces, cube);
    PK_FACE_t top = FaceNear(cube, 0, 0, 10);
    PK_BODY_hollow_o_t options;
    options.n_pierce_faces = 1;
    options.pierce_faces = &top;
    PK_TOPOL_track_r_t tracking;
    PK_TOPOL_local_r_t local;
    ASSERT_EQ(PK_BODY_hollow_2(cube, 1.0, 1e-6, &options, &tracking, &local), PK_ERROR_no_errors);
    EXPECT_EQ(local.status, PK_local_status_ok_c);
    EXPECT_GT(tracking.n_track_records, 0);
    PK_TOPOL_track_r_f(&tracking);
    PK_TOPOL_local_r_f(&local);
    Tags after = AskList(PK_BODY_ask_faces, cube);
    int kept = 0, added = 0;
    // With the numbers checked below the result has 11 faces: 5 of the 6 old ones, and 6 whose
    // tags were not there before.
    for (PK_FACE_t face : after)
        Contains(faces, face) ? ++kept : ++added;
    EXPECT_EQ(kept, 5) << "the outer faces keep their tags";
    EXPECT_FALSE(Contains(after, top)) << "the pierced face goes";
    EXPECT_FALSE(IsAlive(top));
    EXPECT_EQ(added, 6) << "five inner faces and the rim are new";
    EXPECT_TRUE(vt::IsValidBody(cube));
    // Walls of 1 leave a cavity 8 x 8 across. It is 9 deep and not 8, because the pierced top has
    // no wall, so 1000 - 576 = 424 remains.
    EXPECT_TRUE(vt::HasVolume(cube, 1000 - 8 * 8 * 9));
}

TEST_F(OffsetTest, OnlyTheListedFaceMoves) {
    struct Case {
        const char* name;
        // The height is that of the cube after the move and must equal 10 + offset: 10 + 5 = 15
        // and 10 - 4 = 6.
        double offset, height;
    } cases[] = {{"outwards", 5, 15}, {"inwards", -4, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PK_BODY_t cube = MakeBlock(10, 10, 10);
        Tags faces = AskList(PK_BODY_ask_faces, cube);
        PK_FACE_t top = FaceNear(cube, 0, 0, 10);
        PK_FACE_t bottom = FaceNear(cube, 0, 0, 0);
        PK_BODY_offset_o_t options;
        options.n_offset_faces = 1;
        options.offset_faces = &top;
        // The record points at the row's own value, one offset for the one listed face, so the row
        // has to outlive the call.
        options.offsets = &c.offset;
        PK_TOPOL_local_r_t local;
        ASSERT_EQ(PK_BODY_offset_2(cube, c.offset, 1e-6, &options, nullptr, &local),
                  PK_ERROR_no_errors);
        EXPECT_EQ(local.status, PK_local_status_ok_c);
        // The two lists are compared as they stand, so the order of the tags has to be kept as
        // well as the tags.
        EXPECT_EQ(AskList(PK_BODY_ask_faces, cube), faces) << "moved faces and neighbours kept";
        // The search is made at the new height, which shows that the old tag now belongs to the
        // face that moved.
        EXPECT_EQ(FaceNear(cube, 0, 0, c.height), top);
        PK_BOX_t box;
        ASSERT_EQ(PK_TOPOL_find_box(bottom, &box), PK_ERROR_no_errors);
        // Elements 2 and 5 are the lowest and highest z of the box. Both being 0 means the bottom
        // is still flat and still at its old height.
        EXPECT_NEAR(box.coord[2], 0, 1e-7) << "the bottom stays";
        EXPECT_NEAR(box.coord[5], 0, 1e-7);
        EXPECT_TRUE(vt::IsValidBody(cube));
        EXPECT_TRUE(vt::HasVolume(cube, 10 * 10 * c.height));
    }
}

// A 10 x 10 trapezoid in XZ, 6 wide on top, swept 10 along Y: its top's side walls lean.
TopoDS_Shape Trapezoid() {
    // The side walls lean in by 2 over a height of 10, so the width shrinks by 0.4 for each unit
    // of height. The cross-section is (10 + 6) / 2 * 10 = 80 and the solid's volume 800. The last
    // argument closes the outline.
    BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(8, 0, 10),
                                       gp_Pnt(2, 0, 10), Standard_True);
    TopoDS_Face face = BRepBuilderAPI_MakeFace(outline.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 10, 0)).Shape();
}

// A 10 cube with a boss of radius 2 and height 3 on its top.
TopoDS_Shape CubeWithBoss() {
    // The cylinder stands exactly on the box's top at z = 10, so the two solids share a disc. The
    // fuse drops it and leaves the top as a ring round the boss.
    BRepAlgoAPI_Fuse fuse(
        BRepPrimAPI_MakeBox(10, 10, 10).Shape(),
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, 10), gp_Dir(0, 0, 1)), 2, 3).Shape());
    fuse.SimplifyResult();
    return fuse.Shape();
}

// A 10 cube with a 4 x 4 pocket 5 deep in its top.
TopoDS_Shape CubeWithPocket() {
    // The cutter reaches z = 11, one above the top, so that none of its faces coincides with the
    // top. The pocket itself runs from z = 5 to z = 10.
    BRepAlgoAPI_Cut cut(BRepPrimAPI_MakeBox(10, 10, 10).Shape(),
                        BRepPrimAPI_MakeBox(gp_Pnt(3, 3, 5), gp_Pnt(7, 7, 11)).Shape());
    cut.SimplifyResult();
    return cut.Shape();
}

// A 20 x 10 x 2 plate with six through holes of radius 1, the last 1.5 from its +X side.
TopoDS_Shape HoledPlate() {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(20, 10, 2).Shape();
    // The cylinders start at z = -1 and are 4 high, so they stick out by 1 on both sides of the
    // plate. The last hole ends at x = 17.5 + 1 = 18.5, which a later row relies on to make the
    // side face run into it.
    for (const gp_Pnt& centre : {gp_Pnt(3, 3, -1), gp_Pnt(3, 7, -1), gp_Pnt(8, 3, -1),
                                 gp_Pnt(8, 7, -1), gp_Pnt(13, 5, -1), gp_Pnt(17.5, 5, -1)}) {
        BRepAlgoAPI_Cut cut(plate,
                            BRepPrimAPI_MakeCylinder(gp_Ax2(centre, gp::DZ()), 1, 4).Shape());
        // Merges faces that lie on one surface, so that the next cut and the face counts start
        // from undivided faces.
        cut.SimplifyResult();
        plate = cut.Shape();
    }
    return plate;
}

// The face of the shape whose box has its centre nearest `at`, as FaceNear picks a body's.
TopoDS_Face FaceOfShapeNear(const TopoDS_Shape& shape, const gp_Pnt& at) {
    TopoDS_Face best;
    double bestDistance = 1e300;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        Bnd_Box box;
        // The last argument keeps any triangulation out of the box, so it is worked out from the
        // geometry. The gap a box carries widens it equally on both sides and cancels out in the
        // centre.
        BRepBndLib::Add(faces.Current(), box, Standard_False);
        const double distance =
            at.SquareDistance(gp_Pnt((box.CornerMin().XYZ() + box.CornerMax().XYZ()) / 2));
        // The comparison is strict, so of two faces equally near the first one met wins. A shape
        // without faces gives a null face.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = TopoDS::Face(faces.Current());
        }
    }
    return best;
}

// A planar face moved along its normal between walls that contain the normal (planes across it,
// cylinders along it) is built without the whole-solid offset; other faces take the offset.
// Either way the answer is the one BRepOffset_MakeOffset gives for that face, and the face
// keeps its tag.
TEST_F(OffsetTest, AFaceMovedAlongItsWallsGivesWhatTheOffsetGives) {
    struct Case {
        const char* name;
        // A function and not a finished shape, so that the shape is built when its row runs. The
        // lambdas in the table capture nothing and therefore convert to this pointer.
        TopoDS_Shape (*shape)();
        gp_Pnt face, moved;  // a point inside the face before and after
        double offset;
    } cases[] = {
        {"cube top out",
         [] { return BRepPrimAPI_MakeBox(10, 10, 10).Shape(); },
         {5, 5, 10},
         {5, 5, 15},
         5},
        {"cube side in",
         [] { return BRepPrimAPI_MakeBox(10, 10, 10).Shape(); },
         {10, 5, 5},
         {7, 5, 5},
         -3},
        {"boss top out, a cylinder wall", CubeWithBoss, {5, 5, 13}, {5, 5, 15}, 2},
        {"boss top in", CubeWithBoss, {5, 5, 13}, {5, 5, 11}, -2},
        {"top around a boss out", CubeWithBoss, {5, 5, 10}, {5, 5, 11}, 1},
        {"pocket floor up, the walls shortened", CubeWithPocket, {5, 5, 5}, {5, 5, 7}, 2},
        {"holed plate side out", HoledPlate, {20, 5, 1}, {25, 5, 1}, 5},
        {"leaning walls: the offset", Trapezoid, {5, 5, 10}, {5, 5, 12}, 2},
        {"leaning walls in", Trapezoid, {5, 5, 10}, {5, 5, 9}, -1},
        {"a leaning face itself", Trapezoid, {9, 5, 5}, {9.5, 5, 5.2}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TopoDS_Shape shape = c.shape();
        PK_BODY_t body = BodyOfShape(shape);
        PK_FACE_t face = FaceNear(body, c.face.X(), c.face.Y(), c.face.Z());
        ASSERT_NE(face, 0);

        // The reference offset works on a copy, so it shares no geometry with the shape the body
        // was made from.
        TopoDS_Shape copy = BRepBuilderAPI_Copy(shape).Shape();
        BRepOffset_MakeOffset direct;
        // The offset for the solid as a whole is 0, and one face then gets its own value, which
        // has to be set between Initialize and MakeOffsetShape. The intersection join extends
        // neighbouring faces until they meet instead of rounding the gap between them.
        direct.Initialize(copy, 0, 1e-6, BRepOffset_Skin, Standard_False, Standard_False,
                          GeomAbs_Intersection);
        // The face has to be looked up in the copy, since the algorithm knows the faces of the
        // shape it was given and not those of the original.
        const TopoDS_Face directFace = FaceOfShapeNear(copy, c.face);
        direct.SetOffsetOnFace(directFace, c.offset);
        direct.MakeOffsetShape();
        ASSERT_TRUE(direct.IsDone());

        PK_BODY_offset_o_t options;
        options.n_offset_faces = 1;
        options.offset_faces = &face;
        options.offsets = &c.offset;
        PK_TOPOL_local_r_t local;
        // The body's own offset is 0 here, so whatever moves does so because of the value listed
        // for the face.
        ASSERT_EQ(PK_BODY_offset_2(body, 0, 1e-6, &options, nullptr, &local), PK_ERROR_no_errors);
        EXPECT_EQ(local.status, PK_local_status_ok_c);
        PK_TOPOL_local_r_f(&local);
        EXPECT_TRUE(vt::IsValidBody(body));
        // For the leaning walls moved out by 2 the top narrows to 10 - 0.4 * 12 = 5.2, and the
        // volume should be (10 + 5.2) / 2 * 12 * 10 = 912.
        EXPECT_TRUE(vt::HasVolume(body, vt::ShapeVolume(direct.Shape())));
        EXPECT_EQ(vt::BodyTopology(body).faces, vt::CountTopology(direct.Shape()).faces);
        // The moved point need not be the exact new centre. It only has to be nearer to the moved
        // face than to any other.
        EXPECT_EQ(FaceNear(body, c.moved.X(), c.moved.Y(), c.moved.Z()), face);
    }
}

// The face moved in place gives the solid the boolean with the face's prism gives, and the face's
// image holds the moved point; a move that would run past a wall's end, through the solid or into
// another face is left to the general paths.
TEST_F(OffsetTest, AFaceMovedInPlaceGivesWhatThePrismBooleanGives) {
    struct Case {
        const char* name;
        TopoDS_Shape (*shape)();
        gp_Pnt face;
        gp_Vec move;
        // False where the move goes too far: 12 through a cube of 10, 4 past a boss of 3, 6 past a
        // pocket 5 deep, and 3 into a hole that starts 1.5 behind the side.
        bool built;
    } cases[] = {
        {"cube top out",
         [] { return BRepPrimAPI_MakeBox(10, 10, 10).Shape(); },
         {5, 5, 10},
         {0, 0, 5},
         true},
        {"cube side in",
         [] { return BRepPrimAPI_MakeBox(10, 10, 10).Shape(); },
         {10, 5, 5},
         {-3, 0, 0},
         true},
        {"cube side through the cube",
         [] { return BRepPrimAPI_MakeBox(10, 10, 10).Shape(); },
         {10, 5, 5},
         {-12, 0, 0},
         false},
        {"boss top out, a cylinder wall", CubeWithBoss, {5, 5, 13}, {0, 0, 2}, true},
        {"top around a boss up, the boss shortened", CubeWithBoss, {5, 5, 10}, {0, 0, 1}, true},
        {"top around a boss past the boss", CubeWithBoss, {5, 5, 10}, {0, 0, 4}, false},
        {"pocket floor up", CubeWithPocket, {5, 5, 5}, {0, 0, 2}, true},
        {"pocket floor past the rim", CubeWithPocket, {5, 5, 5}, {0, 0, 6}, false},
        {"holed plate side out", HoledPlate, {20, 5, 1}, {5, 0, 0}, true},
        {"holed plate side into a hole", HoledPlate, {20, 5, 1}, {-3, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TopoDS_Shape solid = qzmodel::Unwrapped(c.shape());
        const TopoDS_Face face = FaceOfShapeNear(solid, c.face);
        TopTools_IndexedDataMapOfShapeListOfShape facesOfEdges;
        // The map is looked up by shape identity, so it must be built from the same solid the face
        // was taken from. The unique variant lists a face once per edge, even a cylinder's face
        // that meets its seam edge twice.
        TopExp::MapShapesAndUniqueAncestors(solid, TopAbs_EDGE, TopAbs_FACE, facesOfEdges);
        const std::optional<qzmodel::MovedFaceShape> moved =
            qzmodel::MoveFaceAlongWalls(solid, face, c.move, facesOfEdges);
        // This has to stop the test on a mismatch, because the lines below read the result without
        // asking again.
        ASSERT_EQ(moved.has_value(), c.built);
        if (!moved)
            continue;
        // A move pointing away from the centre of mass adds material. The cube's side moved by -3
        // gives (-3) * (-5) = 15, so it is a cut. The pocket floor at z = 5 just counts as
        // outwards, since the pocket pulls the centre down to about 4.78. A new row has to keep
        // its centre of mass behind the face for this test to hold.
        const bool outwards = c.move.Dot(gp_Vec(c.face, qzmodel::CentreOfMass(solid))) < 0;
        const TopoDS_Shape prism = BRepPrimAPI_MakePrism(face, c.move).Shape();
        const TopoDS_Shape boolean = outwards ? BRepAlgoAPI_Fuse(solid, prism).Shape()
                                              : BRepAlgoAPI_Cut(solid, prism).Shape();
        EXPECT_TRUE(BRepCheck_Analyzer(moved->shape).IsValid());
        EXPECT_NEAR(vt::ShapeVolume(moved->shape), vt::ShapeVolume(boolean), 1e-6);
        EXPECT_EQ(vt::CountTopology(moved->shape).faces, vt::CountTopology(solid).faces);
        // The shape is built afresh for this comparison, so a change made to the input would show
        // up as a difference in volume.
        EXPECT_NEAR(vt::ShapeVolume(solid), vt::ShapeVolume(c.shape()), 1e-9)
            << "the input is left as it was";
        const TopTools_ListOfShape& images = moved->history->Modified(face);
        ASSERT_EQ(images.Extent(), 1);
        // IsSame compares the underlying shape and its location but not the orientation, so a
        // reversed image would still match.
        EXPECT_TRUE(
            FaceOfShapeNear(moved->shape, c.face.Translated(c.move)).IsSame(images.First()));
    }
}

TEST_F(OffsetTest, SidesTaperedByFiveDegreesAboutTheBase) {
    PK_BODY_t cube = MakeBlock(10, 10, 10);
    Tags faces = AskList(PK_BODY_ask_faces, cube);
    PK_FACE_t bottom = FaceNear(cube, 0, 0, 0);
    Tags sides;
    // Leaves the four sides: the bottom is the face they turn about, and the top is excluded
    // because a taper along z applies to the walls.
    for (PK_FACE_t face : faces)
        if (face != bottom && face != FaceNear(cube, 0, 0, 10))
            sides.push_back(face);
    double angle = 5 * M_PI / 180;
    PK_TOPOL_local_r_t local;
    ASSERT_EQ(PK_BODY_taper(cube, int(sides.size()), sides.data(), 0, nullptr, bottom,
                            PK_VECTOR_t{{0, 0, 1}}, angle, 0.0, nullptr, nullptr, &local),
              PK_ERROR_no_errors);
    EXPECT_EQ(local.status, PK_local_status_ok_c);
    EXPECT_EQ(AskList(PK_BODY_ask_faces, cube), faces);
    // A frustum of a square pyramid: base 10, top 10 - 2·10·tan 5°, height 10.
    double a = 10, b = 10 - 2 * 10 * std::tan(angle), h = 10;
    EXPECT_TRUE(vt::IsValidBody(cube));
    // At 5 degrees each side leans in by 10 * tan 5° = 0.875, so the top is about 8.25 wide and
    // the volume about 835.2, against 1000 before.
    EXPECT_TRUE(vt::HasVolume(cube, h / 3 * (a * a + a * b + b * b)));
}

TEST_F(OffsetTest, RefusedLocalOperationsChangeNothing) {
    PK_BODY_t cube = MakeBlock(10, 10, 10);
    PK_FACE_t top = FaceNear(cube, 0, 0, 10);
    // A second block well away from the first supplies a face that is a valid tag but belongs to
    // another body.
    PK_BODY_t other = MakeBlock(1, 1, 1, Basis(20, 0, 0));
    PK_FACE_t foreign = FaceNear(other, 20, 0, 1);
    PK_BODY_t sheet = SquareSheet(1);
    PK_BODY_hollow_o_t hollow;
    hollow.n_pierce_faces = 1;
    hollow.pierce_faces = &top;
    // Copied once the pierce face is set, so the version is the one thing that differs from the
    // record used for the other rows. The foreign record is made the same way.
    PK_BODY_hollow_o_t oldHollow = hollow;
    oldHollow.o_t_version = 10;
    PK_BODY_hollow_o_t foreignHollow = hollow;
    foreignHollow.pierce_faces = &foreign;
    PK_TOPOL_local_r_t local;
    const char* hollow2 = "PK_BODY_hollow_2";
    EXPECT_REFUSED(PK_ERROR_bad_tag, hollow2,
                   PK_BODY_hollow_2(999999, 1, 1e-6, &hollow, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_wrong_class, hollow2,
                   PK_BODY_hollow_2(top, 1, 1e-6, &hollow, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_bad_value, hollow2,
                   PK_BODY_hollow_2(sheet, 1, 1e-6, nullptr, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_bad_value, hollow2,
                   PK_BODY_hollow_2(cube, 1, 1e-6, &foreignHollow, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_bad_value, hollow2,
                   PK_BODY_hollow_2(cube, NAN, 1e-6, &hollow, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_bad_option_version, hollow2,
                   PK_BODY_hollow_2(cube, 1, 1e-6, &oldHollow, nullptr, &local));
    // A wall thicker than half the cube leaves nothing to hollow.
    EXPECT_REFUSED(PK_ERROR_modelling_failed, hollow2,
                   PK_BODY_hollow_2(cube, 6, 1e-6, &hollow, nullptr, &local));

    double offset = 5;
    PK_BODY_offset_o_t offsets;
    offsets.n_offset_faces = 1;
    offsets.offset_faces = &top;
    // The copies are taken before the values are filled in, and this order matters: noValues must
    // still list a face without an offset for it. oldOffsets lacks the values too, so its row also
    // shows that the version is judged first.
    PK_BODY_offset_o_t noValues = offsets;
    PK_BODY_offset_o_t oldOffsets = offsets;
    offsets.offsets = &offset;
    oldOffsets.o_t_version = 11;
    const char* offset2 = "PK_BODY_offset_2";
    EXPECT_REFUSED(PK_ERROR_null_argument, offset2,
                   PK_BODY_offset_2(cube, 5, 1e-6, &noValues, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_bad_option_version, offset2,
                   PK_BODY_offset_2(cube, 5, 1e-6, &oldOffsets, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_wrong_class, offset2,
                   PK_BODY_offset_2(top, 5, 1e-6, &offsets, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_bad_value, offset2,
                   PK_BODY_offset_2(cube, INFINITY, 1e-6, &offsets, nullptr, &local));
    // The top moved down through the bottom leaves no solid.
    double through = -20;
    PK_BODY_offset_o_t throughBottom = offsets;
    // The listed value is -20 on a cube 10 high, and the call below passes the same number as the
    // body's offset.
    throughBottom.offsets = &through;
    EXPECT_REFUSED(PK_ERROR_modelling_failed, offset2,
                   PK_BODY_offset_2(cube, through, 1e-6, &throughBottom, nullptr, &local));

    PK_BODY_taper_o_t taper;
    PK_BODY_taper_o_t oldTaper;
    oldTaper.o_t_version = 10;
    PK_FACE_t side = FaceNear(cube, 5, 0, 5);
    PK_VECTOR_t up{{0, 0, 1}};
    const char* taperName = "PK_BODY_taper";
    EXPECT_REFUSED(
        PK_ERROR_bad_option_version, taperName,
        PK_BODY_taper(cube, 1, &side, 0, nullptr, top, up, 0.1, 0, &oldTaper, nullptr, &local));
    EXPECT_REFUSED(
        PK_ERROR_bad_tag, taperName,
        PK_BODY_taper(cube, 1, &side, 0, nullptr, 999999, up, 0.1, 0, &taper, nullptr, &local));
    // The reference here is a live tag of a body where a face is wanted, in contrast to the row
    // above, whose tag names nothing.
    EXPECT_REFUSED(
        PK_ERROR_wrong_class, taperName,
        PK_BODY_taper(cube, 1, &side, 0, nullptr, other, up, 0.1, 0, &taper, nullptr, &local));
    EXPECT_REFUSED(PK_ERROR_bad_value, taperName,
                   PK_BODY_taper(cube, 1, &side, 0, nullptr, top, PK_VECTOR_t{{0, 0, 0}}, 0.1, 0,
                                 &taper, nullptr, &local));
    // A face drafted about the plane it lies in has no line to turn about.
    EXPECT_REFUSED(
        PK_ERROR_modelling_failed, taperName,
        PK_BODY_taper(cube, 1, &top, 0, nullptr, top, up, 0.1, 0, &taper, nullptr, &local));
}

}  // namespace
