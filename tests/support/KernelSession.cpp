// The shared kernel-session fixture: the system's hooks (when installed) around PK_SESSION_start
// and PK_SESSION_stop. A step that fails is a fatal failure of the test being set up.
#include "support/KernelSession.h"

namespace vt {

namespace {

// Not owned: nothing here deletes the hooks, so they must outlive every test that uses them.
SystemSessionHooks* g_systemSession = nullptr;

}  // namespace

SystemSessionHooks* InstalledSystemSession() {
    return g_systemSession;
}

void InstallSystemSession(SystemSessionHooks* hooks) {
    g_systemSession = hooks;
}

// The order is fixed: registrations, session start, roll-forward, work that needs a running
// session, then the test's partition. Each ASSERT leaves SetUp at once, and GoogleTest still calls
// TearDown.
void KernelSessionTest::SetUp() {
    options_ = Options();
    SystemSessionHooks* system = InstalledSystemSession();
    if (!system) {
        ASSERT_EQ(options_.deltas, Deltas::Layer)
            << "the engine's delta store needs the system tests' support library";
        ASSERT_FALSE(options_.engineObject)
            << "the engine object needs the system tests' support library";
    }
    if (system) {
        ASSERT_TRUE(system->BeforeStart(options_));
    }
    PK_SESSION_start_o_t start;
    ASSERT_EQ(PK_SESSION_start(&start), PK_ERROR_no_errors);
    // Set directly after the start, so that a failure in a later step still stops the session.
    started_ = true;
    if (options_.rollForward) {
        ASSERT_EQ(PK_SESSION_set_roll_forward(PK_LOGICAL_true), PK_ERROR_no_errors);
    }
    if (system) {
        ASSERT_TRUE(system->AfterStart(options_));
    }
    ASSERT_EQ(PK_PARTITION_create_empty(&partition_), PK_ERROR_no_errors);
    ASSERT_EQ(PK_PARTITION_set_current(partition_), PK_ERROR_no_errors);
}

// Mirrors SetUp in reverse. The hooks are called even when SetUp failed early, so BeforeStop and
// AfterStop must cope with a session that never started.
void KernelSessionTest::TearDown() {
    SystemSessionHooks* system = InstalledSystemSession();
    if (system)
        system->BeforeStop(options_);
    if (started_)
        PK_SESSION_stop();
    started_ = false;
    if (system)
        system->AfterStop(options_);
}

// A failing query counts as not alive.
bool IsAlive(PK_ENTITY_t entity) {
    PK_LOGICAL_t alive = PK_LOGICAL_false;
    return PK_ENTITY_is(entity, &alive) == PK_ERROR_no_errors && alive == PK_LOGICAL_true;
}

// Answers 0 when the kernel leaves the value unset.
PK_PARTITION_t CurrentPartition() {
    PK_PARTITION_t current = 0;
    PK_SESSION_ask_curr_partition(&current);
    return current;
}

}  // namespace vt
