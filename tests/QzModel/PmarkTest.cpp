// Partition marks: going back and forward restores the same tags, attributes and order, later
// entities stop being alive, and marks survive or go as roll-forward says. Every case runs
// with the layer's own snapshots and with the host's delta callbacks (an in-memory store).
#include "MarkDeltas.h"
#include "PKHelpers.h"
#include "support/NothingChanged.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

using namespace vt;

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

// The shared session with roll-forward, and the in-test store registered for the DeltaCallbacks
// runs.
class PmarkTest : public LayerSessionTest, public ::testing::WithParamInterface<bool> {
protected:
    KernelSessionOptions Options() const override {
        KernelSessionOptions options = LayerSessionTest::Options();
        options.rollForward = true;
        return options;
    }
    void SetUp() override {
        g_store = DeltaStore{};
        PK_DELTA_frustrum_t callbacks;
        if (GetParam()) {
            callbacks = {OpenWrite, OpenRead, Close, Write, Read, Delete};
        }
        ASSERT_EQ(PK_DELTA_register_callbacks(callbacks), PK_ERROR_no_errors);
        LayerSessionTest::SetUp();
        partition = partition_;
        attdef = IntAttdef("Mark");
    }
    void TearDown() override {
        LayerSessionTest::TearDown();
        if (GetParam()) {
            EXPECT_TRUE(g_store.deltas.empty()) << "every delta deleted at stop";
        }
        PK_DELTA_register_callbacks(PK_DELTA_frustrum_t{});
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
    PK_PARTITION_t partition = 0;
    PK_ATTDEF_t attdef = 0;
};

TEST_P(PmarkTest, GotoBackAndForwardRestoresTagsAttributesAndOrder) {
    PK_BODY_t block = MakeBlock(2, 2, 2);
    Tags faces = AskList(PK_BODY_ask_faces, block);
    SetInt(faces[2], attdef, 22);
    SetInt(block, attdef, 1);
    PK_BODY_t tool = MakeCylinder(0.5, 4, Basis(0, 0, -1));
    PK_PMARK_t before = Mark();
    const vt::Image pictureBefore = vt::TakeBodyImage(block);

    // The change: a hole, a new attribute, a second body, a deleted attribute.
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_BODY_subtract_bodies(block, 1, &tool, &n, &bodies), PK_ERROR_no_errors);
    PK_MEMORY_free(bodies);
    SetInt(AskList(PK_BODY_ask_faces, block).back(), attdef, 99);
    PK_BODY_t extra = MakeBlock(1, 1, 1, Basis(5, 0, 0));
    PK_ENTITY_delete_attribs(block, attdef, nullptr);
    SetInt(block, attdef, 2);
    PK_PMARK_t after = Mark();
    const vt::Image pictureAfter = vt::TakeBodyImage(block);
    ASSERT_FALSE(vt::SameImage(pictureBefore, pictureAfter));

    Goto(before);
    EXPECT_TRUE(vt::SameImage(pictureBefore, vt::TakeBodyImage(block)));
    EXPECT_FALSE(IsAlive(extra));
    EXPECT_TRUE(IsAlive(tool)) << "the consumed tool is back";
    EXPECT_NEAR(Amount(block), 8.0, 1e-9);

    Goto(after);
    EXPECT_TRUE(vt::SameImage(pictureAfter, vt::TakeBodyImage(block)));
    EXPECT_TRUE(IsAlive(extra));
    EXPECT_FALSE(IsAlive(tool));
    EXPECT_NEAR(Amount(block), 8.0 - M_PI * 0.25 * 2, 1e-6);

    // And back once more: marks are not used up by going to them.
    Goto(before);
    EXPECT_TRUE(vt::SameImage(pictureBefore, vt::TakeBodyImage(block)));
    if (GetParam()) {
        EXPECT_GT(g_store.bytesWritten, 0);
        EXPECT_EQ(g_store.bytesRead, 0) << "versions still held in memory are not read back";
    }
}

TEST_P(PmarkTest, EntitiesMadeAfterTheMarkAreNotAliveAndNewOnesGetNewTags) {
    PK_PMARK_t mark = Mark();
    PK_BODY_t body = MakeBlock(1, 1, 1);
    Tags faces = AskList(PK_BODY_ask_faces, body);
    Goto(mark);
    EXPECT_FALSE(IsAlive(body));
    for (PK_FACE_t face : faces)
        EXPECT_FALSE(IsAlive(face));
    PK_CLASS_t cls = PK_CLASS_null;
    EXPECT_EQ(PK_ENTITY_ask_class(body, &cls), PK_ERROR_bad_tag);
    PK_BODY_t again = MakeBlock(1, 1, 1);
    EXPECT_GT(again, faces.back()) << "tags are never handed out twice";
}

TEST_P(PmarkTest, GotoReportsNewModifiedAndDeletedEntities) {
    PK_BODY_t kept = MakeBlock(1, 1, 1);
    PK_BODY_t doomed = MakeBlock(1, 1, 1, Basis(3, 0, 0));
    PK_PMARK_t mark = Mark();
    SetInt(kept, attdef, 5);
    PK_ENTITY_delete(1, &doomed);
    PK_BODY_t made = MakeBlock(1, 1, 1, Basis(6, 0, 0));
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
    MakeBlock(1, 1, 1);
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
    PK_BODY_t body = MakeBlock(1, 1, 1);
    std::vector<PK_PMARK_t> marks;
    std::vector<vt::Image> pictures;
    for (int step = 0; step < 4; ++step) {
        SetInt(body, attdef, step);
        marks.push_back(Mark());
        pictures.push_back(vt::TakeBodyImage(body));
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
    const vt::Image pictureSixth = vt::TakeBodyImage(body);
    PK_BODY_t extra = MakeBlock(1, 1, 1, Basis(4, 0, 0));
    PK_PMARK_t seventh = Mark();
    Goto(marks[0]);
    EXPECT_TRUE(vt::SameImage(pictures[0], vt::TakeBodyImage(body)));
    EXPECT_FALSE(IsAlive(extra));
    Goto(marks[2]);
    EXPECT_TRUE(vt::SameImage(pictures[2], vt::TakeBodyImage(body)));
    Goto(sixth);
    EXPECT_TRUE(vt::SameImage(pictureSixth, vt::TakeBodyImage(body)));
    Goto(seventh);
    EXPECT_TRUE(IsAlive(extra));
    PK_PMARK_delete(1, &sixth, nullptr, nullptr);  // a mark between others
    Goto(marks[2]);
    EXPECT_TRUE(vt::SameImage(pictures[2], vt::TakeBodyImage(body)));
    Goto(seventh);
    EXPECT_TRUE(vt::SameImage(pictureSixth, vt::TakeBodyImage(body)));
    EXPECT_EQ(PK_PMARK_goto(marks[1], 0, 0, 0, 0, 0, 0), PK_ERROR_bad_pmark);
    EXPECT_EQ(PK_PMARK_delete(1, &marks[1], nullptr, nullptr), PK_ERROR_bad_pmark);
}

TEST_P(PmarkTest, PartitionsAreDeletedWithTheirMarksEvenWhenNotEmpty) {
    PK_PARTITION_t other = 0;
    ASSERT_EQ(PK_PARTITION_create_empty(&other), PK_ERROR_no_errors);
    ASSERT_EQ(PK_PARTITION_set_current(other), PK_ERROR_no_errors);
    PK_BODY_t body = MakeBlock(1, 1, 1);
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
            vt::Image picture;
            double volume;
        };
        std::vector<Stage> stages;
        PK_BODY_t block = MakeBlock(2, 2, 2);
        PK_BODY_t tool = MakeCylinder(0.5, 4, Basis(0, 0, -1));
        auto markStage = [&] {
            stages.push_back({Mark(), vt::TakeBodyImage(block), Amount(block)});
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
        PK_BODY_t extra = MakeBlock(1, 1, 1, Basis(5, 0, 0));
        PK_ENTITY_delete_attribs(AskList(PK_BODY_ask_faces, block)[2], attdef, nullptr);
        markStage();
        SetInt(block, attdef, 3);  // unmarked, lost by the first goto

        auto gotoStage = [&](size_t i) {
            SCOPED_TRACE(i);
            if (cache == Cache::DroppedBeforeEachGoto)
                qzmodel::DropDeltaCaches();
            Goto(stages[i].mark);
            EXPECT_TRUE(vt::SameImage(stages[i].picture, vt::TakeBodyImage(block)));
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
    PK_BODY_t block = MakeBlock(2, 2, 2);
    SetInt(block, attdef, 1);
    PK_PMARK_t made = Mark();
    const vt::Image pictureMade = vt::TakeBodyImage(block);
    PK_BODY_t tool = MakeCylinder(0.5, 4, Basis(0, 0, -1));
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_BODY_subtract_bodies(block, 1, &tool, &n, &bodies), PK_ERROR_no_errors);
    PK_MEMORY_free(bodies);
    SetInt(AskList(PK_BODY_ask_faces, block).back(), attdef, 2);
    PK_PMARK_t cut = Mark();
    const vt::Image pictureCut = vt::TakeBodyImage(block);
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
        EXPECT_TRUE(
            vt::SameImage(mark == undone ? pictureMade : pictureCut, vt::TakeBodyImage(block)));
        EXPECT_NEAR(Amount(block), mark == undone ? 8.0 : volumeCut, 1e-6);
        EXPECT_FALSE(IsAlive(tool)) << "made after the first mark, consumed before the second";
    }
}

TEST_P(PmarkRebuildTest, ARefusedReadFailsTheGotoAndChangesNothing) {
    PK_BODY_t block = MakeBlock(1, 1, 1);
    PK_PMARK_t first = Mark();
    const vt::Image pictureFirst = vt::TakeBodyImage(block);
    SetInt(block, attdef, 5);
    MakeBlock(1, 1, 1, Basis(3, 0, 0));
    PK_PMARK_t second = Mark();
    const vt::Image picture = vt::TakeBodyImage(block);
    qzmodel::DropDeltaCaches();
    g_store.refuseReads = true;
    EXPECT_PARTITION_UNCHANGED(partition, EXPECT_EQ(PK_PMARK_goto(first, nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr),
                                                    PK_ERROR_delta_failed));
    g_store.refuseReads = false;
    Goto(first);
    EXPECT_TRUE(vt::SameImage(pictureFirst, vt::TakeBodyImage(block)));
    Goto(second);
    EXPECT_TRUE(vt::SameImage(picture, vt::TakeBodyImage(block)));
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
    MakeBlock(1, 1, 1);
    PK_PMARK_t mark = -1;
    EXPECT_PARTITION_UNCHANGED(
        partition, EXPECT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_delta_failed));
    int n = -1;
    PK_PARTITION_ask_pmarks(partition, &n, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(g_store.deltas.empty()) << "the half-written delta is deleted";
    PK_SESSION_stop();
}

// A long session on a 400-face part as a document makes it: each transaction a mark, the
// oldest mark deleted once 100 are held, and a change (a block made, or deleted and an attribute
// moved to another face). The model and the history keep their size, so what the deltas and the
// caches hold must too. The bound: the deltas hold each record version once, those of the model
// at the oldest mark and of the changes of the 100 transactions after it; so after 3000
// transactions they hold no more than 1.2 times what they held after 1000, once every face has
// had its attribute (bytes and deltas: a delta lives while a version of the model in it does), and
// the version cache stays within its 64 MiB. Undo and redo (a mark, a goto back, a goto forward,
// the mark deleted) add nothing.
class PmarkHistoryTest : public PmarkTest {
protected:
    size_t DeltaBytes() const {
        size_t bytes = 0;
        for (const auto& [delta, content] : g_store.deltas)
            bytes += content.size();
        return bytes;
    }
    void Transaction(int k) {
        history.push_back(Mark());
        if (history.size() > 100) {
            ASSERT_EQ(PK_PMARK_delete(1, &history.front(), nullptr, nullptr), PK_ERROR_no_errors);
            history.pop_front();
        }
        if (k % 2 == 0) {
            block = MakeBlock(1, 1, 1, Basis(200, 0, 0));
            return;
        }
        ASSERT_EQ(PK_ENTITY_delete(1, &block), PK_ERROR_no_errors);
        PK_FACE_t face = faces[static_cast<size_t>(k) % faces.size()];
        if (labelled) {
            ASSERT_EQ(PK_ENTITY_delete(1, &labelled), PK_ERROR_no_errors);
        }
        labelled = SetInt(face, attdef, k);
    }
    std::deque<PK_PMARK_t> history;
    std::vector<PK_FACE_t> faces;
    PK_BODY_t block = 0;
    PK_ATTRIB_t labelled = 0;
};

TEST_P(PmarkHistoryTest, ThreeThousandTransactionsOnAPartStayWithinTheBound) {
    if (!GetParam())
        GTEST_SKIP() << "the bound is of the deltas";
    faces = AskList(PK_BODY_ask_faces, MakePlate(400));
    ASSERT_EQ(faces.size(), 400u);
    const qzmodel::RecordVersionCache& cache = qzmodel::CurrentSession().recordVersions;
    for (int k = 0; k < 1000; ++k)
        ASSERT_NO_FATAL_FAILURE(Transaction(k));
    const size_t after1000 = DeltaBytes(), deltas1000 = g_store.deltas.size();
    for (int k = 1000; k < 3000; ++k)
        ASSERT_NO_FATAL_FAILURE(Transaction(k));
    const size_t after3000 = DeltaBytes();
    EXPECT_LE(after3000, after1000 * 6 / 5);
    const size_t deltas3000 = g_store.deltas.size();
    EXPECT_LE(deltas3000, deltas1000 * 6 / 5) << deltas1000;
    EXPECT_LE(cache.bytes(), qzmodel::RecordVersionCache::kDefaultCapacityBytes);
    for (int round = 0; round < 50; ++round) {
        PK_PMARK_t redo = Mark();
        Goto(history[history.size() - 1 - static_cast<size_t>(round % 10)]);
        Goto(redo);
        ASSERT_EQ(PK_PMARK_delete(1, &redo, nullptr, nullptr), PK_ERROR_no_errors);
    }
    EXPECT_LE(DeltaBytes(), after3000 + after3000 / 20);
    EXPECT_LE(g_store.deltas.size(), deltas3000 + 10);
    EXPECT_LE(cache.bytes(), qzmodel::RecordVersionCache::kDefaultCapacityBytes);
}

INSTANTIATE_TEST_SUITE_P(Store, PmarkHistoryTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "DeltaCallbacks" : "OwnSnapshots";
                         });

INSTANTIATE_TEST_SUITE_P(Store, PmarkTest, ::testing::Values(false, true), [](const auto& info) {
    return info.param ? "DeltaCallbacks" : "OwnSnapshots";
});

}  // namespace
