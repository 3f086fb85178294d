// The body meshes and edge lines of a part: per body one triangle mesh of its faces and one set
// of line pieces of its edges, with the face and edge records that map a pick back to the
// kernel, cached per body in the document. A body whose faceting fails keeps an empty mesh node
// and gets no edge lines; nothing here fails the build.
#include "viewdata/QzWeb3DBuilder.h"

#include "QzModel/PK_attrib.h"
#include "QzModel/PK_topol.h"
#include "document/QzModelDoc.h"
#include "kernel/QzBooleans.h"
#include "kernel/QzEngineConfig.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "kernel/QzTopologyQueries.h"
#include "viewdata/QzTessellation.h"
#include "viewdata/QzWeb3DDescriptors.h"
#include "viewdata/QzWeb3DViewData.h"
#include "zRCommonBase/zRStringConverter.h"
#include "zRCommonBase/zRTimer.h"
#include "zRCommonBase/zRcbTrimmedCurve.h"

#include <algorithm>
#include <set>
#include <unordered_map>

using namespace ModelTransfer;

namespace {

// Used both as the folder key in the document and as the node name when there is no document.
constexpr const char* kBodiesFolder = "设计体";
constexpr const char* kVisibleDefinition = "ATTRIB_JVRPARASOLID_VISIBLE";

// The body's visibility attribute; visible whenever the definition, the attribute or its value
// is missing.
bool BodyVisible(cvBody body) {
    PK_ATTDEF_t definition = 0;
    PK_ATTRIB_t attribute = 0;
    // Preset to visible. The value is read only when the whole chain below succeeds.
    int value = 1;
    // The order of the tests matters: the attribute lookup needs the definition found first, and
    // the value lookup needs the attribute. Short-circuiting stops at the first one that fails or
    // comes back as 0.
    if (PK_ATTDEF_find(kVisibleDefinition, &definition) != 0 || definition == 0 ||
        PK_ENTITY_ask_first_attrib(body, definition, &attribute) != 0 || attribute == 0 ||
        PK_ATTRIB_ask_nth_int(attribute, 0, 0, &value) != 0) {
        return true;
    }
    return value != 0;
}

// " : (" and the record ids (minus the kernel tags) separated by ", ", then ")".
std::string IdList(const char* label, const cvEntArray<int>& tags) {
    std::string line = FormatString("\t\t%s: n = %d : (", label, tags.Size());
    for (int at = 0; at < tags.Size(); ++at) {
        // Widened to 64 bits before negating, so the smallest int cannot overflow. Tag 57 is
        // logged as -57, the same id the face and edge records carry.
        line += (at == 0 ? "" : ", ") + std::to_string(-static_cast<std::int64_t>(tags[at]));
    }
    return line + ")";
}

// The geometry a group draws: its own buffers, in the model's list through the record.
std::unique_ptr<JVRGeometry> MakeGeometry(int kind) {
    // BuildBody passes kind 0 for the triangle mesh and 1 for the line pieces. The uuid made here
    // is what the scene node and the face or edge group store as their geometryId.
    auto geometry = std::make_unique<JVRGeometry>();
    geometry->uuid = QzWeb3DBuilder::CreateGuid();
    geometry->vertexData = JVRVertexData::Make();
    geometry->kind = kind;
    return geometry;
}

// Pushes exactly three floats even for a null position, which becomes the origin, so the buffer
// keeps its stride of three. Scaling is done in double before narrowing to float.
void AppendPosition(std::vector<float>& to, const QzFacetTriple* position, double scale) {
    for (int axis = 0; axis < 3; ++axis) {
        to.push_back(static_cast<float>((position != nullptr ? (*position)[axis] : 0.0) * scale));
    }
}

// Takes `record` out of an owning list, destroying it.
template <class T>
void EraseFrom(std::vector<std::unique_ptr<T>>& list, const T* record) {
    // Matches by address, since the lists own their records through unique_ptr. References to the
    // record held by the caller dangle after this call.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::unique_ptr<T>& held) { return held.get() == record; }),
               list.end());
}

// The face records and the mesh of all faces, vertices shared per facet-store vertex.
void FillFaceMesh(const cvTessellation& tessellation, const cvEntArray<cvFace>& faces,
                  JVRFaceGroup& group, JVRGeometry& mesh, double scale, bool fullDetail) {
    // Filled in two passes: the face loop stores facet-store vertex numbers, then the loop at the
    // end replaces them in place with numbers into this mesh's own buffers.
    std::vector<std::uint32_t>& indices = mesh.indices;
    int triangles = 0;
    for (int at = 0; at < faces.Size(); ++at) {
        const cvFace face = faces.Tag(at);
        auto info = std::make_unique<JVRFaceInfo>();
        info->id = -face;
        info->value = 0.0;
        // The kernel surface is fetched and converted just for full detail; otherwise the
        // descriptor is made from a null surface.
        if (fullDetail) {
            const zRPtrWrapper<zRcbSurface*> surface = PkSurfaceToSurface(GetFaceSurface(face));
            info->descriptor = MakeFaceSurfaceInfo(surface.Get());
        } else {
            info->descriptor = MakeFaceSurfaceInfo(nullptr);
        }
        // A face without triangles gets the empty range (first, first - 1), never triangle 0.
        info->first = triangles;
        if (const std::vector<int>* facets = tessellation.FaceFacets(face)) {
            for (int facet : *facets) {
                const std::vector<int>* fins = tessellation.FacetFins(facet);
                // A facet that is not a triangle is dropped before the counter moves, so the face
                // ranges stay in step with the indices, three per counted triangle.
                if (fins == nullptr || fins->size() != 3) {
                    continue;
                }
                ++triangles;
                for (int fin : *fins) {
                    const std::vector<int> ends = tessellation.FinVertices(fin);
                    // The start vertices of the three fins are the triangle's corners. A fin
                    // without vertices stores -1 as the largest unsigned value; the second pass
                    // casts it back to -1, where the lookups answer null and the fallback position
                    // and normal are used.
                    indices.push_back(static_cast<std::uint32_t>(ends.empty() ? -1 : ends[0]));
                }
            }
        }
        // Ranges are inclusive and run on across the body. Faces with 2, 0 and 3 triangles get (0,
        // 1), (2, 1) and (2, 4).
        info->last = triangles - 1;
        group.infos.push_back(std::move(info));
    }
    // Both counts can be set before the renumbering, which changes the values of the indices but
    // not how many there are.
    mesh.indexCount = static_cast<std::int32_t>(indices.size());
    mesh.primitiveCount = static_cast<std::int32_t>(indices.size() / 3);

    JVRVertexData& data = *mesh.vertexData;
    const bool withParameters = !QzEngineConfig::IsCorvidModeler();
    // An upper bound of one vertex per index; vertices shared between triangles leave part of it
    // unused.
    data.positions.reserve(3 * indices.size());
    data.normals.reserve(3 * indices.size());
    if (withParameters) {
        data.uvs.reserve(2 * indices.size());
    }
    // Maps a store vertex to its mesh number, given in order of first use. Indices 7, 4, 9, 7, 9,
    // 2 become 0, 1, 2, 0, 2, 3, and four vertices are written.
    std::unordered_map<std::uint32_t, std::uint32_t> numbers;
    for (std::uint32_t& entry : indices) {
        // The size is read before the insertion takes place, so a new entry gets the count of
        // vertices already written, which is its own place in the buffers.
        const auto [found, added] =
            numbers.try_emplace(entry, static_cast<std::uint32_t>(numbers.size()));
        // Positions, normals and, where used, parameters are appended together once per new
        // vertex. Skipping one of them for some vertex would shift that buffer against the others.
        if (added) {
            const int vertex = static_cast<int>(entry);
            AppendPosition(data.positions,
                           tessellation.PointPosition(tessellation.VertexPoint(vertex)), scale);
            const QzFacetTriple* normal = tessellation.VertexNormal(vertex);
            for (int axis = 0; axis < 3; ++axis) {
                // A missing normal becomes the unit vector (1, 0, 0) rather than a zero vector.
                data.normals.push_back(
                    static_cast<float>(normal != nullptr ? (*normal)[axis] : (axis == 0 ? 1 : 0)));
            }
            if (withParameters) {
                const QzFacetPair* uv = tessellation.VertexParam(vertex);
                data.uvs.push_back(static_cast<float>(uv != nullptr ? (*uv)[0] : 0.0));
                data.uvs.push_back(static_cast<float>(uv != nullptr ? (*uv)[1] : 0.0));
            }
        }
        // Written last, because the code above still needs the store number held in the entry.
        entry = found->second;
    }
}

// Line pieces of one edge and the running counters of the body's edge lines.
struct EdgeLines {
    JVRGeometry& geometry;
    double scale;
    // Runs on over the edges of the body; FillEdgeLines reads it before and after each edge to get
    // that edge's range.
    int segments = 0;
    std::unordered_map<int, std::uint32_t> pointNumbers;

    std::uint32_t PointNumber(int point, const QzFacetTriple* position) {
        const auto [found, added] =
            pointNumbers.try_emplace(point, static_cast<std::uint32_t>(pointNumbers.size()));
        if (added) {
            AppendPosition(geometry.vertexData->positions, position, scale);
        }
        return found->second;
    }
    // Adds two indices per piece, so the index count of the geometry is twice the segment count.
    void Segment(std::uint32_t from, std::uint32_t to) {
        geometry.indices.push_back(from);
        geometry.indices.push_back(to);
        ++segments;
    }
};

// The fins on the edge, each side drawn once (a fin whose mate was taken is skipped).
void AddFinSegments(const cvTessellation& tessellation, const std::vector<int>& fins,
                    EdgeLines& lines) {
    // Holds the mates of fins already visited. If fins 4 and 9 are mates, visiting 4 puts 9 in the
    // set, and 9 is then passed over.
    std::set<int> taken;
    for (int fin : fins) {
        if (taken.count(fin) != 0) {
            continue;
        }
        taken.insert(tessellation.FinMate(fin));
        const std::vector<int> ends = tessellation.FinVertices(fin);
        if (ends.size() != 2) {
            continue;
        }
        // Lines go by point rather than vertex: several vertices can lie on one point with
        // different normals or parameters, which lines do not carry.
        const int from = tessellation.VertexPoint(ends[0]);
        const int to = tessellation.VertexPoint(ends[1]);
        lines.Segment(lines.PointNumber(from, tessellation.PointPosition(from)),
                      lines.PointNumber(to, tessellation.PointPosition(to)));
    }
}

// An edge the faceting left without fins: its curve sampled at 0.01 model units and 6 degrees,
// one polyline with vertices of its own.
void AddCurveSegments(cvEdge edge, const zRcbCurve& curve, EdgeLines& lines) {
    PK_INTERVAL_t range{};
    // Returning here or after a failed sampling leaves the buffers and the counter untouched, so
    // the edge ends up with an empty range.
    if (!GetEdgeInterval(edge, range)) {
        return;
    }
    std::vector<double> parameters;
    std::vector<zRPoint3<double>> points;
    // The curve is sampled over the edge's own interval, not its whole length, and in unscaled
    // units; the scale is applied as positions are appended.
    const zRcbInterval interval(range.value[0], range.value[1], zRcbGeoAccuracy::LengthAccuracy);
    if (!curve.Tessellate(interval, 0.01, 6.0, 1, parameters, points) || points.size() < 2) {
        return;
    }
    std::vector<float>& positions = lines.geometry.vertexData->positions;
    std::uint32_t previous = 0;
    for (std::size_t at = 0; at < points.size(); ++at) {
        // Taken before the append, so it names the vertex about to be written: with 12 floats in
        // the buffer, the next vertex is number 4.
        const std::uint32_t number = static_cast<std::uint32_t>(positions.size() / 3);
        const double xyz[3] = {points[at].X(), points[at].Y(), points[at].Z()};
        AppendPosition(positions, &xyz, lines.scale);
        // The first point has no predecessor, so five points give four pieces.
        if (at > 0) {
            lines.Segment(previous, number);
        }
        previous = number;
    }
}

void FillEdgeLines(const cvTessellation& tessellation, const cvEntArray<cvEdge>& edges,
                   JVREdgeGroup& group, JVRGeometry& geometry, double scale, bool fullDetail) {
    // One instance serves all edges of the body, which keeps the segment counter continuous from
    // edge to edge.
    EdgeLines lines{geometry, scale, 0, {}};
    for (int at = 0; at < edges.Size(); ++at) {
        const cvEdge edge = edges.Tag(at);
        auto info = std::make_unique<JVREdgeInfo>();
        info->id = -edge;
        info->value = 0.0f;
        const std::vector<int>* fins = tessellation.EdgeFins(edge);
        const bool hasFins = fins != nullptr && !fins->empty();
        zRPtrWrapper<zRcbCurve*> curve;
        // The curve is needed for the full-detail descriptor or for sampling an edge without fins.
        // In the remaining case it is not fetched, and the descriptor is made from null.
        if (fullDetail || !hasFins) {
            curve = PkCurveToCurve(GetEdgeCurve(edge));
        }
        info->descriptor = MakeEdgeCurveInfo(curve.Get());
        info->first = lines.segments;
        // Fins are preferred because their points belong to the faceting, so the lines lie on the
        // mesh's own borders; a separately sampled curve need not meet them.
        if (hasFins) {
            AddFinSegments(tessellation, *fins, lines);
        } else if (curve.Get() != nullptr) {
            AddCurveSegments(edge, *curve.Get(), lines);
        }
        // Inclusive like the face ranges: an edge that added nothing, with 6 segments before it,
        // gets (6, 5).
        info->last = lines.segments - 1;
        group.infos.push_back(std::move(info));
    }
    geometry.primitiveCount = lines.segments;
    geometry.indexCount = static_cast<std::int32_t>(geometry.indices.size());
}

}  // namespace

std::unique_ptr<JVRObject> QzWeb3DBuilder::MakeBodiesNode(QzModelDoc* document) {
    auto node = std::make_unique<JVRObject>();
    if (document != nullptr) {
        const QzFolder* folder = document->AddFolder(kBodiesFolder);
        node->uuid = std::to_string(folder->UUID());
        node->name = zRStringConverter::toUtf8(folder->Name());
        node->visible = folder->Visible() ? 1 : 0;
    } else {
        // A loose body list has no document and so no folder to take these from.
        node->uuid = CreateGuid();
        node->name = kBodiesFolder;
        node->visible = 1;
    }
    node->type = "Bodies";
    node->objectId = CreateObjectId();
    return node;
}

bool QzWeb3DBuilder::ProcessPartBodies(QzModelDoc* document, JVRObject& parent,
                                       const std::vector<cvBody>& bodies,
                                       const std::string& faceMaterialId,
                                       const std::string& lineMaterialId, double scale,
                                       bool fullDetail) {
    LogLine(FormatString("\tbodys: n = %d", static_cast<int>(bodies.size())));
    // Added before the loop, so the part has a bodies node even when no body yields anything.
    JVRObject& bodiesNode = *parent.AddChild(MakeBodiesNode(document));
    for (const cvBody body : bodies) {
        cvEntArray<cvFace> faces;
        cvEntArray<cvEdge> edges;
        PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut());
        PK_BODY_ask_edges(body, edges.CountOut(), edges.DataOut());
        // A body with neither faces nor edges gets no node, and its cache entry is not looked at.
        if (faces.IsEmpty() && edges.IsEmpty()) {
            continue;
        }
        const std::int64_t uuid = QzModeler::UUID(body);
        if (document != nullptr) {
            if (QzBodyTessData* cached = document->GetCachedTessData(uuid)) {
                // Full detail does not reuse a cached record, whatever its stamp; it rebuilds and
                // replaces it. A coarse request accepts the record as long as the document's
                // change count has not moved since it was stamped.
                if (!fullDetail && cached->changeStamp == document->ChangeCount()) {
                    ReuseCachedBody(*cached, body, bodiesNode, faceMaterialId, lineMaterialId);
                    continue;
                }
                // Must come before the entry is cleared: this builder may have borrowed the record
                // earlier, and its list would otherwise still point to it.
                ReturnBorrowed(*cached);
                document->UpdateCachedTessData(uuid, nullptr);
            }
        }
        std::unique_ptr<QzBodyTessData> record =
            BuildBody(body, uuid, bodiesNode, faceMaterialId, lineMaterialId, scale, fullDetail);
        // Null means faceting failed; BuildBody has then already put the node and its records in
        // the model, and no new entry is cached.
        if (record && document != nullptr) {
            record->changeStamp = document->ChangeCount();
            // The document takes over the raw pointer, which stays in use here to lend the data to
            // this model. The stamp is set first, so the entry goes in complete.
            QzBodyTessData* kept = record.release();
            document->UpdateCachedTessData(uuid, kept);
            BorrowCachedData(*kept, bodiesNode);
        } else if (record) {
            // Nothing caches a loose body: the model owns its records.
            if (record->node) {
                bodiesNode.children.push_back(std::move(record->node));
            }
            if (record->brepBody) {
                model_->brepBodies.push_back(std::move(record->brepBody));
            }
            for (auto& geometry : record->geometries) {
                model_->geometries.push_back(std::move(geometry));
            }
        }
    }
    // Reports success even when bodies were skipped or failed to facet.
    return true;
}

void QzWeb3DBuilder::ReuseCachedBody(QzBodyTessData& cache, cvBody body, JVRObject& bodiesNode,
                                     const std::string& faceMaterialId,
                                     const std::string& lineMaterialId) {
    // The cached node may carry the materials of an earlier build, so they are assigned again. As
    // in BuildBody, a body that is not closed gets the transparent variant for its mesh.
    if (cache.node) {
        const std::string meshMaterial =
            IsBodyClosed(body) ? faceMaterialId : GetTransparentMaterial(faceMaterialId);
        for (const auto& child : cache.node->children) {
            child->materialId = child->type == "Mesh" ? meshMaterial : lineMaterialId;
        }
    }
    BorrowCachedData(cache, bodiesNode);
}

void QzWeb3DBuilder::ReturnBorrowed(QzBodyTessData& cache) {
    const auto found = std::find(borrowedCaches_.begin(), borrowedCaches_.end(), &cache);
    // A cache this builder has not borrowed needs no action.
    if (found == borrowedCaches_.end()) {
        return;
    }
    // MakeCachedDataIndependent takes no argument, so the member list is narrowed to this one
    // cache for the call and the rest put back afterwards. With A, B, C borrowed and B returned,
    // the list goes from {B} to {A, C}. The copy must be made first, since overwriting the list
    // invalidates the iterator.
    std::vector<QzBodyTessData*> others(borrowedCaches_.begin(), found);
    others.insert(others.end(), found + 1, borrowedCaches_.end());
    borrowedCaches_ = {&cache};
    MakeCachedDataIndependent();
    borrowedCaches_ = std::move(others);
}

// Builds everything inside a record of its own and leaves it to the caller to cache or hand to the
// model. If faceting fails, it moves the pieces into the model itself and returns null.
std::unique_ptr<QzBodyTessData> QzWeb3DBuilder::BuildBody(cvBody body, std::int64_t uuid,
                                                          JVRObject& bodiesNode,
                                                          const std::string& faceMaterialId,
                                                          const std::string& lineMaterialId,
                                                          double scale, bool fullDetail) {
    zRTimer records(true);
    auto record = std::make_unique<QzBodyTessData>();
    record->lentTo = nullptr;
    record->node = std::make_unique<JVRObject>();
    JVRObject& bodyNode = *record->node;
    bodyNode.uuid = std::to_string(uuid);
    bodyNode.visible = BodyVisible(body) ? 1 : 0;
    bodyNode.objectId = CreateBodyObjId();
    bodyNode.type = "Body";
    bodyNode.name = zRStringConverter::toUtf8(GetBodyIndexName(body));
    LogLine(FormatString("\tbody %d (Assigned Id = %s)", body, bodyNode.uuid.c_str()));

    record->brepBody = std::make_unique<JVRBrepBody>();
    JVRBrepBody& brep = *record->brepBody;
    brep.nodeUuid = bodyNode.uuid;

    cvEntArray<cvFace> faces;
    cvEntArray<cvEdge> edges;
    PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut());
    PK_BODY_ask_edges(body, edges.CountOut(), edges.DataOut());

    brep.faceGroups.push_back(std::make_unique<JVRFaceGroup>());
    // The references taken here and below stay valid while the lists grow, because the lists hold
    // pointers to the records.
    JVRFaceGroup& faceGroup = *brep.faceGroups.back();
    JVRObject& meshNode = *bodyNode.AddChild(std::make_unique<JVRObject>());
    meshNode.uuid = CreateGuid();
    meshNode.type = "Mesh";
    meshNode.objectId = CreateFaceGroupObjId();
    meshNode.name = "Face Group";
    meshNode.materialId =
        IsBodyClosed(body) ? faceMaterialId : GetTransparentMaterial(faceMaterialId);
    record->geometries.push_back(MakeGeometry(0));
    JVRGeometry& mesh = *record->geometries.back();
    // The shared uuid is the link between the scene node, the face group and the geometry.
    meshNode.geometryId = faceGroup.geometryId = mesh.uuid;
    LogLine(IdList("faces", faces));
    // Slot 5 sums the time for setting up records, slot 1 the faceting, 3 the face mesh and 4 the
    // edge lines. The records timer is started again for the edge part.
    timings_[5] += records.Stop();

    zRTimer tessellate(true);
    cvTessellation tessellation(body);
    tessellation.SetDetailLevel(fullDetail ? QzTessellationDetailLevel_Normal
                                           : QzTessellationDetailLevel_Coarse);
    const bool faceted = tessellation.Tessellate();
    const double seconds = tessellate.Stop();
    timings_[1] += seconds;
    LogLine(FormatString("Tessellate Body: %0.4f(s)", seconds));
    if (!faceted) {
        // The body stays in the scene with its empty mesh; nothing is cached for it.
        bodiesNode.children.push_back(std::move(record->node));
        model_->brepBodies.push_back(std::move(record->brepBody));
        // The mesh is the one geometry in the record at this point, as the line geometry is added
        // further down.
        model_->geometries.push_back(std::move(record->geometries.back()));
        return nullptr;
    }

    zRTimer faceTimer(true);
    FillFaceMesh(tessellation, faces, faceGroup, mesh, scale, fullDetail);
    // Node, group and geometry are removed together, so no geometryId is left pointing at a
    // missing geometry. The references to them must not be used from here on. The edges are still
    // processed, so a body with edges alone keeps its lines.
    if (mesh.vertexData->positions.empty()) {
        EraseFrom(brep.faceGroups, &faceGroup);
        EraseFrom(bodyNode.children, &meshNode);
        EraseFrom(record->geometries, &mesh);
    }
    timings_[3] += faceTimer.Stop();

    records.Start();
    JVRObject& edgeNode = *bodyNode.AddChild(std::make_unique<JVRObject>());
    edgeNode.uuid = CreateGuid();
    edgeNode.objectId = CreateEdgeObjId();
    edgeNode.type = "LinePieces";
    edgeNode.name = "Non-Tangent Edge Group";
    edgeNode.materialId = lineMaterialId;
    brep.edgeGroups.push_back(std::make_unique<JVREdgeGroup>());
    JVREdgeGroup& edgeGroup = *brep.edgeGroups.back();
    record->geometries.push_back(MakeGeometry(1));
    JVRGeometry& lines = *record->geometries.back();
    edgeNode.geometryId = edgeGroup.geometryId = lines.uuid;
    LogLine(IdList("edges", edges));
    timings_[5] += records.Stop();

    zRTimer edgeTimer(true);
    FillEdgeLines(tessellation, edges, edgeGroup, lines, scale, fullDetail);
    // The same joint removal as for the mesh; the body node itself stays, even with no children.
    if (lines.vertexData->positions.empty()) {
        EraseFrom(brep.edgeGroups, &edgeGroup);
        EraseFrom(bodyNode.children, &edgeNode);
        EraseFrom(record->geometries, &lines);
    }
    timings_[4] += edgeTimer.Stop();
    return record;
}

bool QzWeb3DBuilder::CreateDisplayData(const std::vector<cvBody>& bodies, char** output,
                                       double scale) {
    if (output != nullptr) {
        *output = nullptr;
    }
    // Taken once, so the bodies of one call share the same face material.
    const std::string material = TakePaletteMaterial();
    // With no document there is no cache to read or fill: the model owns the records, and the
    // bodies are built at full detail.
    ProcessPartBodies(nullptr, *root_, bodies, material, named_.line, scale, true);
    return UpdateGeometryBBoxAndWrite();
}
