// Bound resolution for bounded extrusions. It lives with the mate entities because a bound "up
// to a surface" that names no face takes the surface a temporary mate connector gives for the
// named entity. Kernel queries that fail count as an entity not found.
#include "assembly/QzExtrudeBound.h"

#include "assembly/QzMateEntity.h"
#include "document/QzEntityParser.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzTopologyQueries.h"
#include "kernel/pkMemory.h"

#include "QzModel/PK.h"

#include <optional>
#include <string>

namespace {

// What the address names, as each kind of bound may use it.
struct NamedTargets {
    cvBody body = 0;
    cvFace face = 0;
    cvEdge edge = 0;
    QzEntity* entity = nullptr;
};

NamedTargets ParseTargets(const char* entityId, QzModelDoc* doc) {
    const std::string address = entityId != nullptr ? entityId : "";
    NamedTargets named;
    named.body = QzEntityParser::ParseBody(address, doc);
    named.face = QzEntityParser::ParseFace(address, doc);
    named.edge = QzEntityParser::ParseEdge(address, doc);
    if (named.body == 0 && named.face == 0 && named.edge == 0)
        named.entity = QzEntityParser::ParseEntity(QzEntityType_Entity, address, doc);
    return named;
}

// The bound entity and where it lies: the first of its reference edges, else a point.
struct BoundTarget {
    std::uint64_t tag = 0;
    cvEntArray<cvEdge> edges;
    zRPoint3<double> point;
};

// A reference surface from a temporary mate connector of the edge, body or entity.
bool SurfaceOfMate(const NamedTargets& named, const zRcbLine& line, BoundTarget& target) {
    std::optional<QzMateEntity> mate;
    if (named.edge != 0)
        mate.emplace(nullptr, QzEntityRef_cvEdge, named.edge);
    else if (named.body != 0)
        mate.emplace(nullptr, QzEntityRef_cvBody, named.body);
    else if (named.entity != nullptr)
        mate.emplace(nullptr, named.entity);
    else
        return false;
    zRPtrWrapper<zRcbBoundedSurface*> bounded = mate->Get3DSurface();
    if (!bounded || bounded->Surface() == nullptr)
        return true;
    target.tag = static_cast<std::uint32_t>(SurfaceToPkSurface(bounded->Surface()));
    zRPoint2<double> uv;
    if (bounded->Surface()->ProjectPoint(line.Origin(), uv) == 0)
        target.point = bounded->Surface()->Evaluate(uv.X(), uv.Y());
    return true;
}

bool FaceTarget(cvFace face, std::uint64_t tag, BoundTarget& target) {
    target.tag = tag;
    PK_FACE_ask_edges(face, target.edges.CountOut(), target.edges.DataOut());
    return true;
}

bool SurfaceTarget(const NamedTargets& named, const zRcbLine& line, BoundTarget& target) {
    if (named.face == 0)
        return SurfaceOfMate(named, line, target);
    PK_SURF_t surface = 0;
    if (PK_FACE_ask_surf(named.face, &surface) != PK_ERROR_no_errors)
        surface = 0;
    return FaceTarget(named.face, static_cast<std::uint32_t>(surface), target);
}

bool BodyTarget(const NamedTargets& named, BoundTarget& target) {
    if (named.face != 0)
        return FaceTarget(named.face, static_cast<std::uint32_t>(GetFaceBody(named.face)), target);
    if (named.edge != 0) {
        target.tag = static_cast<std::uint32_t>(GetEdgeBody(named.edge));
        target.edges.Allocate(1);
        target.edges[0] = named.edge;
        return true;
    }
    if (named.body == 0)
        return false;
    target.tag = static_cast<std::uint32_t>(named.body);
    PK_BODY_ask_edges(named.body, target.edges.CountOut(), target.edges.DataOut());
    return true;
}

bool ResolveTarget(unsigned kind, const NamedTargets& named, const zRcbLine& line,
                   BoundTarget& target) {
    switch (kind) {
        case ExtrudeBound::surfaceBound:
            return SurfaceTarget(named, line, target);
        case ExtrudeBound::faceBound:
            return named.face != 0 &&
                   FaceTarget(named.face, static_cast<std::uint32_t>(named.face), target);
        default:
            return BodyTarget(named, target);
    }
}

}  // namespace

bool MakeExtrudeBound(ExtrudeBound* bound, QzModelDoc* doc, const zRcbLine* line, unsigned kind,
                      double distance, bool nearest, const char* entityId) {
    if (bound == nullptr || kind > ExtrudeBound::bodyBound)
        return false;
    bound->kind = kind;
    bound->distance = distance;
    bound->nearest = nearest;
    if (kind == ExtrudeBound::distanceBound)
        return true;
    if (line == nullptr)
        return false;
    BoundTarget target;
    if (!ResolveTarget(kind, ParseTargets(entityId, doc), *line, target) || target.tag == 0)
        return false;
    if (!target.edges.IsEmpty())
        GetEdgeMidPoint(target.edges[0], target.point);
    double parameter = 0;
    line->ProjectPoint(target.point, parameter);
    bound->tag = target.tag;
    bound->distance = parameter;
    return true;
}
