// Lofts through profiles: two squares make a frustum, a square lofted to a triangle joins the
// vertices as matched (one triangle corner carrying two), sections follow one or two guides;
// refusals change nothing.
#include "ModellingFixture.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Tool.hxx>
#include <gp_Circ.hxx>

#include <cmath>

using namespace vt;

namespace {

// Builds flat profile sheets, lofts them through PK_BODY_make_lofted_body and judges the bodies by
// validity, volume, counts and the corners their edges join. Expected joins are written as points,
// since tags are known only once a profile exists: VertexAt turns a point into a vertex tag for
// matches and starts, and HasEdgeBetween reads positions back from the result. Profiles therefore
// come first, then the matches built from them, then the options that point at those matches.
// Lofted makes the call, checks its status and tracking, and hands back the body's tag.
class LoftTest : public ModellingTest {};

// A sheet bounded by the polygon through the points (x, y) at height z.
PK_BODY_t PolygonSheet(const std::vector<std::pair<double, double>>& points, double z) {
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& [x, y] : points)
        polygon.Add(gp_Pnt(x, y, z));
    // Closing adds the side back to the first point, so callers list each corner once.
    polygon.Close();
    return BodyOfShape(BRepBuilderAPI_MakeFace(polygon.Wire()).Face());
}

PK_BODY_t Square(double side, double z) {
    double h = side / 2;
    return PolygonSheet({{-h, -h}, {h, -h}, {h, h}, {-h, h}}, z);
}

// The API lock is held while the shape behind the tag is read; the point is returned by value and
// stays usable after the lock is released.
gp_Pnt PositionOf(PK_VERTEX_t vertex) {
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    return BRep_Tool::Pnt(TopoDS::Vertex(qzmodel::TopolOf(vertex).shape));
}

// The vertex of the body standing at the point.
PK_VERTEX_t VertexAt(PK_BODY_t body, gp_Pnt at) {
    for (PK_VERTEX_t vertex : AskList(PK_BODY_ask_vertices, body))
        if (PositionOf(vertex).Distance(at) < 1e-6)
            return vertex;
    // 0 stands for no vertex here. Matches and the start lists pass the result straight on, so the
    // points in a test must agree with the profile's corners to within 1e-6.
    return 0;
}

// Whether the body has a straight edge between the two points.
bool HasEdgeBetween(PK_BODY_t body, gp_Pnt a, gp_Pnt b) {
    for (PK_EDGE_t edge : AskList(PK_BODY_ask_edges, body)) {
        PK_VERTEX_t ends[2] = {0, 0};
        EXPECT_EQ(PK_EDGE_ask_vertices(edge, ends), PK_ERROR_no_errors);
        gp_Pnt p = PositionOf(ends[0]), q = PositionOf(ends[1]);
        // Only the end points are compared, and in either order, because the direction in which
        // the loft lays an edge is not part of what the tests ask.
        if ((p.Distance(a) < 1e-6 && q.Distance(b) < 1e-6) ||
            (p.Distance(b) < 1e-6 && q.Distance(a) < 1e-6))
            return true;
    }
    return false;
}

// Owns the arrays that the loft options only point to: the options refer to records, and each
// record refers to the data of one inner vector of pairs. The object must therefore outlive the
// loft call, and a copy would have records that still point into the original's pairs.
struct Matches {
    std::vector<std::vector<PK_VERTEX_pair_t>> pairs;
    std::vector<PK_BODY_vertex_matches_t> records;
    // Each pair of points names a vertex of profile i and one of profile i + 1.
    Matches(const std::vector<PK_BODY_t>& profiles,
            const std::vector<std::vector<std::pair<gp_Pnt, gp_Pnt>>>& points) {
        // List i reads profiles i and i + 1, so there may be at most one list fewer than there are
        // profiles: three profiles take two lists.
        for (size_t i = 0; i < points.size(); ++i) {
            pairs.emplace_back();
            for (const auto& [a, b] : points[i])
                pairs.back().push_back({{VertexAt(profiles[i], a), VertexAt(profiles[i + 1], b)}});
        }
        // The records are made once the pairs are complete, since a later push_back could move a
        // pair array and leave its record pointing at freed memory. Record i carries the lower
        // profile of its pair as its body.
        for (size_t i = 0; i < pairs.size(); ++i)
            records.push_back({profiles[i], int(pairs[i].size()), pairs[i].data()});
    }
    void Into(PK_BODY_make_lofted_body_o_t& o) const {
        o.n_matches = int(records.size());
        o.matches = records.data();
    }
};

PK_BODY_make_lofted_body_o_t LoftOptions() {
    PK_BODY_make_lofted_body_o_t o;
    o.profile = PK_loft_profile_matched_c;
    o.flag400 = PK_LOGICAL_true;
    o.label = PK_loft_label_lateral_c;
    return o;
}

PK_BODY_t Lofted(const std::vector<PK_BODY_t>& profiles, const std::vector<PK_VERTEX_t>& starts,
                 const PK_BODY_make_lofted_body_o_t& o) {
    PK_BODY_tracked_loft_r_t result;
    // No starts are passed as a null pointer, because data() of an empty vector need not be null.
    EXPECT_EQ(PK_BODY_make_lofted_body(int(profiles.size()), profiles.data(),
                                       starts.empty() ? nullptr : starts.data(), &o, &result),
              PK_ERROR_no_errors);
    EXPECT_EQ(result.status, PK_loft_status_ok_c);
    EXPECT_GT(result.tracking.n_track_records, 0);
    // The release below sets result.body to 0 without deleting the body, so the tag has to be
    // taken first.
    PK_BODY_t body = result.body;
    PK_BODY_tracked_loft_r_f(&result);
    EXPECT_EQ(result.body, 0);
    return body;
}

gp_Pnt P(double x, double y, double z) {
    return gp_Pnt(x, y, z);
}

TEST_F(LoftTest, SquaresOfSidesOneAndTwoMakeAFrustum) {
    struct Case {
        const char* name;
        bool matched;
        bool started;  // start vertices given
    } cases[] = {
        {"corners matched", true, true},
        {"no matches, starts given", false, true},
        {"no matches, no starts", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PK_BODY_t> profiles{Square(1, 0), Square(2, 1)};
        PK_BODY_make_lofted_body_o_t o = LoftOptions();
        // Built in every case but put in the options only when matched is set. It is declared at
        // this level so that it is still alive when Lofted reads the options.
        Matches matches(profiles, {{{P(-.5, -.5, 0), P(-1, -1, 1)},
                                    {P(.5, -.5, 0), P(1, -1, 1)},
                                    {P(.5, .5, 0), P(1, 1, 1)},
                                    {P(-.5, .5, 0), P(-1, 1, 1)}}});
        if (c.matched)
            matches.Into(o);
        std::vector<PK_VERTEX_t> starts;
        if (c.started)
            starts = {VertexAt(profiles[0], P(.5, .5, 0)), VertexAt(profiles[1], P(1, 1, 1))};
        PK_BODY_t body = Lofted(profiles, starts, o);
        ASSERT_NE(body, 0);
        EXPECT_TRUE(IsAlive(profiles[0]));
        EXPECT_EQ(TypeOf(body), PK_BODY_type_solid_c);
        EXPECT_TRUE(IsValidBody(body));
        // Height 1 between areas 1 and 4 gives (1 + 4 + sqrt(1 * 4)) / 3 = 7/3. All three cases
        // must reach it, so leaving out matches or starts may not twist the sides.
        EXPECT_TRUE(HasVolume(body, 7.0 / 3, 1e-6));
        EXPECT_TRUE(HasEdgeBetween(body, P(.5, .5, 0), P(1, 1, 1)));
        EXPECT_EQ(AskList(PK_BODY_ask_faces, body).size(), 6u);
    }
}

// A square of side 2 at z = 0 lofted to the triangle (-1, -1), (1, -1), (0, 1) at z = 2, the
// square's two upper corners both matched to the apex: the apex joins the first, the other
// joins a point added halfway down the triangle's next side. The sections are straight-edged
// and joined by ruled faces, so the volume follows from the section half-way up.
TEST_F(LoftTest, AVertexMatchedTwiceGetsAPointAddedBesideIt) {
    struct Case {
        const char* name;
        bool reversedTriangle;  // the triangle's boundary runs the other way round
    } cases[] = {
        {"both boundaries counter-clockwise", false},
        {"the triangle's boundary clockwise", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<double, double>> triangle{{-1, -1}, {1, -1}, {0, 1}};
        // This gives (0, 1), (1, -1), (-1, -1). The matches name corners by position, so the same
        // list serves both cases and the loft has to cope with boundaries that run opposite ways.
        if (c.reversedTriangle)
            std::reverse(triangle.begin(), triangle.end());
        std::vector<PK_BODY_t> profiles{Square(2, 0), PolygonSheet(triangle, 2)};
        PK_BODY_make_lofted_body_o_t o = LoftOptions();
        Matches matches(profiles, {{{P(-1, -1, 0), P(-1, -1, 2)},
                                    {P(1, -1, 0), P(1, -1, 2)},
                                    {P(1, 1, 0), P(0, 1, 2)},
                                    {P(-1, 1, 0), P(0, 1, 2)}}});
        matches.Into(o);
        std::vector<PK_VERTEX_t> starts{VertexAt(profiles[0], P(-1, -1, 0)),
                                        VertexAt(profiles[1], P(-1, -1, 2))};
        PK_BODY_t body = Lofted(profiles, starts, o);
        ASSERT_NE(body, 0);
        // Ruled sides make the section's area a quadratic in height, so for the volume below
        // Simpson's rule is exact: 2 * (4 + 11.5 + 2) / 6 = 5.8333.
        EXPECT_TRUE(IsValidBody(body));
        // Square 4, triangle 2, half-way (-1, -1), (1, -1), (0.5, 1), (-0.75, 0.5): 2.875.
        EXPECT_TRUE(HasVolume(body, 2 * (4 + 4 * 2.875 + 2) / 6, 1e-6));
        EXPECT_TRUE(HasEdgeBetween(body, P(-1, -1, 0), P(-1, -1, 2)));
        EXPECT_TRUE(HasEdgeBetween(body, P(1, -1, 0), P(1, -1, 2)));
        EXPECT_TRUE(HasEdgeBetween(body, P(1, 1, 0), P(0, 1, 2)));
        // The added point is the middle of the side from the apex (0, 1) to (-1, -1), which is
        // (-0.5, 0). The square's last corner must join it and not the apex.
        EXPECT_TRUE(HasEdgeBetween(body, P(-1, 1, 0), P(-0.5, 0, 2)));
        // Two caps and four sides; the triangle's cap has the added vertex.
        EXPECT_EQ(AskList(PK_BODY_ask_faces, body).size(), 6u);
        // Four corners of the square, three of the triangle and the added one.
        EXPECT_EQ(AskList(PK_BODY_ask_vertices, body).size(), 8u);
    }
}

// A unit disc (one vertex, at (1, 0, 0)) lofted to a square standing on its corners, the disc's
// vertex matched to the first corner: the circle gets a point for each further corner, a
// quarter, a half and three quarters round.
TEST_F(LoftTest, ADiscLoftedToASquareGetsAPointForEachCorner) {
    gp_Circ rim(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 1);
    PK_BODY_t disc = BodyOfShape(
        BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(rim)).Wire())
            .Face());
    double r = std::sqrt(2.0);
    std::vector<PK_BODY_t> profiles{disc, PolygonSheet({{r, 0}, {0, r}, {-r, 0}, {0, -r}}, 1)};
    PK_BODY_make_lofted_body_o_t o = LoftOptions();
    // Only one pair is given, so the joins for the other three corners are left to the loft. The
    // square's sides are equal, which puts its corners at quarters of the perimeter and the
    // circle's added points at (0, 1), (-1, 0) and (0, -1).
    Matches matches(profiles, {{{P(1, 0, 0), P(r, 0, 1)}}});
    matches.Into(o);
    PK_BODY_t body = Lofted(profiles, {}, o);
    ASSERT_NE(body, 0);
    EXPECT_TRUE(IsValidBody(body));
    EXPECT_EQ(TypeOf(body), PK_BODY_type_solid_c);
    EXPECT_TRUE(HasEdgeBetween(body, P(1, 0, 0), P(r, 0, 1)));
    EXPECT_TRUE(HasEdgeBetween(body, P(0, 1, 0), P(0, r, 1)));
    EXPECT_TRUE(HasEdgeBetween(body, P(-1, 0, 0), P(-r, 0, 1)));
    EXPECT_TRUE(HasEdgeBetween(body, P(0, -1, 0), P(0, -r, 1)));
}

TEST_F(LoftTest, ThreeProfilesMatchedPairByPair) {
    std::vector<PK_BODY_t> profiles{Square(2, 0), Square(1, 1),
                                    PolygonSheet({{-1, -1}, {1, -1}, {0, 1}}, 2)};
    PK_BODY_make_lofted_body_o_t o = LoftOptions();
    // The middle square appears in both lists, as the upper end of the first and the lower end of
    // the second, so its corners carry each join on upwards. The second list also matches two
    // corners to the apex.
    Matches matches(profiles, {{{P(-1, -1, 0), P(-.5, -.5, 1)},
                                {P(1, -1, 0), P(.5, -.5, 1)},
                                {P(1, 1, 0), P(.5, .5, 1)},
                                {P(-1, 1, 0), P(-.5, .5, 1)}},
                               {{P(-.5, -.5, 1), P(-1, -1, 2)},
                                {P(.5, -.5, 1), P(1, -1, 2)},
                                {P(.5, .5, 1), P(0, 1, 2)},
                                {P(-.5, .5, 1), P(0, 1, 2)}}});
    matches.Into(o);
    PK_BODY_t body = Lofted(profiles, {}, o);
    ASSERT_NE(body, 0);
    EXPECT_TRUE(IsValidBody(body));
    EXPECT_EQ(TypeOf(body), PK_BODY_type_solid_c);
    // Two caps and four sides: each side is one face through all three sections. A separate face
    // for each span would give 2 + 2 * 4 = 10.
    EXPECT_EQ(AskList(PK_BODY_ask_faces, body).size(), 6u);
}

// Two unit squares two apart, swept along a guide through their corners: a unit prism; a
// second guide through the opposite corners steers them the same way.
TEST_F(LoftTest, SectionsFollowTheirGuides) {
    for (int n_guides : {1, 2}) {
        SCOPED_TRACE(n_guides);
        std::vector<PK_BODY_t> profiles{Square(1, 0), Square(1, 2)};
        PK_BODY_t guides[] = {LineWire(P(-.5, -.5, 0), P(-.5, -.5, 2)),
                              LineWire(P(.5, .5, 0), P(.5, .5, 2))};
        PK_BODY_make_lofted_body_o_t o = LoftOptions();
        // The count decides how much of the array is used, so the first pass ignores the second
        // guide.
        o.n_guides = n_guides;
        o.guides = guides;
        PK_BODY_t body = Lofted(profiles, {}, o);
        ASSERT_NE(body, 0);
        EXPECT_TRUE(IsValidBody(body));
        EXPECT_TRUE(HasVolume(body, 2, 1e-6));
    }
}

TEST_F(LoftTest, RefusedLoftsChangeNothing) {
    PK_BODY_t low = Square(1, 0), high = Square(2, 1), block = MakeBlock(1, 1, 1, Basis(9, 0, 0));
    PK_BODY_t pair[] = {low, high}, withBlock[] = {low, block}, three[] = {low, high, Square(1, 3)};
    PK_VERTEX_t foreign = AskList(PK_BODY_ask_vertices, block)[0];
    PK_VERTEX_t badStarts[] = {foreign, 0};
    // The first array ends in a number that should name no entity, the second in a live tag that
    // is a vertex and not a body; the rows expect different codes for the two.
    PK_BODY_t dead[] = {low, 999999}, notBodies[] = {low, foreign};
    PK_BODY_t guides[] = {LineWire(P(0, 0, 0), P(0, 0, 1)), LineWire(P(1, 0, 0), P(1, 0, 1)),
                          LineWire(P(2, 0, 0), P(2, 0, 1))};
    // The lower corners go round the square in order while the upper ones swap the second and
    // third, so the joins would cross. Each corner is still used once, which leaves the order as
    // the only thing wrong.
    Matches crossing({low, high}, {{{P(-.5, -.5, 0), P(-1, -1, 1)},
                                    {P(.5, -.5, 0), P(1, 1, 1)},
                                    {P(.5, .5, 0), P(1, -1, 1)},
                                    {P(-.5, .5, 0), P(-1, 1, 1)}}});
    PK_VERTEX_pair_t foreignPair{{AskList(PK_BODY_ask_vertices, low)[0], foreign}};
    // The first record is for the right profile, but its pair ends on a vertex of the block. The
    // second names the upper profile where the lower one of the pair belongs.
    PK_BODY_vertex_matches_t foreignRecord{low, 1, &foreignPair}, wrongBody{high, 0, nullptr};
    PK_BODY_make_lofted_body_o_t old, token, crossed, tooFew, foreignMatch, wrongRecord,
        threeGuides, guideSheet, zeroTolerance;
    old.o_t_version = 14;
    token.label = 22772;
    crossing.Into(crossed);
    tooFew.n_matches = 1;
    tooFew.matches = &foreignRecord;
    foreignMatch.n_matches = 1;
    foreignMatch.matches = &foreignRecord;
    wrongRecord.n_matches = 1;
    wrongRecord.matches = &wrongBody;
    // One and two guides are accepted in the test above; three is the first count past that, and
    // is expected to be unsupported, not a bad value.
    threeGuides.n_guides = 3;
    threeGuides.guides = guides;
    guideSheet.n_guides = 1;
    guideSheet.guides = &high;
    zeroTolerance.tolerance = 0;
    PK_BODY_tracked_loft_r_t result;
    const char* loft = "PK_BODY_make_lofted_body";
    struct Row {
        int code;
        // Kept apart from the array so that a row can pass two valid profiles with a count of 1,
        // which is too few for a loft.
        int n;
        const PK_BODY_t* profiles;
        const PK_VERTEX_t* starts;
        const PK_BODY_make_lofted_body_o_t* options;
        PK_BODY_tracked_loft_r_t* result;
    } rows[] = {
        {PK_ERROR_null_argument, 2, pair, nullptr, nullptr, nullptr},
        {PK_ERROR_null_argument, 2, nullptr, nullptr, nullptr, &result},
        {PK_ERROR_bad_option_version, 2, pair, nullptr, &old, &result},
        {PK_ERROR_bad_value, 2, pair, nullptr, &token, &result},
        {PK_ERROR_bad_value, 2, pair, nullptr, &zeroTolerance, &result},
        {PK_ERROR_bad_value, 1, pair, nullptr, nullptr, &result},
        {PK_ERROR_bad_value, 2, withBlock, nullptr, nullptr, &result},
        {PK_ERROR_bad_value, 2, pair, badStarts, nullptr, &result},
        {PK_ERROR_bad_value, 2, pair, nullptr, &crossed, &result},
        {PK_ERROR_bad_value, 3, three, nullptr, &tooFew, &result},
        {PK_ERROR_bad_value, 2, pair, nullptr, &foreignMatch, &result},
        {PK_ERROR_bad_value, 2, pair, nullptr, &wrongRecord, &result},
        {PK_ERROR_bad_value, 2, pair, nullptr, &guideSheet, &result},
        {PK_ERROR_unsupported, 2, pair, nullptr, &threeGuides, &result},
        {PK_ERROR_bad_tag, 2, dead, nullptr, nullptr, &result},
        {PK_ERROR_wrong_class, 2, notBodies, nullptr, nullptr, &result},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_REFUSED(
            row.code, loft,
            PK_BODY_make_lofted_body(row.n, row.profiles, row.starts, row.options, row.result));
    }
    // Every row but the first shares this result, so a body tag left behind by the last refused
    // call would show here.
    EXPECT_EQ(result.body, 0);
}

}  // namespace
