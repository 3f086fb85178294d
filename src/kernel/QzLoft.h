// Lofts through profile bodies whose vertices are matched before the kernel is called: from one
// start vertex per profile the matches grow outwards along the profiles' edges by nearest
// distance. A refused or failed loft answers 0 with the partition as it was.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include "QzModel/PK_loft.h"

#include "zRCommonBase/zRPoint.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class zRcbLineSegment;

// A profile of a loft: its body and its start vertex (0, or a tag that is not one of its
// vertices: the kernel's first vertex), each a kernel tag held as an integer.
struct LoftProfile {
    std::int64_t body = 0;
    std::int64_t startVertex = 0;
};

// One vertex of a profile with the vertices it is matched to in the profile before and after
// (ascending tags).
struct LoftVertexNode {
    int vertex = 0;
    zRPoint3<double> position;
    std::set<int> previous;
    std::set<int> next;
};
using LoftNodeList = std::vector<LoftVertexNode>;
// Vertex tag -> position of its node in its profile's list, for the whole call.
using LoftVertexIndex = std::map<int, int>;
// Vertex tag -> the vertices at the other ends of its edges, asked of the kernel once.
using LoftNeighbourCache = std::map<int, std::vector<int>>;

// The matching state of one loft: each profile's nodes, the vertex index, the neighbour cache.
struct LoftMatching {
    std::vector<int> bodies;
    std::vector<LoftNodeList> profiles;
    LoftVertexIndex index;
    LoftNeighbourCache neighbours;
};

// The vertices at the other ends of the vertex's edges, in the kernel's edge order and each
// edge's vertex order; a vertex joined by two edges is listed twice.
VARNHOLT_API const std::vector<int>& AdjacentVertices(int vertex, LoftNeighbourCache& cache);

// Grows the matches about the matched pair (node j of a, node k of b): each unmatched
// neighbour on one side takes its nearest neighbour on the other, unmatched ones first, the
// first listed of equal distances. True when a new match was made.
VARNHOLT_API bool MatchNeighbourVertices(LoftNodeList& a, LoftNodeList& b, int j, int k,
                                         const LoftVertexIndex& index, LoftNeighbourCache& cache);

// The nodes of every profile (start vertex first) and the matches between consecutive ones.
VARNHOLT_API LoftMatching MatchLoftProfiles(const std::vector<LoftProfile>& profiles);

// The match record pairs of profile i with profile i + 1: for each node of profile i in list
// order, each vertex of its next set in ascending order.
VARNHOLT_API std::vector<PK_VERTEX_pair_t> LoftMatchPairs(const LoftNodeList& profile);

// Lofts a new body through the profiles in order, steered by the guide wires, its lateral edges
// running between the matched vertices; each match is also appended to `segments` (may be null)
// as a line segment. The new body, or 0 with the partition as it was.
VARNHOLT_API int LoftBodies(const std::vector<LoftProfile>& profiles,
                            const std::vector<std::int64_t>& guides,
                            std::vector<zRcbLineSegment>* segments);
