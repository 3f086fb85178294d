// QzFeature, one recorded request in a document's history: the operation id and the request
// record it owns, with the document that holds it. Nothing here fails.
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

class VARNHOLT_API QzFeature : public QzTransactionalEntity,
                               public QzHasName,
                               public QzHasVisibility,
                               public QzHasWeb3dObjId {
public:
    // Status values: neither applied nor failed yet.
    static constexpr int kStatusNone = 0;

    // Takes ownership of the request record; a null name gives an empty one.
    QzFeature(QzWebAPI_ID operation, QzData* request, const char* name);
    QzFeature(const QzFeature&) = delete;
    QzFeature& operator=(const QzFeature&) = delete;
    ~QzFeature() override = default;

    QZ_ENTITY_TYPE(QzEntityType_Feature)

    QzWebAPI_ID Operation() const { return operation_; }
    const QzData* Request() const { return request_.get(); }
    int Status() const { return status_; }
    void SetStatus(int status) { status_ = status; }

    // The document that holds the feature in its history while that document is alive; null
    // until one takes it.
    QzEntity* Owner() const { return owner_.LiveOrNull(); }
    void SetOwner(QzEntity* owner) { owner_ = QzEntityRecord<QzEntity>(owner); }

private:
    QzWebAPI_ID operation_;
    std::unique_ptr<QzData> request_;
    int status_ = kStatusNone;
    QzEntityRecord<QzEntity> owner_;
};
