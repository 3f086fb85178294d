// Kernel arrays, partition marks, the guarded-operation rollback, partitions and the dummy
// partition, on a real kernel session.
#include "kernel/pkMemory.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeFactory.h"

#include "kernel/PkMarkGuard.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzModeler.h"
#include "kernel/QzPartition.h"

#include <stdexcept>
#include <string>

namespace {

using vt::KernelSessionTest;

// Turns the next kernel error into a serious one, as a broken session would report it.
PK_ERROR_code_t EscalatingHandler(PK_ERROR_sf_t* error) {
    // The severity is overwritten before PkErrorHandler sees the record, so the handler takes the
    // path for serious errors whatever severity the kernel gave.
    error->severity = PK_ERROR_serious;
    return PkErrorHandler(error);
}

// The kernel takes a plain function pointer, which cannot capture a local, so the count lives at
// namespace scope. A test has to zero it before it installs CountingHandler.
int errorsSeen = 0;
// Hands the code straight back instead of passing the error to PkErrorHandler, so an error leaves
// its trace only in the count and in the failing call's return code.
PK_ERROR_code_t CountingHandler(PK_ERROR_sf_t* error) {
    ++errorsSeen;
    return error->code;
}

// The handler stays registered after this returns, so a test that installs its own has to call
// this again with PkErrorHandler when it is done.
void UseHandler(PK_ERROR_handler_f handler) {
    PK_ERROR_frustrum_t errors;
    errors.handler_fn = handler;
    PK_ERROR_register_callbacks(errors);
}

TEST(PkMemoryTest, AllocateHoldsZeroedKernelMemoryAndEmptyCountsAreMinusOne) {
    pkMemory<double> values;
    EXPECT_EQ(values.Count(), -1);
    // Zero and a negative size both lead to the empty state, whose count is -1 and not 0. Code
    // that compares Count() with 0 to detect an empty array would therefore miss it.
    for (int empty : {0, -4}) {
        values.Allocate(empty);
        EXPECT_EQ(values.Count(), -1);
        EXPECT_EQ(values.Data(), nullptr);
    }
    values.Allocate(5);
    ASSERT_EQ(values.Count(), 5);
    for (double value : values)
        EXPECT_EQ(value, 0.0);
    values[4] = 2.5;
    values.Allocate(2);  // passes through empty: the old block is freed first
    EXPECT_EQ(values.Count(), 2);
    EXPECT_EQ(values[1], 0.0);
}

TEST_F(KernelSessionTest, KernelArraysTakeWhatTheKernelAllocates) {
    const cvBody body = vt::MakeBlock(1, 1, 1);
    cvEntArray<cvFace> faces;
    // CountOut and DataOut let the kernel write its count and its array straight into the owner,
    // which from then on has to free that array.
    ASSERT_EQ(PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    EXPECT_EQ(faces.Size(), 6);
    PK_CLASS_t faceClass = 0;
    PK_ENTITY_ask_class(faces.Tag(0), &faceClass);
    EXPECT_EQ(faceClass, PK_CLASS_face);
    // Asking again through the same owner frees the first answer (ASan would see a leak).
    ASSERT_EQ(PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
    EXPECT_EQ(faces.Size(), 6);
}

TEST_F(KernelSessionTest, GuardRollsBackOnlyWhenAskedAndAlwaysDeletesItsMark) {
    // The tags are declared outside the scopes because they are examined after the guards are
    // gone.
    cvBody kept = 0, dropped = 0;
    cvPMark keptMark = 0, droppedMark = 0;
    {
        PkMarkGuard guard;
        keptMark = guard.Mark();
        ASSERT_NE(keptMark, 0);
        kept = vt::MakeBlock(1, 1, 1);
    }
    {
        PkMarkGuard guard;
        droppedMark = guard.Mark();
        dropped = vt::MakeBlock(1, 1, 1);
        // This only sets a flag. The body is still alive here and disappears when the guard's
        // destructor goes back to the mark at the closing brace.
        guard.SetRollbackOnExit(true);
    }
    EXPECT_TRUE(vt::IsAlive(kept));
    EXPECT_FALSE(vt::IsAlive(dropped));
    for (cvPMark mark : {keptMark, droppedMark}) {
        // Starts as true so that a query which writes nothing fails the test instead of passing
        // it.
        PK_LOGICAL_t isMark = PK_LOGICAL_true;
        PK_PMARK_is(mark, &isMark);
        EXPECT_EQ(isMark, PK_LOGICAL_false);
    }
}

TEST_F(KernelSessionTest, FailedGuardedOperationRollsBack) {
    struct Case {
        const char* name;
        bool answer;
        bool rollbackOnFailure;
        bool bodyStays;
    } cases[] = {
        {"success keeps the change", true, true, true},
        {"failure rolls back", false, true, false},
        {"failure without rollback keeps the change", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives outside the lambda so that the tag can still be asked about after a rollback has
        // removed the body.
        cvBody body = 0;
        const vt::PartitionImage before = vt::TakePartitionImage(partition_);
        const bool succeeded = RunUnderPMark(
            [&] {
                body = vt::MakeBlock(1, 1, 1);
                return c.answer;
            },
            c.rollbackOnFailure);
        EXPECT_EQ(succeeded, c.answer);
        EXPECT_EQ(vt::IsAlive(body), c.bodyStays);
        // The images are compared only for the case that rolls back. In the other two the new
        // block stays in the partition, so the image taken before cannot match.
        if (!c.bodyStays) {
            EXPECT_TRUE(vt::SameImage(before, vt::TakePartitionImage(partition_)));
        }
    }
}

TEST_F(KernelSessionTest, SeriousErrorInsideGuardedOperationRollsBackAndAnswersFalse) {
    cvBody body = 0;
    // Stays false if the serious error leaves the lambda at the failing call, so that the
    // statements after that call never run.
    bool reachedAfterError = false;
    UseHandler(EscalatingHandler);
    // Starts as true, so the false expected below can only come from the answer of RunUnderPMark,
    // although the lambda itself would have returned true.
    bool succeeded = true;
    EXPECT_PARTITION_UNCHANGED(partition_,
                               succeeded = RunUnderPMark([&] {
                                   body = vt::MakeBlock(1, 1, 1);
                                   PK_CLASS_t cls = 0;
                                   PK_ENTITY_ask_class(
                                       987654, &cls);  // not an entity: the kernel raises an error
                                   reachedAfterError = true;
                                   return true;
                               }));
    // The usual handler returns before the checks below, so that errors from later kernel calls
    // are no longer made serious.
    UseHandler(PkErrorHandler);
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(reachedAfterError);
    // A tag other than 0 proves that the block was made before the error. Without this check, a
    // body that never existed would pass for one that was rolled back.
    EXPECT_NE(body, 0);
    EXPECT_FALSE(vt::IsAlive(body));
}

TEST_F(KernelSessionTest, GuardWhoseMarkWasRolledOverLeavesItAlone) {
    PK_SESSION_set_roll_forward(PK_LOGICAL_false);
    errorsSeen = 0;
    UseHandler(CountingHandler);
    {
        // The order matters: the outer mark comes before the first block and the inner mark after
        // it, so going back to the outer mark passes over the inner one.
        PkMarkGuard outer;
        vt::MakeBlock(1, 1, 1);
        {
            PkMarkGuard inner;
            vt::MakeBlock(1, 1, 1);
            // Going back before the inner mark removes it without roll-forward.
            ASSERT_TRUE(outer.Rollback());
            PK_LOGICAL_t isMark = PK_LOGICAL_true;
            PK_PMARK_is(inner.Mark(), &isMark);
            ASSERT_EQ(isMark, PK_LOGICAL_false);
        }
    }
    // Both guards have been destroyed by now with CountingHandler still in place, so an attempt by
    // the inner guard to delete its vanished mark would have been counted. Putting the handler
    // back any earlier would hide that.
    UseHandler(PkErrorHandler);
    EXPECT_EQ(errorsSeen, 0);
}

TEST_F(KernelSessionTest, GotoPMarkMovesBackAndForwardAndDeletePMarkAnswersTheKernel) {
    // Roll-forward keeps the later mark when the partition goes back. Without it, going to the
    // first mark would remove the second, and the move forward below would have nowhere to go.
    PK_SESSION_set_roll_forward(PK_LOGICAL_true);
    cvPMark before = 0, after = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(partition_, &before), PK_ERROR_no_errors);
    const cvBody body = vt::MakeBlock(1, 1, 1);
    ASSERT_EQ(PK_PARTITION_make_pmark(partition_, &after), PK_ERROR_no_errors);

    EXPECT_TRUE(GotoPMark(before));
    EXPECT_FALSE(vt::IsAlive(body));
    EXPECT_TRUE(GotoPMark(after));
    EXPECT_TRUE(vt::IsAlive(body));

    EXPECT_TRUE(DeletePMark(after));
    // The first call removed the mark, so the same tag now gives false, both for a second deletion
    // and for a move to it.
    EXPECT_FALSE(DeletePMark(after));
    EXPECT_FALSE(GotoPMark(after));
}

TEST_F(KernelSessionTest, ResultGuardsFreeAndZeroTheRecordsOfAnOperation) {
    const cvBody target = vt::MakeBlock(2, 2, 2);
    const cvBody tool = vt::MakeBlock(1, 1, 1);
    // Both records outlive their guards, so their fields can be read once the guards have freed
    // the contents.
    PK_TOPOL_track_r_t tracking;
    PK_boolean_r_t results;
    {
        // The guards are set up before the operation, so whatever it returns is freed even if the
        // assertion below leaves the test early.
        PkResultGuard<PK_TOPOL_track_r_t, PK_TOPOL_track_r_f> trackingGuard(tracking);
        PkResultGuard<PK_boolean_r_t, PK_boolean_r_f> resultsGuard(results);
        PK_BODY_boolean_o_t options;
        ASSERT_EQ(PK_BODY_boolean_2(target, 1, &tool, &options, &tracking, &results),
                  PK_ERROR_no_errors);
        EXPECT_EQ(results.result, PK_boolean_result_success_c);
        EXPECT_GT(results.bodies.length, 0);
    }
    EXPECT_EQ(results.bodies.array, nullptr);
    EXPECT_EQ(results.bodies.length, 0);
    EXPECT_EQ(tracking.n_track_records, 0);
}

TEST_F(KernelSessionTest, GeneralTopologyGuardPutsTheSettingBack) {
    for (PK_LOGICAL_t start : {PK_LOGICAL_false, PK_LOGICAL_true}) {
        PK_SESSION_set_general_topology(start);
        {
            GeneralTopologyGuard guard;
            // Sets the opposite of the starting value, so the guard has something to undo in both
            // rounds of the loop.
            PK_SESSION_set_general_topology(start ? PK_LOGICAL_false : PK_LOGICAL_true);
        }
        // 2 is neither logical value, so a query that leaves the variable untouched cannot match
        // either start.
        PK_LOGICAL_t now = 2;
        PK_SESSION_ask_general_topology(&now);
        EXPECT_EQ(now, start);
    }
}

TEST_F(KernelSessionTest, MakeCurrentSwitchesAndPutsThePreviousPartitionBack) {
    cvPartition other = 0;
    ASSERT_EQ(PK_PARTITION_create_empty(&other), PK_ERROR_no_errors);
    // The wrapper owns the partition and deletes it from the kernel in its destructor, unless
    // Release is called first.
    QzPartition document(other);
    QzPartition alreadyCurrent(partition_);
    {
        PartitionSwitch guard = document.MakeCurrent();
        EXPECT_EQ(vt::CurrentPartition(), other);
        EXPECT_EQ(guard.Previous(), partition_);
    }
    EXPECT_EQ(vt::CurrentPartition(), partition_);
    {
        // Switching to the partition that is already current still gives a guard, whose previous
        // partition is that same one, so its end changes nothing.
        PartitionSwitch guard = alreadyCurrent.MakeCurrent();
        EXPECT_EQ(vt::CurrentPartition(), partition_);
        EXPECT_EQ(guard.Previous(), partition_);
    }
    EXPECT_EQ(vt::CurrentPartition(), partition_);
    alreadyCurrent.Release();  // the fixture's partition goes with the session
}

TEST_F(KernelSessionTest, DummyPartitionNeedsTheEngineAndIsReusedWhileItExists) {
    ASSERT_EQ(QzModeler::DefaultModeler(), nullptr);
    EXPECT_FALSE(QzModeler::SwitchToDummyPartition());

    ASSERT_TRUE(QzModeler::CreateEngineObject());
    ASSERT_TRUE(QzModeler::SwitchToDummyPartition());
    const cvPartition dummy = QzModeler::DummyPartition();
    EXPECT_NE(dummy, 0);
    EXPECT_NE(dummy, partition_);
    EXPECT_EQ(vt::CurrentPartition(), dummy);

    // Leaves the dummy partition so that the next call has a real switch to make. Getting the same
    // tag again shows that no second dummy was created.
    PK_PARTITION_set_current(partition_);
    ASSERT_TRUE(QzModeler::SwitchToDummyPartition());
    EXPECT_EQ(QzModeler::DummyPartition(), dummy);

    // A dummy partition that the kernel lost (a new session) is made afresh.
    PK_PARTITION_set_current(partition_);
    PK_PARTITION_delete_o_t options;
    ASSERT_EQ(PK_PARTITION_delete(dummy, &options), PK_ERROR_no_errors);
    ASSERT_TRUE(QzModeler::SwitchToDummyPartition());
    EXPECT_NE(QzModeler::DummyPartition(), dummy);
    // The engine object is shared by the whole process. The test above starts by asserting that
    // there is none, so each test that creates one has to destroy it.
    QzModeler::DestroyEngineObject();
}

TEST_F(KernelSessionTest, DeletingADocumentPartitionLeavesTheDummyCurrent) {
    ASSERT_TRUE(QzModeler::CreateEngineObject());
    cvPartition tag = 0;
    cvBody body = 0;
    {
        cvPartition made = 0;
        ASSERT_EQ(PK_PARTITION_create_empty(&made), PK_ERROR_no_errors);
        QzPartition document(made);
        // The tag is copied out because the wrapper is gone by the time the kernel is asked about
        // it.
        tag = document.Tag();
        // Makes the document's partition current, so the block lands in it and the destructor has
        // to delete the partition that is in use.
        PK_PARTITION_set_current(tag);
        body = vt::MakeBlock(1, 1, 1);  // a partition that is not empty is deleted all the same
    }
    PK_LOGICAL_t isPartition = PK_LOGICAL_true;
    PK_PARTITION_is(tag, &isPartition);
    EXPECT_EQ(isPartition, PK_LOGICAL_false);
    EXPECT_FALSE(vt::IsAlive(body));
    // The destructor moved the session to the dummy partition, which is why this test needs an
    // engine object.
    EXPECT_EQ(vt::CurrentPartition(), QzModeler::DummyPartition());
    QzModeler::DestroyEngineObject();
}

}  // namespace
