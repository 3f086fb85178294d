// Lofts: each profile's section is rebuilt from its curves in order from its start vertex, its
// edges split where the vertex matches need points, then BRepOffsetAPI_ThruSections lofts the
// sections (or BRepOffsetAPI_MakePipeShell sweeps them along a guide). Refusals throw PkFailure;
// a result failing the check answers the failed status and adds nothing.
#include "QzModel/PK_loft.h"

#include "ModellingResult.h"
#include "SweepInputs.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

using namespace qzmodel;

namespace {

// The options struct is read through a pointer the caller supplies, so its layout is fixed here at
// build time: a field that moved would stop the build instead of being read from the wrong bytes.
// The guides pointer, for example, must sit at 312, eight bytes after the count at 304.
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, check) == 8);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, start_end) == 16);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, start_kind) == 20);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, finish_end) == 160);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, finish_kind) == 164);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, n_guides) == 304);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, guides) == 312);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, alignment) == 320);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, profile) == 324);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, n_matches) == 328);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, matches) == 336);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, tolerance) == 392);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, flag400) == 400);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, update) == 404);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, label) == 408);
static_assert(offsetof(PK_BODY_make_lofted_body_o_t, simplify) == 416);
static_assert(sizeof(PK_VERTEX_pair_t) == 8);

const PK_BODY_make_lofted_body_o_t kDefaultLoft;

// Counts from the caller are bounded before anything is sized by them.
constexpr int kMostProfiles = 4096;
// Bounds each record of matches, that is one pair of neighbouring profiles, not the loft as a
// whole.
constexpr int kMostMatches = 1 << 20;

// An option value outside these lists is refused, not ignored, and this runs before any geometry
// is built. The counts and arrays are checked later, by Lofted.
void CheckTokens(const PK_BODY_make_lofted_body_o_t& o) {
    auto oneOf = [](int value, std::initializer_list<int> allowed) {
        Require(std::find(allowed.begin(), allowed.end(), value) != allowed.end(),
                PK_ERROR_bad_value);
    };
    oneOf(o.check, {PK_loft_check_default_c});
    for (int end : {o.start_end, o.finish_end})
        oneOf(end, {PK_loft_end_free_c});
    for (int kind : {o.start_kind, o.finish_kind})
        oneOf(kind, {PK_loft_end_default_c});
    oneOf(o.alignment, {PK_loft_alignment_c});
    oneOf(o.profile, {PK_loft_profile_default_c, PK_loft_profile_matched_c});
    oneOf(o.update, {PK_loft_update_default_c});
    oneOf(o.label, {PK_loft_label_default_c, PK_loft_label_lateral_c});
    oneOf(o.simplify, {PK_loft_simplify_default_c});
    // Infinity would pass the comparison with zero, so it needs the finiteness test.
    Require(std::isfinite(o.tolerance) && o.tolerance > 0, PK_ERROR_bad_value);
}

// One edge of a section as it runs in the section: its curve from `from` to `to` (from > to
// when the edge runs against the curve).
struct Piece {
    Handle(Geom_Curve) curve;
    double from = 0, to = 0;
    // Arc length, positive whichever way the piece runs.
    double length = 0;
};

// A profile's section in order from its start vertex: vertex j starts piece j, at arc length
// at[j]; a closed section has as many vertices as pieces, an open one a vertex more.
struct Section {
    // Named in failures, and compared with the body a record of matches claims to start from.
    PK_BODY_t body = 0;
    // Decides, for the first and last sections, whether the loft can be closed into a solid.
    bool sheet = false;
    TopoDS_Vertex point;  // an acorn's vertex: a section of one point
    bool closed = false;
    std::vector<Piece> pieces;
    std::vector<PK_VERTEX_t> vertices;
    std::vector<gp_Pnt> positions;
    // One entry more than there are pieces, closed or open. A closed square of side 2 has four
    // vertices but at = 0, 2, 4, 6, 8, where the last entry is the start vertex reached again.
    std::vector<double> at;
    double Total() const { return at.empty() ? 0 : at.back(); }
    bool IsPoint() const { return !point.IsNull(); }
};

// Direction is carried by the order of from and to. An edge on the range 0 to 3 that is reversed
// gives from = 3 and to = 0, with the same positive length.
Piece PieceOf(const TopoDS_Edge& edge) {
    Piece piece;
    double first = 0, last = 0;
    piece.curve = BRep_Tool::Curve(edge, first, last);
    // An edge without a 3D curve, such as a degenerate one, gives a null handle and cannot be part
    // of a section.
    Require(!piece.curve.IsNull(), PK_ERROR_bad_value);
    bool reversed = edge.Orientation() == TopAbs_REVERSED;
    piece.from = reversed ? last : first;
    piece.to = reversed ? first : last;
    GeomAdaptor_Curve adaptor(piece.curve, first, last);
    piece.length = GCPnts_AbscissaPoint::Length(adaptor, first, last);
    return piece;
}

// The body's section read in order (the shape is only read: records share it with marks).
Section SectionOfProfile(PK_BODY_t body, PK_VERTEX_t start) {
    const BodyData& data = BodyOf(body);
    Section section;
    section.body = body;
    if (data.type == PK_BODY_type_acorn_c || data.type == PK_BODY_type_minimum_c) {
        section.point = TopoDS::Vertex(TopExp_Explorer(data.shape, TopAbs_VERTEX).Current());
        // A point offers no choice of start, so only zero or its own vertex is accepted.
        Require(start == 0 || start == data.vertices.front(), PK_ERROR_bad_value, start);
        return section;
    }
    Require(data.type == PK_BODY_type_sheet_c || data.type == PK_BODY_type_wire_c,
            PK_ERROR_bad_value, body);
    section.sheet = data.type == PK_BODY_type_sheet_c;
    TopoDS_Wire wire;
    if (section.sheet) {
        // A sheet gives its section by the outer boundary of one face. Holes in that face take no
        // part in the loft.
        Require(data.faces.size() == 1, PK_ERROR_bad_value, body);
        wire = BRepTools::OuterWire(TopoDS::Face(TopolOf(data.faces[0]).shape));
    } else {
        TopExp_Explorer wires(data.shape, TopAbs_WIRE);
        Require(wires.More(), PK_ERROR_bad_value, body);
        wire = TopoDS::Wire(wires.Current());
        wires.Next();
        // A second wire would leave it open which of the two is the section, so the body is
        // refused.
        Require(!wires.More(), PK_ERROR_bad_value, body);
    }
    section.at.push_back(0);
    TopoDS_Vertex last;
    // The explorer follows the connections between edges, not their stored order, and its current
    // vertex is the one the current edge is entered by. That is what makes vertex j the start of
    // piece j.
    for (BRepTools_WireExplorer edge(wire); edge.More(); edge.Next()) {
        Piece piece = PieceOf(edge.Current());
        section.vertices.push_back(data.TagOf(edge.CurrentVertex()));
        section.positions.push_back(BRep_Tool::Pnt(edge.CurrentVertex()));
        section.at.push_back(section.at.back() + piece.length);
        section.pieces.push_back(piece);
        // The flag takes the edge's orientation into account, so this is the end in the direction
        // of travel, not the end of the curve.
        last = TopExp::LastVertex(edge.Current(), Standard_True);
    }
    Require(!section.pieces.empty(), PK_ERROR_bad_value, body);
    // Compares the end of the last edge with the start of the first as topology, not by distance.
    // A single circular edge with one vertex is therefore a closed section of one piece.
    section.closed = last.IsSame(TopoDS::Vertex(
        TopExp::FirstVertex(TopoDS::Edge(BRepTools_WireExplorer(wire).Current()), Standard_True)));
    if (!section.closed) {
        section.vertices.push_back(data.TagOf(last));
        section.positions.push_back(BRep_Tool::Pnt(last));
    }
    if (start == 0 || start == section.vertices.front())
        return section;
    // Separates a vertex of some other body from one of this body that is not on the section,
    // which the search below refuses.
    Require(RecordOfClass(start, PK_CLASS_vertex).body == body, PK_ERROR_bad_value, start);
    size_t index = std::find(section.vertices.begin(), section.vertices.end(), start) -
                   section.vertices.begin();
    Require(index < section.vertices.size(), PK_ERROR_bad_value, start);  // an inner loop's
    if (!section.closed) {
        // An open section starts at one of its ends.
        Require(index == section.vertices.size() - 1, PK_ERROR_bad_value, start);
        return section;  // reversed below, by the caller's turn
    }
    // All three lists turn by the same index to keep vertex j at the start of piece j. With start
    // vertex v2, the order v0 v1 v2 v3 becomes v2 v3 v0 v1.
    std::rotate(section.pieces.begin(), section.pieces.begin() + index, section.pieces.end());
    std::rotate(section.vertices.begin(), section.vertices.begin() + index, section.vertices.end());
    std::rotate(section.positions.begin(), section.positions.begin() + index,
                section.positions.end());
    // Arc lengths count from the new start, so they are summed again, not rotated. Pieces of
    // length 1, 2, 3, 4 turned by two become 3, 4, 1, 2, and at becomes 0, 3, 7, 8, 10.
    section.at.assign(1, 0);
    for (const Piece& piece : section.pieces)
        section.at.push_back(section.at.back() + piece.length);
    return section;
}

// The same section run the other way from the same start.
void Reverse(Section& section) {
    if (section.IsPoint())
        return;
    // Reversing the list changes the order of the pieces; swapping each range makes each piece
    // itself run backwards. Both are needed for the ends to meet.
    std::reverse(section.pieces.begin(), section.pieces.end());
    for (Piece& piece : section.pieces)
        std::swap(piece.from, piece.to);
    // A closed section keeps its start vertex, so v0 v1 v2 v3 becomes v0 v3 v2 v1. An open one
    // starts at its other end. In both cases a second call restores the first state, which
    // StationsOf relies on.
    if (section.closed) {
        std::reverse(section.vertices.begin() + 1, section.vertices.end());
        std::reverse(section.positions.begin() + 1, section.positions.end());
    } else {
        std::reverse(section.vertices.begin(), section.vertices.end());
        std::reverse(section.positions.begin(), section.positions.end());
    }
    section.at.assign(1, 0);
    for (const Piece& piece : section.pieces)
        section.at.push_back(section.at.back() + piece.length);
}

// Vertex j of one section and vertex k of the next, joined by a lateral edge.
using Station = std::pair<int, int>;

// Gives the first place of the vertex, and refuses one that is not on the section.
int IndexOf(const Section& section, PK_VERTEX_t vertex) {
    auto found = std::find(section.vertices.begin(), section.vertices.end(), vertex);
    Require(found != section.vertices.end(), PK_ERROR_bad_value, vertex);
    return static_cast<int>(found - section.vertices.begin());
}

// Counts the places where b goes back while a advances; zero means that no matches cross. Works on
// its own copy, as it has to sort. Stations that share a vertex of a are sorted by b, so they add
// nothing.
int Descents(std::vector<Station> stations) {
    std::sort(stations.begin(), stations.end());
    int descents = 0;
    for (size_t i = 1; i < stations.size(); ++i)
        descents += stations[i].second < stations[i - 1].second;
    return descents;
}

// The stations between section a and section b, strictly advancing on both sides from the
// starts to the ends; b is turned round when the matches run the other way on it. A vertex
// matched several times keeps its first match: the others fall between stations.
std::vector<Station> StationsOf(const Section& a, Section& b,
                                const PK_BODY_vertex_matches_t* record) {
    // The two start vertices are joined whether or not a match says so.
    std::vector<Station> stations{{0, 0}};
    if (record) {
        // Record i must name profile i as its body, so records given in another order are refused.
        Require(record->body == a.body, PK_ERROR_bad_value, record->body);
        Require(record->n_matches >= 0 && record->n_matches <= kMostMatches, PK_ERROR_bad_value);
        if (record->n_matches > 0)
            RequireArgument(record->matches);
        // Held as tags, not indices, because the indices on b change when it is reversed and are
        // then looked up again.
        std::vector<std::pair<PK_VERTEX_t, PK_VERTEX_t>> pairs;
        for (int i = 0; i < record->n_matches; ++i)
            pairs.emplace_back(record->matches[i].vertices[0], record->matches[i].vertices[1]);
        auto place = [&] {
            std::vector<Station> placed{{0, 0}};
            for (const auto& [va, vb] : pairs)
                placed.emplace_back(IndexOf(a, va), IndexOf(b, vb));
            return placed;
        };
        stations = place();
        // Only a closed b may be turned: the direction of an open one follows from its start
        // vertex. With four vertices each, (0,0) (1,3) (2,2) (3,1) has two descents; turned, it
        // reads (0,0) (1,1) (2,2) (3,3) and has none.
        if (b.closed && Descents(stations) > 0) {
            Reverse(b);
            std::vector<Station> turned = place();
            // On a tie b goes back to its own direction. A turn that is kept stays with the
            // section, which is then a in the next pair, so the pairs have to be handled in order.
            if (Descents(turned) < Descents(stations))
                stations = turned;
            else
                Reverse(b);
        }
        Require(Descents(stations) == 0, PK_ERROR_bad_value, record->body);  // matches cross
    }
    std::sort(stations.begin(), stations.end());
    // Indexes into at, not into the vertices: for a closed section it is the entry where the start
    // is reached again. A closed square and a closed triangle end at (4, 3).
    Station end = a.closed ? Station{int(a.pieces.size()), int(b.pieces.size())}
                           : Station{int(a.vertices.size()) - 1, int(b.vertices.size()) - 1};
    std::vector<Station> kept;
    // From (0,0) (1,1) (1,2) (3,3) the third is dropped, since it does not advance on a. A station
    // that reaches the end on either side is dropped too, leaving that place to the end station.
    for (const Station& station : stations)
        if (kept.empty() ||
            (station.first > kept.back().first && station.second > kept.back().second &&
             station.first < end.first && station.second < end.second))
            kept.push_back(station);
    kept.push_back(end);
    return kept;
}

// Arc length on section b for arc length s on section a, linear between stations; `back`
// maps from b to a.
double MapAlong(const Section& a, const Section& b, const std::vector<Station>& stations, double s,
                bool back) {
    auto from = [&](const Station& st) {
        return back ? b.at[st.second] : a.at[st.first];
    };
    auto to = [&](const Station& st) {
        return back ? a.at[st.first] : b.at[st.second];
    };
    // Takes the first interval that reaches s; the last one also takes whatever rounding puts
    // beyond it. With stations at 0, 2, 8 on a and 0, 3, 5 on b, s = 5 is halfway through the
    // second interval and maps to 4; mapping 4 back gives 5.
    for (size_t i = 1; i < stations.size(); ++i) {
        double low = from(stations[i - 1]), high = from(stations[i]);
        if (s <= high || i + 1 == stations.size()) {
            // An interval of no length maps to its start instead of dividing by zero.
            double t = high > low ? (s - low) / (high - low) : 0;
            return to(stations[i - 1]) + t * (to(stations[i]) - to(stations[i - 1]));
        }
    }
    // Reached only with fewer than two stations, when there is no interval to map by.
    return s;
}

// The lateral lines: one arc length on every section, the same count everywhere. Every vertex
// of every section starts a line unless one already passes through it.
std::vector<std::vector<double>> LateralLines(const std::vector<Section>& sections,
                                              const std::vector<std::vector<Station>>& stations) {
    const size_t n = sections.size();
    std::vector<std::vector<double>> lines;
    auto onLine = [&](size_t k, double s) {
        // Relative to the section's length, but not below 1e-9 for short sections.
        double tolerance = 1e-9 * std::max(1.0, sections[k].Total());
        for (const std::vector<double>& line : lines)
            if (std::abs(line[k] - s) <= tolerance)
                return true;
        return false;
    };
    for (size_t k = 0; k < n; ++k) {
        const Section& own = sections[k];
        // The last entry of a closed section is its start again and would give a second line
        // there; the last vertex of an open section is a place of its own.
        size_t count = own.closed ? own.pieces.size() : own.vertices.size();
        for (size_t j = 0; j < count; ++j) {
            double s = own.at[j];
            if (onLine(k, s))
                continue;
            // The line is carried outwards from section k one neighbour at a time, each step using
            // the value just found. For an unmatched closed square of side 1 and triangle of side
            // 2, the square's vertex at 1 falls at 1.5 on the triangle, and the triangle's at 2
            // falls at 4/3 on the square, making six lines in all.
            std::vector<double> line(n);
            line[k] = s;
            for (size_t i = k; i + 1 < n; ++i)
                line[i + 1] = MapAlong(sections[i], sections[i + 1], stations[i], line[i], false);
            for (size_t i = k; i > 0; --i)
                line[i - 1] =
                    MapAlong(sections[i - 1], sections[i], stations[i - 1], line[i], true);
            lines.push_back(std::move(line));
        }
    }
    std::sort(
        lines.begin(), lines.end(),
        [](const std::vector<double>& x, const std::vector<double>& y) { return x[0] < y[0]; });
    return lines;
}

// Distance is measured from the start of the piece in its direction of travel, so it is negated on
// a piece that runs against its curve. On a straight piece from 3 to 0, distance 1 gives parameter
// 2.
double ParameterAt(const Piece& piece, double distance) {
    GeomAdaptor_Curve adaptor(piece.curve);
    double signedDistance = piece.to >= piece.from ? distance : -distance;
    GCPnts_AbscissaPoint point(adaptor, signedDistance, piece.from);
    Require(point.IsDone(), PK_ERROR_modelling_failed);
    return point.Parameter();
}

TopoDS_Edge EdgeBetween(const Piece& piece, double from, double to, const TopoDS_Vertex& start,
                        const TopoDS_Vertex& end) {
    // The edge is built with rising parameters, so for a falling range the vertices and parameters
    // change places and the finished edge is reversed. It then still runs from start to end.
    bool forward = to > from;
    BRepBuilderAPI_MakeEdge made(piece.curve, forward ? start : end, forward ? end : start,
                                 std::min(from, to), std::max(from, to));
    Require(made.IsDone(), PK_ERROR_modelling_failed);
    TopoDS_Edge edge = made.Edge();
    if (!forward)
        edge.Reverse();
    return edge;
}

// A new wire of the section's curves with a vertex at every lateral line.
TopoDS_Wire SplitWire(const Section& section, const std::vector<double>& lines) {
    // New vertices, one for each vertex of the section, so the wire does not reuse those of the
    // body. Neighbouring edges share the same vertex object, which is what joins them in the wire.
    std::vector<TopoDS_Vertex> starts;
    for (const gp_Pnt& position : section.positions)
        starts.push_back(BRepBuilderAPI_MakeVertex(position).Vertex());
    BRepBuilderAPI_MakeWire wire;
    // Runs on across the pieces and never goes back, so the lines have to be in ascending order.
    size_t next = 0;
    for (size_t j = 0; j < section.pieces.size(); ++j) {
        const Piece& piece = section.pieces[j];
        double tolerance = 1e-9 * std::max(1.0, section.Total());
        TopoDS_Vertex from = starts[j];
        // The last piece of a closed section ends on the first vertex object, which closes the
        // wire: with four pieces, (3 + 1) % 4 is 0.
        TopoDS_Vertex end = starts[section.closed ? (j + 1) % starts.size() : j + 1];
        double parameter = piece.from;
        // Lines at the start of the piece already have a vertex there; splitting again would make
        // an edge of almost no length. On a piece from 0 to 2 with lines at 0, 0.5, 1.5 and 2,
        // only 0.5 and 1.5 split it, and 2 is passed over by the next piece.
        while (next < lines.size() && lines[next] <= section.at[j] + tolerance)
            ++next;
        for (; next < lines.size() && lines[next] < section.at[j + 1] - tolerance; ++next) {
            double split = ParameterAt(piece, lines[next] - section.at[j]);
            TopoDS_Vertex inserted = BRepBuilderAPI_MakeVertex(piece.curve->Value(split)).Vertex();
            wire.Add(EdgeBetween(piece, parameter, split, from, inserted));
            from = inserted;
            parameter = split;
        }
        // The remainder up to the piece's own end, or the whole piece if no line falls inside it.
        wire.Add(EdgeBetween(piece, parameter, piece.to, from, end));
    }
    Require(wire.IsDone(), PK_ERROR_modelling_failed, section.body);
    return wire.Wire();
}

TopoDS_Shape Loft(const std::vector<Section>& sections, const std::vector<TopoDS_Shape>& wires,
                  const std::vector<TopoDS_Wire>& guides, bool solid, bool compatible,
                  double tolerance) {
    if (guides.empty()) {
        BRepOffsetAPI_ThruSections loft(solid, Standard_False, tolerance);
        // Wires split at the same lateral lines already correspond edge by edge. OpenCASCADE's own
        // matching is switched off for them, since it could choose other correspondences than the
        // caller's.
        loft.CheckCompatibility(!compatible);
        for (size_t i = 0; i < sections.size(); ++i)
            if (sections[i].IsPoint())
                loft.AddVertex(sections[i].point);
            else
                loft.AddWire(TopoDS::Wire(wires[i]));
        loft.Build();
        Require(loft.IsDone(), PK_ERROR_modelling_failed, sections[0].body);
        return loft.Shape();
    }
    // The first guide is the spine. A second one serves as auxiliary spine and controls how the
    // section turns along it; without it the corrected Frenet frame is used.
    BRepOffsetAPI_MakePipeShell pipe(guides[0]);
    if (guides.size() > 1)
        pipe.SetMode(guides[1], Standard_True);
    else
        pipe.SetMode(Standard_False);
    // The two false flags leave the sections where they stand: they are neither moved into contact
    // with the spine nor turned square to it.
    for (size_t i = 0; i < sections.size(); ++i)
        pipe.Add(sections[i].IsPoint() ? TopoDS_Shape(sections[i].point) : wires[i], Standard_False,
                 Standard_False);
    pipe.SetTolerance(tolerance, tolerance);
    pipe.Build();
    Require(pipe.IsDone(), PK_ERROR_modelling_failed, sections[0].body);
    // Can only follow a successful Build, as it closes the shell that was built.
    if (solid)
        Require(pipe.MakeSolid(), PK_ERROR_modelling_failed, sections[0].body);
    return pipe.Shape();
}

TopoDS_Shape Lofted(int n_profiles, const PK_BODY_t* profiles, const PK_VERTEX_t* starts,
                    const PK_BODY_make_lofted_body_o_t& o) {
    Require(n_profiles >= 2 && n_profiles <= kMostProfiles, PK_ERROR_bad_value);
    RequireArgument(profiles);
    // One record for each pair of neighbours, or none at all: five profiles take four records.
    Require(o.n_matches == 0 || o.n_matches == n_profiles - 1, PK_ERROR_bad_value);
    if (o.n_matches > 0)
        RequireArgument(o.matches);
    Require(o.n_guides >= 0, PK_ERROR_bad_value);
    Require(o.n_guides <= 2, PK_ERROR_unsupported);
    if (o.n_guides > 0)
        RequireArgument(o.guides);
    std::vector<Section> sections;
    for (int i = 0; i < n_profiles; ++i) {
        PK_VERTEX_t start = starts ? starts[i] : 0;
        sections.push_back(SectionOfProfile(profiles[i], start));
        Section& section = sections.back();
        // An open section asked to start at its far end runs the other way.
        if (!section.IsPoint() && !section.closed && start != 0 && start == section.vertices.back())
            Reverse(section);
        // A point ends the loft; it cannot stand between sections.
        Require(!section.IsPoint() || i == 0 || i == n_profiles - 1, PK_ERROR_bad_value,
                profiles[i]);
    }
    // Points count as neither, so they go with either kind. Among the other sections, closed and
    // open cannot be mixed.
    bool closed = true, open = true;
    for (const Section& section : sections)
        if (!section.IsPoint()) {
            closed = closed && section.closed;
            open = open && !section.closed;
        }
    Require(closed || open, PK_ERROR_bad_value, profiles[0]);
    std::vector<std::vector<Station>> stations;
    bool matched = o.n_matches > 0;
    for (int i = 0; i + 1 < n_profiles; ++i) {
        // An empty entry keeps stations[i] in step with the pair i, i + 1. A record of matches for
        // such a pair is not read.
        if (sections[i].IsPoint() || sections[i + 1].IsPoint()) {
            stations.push_back({});
            continue;
        }
        stations.push_back(
            StationsOf(sections[i], sections[i + 1], matched ? &o.matches[i] : nullptr));
    }
    // Sections without matches keep their own vertices; OpenCASCADE equalises their counts.
    std::vector<TopoDS_Shape> wires(sections.size());
    // A lateral line has to pass through every section, and there are no stations across a pair
    // with a point, so a point at either end means no lines.
    bool points = sections.front().IsPoint() || sections.back().IsPoint();
    std::vector<std::vector<double>> lines;
    if (matched && !points)
        lines = LateralLines(sections, stations);
    for (size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].IsPoint())
            continue;
        std::vector<double> along;
        for (const std::vector<double>& line : lines)
            along.push_back(line[i]);
        // Each section takes its own column of the table, put in the ascending order SplitWire
        // needs.
        std::sort(along.begin(), along.end());
        wires[i] = SplitWire(sections[i], along);
    }
    std::vector<TopoDS_Wire> guides;
    for (int i = 0; i < o.n_guides; ++i) {
        // A guide cannot also be one of the profiles.
        Require(std::find(profiles, profiles + n_profiles, o.guides[i]) == profiles + n_profiles,
                PK_ERROR_bad_value, o.guides[i]);
        RecordOfClass(o.guides[i], PK_CLASS_body);
        guides.push_back(PathWire(o.guides[i], 0));
    }
    // The end sections alone decide: sheet, wire, sheet gives a solid, while a wire at either end
    // leaves the loft as a shell. A point needs no cap.
    bool solid = closed && (sections.front().sheet || sections.front().IsPoint()) &&
                 (sections.back().sheet || sections.back().IsPoint());
    return Loft(sections, wires, guides, solid, matched && !points, o.tolerance);
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_BODY_make_lofted_body(int n_profiles, const PK_BODY_t* profiles,
                                         const PK_VERTEX_t* start_vertices,
                                         const PK_BODY_make_lofted_body_o_t* options,
                                         PK_BODY_tracked_loft_r_t* result) {
    // Cleared before anything can be refused, so a failed call leaves no old values behind.
    if (result)
        *result = PK_BODY_tracked_loft_r_t{};
    return Guarded(
        "PK_BODY_make_lofted_body",
        [&] {
            RequireArgument(result);
            const PK_BODY_make_lofted_body_o_t& o = OptionsOf(options, kDefaultLoft);
            CheckTokens(o);
            TopoDS_Shape built = Lofted(n_profiles, profiles, start_vertices, o);
            CheckedShape checked = CheckAndMend(Unwrapped(built));
            // Leaves the result as it was cleared, with no body made.
            if (checked.check == ResultCheck::failed)
                return;
            // The new body joins the partition of the first profile. Reading profiles[0] relies on
            // Lofted having refused a null array or fewer than two profiles.
            PK_BODY_t made = CreateBodyFromShape(checked.shape, 0, RecordOf(profiles[0]).partition);
            result->body = made;
            result->status = PK_loft_status_ok_c;
            OutputTracking({}, {made}, &result->tracking);
        },
        n_profiles, n_profiles > 0 && profiles ? profiles[0] : 0);
}

void PK_BODY_tracked_loft_r_f(PK_BODY_tracked_loft_r_t* result) {
    if (!result)
        return;
    // The tracking is released before the reset, which would otherwise lose its pointers. The
    // struct itself belongs to the caller and is not deleted.
    PK_TOPOL_track_r_f(&result->tracking);
    *result = PK_BODY_tracked_loft_r_t{};
}

}  // extern "C"
