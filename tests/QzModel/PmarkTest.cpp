// Partition marks: going back and forward restores the same tags, attributes and order, later
// entities stop being alive, and marks survive or go as roll-forward says. Every case runs
// with the layer's own snapshots and with the host's delta callbacks (an in-memory store).
#include "QzModelFixture.h"
#include "MarkDeltas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

using namespace qztest;

namespace {

// The host side of the delta callbacks: numbered byte strings.
struct DeltaStore {
    std::map<PK_DELTA_t, std::vector<char>> deltas;
    std::map<PK_DELTA_t, size_t> readAt;
    PK_DELTA_t next = 1;
    long bytesWritten = 0, bytesRead = 0;
    bool refuseReads = false;
} g_store;

PK_ERROR_code_t OpenWrite(PK_PMARK_t, PK_DELTA_t* delta) {
    *delta = g_store.next++;
    g_store.deltas[*delta];
    return 0;
}
PK_ERROR_code_t OpenRead(PK_DELTA_t delta) {
    if (!g_store.deltas.count(delta) || g_store.refuseReads)
        return 565;
    g_store.readAt[delta] = 0;
    return 0;
}
PK_ERROR_code_t Close(PK_DELTA_t delta) {
    return g_store.deltas.count(delta) ? 0 : 565;
}
PK_ERROR_code_t Write(PK_DELTA_t delta, int n, const char* bytes) {
    auto found = g_store.deltas.find(delta);
    if (found == g_store.deltas.end())
        return 565;
    found->second.insert(found->second.end(), bytes, bytes + n);
    g_store.bytesWritten += n;
    return 0;
}
PK_ERROR_code_t Read(PK_DELTA_t delta, int n, char* bytes) {
    auto found = g_store.deltas.find(delta);
    if (found == g_store.deltas.end())
        return 565;
    size_t& at = g_store.readAt[delta];
    if (at + n > found->second.size())
        return 1082;
    if (bytes)
        std::memcpy(bytes, found->second.data() + at, n);
    at += n;
    g_store.bytesRead += n;
    return 0;
}
PK_ERROR_code_t Delete(PK_DELTA_t delta) {
    return g_store.deltas.erase(delta) ? 0 : 565;
}

class PmarkTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        g_store = DeltaStore{};
        PK_DELTA_frustrum_t callbacks;
        if (GetParam()) {
            callbacks = {OpenWrite, OpenRead, Close, Write, Read, Delete};
        }
        ASSERT_EQ(PK_DELTA_register_callbacks(callbacks), PK_ERROR_no_errors);
        ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
        ASSERT_EQ(PK_SESSION_set_roll_forward(PK_LOGICAL_true), PK_ERROR_no_errors);
        PK_SESSION_ask_curr_partition(&partition);
        attdef = IntAttdef("Mark");
    }
    void TearDown() override {
        PK_SESSION_stop();
        if (GetParam()) {
            EXPECT_TRUE(g_store.deltas.empty()) << "every delta deleted at stop";
        }
    }
    PK_PMARK_t Mark() {
        PK_PMARK_t mark = 0;
        EXPECT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
        return mark;
    }
    void Goto(PK_PMARK_t mark) {
        PK_PMARK_goto_o_t options;
        options.want_new_entities = options.want_mod_entities = options.want_del_entities =
            PK_LOGICAL_true;
        options.report_kind = 26290;
        int n[3];
        PK_ENTITY_t* arrays[3];
        ASSERT_EQ(PK_PMARK_goto_2(mark, &options, &n[0], &arrays[0], &n[1], &arrays[1], &n[2],
                                  &arrays[2]),
                  PK_ERROR_no_errors);
        for (PK_ENTITY_t* array : arrays)
            PK_MEMORY_free(array);
    }
    // Everything a client can see of a body: its entities in order and their attribute values.
    std::vector<int> Picture(PK_BODY_t body) {
        std::vector<int> picture{body, FirstInt(body, attdef)};
        for (auto ask : {PK_BODY_ask_faces, PK_BODY_ask_edges, PK_BODY_ask_vertices})
            for (PK_ENTITY_t tag : AskList(ask, body)) {
                picture.push_back(tag);
                picture.push_back(FirstInt(tag, attdef));
            }
        return picture;
    }
    PK_PARTITION_t partition = 0;
    PK_ATTDEF_t attdef = 0;
};

TEST_P(PmarkTest, GotoBackAndForwardRestoresTagsAttributesAndOrder) {
    PK_BODY_t block = Block(2, 2, 2);
    Tags faces = AskList(PK_BODY_ask_faces, block);
    SetInt(faces[2], attdef, 22);
    SetInt(block, attdef, 1);
    PK_BODY_t tool = Cylinder(0.5, 4, Basis(0, 0, -1));
    PK_PMARK_t before = Mark();
    std::vector<int> pictureBefore = Picture(block);

    // The change: a hole, a new attribute, a second body, a deleted attribute.
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_BODY_subtract_bodies(block, 1, &tool, &n, &bodies), PK_ERROR_no_errors);
    PK_MEMORY_free(bodies);
    SetInt(AskList(PK_BODY_ask_faces, block).back(), attdef, 99);
    PK_BODY_t extra = Block(1, 1, 1, Basis(5, 0, 0));
    PK_ENTITY_delete_attribs(block, attdef, nullptr);
    SetInt(block, attdef, 2);
    PK_PMARK_t after = Mark();
    std::vector<int> pictureAfter = Picture(block);
    ASSERT_NE(pictureAfter, pictureBefore);

    Goto(before);
    EXPECT_EQ(Picture(block), pictureBefore);
    EXPECT_FALSE(IsAlive(extra));
    EXPECT_TRUE(IsAlive(tool)) << "the consumed tool is back";
    EXPECT_NEAR(Amount(block), 8.0, 1e-9);

    Goto(after);
    EXPECT_EQ(Picture(block), pictureAfter);
    EXPECT_TRUE(IsAlive(extra));
    EXPECT_FALSE(IsAlive(tool));
    EXPECT_NEAR(Amount(block), 8.0 - M_PI * 0.25 * 2, 1e-6);

    // And back once more: marks are not used up by going to them.
    Goto(before);
    EXPECT_EQ(Picture(block), pictureBefore);
    if (GetParam()) {
        EXPECT_GT(g_store.bytesWritten, 0);
        EXPECT_EQ(g_store.bytesRead, 0) << "versions still held in memory are not read back";
    }
}

TEST_P(PmarkTest, EntitiesMadeAfterTheMarkAreNotAliveAndNewOnesGetNewTags) {
    PK_PMARK_t mark = Mark();
    PK_BODY_t body = Block(1, 1, 1);
    Tags faces = AskList(PK_BODY_ask_faces, body);
    Goto(mark);
    EXPECT_FALSE(IsAlive(body));
    for (PK_FACE_t face : faces)
        EXPECT_FALSE(IsAlive(face));
    PK_CLASS_t cls = PK_CLASS_null;
    EXPECT_EQ(PK_ENTITY_ask_class(body, &cls), PK_ERROR_bad_tag);
    PK_BODY_t again = Block(1, 1, 1);
    EXPECT_GT(again, faces.back()) << "tags are never handed out twice";
}

TEST_P(PmarkTest, GotoReportsNewModifiedAndDeletedEntities) {
    PK_BODY_t kept = Block(1, 1, 1);
    PK_BODY_t doomed = Block(1, 1, 1, Basis(3, 0, 0));
    PK_PMARK_t mark = Mark();
    SetInt(kept, attdef, 5);
    PK_ENTITY_delete(1, &doomed);
    PK_BODY_t made = Block(1, 1, 1, Basis(6, 0, 0));
    int n[3] = {0, 0, 0};
    PK_ENTITY_t* arrays[3] = {nullptr, nullptr, nullptr};
    ASSERT_EQ(PK_PMARK_goto(mark, &n[0], &arrays[0], &n[1], &arrays[1], &n[2], &arrays[2]),
              PK_ERROR_no_errors);
    Tags created = TakeArray(n[0], arrays[0]), modified = TakeArray(n[1], arrays[1]),
         deleted = TakeArray(n[2], arrays[2]);
    auto has = [](const Tags& tags, PK_ENTITY_t tag) {
        return std::count(tags.begin(), tags.end(), tag) == 1;
    };
    EXPECT_TRUE(has(created, doomed));
    EXPECT_TRUE(has(modified, kept));
    EXPECT_TRUE(has(deleted, made));
}

TEST_P(PmarkTest, MarksSurviveGotoWithRollForwardAndGoWithout) {
    PK_PMARK_t first = Mark();
    Block(1, 1, 1);
    PK_PMARK_t second = Mark();
    Goto(first);
    PK_PMARK_t third = Mark();  // a mark after a rollback keeps the later one usable
    PK_LOGICAL_t is = PK_LOGICAL_false;
    PK_PMARK_is(second, &is);
    EXPECT_EQ(is, PK_LOGICAL_true);
    Goto(second);
    int n = -1;
    PK_PARTITION_ask_bodies(partition, &n, nullptr);
    EXPECT_EQ(n, 1);
    Goto(third);
    PK_PARTITION_ask_bodies(partition, &n, nullptr);
    EXPECT_EQ(n, 0);

    PK_SESSION_set_roll_forward(PK_LOGICAL_false);
    Goto(first);
    PK_PMARK_is(second, &is);
    EXPECT_EQ(is, PK_LOGICAL_false) << "without roll-forward the later marks go";
    PK_PMARK_is(first, &is);
    EXPECT_EQ(is, PK_LOGICAL_true);
}

TEST_P(PmarkTest, DeletingMarksInAnyOrderKeepsTheOthersUsable) {
    PK_BODY_t body = Block(1, 1, 1);
    std::vector<PK_PMARK_t> marks;
    std::vector<std::vector<int>> pictures;
    for (int step = 0; step < 4; ++step) {
        SetInt(body, attdef, step);
        marks.push_back(Mark());
        pictures.push_back(Picture(body));
    }
    int deleted = 0;
    PK_PMARK_t* gone = nullptr;
    ASSERT_EQ(PK_PMARK_delete(1, &marks[1], &deleted, &gone), PK_ERROR_no_errors);
    EXPECT_EQ(deleted, 1);
    PK_MEMORY_free(gone);
    ASSERT_EQ(PK_PMARK_delete(1, &marks[3], nullptr, nullptr), PK_ERROR_no_errors);
    PK_PMARK_t fifth = Mark();  // made after the newest mark went, with nothing changed
    PK_PMARK_delete(1, &fifth, nullptr, nullptr);
    SetInt(body, attdef, 4);
    PK_PMARK_t sixth = Mark();  // made after the newest went, with a change since
    std::vector<int> pictureSixth = Picture(body);
    PK_BODY_t extra = Block(1, 1, 1, Basis(4, 0, 0));
    PK_PMARK_t seventh = Mark();
    Goto(marks[0]);
    EXPECT_EQ(Picture(body), pictures[0]);
    EXPECT_FALSE(IsAlive(extra));
    Goto(marks[2]);
    EXPECT_EQ(Picture(body), pictures[2]);
    Goto(sixth);
    EXPECT_EQ(Picture(body), pictureSixth);
    Goto(seventh);
    EXPECT_TRUE(IsAlive(extra));
    PK_PMARK_delete(1, &sixth, nullptr, nullptr);  // a mark between others
    Goto(marks[2]);
    EXPECT_EQ(Picture(body), pictures[2]);
    Goto(seventh);
    EXPECT_EQ(Picture(body), pictureSixth);
    EXPECT_EQ(PK_PMARK_goto(marks[1], 0, 0, 0, 0, 0, 0), PK_ERROR_bad_pmark);
    EXPECT_EQ(PK_PMARK_delete(1, &marks[1], nullptr, nullptr), PK_ERROR_bad_pmark);
}

TEST_P(PmarkTest, PartitionsAreDeletedWithTheirMarksEvenWhenNotEmpty) {
    PK_PARTITION_t other = 0;
    ASSERT_EQ(PK_PARTITION_create_empty(&other), PK_ERROR_no_errors);
    ASSERT_EQ(PK_PARTITION_set_current(other), PK_ERROR_no_errors);
    PK_BODY_t body = Block(1, 1, 1);
    PK_PMARK_t mark = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(other, &mark), PK_ERROR_no_errors);
    PK_PARTITION_delete_o_t options;
    EXPECT_EQ(PK_PARTITION_delete(other, &options), PK_ERROR_current_partition);
    PK_PARTITION_set_current(partition);
    EXPECT_EQ(PK_PARTITION_delete(other, &options), PK_ERROR_partition_not_empty);
    options.delete_non_empty = PK_LOGICAL_true;
    ASSERT_EQ(PK_PARTITION_delete(other, &options), PK_ERROR_no_errors);
    PK_LOGICAL_t is = PK_LOGICAL_true;
    PK_PARTITION_is(other, &is);
    EXPECT_EQ(is, PK_LOGICAL_false);
    PK_PMARK_is(mark, &is);
    EXPECT_EQ(is, PK_LOGICAL_false);
    EXPECT_FALSE(IsAlive(body));
}

// Gotos with the records held in memory taken away, wholly or in part: the deltas alone
// bring back every mark, including one whose records were merged on when a mark went.
class PmarkRebuildTest : public PmarkTest {};

TEST_P(PmarkRebuildTest, GotoRebuildsMarksFromTheDeltasAlone) {
    enum class Cache {
        DroppedBeforeEachGoto,
        HoldingNothing,
        HoldingSmallRecordsOnly
    };
    for (Cache cache :
         {Cache::DroppedBeforeEachGoto, Cache::HoldingNothing, Cache::HoldingSmallRecordsOnly}) {
        SCOPED_TRACE(static_cast<int>(cache));
        qzmodel::RecordVersionCache& versions = qzmodel::CurrentSession().recordVersions;
        qzmodel::DropDeltaCaches();
        versions.SetCapacity(cache == Cache::HoldingNothing ? 0
                             : cache == Cache::HoldingSmallRecordsOnly
                                 ? 600  // topology and attributes, no shapes
                                 : qzmodel::RecordVersionCache::kDefaultCapacityBytes);
        struct Stage {
            PK_PMARK_t mark;
            std::vector<int> picture;
            double volume;
        };
        std::vector<Stage> stages;
        PK_BODY_t block = Block(2, 2, 2);
        PK_BODY_t tool = Cylinder(0.5, 4, Basis(0, 0, -1));
        auto markStage = [&] {
            stages.push_back({Mark(), Picture(block), Amount(block)});
        };
        markStage();
        SetInt(AskList(PK_BODY_ask_faces, block)[2], attdef, 7);  // a face's record alone changes
        markStage();
        int n = 0;
        PK_BODY_t* bodies = nullptr;
        ASSERT_EQ(PK_BODY_subtract_bodies(block, 1, &tool, &n, &bodies), PK_ERROR_no_errors);
        PK_MEMORY_free(bodies);
        SetInt(AskList(PK_BODY_ask_faces, block).back(), attdef, 9);
        markStage();
        PK_BODY_t extra = Block(1, 1, 1, Basis(5, 0, 0));
        PK_ENTITY_delete_attribs(AskList(PK_BODY_ask_faces, block)[2], attdef, nullptr);
        markStage();
        SetInt(block, attdef, 3);  // unmarked, lost by the first goto

        auto gotoStage = [&](size_t i) {
            SCOPED_TRACE(i);
            if (cache == Cache::DroppedBeforeEachGoto)
                qzmodel::DropDeltaCaches();
            Goto(stages[i].mark);
            EXPECT_EQ(Picture(block), stages[i].picture);
            EXPECT_NEAR(Amount(block), stages[i].volume, 1e-6);
            EXPECT_EQ(IsAlive(tool), i < 2);
            EXPECT_EQ(IsAlive(extra), i == 3);
        };
        long readBefore = g_store.bytesRead;
        for (size_t i : {1, 0, 2, 3, 1, 3, 0})
            gotoStage(i);
        EXPECT_GT(g_store.bytesRead, readBefore) << "the records came back from the deltas";
        // The second mark goes; its records pass on to the third, which still comes back whole.
        ASSERT_EQ(PK_PMARK_delete(1, &stages[1].mark, nullptr, nullptr), PK_ERROR_no_errors);
        for (size_t i : {2, 0, 3, 2})
            gotoStage(i);
        PK_ENTITY_delete(1, &block);
        if (IsAlive(extra))
            PK_ENTITY_delete(1, &extra);
        if (IsAlive(tool))
            PK_ENTITY_delete(1, &tool);
    }
}

// Undo and redo as documents make them: each step marks the state before going to an older
// or newer mark, so marks come back to versions older deltas hold. Those are not written again,
// and stay readable when the marks that wrote them go.
TEST_P(PmarkRebuildTest, MarksBackAtOlderVersionsWriteNothingAgainAndSurviveTheirWritersGoing) {
    PK_BODY_t block = Block(2, 2, 2);
    SetInt(block, attdef, 1);
    PK_PMARK_t made = Mark();
    std::vector<int> pictureMade = Picture(block);
    PK_BODY_t tool = Cylinder(0.5, 4, Basis(0, 0, -1));
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_BODY_subtract_bodies(block, 1, &tool, &n, &bodies), PK_ERROR_no_errors);
    PK_MEMORY_free(bodies);
    SetInt(AskList(PK_BODY_ask_faces, block).back(), attdef, 2);
    PK_PMARK_t cut = Mark();
    std::vector<int> pictureCut = Picture(block);
    double volumeCut = Amount(block);

    Goto(made);  // undo
    long written = g_store.bytesWritten;
    PK_PMARK_t undone = Mark();
    Goto(cut);  // redo
    PK_PMARK_t redone = Mark();
    EXPECT_LT(g_store.bytesWritten - written, 2000)
        << "no body written again " << g_store.bytesWritten - written;

    ASSERT_EQ(PK_PMARK_delete(1, &made, nullptr, nullptr), PK_ERROR_no_errors);
    ASSERT_EQ(PK_PMARK_delete(1, &cut, nullptr, nullptr), PK_ERROR_no_errors);
    for (PK_PMARK_t mark : {undone, redone, undone, redone}) {
        qzmodel::DropDeltaCaches();
        Goto(mark);
        EXPECT_EQ(Picture(block), mark == undone ? pictureMade : pictureCut);
        EXPECT_NEAR(Amount(block), mark == undone ? 8.0 : volumeCut, 1e-6);
        EXPECT_FALSE(IsAlive(tool)) << "made after the first mark, consumed before the second";
    }
}

TEST_P(PmarkRebuildTest, ARefusedReadFailsTheGotoAndChangesNothing) {
    PK_BODY_t block = Block(1, 1, 1);
    PK_PMARK_t first = Mark();
    std::vector<int> pictureFirst = Picture(block);
    SetInt(block, attdef, 5);
    Block(1, 1, 1, Basis(3, 0, 0));
    PK_PMARK_t second = Mark();
    std::vector<int> picture = Picture(block);
    qzmodel::DropDeltaCaches();
    g_store.refuseReads = true;
    EXPECT_EQ(PK_PMARK_goto(first, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              PK_ERROR_delta_failed);
    EXPECT_EQ(Picture(block), picture);
    int n = 0;
    PK_PARTITION_ask_bodies(partition, &n, nullptr);
    EXPECT_EQ(n, 2);
    g_store.refuseReads = false;
    Goto(first);
    EXPECT_EQ(Picture(block), pictureFirst);
    Goto(second);
    EXPECT_EQ(Picture(block), picture);
}

INSTANTIATE_TEST_SUITE_P(Store, PmarkRebuildTest, ::testing::Values(true),
                         [](const auto&) { return "DeltaCallbacks"; });

PK_ERROR_code_t RefuseWrite(PK_DELTA_t, int, const char*) {
    return 901;
}

TEST(PmarkDeltaFailure, ARefusedDeltaMakesNoMark) {
    g_store = DeltaStore{};
    PK_DELTA_frustrum_t callbacks{OpenWrite, OpenRead, Close, RefuseWrite, Read, Delete};
    ASSERT_EQ(PK_DELTA_register_callbacks(callbacks), PK_ERROR_no_errors);
    ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    Block(1, 1, 1);
    PK_PMARK_t mark = -1;
    EXPECT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_delta_failed);
    int n = -1;
    PK_PARTITION_ask_pmarks(partition, &n, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(g_store.deltas.empty()) << "the half-written delta is deleted";
    PK_SESSION_stop();
}

INSTANTIATE_TEST_SUITE_P(Store, PmarkTest, ::testing::Values(false, true), [](const auto& info) {
    return info.param ? "DeltaCallbacks" : "OwnSnapshots";
});

}  // namespace
