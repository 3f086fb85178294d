// Folders (kind, id, copies that own their name) and the part-document store's copy and move
// assignments.
#include "document/QzFolder.h"

#include "kernel/QzModeler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Folders draw their ids from the engine object and are registered with it, so it must exist
// before the first folder and outlive the last one. The folders are locals of the test bodies and
// are gone before TearDown.
class QzFolderTest : public ::testing::Test {
protected:
    void SetUp() override { QzModeler::CreateEngineObject(); }
    void TearDown() override { QzModeler::DestroyEngineObject(); }
};

TEST_F(QzFolderTest, NewFolderIsVisibleKindFortyOneAndTakesTheNextId) {
    const std::int64_t before = QzModeler::CurrentUuid();
    QzFolder folder("Sketches");
    EXPECT_EQ(folder.UUID(), before + 1);
    EXPECT_EQ(folder.GetEntityType(), QzEntityType_Folder);
    // A folder is an entity but not a transactional one.
    EXPECT_TRUE(folder.IsKindOf(QzEntityType_Folder));
    EXPECT_TRUE(folder.IsKindOf(QzEntityType_Entity));
    EXPECT_FALSE(folder.IsKindOf(QzEntityType_TransactionalEntity));
    EXPECT_TRUE(folder.Visible());
    EXPECT_EQ(folder.Name(), "Sketches");
    EXPECT_TRUE(QzModeler::ValidEntity(&folder, folder.UUID()));
}

TEST_F(QzFolderTest, CopyKeepsItsOwnNameAndIsNeverRegistered) {
    QzFolder folder("Bodies");
    {
        // The copy has the same id as the original but a different address, and the liveness check
        // looks at both. Its end of life must not take the original's registration along, which is
        // checked after the block.
        QzFolder copy(folder);
        EXPECT_EQ(copy.UUID(), folder.UUID());
        EXPECT_EQ(copy.Name(), "Bodies");
        EXPECT_FALSE(QzModeler::IsLiveEntity(&copy, copy.UUID()));
        copy.SetName("Changed");
    }
    EXPECT_EQ(folder.Name(), "Bodies");
    EXPECT_TRUE(QzModeler::ValidEntity(&folder, folder.UUID()));

    QzFolder other("Other");
    other.SetVisible(false);
    folder = other;
    EXPECT_EQ(folder.Name(), "Other");
    EXPECT_FALSE(folder.Visible());
    EXPECT_TRUE(QzModeler::ValidEntity(&folder, folder.UUID()));
}

TEST(QzPartDocStoreTest, CopyAndMoveAssignmentsKeepOrderAndEmptyTheMovedFrom) {
    std::vector<QzPart*> fakes;
    // Five distinct non-null addresses, 16 to 80, stand in for parts, since the store is tested
    // here only as a list of pointers.
    for (std::uintptr_t i = 1; i <= 5; ++i) {
        fakes.push_back(reinterpret_cast<QzPart*>(i * 16));  // never dereferenced
    }
    QzPartDocStore three;
    three.Parts().assign(fakes.begin(), fakes.begin() + 3);
    QzPartDocStore five;
    five.Parts().assign(fakes.rbegin(), fakes.rend());

    // The target was filled with five entries in reverse, so both the length and the order have to
    // change.
    five = three;
    EXPECT_EQ(std::vector<QzPart*>(five.Parts().begin(), five.Parts().end()),
              std::vector<QzPart*>(fakes.begin(), fakes.begin() + 3));
    EXPECT_EQ(three.Parts().size(), 3u);

    QzPartDocStore target;
    target.Parts().push_back(fakes[4]);
    target = std::move(five);
    EXPECT_TRUE(five.Parts().empty());
    EXPECT_EQ(target.Parts().size(), 3u);
    EXPECT_EQ(target.Parts().front(), fakes[0]);

    QzPartDocStore moved(std::move(target));
    EXPECT_TRUE(target.Parts().empty());
    EXPECT_EQ(moved.Parts().size(), 3u);

    // Self-assignment must not clear the list before copying from it.
    QzPartDocStore& self = moved;
    moved = self;
    EXPECT_EQ(moved.Parts().size(), 3u);
}

}  // namespace
