// Lookups of the engine: body ids "n" and "n,saved", bodies by id and saved id (dead bodies
// refused), faces and edges by negated tag, documents by id, identifier and saved id, file kinds
// by ending and one-line entity descriptions.
#include "kernel/QzKernelLookups.h"

#include "kernel/pkMemory.h"
#include "support/KernelSession.h"
#include "support/ShapeFactory.h"
#include "support/EngineHome.h"

#include "document/QzModelDoc.h"
#include "kernel/QzBodyIds.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzModeler.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbBoundedSurface.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Checks that the engine's ids lead back to the right body, face, edge or document, and that
// wrong, stale or malformed ids lead to nothing. A body gets its id on the first UUID call, which
// writes it into a string attribute and enters it in the QzBodyIds map; later lookups use both.
// Tests therefore call UUID before they look a body up, and change the attribute text by hand to
// imitate bodies that arrive with an id from elsewhere. The engine object is shared state: tests
// that destroy it create it again before they end.
class KernelLookupsTest : public vt::EngineSessionTest {
protected:
    static std::string Text(std::int64_t value) { return std::to_string(value); }
    // Overwrites the id text behind the engine's back and leaves the map as it was. The assertion
    // returns only from this helper, so a failure is recorded but the calling test runs on.
    static void SetBodyIdText(cvBody body, const std::string& text) {
        ASSERT_TRUE(SetStringAttribute(body, BodyIdAttributeDefinition(), text));
    }
};

}  // namespace

TEST_F(KernelLookupsTest, BodyKeepsItsIdAndTheMapHoldsOneEntry) {
    const cvBody body = vt::MakeBlock(1, 1, 1);
    // Taken before the first UUID call, so the difference of one entry is due to this body alone,
    // and the repeated call must not add a second.
    const std::size_t before = QzBodyIds::Entries().size();
    const std::int64_t id = QzModeler::UUID(body);
    ASSERT_GT(id, 0);
    EXPECT_EQ(QzModeler::UUID(body), id);
    EXPECT_EQ(QzBodyIds::Entries().size(), before + 1);
    EXPECT_EQ(GetBodyIdAttribute(body), Text(id));
    // The text holds no comma part, so there is no saved id and 0 stands for none. The null body
    // gives 0 as well.
    EXPECT_EQ(QzModeler::SavedUUID(body), 0);
    EXPECT_EQ(QzModeler::GetBody(id, false), body);
    EXPECT_EQ(QzModeler::GetBody(Text(id).c_str()), body);
    EXPECT_EQ(QzModeler::UUID(0), 0);
    EXPECT_EQ(QzModeler::SavedUUID(0), 0);
}

TEST_F(KernelLookupsTest, BodyCarryingAnotherBodysIdGetsANewIdAndKeepsTheOldAsSavedId) {
    const cvBody first = vt::MakeBlock(1, 1, 1);
    const cvBody second = vt::MakeBlock(2, 2, 2);
    const std::int64_t taken = QzModeler::UUID(first);
    // As if read from a file in which it had the id that `first` holds here.
    SetBodyIdText(second, Text(taken));
    // This call does the work: it draws a new id and rewrites the text as "new,old". The checks
    // below depend on it having run.
    const std::int64_t fresh = QzModeler::UUID(second);
    EXPECT_NE(fresh, taken);
    EXPECT_EQ(GetBodyIdAttribute(second), Text(fresh) + "," + Text(taken));
    EXPECT_EQ(QzModeler::SavedUUID(second), taken);
    // The flag chooses which id is searched: true looks at saved ids, false at current ones. The
    // same number thus leads to two different bodies.
    EXPECT_EQ(QzModeler::GetBody(taken, true), second);
    EXPECT_EQ(QzModeler::GetBody(taken, false), first);
    EXPECT_EQ(QzModeler::GetBody(fresh, false), second);
    // `first` has no saved id, which reads as 0; asking for 0 must still not find it.
    EXPECT_EQ(QzModeler::GetBody(0, true), 0);
    EXPECT_EQ(QzModeler::GetBody(-taken, true), 0);
}

TEST_F(KernelLookupsTest, BodyWhoseMapEntryIsItselfKeepsItsTextWithTheSavedId) {
    const cvBody body = vt::MakeBlock(1, 1, 1);
    const std::int64_t id = QzModeler::UUID(body);
    // Only the part before the comma is compared with the map. It names this body, so no new id is
    // drawn and the saved id 5 stays.
    SetBodyIdText(body, Text(id) + ",5");
    EXPECT_EQ(QzModeler::UUID(body), id);
    EXPECT_EQ(GetBodyIdAttribute(body), Text(id) + ",5");
    EXPECT_EQ(QzModeler::SavedUUID(body), 5);
    EXPECT_EQ(QzModeler::GetBody(5, true), body);
}

TEST_F(KernelLookupsTest, CopiedBodyGetsAFreshIdWithItsSourcesIdAsSavedId) {
    const cvBody body = vt::MakeBlock(1, 1, 1);
    const std::int64_t id = QzModeler::UUID(body);
    PK_ENTITY_t copy = 0;
    ASSERT_EQ(PK_ENTITY_copy(body, &copy), PK_ERROR_no_errors);
    // The copy brings along its source's id text, so it is handled like any body with a taken id.
    // Until this call it has no id of its own.
    const std::int64_t copyId = QzModeler::UUID(copy);
    EXPECT_NE(copyId, id);
    EXPECT_EQ(QzModeler::SavedUUID(copy), id);
    EXPECT_EQ(QzModeler::GetBody(id, false), body);
    // Two copies share the saved id; the one with the smaller id is found first.
    PK_ENTITY_t secondCopy = 0;
    ASSERT_EQ(PK_ENTITY_copy(body, &secondCopy), PK_ERROR_no_errors);
    // Besides comparing, this call gives the second copy its id. Both copies now have the same
    // saved id, and the lookup below has a real choice to make.
    EXPECT_GT(QzModeler::UUID(secondCopy), copyId);
    EXPECT_EQ(QzModeler::GetBody(id, true), copy);
}

TEST_F(KernelLookupsTest, IdsOfDeletedBodiesResolveToNothing) {
    const cvBody body = vt::MakeBlock(1, 1, 1);
    const std::int64_t id = QzModeler::UUID(body);
    // Adds a saved id, so that after the deletion the lookup by saved id is tested too and not
    // just the one by current id.
    SetBodyIdText(body, Text(id) + ",9");
    PK_ENTITY_t doomed = body;
    ASSERT_EQ(PK_ENTITY_delete(1, &doomed), PK_ERROR_no_errors);
    EXPECT_EQ(QzModeler::GetBody(id, false), 0);
    EXPECT_EQ(QzModeler::GetBody(Text(id).c_str()), 0);
    EXPECT_EQ(QzModeler::GetBody(9, true), 0);
    // A tag that is alive but no body is refused as well.
    const cvBody other = vt::MakeBlock(1, 1, 1);
    PK_FACE_t face = 0;
    ASSERT_EQ(PK_BODY_ask_first_face(other, &face), PK_ERROR_no_errors);
    // Shows that being alive is not enough; the class of the entity is checked as well.
    EXPECT_FALSE(QzBodyIds::IsAliveBody(face));
}

TEST_F(KernelLookupsTest, BodyTextsOutsideTheDrawnIdsNameNoBody) {
    const cvBody body = vt::MakeBlock(1, 1, 1);
    const std::int64_t id = QzModeler::UUID(body);
    // One past the last id drawn: a well-formed number that no body can have yet. The 20-digit
    // text in the list does not even fit into 64 bits, whose signed maximum has 19 digits.
    const std::string beyond = Text(QzModeler::CurrentUuid() + 1);
    for (const char* text : {"0", "-1", "abc", "", beyond.c_str(), "99999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(QzModeler::GetBody(text), 0);
    }
    EXPECT_EQ(QzModeler::GetBody(nullptr), 0);
    // The text form accepts a whole attribute text and goes by the number before the comma, so the
    // saved id 7 plays no part.
    EXPECT_EQ(QzModeler::GetBody((Text(id) + ",7").c_str()), body);
}

TEST_F(KernelLookupsTest, FacesAndEdgesAreFoundByTheirNegatedTag) {
    const cvBody body = vt::MakeBlock(1, 1, 1);
    PK_FACE_t face = 0;
    PK_EDGE_t edge = 0;
    ASSERT_EQ(PK_BODY_ask_first_face(body, &face), PK_ERROR_no_errors);
    ASSERT_EQ(PK_BODY_ask_first_edge(body, &edge), PK_ERROR_no_errors);
    // Ids drawn for bodies are positive, so the minus sign keeps face and edge ids apart from
    // them.
    EXPECT_EQ(QzModeler::UUIDOfFace(face), -face);
    EXPECT_EQ(QzModeler::UUIDOfEdge(edge), -edge);
    const std::string faceText = Text(QzModeler::UUIDOfFace(face));
    const std::string edgeText = Text(QzModeler::UUIDOfEdge(edge));
    EXPECT_EQ(QzModeler::GetFace(faceText.c_str()), face);
    EXPECT_EQ(QzModeler::GetEdge(edgeText.c_str()), edge);
    // A tag of the other class, or not negated, names nothing.
    EXPECT_EQ(QzModeler::GetFace(edgeText.c_str()), 0);
    EXPECT_EQ(QzModeler::GetEdge(faceText.c_str()), 0);
    EXPECT_EQ(QzModeler::GetFace(Text(face).c_str()), 0);
    // Widened before the sign change, like the other ids. The tag is alive, but it belongs to a
    // body and so names no face.
    EXPECT_EQ(QzModeler::GetFace(Text(-static_cast<std::int64_t>(body)).c_str()), 0);
}

TEST_F(KernelLookupsTest, NegatedTagTextsThatOverflowOrAreNoNumberNameNothing) {
    // The numbers sit at the edges of the integer types: -2147483648 negates to 2147483648, one
    // more than a 32-bit tag can hold; -9223372036854775808 cannot be negated in 64 bits; the
    // 20-digit one does not fit at all. 2147483647 fits but lacks the minus sign.
    for (const char* text : {"-2147483648", "-2147483649", "-9223372036854775808",
                             "-99999999999999999999", "2147483647", "0", "", "face", "--5"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(QzModeler::GetFace(text), 0);
        EXPECT_EQ(QzModeler::GetEdge(text), 0);
    }
    EXPECT_EQ(QzModeler::GetFace(nullptr), 0);
    EXPECT_EQ(QzModeler::GetEdge(nullptr), 0);
}

TEST_F(KernelLookupsTest, DocumentsAreFoundByIdAndByIdentifierInCreationOrder) {
    QzModelDoc first;
    QzModelDoc second;
    second.SetIdentifier("Bracket-Left");
    EXPECT_EQ(QzModeler::GetModelDoc(Text(first.UUID()).c_str()), &first);
    EXPECT_EQ(QzModeler::GetModelDoc(Text(second.UUID()).c_str()), &second);
    // Identifiers match without regard to case but only as a whole, so "bracket" alone finds
    // nothing.
    EXPECT_EQ(QzModeler::GetModelDoc("bracket-LEFT"), &second);
    EXPECT_EQ(QzModeler::GetModelDoc("bracket"), nullptr);
    EXPECT_EQ(QzModeler::GetModelDoc(""), nullptr);
    EXPECT_EQ(QzModeler::GetModelDoc(nullptr), nullptr);
    // An entity id that is not a document's.
    EXPECT_EQ(QzModeler::GetModelDoc(Text(first.PmiUuid()).c_str()), nullptr);

    vt::EngineHome home;
    // The call also writes the memory line to the log, which is read afterwards. The order follows
    // creation: `first` was constructed first.
    const std::vector<const QzModelDoc*> all = QzModeler::AllDocuments();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &first);
    EXPECT_EQ(all[1], &second);
    EXPECT_NE(home.logText().find("\tKernel memory: total = "), std::string::npos);
}

TEST_F(KernelLookupsTest, DocumentListWithoutEngineIsEmptyAndTheCloudModellerLogsNoMemory) {
    vt::EngineHome home;
    {
        QzModelDoc document;
        // The modeller kind is a global setting, so it is saved and put back. The checks in
        // between are EXPECTs, which do not return early and skip the restore.
        const auto saved = QzModeler::gsGMEngineTye;
        QzModeler::gsGMEngineTye = QzModeler::QZ_GM_CorvidCloud;
        // Marks the end of the log before the call, so a memory line written earlier is not
        // mistaken for a new one.
        const std::size_t logSize = home.logText().size();
        EXPECT_EQ(QzModeler::AllDocuments().size(), 1u);
        EXPECT_EQ(home.logText().find("Kernel memory", logSize), std::string::npos);
        QzModeler::gsGMEngineTye = saved;
    }
    // Comes after the inner block, so the document has been destroyed before the engine object is.
    ASSERT_TRUE(QzModeler::DestroyEngineObject());
    EXPECT_TRUE(QzModeler::AllDocuments().empty());
    EXPECT_EQ(QzModeler::GetModelDoc("1"), nullptr);
    // Restores the engine object that existed when the test began.
    ASSERT_TRUE(QzModeler::CreateEngineObject());
}

TEST_F(KernelLookupsTest, BodyIdMapIsEmptiedWithTheEngineObject) {
    const cvBody body = vt::MakeBlock(1, 1, 1);
    const std::int64_t id = QzModeler::UUID(body);
    ASSERT_EQ(QzModeler::GetBody(id, false), body);
    ASSERT_TRUE(QzModeler::DestroyEngineObject());
    // Only the map is lost: the body lives on in the kernel with its id text, which the rest of
    // the test builds on.
    EXPECT_TRUE(QzBodyIds::Entries().empty());
    ASSERT_TRUE(QzModeler::CreateEngineObject());
    // Asked before UUID is called again; a body with an id text but no map entry cannot be found
    // by that id.
    EXPECT_EQ(QzModeler::GetBody(id, false), 0);
    // The body still carries its id; it gets a new one, and the old becomes its saved id.
    const std::int64_t renewed = QzModeler::UUID(body);
    EXPECT_NE(renewed, id);
    EXPECT_EQ(QzModeler::SavedUUID(body), id);
}

TEST_F(KernelLookupsTest, EntitiesAreFoundBySavedIdUntilSavedIdsAreCleared) {
    QzModelDoc document;
    document.savedUuid = 42;
    EXPECT_EQ(QzModeler::GetQzEntityBySavedId(42), &document);
    EXPECT_EQ(QzModeler::GetQzEntityBySavedId(41), nullptr);
    // 0 means that there is no saved id, so it must never match an entity.
    EXPECT_EQ(QzModeler::GetQzEntityBySavedId(0), nullptr);
    QzModeler::ClearEntitySavedId();
    EXPECT_EQ(document.savedUuid, 0);
    EXPECT_EQ(QzModeler::GetQzEntityBySavedId(42), nullptr);
}

TEST_F(KernelLookupsTest, ClosingDeletesLiveDocumentsAndIgnoresStalePointers) {
    auto* closed = new QzModelDoc();
    // Read before closing, because closing deletes the document and its id could not be asked for
    // afterwards.
    const std::int64_t closedId = closed->UUID();
    EXPECT_TRUE(QzModeler::CloseModelDoc(closed));
    EXPECT_EQ(QzModeler::GetModelDoc(Text(closedId).c_str()), nullptr);
    // The pointer is stale now: it is compared, never followed.
    EXPECT_TRUE(QzModeler::CloseModelDoc(closed));
    EXPECT_FALSE(QzModeler::IsModelDocReferencedBy(closed));
    EXPECT_TRUE(QzModeler::CloseModelDoc(nullptr));
}

TEST_F(KernelLookupsTest, DocumentIsReferencedWhileItsCountIsPositive) {
    QzModelDoc document;
    EXPECT_FALSE(QzModeler::IsModelDocReferencedBy(&document));
    // AddRef and ReleaseRef must balance; the answer follows the count, from 0 to 1 and back.
    document.AddRef();
    EXPECT_TRUE(QzModeler::IsModelDocReferencedBy(&document));
    document.ReleaseRef();
    EXPECT_FALSE(QzModeler::IsModelDocReferencedBy(&document));
    EXPECT_FALSE(QzModeler::IsModelDocReferencedBy(nullptr));
}

TEST(GetModelFileFormatTest, FileKindsFollowTheEndingWithoutRegardToCase) {
    struct Case {
        const char* path;
        int kind;
    };
    // Kinds are 0 for .x_b, 1 for .x_t, 2 for .stp and .step, 3 for .qzdoc and -1 for the rest. A
    // path that is nothing but an ending has no name before it and gives -1, so ".x_t" fails while
    // "ab.x_t" is kind 1.
    const Case cases[] = {
        {"part.x_b", 0}, {"/tmp/PART.X_B", 0}, {"a.X_T", 1},      {"model.x_t", 1}, {"a.stp", 2},
        {"a.STEP", 2},   {"b.step", 2},        {"doc.qzdoc", 3},  {"D.QZDOC", 3},   {".qzdoc", -1},
        {".x_t", -1},    {".step", -1},        {"notes.txt", -1}, {"", -1},         {"x.qzdo", -1},
        {"abc.xt", -1},  {"ab.x_t", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QzModeler::GetModelFileFormat(c.path), c.kind);
    }
}

TEST_F(KernelLookupsTest, EntityInfoDescribesBodiesFacesAndEdges) {
    const cvBody cylinder = vt::MakeCylinder(2.0, 3.0);
    ASSERT_NE(cylinder, 0);
    const std::int64_t bodyId = QzModeler::UUID(cylinder);
    const QzUnit unit;
    const std::uint16_t decimals = 5;
    EXPECT_EQ(QzModeler::PkEntityInfo(bodyId, unit, nullptr), "body");
    // An id not drawn yet gives the text "null" rather than an empty one.
    EXPECT_EQ(QzModeler::PkEntityInfo(QzModeler::CurrentUuid() + 5, unit, nullptr), "null");

    cvEntArray<cvFace> faces;
    ASSERT_EQ(PK_BODY_ask_faces(cylinder, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    // Keeps the loop from passing unnoticed if no cylindrical face turns up, since the flat end
    // faces are skipped.
    bool sawCylindricalFace = false;
    for (cvFace face : faces) {
        PK_SURF_t surface = 0;
        ASSERT_EQ(PK_FACE_ask_surf(face, &surface), PK_ERROR_no_errors);
        PK_CLASS_t cls = 0;
        ASSERT_EQ(PK_ENTITY_ask_class(surface, &cls), PK_ERROR_no_errors);
        if (cls != PK_CLASS_cyl) {
            continue;
        }
        sawCylindricalFace = true;
        zRPtrWrapper<zRcbGeometry*> geometry;
        const std::string info =
            QzModeler::PkEntityInfo(QzModeler::UUIDOfFace(face), unit, &geometry);
        // Only the start is compared, with rfind at position 0 acting as a prefix test; the area's
        // value is left open. The last FormatValue argument is 1 for lengths and 2 for areas.
        const std::string expectedStart =
            "cyl-R:" + unit.FormatValue(2.0, &decimals, false, 1) + "-area:";
        EXPECT_EQ(info.rfind(expectedStart, 0), 0u) << info;
        EXPECT_NE(dynamic_cast<zRcbBoundedSurface*>(geometry.Get()), nullptr);
    }
    EXPECT_TRUE(sawCylindricalFace);

    cvEntArray<cvEdge> edges;
    ASSERT_EQ(PK_BODY_ask_edges(cylinder, edges.CountOut(), edges.DataOut()), PK_ERROR_no_errors);
    ASSERT_FALSE(edges.IsEmpty());
    zRPtrWrapper<zRcbGeometry*> geometry;
    // Either edge of the cylinder would do as the first: both are full circles of radius 2.
    const std::string info =
        QzModeler::PkEntityInfo(QzModeler::UUIDOfEdge(edges[0]), unit, &geometry);
    // acos(0) is half of pi, so 4 * acos(0) * 2.0 is the circumference for radius 2, about
    // 12.56637.
    const std::string expected =
        "circle-R:" + unit.FormatValue(2.0, &decimals, false, 1) +
        "-len:" + unit.FormatValue(4 * std::acos(0.0) * 2.0, &decimals, false, 1);
    EXPECT_EQ(info, expected);
    EXPECT_NE(dynamic_cast<zRcbTrimmedCurve*>(geometry.Get()), nullptr);

    cvBody sphere = 0;
    const PK_AXIS2_sf_t basis = vt::Basis();
    ASSERT_EQ(PK_BODY_create_solid_sphere(1.5, &basis, &sphere), PK_ERROR_no_errors);
    PK_FACE_t sphereFace = 0;
    ASSERT_EQ(PK_BODY_ask_first_face(sphere, &sphereFace), PK_ERROR_no_errors);
    // The sphere's area, 4 * pi * r * r, with pi written as 2 * acos(0): for radius 1.5 it is
    // about 28.27433. Here the whole text is compared, area included, and the call passes null
    // because no geometry is wanted.
    const double area = 4 * 2 * std::acos(0.0) * 1.5 * 1.5;
    EXPECT_EQ(QzModeler::PkEntityInfo(QzModeler::UUIDOfFace(sphereFace), unit, nullptr),
              "sphere-R:" + unit.FormatValue(1.5, &decimals, false, 1) +
                  "-area:" + unit.FormatValue(area, &decimals, false, 2));
}
