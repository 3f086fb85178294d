// VARNHOLT_API, the export macro of libVarnholt's flat functions and classes. It only marks
// visibility: while the library itself is built (VARNHOLT_BUILDING_LIBRARY) it is default.
#pragma once

#if defined(VARNHOLT_BUILDING_LIBRARY)
#define VARNHOLT_API __attribute__((visibility("default")))
#else
#define VARNHOLT_API
#endif
