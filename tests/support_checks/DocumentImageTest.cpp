// The nothing-changed check of documents: a true refusal leaves the same image, a refusal broken
// on purpose (a rename, a radius, an end point changed behind it) fails naming the entity and the
// line that changed, undo and redo bring back the images they left, and every property the tree
// declares shows its value in a text form.
#include "assembly/QzMateEntity.h"
#include "document/QzPart.h"
#include "document/QzRefGeometry.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "support/SketchConstraints.h"
#include "support/BrokenRefusal.h"
#include "support/DocumentImage.h"
#include "support/Failures.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using P2 = zRPoint2<double>;
using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

// The document image over the engine object's registry of live entities.
class DocumentImageTest : public vt::KernelSessionTest {
protected:
    // Asks the session hooks to create the engine object after the kernel starts and to destroy it
    // before the kernel stops.
    vt::KernelSessionOptions Options() const override {
        vt::KernelSessionOptions options;
        options.engineObject = true;
        return options;
    }
    // The part is made once the engine object exists: entities made before it are never
    // registered, so they would answer as dead.
    void SetUp() override {
        vt::KernelSessionTest::SetUp();
        part_ = std::make_unique<QzPart>();
    }
    // The reverse of SetUp: the part goes first, while the session it was made in is still
    // running.
    void TearDown() override {
        part_.reset();
        vt::KernelSessionTest::TearDown();
    }

    // A sketch of the part with one profile; its geometry joins it as a curve request adds it.
    void AddSketch() {
        // An assertion that fails here ends only this helper, leaving profile_ null if the sketch
        // was refused.
        sketch_ = new QzSketch2d();
        ASSERT_TRUE(part_->addSketch(sketch_));
        sketch_->SetOwnerDoc(part_.get());
        profile_ = new QzProfile2d();
        ASSERT_TRUE(sketch_->addProfile(profile_));
    }
    // Needs AddSketch first, because it uses both profile_ and sketch_. Each call is a transaction
    // of its own, so a later Undo of an edit doesn't take the drawing with it. The checks are
    // EXPECT because an ASSERT can't be used in a function that returns a value. The pointer comes
    // back with its own type, so a test can call the setters of that kind.
    template <class Geometry>
    Geometry* Draw(Geometry* geometry) {
        part_->BeginTransaction("Draw");
        EXPECT_TRUE(profile_->addElement(geometry));
        EXPECT_TRUE(geometry->setOwningSketch2d(sketch_));
        part_->EndTransaction();
        return geometry;
    }

    std::unique_ptr<QzPart> part_;
    // Null until AddSketch runs; the fixture never deletes the sketch or the profile itself.
    QzSketch2d* sketch_ = nullptr;
    QzProfile2d* profile_ = nullptr;
};

// A refused call of the document that reaches the error handler: a tag that is no body.
constexpr cvBody kNotABody = 999999;

// The first half shows that the check passes when nothing changes, the second that it fails when
// something does. Without the second, a check that compares nothing would look just as good.
TEST_F(DocumentImageTest, ARefusedAddLeavesTheSameImageAndARenameIsNamed) {
    QzRefPlane* none = nullptr;
    EXPECT_DOCUMENT_UNCHANGED(*part_, EXPECT_FALSE(part_->AddRefPlane(none)));

    // The base planes reach the image only through the document's own list, not through the walk
    // over its children, so the rename also shows that this list is read.
    auto* front = const_cast<QzRefPlane*>(part_->getBaseRefPlanes().at(0));
    // The expected failure is collected as text here, so that it can be examined instead of
    // failing this test.
    const std::vector<std::string> failures = vt::FailureMessagesOf(
        [&] { EXPECT_DOCUMENT_UNCHANGED(*part_, front->SetName("Renamed")); });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], HasSubstr("entity " + std::to_string(front->UUID()) + " changed"));
    EXPECT_THAT(failures[0], HasSubstr("name \"Renamed\""));
}

// Adding a body shows in two places: the document entry lists the new body, and the kernel's own
// entries, which carry the prefix "kernel ", gain those of the block.
TEST_F(DocumentImageTest, KernelBodiesOfTheDocumentAreInItsImage) {
    const vt::DocumentImage before = vt::TakeDocumentImage(*part_);
    PK_BODY_t body = vt::MakeBlock(1, 1, 1);
    ASSERT_TRUE(part_->AddBody(body));
    const std::string difference = vt::DescribeDifference(before, vt::TakeDocumentImage(*part_));
    EXPECT_THAT(difference, HasSubstr("document changed"));
    EXPECT_THAT(difference, HasSubstr("kernel tag "));
}

TEST_F(DocumentImageTest, ARefusalThatMovesSketchGeometryFailsNamingThePropertyLine) {
    AddSketch();
    QzCircle2d* circle = Draw(new QzCircle2d(1.0, 1.0, 2.0));
    QzLine2d* line = Draw(new QzLine2d(P2(0, 0), P2(3, 0)));
    // The same refused call without sabotage must pass first, so that the failures in the rows
    // below can come only from the sabotage.
    EXPECT_DOCUMENT_UNCHANGED(*part_, EXPECT_FALSE(part_->AddBody(kNotABody)));

    // Line 1 of an entity holds its aspects; lines 2 to 5 the four flags every sketch geometry
    // declares first, then the kind's own values.
    struct Row {
        const char* what;
        // Changes one value of one entity directly, outside any transaction. Nothing puts it back,
        // so a later row starts from what the earlier ones left.
        std::function<void()> sabotage;
        const QzEntity* changed;
        std::string difference;
    };
    // The lambdas hold references to circle and line, so the rows must not outlive these locals.
    const Row rows[] = {
        {"radius", [&] { circle->setRadius(3.0); }, circle,
         "changed, line 7: `property 5 double: 2` -> `property 5 double: 3`"},
        {"centre", [&] { circle->setCenter(1.0, -1.0); }, circle,
         "changed, line 6: `property 4 zRPoint2<double>: (1 1)` -> "
         "`property 4 zRPoint2<double>: (1 -1)`"},
        {"end point", [&] { line->setEndPoint(P2(3, 0.5)); }, line,
         "changed, line 7: `property 5 zRPoint2<double>: (3 0)` -> "
         "`property 5 zRPoint2<double>: (3 0.5)`"},
        {"flag", [&] { line->setIsConstruction(true); }, line,
         "changed, line 2: `property 0 bool: false` -> `property 0 bool: true`"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Taken anew for each row, since the changes add up. One image for the whole loop would
        // report the radius again in the row that moves the centre.
        const vt::DocumentImage before = vt::TakeDocumentImage(*part_);
        const std::vector<std::string> failures = vt::FailureMessagesOf([&] {
            vt::BrokenRefusal broken(row.sabotage);
            EXPECT_DOCUMENT_UNCHANGED(*part_, part_->AddBody(kNotABody));
        });
        // The result of AddBody isn't checked inside the lambda, so the one failure must be that
        // of the image check.
        ASSERT_EQ(failures.size(), 1u);
        const std::string entity = "entity " + std::to_string(row.changed->UUID()) + " ";
        EXPECT_THAT(failures[0], HasSubstr(entity + row.difference));
        // Compares the whole report, not a part of it. A second entity that moved along, or a
        // change in the document's own entry such as a new undo step, would add text and fail
        // here.
        EXPECT_EQ(vt::DescribeDifference(before, vt::TakeDocumentImage(*part_)),
                  "  " + entity + row.difference + "\n")
            << "only the sabotaged entity differs";
    }
}

TEST_F(DocumentImageTest, UndoAndRedoBringBackTheImagesTheyLeft) {
    AddSketch();
    QzCircle2d* circle = Draw(new QzCircle2d(1.0, 1.0, 2.0));
    QzLine2d* line = Draw(new QzLine2d(P2(0, 0), P2(3, 0)));
    const vt::DocumentImage drawn = vt::TakeDocumentImage(*part_);

    // All four edits share one transaction, so a single Undo must take back the changes to both
    // entities.
    part_->BeginTransaction("Edit");
    circle->setRadius(5.0);
    circle->setCenter(3.0, 4.0);
    line->setEndPoint(P2(1, 1));
    line->setIsFixed(true);
    part_->EndTransaction();
    const vt::DocumentImage edited = vt::TakeDocumentImage(*part_);
    // Makes sure that the edits show in the image at all; otherwise the comparisons after Undo and
    // Redo would prove nothing.
    const std::string difference = vt::DescribeDifference(drawn, edited);
    EXPECT_THAT(difference, HasSubstr("entity " + std::to_string(circle->UUID()) + " changed"));
    EXPECT_THAT(difference, HasSubstr("entity " + std::to_string(line->UUID()) + " changed"));

    ASSERT_TRUE(part_->Undo());
    // Not const, because its document entry is removed before the comparison.
    vt::DocumentImage undone = vt::TakeDocumentImage(*part_);
    // The document's own entry differs by the redo list only.
    EXPECT_THAT(undone.Find("document")->text, HasSubstr("redo [\"Edit_"));
    // Undo moves the edit from the undo list to the redo list, so this entry can't equal the drawn
    // one. It is taken out on both sides, and the entity and kernel entries are still compared in
    // full.
    std::erase_if(undone.entries, [](const vt::ImageEntry& e) { return e.name == "document"; });
    vt::DocumentImage drawnEntities = drawn;
    std::erase_if(drawnEntities.entries,
                  [](const vt::ImageEntry& e) { return e.name == "document"; });
    EXPECT_TRUE(vt::SameImage(drawnEntities, undone, "the document after undo"));

    ASSERT_TRUE(part_->Redo());
    // Here the document entry stays in: after Redo the undo and redo lists must also read as they
    // did right after the edit.
    EXPECT_TRUE(vt::SameImage(edited, vt::TakeDocumentImage(*part_), "the document after redo"));
}

// Every kind of entity that declares properties, each with one line it must show exactly; no
// property may fall back to its bytes or to having no text form.
TEST_F(DocumentImageTest, EveryPropertyOfTheTreeShowsItsValue) {
    AddSketch();
    QzCircle2d* circle = Draw(new QzCircle2d(0.0, 0.0, 1.5));
    QzArc2d* arc = Draw(new QzArc2d(P2(), 1.0, 0.0, 1.0, true));
    QzEllipse2d* ellipse = Draw(new QzEllipse2d(P2(), 0.0, 3.0, 1.0));
    QzEllipticalArc2d* ellipticalArc =
        Draw(new QzEllipticalArc2d(P2(), 0.0, 3.0, 1.0, 0.0, 1.0, true));
    // Four poles, then the 3 and the false that the rows below expect as properties 5 and 4.
    QzBSpline2d* spline =
        Draw(new QzBSpline2d({P2(0, 0), P2(1, 1), P2(2, 0), P2(3, 1)}, 3, false, nullptr));
    // The centre is an entity with properties of its own and has its own row below, so it must be
    // there before the image is taken.
    QzPoint2d* centre = circle->getKeyPoint(QzPoint2d_CurveCenter);
    ASSERT_NE(centre, nullptr);

    auto* sketch3d = new QzSketch3d();
    ASSERT_TRUE(part_->addSketch(sketch3d));
    sketch3d->SetOwnerDoc(part_.get());
    auto* profile3d = new QzProfile3d();
    ASSERT_TRUE(sketch3d->addProfile(profile3d));
    // Set 2 along z so that the frame's origin differs from the default zeros in the expected
    // line. The z axis shown there, (0 0 1), is the cross product of the two directions given.
    const zRcbFrame raised(P3(0, 0, 2), V3(1, 0, 0), V3(0, 1, 0), true);
    auto* line3d = new QzLine3d(P3(0, 0, 0), P3(1, 2, 3));
    auto* circle3d = new QzCircle3d(raised, 0.5);
    auto* spline3d = new QzBSpline3d({P3(0, 0, 0), P3(1, 1, 1), P3(2, 0, 2)}, 2, false, nullptr);
    // The vector type is spelled out because the three pointers have different types, from which a
    // bare braced list can't deduce one.
    for (QzCurve3d* curve : std::vector<QzCurve3d*>{line3d, circle3d, spline3d}) {
        ASSERT_TRUE(profile3d->addElement(curve));
        ASSERT_TRUE(curve->setOwner(sketch3d));
    }

    // The value equals the radius the circle was drawn with, so the constraint agrees with its
    // geometry.
    auto* constraint2d =
        vt::MakeConstraint2d(sketch_, QzConstraint2d_Radius, {circle}, QzConstraint2dParam(1.5));
    ASSERT_TRUE(sketch_->addConstraint(constraint2d, true));
    // This test makes no edge 77. The connector is here for its own properties and as the geometry
    // of the 3D constraint below.
    auto* connector = new QzMateEntity(nullptr, QzEntityRef_cvEdge, 77);
    ASSERT_TRUE(part_->addMateConnector(connector, true));
    QzConstraint3d* constraint3d = new vt::UncheckedConstraint3d(
        QzConstraint3d_Distance, {connector}, QzConstraint3dParam(2.5));
    ASSERT_TRUE(part_->add3dConstraint(constraint3d, true));

    struct Row {
        const QzEntity* entity;
        // Starts with a line break, so it matches only at the start of a line. The end is open,
        // which lets the interval row ask for no more than the opening bracket.
        std::string line;
    };
    // The type names must match the demangled ones to the letter, including the space in "> >" and
    // without the default allocator, which the image takes out.
    const Row rows[] = {
        {sketch_, "\nproperty 0 bool: false"},
        {circle, "\nproperty 3 QzGeom2d_CS_Status: 0"},
        {circle, "\nproperty 5 double: 1.5"},
        {centre, "\nproperty 4 zRPoint2<double>: (0 0)"},
        {arc, "\nproperty 8 bool: true"},
        {ellipse, "\nproperty 6 double: 1"},
        {ellipticalArc, "\nproperty 10 bool: true"},
        {spline, "\nproperty 4 bool: false"},
        {spline, "\nproperty 5 int: 3"},
        {spline, "\nproperty 6 std::vector<zRPoint2<double> >: [(0 0), (1 1), (2 0), (3 1)]"},
        {spline, "\nproperty 7 zRcbInterval: ["},
        {constraint2d, "\nproperty 0 QzConstraint2dParam: kind 2, ints [], doubles [1.5]"},
        {constraint2d, "\nproperty 1 QzParam: ints [], doubles []"},
        {constraint2d, "\nproperty 2 int: 1"},
        {line3d, "\nproperty 5 zRPoint3<double>: (1 2 3)"},
        {circle3d, "\nproperty 4 zRcbFrame: origin (0 0 2) x (1 0 0) y (0 1 0) z (0 0 1)"},
        {circle3d, "\nproperty 5 double: 0.5"},
        {spline3d, "\nproperty 6 std::vector<zRPoint3<double> >: [(0 0 0), (1 1 1), (2 0 2)]"},
        {connector, "\nproperty 3 QzGeom3d_CS_Status: 0"},
        {constraint3d, "\nproperty 0 QzConstraint3dParam: kind 2, ints [], doubles [2.5]"},
    };
    const vt::DocumentImage image = vt::TakeDocumentImage(*part_);
    for (const Row& row : rows) {
        const vt::ImageEntry* entry = image.Find("entity " + std::to_string(row.entity->UUID()));
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(entry, nullptr) << row.line;
        EXPECT_THAT(entry->text, HasSubstr(row.line));
    }
    // Goes over the whole image, not just the entities with a row, so a property without a proper
    // text form fails even when nobody listed it.
    for (const vt::ImageEntry& entry : image.entries) {
        EXPECT_THAT(entry.text, Not(HasSubstr(": bytes "))) << entry.name;
        EXPECT_THAT(entry.text, Not(HasSubstr("<no text form>"))) << entry.name;
    }
}

}  // namespace
