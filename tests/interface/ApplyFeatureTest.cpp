// The exported replay of one feature: the count and the indexes outside the history, a recorded
// extrusion replayed on its reopened part, the calling user in place of the recorded one,
// replays that fail and leave the document as it was, hidden features and the assembly's
// count, and the replaying flag on every way out.
#include "assembly/QzAssembly.h"
#include "document/QzModelDocOptions.h"
#include "entity/QzTransactionDoc.h"
#include "interface/QzDataProcessor.h"
#include "interface/QzFeature.h"
#include "interface/QzFeatureReplay.h"
#include "interface/QzRequestRecording.h"
#include "interface/sketch/SketchRequestFixture.h"
#include "support/DocumentImage.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/TempDirectory.h"

#include <Varnholt/QzWeb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using P = QzDataProcessor;

// Expected for index 0 as well as for an index past the last feature still in force.
const std::string kNotFound = "\t[Error] The dest feature is not found!";

// Features reach the history in two ways. Real requests such as the one in ExtrudeDisc record
// themselves; AddFeature puts in a hand-made record where a test needs another user, a broken
// record or a feature whose shape was never built. The tests then replay by index, counted from 1,
// and compare bodies, status and log.
class ApplyFeatureTest : public vt::SketchRequestTest {
protected:
    // A disc sketch on the XY plane extruded 5 mm up: the part's one feature.
    void ExtrudeDisc() const {
        const std::int64_t sketch = BeginOnPlane(0);
        const double centre[2] = {0, 0};
        ASSERT_NE(QzWeb_CreateCircle2d_2d(1, nullptr, centre, 5), 0);
        // The sketch is ended first, and the extrusion then takes its id as text.
        ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, sketch, nullptr));
        const std::string id = std::to_string(sketch);
        const double up5[3] = {0, 0, 5};
        ASSERT_TRUE(QzWeb_Extrude(1, nullptr, id.c_str(), 0, nullptr, up5, nullptr));
    }

    // Adds the feature to the document's history in a transaction of its own.
    static QzFeature* AddFeature(QzModelDoc* document, QzFeature* feature) {
        QzAutoBeginEndTransaction transaction(document, "feature");
        // EXPECT and not ASSERT: ASSERT returns without a value, which does not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(document->addFeature(feature, true));
        // Set last, once the feature is in, because the transaction ends with this scope and the
        // flag has to be right by then.
        transaction.succeeded = true;
        return feature;
    }

    static double Volume(cvBody body) { return vt::ShapeVolume(vt::ShapeOfBody(body)); }
};

// The user comes last here, unlike in the request, so that most calls can leave it out. The answer
// is 1 for a replay that worked, 0 for one that failed or was refused, and -1 for a hidden
// feature.
int Apply(unsigned int index, int* count, const char* directory = nullptr, std::uint32_t user = 1) {
    return QzWeb_ApplyFeature(user, nullptr, index, count, directory);
}

TEST_F(ApplyFeatureTest, IndexesOutsideTheHistoryAnswerTheCountAndReplayNothing) {
    ExtrudeDisc();
    const double origin[3] = {0.05, 0, 0};
    const double axis[3] = {0, 0, 1};
    const double reference[3] = {1, 0, 0};
    const double sizes[3] = {10, 10, 10};
    ASSERT_NE(QzWeb_CreateSolidBox(1, nullptr, origin, axis, reference, sizes), 0);
    // The extrusion and the box count, the sketch does not. Indexes 1 and 2 are therefore in
    // range, and 3 is the first one past the end.
    ASSERT_EQ(Part()->getValidFeatures().size(), 2u);
    // The row without a count uses index 1, which is in range, so that only the null pointer can
    // be the reason for its refusal. Its own count field is not compared.
    struct Row {
        const char* what;
        unsigned int index;
        bool withCount;
        int count;
        std::string line;
    } rows[] = {
        {"index 0", 0, true, 2, kNotFound},
        {"past the end", 3, true, 2, kNotFound},
        {"far past the end", 0xFFFFFFFFu, true, 2, kNotFound},
        {"a null count", 1, false, 0, "\t[Error] The output count is null."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // No answer expected here is -7, so a count the request failed to write would show.
        int count = -7;
        vt::LogCursor cursor;
        EXPECT_DOCUMENT_UNCHANGED(*Part(),
                                  EXPECT_EQ(Apply(row.index, row.withCount ? &count : nullptr), 0));
        if (row.withCount) {
            EXPECT_EQ(count, row.count);
        }
        EXPECT_TRUE(vt::InOrder(
            vt::RequestLines(cursor),
            {"QzWeb_ApplyFeature", "{", "\t[Info] featureIndex = " + std::to_string(row.index), "",
             row.line, "}"}));
        // The index is refused before a replay is tried, so the log has no outcome line for it.
        EXPECT_FALSE(cursor.Saw("Apply Feature(" + std::to_string(row.index) + ") = Failed"));
    }

    // An undone feature is neither counted nor replayed.
    ASSERT_TRUE(Part()->Undo());
    int count = 0;
    vt::LogCursor cursor;
    // Index 2 was the box until the undo; with one feature left it is past the end.
    EXPECT_DOCUMENT_UNCHANGED(*Part(), EXPECT_EQ(Apply(2, &count), 0));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(cursor.Saw(kNotFound));

    // Without an active document the count is not written.
    count = -7;
    vt::LogCursor none;
    // User 2 is the one without a document. Index 1 would be in range on user 1's part.
    EXPECT_EQ(Apply(1, &count, nullptr, 2), 0);
    EXPECT_EQ(count, -7);
    EXPECT_TRUE(
        vt::InOrder(none.NewLines(), {"QzWeb_ApplyFeature", "{", "\t[Info] featureIndex = 1", "",
                                      "\tNo active document is found.", "}"}));
}

TEST_F(ApplyFeatureTest, ARecordedExtrusionReplaysOnItsReopenedPart) {
    ExtrudeDisc();
    // Measured before the part is saved, to compare with the body that the replay makes in the
    // reopened one.
    const double volume = Volume(Part()->AliveBodies().back());
    vt::TempDirectory folder;
    const std::string path = (folder / "extruded.qzdoc").string();
    std::string error;
    ASSERT_TRUE(Part()->SaveDocument(path, QzModelDocSaveModel_EmbedUnsaved, error)) << error;
    QzModelDoc* reopened = QzModelDoc::OpenDocument(path, error);
    ASSERT_NE(reopened, nullptr) << error;
    // The request works on the calling user's active document, so the reopened part has to take
    // that place before the replay.
    Activate(reopened);
    ASSERT_EQ(reopened->getValidFeatures().size(), 1u);
    // This feature was read back from the file, so its replay depends on what was saved and not on
    // the request made above.
    QzFeature* feature = reopened->getValidFeatures().front();
    const std::size_t bodies = reopened->AliveBodies().size();
    const std::size_t steps = reopened->UndoTransNames().size();
    const std::string views = (folder / "views").string();

    int count = 0;
    vt::LogCursor cursor;
    EXPECT_EQ(Apply(1, &count, views.c_str()), 1) << Joined(cursor);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(feature->Status(), QzFeature::kStatusReplayed);
    // The name carries the outcome: "_(s)_" after a replay that worked, "_(F)_" after one that
    // failed.
    EXPECT_NE(feature->NameWithId().find("_(s)_"), std::string::npos) << feature->NameWithId();
    EXPECT_TRUE(
        vt::InOrder(cursor.NewLines(),
                    {"QzWeb_ApplyFeature", "{", "\t[Info] featureIndex = 1", "",
                     "QzWeb_Extrude: Start ...", "QzWeb_Extrude: End.",
                     "Create 3D view data: " + views, "\t[Info] Apply Feature(1) = Success", "}"}))
        << Joined(cursor);
    // The replayed request ran as itself and recorded nothing.
    EXPECT_TRUE(cursor.Saw("QzWeb_Extrude: Start ..."));
    // The same single pointer as before: replaying adds no second feature to the history, and none
    // is left pending.
    EXPECT_EQ(reopened->getValidFeatures(), std::vector<QzFeature*>{feature});
    EXPECT_EQ(reopened->PendingFeature, nullptr);
    EXPECT_FALSE(reopened->ReplayingFeature);
    // A second disc of the same volume, undone like the request itself.
    ASSERT_EQ(reopened->AliveBodies().size(), bodies + 1);
    const cvBody made = reopened->AliveBodies().back();
    EXPECT_TRUE(vt::IsValidBody(made));
    EXPECT_NEAR(Volume(made), volume, volume * 1e-6);
    // The whole replay is one undo step, which is why the single Undo below brings the body count
    // back.
    EXPECT_EQ(reopened->UndoTransNames().size(), steps + 1);
    // The view files once, by the replay and not by the replayed request.
    EXPECT_EQ(cursor.Count("Create 3D view data: " + views), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "views" / "0" / "model.js"));
    ASSERT_TRUE(reopened->Undo());
    EXPECT_EQ(reopened->AliveBodies().size(), bodies);
}

TEST_F(ApplyFeatureTest, AFeatureRecordedByAnotherUserReplaysForTheCallingUser) {
    P::CreateSolidSphere_params sphere;
    sphere.radius = 2;
    // User 7 has no document: a replay as the recorded user would find none.
    AddFeature(Part(),
               new QzFeature(QzWebAPI_CreateSolidSphere, PackageRecorded(sphere, 7), "Sphere"));
    const std::size_t bodies = Part()->AliveBodies().size();
    int count = 0;
    EXPECT_EQ(Apply(1, &count), 1);
    // AddFeature stores only the record and builds no sphere, so the one new body can only come
    // from the replay.
    ASSERT_EQ(Part()->AliveBodies().size(), bodies + 1);
    EXPECT_TRUE(vt::IsValidBody(Part()->AliveBodies().back()));
    EXPECT_EQ(Part()->getValidFeatures().size(), 1u);
}

TEST_F(ApplyFeatureTest, AFailedReplayMarksTheFeatureAndLeavesTheDocumentAsItWas) {
    ExtrudeDisc();
    P::Extrude_params gone;
    gone.bodyId = "999999";
    // The path is a usable 5 along z, which leaves the missing body as the only thing wrong with
    // this record.
    gone.pathVector[2] = 5;
    // The fourth feature once the rows before it are added: its own index.
    P::ApplyFeature_params itself;
    itself.number = 4;
    // An empty line means that the row asks for no particular message beyond the common "Failed"
    // line.
    struct Row {
        const char* what;
        QzWebAPI_ID operation;
        QzData* record;
        std::string line;
    } rows[] = {
        {"the body is gone", QzWebAPI_Extrude, PackageRecorded(gone, 1), ""},
        {"a record cut short", QzWebAPI_Extrude, vt::RecordOf(QzWebAPI_Extrude, 14),
         "\tError: Failed to parsing parameters!"},
        {"a feature that applies itself", QzWebAPI_ApplyFeature, PackageRecorded(itself, 1),
         "\t[Error] A feature cannot be applied while the document replays one."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QzFeature* feature = AddFeature(Part(), new QzFeature(row.operation, row.record, "F"));
        // The new feature is the last one, so the size is its index: 2, 3 and 4 for the three
        // rows, after the extrusion at 1. The third row's record thus names its own feature.
        const unsigned int index = static_cast<unsigned int>(Part()->getValidFeatures().size());
        int count = 0;
        vt::LogCursor cursor;
        // The status is the one thing a failed replay changes.
        feature->SetStatus(QzFeature::kStatusReplayFailed);
        // With the failed status set beforehand, the replay has nothing left to change, and the
        // whole document can be compared.
        EXPECT_DOCUMENT_UNCHANGED(*Part(), EXPECT_EQ(Apply(index, &count, "/nonexistent/x"), 0));
        EXPECT_EQ(feature->Status(), QzFeature::kStatusReplayFailed);
        // The second call starts from another status, to show that the request itself sets the
        // failed one.
        feature->SetStatus(QzFeature::kStatusNotReplayed);
        EXPECT_EQ(Apply(index, &count), 0);
        EXPECT_EQ(feature->Status(), QzFeature::kStatusReplayFailed);
        EXPECT_NE(feature->NameWithId().find("_(F)_"), std::string::npos);
        EXPECT_EQ(count, static_cast<int>(index));
        EXPECT_TRUE(cursor.Saw("\t[Info] Apply Feature(" + std::to_string(index) + ") = Failed"));
        if (!row.line.empty()) {
            EXPECT_TRUE(cursor.Saw(row.line)) << Joined(cursor);
        }
        // The first call did name a view folder, but a failed replay writes no view files.
        EXPECT_EQ(cursor.Count("Create 3D view data: /nonexistent/x"), 0);
        EXPECT_FALSE(Part()->ReplayingFeature);
    }
}

TEST_F(ApplyFeatureTest, AHiddenFeatureAnswersMinusOneAndReplaysNothing) {
    ExtrudeDisc();
    QzFeature* feature = Part()->getValidFeatures().front();
    feature->SetVisible(false);
    int count = 0;
    vt::LogCursor cursor;
    EXPECT_DOCUMENT_UNCHANGED(*Part(), EXPECT_EQ(Apply(1, &count), -1));
    EXPECT_EQ(count, 1);
    // Hidden is not a failure: the feature is still counted, but its status stays as it was.
    EXPECT_EQ(feature->Status(), QzFeature::kStatusNotReplayed);
    EXPECT_FALSE(cursor.Saw("QzWeb_Extrude: Start ..."));
    EXPECT_TRUE(vt::InOrder(vt::RequestLines(cursor),
                            {"QzWeb_ApplyFeature", "{", "\t[Info] featureIndex = 1", "", "}"}));
    // Searching for the fragment rules out both outcomes, "Success" and "Failed", whatever the
    // index.
    for (const std::string& line : cursor.NewLines()) {
        EXPECT_EQ(line.find("Apply Feature("), std::string::npos) << line;
    }
}

TEST_F(ApplyFeatureTest, AnAssemblyCountsNegativeBeforeItsLastFeature) {
    auto* assembly = new QzAssembly();
    Activate(assembly);
    for (int i = 0; i < 3; ++i) {
        P::CreateSolidSphere_params sphere;
        sphere.radius = 1;
        // Hidden, so that the count is all the request does.
        AddFeature(assembly,
                   new QzFeature(QzWebAPI_CreateSolidSphere, PackageRecorded(sphere, 1), "Sphere"))
            ->SetVisible(false);
    }
    // The size of the count is the number of features, hidden ones included, and its sign tells
    // whether the last was asked for: with three features, indexes 1 and 2 give -3 and index 3
    // gives 3.
    struct Row {
        unsigned int index;
        int count;
    } rows[] = {{1, -3}, {2, -3}, {3, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        int count = 0;
        EXPECT_EQ(Apply(row.index, &count), -1);
        EXPECT_EQ(count, row.count);
    }
}

// The extrusion's replay, thrown out of.
bool ThrowingReplay(QzDataReader&, QzReplayContext&) {
    // Leaves by an exception, where the failed replays above come back with an answer.
    throw std::runtime_error("replay");
}

TEST_F(ApplyFeatureTest, TheReplayingFlagIsRestoredOnEveryWayOut) {
    ExtrudeDisc();
    int count = 0;
    EXPECT_EQ(Apply(1, &count), 1);
    EXPECT_FALSE(Part()->ReplayingFeature);

    // The replay function is set by operation and not by document, so the previous one is kept to
    // be put back.
    const QzReplayFunction previous = SetReplay(QzWebAPI_Extrude, &ThrowingReplay);
    vt::LogCursor cursor;
    EXPECT_EQ(Apply(1, &count), 0);
    // Put back before the ASSERT below, which could leave the test early and let later extrusion
    // replays throw.
    SetReplay(QzWebAPI_Extrude, previous);
    EXPECT_FALSE(Part()->ReplayingFeature);
    // The exception must also release the API lock, or requests from other threads would wait on
    // it.
    EXPECT_TRUE(vt::ApiMutexFreeForOtherThreads());
    const std::vector<std::string> lines = cursor.NewLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(vt::Has(lines, "Unknown exception occurs."));
    // The exception skips the normal end of the request, so the closing brace of its log block is
    // not written.
    EXPECT_FALSE(vt::Has(lines, "}"));

    // Asked for while the document replays: refused, the flag left set.
    Part()->ReplayingFeature = true;
    EXPECT_DOCUMENT_UNCHANGED(*Part(), EXPECT_EQ(Apply(1, &count), 0));
    // The request clears only a flag it set itself. This one was set before the call, so it must
    // survive the refusal.
    EXPECT_TRUE(Part()->ReplayingFeature);
    Part()->ReplayingFeature = false;
}

}  // namespace
