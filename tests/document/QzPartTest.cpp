// The part document: its sketch map and the sketch environment over the transactions (a whole
// sketch undoes as one step, an abandoned one is rolled back), and sketch walks and indexes.
#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"

#include "document/QzPart.h"
#include "sketch/QzSketchBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using vt::EngineSessionTest;

// Checks how a part's undo history and sketch map behave when steps run inside a sketch
// environment. SetUp makes a new part for each test once the engine session is up, and Step and
// BeginSketch then drive it as editing requests would. A sketch is closed with
// deactivateSketchEnv, where true keeps it and false abandons it, or by activating another one.
// Tests take the undo count or names before the sketch and compare them afterwards, so they don't
// depend on what a new part starts with.
class QzPartTest : public EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        part = std::make_unique<QzPart>();
    }
    // The part goes first, while the engine session it was made in is still up; this is the
    // reverse of SetUp.
    void TearDown() override {
        part.reset();
        EngineSessionTest::TearDown();
    }

    // One editing step in a transaction of its own, as each sketch request makes: it adds a
    // reference plane.
    QzRefPlane* Step(const char* name) {
        // The guard closes the transaction when it leaves scope, after the return value is taken.
        // Its success flag is set last, once the plane is in the part.
        QzAutoBeginEndTransaction guard(part.get(), name);
        auto* plane = new QzRefPlane(zRcbPlane());
        EXPECT_TRUE(part->AddRefPlane(plane));
        guard.succeeded = true;
        return plane;
    }

    // Begins a sketch as the sketch-begin request does: the sketch is made and entered inside
    // the transaction "Create 2d Sketch", which stays open while the environment opens.
    QzSketch2d* BeginSketch() {
        // No EndTransaction follows in this helper. The caller has to close the sketch
        // environment, or activate another sketch, to finish what is begun here.
        part->BeginTransaction("Create 2d Sketch");
        auto* sketch = new QzSketch2d();
        EXPECT_TRUE(part->addSketch(sketch));
        part->LogInsert(sketch);
        EXPECT_TRUE(part->activateSketchEnv(sketch));
        return sketch;
    }

    // RecentTransaction fills two counts, and only the first is used here. Callers compare it with
    // an earlier reading.
    int PlainUndoSteps() const {
        int counts[2] = {0, 0};
        part->RecentTransaction(counts);
        return counts[0];
    }

    std::unique_ptr<QzPart> part;
};

TEST_F(QzPartTest, EndedSketchWithThreeStepsUndoesAsOneStep) {
    Step("Before");
    const int stepsBefore = PlainUndoSteps();
    QzSketch2d* sketch = BeginSketch();
    EXPECT_EQ(part->getActiveSketch(), sketch);
    EXPECT_NE(part->ActiveSketchTransactionId(), 0);
    // A braced list is evaluated from left to right, so the three transactions are made in the
    // order Line, Arc, Circle.
    std::vector<QzRefPlane*> planes = {Step("Line"), Step("Arc"), Step("Circle")};

    EXPECT_TRUE(part->deactivateSketchEnv(true));
    EXPECT_EQ(part->getActiveSketch(), nullptr);
    EXPECT_EQ(part->ActiveSketchTransactionId(), 0);
    // The creation and the three steps leave one undo step between them, so the count rises by 1
    // and not by 4.
    EXPECT_EQ(PlainUndoSteps(), stepsBefore + 1);
    // Three planes come with a new part, and four were added by Step: "Before", "Line", "Arc" and
    // "Circle".
    EXPECT_EQ(part->getBaseRefPlanes().size(), 3u + 4u);
    EXPECT_EQ(part->getValidSketches().size(), 1u);

    ASSERT_TRUE(part->Undo());
    // Undo marks the planes as undone but keeps the objects, which is why these pointers can still
    // be read and the redo below can bring them back.
    for (QzRefPlane* plane : planes) {
        EXPECT_TRUE(plane->Undone());
    }
    EXPECT_TRUE(part->getValidSketches().empty());
    EXPECT_TRUE(part->hasSketch(sketch));  // still in the map, undone
    EXPECT_EQ(PlainUndoSteps(), stepsBefore);

    // One redo brings the whole sketch back, and one undo takes it away again.
    ASSERT_TRUE(part->Redo());
    for (QzRefPlane* plane : planes) {
        EXPECT_FALSE(plane->Undone());
    }
    EXPECT_EQ(part->getValidSketches().size(), 1u);
    EXPECT_EQ(PlainUndoSteps(), stepsBefore + 1);
    ASSERT_TRUE(part->Undo());
    EXPECT_TRUE(part->getValidSketches().empty());
    // The step before the sketch is untouched.
    EXPECT_EQ(part->IndexOfChild(part->getBaseRefPlanes()[3], nullptr), 4);
}

TEST_F(QzPartTest, AbandonedSketchIsRemovedAndItsStepsAborted) {
    Step("Before");
    const std::vector<std::string> namesBefore = part->UndoTransNames();
    QzSketch2d* sketch = BeginSketch();
    // The ids are taken while the entities exist. After the sketch is abandoned the pointers may
    // no longer be followed, so liveness is asked by pointer and id together.
    const std::int64_t sketchId = sketch->UUID();
    QzRefPlane* plane = Step("Line");
    const std::int64_t planeId = plane->UUID();
    Step("Arc");

    EXPECT_TRUE(part->deactivateSketchEnv(false));
    EXPECT_EQ(part->getActiveSketch(), nullptr);
    EXPECT_EQ(part->UndoTransNames(), namesBefore);
    EXPECT_FALSE(QzModeler::IsLiveEntity(sketch, sketchId));
    EXPECT_TRUE(part->getValidSketches().empty());
    // The planes made inside the sketch are gone from the valid children.
    int planes = 0;
    part->EnumerateChildren(
        QzEntityType_RefPlane,
        [&](QzEntity* child) {
            // Only a child that is valid and not undone counts. The three planes of a new part and
            // "Before" make 4; "Line" and "Arc" must not add to it.
            planes += QzModeler::ValidEntity(child, child->UUID()) &&
                              !static_cast<QzRefPlane*>(child)->Undone()
                          ? 1
                          : 0;
            return false;
        },
        nullptr);
    EXPECT_EQ(planes, 4);
    // Either outcome passes: the plane is gone, or it lives on marked as undone. Undone() is
    // called only after the liveness test has succeeded.
    EXPECT_FALSE(QzModeler::IsLiveEntity(plane, planeId) && !plane->Undone());
}

TEST_F(QzPartTest, ActivatingAnotherSketchClosesTheFirstAndTheActiveOneIsRefused) {
    QzSketch2d* first = BeginSketch();
    for (QzSketchBase* refused : std::initializer_list<QzSketchBase*>{first, nullptr})
        EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_FALSE(part->activateSketchEnv(refused)));
    // This sketch is not passed to addSketch first, so the map gets it only when the environment
    // is closed with true.
    auto* second = new QzSketch3d();
    EXPECT_TRUE(part->activateSketchEnv(second));
    EXPECT_EQ(part->getActiveSketch(), second);
    // The first sketch was in the map, so it was kept.
    EXPECT_TRUE(part->hasSketch(first));
    EXPECT_TRUE(part->deactivateSketchEnv(true));
    EXPECT_TRUE(part->hasSketch(second));           // added when it was missing
    EXPECT_TRUE(part->deactivateSketchEnv(false));  // closed: nothing happens
    EXPECT_EQ(part->getValidSketches().size(), 2u);
}

TEST_F(QzPartTest, SketchMapAddsOnceNumbersAndRemovesInsideTransactions) {
    auto* sketch = new QzSketch2d();
    EXPECT_TRUE(part->addSketch(sketch));
    EXPECT_DOCUMENT_UNCHANGED(*part, {
        EXPECT_FALSE(part->addSketch(sketch));
        EXPECT_FALSE(part->addSketch(nullptr));
    });
    EXPECT_EQ(sketch->getWeb3dObjId(), 1);
    EXPECT_EQ(sketch->getWeb3dObjIdStr(), "sketch2d_1");
    EXPECT_EQ(sketch->Name(), "2d\xE8\x8D\x89\xE5\x9B\xBE_1");  // UTF-8 default name
    sketch->SetName("Outline");
    EXPECT_EQ(sketch->Name(), "Outline");

    struct Generator : QzWeb3dObjIdGenerator {};
    Generator elsewhere;
    auto* numbered = new QzSketch2d();
    // The number comes from a generator outside the part. Adding the sketch keeps that 1 although
    // the first sketch already has 1, so numbers are not unique across generators.
    numbered->updateWeb3dObjId(&elsewhere);
    EXPECT_TRUE(part->addSketch(numbered));
    EXPECT_EQ(numbered->getWeb3dObjId(), 1);  // kept its number

    QzSketch2d outside;
    EXPECT_DOCUMENT_UNCHANGED(*part, EXPECT_FALSE(part->removeSketch(&outside, false)));
    // Inside a transaction a removed sketch stays in the map and only leaves the valid list, which
    // lets Undo bring it back. The removal without a transaction further down takes the entry out
    // of the map.
    part->BeginTransaction("Delete sketch");
    EXPECT_TRUE(part->removeSketch(sketch, true));
    EXPECT_TRUE(part->hasSketch(sketch));
    EXPECT_EQ(part->getValidSketches(), (std::vector<const QzSketchBase*>{numbered}));
    part->EndTransaction();
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(part->getValidSketches().size(), 2u);

    EXPECT_TRUE(part->removeSketch(numbered, true));  // no transaction: final
    EXPECT_FALSE(part->hasSketch(numbered));
}

TEST_F(QzPartTest, SketchesAreNumberedPerKindInIdOrderAndWalkedAfterTheBaseChildren) {
    auto* first2d = new QzSketch2d();
    auto* only3d = new QzSketch3d();
    auto* second2d = new QzSketch2d();
    // Added in the reverse of their creation order, so a walk in order of adding would differ from
    // one in id order.
    for (QzSketchBase* sketch : std::vector<QzSketchBase*>{second2d, only3d, first2d}) {
        ASSERT_TRUE(part->addSketch(sketch));
    }
    struct Case {
        const QzEntity* sketch;
        int index;
        const char* name;
    };
    // Each kind counts from 1 by itself: second2d is number 2 although the 3D sketch was created
    // between the two 2D ones.
    const Case cases[] = {
        {first2d, 1, "sketch2d#1"}, {second2d, 2, "sketch2d#2"}, {only3d, 1, "sketch3d#1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name;
        EXPECT_EQ(part->IndexOfChild(c.sketch, &name), c.index);
        EXPECT_EQ(name, c.name);
    }
    QzSketch2d stranger;
    // Zero means no child of this part, since real indexes start at 1; the plane at position 1
    // below has index 2.
    EXPECT_EQ(part->IndexOfChild(&stranger, nullptr), 0);
    EXPECT_EQ(part->IndexOfChild(part->getBaseRefPlanes()[1], nullptr), 2);

    int offered = 0;
    // The callback counts the call and returns false, which lets the walk go on. Asking for the
    // base kind must offer no sketch at all.
    part->EnumerateChildren(
        QzEntityType_SketchBase, [&](QzEntity*) { return ++offered, false; }, nullptr);
    EXPECT_EQ(offered, 0);

    std::vector<QzEntityType_e> order;
    part->EnumerateChildren(
        QzEntityType_Entity,
        [&](QzEntity* child) {
            order.push_back(child->GetEntityType());
            return false;
        },
        nullptr);
    // Eight base children come first and the three sketches last, in id order: 2D, 3D, 2D.
    ASSERT_EQ(order.size(), 8u + 3u);
    EXPECT_EQ(order.front(), QzEntityType_RefFrame);
    EXPECT_EQ(std::vector<QzEntityType_e>(order.end() - 3, order.end()),
              (std::vector<QzEntityType_e>{QzEntityType_Sketch2d, QzEntityType_Sketch3d,
                                           QzEntityType_Sketch2d}));

    std::vector<QzEntity*> only2d;
    part->EnumerateChildren(
        QzEntityType_Sketch2d,
        [&](QzEntity* child) {
            only2d.push_back(child);
            return false;
        },
        nullptr);
    EXPECT_EQ(only2d, (std::vector<QzEntity*>{first2d, second2d}));
    EXPECT_TRUE(part->WalkthroughUpdateSubs());
    EXPECT_EQ(first2d->OwnerDoc(), part.get());
}

}  // namespace
