// Session start and stop, the error handler (including one that throws), kernel memory through
// the registered allocator, flags, and the call journal.
#include "PKHelpers.h"
#include "support/Golden.h"
#include "support/NothingChanged.h"

#include "QzModel/QzModelLibrary.h"
#include "support/TempDirectory.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

using namespace vt;

namespace {

// These tests start and stop the session themselves and replace its callbacks with the functions
// below. The callbacks report through process-wide variables: g_seen holds the last error with a
// count of handler calls, g_throw turns the handler into one that throws, and four counters follow
// allocation and session events. Callbacks for memory and start are registered before the session
// starts, the error handler after it. A test that starts a session also stops it, since the next
// start would otherwise be refused. The journal tests open the log before the start and read the
// file back as text.
struct SeenError {
    std::string function;
    int code = 0;
    int severity = 0;
    PK_ENTITY_t entity = 0;
    int calls = 0;
};
SeenError g_seen;
bool g_throw = false;

// Copies the fields out, since the test looks at them after the failing call has returned. The
// copy comes before the throw, so an error is on record even when the handler does not return.
PK_ERROR_code_t RecordingHandler(PK_ERROR_sf_t* error) {
    g_seen.function = error->function;
    g_seen.code = error->code;
    g_seen.severity = error->severity;
    g_seen.entity = error->entity;
    ++g_seen.calls;
    if (g_throw)
        throw std::runtime_error("PKSeriousError");
    return error->code;
}

// The counters are never reset and the tests compare them with absolute numbers. Registering these
// callbacks in a further test would change the values seen by whichever test runs later.
int g_allocations = 0, g_frees = 0;
// The kernel's allocator signature passes everything by pointer and reports through ifail, where 0
// means success. A failed malloc thus yields a null pointer and a nonzero ifail.
void CountingAlloc(const int* size, void** pointer, int* ifail) {
    ++g_allocations;
    *pointer = std::malloc(*size);
    *ifail = *pointer ? 0 : 15;
}
void CountingFree(const int*, void** pointer, int* ifail) {
    ++g_frees;
    std::free(*pointer);
    *ifail = 0;
}
int g_starts = 0, g_stops = 0;
void CountStart(int* ifail) {
    ++g_starts;
    *ifail = 0;
}
void CountStop(int* ifail) {
    ++g_stops;
    *ifail = 0;
}

TEST(SessionLifecycle, StartsAgainAfterAStopWithAFreshPartition) {
    PK_SESSION_frustrum_t frustrum;
    frustrum.fstart = CountStart;
    frustrum.fstop = CountStop;
    ASSERT_EQ(PK_SESSION_register_frustrum(&frustrum), PK_ERROR_no_errors);
    PK_PARTITION_t partition = 0;
    // Needs a process with no session running, so any test that ran earlier must have stopped its
    // own.
    EXPECT_EQ(PK_SESSION_ask_curr_partition(&partition), PK_ERROR_not_started);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
        // Four starts are attempted over the two rounds, but this one is refused each time and
        // must not call fstart. That is why g_starts is expected to be 2.
        EXPECT_EQ(PK_SESSION_start(nullptr), PK_ERROR_already_started);
        ASSERT_EQ(PK_SESSION_ask_curr_partition(&partition), PK_ERROR_no_errors);
        EXPECT_NE(partition, 0);
        PK_ATTDEF_t name = 0;
        // The test never creates this definition, so finding it in both rounds shows that each
        // start provides it again.
        ASSERT_EQ(PK_ATTDEF_find("SDL/TYSA_NAME", &name), PK_ERROR_no_errors);
        EXPECT_NE(name, 0);
        MakeBlock(1, 1, 1);
        ASSERT_EQ(PK_SESSION_stop(), PK_ERROR_no_errors);
    }
    EXPECT_EQ(g_starts, 2);
    EXPECT_EQ(g_stops, 2);
}

TEST(SessionLifecycle, FailingCallsReachTheHandlerWithTheirCode) {
    ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
    PK_ERROR_frustrum_t callbacks;
    callbacks.handler_fn = RecordingHandler;
    ASSERT_EQ(PK_ERROR_register_callbacks(callbacks), PK_ERROR_no_errors);
    PK_BODY_t body = MakeBlock(1, 1, 1);
    PK_FACE_t face = AskList(PK_BODY_ask_faces, body)[0];
    struct Case {
        const char* function;
        // A plain function pointer is enough for the column because the lambdas capture nothing.
        // Each adapts one kernel function to a single tag argument and supplies the remaining
        // arguments itself.
        PK_ERROR_code_t (*call)(PK_ENTITY_t);
        PK_ENTITY_t argument;
        PK_ERROR_code_t code;
    } cases[] = {
        {"PK_BODY_ask_type",
         [](PK_ENTITY_t e) {
             PK_BODY_type_t t;
             return PK_BODY_ask_type(e, &t);
         },
         424242, PK_ERROR_bad_tag},
        {"PK_BODY_ask_type",
         [](PK_ENTITY_t e) {
             PK_BODY_type_t t;
             return PK_BODY_ask_type(e, &t);
         },
         face, PK_ERROR_wrong_class},
        {"PK_FACE_ask_surf", [](PK_ENTITY_t e) { return PK_FACE_ask_surf(e, nullptr); }, face,
         PK_ERROR_null_argument},
        {"PK_PMARK_goto", [](PK_ENTITY_t e) { return PK_PMARK_goto(e, 0, 0, 0, 0, 0, 0); }, face,
         PK_ERROR_bad_pmark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Cleared for every case, so that a count of 1 below means this call alone reached the
        // handler, and reached it once.
        g_seen = SeenError{};
        EXPECT_PARTITION_UNCHANGED(vt::CurrentPartition(), EXPECT_EQ(c.call(c.argument), c.code));
        EXPECT_EQ(g_seen.calls, 1);
        EXPECT_EQ(g_seen.function, c.function);
        EXPECT_EQ(g_seen.code, c.code);
        EXPECT_EQ(g_seen.severity, PK_ERROR_mild);
    }
    g_seen = SeenError{};
    PK_BODY_type_t type;
    EXPECT_EQ(PK_BODY_ask_type(body, &type), PK_ERROR_no_errors);
    EXPECT_EQ(g_seen.calls, 0) << "success does not reach the handler";
    PK_SESSION_stop();
}

TEST(SessionLifecycle, AThrowingHandlerLeavesThePartitionAsItWas) {
    ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
    PK_ERROR_frustrum_t callbacks;
    callbacks.handler_fn = RecordingHandler;
    PK_ERROR_register_callbacks(callbacks);
    PK_ATTDEF_t attdef = IntAttdef("Kept");
    PK_BODY_t target = MakeBlock(2, 2, 2);
    // This body is alive and stands first in the delete list, ahead of a tag that names nothing.
    // For the partition to stay unchanged, the whole list has to be checked before the first body
    // is deleted.
    PK_BODY_t tool = MakeBlock(1, 1, 1, Basis(10, 0, 0));
    SetInt(target, attdef, 3);
    PK_PARTITION_t partition = vt::CurrentPartition();
    // Set only once the bodies and the attribute exist, so an unexpected failure in the setup is
    // reported in the usual way and not thrown out of a helper.
    g_throw = true;
    // Two bad entries in a delete list, a boolean with a bad option version, an entity list with a
    // stale tag.
    PK_ENTITY_t doomed[] = {tool, 999999};
    PK_BODY_boolean_o_t options;
    options.o_t_version = 3;
    EXPECT_PARTITION_UNCHANGED(partition, {
        EXPECT_THROW(PK_ENTITY_delete(2, doomed), std::runtime_error);
        EXPECT_THROW(PK_BODY_boolean_2(target, 1, &tool, &options, nullptr, nullptr),
                     std::runtime_error);
        EXPECT_THROW(PK_ATTRIB_set_ints(999999, 0, 0, nullptr), std::runtime_error);
    });
    // The flag outlives the test, so leaving it set would make RecordingHandler throw wherever it
    // is used next.
    g_throw = false;
    // The lock is not left held: the session still answers.
    EXPECT_NEAR(Amount(target), 8.0, 1e-9);
    PK_SESSION_stop();
}

TEST(SessionLifecycle, KernelMemoryGoesThroughTheRegisteredAllocator) {
    PK_SESSION_frustrum_t frustrum;
    frustrum.fmallo = CountingAlloc;
    frustrum.fmfree = CountingFree;
    PK_SESSION_register_frustrum(&frustrum);
    ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
    void* block = nullptr;
    ASSERT_EQ(PK_MEMORY_alloc(100, &block), PK_ERROR_no_errors);
    ASSERT_NE(block, nullptr);
    long total = 0, spare = -1;
    PK_SESSION_ask_memory_usage(&total, &spare);
    // Asked while the 100 bytes are still held, so the total has to cover at least those.
    EXPECT_GE(total, 100);
    PK_BODY_t body = MakeBlock(1, 1, 1);
    Tags faces =
        AskList(PK_BODY_ask_faces, body);  // an array from the allocator, freed by the helper
    EXPECT_EQ(PK_MEMORY_free(block), PK_ERROR_no_errors);
    // One allocation is the 100-byte block and the other the face array behind AskList; the frees
    // match them. Making the solid must add none, or these exact counts no longer hold. The null
    // free comes after the check and is accepted without an error.
    EXPECT_EQ(g_allocations, 2);
    EXPECT_EQ(g_frees, 2);
    EXPECT_EQ(PK_MEMORY_free(nullptr), PK_ERROR_no_errors);
    PK_SESSION_stop();
}

TEST(SessionLifecycle, FlagsAreKeptAndTidyAnswers) {
    ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
    struct Flag {
        PK_ERROR_code_t (*set)(PK_LOGICAL_t);
        PK_ERROR_code_t (*ask)(PK_LOGICAL_t*);
    } flags[] = {{PK_SESSION_set_general_topology, PK_SESSION_ask_general_topology},
                 {PK_SESSION_set_check_self_int, PK_SESSION_ask_check_self_int},
                 {PK_SESSION_set_check_continuity, PK_SESSION_ask_check_continuity},
                 {PK_SESSION_set_roll_forward, PK_SESSION_ask_roll_forward}};
    for (const Flag& flag : flags)
        for (PK_LOGICAL_t value : {PK_LOGICAL_true, PK_LOGICAL_false}) {
            ASSERT_EQ(flag.set(value), PK_ERROR_no_errors);
            // 2 is neither logical value, so a query that leaves its output untouched fails the
            // comparison. The two values in the is_in_kernel check below start the same way.
            PK_LOGICAL_t now = 2;
            ASSERT_EQ(flag.ask(&now), PK_ERROR_no_errors);
            EXPECT_EQ(now, value);
        }
    PK_LOGICAL_t inKernel = 2, mustAbort = 2;
    ASSERT_EQ(PK_SESSION_is_in_kernel(&inKernel, &mustAbort), PK_ERROR_no_errors);
    EXPECT_EQ(inKernel, PK_LOGICAL_false);
    EXPECT_EQ(mustAbort, PK_LOGICAL_false);
    EXPECT_EQ(PK_SESSION_tidy(), PK_ERROR_no_errors);
    EXPECT_EQ(PK_SESSION_abort(2), PK_ERROR_no_errors);
    PK_SESSION_stop();
}

TEST(SessionLifecycle, TheJournalHasOneLinePerCallWithItsCode) {
    vt::TempDirectory folder;
    std::string path = (folder / "calls.journal").string();
    // Widens the path one char at a time, which is right for ASCII paths only.
    std::u16string wide(path.begin(), path.end());
    ASSERT_NE(InitializeQzModelLog(wide.c_str()), 0);
    ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
    PK_BODY_t body = MakeBlock(1, 1, 1);
    PK_BODY_type_t type;
    PK_BODY_ask_type(424242, &type);
    PK_SESSION_stop();
    // Successful calls may still be in the journal's buffer, so the log is closed before the file
    // is read.
    CloseQzModelLog();
    std::string text = vt::TempDirectory::readFile(path);
    EXPECT_NE(text.find("PK_SESSION_start() -> 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PK_BODY_create_solid_block() -> 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PK_BODY_ask_type(424242) -> " + std::to_string(PK_ERROR_bad_tag) + "\n"),
              std::string::npos)
        << text;
    (void)body;
}

// The whole journal of a fixed sequence of calls (made, asked, refused, marked, gone back to),
// as a fresh test process writes it: one line per call with its arguments and code.
TEST(SessionLifecycle, JournalOfAFixedCallSequenceMatchesGolden) {
    vt::TempDirectory folder;
    const std::string path = (folder / "sequence.journal").string();
    const std::u16string wide(path.begin(), path.end());
    ASSERT_NE(InitializeQzModelLog(wide.c_str()), 0);
    ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
    PK_PARTITION_t partition = vt::CurrentPartition();
    PK_PMARK_t mark = 0;
    // Taken before the body exists, so the later goto returns to a state without it. The tags in
    // faces must not be used after that point.
    PK_PARTITION_make_pmark(partition, &mark);
    PK_BODY_t body = MakeBlockMinusCylinder();
    Tags faces = AskList(PK_BODY_ask_faces, body);
    // Tags are written to the journal as arguments, so the text depends on the exact order in
    // which entities are made. Another kernel call here, even one inside a helper, changes the
    // golden file.
    SetInt(faces.front(), IntAttdef("Sequence"), 3);
    PK_BODY_type_t type = 0;
    // A deliberate refusal: the tag is a face where a body is expected, which puts a line with a
    // nonzero code into the journal.
    PK_BODY_ask_type(faces.front(), &type);
    PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    PK_SESSION_stop();
    CloseQzModelLog();
    vt::ExpectMatchesGolden("QzModel/journal_fixed_sequence.txt",
                            vt::TempDirectory::readFile(path));
}

TEST(SessionLifecycle, ModellerTypeSelection) {
    // The engine asks for type 1 whenever a Corvid modeller is configured, and skips the kernel's
    // file and delta callbacks when the library then answers Corvid.
    EXPECT_EQ(IsQzModelTypeCorvid(), 0) << "the default modeller is not Corvid";
    struct {
        int type;
        int corvid;
    } cases[] = {{1, 1}, {0, 0}};
    for (auto c : cases) {
        SetQzModelType(c.type);
        EXPECT_EQ(IsQzModelTypeCorvid() != 0, c.corvid != 0) << c.type;
    }
    CVGMSetUseDefaultModelCmtFileIOCallback(0);
    EXPECT_EQ(CVGMGetUseDefaultModelCmtFileIOCallback(), 0);
}

}  // namespace

namespace {

// The journal buffers successful calls, but a failure's line and the stop's line must be on
// disk while the journal is still open: they are what one reads after a failure or a crash.
TEST(SessionLifecycle, TheJournalHasAFailureAndTheStopOnDiskBeforeItCloses) {
    vt::TempDirectory folder;
    std::string path = (folder / "open.journal").string();
    std::u16string wide(path.begin(), path.end());
    ASSERT_NE(InitializeQzModelLog(wide.c_str()), 0);
    ASSERT_EQ(PK_SESSION_start(nullptr), PK_ERROR_no_errors);
    PK_BODY_type_t type;
    // The failing call whose line must reach the disk at once. Both reads open the file while the
    // log is still open; closing it earlier would flush the buffer and the test would prove
    // nothing.
    PK_BODY_ask_type(424242, &type);
    const std::string failure =
        "PK_BODY_ask_type(424242) -> " + std::to_string(PK_ERROR_bad_tag) + "\n";
    EXPECT_NE(vt::TempDirectory::readFile(path).find(failure), std::string::npos);
    PK_SESSION_stop();
    EXPECT_NE(vt::TempDirectory::readFile(path).find("PK_SESSION_stop() -> 0\n"),
              std::string::npos);
    CloseQzModelLog();
}

}  // namespace
