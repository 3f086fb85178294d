// Bodies made from geometry: wire bodies from curves, sheets from a surface's parameter box and
// sheets trimmed by loops of curves. A refusal answers an error code and leaves no body behind.
#include "GeometryForms.h"
#include "QzModel/PK_geom.h"
#include "ShapeValidity.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <gp_Pnt2d.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeFix_Edge.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

using namespace qzmodel;

namespace {

// ---------------------------------------------------------------- edges sharing vertices
struct CurvePiece {
    Handle(Geom_Curve) curve;
    // Both bounds are in the held curve's own parameters, with the entity's shift already taken
    // off by PiecesOf.
    double first = 0.0;
    double last = 0.0;
};

// Joins curve ends closer than the tolerance into shared vertices and makes one edge per curve.
class EdgeNetwork {
public:
    EdgeNetwork(std::vector<CurvePiece> pieces, double tolerance)
        : pieces_(std::move(pieces)), tolerance_(tolerance) {
        // The order matters: MakeEdges looks up the shared vertices that ClusterEnds creates.
        ClusterEnds();
        MakeEdges();
    }

    const std::vector<TopoDS_Edge>& edges() const { return edges_; }
    // Vertex cluster of the start (end = false) or end of piece i.
    int EndOf(size_t piece, bool end) const { return endCluster_[2 * piece + (end ? 1 : 0)]; }
    // Counts curve ends, not pieces, so a single closed curve gives its one vertex degree 2, the
    // same as a joint between two open curves.
    int Degree(int cluster) const {
        int degree = 0;
        for (int c : endCluster_)
            degree += c == cluster;
        return degree;
    }
    int ClusterCount() const { return static_cast<int>(vertices_.size()); }

    // Groups of piece indices connected through shared vertices, each in walking order where
    // the group is a chain or a loop; reversed[i] tells that piece i is walked against its curve.
    std::vector<std::vector<size_t>> Components(std::vector<bool>& reversed) const;

private:
    void ClusterEnds();
    void MakeEdges();
    // Finds the root of an end's set and shortens the path on the way. With 3 -> 2 -> 1 -> 0,
    // Find(3) points 3 at 1, moves to 1, and then reaches the root 0.
    int Find(int i) {
        while (parent_[i] != i)
            i = parent_[i] = parent_[parent_[i]];
        return i;
    }

    std::vector<CurvePiece> pieces_;
    double tolerance_;
    // Union-find links over the curve ends; a root is its own parent. Used only while clustering.
    std::vector<int> parent_;
    // Two entries per piece, start then end: piece 3 has its start's cluster at index 6 and its
    // end's at index 7.
    std::vector<int> endCluster_;
    // Indexed by cluster number.
    std::vector<TopoDS_Vertex> vertices_;
    // Indexed by piece and running along the curve. WireOf and EdgesInBodyOrder rely on edge i
    // coming from piece i.
    std::vector<TopoDS_Edge> edges_;
};

void EdgeNetwork::ClusterEnds() {
    std::vector<gp_Pnt> ends;
    // Start before end for each piece, which is the layout EndOf reads back.
    for (const CurvePiece& piece : pieces_) {
        ends.push_back(piece.curve->Value(piece.first));
        ends.push_back(piece.curve->Value(piece.last));
    }
    parent_.resize(ends.size());
    std::iota(parent_.begin(), parent_.end(), 0);
    // Closeness passes along a chain: with tolerance 1, ends at 0, 0.9 and 1.8 fall into one
    // cluster although the outer two are 1.8 apart. A piece's own two ends are compared as well,
    // so a curve that returns to within the tolerance of its start becomes closed.
    for (size_t i = 0; i < ends.size(); ++i)
        for (size_t j = i + 1; j < ends.size(); ++j)
            if (ends[i].Distance(ends[j]) <= tolerance_)
                parent_[Find(int(j))] = Find(int(i));

    std::map<int, int> clusterOfRoot;
    std::vector<std::vector<gp_Pnt>> members;
    for (size_t i = 0; i < ends.size(); ++i) {
        // Clusters are numbered in the order their first end appears. The size is read before the
        // new group is added, so a new root gets the index of the group appended next, and a known
        // root keeps its number.
        auto [it, added] = clusterOfRoot.emplace(Find(int(i)), int(members.size()));
        if (added)
            members.emplace_back();
        members[it->second].push_back(ends[i]);
        endCluster_.push_back(it->second);
    }
    BRep_Builder builder;
    for (const auto& points : members) {
        gp_XYZ sum(0, 0, 0);
        for (const gp_Pnt& p : points)
            sum += p.XYZ();
        gp_Pnt centre(sum / double(points.size()));
        // The vertex sits at the mean of its ends, so its tolerance must grow until it covers each
        // of them, with one per cent to spare. Two ends 0.002 apart lie 0.001 from the centre and
        // give 0.00101. Ends that coincide fall back to Precision::Confusion.
        double spread = Precision::Confusion();
        for (const gp_Pnt& p : points)
            spread = std::max(spread, 1.01 * centre.Distance(p));
        TopoDS_Vertex vertex;
        builder.MakeVertex(vertex, centre, spread);
        vertices_.push_back(vertex);
    }
}

void EdgeNetwork::MakeEdges() {
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const CurvePiece& piece = pieces_[i];
        // Neighbouring edges receive the same vertex object, and that sharing is what connects
        // them in the topology; equal positions alone would not.
        BRepBuilderAPI_MakeEdge maker(piece.curve, vertices_[EndOf(i, false)],
                                      vertices_[EndOf(i, true)], piece.first, piece.last);
        // One curve that yields no edge refuses the whole network, which keeps edges_ in step with
        // pieces_.
        Require(maker.IsDone(), PK_ERROR_modelling_failed);
        edges_.push_back(maker.Edge());
    }
}

std::vector<std::vector<size_t>> EdgeNetwork::Components(std::vector<bool>& reversed) const {
    size_t n = pieces_.size();
    reversed.assign(n, false);
    std::vector<std::vector<size_t>> piecesAt(vertices_.size());
    for (size_t i = 0; i < n; ++i) {
        piecesAt[EndOf(i, false)].push_back(i);
        // A closed piece is listed once at its vertex, so these lists count pieces where Degree
        // counts ends. A lone circle therefore has a list of length one and is picked up by the
        // first pass below as a chain of one.
        if (EndOf(i, true) != EndOf(i, false))
            piecesAt[EndOf(i, true)].push_back(i);
    }
    std::vector<bool> used(n, false);
    std::vector<std::vector<size_t>> components;
    auto walkFrom = [&](size_t start, int vertex, std::vector<size_t>& out) {
        // Follows the chain while each vertex joins exactly two pieces.
        size_t current = start;
        while (true) {
            used[current] = true;
            // A piece entered at its curve's end is walked backwards. Take A from vertex 0 to 1
            // and B from 2 to 1: starting at 0, A runs forward to 1, then B starts at 2 rather
            // than 1, so it is reversed and the walk leaves it at 2.
            reversed[current] = EndOf(current, false) != vertex;
            out.push_back(current);
            vertex = reversed[current] ? EndOf(current, false) : EndOf(current, true);
            // One piece here means a free end, three or more a branching. Both end the component,
            // so a Y of three pieces comes out as three components.
            if (piecesAt[vertex].size() != 2)
                return;
            size_t next =
                piecesAt[vertex][0] == current ? piecesAt[vertex][1] : piecesAt[vertex][0];
            // Reached when a loop has come back to the piece it started from; without this test
            // the walk would circle for ever.
            if (used[next])
                return;
            current = next;
        }
    };
    // Open chains first from their free ends, then loops, then whatever a branching left over.
    for (size_t v = 0; v < piecesAt.size(); ++v)
        if (piecesAt[v].size() == 1 && !used[piecesAt[v][0]]) {
            components.emplace_back();
            walkFrom(piecesAt[v][0], int(v), components.back());
        }
    for (size_t i = 0; i < n; ++i)
        if (!used[i]) {
            components.emplace_back();
            // Starting from the piece's own start vertex means the first piece of a loop is walked
            // forward, so its curve sets the direction of the loop.
            walkFrom(i, EndOf(i, false), components.back());
        }
    return components;
}

// Checks the caller's arrays and turns each entry into a piece, keeping the order, so that piece i
// still stands for curves[i]. The first bad entry refuses the whole call.
std::vector<CurvePiece> PiecesOf(int n, const PK_CURVE_t* curves, const PK_INTERVAL_t* intervals,
                                 bool check, double tolerance) {
    Require(n > 0, PK_ERROR_bad_value);
    RequireArgument(curves);
    RequireArgument(intervals);
    std::vector<CurvePiece> pieces;
    for (int i = 0; i < n; ++i) {
        Handle(Geom_Curve) curve = CurveOf(curves[i]);
        // The interval is checked as the caller gave it, and the shift is taken off afterwards:
        // with a shift of 2, [3, 5] becomes [1, 3] on the held curve.
        RequireInterval(intervals[i]);
        // The edge runs over the held curve's own parameters.
        const PK_INTERVAL_t interval = Shifted(intervals[i], -CurveShiftOf(curves[i]));
        // A periodic curve may be run past its nominal range, so only the others are held to their
        // bounds, with a small slack for rounding.
        if (!curve->IsPeriodic())
            Require(interval.value[0] >= curve->FirstParameter() - Precision::PConfusion() &&
                        interval.value[1] <= curve->LastParameter() + Precision::PConfusion(),
                    PK_ERROR_bad_value, curves[i]);
        // Measures arc length, not the distance between the ends, so a full circle passes although
        // its ends meet. A piece no longer than the tolerance would have its ends merged into one
        // vertex.
        if (check) {
            GeomAdaptor_Curve adaptor(curve);
            double length =
                GCPnts_AbscissaPoint::Length(adaptor, interval.value[0], interval.value[1], 1e-9);
            Require(length > tolerance, PK_ERROR_bad_value, curves[i]);
        }
        // The body gets its own copy: operations on it must not reach the curve entity's geometry.
        pieces.push_back(
            {Handle(Geom_Curve)::DownCast(curve->Copy()), interval.value[0], interval.value[1]});
    }
    return pieces;
}

TopoDS_Wire WireOf(const EdgeNetwork& network, const std::vector<size_t>& component,
                   const std::vector<bool>& reversed) {
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (size_t i : component) {
        // The reversed flags are indexed by piece, not by place in the component. Reversed() gives
        // a turned handle on the same edge, so the network's own edge keeps its direction and
        // vertices.
        TopoDS_Shape edge = network.edges()[i];
        builder.Add(wire, reversed[i] ? edge.Reversed() : edge);
    }
    return wire;
}

TopoDS_Face FaceOn(const Handle(Geom_Surface) & surface, const std::vector<TopoDS_Wire>& wires,
                   double tolerance) {
    BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face, surface, tolerance);
    for (const TopoDS_Wire& wire : wires)
        builder.Add(face, wire);
    // The edges come with 3D curves only, while classifying points on the face needs their curves
    // in the surface's parameters. Those are added to the edge data that the wires share, so a
    // later face on the same surface finds them there.
    ShapeFix_Edge fixEdge;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next())
        fixEdge.FixAddPCurve(TopoDS::Edge(it.Current()), face, false, tolerance);
    return face;
}

struct TrimLoop {
    TopoDS_Wire wire;  // oriented to bound the region it encloses
    // A face bounded by this loop only, used to measure the loop and to test whether other loops
    // lie inside it.
    TopoDS_Face alone;
    double area = 0.0;
    gp_Pnt2d inner;  // a parameter point of the loop itself
    // Index of the smallest loop around this one, or -1 when there is none.
    int parent = -1;
    // The number of loops around this one; even bounds a face, odd cuts a hole.
    int depth = 0;
};

TrimLoop LoopOn(const Handle(Geom_Surface) & surface, TopoDS_Wire wire, double tolerance) {
    TrimLoop loop;
    TopoDS_Face face = FaceOn(surface, {wire}, tolerance);
    // A loop that leaves the point at infinity inside runs the way of a hole: turn it round.
    if (BRepTopAdaptor_FClass2d(face, tolerance).PerformInfinitePoint() == TopAbs_IN) {
        // The face still holds the wire in its old direction, so it has to be built again after
        // the turn.
        wire.Reverse();
        face = FaceOn(surface, {wire}, tolerance);
    }
    loop.wire = wire;
    loop.alone = face;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    loop.area = std::abs(props.Mass());
    TopoDS_Edge edge = TopoDS::Edge(TopExp_Explorer(wire, TopAbs_EDGE).Current());
    double first = 0.0, last = 0.0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    // Samples the first edge at the middle of its range, so an edge from 0 to 4 is taken at 2. The
    // point lies on the loop, not within it, which is enough to place the loop against others as
    // long as loops do not cross or touch.
    loop.inner =
        ShapeAnalysis_Surface(surface).ValueOfUV(curve->Value(0.5 * (first + last)), tolerance);
    return loop;
}

// The faces the loops bound: a loop inside an odd number of others is a hole in the smallest
// loop around it; the others bound faces of their own.
std::vector<TopoDS_Face> TrimmedFaces(const Handle(Geom_Surface) & surface,
                                      const std::vector<TopoDS_Wire>& wires, double tolerance) {
    std::vector<TrimLoop> loops;
    for (const TopoDS_Wire& wire : wires)
        loops.push_back(LoopOn(surface, wire, tolerance));
    // Needs the area and sample point of every loop, hence the separate pass above. For nested
    // squares of side 6, 4 and 2 the depths are 0, 1 and 2, and the parent of the smallest is the
    // middle one. The result is two faces: the 6 square with the 4 square as a hole, and the 2
    // square by itself.
    for (size_t i = 0; i < loops.size(); ++i)
        for (size_t j = 0; j < loops.size(); ++j) {
            // Only a strictly larger loop can enclose this one. The comparison also spares the
            // costlier classification and keeps two loops from becoming each other's parent.
            if (i == j || loops[j].area <= loops[i].area)
                continue;
            if (BRepTopAdaptor_FClass2d(loops[j].alone, tolerance).Perform(loops[i].inner) !=
                TopAbs_IN)
                continue;
            ++loops[i].depth;
            if (loops[i].parent < 0 || loops[j].area < loops[loops[i].parent].area)
                loops[i].parent = int(j);
        }
    std::vector<TopoDS_Face> faces;
    for (size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].depth % 2 == 1)
            continue;
        std::vector<TopoDS_Wire> bounds = {loops[i].wire};
        // LoopOn turned each wire to bound the region it encloses. A hole has to run the other
        // way, so that the face's material lies outside it.
        for (const TrimLoop& hole : loops)
            if (hole.depth % 2 == 1 && hole.parent == int(i))
                bounds.push_back(TopoDS::Wire(hole.wire.Reversed()));
        faces.push_back(FaceOn(surface, bounds, tolerance));
    }
    return faces;
}

// The wire body's shape: one wire, or a compound of wires when the options allow several.
TopoDS_Shape WireShape(const EdgeNetwork& network, const PK_CURVE_make_wire_body_o_t& options) {
    // More than two curve ends at a vertex is a branching and needs allow_general.
    for (int v = 0; v < network.ClusterCount(); ++v)
        Require(network.Degree(v) <= 2 || options.allow_general != PK_LOGICAL_false,
                PK_ERROR_modelling_failed);
    std::vector<bool> reversed;
    auto components = network.Components(reversed);
    Require(components.size() == 1 || options.allow_disjoint != PK_LOGICAL_false,
            PK_ERROR_modelling_failed);
    // A single component stays a bare wire; the compound is used only when there are several.
    if (components.size() == 1)
        return WireOf(network, components.front(), reversed);
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const auto& component : components)
        builder.Add(compound, WireOf(network, component, reversed));
    return compound;
}

// The new edges in the body's (ascending tag) order, each with the index of its curve.
std::vector<std::pair<PK_EDGE_t, int>> EdgesInBodyOrder(const BodyData& body,
                                                        const EdgeNetwork& network) {
    // Works only after the body has been added, since the tags come from it, and only with the
    // same edges that went into its shape. If curves 0, 1 and 2 got tags 12, 10 and 11, sorting
    // gives (10, 1), (11, 2), (12, 0).
    std::vector<std::pair<PK_EDGE_t, int>> edges;
    for (size_t i = 0; i < network.edges().size(); ++i)
        edges.emplace_back(body.TagOf(network.edges()[i]), int(i));
    std::sort(edges.begin(), edges.end());
    return edges;
}

// One wire per trimming loop, loops in the order their index first appears.
std::vector<TopoDS_Wire> TrimLoops(const PK_SURF_trim_data_t& trim, double tolerance,
                                   bool checkClosed) {
    RequireArgument(trim.trim_loop);
    // PiecesOf also checks that the count is positive and the arrays are present, so the loop
    // below can index them. The length check is off for trimming curves.
    auto pieces = PiecesOf(trim.n_spcurves, trim.spcurves, trim.intervals, false, tolerance);
    std::map<int, size_t> loopOfIndex;
    std::vector<std::vector<CurvePiece>> loopPieces;
    for (int i = 0; i < trim.n_spcurves; ++i) {
        // The loop indices are mere labels and need be neither consecutive nor sorted: 7, 7, 3, 7
        // gives one loop of curves 0, 1 and 3 and a second of curve 2.
        auto [it, added] = loopOfIndex.emplace(trim.trim_loop[i], loopPieces.size());
        if (added)
            loopPieces.emplace_back();
        loopPieces[it->second].push_back(pieces[i]);
    }
    std::vector<TopoDS_Wire> loops;
    for (auto& loop : loopPieces) {
        // Each loop has a network of its own, so ends belonging to different loops are not merged
        // even where they coincide.
        EdgeNetwork network(loop, tolerance);
        std::vector<bool> reversed;
        auto components = network.Components(reversed);
        // Closed means one component with exactly two curve ends at each vertex. An open chain
        // fails at its free ends, and a figure of eight fails at its crossing vertex, which has
        // four.
        bool closed = components.size() == 1;
        for (int v = 0; v < network.ClusterCount(); ++v)
            closed = closed && network.Degree(v) == 2;
        Require(closed || !checkClosed, PK_ERROR_modelling_failed);
        // With checkClosed off, a loop that falls apart passes and gives one wire per component.
        for (const auto& component : components)
            loops.push_back(WireOf(network, component, reversed));
    }
    return loops;
}

TopoDS_Shell ShellOf(const TopoDS_Face& face) {
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    builder.Add(shell, face);
    return shell;
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_CURVE_make_wire_body_2(int n_curves, const PK_CURVE_t* curves,
                                          const PK_INTERVAL_t* intervals,
                                          const PK_CURVE_make_wire_body_o_t* options,
                                          PK_BODY_t* body, int* n_new_edges, PK_EDGE_t** new_edges,
                                          int** edge_index) {
    return Guarded(
        "PK_CURVE_make_wire_body_2",
        [&] {
            RequireArgument(body);
            PK_CURVE_make_wire_body_o_t defaults;
            const PK_CURVE_make_wire_body_o_t& o = options ? *options : defaults;
            // The finite test also turns away NaN and infinity; an infinite tolerance would merge
            // all the ends into one vertex.
            Require(std::isfinite(o.tolerance) && o.tolerance > 0.0, PK_ERROR_bad_value);
            // The network and the shape are built before the edit is opened, so a refusal of the
            // curves comes before any change to the model.
            EdgeNetwork network(
                PiecesOf(n_curves, curves, intervals, o.check != PK_LOGICAL_false, o.tolerance),
                o.tolerance);
            TopoDS_Shape shape = WireShape(network, o);

            Edit edit;
            PK_BODY_t made = AddBody(edit, shape, PK_BODY_type_wire_c);
            std::vector<PK_EDGE_t> edges;
            std::vector<int> indices;
            // The two lists are filled side by side: indices[k] is the position in curves of the
            // curve behind edges[k].
            for (auto [edge, index] : EdgesInBodyOrder(*edit.Find(made)->As<BodyData>(), network)) {
                edges.push_back(edge);
                indices.push_back(index);
            }
            // The arrays are copied before Commit, so a failure while making them leaves the edit
            // uncommitted. They are released from their holder only after Commit, and the caller's
            // outputs are written last.
            KernelArrays arrays;
            PK_EDGE_t* outEdges =
                o.want_edges != PK_LOGICAL_false && new_edges ? arrays.Copy(edges) : nullptr;
            int* outIndices =
                o.want_indices != PK_LOGICAL_false && edge_index ? arrays.Copy(indices) : nullptr;
            edit.Commit();
            arrays.Release();
            *body = made;
            // The count covers all new edges, even when the arrays were not wanted; an unwanted
            // array is handed back as null.
            if (n_new_edges)
                *n_new_edges = static_cast<int>(edges.size());
            if (new_edges)
                *new_edges = outEdges;
            if (edge_index)
                *edge_index = outIndices;
        },
        n_curves, options ? options->tolerance : PK_CURVE_make_wire_body_o_t{}.tolerance);
}

PK_ERROR_code_t PK_SURF_make_sheet_body(PK_SURF_t surf, PK_UVBOX_t uvbox, PK_BODY_t* body) {
    return Guarded(
        "PK_SURF_make_sheet_body",
        [&] {
            RequireArgument(body);
            Handle(Geom_Surface) surface = Handle(Geom_Surface)::DownCast(SurfaceOf(surf)->Copy());
            // The box holds the low corner and then the high corner, while the face maker wants
            // both u bounds and then both v bounds. A box of 0, 1, 4, 3 gives u from 0 to 4 and v
            // from 1 to 3.
            const double* p = uvbox.param;
            RequireInterval(PK_INTERVAL_t{{p[0], p[2]}});
            RequireInterval(PK_INTERVAL_t{{p[1], p[3]}});
            BRepBuilderAPI_MakeFace maker(surface, p[0], p[2], p[1], p[3], Precision::Confusion());
            Require(maker.IsDone(), PK_ERROR_modelling_failed, surf);
            Require(IsValidShape(maker.Face()), PK_ERROR_modelling_failed, surf);
            *body = CreateBodyFromShape(ShellOf(maker.Face()), PK_BODY_type_sheet_c);
        },
        surf);
}

PK_ERROR_code_t PK_SURF_make_sheet_trimmed(PK_SURF_t surf, PK_SURF_trim_data_t trim_data,
                                           double tolerance,
                                           const PK_SURF_make_sheet_trimmed_o_t* options,
                                           PK_BODY_t* body, PK_SURF_trim_state_t* state) {
    return Guarded(
        "PK_SURF_make_sheet_trimmed",
        [&] {
            RequireArgument(body);
            PK_SURF_make_sheet_trimmed_o_t defaults;
            const PK_SURF_make_sheet_trimmed_o_t& o = options ? *options : defaults;
            Require(std::isfinite(tolerance) && tolerance > 0.0, PK_ERROR_bad_value);
            // One copy serves all the faces, so the parameter curves computed while sorting the
            // loops also fit the final faces, and the caller's surface entity is left out of it.
            Handle(Geom_Surface) surface = Handle(Geom_Surface)::DownCast(SurfaceOf(surf)->Copy());
            std::vector<TopoDS_Wire> loops =
                TrimLoops(trim_data, tolerance, o.check_loops != PK_LOGICAL_false);
            std::vector<TopoDS_Face> faces = TrimmedFaces(surface, loops, tolerance);
            // Also refuses an empty result, which has to happen before front() is used below.
            Require(faces.size() == 1 || (faces.size() > 1 && o.allow_disjoint != PK_LOGICAL_false),
                    PK_ERROR_modelling_failed, surf);
            // The faces share no edges, so each stands in a shell of its own.
            TopoDS_Shape sheet = ShellOf(faces.front());
            if (faces.size() > 1) {
                BRep_Builder builder;
                TopoDS_Compound shells;
                builder.MakeCompound(shells);
                for (const TopoDS_Face& face : faces)
                    builder.Add(shells, ShellOf(face));
                sheet = shells;
            }
            // The validity test can be switched off here, unlike in PK_SURF_make_sheet_body, where
            // it is unconditional.
            if (o.check_body != PK_LOGICAL_false)
                Require(IsValidShape(sheet), PK_ERROR_modelling_failed, surf);
            *body = CreateBodyFromShape(sheet, PK_BODY_type_sheet_c);
            // Written only after the body exists, so a refused call leaves state as it was.
            if (state)
                *state = faces.size() > 1 ? PK_SURF_trim_state_disjoint_c : PK_SURF_trim_state_ok_c;
        },
        surf, trim_data.n_spcurves, tolerance);
}

}  // extern "C"
