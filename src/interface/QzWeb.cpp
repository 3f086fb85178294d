// Definitions of the exported QzWeb_ entry points that belong to no request family of their own:
// the engine start and stop and the engine-wide settings. Each locking request catches every
// exception, logs "Unknown exception occurs." and answers false or 0.
#include <Varnholt/QzWeb.h>

#include "kernel/QzEngineConfig.h"
#include "kernel/QzInterfaceGuards.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include <string>
#include <utility>

namespace {

// The frame of a locking request: the guard with its log lines around the work, and the
// catch-all, whose line is written once the guard has let the mutex go.
template <class Result, class Work>
Result RunLocked(const char* name, bool log, Result failure, Work&& work) {
    try {
        LockAndLogFunction guard(name, &ApiMutex, log);
        return std::forward<Work>(work)();
    } catch (...) {
        LogLine("Unknown exception occurs.");
        return failure;
    }
}

}  // namespace

extern "C" {

VARNHOLT_API bool QzWeb_StartModeler(uint32_t user, void* /*reserved*/) {
    return RunLocked("QzWeb_StartModeler", true, false,
                     [&] { return QzModeler::StartEngine(static_cast<int>(user), true); });
}

VARNHOLT_API bool QzWeb_StopModeler(uint32_t user, void* /*reserved*/) {
    return RunLocked("QzWeb_StopModeler", true, false,
                     [&] { return QzModeler::StopEngine(static_cast<int>(user)); });
}

VARNHOLT_API void QzWeb_SetChannelNo(uint32_t channel) {
    KernelClientChannel.store(static_cast<int>(channel));
    LogLine(FormatString("\tSet kernel client channel = %d", static_cast<int>(channel)));
}

VARNHOLT_API bool QzWeb_SetLoadByViZAD(bool flag) {
    LoadByDesktopFlag.store(flag);
    return true;
}

}  // extern "C"
