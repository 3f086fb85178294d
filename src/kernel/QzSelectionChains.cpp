// Selection helpers that only read the model: an edge's tangent chain and the loops beside it,
// cycled by repeated calls, and the faces connected to a face. A kernel query that fails only
// shortens the answer; an id that names nothing answers the empty set.
#include "kernel/QzSelectionChains.h"

#include "kernel/QzModeler.h"
#include "kernel/pkMemory.h"

#include "QzModel/PK.h"

#include <string>

namespace {

constexpr double kTangentContinuity = -0.95;

// The choice cycle of GetLoopedEdges. It carries no user: the caller holds ApiMutex, and two
// users who interleave calls only restart each other's cycle.
int gLastLoopedEdgeId = 0;
int gLoopedEdgeChoice = 0;

zRVector3<double> UnitOrZero(const PK_VECTOR_t& v) {
    return zRUnitVector3<double>(v.coord[0], v.coord[1], v.coord[2]);
}

cvVertex VertexAtEnd(const OrientedEdge& end) {
    PK_VERTEX_t vertices[2] = {0, 0};
    if (PK_EDGE_ask_vertices(end.edge, vertices) != PK_ERROR_no_errors)
        return 0;
    return end.firstVertex ? vertices[0] : vertices[1];
}

// The tangent chain of the edge: every edge reached through smooth joins.
std::set<int> TangentChain(cvEdge edge) {
    std::set<int> chain{edge};
    std::deque<OrientedEdge> queue{{edge, true}, {edge, false}};
    std::set<int> visitedVertices;
    while (!queue.empty()) {
        const OrientedEdge current = queue.front();
        queue.pop_front();
        ExtendTangentChain(current, visitedVertices, queue, chain);
    }
    return chain;
}

// The edges of the loop that the fin belongs to, walked until a fin repeats.
std::set<int> LoopEdgeIds(PK_FIN_t fin) {
    std::set<int> ids;
    std::set<PK_FIN_t> met;
    while (fin != 0 && met.insert(fin).second) {
        PK_EDGE_t edge = 0;
        if (PK_FIN_ask_edge(fin, &edge) == PK_ERROR_no_errors && edge != 0)
            ids.insert(QzModeler::UUIDOfEdge(edge));
        PK_FIN_t next = 0;
        if (PK_FIN_ask_next_in_loop(fin, &next) != PK_ERROR_no_errors)
            next = 0;
        fin = next;
    }
    return ids;
}

std::set<int> EdgeIds(const std::set<int>& edges) {
    std::set<int> ids;
    for (int edge : edges)
        ids.insert(QzModeler::UUIDOfEdge(edge));
    return ids;
}

}  // namespace

zRVector3<double> EdgeEndTangent(const OrientedEdge& end) {
    PK_CURVE_t curve = 0;
    PK_INTERVAL_t interval{{0.0, 0.0}};
    PK_LOGICAL_t sense = PK_LOGICAL_true;
    if (PK_EDGE_ask_geometry(end.edge, PK_LOGICAL_true, &curve, nullptr, nullptr, &interval,
                             &sense) != PK_ERROR_no_errors) {
        return {};
    }
    // Leaving the edge at its far end along the curve runs with the tangent; at the near end
    // against it.
    const bool atHigh = end.firstVertex != (sense == PK_LOGICAL_true);
    PK_VECTOR_t position[2]{};
    PK_VECTOR_t tangent{};
    const double t = atHigh ? interval.value[1] : interval.value[0];
    if (PK_CURVE_eval_with_tangent(curve, t, 1, position, &tangent) != PK_ERROR_no_errors)
        return {};
    const zRVector3<double> unit = UnitOrZero(tangent);
    return atHigh ? unit : -unit;
}

bool ExtendTangentChain(const OrientedEdge& current, std::set<int>& visitedVertices,
                        std::deque<OrientedEdge>& queue, std::set<int>& chain) {
    const cvVertex vertex = VertexAtEnd(current);
    if (vertex == 0 || !visitedVertices.insert(vertex).second)
        return false;
    cvEntArray<cvEdge> edges;
    pkMemory<PK_LOGICAL_t> senses;
    if (PK_VERTEX_ask_oriented_edges(vertex, edges.CountOut(), edges.DataOut(), senses.DataOut()) !=
        PK_ERROR_no_errors) {
        return true;
    }
    const zRVector3<double> here = EdgeEndTangent(current);
    for (int i = 0; i < edges.Size(); ++i) {
        const cvEdge edge = edges.Tag(i);
        if (edge == current.edge || chain.count(edge) != 0)
            continue;
        // The kernel marks the edges that start at the vertex: their end here is the first one,
        // and the chain grows on from their other end.
        const bool startsHere = senses.Data() != nullptr && senses[i] == PK_LOGICAL_true;
        const zRVector3<double> there = EdgeEndTangent({edge, startsHere});
        if (here.Dot(there) < kTangentContinuity) {
            chain.insert(edge);
            queue.push_back({edge, !startsHere});
        }
    }
    return true;
}

std::set<int> QzModeler::GetLoopedEdges(int edgeId) {
    if (gLastLoopedEdgeId == 0 || gLastLoopedEdgeId != edgeId) {
        gLoopedEdgeChoice = 0;
        gLastLoopedEdgeId = edgeId;
    }
    const cvEdge edge = GetEdge(std::to_string(edgeId).c_str());
    if (edge == 0)
        return {};
    cvEntArray<PK_FIN_t> fins;
    if (PK_EDGE_ask_fins(edge, fins.CountOut(), fins.DataOut()) != PK_ERROR_no_errors ||
        fins.IsEmpty()) {
        return {};
    }
    int choice = gLoopedEdgeChoice % (fins.Size() + 1);
    std::set<int> answer;
    if (choice == 0) {
        const std::set<int> chain = TangentChain(edge);
        if (chain.size() >= 2)
            answer = EdgeIds(chain);
        else
            choice = 1;
    }
    if (choice >= 1)
        answer = LoopEdgeIds(fins[choice - 1]);
    gLoopedEdgeChoice = choice + 1;
    return answer;
}

std::set<int> QzModeler::GetConnectedFaces(int faceId) {
    const cvFace start = GetFace(std::to_string(faceId).c_str());
    if (start == 0)
        return {};
    std::set<int> answer{UUIDOfFace(start)};
    std::deque<cvFace> queue{start};
    std::set<int> visitedEdges;
    while (!queue.empty()) {
        const cvFace face = queue.front();
        queue.pop_front();
        cvEntArray<cvEdge> edges;
        if (PK_FACE_ask_edges(face, edges.CountOut(), edges.DataOut()) != PK_ERROR_no_errors)
            continue;
        for (cvEdge edge : edges) {
            if (!visitedEdges.insert(edge).second)
                continue;
            cvEntArray<cvFace> neighbours;
            if (PK_EDGE_ask_faces(edge, neighbours.CountOut(), neighbours.DataOut()) !=
                PK_ERROR_no_errors) {
                continue;
            }
            for (cvFace neighbour : neighbours) {
                if (answer.insert(UUIDOfFace(neighbour)).second)
                    queue.push_back(neighbour);
            }
        }
    }
    return answer;
}
