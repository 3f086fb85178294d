// The pieces of the edge-chain selection: an edge end with the tangent leaving it, and one step
// of growing a tangent chain. Both only read the model; a failed kernel query answers the zero
// tangent or adds nothing.
#pragma once

#include "kernel/pkMemory.h"

#include "Varnholt/VarnholtExport.h"

#include "zRCommonBase/zRVector.h"

#include <deque>
#include <set>

// One end of an edge: its first vertex (as PK_EDGE_ask_vertices lists them) when firstVertex is
// set, its second otherwise.
struct OrientedEdge {
    cvEdge edge = 0;
    bool firstVertex = true;
};

// The unit tangent at the end of the edge, pointing out of the edge; the zero vector when the
// kernel cannot answer or the tangent vanishes.
VARNHOLT_API zRVector3<double> EdgeEndTangent(const OrientedEdge& end);

// Visits the vertex at the current end (false when it is none or was visited) and adds to the
// chain, and to the back of the queue, each other edge there that continues the current one
// smoothly (end tangents nearly opposite); true otherwise.
VARNHOLT_API bool ExtendTangentChain(const OrientedEdge& current, std::set<int>& visitedVertices,
                                     std::deque<OrientedEdge>& queue, std::set<int>& chain);
