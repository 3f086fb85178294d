// The type-word table of entity addresses with the word-to-type search over it, and the
// resolution of text addresses in a document: id lookups confined to the document and what it
// references, component paths, and path walks by type and position. Misses answer "unknown",
// type 0 or an empty target; nothing is logged and nothing throws on bad text.
#include "document/QzEntityParser.h"

#include "assembly/QzAssembly.h"
#include "assembly/QzDocReference.h"
#include "document/QzModelDoc.h"
#include "document/QzPart.h"
#include "entity/QzDecimalText.h"
#include "kernel/QzModeler.h"
#include "kernel/QzTopologyQueries.h"
#include "kernel/pkMemory.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzSketchBase.h"

#include "QzModel/PK.h"
#include "zRCommonBase/zRStringConverter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace {

struct TypeWord {
    QzEntityType_e type;
    const char* word;
};

// In search order: the 3D arc comes before the 3D elliptical arc, so that "arc3d" finds the
// arc and not the elliptical arc whose word contains it. Types 0 and 41 have no word.
constexpr std::array<TypeWord, 41> kTypeWords{{
    {QzEntityType_ModelDoc, "ModelDoc"},
    {QzEntityType_Part, "Part"},
    {QzEntityType_Assembly, "Assembly"},
    {QzEntityType_HasSubDocRefProxies, "Component"},
    {QzEntityType_DocReference, "DocReference"},
    {QzEntityType_DocRefProxy, "DocRefProxy"},
    {QzEntityType_RefPoint, "RefPoint"},
    {QzEntityType_RefAxis, "RefAxis"},
    {QzEntityType_RefPlane, "RefPlane"},
    {QzEntityType_RefFrame, "RefFrame"},
    {QzEntityType_Body, "Body"},
    {QzEntityType_Face, "Face"},
    {QzEntityType_Edge, "Edge"},
    {QzEntityType_Geom2d, "Geom2d"},
    {QzEntityType_Point2d, "Point2d"},
    {QzEntityType_Line2d, "Line2d"},
    {QzEntityType_Circle2d, "Circle2d"},
    {QzEntityType_Ellipse2d, "Ellipse2d"},
    {QzEntityType_Arc2d, "Arc2d"},
    {QzEntityType_EllipticalArc2d, "EllipticalArc2d"},
    {QzEntityType_BSpline2d, "BSpline2d"},
    {QzEntityType_SketchBase, "Base"},
    {QzEntityType_Sketch2d, "Sketch2d"},
    {QzEntityType_Profile2d, "Profile2d"},
    {QzEntityType_Constraint2d, "Constraint2d"},
    {QzEntityType_TransactionalEntity, "TransactionalEntity"},
    {QzEntityType_TransactionDoc, "TransactionDoc"},
    {QzEntityType_Geom3d, "Geom3d"},
    {QzEntityType_Curve3d, "Curve3d"},
    {QzEntityType_Point3d, "Point3d"},
    {QzEntityType_Line3d, "Line3d"},
    {QzEntityType_Circle3d, "Circle3d"},
    {QzEntityType_Ellipse3d, "Ellipse3d"},
    {QzEntityType_Arc3d, "Arc3d"},
    {QzEntityType_EllipticalArc3d, "EllipticalArc3d"},
    {QzEntityType_BSpline3d, "BSpline3d"},
    {QzEntityType_MateEntity, "MateEntity"},
    {QzEntityType_Sketch3d, "Sketch3d"},
    {QzEntityType_Profile3d, "Profile3d"},
    {QzEntityType_Constraint3d, "Constraint3d"},
    {QzEntityType_Feature, "Feature"},
}};

std::string LowerCased(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool IsKernelKind(QzEntityType_e type) {
    return type == QzEntityType_Body || type == QzEntityType_Face || type == QzEntityType_Edge;
}

bool IsGeom2dKind(QzEntityType_e type) {
    return type >= QzEntityType_Geom2d && type <= QzEntityType_BSpline2d;
}

// ---- What an address may answer: the document and the documents it references ----

std::set<const QzModelDoc*> DocumentsInScope(const QzModelDoc* document) {
    if (document->IsKindOf(QzEntityType_Assembly)) {
        if (const auto* assembly = dynamic_cast<const QzAssembly*>(document)) {
            return assembly->ReferencedDocments(true);
        }
    }
    return {document};
}

bool HasBody(const std::set<const QzModelDoc*>& documents, cvBody body) {
    return body != 0 && std::any_of(documents.begin(), documents.end(), [body](const auto* doc) {
               const std::vector<cvBody>& listed = doc->ListedBodies();
               return std::find(listed.begin(), listed.end(), body) != listed.end();
           });
}

// Whether the entity lies in the document's tree of children, walked through every entity
// that offers children; each node is visited once, so a walk that meets a node again ends.
bool IsInChildTree(const QzModelDoc* document, const QzEntity* entity) {
    std::set<const QzEntity*> seen;
    std::vector<QzEntity*> pending;
    bool found = false;
    auto visit = [&](QzEntity* child) {
        if (child == entity) {
            found = true;
        } else if (child != nullptr && seen.insert(child).second) {
            pending.push_back(child);
        }
        return found;
    };
    document->EnumerateChildren(QzEntityType_Entity, visit, nullptr);
    while (!found && !pending.empty()) {
        QzEntity* node = pending.back();
        pending.pop_back();
        if (const auto* children = dynamic_cast<const QzHasChildren*>(node)) {
            children->EnumerateChildren(QzEntityType_Entity, visit, node);
        }
    }
    return found;
}

// Whether the node is one of the assembly's valid components or a proxy below one.
bool IsInComponentTree(const QzModelDoc* document, const QzEntity* node) {
    const auto* assembly = document->IsKindOf(QzEntityType_Assembly)
                               ? dynamic_cast<const QzAssembly*>(document)
                               : nullptr;
    if (assembly == nullptr) {
        return false;
    }
    const std::vector<QzDocReference*> components = assembly->ValidSubComponents();
    std::vector<const QzHasSubDocRefProxies*> pending(components.begin(), components.end());
    while (!pending.empty()) {
        const QzHasSubDocRefProxies* next = pending.back();
        pending.pop_back();
        if (next == node) {
            return true;
        }
        pending.insert(pending.end(), next->SubDocRefProxies().begin(),
                       next->SubDocRefProxies().end());
    }
    return false;
}

// The entity is live (it came from the registry), so it may be followed.
bool HasEntity(const std::set<const QzModelDoc*>& documents, const QzEntity* entity) {
    if (entity == nullptr) {
        return false;
    }
    if (const auto* document = dynamic_cast<const QzModelDoc*>(entity)) {
        return documents.count(document) != 0;
    }
    if (const auto* member = dynamic_cast<const QzTransactionalEntity*>(entity)) {
        const auto* owner = dynamic_cast<const QzModelDoc*>(member->OwnerDoc());
        if (owner != nullptr && documents.count(owner) != 0) {
            return true;
        }
    }
    // Children that no transaction has given an owner yet (the origin frame and its axes, the
    // base planes, what was added outside a transaction) are found in the tree; components and
    // their proxies below the assemblies.
    const bool node = entity->IsKindOf(QzEntityType_HasSubDocRefProxies);
    return std::any_of(documents.begin(), documents.end(), [&](const QzModelDoc* document) {
        return node ? IsInComponentTree(document, entity) : IsInChildTree(document, entity);
    });
}

// ---- Id addresses ----

QzAddressTarget KernelItemTarget(QzEntityType_e kind, cvEnt tag) {
    QzAddressTarget target;
    if (tag != 0) {
        target.kind = kind;
        target.tag = tag;
    }
    return target;
}

QzAddressTarget EntityTarget(QzEntityType_e kind, QzEntity* entity) {
    QzAddressTarget target;
    if (entity != nullptr) {
        target.kind = kind;
        target.entity = entity;
    }
    return target;
}

// The kernel lookups read the same number from the text once it is known to be exactly one.
QzAddressTarget ResolveId(QzEntityType_e type, const std::string& text,
                          const QzModelDoc* document) {
    const std::optional<std::int64_t> id = ReadWholeDecimal<std::int64_t>(text);
    if (!id) {
        return {};
    }
    const std::set<const QzModelDoc*> documents = DocumentsInScope(document);
    cvBody body = 0;
    cvEnt item = 0;
    switch (type) {
        case QzEntityType_Body:
            item = body = QzModeler::GetBody(text.c_str());
            break;
        case QzEntityType_Face:
            item = QzModeler::GetFace(text.c_str());
            body = item != 0 ? GetFaceBody(item) : 0;
            break;
        case QzEntityType_Edge:
            item = QzModeler::GetEdge(text.c_str());
            body = item != 0 ? GetEdgeBody(item) : 0;
            break;
        default: {
            QzEntity* entity = QzModeler::GetQzEntity(*id);
            return HasEntity(documents, entity) ? EntityTarget(type, entity) : QzAddressTarget{};
        }
    }
    return HasBody(documents, body) ? KernelItemTarget(type, item) : QzAddressTarget{};
}

// ---- Path addresses ----

struct Segment {
    QzEntityType_e type = QzEntityType_Entity;
    std::optional<std::string> name;
    std::int64_t index = 0;  // 0-based
};

// "word#index" or "word#name#index" with a 1-based index.
std::optional<Segment> ReadSegment(const std::string& text) {
    const std::vector<std::string> fields = zRStringConverter::Split(text, '#');
    if (fields.size() < 2 || fields.size() > 3) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> position = ReadWholeDecimal<std::int64_t>(fields.back());
    if (!position || *position < 1) {
        return std::nullopt;
    }
    Segment segment;
    segment.type = QzEntityParser::ParserType(fields[0]);
    if (fields.size() == 3) {
        segment.name = fields[1];
    }
    segment.index = *position - 1;
    return segment;
}

// Counts the candidates that pass until the index-th one; each segment has its own.
class Counter {
public:
    explicit Counter(std::int64_t index) : index_(index) {}
    // True (stop offering) once the index-th passing candidate is chosen.
    bool Offer(bool passes) {
        if (passes && ++count_ == index_) {
            chosen_ = true;
        }
        return chosen_;
    }
    bool Chosen() const { return chosen_; }

private:
    std::int64_t index_;
    std::int64_t count_ = -1;
    bool chosen_ = false;
};

// Candidates of the point, curve and mate types must be valid entities of the segment's type;
// the enumerations already filter every other type.
bool PassesCountingTest(QzEntityType_e type, const QzEntity* candidate) {
    const bool checked = (type >= QzEntityType_Point2d && type <= QzEntityType_BSpline2d) ||
                         (type >= QzEntityType_Curve3d && type <= QzEntityType_MateEntity);
    if (!checked) {
        return true;
    }
    return candidate != nullptr && QzModeler::DefaultModeler() != nullptr &&
           QzModeler::ValidEntity(candidate, false) && candidate->IsKindOf(type);
}

// The index-th entity of the segment's type among what the enumeration offers (it is handed
// the counting callback); null when none is chosen.
template <class Enumerate>
QzEntity* ChooseEntity(const Segment& segment, Counter& counter, Enumerate&& enumerate) {
    QzEntity* chosen = nullptr;
    enumerate([&](QzEntity* candidate) {
        if (counter.Offer(PassesCountingTest(segment.type, candidate))) {
            chosen = candidate;
            return true;
        }
        return false;
    });
    return chosen;
}

cvBody ChooseBody(const Segment& segment, const QzModelDoc* document) {
    Counter counter(segment.index);
    cvBody chosen = 0;
    document->EnumerateBodies([&](cvBody body) {
        PK_CLASS_t cls = PK_CLASS_null;
        const bool isBody =
            PK_ENTITY_ask_class(body, &cls) == PK_ERROR_no_errors && cls == PK_CLASS_body;
        if (counter.Offer(isBody)) {
            chosen = body;
            return true;
        }
        return false;
    });
    return chosen;
}

// The index-th face or edge of the body in the kernel's order.
cvEnt ChooseTopology(const Segment& segment, cvBody body) {
    cvEntArray<cvEnt> items;
    const PK_ERROR_code_t error = segment.type == QzEntityType_Face
                                      ? PK_BODY_ask_faces(body, items.CountOut(), items.DataOut())
                                      : PK_BODY_ask_edges(body, items.CountOut(), items.DataOut());
    if (error != PK_ERROR_no_errors || segment.index >= items.Size()) {
        return 0;
    }
    return items.Tag(static_cast<int>(segment.index));
}

QzAddressTarget FirstSegment(const Segment& segment, const QzModelDoc* document) {
    if (segment.type == QzEntityType_Body) {
        return KernelItemTarget(QzEntityType_Body, ChooseBody(segment, document));
    }
    // Faces and edges are reached through their body only.
    if (segment.type == QzEntityType_Face || segment.type == QzEntityType_Edge) {
        return {};
    }
    Counter counter(segment.index);
    QzEntity* chosen = ChooseEntity(segment, counter, [&](const auto& offer) {
        document->EnumerateChildren(segment.type, offer, nullptr);
    });
    const auto* part =
        document->IsKindOf(QzEntityType_Part) ? dynamic_cast<const QzPart*>(document) : nullptr;
    QzSketchBase* rootSketch = part != nullptr ? part->getActiveSketch() : nullptr;
    if (!counter.Chosen() && rootSketch != nullptr && QzModeler::IsLiveEntity(rootSketch)) {
        // The count goes on from the document's children.
        chosen = ChooseEntity(segment, counter, [&](const auto& offer) {
            rootSketch->EnumerateChildren(segment.type, offer, rootSketch);
        });
    }
    return EntityTarget(segment.type, chosen);
}

// The index-th constraint of the previous geometry's sketch that involves that geometry and,
// for a named segment, whose type text is the name.
QzEntity* ChooseConstraint(const Segment& segment, QzEntity* geometry) {
    auto* children = dynamic_cast<QzHasChildren*>(geometry);
    if (children == nullptr) {
        return nullptr;
    }
    Counter counter(segment.index);
    QzEntity* chosen = nullptr;
    children->EnumerateChildren(
        QzEntityType_Constraint2d,
        [&](QzEntity* candidate) {
            const auto* constraint = dynamic_cast<const QzConstraint2d*>(candidate);
            bool passes = false;
            if (constraint != nullptr) {
                const std::vector<QzGeom2d*> geometries = constraint->ValidGeometries();
                passes = std::any_of(geometries.begin(), geometries.end(),
                                     [geometry](const QzGeom2d* g) {
                                         return static_cast<const QzEntity*>(g) == geometry;
                                     }) &&
                         (!segment.name || LowerCased(QzConstraint2d::GetTypeString(
                                               constraint->Type())) == *segment.name);
            }
            if (counter.Offer(passes)) {
                chosen = candidate;
                return true;
            }
            return false;
        },
        geometry);
    return chosen;
}

QzAddressTarget LaterSegment(const Segment& segment, const QzAddressTarget& previous) {
    if (previous.kind == QzEntityType_Body) {
        const bool topology =
            segment.type == QzEntityType_Face || segment.type == QzEntityType_Edge;
        return topology ? KernelItemTarget(segment.type, ChooseTopology(segment, previous.tag))
                        : QzAddressTarget{};
    }
    // Nothing lies below a face or an edge, and bodies, faces and edges are found only from the
    // document and their body.
    if (previous.IsKernelItem() || IsKernelKind(segment.type)) {
        return {};
    }
    if (IsGeom2dKind(previous.kind) && segment.type == QzEntityType_Constraint2d) {
        return EntityTarget(segment.type, ChooseConstraint(segment, previous.entity));
    }
    // Below a 2D geometry "point" (whose word first names reference points) can only mean
    // the geometry's key points, as in the sketch origin's "line#1-Point#2".
    if (IsGeom2dKind(previous.kind) && segment.type == QzEntityType_RefPoint) {
        Segment keyPoint = segment;
        keyPoint.type = QzEntityType_Point2d;
        return LaterSegment(keyPoint, previous);
    }
    auto* children = dynamic_cast<QzHasChildren*>(previous.entity);
    if (children == nullptr) {
        return {};
    }
    Counter counter(segment.index);
    QzEntity* chosen = ChooseEntity(segment, counter, [&](const auto& offer) {
        children->EnumerateChildren(segment.type, offer, previous.entity);
    });
    return EntityTarget(segment.type, chosen);
}

// The last item the path names; an empty target as soon as a segment names nothing.
QzAddressTarget ResolvePath(const std::string& text, const QzModelDoc* document) {
    QzAddressTarget resolved;
    bool first = true;
    for (const std::string& field : zRStringConverter::Split(text, '-')) {
        const std::optional<Segment> segment = ReadSegment(field);
        if (!segment) {
            return {};
        }
        resolved = first ? FirstSegment(*segment, document) : LaterSegment(*segment, resolved);
        if (resolved.entity == nullptr && resolved.tag == 0) {
            return {};
        }
        first = false;
    }
    return resolved;
}

constexpr const char* kComponentPathWord = "comppath#";

// The component the path after "CompPath#" names, walked from the document itself: the text
// before the first "#" is replaced by the document's id, so the top id the text carries ends up
// after the real one and is never read.
QzAddressTarget ResolveComponent(const std::string& text, const QzModelDoc* document) {
    const std::string path = std::to_string(document->UUID()) + text.substr(text.find('#'));
    return EntityTarget(QzEntityType_HasSubDocRefProxies,
                        QzHasSubDocRefProxies::GetComponentByPath(path, false));
}

}  // namespace

std::string QzEntityParser::TypeStr(QzEntityType_e type) {
    for (const TypeWord& entry : kTypeWords) {
        if (entry.type == type) {
            return LowerCased(entry.word);
        }
    }
    return LowerCased("Unknown");
}

QzEntityType_e QzEntityParser::ParserType(const std::string& word) {
    for (const TypeWord& entry : kTypeWords) {
        if (LowerCased(entry.word).find(word) != std::string::npos) {
            return entry.type;
        }
    }
    return QzEntityType_Entity;
}

QzAddressTarget QzEntityParser::ParseTarget(QzEntityType_e type, const std::string& address,
                                            QzModelDoc* document) {
    if (address.empty() || document == nullptr) {
        return {};
    }
    std::string text = address;
    zRStringConverter::Trim(text);
    text = LowerCased(std::move(text));
    if (type == QzEntityType_HasSubDocRefProxies &&
        text.find(kComponentPathWord) != std::string::npos) {
        return ResolveComponent(text, document);
    }
    QzAddressTarget target = address.find('#') == std::string::npos
                                 ? ResolveId(type, text, document)
                                 : ResolvePath(text, document);
    // A kernel kind asks for that kind only; any other type for an entity of any kind.
    if (IsKernelKind(type) ? target.kind != type : target.IsKernelItem()) {
        return {};
    }
    return target;
}

QzEntity* QzEntityParser::ParseEntity(QzEntityType_e type, const std::string& address,
                                      QzModelDoc* document) {
    return IsKernelKind(type) ? nullptr : ParseTarget(type, address, document).entity;
}

cvEnt QzEntityParser::ParseKernelEntity(QzEntityType_e kind, const std::string& address,
                                        QzModelDoc* document) {
    return IsKernelKind(kind) ? ParseTarget(kind, address, document).tag : 0;
}
