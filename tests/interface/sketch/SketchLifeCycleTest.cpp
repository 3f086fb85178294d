// The 2D sketch life cycle through the exported requests: the three begin requests and their
// refusals, editing 2D and 3D sketches, reading key points, ending and aborting, and how the
// whole sketch undoes as one step.
#include "interface/sketch/QzSketchLifeCycle.h"

#include "interface/sketch/QzBodyKeyPoints.h"

#include "interface/sketch/SketchRequestFixture.h"
#include "kernel/QzBodyIds.h"
#include "kernel/QzTopologyQueries.h"
#include "sketch/QzProfile.h"
#include "support/DocumentImage.h"
#include "support/NothingChanged.h"

#include "QzModel/PK.h"
#include "assembly/QzAssembly.h"

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

// The face of the body whose outward normal at its middle is the direction; 0 when none.
cvFace FaceFacing(cvBody body, const V3& direction) {
    // The direction must have unit length, since it is subtracted from the face's unit normal and
    // the difference has to vanish. A face whose point and normal cannot be had is passed over.
    cvEntArray<cvFace> faces;
    EXPECT_EQ(PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    for (const int face : faces) {
        P3 point;
        V3 normal;
        if (GetFacePointAndNormal(face, point, normal) && (normal - direction).Length() < 1e-9)
            return face;
    }
    return 0;
}

// The same walk with a free condition, for faces whose normal is not known beforehand, such as a
// cylinder's side. The first match in Parasolid's order wins, and 0 means that none matched.
cvFace FirstFaceWhere(cvBody body, const std::function<bool(const V3&)>& accept) {
    cvEntArray<cvFace> faces;
    EXPECT_EQ(PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    for (const int face : faces) {
        P3 point;
        V3 normal;
        if (GetFacePointAndNormal(face, point, normal) && accept(normal))
            return face;
    }
    return 0;
}

// Sizes are in metres. The block is centred on the Z axis and stands on the XY plane, so its top
// face lies at z = 10, which the log shows as 10000 mm.
PK_BODY_t Block() {
    return vt::MakeBlock(10, 10, 10);
}
// Radius 1 and height 2, standing on the origin. Like Block it is handed over as a function, and
// ListedBody is what makes use of it.
PK_BODY_t Cylinder() {
    return vt::MakeCylinder(1, 2);
}

class SketchLifeCycleTest : public vt::SketchRequestTest {
protected:
    // Takes sketch coordinates in the document's unit and draws into the active sketch, whichever
    // that is. The answer is the new line's id, or 0 when refused.
    std::int64_t DrawLine2d(double x0, double y0, double x1, double y1) const {
        const double start[2] = {x0, y0};
        const double end[2] = {x1, y1};
        return QzWeb_CreateLine2d_2d(1, nullptr, start, end);
    }
    // Tells whether the id still names a live entity. The undo and abort tests keep ids rather
    // than pointers for this, because the objects may be gone by then.
    static bool Valid(std::int64_t id) {
        return QzModeler::ValidEntity(QzModeler::GetQzEntity(id), id);
    }
};

// ---- Begin requests ----

struct BeginRow {
    const char* what;
    // Makes what the row needs and calls the request; the id goes to *id.
    std::function<bool(vt::SketchRequestTest&, std::int64_t* id)> call;
    // What the request must return. When it is false the loop checks that nothing was left behind
    // and skips the plane, so origin and normal may stay unset.
    bool result;
    std::vector<std::string> lines;  // in order, others allowed between
    // Whether the log ends with the closing brace. Not every refusal writes it, so each row states
    // it.
    bool closesBlock;
    // For a success: where the sketch plane lies (metres) and its normal.
    P3 origin{};
    V3 normal{};
};

TEST_F(SketchLifeCycleTest, EachBeginRequestAnswersItsSketchAndLines) {
    const std::vector<BeginRow> rows = {
        {"base reference plane",
         [](vt::SketchRequestTest& t, std::int64_t* id) {
             return QzWeb_BeginSketch2dOnRefPlane(1, nullptr, t.PlaneId(0).c_str(), id);
         },
         true,
         {"QzWeb_BeginSketch2dOnRefPlane", "{", "\t[Info] userId = 1",
          "\t[Info] Successfully created and activated a new sketch.", "}"},
         true,
         P3(0, 0, 0),
         V3(0, 0, 1)},
        {"top face of a block",
         [](vt::SketchRequestTest& t, std::int64_t* id) {
             const cvBody block = t.ListedBody(Block);
             const std::string body = std::to_string(QzBodyIds::UUID(block));
             // A face is named by its negated tag, so the minus sign is part of the text the
             // request expects. The body is named by its UUID instead.
             const std::string face = std::to_string(-FaceFacing(block, V3(0, 0, 1)));
             return QzWeb_BeginSketch2dOnPlanarFace(1, nullptr, body.c_str(), face.c_str(), id);
         },
         true,
         {"QzWeb_BeginSketch2dOnPlanarFace", "{", "\t[Info] Found the active part.",
          "\t[Info] Found the planar face in PK model.",
          "\t[Info] Found normal and mid-point of the face!",
          "\t[Info] face center = (0.000000, 0.000000, 10000.000000)",
          "\t[Info] face normal = (0.000000, 0.000000, 1.000000)",
          "\t[Info] Successfully created and actived a new sketch.", "}"},
         true,
         P3(0, 0, 10),
         V3(0, 0, 1)},
        {"nine numbers",
         [](vt::SketchRequestTest&, std::int64_t* id) {
             // Three triples: origin, normal and reference X. The normal (0, 0, 2) and the
             // reference (1, 1, 0) are not of unit length, and the plane must still come out with
             // normal (0, 0, 1). The origin's 20 mm becomes 0.02 m.
             const double plane[9] = {0, 0, 20, 0, 0, 2, 1, 1, 0};
             return QzWeb_BeginSketch2dOnPlane(1, nullptr, plane, "Lid", id);
         },
         true,
         {"QzWeb_BeginSketch2dOnPlane", "{",
          "\t[Info] originNormalRefX= [0.000000, 0.000000, 20.000000, 0.000000, 0.000000, "
          "2.000000, 1.000000, 1.000000, 0.000000]",
          "\t[Info] name = Lid", "\t[Info] Found the active part.",
          "\t[Info] Successfully created and actived a new sketch.", "}"},
         true,
         P3(0, 0, 0.02),
         V3(0, 0, 1)},
        {"zero normal",
         [](vt::SketchRequestTest&, std::int64_t* id) {
             const double plane[9] = {0, 0, 0, 0, 0, 0, 1, 0, 0};
             return QzWeb_BeginSketch2dOnPlane(1, nullptr, plane, nullptr, id);
         },
         false,
         {"QzWeb_BeginSketch2dOnPlane", "{", "\t[Error] The plane normal is zero: no sketch plane.",
          "}"},
         true},
        {"reference X along the normal",
         [](vt::SketchRequestTest&, std::int64_t* id) {
             // The reference points against the normal and has another length. It is refused all
             // the same, because it leaves no direction within the plane to serve as X.
             const double plane[9] = {0, 0, 0, 0, 0, 1, 0, 0, -3};
             return QzWeb_BeginSketch2dOnPlane(1, nullptr, plane, nullptr, id);
         },
         false,
         {"QzWeb_BeginSketch2dOnPlane", "{",
          "\t[Error] The reference X direction is parallel to the plane normal: no sketch "
          "plane.",
          "}"},
         true},
        {"reference plane id naming nothing",
         [](vt::SketchRequestTest&, std::int64_t* id) {
             return QzWeb_BeginSketch2dOnRefPlane(1, nullptr, "123456789", id);
         },
         false,
         {"\t[Info] refPlaneUUID = 123456789", "\t[Error] Failed to locate the ref-plane!", "}"},
         true},
        {"face id naming nothing",
         [](vt::SketchRequestTest& t, std::int64_t* id) {
             // The body is real and only the face is wrong, so the refusal comes from looking up
             // the face.
             const std::string body = std::to_string(QzBodyIds::UUID(t.ListedBody(Block)));
             return QzWeb_BeginSketch2dOnPlanarFace(1, nullptr, body.c_str(), "-999999", id);
         },
         false,
         {"\tInvlid face: -999999", "\t[Error] Invalid body and/or face!", "}"},
         true},
        {"no document",
         [](vt::SketchRequestTest& t, std::int64_t* id) {
             return QzWeb_BeginSketch2dOnRefPlane(7, nullptr, t.PlaneId(0).c_str(), id);
         },
         false,
         {"\t[Info] userId = 7", "\t[Error] No active document is found!", "}"},
         true},
        {"no document, plane numbers",
         [](vt::SketchRequestTest&, std::int64_t* id) {
             // The numbers describe a good plane, so the missing document is the only cause for
             // refusal. Unlike the reference plane request, this one ends its log without the
             // brace.
             const double plane[9] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
             return QzWeb_BeginSketch2dOnPlane(7, nullptr, plane, nullptr, id);
         },
         false,
         {"\t[Info] userId = 7", "\t[Error] No active document is found!"},
         false},
    };
    for (const BeginRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Gives each row a part without an active sketch, also after a row that succeeded. An
        // abort with nothing active records a transaction of its own, so the undo count below must
        // be taken after it.
        QzWeb_AbortSketch(1, nullptr, 0);
        const std::size_t undoBefore = Part()->NumberOfUndoTransactions();
        vt::LogCursor cursor;
        // Starts at a value that is neither an id nor the refusal's 0, so the check below shows
        // that the request itself cleared it.
        std::int64_t id = -1;
        EXPECT_EQ(row.call(*this, &id), row.result);
        const std::vector<std::string> lines = vt::RequestLines(cursor);
        EXPECT_TRUE(vt::InOrder(lines, row.lines)) << ::testing::PrintToString(lines);
        EXPECT_EQ(!lines.empty() && lines.back() == "}", row.closesBlock);
        if (!row.result) {
            EXPECT_EQ(id, 0);
            // A refusal must leave no trace: no active sketch, no open transaction and no new undo
            // step.
            EXPECT_EQ(Part()->getActiveSketch(), nullptr);
            EXPECT_EQ(Part()->OpenTransaction(), nullptr);
            EXPECT_EQ(Part()->NumberOfUndoTransactions(), undoBefore);
            continue;
        }
        QzSketch2d* sketch = Sketch2d(id);
        ASSERT_NE(sketch, nullptr);
        EXPECT_EQ(Part()->getActiveSketch(), sketch);
        EXPECT_TRUE(Part()->hasSketch(sketch));
        // The begin's transaction stays open as the sketch's mark.
        ASSERT_NE(Part()->OpenTransaction(), nullptr);
        // The part remembers which transaction began the active sketch. Ending and aborting treat
        // the whole sketch as one unit, so this mark has to match the transaction just opened.
        EXPECT_EQ(Part()->ActiveSketchTransactionId(), Part()->RecentTransaction());
        EXPECT_TRUE(vt::Has(lines, "\t[Info] UUID = " + std::to_string(id)));
        const zRcbPlane plane = sketch->getPlane();
        // The plane is held in metres, whatever unit the request was given in.
        EXPECT_NEAR((plane.Origin() - row.origin).Length(), 0, 1e-9);
        EXPECT_NEAR((V3(plane.Direction()) - row.normal).Length(), 0, 1e-9);
        // The first profile holds the two axis lines, 50 millimetres each way.
        ASSERT_EQ(sketch->getValidProfiles().size(), 1u);
        EXPECT_EQ(sketch->getValidProfiles()[0]->getValidElements().size(), 2u);
    }
}

TEST_F(SketchLifeCycleTest, BeginOnPlaneNamesTheSketchAndTakesTheReferenceDirection) {
    // The reference X is (0, 5, 0), so the sketch's X axis must be the unit vector along Y and not
    // some default direction.
    const double plane[9] = {0, 0, 0, 0, 0, 1, 0, 5, 0};
    std::int64_t id = 0;
    ASSERT_TRUE(QzWeb_BeginSketch2dOnPlane(1, nullptr, plane, "Lid", &id));
    QzSketch2d* sketch = Sketch2d(id);
    ASSERT_NE(sketch, nullptr);
    EXPECT_EQ(sketch->Name(), "Lid");
    EXPECT_NEAR((V3(sketch->getPlane().DirX()) - V3(0, 1, 0)).Length(), 0, 1e-12);
    // An empty name keeps the sketch's own default name.
    ASSERT_TRUE(QzWeb_BeginSketch2dOnPlane(1, nullptr, plane, "", &id));
    // This begin ran while "Lid" was still the active sketch, and id now names the second one.
    // Just the start of the default name is compared.
    EXPECT_EQ(Sketch2d(id)->Name().rfind("2d草图_", 0), 0u);
}

TEST_F(SketchLifeCycleTest, BeginOnCylindricalFaceTakesTheTangentPlane) {
    const cvBody cylinder = ListedBody(Cylinder);
    // The side is told from the two caps by a normal without a Z part. Its X and Y depend on where
    // the face is sampled, so they are left open.
    const cvFace side =
        FirstFaceWhere(cylinder, [](const V3& n) { return std::fabs(n.Z()) < 1e-9; });
    ASSERT_NE(side, 0);
    const std::string body = std::to_string(QzBodyIds::UUID(cylinder));
    const std::string face = std::to_string(-side);
    std::int64_t id = 0;
    ASSERT_TRUE(QzWeb_BeginSketch2dOnPlanarFace(1, nullptr, body.c_str(), face.c_str(), &id));
    const zRcbPlane plane = Sketch2d(id)->getPlane();
    // The plane touches the side at half height, its normal pointing away from the axis.
    const P3 origin = plane.Origin();
    // The distance from the axis equals the radius, 1, so the origin lies on the surface itself.
    EXPECT_NEAR(std::hypot(origin.X(), origin.Y()), 1.0, 1e-9);
    EXPECT_NEAR(origin.Z(), 1.0, 1e-9);
    // The origin's offset from the axis has length 1, as has the normal, so the product is 1 only
    // if both point the same way. A normal turned inwards would give -1.
    EXPECT_NEAR(V3(plane.Direction()).Dot(V3(origin.X(), origin.Y(), 0)), 1.0, 1e-9);
}

TEST_F(SketchLifeCycleTest, BeginOnFaceNamedBySketchLeavesNoBodyAndNoMarkOnTheSketch) {
    // A sketch with a closed circle, ended, then named in place of a body.
    const std::int64_t drawn = BeginOnPlane(0);
    const double centre[2] = {0, 0};
    // The circle makes the profile closed, so that it can bound a face.
    ASSERT_NE(QzWeb_CreateCircle2d_2d(1, nullptr, centre, 5), 0);
    ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, drawn, nullptr));
    QzSketch2d* sketch = Sketch2d(drawn);
    const std::string sketchText = std::to_string(drawn);
    vt::LogCursor cursor;
    std::int64_t id = 0;
    // The sketch's id goes where the body's belongs, and the face is left empty because there is
    // no face tag to name.
    EXPECT_TRUE(QzWeb_BeginSketch2dOnPlanarFace(1, nullptr, sketchText.c_str(), "", &id));
    const std::vector<std::string> lines = vt::RequestLines(cursor);
    // The line has a bracketed part in the middle that the test does not fix, so it is matched by
    // its beginning and by its end with the sketch's id.
    const auto checked = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind("\tCheck the input sketch [", 0) == 0 &&
               line.ends_with("]: " + sketchText);
    });
    EXPECT_NE(checked, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_TRUE(vt::Has(lines, "\t[Info] Found the planar face in PK model."));
    ASSERT_NE(Sketch2d(id), nullptr);
    // Either side of the flat face will do, hence the absolute value.
    EXPECT_NEAR(std::fabs(V3(Sketch2d(id)->getPlane().Direction()).Z()), 1.0, 1e-9);
    // The body made to find the face is gone again, and the named sketch is as it was.
    EXPECT_TRUE(Part()->ListedBodies().empty());
    // Using the sketch to make the temporary body must not leave it marked as used.
    EXPECT_FALSE(sketch->IsUsed());
}

TEST_F(SketchLifeCycleTest, BeginThatThrowsAfterOpeningItsTransactionLeavesNothing) {
    QzPart& part = *Part();
    // Calls the function beneath the begin requests directly, so that the set-up callback can
    // throw. The exception has to reach the caller, and by then the sketch and the transaction
    // must already have been taken back.
    EXPECT_DOCUMENT_UNCHANGED(
        part, EXPECT_THROW(
                  BeginSketchEnvironment(part, std::make_unique<QzSketch2d>(), nullptr,
                                         [](QzSketch2d&) { throw std::runtime_error("forced"); }),
                  std::runtime_error));
    EXPECT_EQ(part.getActiveSketch(), nullptr);
    EXPECT_EQ(part.OpenTransaction(), nullptr);
    EXPECT_TRUE(part.getValidSketches().empty());
}

// ---- Edit and key points ----

TEST_F(SketchLifeCycleTest, EditOf2dSketchCountsItsKeyPointsAndGivesItsPlaneInDocumentUnits) {
    // The origin is (1, 2, 30) in millimetres. The plane is stored in metres, so getting the same
    // numbers back from the edit shows that it converts them.
    const double numbers[9] = {1, 2, 30, 0, 0, 1, 1, 0, 0};
    std::int64_t id = 0;
    ASSERT_TRUE(QzWeb_BeginSketch2dOnPlane(1, nullptr, numbers, nullptr, &id));
    ASSERT_NE(DrawLine2d(0, 0, 5, 0), 0);
    ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, id, nullptr));
    QzSketch2d* sketch = Sketch2d(id);
    // Cleared by hand so that the check further down can see the edit request set it again.
    sketch->SetFullCalculate(false);

    const std::string text = std::to_string(id);
    int count = -1;
    double point[3] = {};
    double normal[3] = {};
    vt::LogCursor cursor;
    EXPECT_TRUE(QzWeb_BeginEditSketch(1, nullptr, text.c_str(), &count, point, normal));
    // Two axis lines and the line, three key points each.
    EXPECT_EQ(count, 9);
    EXPECT_NEAR(point[0], 1, 1e-9);
    EXPECT_NEAR(point[1], 2, 1e-9);
    EXPECT_NEAR(point[2], 30, 1e-9);
    EXPECT_NEAR(normal[2], 1, 1e-12);
    const std::vector<std::string> lines = vt::RequestLines(cursor);
    EXPECT_TRUE(vt::InOrder(
        lines,
        {"QzWeb_BeginEditSketch", "{", "\t[Info] sketchUUID = " + text,
         "\t[Info] KeyPoints: 2d-Sketch = 9", "\t[Info] Successfully to edit the sketch.",
         "\t[Info] UUID = " + text, "\t[Info] ObjectID = " + sketch->getWeb3dObjIdStr(), "}"}))
        << ::testing::PrintToString(lines);
    EXPECT_EQ(Part()->getActiveSketch(), sketch);
    EXPECT_TRUE(sketch->NeedFullCalculate());
    // The open "Edit Sketch" transaction is the new mark.
    ASSERT_NE(Part()->OpenTransaction(), nullptr);
    // The transaction's name ends in its own id, so it can be compared whole.
    EXPECT_EQ(Part()->UndoTransNames().back(),
              "Edit Sketch_" + std::to_string(Part()->RecentTransaction()));
    EXPECT_EQ(Part()->ActiveSketchTransactionId(), Part()->RecentTransaction());
}

TEST_F(SketchLifeCycleTest, EditOf3dSketchCountsItsOwnAndTheBodiesKeyPoints) {
    ListedBody(Block);
    // The 3D sketch is built directly on the part, inside a transaction as every change to the
    // part needs to be recorded. It is added and logged before the profile goes in.
    auto* sketch = new QzSketch3d();
    Part()->BeginTransaction("Add 3d Sketch");
    ASSERT_TRUE(Part()->addSketch(sketch));
    ASSERT_TRUE(Part()->LogInsert(sketch));
    ASSERT_TRUE(sketch->addProfile(new QzProfile3d()));
    Part()->EndTransaction();
    const std::string text = std::to_string(sketch->UUID());

    int count = -1;
    double point[3] = {7, 7, 7};
    vt::LogCursor cursor;
    EXPECT_TRUE(QzWeb_BeginEditSketch(1, nullptr, text.c_str(), &count, point, nullptr));
    // Three axis lines of three key points, then 8 vertices and 12 edge middles of the block.
    EXPECT_EQ(count, 9 + 8 + 12);
    EXPECT_TRUE(vt::Has(vt::RequestLines(cursor),
                        "\t[Info] KeyPoints: 3d-Sketch = 9, Body = 20, All = 29"));
    // The caller's array must keep its 7s. The normal is passed as null, which the request
    // accepts.
    EXPECT_EQ(point[0], 7);  // a 3D sketch has no plane to give
    EXPECT_EQ(Part()->getActiveSketch(), sketch);

    // The key points come in the same order and number, the block's in millimetres.
    std::vector<double> points(3 * count + 1, -1.0);
    ASSERT_TRUE(QzWeb_GetSketchKeyPoints(1, nullptr, text.c_str(), 3 * count, points.data()));
    // The array has one number more than the capacity, 88 for 29 points, and that last one must
    // stay untouched.
    EXPECT_EQ(points.back(), -1.0);
    // The sketch's nine points come first, so index 27 is the X of the block's first vertex. The
    // block reaches 5 m to each side, which is 5000 mm; the absolute value leaves open which
    // vertex comes first.
    EXPECT_NEAR(std::fabs(points[3 * 9]), 5000, 1e-6);
}

TEST_F(SketchLifeCycleTest, BodyKeyPointsOfClosedEdgesAreTheirCentres) {
    // A cylinder standing on the origin: its circles are closed, so they give their centres and
    // no middle; every other point is a vertex or the middle of an open edge on the side.
    ListedBody(Cylinder);
    // These points are in metres, unlike those the key point request gives: the upper circle's
    // centre is at 2 and not at 2000.
    const std::vector<P3> points = CollectBodyKeyPoints(*Part());
    int centres = 0;
    for (const P3& point : points) {
        SCOPED_TRACE(
            ::testing::PrintToString(std::vector<double>{point.X(), point.Y(), point.Z()}));
        // A point on the axis can only be a circle's centre, since the vertices and the side edges
        // lie at radius 1.
        if (std::hypot(point.X(), point.Y()) < 1e-9) {
            EXPECT_TRUE(std::fabs(point.Z()) < 1e-9 || std::fabs(point.Z() - 2) < 1e-9);
            ++centres;
        } else {
            EXPECT_NEAR(std::hypot(point.X(), point.Y()), 1, 1e-9);
        }
    }
    // Exactly two, one for each cap, so no circle is counted twice although the side face shares
    // both.
    EXPECT_EQ(centres, 2);
    // A part without bodies has none.
    Activate(new QzPart());
    EXPECT_TRUE(CollectBodyKeyPoints(*QzModeler::ActiveModelDoc(1)).empty());
}

// Both requests that take a sketch's id run against each row. The assembly row has to be last, as
// the assembly stays active afterwards.
TEST_F(SketchLifeCycleTest, EditAndKeyPointsRefuseWhatIsNoSketch) {
    const std::string plane = PlaneId(0);
    struct Row {
        const char* what;
        std::string id;
        bool assembly;
        std::string line;
    } rows[] = {
        {"a reference plane", plane, false,
         "\t[Warning] Sketch " + plane + " is not a valid sketch."},
        {"nothing", "none", false, "\t[Warning] Sketch none is not a valid sketch."},
        {"an assembly", "1", true, "\t[Error] Current active document is not a Part!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.assembly)
            Activate(new QzAssembly());
        for (int request = 0; request < 2; ++request) {
            vt::LogCursor cursor;
            int count = -1;
            double points[3] = {};
            // Fetched after the assembly may have been activated, so that the document compared is
            // the one the request sees.
            QzModelDoc& document = *QzModeler::ActiveModelDoc(1);
            EXPECT_DOCUMENT_UNCHANGED(
                document,
                EXPECT_FALSE(request == 0 ? QzWeb_BeginEditSketch(1, nullptr, row.id.c_str(),
                                                                  &count, nullptr, nullptr)
                                          : QzWeb_GetSketchKeyPoints(1, nullptr, row.id.c_str(), 3,
                                                                     points)));
            const std::vector<std::string> lines = vt::RequestLines(cursor);
            EXPECT_TRUE(vt::Has(lines, row.line)) << ::testing::PrintToString(lines);
            // These refusals end without the closing brace.
            EXPECT_NE(lines.back(), "}");
            if (request == 0) {
                // Only the edit request has a count to give. It starts at -1, so a 0 shows that
                // the refusal wrote it.
                EXPECT_EQ(count, 0);
            }
        }
    }
}

TEST_F(SketchLifeCycleTest, KeyPointsStopAtTheCapacity) {
    // A sketch whose profile holds two circles and no axis lines: two key points, the centres.
    auto* sketch = new QzSketch2d();
    auto* profile = new QzProfile2d();
    // Centre and radius are in metres, so the centre (0.001, 0.002) is expected back as 1 and 2
    // millimetres.
    auto* first = new QzCircle2d(0.001, 0.002, 0.001);
    // Being system-defined does not keep a curve out of the key points: this circle's centre is
    // the first one expected.
    first->setIsSysDefined(true);
    ASSERT_TRUE(profile->addElement(first));
    ASSERT_TRUE(profile->addElement(new QzCircle2d(0.004, 0.005, 0.001)));
    Part()->BeginTransaction("Add Sketch");
    ASSERT_TRUE(Part()->addSketch(sketch));
    ASSERT_TRUE(Part()->LogInsert(sketch));
    ASSERT_TRUE(sketch->addProfile(profile));
    Part()->EndTransaction();
    const std::string text = std::to_string(sketch->UUID());

    std::array<double, 6> points;
    points.fill(-1.0);
    ASSERT_TRUE(QzWeb_GetSketchKeyPoints(1, nullptr, text.c_str(), 5, points.data()));
    // A capacity of 5 cuts through the second point: its X and Y are written, its Z is not, and
    // the sixth number keeps its -1. The limit is applied to single numbers, not to whole points.
    EXPECT_EQ(points, (std::array<double, 6>{1, 2, 0, 4, 5, -1.0}));
    // Without an array nothing is written and the answer is true.
    EXPECT_TRUE(QzWeb_GetSketchKeyPoints(1, nullptr, text.c_str(), 5, nullptr));
    points.fill(-1.0);
    // A negative capacity counts as no room at all: nothing is written, and the answer is still
    // true.
    EXPECT_TRUE(QzWeb_GetSketchKeyPoints(1, nullptr, text.c_str(), -4, points.data()));
    EXPECT_EQ(points[0], -1.0);
}

// ---- End and abort ----

TEST_F(SketchLifeCycleTest, EndAndAbortAnswerTheirLines) {
    struct Row {
        const char* what;
        bool assembly;
        bool activeSketch;
        // Chooses the request: true ends the sketch, false aborts it.
        bool end;
        bool result;
        std::vector<std::string> lines;
    } rows[] = {
        {"end with an empty directory",
         false,
         true,
         true,
         true,
         {"QzWeb_EndSketch", "{", "\t[Info] userId = 1", "\t[Info] sketchUUID = 5", "}"}},
        {"end without a sketch", false, false, true, true, {"QzWeb_EndSketch", "{", "}"}},
        {"abort",
         false,
         true,
         false,
         true,
         {"QzWeb_AbortSketch", "{", "\t[Info] sketch UUID = 5",
          "\t[Info] Deactivated the currently active sketch!", "}"}},
        {"abort without a sketch",
         false,
         false,
         false,
         true,
         {"\t[Info] Deactivated the currently active sketch!", "}"}},
        // The assembly rows come last: the assembly stays the active document.
        {"end on an assembly",
         true,
         false,
         true,
         false,
         {"\t[Error] Active Document is NOT part!", "}"}},
        {"abort on an assembly",
         true,
         false,
         false,
         false,
         {"\t[Error] Active document is not Part!", "}"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.assembly)
            Activate(new QzAssembly());
        std::int64_t id = 0;
        if (row.activeSketch)
            id = BeginOnPlane(0);
        vt::LogCursor cursor;
        // Taken after the begin, if the row has one, so that it counts just what the end or abort
        // adds.
        const std::size_t undoBefore = QzModeler::ActiveModelDoc(1)->NumberOfUndoTransactions();
        // The id 5 is merely logged; the sketch that is ended or aborted is the active one. The
        // directory is empty here and null in other tests, and both are accepted.
        EXPECT_EQ(row.end ? QzWeb_EndSketch(1, nullptr, 5, "") : QzWeb_AbortSketch(1, nullptr, 5),
                  row.result);
        const std::vector<std::string> lines = vt::RequestLines(cursor);
        EXPECT_TRUE(vt::InOrder(lines, row.lines)) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines.back(), "}");
        if (row.assembly)
            continue;
        EXPECT_EQ(Part()->getActiveSketch(), nullptr);
        EXPECT_EQ(Part()->OpenTransaction(), nullptr);
        if (row.activeSketch) {
            // This is the difference between the two requests: an ended sketch stays in the part,
            // an aborted one is removed from it.
            EXPECT_EQ(Part()->hasSketch(Sketch2d(id)), row.end);
        }
        if (!row.end && !row.activeSketch) {
            // The abort's own transaction, empty, is what it leaves.
            EXPECT_EQ(Part()->NumberOfUndoTransactions(), undoBefore + 1);
            EXPECT_EQ(Part()->UndoTransNames().back().rfind("Abort Sketch_", 0), 0u);
        }
    }
}

TEST_F(SketchLifeCycleTest, EndedSketchUndoesAndRedoesAsOneStep) {
    // Counted before the begin, so that it can show later that a single undo takes back every
    // transaction of the sketch.
    const std::size_t undoBefore = Part()->NumberOfUndoTransactions();
    const std::int64_t id = BeginOnPlane(0);
    const std::int64_t line = DrawLine2d(0, 0, 10, 0);
    const double centre[2] = {20, 0};
    const std::int64_t circle = QzWeb_CreateCircle2d_2d(1, nullptr, centre, 3);
    ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, id, nullptr));
    ASSERT_TRUE(Valid(id) && Valid(line) && Valid(circle));

    // The begin and each curve had transactions of their own while drawing. Ending the sketch
    // joins them, so one undo must remove the sketch together with its line and circle.
    ASSERT_TRUE(Part()->Undo());
    EXPECT_FALSE(Valid(id));
    EXPECT_FALSE(Valid(line));
    EXPECT_FALSE(Valid(circle));
    EXPECT_TRUE(Part()->getValidSketches().empty());
    EXPECT_EQ(Part()->NumberOfUndoTransactions(), undoBefore);

    ASSERT_TRUE(Part()->Redo());
    // The redo has to bring the entities back under the same ids, as callers hold on to those.
    EXPECT_TRUE(Valid(id) && Valid(line) && Valid(circle));
    // Two axis lines, the line and the circle.
    EXPECT_EQ(Sketch2d(id)->getValidProfiles()[0]->getValidElements().size(), 4u);
}

TEST_F(SketchLifeCycleTest, AbortedSketchLeavesThePartAsBeforeAndCannotBeRedone) {
    QzPart& part = *Part();
    // Makes the failing redo at the end meaningful: with nothing to redo beforehand, a redo that
    // worked could come only from the abort.
    ASSERT_EQ(part.NumberOfRedoTransactions(), 0u);
    // Compares two things around the whole begin, draw and abort: the Parasolid partition and the
    // document's own data.
    EXPECT_PARTITION_UNCHANGED(
        part.Partition().Tag(), EXPECT_DOCUMENT_UNCHANGED(part, {
            const std::int64_t id = BeginOnPlane(1);
            EXPECT_NE(DrawLine2d(0, 0, 10, 10), 0);
            const double centre[3] = {0, 4, 4};
            EXPECT_NE(QzWeb_CreateCircle2dByCenterPoint(1, nullptr, id, centre, 2), 0);
            EXPECT_TRUE(QzWeb_AbortSketch(1, nullptr, id));
            EXPECT_FALSE(Valid(id));
        }));
    EXPECT_FALSE(part.Redo());
    EXPECT_TRUE(part.getValidSketches().empty());
}

TEST_F(SketchLifeCycleTest, BeginWhileAnotherSketchIsActiveClosesTheOtherFirst) {
    const std::int64_t first = BeginOnPlane(0);
    const std::int64_t firstLine = DrawLine2d(0, 0, 10, 0);
    const std::int64_t second = BeginOnPlane(2);
    EXPECT_EQ(Part()->getActiveSketch(), Sketch2d(second));
    // The first sketch is still in the part, so starting another one ends it rather than aborting
    // it.
    EXPECT_TRUE(Part()->hasSketch(Sketch2d(first)));
    // The second sketch's transaction is its own, still open, and its mark.
    ASSERT_NE(Part()->OpenTransaction(), nullptr);
    EXPECT_EQ(Part()->ActiveSketchTransactionId(), Part()->RecentTransaction());
    const std::int64_t secondLine = DrawLine2d(0, 0, 0, 10);
    ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, second, nullptr));

    // Each sketch is one undo step of its own.
    ASSERT_TRUE(Part()->Undo());
    // Undo runs backwards: the second sketch goes first, with its line, and the first one must not
    // be touched by that step.
    EXPECT_FALSE(Valid(second));
    EXPECT_FALSE(Valid(secondLine));
    EXPECT_TRUE(Valid(first));
    EXPECT_TRUE(Valid(firstLine));
    ASSERT_TRUE(Part()->Undo());
    EXPECT_FALSE(Valid(first));
}

}  // namespace
