// The registry services the entity model needs from the engine; kernel/QzModeler.cpp
// implements them, so this layer names no engine class. None reports failure.
#pragma once

#include <cstdint>

class QzEntity;

namespace QzEntityRegistry {

// Enters a new entity in the live-entity set when an engine object exists, then draws the
// next process-wide id, which it answers. Without an engine object the id is still drawn.
std::int64_t EnterNewEntity(const QzEntity* entity);

// Erases an entity that is being destroyed; nothing when it is not registered.
void EraseEntity(const QzEntity* entity);

// Whether an engine object exists (without one nothing is live).
bool EngineExists();
// Whether the pointer is in the live-entity set. The pointer is only compared, never followed,
// so a pointer to a destroyed entity is safe to ask about.
bool IsLive(const QzEntity* entity);
// Whether the pointer is registered under this id: a new entity at the address of a destroyed
// one has another id and does not match.
bool IsLive(const QzEntity* entity, std::int64_t id);

}  // namespace QzEntityRegistry
