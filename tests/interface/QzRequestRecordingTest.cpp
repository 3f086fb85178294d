// Request recording driven through the recording frame with a sphere request of the test's own:
// the pending feature and its commit, failures that leave nothing behind, the replaying flag and
// its scope, undo and redo of the recorded step, the records' text round trip, and the
// persistent addresses of entity ids.
#include "interface/QzRequestRecording.h"

#include "interface/FrameTestSupport.h"
#include "interface/QzDataProcessor.h"

#include "assembly/QzAssembly.h"
#include "assembly/QzDocReference.h"
#include "assembly/QzEntityReference.h"
#include "assembly/QzMateEntity.h"
#include "document/QzEntityParser.h"
#include "document/QzPart.h"
#include "kernel/QzBodyIds.h"
#include "kernel/pkMemory.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"
#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeFactory.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Sphere = QzDataProcessor::CreateSolidSphere_params;

// What the sphere request does besides making its body.
enum class Then {
    // Makes the body and commits the feature.
    Succeed,
    // Refused before anything is made.
    Refuse,
    // Also leaves before anything is made, but by an exception, which the frame answers with 0.
    Throw,
};

class QzRequestRecordingTest : public vt::StartedEngineTest {
protected:
    QzModelDoc* Doc() const { return QzModeler::ActiveModelDoc(1); }

    // A recording request: records its sphere record, makes the sphere in its own transaction
    // and commits its feature there; answers the body's id.
    std::int64_t CreateSphere(double radius, Then then = Then::Succeed,
                              const std::function<void()>& inside = {}) {
        // Describes how the request is recorded: the operation id, the feature's name and a
        // callback that packs the parameters.
        QzRecordedRequest request;
        request.operation = QzWebAPI_CreateSolidSphere;
        request.featureName = "Sphere";
        request.package = [radius](QzModelDoc*) {
            Sphere record;
            // A request id that must not survive: PackageRecorded stores user 1 and leaves the
            // request id at 0, which later tests check.
            record.requestId = 9;
            // The same height as the basis handed to the kernel below, so the record describes the
            // sphere that is really made.
            record.center[2] = 4;
            record.radius = radius;
            return PackageRecorded(record, 1);
        };
        return RunFramedRecorded(
            QzFrameOf("QzWeb_CreateSolidSphere"), 1, QzFrameOptions{}, request, [] {},
            [&](QzRequestFrame& frame) -> std::int64_t {
                QzModelDoc* doc = frame.Document();
                // Read before any work, to show what the frame left pending. It is null when the
                // document was replaying and nothing was pending before.
                pendingSeen = doc->PendingFeature;
                // A test's own look at the running request. It comes before the refusal and the
                // throw, so it sees the pending feature in each of the outcomes.
                if (inside) {
                    inside();
                }
                if (then == Then::Refuse) {
                    return 0;
                }
                if (then == Then::Throw) {
                    throw std::runtime_error("lost");
                }
                if (!doc->SetAsActiveDoc()) {
                    return 0;
                }
                // Opened before the body is made, so that body and feature belong to one undo
                // step.
                QzAutoBeginEndTransaction transaction(doc, "CreateSolidSphere");
                const PK_AXIS2_sf_t basis = vt::Basis(0, 0, 4);
                PK_BODY_t body = 0;
                // The order matters, and || stops at the first failure: the body must exist before
                // the document can take it, and the feature is committed once the document has it.
                if (PK_BODY_create_solid_sphere(radius, &basis, &body) != PK_ERROR_no_errors ||
                    !doc->AddBody(body) || !CommitPendingFeature(doc)) {
                    return 0;
                }
                // Reached after the last step that can fail. The return above leaves the flag
                // unset, so the transaction does not count as a success.
                transaction.succeeded = true;
                // The tests rely on a made body having a nonzero id, since 0 is the answer for
                // failure.
                return QzBodyIds::UUID(body);
            });
    }

    // The feature that was pending when the latest request began its work. It is compared and not
    // dereferenced, because the feature may be gone after a failed request.
    QzFeature* pendingSeen = nullptr;
};

TEST_F(QzRequestRecordingTest, TheRequestIsPendingWhileItRunsAndCommittedWithItsNumber) {
    QzFeature* seen = nullptr;
    std::string recorded;
    ASSERT_NE(CreateSphere(2, Then::Succeed,
                           [&] {
                               seen = Doc()->PendingFeature;
                               // An assertion inside a lambda leaves the lambda and not the test.
                               // The recorded text would then stay empty and fail the comparison
                               // below.
                               ASSERT_NE(seen, nullptr);
                               // The text is copied while the request runs, so the comparison
                               // shows that the record was complete before the sphere was made.
                               recorded = seen->Request()->DataString();
                           }),
              0);
    // The request id is left unset here although the request put 9 into its record; equal texts
    // therefore show that the 9 was not kept.
    Sphere expected;
    expected.userId = 1;
    expected.center[2] = 4;
    expected.radius = 2;
    // No feature takes this record over, so the test has to delete it itself.
    std::unique_ptr<QzData> expectedData(Sphere::Package(0, expected));
    EXPECT_EQ(recorded, expectedData->DataString());

    EXPECT_EQ(Doc()->PendingFeature, nullptr);
    const std::vector<QzFeature*> features = Doc()->getValidFeatures();
    ASSERT_EQ(features.size(), 1u);
    QzFeature* feature = features.front();
    // The very object that was pending: committing hands the feature to the document and makes no
    // copy of it.
    EXPECT_EQ(feature, seen);
    EXPECT_EQ(feature->APIid(), QzWebAPI_CreateSolidSphere);
    EXPECT_EQ(feature->Owner(), Doc());
    EXPECT_GT(feature->getWeb3dObjId(), 0);
    // No mark stands between name and number, as for any feature that has not been replayed.
    EXPECT_EQ(feature->NameWithId(), "Sphere_" + std::to_string(feature->getWeb3dObjId()));
    EXPECT_EQ(Doc()->AliveBodies().size(), 1u);
}

TEST_F(QzRequestRecordingTest, AFailedRequestLeavesNeitherAFeatureNorAnythingElse) {
    for (const Then then : {Then::Refuse, Then::Throw}) {
        SCOPED_TRACE(then == Then::Refuse ? "refused" : "threw");
        // Read again in each round, so the comparison starts from the partition as it is then.
        const PK_PARTITION_t partition = Doc()->Partition().Tag();
        // Two checks are nested, because a failure could leave something in the kernel's partition
        // or in the document's own lists. The pending pointer seen inside shows that a feature did
        // exist and was withdrawn afterwards.
        EXPECT_PARTITION_UNCHANGED(partition, EXPECT_DOCUMENT_UNCHANGED(*Doc(), {
                                       EXPECT_EQ(CreateSphere(2, then), 0);
                                       EXPECT_NE(pendingSeen, nullptr);
                                   }));
        EXPECT_EQ(Doc()->PendingFeature, nullptr);
        EXPECT_TRUE(Doc()->getValidFeatures().empty());
    }
}

TEST_F(QzRequestRecordingTest, AFailureBeforeASuccessLeavesOneFeature) {
    // The radii differ, 1 for the refused request and 3 for the good one. A feature left over from
    // the first would show up as a second entry or as the wrong radius.
    EXPECT_EQ(CreateSphere(1, Then::Refuse), 0);
    ASSERT_NE(CreateSphere(3), 0);
    const std::vector<QzFeature*> features = Doc()->getValidFeatures();
    ASSERT_EQ(features.size(), 1u);
    QzDataReader reader(features.front()->Request(), false);
    Sphere record;
    ASSERT_TRUE(Sphere::Parse(reader, record));
    EXPECT_EQ(record.radius, 3);
}

TEST_F(QzRequestRecordingTest, NothingIsRecordedWhileTheDocumentReplays) {
    // Set by hand, as it stands during a replay. The sphere is still made and its id answered,
    // which also shows that CommitPendingFeature succeeds when nothing is pending.
    Doc()->ReplayingFeature = true;
    ASSERT_NE(CreateSphere(1), 0);
    EXPECT_EQ(pendingSeen, nullptr);
    EXPECT_EQ(Doc()->PendingFeature, nullptr);
    EXPECT_TRUE(Doc()->getValidFeatures().empty());

    // A feature pending from elsewhere is left alone by a replayed request that fails.
    auto* elsewhere = new QzFeature(QzWebAPI_Extrude, nullptr, "Extrude");
    // A failed recording request clears the pending feature, as the tests above show. Under the
    // flag it has made none itself, so it must not clear one that belongs to someone else.
    Doc()->PendingFeature = elsewhere;
    EXPECT_EQ(CreateSphere(1, Then::Refuse), 0);
    EXPECT_EQ(Doc()->PendingFeature, elsewhere);
    EXPECT_TRUE(Doc()->ReplayingFeature);
    EXPECT_TRUE(Doc()->getValidFeatures().empty());
}

TEST_F(QzRequestRecordingTest, AnInnerRecordingCallCommitsTheOuterRequestsFeature) {
    // The outer request records itself and hands its work to the inner one under the scope.
    QzRecordedRequest outer;
    outer.operation = QzWebAPI_Spin2;
    outer.featureName = "Spin";
    // Packs the outer request's own parameters, which have nothing to do with the sphere that does
    // the work.
    outer.package = [](QzModelDoc*) {
        QzDataProcessor::Spin2_params record;
        record.value = 90;
        return PackageRecorded(record, 1);
    };
    QzFeature* outerFeature = nullptr;
    const bool done = RunFramedRecorded(
        QzFrameOf("QzWeb_Spin2"), 1, QzFrameOptions{}, outer, [] {},
        [&](QzRequestFrame& frame) {
            // Kept before the inner call, because that call commits the feature and the document's
            // pending pointer is null afterwards.
            outerFeature = frame.Document()->PendingFeature;
            // The flag keeps the inner request from recording itself. Its CommitPendingFeature
            // then finds the outer feature and commits that one, in the inner request's
            // transaction.
            const QzReplayingFeatureScope replaying(frame.Document());
            return CreateSphere(5) != 0;
        });
    ASSERT_TRUE(done);
    ASSERT_NE(outerFeature, nullptr);
    // The inner request saw the outer feature as pending, so it made none of its own in its place.
    EXPECT_EQ(pendingSeen, outerFeature);
    EXPECT_FALSE(Doc()->ReplayingFeature);
    // One feature for two requests, and it is the outer one: the step is listed as a spin although
    // a sphere request did the work.
    EXPECT_EQ(Doc()->getValidFeatures(), std::vector<QzFeature*>{outerFeature});
    EXPECT_EQ(outerFeature->APIid(), QzWebAPI_Spin2);
    EXPECT_EQ(Doc()->PendingFeature, nullptr);
}

TEST_F(QzRequestRecordingTest, TheReplayingScopePutsBackTheFlagOnEveryWayOut) {
    // Both starting values are tried, because the scope has to restore what it found. Simply
    // clearing the flag would pass for false and fail for true.
    for (const bool before : {false, true}) {
        Doc()->ReplayingFeature = before;
        try {
            const QzReplayingFeatureScope replaying(Doc());
            EXPECT_TRUE(Doc()->ReplayingFeature);
            // Leaving the try block destroys the scope before the handler is entered, so the flag
            // is already restored when it is read below.
            throw std::runtime_error("inner call failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(Doc()->ReplayingFeature, before);
    }
}

TEST_F(QzRequestRecordingTest, UndoWithdrawsTheRecordedFeatureAndRedoRestoresIt) {
    ASSERT_NE(CreateSphere(2), 0);
    ASSERT_EQ(Doc()->getValidFeatures().size(), 1u);
    QzFeature* feature = Doc()->getValidFeatures().front();
    // A single undo removes both the feature and the body, because the request committed them in
    // one transaction.
    ASSERT_TRUE(Doc()->Undo());
    EXPECT_TRUE(Doc()->getValidFeatures().empty());
    EXPECT_TRUE(Doc()->AliveBodies().empty());
    ASSERT_TRUE(Doc()->Redo());
    // The same pointer as before: undo withdraws the feature without destroying it, and redo lists
    // that object again.
    EXPECT_EQ(Doc()->getValidFeatures(), std::vector<QzFeature*>{feature});
}

TEST_F(QzRequestRecordingTest, RecordedRequestsComeBackEqualThroughTheirText) {
    ASSERT_NE(CreateSphere(1), 0);
    ASSERT_NE(CreateSphere(2.5), 0);
    const std::vector<QzFeature*> features = Doc()->getValidFeatures();
    ASSERT_EQ(features.size(), 2u);
    for (const QzFeature* feature : features) {
        const std::string text = feature->Request()->DataString();
        // Rebuilds the feature from the three things needed to store it: the operation id, the
        // record's text and the name. The new feature takes over the record that FromString makes.
        const QzFeature read(feature->APIid(), QzData::FromString(text), feature->Name().c_str());
        ASSERT_NE(read.Request(), nullptr);
        EXPECT_EQ(read.Request()->DataString(), text);
        EXPECT_EQ(read.APIid(), feature->APIid());
        EXPECT_EQ(read.Name(), feature->Name());
        // Equal texts could still hide a record that no longer parses, so both are read back into
        // parameters and compared by value as well.
        QzDataReader original(feature->Request(), false);
        QzDataReader again(read.Request(), false);
        Sphere first;
        Sphere second;
        ASSERT_TRUE(Sphere::Parse(original, first));
        ASSERT_TRUE(Sphere::Parse(again, second));
        EXPECT_EQ(second.radius, first.radius);
        EXPECT_EQ(second.center[2], first.center[2]);
        EXPECT_EQ(second.userId, 1u);
        // The request was made with id 9, and the record reads 0 before and after the trip. The
        // user id, on the other hand, is kept.
        EXPECT_EQ(second.requestId, 0u);
    }
}

// A part with a block and a 2D sketch holding one drawn line after its two axis lines.
class EntityIndexStringsTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        // The base comes first, because the block below needs a running kernel session.
        EngineSessionTest::SetUp();
        part = std::make_unique<QzPart>();
        ASSERT_TRUE(part->AddBody(vt::MakeBlock(1, 2, 3)));
        body = part->AliveBodies().front();
        // Sketch, profile and line are created with new and handed to the part in turn. The
        // fixture keeps plain pointers for comparing and does not delete them.
        sketch = new QzSketch2d();
        ASSERT_TRUE(part->addSketch(sketch));
        auto* profile = new QzProfile2d();
        ASSERT_TRUE(sketch->addProfile(profile));
        line = new QzLine2d(zRPoint2<double>(0, 0), zRPoint2<double>(1, 0));
        ASSERT_TRUE(profile->addElement(line));
        line->setOwningSketch2d(sketch);
    }
    void TearDown() override {
        // The part goes before the session ends, because its body lives in the kernel that the
        // base shuts down.
        part.reset();
        EngineSessionTest::TearDown();
    }

    std::unique_ptr<QzPart> part;
    cvBody body = 0;
    QzSketch2d* sketch = nullptr;
    QzLine2d* line = nullptr;
};

TEST_F(EntityIndexStringsTest, AnIdThatNamesNothingGivesTheEmptyText) {
    // A good body, a face of a body that does not exist, a null id and the drawn line. The line is
    // number 3 because the two axis lines take 1 and 2.
    const char* ids[] = {"body#1", "body#7-face#1", nullptr, "sketch2d#1-line2d#3"};
    // Starts with one stale entry, which has to be gone afterwards: the call replaces the list and
    // does not append to it.
    std::vector<const char*> pointers = {"stale"};
    const std::vector<std::string> texts =
        MakeEntityIndexStrings(part.get(), 4, ids, &pointers, nullptr);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(QzEntityParser::ParseBody(texts[0], part.get()), body);
    // An id that cannot be resolved keeps its place with an empty text, so that texts[i] always
    // belongs to ids[i].
    EXPECT_EQ(texts[1], "");
    EXPECT_EQ(texts[2], "");
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Entity, texts[3], part.get()), line);
    ASSERT_EQ(pointers.size(), 4u);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The pointers lead into the returned strings and copy nothing. They are good for as long
        // as that vector lives and its strings are left alone.
        EXPECT_EQ(pointers[i], texts[i].c_str());
    }

    // Without ids nothing is answered and the pointer list is left as it was, still with the four
    // entries of the first call. A negative count also gives an empty result.
    const std::vector<std::string> none =
        MakeEntityIndexStrings(part.get(), 2, nullptr, &pointers, nullptr);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(pointers.size(), 4u);
    EXPECT_TRUE(MakeEntityIndexStrings(part.get(), -1, ids, nullptr, nullptr).empty());
}

TEST_F(EntityIndexStringsTest, AddressesResolveBackToTheSameEntities) {
    cvEntArray<cvEnt> faces;
    cvEntArray<cvEnt> edges;
    // The kernel's own lists serve as the reference that the addresses are compared with.
    ASSERT_EQ(PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    ASSERT_EQ(PK_BODY_ask_edges(body, edges.CountOut(), edges.DataOut()), PK_ERROR_no_errors);
    const char* ids[] = {"body#1-face#2", "body#1-edge#5", "sketch2d#1-line2d#3"};
    // A context that names no component leaves the ids to the part itself.
    const char* contexts[] = {"", nullptr, "CompPath#1>2"};
    const std::vector<std::string> texts =
        MakeEntityIndexStrings(part.get(), 3, ids, nullptr, contexts);
    ASSERT_EQ(texts.size(), 3u);
    // Ids count from 1 and the kernel's array from 0, so face#2 is entry 1 and edge#5 is entry 4.
    EXPECT_EQ(QzEntityParser::ParseFace(texts[0], part.get()), faces.begin()[1]);
    EXPECT_EQ(QzEntityParser::ParseEdge(texts[1], part.get()), edges.begin()[4]);
    EXPECT_EQ(QzEntityParser::ParseEntity(QzEntityType_Entity, texts[2], part.get()), line);
}

// An assembly showing a part with a block through one component, and a mate connector on the
// second face of that component.
class ComponentIndexStringsTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        part = std::make_unique<QzPart>();
        ASSERT_TRUE(part->AddBody(vt::MakeBlock(1, 2, 3)));
        cvEntArray<cvEnt> faces;
        ASSERT_EQ(PK_BODY_ask_faces(part->AliveBodies().front(), faces.CountOut(), faces.DataOut()),
                  PK_ERROR_no_errors);
        // The second face, which the tests call face#2; the connector below is placed on it too.
        face = faces.begin()[1];
        assembly = std::make_unique<QzAssembly>();
        component = assembly->MakeSubComponent(part.get(), zRXform());
        ASSERT_NE(component, nullptr);
        // The component's address as seen from the assembly, which the tests pass as the context
        // of an id.
        componentText = QzEntityReference(component).GetIndexString(assembly.get());
        ASSERT_FALSE(componentText.empty());
        connector = new QzMateEntity(component, QzEntityRef_cvFace, face);
        ASSERT_TRUE(assembly->addMateConnector(connector, true));
        // A connector is named by its bare number, without a type prefix such as "body#".
        connectorText = std::to_string(connector->UUID());
    }
    void TearDown() override {
        // Taken down in the reverse order of setting up: the assembly's component refers to the
        // part, and the part needs the kernel session.
        assembly.reset();
        part.reset();
        EngineSessionTest::TearDown();
    }

    // Sends one id with one context through the assembly. Either may lead into the part, so the
    // tests parse the answer against the part.
    std::vector<std::string> Texts(const char* id, const char* context) {
        const char* ids[] = {id};
        const char* contexts[] = {context};
        return MakeEntityIndexStrings(assembly.get(), 1, ids, nullptr, contexts);
    }

    std::unique_ptr<QzPart> part;
    std::unique_ptr<QzAssembly> assembly;
    QzDocReference* component = nullptr;
    QzMateEntity* connector = nullptr;
    cvEnt face = 0;
    std::string componentText;
    std::string connectorText;
};

TEST_F(ComponentIndexStringsTest, IdsAreAddressedInTheDocumentOfTheirComponent) {
    const std::vector<std::string> inComponent = Texts("body#1-face#2", componentText.c_str());
    ASSERT_EQ(inComponent.size(), 1u);
    // Parsed against the part and not the assembly: the context has moved the address into the
    // component's document.
    EXPECT_EQ(QzEntityParser::ParseFace(inComponent[0], part.get()), face);
    // The assembly itself has no body.
    EXPECT_EQ(Texts("body#1-face#2", nullptr), std::vector<std::string>{""});
    // A connector brings its own component, whatever the context says.
    const std::vector<std::string> ofConnector = Texts(connectorText.c_str(), "");
    ASSERT_EQ(ofConnector.size(), 1u);
    // The connector was placed on this face, so its address has to be the face's own, even though
    // the context passed was empty.
    EXPECT_EQ(QzEntityParser::ParseFace(ofConnector[0], part.get()), face);

    // A component whose document changed since it was bound addresses nothing.
    ASSERT_TRUE(part->IncreaseVersion());
    // Makes sure the component really is outdated, since the empty texts below would otherwise
    // prove nothing about the version.
    ASSERT_NE(component->CSourceDocSite()->IsOutdated(), 0);
    // The same two calls that gave the face above. Both ways to the component, by context and by
    // connector, now give an empty text instead of an address in a changed document.
    EXPECT_EQ(Texts("body#1-face#2", componentText.c_str()), std::vector<std::string>{""});
    EXPECT_EQ(Texts(connectorText.c_str(), ""), std::vector<std::string>{""});
}

}  // namespace
