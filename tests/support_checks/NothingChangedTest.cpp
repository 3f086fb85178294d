// The nothing-changed checks of partitions: an image is the same after a true refusal, and a
// refusal broken on purpose (one attribute changed behind it) fails with a difference that names
// the entity and the line, not a byte dump. Also the other kinds of difference: new, gone, moved.
#include "support/BrokenRefusal.h"
#include "support/Failures.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Takes images of a partition around kernel calls and checks what the comparison of them reports.
// SetUp gives each test a block that carries an integer attribute, so there is a body to refuse
// work on and a small value to alter. Tests that expect a difference run the macro inside
// FailureMessagesOf, which turns the failure into a string to match instead of a failed test. The
// last two tests leave the block aside and look at a hand-made image pair and at a partition tag
// that is not alive.
class NothingChangedTest : public vt::KernelSessionTest {
protected:
    void SetUp() override {
        vt::KernelSessionTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the kernel is used.
        if (HasFatalFailure())
            return;
        block_ = vt::MakeBlockMinusCylinder();
        attdef_ =
            vt::MakeAttdef("VT_CHECK", {PK_CLASS_body, PK_CLASS_face}, PK_ATTRIB_field_integer_c);
        ASSERT_EQ(PK_ATTRIB_create_empty(block_, attdef_, &attrib_), PK_ERROR_no_errors);
        // The attribute starts at 1. The broken refusal below sets 2, which is why its message
        // must read [1] -> [2].
        const int one = 1;
        ASSERT_EQ(PK_ATTRIB_set_ints(attrib_, 0, 1, &one), PK_ERROR_no_errors);
    }

    // A call the layer refuses: a subtract with a tool that is no body.
    PK_ERROR_code_t RefusedSubtract() const {
        // The attribute's tag is alive but names no body, so the refusal comes from the kind of
        // entity and not from a dead tag.
        const PK_BODY_t notABody = attrib_;
        int n = 0;
        PK_BODY_t* bodies = nullptr;
        return PK_BODY_subtract_bodies(block_, 1, &notABody, &n, &bodies);
    }

    PK_BODY_t block_ = 0;
    PK_ATTDEF_t attdef_ = 0;
    PK_ATTRIB_t attrib_ = 0;
};

TEST_F(NothingChangedTest, ARefusalLeavesTheSameImage) {
    // The inner check matters: without it a call that succeeded and changed nothing would pass as
    // a refusal.
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_NE(RefusedSubtract(), PK_ERROR_no_errors));
    const vt::PartitionImage image = vt::TakePartitionImage(partition_);
    // Two empty images would also compare equal, so this shows that the image really holds the
    // block.
    EXPECT_EQ(image.LiveTags().front(), block_);
    EXPECT_EQ(image, vt::TakePartitionImage(partition_)) << "taking an image changes nothing";
}

TEST_F(NothingChangedTest, ABrokenRefusalFailsNamingTheAttributeAndItsLine) {
    const std::vector<std::string> failures = vt::FailureMessagesOf([&] {
        // The object must be alive while the macro below runs, hence a named local. It ends with
        // the lambda, before the messages are read.
        vt::BrokenRefusal broken([&] {
            const int two = 2;
            PK_ATTRIB_set_ints(attrib_, 0, 1, &two);
        });
        EXPECT_PARTITION_UNCHANGED(partition_, RefusedSubtract());
    });
    // Fatal, because failures[0] is read below.
    ASSERT_EQ(failures.size(), 1u);
    const std::string tag = std::to_string(attrib_), body = std::to_string(block_);
    EXPECT_THAT(failures[0], HasSubstr("partition " + std::to_string(partition_) +
                                       " after `RefusedSubtract()` changed:"));
    EXPECT_THAT(failures[0],
                HasSubstr("tag " + tag + " changed, line 1: `attribute \"VT_CHECK\" on " + body +
                          "; field 0: ints [1]` -> `attribute \"VT_CHECK\" on " + body +
                          "; field 0: ints [2]`"));
    // The block's number does occur in the message, as "on N" in the attribute's text, so the
    // search is for "tag N", the form that opens an entity's own difference.
    EXPECT_EQ(failures[0].find("tag " + body), std::string::npos) << "only the attribute differs:\n"
                                                                  << failures[0];
}

TEST_F(NothingChangedTest, NewGoneAndChangedEntitiesAreEachNamed) {
    PK_BODY_t extra = 0;
    PK_FACE_t face = 0;
    const std::vector<std::string> failures = vt::FailureMessagesOf([&] {
        // The body made here is the one deleted next, so the same tag is first new and then gone.
        // That needs this order and a variable declared outside the macro.
        EXPECT_PARTITION_UNCHANGED(partition_, extra = vt::MakeBlock(1, 1, 1, vt::Basis(20, 0, 0)));
        EXPECT_PARTITION_UNCHANGED(partition_, PK_ENTITY_delete(1, &extra));
        EXPECT_PARTITION_UNCHANGED(partition_, PK_BODY_ask_first_face(block_, &face);
                                   PK_ATTRIB_t added = 0;
                                   PK_ATTRIB_create_empty(face, attdef_, &added));
    });
    // Each macro gives one message, so the indices below follow the order of the three calls.
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_THAT(failures[0], HasSubstr("tag " + std::to_string(extra) + " is new: body type"));
    EXPECT_THAT(failures[1], HasSubstr("tag " + std::to_string(extra) + " is gone: body type"));
    EXPECT_THAT(failures[2], HasSubstr("tag " + std::to_string(face) + " changed, line 1:"));
    EXPECT_THAT(failures[2], HasSubstr("attribute \"VT_CHECK\" on " + std::to_string(face)));
}

TEST_F(NothingChangedTest, ShapeChangesShowTheFirstDifferingLineOfTheBody) {
    const std::vector<std::string> failures = vt::FailureMessagesOf([&] {
        PK_TRANSF_t move = 0;
        PK_TRANSF_sf_t shift{};
        for (int i = 0; i < 4; ++i)
            shift.matrix[i][i] = 1;
        // The identity with 5 in the last column of its first row moves the block by 5 along X.
        shift.matrix[0][3] = 5;
        // A failure here leaves only the lambda and is collected as a message, where the match on
        // the block's tag would then fail.
        ASSERT_EQ(PK_TRANSF_create(&shift, &move), PK_ERROR_no_errors);
        EXPECT_PARTITION_UNCHANGED(
            partition_, PK_BODY_transform_2(block_, move, 1e-6, nullptr, nullptr, nullptr));
    });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], HasSubstr("tag " + std::to_string(block_) + " changed, line "));
}

TEST_F(NothingChangedTest, ManyDifferencesAreCutShort) {
    vt::Image before, after;
    for (int i = 0; i < 30; ++i)
        after.entries.push_back({"entry " + std::to_string(i), "text"});
    // Of 30 new entries the limit of 5 shows entries 0 to 4, and the rest are counted: 30 - 5 =
    // 25. Entry 5 is the first that must not appear.
    const std::string difference = vt::DescribeDifference(before, after, 5);
    EXPECT_THAT(difference, HasSubstr("entry 4 is new: text"));
    EXPECT_THAT(difference, HasSubstr("... and 25 more"));
    EXPECT_EQ(difference.find("entry 5 "), std::string::npos);
}

TEST_F(NothingChangedTest, APartitionThatIsNotAliveImagesAsSuch) {
    // A dead partition gives one entry and not an empty image, so it cannot be mistaken for an
    // image without entries.
    const vt::PartitionImage image = vt::TakePartitionImage(999999);
    ASSERT_EQ(image.entries.size(), 1u);
    EXPECT_EQ(image.entries[0].text, "not alive");
}

}  // namespace
