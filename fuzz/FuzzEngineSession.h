// One kernel session with an engine object for a whole fuzzing or benchmark run, started as the
// engine starts it (the program's frustrum and error handler, an empty current partition). Answers
// false when the session or the engine object cannot be made.
#pragma once

#include "kernel/QzKernelErrors.h"
#include "kernel/QzKernelFileCallbacks.h"
#include "kernel/QzModeler.h"

#include "QzModel/PK.h"

inline bool StartEngineSession() {
    const PK_SESSION_frustrum_t frustrum = MakeKernelFrustrum();
    PK_SESSION_register_frustrum(&frustrum);
    PK_ERROR_frustrum_t errors;
    errors.handler_fn = PkErrorHandler;
    PK_ERROR_register_callbacks(errors);
    PK_SESSION_start_o_t start;
    if (PK_SESSION_start(&start) != PK_ERROR_no_errors)
        return false;
    PK_PARTITION_t partition = 0;
    PK_PARTITION_create_empty(&partition);
    PK_PARTITION_set_current(partition);
    return QzModeler::CreateEngineObject();
}
