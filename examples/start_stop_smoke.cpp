// A host that only includes the public header and links libVarnholt.so: it starts the engine
// for one user and stops it. Exits with 0 when both answer true, 1 otherwise.
#include <Varnholt/QzWeb.h>

#include <cstdio>

int main() {
    const bool started = QzWeb_StartModeler(1, nullptr);
    const bool stopped = QzWeb_StopModeler(1, nullptr);
    std::printf("start: %s, stop: %s\n", started ? "true" : "false", stopped ? "true" : "false");
    return started && stopped ? 0 : 1;
}
