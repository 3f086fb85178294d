// The engine object's registry of live entities and the process-wide id counter. Nothing here
// throws except memory exhaustion while registering, which the entity constructor passes on.
#include "kernel/QzModeler.h"

#include "entity/QzEntityLinks.h"
#include "entity/QzEntityRegistry.h"
#include "entity/QzTransactionalEntity.h"
#include "kernel/QzBodyIds.h"

#include "zRCommonBase/zRStringConverter.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

QzModeler* QzModeler::defaultModeler_ = nullptr;
// Static and atomic: ids can be drawn without an engine object, and the count runs on across
// engine stops and starts, so an id from an earlier engine is never given out again.
std::atomic<std::int64_t> QzModeler::idCounter_{0};
QzUnit QzModeler::gsDefaultUnit;

// Records where the counter stood when this engine was made. With 40 ids already drawn, Register
// refuses id 40 and can accept 41.
QzModeler::QzModeler() : lastIdBeforeEngine_(idCounter_.load()) {}

QzModeler::~QzModeler() = default;

bool QzModeler::CreateEngineObject() {
    if (defaultModeler_ != nullptr) {
        return false;
    }
    defaultModeler_ = new QzModeler();
    QzEntityLinks::Changed();
    return true;
}

bool QzModeler::DestroyEngineObject() {
    if (defaultModeler_ == nullptr) {
        return false;
    }
    delete defaultModeler_;
    // Cleared before the calls below, so that a liveness question asked from now on finds no
    // engine instead of a deleted one.
    defaultModeler_ = nullptr;
    // No entity is live any more.
    QzEntityLinks::Changed();
    // Body ids are the engine's as well; their map goes with the engine object.
    QzBodyIds::Clear();
    return true;
}

std::uint32_t QzModeler::TakeSlot() {
    // The slot given back last is reused first, and the table grows only when no slot is free, so
    // its size is the highest number of slots ever held at once.
    if (!freeSlots_.empty()) {
        const std::uint32_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    // The largest index handed out is therefore kNoRegistrySlot - 1, and the marker can never be
    // mistaken for a real slot.
    if (slots_.size() >= kNoRegistrySlot) {
        throw std::length_error("entity registry full");
    }
    // The free list is grown first, so that giving a slot back never allocates.
    freeSlots_.reserve(slots_.size() + 1);
    slots_.emplace_back();
    return static_cast<std::uint32_t>(slots_.size() - 1);
}

void QzModeler::GiveBackSlot(std::uint32_t slot) noexcept {
    // The emptied record no longer matches any entity, so the slot-based IsLiveEntity falls
    // through to the map. The push below must not allocate, since an exception here would end the
    // process; the reservation in TakeSlot guarantees that.
    slots_[slot] = LiveSlot{};
    freeSlots_.push_back(slot);
}

// The slot and the pointer go in first, so that a failure to enter them draws no id; a failure
// anywhere takes back all that was entered.
template <class DrawId>
std::int64_t QzModeler::Enter(const QzEntity* entity, DrawId drawId) {
    // The entity must not be live yet: for one already entered, the subscript below would find its
    // existing entry, and a failure would then erase a valid registration. Both callers see to
    // this, Register by its tests and EnterNewEntityInEngine by erasing first.
    const std::uint32_t slot = TakeSlot();
    std::int64_t id = 0;
    try {
        Registration& registration = liveEntities_[entity];
        try {
            id = drawId();
            // emplace leaves an existing id untouched, so the id must be new; Register checks
            // that, and the counter never repeats. If this throws, a freshly drawn id is lost,
            // which leaves a gap in the numbering and nothing worse.
            entitiesById_.emplace(id, const_cast<QzEntity*>(entity));
        } catch (...) {
            liveEntities_.erase(entity);
            throw;
        }
        registration = {id, slot};
    } catch (...) {
        GiveBackSlot(slot);
        throw;
    }
    // Filled last, after everything that can throw, so the slot table never names an entity the
    // maps do not hold.
    slots_[slot] = {entity, id};
    return id;
}

bool QzModeler::Register(const QzEntity* entity, std::int64_t id) {
    // Refusing a known pointer as well as a known id keeps the two maps one to one, which Erase
    // relies on when it removes both entries from one record.
    if (id <= lastIdBeforeEngine_ || liveEntities_.count(entity) != 0 ||
        entitiesById_.count(id) != 0) {
        return false;
    }
    Enter(entity, [id] { return id; });
    QzEntityLinks::Changed();
    return true;
}

void QzModeler::Erase(const QzEntity* entity) {
    auto found = liveEntities_.find(entity);
    if (found == liveEntities_.end()) {
        return;
    }
    // The id and the slot are read through the iterator, so the pointer entry has to be erased
    // last; erasing it earlier would leave `found` dangling.
    entitiesById_.erase(found->second.id);
    GiveBackSlot(found->second.slot);
    liveEntities_.erase(found);
    QzEntityLinks::Changed();
}

std::int64_t EnterNewEntityInEngine(const QzEntity* entity) {
    QzModeler* engine = QzModeler::defaultModeler_;
    if (engine == nullptr) {
        // Without an engine the entity still gets a unique id but no registration. An engine made
        // later starts its limit at or above that id, so InsertEntity cannot bring the entity in
        // afterwards.
        return QzModeler::Require_an_uuid();
    }
    // An object at this address that was never unregistered cannot exist; be safe anyway.
    engine->Erase(entity);
    return engine->Enter(entity, [] { return QzModeler::Require_an_uuid(); });
}

void EraseEntityFromEngine(const QzEntity* entity) {
    if (QzModeler::defaultModeler_ != nullptr) {
        QzModeler::defaultModeler_->Erase(entity);
    }
}

std::int64_t QzEntityRegistry::EnterNewEntity(const QzEntity* entity) {
    return EnterNewEntityInEngine(entity);
}

void QzEntityRegistry::EraseEntity(const QzEntity* entity) {
    EraseEntityFromEngine(entity);
}

bool QzEntityRegistry::EngineExists() {
    return QzModeler::DefaultModeler() != nullptr;
}

bool QzEntityRegistry::IsLive(const QzEntity* entity) {
    return QzModeler::IsLiveEntity(entity);
}

bool QzEntityRegistry::IsLive(const QzEntity* entity, std::int64_t id) {
    return QzModeler::IsLiveEntity(entity, id);
}

bool QzModeler::InsertEntity(const QzEntity* entity) {
    if (defaultModeler_ != nullptr && entity != nullptr) {
        // UUID() is called on the object, so the pointer must be to a living entity here, unlike
        // in the lookups. A refusal by Register is dropped.
        defaultModeler_->Register(entity, entity->UUID());
    }
    return true;
}

bool QzModeler::RemoveEntity(const QzEntity* entity) {
    EraseEntityFromEngine(entity);
    return true;
}

const std::int64_t* QzModeler::RegisteredId(const QzEntity* entity) {
    if (defaultModeler_ == nullptr || entity == nullptr) {
        return nullptr;
    }
    auto found = defaultModeler_->liveEntities_.find(entity);
    // Points into the map's own entry. It survives a rehash but not the erasing of that entity, so
    // callers read it at once and do not keep it.
    return found == defaultModeler_->liveEntities_.end() ? nullptr : &found->second.id;
}

std::uint32_t QzModeler::RegistrySlot(const QzEntity* entity) {
    if (defaultModeler_ == nullptr || entity == nullptr) {
        return kNoRegistrySlot;
    }
    auto found = defaultModeler_->liveEntities_.find(entity);
    return found == defaultModeler_->liveEntities_.end() ? kNoRegistrySlot : found->second.slot;
}

bool QzModeler::IsLiveEntity(const QzEntity* entity) {
    return RegisteredId(entity) != nullptr;
}

bool QzModeler::IsLiveEntity(const QzEntity* entity, std::int64_t id) {
    const std::int64_t* registered = RegisteredId(entity);
    return registered != nullptr && *registered == id;
}

bool QzModeler::ValidEntity(const QzEntity* entity, std::int64_t id, bool acceptUndone) {
    // The order matters: the second test dereferences the entity and may run only after the first
    // has found the pointer registered.
    return IsLiveEntity(entity, id) && ValidLiveEntity(*entity, acceptUndone);
}

bool QzModeler::ValidEntity(const QzEntity* entity, bool acceptUndone) {
    return IsLiveEntity(entity) && ValidLiveEntity(*entity, acceptUndone);
}

bool QzModeler::ValidLiveEntity(const QzEntity& entity, bool acceptUndone) {
    if (acceptUndone || !entity.IsKindOf(QzEntityType_TransactionalEntity)) {
        return true;
    }
    // A transactional entity whose deletion is in effect counts as gone.
    const auto* transactional = dynamic_cast<const QzTransactionalEntity*>(&entity);
    // An entity that reports the transactional kind but does not cast to it counts as valid, as
    // there is no undone flag to ask.
    return transactional == nullptr || !transactional->Undone();
}

std::int64_t QzModeler::Require_an_uuid() {
    // fetch_add answers the value before the addition, so the first draw turns 0 into id 1, and
    // threads drawing at once each get a different number.
    return idCounter_.fetch_add(1) + 1;
}

std::int64_t QzModeler::CurrentUuid() {
    return idCounter_.load();
}

QzEntity* QzModeler::GetQzEntity(std::int64_t id) {
    if (defaultModeler_ == nullptr || id < 1 || id > CurrentUuid()) {
        return nullptr;
    }
    auto found = defaultModeler_->entitiesById_.find(id);
    return found == defaultModeler_->entitiesById_.end() ? nullptr : found->second;
}

QzEntity* QzModeler::GetQzEntity(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    // Text that yields 0 or a negative number ends as null through the range test of the overload.
    return GetQzEntity(zRStringConverter::LeadingInt64(text));
}

void QzModeler::EnumerateLiveEntities(const std::function<bool(QzEntity*)>& callback) {
    if (defaultModeler_ == nullptr) {
        return;
    }
    // A snapshot, so that a callback may create or destroy entities; one destroyed meanwhile
    // (or replaced at its address) is skipped.
    std::vector<std::pair<std::int64_t, QzEntity*>> snapshot(defaultModeler_->entitiesById_.begin(),
                                                             defaultModeler_->entitiesById_.end());
    // The hash map has no useful order. Ids are unique, so the pair comparison is settled by the
    // id and never reaches the pointers.
    std::sort(snapshot.begin(), snapshot.end());
    for (const auto& [id, entity] : snapshot) {
        // Liveness is tested again right before each call. With ids 3, 5 and 9, a callback on 3
        // that destroys 5 is next called for 9; an entity made during the walk is not in the
        // snapshot and is not visited.
        if (IsLiveEntity(entity, id) && callback(entity)) {
            return;
        }
    }
}

std::size_t QzModeler::NumberOfLiveEntities() {
    return defaultModeler_ == nullptr ? 0 : defaultModeler_->liveEntities_.size();
}
