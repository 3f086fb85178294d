// Entity text addresses resolved in a part: ids of entities, bodies, faces and edges, path
// addresses by type word and position (bodies and their topology, sketches and their curves,
// constraints chosen by geometry and type text, the root sketch's children), what a path can
// never name, ids and addresses of another user's document, and showing or hiding a body.
#include "support/SketchConstraints.h"
#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/ShapeFactory.h"

#include "document/QzEntityParser.h"
#include "document/QzPart.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzModeler.h"
#include "kernel/pkMemory.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A part as requests see one: two blocks, an added reference plane and a 2D sketch whose
// profile holds its two axis lines and two drawn lines, with a parallel constraint on the drawn
// lines and a horizontal one on the first.
struct PartFixture {
    PartFixture() : part(std::make_unique<QzPart>()) {
        EXPECT_TRUE(part->AddBody(vt::MakeBlock(1, 1, 1)));
        EXPECT_TRUE(part->AddBody(vt::MakeBlock(1, 2, 3, vt::Basis(5, 0, 0))));
        bodies = part->AliveBodies();
        plane = new QzRefPlane(zRcbPlane());
        EXPECT_TRUE(part->AddRefPlane(plane));
        sketch = new QzSketch2d();
        EXPECT_TRUE(part->addSketch(sketch));
        profile = new QzProfile2d();
        EXPECT_TRUE(sketch->addProfile(profile));
        first = new QzLine2d(zRPoint2<double>(0, 0), zRPoint2<double>(1, 0));
        second = new QzLine2d(zRPoint2<double>(0, 1), zRPoint2<double>(1, 1));
        EXPECT_TRUE(profile->addElement(first));
        EXPECT_TRUE(profile->addElement(second));
        first->setOwningSketch2d(sketch);
        second->setOwningSketch2d(sketch);
        lines = profile->getValidElements();
        auto* horizontal = vt::MakeConstraint2d(sketch, QzConstraint2d_Horizontal, {first});
        auto* parallel = vt::MakeConstraint2d(sketch, QzConstraint2d_Parallel, {first, second});
        EXPECT_TRUE(sketch->addConstraint(horizontal, true));
        EXPECT_TRUE(sketch->addConstraint(parallel, true));
        this->horizontal = horizontal;
        this->parallel = parallel;
    }

    std::vector<cvEnt> Topology(cvBody body, bool faces) const {
        cvEntArray<cvEnt> items;
        const PK_ERROR_code_t error =
            faces ? PK_BODY_ask_faces(body, items.CountOut(), items.DataOut())
                  : PK_BODY_ask_edges(body, items.CountOut(), items.DataOut());
        EXPECT_EQ(error, PK_ERROR_no_errors);
        return std::vector<cvEnt>(items.begin(), items.end());
    }

    std::unique_ptr<QzPart> part;
    std::vector<cvBody> bodies;
    QzRefPlane* plane = nullptr;
    QzSketch2d* sketch = nullptr;
    QzProfile2d* profile = nullptr;
    QzLine2d* first = nullptr;
    QzLine2d* second = nullptr;
    std::vector<QzGeom2d*> lines;
    QzConstraint2d* horizontal = nullptr;
    QzConstraint2d* parallel = nullptr;
};

class EntityAddressTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        fixture = std::make_unique<PartFixture>();
        ASSERT_EQ(fixture->bodies.size(), 2u);
        ASSERT_EQ(fixture->lines.size(), 4u);
    }
    void TearDown() override {
        fixture.reset();
        EngineSessionTest::TearDown();
    }

    QzPart* Part() const { return fixture->part.get(); }

    std::unique_ptr<PartFixture> fixture;
};

std::string IdText(std::int64_t id) {
    return std::to_string(id);
}

std::string Blanked(const std::string& text) {
    std::string blanked = " \t";
    blanked.append(text).append("  ");
    return blanked;
}

TEST_F(EntityAddressTest, KernelAddressesNameBodiesFacesAndEdgesInKernelOrder) {
    const cvBody body1 = fixture->bodies[0];
    const cvBody body2 = fixture->bodies[1];
    const std::vector<cvEnt> faces2 = fixture->Topology(body2, true);
    const std::vector<cvEnt> edges2 = fixture->Topology(body2, false);
    ASSERT_EQ(faces2.size(), 6u);
    ASSERT_EQ(edges2.size(), 12u);
    struct Case {
        QzEntityType_e kind;
        std::string address;
        cvEnt expected;
    };
    const Case cases[] = {
        {QzEntityType_Body, "body#1", body1},
        {QzEntityType_Body, "Body#2", body2},
        {QzEntityType_Body, "  body#2 \t", body2},
        {QzEntityType_Body, "BODY#2\n", body2},
        {QzEntityType_Face, "body#2-face#1", faces2.front()},
        {QzEntityType_Face, "Body#2-Face#6", faces2.back()},
        {QzEntityType_Edge, "body#2-edge#12", edges2.back()},
        {QzEntityType_Body, IdText(QzModeler::UUID(body2)), body2},
        {QzEntityType_Body, Blanked(IdText(QzModeler::UUID(body1))), body1},
        {QzEntityType_Face, IdText(QzModeler::UUIDOfFace(faces2[3])), faces2[3]},
        {QzEntityType_Edge, IdText(QzModeler::UUIDOfEdge(edges2[5])), edges2[5]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(QzEntityParser::ParseKernelEntity(c.kind, c.address, Part()), c.expected);
        const QzAddressTarget target = QzEntityParser::ParseTarget(c.kind, c.address, Part());
        EXPECT_EQ(target.kind, c.kind);
        EXPECT_EQ(target.tag, c.expected);
        EXPECT_EQ(target.entity, nullptr);
    }
    EXPECT_EQ(QzEntityParser::ParseBody("body#1", Part()), body1);
    EXPECT_EQ(QzEntityParser::ParseFace("body#2-face#1", Part()), faces2.front());
    EXPECT_EQ(QzEntityParser::ParseEdge("body#2-edge#1", Part()), edges2.front());
}

TEST_F(EntityAddressTest, EntityAddressesNameChildrenByTypeAndPosition) {
    const QzEntity* origin = Part()->BaseRefFrame()->Origin();
    QzEntity* firstPlane = nullptr;
    Part()->EnumerateChildren(
        QzEntityType_RefPlane,
        [&](QzEntity* plane) {
            firstPlane = plane;
            return true;
        },
        nullptr);
    struct Case {
        QzEntityType_e type;
        std::string address;
        const QzEntity* expected;
    };
    const Case cases[] = {
        {QzEntityType_RefPlane, "refplane#1", firstPlane},
        {QzEntityType_RefPlane, "RefPlane#4", fixture->plane},
        {QzEntityType_Sketch2d, "sketch2d#1", fixture->sketch},
        // Below a sketch its curves count by their own type: the two axis lines come first.
        {QzEntityType_Line2d, "sketch2d#1-line2d#3", fixture->first},
        // A type other than 11 to 13 takes whatever the path names, here a line, not a plane.
        {QzEntityType_RefPlane, "sketch2d#1-line2d#2", fixture->lines[1]},
        {QzEntityType_Entity, "sketch2d#1-profile2d#1-line2d#4", fixture->second},
        // Constraints below a geometry: those of its sketch that involve it, by type text.
        {QzEntityType_Constraint2d, "sketch2d#1-line2d#3-constraint2d#1", fixture->horizontal},
        {QzEntityType_Constraint2d, "sketch2d#1-line2d#3-constraint2d#2", fixture->parallel},
        {QzEntityType_Constraint2d, "sketch2d#1-line2d#3-constraint2d#parallel#1",
         fixture->parallel},
        {QzEntityType_Constraint2d, "sketch2d#1-line2d#4-constraint2d#1", fixture->parallel},
        {QzEntityType_Constraint2d, "sketch2d#1-line2d#4-constraint2d#horizontal#1", nullptr},
        {QzEntityType_Constraint2d, "sketch2d#1-line2d#3-constraint2d#parallel#2", nullptr},
        // An unknown word counts every child the document offers: frame, then origin point.
        {QzEntityType_Entity, "xyz#2", origin},
        {QzEntityType_RefPlane, "xyz#2", origin},
        // Ids name entities whatever their kind.
        {QzEntityType_RefPlane, IdText(fixture->first->UUID()), fixture->first},
        {QzEntityType_Entity, IdText(Part()->UUID()), Part()},
        {QzEntityType_Entity, IdText(origin->UUID()), origin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(QzEntityParser::ParseEntity(c.type, c.address, Part()), c.expected);
        EXPECT_EQ(QzEntityParser::ParseTarget(c.type, c.address, Part()).tag, 0);
    }
}

TEST_F(EntityAddressTest, FirstSegmentCountsOnAmongTheActiveSketchsChildren) {
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Line2d, "line2d#3", Part()), nullptr);
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Entity, "xyz#11", Part()), nullptr);
    ASSERT_TRUE(Part()->activateSketchEnv(fixture->sketch));
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Line2d, "line2d#3", Part()), fixture->first);
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Constraint2d,
                                          "line2d#4-constraint2d#parallel#1", Part()),
              fixture->parallel);
    // The count does not restart: the document's ten children (frame, origin, three axes, four
    // planes, the sketch) come before the sketch's own: its two constraints, then the profile.
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Entity, "xyz#10", Part()), fixture->sketch);
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Entity, "xyz#11", Part()),
              fixture->horizontal);
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Entity, "xyz#13", Part()), fixture->profile);
    EXPECT_TRUE(Part()->deactivateSketchEnv(true));
}

TEST_F(EntityAddressTest, AddressesThatNameNothingAnswerNothing) {
    const std::string bodyId = IdText(QzModeler::UUID(fixture->bodies[1]));
    struct Case {
        QzEntityType_e type;
        std::string address;
    };
    const Case cases[] = {
        {QzEntityType_Body, ""},
        {QzEntityType_Body, "   "},
        {QzEntityType_Face, "body#1-face#0"},
        {QzEntityType_Face, "body#1-face#999"},
        {QzEntityType_Face, "body#1-face#-1"},
        {QzEntityType_Face, "body#1-face#one"},
        {QzEntityType_Face, "body#1-face#1x"},
        {QzEntityType_Face, "body#1-face#99999999999999999999"},
        {QzEntityType_Face, "body#1-face#9223372036854775807"},
        {QzEntityType_Face, "body#1-face#"},
        {QzEntityType_Body, "body#3"},
        {QzEntityType_Body, "body"},
        {QzEntityType_Body, "body#a#b#1"},
        {QzEntityType_Body, "body#1-"},
        {QzEntityType_Body, "-body#1"},
        {QzEntityType_Edge, "body#1-face#2-edge#1"},
        {QzEntityType_Entity, "refplane#1-point2d#1"},
        {QzEntityType_Entity, "body#1-vertex#1"},
        {QzEntityType_Body, "sketch2d#1-line2d#2"},
        {QzEntityType_Body, "sketch2d#1-body#1"},
        {QzEntityType_Face, "face#1"},
        {QzEntityType_Edge, "sketch2d#1-edge#1"},
        // The kind asked for must be the kind named.
        {QzEntityType_Face, "body#1"},
        {QzEntityType_Body, "body#1-face#1"},
        {QzEntityType_Edge, "body#1-face#1"},
        // An entity answer never carries a kernel item.
        {QzEntityType_Entity, "body#1"},
        {QzEntityType_Entity, "body#1-face#1"},
        {QzEntityType_RefPlane, "body#1-edge#1"},
        // Ids are whole decimals of the kind asked for.
        {QzEntityType_Body, bodyId + "x"},
        {QzEntityType_Body, "+" + bodyId},
        {QzEntityType_Body, "0"},
        {QzEntityType_Body, "-" + bodyId},
        {QzEntityType_Body, "99999999999999999999999"},
        {QzEntityType_Entity, "99999999999999999999999"},
        {QzEntityType_Face, bodyId},
        {QzEntityType_Face, "-99999999999"},
        {QzEntityType_Edge,
         IdText(QzModeler::UUIDOfFace(fixture->Topology(fixture->bodies[0], true)[0]))},
        {QzEntityType_Entity, IdText(QzModeler::CurrentUuid() + 1)},
        // A component address is read for the component type only.
        {QzEntityType_Entity, "CompPath#1>1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ": \"" + c.address + "\"");
        const QzAddressTarget target = QzEntityParser::ParseTarget(c.type, c.address, Part());
        EXPECT_EQ(target.entity, nullptr);
        EXPECT_EQ(target.tag, 0);
    }
    EXPECT_EQ(QzEntityParser::ParseBody("body#1", nullptr), 0);
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Entity, "xyz#1", nullptr), nullptr);
    // The entity form never answers a kernel kind, nor the kernel form an entity type.
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Body, "body#1", Part()), nullptr);
    EXPECT_EQ(QzEntityParser::ParseKernelEntity(QzEntityType_RefPlane, "refplane#1", Part()), 0);
}

TEST_F(EntityAddressTest, DecimalIdNamesAnEntityOrABodyByTheKindAsked) {
    // "12345" as an id: under type 9 the entity with that id whatever its kind, under type 11
    // the body with that body id. Ids of both kinds come from one counter, so one number names
    // an entity or a body, never both.
    const std::int64_t lineId = fixture->first->UUID();
    const std::int64_t bodyId = QzModeler::UUID(fixture->bodies[0]);
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_RefPlane, IdText(lineId), Part()),
              fixture->first);
    EXPECT_EQ(QzEntityParser::ParseBody(IdText(lineId), Part()), 0);
    EXPECT_EQ(QzEntityParser::ParseBody(IdText(bodyId), Part()), fixture->bodies[0]);
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_RefPlane, IdText(bodyId), Part()), nullptr);
}

TEST_F(EntityAddressTest, AnotherUsersIdsAndAddressesNameNothingInMyDocument) {
    // Each user works in documents of their own; an id taken from another user's document
    // must not reach into it from mine.
    PartFixture theirs;
    const cvBody body = theirs.bodies[0];
    const cvEnt face = theirs.Topology(body, true)[2];
    const cvEnt edge = theirs.Topology(body, false)[4];
    struct Case {
        QzEntityType_e type;
        std::string id;
    };
    const Case cases[] = {
        {QzEntityType_Body, IdText(QzModeler::UUID(body))},
        {QzEntityType_Face, IdText(QzModeler::UUIDOfFace(face))},
        {QzEntityType_Edge, IdText(QzModeler::UUIDOfEdge(edge))},
        {QzEntityType_Entity, IdText(theirs.part->UUID())},
        {QzEntityType_Entity, IdText(theirs.plane->UUID())},
        {QzEntityType_Entity, IdText(theirs.sketch->UUID())},
        {QzEntityType_Line2d, IdText(theirs.first->UUID())},
        {QzEntityType_Constraint2d, IdText(theirs.parallel->UUID())},
        {QzEntityType_RefPoint, IdText(theirs.part->BaseRefFrame()->Origin()->UUID())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ": " + c.id);
        const QzAddressTarget inTheirs =
            QzEntityParser::ParseTarget(c.type, c.id, theirs.part.get());
        EXPECT_TRUE(inTheirs.entity != nullptr || inTheirs.tag != 0);
        const QzAddressTarget inMine = QzEntityParser::ParseTarget(c.type, c.id, Part());
        EXPECT_EQ(inMine.entity, nullptr);
        EXPECT_EQ(inMine.tag, 0);
    }
    // A path address always walks the document it is given.
    EXPECT_EQ(QzEntityParser::ParseBody("body#1", theirs.part.get()), body);
    EXPECT_EQ(QzEntityParser::ParseBody("body#1", Part()), fixture->bodies[0]);
}

PK_ATTRIB_t VisibilityAttribute(cvBody body) {
    PK_ATTRIB_t attribute = 0;
    PK_ENTITY_ask_first_attrib(body, FindOrCreateVisibleAttributeDefinition(false), &attribute);
    return attribute;
}

std::vector<int> VisibilityValues(cvBody body) {
    const PK_ATTRIB_t attribute = VisibilityAttribute(body);
    if (attribute == 0) {
        return {};
    }
    pkMemory<int> values;
    EXPECT_EQ(PK_ATTRIB_ask_ints(attribute, 0, values.CountOut(), values.DataOut()),
              PK_ERROR_no_errors);
    return std::vector<int>(values.begin(), values.end());
}

TEST_F(EntityAddressTest, SetBodyVisibleWritesOneVisibilityAttributeOnTheNamedBody) {
    const cvBody body = fixture->bodies[1];
    const cvBody other = fixture->bodies[0];
    ASSERT_TRUE(Part()->SetBodyVisible(" Body#2 ", false));
    EXPECT_EQ(VisibilityValues(body), std::vector<int>{0});
    const PK_ATTRIB_t attribute = VisibilityAttribute(body);
    ASSERT_TRUE(Part()->SetBodyVisible(IdText(QzModeler::UUID(body)), true));
    EXPECT_EQ(VisibilityValues(body), std::vector<int>{1});
    EXPECT_EQ(VisibilityAttribute(body), attribute);
    EXPECT_EQ(VisibilityAttribute(other), 0);
}

TEST_F(EntityAddressTest, SetBodyVisibleOfWhatIsNoBodyOfTheDocumentChangesNothing) {
    PartFixture theirs;
    const std::string refused[] = {
        "",
        "body#3",
        "body#1-face#1",
        "refplane#1",
        IdText(QzModeler::UUID(theirs.bodies[0])),
        IdText(QzModeler::UUIDOfFace(fixture->Topology(fixture->bodies[0], true)[0])),
    };
    for (const std::string& address : refused) {
        SCOPED_TRACE(address);
        EXPECT_DOCUMENT_UNCHANGED(*Part(), EXPECT_FALSE(Part()->SetBodyVisible(address, false)));
        EXPECT_DOCUMENT_UNCHANGED(*theirs.part,
                                  EXPECT_FALSE(Part()->SetBodyVisible(address, false)));
    }
}

}  // namespace
