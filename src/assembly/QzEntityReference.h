// QzEntityReference: what a mate entity or a recorded request refers to, a kernel body, face,
// edge or vertex (by tag) or a program entity. It owns nothing and does not follow its target's
// life; holders check validity. Unknown kinds and texts answer 0 and "".
#pragma once

#include "Varnholt/VarnholtExport.h"

#include "QzModel/PK_types.h"

#include <cstdint>
#include <string>

class QzEntity;
class QzModelDoc;

// The values are stored in document files.
enum QzEntityRefType_e : std::int32_t {
    QzEntityRef_None = 0,
    QzEntityRef_cvBody = 1,
    QzEntityRef_cvFace = 2,
    QzEntityRef_cvEdge = 3,
    QzEntityRef_cvVertex = 4,
    QzEntityRef_qzEntity = 5,
};

class VARNHOLT_API QzEntityReference {
public:
    QzEntityReference() = default;
    // A kernel item of kind 1 to 4; any other kind refers to nothing.
    QzEntityReference(QzEntityRefType_e kind, PK_ENTITY_t item);
    explicit QzEntityReference(QzEntity* entity);
    QzEntityReference(const QzEntityReference&) = default;
    QzEntityReference& operator=(const QzEntityReference&) = default;
    virtual ~QzEntityReference() = default;

    QzEntityRefType_e getRefType() const { return type_; }
    // The referenced kernel item; 0 for an entity reference.
    PK_ENTITY_t RefItem() const { return item_; }
    // The referenced entity as stored; its life is the holder's to check.
    QzEntity* RefEntityPointer() const { return entity_; }

    // "cvBody", "cvFace", "cvEdge", "cvVertex", "qzEntity" for kinds 1 to 5, else "".
    const char* GetRefTypeString() const;
    // The kind whose text equals the argument exactly; 0 for any other text.
    static QzEntityRefType_e GetRefTypeFromString(const char* text);
    // The target's persistent text address in the document, which QzEntityParser reads back:
    // "Body#n" among the document's bodies, then "-Face#k", "-Edge#k" or "-Vertex#k" in the
    // kernel's list order of the body (k 0 when not listed; an address of a body outside the
    // document starts with "-"); "CompPath#" and the component path of a component or proxy;
    // the document's "type#n" of reference geometry, sketches and features; sketch geometry,
    // key points (through their curve) and constraints below their sketch's text. A mate
    // entity is addressed like its own target. "" for a null document and for what has no
    // address there, a target that is no longer alive included.
    std::string GetIndexString(QzModelDoc* document) const;

    static bool IsKernelItemKind(QzEntityRefType_e kind) {
        return kind >= QzEntityRef_cvBody && kind <= QzEntityRef_cvVertex;
    }

private:
    std::string KernelItemAddress(const QzModelDoc& document) const;

    QzEntityRefType_e type_ = QzEntityRef_None;
    PK_ENTITY_t item_ = 0;
    QzEntity* entity_ = nullptr;
    // The entity's id when referred to, so that a dead target is never followed.
    std::int64_t entityId_ = 0;
};
