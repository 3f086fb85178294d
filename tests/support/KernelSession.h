// One kernel session per test: the GoogleTest fixture every test folder uses, started in SetUp
// with the fixture's options and stopped in TearDown. A session that cannot start fails the test.
#pragma once

#include "QzModel/PK.h"

#include <gtest/gtest.h>

namespace vt {

// Where the marks' deltas are kept: in the engine's QzDeltaStore through the delta callbacks (the
// engine's configuration under its own modeller), or by the modelling layer itself (Corvid).
enum class Deltas {
    Engine,
    Layer
};

struct KernelSessionOptions {
    Deltas deltas = Deltas::Engine;
    bool rollForward = true;    // the engine start turns roll-forward on
    bool engineObject = false;  // an engine object (the registry of live entities) for the test
};

// What a session needs from the system around the modelling layer: the program's frustrum, error
// handler and attribute definitions, its delta store and the engine object. The system tests'
// support library installs one; platform-layer tests run without (plain PK_SESSION_start).
class SystemSessionHooks {
public:
    virtual ~SystemSessionHooks() = default;
    // Registrations made before PK_SESSION_start.
    virtual ::testing::AssertionResult BeforeStart(const KernelSessionOptions& options) = 0;
    // Work after the start (attribute definitions, the engine object).
    virtual ::testing::AssertionResult AfterStart(const KernelSessionOptions& options) = 0;
    virtual void BeforeStop(const KernelSessionOptions& options) = 0;
    // Undoes the registrations of BeforeStart.
    virtual void AfterStop(const KernelSessionOptions& options) = 0;
};

// Null until a system support library installs its hooks (once, before main).
SystemSessionHooks* InstalledSystemSession();
void InstallSystemSession(SystemSessionHooks* hooks);

// Starts a session as Options() asks, with a partition of the test's own made current.
class KernelSessionTest : public ::testing::Test {
protected:
    virtual KernelSessionOptions Options() const { return {}; }

    void SetUp() override;
    void TearDown() override;

    PK_PARTITION_t partition_ = 0;

private:
    KernelSessionOptions options_;
    bool started_ = false;
};

// System tests of documents and entities: the engine's configuration with an engine object.
class EngineSessionTest : public KernelSessionTest {
protected:
    KernelSessionOptions Options() const override {
        KernelSessionOptions options;
        options.engineObject = true;
        return options;
    }
};

// Platform-layer tests: the layer keeps the deltas; nothing of the system is registered.
class LayerSessionTest : public KernelSessionTest {
protected:
    KernelSessionOptions Options() const override { return {Deltas::Layer, false, false}; }
};

// Whether the tag names an entity that is alive now.
bool IsAlive(PK_ENTITY_t entity);
PK_PARTITION_t CurrentPartition();

}  // namespace vt
