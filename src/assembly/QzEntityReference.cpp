// Kind texts, construction and the persistent text addresses of entity references: kernel items
// by their body's place among the document's bodies and their place in the kernel's list of the
// body, program entities by component path or by their place among their parent's children.
// Unknown kinds refer to nothing; what has no address answers "".
#include "assembly/QzEntityReference.h"

#include "assembly/QzDocReference.h"
#include "assembly/QzMateEntity.h"
#include "document/QzModelDoc.h"
#include "entity/QzEntity.h"
#include "entity/QzKindTexts.h"
#include "kernel/QzModeler.h"
#include "kernel/pkMemory.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"

#include "QzModel/PK.h"

#include <algorithm>
#include <array>

namespace {

// GetRefTypeString and GetRefTypeFromString both read this one table, so a text changed here
// changes what is written and what is recognised together.
constexpr std::array<const char*, 6> kKindTexts{"",       "cvBody",   "cvFace",
                                                "cvEdge", "cvVertex", "qzEntity"};
// Stands before a node's Path(): a proxy of source number 5 under component 3 of the top assembly
// with id 12 gives "CompPath#12>3>5".
constexpr const char* kComponentPathWord = "CompPath#";

// The index that IndexOfChild returns is ignored; only the text it writes through the pointer
// counts, and the result stays empty when it writes none.
std::string ChildText(const QzModelDoc& document, const QzEntity* child) {
    std::string text;
    document.IndexOfChild(child, &text);
    return text;
}

template <class Sketch>
std::string ChildText(const Sketch& sketch, const QzEntity* child) {
    std::string text;
    sketch.IndexOfChild(child, &text);
    return text;
}

// The geometry's text in its sketch; a key point that the sketch does not list goes through
// its curve: "curve-point".
template <class Sketch, class Point>
std::string GeometryInSketch(const Sketch& sketch, const QzEntity& geometry) {
    // The sketch's own listing comes first. Only when it yields nothing, and the geometry is a
    // point with a nonzero reference type and a curve, is the address built from the curve's text
    // in the sketch and the point's text in the curve.
    std::string item = ChildText(sketch, &geometry);
    const auto* point = dynamic_cast<const Point*>(&geometry);
    if (item.empty() && point != nullptr && static_cast<int>(point->getRefType()) != 0 &&
        point->RefCurve() != nullptr) {
        std::string pointText;
        point->RefCurve()->IndexOfChild(point, &pointText);
        item = ChildText(sketch, point->RefCurve()) + "-" + pointText;
    }
    return item;
}

std::string Geometry2dAddress(const QzModelDoc& document, const QzGeom2d& geometry) {
    const QzSketch2d* sketch = geometry.getOwningSketch2d();
    if (sketch == nullptr) {
        return "";
    }
    // The point class cannot be deduced from the arguments, so both template arguments are spelled
    // out. The result has the form "sketch-geometry", or "sketch-curve-point" for a key point
    // reached through its curve.
    return ChildText(document, sketch) + "-" +
           GeometryInSketch<QzSketch2d, QzPoint2d>(*sketch, geometry);
}

std::string Geometry3dAddress(const QzModelDoc& document, const QzGeom3d& geometry) {
    const QzSketch3d* sketch = geometry.getOwningSketch3d();
    if (sketch == nullptr) {
        return "";
    }
    return ChildText(document, sketch) + "-" +
           GeometryInSketch<QzSketch3d, QzPoint3d>(*sketch, geometry);
}

std::string Constraint2dAddress(const QzModelDoc& document, const QzConstraint2d& constraint) {
    const QzSketch2d* sketch = constraint.getOwningSketch2d();
    if (sketch == nullptr) {
        return "";
    }
    return ChildText(document, sketch) + "-" + ChildText(*sketch, &constraint);
}

// Unlike a 2D constraint, a 3D one need not belong to a sketch: with no owner, or an owner of
// another kind, it is addressed as a direct child of the document, in one piece instead of two.
std::string Constraint3dAddress(const QzModelDoc& document, const QzConstraint3d& constraint) {
    const QzEntity* owner = constraint.getOwner();
    const auto* sketch = owner != nullptr && owner->IsKindOf(QzEntityType_Sketch3d)
                             ? dynamic_cast<const QzSketch3d*>(owner)
                             : nullptr;
    if (sketch == nullptr) {
        return ChildText(document, &constraint);
    }
    return ChildText(document, sketch) + "-" + ChildText(*sketch, &constraint);
}

// The document plays no part here, because the path starts at the top assembly's id. The virtual
// Path() decides whether the text ends at a component or runs on through the levels of a proxy.
std::string ComponentAddress(const QzEntity& entity) {
    const auto* node = dynamic_cast<const QzHasSubDocRefProxies*>(&entity);
    return node != nullptr ? kComponentPathWord + node->Path() : "";
}

// Mate entities refer to mate entities only through a chain that someone made on purpose; the
// depth bound keeps a chain that loops from recursing without end.
constexpr int kMateChainLimit = 8;

// Declared ahead because this function and MateEntityAddress call each other along a mate chain.
std::string EntityAddress(QzModelDoc& document, const QzEntity& entity, int mateDepth);

std::string MateEntityAddress(QzModelDoc& document, const QzEntity& entity, int mateDepth) {
    const auto* mate = dynamic_cast<const QzMateEntity*>(&entity);
    // Depth counts from 0, so mates at depths 0 to 7 are followed and a ninth in a row, at depth
    // 8, answers "". A target of another kind at depth 8 still gets its address, since only mates
    // are tested against the limit.
    if (mate == nullptr || mateDepth >= kMateChainLimit) {
        return "";
    }
    // Only a reference to a program entity can lengthen the chain, so the other kinds are answered
    // from the mate's own reference without passing a depth on.
    if (mate->getRefType() != QzEntityRef_qzEntity) {
        return static_cast<const QzEntityReference&>(*mate).GetIndexString(&document);
    }
    const QzEntity* target = mate->RefEntity();
    return target != nullptr ? EntityAddress(document, *target, mateDepth + 1) : "";
}

// Single kinds are matched by the switch, the many geometry kinds by range afterwards. A new kind
// gets an address only if it is added to a case or its enumerator falls inside one of the ranges;
// otherwise the answer is "".
std::string EntityAddress(QzModelDoc& document, const QzEntity& entity, int mateDepth) {
    const QzEntityType_e type = entity.GetEntityType();
    switch (type) {
        case QzEntityType_HasSubDocRefProxies:
        case QzEntityType_DocReference:
        case QzEntityType_DocRefProxy:
            return ComponentAddress(entity);
        case QzEntityType_RefPoint:
        case QzEntityType_RefAxis:
        case QzEntityType_RefPlane:
        case QzEntityType_RefFrame:
        case QzEntityType_SketchBase:
        case QzEntityType_Sketch2d:
        case QzEntityType_Sketch3d:
        case QzEntityType_Feature:
            // These kinds are looked up directly among the document's children, so their address
            // is a single piece.
            return ChildText(document, &entity);
        case QzEntityType_Constraint2d:
            return Constraint2dAddress(document, static_cast<const QzConstraint2d&>(entity));
        case QzEntityType_Constraint3d:
            return Constraint3dAddress(document, static_cast<const QzConstraint3d&>(entity));
        case QzEntityType_MateEntity:
            return MateEntityAddress(document, entity, mateDepth);
        default:
            break;
    }
    // Relies on the 2D geometry enumerators lying together from Geom2d to BSpline2d; the cast then
    // confirms the class before the geometry is used.
    if (type >= QzEntityType_Geom2d && type <= QzEntityType_BSpline2d) {
        const auto* geometry = dynamic_cast<const QzGeom2d*>(&entity);
        return geometry != nullptr ? Geometry2dAddress(document, *geometry) : "";
    }
    if (type >= QzEntityType_Geom3d && type <= QzEntityType_BSpline3d) {
        const auto* geometry = dynamic_cast<const QzGeom3d*>(&entity);
        return geometry != nullptr ? Geometry3dAddress(document, *geometry) : "";
    }
    return "";
}

// The two kernel calls and the address word that differ between faces, edges and vertices, so that
// KernelItemAddress needs only one search.
struct TopologyKind {
    PK_ERROR_code_t (*askBody)(PK_ENTITY_t, PK_BODY_t*);
    PK_ERROR_code_t (*askList)(PK_BODY_t, int*, PK_ENTITY_t**);
    const char* segment;
};

TopologyKind TopologyOf(QzEntityRefType_e kind) {
    switch (kind) {
        case QzEntityRef_cvFace:
            return {PK_FACE_ask_body, PK_BODY_ask_faces, "-Face#"};
        case QzEntityRef_cvEdge:
            return {PK_EDGE_ask_body, PK_BODY_ask_edges, "-Edge#"};
        // Every kind other than face and edge is treated as a vertex, so bodies must be dealt with
        // before this is called, as KernelItemAddress does.
        default:
            return {PK_VERTEX_ask_body, PK_BODY_ask_vertices, "-Vertex#"};
    }
}

std::string BodyText(const QzModelDoc& document, cvBody body) {
    std::string text;
    document.IndexOfBody(body, &text);
    return text;
}

}  // namespace

// A kind that is no kernel item kind drops the tag as well: kind and tag become None and 0
// together, so a tag is never held under a kind that cannot use it.
QzEntityReference::QzEntityReference(QzEntityRefType_e kind, PK_ENTITY_t item)
    : type_(IsKernelItemKind(kind) ? kind : QzEntityRef_None),
      item_(IsKernelItemKind(kind) ? item : 0) {}

// The id is read now, while the entity can be asked, and later tells whether the pointer still
// means the same entity. A null entity keeps the kind with id 0.
QzEntityReference::QzEntityReference(QzEntity* entity)
    : type_(QzEntityRef_qzEntity),
      entity_(entity),
      entityId_(entity != nullptr ? entity->UUID() : 0) {}

const char* QzEntityReference::GetRefTypeString() const {
    return QzKindText(kKindTexts, type_);
}

QzEntityRefType_e QzEntityReference::GetRefTypeFromString(const char* text) {
    return QzKindOfText<QzEntityRefType_e>(kKindTexts, text);
}

// The address degrades in steps: "" when the kernel names no body for the item, the body's text
// alone when its list cannot be had, else body, kind word and place. The third face of a body
// whose text is B gives "B-Face#3".
std::string QzEntityReference::KernelItemAddress(const QzModelDoc& document) const {
    if (type_ == QzEntityRef_cvBody) {
        return BodyText(document, item_);
    }
    const TopologyKind kind = TopologyOf(type_);
    PK_BODY_t body = 0;
    if (kind.askBody(item_, &body) != PK_ERROR_no_errors || body == 0) {
        return "";
    }
    const std::string bodyText = BodyText(document, body);
    cvEntArray<cvEnt> items;
    if (kind.askList(body, items.CountOut(), items.DataOut()) != PK_ERROR_no_errors) {
        return bodyText;
    }
    // Places count from 1, which leaves 0 to mean that the body's list does not hold the item.
    int position = 0;
    for (int i = 0; i < items.Size(); ++i) {
        if (items.Tag(i) == item_) {
            position = i + 1;
            break;
        }
    }
    return bodyText + kind.segment + std::to_string(position);
}

std::string QzEntityReference::GetIndexString(QzModelDoc* document) const {
    if (document == nullptr) {
        return "";
    }
    if (IsKernelItemKind(type_)) {
        return item_ != 0 ? KernelItemAddress(*document) : "";
    }
    // The liveness test takes the stored pointer and id and must come before the dereference
    // below, since the entity may have been deleted after this reference was made.
    if (type_ != QzEntityRef_qzEntity || !QzModeler::IsLiveEntity(entity_, entityId_)) {
        return "";
    }
    return EntityAddress(*document, *entity_, 0);
}
