// Persistent entity addresses: each kind written by the entity reference and read back by the
// address parser to the same item; addresses of bodies outside the document, of a body list
// with a dead entry and of a null document; kind texts; and the addresses of a part saved and
// read back from its file, which name the same places.
#include "support/KernelSession.h"
#include "support/ShapeFactory.h"
#include "support/SketchConstraints.h"
#include "support/TempDirectory.h"

#include "assembly/QzAssembly.h"
#include "assembly/QzDocReference.h"
#include "assembly/QzEntityReference.h"
#include "assembly/QzMateEntity.h"
#include "document/QzEntityParser.h"
#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "interface/QzFeature.h"
#include "kernel/QzModeler.h"
#include "kernel/pkMemory.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lists a body's faces, edges or vertices in the order the kernel reports them; a kind other than
// face or edge falls through to the vertices. The tests index this list from 0 while addresses
// count from 1, so entry [2] of the face list is Face#3. A kernel error is recorded as a failure,
// but the function still returns what the array holds.
std::vector<cvEnt> Topology(cvBody body, QzEntityRefType_e kind) {
    cvEntArray<cvEnt> items;
    const PK_ERROR_code_t error =
        kind == QzEntityRef_cvFace ? PK_BODY_ask_faces(body, items.CountOut(), items.DataOut())
        : kind == QzEntityRef_cvEdge
            ? PK_BODY_ask_edges(body, items.CountOut(), items.DataOut())
            : PK_BODY_ask_vertices(body, items.CountOut(), items.DataOut());
    EXPECT_EQ(error, PK_ERROR_no_errors);
    return std::vector<cvEnt>(items.begin(), items.end());
}

// The amount (volume, area or length) and centre of a kernel item: what tells places apart.
std::vector<double> Place(cvEnt item) {
    double amount = 0;
    PK_VECTOR_t centre{};
    // Asks about one item only; the null arguments are options and results that are not needed
    // here. A failed evaluation gives an empty list, whose length differs from the four numbers of
    // a measured item, so the two never compare as the same place.
    if (PK_TOPOL_eval_mass_props(1, &item, 0.99, nullptr, &amount, nullptr, &centre, nullptr,
                                 nullptr) != PK_ERROR_no_errors) {
        return {};
    }
    return {amount, centre.coord[0], centre.coord[1], centre.coord[2]};
}

void ExpectSamePlace(const std::vector<double>& expected, const std::vector<double>& actual) {
    // The sizes must agree before the loop, which indexes both lists by the expected length. A
    // fatal failure here leaves only this helper; the calling test goes on with its next address.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << i;
    }
}

// Part P: two blocks, an added reference plane, a 2D sketch with two drawn lines after its two
// axis lines and a parallel constraint after a horizontal one, a 3D sketch with one drawn line
// after its three axes, a 3D constraint of the document on that line, a feature and a mate
// connector on a face. Assembly A shows P.
class EntityAddressRoundTripTest : public vt::EngineSessionTest {
protected:
    // The order of insertion decides the numbers in the expected addresses, so adding, removing or
    // swapping an item here changes the texts the tests compare with.
    void SetUp() override {
        EngineSessionTest::SetUp();
        p = std::make_unique<QzPart>();
        ASSERT_TRUE(p->AddBody(vt::MakeBlock(1, 1, 1)));
        ASSERT_TRUE(p->AddBody(vt::MakeBlock(1, 2, 3, vt::Basis(5, 0, 0))));
        // Copied while both blocks are alive. The copy keeps both tags, so a test can delete one
        // body in the kernel and still name the other by its old index.
        bodies = p->AliveBodies();
        ASSERT_EQ(bodies.size(), 2u);
        // The first plane added is addressed as refplane#4, so three numbers are already taken
        // before it. The fixture keeps a plain pointer and leaves deletion to the part.
        plane = new QzRefPlane(zRcbPlane());
        ASSERT_TRUE(p->AddRefPlane(plane));

        sketch = new QzSketch2d();
        ASSERT_TRUE(p->addSketch(sketch));
        auto* profile = new QzProfile2d();
        ASSERT_TRUE(sketch->addProfile(profile));
        // The sketch's two axis lines count as line2d#1 and line2d#2, which makes this line
        // line2d#3.
        line = new QzLine2d(zRPoint2<double>(0, 0), zRPoint2<double>(1, 0));
        auto* other = new QzLine2d(zRPoint2<double>(0, 1), zRPoint2<double>(1, 1));
        ASSERT_TRUE(profile->addElement(line));
        ASSERT_TRUE(profile->addElement(other));
        line->setOwningSketch2d(sketch);
        other->setOwningSketch2d(sketch);
        // Added ahead of the parallel constraint so that the one under test is number 2; an
        // address that always said 1 would then be noticed.
        QzConstraint2d* horizontal =
            vt::MakeConstraint2d(sketch, QzConstraint2d_Horizontal, {line});
        parallel = vt::MakeConstraint2d(sketch, QzConstraint2d_Parallel, {line, other});
        ASSERT_TRUE(sketch->addConstraint(horizontal, true));
        ASSERT_TRUE(sketch->addConstraint(parallel, true));
        // The last key point of the line is its end point and has number 3, as in point2d#3. A
        // test checks the end point role before relying on it.
        keyPoint = line->getKeyPoints().back();

        sketch3d = new QzSketch3d();
        ASSERT_TRUE(p->addSketch(sketch3d));
        auto* profile3d = new QzProfile3d();
        ASSERT_TRUE(sketch3d->addProfile(profile3d));
        line3d = new QzLine3d(zRPoint3<double>(0, 0, 0), zRPoint3<double>(0, 0, 1));
        ASSERT_TRUE(profile3d->addElement(line3d));
        ASSERT_TRUE(line3d->setOwner(sketch3d));
        // Made for the part and not for the 3D sketch, so its address is plain constraint3d#1
        // without a sketch in front, although the line it constrains lies in a sketch.
        constraint3d = vt::MakeConstraint3d(p.get(), QzConstraint3d_Radius, {line3d});
        ASSERT_NE(constraint3d, nullptr);
        ASSERT_TRUE(p->add3dConstraint(constraint3d, true));

        feature = new QzFeature(QzWebAPI_CreateSolidBox, nullptr, "Box");
        ASSERT_TRUE(p->addFeature(feature, true));
        // The third face, not the first, so that a count starting at the wrong number shows up in
        // the address.
        face = Topology(bodies[0], QzEntityRef_cvFace)[2];
        // The connector gets a null entity and refers to the face by kind and tag. Its address is
        // therefore that of the face, and reading it back gives the face, not the connector.
        connector = new QzMateEntity(nullptr, QzEntityRef_cvFace, face);
        ASSERT_TRUE(p->addMateConnector(connector, true));

        a = std::make_unique<QzAssembly>();
        component = a->MakeSubComponent(p.get(), zRXform());
        ASSERT_NE(component, nullptr);
    }
    void TearDown() override {
        // The assembly goes before the part its component shows, and both go while the base class
        // still keeps the session open.
        a.reset();
        p.reset();
        EngineSessionTest::TearDown();
    }

    // The part and the assembly are the only owners here; the plain pointers below are valid only
    // until TearDown resets these two.
    std::unique_ptr<QzPart> p;
    std::unique_ptr<QzAssembly> a;
    std::vector<cvBody> bodies;
    QzRefPlane* plane = nullptr;
    QzSketch2d* sketch = nullptr;
    QzLine2d* line = nullptr;
    QzPoint2d* keyPoint = nullptr;
    QzConstraint2d* parallel = nullptr;
    QzSketch3d* sketch3d = nullptr;
    QzLine3d* line3d = nullptr;
    QzConstraint3d* constraint3d = nullptr;
    QzFeature* feature = nullptr;
    cvFace face = 0;
    QzMateEntity* connector = nullptr;
    QzDocReference* component = nullptr;
};

// Each row runs both ways: the reference writes its address, the text is compared with the
// expected one, and the written text is parsed and must lead back to the same pointer or tag.
TEST_F(EntityAddressRoundTripTest, EveryKindIsWrittenAndReadBackToTheSameItem) {
    // Fifth edge of the second body, hence Body#2-Edge#5; both numbers differ from 1, so a mix-up
    // of body and edge counts cannot pass.
    const cvEdge edge = Topology(bodies[1], QzEntityRef_cvEdge)[4];
    const std::string face3 = "Body#1-Face#3";
    // A kernel item reads back through its kind; an entity through the entity parser.
    struct Row {
        const char* what;
        QzEntityReference reference;
        QzModelDoc* document;
        std::string address;
        // A common type for the two kinds of check below, since one compares entity pointers and
        // the other kernel tags.
        std::function<bool(const std::string&)> readsBack;
    };
    auto entity = [](QzEntity* expected, QzModelDoc* document,
                     QzEntityType_e type = QzEntityType_Entity) {
        // Captures by value because the returned check outlives the parameters of the call that
        // made it.
        return [=](const std::string& address) {
            return QzEntityParser::ParseEntity(type, address, document) == expected;
        };
    };
    auto item = [this](QzEntityType_e kind, cvEnt expected) {
        return [=, this](const std::string& address) {
            return QzEntityParser::ParseKernelEntity(kind, address, p.get()) == expected;
        };
    };
    // Numbers run separately for each kind: the 3D sketch is added after the 2D one and is still
    // sketch3d#1. Its drawn line is line3d#4, after the three axes. Nested items chain from the
    // outside in, as in sketch2d#1-line2d#3-point2d#3.
    const Row rows[] = {
        {"body",
         {QzEntityRef_cvBody, bodies[1]},
         p.get(),
         "Body#2",
         item(QzEntityType_Body, bodies[1])},
        {"face", {QzEntityRef_cvFace, face}, p.get(), face3, item(QzEntityType_Face, face)},
        {"edge",
         {QzEntityRef_cvEdge, edge},
         p.get(),
         "Body#2-Edge#5",
         item(QzEntityType_Edge, edge)},
        {"component", QzEntityReference(component), a.get(),
         "CompPath#" + std::to_string(a->UUID()) + ">1",
         entity(component, a.get(), QzEntityType_HasSubDocRefProxies)},
        {"reference plane", QzEntityReference(plane), p.get(), "refplane#4",
         entity(plane, p.get())},
        {"sketch", QzEntityReference(sketch), p.get(), "sketch2d#1", entity(sketch, p.get())},
        {"sketch curve", QzEntityReference(line), p.get(), "sketch2d#1-line2d#3",
         entity(line, p.get())},
        {"key point", QzEntityReference(keyPoint), p.get(), "sketch2d#1-line2d#3-point2d#3",
         entity(keyPoint, p.get())},
        {"2D constraint", QzEntityReference(parallel), p.get(), "sketch2d#1-constraint2d#2",
         entity(parallel, p.get())},
        {"3D sketch curve", QzEntityReference(line3d), p.get(), "sketch3d#1-line3d#4",
         entity(line3d, p.get())},
        {"3D constraint of the document", QzEntityReference(constraint3d), p.get(),
         "constraint3d#1", entity(constraint3d, p.get())},
        {"feature", QzEntityReference(feature), p.get(), "feature#1", entity(feature, p.get())},
        {"mate connector on a face", QzEntityReference(connector), p.get(), face3,
         item(QzEntityType_Face, face)},
    };
    // These two checks guard the fixture's assumptions: that the last key point is the curve's
    // end, and that the face is still third in the kernel's list after the rest of SetUp.
    ASSERT_EQ(keyPoint->getRefType(), QzPoint2d_CurveEnd);
    ASSERT_EQ(Topology(bodies[0], QzEntityRef_cvFace)[2], face);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string address = row.reference.GetIndexString(row.document);
        EXPECT_EQ(address, row.address);
        EXPECT_TRUE(row.readsBack(address));
        // Numbers are counted within a document, so without one the result is an empty text for
        // every row.
        EXPECT_EQ(row.reference.GetIndexString(nullptr), "");
    }
    // The connector's own reference part writes the face's address too.
    EXPECT_EQ(static_cast<const QzEntityReference&>(*connector).GetIndexString(p.get()), face3);
}

// Writing and reading differ for vertices: the seventh vertex gets a regular text, but the parser
// returns neither an entity nor a tag for it. That is why the saved part test below collects no
// vertices.
TEST_F(EntityAddressRoundTripTest, VertexAddressIsWrittenButNamesNothing) {
    const std::vector<cvEnt> vertices = Topology(bodies[0], QzEntityRef_cvVertex);
    const std::string address =
        QzEntityReference(QzEntityRef_cvVertex, vertices[6]).GetIndexString(p.get());
    EXPECT_EQ(address, "Body#1-Vertex#7");
    const QzAddressTarget target =
        QzEntityParser::ParseTarget(QzEntityType_Entity, address, p.get());
    EXPECT_EQ(target.entity, nullptr);
    EXPECT_EQ(target.tag, 0);
}

TEST_F(EntityAddressRoundTripTest, ItemsOfABodyOutsideTheDocumentGetAnAddressThatNamesNothing) {
    // A kernel body that is never added to the part, so it has no number there.
    const cvBody loose = vt::MakeBlock(3, 3, 3, vt::Basis(20, 0, 0));
    const cvFace looseFace = Topology(loose, QzEntityRef_cvFace)[0];
    EXPECT_EQ(QzEntityReference(QzEntityRef_cvBody, loose).GetIndexString(p.get()), "");
    const std::string address =
        QzEntityReference(QzEntityRef_cvFace, looseFace).GetIndexString(p.get());
    // The body's part of the address is empty, but the separator and the face's own number are
    // still written. With no body named, the parser finds no face and returns 0.
    EXPECT_EQ(address, "-Face#1");
    EXPECT_EQ(QzEntityParser::ParseFace(address, p.get()), 0);
    // No kernel item, or one that is gone, has no address at all.
    EXPECT_EQ(QzEntityReference(QzEntityRef_cvEdge, 0).GetIndexString(p.get()), "");
    // Deleting the body removes its faces too, so the face tag is now dead and yields an empty
    // text instead of the -Face#1 above. The deletion has to follow the checks that use the live
    // face.
    ASSERT_EQ(PK_ENTITY_delete(1, &loose), PK_ERROR_no_errors);
    EXPECT_EQ(QzEntityReference(QzEntityRef_cvFace, looseFace).GetIndexString(p.get()), "");
}

TEST_F(EntityAddressRoundTripTest, BodiesAreCountedAmongTheListedEntriesThatAreStillBodies) {
    const cvFace secondFace = Topology(bodies[1], QzEntityRef_cvFace)[0];
    // Deletes the body in the kernel directly, without telling the part, so that the part's list
    // keeps an entry for a body that no longer exists.
    ASSERT_EQ(PK_ENTITY_delete(1, &bodies[0]), PK_ERROR_no_errors);
    // The dead entry must still be listed, or the test would not show that counting skips it.
    ASSERT_EQ(p->ListedBodies().size(), 2u);
    // With both bodies alive this one is Body#2; once the dead entry is skipped it becomes Body#1.
    // Writer and parser must skip alike, or the face address below would lead to the wrong body.
    EXPECT_EQ(QzEntityReference(QzEntityRef_cvBody, bodies[1]).GetIndexString(p.get()), "Body#1");
    const std::string address =
        QzEntityReference(QzEntityRef_cvFace, secondFace).GetIndexString(p.get());
    EXPECT_EQ(address, "Body#1-Face#1");
    EXPECT_EQ(QzEntityParser::ParseFace(address, p.get()), secondFace);
}

TEST_F(EntityAddressRoundTripTest, EntityThatIsGoneOrHasNoPlaceInTheDocumentHasNoAddress) {
    auto* loose = new QzLine2d(zRPoint2<double>(0, 0), zRPoint2<double>(2, 0));
    QzRefPlane foreign{zRcbPlane()};
    // Made while the line exists and used again after its deletion at the end of the test.
    const QzEntityReference byLoose(loose);
    struct Case {
        const char* what;
        QzEntityReference reference;
    };
    const Case cases[] = {
        {"curve of no sketch", byLoose},
        {"plane of no document", QzEntityReference(&foreign)},
        {"document itself", QzEntityReference(p.get())},
        {"no entity", QzEntityReference(static_cast<QzEntity*>(nullptr))},
        {"nothing", QzEntityReference()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.reference.GetIndexString(p.get()), "");
    }
    // The line is in no sketch, so the test deletes it itself. The loop over the cases has to come
    // first, since it covers the living curve; afterwards the same reference must give an empty
    // text for an entity that is gone.
    delete loose;
    EXPECT_EQ(byLoose.GetIndexString(p.get()), "");
}

TEST(EntityReferenceKindTest, KindTextsAreExact) {
    struct Case {
        const char* text;
        QzEntityRefType_e kind;
    };
    // Matching is by exact text: other letter case, a trailing space, an empty text and null each
    // give the None kind.
    const Case cases[] = {
        {"cvBody", QzEntityRef_cvBody},     {"cvFace", QzEntityRef_cvFace},
        {"cvEdge", QzEntityRef_cvEdge},     {"cvVertex", QzEntityRef_cvVertex},
        {"qzEntity", QzEntityRef_qzEntity}, {"cvbody", QzEntityRef_None},
        {"QZENTITY", QzEntityRef_None},     {"", QzEntityRef_None},
        {"cvBody ", QzEntityRef_None},      {nullptr, QzEntityRef_None},
    };
    for (const Case& c : cases) {
        // Null is a case of its own, so the trace shows a word in its place.
        SCOPED_TRACE(c.text != nullptr ? c.text : "null");
        EXPECT_EQ(QzEntityReference::GetRefTypeFromString(c.text), c.kind);
    }
    // The tag 7 need not belong to a real edge; this test opens no session, and the text follows
    // from the kind alone.
    EXPECT_STREQ(QzEntityReference(QzEntityRef_cvEdge, 7).GetRefTypeString(), "cvEdge");
    EXPECT_STREQ(QzEntityReference().GetRefTypeString(), "");
}

// Only bodies and reference planes: document files keep no sketches, features or constraints.
class SavedPartAddressTest : public vt::EngineSessionTest {
protected:
    vt::TempDirectory folder;
};

// Tags and pointers of the original cannot be compared after it is freed, so each address is
// stored with its measured place and must lead to an item of the same size and centre in the
// document read back.
TEST_F(SavedPartAddressTest, AddressesOfASavedPartNameTheSamePlacesAfterItIsReadBack) {
    auto part = std::make_unique<QzPart>();
    // Sides of 1, 2 and 3 give faces of different areas, and opposite faces, equal in area, still
    // differ in their centres.
    ASSERT_TRUE(part->AddBody(vt::MakeBlock(1, 2, 3)));
    ASSERT_TRUE(part->AddBody(vt::MakeCylinder(1, 4, vt::Basis(6, 0, 0))));
    QzRefPlane* plane =
        new QzRefPlane(zRcbPlane(zRPoint3<double>(0, 0, 7.5), zRVector3<double>(1, 0, 0),
                                 zRVector3<double>(0, 1, 0)),
                       "Offset", false);
    ASSERT_TRUE(part->AddRefPlane(plane));
    struct Address {
        std::string text;
        QzEntityType_e kind;
        std::vector<double> place;
    };
    // Filled while the original is alive. The block alone gives 19 entries: the body, 6 faces and
    // 12 edges.
    std::vector<Address> addresses;
    for (const cvBody body : part->AliveBodies()) {
        addresses.push_back({QzEntityReference(QzEntityRef_cvBody, body).GetIndexString(part.get()),
                             QzEntityType_Body, Place(body)});
        for (const auto kind : {QzEntityRef_cvFace, QzEntityRef_cvEdge}) {
            for (const cvEnt item : Topology(body, kind)) {
                addresses.push_back(
                    {QzEntityReference(kind, item).GetIndexString(part.get()),
                     kind == QzEntityRef_cvFace ? QzEntityType_Face : QzEntityType_Edge,
                     Place(item)});
            }
        }
    }
    const std::string planeAddress = QzEntityReference(plane).GetIndexString(part.get());
    ASSERT_EQ(planeAddress, "refplane#4");

    const std::string path = (folder / "P.qzdoc").string();
    std::string error;
    ASSERT_TRUE(part->SaveDocument(path, QzModelDocSaveModel_EmbedUnsaved, error)) << error;
    // Frees the original before the file is opened, so the addresses can only be answered from the
    // document read back.
    part.reset();
    std::unique_ptr<QzModelDoc> read(QzModelDoc::OpenDocument(path, error));
    ASSERT_NE(read, nullptr);

    for (const Address& address : addresses) {
        SCOPED_TRACE(address.text);
        const cvEnt item =
            QzEntityParser::ParseKernelEntity(address.kind, address.text, read.get());
        // A tag of 0 means the address named nothing; stopping here keeps it from being measured.
        ASSERT_NE(item, 0);
        ExpectSamePlace(address.place, Place(item));
    }
    // The cast gives null both when nothing was found and when the entity is not a plane, so the
    // next check covers both. The name and the height of 7.5 then show that it is the added plane.
    const auto* readPlane = dynamic_cast<QzRefPlane*>(
        QzEntityParser::ParseEntity(QzEntityType_Entity, planeAddress, read.get()));
    ASSERT_NE(readPlane, nullptr);
    EXPECT_EQ(readPlane->Name(), "Offset");
    EXPECT_NEAR(readPlane->getGeometry().Origin()[2], 7.5, 1e-12);
}

}  // namespace
