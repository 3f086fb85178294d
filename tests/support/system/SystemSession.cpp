// The system side of the shared kernel session: the program's frustrum, error handler, attribute
// definitions, delta store and engine object, installed before main so that every system test's
// session starts as the engine starts it. A failed registration fails the test being set up.
#include "kernel/QzDeltaStore.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzKernelFileCallbacks.h"
#include "kernel/QzModeler.h"
#include "kernel/pkMemory.h"
#include "support/KernelSession.h"

namespace {

class EngineSessionHooks : public vt::SystemSessionHooks {
public:
    ::testing::AssertionResult BeforeStart(const vt::KernelSessionOptions& options) override {
        const PK_SESSION_frustrum_t frustrum = MakeKernelFrustrum();
        if (PK_SESSION_register_frustrum(&frustrum) != PK_ERROR_no_errors)
            return ::testing::AssertionFailure() << "the kernel frustrum was refused";
        PK_ERROR_frustrum_t errors;
        errors.handler_fn = PkErrorHandler;
        if (PK_ERROR_register_callbacks(errors) != PK_ERROR_no_errors)
            return ::testing::AssertionFailure() << "the error handler was refused";
        PK_DELTA_frustrum_t deltas;
        if (options.deltas == vt::Deltas::Engine) {
            QzDeltaStore::AllocateSlotTable();
            deltas = QzDeltaStore::MakeDeltaFrustrum();
        }
        if (PK_DELTA_register_callbacks(deltas) != PK_ERROR_no_errors)
            return ::testing::AssertionFailure() << "the delta callbacks were refused";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult AfterStart(const vt::KernelSessionOptions& options) override {
        RegisterAttributeDefinitions();
        if (options.engineObject && !QzModeler::CreateEngineObject())
            return ::testing::AssertionFailure() << "an engine object exists already";
        return ::testing::AssertionSuccess();
    }

    void BeforeStop(const vt::KernelSessionOptions& options) override {
        if (options.engineObject)
            QzModeler::DestroyEngineObject();
    }

    void AfterStop(const vt::KernelSessionOptions&) override {
        const PK_SESSION_frustrum_t none;
        PK_SESSION_register_frustrum(&none);
        PK_ERROR_register_callbacks(PK_ERROR_frustrum_t{});
        PK_DELTA_register_callbacks(PK_DELTA_frustrum_t{});
    }
};

EngineSessionHooks g_engineSession;
const bool g_installed = (vt::InstallSystemSession(&g_engineSession), true);

}  // namespace
