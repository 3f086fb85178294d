// QzEntityParser: the words that entity text addresses and child index texts use for entity
// types, and the resolution of text addresses in a document; QzEntityRelation, a pair of
// entities. Stateless; misses answer "unknown", type 0, null or tag 0, and nothing is logged.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzEntity.h"
#include "entity/QzKernelTags.h"

#include <string>

class QzModelDoc;

// What an address names: a program entity, or a kernel body, face or edge by its tag. The two
// never share a field, so a tag is never taken for an entity pointer.
struct QzAddressTarget {
    // The type of the segment (or the id lookup) that named it: 11, 12 or 13 for a kernel item.
    QzEntityType_e kind = QzEntityType_Entity;
    QzEntity* entity = nullptr;
    cvEnt tag = 0;

    bool IsKernelItem() const {
        return kind == QzEntityType_Body || kind == QzEntityType_Face || kind == QzEntityType_Edge;
    }
};

class VARNHOLT_API QzEntityParser {
public:
    // The lower-cased word of the type; "unknown" for 0, 41 and any code without a word.
    static std::string TypeStr(QzEntityType_e type);
    // The first type, in the fixed search order, whose word equals `word` or contains it;
    // 0 when none does. The word is compared as passed (callers lower-case it).
    static QzEntityType_e ParserType(const std::string& word);

    // Resolves an address in `document`: a decimal id (for the kernel kinds 11 to 13 the id of a
    // body or the negated tag of a face or edge), "CompPath#" and a component path (type 4 only,
    // resolved from `document` whatever top id the text carries), or a path of segments
    // "word#index" or "word#name#index" joined by "-" (case and surrounding blanks ignored).
    // Only what belongs to `document` or to a document it references is answered. For type 11,
    // 12 or 13 the answer is a kernel item of that kind; for any other type an entity of
    // whatever kind the last segment names. An empty target when nothing is named.
    static QzAddressTarget ParseTarget(QzEntityType_e type, const std::string& address,
                                       QzModelDoc* document);
    // The entity of ParseTarget; null for the kernel kinds 11 to 13 (see ParseKernelEntity).
    static QzEntity* ParseEntity(QzEntityType_e type, const std::string& address,
                                 QzModelDoc* document);
    // The tag of the body (kind 11), face (12) or edge (13) that the address names; 0 otherwise.
    static cvEnt ParseKernelEntity(QzEntityType_e kind, const std::string& address,
                                   QzModelDoc* document);
    static cvBody ParseBody(const std::string& address, QzModelDoc* document) {
        return ParseKernelEntity(QzEntityType_Body, address, document);
    }
    static cvFace ParseFace(const std::string& address, QzModelDoc* document) {
        return ParseKernelEntity(QzEntityType_Face, address, document);
    }
    static cvEdge ParseEdge(const std::string& address, QzModelDoc* document) {
        return ParseKernelEntity(QzEntityType_Edge, address, document);
    }
};

// A pair of entities kept for the exported interface; it owns neither. Nothing in the system
// makes or follows one, so neither getter hands its pointer out.
class VARNHOLT_API QzEntityRelation {
public:
    QzEntityRelation(QzEntity* first, QzEntity* second) : first_(first), second_(second) {}
    QzEntityRelation(const QzEntityRelation&) = default;
    QzEntityRelation& operator=(const QzEntityRelation&) = default;
    virtual ~QzEntityRelation() = default;

    QzEntity* getUpstreamNode() const { return nullptr; }
    QzEntity* getDownstreamNode() const { return nullptr; }

private:
    [[maybe_unused]] QzEntity* first_;
    [[maybe_unused]] QzEntity* second_;
};
