// Kernel entity and document lookups of the engine. Texts that are no number read as 0, which
// names nothing; ids of dead bodies and numbers outside the tag range are refused.
#include "kernel/QzKernelLookups.h"

#include "document/QzModelDoc.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzTransactionalEntity.h"
#include "kernel/QzBodyIds.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "kernel/QzTopologyQueries.h"

#include "QzModel/PK.h"
#include "zRCommonBase/zRStringConverter.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

std::int64_t ReadDecimal(const char* text) {
    return zRStringConverter::LeadingInt64(text);
}

// The tag named by a negated tag in decimal; 0 unless the number is minus a positive 32-bit tag.
// Read as 64 bits, so that no negation can overflow.
int TagOfNegatedText(const char* text) {
    // A null text never reaches the decimal reader. It answers 0, the same value as a text that
    // holds no usable tag.
    if (text == nullptr) {
        return 0;
    }
    const std::int64_t value = ReadDecimal(text);
    // "-57" reads as -57 and gives tag 57, while "57" and "0" are refused. The lower bound is
    // -2147483647, so "-2147483648" is refused too, because its negation would not fit the int
    // returned below.
    if (value >= 0 || value < -static_cast<std::int64_t>(INT_MAX)) {
        return 0;
    }
    return static_cast<int>(-value);
}

int TopologyOfClass(const char* text, PK_CLASS_t wanted) {
    const int tag = TagOfNegatedText(text);
    PK_CLASS_t cls = PK_CLASS_null;
    // The order of the tests matters: the kernel is asked only about tags of 1 and up, and cls is
    // compared only after the kernel has answered without an error. A tag of another class gives
    // 0, so a face's text finds nothing when an edge is wanted.
    if (tag < 1 || PK_ENTITY_ask_class(tag, &cls) != PK_ERROR_no_errors || cls != wanted) {
        return 0;
    }
    return tag;
}

QzModelDoc* AsModelDoc(QzEntity* entity) {
    return entity != nullptr && entity->IsKindOf(QzEntityType_ModelDoc)
               ? dynamic_cast<QzModelDoc*>(entity)
               : nullptr;
}

// Live, and not a transactional entity flagged undone. The pointer may be stale, so it is only
// compared with the live entities until one of them is found to be it.
bool IsLiveAndNotUndone(const QzModelDoc* document) {
    if (document == nullptr || QzModeler::DefaultModeler() == nullptr) {
        return false;
    }
    // Held as the base pointer so that it compares directly with the entities the walk hands out.
    const QzEntity* target = document;
    bool valid = false;
    QzModeler::EnumerateLiveEntities([&](QzEntity* entity) {
        if (entity != target) {
            return false;
        }
        valid = QzModeler::ValidEntity(entity, false);
        return true;
    });
    return valid;
}

bool EndsWith(const std::string& text, const char* ending) {
    const std::string tail(ending);
    // The size test comes first because the subtraction after it is unsigned and would wrap for a
    // text shorter than the ending. The comparison minds case, so callers lower the text
    // beforehand.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The power is 1 for lengths such as radii and edge lengths, and 2 for areas.
std::string FormatNumber(const QzUnit& unit, double value, std::uint16_t power) {
    const std::uint16_t decimals = 5;
    return unit.FormatValue(value, &decimals, false, power);
}

std::string FaceInfo(cvFace face, const QzUnit& unit, zRPtrWrapper<zRcbGeometry*>* geometry) {
    if (geometry != nullptr) {
        // The holder takes over the released pointer. This happens before the surface is looked
        // at, so the holder is reset whatever class the face turns out to have; a null holder
        // skips the conversion.
        geometry->Reset(FaceToBoundedSurface(face).Release());
    }
    PK_SURF_t surface = 0;
    PK_FACE_ask_surf(face, &surface);
    // With no surface the text starts with the class name of the face itself, and cls stays null
    // so that no radius is added.
    std::string info = PkClassName(surface != 0 ? surface : face);
    PK_CLASS_t cls = PK_CLASS_null;
    if (surface != 0) {
        PK_ENTITY_ask_class(surface, &cls);
    }
    // A radius is added only when the kernel gives the standard form; otherwise the text goes on
    // without it. A cylinder reads as class name, "-R:" and radius, then "-area:" and area; a
    // torus has "-R1:" for the major and "-R2:" for the minor radius. Surfaces of other classes
    // get only the name and the area.
    if (cls == PK_CLASS_cyl) {
        PK_CYL_sf_t sf{};
        if (PK_CYL_ask(surface, &sf) == PK_ERROR_no_errors) {
            info += "-R:" + FormatNumber(unit, sf.radius, 1);
        }
    } else if (cls == PK_CLASS_cone) {
        PK_CONE_sf_t sf{};
        if (PK_CONE_ask(surface, &sf) == PK_ERROR_no_errors) {
            info += "-R:" + FormatNumber(unit, sf.radius, 1);
        }
    } else if (cls == PK_CLASS_sphere) {
        PK_SPHERE_sf_t sf{};
        if (PK_SPHERE_ask(surface, &sf) == PK_ERROR_no_errors) {
            info += "-R:" + FormatNumber(unit, sf.radius, 1);
        }
    } else if (cls == PK_CLASS_torus) {
        PK_TORUS_sf_t sf{};
        if (PK_TORUS_ask(surface, &sf) == PK_ERROR_no_errors) {
            info += "-R1:" + FormatNumber(unit, sf.major_radius, 1);
            info += "-R2:" + FormatNumber(unit, sf.minor_radius, 1);
        }
    }
    return info + "-area:" + FormatNumber(unit, GetTopolAmount(face), 2);
}

std::string EdgeInfo(cvEdge edge, const QzUnit& unit, zRPtrWrapper<zRcbGeometry*>* geometry) {
    if (geometry != nullptr) {
        geometry->Reset(EdgeToTrimmedCurve(edge).Release());
    }
    PK_CURVE_t curve = 0;
    PK_INTERVAL_t interval{};
    PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, nullptr, nullptr, &interval, nullptr);
    // As for faces, an edge without a curve is named by its own class and gets no radius, but
    // still gets its length.
    std::string info = PkClassName(curve != 0 ? curve : edge);
    PK_CLASS_t cls = PK_CLASS_null;
    if (curve != 0) {
        PK_ENTITY_ask_class(curve, &cls);
    }
    if (cls == PK_CLASS_circle) {
        PK_CIRCLE_sf_t sf{};
        if (PK_CIRCLE_ask(curve, &sf) == PK_ERROR_no_errors) {
            info += "-R:" + FormatNumber(unit, sf.radius, 1);
        }
    } else if (cls == PK_CLASS_ellipse) {
        PK_ELLIPSE_sf_t sf{};
        if (PK_ELLIPSE_ask(curve, &sf) == PK_ERROR_no_errors) {
            info += "-R1:" + FormatNumber(unit, sf.R1, 1);
            info += "-R2:" + FormatNumber(unit, sf.R2, 1);
        }
    }
    return info + "-len:" + FormatNumber(unit, GetEdgeLength(edge), 1);
}

}  // namespace

QzEntity* QzKernelLookups::GetQzEntityBySavedId(std::int64_t savedId) {
    // Cleared saved ids are 0, so a search for 0 would hit an entity that has none.
    if (savedId < 1) {
        return nullptr;
    }
    QzEntity* found = nullptr;
    QzModeler::EnumerateLiveEntities([&](QzEntity* entity) {
        // Only entities with the saved-id mixin can match; the cast gives null for the others and
        // they are passed over.
        const auto* saved = dynamic_cast<const QzHasSavedUuid*>(entity);
        if (saved != nullptr && saved->savedUuid == savedId) {
            found = entity;
            return true;
        }
        return false;
    });
    return found;
}

void QzKernelLookups::ClearEntitySavedId() {
    QzModeler::EnumerateLiveEntities([](QzEntity* entity) {
        if (auto* saved = dynamic_cast<QzHasSavedUuid*>(entity)) {
            saved->savedUuid = 0;
        }
        // Answering false keeps the walk going, so that every entity is reached.
        return false;
    });
}

std::int64_t QzKernelLookups::UUID(cvBody body) {
    return QzBodyIds::UUID(body);
}

std::int64_t QzKernelLookups::SavedUUID(cvBody body) {
    return QzBodyIds::SavedUUID(body);
}

cvBody QzKernelLookups::GetBody(std::int64_t id, bool bySavedId) {
    if (!bySavedId) {
        const cvBody body = QzBodyIds::BodyOfId(id);
        // The id map may still name a body that the kernel no longer has, so the tag is checked
        // before it is handed out.
        return QzBodyIds::IsAliveBody(body) ? body : 0;
    }
    if (id < 1) {
        return 0;
    }
    for (const auto& [bodyId, body] : QzBodyIds::Entries()) {
        // Liveness is tested first, so the saved id is asked only of bodies that still exist. When
        // several live bodies carry the same saved id, the first entry wins.
        if (QzBodyIds::IsAliveBody(body) && QzBodyIds::SavedUUID(body) == id) {
            return body;
        }
    }
    return 0;
}

cvBody QzKernelLookups::GetBody(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const std::int64_t id = ReadDecimal(text);
    // If the last id drawn is 40, "41" is refused without a lookup. Negative numbers are refused
    // as well, which keeps the negated tags of faces and edges from being taken for body ids.
    if (id < 1 || id > QzModeler::CurrentUuid()) {
        return 0;
    }
    return GetBody(id, false);
}

cvFace QzKernelLookups::GetFace(const char* text) {
    return TopologyOfClass(text, PK_CLASS_face);
}

cvEdge QzKernelLookups::GetEdge(const char* text) {
    return TopologyOfClass(text, PK_CLASS_edge);
}

QzModelDoc* QzKernelLookups::GetModelDoc(const char* text) {
    if (QzModeler::DefaultModeler() == nullptr || text == nullptr || *text == '\0') {
        return nullptr;
    }
    const std::int64_t id = ReadDecimal(text);
    const std::string identifier(text);
    QzModelDoc* found = nullptr;
    QzModeler::EnumerateLiveEntities([&](QzEntity* entity) {
        QzModelDoc* document = AsModelDoc(entity);
        // Each document is tried by number and by identifier before the next one, so an earlier
        // document matching by identifier wins over a later one matching by id.
        if (document != nullptr && (document->UUID() == id || document->SameDoc(identifier))) {
            found = document;
            return true;
        }
        return false;
    });
    return found;
}

std::vector<const QzModelDoc*> QzKernelLookups::AllDocuments() {
    std::vector<const QzModelDoc*> documents;
    if (QzModeler::DefaultModeler() == nullptr) {
        return documents;
    }
    QzModeler::EnumerateLiveEntities([&](QzEntity* entity) {
        if (const QzModelDoc* document = AsModelDoc(entity)) {
            // The list borrows its pointers: a document deleted later, for instance by
            // CloseModelDoc, leaves its entry dangling.
            documents.push_back(document);
        }
        return false;
    });
    if (QzModeler::gsGMEngineTye != QzModeler::QZ_GM_CorvidCloud) {
        long total = 0;
        long freeBytes = 0;
        PK_SESSION_ask_memory_usage(&total, &freeBytes);
        LogLine(FormatString("\tKernel memory: total = %ld, free = %ld", total, freeBytes));
    }
    return documents;
}

bool QzKernelLookups::CloseModelDoc(const QzModelDoc* document) {
    // A pointer that matches no live entity is left alone, and the answer is true all the same, so
    // the result does not tell whether anything was deleted. References are not consulted here.
    if (IsLiveAndNotUndone(document)) {
        delete document;
    }
    return true;
}

bool QzKernelLookups::IsModelDocReferencedBy(const QzModelDoc* document) {
    // The liveness test must stay on the left, since RefNumber reads through the pointer.
    return IsLiveAndNotUndone(document) && document->RefNumber() > 0;
}

int QzKernelLookups::GetModelFileFormat(const std::string& path) {
    std::string lower(path);
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which bytes above 127 can be in a plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t length = lower.size();
    // The length must exceed that of the ending: "a.x_b" has 5 characters and gives 0, while
    // ".x_b" alone has 4 and falls through to -1.
    if (length > 4 && EndsWith(lower, ".x_b")) {
        return 0;
    }
    if (length > 4 && EndsWith(lower, ".x_t")) {
        return 1;
    }
    if ((length > 4 && EndsWith(lower, ".stp")) || (length > 5 && EndsWith(lower, ".step"))) {
        return 2;
    }
    // The ending ".qzdoc" has 6 characters, so 7 is the shortest path that also holds a name.
    if (length < 7) {
        return -1;
    }
    return EndsWith(lower, ".qzdoc") ? 3 : -1;
}

std::string QzKernelLookups::PkEntityInfo(std::int64_t id, const QzUnit& unit,
                                          zRPtrWrapper<zRcbGeometry*>* geometry) {
    // The id goes through its text form to share the range checks of the text lookups. A positive
    // id can only name a body and a negative one only a face or edge: -57 fails as a body, then
    // tag 57 is tried as a face and after that as an edge. For a body or "null" the geometry
    // holder is not touched.
    const std::string text = std::to_string(id);
    if (const cvBody body = GetBody(text.c_str())) {
        return PkClassName(body);
    }
    if (const cvFace face = GetFace(text.c_str())) {
        return FaceInfo(face, unit, geometry);
    }
    if (const cvEdge edge = GetEdge(text.c_str())) {
        return EdgeInfo(edge, unit, geometry);
    }
    return "null";
}
