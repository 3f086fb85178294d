// Example host: built against libVarnholt and its public headers; reports what the library is.
// Nothing here can fail yet: the engine cannot be started in this build.
#include <Varnholt/QzWeb.h>
#include <Varnholt/VarnholtVersion.h>

#include <cstdio>

int main()
{
    std::printf("Varnholt solid-modelling kernel, version %s\n", VARNHOLT_VERSION_TEXT);
    std::printf("  build type:   %s\n", VARNHOLT_BUILD_TYPE);
    std::printf("  compiler:     %s\n", VARNHOLT_COMPILER);
    std::printf("  OpenCASCADE:  %s\n", VARNHOLT_OCCT_VERSION);
    std::printf("The engine cannot be started yet: modelling requests are not available in this build.\n");
    return 0;
}
