// QzFolder, a named heading that a document keeps for grouping in the viewer's tree, and
// QzPartDocStore, an ordered list of part documents it does not own. Nothing here fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzEntity.h"
#include "entity/QzEntityMixins.h"

#include <list>
#include <string>

class QzPart;

// Not a transactional entity: transactions never record a folder and it is never undone.
class VARNHOLT_API QzFolder : public QzEntity, public QzHasName, public QzHasVisibility {
public:
    explicit QzFolder(const std::string& name);
    // A copy carries the source's id and name but is never registered and draws no id.
    QzFolder(const QzFolder& other) = default;
    QzFolder& operator=(const QzFolder& other);
    ~QzFolder() override = default;

    QZ_ENTITY_TYPE(QzEntityType_Folder)
};

class VARNHOLT_API QzPartDocStore {
public:
    QzPartDocStore() = default;
    QzPartDocStore(const QzPartDocStore& other) = default;
    // The other store is left empty.
    QzPartDocStore(QzPartDocStore&& other) noexcept : parts_(std::move(other.parts_)) {
        other.parts_.clear();
    }
    QzPartDocStore& operator=(const QzPartDocStore& other);
    // The other store is left empty.
    QzPartDocStore& operator=(QzPartDocStore&& other) noexcept;
    ~QzPartDocStore() = default;

    std::list<QzPart*>& Parts() { return parts_; }
    const std::list<QzPart*>& Parts() const { return parts_; }

private:
    std::list<QzPart*> parts_;
};
