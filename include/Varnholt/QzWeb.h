// The exported flat interface of libVarnholt: one QzWeb_ function per client operation.
// Every function answers its result (true/false, an id, a count); none throws into the host.
#pragma once

#include <cstdint>

#if defined(VARNHOLT_BUILDING_LIBRARY)
#define VARNHOLT_API __attribute__((visibility("default")))
#else
#define VARNHOLT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Requests are declared here as the engine gains them.

#ifdef __cplusplus
}
#endif
