// While it lives, every kernel error is reported as serious, so the program's error handler
// throws through the failing call as it does when a session breaks; the handler is put back
// when it goes.
#pragma once

#include "kernel/QzKernelErrors.h"

#include "QzModel/PK.h"

namespace vt {

class SeriousKernelErrors {
public:
    SeriousKernelErrors() { Use(Escalate); }
    ~SeriousKernelErrors() { Use(PkErrorHandler); }
    SeriousKernelErrors(const SeriousKernelErrors&) = delete;
    SeriousKernelErrors& operator=(const SeriousKernelErrors&) = delete;

private:
    static PK_ERROR_code_t Escalate(PK_ERROR_sf_t* error) {
        error->severity = PK_ERROR_serious;
        return PkErrorHandler(error);
    }
    static void Use(PK_ERROR_handler_f handler) {
        PK_ERROR_frustrum_t errors;
        errors.handler_fn = handler;
        PK_ERROR_register_callbacks(errors);
    }
};

}  // namespace vt
