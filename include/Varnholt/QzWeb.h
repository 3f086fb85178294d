// The exported flat interface of libVarnholt: one QzWeb_ function per client operation.
// Every function answers its result (true/false, an id, a count); none throws into the host.
#pragma once

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdbool.h>
#include <stdint.h>
#endif

#include "Varnholt/VarnholtExport.h"

#ifdef __cplusplus
extern "C" {
#endif

// Requests are declared here as the engine gains them. A request that works for a user takes
// the user id first and a reserved pointer second (pass null).

// Starts the engine when it is stopped (configuration, log, kernel session) and gives the user
// an empty part as its active document when it has none. False when the start failed.
VARNHOLT_API bool QzWeb_StartModeler(uint32_t user, void* reserved);
// Stops the whole engine, whatever the user: every document and user goes. True.
VARNHOLT_API bool QzWeb_StopModeler(uint32_t user, void* reserved);
// The channel number of this process; set it before the first start, which reads the
// channel's configuration lines.
VARNHOLT_API void QzWeb_SetChannelNo(uint32_t channel);
// The channel number last set; 0 when none was.
VARNHOLT_API int QzWeb_GetChannelNo(void);
// Asks for the Corvid modeller whatever the configuration says; read by the first start. True.
VARNHOLT_API bool QzWeb_SetLoadByViZAD(bool flag);

// Writes the view files of the user's active document: "model.js" and "geom.bin" in the
// folder "0" of the directory (UTF-8; a relative one is taken below the folder the engine
// started in; made when missing) and "Configurations.json" in the directory itself. True
// without writing for a null or empty directory; false without an active document or when a
// file cannot be written, the files of an earlier refresh then left whole.
VARNHOLT_API bool QzWeb_Update3DViewData(uint32_t user, void* reserved, const char* directory);

#ifdef __cplusplus
}
#endif
