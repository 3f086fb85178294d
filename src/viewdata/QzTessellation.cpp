// The detail settings, the facet store's records and queries, and kernel body faceting into the
// store. Faceting answers false (no store) when the kernel refuses, when a required table is
// missing, or when anything throws; the partition is left as it was in every case.
#include "viewdata/QzTessellation.h"

#include "QzModel/PK_facet.h"
#include "QzModel/PK_topol.h"
#include "kernel/PkMarkGuard.h"
#include "kernel/QzKernelErrors.h"
#include "zRCommonBase/zRcbGeoAccuracy.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include <algorithm>
#include <cmath>

// Multiplies both faceting tolerances, so a smaller entry means a finer mesh. GetFacetParameters
// clamps its index to 1 to 7 and never reads entry 0.
const double QzTessellation::_sQualityFactors[8] = {8.0, 7.0, 4.0, 1.1, 0.70710678, 0.5, 0.3, 0.2};

// Sets two separate controls: qualityIndex steers the kernel's body faceting, while curveAngle and
// curveTolerance steer the curve sampling of the generators. A value outside the three cases is
// stored but changes neither.
void QzTessellation::SetDetailLevel(QzTessellationDetailLevel level) {
    detailLevel = level;
    switch (level) {
        case QzTessellationDetailLevel_Coarse:
            qualityIndex = 2;
            // Zeros are not used as tolerances: SamplingTolerances takes them as unset and uses
            // its defaults.
            curveAngle = 0;
            curveTolerance = 0;
            break;
        case QzTessellationDetailLevel_Normal:
            qualityIndex = 4;
            curveAngle = 0.26179938779915;
            curveTolerance = 0.0006092517542641666;
            break;
        case QzTessellationDetailLevel_Fine:
            qualityIndex = 7;
            // Both curve settings are half the Normal ones: 7.5 degrees in place of 15, and half
            // the distance.
            curveAngle = 0.130899693899575;
            curveTolerance = 0.0003046258771320833;
            break;
    }
}

void QzTessellation::GetFacetParameters(double size, double& chordTolerance,
                                        double& planeTolerance) const {
    // The tolerances grow with the body: at size 500 and the Normal factor 0.70710678, the chord
    // tolerance is about 0.354 times chordFactor. The floor of twice the length accuracy keeps
    // them above zero for tiny bodies and for size 0, which BodyDiagonal answers when it finds no
    // box.
    const double quality = _sQualityFactors[std::clamp(qualityIndex, 1, 7)];
    const double floor = 2 * zRcbGeoAccuracy::LengthAccuracy;
    chordTolerance = std::max(floor, quality * chordFactor * (size / 1000));
    planeTolerance = std::max(floor, quality * planeFactor * (size / 1000));
}

// ----- the store

cvFacetFace* cvFacetStore::FaceRecord(int id) {
    // Indexing the map makes an empty slot for a new id, which is filled at once. The record is
    // held by pointer, so its address stays good while the map grows, and facets can keep it as a
    // plain pointer.
    std::unique_ptr<cvFacetFace>& record = faces[id];
    if (!record) {
        record = std::make_unique<cvFacetFace>();
        record->id = id;
    }
    return record.get();
}

cvFacetEdge* cvFacetStore::EdgeRecord(int id) {
    // Works as FaceRecord does: one record per id, made on first use, at an address the fins may
    // hold.
    std::unique_ptr<cvFacetEdge>& record = edges[id];
    if (!record) {
        record = std::make_unique<cvFacetEdge>();
        record->id = id;
    }
    return record.get();
}

cvFacetPoint* cvFacetStore::AddPoint(double x, double y, double z) {
    auto point = std::make_unique<cvFacetPoint>();
    // The index is the position in the list. Everything refers to points, vertices, fins and
    // facets by such numbers, so entries may only be added at the end; removing or moving one
    // would break every later reference.
    point->index = static_cast<int>(points.size());
    point->position[0] = x;
    point->position[1] = y;
    point->position[2] = z;
    points.push_back(std::move(point));
    return points.back().get();
}

// The point is not checked here. AddVertices passes -1 for a vertex without a usable point, so
// readers must test it before looking the point up.
cvFacetVertex* cvFacetStore::AddVertex(int point) {
    auto vertex = std::make_unique<cvFacetVertex>();
    vertex->index = static_cast<int>(vertices.size());
    vertex->point = point;
    vertices.push_back(std::move(vertex));
    return vertices.back().get();
}

// Both ends must already be in the store; otherwise nothing is added and the answer is -1. With an
// edge, the fin is entered on both sides, so EdgeFins and FinEdge agree.
int cvFacetStore::AddFin(int startVertex, int endVertex, cvFacetEdge* edge) {
    if (!ValidVertex(startVertex) || !ValidVertex(endVertex)) {
        return -1;
    }
    auto fin = std::make_unique<cvFacetFin>();
    fin->index = static_cast<int>(fins.size());
    fin->startVertex = startVertex;
    fin->endVertex = endVertex;
    fin->edge = edge;
    if (edge != nullptr) {
        edge->fins.push_back(fin->index);
    }
    fins.push_back(std::move(fin));
    return fins.back()->index;
}

int cvFacetStore::AddFacet(int first, int second, int third, cvFacetFace* face, bool flip) {
    // Swapping the last two corners reverses the winding and keeps the first: (4, 5, 6) flipped
    // runs 4, 6, 5.
    const int b = flip ? third : second;
    const int c = flip ? second : third;
    // Each facet gets three fins of its own, even along a side shared with a neighbour. They are
    // made without an edge, since AddLoopEdge and the path edge add their own. A failed fin stops
    // those after it, and no facet is made.
    const int fin0 = AddFin(first, b, nullptr);
    const int fin1 = fin0 < 0 ? -1 : AddFin(b, c, nullptr);
    const int fin2 = fin1 < 0 ? -1 : AddFin(c, first, nullptr);
    if (fin2 < 0) {
        return -1;
    }
    auto facet = std::make_unique<cvFacet>();
    facet->index = static_cast<int>(facets.size());
    facet->fins = {fin0, fin1, fin2};
    facet->face = face;
    if (face != nullptr) {
        // The facet points to its face and the face lists the facet; both must be set together for
        // FacetFace and FaceFacets to agree.
        face->facets.push_back(facet->index);
    }
    facets.push_back(std::move(facet));
    return facets.back()->index;
}

// The copy refers to the same point as its source, so two faces can meet at one position with
// different normals. Without a surface it is an exact twin under a new index.
cvFacetVertex* cvFacetStore::CopyVertex(int vertex, const zRcbSurface* surface) {
    if (!ValidVertex(vertex)) {
        return nullptr;
    }
    const cvFacetVertex source = *vertices[vertex];
    cvFacetVertex* copy = AddVertex(source.point);
    std::copy(std::begin(source.normal), std::end(source.normal), copy->normal);
    std::copy(std::begin(source.param), std::end(source.param), copy->param);
    if (surface != nullptr && source.point >= 0 && source.point < static_cast<int>(points.size())) {
        const cvFacetPoint& at = *points[source.point];
        zRPoint2<double> uv;
        // Normal and parameters are replaced only when the projection succeeds (0); otherwise the
        // copy keeps those of its source.
        if (surface->ProjectPoint(zRPoint3<double>(at.position), uv) == 0) {
            copy->param[0] = uv.X();
            copy->param[1] = uv.Y();
            const zRUnitVector3<double> normal = surface->Normal(uv.X(), uv.Y());
            copy->normal[0] = normal.X();
            copy->normal[1] = normal.Y();
            copy->normal[2] = normal.Z();
        }
    }
    return copy;
}

// Finds an existing vertex by its surface parameters, not its position, and looks only among those
// in shared. The search is linear, so the cost of a sphere grows with the square of its vertex
// count.
int cvFacetStore::AddSphereVertex(const zRcbSphere& sphere, const zRPoint3<double>& point,
                                  std::set<int>& shared) {
    zRPoint2<double> uv;
    sphere.ProjectPoint(point, uv);
    for (int vertex : shared) {
        const cvFacetVertex& known = *vertices[vertex];
        if (zRcbGeoAccuracy::EqualLengths(known.param[0], uv.X()) &&
            zRcbGeoAccuracy::EqualLengths(known.param[1], uv.Y())) {
            return vertex;
        }
    }
    const cvFacetPoint* at = AddPoint(point.X(), point.Y(), point.Z());
    cvFacetVertex* vertex = AddVertex(at->index);
    const zRVector3<double> radial = point - sphere.Center();
    // A point within 1e-8 of the centre has no radial direction; the vertex then keeps the normal
    // it was made with.
    if (radial.SquaredLength() >= 1e-16) {
        const double length = radial.Length();
        vertex->normal[0] = radial.X() / length;
        vertex->normal[1] = radial.Y() / length;
        vertex->normal[2] = radial.Z() / length;
    }
    vertex->param[0] = uv.X();
    vertex->param[1] = uv.Y();
    shared.insert(vertex->index);
    return vertex->index;
}

// ----- queries

namespace {

// Turns any index outside the list, -1 included, into null, so the queries below can pass on what
// callers give them.
template <class Record>
const Record* At(const std::vector<std::unique_ptr<Record>>& records, int index) {
    return index >= 0 && index < static_cast<int>(records.size()) ? records[index].get() : nullptr;
}

// Uses find and not the index operator, which would add an empty record for an unknown id. The
// answer points into the record itself, so it lasts only as long as the store.
template <class Record>
const std::vector<int>* ListOf(const std::map<std::int32_t, std::unique_ptr<Record>>& records,
                               int id, std::vector<int> Record::*list) {
    const auto found = records.find(id);
    return found != records.end() ? &((*found->second).*list) : nullptr;
}

}  // namespace

// The queries share one contract: with no store, or an index outside it, they answer null, 0, -1
// or an empty list and never throw for it. Pointers they hand out are lost when the store is reset
// or rebuilt.
const cvFacetFin* cvTessellation::Fin(int fin) const {
    return store ? At(store->fins, fin) : nullptr;
}

const cvFacetVertex* cvTessellation::Vertex(int vertex) const {
    return store ? At(store->vertices, vertex) : nullptr;
}

int cvTessellation::FacetCount() const {
    return store ? static_cast<int>(store->facets.size()) : 0;
}

const std::vector<int>* cvTessellation::FaceFacets(int faceId) const {
    return store ? ListOf(store->faces, faceId, &cvFacetFace::facets) : nullptr;
}

// 0 means no face, which fits BeginGenerator refusing 0 as a face id.
std::int64_t cvTessellation::FacetFace(int facet) const {
    const cvFacet* record = store ? At(store->facets, facet) : nullptr;
    return record != nullptr && record->face != nullptr ? record->face->id : 0;
}

const std::vector<int>* cvTessellation::FacetFins(int facet) const {
    const cvFacet* record = store ? At(store->facets, facet) : nullptr;
    return record != nullptr ? &record->fins : nullptr;
}

int cvTessellation::FinCount() const {
    return store ? static_cast<int>(store->fins.size()) : 0;
}

const std::vector<int>* cvTessellation::EdgeFins(int edgeId) const {
    return store ? ListOf(store->edges, edgeId, &cvFacetEdge::fins) : nullptr;
}

std::int64_t cvTessellation::FinEdge(int fin) const {
    const cvFacetFin* record = Fin(fin);
    return record != nullptr && record->edge != nullptr ? record->edge->id : 0;
}

// Mates come only from the kernel's table in ApplyFinTables; the generators set none, so their
// fins answer the value a new fin starts with.
int cvTessellation::FinMate(int fin) const {
    const cvFacetFin* record = Fin(fin);
    return record != nullptr ? record->mate : -1;
}

// Gives the start before the end and leaves out an end that is -1, so callers must check the size
// before reading two entries.
std::vector<int> cvTessellation::FinVertices(int fin) const {
    std::vector<int> ends;
    if (const cvFacetFin* record = Fin(fin)) {
        if (record->startVertex != -1) {
            ends.push_back(record->startVertex);
        }
        if (record->endVertex != -1) {
            ends.push_back(record->endVertex);
        }
    }
    return ends;
}

int cvTessellation::VertexCount() const {
    return store ? static_cast<int>(store->vertices.size()) : 0;
}

const QzFacetTriple* cvTessellation::VertexNormal(int vertex) const {
    const cvFacetVertex* record = Vertex(vertex);
    return record != nullptr ? &record->normal : nullptr;
}

const QzFacetPair* cvTessellation::VertexParam(int vertex) const {
    const cvFacetVertex* record = Vertex(vertex);
    return record != nullptr ? &record->param : nullptr;
}

// The answer may be -1 for a vertex that does exist but has no usable point, as well as for an
// unknown vertex.
int cvTessellation::VertexPoint(int vertex) const {
    const cvFacetVertex* record = Vertex(vertex);
    return record != nullptr ? record->point : -1;
}

const QzFacetTriple* cvTessellation::PointPosition(int point) const {
    const cvFacetPoint* record = store ? At(store->points, point) : nullptr;
    return record != nullptr ? &record->position : nullptr;
}

// ----- body faceting

namespace {

// The result is a list of tables, each marked with a token, in an order this code does not rely
// on. Null means the kernel did not deliver that table.
const PK_TOPOL_facet_table_t* FindTable(const PK_TOPOL_facet_2_r_t& result, int token) {
    for (int at = 0; at < result.number_of_tables; ++at) {
        if (result.tables[at].token == token) {
            return &result.tables[at];
        }
    }
    return nullptr;
}

bool InRange(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// Asks for triangles bounded by two distances, with no limit on angles. The choices must cover
// every table BuildStore looks up: without one of the vertex, point, normal or parameter tables,
// no store is built at all.
PK_TOPOL_facet_2_o_t FacetOptions(double chordTolerance, double planeTolerance) {
    PK_TOPOL_facet_2_o_t options;
    options.control.match = PK_facet_match_geometric_c;
    options.control.is_curve_chord_tol = PK_LOGICAL_true;
    options.control.curve_chord_tol = chordTolerance;
    options.control.is_surface_plane_tol = PK_LOGICAL_true;
    options.control.surface_plane_tol = planeTolerance;
    options.control.is_curve_chord_ang = PK_LOGICAL_false;
    options.control.is_surface_plane_ang = PK_LOGICAL_false;
    options.control.max_facet_sides = 3;
    PK_TOPOL_facet_choice_o_t& choice = options.choice;
    choice.split_strips = PK_facet_split_strips_yes_c;
    choice.params = PK_facet_params_per_face_c;
    choice.facet_fin = choice.fin_mate = choice.fin_vertex = PK_LOGICAL_true;
    choice.vertex_point = choice.vertex_normal = choice.vertex_param = PK_LOGICAL_true;
    choice.points = choice.normals = choice.params_table = PK_LOGICAL_true;
    choice.facet_face = choice.fin_edge = PK_LOGICAL_true;
    return options;
}

// The three per-vertex index tables and their value tables, all required.
struct VertexTables {
    const PK_TOPOL_facet_table_t* point = nullptr;
    const PK_TOPOL_facet_table_t* normal = nullptr;
    const PK_TOPOL_facet_table_t* normals = nullptr;
    const PK_TOPOL_facet_table_t* param = nullptr;
    const PK_TOPOL_facet_table_t* params = nullptr;
    const PK_TOPOL_facet_table_t* positions = nullptr;
    // Tests the tables before their arrays, so the order within the condition matters. Once this
    // holds, AddVertices reads all six without further null tests.
    bool Complete() const {
        return point && normal && normals && param && params && positions && point->indices &&
               normal->indices && param->indices && normals->values && params->values &&
               positions->values;
    }
};

// Needs the facets to be in the store already. Row number is facet number, and the entry is the
// face tag, which becomes the record's id.
void AssignFaces(cvFacetStore& store, const PK_TOPOL_facet_2_r_t& result, cvBody body) {
    if (const PK_TOPOL_facet_table_t* faces = FindTable(result, PK_facet_table_facet_face_c)) {
        for (int at = 0; faces->indices != nullptr && at < faces->length; ++at) {
            if (InRange(at, store.facets.size())) {
                cvFacetFace* face = store.FaceRecord(faces->indices[at]);
                store.facets[at]->face = face;
                face->facets.push_back(at);
            }
        }
        return;
    }
    // Without the table, all facets go to the body's first face, so they still answer with a face
    // id. If the faces cannot be asked for either, the facets stay without one.
    cvEntArray<cvFace> faces;
    if (PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()) != 0 || faces.IsEmpty()) {
        return;
    }
    cvFacetFace* face = store.FaceRecord(faces.Tag(0));
    for (auto& facet : store.facets) {
        facet->face = face;
        face->facets.push_back(facet->index);
    }
}

// Points go in before vertices, because each vertex's point index is tested against the points
// already stored. Row numbers become store indices unchanged, which lets the kernel's other tables
// be used as they are.
void AddVertices(cvFacetStore& store, const VertexTables& tables) {
    for (int at = 0; at < tables.positions->length; ++at) {
        // Positions are packed in threes: row 2 starts at value 6.
        const double* xyz = tables.positions->values + 3 * at;
        store.AddPoint(xyz[0], xyz[1], xyz[2]);
    }
    for (int at = 0; at < tables.point->length; ++at) {
        const int point = tables.point->indices[at];
        // A bad point index still adds a vertex; skipping it would shift the numbers of all later
        // vertices.
        cvFacetVertex* vertex = store.AddVertex(InRange(point, store.points.size()) ? point : -1);
        // The vertex table gives the row and the normals table the values, so both limits are
        // tested. A vertex that fails keeps its starting normal.
        if (at < tables.normal->length &&
            InRange(tables.normal->indices[at], static_cast<std::size_t>(tables.normals->length))) {
            const double* normal = tables.normals->values + 3 * tables.normal->indices[at];
            std::copy(normal, normal + 3, vertex->normal);
        }
        if (at < tables.param->length &&
            InRange(tables.param->indices[at], static_cast<std::size_t>(tables.params->length))) {
            // Parameters are packed in pairs: index 3 reads values 6 and 7.
            const double* uv = tables.params->values + 2 * tables.param->indices[at];
            std::copy(uv, uv + 2, vertex->param);
        }
    }
}

// The end and mate tables have one entry per fin, so the row is the fin; the edge and facet tables
// hold pairs. Entries that point outside the store are skipped. Fins, facets and vertices must all
// exist before this runs.
void ApplyFinTables(cvFacetStore& store, const PK_TOPOL_facet_2_r_t& result) {
    const std::size_t finCount = store.fins.size();
    if (const auto* ends = FindTable(result, PK_facet_table_fin_vertex_c); ends && ends->indices) {
        for (int at = 0; at < ends->length && InRange(at, finCount); ++at) {
            if (store.ValidVertex(ends->indices[at])) {
                // The kernel gives one vertex per fin, taken as its end; the start is worked out
                // later by LinkStartVertices.
                store.fins[at]->endVertex = ends->indices[at];
            }
        }
    }
    if (const auto* mates = FindTable(result, PK_facet_table_fin_mate_c); mates && mates->indices) {
        for (int at = 0; at < mates->length && InRange(at, finCount); ++at) {
            if (InRange(mates->indices[at], finCount)) {
                store.fins[at]->mate = mates->indices[at];
            }
        }
    }
    if (const auto* onEdge = FindTable(result, PK_facet_table_fin_edge_c);
        onEdge && onEdge->indices) {
        for (int at = 0; at < onEdge->length; ++at) {
            // A row is a fin followed by its edge tag: row 3 uses entries 6 and 7. The length
            // counts rows, not entries.
            const int fin = onEdge->indices[2 * at];
            if (InRange(fin, finCount)) {
                cvFacetEdge* edge = store.EdgeRecord(onEdge->indices[2 * at + 1]);
                store.fins[fin]->edge = edge;
                edge->fins.push_back(fin);
            }
        }
    }
    if (const auto* pairs = FindTable(result, PK_facet_table_facet_fin_c);
        pairs && pairs->indices) {
        for (int at = 0; at < pairs->length; ++at) {
            const int facet = pairs->indices[2 * at];
            const int fin = pairs->indices[2 * at + 1];
            if (InRange(facet, store.facets.size()) && InRange(fin, finCount)) {
                // Fins join a facet in table order, and LinkStartVertices takes that order as the
                // way round the facet.
                store.facets[facet]->fins.push_back(fin);
            }
        }
    }
}

// A fin starts where the fin before it in its facet ends; the first follows the last.
void LinkStartVertices(cvFacetStore& store) {
    for (auto& facet : store.facets) {
        const std::vector<int>& fins = facet->fins;
        if (fins.empty()) {
            continue;
        }
        // Fins ending at 7, 8 and 9 get the starts 9, 7 and 8. Beginning with the last fin's end
        // closes the loop.
        int previous = store.fins[fins.back()]->endVertex;
        for (int fin : fins) {
            store.fins[fin]->startVertex = previous;
            previous = store.fins[fin]->endVertex;
        }
    }
}

// The order of the steps is fixed: facets before their faces, points and vertices before fin ends
// are checked against them, fins before the fin tables, and start vertices last, once every end
// and every facet's fin list is known.
std::unique_ptr<cvFacetStore> BuildStore(const PK_TOPOL_facet_2_r_t& result, cvBody body) {
    VertexTables tables;
    tables.point = FindTable(result, PK_facet_table_vertex_point_c);
    tables.normal = FindTable(result, PK_facet_table_vertex_normal_c);
    tables.normals = FindTable(result, PK_facet_table_normals_c);
    tables.param = FindTable(result, PK_facet_table_vertex_param_c);
    tables.params = FindTable(result, PK_facet_table_params_c);
    tables.positions = FindTable(result, PK_facet_table_points_c);
    // Tested before anything is made, so incomplete tables give no store and not a partial one.
    if (!tables.Complete()) {
        return nullptr;
    }
    auto store = std::make_unique<cvFacetStore>(body);
    // A negative count would turn into a huge unsigned size in reserve; with 0 the loop below
    // simply does not run.
    store->facets.reserve(std::max(0, result.number_of_facets));
    for (int at = 0; at < result.number_of_facets; ++at) {
        auto facet = std::make_unique<cvFacet>();
        facet->index = at;
        store->facets.push_back(std::move(facet));
    }
    AssignFaces(*store, result, body);
    AddVertices(*store, tables);
    store->fins.reserve(std::max(0, result.number_of_fins));
    for (int at = 0; at < result.number_of_fins; ++at) {
        auto fin = std::make_unique<cvFacetFin>();
        fin->index = at;
        store->fins.push_back(std::move(fin));
    }
    ApplyFinTables(*store, result);
    LinkStartVertices(*store);
    return store;
}

// The box holds the three lowest coordinates and then the three highest. Sides of 3, 4 and 12 give
// 13. A failure answers 0, which leaves the tolerances at their floor.
double BodyDiagonal(cvBody body) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(body, &box) != 0) {
        return 0;
    }
    const double dx = box.coord[3] - box.coord[0];
    const double dy = box.coord[4] - box.coord[1];
    const double dz = box.coord[5] - box.coord[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Opens the builder, otherwise private to this file, to callers that already hold a facet result;
// null means a required table is missing.
std::unique_ptr<cvFacetStore> BuildFacetStore(const PK_TOPOL_facet_2_r_t& result, cvBody body) {
    return BuildStore(result, body);
}

bool cvTessellation::Tessellate() {
    // Declared outside the try block so the handler below can still roll back.
    PkMarkGuard mark;
    try {
        // An empty list means the body itself. The tolerances and the store's tag come from
        // bodyTag in either case, even when several bodies are faceted.
        const std::vector<cvBody> targets = bodies.empty() ? std::vector<cvBody>{bodyTag} : bodies;
        double chordTolerance = 0;
        double planeTolerance = 0;
        GetFacetParameters(BodyDiagonal(bodyTag), chordTolerance, planeTolerance);
        const PK_TOPOL_facet_2_o_t options = FacetOptions(chordTolerance, planeTolerance);
        PK_TOPOL_facet_2_r_t result;
        // Set up before the kernel call so the result is released on every way out, a throw from
        // BuildStore included. The store copies all it needs and keeps no pointer into the result.
        PkResultGuard<PK_TOPOL_facet_2_r_t, PK_TOPOL_facet_2_r_f> freeResult(result);
        const PK_ERROR_code_t code = PK_TOPOL_facet_2(
            static_cast<int>(targets.size()), reinterpret_cast<const PK_BODY_t*>(targets.data()),
            nullptr, &options, &result);
        // The old store goes whether or not the kernel succeeded, so a refusal never leaves facets
        // of an earlier state to be taken for current ones.
        store.reset();
        if (code == 0) {
            store = BuildStore(result, bodyTag);
        }
        return store != nullptr;
    } catch (...) {
        // Nothing thrown leaves this method: the session is tidied first, then the store is
        // dropped and the partition rolled back to the mark.
        SessionTidyOrAbort();
        store.reset();
        mark.Rollback();
        return false;
    }
}
