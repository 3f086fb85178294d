// Lofts with matched vertices. The matching asks the kernel only for vertices, their edges and
// positions; the loft runs under a mark that is rolled back when the kernel refuses or answers
// any status but success, and every kernel array and the result record are freed on every way.
#include "kernel/QzLoft.h"

#include "kernel/PkMarkGuard.h"
#include "kernel/QzBodyCopies.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbLine.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

LoftVertexNode& NodeOf(LoftNodeList& nodes, const LoftVertexIndex& index, int vertex) {
    return nodes.at(static_cast<std::size_t>(index.at(vertex)));
}

double SquaredDistance(const zRPoint3<double>& a, const zRPoint3<double>& b) {
    const zRVector3<double> d = b - a;
    return d.X() * d.X() + d.Y() * d.Y() + d.Z() * d.Z();
}

// The vertex of `candidates` nearest to `from` whose node passes `eligible`; 0 when none does.
// A later candidate replaces the choice only when strictly nearer.
template <class Eligible>
int NearestCandidate(const zRPoint3<double>& from, const std::vector<int>& candidates,
                     LoftNodeList& nodes, const LoftVertexIndex& index, Eligible eligible) {
    int chosen = 0;
    double best = 0.0;
    for (int candidate : candidates) {
        const LoftVertexNode& node = NodeOf(nodes, index, candidate);
        if (!eligible(node))
            continue;
        const double distance = SquaredDistance(from, node.position);
        if (chosen == 0 || distance < best) {
            chosen = candidate;
            best = distance;
        }
    }
    return chosen;
}

// One side of a neighbour match: each vertex of `from` that has no match on the other side
// yet takes its nearest vertex of `to`, first among those unmatched on this side, then among
// all. `forward` names the direction from a to b.
bool MatchSide(const std::vector<int>& from, LoftNodeList& fromNodes, const std::vector<int>& to,
               LoftNodeList& toNodes, const LoftVertexIndex& index, bool forward) {
    bool matched = false;
    for (int u : from) {
        LoftVertexNode& node = NodeOf(fromNodes, index, u);
        std::set<int>& onward = forward ? node.next : node.previous;
        if (!onward.empty())
            continue;
        int chosen = NearestCandidate(
            node.position, to, toNodes, index, [forward](const LoftVertexNode& candidate) {
                return (forward ? candidate.previous : candidate.next).empty();
            });
        if (chosen == 0)
            chosen = NearestCandidate(node.position, to, toNodes, index,
                                      [](const LoftVertexNode&) { return true; });
        if (chosen == 0)
            continue;
        LoftVertexNode& other = NodeOf(toNodes, index, chosen);
        onward.insert(chosen);
        (forward ? other.previous : other.next).insert(u);
        matched = true;
    }
    return matched;
}

// The profile's nodes, its start vertex's first, entered in the index.
LoftNodeList ProfileNodes(int body, int startVertex, LoftVertexIndex& index) {
    cvEntArray<cvVertex> vertices;
    PK_BODY_ask_vertices(body, vertices.CountOut(), vertices.DataOut());
    std::vector<int> order(vertices.begin(), vertices.end());
    const auto start = std::find(order.begin(), order.end(), startVertex);
    if (start != order.end())
        std::iter_swap(order.begin(), start);
    LoftNodeList nodes(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        nodes[i].vertex = order[i];
        GetVertexPosition(order[i], nodes[i].position);
        index[order[i]] = static_cast<int>(i);
    }
    return nodes;
}

// Matches the first nodes, then grows the matches until a sweep over the matched pairs makes
// no new one; each pair (j, k) starts a neighbour match at most once.
void MatchConsecutive(LoftNodeList& a, LoftNodeList& b, const LoftVertexIndex& index,
                      LoftNeighbourCache& cache) {
    if (a.empty() || b.empty())
        return;
    a[0].next.insert(b[0].vertex);
    b[0].previous.insert(a[0].vertex);
    if (a.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) / b.size())
        throw std::length_error("loft profiles with too many vertices");
    pkMemory<unsigned char> visited;
    visited.Allocate(static_cast<int>(a.size() * b.size()));
    bool grew = true;
    while (grew) {
        grew = false;
        for (std::size_t j = 0; j < a.size(); ++j) {
            for (int w : a[j].next) {
                const std::size_t k = static_cast<std::size_t>(index.at(w));
                unsigned char& flag = visited[static_cast<int>(j * b.size() + k)];
                if (flag != 0)
                    continue;
                flag = 1;
                if (MatchNeighbourVertices(a, b, static_cast<int>(j), static_cast<int>(k), index,
                                           cache))
                    grew = true;
            }
        }
    }
}

PK_BODY_make_lofted_body_o_t LoftOptions(const pkMemory<PK_BODY_t>& guides,
                                         const pkMemory<PK_BODY_vertex_matches_t>& records) {
    PK_BODY_make_lofted_body_o_t options;
    if (guides.Size() > 0) {
        options.n_guides = guides.Size();
        options.guides = guides.Data();
    }
    options.profile = PK_loft_profile_matched_c;
    options.n_matches = records.Size();
    options.matches = records.Data();
    options.flag400 = PK_LOGICAL_true;
    options.label = PK_loft_label_lateral_c;
    return options;
}

template <class T, class Source>
void FillKernelArray(pkMemory<T>& array, const Source& source) {
    array.Allocate(static_cast<int>(source.size()));
    int i = 0;
    for (const auto& item : source)
        array[i++] = static_cast<T>(item);
}

// The match record of each pair of consecutive profiles, its pairs held in `pairs`; each pair
// is also appended to `segments` (when given) as the segment between the two vertices.
void BuildMatchRecords(LoftMatching& matching, std::vector<pkMemory<PK_VERTEX_pair_t>>& pairs,
                       pkMemory<PK_BODY_vertex_matches_t>& records,
                       std::vector<zRcbLineSegment>* segments) {
    records.Allocate(static_cast<int>(pairs.size()));
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::vector<PK_VERTEX_pair_t> matched = LoftMatchPairs(matching.profiles[i]);
        pairs[i].Allocate(static_cast<int>(matched.size()));
        if (!matched.empty())
            std::memcpy(pairs[i].Data(), matched.data(), matched.size() * sizeof(matched[0]));
        records[static_cast<int>(i)] = {matching.bodies[i], pairs[i].Size(), pairs[i].Data()};
        if (segments == nullptr)
            continue;
        for (const PK_VERTEX_pair_t& pair : matched)
            segments->emplace_back(
                NodeOf(matching.profiles[i], matching.index, pair.vertices[0]).position,
                NodeOf(matching.profiles[i + 1], matching.index, pair.vertices[1]).position);
    }
}

// The loft under the mark: arrays, matching, match records and the kernel call.
int LoftUnderMark(const std::vector<LoftProfile>& profiles, const std::vector<std::int64_t>& guides,
                  std::vector<zRcbLineSegment>* segments) {
    pkMemory<PK_BODY_t> bodies, starts, guideTags;
    std::vector<std::int64_t> bodyTags, startTags;
    for (const LoftProfile& profile : profiles) {
        bodyTags.push_back(profile.body);
        startTags.push_back(profile.startVertex);
    }
    FillKernelArray(bodies, bodyTags);
    FillKernelArray(starts, startTags);
    FillKernelArray(guideTags, guides);

    LoftMatching matching = MatchLoftProfiles(profiles);
    std::vector<pkMemory<PK_VERTEX_pair_t>> pairs(profiles.size() - 1);
    pkMemory<PK_BODY_vertex_matches_t> records;
    BuildMatchRecords(matching, pairs, records, segments);

    const PK_BODY_make_lofted_body_o_t options = LoftOptions(guideTags, records);
    PK_BODY_tracked_loft_r_t result;
    PkResultGuard<PK_BODY_tracked_loft_r_t, PK_BODY_tracked_loft_r_f> freed(result);
    if (PK_BODY_make_lofted_body(bodies.Size(), bodies.Data(), starts.Data(), &options, &result) !=
            PK_ERROR_no_errors ||
        result.status != PK_loft_status_ok_c)
        return 0;
    return result.body;
}

}  // namespace

const std::vector<int>& AdjacentVertices(int vertex, LoftNeighbourCache& cache) {
    const auto cached = cache.find(vertex);
    if (cached != cache.end())
        return cached->second;
    std::vector<int>& neighbours = cache[vertex];
    cvEntArray<cvEdge> edges;
    pkMemory<PK_LOGICAL_t> senses;
    if (PK_VERTEX_ask_oriented_edges(vertex, edges.CountOut(), edges.DataOut(), senses.DataOut()) !=
        PK_ERROR_no_errors)
        return neighbours;
    for (int edge : edges) {
        PK_VERTEX_t ends[2] = {0, 0};
        if (PK_EDGE_ask_vertices(edge, ends) != PK_ERROR_no_errors)
            continue;
        for (PK_VERTEX_t end : ends)
            if (end != 0 && end != vertex)
                neighbours.push_back(end);
    }
    return neighbours;
}

bool MatchNeighbourVertices(LoftNodeList& a, LoftNodeList& b, int j, int k,
                            const LoftVertexIndex& index, LoftNeighbourCache& cache) {
    const std::vector<int> na = AdjacentVertices(a[j].vertex, cache);
    const std::vector<int> nb = AdjacentVertices(b[k].vertex, cache);
    const bool forward = MatchSide(na, a, nb, b, index, true);
    const bool backward = MatchSide(nb, b, na, a, index, false);
    return forward || backward;
}

LoftMatching MatchLoftProfiles(const std::vector<LoftProfile>& profiles) {
    LoftMatching matching;
    for (const LoftProfile& profile : profiles) {
        const int body = static_cast<int>(profile.body);
        matching.bodies.push_back(body);
        matching.profiles.push_back(
            ProfileNodes(body, static_cast<int>(profile.startVertex), matching.index));
    }
    for (std::size_t i = 0; i + 1 < matching.profiles.size(); ++i)
        MatchConsecutive(matching.profiles[i], matching.profiles[i + 1], matching.index,
                         matching.neighbours);
    return matching;
}

std::vector<PK_VERTEX_pair_t> LoftMatchPairs(const LoftNodeList& profile) {
    std::vector<PK_VERTEX_pair_t> pairs;
    for (const LoftVertexNode& node : profile)
        for (int w : node.next)
            pairs.push_back({{node.vertex, w}});
    return pairs;
}

int LoftBodies(const std::vector<LoftProfile>& profiles, const std::vector<std::int64_t>& guides,
               std::vector<zRcbLineSegment>* segments) {
    if (profiles.empty())
        return 0;
    int made = 0;
    RunUnderPMark([&] {
        made = LoftUnderMark(profiles, guides, segments);
        return made != 0;
    });
    return made;
}
