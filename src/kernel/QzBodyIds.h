// Body ids: kernel bodies are not entities, so each carries its id (and the id it had in the
// file it was read from, its saved id) in the body-id string attribute, and a process-wide map
// finds the body again by id. Lookups answer 0 or null; nothing throws.
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include <cstdint>
#include <map>

class VARNHOLT_API QzBodyIds {
public:
    // The body's id, drawn from the entity id counter when the body has none or when the id it
    // carries belongs to another body (a copy, or a body read from a file); the id it carried
    // then becomes its saved id. 0 for a null body.
    static std::int64_t UUID(cvBody body);
    // The number after the comma of the body-id text; 0 when there is none.
    static std::int64_t SavedUUID(cvBody body);
    // The body the map holds for the id; 0 when none (the body may have died since).
    static cvBody BodyOfId(std::int64_t id);
    // Every entry in ascending id order; entries outlive their bodies.
    static const std::map<std::int64_t, cvBody>& Entries();
    // True when the tag is still a kernel body (the map's entries may name dead ones).
    static bool IsAliveBody(cvBody body);
    // Empties the map; the engine does so when its object is destroyed.
    static void Clear();
};
