// Recorded features: the display name through the statuses, the owner rule, the kind, copies
// that own their record, and the replay dispatcher's refusals and per-replay results.
#include "interface/QzFeature.h"

#include "interface/FrameTestSupport.h"
#include "interface/QzDataProcessor.h"
#include "interface/QzFeatureReplay.h"

#include "document/QzPart.h"
#include "entity/QzTransactionDoc.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using P = QzDataProcessor;

// The exact text a replay logs when a record's parameters cannot be parsed. The wording is
// compared character by character, so it follows the log and not good grammar.
const std::string kParseLine = "\tError: Failed to parsing parameters!";

// Packs a sphere record that differs from the defaults in its radius alone. Nothing here deletes
// the returned pointer: each caller hands it straight to a QzFeature, which takes the record over.
QzData* SphereRecord(double radius) {
    P::CreateSolidSphere_params sphere;
    sphere.radius = radius;
    return P::CreateSolidSphere_params::Package(0, sphere);
}

// The document is asked for anew on each call, so a test sees the one user 1 works on at that
// moment.
class QzFeatureTest : public vt::StartedEngineTest {
protected:
    QzModelDoc* Doc() const { return QzModeler::ActiveModelDoc(1); }
};

TEST_F(QzFeatureTest, NameWithIdShowsTheNameTheReplayStatusAndTheViewNumber) {
    // A null name reads back as the empty text, and NameWithId then falls back to "feature". The 0
    // is the view number of a feature that was not added to a document.
    QzFeature unnamed(QzWebAPI_CreateSolidSphere, SphereRecord(1), nullptr);
    EXPECT_EQ(unnamed.Name(), "");
    EXPECT_EQ(unnamed.NameWithId(), "feature_0");
    EXPECT_TRUE(unnamed.Visible());
    EXPECT_EQ(unnamed.Owner(), nullptr);
    EXPECT_EQ(unnamed.Status(), QzFeature::kStatusNotReplayed);

    // The record is a sphere's although the operation is an extrusion. That does no harm here,
    // because this feature is named and numbered but not replayed.
    QzFeature* committed = new QzFeature(QzWebAPI_Extrude, SphereRecord(1), "Extrude");
    {
        // The inner braces end the transaction before the number is read. The success flag is set
        // last, so an assertion that leaves the test early also leaves the transaction unmarked.
        QzAutoBeginEndTransaction transaction(Doc(), "feature");
        ASSERT_TRUE(Doc()->addFeature(committed, true));
        transaction.succeeded = true;
    }
    const int number = committed->getWeb3dObjId();
    ASSERT_GT(number, 0);
    const std::string n = std::to_string(number);
    struct Case {
        std::uint32_t status;
        std::string expected;
    };
    // With number 5 the rows expect Extrude_5, Extrude_(s)_5, Extrude_(F)_5 and again Extrude_5.
    // The bare 7 in the last row shows that a status value without a mark reads like one not
    // replayed.
    const Case cases[] = {
        {QzFeature::kStatusNotReplayed, "Extrude_" + n},
        {QzFeature::kStatusReplayed, "Extrude_(s)_" + n},
        {QzFeature::kStatusReplayFailed, "Extrude_(F)_" + n},
        {7, "Extrude_" + n},
    };
    for (const Case& c : cases) {
        committed->SetStatus(c.status);
        EXPECT_EQ(committed->NameWithId(), c.expected) << c.status;
    }
}

TEST_F(QzFeatureTest, AnOwnerOnceSetIsReplacedOnlyAfterItIsCleared) {
    // Both parts are declared before the feature, so they are destroyed after it and the owner
    // pointer does not outlive its target.
    QzPart a;
    QzPart b;
    QzFeature feature(QzWebAPI_CreateSolidSphere, SphereRecord(1), "Sphere");
    EXPECT_TRUE(feature.setOwner(&a));
    EXPECT_FALSE(feature.setOwner(&b));
    EXPECT_EQ(feature.Owner(), &a);
    // Setting the present owner again counts as success. The refusal above is about replacing a
    // different owner, and clearing with null is what makes room for b.
    EXPECT_TRUE(feature.setOwner(&a));
    EXPECT_TRUE(feature.setOwner(nullptr));
    EXPECT_EQ(feature.Owner(), nullptr);
    EXPECT_TRUE(feature.setOwner(&b));
    EXPECT_EQ(feature.Owner(), &b);
}

TEST_F(QzFeatureTest, IsAFeatureATransactionalEntityAndAnEntityOnly) {
    const QzFeature feature(QzWebAPI_CreateSolidSphere, SphereRecord(1), "Sphere");
    EXPECT_EQ(QzFeature::ClassType(), QzEntityType_Feature);
    EXPECT_EQ(feature.GetEntityType(), QzEntityType_Feature);
    // Walks through the type values up to the count instead of picking a few, so a type added to
    // the enumeration is expected to answer false without a change here.
    for (int type = 0; type < kQzEntityTypeCount; ++type) {
        const bool kind = type == QzEntityType_Feature ||
                          type == QzEntityType_TransactionalEntity || type == QzEntityType_Entity;
        EXPECT_EQ(feature.IsKindOf(static_cast<QzEntityType_e>(type)), kind) << type;
    }
}

TEST_F(QzFeatureTest, ACopyOwnsARecordOfItsOwn) {
    // Held by pointer so that the original can be destroyed in the middle of the test while the
    // copy lives on.
    auto original =
        std::make_unique<QzFeature>(QzWebAPI_CreateSolidSphere, SphereRecord(2.5), "Sphere");
    // Status, visibility and owner are moved away from what a new feature starts with (not
    // replayed, visible, no owner). A copy that fell back to those starting values would fail
    // below.
    original->SetStatus(QzFeature::kStatusReplayFailed);
    original->SetVisible(false);
    ASSERT_TRUE(original->setOwner(Doc()));
    const QzFeature copy(*original);
    const std::string bytes = original->Request()->DataString();
    // This has to stop the test if the two share a record: after the reset the copy would
    // otherwise read freed memory.
    ASSERT_NE(copy.Request(), original->Request());
    original.reset();
    EXPECT_EQ(copy.Request()->DataString(), bytes);
    EXPECT_EQ(copy.APIid(), QzWebAPI_CreateSolidSphere);
    EXPECT_EQ(copy.Name(), "Sphere");
    EXPECT_EQ(copy.Status(), QzFeature::kStatusReplayFailed);
    EXPECT_FALSE(copy.Visible());
    EXPECT_EQ(copy.Owner(), Doc());
}

TEST_F(QzFeatureTest, RecordsThatCannotBeReplayedAnswerFalse) {
    struct Case {
        const char* name;
        QzData* record;
        // True for rows that get as far as parsing and fail there with kParseLine; false for rows
        // refused earlier, which log nothing.
        bool parseLine;
    };
    const Case cases[] = {
        {"no record", nullptr, false},
        {"3 bytes", vt::RecordOf(QzWebAPI_CreateSolidSphere, 3), false},
        {"id 0", vt::RecordOf(0, 48), false},
        {"id 30", vt::RecordOf(QzWebAPI_TestGetDoubleNumber, 12), false},
        {"id 31", vt::RecordOf(QzWebAPI_TestGetDoubleValues, 12), false},
        {"id 87", vt::RecordOf(87, 48), false},
        {"id -1", vt::RecordOf(-1, 48), false},
        {"47 bytes under id 4", vt::RecordOf(QzWebAPI_CreateSolidSphere, 47), true},
        {"a cut extrusion", vt::RecordOf(QzWebAPI_Extrude, 14), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The feature is built with the sphere operation in each row while the records carry other
        // ids, so the refusals follow the id inside the record. The feature takes the record over,
        // so one table entry serves one feature.
        const QzFeature feature(QzWebAPI_CreateSolidSphere, c.record, "Sphere");
        // Opened after the feature is built, so that the lines compared are those of Apply alone.
        vt::LogCursor cursor;
        EXPECT_FALSE(feature.Apply("/tmp/view"));
        EXPECT_EQ(cursor.NewLines(),
                  c.parseLine ? std::vector<std::string>{kParseLine} : std::vector<std::string>{});
    }
    // A whole sphere record replays through its request, which finds no document of user 1.
    const QzFeature sphere(QzWebAPI_CreateSolidSphere, SphereRecord(1), "Sphere");
    // Here the record parses and the false comes from the request itself. Its own log line tells
    // this case apart from the refusals above.
    vt::LogCursor cursor;
    EXPECT_FALSE(sphere.Apply("/tmp/view"));
    EXPECT_TRUE(cursor.Saw("\tNo active document is found."));
}

// A replay of the apply record that replays a nested feature, and a sphere replay that fails;
// each notes the directory it was given.
std::vector<std::string> gDirectories;
// The replays are plain functions without captures, so the test passes them the nested feature,
// and gets the directories back, through these globals.
const QzFeature* gNested = nullptr;

// The return value says that the record was parsed; the outcome goes into context.result. With the
// failing sphere, nested is false and the result becomes the recorded number 3, so the outer
// replay succeeds although the inner one failed.
bool ReplayNestedApply(QzDataReader& reader, QzReplayContext& context) {
    P::ApplyFeature_params record;
    if (!P::ApplyFeature_params::Parse(reader, record)) {
        return false;
    }
    gDirectories.push_back(context.viewDataDirectory);
    const bool nested = gNested->Apply("/inner");
    // Read a second time on purpose: a nested Apply that overwrote the shared context would show
    // "/inner" here.
    gDirectories.push_back(context.viewDataDirectory);
    context.result = nested ? 0 : record.number;
    return true;
}

// Notes its directory before answering 0, the failure value, so the nested call is known to have
// reached this function.
std::int64_t FailingSphere(const P::CreateSolidSphere_params&, const QzReplayContext& context) {
    gDirectories.push_back(context.viewDataDirectory);
    return 0;
}

// Installs replays for the test's scope and puts back what was there.
struct InstalledReplay {
    // In the initializer list "operation" is the parameter. SetReplay hands back the replay it
    // displaced, which the destructor installs again, also when an assertion leaves the test
    // early.
    InstalledReplay(QzWebAPI_ID operation, QzReplayFunction replay)
        : operation(operation), previous(SetReplay(operation, replay)) {}
    ~InstalledReplay() { SetReplay(operation, previous); }
    QzWebAPI_ID operation;
    QzReplayFunction previous;
};

TEST_F(QzFeatureTest, ANestedReplayKeepsItsResultAndDirectoryToItself) {
    const InstalledReplay apply(QzWebAPI_ApplyFeature, &ReplayNestedApply);
    const InstalledReplay sphere(QzWebAPI_CreateSolidSphere,
                                 &ReplayRecord<P::CreateSolidSphere_params, &FailingSphere>);
    P::ApplyFeature_params record;
    record.number = 3;
    // A directory stored in the record that must not turn up in the result: the one given to Apply
    // is what the replay has to see.
    record.viewDataDirectory = "/recorded";
    const QzFeature outer(QzWebAPI_ApplyFeature, P::ApplyFeature_params::Package(0, record),
                          "Apply");
    const QzFeature inner(QzWebAPI_CreateSolidSphere, SphereRecord(1), "Sphere");
    // Set before outer.Apply, because ReplayNestedApply dereferences it without a check. The list
    // is cleared as well, since a global keeps its entries when the test is repeated in one
    // process.
    gNested = &inner;
    gDirectories.clear();
    EXPECT_TRUE(outer.Apply("/outer"));
    EXPECT_EQ(gDirectories, (std::vector<std::string>{"/outer", "/inner", "/outer"}));
}

}  // namespace
