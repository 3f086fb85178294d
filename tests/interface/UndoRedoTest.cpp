// The undo and redo request: the counts it reports, the guard of an open sketch, the sketch
// solved again after a step, the assembly solver's full calculation and the refusals.
#include "interface/sketch/SketchRequestFixture.h"
#include "support/DocumentImage.h"

#include "assembly/QzAssembly.h"
#include "sketch/QzProfile.h"

#include <memory>

namespace {

// Drives the undo and redo request on live documents and checks what it reports and what it leaves
// untouched. Each test first brings a part or an assembly into a known state, through named steps,
// a sketch or a solver, then calls QzWeb_UndoRedo for user 1, where mode 1 undoes and mode 2
// redoes. Calls within a test build on each other: each expected count follows from the steps
// taken before it. Entities are looked up again by id after a step, since an undone one may be
// gone or only marked.
class UndoRedoTest : public vt::SketchRequestTest {
protected:
    // Three committed steps on the part, the last one undone.
    static void ThreeUndoStepsAndOneRedo(QzPart* part) {
        // Four steps are committed and the undo below takes "Four" back, which leaves 3 to undo
        // and 1 to redo, the counts the tests start from.
        for (const char* name : {"One", "Two", "Three", "Four"}) {
            QzAutoBeginEndTransaction step(part, name, false, true);
            part->SetName(name);
            step.succeeded = true;
        }
        ASSERT_TRUE(part->Undo());
    }

    static std::int64_t LineIn(std::int64_t sketch) {
        const double s[3] = {10, 10, 0};
        const double e[3] = {30, 20, 0};
        return QzWeb_CreateLine2d(1, nullptr, sketch, s, e);
    }
};

// The lists start at 3 and 1. The undo reports 3 and 1 and leaves 2 and 2; the redo reports 2 and
// 2 and restores 3 and 1, so the part's own count matches the one taken first.
TEST_F(UndoRedoTest, CountsAreThoseBeforeTheStep) {
    QzPart* part = Part();
    ThreeUndoStepsAndOneRedo(part);
    int counts[2] = {-1, -1};
    const std::size_t undos = part->NumberOfUndoTransactions();
    ASSERT_TRUE(QzWeb_UndoRedo(1, nullptr, 1, counts, nullptr));
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 1);
    ASSERT_TRUE(QzWeb_UndoRedo(1, nullptr, 2, counts, nullptr));
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(part->NumberOfUndoTransactions(), undos);
    // A null counts pointer is allowed.
    EXPECT_TRUE(QzWeb_UndoRedo(1, nullptr, 2, nullptr, nullptr));
}

TEST_F(UndoRedoTest, OtherModesAndEmptyListsAnswerFalse) {
    QzPart* part = Part();
    ThreeUndoStepsAndOneRedo(part);
    int counts[2] = {-1, -1};
    // The -1 values are overwritten in the first pass, which shows that a refused mode still fills
    // in the counts.
    for (std::uint32_t mode : {0u, 3u}) {
        SCOPED_TRACE(mode);
        EXPECT_DOCUMENT_UNCHANGED(*part,
                                  EXPECT_FALSE(QzWeb_UndoRedo(1, nullptr, mode, counts, nullptr)));
        EXPECT_EQ(counts[0], 3);
        EXPECT_EQ(counts[1], 1);
    }
    // This uses up the single redo step, so the next redo has nothing to do, answers false and
    // reports 0.
    ASSERT_TRUE(QzWeb_UndoRedo(1, nullptr, 2, nullptr, nullptr));
    EXPECT_FALSE(QzWeb_UndoRedo(1, nullptr, 2, counts, nullptr));
    EXPECT_EQ(counts[1], 0);
}

TEST_F(UndoRedoTest, AnOpenSketchKeepsItsBegin) {
    QzPart* part = Part();
    const std::int64_t sketch = BeginOnPlane(0);
    vt::LogCursor cursor;
    EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_FALSE(QzWeb_UndoRedo(1, nullptr, 1, nullptr, nullptr)));
    EXPECT_TRUE(
        vt::Has(vt::RequestLines(cursor), "\tForbidden to undo transactions before sketching!"));

    const std::int64_t line = LineIn(sketch);
    ASSERT_NE(line, 0);
    vt::LogCursor undo;
    ASSERT_TRUE(QzWeb_UndoRedo(1, nullptr, 1, nullptr, nullptr));
    // Both outcomes of an undone creation are accepted: the id finds nothing, or finds an entity
    // marked undone.
    EXPECT_TRUE(QzModeler::GetQzEntity(line) == nullptr ||
                static_cast<QzTransactionalEntity*>(QzModeler::GetQzEntity(line))->Undone());
    EXPECT_TRUE(vt::Has(vt::RequestLines(undo), "solveMates: tryNo = 1"));
    EXPECT_EQ(part->getActiveSketch(), Sketch2d(sketch));
    // Now at the begin again: refused; a redo is never refused for an open sketch.
    EXPECT_FALSE(QzWeb_UndoRedo(1, nullptr, 1, nullptr, nullptr));
    EXPECT_TRUE(QzWeb_UndoRedo(1, nullptr, 2, nullptr, nullptr));
    EXPECT_FALSE(static_cast<QzTransactionalEntity*>(QzModeler::GetQzEntity(line))->Undone());
}

TEST_F(UndoRedoTest, AnEndedSketchUndoesAsOneStep) {
    QzPart* part = Part();
    const std::size_t undos = part->NumberOfUndoTransactions();
    const std::int64_t sketch = BeginOnPlane(0);
    ASSERT_NE(LineIn(sketch), 0);
    ASSERT_NE(LineIn(sketch), 0);
    ASSERT_TRUE(QzWeb_EndSketch(1, nullptr, sketch, nullptr));
    int counts[2] = {0, 0};
    ASSERT_TRUE(QzWeb_UndoRedo(1, nullptr, 1, counts, nullptr));
    // The begin, both lines and the end count as one step, so the list is just one longer than
    // before the sketch.
    EXPECT_EQ(counts[0], static_cast<int>(undos) + 1);
    EXPECT_TRUE(Sketch2d(sketch) == nullptr || Sketch2d(sketch)->Undone());
    ASSERT_TRUE(QzWeb_UndoRedo(1, nullptr, 2, counts, nullptr));
    EXPECT_EQ(counts[1], 1);
    ASSERT_NE(Sketch2d(sketch), nullptr);
    EXPECT_FALSE(Sketch2d(sketch)->Undone());
}

TEST_F(UndoRedoTest, AnOpen3dSketchIsGuardedToo) {
    QzPart* part = Part();
    // The sketch is opened directly on the part; the inner scope closes its transaction before the
    // undo is requested.
    auto* sketch = new QzSketch3d();
    {
        QzAutoBeginEndTransaction begin(part, "Create 3d Sketch", false, false);
        part->activateSketchEnv(sketch);
        part->addSketch(sketch);
        part->LogInsert(sketch);
    }
    vt::LogCursor cursor;
    EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_FALSE(QzWeb_UndoRedo(1, nullptr, 1, nullptr, nullptr)));
    EXPECT_TRUE(
        vt::Has(vt::RequestLines(cursor), "\tForbidden to undo transactions before sketching!"));
    EXPECT_EQ(part->getActiveSketch(), sketch);
    EXPECT_FALSE(sketch->Undone());
}

TEST_F(UndoRedoTest, AnAssemblysSolverIsAskedForAFullCalculation) {
    auto* assembly = new QzAssembly();
    Activate(assembly);
    auto solver = std::make_unique<QzAsmSolver::QzSolver3DBase>();
    // The solver moves into the assembly below, so this plain pointer is kept to read its flag
    // afterwards.
    QzAsmSolver::QzSolver3DBase* slot = solver.get();
    assembly->SetAsmSolver(std::move(solver));
    ASSERT_FALSE(slot->NeedFullCalculate());
    // Nothing to undo: false, but the solver still starts over.
    EXPECT_FALSE(QzWeb_UndoRedo(1, nullptr, 1, nullptr, nullptr));
    EXPECT_TRUE(slot->NeedFullCalculate());
}

TEST_F(UndoRedoTest, AnAssemblyWithoutASolverHasAnEmptySlot) {
    QzAssembly assembly;
    EXPECT_EQ(assembly.AsmSolver(), nullptr);
}

}  // namespace
