// The model document: base planes and origin, identifiers, the body list over the kernel
// (naming, refusal, indexes after kernel deletes, saved ids), child walks and indexes, the add
// and remove families inside transactions, feature ordering, folders and the view-data cache.
#include "support/DocumentImage.h"
#include "support/SketchConstraints.h"
#include "support/KernelSession.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include "assembly/QzAssembly.h"
#include "sketch/QzConstraint3d.h"
#include "assembly/QzMateEntity.h"
#include "document/QzModelDoc.h"
#include "document/QzPart.h"
#include "kernel/QzBodyIds.h"
#include "kernel/QzEngineConfig.h"
#include "interface/QzFeature.h"
#include "kernel/QzKernelErrors.h"
#include "viewdata/QzWeb3DViewData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vt::EngineSessionTest;

// Also answers for tags that no longer exist: the class query then returns an error code, and the
// class is not looked at. The tests use it to tell whether a body has really been deleted in the
// kernel.
bool IsBody(PK_ENTITY_t tag) {
    PK_CLASS_t kernelClass = 0;
    return PK_ENTITY_ask_class(tag, &kernelClass) == 0 && kernelClass == PK_CLASS_body;
}

// The default names as UTF-8 bytes, written out so that the test checks the encoding.
const char* const kFrontName = "\xE5\x89\x8D\xE8\xA7\x86\xE5\x9B\xBE\xEF\xBC\x88XY\xEF\xBC\x89";
const char* const kRightName = "\xE5\x8F\xB3\xE8\xA7\x86\xE5\x9B\xBE\xEF\xBC\x88YZ\xEF\xBC\x89";
const char* const kTopName = "\xE4\xB8\x8A\xE8\xA7\x86\xE5\x9B\xBE\xEF\xBC\x88XZ\xEF\xBC\x89";
const char* const kOriginName = "\xE5\x8E\x9F\xE7\x82\xB9";
// What AddBody puts before the running number of an unnamed body when the modeller is Parasolid;
// the other two modellers use an English prefix.
const std::string kBodyPrefix = "\xE8\xAE\xBE\xE8\xAE\xA1\xE4\xBD\x93_";

// Gives each test an empty part inside a running engine session. The document is created after the
// session starts and destroyed before it ends, because its planes, bodies and partition belong to
// that session.
class QzModelDocTest : public EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        doc = std::make_unique<QzPart>();
    }
    void TearDown() override {
        doc.reset();
        // The modeller setting is static and would otherwise leak into later tests. The saved
        // value is taken when the fixture object is constructed, before any test body can change
        // it.
        QzEngineConfig::gsGMEngineTye = savedEngineType;
        EngineSessionTest::TearDown();
    }

    std::vector<std::string> FeatureNames() const {
        std::vector<std::string> names;
        for (const QzFeature* feature : doc->getValidFeatures()) {
            names.push_back(feature->Name());
        }
        return names;
    }

    std::unique_ptr<QzPart> doc;
    QzEngineConfig::QZ_GM_EngineType savedEngineType = QzEngineConfig::gsGMEngineTye;
};

// Returns a feature that belongs to no document yet. The caller hands it to addFeature, whose
// second argument decides whether a refused feature is deleted.
QzFeature* NewFeature(const char* name) {
    return new QzFeature(QzWebAPI_Unknown, nullptr, name);
}

TEST_F(QzModelDocTest, NewDocumentHasThreeNamedBasePlanesAndTheOrigin) {
    struct Expected {
        const char* name;
        zRVector3<double> normal;
        zRVector3<double> dirX;
    };
    const Expected expected[] = {
        {kFrontName, {0, 0, 1}, {1, 0, 0}},
        {kRightName, {1, 0, 0}, {0, 1, 0}},
        {kTopName, {0, 1, 0}, {1, 0, 0}},
    };
    // The order is part of the contract: front, right, top. Child names such as "refplane#2" are
    // derived from the position in this list, so another order would make stored addresses point
    // to other planes.
    const auto planes = doc->getBaseRefPlanes();
    ASSERT_EQ(planes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QzRefPlane* plane = planes[i];
        EXPECT_EQ(plane->Name(), expected[i].name);
        EXPECT_EQ(plane->Name().size(),
                  17u);  // three 3-byte characters, two letters, two 3-byte parentheses
        EXPECT_TRUE(plane->isBaseRefPlane());
        EXPECT_EQ(plane->getGeometry().Origin(), zRPoint3<double>(0, 0, 0));
        EXPECT_EQ(zRVector3<double>(plane->getGeometry().Direction()), expected[i].normal);
        EXPECT_EQ(zRVector3<double>(plane->getGeometry().DirX()), expected[i].dirX);
        // Base planes cannot be removed, and the refused call must leave the document exactly as
        // it was. The cast is needed because the list hands out const pointers.
        EXPECT_DOCUMENT_UNCHANGED(
            *doc, EXPECT_FALSE(doc->removeRefPlane(const_cast<QzRefPlane*>(plane), true)));
        std::string name;
        // Child indexes start at 1, which leaves 0 free to mean "not a child of this document".
        EXPECT_EQ(doc->IndexOfChild(plane, &name), static_cast<int>(i + 1));
        EXPECT_EQ(name, "refplane#" + std::to_string(i + 1));
    }
    EXPECT_EQ(doc->getBaseRefPlanes().size(), 3u);
    EXPECT_EQ(doc->BaseRefFrame()->Name(), kOriginName);
    EXPECT_EQ(doc->BaseRefFrame()->Frame(), zRcbFrame());
    EXPECT_EQ(doc->Name(), "\xE9\x9B\xB6\xE4\xBB\xB6");
    EXPECT_EQ(doc->DocType(), QzModelDocType_Part);
    // The document takes its PMI id directly after the origin's Z axis. Creating another entity
    // between the two in the constructor would break this equality.
    EXPECT_EQ(doc->PmiUuid(), doc->BaseRefFrame()->ZAxis()->UUID() + 1);

    // Asked through a base class reference, so that the answers come from the virtual call.
    QzModelDoc& base = *doc;
    EXPECT_TRUE(base.IsKindOf(QzEntityType_ModelDoc));
    EXPECT_TRUE(base.IsKindOf(QzEntityType_TransactionDoc));
    EXPECT_FALSE(base.IsKindOf(QzEntityType_TransactionalEntity));

    QzAssembly assembly;
    EXPECT_EQ(assembly.DocType(), QzModelDocType_Assembly);
    EXPECT_TRUE(assembly.IsKindOf(QzEntityType_Assembly));
    EXPECT_FALSE(assembly.getBaseRefPlanes()[0]->Visible());
}

TEST_F(QzModelDocTest, AddedPlaneIsNumberedListedAfterTheBasePlanesAndRemovable) {
    auto* plane = new QzRefPlane(zRcbPlane(zRPoint3<double>(0, 0, 1), zRVector3<double>(0, 0, 1)));
    EXPECT_TRUE(doc->AddRefPlane(plane));
    // The same plane a second time and a null plane are both refused without changing the
    // document.
    QzRefPlane* again = plane;
    QzRefPlane* none = nullptr;
    EXPECT_DOCUMENT_UNCHANGED(*doc, {
        EXPECT_FALSE(doc->AddRefPlane(again));
        EXPECT_FALSE(doc->AddRefPlane(none));
    });
    // The two numbers count differently: the web object id of the first added plane is 1, while
    // its child index is 4, because the three base planes come before it in the list.
    EXPECT_EQ(plane->getWeb3dObjId(), 1);
    EXPECT_EQ(doc->IndexOfChild(plane, nullptr), 4);
    EXPECT_TRUE(doc->removeRefPlane(plane, true));
    EXPECT_EQ(doc->getBaseRefPlanes().size(), 3u);
}

TEST_F(QzModelDocTest, SameDocComparesWholeTextIgnoringAsciiCase) {
    struct Case {
        const char* identifier;
        const char* text;
        bool same;
    };
    // An empty identifier matches nothing, not even an empty text, so two unsaved documents do not
    // pass for the same one. The third row lacks just the last letter and guards against a
    // comparison by prefix.
    const Case cases[] = {
        {"", "", false},
        {"/data/Part.qzdoc", "", false},
        {"/data/Part.qzdoc", "/data/Part.qzdo", false},
        {"/data/Part.qzdoc", "/DATA/part.QZDOC", true},
        {"/data/Part.qzdoc", "/data/Part.qzdoc", true},
        {"  /data/a.qzdoc  ", "/data/a.qzdoc", true},  // the identifier is stored trimmed
        {"/data/\xC3\xA9.qzdoc", "/data/\xC3\x89.qzdoc", false},  // only ASCII letters fold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.identifier) + " | " + c.text);
        doc->SetIdentifier(c.identifier);
        EXPECT_EQ(doc->SameDoc(c.text), c.same);
    }
}

TEST_F(QzModelDocTest, AddBodyNamesUnnamedBodiesPerModellerAndKeepsListedOnes) {
    struct Case {
        QzEngineConfig::QZ_GM_EngineType modeller;
        std::string prefix;
    };
    const Case cases[] = {{QzEngineConfig::QZ_GM_Parasolid, kBodyPrefix},
                          {QzEngineConfig::QZ_GM_Corvid, "Design Body_"},
                          {QzEngineConfig::QZ_GM_CorvidCloud, "Design Body_"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modeller);
        QzEngineConfig::gsGMEngineTye = c.modeller;
        // A new part for each modeller, so that the numbering starts at 1 again. The setting is
        // changed before any body is added, since the prefix follows the modeller in use.
        QzPart part;
        const PK_BODY_t first = vt::MakeBlock(1, 1, 1);
        const PK_BODY_t second = vt::MakeBlock(1, 1, 1);
        ASSERT_TRUE(part.AddBody(first));
        ASSERT_TRUE(part.AddBody(second));
        EXPECT_EQ(GetNameAttribute(first), c.prefix + "1");
        EXPECT_EQ(GetNameAttribute(second), c.prefix + "2");

        // Adding a listed body again succeeds but changes nothing: there is no second list entry,
        // the id stays the same, and the name is not moved on to number 3.
        const std::int64_t id = QzBodyIds::UUID(first);
        EXPECT_TRUE(part.AddBody(first));
        EXPECT_EQ(part.ListedBodies(), (std::vector<cvBody>{first, second}));
        EXPECT_EQ(QzBodyIds::UUID(first), id);
        EXPECT_EQ(GetNameAttribute(first), c.prefix + "1");
    }
}

TEST_F(QzModelDocTest, AddBodyKeepsAGivenNameAndMovesTheBodyIntoTheDocumentPartition) {
    const PK_BODY_t body = vt::MakeBlock(1, 1, 1);
    // The name is set before the body is added, so AddBody finds it there and leaves it alone; the
    // running number is for bodies without a name.
    ASSERT_TRUE(SetStringAttribute(body, NameAttributeDefinition(), "Bracket"));
    ASSERT_TRUE(doc->AddBody(body));
    EXPECT_EQ(GetNameAttribute(body), "Bracket");
    PK_PARTITION_t partition = 0;
    ASSERT_EQ(PK_ENTITY_ask_partition(doc->ListedBodies().front(), &partition), 0);
    EXPECT_EQ(partition, doc->Partition().Tag());
}

TEST_F(QzModelDocTest, AddedBodiesKeepTheirShapeInTheDocumentPartition) {
    // The bodies gather in one document, so each new one has to arrive intact while the earlier
    // ones are already in the partition. The body just added is read from the back of the list.
    for (const vt::KnownBody& row : vt::KnownBodies()) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(doc->AddBody(row.make()));
        const cvBody listed = doc->ListedBodies().back();
        EXPECT_TRUE(vt::IsValidBody(listed));
        EXPECT_TRUE(vt::HasTopology(listed, row.faces, row.edges, row.vertices));
        EXPECT_TRUE(vt::HasVolume(listed, row.volume));
    }
    EXPECT_EQ(doc->AliveBodies().size(), vt::KnownBodies().size());
}

TEST_F(QzModelDocTest, AddBodyRefusesWhatIsNotABodyAndDeletesNothing) {
    const PK_BODY_t body = vt::MakeBlock(1, 1, 1);
    PK_FACE_t* faces = nullptr;
    int faceCount = 0;
    ASSERT_EQ(PK_BODY_ask_faces(body, &faceCount, &faces), 0);
    ASSERT_GT(faceCount, 0);
    // The face tag is copied out before the array returned by the kernel is freed.
    const PK_FACE_t face = faces[0];
    PK_MEMORY_free(faces);

    // Three ways not to be a body: a live entity of another class, the null tag, and a tag that
    // names nothing. The refusal must not delete the face either, so the check covers the
    // session's partition as well as the document.
    for (PK_ENTITY_t notABody : {face, 0, 999999}) {
        SCOPED_TRACE(notABody);
        EXPECT_PARTITION_UNCHANGED(
            partition_, EXPECT_DOCUMENT_UNCHANGED(*doc, EXPECT_FALSE(doc->AddBody(notABody))));
    }
    // This body was not added to any document, so the test has to delete it itself.
    PK_ENTITY_delete(1, &body);
}

TEST_F(QzModelDocTest, IndexOfBodyAndAliveBodiesSkipBodiesTheKernelDeleted) {
    std::vector<PK_BODY_t> bodies;
    for (int i = 0; i < 3; ++i) {
        bodies.push_back(vt::MakeBlock(1, 1, 1));
        ASSERT_TRUE(doc->AddBody(bodies.back()));
    }
    std::string name;
    EXPECT_EQ(doc->IndexOfBody(bodies[2], &name), 3);
    EXPECT_EQ(name, "Body#3");

    // Deletes the first body directly in the kernel, without telling the document. Its entry stays
    // in ListedBodies, which still has 3 entries, but live bodies are counted without it, so the
    // third body moves from index 3 to 2. An index is therefore not a lasting name for a body.
    PK_ENTITY_delete(1, &bodies[0]);
    EXPECT_EQ(doc->IndexOfBody(bodies[2], &name), 2);
    EXPECT_EQ(name, "Body#2");
    // A dead body gives 0, and the name left over from the previous call is cleared.
    EXPECT_EQ(doc->IndexOfBody(bodies[0], &name), 0);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(doc->AliveBodies(), (std::vector<cvBody>{bodies[1], bodies[2]}));
    EXPECT_EQ(doc->ListedBodies().size(), 3u);

    EXPECT_FALSE(doc->DeleteBody(bodies[0]));  // no longer a body, but taken off the list
    EXPECT_EQ(doc->ListedBodies().size(), 2u);
    // A live body is deleted in the kernel as well as taken off the list. That leaves one body,
    // which now has index 1.
    EXPECT_TRUE(doc->DeleteBody(bodies[1]));
    EXPECT_FALSE(IsBody(bodies[1]));
    EXPECT_EQ(doc->IndexOfBody(bodies[2], nullptr), 1);
}

TEST_F(QzModelDocTest, GetBodyBySavedIdFindsOnlyLiveBodies) {
    const PK_BODY_t body = vt::MakeBlock(1, 1, 1);
    // A body that carries id 5 from a file: it gets a new id and keeps 5 as its saved id.
    ASSERT_TRUE(SetStringAttribute(body, BodyIdAttributeDefinition(), "5"));
    ASSERT_TRUE(doc->AddBody(body));
    EXPECT_EQ(QzBodyIds::SavedUUID(body), 5);
    EXPECT_NE(QzBodyIds::UUID(body), 5);
    EXPECT_EQ(doc->GetBodyBySavedId(5), body);
    EXPECT_EQ(doc->GetBodyBySavedId(6), 0);
    // An id of 0 stands for no saved id and must not match any body.
    EXPECT_EQ(doc->GetBodyBySavedId(0), 0);

    PK_BODY_t dead = body;
    PK_ENTITY_delete(1, &dead);
    // The document has not been told about the delete, so its list still holds the tag. The lookup
    // has to check that a listed body is alive before it returns it.
    EXPECT_EQ(doc->GetBodyBySavedId(5), 0);
}

TEST_F(QzModelDocTest, IndexOfChildNumbersOriginPartsAndIgnoresOthers) {
    const QzRefFrame* origin = doc->BaseRefFrame();
    struct Case {
        const QzEntity* child;
        int index;
        const char* name;
    };
    QzFolder folder("loose");
    const Case cases[] = {
        {origin, 1, "refframe#1"},
        {origin->Origin(), 1, "refpoint#1"},
        {origin->XAxis(), 1, "refaxis#1"},
        {origin->YAxis(), 2, "refaxis#2"},
        {origin->ZAxis(), 3, "refaxis#3"},
        {doc.get(), 0, ""},
        {&folder, 0, ""},
        {nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The preset text shows that the name is written on every call and comes back empty for
        // anything that is not a child.
        std::string name = "stale";
        EXPECT_EQ(doc->IndexOfChild(c.child, &name), c.index);
        EXPECT_EQ(name, c.name);
    }
    // This frame has the same type and geometry as the document's origin, so a comparison by type
    // or by value would accept it. Belonging goes by the object itself.
    QzRefFrame foreign{zRcbFrame()};
    EXPECT_EQ(doc->IndexOfChild(&foreign, nullptr), 0);
    EXPECT_EQ(doc->IndexOfChild(foreign.Origin(), nullptr), 0);
}

TEST_F(QzModelDocTest, EnumerateChildrenOffersGroupsInOrderAndNeverKernelTags) {
    ASSERT_TRUE(doc->AddBody(vt::MakeBlock(1, 1, 1)));
    auto* connector = new QzMateEntity(nullptr, QzEntityRef_cvFace, 42);
    ASSERT_TRUE(doc->addMateConnector(connector, true));
    // Declared with the base type because add3dConstraint takes the pointer by reference and may
    // set it to null; a pointer to the derived class could not be bound to it.
    QzConstraint3d* constraint =
        new vt::UncheckedConstraint3d(QzConstraint3d_Coincident, {connector});
    ASSERT_TRUE(doc->add3dConstraint(constraint, true));
    QzFeature* feature = NewFeature("F");
    ASSERT_TRUE(doc->addFeature(feature, true));

    std::vector<QzEntityType_e> offered;
    // The callback decides how far the walk goes: returning false asks for the next child, and
    // returning true stops the walk and becomes its result. This callback accepts nothing, so
    // every child is offered and the call ends with false.
    EXPECT_FALSE(doc->EnumerateChildren(
        QzEntityType_Entity,
        [&](QzEntity* child) {
            offered.push_back(child->GetEntityType());
            return false;
        },
        nullptr));
    // The origin frame is followed by its point and three axes, then come the planes, connectors,
    // constraints and features. The body added above is missing from the list because it is a
    // kernel tag and not a QzEntity.
    const std::vector<QzEntityType_e> expected = {
        QzEntityType_RefFrame,     QzEntityType_RefPoint, QzEntityType_RefAxis,
        QzEntityType_RefAxis,      QzEntityType_RefAxis,  QzEntityType_RefPlane,
        QzEntityType_RefPlane,     QzEntityType_RefPlane, QzEntityType_MateEntity,
        QzEntityType_Constraint3d, QzEntityType_Feature};
    EXPECT_EQ(offered, expected);

    int seen = 0;
    // The first plane is accepted, so the walk ends there with true and the other two planes are
    // not offered.
    EXPECT_TRUE(doc->EnumerateChildren(
        QzEntityType_RefPlane,
        [&](QzEntity* child) {
            ++seen;
            return child == doc->getBaseRefPlanes()[0];
        },
        nullptr));
    EXPECT_EQ(seen, 1);

    int bodies = 0;
    // The comma expression counts the call and then returns false so that the walk goes on. Asking
    // for bodies by type offers nothing.
    EXPECT_FALSE(doc->EnumerateChildren(
        QzEntityType_Body, [&](QzEntity*) { return ++bodies, false; }, nullptr));
    EXPECT_EQ(bodies, 0);
    // EnumerateBodies is the walk for kernel tags. The callback would stop it at the first tag
    // that is not a body, so the result false shows that each tag offered was a body.
    EXPECT_FALSE(doc->EnumerateBodies([&](cvBody body) { return ++bodies, !IsBody(body); }));
    EXPECT_EQ(bodies, 1);
}

// The three add and remove families behave alike inside transactions.
struct ListFamily {
    // One add, remove and count triple for each kind of list, so that a single test body can run
    // the same transaction steps on all of them.
    const char* name;
    // The number makes each item different from the others, since an equal connector or constraint
    // would be refused as a duplicate. The result is null when the document refuses the item.
    std::function<QzTransactionalEntity*(QzModelDoc&, int)> add;
    std::function<bool(QzModelDoc&, QzTransactionalEntity*)> remove;
    // Counts what is valid, so items that are listed but undone are left out.
    std::function<std::size_t(QzModelDoc&)> validCount;
};

std::vector<ListFamily> ListFamilies() {
    return {
        {"feature",
         [](QzModelDoc& doc, int) -> QzTransactionalEntity* {
             // The number is not needed here, as features with the same name are accepted side by
             // side.
             QzFeature* feature = NewFeature("f");
             return doc.addFeature(feature, true) ? feature : nullptr;
         },
         [](QzModelDoc& doc, QzTransactionalEntity* e) {
             // The downcast relies on the caller passing in only what the add function of the same
             // family returned.
             return doc.removeFeature(static_cast<QzFeature*>(e), true);
         },
         [](QzModelDoc& doc) {
             return doc.getValidFeatures().size();
         }},
        {"connector",
         [](QzModelDoc& doc, int n) -> QzTransactionalEntity* {
             auto* connector = new QzMateEntity(nullptr, QzEntityRef_cvFace, 1000 + n);
             return doc.addMateConnector(connector, true) ? connector : nullptr;
         },
         [](QzModelDoc& doc, QzTransactionalEntity* e) {
             return doc.removeMateConnector(static_cast<QzMateEntity*>(e), true);
         },
         [](QzModelDoc& doc) {
             return doc.getValidMateConnectors().size();
         }},
        {"constraint",
         [](QzModelDoc& doc, int n) -> QzTransactionalEntity* {
             // The constraint has no geometry, so its type is what tells two of them apart:
             // numbers 0 and 1 give the types with values 1 and 2.
             QzConstraint3d* constraint =
                 new vt::UncheckedConstraint3d(static_cast<QzConstraint3dType_e>(1 + n), {});
             return doc.add3dConstraint(constraint, true) ? constraint : nullptr;
         },
         [](QzModelDoc& doc, QzTransactionalEntity* e) {
             return doc.remove3dConstraint(static_cast<QzConstraint3d*>(e), true);
         },
         [](QzModelDoc& doc) {
             return doc.getValid3dConstraints().size();
         }},
    };
}

TEST_F(QzModelDocTest, AddsAndRemovesInsideTransactionsUndoAndRedo) {
    for (const ListFamily& family : ListFamilies()) {
        SCOPED_TRACE(family.name);
        QzPart part;
        // Both items are added in a single transaction, so that one Undo at the end takes back
        // both adds together.
        part.BeginTransaction("Add");
        QzTransactionalEntity* first = family.add(part, 0);
        QzTransactionalEntity* second = family.add(part, 1);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->OwnerDoc(), &part);
        part.EndTransaction();
        EXPECT_EQ(family.validCount(part), 2u);

        part.BeginTransaction("Remove");
        // Inside a transaction a remove just marks the item as undone. The object has to stay
        // alive, because Undo brings back this same object and pointers to it remain usable.
        EXPECT_TRUE(family.remove(part, second));
        // Still listed and alive, but undone.
        EXPECT_TRUE(QzModeler::IsLiveEntity(second, second->UUID()));
        EXPECT_TRUE(second->Undone());
        EXPECT_EQ(family.validCount(part), 1u);
        part.EndTransaction();

        ASSERT_TRUE(part.Undo());
        EXPECT_FALSE(second->Undone());
        EXPECT_EQ(family.validCount(part), 2u);

        // Redo removes it again, and a second undo brings it back once more.
        ASSERT_TRUE(part.Redo());
        EXPECT_TRUE(second->Undone());
        EXPECT_EQ(family.validCount(part), 1u);
        ASSERT_TRUE(part.Undo());
        EXPECT_FALSE(second->Undone());

        // Outside a transaction a remove is final.
        const std::int64_t firstId = first->UUID();
        EXPECT_TRUE(family.remove(part, first));
        EXPECT_FALSE(QzModeler::IsLiveEntity(first, firstId));
        EXPECT_EQ(family.validCount(part), 1u);

        // Undoing the adds takes the remaining one away again.
        ASSERT_TRUE(part.Undo());
        EXPECT_EQ(family.validCount(part), 0u);
    }
}

TEST_F(QzModelDocTest,
       DuplicateConnectorLeavesCallerHoldingTheListedOneAndDuplicateConstraintNull) {
    auto* listed = new QzMateEntity(nullptr, QzEntityRef_cvEdge, 77);
    ASSERT_TRUE(doc->addMateConnector(listed, true));
    // The same kind of reference and the same item as the listed connector, which is what makes it
    // a duplicate. The refused call redirects the caller's pointer to the connector already
    // listed, so the caller can carry on with that one.
    auto* duplicate = new QzMateEntity(nullptr, QzEntityRef_cvEdge, 77);
    EXPECT_DOCUMENT_UNCHANGED(*doc, EXPECT_FALSE(doc->addMateConnector(duplicate, true)));
    EXPECT_EQ(duplicate, listed);
    EXPECT_EQ(doc->getValidMateConnectors().size(), 1u);

    QzConstraint3d* constraint = new vt::UncheckedConstraint3d(QzConstraint3d_Parallel, {listed});
    ASSERT_TRUE(doc->add3dConstraint(constraint, true));
    // The same type over the same geometry counts as a duplicate. Unlike with connectors, the
    // caller's pointer becomes null, so it must be checked before further use.
    QzConstraint3d* same = new vt::UncheckedConstraint3d(QzConstraint3d_Parallel, {listed});
    EXPECT_DOCUMENT_UNCHANGED(*doc, EXPECT_FALSE(doc->add3dConstraint(same, true)));
    EXPECT_EQ(same, nullptr);
    EXPECT_EQ(doc->getValid3dConstraints().size(), 1u);
}

TEST_F(QzModelDocTest, FeatureOfAnotherDocumentIsRefusedAndDeletedOnRequest) {
    QzPart other;
    QzFeature* feature = NewFeature("elsewhere");
    ASSERT_TRUE(other.addFeature(feature, true));
    QzFeature* kept = feature;
    // With false as second argument the refused feature is left alone and the caller keeps its
    // pointer. With true, in the call below, the feature is deleted and the pointer is set to
    // null, even though another document still lists it.
    EXPECT_DOCUMENT_UNCHANGED(*doc, EXPECT_FALSE(doc->addFeature(kept, false)));
    EXPECT_EQ(kept, feature);
    EXPECT_DOCUMENT_UNCHANGED(*doc, EXPECT_FALSE(doc->addFeature(kept, true)));
    EXPECT_EQ(kept, nullptr);
    // The other document still lists the deleted feature; its record knows it is gone.
    EXPECT_TRUE(other.getValidFeatures().empty());
    EXPECT_EQ(other.IndexOfChild(doc->BaseRefFrame(), nullptr), 0);
    // Goes through the list with the dead entry in it and must get past it without touching the
    // deleted feature.
    EXPECT_TRUE(other.WalkthroughUpdateSubs());
    EXPECT_TRUE(other.getValidFeatures().empty());
}

TEST_F(QzModelDocTest, OrderFeatureMovesAmongValidFeatures) {
    struct Case {
        const char* moved;
        int position;
        bool absolute;
        bool result;
        std::vector<std::string> order;
    };
    // In absolute mode the position is the final place among the valid features, from 1 to 4: B to
    // 3 takes B out of A B C D and puts it back third, giving A C B D. In relative mode it is a
    // step from the present place: C is third, so -2 leads to 1 and 1 leads to 4. A with -1 would
    // land on 0 and is refused, as are 0 and 5. Moving B to its own place, 2, succeeds without a
    // change.
    const Case cases[] = {
        {"B", 3, true, true, {"A", "C", "B", "D"}},    {"B", 4, true, true, {"A", "C", "D", "B"}},
        {"B", 1, true, true, {"B", "A", "C", "D"}},    {"B", 2, true, true, {"A", "B", "C", "D"}},
        {"B", 5, true, false, {"A", "B", "C", "D"}},   {"B", 0, true, false, {"A", "B", "C", "D"}},
        {"C", -2, false, true, {"C", "A", "B", "D"}},  {"C", 1, false, true, {"A", "B", "D", "C"}},
        {"A", -1, false, false, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.moved) + " " + std::to_string(c.position));
        QzPart part;
        std::map<std::string, std::int64_t> ids;
        // X sits between A and B on purpose. If undone features were counted, B would be third in
        // the list and the expected positions would be off by one.
        for (const char* name : {"A", "X", "B", "C", "D"}) {
            QzFeature* feature = NewFeature(name);
            ids[name] = feature->UUID();
            ASSERT_TRUE(part.addFeature(feature, true));
        }
        // X stays listed but undone, so it is not counted.
        part.BeginTransaction("Remove X");
        for (QzFeature* feature : part.getValidFeatures()) {
            if (feature->Name() == "X") {
                // The remove has to happen inside the transaction; outside one the feature would
                // be deleted, and nothing undone would remain in the list.
                ASSERT_TRUE(part.removeFeature(feature, true));
            }
        }
        part.EndTransaction();
        EXPECT_EQ(part.orderFeature(ids[c.moved], c.position, c.absolute), c.result);
        std::vector<std::string> names;
        for (const QzFeature* feature : part.getValidFeatures()) {
            names.push_back(feature->Name());
        }
        EXPECT_EQ(names, c.order);
        // The child index skips X as well: the last feature is the fifth entry in the list but the
        // fourth valid one.
        std::string name;
        const QzFeature* last = part.getValidFeatures().back();
        EXPECT_EQ(part.IndexOfChild(last, &name), 4);
        EXPECT_EQ(name, "feature#4");
    }
    // An id that no feature of the document has is refused and changes nothing.
    EXPECT_DOCUMENT_UNCHANGED(*doc, EXPECT_FALSE(doc->orderFeature(123456789, 1, true)));
}

TEST_F(QzModelDocTest, TopologyProxiesServeOnlyItemsOfListedBodies) {
    const PK_BODY_t listed = vt::MakeBlock(1, 1, 1);
    const PK_BODY_t loose = vt::MakeBlock(1, 1, 1);
    ASSERT_TRUE(doc->AddBody(listed));
    // Returns the null tag for a body without faces, and frees the kernel's array after copying
    // the tag.
    auto firstFace = [](PK_BODY_t body) {
        PK_FACE_t* faces = nullptr;
        int count = 0;
        EXPECT_EQ(PK_BODY_ask_faces(body, &count, &faces), 0);
        const PK_FACE_t face = count > 0 ? faces[0] : 0;
        PK_MEMORY_free(faces);
        return face;
    };
    const PK_FACE_t face = firstFace(doc->ListedBodies().front());
    QzMateEntity* proxy = doc->GetTopoProxy(QzEntityRef_cvFace, face);
    ASSERT_NE(proxy, nullptr);
    // A second request for the same item returns the existing proxy, so a proxy can be compared by
    // its address.
    EXPECT_EQ(doc->GetTopoProxy(QzEntityRef_cvFace, face), proxy);
    EXPECT_EQ(proxy->getOwner(), doc.get());
    EXPECT_EQ(proxy->RefItem(), face);
    EXPECT_NE(doc->GetTopoProxy(QzEntityRef_cvBody, doc->ListedBodies().front()), nullptr);
    // The loose body is a valid body in the same session but is not in the document's list, so its
    // face gets no proxy; a tag that names nothing gets none either. Neither refusal may leave a
    // half-made proxy behind.
    EXPECT_DOCUMENT_UNCHANGED(*doc, {
        EXPECT_EQ(doc->GetTopoProxy(QzEntityRef_cvFace, firstFace(loose)), nullptr);
        EXPECT_EQ(doc->GetTopoProxy(QzEntityRef_cvFace, 999999), nullptr);
    });
    // One proxy for the face and one for the body. The repeated request has added none.
    EXPECT_EQ(doc->getValidTopoProxies().size(), 2u);
    // Proxies are neither connectors nor recorded.
    EXPECT_TRUE(doc->getValidMateConnectors().empty());
    PK_BODY_t dead = loose;
    PK_ENTITY_delete(1, &dead);
}

TEST_F(QzModelDocTest, WalkthroughRelinksLiveEntriesAndDropsDeadOnes) {
    auto* connector = new QzMateEntity(nullptr, QzEntityRef_cvFace, 31);
    auto* doomed = new QzMateEntity(nullptr, QzEntityRef_cvFace, 32);
    // This one is not added to the document and is known only to the constraint, so it tests the
    // cleaning of the constraint's own geometry list, separately from the document's list of
    // connectors.
    auto* geometry = new QzMateEntity(nullptr, QzEntityRef_cvEdge, 33);
    ASSERT_TRUE(doc->addMateConnector(connector, true));
    ASSERT_TRUE(doc->addMateConnector(doomed, true));
    QzConstraint3d* constraint =
        new vt::UncheckedConstraint3d(QzConstraint3d_Distance, {connector, geometry});
    ASSERT_TRUE(doc->add3dConstraint(constraint, true));
    QzFeature* feature = NewFeature("kept");
    ASSERT_TRUE(doc->addFeature(feature, true));

    // Detached owners and dead entries, as a file reader may leave them.
    connector->setOwner(nullptr);
    constraint->setOwner(nullptr);
    feature->setOwner(nullptr);
    delete doomed;
    delete geometry;

    // Sets the owner of every surviving entry back to the document and drops entries whose object
    // is dead. Liveness has to be decided before an entry is used, since two of the stored
    // pointers lead to deleted objects.
    EXPECT_TRUE(doc->WalkthroughUpdateSubs());
    EXPECT_EQ(connector->getOwner(), doc.get());
    EXPECT_EQ(constraint->getOwner(), doc.get());
    EXPECT_EQ(feature->Owner(), doc.get());
    EXPECT_EQ(doc->getValidMateConnectors(), (std::vector<QzMateEntity*>{connector}));
    // The constraint itself survives the loss of one of its two geometries and keeps the other.
    EXPECT_EQ(constraint->ValidGeometries(), (std::vector<QzGeom3d*>{connector}));
    std::string name;
    EXPECT_EQ(doc->IndexOfChild(connector, &name), 1);
    EXPECT_EQ(name, "mateentity#1");
}

TEST_F(QzModelDocTest, FoldersAreFoundByExactName) {
    // AddFolder returns the existing folder when the name is already taken, so it also works as
    // find-or-create. Names are compared whole and with case: "bodies" is a second folder, and
    // "Bodie" finds none.
    QzFolder* bodies = doc->AddFolder("Bodies");
    EXPECT_EQ(doc->AddFolder("Bodies"), bodies);
    QzFolder* lower = doc->AddFolder("bodies");
    EXPECT_NE(lower, bodies);
    EXPECT_EQ(doc->GetFolder("Bodies"), bodies);
    EXPECT_EQ(doc->GetFolder("bodies"), lower);
    EXPECT_EQ(doc->GetFolder("Bodie"), nullptr);
}

TEST_F(QzModelDocTest, TessellationCacheOwnsAndReplacesRecords) {
    // Counts its own destructions, which shows when the cache deletes a record. The counter
    // belongs to the test and outlives every record.
    struct CountedRecord : QzBodyTessData {
        explicit CountedRecord(int& deaths) : deaths_(deaths) {}
        ~CountedRecord() override { ++deaths_; }
        int& deaths_;
    };
    int deaths = 0;
    auto* first = new CountedRecord(deaths);
    doc->UpdateCachedTessData(7, first);
    // Storing the record that is already cached must not delete it; a cache that freed the old
    // entry before storing the new one would be left with a dead pointer.
    doc->UpdateCachedTessData(7, first);
    EXPECT_EQ(doc->GetCachedTessData(7), first);
    EXPECT_EQ(deaths, 0);
    // A different record under the same key deletes the old one, so first must not be used from
    // here on. Passing null below deletes the entry without a replacement.
    doc->UpdateCachedTessData(7, new CountedRecord(deaths));
    EXPECT_EQ(deaths, 1);
    doc->UpdateCachedTessData(7, nullptr);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(doc->GetCachedTessData(7), nullptr);
    doc->UpdateCachedTessData(8, new CountedRecord(deaths));
    // The document deletes what is still cached when it goes, which brings the count to 3.
    // TearDown resets the pointer again, which does nothing when it is already null.
    doc.reset();
    EXPECT_EQ(deaths, 3);
}

TEST_F(QzModelDocTest, OpeningScopeRestoresTheFlagAlsoOnException) {
    EXPECT_FALSE(QzModelDoc::InOpeningDocument);
    try {
        // The scope object sets a static flag shared by all documents. It lives inside the try
        // block, so the throw destroys it before the handler runs, and the flag is already back to
        // false when it is checked below.
        QzOpeningDocumentScope scope;
        EXPECT_TRUE(QzModelDoc::InOpeningDocument);
        throw std::runtime_error("open failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(QzModelDoc::InOpeningDocument);
}

}  // namespace
