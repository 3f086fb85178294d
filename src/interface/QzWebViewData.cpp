// The exported view refresh of the user's active document. It runs in the request frame, so a
// missing document or any exception answers false with its log line.
#include <Varnholt/QzWeb.h>

#include "interface/QzInterfaceFrame.h"
#include "viewdata/QzWeb3DViewData.h"

extern "C" {

VARNHOLT_API bool QzWeb_Update3DViewData(uint32_t user, void* /*reserved*/, const char* directory) {
    return RunFramed(QzFrameOf("QzWeb_Update3DViewData"), user, QzFrameOptions{},
                     [directory](QzRequestFrame& frame) {
                         return CreateWeb3DViewData(frame.Document(), directory, false);
                     });
}

}  // extern "C"
