// Definitions of the exported QzWeb_ entry points that belong to no request family of their own:
// the engine start and stop and the engine-wide settings. The locking ones run in the request
// frame, which turns any exception into false.
#include <Varnholt/QzWeb.h>

#include "interface/QzInterfaceFrame.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

namespace {

// The engine requests make or drop the documents: they need no active one.
constexpr QzFrameOptions kEngineRequest{.needsDocument = false};

}  // namespace

extern "C" {

VARNHOLT_API bool QzWeb_StartModeler(uint32_t user, void* /*reserved*/) {
    return RunFramed(
        QzFrameOf("QzWeb_StartModeler"), user, kEngineRequest,
        [](QzRequestFrame& frame) { return QzModeler::StartEngine(frame.UserId(), true); });
}

VARNHOLT_API bool QzWeb_StopModeler(uint32_t user, void* /*reserved*/) {
    return RunFramed(QzFrameOf("QzWeb_StopModeler"), user, kEngineRequest,
                     [](QzRequestFrame& frame) { return QzModeler::StopEngine(frame.UserId()); });
}

VARNHOLT_API void QzWeb_SetChannelNo(uint32_t channel) {
    KernelClientChannel.store(static_cast<int>(channel));
    LogLine(FormatString("\tSet kernel client channel = %d", static_cast<int>(channel)));
}

VARNHOLT_API int QzWeb_GetChannelNo(void) {
    return KernelClientChannel.load();
}

VARNHOLT_API bool QzWeb_SetLoadByViZAD(bool flag) {
    LoadByDesktopFlag.store(flag);
    return true;
}

}  // extern "C"
