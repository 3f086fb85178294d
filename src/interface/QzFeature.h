// QzFeature, one recorded request in a document's history: the operation id and the request
// record it owns, its replay status and the document that holds it, and its replay. Nothing here
// fails; a replay that cannot run answers false.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzTransactionalEntity.h"
#include "entity/QzWeb3dObjId.h"
#include "interface/QzData.h"
#include "interface/QzWebAPI.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class VARNHOLT_API QzFeature : public QzTransactionalEntity,
                               public QzHasName,
                               public QzHasVisibility,
                               public QzHasWeb3dObjId {
public:
    // Status values.
    static constexpr std::uint32_t kStatusNotReplayed = 0;
    static constexpr std::uint32_t kStatusReplayed = 1;
    static constexpr std::uint32_t kStatusReplayFailed = 2;

    // A live entity with no owner, visible, status 0, taking ownership of the request record; a
    // null name gives an empty one.
    QzFeature(QzWebAPI_ID operation, QzData* request, const char* name);
    // A copy takes every value but owns a copy of the request record of its own; like every
    // entity copy it is not registered.
    QzFeature(const QzFeature& other);
    QzFeature& operator=(const QzFeature&) = delete;
    // Deletes the request record.
    ~QzFeature() override = default;

    QZ_ENTITY_TYPE(QzEntityType_Feature)

    QzWebAPI_ID APIid() const { return operation_; }
    const QzData* Request() const { return request_.get(); }
    std::uint32_t Status() const { return status_; }
    void SetStatus(std::uint32_t status) { status_ = status; }

    // The document that holds the feature in its history while that document is alive; null
    // until one takes it.
    QzEntity* Owner() const { return owner_.LiveOrNull(); }
    // False, changing nothing, when another owner is set and the new one is not null; otherwise
    // the owner becomes the given one (null clears it).
    bool setOwner(QzEntity* owner);

    // The name ("feature" while it is empty), "_", "_(s)_" after a successful replay or "_(F)_"
    // after a failed one, and the view-object number.
    std::string NameWithId() const;

    // Replays the request record through the replay dispatcher, handing it the view-data
    // directory in place of the one in the record, and the calling user, when given, in place of
    // the recorded one; true when the replayed call succeeded. The status is the caller's to set.
    bool Apply(const char* viewDataDirectory,
               std::optional<std::uint32_t> callingUser = std::nullopt) const;

private:
    std::uint32_t status_ = kStatusNotReplayed;
    QzWebAPI_ID operation_;
    std::unique_ptr<QzData> request_;
    QzEntityRecord<QzEntity> owner_;
};
