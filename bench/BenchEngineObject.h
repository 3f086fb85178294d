// The registry of live entities that sketch geometry enters itself in, made once for the whole
// benchmark program and destroyed at exit. Nothing here fails.
#pragma once

#include "kernel/QzModeler.h"

namespace {

struct EngineObject {
    EngineObject() { QzModeler::CreateEngineObject(); }
    ~EngineObject() { QzModeler::DestroyEngineObject(); }
};

void NeedEngineObject() {
    static EngineObject engine;
}

}  // namespace
