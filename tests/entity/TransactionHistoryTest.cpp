// Undo and redo through a full undo list of 100 transactions on a 400-face part, with the marks'
// deltas in the engine's delta store: each state comes back byte for byte as its image showed it
// when it was current, through cuts, new and deleted bodies and attribute changes.
#include "TransactionFixture.h"
#include "support/NothingChanged.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TransactionHistoryTest : public vt::TransactionSessionTest {
protected:
    vt::KernelSessionOptions Options() const override {
        vt::KernelSessionOptions options = TransactionSessionTest::Options();
        options.deltas = vt::Deltas::Engine;
        return options;
    }

    // One transaction of kind k % 4: an attribute on a face, a new block, that block deleted,
    // or (every 25th) a hole cut through the part.
    void Transaction(int k) {
        QzAutoBeginEndTransaction guard(&Doc(), "Step");
        PartitionSwitch current = Doc().Partition().MakeCurrent();
        if (k % 25 == 3) {
            PK_BODY_t tool = vt::MakeCylinder(0.5, 4, vt::Basis(-50 + 4.0 * (k / 25), -55, -1));
            int n = 0;
            PK_BODY_t* bodies = nullptr;
            ASSERT_EQ(PK_BODY_subtract_bodies(plate_, 1, &tool, &n, &bodies), PK_ERROR_no_errors);
            PK_MEMORY_free(bodies);
        } else if (k % 4 == 1) {
            block_ = vt::MakeBlock(1, 1, 1, vt::Basis(200, 2.0 * k, 0));
        } else if (k % 4 == 2 && block_ != 0) {
            ASSERT_EQ(PK_ENTITY_delete(1, &block_), PK_ERROR_no_errors);
            block_ = 0;
        } else {
            int n = 0;
            PK_FACE_t* faces = nullptr;
            ASSERT_EQ(PK_BODY_ask_faces(plate_, &n, &faces), PK_ERROR_no_errors);
            PK_ATTRIB_t attrib = 0;
            PK_ERROR_code_t made = PK_ATTRIB_create_empty(faces[k % n], name_, &attrib);
            PK_MEMORY_free(faces);
            ASSERT_EQ(made, PK_ERROR_no_errors);
        }
        guard.succeeded = true;
    }

    PK_BODY_t plate_ = 0, block_ = 0;
    PK_ATTDEF_t name_ = 0;
};

TEST_F(TransactionHistoryTest, UndoAndRedoThroughAHundredTransactionsRestoreEachState) {
    const PK_PARTITION_t partition = Doc().Partition().Tag();
    {
        QzAutoBeginEndTransaction guard(&Doc(), "Plate");
        PartitionSwitch current = Doc().Partition().MakeCurrent();
        plate_ = vt::MakePlate(400);
        guard.succeeded = plate_ != 0;
    }
    ASSERT_NE(plate_, 0);
    ASSERT_EQ(PK_ATTDEF_find("SDL/TYSA_NAME", &name_), PK_ERROR_no_errors);
    std::vector<vt::PartitionImage> images{vt::TakePartitionImage(partition)};
    for (int k = 0; k < 100; ++k) {
        ASSERT_NO_FATAL_FAILURE(Transaction(k));
        images.push_back(vt::TakePartitionImage(partition));
    }
    ASSERT_EQ(Doc().NumberOfUndoTransactions(), 100u);
    for (int k = 100; k-- > 0;) {
        ASSERT_TRUE(Doc().Undo()) << k;
        ASSERT_TRUE(vt::SameImage(images[k], vt::TakePartitionImage(partition),
                                  "the state before transaction " + std::to_string(k)));
    }
    for (int k = 1; k <= 100; ++k) {
        ASSERT_TRUE(Doc().Redo()) << k;
        ASSERT_TRUE(vt::SameImage(images[k], vt::TakePartitionImage(partition),
                                  "the state after transaction " + std::to_string(k - 1)));
    }
}

}  // namespace
